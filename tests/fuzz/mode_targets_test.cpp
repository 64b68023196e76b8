// The fuzz targets of the game's modes on their own seeds, as every fuzz run starts: each seed
// (one per message and sub-type) reaches the reader it is named for, in the mode a player
// arrives in, and every seed folder holds exactly the seeds named here. The generic dispatch
// targets' seeds carry every mode's messages, and an input leaves no mode running for the
// next, so that a finding replays from its own file.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <set>
#include <string>
#include <vector>

// Every target's source defines the same two libFuzzer entry points, so both names are replaced by
// names of the target's own before its source is included. Without this the second include would
// define the same functions again. The undefs after each include clear the way for the next pair.
#define LLVMFuzzerInitialize fuzz_init_race_msg177
#define LLVMFuzzerTestOneInput fuzz_one_race_msg177
#include "fuzz/race_msg177_fuzz.cpp"
#undef LLVMFuzzerInitialize
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerInitialize fuzz_init_air_start
#define LLVMFuzzerTestOneInput fuzz_one_air_start
#include "fuzz/air_start_fuzz.cpp"
#undef LLVMFuzzerInitialize
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerInitialize fuzz_init_air_control
#define LLVMFuzzerTestOneInput fuzz_one_air_control
#include "fuzz/air_control_fuzz.cpp"
#undef LLVMFuzzerInitialize
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerInitialize fuzz_init_air_events
#define LLVMFuzzerTestOneInput fuzz_one_air_events
#include "fuzz/air_events_fuzz.cpp"
#undef LLVMFuzzerInitialize
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerInitialize fuzz_init_air_encounter
#define LLVMFuzzerTestOneInput fuzz_one_air_encounter
#include "fuzz/air_encounter_fuzz.cpp"
#undef LLVMFuzzerInitialize
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerInitialize fuzz_init_factory_coop
#define LLVMFuzzerTestOneInput fuzz_one_factory_coop
#include "fuzz/factory_coop_fuzz.cpp"
#undef LLVMFuzzerInitialize
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerInitialize fuzz_init_rival_setup
#define LLVMFuzzerTestOneInput fuzz_one_rival_setup
#include "fuzz/rival_setup_fuzz.cpp"
#undef LLVMFuzzerInitialize
#undef LLVMFuzzerTestOneInput
#define LLVMFuzzerInitialize fuzz_init_crew_state
#define LLVMFuzzerTestOneInput fuzz_one_crew_state
#include "fuzz/crew_state_fuzz.cpp"
#undef LLVMFuzzerInitialize
#undef LLVMFuzzerTestOneInput

#include "aircombat/pools.h"
#include "battle/start.h"
#include "fuzz/net_messages_fuzz.h"
#include "net/dispatch.h"
#include "net/encounters.h"
#include "ui/notify.h"

namespace {

using FuzzInit = int (*)(int*, char***);
using FuzzOne = int (*)(const uint8_t*, size_t);

// A seed of the target's folder and what shows that it reached its reader.
struct SeedCase {
  // The bare file name within the target's folder. run_seeds compares it with the directory
  // listing, so it must match exactly.
  const char* seed;
  // A plain function pointer, so a case's lambda can capture nothing and judges by the game's
  // globals alone.
  bool (*reached)();
};

// The path has no trailing slash; callers add "/" before a seed's name.
std::string seed_folder(const char* target) { return std::string(DV_TEST_SOURCE_DIR) + "/fuzz/seeds/" + target; }

// A file that can't be opened gives an empty vector, not an error, so callers check the size
// before they rely on the bytes.
std::vector<uint8_t> read_seed(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The target started as the fuzzer starts it (its program beside the built data file), then
// every seed run through it as an input of its own.
void run_seeds(FuzzInit init, FuzzOne one, const char* target, std::initializer_list<SeedCase> cases) {
  // args is laid out as a main's argv, with the program path first and a null pointer last. The
  // string owns the characters, so it must outlive the init call.
  std::string program = std::string(DV_TEST_BUILD_DIR) + "/" + target + "_fuzz";
  char* args[] = {program.data(), nullptr};
  char** argv = args;
  int argc = 1;
  // An ASSERT here leaves run_seeds only, not the test that called it: a test that runs two
  // targets still goes on to the second.
  ASSERT_EQ(init(&argc, &argv), 0);
  // Comparing the two sets finds a mismatch either way: a file added without a case, or a case
  // whose file is gone.
  std::set<std::string> named, found;
  for (const SeedCase& c : cases) named.insert(c.seed);
  for (const auto& e : std::filesystem::directory_iterator(seed_folder(target))) found.insert(e.path().filename());
  EXPECT_EQ(found, named) << target << ": a seed without a case, or a case without its seed";
  for (const SeedCase& c : cases) {
    std::vector<uint8_t> data = read_seed(seed_folder(target) + "/" + c.seed);
    // An unreadable seed reads as empty, and this stops it from being run as an input of no bytes.
    ASSERT_FALSE(data.empty()) << target << "/" << c.seed;
    one(data.data(), data.size());
    // The check comes straight after its own seed, before the next one can change the globals it
    // reads.
    EXPECT_TRUE(c.reached()) << target << "/" << c.seed << " did not reach its reader";
  }
}

bool air_notice_shown() { return air_notice_text[0] != 0; }

}  // namespace

TEST(FuzzModeSeeds, RaceMessagesReachTheLobbyTheListsAndTheRacersOfALiveRace) {
  // A count or a flag is enough where a message only fills a list. The own result, the racers'
  // states and the results must also find race_active set, which shows that they arrived within a
  // race and not merely that values were stored.
  run_seeds(fuzz_init_race_msg177, fuzz_one_race_msg177, "race_msg177",
            {{"lobby", [] { return race_lobby_ready && race_lobby_count == 2; }},
             {"own_result", [] { return race_active && race_result_reward == 150; }},
             {"marked_cell", [] { return race_marked_flag == 1; }},
             {"server_cells", [] { return race_server_cell_count == 2; }},
             {"racer_states",
              [] { return race_active && race_remote_active(0) && race_remote_active(2) && race_racers[4].name[0] == u'R'; }},
             {"sites", [] { return race_site_count == 2; }},
             {"live_lobby", [] { return race_live_scheduled && race_lobby_count == 2; }},
             {"schedule", [] { return race_schedule_count == 2; }},
             {"live_start", [] { return race_active && race_live && game_state == FAC; }},
             {"live_start_at_the_end",
              [] { return race_active && race_start_cell_x == INT32_MAX - 1384 && race_start_cell_y == -2; }},
             {"results", [] { return race_active && race_results_count == 2; }}});
}

TEST(FuzzModeSeeds, AirStartsReachTheShipsStatesAfterTheStart) {
  // The given seed is told by the exact value of air_seed. The two seeds with states are told by
  // the first team's kill count of 1, since the number of ships alone would not set them apart
  // from a plain start.
  run_seeds(fuzz_init_air_start, fuzz_one_air_start, "air_start",
            {{"two_ships", [] { return air_combat_active && air_ship_count == 2; }},
             {"two_ships_given_seed", [] { return air_combat_active && air_seed == 0xC0FFF189u; }},
             {"two_ships_states", [] { return air_ship_count == 2 && air_team_kills[0] == 1; }},
             {"ten_ships_caves_states", [] { return air_ship_count == 10 && air_caves_on && air_team_kills[0] == 1; }}});
}

TEST(FuzzModeSeeds, AirControlAndEventsReachARunningMatch) {
  // Both results also check the number of ships, 3 or 10, so the match outcome has to appear in a
  // match of the expected size.
  run_seeds(fuzz_init_air_control, fuzz_one_air_control, "air_control",
            {{"queue_closed", [] { return ui_notice_text[0] != 0; }},
             {"queue_status", [] { return air_queue_size == 6 && air_queue_mode == 2; }},
             {"host_change", [] { return air_host_index == 1; }},
             {"result", [] { return air_match_result != 0 && air_ship_count == 3; }},
             {"result_ten_ships_caves", [] { return air_match_result != 0 && air_ship_count == 10 && air_caves_on; }}});
  run_seeds(fuzz_init_air_events, fuzz_one_air_events, "air_events",
            {{"ship_states", [] { return air_team_kills[0] == 1; }},
             {"ship_states_ten_ships_caves", [] { return air_ship_count == 10 && air_team_kills[0] == 1; }},
             {"remote_shot",
              [] {
                // The whole pool is searched because the slot a shot takes is not fixed. The
                // active test keeps an id in an idle slot from passing for a shot in flight.
                for (const AirProjectile& p : air_projectiles)
                  if (p.active && p.shot_id == 0x0801) return true;
                return false;
              }},
             {"burst",
              [] {
                // A size above zero marks a blast in use here; a single one in any slot will do.
                for (const AirBlast& b : air_blasts)
                  if (b.size > 0.0f) return true;
                return false;
              }},
             {"countermeasure",
              [] {
                // A flare counts while it has life left, whichever slot it is in.
                for (const AirFlare& f : air_flares)
                  if (f.life > 0.0f) return true;
                return false;
              }},
             {"kill", air_notice_shown},
             {"pickups", [] { return air_pickup_count == 2; }},
             {"ability", [] { return air_blast_counter > 0; }}});
}

TEST(FuzzModeSeeds, EncounterReportsReachTheRealTimeFight) {
  // The real-time fight must have air_online off, which tells it from an online match that also
  // sets air_combat_active and has two ships.
  run_seeds(fuzz_init_air_encounter, fuzz_one_air_encounter, "air_encounter",
            {{"report_begins", [] { return air_enc_active && air_enc_id == FUZZ_ENEMY_ID; }},
             {"volley_and_result", [] { return air_enc_active && air_enc_sink_time > 0.0f; }},
             {"real_time_fight", [] { return air_combat_active && !air_online && air_ship_count == 2; }},
             {"group_list", [] { return air_enc_list_count == 3; }}});
}

TEST(FuzzModeSeeds, CoopMessagesReachTheMachinesAndTheBossOfARunningLevel) {
  // Damage is judged by health and armour together, so a hit shows whichever of the two absorbs
  // it. The two level starts differ in the seed they must end with: the target's own
  // FUZZ_LEVEL_SEED, or the one the input names.
  run_seeds(fuzz_init_factory_coop, fuzz_one_factory_coop, "factory_coop",
            {{"level_start", [] { return fac_coop_on && game_state == FAC && fac_seed == FUZZ_LEVEL_SEED; }},
             {"level_start_given_seed", [] { return fac_coop_on && game_state == FAC && fac_seed == 0x5EED6210u; }},
             {"own_state", [] { return fac_coop_players[1].health == 90; }},
             {"host_state", [] { return fac_wave == 2 && fac_boss_slot >= 0; }},
             {"hits",
              [] {
                // With no boss the slot is negative, so slot 0 stands in to keep the index within
                // the array; the return below then rejects it by testing fac_boss_slot itself.
                const Unit& boss = battle_units[fac_boss_slot < 0 ? 0 : fac_boss_slot];
                return fac_is_host() && fac_boss_slot >= 0 && boss.hp < boss.max_hp;
              }},
             {"damage", [] { return fac_health + fac_armour < 100.0f + fac_armour_capacity; }},
             {"down_and_revive", [] { return fac_state == 0 && fac_health == 50.0f; }},
             {"key",
              [] {
                // For a key pickup the value is the key's index, so this looks for key 0 already
                // taken, wherever it lies in the list.
                for (int32_t i = 0; i < fac_pickup_count; i++)
                  if (fac_pickups[i].kind == FAC_PICKUP_KEY && fac_pickups[i].value == 0 && fac_pickups[i].taken) return true;
                return false;
              }},
             {"new_host", [] { return fac_host_index == fac_own_index && fac_boss_slot >= 0; }}});
}

TEST(FuzzModeSeeds, RivalSetUpsReachTheSquadInItsOwnLevelOnly) {
  // The squad of four is checked at its first and last members, 0 and 3. The other two must show
  // fac_rival_received without fac_rivals_active: the set-up was read, yet no squad came into this
  // level.
  run_seeds(fuzz_init_rival_setup, fuzz_one_rival_setup, "rival_setup",
            {{"squad_of_four", [] { return fac_rivals_entered && fac_rival_slot(0) >= 0 && fac_rival_slot(3) >= 0; }},
             {"other_site", [] { return game_state == FAC && !fac_rivals_active && fac_rival_received; }},
             // A set-up naming the last column of the range: the player enters the site beside it.
             {"column_at_the_edge", [] { return game_state == FAC && !fac_rivals_active && fac_rival_received; }}});
}

TEST(FuzzModeSeeds, CrewStatesReachAFightThePlayerStarted) {
  // The end is judged by the fight's flag being off and the game being back in WORLD, the other
  // two by the values the states leave behind: the phase and enemy id, or the fighter count and
  // turn number.
  run_seeds(fuzz_init_crew_state, fuzz_one_crew_state, "crew_state",
            {{"end", [] { return !crew_fight_active && game_state == WORLD; }},
             {"victory", [] { return crew_phase != 0 && crew_enemy_id == FUZZ_ENEMY_ID; }},
             {"second_state", [] { return crew_fighter_count == 5 && crew_turn_number == 2; }}});
}

TEST(FuzzModeSeeds, DispatchSeedsCarryEveryModeMessage) {
  for (const char* target : {"net_dispatch", "net_dispatch_world", "net_stream"}) {
    // The set starts afresh for each target, so each folder must carry all the listed messages by
    // itself.
    std::set<int32_t> types;
    for (const auto& e : std::filesystem::directory_iterator(seed_folder(target))) {
      std::vector<uint8_t> data = read_seed(e.path());
      if (data.size() < 1) continue;
      // The three folders use two layouts. A stream seed has one leading byte and then messages
      // headed by length and type; the other two have a head of FUZZ_NET_HEAD bytes and are split
      // by fuzz_net_cut.
      if (std::string(target) == "net_stream") {
        // The stream as the server sends it: each message's head holds its whole length.
        size_t at = 1;
        // Three bytes must remain, two of length and one of type. The body is not checked, so a
        // last message that is cut short still counts by its type.
        while (at + 3 <= data.size()) {
          // The low byte comes first, and the shift binds before the or: bytes 5 and 1 give 5 +
          // 256 = 261.
          size_t length = (size_t)(data[at] | data[at + 1] << 8);
          // The length includes the 3-byte head, so a smaller one can't be a message, and a length
          // of 0 would leave the walk at the same place for ever.
          if (length < 3) break;
          types.insert(data[at + 2]);
          at += length;
        }
      } else {
        // The subtraction below is unsigned; a file shorter than the head would wrap to a huge
        // size.
        if (data.size() < FUZZ_NET_HEAD) continue;
        size_t size = data.size() - FUZZ_NET_HEAD;
        // Only the type matters here, so the callback records it and hands back the byte count it
        // was given.
        fuzz_net_cut(data.data() + FUZZ_NET_HEAD, size, [&](int32_t type, size_t, size_t, size_t have) {
          types.insert(type);
          return have;
        });
      }
    }
    for (int32_t t : {56, 73, 167, 168, 177, 189, 241, 246, 247})
      EXPECT_TRUE(types.count(t)) << target << " has no seed with message " << t;
  }
}

TEST(FuzzModeSeeds, ADispatchInputLeavesNoModeRunningForTheNext) {
  // The first two bytes are the head that fuzz_net_state takes; the messages begin after
  // FUZZ_NET_HEAD bytes.
  std::vector<uint8_t> modes = read_seed(seed_folder("net_dispatch") + "/modes");
  ASSERT_GT(modes.size(), size_t{FUZZ_NET_HEAD});
  fuzz_net_state(modes[0], modes[1]);
  bool match = false;
  fuzz_net_messages(modes.data() + FUZZ_NET_HEAD, modes.size() - FUZZ_NET_HEAD, modes[0], [&](const uint8_t* m, int32_t len) {
    net_dispatch(m, len);
    // Latched after each message, because a later message of the same seed may end the match
    // again.
    match = match || air_combat_active;
  });
  // Without a match having run, the checks below would pass without showing that anything was
  // cleared.
  ASSERT_TRUE(match) << "the seed starts an air match";
  // This stands for the start of the next input: it is this call, not the end of the last input,
  // that must clear the modes.
  fuzz_net_state(modes[0], modes[1]);
  EXPECT_FALSE(air_combat_active);
  EXPECT_FALSE(race_active || crew_fight_active || air_enc_active);
  EXPECT_EQ(game_state, WORLD);
}

// The dispatch targets' head: the given-up byte counts requests given up whatever else is out, so
// a reply (here a refusal, which starts nothing) meets the count alone, beside a battle request,
// beside a site-entry request, or no count at all; each reply goes to the oldest given-up request
// first, and only then to the request still out.
TEST(FuzzDispatchHead, TheGivenUpCountMeetsRepliesWithAndWithoutARequestOut) {
  // Bits that are or-ed into the head's state byte: online with both requests out is 0x01 + 0x10 +
  // 0x40 = 0x51.
  enum : uint8_t { ONLINE = 0x01, BATTLE_REQUEST = 0x10, SITE_REQUEST = 0x40 };
  struct Case {
    uint8_t state, given_up;
    int32_t given_up_after, battle_request_after, site_request_after;
  };
  // One reply is sent per case. With a battle request out and two given up, the count goes from 2
  // to 1 and the request stays; with none given up, the same reply clears the request.
  const Case cases[] = {
      {ONLINE, 0, 0, 0, 0},
      {ONLINE, 1, 0, 0, 0},
      {ONLINE | BATTLE_REQUEST, 0, 0, 0, 0},
      {ONLINE | BATTLE_REQUEST, 1, 0, 1, 0},
      {ONLINE | BATTLE_REQUEST, 2, 1, 1, 0},
      {ONLINE | SITE_REQUEST, 1, 0, 0, 1},
      {ONLINE | SITE_REQUEST | BATTLE_REQUEST, 3, 2, 1, 1},
  };
  for (const Case& c : cases) {
    // The two head bytes, then one message: type 146 and its body length, 21, low byte first. With
    // the body added below, the input is 5 + 21 = 26 bytes.
    std::vector<uint8_t> in = {c.state, c.given_up, 146, 21, 0};
    in.resize(in.size() + 21);  // a refusal: every byte of the reply 0
    fuzz_net_state(in[0], in[1]);
    // Checked before the reply, so that the counts afterwards show what the reply alone changed.
    EXPECT_EQ(net_requests_given_up, c.given_up);
    fuzz_net_messages(in.data() + FUZZ_NET_HEAD, in.size() - FUZZ_NET_HEAD, in[0],
                      [](const uint8_t* m, int32_t len) { net_dispatch(m, len); });
    // The casts matter: a uint8_t would be printed as a character, not as a number.
    SCOPED_TRACE(testing::Message() << "state " << (int)c.state << ", given up " << (int)c.given_up);
    EXPECT_EQ(net_requests_given_up, c.given_up_after);
    EXPECT_EQ(battle_request_sent, c.battle_request_after);
    EXPECT_EQ(poi_request, c.site_request_after);
  }
}

// An input whose choice leaves the fields as it has them builds what they name when the value is
// one taken: a live race's course at a cell beside either end of the cell range, an air match's
// arena and a co-operative level of another seed. Without the choice, or with a value not taken,
// the same inputs meet what the targets keep built; a field named twice is built once.
TEST(FuzzModeBuilds, AnInputNamesTheCourseTheArenaAndTheLevelItBuilds) {
  // The length 14 covers the 9 and the 13 bytes after it, 17 bytes in all with the choice byte and
  // the length. x goes at offset 4, y at 8 and the value 5 at 12; the last byte stays 0.
  auto live_start = [](uint8_t choice, int32_t x, int32_t y) {
    std::vector<uint8_t> in = {choice, 14, 0, 9};
    in.resize(4 + 13);
    // The cast keeps a negative cell's bit pattern, so -2 is written as 0xFFFFFFFE.
    fuzz_put_u32(&in[4], (uint32_t)x);
    fuzz_put_u32(&in[8], (uint32_t)y);
    fuzz_put_u32(&in[12], 5);
    return in;
  };
  // The value nearest v (counting away from it by step) whose bytes are taken as given.
  auto taken = [](uint32_t v, uint32_t step, auto bytes) {
    while (!fuzz_build_taken(bytes(v).data(), bytes(v).size())) v += step;
    // The search has no limit of its own and ends only at a value that is taken. In its condition
    // the vector behind data() lives until the whole call is done, so the pointer stays valid.
    return v;
  };
  // A seed is judged by its four bytes alone, where a course is judged by twelve.
  auto u32 = [](uint32_t v) {
    std::vector<uint8_t> b(4);
    fuzz_put_u32(b.data(), v);
    return b;
  };
  std::string race_program = std::string(DV_TEST_BUILD_DIR) + "/race_msg177_fuzz";
  char* args[] = {race_program.data(), nullptr};
  char** argv = args;
  int argc = 1;
  ASSERT_EQ(fuzz_init_race_msg177(&argc, &argv), 0);
  // Counting down from 2^31 - 1 and up from -2^31.
  struct End {
    uint32_t end;
    int32_t y;
    // Added in unsigned arithmetic, so ~0u steps down by one and 1u steps up by one.
    uint32_t step;
  };
  for (const End& e : {End{(uint32_t)INT32_MAX, -2, ~0u}, End{(uint32_t)INT32_MIN, INT32_MAX, 1u}}) {
    uint32_t end = e.end, step = e.step;
    int32_t y = e.y;
    auto cell = [&](uint32_t v) {
      std::vector<uint8_t> in = live_start(0, (int32_t)v, y);
      // Bytes 4 to 15: x, y and the value after them. The choice byte lies outside this range, so
      // the 0 passed above has no effect on the answer.
      return std::vector<uint8_t>(in.begin() + 4, in.begin() + 16);
    };
    // The refused value is sought onward from the accepted one, in the same direction away from
    // the end.
    uint32_t x = taken(end, step, cell), not_taken = x + step;
    while (fuzz_build_taken(cell(not_taken).data(), 12)) not_taken += step;
    // One unsigned comparison covers both sides of the end. An x 1384 below it gives -1384 + 8192
    // = 6808, which passes; anything more than 8192 below wraps to a huge number and fails.
    ASSERT_LT(x - end + 8192u, 16384u) << "a cell taken within 8192 of the end";
    // Read after the target's init, so a course built there is not counted.
    int32_t builds = race_test_course_builds;
    std::vector<uint8_t> in = live_start(FUZZ_BUILD_AS_GIVEN, (int32_t)x, y);
    fuzz_one_race_msg177(in.data(), in.size());
    EXPECT_TRUE(race_active && race_start_cell_x == (int32_t)x && race_start_cell_y == y) << (int32_t)x << ", " << y;
    EXPECT_EQ(race_test_course_builds, builds + 1);
    // One input has an accepted cell without the choice, the other the choice with a refused cell.
    // Both must bring back the target's own course, even though another was built just before.
    for (const std::vector<uint8_t>& steered :
         {live_start(0, (int32_t)x, y), live_start(FUZZ_BUILD_AS_GIVEN, (int32_t)not_taken, y)}) {
      fuzz_one_race_msg177(steered.data(), steered.size());
      EXPECT_TRUE(race_active && race_start_cell_x == FUZZ_RACE_X && race_start_cell_y == FUZZ_RACE_Y);
    }
  }

  std::string air_program = std::string(DV_TEST_BUILD_DIR) + "/air_start_fuzz";
  args[0] = air_program.data();
  ASSERT_EQ(fuzz_init_air_start(&argc, &argv), 0);
  // The seed file is reused as a template: the choice is in byte 3 and the arena seed in bytes 4
  // to 7, hence the check for at least 8 bytes.
  std::vector<uint8_t> start = read_seed(seed_folder("air_start") + "/two_ships");
  ASSERT_GE(start.size(), 8u);
  uint32_t arena_seed = taken(0xA12E4A00u, 1u, u32);
  fuzz_put_u32(&start[4], arena_seed);
  fuzz_one_air_start(start.data(), start.size());
  EXPECT_TRUE(air_combat_active && air_seed == FUZZ_ARENA_SEED);
  // Or-ed in, so the other bits of the byte stay as the seed file has them.
  start[3] |= FUZZ_BUILD_AS_GIVEN;
  int32_t arenas = air_test_arena_builds;
  // The second round names the arena that is already built, so the counter must rise by one over
  // both rounds, not by two.
  for (int32_t i = 0; i < 2; i++) {
    fuzz_one_air_start(start.data(), start.size());
    EXPECT_TRUE(air_combat_active && air_seed == arena_seed);
  }
  EXPECT_EQ(air_test_arena_builds, arenas + 1) << "built once, then put back";

  std::string factory_program = std::string(DV_TEST_BUILD_DIR) + "/factory_coop_fuzz";
  args[0] = factory_program.data();
  ASSERT_EQ(fuzz_init_factory_coop(&argc, &argv), 0);
  std::vector<uint8_t> level = fuzz_factory_start_message(2, 1, 0);
  uint32_t level_seed = taken(0x1E7E1000u, 1u, u32);
  fuzz_put_u32(&level[16], level_seed);
  // The input has its own four-byte head, so the message's first 3 bytes are dropped and its
  // length is given without them. That length sits in one byte with a high byte of 0, so it must
  // not exceed 255. The level seed moves from offset 16 to 17.
  std::vector<uint8_t> in = {(uint8_t)(32 | FUZZ_BUILD_AS_GIVEN), 1, (uint8_t)(level.size() - 3), 0};
  in.insert(in.end(), level.begin() + 3, level.end());
  int32_t levels = fac_test_level_builds;
  fuzz_one_factory_coop(in.data(), in.size());
  EXPECT_TRUE(fac_coop_on && fac_seed == level_seed);
  EXPECT_EQ(fac_test_level_builds, levels + 1);
  // Only the choice bit is dropped and the named seed is still in the input, so the return to
  // FUZZ_LEVEL_SEED is due to the choice alone.
  in[0] = 32;
  fuzz_one_factory_coop(in.data(), in.size());
  EXPECT_TRUE(fac_coop_on && fac_seed == FUZZ_LEVEL_SEED);
}

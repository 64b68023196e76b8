// The squad and world blocks: round trips byte for byte, save files refused field by field with
// nothing lost, the migrations of old profiles, the server's block, the upload and the resets.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/clock.h"
#include "app/game_state.h"
#include "app/log.h"
#include "app/save_files.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/unit.h"
#include "core/rng.h"
#include "core/text.h"
#include "net/net.h"
#include "net/pump.h"
#include "platform/plat.h"
#include "sound/sound.h"
#include "squad/base.h"
#include "squad/cards.h"
#include "squad/goals.h"
#include "squad/save_blocks.h"
#include "squad/squad.h"
#include "support/headless_battle.h"
#include "squad/workshop.h"
#include "support/temp_dir.h"
#include "world/cells.h"
#include "world/events.h"
#include "world/route.h"
#include "world/server_lists.h"
#include "world/world.h"
#include "net/encounters.h"
#include "net/server_tables.h"


namespace {

// The game clock reads `now` while the fixture lives.
void set_clock(uint32_t now) {
  // The frozen file time is 13200000000 seconds in units of 100 ns. That equals 3 * 2^32 +
  // 315098112, and the tests compare both halves with the time stored in the world block. The
  // offset on the next line belongs to this value, so changing one without the other moves the
  // game clock away from `now`.
  plat_test_set_file_time(true, 132000000000000000ull);  // low 32 bits of the seconds: 315098112
  app_clock_offset = (int64_t)now + 20000000;
}

// Each test gets its own temporary folder and a fixed clock, and starts offline with no owned
// cells. Much of the game state is global and is not put back afterwards, so a test has to set the
// squad, profile and world values it relies on, usually through the fill functions below.
struct SquadFixture : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    net_test_capture = 1;
    // The save's place follows from the program's path, so this keeps the tests' saves inside the
    // temporary folder, where sav() looks for them.
    plat_test_set_exe_path(dir.file("dunvarrowick").c_str());
    set_clock(1000000);
    wmode = 0;
    online_mode = 0;
    net_state = NET_OFFLINE;
    // The upload test compares this counter with 0 and 1, so it must not carry over from an
    // earlier test.
    net_test_sent_count = 0;
    std::memset(world_cells, 0, sizeof world_cells);
    world_cell_count = 0;
  }
  // The path and the clock are overrides that outlive the fixture object, so they are switched off
  // here for whatever test runs next.
  void TearDown() override {
    plat_test_set_exe_path(nullptr);
    plat_test_set_file_time(false, 0);
  }
  std::string sav() const { return dir.file("dunvarrowick.sav"); }
};

// A squad of five with every field of the block holding something of its own.
void fill_squad() {
  squad_count = 5;
  // Seven slots are filled although the count is 5. Slots 5 and 6 let the tests see what happens
  // to records beyond the count, which the block also stores.
  for (int32_t i = 0; i < SQUAD_ROSTER_MAX; i++) {
    Unit& u = squad_roster[i];
    std::memset(&u, 0, sizeof u);
    static const int32_t kinds[7] = {0, 1, 2, 3, 25, 18, 19};
    u.kind = kinds[i];
    u.level = i;
    // The low twelve bits are the same for each member and the digit above them differs, so member
    // 3 gets 0x3321. The migration test expects 0x321 from it, with that upper digit dropped.
    u.look = 0x321 | (i << 12);
    u.weapon = i < 4 ? i : 29;
    u.item2 = i == 1 ? 4 : -1;
    u.burning = 10 * i;
    // 23 is the last name slot the loader accepts, as the file test refuses 24, so member 4 covers
    // the upper end of the range.
    u.name_index = i == 4 ? 23 : i;
    u.kills = 3 * i;
    u.pos_x = 0.5f + (float)i;
    u.name = squad_name_table[u.name_index];
  }
  for (int32_t i = 0; i < 8; i++) squad_selected[i] = i % 2;
  profile_recruit_cooldown = 2;
  for (int32_t i = 0; i < BASE_EVENTS; i++) base_event_counters[i] = i == 3 ? 2 : 0;
  base_event_member_slot = 4;
  base_campaign_level = 7;
  profile_money = 345;
  profile_parts = 6;
  // This gives levels 0, 1, 2, 3, 0 and so on, which covers the accepted range of 0 to 3.
  for (int32_t i = 0; i < BASE_UPGRADES; i++) base_upgrade_levels[i] = i % 4;
  squad_stash_len = 3;
  std::memset(squad_stash, 0, sizeof squad_stash);
  squad_stash[0] = 4, squad_stash[1] = 40, squad_stash[2] = 27;
  base_losses_total = 2;
  base_kills_total = 31;
  std::memset(profile_words, 0, PROFILE_WORDS * 4);
  // Each word differs from its neighbours, so a word stored at the wrong offset shows up: word 24
  // must read 1024. These values also overwrite the migration markers, so a test that needs a
  // migrated profile calls fill_migrated_world instead.
  for (int32_t w = 0; w < PROFILE_WORDS; w++) profile_words[w] = 1000 + w;
  // The current member is not part of the block. Applying a block sets it to 0, and the round trip
  // still gives identical bytes.
  squad_current_member = 3;
}

// A world profile that the migrations leave as it is: both markers, stage 6, levels inside
// their bounds that match the tiers, no constructions, the current airship unlocked.
void fill_migrated_world() {
  // This has to come first, because it writes 1000 + w into the profile words that are cleared and
  // set again below.
  fill_squad();
  int32_t* p = profile_words;
  std::memset(p, 0, PROFILE_WORDS * 4);
  p[PROFILE_LEVEL] = 9;
  p[PROFILE_GOAL_PROGRESS] = 4;
  p[PROFILE_MARK_RK01] = (int32_t)PROFILE_MARK_RK01_VALUE;
  p[PROFILE_MARK_W3L1] = (int32_t)PROFILE_MARK_W3L1_VALUE;
  p[PROFILE_CURRENCY2] = 500;
  p[PROFILE_CURRENCY3] = 7;
  p[PROFILE_STAGE] = 6;
  // The low byte is a mask of unlocked types and the next byte is the current type. Bit 2 is set
  // and the type is 2, so profile_check_airship has no reason to fall back to type 0.
  p[PROFILE_AIRSHIP] = (1 << 2) | (2 << 8);
  static const int32_t levels[12] = {0, 3, 6, 10, 4, 7, 0, 10, 3, 6, 5, 9};
  for (int32_t b = 0; b < 12; b++) world_set_module_level(b, levels[b]);
  // Tiers are derived from the levels, so this must follow the loop. With building 5 at level 7
  // the first tier becomes 2.
  world_update_module_tiers();
  world_seed = 0xABCD1234u;
  ship_cell_x = -70, ship_cell_y = 12;
  world_victories = 5, world_activity = 9, world_income_counter = 44;
  world_fuel = 63, world_resource = 12;
  account_id = 4242;
  std::memset(acct_nick, 0, sizeof acct_nick);
  // Ten bytes are five UTF-16 units without a terminator; the memset before it supplies the zeros
  // that end the name.
  std::memcpy(acct_nick, u"Пилот", 10);
}

// The block buffers are global and each build overwrites them, so a test that compares two builds
// needs its own copy of the first.
std::vector<uint8_t> block_copy(const uint8_t* b, size_t n) { return std::vector<uint8_t>(b, b + n); }

int32_t i32_at(const uint8_t* p) { return (int32_t)data_read_u32(p); }
// Writes the low byte first, whatever the host's byte order. The shift is done on the unsigned
// value, so negative inputs such as -1 come out as their two's complement bytes.
void put_i32(uint8_t* p, int32_t v) {
  for (int b = 0; b < 4; b++) p[b] = (uint8_t)((uint32_t)v >> (8 * b));
}

TEST_F(SquadFixture, SquadBlockRoundTripsByteForByte) {
  fill_squad();
  squad_block_build();
  std::vector<uint8_t> first = block_copy(squad_block, SQUAD_BLOCK_BYTES);
  EXPECT_EQ(data_read_u32(&first[0]), SQUAD_BLOCK_MAGIC);
  EXPECT_EQ(i32_at(&first[SQB_COUNT]), 5);
  EXPECT_EQ(i32_at(&first[SQB_MONEY]), 345);
  EXPECT_EQ(i32_at(&first[SQB_STASH + 4]), 40);
  EXPECT_EQ(i32_at(&first[SQB_PROFILE + 4 * 24]), 1024);
  // Roster records are 160 bytes apart and the name slot sits at byte 108 of a record, so this
  // reads the name slot of member 4.
  EXPECT_EQ(i32_at(&first[SQB_ROSTER + 160 * 4 + 108]), 23);
  // The last eight bytes of a record, from 152 on, are where the live struct keeps its name
  // pointer. A pointer means nothing in another run, so the block holds zeros there and the name
  // is found again from the name slot.
  for (int b = 0; b < 8; b++) EXPECT_EQ(first[SQB_ROSTER + 160 + 152 + b], 0) << "no address in a block";

  // The live values are wiped or changed so that the second build can match the first only if
  // applying the block really restores them.
  std::memset(squad_roster, 0, sizeof squad_roster);
  std::memset(profile_words, 0, sizeof profile_words);
  squad_count = 4, profile_money = 0, base_campaign_level = 1, squad_stash_len = 0;
  ASSERT_EQ(squad_block_validate(), 1);
  squad_block_apply();
  EXPECT_EQ(squad_current_member, 0);
  EXPECT_EQ(squad_roster[4].name, squad_name_table[23]);
  EXPECT_EQ(squad_roster[5].name, nullptr) << "members beyond the count have no name";
  // Building again compares the whole block, including the fields that have no check of their own
  // above.
  squad_block_build();
  EXPECT_EQ(block_copy(squad_block, SQUAD_BLOCK_BYTES), first);
}

TEST_F(SquadFixture, WorldBlockRoundTripsByteForByte) {
  fill_migrated_world();
  world_block_build();
  std::vector<uint8_t> first = block_copy(world_block, WORLD_BLOCK_BYTES);
  EXPECT_EQ(data_read_u32(&first[WB_MAGIC]), WORLD_BLOCK_MAGIC);
  EXPECT_EQ(data_read_u32(&first[WB_SEED]), 0xABCD1234u);
  EXPECT_EQ(i32_at(&first[WB_SHIP_X]), -70);
  EXPECT_EQ(data_read_u32(&first[WB_BUILT_AT]), 315098112u);
  EXPECT_EQ(data_read_u32(&first[WB_BUILT_AT + 4]), 3u);  // 13200000000 >> 32
  // Text is stored as 16-bit units with the low byte first, so U+041F appears as 0x1F and then
  // 0x04.
  EXPECT_EQ(first[WB_NICK], 0x1F);                          // 'П' = U+041F
  EXPECT_EQ(first[WB_NICK + 1], 0x04);
  EXPECT_EQ(i32_at(&first[WB_TIERS]), 2);                   // building 5 at level 7
  // world_block_build also builds the squad block and embeds it, since nothing else in this test
  // has built one.
  EXPECT_EQ(0, std::memcmp(&first[WB_SQUAD], squad_block, SQUAD_BLOCK_BYTES));

  // Refilling the squad also puts 1000 + w into the profile words. The live state now disagrees
  // with the saved block in squad and world alike before the block is applied.
  fill_squad();
  world_seed = 1, ship_cell_x = ship_cell_y = 0, world_fuel = 0;
  std::memcpy(world_block, first.data(), first.size());
  world_block_apply(0);
  EXPECT_EQ(wmode, 1);
  EXPECT_EQ(online_mode, 0);
  // Both halves of the stored time are needed here: 3 * 2^32 + 315098112 = 13200000000. Keeping
  // just the low half would give 315098112.
  EXPECT_EQ(world_income_clock, 13200000000);
  world_block_build();
  EXPECT_EQ(block_copy(world_block, WORLD_BLOCK_BYTES), first);
}

TEST_F(SquadFixture, WorldBlockApplyClampsWhatItCarries) {
  fill_migrated_world();
  world_block_build();
  put_i32(world_block + WB_FUEL, -5);
  put_i32(world_block + WB_RESOURCE, -1);
  put_i32(world_block + WB_TIERS, 9);
  put_i32(world_block + WB_TIERS + 4, -2);
  // The argument ends up in online_mode, which is 1 here and was 0 in the round trip. Apply is
  // called without a validation step, so the corrections checked below are its own work.
  world_block_apply(1);
  EXPECT_EQ(world_fuel, 0);
  EXPECT_EQ(world_resource, 0);
  EXPECT_EQ(online_mode, 1);
  // The tiers end up derived from the building levels, which the block's profile holds.
  EXPECT_EQ(world_building_tiers[0], 2);
  EXPECT_EQ(world_building_tiers[1], 0);
}

// Each case changes one field of a valid block; the file is then offered to the loader.
struct FileCase {
  const char* name;
  int at;      // byte offset of the field, -1 none
  int32_t value;
  bool ok;
};

TEST_F(SquadFixture, SaveFilesAreCheckedFieldByFieldAndNothingIsLost) {
  // Byte offsets within a 160-byte member record used below: 4 kind, 80 level, 88 held item, 92
  // second item, 108 name slot.
  const int m = SQB_ROSTER + 160;  // member 1
  // The valid block already holds upgrade levels 0 to 3 and name slots 0 and 23, so -1, 4 and 24
  // are the first values outside those ranges. The stash holds three items: offset 8 is the third
  // and is checked, offset 12 is the fourth and is ignored. The same holds for a member record
  // beyond the count of 5.
  const FileCase cases[] = {
      {"valid", -1, 0, true},
      {"roster count 3", SQB_COUNT, 3, false},
      {"roster count 8", SQB_COUNT, 8, false},
      {"stash count 25", SQB_STASH_COUNT, 25, false},
      {"stash count -1", SQB_STASH_COUNT, -1, false},
      {"campaign level 0", SQB_CAMPAIGN_LEVEL, 0, false},
      {"upgrade level 4", SQB_UPGRADES + 8, 4, false},
      {"upgrade level -1", SQB_UPGRADES, -1, false},
      {"member of kind 4", m + 4, 4, false},
      {"name slot 24", m + 108, 24, false},
      {"name slot -1", m + 108, -1, false},
      {"held item 12", m + 88, 12, false},
      {"held item 54", m + 88, 54, false},
      {"second item 32", m + 92, 32, false},
      {"second item -1", m + 92, -1, true},
      {"level 9 (counts as 8)", m + 80, 9, true},
      {"level -1 (counts as 0)", m + 80, -1, true},
      {"level 8", m + 80, 8, true},
      {"stash id 33 in use", SQB_STASH + 8, 33, false},
      {"stash id 33 beyond the count", SQB_STASH + 12, 33, true},
      {"member beyond the count of kind 4", SQB_ROSTER + 160 * 6 + 4, 4, true},
      {"magic", 0, 0x53470609, false},
  };
  fill_squad();
  squad_block_build();
  const std::vector<uint8_t> valid = block_copy(squad_block, SQUAD_BLOCK_BYTES);
  for (const FileCase& c : cases) {
    // Starting from the valid bytes each time keeps the cases apart, so a refusal can come from
    // the one changed field alone.
    std::vector<uint8_t> file = valid;
    if (c.at >= 0) put_i32(&file[c.at], c.value);
    write_whole_file(sav(), std::string(file.begin(), file.end()));
    fill_squad();
    // The block holds 345, so 77 tells whether the load touched the live state: it must survive a
    // refusal and be replaced by 345 on success.
    profile_money = 77;
    // The comparison is on the raw bytes of all roster slots, so a load that refuses a file
    // halfway through copying members would be caught too.
    std::vector<uint8_t> roster_before = block_copy((const uint8_t*)squad_roster, sizeof squad_roster);
    EXPECT_EQ(squad_load_save(1), c.ok ? 1 : 0) << c.name;
    if (!c.ok) {
      EXPECT_EQ(profile_money, 77) << c.name;
      EXPECT_EQ(block_copy((const uint8_t*)squad_roster, sizeof squad_roster), roster_before) << c.name;
      EXPECT_EQ(read_whole_file(sav()), std::string(file.begin(), file.end())) << "the file stays";
    } else {
      EXPECT_EQ(profile_money, 345) << c.name;
    }
  }
}

// Numbers the check lets through but no rule expects are held to their ranges on the way in,
// in a save and in a server block alike: a soldier level above 8 counts as 8, and the counters
// and amounts stay where no sum on them can overflow.
TEST_F(SquadFixture, LevelsAndAmountsAreHeldToTheirRangesOnLoad) {
  const int m = SQB_ROSTER + 160 * 2;  // member 2
  struct Case {
    const char* name;
    int at;
    int32_t value;
    int32_t want;
    // Points at the global that the changed field is loaded into, so one loop can check fields of
    // different kinds. The targets are globals, which keeps the pointers valid across loads.
    const int32_t* live;
  } cases[] = {
      {"level 9", m + 80, 9, 8, &squad_roster[2].level},
      {"level 2147483647", m + 80, 2147483647, 8, &squad_roster[2].level},
      {"level -5", m + 80, -5, 0, &squad_roster[2].level},
      {"level 7", m + 80, 7, 7, &squad_roster[2].level},
      {"member kills", m + 76, 2147483647, SQUAD_AMOUNT_MAX, &squad_roster[2].kills},
      {"member kills below 0", m + 76, -3, 0, &squad_roster[2].kills},
      {"training points", m + 100, 5000, 100, &squad_roster[2].burning},
      {"money", SQB_MONEY, 2147483647, SQUAD_AMOUNT_MAX, &profile_money},
      {"money below 0", SQB_MONEY, -2147483647 - 1, 0, &profile_money},
      {"money kept", SQB_MONEY, 123456, 123456, &profile_money},
      {"parts", SQB_PARTS, 2147483600, SQUAD_AMOUNT_MAX, &profile_parts},
      {"kills", SQB_KILLS, 2147483647, SQUAD_AMOUNT_MAX, &base_kills_total},
      {"losses", SQB_LOSSES, 2147483647, SQUAD_AMOUNT_MAX, &base_losses_total},
      {"campaign level", SQB_CAMPAIGN_LEVEL, 2147483647, SQUAD_CAMPAIGN_LEVEL_MAX, &base_campaign_level},
      {"material", SQB_MATERIAL1, 2147483647, SQUAD_AMOUNT_MAX, &base_materials[1]},
      {"event counter", SQB_EVENTS + 4 * 5, 2147483647, 9, &base_event_counters[5]},
      {"event counter below 0", SQB_EVENTS + 4 * 5, -7, 0, &base_event_counters[5]},
  };
  fill_squad();
  squad_block_build();
  const std::vector<uint8_t> valid = block_copy(squad_block, SQUAD_BLOCK_BYTES);
  for (const Case& c : cases) {
    std::vector<uint8_t> file = valid;
    put_i32(&file[c.at], c.value);
    write_whole_file(sav(), std::string(file.begin(), file.end()));
    ASSERT_EQ(squad_load_save(1), 1) << c.name;
    EXPECT_EQ(*c.live, c.want) << c.name;
    // The server's block is applied through the same steps.
    fill_migrated_world();
    world_block_build();
    // Only the embedded squad part is replaced with the altered file; the world part around it
    // stays the valid one just built.
    std::memcpy(world_block + WB_SQUAD, file.data(), file.size());
    std::vector<uint8_t> payload = block_copy(world_block, WORLD_BLOCK_BYTES);
    // The four added zero bytes are the cell count that follows the world block, here 0 cells.
    // Without them the payload would be shorter than its head.
    payload.resize(WORLD_BLOCK_BYTES + 4, 0);
    std::memcpy(net_profile_payload, payload.data(), payload.size());
    net_profile_payload_len = (int32_t)payload.size();
    ASSERT_EQ(profile_apply_server_block(), 1) << c.name;
    // Level and training points are compared after the file load only. The squad copied in carries
    // profile words of 1000 + w instead of the migration markers, and migrating a profile without
    // markers rewrites both fields, as AllZeroProfileMigratesToLevelOne shows.
    if (c.at != m + 80 && c.at != m + 100) { EXPECT_EQ(*c.live, c.want) << c.name << " (server block)"; }
  }
}

// A save that cannot be read says why in the log and is remembered as refused (the menu tells
// the player); a new game then keeps the refused file as "<save>.bad" instead of writing over
// it. No file at all is simply no save.
TEST_F(SquadFixture, RefusedSaveIsLoggedAndKeptWhenANewGameStarts) {
  setenv("DV_GLDIR", dir.file("logs").c_str(), 1);
  log_state = 0;  // the log moves to the folder just named, whatever an earlier case logged to
  fill_squad();
  squad_block_build();
  const std::string valid((const char*)squad_block, SQUAD_BLOCK_BYTES);
  // Takes a fresh copy of the valid block on each call, so every built file differs from it in a
  // single field.
  auto with = [&](int at, int32_t v) {
    std::string f = valid;
    put_i32((uint8_t*)&f[at], v);
    return f;
  };
  struct Case {
    const char* name;
    std::string file;  // "" for a FIFO in the save's place
    const char* line;
  } cases[] = {
      {"roster count", with(SQB_COUNT, 3), "SAVE squad file refused: roster count is 3"},
      {"member kind", with(SQB_ROSTER + 160 + 4, 4), "SAVE squad file refused: kind of member 1 is 4"},
      {"stash item", with(SQB_STASH + 4, 33), "SAVE squad file refused: stash item 1 is 33"},
      {"short file", valid.substr(0, 100), "SAVE squad file refused: 100 bytes, a save holds 1544"},
      {"a FIFO", "", "SAVE squad file refused: it is not a regular file, or it cannot be read"},
  };
  const std::string bad = sav() + ".bad";
  for (const Case& c : cases) {
    // After the first case a new game's save lies here. It has to go, because mkfifo fails when
    // the name already exists.
    plat_delete_file(sav().c_str());
    // Nothing opens the writing end of this FIFO, so a plain blocking open for reading would hang.
    // The loader therefore has to find out that it is not a regular file without waiting on it.
    if (c.file.empty()) ASSERT_EQ(mkfifo(sav().c_str(), 0600), 0);
    else write_whole_file(sav(), c.file);
    // The log grows from case to case, so the search covers just the part written after this
    // length. Otherwise a line from an earlier case could satisfy the check.
    size_t log_before = read_whole_file(dir.file("logs/log.txt")).size();
    EXPECT_EQ(squad_load_save(0), 0) << c.name;
    EXPECT_EQ(save_squad_refused, 1) << c.name;
    std::string log = read_whole_file(dir.file("logs/log.txt")).substr(log_before);
    EXPECT_NE(log.find(c.line), std::string::npos) << c.name << "\n" << log;
    // The new game has to move the refused file aside before it writes its own save to the same
    // name. From the second case on, a \".bad\" from the case before is already there and has to
    // be replaced.
    squad_reset_new_game();
    struct stat st;
    // lstat looks at the entry itself without opening it. For the FIFO only the type can be
    // compared, as reading it would block.
    ASSERT_EQ(lstat(bad.c_str(), &st), 0) << c.name << ": the refused file is kept";
    if (c.file.empty()) EXPECT_TRUE(S_ISFIFO(st.st_mode));
    else EXPECT_EQ(read_whole_file(bad), c.file) << c.name;
    EXPECT_EQ(squad_load_save(0), 1) << c.name << ": the new game's save";
    EXPECT_EQ(save_squad_refused, 0) << c.name;
  }
  // No file: nothing refused, nothing kept, and an earlier ".bad" is left alone.
  plat_delete_file(sav().c_str());
  // The last case left a FIFO under this name, and opening that for writing would wait for a
  // reader.
  plat_delete_file(bad.c_str());
  write_whole_file(bad, "older");
  EXPECT_EQ(squad_load_save(0), 0);
  EXPECT_EQ(save_squad_refused, 0);
  squad_reset_new_game();
  EXPECT_EQ(read_whole_file(bad), "older");
  // The environment belongs to the whole process, so the variable would otherwise still name this
  // test's folder after it is deleted.
  unsetenv("DV_GLDIR");
}

// Auto-play is the player's switch for the campaign's battles: a new campaign begins with it off
// and with nothing of the battle the last one left.
TEST_F(SquadFixture, ANewCampaignStartsWithNoBattleAndAutoPlayOff) {
  // Each value set here differs from the one expected after the reset, so no check below can pass
  // just because the state was clean from the start.
  battle_auto_play = 1;
  battle_turn = 7;
  battle_result_countdown = 3;
  // A promotion trial or world battle fought before: its map and level feed the machines' trait
  // rolls, and its ground and relief would stand under the next battle.
  battle_world_map = 5;
  battle_world_level = 12;
  battle_deployed_mask = 9;
  bmap_relief_on = 1;
  bmap_corner_height[40] = 2.5f;
  squad_reset_new_game();
  EXPECT_EQ(battle_auto_play, 0);
  EXPECT_EQ(battle_turn, 0);
  EXPECT_EQ(battle_result_countdown, 0);
  EXPECT_EQ(battle_world_map, 0);
  EXPECT_EQ(battle_world_level, 0);
  EXPECT_EQ(battle_deployed_mask, 0);
  EXPECT_EQ(bmap_relief_on, 0);
  EXPECT_EQ(bmap_corner_height[40], 0.0f);
  EXPECT_EQ(game_state, (uint32_t)BASE);
}

// Logging out forgets what the server sent of the profile: the offline game played next has no
// card effects, no recipes the server unlocked and no contract chosen.
TEST_F(SquadFixture, TheSquadResetForgetsTheServersDeckUnlocksAndTheChosenContract) {
  card_deck_received = 1;
  card_deck[3] = 2;
  // The entry after the last card is not a card level. Its cleared value is 255, while the card
  // entries go back to 0.
  card_deck[CARD_COUNT] = 3;
  card_slot_count = 2;
  base_server_features = 5;
  base_unlock_bytes[2] = 1;
  base_offer_chosen = 2;
  base_highlight_building = 13;
  squad_reset();
  EXPECT_EQ(card_deck_received, 0);
  EXPECT_EQ(card_level(3), 0);
  EXPECT_EQ(card_is_active(3), 0);
  EXPECT_EQ(card_active_value(3), 0);
  EXPECT_EQ(card_deck[CARD_COUNT], 255);
  EXPECT_EQ(base_server_features, 0);
  EXPECT_EQ(base_unlock_bytes[2], 0);
  EXPECT_EQ(base_offer_chosen, 0);
  // The cleared value is -1 because 0 is itself a building index.
  EXPECT_EQ(base_highlight_building, -1);
}

// A save the check accepts may hold numbers near the 32-bit limit. Loaded, played through a
// battle, won or lost, and saved again, it must come back as a save the game's own check
// accepts, with no amount wrapped round (a story level of 2147483647 used to become negative
// on a win, and Continue disappeared).
TEST_F(SquadFixture, SaveNearTheLimitsSurvivesABattleAndIsSavedBackAccepted) {
  ASSERT_TRUE(headless_load_rules());
  fill_squad();
  // fill_squad gives members from slot 4 on item 29; here they get item 0 instead, so the five
  // counted members go into battle with items 0 to 3.
  for (int32_t i = 0; i < SQUAD_ROSTER_MAX; i++) squad_roster[i].weapon = i < 4 ? i : 0;
  base_event_member_slot = -1;
  squad_block_build();
  std::vector<uint8_t> file = block_copy(squad_block, SQUAD_BLOCK_BYTES);
  const int32_t big = 2147483647;
  for (int at : {(int)SQB_CAMPAIGN_LEVEL, (int)SQB_MONEY, (int)SQB_PARTS, (int)SQB_KILLS, (int)SQB_LOSSES,
                 (int)SQB_MATERIAL0})
    put_i32(&file[at], big);
  for (int32_t i = 0; i < 5; i++) {
    put_i32(&file[SQB_ROSTER + 160 * i + 76], big);    // kills
    put_i32(&file[SQB_ROSTER + 160 * i + 80], 1000);   // level
    put_i32(&file[SQB_ROSTER + 160 * i + 100], big);   // training points
  }
  // The file is written anew for each outcome, because finishing the first battle saves over it.
  for (int32_t won : {1, 0}) {
    write_whole_file(sav(), std::string(file.begin(), file.end()));
    ASSERT_EQ(squad_load_save(1), 1) << "won " << won;
    battle_enter_base();
    // A fixed seed set just before the battle begins makes the run repeatable, whatever drew
    // random numbers earlier, including in the first pass of this loop.
    rng_state = 0x2545F491u;
    battle_begin();
    ASSERT_EQ(game_state, (uint32_t)PLAY);
    snd_mute = 1;
    battle_auto_play = 1;
    battle_landing_snap();
    // At most 3000 steps of 1/30 second, which is 100 seconds of game time. The loop also stops as
    // soon as the game leaves the battle by itself.
    for (int32_t f = 0; f < 3000 && game_state == PLAY; f++) app_update(1.0f / 30.0f);
    snd_mute = 0;
    // The outcome is passed in rather than taken from the fight, so both the won and the lost path
    // are covered. This call also writes the save that is read next.
    battle_finish(won);
    EXPECT_EQ(game_state, (uint32_t)BASE);
    std::string saved = read_whole_file(sav());
    ASSERT_EQ(saved.size(), (size_t)SQUAD_BLOCK_BYTES);
    EXPECT_EQ(squad_load_save(0), 1) << "won " << won << ": the game must accept the save it wrote";
    const uint8_t* b = (const uint8_t*)saved.data();
    // Loading already cut the amount to the maximum, so anything the battle adds must leave it
    // exactly there.
    EXPECT_EQ(i32_at(b + SQB_MONEY), SQUAD_AMOUNT_MAX) << won;
    EXPECT_EQ(i32_at(b + SQB_PARTS), SQUAD_AMOUNT_MAX) << won;
    EXPECT_EQ(i32_at(b + SQB_CAMPAIGN_LEVEL), SQUAD_CAMPAIGN_LEVEL_MAX) << won;
    EXPECT_GE(i32_at(b + SQB_KILLS), SQUAD_AMOUNT_MAX - 1) << won;
    // The count is taken from the saved block, because it need not be the five members that went
    // into the battle.
    for (int32_t i = 0; i < i32_at(b + SQB_COUNT); i++) {
      const uint8_t* r = b + SQB_ROSTER + 160 * i;
      EXPECT_GE(i32_at(r + 76), 0) << won << " member " << i;
      EXPECT_LE(i32_at(r + 80), SQUAD_LEVEL_CAP) << won << " member " << i;
    }
  }
}

TEST_F(SquadFixture, SaveFileLengths) {
  fill_squad();
  squad_block_build();
  std::string block((const char*)squad_block, SQUAD_BLOCK_BYTES);
  // One byte less than the 1544 a save holds, so the shortest possible shortfall is refused. Extra
  // bytes after the block are accepted, as the next write shows.
  write_whole_file(sav(), block.substr(0, 1543));
  EXPECT_EQ(squad_load_save(0), 0);
  write_whole_file(sav(), block + "trailing bytes");
  EXPECT_EQ(squad_load_save(0), 1);
  plat_delete_file(sav().c_str());
  EXPECT_EQ(squad_load_save(0), 0);

  // Loading with apply leaves the world and keeps the note empty on level 1.
  write_whole_file(sav(), block);
  wmode = 1;
  EXPECT_EQ(squad_load_save(1), 1);
  EXPECT_EQ(wmode, 0);
  EXPECT_EQ(base_campaign_level, 7);
}

TEST_F(SquadFixture, AllZeroProfileMigratesToLevelOne) {
  fill_squad();
  std::memset(profile_words, 0, PROFILE_WORDS * 4);
  profile_migrate();
  const int32_t* p = profile_words;
  EXPECT_EQ((uint32_t)p[PROFILE_MARK_RK01], PROFILE_MARK_RK01_VALUE);
  EXPECT_EQ((uint32_t)p[PROFILE_MARK_W3L1], PROFILE_MARK_W3L1_VALUE);
  EXPECT_EQ(p[PROFILE_STAGE], 6);
  EXPECT_EQ(p[PROFILE_CURRENCY2], 60);
  EXPECT_EQ(p[PROFILE_CURRENCY3], 3);
  EXPECT_EQ(p[PROFILE_LEVEL], 1);
  // Upgrade levels (0, 1, 2, 3, 0) became building levels (0, 3, 6, 10, 0) and back.
  EXPECT_EQ(base_building_level(3), 10);
  EXPECT_EQ(base_upgrade_levels[3], 3);
  // The new skill tree took levels and picks: training is full again, and the notice waits.
  EXPECT_EQ(squad_roster[3].level, 0);
  // Member 3 went in with level 3, look 0x3321 and 30 training points. The level becomes 0, the
  // digit above the low twelve bits is dropped and training is set to 100.
  EXPECT_EQ(squad_roster[3].look, 0x321);
  EXPECT_EQ(squad_roster[3].burning, 100);
  EXPECT_EQ(squad_roster[5].level, 5) << "members beyond the count keep theirs";
  EXPECT_EQ(squad_levels_reset_notice, 1);

  // A migrated profile changes no further.
  std::vector<uint8_t> once = block_copy((const uint8_t*)profile_words, sizeof profile_words);
  // Running the migration twice must be harmless: the markers and stage 6 written by the first run
  // have to stop the second from granting currency or converting levels again.
  profile_migrate();
  EXPECT_EQ(block_copy((const uint8_t*)profile_words, sizeof profile_words), once);
}

TEST_F(SquadFixture, LevelStagesOfOldProfiles) {
  // The stage says which numbering a stored level uses. Level 5 at stage 5 stays 5 but level 6
  // becomes 7, and level 3 becomes 5 from stage 2 as well as stage 3. Levels outside the range,
  // such as -1 or 100001, become 0.
  struct Case {
    int32_t stage, level, want;
  } cases[] = {
      {2, 4, 12}, {2, 3, 5}, {3, 3, 5}, {4, 7, 9}, {4, 8, 11}, {5, 5, 5}, {5, 6, 7}, {6, 100001, 0}, {3, -1, 0},
  };
  for (const Case& c : cases) {
    // The profile is rebuilt for each case, as a migration moves it to stage 6 and the next case
    // would no longer start from a known state.
    fill_migrated_world();
    profile_words[PROFILE_STAGE] = c.stage;
    profile_words[PROFILE_LEVEL] = c.level;
    profile_migrate();
    EXPECT_EQ(profile_words[PROFILE_LEVEL], c.want) << "stage " << c.stage << " level " << c.level;
  }
}

TEST_F(SquadFixture, MigrationCapsTimesAndClearsBadValues) {
  fill_migrated_world();
  int32_t* p = profile_words;
  // Must equal the time that SetUp gives the game clock, since the caps below are measured from
  // it.
  const uint32_t now = 1000000;
  // Five hours ahead is cut to one hour from now, while the 600 seconds on the next line are
  // within the cap and stay. The airship and construction times are cut to one day in the same
  // way.
  p[PROFILE_RECOVERY + 2] = (int32_t)(now + 5 * 3600);
  p[PROFILE_RECOVERY + 3] = (int32_t)(now + 600);
  p[PROFILE_AIRSHIP] = (1 << 2) | (2 << 8) | (3 << 16);
  p[PROFILE_AIRSHIP_END] = (int32_t)(now + 2 * 86400);
  // An amount out of range is not cut to the nearest bound but set to 0, both for one that is too
  // large and for a negative one.
  p[PROFILE_CURRENCY2] = 10000000;
  p[PROFILE_CURRENCY3] = -1;
  p[PROFILE_BUILD2_SLOT] = 14, p[PROFILE_BUILD2_END] = (int32_t)(now + 3 * 86400);
  p[PROFILE_BUILD0_SLOT] = 6;
  p[PROFILE_BUILD1_SLOT] = 3;
  // Level 14 is cut to 10, which maps to upgrade level 3. Building 10 is treated differently:
  // level 8 on the next line ends as 0.
  world_set_module_level(4, 14);
  world_set_module_level(10, 8);
  profile_migrate();
  EXPECT_EQ((uint32_t)p[PROFILE_RECOVERY + 2], now + 3600);
  EXPECT_EQ((uint32_t)p[PROFILE_RECOVERY + 3], now + 600);
  EXPECT_EQ((uint32_t)p[PROFILE_AIRSHIP_END], now + 86400);
  EXPECT_EQ(p[PROFILE_AIRSHIP], (1 << 2) | (2 << 8) | (3 << 16));
  EXPECT_EQ(p[PROFILE_CURRENCY2], 0);
  EXPECT_EQ(p[PROFILE_CURRENCY3], 0);
  EXPECT_EQ(p[PROFILE_BUILD2_SLOT], 14);
  EXPECT_EQ((uint32_t)p[PROFILE_BUILD2_END], now + 86400);
  EXPECT_EQ(p[PROFILE_BUILD0_SLOT], 0);
  EXPECT_EQ(p[PROFILE_BUILD1_SLOT], 0);
  EXPECT_EQ(base_building_level(4), 10);
  EXPECT_EQ(base_upgrade_levels[4], 3);
  EXPECT_EQ(base_building_level(10), 0);

  // An airship type that is not unlocked, or type 7, falls back to type 0.
  p[PROFILE_AIRSHIP] = (5 << 8) | (7 << 16);
  // The mask in the low byte is empty here, so type 5 in the second byte is not unlocked. Type 7
  // in the third byte is dropped as well, which leaves the whole word at 0.
  profile_check_airship();
  EXPECT_EQ(p[PROFILE_AIRSHIP], 0);
}

// A message-15 payload: the world block, n, then n cell entries.
std::vector<uint8_t> server_payload(const std::vector<std::array<int, 3>>& cells) {
  // The block is built from the live state, so a test has to set the values it wants to send
  // before it calls this.
  world_block_build();
  std::vector<uint8_t> p(world_block, world_block + WORLD_BLOCK_BYTES);
  uint8_t n[4];
  put_i32(n, (int32_t)cells.size());
  p.insert(p.end(), n, n + 4);
  for (const auto& c : cells) {
    // A cell entry is six bytes: x and y as 16-bit numbers with the low byte first, a byte of
    // flags and a zero. For example x = -300 is 0xFED4 and goes out as D4 FE.
    p.push_back((uint8_t)c[0]), p.push_back((uint8_t)((uint32_t)c[0] >> 8));
    p.push_back((uint8_t)c[1]), p.push_back((uint8_t)((uint32_t)c[1] >> 8));
    p.push_back((uint8_t)c[2]), p.push_back(0);
  }
  return p;
}

// Puts a payload where profile_apply_server_block reads it. The payload has to fit the receive
// buffer; the test with the oversized cell list limits its own copy to 65532 bytes.
void keep_payload(const std::vector<uint8_t>& p) {
  std::memcpy(net_profile_payload, p.data(), p.size());
  net_profile_payload_len = (int32_t)p.size();
}

TEST_F(SquadFixture, ServerBlockIsTakenWithItsCells) {
  fill_migrated_world();
  world_seed = 777;
  // In the flags 1 is explored, 2 is cleared and 4 is visited, so 6 means cleared and visited.
  // Three entries name two different cells, hence the count of 2 below.
  keep_payload(server_payload({{3, -4, 1}, {-300, 20, 6}, {3, -4, 2}}));
  // The live state is changed after the payload was built, so the seed of 777 can only come back
  // from the payload.
  fill_squad();
  world_seed = 1;
  ASSERT_EQ(profile_apply_server_block(), 1);
  EXPECT_EQ(world_seed, 777u);
  EXPECT_EQ(wmode, 1);
  EXPECT_EQ(online_mode, 1);
  EXPECT_EQ(world_cell_count, 2);
  OwnedCell* a = world_cell_record(3, -4, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->explored, 0) << "the later entry of the same cell rewrites it";
  EXPECT_EQ(a->cleared, 1);
  OwnedCell* b = world_cell_record(-300, 20, 0);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->explored, 0);
  EXPECT_EQ(b->cleared, 1);
  EXPECT_EQ(b->visited, 1);
}

TEST_F(SquadFixture, ServerBlocksOfTheWrongShapeChangeNothing) {
  fill_migrated_world();
  const std::vector<uint8_t> good = server_payload({{1, 1, 1}, {2, 2, 1}});
  struct Case {
    const char* name;
    std::vector<uint8_t> payload;
  };
  std::vector<Case> cases;
  {
    std::vector<uint8_t> p = good;
    p.push_back(0);
    cases.push_back({"one byte long", p});
  }
  cases.push_back({"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)});
  // The head is the 1648 bytes of the world block and the four bytes of the cell count, 1652
  // together, so this payload ends inside the count.
  cases.push_back({"below the head", std::vector<uint8_t>(good.begin(), good.begin() + 1651)});
  {
    std::vector<uint8_t> p(good.begin(), good.begin() + WORLD_BLOCK_BYTES);
    uint8_t n[4];
    put_i32(n, PROFILE_BLOCK_CELLS_MAX + 1);
    p.insert(p.end(), n, n + 4);
    // The length agrees with the count of 14746, so it is the limit on cells that has to refuse
    // this payload, not a mismatch between the two.
    p.resize(WORLD_BLOCK_BYTES + 4 + 6 * (PROFILE_BLOCK_CELLS_MAX + 1));
    cases.push_back({"14746 cells", p});
  }
  {
    std::vector<uint8_t> p = good;
    p[0] ^= 1;
    cases.push_back({"world magic", p});
  }
  {
    std::vector<uint8_t> p = good;
    // The world part is valid here and just the embedded squad is wrong. The squad must therefore
    // be checked before any world value is applied, or the seed of 5 below would be lost.
    put_i32(p.data() + WB_SQUAD + SQB_COUNT, 9);
    cases.push_back({"squad refused", p});
  }
  for (const Case& c : cases) {
    fill_squad();
    wmode = 0, online_mode = 0, world_seed = 5;
    // The payload with 14746 cells is 1652 + 6 * 14746 = 90128 bytes, more than is copied here.
    // The length set next is still the full one, so it has to be judged before the cells are read.
    std::memcpy(net_profile_payload, c.payload.data(), c.payload.size() < 65532 ? c.payload.size() : 65532);
    net_profile_payload_len = (int32_t)c.payload.size();
    EXPECT_EQ(profile_apply_server_block(), 0) << c.name;
    EXPECT_EQ(wmode, 0) << c.name;
    EXPECT_EQ(world_seed, 5u) << c.name;
    EXPECT_EQ(squad_count, 5) << c.name;
    EXPECT_EQ(profile_money, 345) << c.name;
  }
}

TEST_F(SquadFixture, UploadSendsClearedCellsFirstWithinItsLimit) {
  fill_migrated_world();
  // With the 700 cells below this makes 9700, more than one upload carries, so some of these
  // explored cells have to be left out.
  for (int32_t i = 0; i < 9000; i++) {
    OwnedCell& c = world_cells[i];
    c.in_use = 1, c.x = i, c.y = -i, c.explored = 1;
  }
  for (int32_t i = 9000; i < 9700; i++) {
    OwnedCell& c = world_cells[i];
    c.in_use = 1, c.x = i, c.y = 5, c.visited = 1;
  }
  // Were this cell or the next sent among the visited ones, entry 700 checked below would no
  // longer be cell 0.
  world_cells[9700] = {32000, 0, 0, 1, 1, 1, 1};   // never uploaded
  world_cells[9701] = {0, -32000, 0, 1, 1, 1, 1};
  squad_roster[2].name = squad_name_table[2];
  // Words 38 and 39 begin at byte 38 * 4 = 152 of the profile. They are given a value so that the
  // zeros expected in the message prove that the upload clears them.
  profile_words[38] = profile_words[39] = 7;

  profile_upload();
  EXPECT_EQ(net_test_sent_count, 0) << "not logged in";
  net_state = NET_ONLINE;
  net_sync_block = 1;
  profile_upload();
  EXPECT_EQ(net_test_sent_count, 0) << "pending records come first";
  net_sync_block = 0;
  world_block_upload_pending = 1;
  profile_upload();
  ASSERT_EQ(net_test_sent_count, 1);
  EXPECT_EQ(world_block_upload_pending, 0);
  EXPECT_EQ(net_upload_timer, 6.0f);
  const uint8_t* m = net_test_sent;
  // 3 bytes of message head, 1648 of world block, 4 of count and 9558 entries of 6 bytes: 3 + 1648
  // + 4 + 57348 = 59003.
  EXPECT_EQ(net_test_sent_length, 59003);
  EXPECT_EQ(m[0] | m[1] << 8, 59003);
  EXPECT_EQ(m[2], MSG_PROFILE_UPLOAD);
  EXPECT_EQ(data_read_u32(m + 3), WORLD_BLOCK_MAGIC);
  EXPECT_EQ(data_read_u32(m + 1651), 9558u);
  for (int b = 0; b < 8; b++) {
    EXPECT_EQ(m[3 + WB_ZERO64 + b], 0);
    EXPECT_EQ(m[3 + WB_SQUAD + SQB_ROSTER + 2 * 160 + 152 + b], 0);
    EXPECT_EQ(m[3 + WB_SQUAD + SQB_PROFILE + 152 + b], 0) << "profile words 38 and 39";
  }
  // The 700 visited cells lead, then the explored ones.
  EXPECT_EQ(m[1655] | m[1656] << 8, 9000);
  // The flags are the fifth byte of an entry, so this is the first entry's flag byte, and 4 is
  // visited.
  EXPECT_EQ(m[1659], 4);
  const uint8_t* e = m + 1655 + 6 * 700;
  EXPECT_EQ(e[0] | e[1] << 8, 0);
  EXPECT_EQ(e[4], 1);
  // After the 700 visited cells there is room for 9558 - 700 = 8858 explored ones, x = 0 to 8857,
  // so the last entry holds 8857.
  e = m + 1655 + 6 * 9557;
  EXPECT_EQ(e[0] | e[1] << 8, 8857);
  EXPECT_EQ((int16_t)(e[2] | e[3] << 8), -8857);
}

TEST_F(SquadFixture, NewGameStartsTheCampaignOver) {
  fill_squad();
  wmode = 1;
  squad_gear_grades[2] = 3;
  base_event_member_slot = 4;
  squad_reset_new_game();
  EXPECT_EQ(game_state, BASE);
  EXPECT_EQ(wmode, 0);
  EXPECT_EQ(base_campaign_level, 1);
  EXPECT_EQ(profile_money, 60);
  EXPECT_EQ(profile_parts, 0);
  EXPECT_EQ(squad_stash_len, 0);
  EXPECT_EQ(base_event_member_slot, -1);
  EXPECT_EQ(squad_count, 4);
  EXPECT_EQ(squad_gear_grades[2], 0);
  for (int32_t i = 0; i < 8; i++) EXPECT_EQ(squad_selected[i], i < 4 ? 1 : 0);
  for (int32_t i = 0; i < 4; i++) {
    EXPECT_EQ(squad_roster[i].kind, i);
    EXPECT_EQ(squad_roster[i].item2, -1);
    // The names run on from the first member's and wrap at 12: if the first is 10, the others are
    // 11, 0 and 1.
    EXPECT_EQ(squad_roster[i].name_index, (squad_roster[0].name_index + i) % 12) << "four names in turn";
  }
  // A new game must produce a block that the loader's own check accepts, or its save would be
  // refused at the next start.
  squad_block_build();
  EXPECT_EQ(squad_block_validate(), 1);
}

TEST_F(SquadFixture, FreshOnlineProfileLeavesTheSaveFileAlone) {
  fill_squad();
  squad_block_build();
  std::string block((const char*)squad_block, SQUAD_BLOCK_BYTES);
  // The file is written before the reset and compared byte for byte after it, because an online
  // profile must not replace the offline campaign's save.
  write_whole_file(sav(), block);
  world_cells[7] = {4, 4, 1, 1, 1, 1, 1};
  world_cell_count = 1;
  world_module_levels_hi[3] = 5;
  base_stocks[0] = 35, base_stocks[1] = 8, base_stocks[12] = 2, base_stocks[13] = 0b101, base_stocks[16] = 6;
  // What the old profile's online world left: the server's cell kinds, the autopilot, other
  // airships, captured and server sites, the home cell and the world event state.
  server_grid_a.received = server_grid_b.received = 1;
  world_cell_list_a_count = world_cell_list_b_count = world_marker_entry_count = 2;
  world_autopilot_on = 1, world_autopilot.battles = 3;
  world_ship_count = 2, world_site_count = 4, server_site_count = 1, server_site2_count = 1;
  world_home_x = 9, world_home_y = -4;
  world_event_count = 1, world_event_state_count = 5, server_site_state_count = 6;
  net_engaged_event.state = 1, net_engaged_event.id = 77;
  profile_reset_session(0x5EEDu);
  EXPECT_EQ(server_grid_a.received + server_grid_b.received, 0);
  EXPECT_EQ(world_cell_list_a_count + world_cell_list_b_count + world_marker_entry_count, 0);
  EXPECT_EQ(world_autopilot_on + world_autopilot.battles, 0);
  EXPECT_EQ(world_ship_count + world_site_count + server_site_count + server_site2_count, 0);
  // x is multiplied by 1000 so that the two coordinates cannot cancel out, as a plain sum of 4 and
  // -4 would.
  EXPECT_EQ(world_home_x * 1000 + world_home_y, 0);
  EXPECT_EQ(world_event_count + world_event_state_count + server_site_state_count, 0);
  EXPECT_EQ(net_engaged_event.state, 0);
  uint32_t engaged = 0;
  EXPECT_EQ(world_engaged_event(&engaged), 0);
  for (int32_t w = 0; w < BASE_STOCK_WORDS; w++) EXPECT_EQ(base_stocks[w], 0) << "stock record word " << w;
  EXPECT_EQ(read_whole_file(sav()), block);
  EXPECT_EQ(wmode, 1);
  EXPECT_EQ(world_seed, 0x5EEDu);
  EXPECT_EQ(world_cell_count, 0);
  EXPECT_EQ(world_cells[7].in_use, 0);
  EXPECT_EQ(world_module_levels_hi[3], 0);
  EXPECT_EQ(profile_words[PROFILE_LEVEL], 1);
  EXPECT_EQ(profile_words[PROFILE_CURRENCY2], 60);
  // A fresh profile starts with 0 here, whereas migrating an all-zero one gives 3. The skill
  // notice and the training points differ in the same way: they are 0 here, not 1 and 100.
  EXPECT_EQ(profile_words[PROFILE_CURRENCY3], 0);
  EXPECT_EQ(profile_words[PROFILE_STAGE], 6);
  EXPECT_EQ(squad_levels_reset_notice, 0);
  EXPECT_EQ(world_fuel, world_fuel_capacity());
  EXPECT_EQ(world_income_clock, 13200000000);
  for (int32_t i = 0; i < 4; i++) EXPECT_EQ(squad_roster[i].burning, 0);
}

TEST_F(SquadFixture, WorldStashStopsAtWhatTheBlockKeeps) {
  wmode = 1;
  squad_stash_len = 0;
  // Alternates between two items that the stash accepts; each of the 24 additions has to succeed
  // before the limit is tested.
  for (int32_t i = 0; i < 24; i++) EXPECT_EQ(squad_stash_add(i % 2 ? 4 : 40), 1);
  EXPECT_EQ(squad_stash_add(4), 0) << "a 25th item could not be saved";
  EXPECT_EQ(squad_stash_len, 24);
  // Plenty of currency and parts, so that the full stash is what remains to refuse the purchase.
  profile_words[PROFILE_CURRENCY2] = 1000000;
  profile_parts = 100;
  EXPECT_EQ(base_can_buy_item(4), 0) << "the buy button is disabled";
  squad_block_build();
  EXPECT_EQ(i32_at(squad_block + SQB_STASH_COUNT), 24);
  EXPECT_EQ(squad_stash_add(32), 0);
}

}  // namespace

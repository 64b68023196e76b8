// What the fuzz targets of the game's modes share: the game put in a mode as a player arrives
// there (online in the world, then a race running on its course, an air match of 2 to 10 ships
// in its arena, a co-operative factory level with its machines and boss up, a crew fight, an air
// encounter), every mode ended and put back between inputs so that an input replays the same
// from its own file, and the messages an input is cut into.
//
// The arena, the course and the level are built once for each seed the targets use and kept
// (the test seams of aircombat/arena.h, race/course.h and factory/level.h): a mode is entered
// for every input, and building them takes far longer than anything an input does. An input
// may still name others (fuzz_steer_builds), which are then built and kept as well.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "aircombat/aircombat.h"
#include "aircombat/arena.h"
#include "aircombat/crew_fight.h"
#include "aircombat/encounter.h"
#include "aircombat/match.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/update.h"
#include "core/rng.h"
#include "data/datafile.h"
#include "factory/coop.h"
#include "factory/factory.h"
#include "factory/fight.h"
#include "factory/level.h"
#include "factory/modes.h"
#include "factory/rivals.h"
#include "factory/run.h"
#include "net/handlers.h"
#include "net/net.h"
#include "net/pump.h"
#include "net/social.h"
#include "net/transport.h"
#include "net/world_calls.h"
#include "platform/plat.h"
#include "race/course.h"
#include "race/race.h"
#include "race/race_world.h"
#include "scene/fx.h"
#include "ui/notify.h"
#include "world/server_lists.h"
#include "fuzz_exe_dir.h"

// The seeds and places the targets use: the world, the race's start cell (a long river of world
// 1) and its live epoch, the air arena, the factory level and the enemy airship.
enum : uint32_t { FUZZ_WORLD = 1, FUZZ_ARENA_SEED = 7, FUZZ_LEVEL_SEED = 4242, FUZZ_ENEMY_ID = 5005 };
enum : int32_t { FUZZ_RACE_X = 12, FUZZ_RACE_Y = -13, FUZZ_RACE_EPOCH = 1000, FUZZ_TICK = 777 };
enum : int32_t { FUZZ_SITE_X = 40, FUZZ_SITE_Y = -7 };

// ---- the setup of a run and the reset between inputs ----------------------------------------

// How many fields that choose a build the inputs left as they had them (fuzz_steer_builds), by
// what they choose: the arena, the course, the level, the encounter's enemy; and how many inputs
// built an arena, a course or a level other than the targets' own (counted at the next reset).
struct FuzzGivenBuilds {
  int32_t arenas, courses, levels, enemies;
  int32_t built_arenas, built_courses, built_levels;
};
inline FuzzGivenBuilds fuzz_given_builds;

// Counts the last input's builds of an arena, course or level the targets do not keep.
inline void fuzz_tally_builds() {
  static int32_t s_arenas = 0, s_courses = 0, s_levels = 0;  // the builds at the last tally
  FuzzGivenBuilds& g = fuzz_given_builds;
  if (air_test_arena_builds != s_arenas && air_seed != FUZZ_ARENA_SEED) g.built_arenas++;
  if (race_test_course_builds != s_courses && (race_start_cell_x != FUZZ_RACE_X || race_start_cell_y != FUZZ_RACE_Y))
    g.built_courses++;
  if (fac_test_level_builds != s_levels && fac_seed != FUZZ_LEVEL_SEED) g.built_levels++;
  s_arenas = air_test_arena_builds, s_courses = race_test_course_builds, s_levels = fac_test_level_builds;
}

// With DV_FUZZ_BUILDS=1 in the environment, a run ends by printing how many arenas, courses and
// levels were built (not put back) and how many inputs named one of their own: a corpus replay
// (-runs=0) then shows which builders the corpus reaches.
inline void fuzz_print_builds() {
  fuzz_tally_builds();
  const FuzzGivenBuilds& g = fuzz_given_builds;
  std::fprintf(stderr,
               "fuzz builds: arenas %d, courses %d, levels %d; inputs that built another than the targets' own: "
               "arenas %d, courses %d, levels %d; fields as given: arena seeds %d, race cells %d, level seeds %d, "
               "enemies %d\n",
               air_test_arena_builds, race_test_course_builds, fac_test_level_builds, g.built_arenas, g.built_courses,
               g.built_levels, g.arenas, g.courses, g.levels, g.enemies);
}

// Once per run, and again by a test that uses the targets: sends are kept (never sent), a
// payment page is recorded, the files a mode writes go into the run's private folder, the
// clock stands still and the arena, course and level are kept.
inline void fuzz_modes_setup() {
  static std::string s_world_file;  // the world file beside the program of the run's folder
  if (s_world_file.empty()) {
    plat_lock_init(&net_lock);
    s_world_file = fuzz_exe_dir_setup(".wld");
    const char* builds = std::getenv("DV_FUZZ_BUILDS");
    if (builds && builds[0] == '1') std::atexit(fuzz_print_builds);
  }
  plat_test_set_exe_path(s_world_file.substr(0, s_world_file.size() - 4).c_str());
  fuzz_exe_dir_appdata(s_world_file);
  net_lock_ready = 1;
  net_test_capture = 1;
  plat_test_capture_opens(true);
  plat_test_set_tick(true, FUZZ_TICK);
  air_test_keep_arena = 1;
  race_test_keep_course = 1;
  fac_test_keep_level = 1;
}

// The same with the data file beside the program installed: the modes play by its texts and
// rules, as the game does.
inline void fuzz_modes_setup_with_data(char*** argv) {
  fuzz_modes_setup();
  fuzz_install_data_file(argv);
}

// Every mode ended by its own way out, and what the modes keep put back as before the first
// input: a finding replays from its own file. The arena, course and level stay built.
inline void fuzz_modes_reset() {
  fuzz_tally_builds();
  // The FAC sub-mode running (one at most), then each mode's own reset.
  for (int32_t i = 0; i < 4 && game_state == FAC; i++) fac_close_down();
  race_leave();
  crew_leave();
  air_match_reset();
  air_enc_end();
  std::memset(air_enc, 0, sizeof air_enc);
  air_enc_id = 0;
  air_enc_received = 0;
  air_enc_pending = air_enc_pending_mode = 0;
  air_enc_list_count = 0;
  race_world_reset();
  race_live = race_live_scheduled = 0;
  race_live_cell_x = race_live_cell_y = race_live_epoch = 0;
  race_lobby_cell_x = race_lobby_cell_y = 0;
  fac_coop_reset();
  fac_run_reset();
  fac_rival_count = 0;
  fac_rival_close();
  fac_rival_reset();
  // The rules the server may have sent, the random draws, the clock and the effects.
  data_restore_offline_rules();
  rng_reset();
  world_seed = FUZZ_WORLD;
  game_time = 100.0f;
  fx_reset();
  ui_notify_reset();
  net_test_sent_count = 0;
  net_test_sent_length = 0;
  world_ship_count = 0;
  // The program's first screen; a target then puts the player where it starts.
  game_state = MENU;
}

// Online in the world: the state every mode is entered from.
inline void fuzz_online_world() {
  net_state = NET_ONLINE;
  online_mode = 1;
  wmode = 1;
  game_state = WORLD;
}

// ---- messages --------------------------------------------------------------------------------

// A message of the type: its 3-byte head (the true length) and then the bytes given.
inline std::vector<uint8_t> fuzz_message(uint8_t type, const uint8_t* body, size_t n) {
  std::vector<uint8_t> m(n + 3);
  m[0] = (uint8_t)m.size();
  m[1] = (uint8_t)(m.size() >> 8);
  m[2] = type;
  if (n) std::memcpy(m.data() + 3, body, n);
  return m;
}

// The input cut into message bodies: a 16-bit length (at most what is left), then the bytes of
// the message after its head. each(body, n) sees them one after another.
template <typename Each>
inline void fuzz_each_body(const uint8_t* data, size_t size, Each each) {
  size_t at = 0;
  while (at + 2 <= size) {
    size_t n = (size_t)(data[at] | data[at + 1] << 8);
    at += 2;
    if (n > size - at) n = size - at;
    each(data + at, n);
    at += n;
  }
}

inline void fuzz_put_u32(uint8_t* p, uint32_t v) {
  for (int32_t i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}

// The bit of an input's choice byte that may leave the fields choosing a build as the input has
// them.
enum : uint8_t { FUZZ_BUILD_AS_GIVEN = 0x80 };
// Of the values such a field takes while the bit is set, one in this many (by a hash of the
// field's bytes) is left as given; the rest are steered like the others. A build costs a hundred
// to a thousand inputs' time and the fuzzer changes a small input's field in nearly every
// mutation, so taking every value would spend the run building.
enum : uint32_t { FUZZ_BUILD_ONE_IN = 1024 };

// Whether the field's bytes (a seed, or a cell and epoch) are among the values left as given.
inline bool fuzz_build_taken(const uint8_t* field, size_t n) {
  uint32_t h = 2166136261u;
  for (size_t i = 0; i < n; i++) h = (h ^ field[i]) * 16777619u;
  return (h ^ h >> 16) % FUZZ_BUILD_ONE_IN == 0;
}

// The fields of a whole message (head included) that choose what a mode builds: an air match
// start's arena seed, a live race start's cell and epoch, a co-operative level start's seed, the
// enemy of an encounter's report (its real-time fight's arena). Building one takes from a tenth
// of a second to seconds (a far cell builds the world's rivers around it first), so they are set
// to what the targets keep built, unless the input's choice has FUZZ_BUILD_AS_GIVEN and the
// value is one taken (fuzz_build_taken): then they stay as the input has them and the mode
// builds what they name (the last few arenas and levels stay kept). The rest of the message is
// left as the input has it.
inline void fuzz_steer_builds(uint8_t* m, size_t n, uint8_t choice) {
  if (n < 4) return;
  bool given = (choice & FUZZ_BUILD_AS_GIVEN) != 0;
  auto steer = [&](size_t at, size_t bytes, int32_t& count) {
    if (given && fuzz_build_taken(m + at, bytes)) {
      count++;
      return false;
    }
    return true;
  };
  if (m[2] == 246 && m[3] == 2 && n >= 12 && steer(8, 4, fuzz_given_builds.arenas))
    fuzz_put_u32(m + 8, FUZZ_ARENA_SEED);
  if (m[2] == 177 && m[3] == 9 && n > 16 && steer(4, 12, fuzz_given_builds.courses)) {
    fuzz_put_u32(m + 4, (uint32_t)FUZZ_RACE_X);
    fuzz_put_u32(m + 8, (uint32_t)FUZZ_RACE_Y);
    fuzz_put_u32(m + 12, (uint32_t)FUZZ_RACE_EPOCH);
  }
  if (m[2] == 168 && n >= 20 && steer(16, 4, fuzz_given_builds.levels)) fuzz_put_u32(m + 16, FUZZ_LEVEL_SEED);
  if (m[2] == 56 && n == AIR_ENC_BYTES && steer(74, 4, fuzz_given_builds.enemies))
    fuzz_put_u32(m + 74, FUZZ_ENEMY_ID);
}

// ---- the race --------------------------------------------------------------------------------

// The live race's seed tag, which the other racers' states must carry.
inline uint8_t fuzz_race_tag() { return (uint8_t)((FUZZ_RACE_EPOCH & 0x7F) | 0x80); }

// A live start (177 sub 9) as it reaches every racer: the cell and the epoch of the race.
inline void fuzz_race_live_start() {
  uint8_t b[14] = {9};
  fuzz_put_u32(b + 1, (uint32_t)FUZZ_RACE_X);
  fuzz_put_u32(b + 5, (uint32_t)FUZZ_RACE_Y);
  fuzz_put_u32(b + 9, (uint32_t)FUZZ_RACE_EPOCH);
  std::vector<uint8_t> m = fuzz_message(177, b, sizeof b);
  race_on_msg177(m.data(), (int32_t)m.size());
}

// The scheduled live race starts for the player in the world: a race running on its course.
inline bool fuzz_race_enter() {
  fuzz_race_live_start();
  return race_active && game_state == FAC;
}

// ---- air combat ------------------------------------------------------------------------------

// The match start (246 sub 2) the server sends for a match of n ships (2..10) in the arena of
// FUZZ_ARENA_SEED: the own list position, the host's, the cave choice and which ships are bots
// (bit i: list position i). Every ship of the list at full health with a name.
inline std::vector<uint8_t> fuzz_air_start_message(int32_t n, int32_t own, int32_t host, int32_t caves,
                                                   uint32_t bots) {
  std::vector<uint8_t> b(13 + AIR_ENTRY_BYTES * (size_t)n, 0);
  b[0] = 2, b[1] = (uint8_t)own, b[2] = (uint8_t)host, b[3] = (uint8_t)n;
  fuzz_put_u32(&b[5], FUZZ_ARENA_SEED);
  b[9] = 60;  // the match clock
  b[11] = (uint8_t)(caves & 1);
  for (int32_t i = 0; i < n; i++) {
    uint8_t* e = &b[13 + AIR_ENTRY_BYTES * (size_t)i];
    fuzz_put_u32(e, 100u + (uint32_t)i);
    e[4] = (uint8_t)(i & 1);                // team
    e[6] = (uint8_t)(i % 7);                // airship type
    e[7] = (uint8_t)(5 * i);                // rank
    e[8] = (uint8_t)((bots >> i) & 1);      // a bot
    e[10] = 200, e[12] = 200;               // hit points and their maximum
    e[14] = 20, e[15] = 2, e[19] = 4;       // armour, guns
    e[20] = (uint8_t)('A' + i);             // a one-letter name
  }
  return fuzz_message(246, b.data(), b.size());
}

// The match starts for the player in the world; true when it runs.
inline bool fuzz_air_enter(int32_t n, int32_t own, int32_t host, int32_t caves, uint32_t bots) {
  std::vector<uint8_t> m = fuzz_air_start_message(n, own, host, caves, bots);
  air_on_message(m.data(), (int32_t)m.size());
  return air_combat_active && game_state == FAC;
}

// The same, chosen by two bytes of an input: the ship count (2 + the low four bits of a, mod 9)
// and the own list position (its high four bits), the host's list position (the low four bits
// of b), the cave choice (bit 4) and the bots (a pattern of list positions by its top bits).
inline bool fuzz_air_enter_chosen(uint8_t a, uint8_t b) {
  int32_t n = 2 + (a & 15) % 9;
  return fuzz_air_enter(n, (a >> 4) % n, (b & 15) % n, (b >> 4) & 1, (uint32_t)(b >> 5) * 0x49u);
}

// ---- the air encounter -----------------------------------------------------------------------

// A volley report (56) of the encounter with FUZZ_ENEMY_ID: counter, result, the real-time flag.
inline std::vector<uint8_t> fuzz_encounter_report(uint8_t counter, uint8_t result, uint8_t real_time) {
  uint8_t b[75] = {};
  b[0] = counter, b[1] = result;
  b[5] = 0x2C, b[6] = 0x01;    // own hit points 300
  b[13] = 0x90, b[14] = 0x01;  // the enemy's 400
  b[20] = 3;                   // the enemy's class
  b[26] = real_time;
  fuzz_put_u32(b + 71, FUZZ_ENEMY_ID);
  return fuzz_message(56, b, sizeof b);
}

// The enemy airship as the world lists it (its record names it in the fight).
inline void fuzz_encounter_enemy_listed() {
  std::memset(world_ships[0], 0, WORLD_SHIP_BYTES);
  fuzz_put_u32(world_ships[0], FUZZ_ENEMY_ID);
  world_ships[0][12] = 'R', world_ships[0][14] = 'X';
  world_ship_count = 1;
}

// The encounter begins with its first report; with fight, the player then asks for the
// real-time fight.
inline bool fuzz_encounter_enter(bool fight) {
  fuzz_encounter_enemy_listed();
  std::vector<uint8_t> m = fuzz_encounter_report(0, 0, 0);
  net_on_air_encounter(m.data(), (int32_t)m.size());
  if (fight) air_enc_request_combat();
  return air_enc_active != 0;
}

// ---- the crew fight --------------------------------------------------------------------------

// The player sends the squad against the listed enemy airship: the fight waits for its first
// state.
inline bool fuzz_crew_enter() {
  fuzz_encounter_enemy_listed();
  world_ships[0][68] = 2;  // the enemy's class
  crew_start(world_ships[0]);
  return crew_fight_active && game_state == FAC;
}

// The first state of the fight (241): three fighters of the squad against two, the first to act.
inline void fuzz_crew_first_state() {
  uint8_t b[9 + 8 * 5 + 5] = {1, 1, 0, 0, 5, 0, 1, 5, 0};
  for (int32_t i = 0; i < 5; i++) {
    uint8_t* f = b + 9 + 8 * i;
    f[0] = (uint8_t)(i >= 3), f[1] = (uint8_t)(1 + i), f[2] = f[3] = 20, f[6] = (uint8_t)i;
  }
  for (int32_t i = 0; i < 5; i++) b[9 + 40 + i] = (uint8_t)i;
  std::vector<uint8_t> m = fuzz_message(241, b, sizeof b);
  crew_on_message(m.data(), (int32_t)m.size());
}

// ---- the co-operative factory ----------------------------------------------------------------

// The level start (168) of n players (2..4) at FUZZ_SITE with FUZZ_LEVEL_SEED: the host's and
// the own index.
inline std::vector<uint8_t> fuzz_factory_start_message(int32_t n, int32_t host, int32_t own) {
  std::vector<uint8_t> b((size_t)FAC_LEVEL_START_HEAD - 3 + (size_t)FAC_LEVEL_START_PLAYER * n, 0);
  b[0] = (uint8_t)n, b[1] = (uint8_t)host, b[2] = (uint8_t)own, b[3] = 2;  // difficulty 2
  fuzz_put_u32(&b[5], (uint32_t)FUZZ_SITE_X);
  fuzz_put_u32(&b[9], (uint32_t)FUZZ_SITE_Y);
  fuzz_put_u32(&b[13], FUZZ_LEVEL_SEED);
  for (int32_t i = 0; i < n; i++) {
    uint8_t* r = &b[FAC_LEVEL_START_HEAD - 3 + FAC_LEVEL_START_PLAYER * (size_t)i];
    r[0] = (uint8_t)(1 + i), r[1] = (uint8_t)i, r[2] = 1;  // a soldier kind, a name, present
    r[4] = (uint8_t)('P' + i);
  }
  return fuzz_message(168, b.data(), b.size());
}

// The host's report (167 kind 2) that brings the machines of the first wave and the boss up on
// a guest: wave 1, the boss flag, the machines with ids 1..5 and the boss with id 6.
inline std::vector<uint8_t> fuzz_factory_host_state(int32_t host) {
  constexpr int32_t MACHINES = 6;
  std::vector<uint8_t> b(2 + FAC_HOST_STATE_HEAD + FAC_HOST_STATE_MACHINE * MACHINES, 0);
  b[0] = (uint8_t)host, b[1] = FAC_COOP_HOST_STATE;
  uint8_t* h = &b[2];
  h[0] = 1, h[2] = 1;  // wave 1, the boss up
  for (int32_t i = 0; i < MACHINES; i++) {
    uint8_t* e = h + FAC_HOST_STATE_HEAD + FAC_HOST_STATE_MACHINE * i;
    bool boss = i == MACHINES - 1;
    e[0] = (uint8_t)(i + 1);
    e[1] = boss ? (uint8_t)FAC_BOSS_KIND : FAC_WAVE_KINDS[0][i % 4];
    float x = fac_room_x(fac_exit_room) + (float)(i - 2), z = fac_room_z(fac_exit_room);
    fac_put_u16_hundredths(e + 2, x);
    fac_put_u16_hundredths(e + 4, z);
    e[7] = (uint8_t)((boss ? 0 : 1) << 4);  // group 1; the boss none
    e[8] = 250;                             // full health
  }
  return fuzz_message(167, b.data(), b.size());
}

// The player waits to join the event's level in the world.
inline void fuzz_factory_waiting() {
  fac_coop_waiting = 1;
  world_site_member = -1;
}

// The co-operative level as a player meets it: the start of n players names the host (another
// player), the host's report brings the machines and the boss up, and when this player is to
// be the host a second start names it, and it takes the machines over.
inline bool fuzz_factory_enter(int32_t n, int32_t own, bool host) {
  int32_t other = (own + 1) % n;
  fuzz_factory_waiting();
  std::vector<uint8_t> m = fuzz_factory_start_message(n, other, own);
  fac_on_message(m.data(), (int32_t)m.size());
  if (!fac_coop_on || game_state != FAC) return false;
  m = fuzz_factory_host_state(other);
  fac_on_message(m.data(), (int32_t)m.size());
  if (host) {
    m = fuzz_factory_start_message(n, own, own);
    fac_on_message(m.data(), (int32_t)m.size());
  }
  return fac_boss_slot >= 0 && battle_unit_count > 1;
}

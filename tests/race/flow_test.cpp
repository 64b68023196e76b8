// The race from the start grid to WORLD again: the field, the countdown and the clock, the
// sub-steps, the finish time, the photo finish, restart and leave, on courses of world 1.
#include <gtest/gtest.h>

#include <cstdint>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "battle/mapgen.h"
#include "battle/unit.h"
#include "app/settings.h"
#include "core/rng.h"
#include "core/text.h"
#include "data/datafile.h"
#include "net/net.h"
#include "net/pump.h"
#include "platform/plat.h"
#include "support/temp_dir.h"
#include "race/course_support.h"
#include "race/race_world.h"
#include "scene/fx.h"

namespace {

struct RaceFlow : RaceCourseTest {
  void SetUp() override {
    RaceCourseTest::SetUp();
    for (int32_t i = 1459; i < 1482; i++) data_rules[i] = 0;
    game_state = WORLD;
    race_live = 0;
  }
  void TearDown() override {
    race_leave();
    race_player_autopilot = 0;
    RaceCourseTest::TearDown();
  }
  // A seeded course at the long river's start cell, and the race on it.
  void start(int32_t track_seed) {
    race_test_world(k_race_long_river.world);
    race_track_seed = track_seed;
    race_keep_seed = 1;
    race_start(k_race_long_river.x, k_race_long_river.y);
  }
  static void run(float seconds, float dt) {
    int32_t frames = (int32_t)(seconds / dt + 0.5f);
    for (int32_t i = 0; i < frames; i++) race_update(dt);
  }
  // Puts the player just past the finish line.
  static void cross_line() {
    Racer* p = &race_racers[0];
    race_track_point(race_track_length + 1.0f, 0.0f, &p->x, &p->z, &p->heading);
    p->point = p->prev_point = (int32_t)((race_track_length + 1.0f) / 4.0f);
  }
};

TEST_F(RaceFlow, AFrameRunsOneToThreeSubStepsOfAbout120PerSecond) {
  struct Case {
    float h;
    int32_t n;
  } cases[] = {{0.02f, 3}, {0.001f, 1}, {1.0f / 60.0f, 3}, {1.0f / 30.0f, 5}, {0.0f, 1}};
  for (const Case& c : cases) {
    EXPECT_EQ(race_substep_count(c.h), c.n) << c.h;
    if (c.h == 0.02f) {
      EXPECT_NEAR(c.h / (float)race_substep_count(c.h), 0.00667f, 1e-5f);
    }
  }
}

TEST_F(RaceFlow, TheDefaultFieldIsThePlayerAndThreeDriversOnTheGrid) {
  std::string file = read_whole_file(DV_TEST_BUILD_DIR "/dv.dat");
  ASSERT_EQ(file.size(), (size_t)DATA_FILE_SIZE);
  std::memcpy(data_buffer, file.data(), file.size());
  data_install();
  struct Case {
    int32_t rules_value, racers;
  } cases[] = {{0, 4}, {1, 2}, {3, 4}, {7, 4}};
  for (const Case& c : cases) {
    data_rules[1222] = c.rules_value;
    start(12345);
    EXPECT_EQ(race_racer_count, c.racers) << c.rules_value;
    EXPECT_EQ(game_state, (uint32_t)FAC);
    EXPECT_EQ(race_state, RACE_COUNTDOWN);
    EXPECT_FLOAT_EQ(race_timer, 3.2f);
  }
  static const float grid[4][2] = {{3.0f, -3.2f}, {11.0f, -3.2f}, {11.0f, 3.2f}, {3.0f, 3.2f}};
  for (int32_t i = 0; i < 4; i++) {
    const Racer* r = &race_racers[i];
    float x, z;
    race_track_point(grid[i][0], grid[i][1], &x, &z, nullptr);
    EXPECT_FLOAT_EQ(r->x, x) << i;
    EXPECT_FLOAT_EQ(r->z, z) << i;
    EXPECT_GT(r->name[0], 0) << i;
    if (i > 0) {
      EXPECT_GE(r->skill, 0.87f);
      EXPECT_LT(r->skill, 0.96f);
      EXPECT_LT(r->driver, 0);
    }
  }
  EXPECT_FLOAT_EQ(race_racers[0].skill, 0.96f);
  // The player's nick names the boat (the account holds a nick of at most 11 characters).
  const char16_t* nicks[] = {u"Q", u"Eleven_char"};
  for (const char16_t* n : nicks) {
    ASSERT_LT(std::u16string(n).size(), (size_t)ACCT_NICK_UNITS);
    wstr_copy(acct_nick, n);
    start(12345);
    EXPECT_EQ(std::u16string(race_racers[0].name), std::u16string(n));
  }
  acct_nick[0] = 0;
  // A live race has the player alone on the water.
  race_live = 1;
  start(12345);
  EXPECT_EQ(race_racer_count, 1);
}

TEST_F(RaceFlow, TheClockIncludesTheCountdownSoACrossingSixtySecondsInIs63Point2) {
  start(12345);
  float dt = 1.0f / 64.0f;
  while (race_state == RACE_COUNTDOWN) race_update(dt);
  float signal = race_clock;
  EXPECT_NEAR(signal, 3.2f, dt);
  run(60.0f - (signal - 3.2f), dt);  // the crossing frame's clock is read before it runs on
  cross_line();
  race_update(dt);
  EXPECT_EQ(race_racers[0].finished, 1);
  EXPECT_NEAR(race_racers[0].finish_time, 63.2f, 0.01f);
  EXPECT_EQ(race_state, RACE_FINISHED);
  EXPECT_NEAR(race_clock, race_racers[0].finish_time, 1e-4f);
  EXPECT_GT(race_firework_count, 0);
}

TEST_F(RaceFlow, PhotoFinishFreezesEverythingForOnePointEightSeconds) {
  start(777);
  while (race_state == RACE_COUNTDOWN) race_update(1.0f / 60.0f);
  run(2.0f, 1.0f / 60.0f);
  // A driver a whisker behind the player, both at speed, at the line.
  Racer* p = &race_racers[0];
  Racer* d = &race_racers[1];
  cross_line();
  *d = *p;
  d->x += 2.0f * math_sin(p->heading + 1.5707963f);
  d->z += 2.0f * math_cos(p->heading + 1.5707963f);
  d->vx = p->vx = 25.0f * math_sin(p->heading);
  d->vz = p->vz = 25.0f * math_cos(p->heading);
  d->finished = 0;
  race_update(1.0f / 60.0f);
  ASSERT_EQ(race_state, RACE_FINISHED);
  ASSERT_GT(race_photo_timer, 0.0f);
  EXPECT_EQ(race_photo_rival, 1);
  EXPECT_LT(race_photo_gap, 0.3f);
  float clock = race_clock, timer = race_timer, dz = d->z;
  run(1.75f, 1.0f / 60.0f);
  EXPECT_EQ(race_clock, clock);
  EXPECT_EQ(race_timer, timer);
  EXPECT_EQ(d->z, dz);
  run(0.2f, 1.0f / 60.0f);
  EXPECT_LE(race_photo_timer, 0.0f);
  EXPECT_FLOAT_EQ(race_time_scale, 1.0f);
  EXPECT_NE(d->z, dz) << "the race goes on at normal speed";
}

TEST_F(RaceFlow, RestartKeysWorkOnlyWhenTheyShould) {
  start(4242);
  int32_t seed = race_track_seed;
  uint32_t race_seed_before = race_seed;
  race_on_key(0x52);  // R in the countdown: nothing
  EXPECT_EQ(race_seed, race_seed_before);
  while (race_state == RACE_COUNTDOWN) race_update(1.0f / 60.0f);
  race_on_key(0x52);  // R while racing: the same course again
  EXPECT_EQ(race_state, RACE_COUNTDOWN);
  EXPECT_EQ(race_track_seed, seed);
  EXPECT_NE(race_seed, race_seed_before);
  while (race_state == RACE_COUNTDOWN) race_update(1.0f / 60.0f);
  cross_line();
  race_update(1.0f / 60.0f);
  ASSERT_EQ(race_state, RACE_FINISHED);
  run(2.0f, 1.0f / 60.0f);
  race_on_key(0x0D);  // Enter in the first 2.8 s after the finish: nothing
  EXPECT_EQ(race_state, RACE_FINISHED);
  run(3.0f, 1.0f / 60.0f);
  race_lobby_cell_x = race_start_cell_x + 5;  // the panel was last at another cell
  race_on_key(0x0D);  // then a new course, and the start cell is the panel's again
  EXPECT_EQ(race_state, RACE_COUNTDOWN);
  EXPECT_NE(race_track_seed, seed);
  EXPECT_EQ(race_lobby_cell_x, race_start_cell_x);
  EXPECT_EQ(race_lobby_cell_y, race_start_cell_y);
}

// Online the player's state goes out once a second of race time: a restart sends the new race's
// first state at once, whatever the last race's timer held, and slow motion slows the states.
TEST_F(RaceFlow, TheStateMessageRunsOnRaceTimeAndAfreshAtEachStart) {
  online_mode = 1, net_state = NET_ONLINE;
  net_test_capture = 1;
  start(4242);
  while (race_state == RACE_COUNTDOWN) race_update(1.0f / 60.0f);
  race_state_send_timer = 0.9f;  // the last state went out a moment ago
  race_on_key(0x52);             // R while racing
  int32_t before = net_test_sent_count;
  race_update(1.0f / 60.0f);
  EXPECT_EQ(net_test_sent_count, before + 1);
  EXPECT_EQ(net_test_sent[3], 5);
  while (race_state == RACE_COUNTDOWN) race_update(1.0f / 60.0f);
  // A second of jump slow motion (about 0.28 of the pace) sends nothing; normal time then does.
  race_state_send_timer = 1.0f;
  before = net_test_sent_count;
  for (int32_t f = 0; f < 60; f++) {
    race_jump_slowmo = 0.5f;
    race_update(1.0f / 60.0f);
  }
  EXPECT_EQ(net_test_sent_count, before);
  race_jump_slowmo = 0.0f;
  run(1.0f, 1.0f / 60.0f);
  EXPECT_EQ(net_test_sent_count, before + 1);
  online_mode = 0, net_state = 0;
  net_test_capture = 0;
}

// A hostile rules table: every race value at one extreme, on a course traced from the river (as
// online outside a live race) and on the seeded course of a live race scheduled at the cell. The
// start and the race run in bounded time: the pickup groups a value asks for are held to the 16
// boxes a course holds, and the state message's fields and the course's queries are cut to their
// range whatever the physics makes of such values (the sanitizer build checks).
TEST_F(RaceFlow, HostileRulesValuesKeepTheRaceBounded) {
  const int32_t values[] = {100000000, INT32_MAX, INT32_MIN, -1};
  race_test_world(k_race_long_river.world);
  online_mode = 1;  // not connected: nothing is sent
  for (int32_t live : {0, 1}) {
    race_live_scheduled = live;
    race_live_cell_x = k_race_long_river.x, race_live_cell_y = k_race_long_river.y;
    race_live_epoch = 300, race_live_epoch_tick = plat_tick_count();
    for (int32_t v : values) {
      for (int32_t i = 1202; i < 1246; i++) data_rules[i] = v;
      for (int32_t i = 1459; i < 1482; i++) data_rules[i] = v;
      race_start(k_race_long_river.x, k_race_long_river.y);
      EXPECT_EQ(race_track_seed != 0, live == 1);
      EXPECT_LE(race_pickup_count, RACE_PICKUPS) << v;
      if (v > 0) {  // sixteen groups spread down the course, not all of them crowded at its start
        int32_t farthest = 0;
        for (int32_t b = 0; b < race_pickup_count; b++) farthest = math_imax(farthest, race_pickups[b].point);
        EXPECT_GT(4.0f * (float)farthest, race_track_length / 3.0f) << v;
      }
      for (int32_t f = 0; f < 400; f++) {
        input_keys[0x57] = 1;
        race_update(1.0f / 60.0f);
        uint8_t m[28];
        race_build_state(m);
      }
      input_keys[0x57] = 0;
      race_leave();
    }
  }
  race_live_scheduled = 0;
  online_mode = 0;
  for (int32_t i = 1202; i < 1246; i++) data_rules[i] = 0;
  for (int32_t i = 1459; i < 1482; i++) data_rules[i] = 0;
}

TEST_F(RaceFlow, EscReturnsToWorldWithTheBattleCountsRestored) {
  battle_unit_count = 5;
  bmap_light_count = 3;
  start(99);
  EXPECT_EQ(battle_unit_count, 0);
  race_on_key(0x52);  // a restart keeps what the first start saved
  while (race_state == RACE_COUNTDOWN) race_update(1.0f / 60.0f);
  race_on_key(0x52);
  race_on_key(0x1B);
  EXPECT_EQ(race_active, 0);
  EXPECT_EQ(game_state, (uint32_t)WORLD);
  EXPECT_EQ(battle_unit_count, 5);
  EXPECT_EQ(bmap_light_count, 3);
  battle_unit_count = 0;
  bmap_light_count = 0;
}

// The boat steers only with the mouse's motion: while the raw mode holds the cursor, where the
// click on the start button left it is no motion, through the countdown and after GO; without the
// raw mode the cursor's distance is taken once (in the countdown, where it does not steer) and
// the cursor put back.
TEST_F(RaceFlow, TheMouseSteersOnlyWhenItMoves) {
  screen_w = 1920;
  screen_h = 1080;
  plat_test_set_foreground(1);
  for (int32_t raw_mode : {1, -1}) {
    SCOPED_TRACE(raw_mode);
    start(99);
    input_raw_registered = raw_mode;
    input_raw_seen = 0;
    mouse_x = 960 - 400;
    mouse_y = 540 + 300;
    while (race_state == RACE_COUNTDOWN) race_update(1.0f / 60.0f);
    run(1.0f, 1.0f / 60.0f);
    EXPECT_EQ(race_mouse_steer, 0.0f);
    EXPECT_EQ(mouse_x, 960);
    input_raw_mouse(-50, 0);
    race_update(1.0f / 60.0f);
    EXPECT_NEAR(race_mouse_steer, 0.3f * 0.9f, 1e-5f);  // eased by 0.9 once in the frame
    race_leave();
  }
  plat_test_set_foreground(-1);
  input_raw_seen = 0;
}

TEST_F(RaceFlow, OvertakingABoatEarnsCharge) {
  start(31337);
  while (race_state == RACE_COUNTDOWN) race_update(1.0f / 60.0f);
  Racer* p = &race_racers[0];
  Racer* d = &race_racers[1];
  auto place = [](Racer* r, float progress, float lateral) {
    race_track_point(progress, lateral, &r->x, &r->z, &r->heading);
    r->point = r->prev_point = (int32_t)(progress / 4.0f);
    r->vx = r->vz = 0.0f;
  };
  place(d, 300.0f, 3.0f);
  place(p, 296.0f, -3.0f);  // behind, 6 apart across
  race_update(1.0f / 60.0f);
  float before = p->charge;
  place(d, 300.0f, 3.0f);
  place(p, 302.0f, -3.0f);  // now ahead
  race_update(1.0f / 60.0f);
  EXPECT_NEAR(p->charge - before, 0.18f, 0.01f);
}

TEST_F(RaceFlow, FAndVToggleTheViewAndTheOptionFileRemembersIt) {
  TempDir dir;
  plat_test_set_exe_path(dir.file("dunvarrowick").c_str());
  start(5);
  int32_t before = race_view_option;
  EXPECT_EQ(race_close_view(), before == 0 ? 1 : 0);
  race_on_key(0x46);
  EXPECT_EQ(race_view_option, before ^ 1);
  EXPECT_EQ(race_close_view(), before == 0 ? 0 : 1);
  EXPECT_EQ(read_whole_file(dir.file("dunvarrowick.rcv")), std::string(1, (char)(before ^ 1)));
  race_on_key(0x56);
  EXPECT_EQ(race_view_option, before);
  EXPECT_EQ(read_whole_file(dir.file("dunvarrowick.rcv")), std::string(1, (char)before));
}

}  // namespace

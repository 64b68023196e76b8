// The frame-time bookkeeping: the clamped step, the MODE line on a change, the HITCH limiter
// (at most 60 lines, one per 2 s) and the automatic graphics drop.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/log.h"
#include "app/settings.h"
#include "battle/battle.h"
#include "platform/plat.h"
#include "render/gfx.h"
#include "support/temp_dir.h"

namespace {

// Logs into the test's own folder, with the tick count under the test's control.
struct LogDir {
  TempDir dir;
  LogDir() {
    unsetenv("DV_GLDIR");
    plat_test_set_appdata_root(dir.path.c_str());
    plat_test_set_tick(true, 100000);
    log_state = 0;  // the log finds its folder anew, here
  }
  ~LogDir() {
    plat_test_set_appdata_root(nullptr);
    plat_test_set_tick(false, 0);
    log_state = 0;
  }
  std::string log() const { return read_whole_file(dir.path + "/Dunvarrowick/log.txt"); }
};

int count_of(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

}  // namespace

TEST(FrameDt, ClampsToFiftyMillisecondsAndNeverGoesNegative) {
  struct Case {
    int64_t prev, now, freq;
    float want;
  } cases[] = {
      {0, 16000000, 1000000000, 0.016f},
      {1000, 1000, 1000000000, 0.0f},
      {0, 50000000, 1000000000, 0.05f},
      {0, 3000000000LL, 1000000000, 0.05f},  // a 3 s stall advances the game by 0.05 s only
      {5000, 1000, 1000000000, 0.0f},        // a counter that went back
      {0, 16000000, 0, 0.0f},                // no frequency
      {0, 16000000, -5, 0.0f},
      {0, 25, 1000, 0.025f},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(app_frame_dt(c.prev, c.now, c.freq), c.want) << c.prev << " -> " << c.now << " @ " << c.freq;
  }
}

TEST(ModeLine, WrittenOnTheFirstFrameAndOnEveryChange) {
  LogDir d;
  game_state = MENU;
  wmode = 0;
  app_log_mode_line(0.016f);
  app_log_mode_line(0.016f);
  game_state = WORLD;
  app_log_mode_line(0.016f);
  wmode = 1;
  app_log_mode_line(0.016f);
  std::string log = d.log();
  EXPECT_EQ(count_of(log, "MODE "), 3) << log;
  EXPECT_NE(log.find("MODE MENU wmode=0 online=0 duel=0\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("MODE WORLD wmode=0 online=0 duel=0\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("MODE WORLD wmode=1 online=0 duel=0\r\n"), std::string::npos) << log;
}

TEST(HitchLine, OnePerTwoSecondsAndSixtyAtMost) {
  LogDir d;
  app_log_mode_line(3.0f);  // a first frame after a 3 s stall
  app_log_mode_line(0.9f);  // right after: held back
  plat_test_advance_tick(2000);
  app_log_mode_line(0.9f);  // exactly 2 s later: still held back
  app_log_mode_line(0.5f);  // not a hitch at all
  plat_test_advance_tick(1);
  app_log_mode_line(0.75f);
  std::string log = d.log();
  EXPECT_EQ(count_of(log, "HITCH "), 2) << log;
  EXPECT_NE(log.find("HITCH 3000 ms state=MENU fg=0\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("HITCH 750 ms state=MENU fg=0\r\n"), std::string::npos) << log;

  for (int i = 0; i < 100; i++) {
    plat_test_advance_tick(2001);
    app_log_mode_line(1.0f);
  }
  EXPECT_EQ(app_hitch_lines, 60);
  EXPECT_EQ(count_of(d.log(), "HITCH "), 60);
}

// The drop needs the average above 0.029 s for more than 180 frames in a row, counted only
// after the first 120 frames. Starting from 0, frames of 0.05 s lift the average
// (0.05 (1 - 0.95^n)) above 0.029 on the 17th frame, so the 181st counted frame is the 197th:
// frame 120 + 197.
TEST(GraphicsDrop, SwitchesToNormalAfterMoreThan180SlowFrames) {
  LogDir d;
  cfg_graphics_high = 1;
  gfx_reset_frames = 0;
  int dropped_at = 0;
  for (int frame = 1; frame <= 400 && !dropped_at; frame++) {
    if (app_graphics_drop_step(0.05f, 1)) dropped_at = frame;
  }
  EXPECT_EQ(dropped_at, 120 + 197);
  EXPECT_EQ(cfg_graphics_high, 0);
  EXPECT_EQ(gfx_reset_frames, 2);
  EXPECT_EQ(app_slow_frames, 0);
  // Once off, nothing more is counted.
  for (int i = 0; i < 400; i++) EXPECT_EQ(app_graphics_drop_step(0.05f, 1), 0);
  EXPECT_EQ(app_slow_frames, 0);
}

TEST(GraphicsDrop, OneFastFrameResetsTheCountAndTheBackgroundStandsStill) {
  LogDir d;
  cfg_graphics_high = 1;
  app_drop_frames = 500;
  app_slow_frame_avg = 0.03f;
  app_slow_frames = 150;
  // In the background neither the average nor the count moves.
  EXPECT_EQ(app_graphics_drop_step(0.05f, 0), 0);
  EXPECT_FLOAT_EQ(app_slow_frame_avg, 0.03f);
  EXPECT_EQ(app_slow_frames, 150);
  // A fast frame that brings the average to 0.0285 starts the count over.
  EXPECT_EQ(app_graphics_drop_step(0.0f, 1), 0);
  EXPECT_LT(app_slow_frame_avg, 0.029f);
  EXPECT_EQ(app_slow_frames, 0);
  // The clamped frame time keeps the average at or below 0.05.
  for (int i = 0; i < 1000; i++) app_graphics_drop_step(0.05f, 1);
  EXPECT_LE(app_slow_frame_avg, 0.05f);
}

TEST(GraphicsDrop, NeverActsWithNormalGraphics) {
  LogDir d;
  cfg_graphics_high = 0;
  for (int i = 0; i < 1000; i++) EXPECT_EQ(app_graphics_drop_step(0.05f, 1), 0);
  EXPECT_EQ(app_slow_frames, 0);
  EXPECT_EQ(cfg_graphics_high, 0);
}

TEST(Pacing, SleepsOutTheRefreshOnlyWithoutVerticalSync) {
  LogDir d;
  const int64_t f = 1000000;  // counter ticks per second
  struct Case {
    int32_t vsync, refresh_hz;
    int64_t took;        // ticks the frame took
    uint32_t sleep_ms;   // what the loop sleeps after it
    const char* line;
  } cases[] = {
      {1, 60, 1000, 0, "PACING vertical sync\r\n"},
      {0, 0, 1000, 15, "PACING sleep to 60 Hz (no vertical sync)\r\n"},     // unknown rate: 60 Hz
      {0, 144, 1000, 5, "PACING sleep to 144 Hz (no vertical sync)\r\n"},   // 6944 - 1000 ticks
      {0, 60, 16666, 0, "PACING sleep to 60 Hz (no vertical sync)\r\n"},    // the whole refresh used
      {0, 60, 40000, 0, "PACING sleep to 60 Hz (no vertical sync)\r\n"},    // a slow frame never waits
      {0, 24, 1000, 32, "PACING sleep to 30 Hz (no vertical sync)\r\n"},    // never slower than 30 Hz
  };
  for (const Case& c : cases) {
    app_pacing_init(c.vsync, c.refresh_hz, f);
    EXPECT_EQ(app_pacing_sleep_ms(5000, 5000 + c.took, f), c.sleep_ms) << c.refresh_hz << " " << c.took;
    EXPECT_NE(d.log().find(c.line), std::string::npos) << c.line;
  }
}

TEST(Frame, TheSpeedSeamIsOffUnlessAskedForWithinItsBounds) {
  struct Case {
    const char* value;
    int32_t steps;
  } cases[] = {{nullptr, 1}, {"", 1}, {"1", 1}, {"8", 8}, {"32", 32}, {"33", 1}, {"0", 1}, {"-4", 1}, {"8x", 1},
               {"99999999999", 1}};
  for (const Case& c : cases) {
    if (c.value) setenv("DV_TEST_SPEED", c.value, 1);
    else unsetenv("DV_TEST_SPEED");
    EXPECT_EQ(app_update_steps_from_env(), c.steps) << (c.value ? c.value : "unset");
  }
  unsetenv("DV_TEST_SPEED");
}

// The speed seam's extra steps: the battle, the factory level and the world's approach to an
// encounter; the other screens (the world without an approach, the other modes of the factory
// state, the base, the menus) keep their real time.
TEST(Frame, TheSpeedSeamRunsInTheBattleTheFactoryLevelAndTheWorldsApproachOnly) {
  struct Case {
    uint32_t state;
    int32_t approach, level, runs;
  } cases[] = {{PLAY, 0, 0, 1},  {FAC, 0, 1, 1}, {FAC, 0, 0, 0},   {WORLD, 1, 0, 1}, {WORLD, 0, 1, 0},
               {BASE, 1, 1, 0},  {MENU, 0, 0, 0}, {WMENU, 1, 0, 0}, {WIN, 0, 0, 0},   {LOSE, 0, 0, 0}};
  for (const Case& c : cases)
    EXPECT_EQ(app_speed_steps_apply(c.state, c.approach, c.level), c.runs) << c.state << " " << c.approach << " " << c.level;
}

// The draw seam: off unless asked for within its bounds; on, a frame is drawn when input came,
// the state changed or its time came, and after a drawn frame the next (n - 1) times its length
// go undrawn.
TEST(Frame, TheDrawSeamDrawsInputNewStatesAndOnePartInNOfTheTime) {
  struct Case {
    const char* value;
    int32_t share;
  } cases[] = {{nullptr, 1}, {"", 1}, {"1", 1}, {"2", 2}, {"8", 8}, {"64", 64}, {"65", 1}, {"0", 1}, {"-4", 1},
               {"8x", 1}, {"99999999999", 1}};
  for (const Case& c : cases) {
    if (c.value) setenv("DV_TEST_DRAW_SHARE", c.value, 1);
    else unsetenv("DV_TEST_DRAW_SHARE");
    EXPECT_EQ(app_draw_share_from_env(), c.share) << (c.value ? c.value : "unset");
  }
  unsetenv("DV_TEST_DRAW_SHARE");
  struct Due {
    int32_t share, input, state_changed;
    int64_t now, due;
    int32_t drawn;
  } dues[] = {
      {1, 0, 0, 0, 1000, 1},    // off: every frame
      {8, 0, 0, 999, 1000, 0},  // before its time
      {8, 0, 0, 1000, 1000, 1}, // its time
      {8, 1, 0, 0, 1000, 1},    // input
      {8, 0, 1, 0, 1000, 1},    // a new state
  };
  for (const Due& d : dues)
    EXPECT_EQ(app_draw_due(d.share, d.input, d.state_changed, d.now, d.due), d.drawn)
        << d.share << " " << d.input << " " << d.state_changed << " " << d.now;
  EXPECT_EQ(app_draw_next_due(8, 100, 300), 300 + 7 * 200);
  EXPECT_EQ(app_draw_next_due(1, 100, 300), 300);
  EXPECT_EQ(app_draw_next_due(8, 300, 100), 100) << "a clock that went back draws the next frame";
  // An undrawn frame sleeps out the rest of its 20 ms (a counter of 1000 ticks a second).
  struct Idle {
    int64_t took, frequency;
    uint32_t sleep_ms;
  } idles[] = {{0, 1000, 20}, {5, 1000, 15}, {19, 1000, 1}, {20, 1000, 0}, {300, 1000, 0},
               {-5, 1000, 20}, {4, 0, 0}, {4, -1, 0}};
  for (const Idle& i : idles)
    EXPECT_EQ(app_undrawn_sleep_ms(5000, 5000 + i.took, i.frequency), i.sleep_ms) << i.took << " " << i.frequency;
  EXPECT_EQ(app_undrawn_sleep_ms(0, 30'000, 10'000'000), 17u) << "a fine counter rounds down";
}

// New input for the draw seam, event by event: a held key's repeats and the text each of them
// types are not, nor a release, while a fresh key, its text and every other event are (text typed
// by a fresh key after a repeat or a release included).
TEST(Frame, TheDrawSeamCountsNeitherAKeysRepeatsNorTheirTextNorReleases) {
  struct Step {
    int32_t kind, repeat;
    int32_t counted;
  };
  const Step held_w[] = {
      {PLAT_EVENT_KEY_DOWN, 0, 1}, {PLAT_EVENT_CHAR, 0, 1},   // pressed: 'w'
      {PLAT_EVENT_KEY_DOWN, 1, 0}, {PLAT_EVENT_CHAR, 0, 0},   // its repeat and the 'w' it types
      {PLAT_EVENT_KEY_DOWN, 1, 0}, {PLAT_EVENT_CHAR, 0, 0},   // a pair of units for one repeat
      {PLAT_EVENT_CHAR, 0, 0},     {PLAT_EVENT_RAW_MOTION, 0, 1},
      {PLAT_EVENT_CHAR, 0, 1},                                // text after other input is typed
      {PLAT_EVENT_KEY_DOWN, 1, 0}, {PLAT_EVENT_KEY_DOWN, 0, 1}, {PLAT_EVENT_CHAR, 0, 1},  // a fresh key
      {PLAT_EVENT_KEY_DOWN, 1, 0}, {PLAT_EVENT_KEY_UP, 0, 0},   {PLAT_EVENT_CHAR, 0, 1},
      {PLAT_EVENT_BUTTON_DOWN, 0, 1}, {PLAT_EVENT_MOUSE_MOVE, 0, 1}, {PLAT_EVENT_BUTTON_UP, 0, 0},
      {PLAT_EVENT_WHEEL, 0, 1},
  };
  int32_t after_repeat = 0;
  int32_t at = 0;
  for (const Step& s : held_w) {
    PlatEvent ev{};
    ev.kind = s.kind;
    ev.repeat = s.repeat;
    ev.ch = 'w';
    EXPECT_EQ(app_event_is_new_input(&ev, &after_repeat), s.counted) << "event " << at;
    at++;
  }
}

// With the speed seam on, a frame drawn after input says so (a click and a key by name), so that a
// test goes on only once the game has read its input; without it the log keeps quiet.
TEST(Frame, TheSpeedSeamAcknowledgesInputDrawnOnlyWhenOn) {
  LogDir d;
  unsetenv("DV_TEST_SPEED");
  ASSERT_EQ(app_update_steps_from_env(), 1);
  app_log_click_taken();
  app_log_key_taken();
  app_log_input_drawn();
  EXPECT_EQ(count_of(d.log(), "TEST "), 0) << d.log();
  setenv("DV_TEST_SPEED", "4", 1);
  ASSERT_EQ(app_update_steps_from_env(), 4);
  unsetenv("DV_TEST_SPEED");
  app_log_input_drawn();
  app_log_click_taken();
  app_log_input_drawn();
  std::string log = d.log();
  EXPECT_EQ(count_of(log, "TEST input drawn\r\n"), 2) << log;
  EXPECT_EQ(count_of(log, "TEST click taken\r\n"), 1) << log;
  ASSERT_EQ(app_update_steps_from_env(), 1);
}

// With the speed seam on, each side turn of a battle leaves a line, once: a test that drives the
// game waits on these instead of on a fixed time.
TEST(Frame, TheSpeedSeamLogsEachBattleTurnOnce) {
  LogDir d;
  game_state = PLAY;
  battle_turn = 1;
  battle_side_to_move = 0;
  app_log_mode_line(0.016f);
  EXPECT_EQ(count_of(d.log(), "TEST battle turn"), 0) << "off without the seam";
  setenv("DV_TEST_SPEED", "16", 1);
  ASSERT_EQ(app_update_steps_from_env(), 16);
  unsetenv("DV_TEST_SPEED");
  app_log_mode_line(0.016f);
  app_log_mode_line(0.016f);
  battle_side_to_move = 1;
  app_log_mode_line(0.016f);
  battle_turn = 2;
  battle_side_to_move = 0;
  app_log_mode_line(0.016f);
  game_state = WIN;
  app_log_mode_line(0.016f);
  std::string log = d.log();
  EXPECT_EQ(count_of(log, "TEST battle turn"), 3) << log;
  EXPECT_NE(log.find("TEST battle turn 1 side 1\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("TEST battle turn 2 side 0\r\n"), std::string::npos) << log;
}

// The frame-time bookkeeping: the clamped step, the MODE line on a change, the HITCH limiter
// (at most 60 lines, one per 2 s), the automatic graphics drop, and the draw seam from frame to
// frame with the real window procedure and interface.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/log.h"
#include "app/settings.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/combat.h"
#include "net/net.h"
#include "net/pump.h"
#include "net/recovery_code.h"
#include "platform/plat.h"
#include "render/gfx.h"
#include "support/temp_dir.h"
#include "support/ui_fake.h"
#include "ui/frame.h"
#include "ui/report.h"
#include "ui/ui.h"
#include "world/encounter.h"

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
// types are not, nor a key's release, while a fresh key, its text, a mouse button's release and
// every other event are (text typed by a fresh key after a repeat or a release included).
TEST(Frame, TheDrawSeamCountsNeitherAKeysRepeatsNorTheirTextNorItsRelease) {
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
      {PLAT_EVENT_BUTTON_DOWN, 0, 1}, {PLAT_EVENT_MOUSE_MOVE, 0, 1}, {PLAT_EVENT_BUTTON_UP, 0, 1},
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

namespace {

// The events waiting for the next frame, as the platform's queue holds them.
std::vector<PlatEvent> s_waiting;
bool next_waiting(PlatEvent* out) {
  if (s_waiting.empty()) return false;
  *out = s_waiting.front();
  s_waiting.erase(s_waiting.begin());
  return true;
}

PlatEvent seam_event(int32_t kind, int32_t x = 0, int32_t y = 0) {
  PlatEvent e;
  std::memset(&e, 0, sizeof e);
  e.kind = kind;
  e.x = x, e.y = y;
  e.button = PLAT_BUTTON_LEFT;
  return e;
}

PlatEvent seam_key(int32_t kind, int32_t vk) {
  PlatEvent e = seam_event(kind);
  e.key = vk;
  e.ch = vk;
  return e;
}

// Frames as the loop runs them under the draw seam at one part in four: the waiting events through
// the seam's pump and the window procedure, and on a frame the seam draws, the interface drawn into
// the recording backend (the screen then shows what it recorded, and the kit takes it for the last
// frame drawn). A drawn frame takes a second of
// the counter, an undrawn one 20 ms.
struct SeamLoop {
  AppDrawSeam seam;
  int64_t now = 0;
  SeamLoop() { app_draw_seam_start(&seam, 4); }
  // One frame with the events that arrived before it; whether it was drawn.
  bool frame(const std::vector<PlatEvent>& arrived) {
    s_waiting.insert(s_waiting.end(), arrived.begin(), arrived.end());
    app_draw_seam_pump(&seam, next_waiting);
    int32_t due = app_draw_seam_due(&seam, now);
    if (!app_draw_seam_begin_draw(&seam, due)) {
      now += 20;
      return false;
    }
    ui_fake_clear();
    ui_hover = 0;
    ui_frame_and_event_panel();
    // As the interface pass ends: the frame is what the player sees, whose stacking and windows
    // the next clicks and keys go to.
    ui_click_frame_end();
    app_draw_seam_end_draw(&seam, now, now + 1000);
    now += 1000;
    return true;
  }
};

bool screen_shows_text(const std::u16string& text) {
  for (const UiFakeOp* t : ui_fake_state.colour_passes())
    if (t->text() == text) return true;
  return false;
}

// A boarding lost online, its end screen up; the replay of the killing hit that ended it ran
// its two seconds long ago, and its flag is still up.
void defeat_screen_after_a_replay() {
  game_state = LOSE;
  ui_report_visible = ui_menu_open = 0;
  wmode = 1;
  online_mode = 1;
  net_state = NET_ONLINE;
  net_test_capture = 1;
  world_battle_flag = 1;
  world_encounter_kind = 4;
  world_engagement_report = ENGAGEMENT_NONE;
  game_time = 100.0f;
  battle_crit_film = 1;
  battle_crit_film_start = 60.0f;
}

// The end screen's Next button, 360 x 64 units, was drawn.
bool defeat_screen_shown() {
  for (const UiFakeOp* r : ui_fake_state.rects())
    if (r->x == 570.0f && r->y == 860.0f && r->w == 360.0f && r->h == 64.0f) return true;
  return false;
}

// Next took the click: the boarding is reported, and its end screen stays up without its buttons
// for the rewards the server pays for it.
bool defeat_screen_left() {
  return world_engagement_report == ENGAGEMENT_REPORTED && !defeat_screen_shown();
}

}  // namespace

// The interface reads a click while it draws (a mouse click, or Enter on a button), so the frame
// that takes one still shows the screen as it stood: the seam draws the next frame at once,
// whatever is due, and only that one. A click that waited for the rest of a slow frame's share to
// be shown looked lost, and the player's second click went to what lay beneath. A key that acts as
// it arrives is shown by its own frame, and the seam spares the next. Each press arrives while
// frames go undrawn.
TEST(DrawSeam, TheFrameAfterTheInterfaceTakesAClickShowsWhatItDid) {
  struct Case {
    const char* name;
    std::function<void()> screen;         // the screen before the press
    std::vector<PlatEvent> press;         // arriving on an undrawn frame
    std::function<bool()> shows_it_done;  // the screen shows what the press did
    bool interface_takes_it = true;       // the interface takes it as it draws
  } cases[] = {
      {"the recovery code's go-on button",
       [] {
         game_state = WORLD;
         wmode = 1;
         online_mode = 1;
         std::memcpy(acct_new_code, u"ABCDEFGHIJKL", sizeof acct_new_code);
         acct_code_dialog = 1;
       },
       // The button: (960 + 20, 546), 300 x 54; held down past the next frame.
       {seam_event(PLAT_EVENT_MOUSE_MOVE, 1130, 573), seam_event(PLAT_EVENT_BUTTON_DOWN, 1130, 573)},
       [] { return acct_code_dialog == 0 && !screen_shows_text(u"ABCD-EFGH-IJKL"); }},
      {"Enter over the battle pause's report button",
       [] {
         game_state = PLAY;
         ui_menu_open = 1;
         online_mode = 1;
         net_state = NET_ONLINE;
         mouse_x = 800;  // the button: (960 - 180, 0.2 x 1080 + 166), 360 x 48
         mouse_y = 216 + 166 + 10;
       },
       {seam_key(PLAT_EVENT_KEY_DOWN, 0x0D), seam_key(PLAT_EVENT_CHAR, 0x0D), seam_key(PLAT_EVENT_KEY_UP, 0x0D)},
       [] {
         if (!ui_report_visible) return false;
         // The report form's text box, 860 x 300.
         for (const UiFakeOp* r : ui_fake_state.rects())
           if (r->w > 859.0f && r->w < 861.0f && r->h > 299.0f && r->h < 301.0f) return true;
         return false;
       }},
      // The last kill of a lost battle was replayed; long after the replay, the defeat screen's
      // Next button (570, 860), 360 x 64, is clicked: the click is the player's, not the replay's.
      {"Next on the defeat screen after the replay of the last kill",
       [] { defeat_screen_after_a_replay(); },
       {seam_event(PLAT_EVENT_MOUSE_MOVE, 750, 890), seam_event(PLAT_EVENT_BUTTON_DOWN, 750, 890)},
       [] { return defeat_screen_left(); }},
      {"Enter on the defeat screen after the replay of the last kill: a key that acts as it arrives",
       [] { defeat_screen_after_a_replay(); },
       {seam_key(PLAT_EVENT_KEY_DOWN, 0x0D), seam_key(PLAT_EVENT_CHAR, 0x0D), seam_key(PLAT_EVENT_KEY_UP, 0x0D)},
       [] { return defeat_screen_left(); }, false},
      {"Esc closing the menu's settings: a key that acts as it arrives",
       [] {
         game_state = MENU;
         ui_report_visible = ui_menu_open = online_mode = 0;
         ui_settings_open = 1;
       },
       {seam_key(PLAT_EVENT_KEY_DOWN, 0x1B), seam_key(PLAT_EVENT_CHAR, 0x1B), seam_key(PLAT_EVENT_KEY_UP, 0x1B)},
       [] { return ui_settings_open == 0; }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    input_reset();
    ui_fake_install();
    for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 23;
    screen_w = 1920;
    screen_h = 1080;
    s_waiting.clear();
    app_draw_requested = 0;
    c.screen();
    SeamLoop loop;
    ASSERT_TRUE(loop.frame({})) << "the first frame shows the new screen";
    EXPECT_FALSE(c.shows_it_done());
    ASSERT_FALSE(loop.frame({})) << "the rest of the frame's share goes undrawn";
    ASSERT_TRUE(loop.frame(c.press)) << "a frame with input is drawn";
    if (c.interface_takes_it) {
      EXPECT_FALSE(c.shows_it_done()) << "the frame that took the press shows the screen as it stood";
      EXPECT_TRUE(loop.frame({})) << "the next frame is drawn at once";
    }
    EXPECT_TRUE(c.shows_it_done());
    EXPECT_FALSE(loop.frame({})) << "and then the seam spares frames again";
    EXPECT_TRUE(s_waiting.empty());
  }
}

// Every test starts from the game's start-up state, whatever ran before it in the same process:
// before each test the subsystems' own resets run (the ones the game's new session and log-out
// use), and the platform's test seams are put back. With DV_TEST_START_STATE=1 each test is also
// followed by the resets and a comparison with the globals as they were at program start, and
// every global the resets left changed is named on stderr: the way to find what a reset misses.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "aircombat/arena.h"
#include "app/app_main.h"
#include "app/clock.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/log.h"
#include "app/settings.h"
#include "app/update.h"
#include "battle/setup.h"
#include "core/rng.h"
#include "data/datafile.h"
#include "factory/level.h"
#include "factory/rivals.h"
#include "factory/run.h"
#include "net/net.h"
#include "net/server_address.h"
#include "net/updater.h"
#include "platform/plat.h"
#include "race/course.h"
#include "race/race.h"
#include "render/camera.h"
#include "render/model_kit.h"
#include "scene/fx.h"
#include "scene/operation.h"
#include "scene/ship_model.h"
#include "scene/soldier.h"
#include "sound/mixer.h"
#include "sound/music.h"
#include "sound/voice_bank.h"
#include "sound/voice_lines.h"
#include "sound/sound.h"
#include "support/game_reset.h"
#include "support/start_state.h"
#include "ui/cards.h"
#include "ui/hud.h"
#include "ui/notify.h"
#include "ui/report.h"
#include "ui/screens.h"
#include "ui/ui.h"
#include "world/scene/hull_art.h"
#include "world/world.h"
#include "worldui/worldui.h"

namespace {

class GameResetListener : public ::testing::EmptyTestEventListener {
  bool check_ = false;

  void OnTestProgramStart(const ::testing::UnitTest&) override {
    // The copy costs a read of the program's symbols: only the check takes it before any test
    // (a test that compares takes it itself, after its own reset).
    const char* e = std::getenv("DV_TEST_START_STATE");
    check_ = e && *e == '1';
    if (check_) start_state_capture();
  }
  void OnTestStart(const ::testing::TestInfo&) override { game_reset_for_test(); }
  void OnTestEnd(const ::testing::TestInfo& info) override {
    if (!check_) return;
    game_reset_for_test();
    for (const std::string& name : start_state_differences())
      std::fprintf(stderr, "START-STATE %s.%s leaves %s\n", info.test_suite_name(), info.name(), name.c_str());
  }
};

const bool s_installed = [] {
  ::testing::UnitTest::GetInstance()->listeners().Append(new GameResetListener);
  return true;
}();

}  // namespace

int32_t game_reset_loader_wait_ms = 10000;

// A radio voice bank loader a test started (the game starts one at start-up and at a language
// change) runs on a thread of its own: it reads the application-data root, the installed data
// file and the server address, and may write a downloaded bank into the data folder. So it is
// waited for before anything it reads is put back; ending during the next test, it would also
// overwrite the state that test's own loader sets. False when it is still running at the limit.
static bool wait_for_voice_loader() {
  for (int32_t waited = 0; voice_bank_state.load() == VOICE_BANK_LOADING; waited += 5) {
    if (waited >= game_reset_loader_wait_ms) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

// The update check runs on a thread of its own too, and outlives the session that started it (a
// login refused for another version starts it again, and the update it finds is applied on the
// account screen): it reads the server address and ends by writing the updater's state, which
// would stand changed in whichever case runs when it ends. So a running check is waited for
// before the updater is put back as at start-up. False when it is still running at the limit.
static bool wait_for_update_check() {
  for (int32_t waited = 0;; waited += 5) {
    int32_t s = update_state.load();
    if (s != UPDATE_CHECKING && s != UPDATE_DOWNLOADING) return true;
    if (waited >= game_reset_loader_wait_ms) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

void game_reset_for_test() {
  if (wait_for_update_check())
    update_test_reset();
  else
    ADD_FAILURE() << "an update check (net/updater.cpp) that an earlier case started was still running "
                  << game_reset_loader_wait_ms << " ms later: it reads the server address that this case's "
                  << "reset puts back, and its last state would stand in a later case";
  if (!wait_for_voice_loader())
    ADD_FAILURE() << "a radio voice bank loader (sound/voice_bank.cpp) that an earlier case started was still running "
                  << game_reset_loader_wait_ms << " ms later: it reads the folders, the data file and the server "
                  << "address that this case's reset puts back, and may write into the per-user data folder";
  // The platform's seams as a fresh process has them.
  plat_test_set_exe_path(nullptr);
  plat_test_set_appdata_root(nullptr);
  plat_test_set_tick(false, 0);
  plat_test_set_file_time(false, 0);
  plat_test_fail_writes(0);
  plat_test_fail_ws_sends(0);
  plat_test_fail_update_step(0);
  plat_test_capture_opens(false);
  // The modes' seams that keep an arena, a course and a level built (the fuzz targets' own).
  air_test_keep_arena = 0;
  race_test_keep_course = 0;
  fac_test_keep_level = 0;
  // The data file as before any was installed, and no rules.
  data_test_forget_install();
  // The sound output a test opened: the next one opens its own, on the driver it names.
  plat_audio_close();
  snd_output_open = 0;
  // A window and context a test left open (its screen may be gone with it), and the textures
  // made in that context.
  plat_window_close();
  ui_card_atlas_test_reset();
  ship_name_test_reset();
  // The subsystems, by their own resets.
  rng_reset();
  net_reset();
  net_test_forget_server_address();
  world_reset();
  wui_reset();
  wui_duel_test_call_reset();
  ui_notify_reset();
  ui_menu_reset();
  log_reset();
  app_frame_reset();
  cfg_reset();
  fx_reset();
  battle_reset();
  // A race a test left running, its course (the next race builds its own, but the cameras read it
  // between), its field, clocks and effects, and the live race's mark, which only leaving a
  // running race clears: a test may set it on a race it never started, and the next race would
  // start as a live one, the player alone on the water.
  race_reset();
  // The music and the radio as at start-up: the menu song and no message given yet.
  music_reset();
  voice_lines_reset();
  // The radio voice bank as before any load, its loader waited for above; a loader that never
  // ended keeps its bank.
  if (voice_bank_state.load() != VOICE_BANK_LOADING) {
    voice_bank_release();
    voice_bank_language = 0;
    voice_bank_state.store(VOICE_BANK_IDLE);
  }
  // The widget kit and the bug-report form as at start-up.
  ui_kit_reset();
  input_windows_install();
  ui_report_reset();
  // A soldier's card a test registered and never drew: the game draws it at each frame's end, and
  // the unit it shows may be gone.
  ui_hover_tooltip_test_reset();
  // The air encounter's ship slot that a pose leaves for the next airship drawn, and what the
  // draws recorded there: the game draws each airship right after posing it, but a test may pose
  // the ships without drawing them, and the next test's first airship would carry the side cannon.
  ship_enc_slot = -1;
  std::memset(ship_enc_slots, 0, sizeof ship_enc_slots);
  // The same for the cannon side a pose leaves out of the next airship drawn.
  ship_gear_side_off = 0;
  // The shared clock with no offset: the game never moves it, only tests do.
  app_clock_offset = 0;
  // The battle side: no key held or pointer state, the camera as at start-up.
  input_reset();
  cam_reset();
  fac_run_reset();
  // No rival squad: the game sets one up at a level's start and closes it at its end, but a test
  // may leave one mid-level (its escaped count would stand in the next test's status line).
  fac_rival_received = 0;
  fac_rival_reset();
  // No window yet, and the game clock at its start: a figure's detail follows the screen's size.
  screen_w = screen_h = 0;
  game_time = 0.0f;
  // The headless battles play muted.
  snd_mute = 0;
  // The screen the program starts on, offline campaign mode, the pause overlay closed and no
  // quit asked for.
  game_state = MENU;
  wmode = 0;
  ui_menu_open = 0;
  app_quit = 0;
  // The synthesiser as at start-up: full group gain and no tones copied into a duel's effect
  // stream (the copy would stand in front of the next duel's states), and nothing of the last
  // case's tones, clips, echo and engine drones left sounding in the mix.
  snd_gain = 1.0f;
  snd_duel_mirror = 0;
  snd_mixer_reset();
  // The model kit as a frame starts it: no instances, marks or pushed matrices of a scene the
  // last case drew; figures and airships at their own size, and the operation's cart, its path
  // and its cosmetic stream as at start-up.
  mdl_begin_frame();
  draw_unit_scale = 1.0f;
  ship_draw_scale = 1.0f;
  scene_op_reset();
}

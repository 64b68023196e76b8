// Every state of the main menu and of the account screen, generated and checked at every shape:
// laid out through their real frame with no layout fault, and played by clicks, keys and typed
// characters through the game's input, each taken by what the last frame showed on top (see
// tests/support/state_check.h); and what the checks found, each shown directly: a toggle of the
// settings that takes a second click, a click on a field of a form just left.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/settings.h"
#include "core/text.h"
#include "data/datafile.h"
#include "net/account.h"
#include "net/net.h"
#include "net/transport.h"
#include "platform/plat.h"
#include "scene/effects.h"
#include "support/catalogue_file.h"
#include "support/click_areas.h"
#include "support/menu_states.h"
#include "support/sanitized.h"  // a share of the states under the address checker, all of them here
#include "support/state_check.h"
#include "support/temp_dir.h"
#include "support/ui_fake.h"
#include "ui/backend.h"
#include "ui/screens.h"

namespace {

struct MenuStates : ::testing::Test {
  TempDir dir;
  void SetUp() override { menu_states::write_server_address(dir.path); }
  void TearDown() override {
    ui_backend = &ui_backend_gl;
    plat_test_set_exe_path(nullptr);
    plat_test_set_appdata_root(nullptr);
    // A login a state's click started ends before the folder goes.
    for (int i = 0; i < 500 && net_socket_threads_running.load() > 0; i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  StateScreen screen(bool account) {
    StateScreen s;
    s.name = account ? "WMENU" : "MENU";
    std::string folder = dir.path;
    if (account)
      s.generate = [folder](StateRng& r, StateNotes& n) { return menu_states::generate_account(r, n, folder); };
    else
      s.generate = [folder](StateRng& r, StateNotes& n) { return menu_states::generate_menu(r, n, folder); };
    s.frame = menu_states::menu_frame;
    return s;
  }
};

}  // namespace

TEST_F(MenuStates, EveryStateOfTheMainMenu) { state_check_run(screen(false), 700, 12); }

TEST_F(MenuStates, EveryStateOfTheAccountScreen) { state_check_run(screen(true), 1000, 12); }

// Each of the settings' toggles takes a second click as it took the first: its label turns with the
// setting, and the toggle is still the one the player clicks. Every toggle clicked twice, one frame
// apart, through the game's input: each setting is back as it was.
TEST_F(MenuStates, EachToggleOfTheSettingsTakesASecondClick) {
  menu_states::use_folder(dir.path);
  test_load_content_language("en");
  cfg_swap_texts();
  ui_fake_install();
  click_areas_set_shape({1920, 1080, "1920x1080"});
  game_state = MENU, data_ready = 1, ui_settings_open = 1;
  int32_t* settings[5] = {&cfg_graphics_high, &cfg_rain, &fx_shot_flashes_off, &cfg_no_crit_film, &cfg_no_voice};
  auto send = [](PlatEventKind kind, int32_t x, int32_t y) {
    PlatEvent e;
    std::memset(&e, 0, sizeof e);
    e.kind = kind, e.button = PLAT_BUTTON_LEFT, e.x = x, e.y = y;
    app_wndproc(&e);
  };
  menu_states::menu_frame();
  for (int32_t i = 0; i < 5; i++) {
    SCOPED_TRACE(i);
    // The toggle's middle: the panel of 932 x 396 units in the middle of the screen, two columns.
    int32_t x = (int32_t)((1920 - 932) / 2 + 24 + (i % 2) * 454 + 215), y = (int32_t)((1080 - 396) / 2 + 96 + (i / 2) * 70 + 28);
    int32_t before = *settings[i];
    send(PLAT_EVENT_MOUSE_MOVE, x, y);
    menu_states::menu_frame();
    for (int32_t click = 1; click <= 2; click++) {
      send(PLAT_EVENT_BUTTON_DOWN, x, y);
      send(PLAT_EVENT_BUTTON_UP, x, y);
      menu_states::menu_frame();
      EXPECT_EQ(*settings[i] != before, click == 1) << "after click " << click;
    }
  }
  EXPECT_EQ(ui_settings_open, 1);
}

// A click the player aimed at a field of a form the next frame replaces goes to no field of the
// next form: after Forgot, a click on the login form's wide nick box where the recovery form's code
// box now stands leaves the focus the recovery form gave (the code), not the recovery's nick.
TEST_F(MenuStates, AClickOnAFieldOfAFormJustLeftGoesToNoFieldOfTheNext) {
  menu_states::use_folder(dir.path);
  test_load_content_language("en");
  cfg_swap_texts();
  ui_fake_install();
  click_areas_set_shape({1920, 1080, "1920x1080"});
  game_state = WMENU, data_ready = 1;
  wstr_copy(acct_nick, u"ab");
  auto click = [](int32_t x, int32_t y) {
    PlatEvent e;
    std::memset(&e, 0, sizeof e);
    e.button = PLAT_BUTTON_LEFT, e.x = x, e.y = y;
    for (PlatEventKind k : {PLAT_EVENT_MOUSE_MOVE, PLAT_EVENT_BUTTON_DOWN, PLAT_EVENT_BUTTON_UP}) {
      e.kind = k;
      app_wndproc(&e);
    }
    menu_states::menu_frame();
  };
  menu_states::menu_frame();
  click(960 + 4 + 113, 606 + 18);  // Forgot: the recovery form shows from the next frame
  ASSERT_EQ(acct_recovery_form, 1);
  ASSERT_EQ(acct_focus, ACCT_FIELD_CODE);
  click(960 + 100, 345 + 28 + 23);  // on the login form's nick box, right of the recovery's
  EXPECT_EQ(acct_focus, ACCT_FIELD_CODE);
}

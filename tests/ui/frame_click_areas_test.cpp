// The interface frame's own screens at every shape of screen: the main menu with and without its
// settings panel, the bug-report form over a battle and the failure dialog, each checked for
// controls that share pixels or leave the screen, in both languages, and each for its own draw (the
// menu's buttons, the panel of the settings, the form or the dialog); and the frame of a click on
// the main menu, the account form and the pause overlay, which keeps the rest of the screen.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "app/app_main.h"
#include "app/settings.h"
#include "app/game_state.h"
#include "app/input.h"
#include "core/text.h"
#include "data/datafile.h"
#include "net/net.h"
#include "platform/plat.h"
#include "support/catalogue_file.h"
#include "support/click_areas.h"
#include "support/ui_fake.h"
#include "support/temp_dir.h"
#include "ui/frame.h"
#include "ui/report.h"
#include "ui/screens.h"
#include "ui/backend.h"
#include "ui/ui.h"

namespace {

struct FrameClickAreas : ::testing::Test {
  TempDir dir;
  void SetUp() override { plat_test_set_exe_path(dir.file("dunvarrowick").c_str()); }
  void TearDown() override {
    plat_test_set_exe_path(nullptr);
    ui_settings_open = 0, ui_report_visible = 0;
    net_fail_modal = 0, net_status_text = u"";
    online_mode = 0, net_state = NET_OFFLINE;
  }
};

}  // namespace

// Each reached, by what only it draws: the settings' panel, or the menu's last button, the way
// online (the language switch and the settings' icon stand over both, laid out first).
TEST_F(FrameClickAreas, TheMainMenuWithAndWithoutItsSettings) {
  data_ready = 1, squad_save_exists = 1;
  for (int32_t settings : {0, 1}) {
    check_click_areas_every_shape(settings ? "the settings panel" : "the main menu", [&] {
      game_state = MENU, ui_settings_open = settings;
      ui_frame_and_event_panel();
      return settings ? click_areas_recorded_panel("ui_settings_panel") : click_areas_recorded_text(app_builtin_text(36));
    });
  }
}

TEST_F(FrameClickAreas, TheBugReportFormAndTheFailureDialog) {
  online_mode = 1, net_state = NET_ONLINE;
  check_click_areas_every_shape("the bug-report form over a battle", [] {
    game_state = PLAY, ui_report_visible = 1;
    ui_frame_and_event_panel();
    return click_areas_recorded_panel("ui_report_form");
  });
  // Typed without a blank, the text wraps inside its box: a run as long as the form takes, and one
  // after a few words.
  for (const char16_t* start : {u"", u"The map froze near "}) {
    int32_t n = (int32_t)(wstr_copy(ui_report_text, start) - ui_report_text);
    for (; n < UI_REPORT_TEXT_MAX; n++) ui_report_text[n] = (char16_t)(u'a' + n % 26);
    ui_report_text[UI_REPORT_TEXT_MAX] = 0;
    check_click_areas_every_shape("the bug-report form with a run typed without a blank", [] {
      game_state = PLAY, ui_report_visible = 1;
      ui_frame_and_event_panel();
      return click_areas_recorded_panel("ui_report_form");
    });
  }
  ui_report_text[0] = 0;
  ui_report_visible = 0;
  check_click_areas_every_shape("the failure dialog", [] {
    game_state = PLAY, net_fail_modal = 1;
    net_status_text = u"The connection to the server was lost while the battle was being saved";
    ui_frame_and_event_panel();
    return click_areas_recorded_panel("ui_failure_dialog");
  });
}

// A click a control of the frame's own screens takes ends there, not the frame: the language
// switch left a frame without the pause overlay's report button, without the main menu's buttons
// and without the account form, the settings' icon one without the menu or the settings, and the
// account form's registration button one without its other buttons and its way back to the menu.
// The frame of each click below, after the pick the game runs between frames, draws every control
// the frame before it drew there, where it stood.
TEST_F(FrameClickAreas, AClickKeepsTheScreenInItsFrame) {
  test_load_content_language("en");
  data_ready = 1, squad_save_exists = 1;
  struct Case {
    const char* name;
    uint32_t state;
    int32_t online;
    const char* function;  // the control: the one of that index this function asks for
    int32_t index;
    const char* kept;      // the function whose controls stay
    int32_t settings;      // the main menu's settings are open
  } cases[] = {{"the pause overlay's language switch", PLAY, 1, "ui_pause_overlay", 0, "ui_pause_overlay", 0},
               {"the main menu's language switch", MENU, 0, "ui_main_menu", 0, "ui_main_menu", 0},
               // The menu's corner: the language switch, then the settings' icon.
               {"the main menu's settings icon", MENU, 0, "ui_main_menu", 1, "ui_main_menu", 0},
               {"the settings' icon over them", MENU, 0, "ui_main_menu", 1, "ui_settings_panel", 1},
               {"the account form's language switch", WMENU, 0, "acct_screen", 0, "login_form", 0},
               // The form's buttons: play, then registration.
               {"the account form's registration", WMENU, 0, "login_form", 1, "login_form", 0},
               // The menu's buttons after its corner: Continue, then New game, which over the save
               // asks first (last here: the question then stands in place of the buttons).
               {"the main menu's New game over a save", MENU, 0, "ui_main_menu", 3, "ui_main_menu", 0}};
  auto of = [](const UiClickArea& a, const char* function) {
    return a.site.function && !std::strcmp(a.site.function, function);
  };
  auto recorded_frame = [] {
    ui_click_area_count = ui_click_text_count = 0;
    ui_click_recording = 1;
    input_pick();
    ui_frame_and_event_panel();
    ui_click_recording = 0;
  };
  click_areas_set_shape({1920, 1080, "1920x1080"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ui_fake_install();
    click_areas_begin();
    game_state = c.state, ui_menu_open = c.state == PLAY, acct_register = 0, ui_settings_open = c.settings;
    online_mode = c.online, net_state = c.online ? NET_ONLINE : NET_OFFLINE;
    const int32_t language = cfg_language;
    mouse_x = mouse_y = -10000, input_click = 0;
    recorded_frame();
    const UiClickArea* control = nullptr;
    std::vector<UiClickArea> before;
    for (int32_t i = 0, seen = 0; i < ui_click_area_count; i++) {
      const UiClickArea& a = ui_click_areas[i];
      if (!control && a.kind == UI_CLICK_CONTROL && of(a, c.function) && seen++ == c.index) control = &a;
      if (of(a, c.kept)) before.push_back(a);
    }
    ASSERT_NE(control, nullptr) << "the control is drawn";
    ASSERT_GE(before.size(), 2u) << "the screen's controls";
    mouse_x = (int32_t)(control->x + control->w / 2.0f), mouse_y = (int32_t)(control->y + control->h / 2.0f);
    input_click = 1;
    recorded_frame();
    EXPECT_EQ(input_click, 0) << "the control took the click";
    int32_t gone = 0;
    for (const UiClickArea& b : before) {
      bool again = false;
      for (int32_t i = 0; i < ui_click_area_count && !again; i++) {
        const UiClickArea& a = ui_click_areas[i];
        again = a.site.line == b.site.line && of(a, c.kept) && std::fabs(a.x - b.x) < 0.5f &&
                std::fabs(a.y - b.y) < 0.5f && std::fabs(a.w - b.w) < 0.5f && std::fabs(a.h - b.h) < 0.5f;
      }
      gone += !again;
    }
    EXPECT_EQ(gone, 0) << "controls of " << c.kept << " gone or moved in the frame of the click";
    ui_set_language(language);
  }
  ui_backend = &ui_backend_gl;
  ui_menu_open = 0, game_state = MENU, acct_register = 0, ui_settings_open = 0;
}

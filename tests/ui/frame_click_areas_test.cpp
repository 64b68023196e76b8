// The interface frame's own screens at every shape of screen: the main menu with and without its
// settings panel, the bug-report form over a battle and the failure dialog, each checked for
// controls that share pixels or leave the screen, in both languages, and each for its own draw (the
// menu's buttons, the panel of the settings, the form or the dialog).
#include <gtest/gtest.h>

#include "app/app_main.h"
#include "app/game_state.h"
#include "data/datafile.h"
#include "net/net.h"
#include "platform/plat.h"
#include "support/click_areas.h"
#include "support/temp_dir.h"
#include "ui/frame.h"
#include "ui/report.h"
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

TEST_F(FrameClickAreas, TheMainMenuWithAndWithoutItsSettings) {
  data_ready = 1, squad_save_exists = 1;
  for (int32_t settings : {0, 1}) {
    check_click_areas_every_shape(settings ? "the settings panel" : "the main menu", [&] {
      game_state = MENU, ui_settings_open = settings;
      ui_frame_and_event_panel();
      return settings ? click_areas_recorded_panel("ui_settings_panel") : click_areas_recorded_by("ui_main_menu");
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
  ui_report_visible = 0;
  check_click_areas_every_shape("the failure dialog", [] {
    game_state = PLAY, net_fail_modal = 1;
    net_status_text = u"The connection to the server was lost while the battle was being saved";
    ui_frame_and_event_panel();
    return click_areas_recorded_panel("ui_failure_dialog");
  });
}

// The offline base at every shape of screen: the squad framed between the side columns (its
// click areas, selection buttons and name tags clear of both, the view as it always was at 16:9),
// every click area of the base, the open soldier panel and the soldier pages apart and on the
// screen, and the click rule: a click on a column, a card or the soldier panel never opens the
// soldier who stands behind it, while a click on a soldier in the open still does.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/result.h"
#include "battle/unit.h"
#include "data/datafile.h"
#include "platform/plat.h"
#include "render/camera.h"
#include "squad/base.h"
#include "squad/campaign_base.h"
#include "squad/roster.h"
#include "squad/squad.h"
#include "support/catalogue_file.h"
#include "support/click_areas.h"
#include "support/temp_dir.h"
#include "support/ui_fake.h"
#include "ui/ui.h"

namespace {

struct BaseShapes : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    std::string file = read_whole_file(DV_TEST_BUILD_DIR "/dv.dat");
    ASSERT_EQ(file.size(), (size_t)DATA_FILE_SIZE);
    std::memcpy(data_buffer, file.data(), file.size());
    data_install();
    plat_test_set_exe_path(dir.file("dunvarrowick").c_str());
    test_load_content_language("en");
    click_areas_real_font();
    ui_fake_install();
    // A new campaign: four soldiers in the hangar, three contracts.
    squad_reset_new_game();
    ASSERT_EQ(game_state, (uint32_t)BASE);
    ASSERT_EQ(squad_count, 4);
  }
  void TearDown() override {
    ui_click_areas_reset();
    plat_test_set_exe_path(nullptr);
    game_state = MENU;
  }
  // The view as the base opens it, at rest, at the start of its sway.
  static void camera() {
    cam_focus_eased_x = cam_focus_x, cam_focus_eased_z = cam_focus_z;
    cam_yaw = cam_yaw_target, cam_dist = cam_dist_target;
    game_time = 0.0f;
    cam_update();
  }
  // One frame of the interface over the view, a click at the pixel (x, y) when click is set.
  static void frame(float x, float y, bool click) {
    camera();
    mouse_x = (int32_t)x, mouse_y = (int32_t)y;
    input_click = click ? 1 : 0;
    ui_click_frame_begin();
    ui_fake_clear();
    base_campaign_screen();
  }
  // The middle of soldier i's body in pixels.
  static void body(int32_t i, float* x, float* y) {
    float hy, fy;
    ASSERT_TRUE(squad_member_screen_pos(i, x, &hy, &fy));
    *x *= ui_scale, *y = (hy + fy) / 2.0f * ui_scale;
  }
};

}  // namespace

TEST_F(BaseShapes, TheSquadStandsBetweenTheColumnsAndAt16To9AsItAlwaysStood) {
  for (int32_t members : {4, 7}) {
    if (members == 7) {
      // A full roster: three recruits more, everyone in the line-up.
      for (int32_t k = 4; k < 7; k++) squad_roster[k] = squad_roster[k - 4];
      squad_count = 7;
      battle_reset_for_base();
    }
    for (const ScreenShape& shape : screen_shapes_all()) {
      SCOPED_TRACE(std::to_string(members) + " soldiers, " + shape.name);
      click_areas_set_shape(shape);
      camera();
      float W = (float)shape.w / ui_scale, left = (float)BASE_COLUMN_WIDTH, right = W - (float)BASE_COLUMN_WIDTH;
      if (members == 4 && shape.w * 9 >= shape.h * 16) {
        EXPECT_EQ(cam_tan_y, 0.36f) << "the view of 16:9 and wider";
      }
      for (int32_t i = 0; i < squad_count; i++) {
        float x, hy, fy, box[4];
        ASSERT_TRUE(squad_member_screen_pos(i, &x, &hy, &fy));
        ASSERT_TRUE(squad_name_tag_box(i, box));
        float half = (fy - hy) / 4.0f;
        EXPECT_GE(x - half, left + 20.0f) << "soldier " << i << "'s click area";
        EXPECT_LE(x + half, right - 20.0f) << "soldier " << i << "'s click area";
        EXPECT_GE(box[0], left) << "soldier " << i << "'s name tag";
        EXPECT_LE(box[2], right) << "soldier " << i << "'s name tag";
      }
    }
  }
  // The four at 1920 x 1080 stand where they always stood.
  click_areas_set_shape({1920, 1080, "1920x1080"});
  squad_count = 4;
  battle_reset_for_base();
  camera();
  const float want[4] = {616.0f, 845.0f, 1075.0f, 1304.0f};
  for (int32_t i = 0; i < 4; i++) {
    float x, hy, fy;
    ASSERT_TRUE(squad_member_screen_pos(i, &x, &hy, &fy));
    EXPECT_NEAR(x, want[i], 1.0f) << i;
    EXPECT_NEAR(hy, 439.0f, 1.0f) << i;
    EXPECT_NEAR(fy, 757.0f, 1.0f) << i;
  }
}

TEST_F(BaseShapes, EveryClickAreaOfTheBaseStandsApartAtEveryShape) {
  auto base = [] {
    camera();
    base_campaign_screen();
    return game_state == BASE;
  };
  check_click_areas_every_shape("the base of a new campaign", base);
  squad_panel_open = 1;
  for (int32_t m : {0, 3}) {
    squad_current_member = m;
    check_click_areas_every_shape("the soldier panel of soldier " + std::to_string(m), base);
  }
  squad_skills_open = 1;
  check_click_areas_every_shape("the skill tree", base);
  squad_skills_open = 0;
  squad_current_member = 1;
  for (int32_t page = SQUAD_PAGE_WEAPON; page <= SQUAD_PAGE_PERK; page++) {
    squad_detail_page = page;
    check_click_areas_every_shape("soldier page " + std::to_string(page), base);
  }
}

TEST_F(BaseShapes, AClickOnAPanelNeverOpensTheSoldierBehindIt) {
  click_areas_set_shape({1024, 768, "1024x768"});
  float W = (float)screen_w / ui_scale;
  // The player drags the view aside until soldier 0 stands behind the left column, over the
  // Munitions card, and then the other way until soldier 3 stands behind the contracts.
  float x = 0.0f, y = 0.0f;
  for (cam_focus_x = 11.1f; cam_focus_x < 16.0f; cam_focus_x += 0.1f) {
    camera();
    body(0, &x, &y);
    if (x < 400.0f * ui_scale) break;
  }
  ASSERT_LT(x, 400.0f * ui_scale) << "soldier 0 behind the left column";
  ASSERT_GT(x, 0.0f);
  frame(x, y, false);
  EXPECT_EQ(squad_hover_member, -1) << "the soldier behind the column shows as hovered";
  frame(x, y, true);
  EXPECT_EQ(squad_panel_open, 0) << "a click on the column's card opened the soldier behind it";
  frame(x, 562.0f * ui_scale, true);  // between the Sickbay and Munitions cards
  EXPECT_EQ(squad_panel_open, 0) << "a click on the column opened the soldier behind it";
  for (cam_focus_x = 11.1f; cam_focus_x > 6.0f; cam_focus_x -= 0.1f) {
    camera();
    body(3, &x, &y);
    if (x > (W - 440.0f) * ui_scale) break;
  }
  ASSERT_GT(x, (W - 440.0f) * ui_scale) << "soldier 3 behind the right column";
  ASSERT_LT(x, (float)screen_w);
  frame(x, 640.0f * ui_scale, true);  // the first contract's reward line
  EXPECT_EQ(squad_panel_open, 0) << "a click on a contract's text opened the soldier behind it";
  // In the open, a click on a soldier opens the panel, and a click on another chooses that one.
  cam_focus_x = 11.1f;
  camera();
  body(1, &x, &y);
  frame(x, y, true);
  EXPECT_EQ(squad_panel_open, 1);
  EXPECT_EQ(squad_current_member, 1);
  body(2, &x, &y);
  frame(x, y, true);
  EXPECT_EQ(squad_panel_open, 1);
  EXPECT_EQ(squad_current_member, 2);
}

TEST_F(BaseShapes, TheAirshipBasesRosterTabStandsApartAtEveryShape) {
  // The same squad in the world mode's airship base, on its roster tab.
  wmode = 1;
  base_tab = BASE_TAB_ROSTER;
  battle_enter_base();
  auto base = [] {
    camera();
    base_campaign_screen();
    return game_state == BASE;
  };
  check_click_areas_every_shape("the roster tab", base);
  squad_panel_open = 1;
  check_click_areas_every_shape("the roster tab's soldier panel", base);
  squad_detail_page = SQUAD_PAGE_WEAPON;
  check_click_areas_every_shape("the roster tab's weapon page", base);
  wmode = 0;
}

// The battle frame in a real OpenGL compatibility context over a battle set up by the game's own
// battle start, with the built data file's texts: the action bar of the first soldier in both
// languages, and the target panel while aiming; saved as battle_frame_<lang>_<w>.png.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/settings.h"
#include "battle/battle.h"
#include "battle_pictures.h"
#include "support/headless_battle.h"
#include "battle/orders.h"
#include "battle/setup.h"
#include "battle/unit.h"
#include "data/datafile.h"
#include "render/gfx.h"
#include "squad/squad.h"
#include "support/pictures.h"
#include "support/x_session.h"
#include "ui/backend.h"
#include "ui/screens.h"
#include "ui/ui.h"
#include "world/world.h"

TEST(BattleFramePicture, ActionBarAndTargetPanelOverASetUpBattle) {
  XDisplay display;
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(test_open_gl_window(display, "battle frame test"), "");
  ASSERT_EQ(battle_picture_prepare(), "");
  wmode = 0;
  battle_begin();
  game_state = PLAY;
  battle_intro_timer = 0;
  battle_deploy_phase = 0;
  battle_side_to_move = 0;
  battle_action_count = 0;
  battle_selected_unit = 0;
  ASSERT_GT(battle_unit_count, battle_squad_count);
  int32_t enemy = battle_squad_count;
  for (int32_t lang : {0, 1}) {
    cfg_language = lang;
    data_apply_language();
    for (int32_t aiming : {0, 1}) {
      ui_scale = (float)screen_h * (1.0f / 1080.0f);
      battle_order_mode = aiming;
      battle_target_unit = aiming ? enemy : -1;
      mouse_x = mouse_y = -100;
      input_pick();
      float x, y, w, h;
      if (!aiming) {  // rest the mouse on the grenade card
        extern void ui_hud_button_rect(int32_t, float*, float*, float*, float*);
        ui_hud_button_rect(4, &x, &y, &w, &h);
        battle_hover_slot = 4;
      }
      test_pixel_projection();
      gfx_gl11.ClearColor(0.2f, 0.26f, 0.22f, 1.0f);
      gfx_gl11.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      ui_battle_frame();
      gfx_gl11.Finish();
      EXPECT_EQ(gfx_gl11.GetError(), 0u);
      std::vector<uint8_t> image = test_read_screen_rgb();
      std::string name = std::string("battle_frame_") + (lang ? "en" : "ru") + (aiming ? "_aim" : "") + ".png";
      EXPECT_TRUE(test_save_png(name, screen_w, screen_h, 3, image.data(), false));
    }
    // The end screen of the same battle, one soldier fallen.
    battle_units[1].alive = 0;
    game_state = LOSE;
    test_pixel_projection();
    gfx_gl11.ClearColor(0.2f, 0.26f, 0.22f, 1.0f);
    gfx_gl11.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    ui_fill_rect(0, 0, (float)screen_w, (float)screen_h, 0.0f, 0.01f, 0.02f, 0.65f);
    ui_end_screen();
    gfx_gl11.Finish();
    std::vector<uint8_t> image = test_read_screen_rgb();
    EXPECT_TRUE(test_save_png(std::string("battle_end_") + (lang ? "en" : "ru") + ".png", screen_w, screen_h, 3,
                              image.data(), false));
    battle_units[1].alive = 1;
    game_state = PLAY;
  }
}

// One duel seen from both ends in a real OpenGL context: the host's battle as it begins, and the
// guest's battle built from the host's map and state, its own squad in front and the host's
// unseen soldiers nowhere; with the interface over both (the duel's turn line and clock, the
// stance banners). Saved as build/duel_host_view.png and build/duel_guest_view.png to look at.
#include <gtest/gtest.h>

#include "app/app_main.h"
#include "app/update.h"
#include "../scene/scene_pictures.h"
#include "../ui/battle_pictures.h"
#include "app/input.h"
#include "battle/turns.h"
#include "duel_support.h"
#include "scene/scene.h"
#include "ui/frame.h"

namespace {

void draw_frame(const char* name) {
  gfx_battle_map_changed = 1;
  ui_scale = (float)screen_h * (1.0f / 1080.0f);
  mouse_x = mouse_y = -100;
  cam_update();
  scene_build();
  gfx_frame_passes(gfx_sun_direction());
  test_pixel_projection();
  ui_frame();
  gfx_gl11.Finish();
  std::vector<uint8_t> rgb = test_read_screen_rgb();
  EXPECT_TRUE(test_save_png(name, screen_w, screen_h, 3, rgb.data(), false));
}

TEST(DuelPicture, TheHostsAndTheGuestsViewOfOneBattle) {
  XDisplay display;
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(scene_test_gl_start(display, "duel"), "");
  ASSERT_EQ(battle_picture_prepare(), "");
  duel_world_squad();
  duel_stances = 1;  // the host's assault against the guest's manoeuvre
  DuelHostStart host = duel_become_host(duel_guest_setup());
  ASSERT_EQ(battle_duel, 1);
  battle_landing_snap();
  game_time = 12.0f;
  cam_focus_x = cam_focus_eased_x = 12.0f;
  cam_focus_z = cam_focus_eased_z = 8.0f;
  cam_dist = cam_dist_target = 17.0f;
  draw_frame("duel_host_view.png");

  // The host hands the turn to the guest; the guest reads the map and the state.
  battle_begin_side_turn(1);
  duel_clear_sent();
  duel_send_state();
  Bytes state = duel_sent_payload();
  battle_duel = 0;
  game_state = BASE;
  duel_challenge_state = 3;
  duel_stances = 1 << 2;
  duel_relay_in(host.map);
  ASSERT_EQ(battle_duel, 2);
  duel_relay_in(state);
  battle_end_intro();
  for (int f = 0; f < 30; f++) duel_update(1.0f / 60.0f);  // the selection, the units eased in
  ASSERT_EQ(battle_side_to_move, 0);
  ASSERT_GE(battle_selected_unit, 0);
  cam_dist = cam_dist_target = 15.0f;
  cam_focus_eased_x = cam_focus_x;
  cam_focus_eased_z = cam_focus_z;
  draw_frame("duel_guest_view.png");
}

}  // namespace

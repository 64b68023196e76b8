// An operation set up by the game's own battle start on a generated map and drawn by the scene
// builder: the search stage's points with their masts, then the cart stage with the cart, its
// rails to the exit and the exit line; saved as operation_battle_<stage>.png to look at.
#include <gtest/gtest.h>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/update.h"
#include "battle/operation.h"
#include "battle/setup.h"
#include "battle/unit.h"
#include "core/rng.h"
#include "scene/scene.h"
#include "scene_pictures.h"
#include "squad/goals.h"
#include "squad/squad.h"
#include "support/headless_battle.h"
#include "world/encounter.h"

TEST(OperationBattlePicture, SearchPointsThenTheCartOnAGeneratedMap) {
  XDisplay display;
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(scene_test_gl_start(display, "operation battle"), "");
  ASSERT_TRUE(headless_load_rules());
  // A contract of a search stage and then the cart.
  uint32_t id = 0;
  for (uint32_t c = 1; c < 100000 && !id; c++) {
    int32_t d[CONTRACT_WORDS];
    contract_generate(d, c);
    if (d[CONTRACT_STAGES] == 2 && d[CONTRACT_STAGE0] == 3 && d[CONTRACT_STAGE0 + 1] == 7) id = c;
  }
  ASSERT_NE(id, 0u);
  wmode = 1;
  world_encounter_kind = 0;
  battle_world_obj = 15;
  battle_world_level = 2;
  battle_world_map = 0;
  battle_op_contract = id;
  squad_count = 4;
  for (int32_t i = 0; i < 4; i++) {
    unit_init_recruit(&squad_roster[i], i);
    squad_selected[i] = 1;
  }
  rng_state = 21;
  battle_begin();
  ASSERT_EQ(game_state, (uint32_t)PLAY);
  battle_landing_snap();
  battle_deploy_phase = 0;
  for (int32_t stage = 0; stage < 2; stage++) {
    if (stage == 1) mission_stage_done();
    ASSERT_EQ(mission_stage_kind(), stage == 0 ? 3 : 7);
    float fx = stage == 0 ? (float)battle_points[0].cell_x : (float)op_cart_cell[0];
    float fz = stage == 0 ? (float)battle_points[0].cell_y : (float)op_cart_cell[1];
    gfx_battle_map_changed = 1;
    cam_focus_eased_x = cam_focus_x = fx;
    cam_focus_eased_z = cam_focus_z = fz - 2.0f;
    cam_dist = cam_dist_target = 16.0f;
    for (int32_t f = 0; f < 20; f++) {
      game_time += 1.0f / 30.0f;
      cam_update();
      scene_build();
    }
    EXPECT_GT(mdl_instance_count, 0);
    gfx_frame_passes(gfx_sun_direction());
    gfx_gl11.Finish();
    std::vector<uint8_t> rgb = test_read_screen_rgb();
    test_save_png(stage == 0 ? "operation_battle_search.png" : "operation_battle_cart.png", screen_w, screen_h, 3,
                  rgb.data(), false);
  }
}

// The operation scene: the cosmetic generator, the cart's easing, what the points, marks and
// fire draw by stage, and a picture of an operation with its cart, path, devices and fire.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/settings.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/operation.h"
#include "battle/unit.h"
#include "render/camera.h"
#include "render/frame.h"
#include "render/gfx.h"
#include "render/model_kit.h"
#include "scene/fx.h"
#include "scene/map.h"
#include "scene/operation.h"
#include "scene_pictures.h"

namespace {

void operation(std::initializer_list<int32_t> stages, int32_t index) {
  game_state = PLAY;
  battle_obj = 15;
  std::memset(&battle_grid, 0, sizeof battle_grid);
  std::memset(op_stages, 0, sizeof op_stages);
  op_stages[1] = (int32_t)stages.size();
  int32_t i = 2;
  for (int32_t k : stages) op_stages[i++] = k;
  op_stage_index = index;
  op_stage_flag = 0;
  battle_point_count = 0;
  op_device_count = 0;
  op_marked_unit = op_target_unit = op_alt_target_unit = op_shielded_unit = -1;
  battle_unit_count = 0;
  fx_particle_count = 0;
  fx_light_count = 0;
  battle_exit_mode = 1;
  op_fire_level = op_fire_step = op_progress = 0;
  op_fire_rows = 0.0f;
  bmap_vision_reduction = 0;
}

int32_t draw() {
  mdl_begin_frame();
  scene_operation_draw();
  return mdl_instance_count;
}

}  // namespace

TEST(OperationScene, TheCosmeticGeneratorStartsAt77) {
  scene_op.cosmetic_seed = 77u;
  EXPECT_NEAR(fx_cosmetic_rand(), 0.0728302f, 1e-6f);
  EXPECT_NEAR(fx_cosmetic_rand(), 0.265747f, 1e-6f);
}

TEST(OperationScene, TheCartEasesAtMost3Point2CellsASecond) {
  operation({7}, 0);
  op_cart_cell[0] = 10;
  op_cart_cell[1] = 10;
  op_cart_pos[0] = 5.5f;
  op_cart_pos[1] = 10.5f;
  game_time = 1.0f;
  scene_op.last_time = 0.5f;  // a long frame is clamped to 0.1 s
  draw();
  EXPECT_NEAR(op_cart_pos[0], 5.82f, 1e-4f);
  EXPECT_NEAR(scene_op.cart_heading, 1.5707964f, 1e-3f);
  // 0.005 from the centre: the cart, its heading and its wheels stay put.
  op_cart_pos[0] = 10.495f;
  float wheels = scene_op.wheel_angle;
  game_time = 1.05f;
  draw();
  EXPECT_FLOAT_EQ(op_cart_pos[0], 10.495f);
  EXPECT_FLOAT_EQ(scene_op.wheel_angle, wheels);
  // Outside an operation nothing is drawn.
  battle_obj = 2;
  EXPECT_EQ(draw(), 0);
}

TEST(OperationScene, PointsAndMarksByStage) {
  operation({2}, 0);
  battle_point_count = 2;
  battle_points[0] = ObjectivePoint{4, 4, 0, 0};
  battle_points[1] = ObjectivePoint{8, 4, 1, 0};
  int32_t one = draw();
  EXPECT_EQ(one, 2);  // an untaken point on a blocked-free cell of a kind without a prop: beam and diamond
  bmap_set_cell(4, 4, 2, 0);
  EXPECT_EQ(draw(), 2);  // blocked: still the beacon, never a prop
  bmap_set_cell(4, 4, 0, 0);
  op_stages[2] = 9;
  EXPECT_GT(draw(), 2 + 26);  // kind 9: the supply box stands on the point; the exit line shows
  battle_exit_mode = 0;  // no exit rule: no exit line
  battle_points[0].taken = 1;
  EXPECT_EQ(draw(), 0);
  // A target index of 40 draws nothing; a living enemy gets its diamond and beam.
  op_target_unit = 40;
  EXPECT_EQ(draw(), 0);
  battle_unit_count = 2;
  battle_units[1].alive = 1;
  battle_units[1].side = 1;
  battle_units[1].pos_x = 6.5f;
  battle_units[1].pos_z = 9.5f;
  op_target_unit = 1;
  EXPECT_EQ(draw(), 2);
}

TEST(OperationScene, TheFireBurnsRowsFromTheFarEdgeOrFromRowZero) {
  operation({8}, 0);
  op_stage_flag = 1;
  op_fire_level = 24;
  op_fire_rows = 2.4f;
  game_time = 3.0f;
  scene_op.last_time = 3.0f;
  // Two rows burn, both front rows: four flames of two beams per cell.
  mdl_begin_frame();
  draw_fire_wall();
  EXPECT_EQ(mdl_instance_count, 2 * 26 * 4 * 2);
  float lowest = 99.0f;
  for (int32_t i = 0; i < mdl_instance_count; i++) lowest = std::fmin(lowest, mdl_instances[i].r2[3]);
  EXPECT_GT(lowest, 23.0f);
  // Under exit rule 2 the rows count from 0 and the exit zone (rows 23..25 of 9..16) never burns.
  battle_exit_mode = 2;
  op_fire_rows = 24.0f;
  mdl_begin_frame();
  draw_fire_wall();
  for (int32_t i = 0; i < mdl_instance_count; i++) {
    float x = mdl_instances[i].r0[3], z = mdl_instances[i].r2[3];
    ASSERT_FALSE(z > 23.2f && x > 9.3f && x < 16.7f) << x << "," << z;
  }
  // The spawns follow the frame step: no step, no embers.
  fx_particle_count = 0;
  draw();
  EXPECT_EQ(fx_particle_count, 0);
}

TEST(OperationScene, AnOperationInARealContext) {
  XDisplay display;
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(scene_test_gl_start(display, "operation"), "");
  operation({7, 8}, 0);
  op_cart_cell[0] = 12;
  op_cart_cell[1] = 12;
  op_cart_pos[0] = 12.5f;
  op_cart_pos[1] = 12.5f;
  op_device_count = 2;
  op_devices[0] = OpDevice{10, 10, 1};
  op_devices[1] = OpDevice{15, 11, 1};
  battle_point_count = 0;
  game_time = 2.0f;
  scene_test_concrete(13.0f, 9.0f, 16.0f);
  battle_obj = 15;
  scene_operation_draw();
  // The fire of the next stage behind it, in the blended range.
  op_stage_index = 1;
  op_stage_flag = 1;
  op_fire_rows = 4.0f;
  battle_exit_mode = 2;  // the fire comes from row 0, in front of the camera
  int32_t blended = mdl_instance_count;
  scene_operation_effects();
  EXPECT_GT(mdl_instance_count, blended);
  scene_test_render("scene_operation.png", blended);
}

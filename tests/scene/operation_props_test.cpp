// The operation props: the flags that change their look with the operation's progress, the
// looks themselves, codes outside 100..105, and a picture of the six props in both looks.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/settings.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "render/camera.h"
#include "render/frame.h"
#include "render/gfx.h"
#include "render/model_kit.h"
#include "scene/map.h"
#include "scene/operation.h"
#include "scene_pictures.h"

namespace {

OpPropView view_of(std::initializer_list<int32_t> stages, int32_t index) {
  OpPropView v = {};
  v.active = 1;
  v.stages[1] = (int32_t)stages.size();
  int32_t i = 2;
  for (int32_t k : stages) v.stages[i++] = k;
  v.stage_index = index;
  return v;
}

int32_t emit(int32_t code, OpPropFlags f) {
  mdl_begin_frame();
  draw_op_prop(code, f);
  return mdl_instance_count;
}

}  // namespace

TEST(OperationProps, ArmedOpenAndDoneFollowTheStages) {
  struct Case {
    std::initializer_list<int32_t> stages;
    int32_t index;
    int32_t open, armed;
  } cases[] = {
      {{4, 2, 3}, 0, 0, 0},  // the charge stage itself: never armed
      {{4, 2, 3}, 1, 0, 1},  // stage 0 was the charge: armed from index 1
      {{2, 4, 3}, 1, 0, 0},
      {{2, 4, 3}, 2, 0, 1},  // stage 1 was the charge: armed from index 2
      {{2, 1, 3}, 2, 1, 0},  // the stage before was the hatch
      {{1, 2, 3}, 1, 1, 0},
      {{1, 2, 3}, 2, 1, 0},  // a hatch stage lies further back
      {{2, 3, 1}, 2, 1, 0},  // any hatch stage counts once the index is past 1
  };
  for (const Case& c : cases) {
    OpPropView v = view_of(c.stages, c.index);
    OpPropFlags f = scene_op_flags(&v, 3, 3);
    EXPECT_EQ(f.open, c.open) << "index " << c.index;
    EXPECT_EQ(f.armed, c.armed) << "index " << c.index;
  }
  // Two points on one cell: the first in point order decides.
  OpPropView v = view_of({2}, 0);
  v.point_count = 2;
  v.point_x[0] = v.point_x[1] = 5;
  v.point_y[0] = v.point_y[1] = 6;
  v.point_taken[1] = 1;
  EXPECT_EQ(scene_op_point_at(&v, 5, 6), 0);
  EXPECT_EQ(scene_op_flags(&v, 5, 6).done, 0);
  v.point_taken[0] = 1;
  EXPECT_EQ(scene_op_flags(&v, 5, 6).done, 1);
  EXPECT_EQ(scene_op_flags(&v, 4, 6).done, 0);
  // Outside an operation every flag is off.
  v.active = 0;
  EXPECT_EQ(scene_op_flags(&v, 5, 6).done, 0);
  battle_obj = 3;
  OpPropView live;
  scene_op_view(&live);
  EXPECT_EQ(live.active, 0);
  EXPECT_EQ(mission_point_at_cell(5, 6), -1);
}

TEST(OperationProps, LooksByFlagAndCodesOutsideTheRangeDrawNothing) {
  game_time = 0.0f;
  const OpPropFlags none = {0, 0, 0};
  const OpPropFlags all = {1, 1, 1};
  // The terminal carries its two canisters only when armed; the hatch shows its glowing pit
  // when open; the beacon's drum rings go dark when done.
  EXPECT_EQ(emit(104, all) - emit(104, none), 3);
  EXPECT_EQ(emit(101, all) - emit(101, none), 1);
  EXPECT_EQ(emit(105, none) - emit(105, all), 3 + 2);
  // The lever stands at -0.75 until done, then -2.2.
  emit(100, none);
  const Instance& lever = mdl_instances[7];
  EXPECT_NEAR(math_atan2(lever.r2[1], lever.r1[1]), -0.75f, 1e-4f);
  emit(100, all);
  EXPECT_NEAR(math_atan2(mdl_instances[7].r2[1], mdl_instances[7].r1[1]), -2.2f, 1e-4f);
  EXPECT_EQ(emit(99, none), 0);
  EXPECT_EQ(emit(106, none), 0);
  // The matrix and the instance values are as the caller left them.
  mdl_begin_frame();
  mdl_translate(3.0f, 0.0f, 4.0f);
  mdl_glow = 0.5f;
  draw_op_prop(102, none);
  EXPECT_FLOAT_EQ(mdl_matrix.translation.x, 3.0f);
  EXPECT_FLOAT_EQ(mdl_glow, 0.5f);
  EXPECT_EQ(mdl_stack_depth, 0);
}

TEST(OperationProps, TheSixPropsInARealContext) {
  XDisplay display;
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(scene_test_gl_start(display, "operation props"), "");
  std::memset(&battle_grid, 0, sizeof battle_grid);
  game_time = 0.3f;
  scene_test_concrete(13.0f, 13.0f, 8.0f);
  for (int32_t code = 100; code <= 105; code++) {
    for (int32_t look = 0; look < 2; look++) {
      mdl_identity();
      mdl_translate(10.5f + 1.2f * (float)(code - 100), 0.0f, 12.0f + 1.6f * (float)look);
      draw_op_prop(code, look ? OpPropFlags{1, 1, 1} : OpPropFlags{0, 0, 0});
    }
  }
  std::vector<uint8_t> rgb = scene_test_render("scene_operation_props.png");
  EXPECT_EQ(rgb.size(), (size_t)screen_w * screen_h * 3);
}

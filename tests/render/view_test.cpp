// The view helpers: projection to pixels and its refusal behind the camera, the mouse ray onto
// the battle ground, the WORLD focus cell, the hangar view classes and the landing craft's
// intro pose.
#include <gtest/gtest.h>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/settings.h"
#include "battle/battle.h"
#include "battle/unit.h"
#include "render/camera.h"
#include "render/gfx.h"

TEST(ViewProject, PixelsFromTheCameraAndNothingBehindIt) {
  screen_w = 1280;
  screen_h = 720;
  game_state = PLAY;
  cfg_graphics_high = 0;
  cam_shake = 0.0f;
  cam_focus_eased_x = 13.0f;
  cam_focus_eased_z = 13.0f;
  cam_update();
  float sx = -1.0f, sy = -1.0f;
  // The orbit's target lies on the middle of the screen.
  ASSERT_EQ(gfx_project(vec3_make(13.0f, 0.6f, 13.0f), &sx, &sy), 1);
  EXPECT_NEAR(sx, 640.0f, 0.01f);
  EXPECT_NEAR(sy, 360.0f, 0.01f);
  // A point one unit up lies above it (y grows downward).
  ASSERT_EQ(gfx_project(vec3_make(13.0f, 1.6f, 13.0f), &sx, &sy), 1);
  EXPECT_LT(sy, 360.0f);
  // Behind the eye: refused, the outputs keep what the caller had.
  Vec3 behind = vec3_sub(cam_eye, vec3_scale(cam_forward, 2.0f));
  sx = 123.0f;
  sy = 456.0f;
  EXPECT_EQ(gfx_project(behind, &sx, &sy), 0);
  EXPECT_EQ(sx, 123.0f);
  EXPECT_EQ(sy, 456.0f);

  // The w threshold itself, with a matrix whose w is the point's z.
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0};
  for (int32_t i = 0; i < 16; i++) cam_viewproj[i] = m[i];
  struct Case {
    float z;
    int32_t want;
  } cases[] = {{0.0999f, 0}, {-5.0f, 0}, {0.1f, 1}, {2.0f, 1}};
  for (const Case& c : cases) {
    sx = sy = -7.0f;
    EXPECT_EQ(gfx_project(vec3_make(0.0f, 0.0f, c.z), &sx, &sy), c.want) << c.z;
    EXPECT_NEAR(sx, c.want ? 640.0f : -7.0f, 1e-3f) << c.z;
  }
}

TEST(ViewGroundRay, CellsOnTheGridEdgesAndRaysThatPickNothing) {
  screen_w = 1280;
  screen_h = 720;
  mouse_x = 640;
  mouse_y = 360;
  cam_tan_x = 0.64f;
  cam_tan_y = 0.36f;
  cam_forward = vec3_make(0.0f, -1.0f, 0.0f);
  cam_right = vec3_make(1.0f, 0.0f, 0.0f);
  cam_up = vec3_make(0.0f, 0.0f, -1.0f);
  struct Case {
    float eye_x, eye_z;
    int32_t ok, cx, cy;
  } cases[] = {
      {13.5f, 7.25f, 1, 13, 7},
      {26.0f, 7.25f, 0, 26, 7},   // just off the grid: written, but not on it
      {25.99f, 0.0f, 1, 25, 0},
      {-0.01f, 5.5f, 0, -1, 5},
  };
  for (const Case& c : cases) {
    cam_eye = vec3_make(c.eye_x, 10.0f, c.eye_z);
    int32_t cx = 99, cy = 99;
    float x = -1.0f, z = -1.0f;
    EXPECT_EQ(cam_mouse_ground_hit(&cx, &cy, &x, &z), c.ok) << c.eye_x;
    EXPECT_EQ(cx, c.cx) << c.eye_x;
    EXPECT_EQ(cy, c.cy) << c.eye_x;
    EXPECT_FLOAT_EQ(x, c.eye_x);
    EXPECT_FLOAT_EQ(z, c.eye_z);
  }
  // Off the middle: 0.1 of the half-width right and 0.3 of the half-height down.
  screen_w = screen_h = 1000;
  cam_tan_x = cam_tan_y = 0.5f;
  mouse_x = 550;
  mouse_y = 650;
  cam_eye = vec3_make(13.5f, 10.0f, 7.25f);
  int32_t cx = 0, cy = 0;
  float x = 0.0f, z = 0.0f;
  EXPECT_EQ(cam_mouse_ground_hit(&cx, &cy, &x, &z), 1);
  EXPECT_NEAR(x, 14.0f, 1e-5f);
  EXPECT_NEAR(z, 8.75f, 1e-5f);
  EXPECT_EQ(cy, 8);
  mouse_x = 500;
  mouse_y = 500;
  // A ray pointing up or barely down picks nothing and writes nothing.
  for (float dy : {0.5f, 0.0f, -0.009f}) {
    cam_forward = vec3_normalize(vec3_make(0.0f, dy, -1.0f));
    cam_up = vec3_make(0.0f, 1.0f, 0.0f);
    cam_eye = vec3_make(13.0f, 10.0f, 13.0f);
    int32_t cx = 99, cy = 99;
    float x = -1.0f, z = -1.0f;
    EXPECT_EQ(cam_mouse_ground_hit(&cx, &cy, &x, &z), 0) << dy;
    EXPECT_EQ(cx, 99);
    EXPECT_EQ(x, -1.0f);
  }
}

TEST(ViewFocus, FocusCellsAndHangarViews) {
  cam_set_focus(12.5f, 9.5f);
  EXPECT_EQ(cam_focus_cell(0), 1);
  EXPECT_EQ(cam_focus_cell(1), -1);
  struct Case {
    float focus;
    int32_t cell;
  } cases[] = {{11.0f, 0}, {11.74f, 0}, {11.76f, 1}, {8.74f, -2}, {26.0f, 10}};
  for (const Case& c : cases) {
    cam_set_focus(c.focus, c.focus);
    EXPECT_EQ(cam_focus_cell(0), c.cell) << c.focus;
    EXPECT_EQ(cam_focus_cell(1), c.cell) << c.focus;
  }
  EXPECT_EQ(cam_focus_cell(2), 0);
  static const int32_t want[14] = {0, 0, 0, 3, 3, 2, 0, 4, 5, 3, 2, 1, 0, 0};
  for (int32_t tab = -1; tab < 13; tab++) EXPECT_EQ(cam_base_view(tab), want[tab + 1]) << tab;
}

TEST(ViewIntroPose, StandardLandingAtItsKeyTimes) {
  struct Case {
    float u;
    int32_t craft_mode, vip;
    float pose[7];  // height, x, z, yaw, pitch, roll, engine
  } cases[] = {
      {0.0f, 0, 0, {11.2f, 21.5f, -30.9f, -0.28f, -0.1f, 0.0f, 0.0f}},
      {0.0f, 0, 1, {8.7f, 21.5f, -30.9f, -0.28f, -0.22f, 0.16f, 0.0f}},
      {12.0f, 0, 0, {12.2f, -13.5f, -9.9f, 3.1415927f + 1.1f, -0.14f, 0.025f * math_sin(13.2f) - 0.1f, 0.0f}},
      {12.0f, 1, 0, {0.0f, 12.5f, -3.9f, 3.1415927f, 0.0f, 0.025f * math_sin(13.2f), 1.0f}},
  };
  for (const Case& c : cases) {
    battle_lineup_mode = 0;
    battle_craft_mode = c.craft_mode;
    battle_vip_rule = c.vip;
    cam_intro_pose(c.u);
    for (int32_t i = 0; i < 7; i++) EXPECT_NEAR(cam_craft_pose[i], c.pose[i], 1e-4f) << c.u << " value " << i;
  }
  // While the craft hovers (4.6 s to 8 s) its height trembles.
  battle_craft_mode = 0;
  battle_vip_rule = 0;
  cam_intro_pose(6.0f);
  EXPECT_NEAR(cam_craft_pose[0], 0.012f * math_sin(54.0f), 1e-5f);
  EXPECT_NEAR(cam_craft_pose[6], 1.0f, 1e-6f);
}

TEST(ViewIntroPose, DropOffFollowsTheLineUpAndLeavesTheArena) {
  battle_lineup_mode = 1;
  battle_squad_count = 2;
  battle_unit_count = 2;
  battle_units[0].cell_x = 3;
  battle_units[0].cell_y = 1;
  battle_units[1].cell_x = 8;
  battle_units[1].cell_y = 1;
  battle_score_mode = 0;
  cam_intro_pose(0.0f);
  EXPECT_NEAR(cam_craft_pose[1], 3.5f - 22.0f, 1e-4f);
  EXPECT_NEAR(cam_craft_pose[2], 1.5f + 9.0f, 1e-4f);
  EXPECT_NEAR(cam_craft_pose[0], 10.3f, 1e-4f);
  EXPECT_NEAR(cam_craft_pose[3], 0.25f + MATH_HALF_PI, 1e-5f);
  // At 5.4 s the craft is over the last member of the line.
  cam_intro_pose(5.4f);
  EXPECT_NEAR(cam_craft_pose[1], 8.5f, 1e-4f);
  EXPECT_NEAR(cam_craft_pose[2], 1.5f, 1e-4f);
  EXPECT_NEAR(cam_craft_pose[6], 1.0f, 1e-5f);
  // The duel arena: by 10.3 s it has gone down at the smoke column.
  battle_score_mode = 1;
  battle_arena_column = 20.0f;
  cam_intro_pose(10.3f);
  EXPECT_NEAR(cam_craft_pose[1], 20.5f, 1e-3f);
  EXPECT_NEAR(cam_craft_pose[2], 28.4f, 1e-3f);
  EXPECT_NEAR(cam_craft_pose[0], -0.25f, 1e-3f);
  EXPECT_NEAR(cam_craft_pose[5], 0.22f, 1e-3f);
  EXPECT_NEAR(cam_craft_pose[4], -0.1f, 1e-3f);
  // Without squad members the pose still comes out whole (one member assumed).
  battle_squad_count = 0;
  battle_score_mode = 0;
  cam_intro_pose(4.0f);
  for (float v : cam_craft_pose) EXPECT_EQ(v, v);
}

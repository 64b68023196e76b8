// The landing intro's ropes and jets, the extraction craft's pose and the walkers' triangle
// wave; and the ropes at three moments of a landing, rendered.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/settings.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/unit.h"
#include "render/camera.h"
#include "render/frame.h"
#include "render/gfx.h"
#include "render/model_kit.h"
#include "scene/intro.h"
#include "scene_pictures.h"

namespace {

// Puts n living members in a row one unit apart, with the flight on and battle_score_mode at 0. A
// caller that wants another mode must set it after this call, which overwrites it.
void squad_landing(int32_t n) {
  std::memset(battle_units, 0, sizeof battle_units);
  battle_unit_count = battle_squad_count = n;
  battle_lineup_mode = 0;
  for (int32_t i = 0; i < n; i++) {
    battle_units[i].alive = 1;
    battle_units[i].pos_x = 11.0f + (float)i;
    battle_units[i].pos_z = 3.5f;
  }
  battle_intro_ship = 1;
  battle_score_mode = 0;
  cam_craft_pose[0] = 7.0f;
  cam_craft_pose[1] = 12.5f;
  cam_craft_pose[2] = 5.0f;
  cam_craft_pose[3] = 0.0f;
}

// Counts what scene_intro_props adds at one moment. mdl_begin_frame empties the instance list
// first, so the result is the ropes plus any jets.
int32_t ropes_at(float timer) {
  battle_intro_timer = timer;
  mdl_begin_frame();
  scene_intro_props();
  return mdl_instance_count;
}

}  // namespace

TEST(IntroProps, TriangleWave) {
  // The wave rises over 0 to 1, falls over 1 to 2 and then repeats, so 3.0 gives 1 again.
  const float t[] = {0.0f, 0.5f, 1.0f, 1.5f, 2.0f, 3.0f};
  const float want[] = {0.0f, 0.5f, 1.0f, 0.5f, 0.0f, 1.0f};
  for (int32_t i = 0; i < 6; i++) EXPECT_NEAR(anim_triangle_wave(t[i]), want[i], 1e-6f) << t[i];
}

TEST(IntroProps, RopesFollowEachMembersTurnDown) {
  squad_landing(1);
  // Member 0 lines up at 5: a rope from d = -0.3 to d = 1.35.
  EXPECT_FLOAT_EQ(unit_lineup_offset(0), 5.0f);
  // Here d is the timer minus the member's offset. The checks sit just inside and just outside
  // both ends of the window: -0.29 and 1.34 have a rope, -0.31 and 1.4 have none.
  EXPECT_EQ(ropes_at(5.0f + 1.4f), 0);
  EXPECT_EQ(ropes_at(5.0f - 0.29f), 1);
  EXPECT_EQ(ropes_at(5.0f + 1.34f), 1);
  EXPECT_EQ(ropes_at(5.0f - 0.31f), 0);
  battle_units[0].alive = 0;
  EXPECT_EQ(ropes_at(5.0f), 0);
  // Over the duel arena seven engine jets burn as well; without the flight nothing is drawn.
  battle_units[0].alive = 1;
  battle_score_mode = 1;
  // One rope and seven jets make 8. The glow must be 0 again afterwards, or later models would be
  // drawn with it.
  EXPECT_EQ(ropes_at(5.0f), 8);
  EXPECT_EQ(mdl_glow, 0.0f);
  battle_intro_ship = 0;
  EXPECT_EQ(ropes_at(5.0f), 0);
}

TEST(IntroProps, TheExtractionCraftWaitsBeyondAnEdge) {
  // The two modes put the craft beyond opposite ends of the same axis: pose[2] is -3.9 in mode 1
  // and 31.6 in mode 2.
  battle_craft_mode = 1;
  scene_craft_pose();
  EXPECT_FLOAT_EQ(cam_craft_pose[2], -3.9f);
  EXPECT_FLOAT_EQ(cam_craft_pose[3], 3.1415927f);
  EXPECT_FLOAT_EQ(cam_craft_pose[5], 0.07f);
  battle_craft_mode = 2;
  scene_craft_pose();
  EXPECT_FLOAT_EQ(cam_craft_pose[2], 31.6f);
  EXPECT_FLOAT_EQ(cam_craft_pose[0], 0.15f);
  EXPECT_FLOAT_EQ(cam_craft_pose[1], 12.5f);
  EXPECT_FLOAT_EQ(cam_craft_pose[6], 1.0f);
}

TEST(IntroProps, ThreeMomentsOfALandingInARealContext) {
  XDisplay display;
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(scene_test_gl_start(display, "landing"), "");
  std::memset(&battle_grid, 0, sizeof battle_grid);
  const float moments[3] = {4.8f, 5.6f, 6.6f};
  for (int32_t m = 0; m < 3; m++) {
    squad_landing(4);
    // This has to follow squad_landing, which sets the mode back to 0.
    battle_score_mode = 1;
    game_time = moments[m];
    battle_intro_timer = 0.0f;  // the ordinary battle camera, not the intro's film
    battle_intro_ship = 0;
    scene_test_concrete(12.5f, 5.0f, 17.0f);
    // The flight was off only while the scene was set up; without it scene_intro_props would draw
    // nothing.
    battle_intro_ship = 1;
    const float body[3] = {0.3f, 0.32f, 0.35f};
    for (int32_t i = 0; i < 4; i++) {
      mdl_box_at(battle_units[i].pos_x, 0.9f, battle_units[i].pos_z, 0.2f, 0.9f, 0.2f, 0.1f, body, 3);
    }
    battle_intro_timer = moments[m];
    // The props join the boxes already in the frame. Calling ropes_at here would start a new frame
    // and lose them.
    scene_intro_props();
    char name[48];
    std::snprintf(name, sizeof name, "scene_landing_%d.png", m);
    scene_test_render(name);
  }
}

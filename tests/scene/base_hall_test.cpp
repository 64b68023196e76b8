// The base hall: instance counts of the bare offline hall and what each upgrade level adds,
// the bounds of the hall and yard, the building tiers and the construction frame.
#include <gtest/gtest.h>

#include "render/camera.h"
#include "scene/ship_model.h"

#include <cstring>

#include "anim_units.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/update.h"
#include "render/model_kit.h"
#include "scene/base_scene.h"
#include "squad/squad.h"

namespace {

void bare_base() {
  game_state = BASE;  // figures in the base are always drawn in full detail
  wmode = 0;
  std::memset(base_upgrade_levels, 0, sizeof base_upgrade_levels);
  squad_stash_len = 0;
  squad_current_member = -1;
  base_hover_member = -1;
  battle_unit_count = 0;
  game_time = 2.5f;
}

int32_t hall_count() {
  mdl_begin_frame();
  draw_base_hall();
  return mdl_instance_count;
}

// The instances of crew member i's figure (the hall draws member 0 walking, member 1 at the bench
// and member 2 at the turntable; their looks differ by their name slots).
int32_t crew_figure(int32_t i) {
  mdl_begin_frame();
  base_crew_walker(i, 14.75f, 8.1f, 3.14159265f, 0.0f);
  return mdl_instance_count;
}

// The instances of the docked airship as the hall poses it.
int32_t docked_ship() {
  mdl_begin_frame();
  float t = game_time;
  cam_craft_pose[SHIP_POSE_Y] = 0.12f + 0.05f * math_sin(0.7f * t);
  cam_craft_pose[SHIP_POSE_X] = 11.0f, cam_craft_pose[SHIP_POSE_Z] = 3.4f, cam_craft_pose[SHIP_POSE_YAW] = 1.6907964f;
  cam_craft_pose[SHIP_POSE_PITCH] = 0.006f * math_sin(0.5f * t);
  cam_craft_pose[SHIP_POSE_ROLL] = 0.012f * math_sin(0.6f * t);
  cam_craft_pose[SHIP_POSE_RAMP] = 1.0f;
  ship_draw_model();
  return mdl_instance_count;
}

}  // namespace

TEST(BaseHall, BareOfflineHallCountAndBounds) {
  bare_base();
  int32_t figure = crew_figure(0);
  ASSERT_GT(figure, 20);
  int32_t ship = docked_ship();
  ASSERT_GT(ship, 60);
  int32_t n = hall_count();
  // 60 the control corner (no bunks), 34 the store (no machines, no pods), 15 tower and mast,
  // the docked airship and the one crew member walking the hall.
  EXPECT_EQ(n, 453 + figure + ship);
  float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
  for (int32_t i = 0; i < n; i++) {
    const float p[3] = {mdl_instances[i].r0[3], mdl_instances[i].r1[3], mdl_instances[i].r2[3]};
    for (int32_t a = 0; a < 3; a++) {
      lo[a] = p[a] < lo[a] ? p[a] : lo[a];
      hi[a] = p[a] > hi[a] ? p[a] : hi[a];
    }
  }
  // The yard's rock ridge reaches x -14..37 and z -24..-30.4; the hall itself ends at z 12.6.
  EXPECT_NEAR(lo[0], -14.0f, 0.01f);
  EXPECT_NEAR(hi[0], 37.0f, 0.01f);
  EXPECT_GE(lo[1], -0.01f);
  EXPECT_LE(hi[1], 7.4f);
  EXPECT_NEAR(lo[2], -24.0f - 1.6f * 4.0f, 0.01f);
  EXPECT_LE(hi[2], 15.0f);
}

TEST(BaseHall, EachUpgradeLevelAddsItsFurniture) {
  bare_base();
  int32_t bare = hall_count();
  int32_t f1 = crew_figure(1), f2 = crew_figure(2);
  // The workshop (u2) and the laboratory (u4) each bring a crew member to work there.
  struct Case {
    int32_t upgrade, level, added;
  } cases[] = {{0, 1, 10 - 60},     {0, 3, 30 - 60},     {2, 1, 9 - 34 + f2}, {2, 2, 11 - 34 + f2},
               {3, 1, 11 - 34},     {3, 3, 33 - 34},     {4, 1, 6 + f1},      {4, 3, 8 + f1}};
  for (const Case& c : cases) {
    bare_base();
    base_upgrade_levels[c.upgrade] = c.level;
    game_time = 1.6f;  // the laboratory arm's tip is dark (sin 3.36 < 0.1)
    EXPECT_EQ(hall_count() - bare, c.added) << "upgrade " << c.upgrade << " level " << c.level;
  }
}

TEST(BaseHall, RackShowsTheStashThenPlaceholderItems) {
  bare_base();
  int32_t bare = hall_count();
  base_upgrade_levels[1] = 1;
  int32_t rack = hall_count();
  EXPECT_GT(rack, bare + 5) << "the rack, its shelf box and items 0 and 3";
  squad_stash_len = 10;
  for (int32_t i = 0; i < 10; i++) squad_stash[i] = 1;
  EXPECT_GT(hall_count(), rack) << "eight items at most";
}

TEST(BaseHall, RingsOnlyUnderValidMembers) {
  bare_base();
  int32_t bare = hall_count();
  anim_test::place_unit(0, 1, 10.0f, 8.0f);
  anim_test::place_unit(1, 1, 12.0f, 8.0f);
  squad_current_member = 0;
  EXPECT_EQ(hall_count(), bare + 8);
  base_hover_member = 1;
  EXPECT_EQ(hall_count(), bare + 16);
  base_hover_member = 0;
  EXPECT_EQ(hall_count(), bare + 8) << "the hovered member is the selected one";
  squad_current_member = 5;
  base_hover_member = -1;
  EXPECT_EQ(hall_count(), bare) << "an index past the unit count draws no ring";
}

TEST(BaseHall, WorldHallStandsOnTheDeck) {
  bare_base();
  int32_t offline = hall_count();
  wmode = 1;
  int32_t world = hall_count();
  EXPECT_NE(world, offline);
  wmode = 0;
}

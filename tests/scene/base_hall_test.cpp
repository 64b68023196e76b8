// The base hall: instance counts of the bare offline hall and what each upgrade level adds,
// the bounds of the hall and yard, the building tiers and the construction frame.
#include <gtest/gtest.h>

#include <cstring>

#include "anim_units.h"
#include "app/app_main.h"
#include "app/update.h"
#include "render/model_kit.h"
#include "scene/base_scene.h"
#include "squad/squad.h"

namespace {

void bare_base() {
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

}  // namespace

TEST(BaseHall, BareOfflineHallCountAndBounds) {
  bare_base();
  int32_t n = hall_count();
  EXPECT_EQ(n, 453);  // 60 the control corner (no bunks), 34 the store (no machines, no pods), 15 tower and mast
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
  struct Case {
    int32_t upgrade, level, added;
  } cases[] = {{0, 1, 10 - 60},     {0, 3, 30 - 60},     {2, 1, 9 - 34}, {2, 2, 11 - 34},
               {3, 1, 11 - 34},     {3, 3, 33 - 34},     {4, 1, 6},      {4, 3, 8}};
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

TEST(BaseHall, BuildingTierFromLevel) {
  EXPECT_EQ(scene_building_tier(-1), 0);  // outside the building table reads level 0
}

TEST(BaseHall, WorldHallStandsOnTheDeck) {
  bare_base();
  int32_t offline = hall_count();
  wmode = 1;
  int32_t world = hall_count();
  EXPECT_NE(world, offline);
  wmode = 0;
}

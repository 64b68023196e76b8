// The base buildings 12..20 in the airship world: the tier from the level, the parts each tier
// adds (counts worked out from the written modules), where each module stands, the values that
// grow with the tier, and the construction frame.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "app/app_main.h"
#include "app/update.h"
#include "render/model_kit.h"
#include "scene/base_scene.h"
#include "scene/soldier.h"
#include "squad/squad.h"
#include "world/world.h"

namespace {

void no_buildings() {
  wmode = 1;
  for (int32_t b = 12; b < 24; b++) world_set_module_level(b, 0);
  *world_upgrade_slot(2) = 0;
  game_time = 1.5f;  // the workbench's welding sparks are off (sin 4.05 < 0)
}

int32_t buildings_count() {
  mdl_begin_frame();
  mdl_identity();
  draw_base_buildings();
  return mdl_instance_count;
}

int32_t item_27_count() {
  mdl_begin_frame();
  mdl_identity();
  draw_item(27, 0.0f);
  return mdl_instance_count;
}

const float kSpots[9][2] = {{17.2f, 12.6f}, {6.9f, 9.9f},  {7.0f, 12.9f},  {17.0f, 1.8f}, {15.2f, 10.9f},
                            {18.6f, -7.5f}, {3.8f, -5.5f}, {13.6f, -17.0f}, {13.9f, 4.3f}};

}  // namespace

TEST(BaseModules, TierFromLevel) {
  no_buildings();
  const int32_t cases[][2] = {{0, 0}, {1, 1}, {3, 1}, {4, 2}, {6, 2}, {7, 3}, {9, 3}, {10, 4}, {12, 4}};
  for (const auto& c : cases) {
    world_set_module_level(15, c[0]);
    EXPECT_EQ(scene_building_tier(15), c[1]) << "level " << c[0];
  }
  EXPECT_EQ(scene_building_tier(-1), 0);  // outside the building table reads level 0
}

TEST(BaseModules, EachTierAddsItsParts) {
  no_buildings();
  EXPECT_EQ(buildings_count(), 0) << "every building at level 0 draws nothing";
  int32_t hologram = item_27_count();
  const int32_t levels[4] = {1, 4, 7, 10};
  // Instances per tier 1..4 of each module.
  const int32_t counts[9][4] = {
      {11, 27, 48, 60},                   // 12: racks, shelves and the crates present by (i + k + l) mod 4
      {6, 10, 18, 19},                    // 13: bench; cabinet and lamp; pegboard; plate (+ the item)
      {6, 16, 21, 24},                    // 14: mat, gallows, bag; targets; barbell
      {5, 6, 7, 9},                       // 15: slab, body, T rings, pipe, gauge; antenna
      {10, 12, 14, 16},                   // 16: body, top, hub, five blades, two per battery cell
      {21, 21, 24, 24},                   // 17: slab and 20 lights; console
      {5, 6, 9, 9},                       // 18: base, drum, head, min(4, T + 1) barrels; sensor
      {6, 7, 8, 9},                       // 19: four legs, T dishes, beacon
      {5, 10, 15, 20},                    // 20: five parts per pedestal
  };
  for (int32_t b = 12; b <= 20; b++) {
    for (int32_t k = 0; k < 4; k++) {
      no_buildings();
      world_set_module_level(b, levels[k]);
      int32_t expected = counts[b - 12][k] + (b == 13 && k == 3 ? hologram : 0);
      int32_t n = buildings_count();
      // From tier 2 an airship hovers over the landing pad, drawn after the slab and its lights.
      int32_t ship = b == 17 && k >= 1 ? n - expected : 0;
      if (b == 17 && k >= 1) EXPECT_GT(ship, 60) << "tier " << k + 1;
      else EXPECT_EQ(n, expected) << "building " << b << " tier " << k + 1;
      // Every part stands near the building's own spot and above the ground.
      for (int32_t i = 0; i < n; i++) {
        if (i >= 21 && i < 21 + ship) continue;
        const Instance& in = mdl_instances[i];
        float dx = in.r0[3] - kSpots[b - 12][0], dz = in.r2[3] - kSpots[b - 12][1];
        EXPECT_LT(std::sqrt(dx * dx + dz * dz), 3.0f) << "building " << b << " part " << i;
        EXPECT_GE(in.r1[3], 0.0f) << "building " << b << " part " << i;
        EXPECT_LT(in.r1[3], 9.5f) << "building " << b << " part " << i;
      }
    }
  }
  no_buildings();
  wmode = 0;
  world_set_module_level(12, 10);
  EXPECT_EQ(buildings_count(), 0) << "offline there are no building modules";
}

TEST(BaseModules, ValuesGrowingWithTheTier) {
  for (int32_t tier = 1; tier <= 4; tier++) {
    const int32_t levels[4] = {1, 4, 7, 10};
    // The silo: body half height 0.55 + 0.28 T, red up to tier 2 and light steel above.
    no_buildings();
    world_set_module_level(15, levels[tier - 1]);
    ASSERT_GT(buildings_count(), 1);
    const Instance& body = mdl_instances[1];
    EXPECT_NEAR(body.ih[1], 0.55f + 0.28f * tier, 1e-5f);
    EXPECT_NEAR(body.r1[3], 0.15f + 0.55f + 0.28f * tier, 1e-5f);
    EXPECT_NEAR(body.ic[0], tier > 2 ? 0.42f : 0.4f, 1e-6f);
    // The gauge's half height at s = sin(0.75).
    const Instance& gauge = mdl_instances[3 + tier];
    float s = std::sin(0.75f);
    EXPECT_NEAR(gauge.ih[1], 0.1825f + 0.0825f * s + 0.042f * tier * (1.0f + s), 1e-4f);
    // The landing pad: 3 T lights of the ring are bright.
    no_buildings();
    world_set_module_level(17, levels[tier - 1]);
    buildings_count();
    int32_t bright = 0;
    for (int32_t i = 1; i <= 20; i++) bright += mdl_instances[i].ie[0] == 4.0f;
    EXPECT_EQ(bright, 3 * tier);
  }
}

TEST(BaseModules, ConstructionFrameOnlyForTheModules) {
  no_buildings();
  const int32_t cases[][2] = {{0, 0}, {6, 0}, {12, 0}, {13, 6}, {17, 6}, {21, 6}, {22, 0}};
  for (const auto& c : cases) {
    *world_upgrade_slot(2) = c[0];
    EXPECT_EQ(buildings_count(), c[1]) << "slot 2 holds " << c[0];
  }
  // The frame of the landing pad (building 17) stands at its spot with half size 2.
  *world_upgrade_slot(2) = 18;
  ASSERT_EQ(buildings_count(), 6);
  EXPECT_NEAR(mdl_instances[0].r0[3], 18.6f - 2.0f, 1e-5f);
  EXPECT_NEAR(mdl_instances[0].r2[3], -7.5f - 2.0f, 1e-5f);
  EXPECT_NEAR(mdl_instances[4].ih[0], 2.0f, 1e-5f);
  *world_upgrade_slot(2) = 0;
}

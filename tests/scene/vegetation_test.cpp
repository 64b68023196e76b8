// The relief mesh's counts and normals, the tree models and their placement by state, and the
// world's vegetation lists: prototypes within the uniform array, markers that reproduce the
// plant at their cell, the list capacity, and the instanced drawing in a real context.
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
#include "data/rules.h"
#include "render/camera.h"
#include "render/frame.h"
#include "render/gfx.h"
#include "render/model_kit.h"
#include "scene/map.h"
#include "scene/scene.h"
#include "scene/vegetation.h"
#include "scene_pictures.h"

TEST(ReliefMesh, MeshCountsAndAFlatMapPointsUp) {
  std::memset(bmap_corner_height, 0, sizeof bmap_corner_height);
  data_rules[1097] = 60;
  bmap_relief_mesh_fill();
  EXPECT_EQ(SCENE_RELIEF_VERTICES, 1458);
  EXPECT_EQ(SCENE_RELIEF_INDICES, 4680);
  for (int32_t v = 0; v < SCENE_RELIEF_VERTICES; v++) {
    const float* p = &scene_relief_vertices[v * 6];
    ASSERT_FLOAT_EQ(p[1], 1.0f) << v;
    ASSERT_FLOAT_EQ(p[0], 0.0f) << v;
    // The skirt hangs 0.6 below the surface.
    ASSERT_NEAR(p[4] * 1000.0f, v < 729 ? 0.0f : -0.6f, 1e-4f) << v;
  }
  // Every index points into the two layers; the first cell's triangles are (0, 28, 1), (0, 27, 28).
  for (uint16_t i : scene_relief_indices) ASSERT_LT(i, SCENE_RELIEF_VERTICES);
  const uint16_t first[6] = {0, 28, 1, 0, 27, 28};
  for (int32_t k = 0; k < 6; k++) EXPECT_EQ(scene_relief_indices[k], first[k]);
  // The skirt's first pair joins corner 0 to corner 1 and hangs them.
  const uint16_t skirt[6] = {0, 1, 730, 0, 730, 729};
  for (int32_t k = 0; k < 6; k++) EXPECT_EQ(scene_relief_indices[26 * 26 * 6 + k], skirt[k]);
  // A slope along x leans the normal toward -x; heights scale by the relief unit.
  for (int32_t y = 0; y < 27; y++) {
    for (int32_t x = 0; x < 27; x++) bmap_corner_height[y * 27 + x] = (float)x;
  }
  bmap_relief_mesh_fill();
  const float* mid = &scene_relief_vertices[(13 * 27 + 13) * 6];
  EXPECT_LT(mid[0], 0.0f);
  EXPECT_NEAR(mid[4] * 1000.0f, 13.0f * 0.6f, 1e-3f);
  EXPECT_FLOAT_EQ(bmap_corner_height_at(40, -3), bmap_corner_height_at(26, 0));
}

TEST(ReliefMesh, RampOffsetsAndTheLevelHeight) {
  data_rules[1191] = 120;
  game_state = PLAY;
  std::memset(&battle_grid, 0, sizeof battle_grid);
  std::memset(bmap_regions, 0, sizeof bmap_regions);
  bmap_elev_count = 1;
  bmap_regions[1] = LevelRegion{5, 5, 7, 7, 4, 6, 5, 6, -1, 0, 0, 11};
  battle_grid.ramp[6 * 26 + 4] = 1;
  battle_grid.level[6 * 26 + 6] = 1;
  EXPECT_FLOAT_EQ(bmap_level_height(), 1.2f);
  EXPECT_FLOAT_EQ(scene_ground_offset(6.5f, 6.5f), 1.2f);
  // The ramp climbs toward the platform on its +x side.
  EXPECT_NEAR(scene_ground_offset(4.999f, 6.5f), 1.2f, 0.01f);
  EXPECT_NEAR(scene_ground_offset(4.0f, 6.5f), 0.0f, 1e-5f);
  game_state = FAC;
  EXPECT_FLOAT_EQ(scene_ground_offset(6.5f, 6.5f), 0.0f);
}

TEST(Vegetation, PlantsComeFromTheCellHash) {
  game_state = PLAY;
  battle_bio = 3;
  scene_reveal_count = 0;
  scene_plant_low_detail = 0;
  auto emit = [](int32_t x, int32_t z, int32_t kind) {
    mdl_begin_frame();
    draw_plant(x, z, kind);
    return std::vector<Instance>(mdl_instances, mdl_instances + mdl_instance_count);
  };
  game_time = 1.0f;
  std::vector<Instance> a = emit(4, 9, 0), b = emit(4, 9, 0), c = emit(5, 9, 0);
  ASSERT_EQ(a.size(), b.size());
  EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(Instance)), 0);
  EXPECT_NE(std::memcmp(a.data(), c.data(), a.size() * sizeof(Instance)), 0);
  // Kind 0: the trunk, 16 branches and 16 clusters of two leaves and a crossed top; 12
  // clusters with the low-detail flag.
  EXPECT_EQ(a.size(), 1u + 16u + 32u + 2u);
  scene_plant_low_detail = 1;
  EXPECT_EQ(emit(4, 9, 0).size(), 1u + 12u + 24u + 2u);
  scene_plant_low_detail = 0;
  EXPECT_EQ(emit(4, 9, 4).size(), 4u);  // the bare tree: a trunk and three branches
}

TEST(Vegetation, PrototypesFitAndMarkersReproduceThePlant) {
  game_state = WORLD;
  game_time = 0.0f;
  mdl_begin_frame();
  scene_vegetation_begin();
  EXPECT_EQ(mdl_instance_count, 0);
  for (int32_t k = 0; k < SCENE_VEG_KINDS; k++) {
    const VegPrototype& p = scene_veg_prototypes[k];
    EXPECT_GT(p.count[0], 0) << k;
    EXPECT_LE(p.count[0], SCENE_VEG_PARTS) << k;
    EXPECT_LE(p.count[1], SCENE_VEG_PARTS) << k;
    for (int32_t i = 0; i < p.count[1]; i++) EXPECT_EQ(p.parts[1][i].ic[3], 23.0f);
  }
  EXPECT_EQ(scene_veg_prototypes[0].count[1], 34);
  EXPECT_EQ(scene_veg_prototypes[4].count[1], 0);
  // At the reference cell the marker is unturned and unscaled.
  mdl_identity();
  scene_tree_marker(17, 23, 2);
  const Instance& m = mdl_instances[0];
  EXPECT_NEAR(m.r0[0], 1.0f, 1e-5f);
  EXPECT_NEAR(m.r2[2], 1.0f, 1e-5f);
  EXPECT_EQ(m.ic[3], 27.0f);
  // Elsewhere: marker x prototype part = the part the plant model draws there.
  mdl_begin_frame();
  scene_tree_marker(4, 11, 1);
  Instance marker = mdl_instances[0];
  mdl_begin_frame();
  draw_plant(4, 11, 1);
  const Instance& part = scene_veg_prototypes[1].parts[0][0];
  const Instance& real = mdl_instances[0];
  // The trunk's translation column through the marker's matrix.
  float tx = marker.r0[0] * part.r0[3] + marker.r0[1] * part.r1[3] + marker.r0[2] * part.r2[3] + marker.r0[3];
  float tz = marker.r2[0] * part.r0[3] + marker.r2[1] * part.r1[3] + marker.r2[2] * part.r2[3] + marker.r2[3];
  EXPECT_NEAR(tx, real.r0[3], 1e-4f);
  EXPECT_NEAR(tz, real.r2[3], 1e-4f);
}

TEST(Vegetation, TheCopyListsHoldAtMost4096Markers) {
  game_state = WORLD;
  mdl_begin_frame();
  scene_vegetation_begin();
  const float grey[3] = {0.3f, 0.3f, 0.3f};
  mdl_box_at(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, grey, 2);
  int32_t placed = 0;
  for (int32_t i = 0; i < 4097; i++) {
    if (mdl_instance_count >= MDL_MAX_INSTANCES) {
      int32_t split = 0;
      scene_vegetation_collect(&split);
    }
    mdl_identity();
    mdl_translate((float)(i % 60), 0.0f, (float)(i / 60));
    scene_tree_marker(i % 26, i / 26, i % 5);
    placed++;
  }
  int32_t split = mdl_instance_count;
  scene_vegetation_collect(&split);
  EXPECT_EQ(scene_veg.total, 4096);
  EXPECT_EQ(scene_veg.dropped, 1);
  EXPECT_EQ(mdl_instance_count, 1);  // only the box stays in the stream
  EXPECT_EQ(split, 1);
  int32_t sum = 0;
  for (int32_t k = 0; k < SCENE_VEG_KINDS; k++) sum += scene_veg.count[k];
  EXPECT_EQ(sum, 4096);
}

TEST(Vegetation, TreePlacementByState) {
  // The base's fir: tiers for the height factor.
  EXPECT_EQ(scene_fir_tier_count(1.0f), 3);
  EXPECT_EQ(scene_fir_tier_count(1.5f), 5);
  game_state = BASE;
  scene_tree_height = 1.5f;
  mdl_begin_frame();
  scene_tree(2.0f, 1.0f);
  EXPECT_EQ(mdl_instance_count, 1 + 5);
  // The last tier of five is scaled by 0.3.
  const Instance& last = mdl_instances[5];
  float len = std::sqrt(last.r0[0] * last.r0[0] + last.r1[0] * last.r1[0] + last.r2[0] * last.r2[0]);
  EXPECT_NEAR(len, 0.3f, 1e-3f);
  scene_tree_height = 1.0f;
  // In the battle the plants placed here ignore the frame's reveal points.
  game_state = PLAY;
  scene_reveal_count = 1;
  scene_reveal[0] = vec3_make(0.0f, 0.06f, 3.0f);
  cam_eye = vec3_make(0.0f, 20.0f, -10.0f);
  mdl_begin_frame();
  scene_tree(0.0f, 1.0f);
  for (int32_t i = 0; i < mdl_instance_count; i++) EXPECT_EQ(mdl_instances[i].ie[2], 1.0f);
  EXPECT_EQ(scene_reveal_count, 1);
  EXPECT_EQ(scene_plant_low_detail, 0);
}

TEST(Vegetation, InstancedTreesInARealContext) {
  XDisplay display;
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(scene_test_gl_start(display, "vegetation"), "");
  // A grove of instanced trees in WORLD, looked at from above the side.
  game_state = WORLD;
  battle_bio = 1;
  cam_world_pitch = 0.6f;
  cam_update();
  Vec3 centre = vec3_add(cam_eye, vec3_scale(cam_forward, 25.0f));
  mdl_begin_frame();
  scene_vegetation_begin();
  const float ground[3] = {0.2f, 0.35f, 0.15f};
  mdl_box_at(centre.x, centre.y - 0.1f, centre.z, 30.0f, 0.1f, 30.0f, 0.0f, ground, 2);
  for (int32_t i = 0; i < 60; i++) {
    mdl_identity();
    mdl_translate(centre.x - 12.0f + 3.0f * (float)(i % 9), centre.y, centre.z - 9.0f + 3.0f * (float)(i / 9));
    scene_tree(0.37f * (float)i + 0.1f, 2.0f);
  }
  int32_t split = mdl_instance_count;
  scene_vegetation_collect(&split);
  ASSERT_GT(scene_veg.total, 0);
  mdl_mark_world_shadow_begin = 0;
  mdl_mark_world_shadow_end = mdl_instance_count;
  scene_test_render("scene_world_trees.png");
  // The trees' copies count in the frame's statistics of both passes: the same frame without
  // the copy lists draws fewer indices in each.
  int64_t with_trees[2] = {gfx_pass_indices[0], gfx_pass_indices[1]};
  int32_t total = scene_veg.total;
  scene_veg.total = 0;
  scene_test_render("scene_world_trees_bare.png");
  scene_veg.total = total;
  EXPECT_GT(with_trees[0], gfx_pass_indices[0]);
  EXPECT_GT(with_trees[1], gfx_pass_indices[1]);
  EXPECT_GT(gfx_pass_indices[1], 0);
}

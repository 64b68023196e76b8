// Every map kind of the generator drawn: no object code of a generated map is unknown to the
// models, and in a real context each of the 21 kinds is rendered from the battle camera through
// the frame's passes and saved as scene_map_kind_NN.png under the build folder to look at.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include "../battle/mapgen_support.h"
#include "app/app_main.h"
#include "app/settings.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "render/camera.h"
#include "render/frame.h"
#include "render/gfx.h"
#include "render/model_kit.h"
#include "scene/map.h"
#include "scene/vegetation.h"
#include "scene_pictures.h"

namespace {

// The codes each map kind puts on the map over a few seeds, and the number of structure boxes.
struct MapDraw {
  int32_t instances = 0;
  int32_t structures = 0;
};

MapDraw draw_map() {
  mdl_begin_frame();
  const float ground[3] = {0.45f, 0.42f, 0.36f};
  if (bmap_relief_on) {
    // The relief mesh covers the map; four slabs frame it as the scene builder does.
    const float frame[3] = {0.25f, 0.245f, 0.235f};
    mdl_box_at(-23.5f, -0.5f, 13.0f, 23.5f, 0.5f, 60.0f, 0.0f, frame, 1);
    mdl_box_at(49.5f, -0.5f, 13.0f, 23.5f, 0.5f, 60.0f, 0.0f, frame, 1);
    mdl_box_at(13.0f, -0.5f, -23.5f, 13.0f, 0.5f, 23.5f, 0.0f, frame, 1);
    mdl_box_at(13.0f, -0.5f, 49.5f, 13.0f, 0.5f, 23.5f, 0.0f, frame, 1);
  } else {
    // The ground: one slab lying under the map; instance 0 casts no shadow.
    mdl_box_at(13.0f, -0.1f, 13.0f, 13.0f, 0.1f, 13.0f, 0.0f, ground, 1);
  }
  scene_plant_low_detail = 1;
  for (int32_t y = 0; y < BATTLE_GRID; y++) {
    for (int32_t x = 0; x < BATTLE_GRID; x++) scene_cell_draw(x, y);
  }
  scene_plant_low_detail = 0;
  int32_t before = mdl_instance_count;
  scene_structures_draw();
  MapDraw d;
  d.structures = mdl_instance_count - before;
  d.instances = mdl_instance_count;
  return d;
}

void generate(int32_t bio, uint32_t seed, int32_t site_kind = -1) {
  ASSERT_TRUE(mapgen_load_content_rules());
  mapgen_setup(bio, seed, site_kind);
  mapgen_generate();
  for (int32_t c = 0; c < BATTLE_CELLS; c++) {
    battle_fog[c] = 1.0f;
    battle_seen[c] = 1;
  }
}

// A picture that is no blank spreads its pixels over a range of brightness.
int32_t brightness_spread(const std::vector<uint8_t>& rgb) {
  int32_t lo = 255, hi = 0;
  for (size_t i = 0; i < rgb.size(); i += 3 * 97) {
    int32_t l = (rgb[i] + rgb[i + 1] + rgb[i + 2]) / 3;
    lo = l < lo ? l : lo;
    hi = l > hi ? l : hi;
  }
  return hi - lo;
}

}  // namespace

// Every code a generated map holds has a model (or is one that draws nothing by design): the
// unknown-code log stays silent over all kinds and several maps of each.
TEST(MapPictures, EveryMapKindDrawsWithoutAnUnknownCode) {
  std::set<int32_t> codes;
  for (int32_t bio = 0; bio < 21; bio++) {
    for (uint32_t seed = 1; seed <= 6; seed++) {
      // The site interiors (plant, depot, farm) hold the letter props.
      const int32_t sites[3] = {1, 6, 7};
      generate(bio, 0x1234567u * seed + 99u, seed <= 3 ? sites[seed - 1] : -1);
      for (int32_t c = 0; c < BATTLE_CELLS; c++) codes.insert(battle_grid.object[c]);
      int32_t unknown = scene_unknown_code_count;
      MapDraw d = draw_map();
      EXPECT_EQ(scene_unknown_code_count, unknown) << "map kind " << bio << " seed " << seed;
      EXPECT_LT(d.instances, MDL_MAX_INSTANCES) << "map kind " << bio;
    }
  }
  // The letter props were among them (the site interiors).
  EXPECT_TRUE(codes.count('Q') || codes.count('D') || codes.count('F')) << "no letter prop on any map";
}

TEST(MapPictures, TwentyOneMapKindsFromTheBattleCamera) {
  // The whole map at 640 x 360: every kind's ground, walls and props in view beside the battle's
  // panels, in a fraction of the software renderer's time of 1280 x 720.
  XDisplay display(true, "640x360x24");
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(scene_test_gl_start(display, "map kinds"), "");
  // The 21 map kinds, then the three site interiors with their letter props.
  for (int32_t pic = 0; pic < 24; pic++) {
    int32_t bio = pic < 21 ? pic : 7 + 3 * (pic - 21);
    const int32_t sites[3] = {1, 6, 7};
    generate(bio, 0x51ED270Bu + 7u * (uint32_t)pic, pic < 21 ? -1 : sites[pic - 21]);
    gfx_battle_map_changed = 1;
    cam_focus_eased_x = cam_focus_x = 13.0f;
    cam_focus_eased_z = cam_focus_z = 13.0f;
    cam_yaw = cam_yaw_target = 0.6f;
    cam_dist = cam_dist_target = 28.0f;
    battle_intro_timer = 0.0f;
    cam_update();
    MapDraw d = draw_map();
    char name[64];
    if (pic < 21) std::snprintf(name, sizeof name, "scene_map_kind_%02d.png", bio);
    else std::snprintf(name, sizeof name, "scene_map_site_%d.png", sites[pic - 21]);
    EXPECT_GT(brightness_spread(scene_test_render(name)), 40) << name;
    EXPECT_GT(d.instances, 1) << name;
  }
}

// Two cages close up: the plain crew figure when the battle has no mission, and the mission's
// person (kind 2 here) in the world.
TEST(MapPictures, CaptivesInTheirCages) {
  XDisplay display;
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(scene_test_gl_start(display, "cages"), "");
  generate(3, 0x2468ACEu);
  std::memset(&battle_grid, 0, sizeof battle_grid);
  std::memset(bmap_wall_height, 0, sizeof bmap_wall_height);
  bmap_relief_on = 0;
  bmap_set_cell(12, 12, 1, 6);
  bmap_set_cell(14, 12, 1, 6);
  gfx_battle_map_changed = 1;
  cam_focus_eased_x = cam_focus_x = 14.0f;
  cam_focus_eased_z = cam_focus_z = 12.5f;
  cam_yaw = cam_yaw_target = 3.4f;
  cam_dist = cam_dist_target = 7.0f;
  battle_intro_timer = 0.0f;
  cam_update();
  mdl_begin_frame();
  const float ground[3] = {0.45f, 0.42f, 0.36f};
  mdl_box_at(13.0f, -0.1f, 13.0f, 13.0f, 0.1f, 13.0f, 0.0f, ground, 1);
  wmode = 0;
  battle_world_mission = 0;
  scene_cell_draw(12, 12);
  wmode = 1;
  battle_world_mission = 2;
  battle_gear_need = 0;
  scene_cell_draw(14, 12);
  wmode = 0;
  battle_world_mission = 0;
  EXPECT_GT(mdl_instance_count, 1 + 2 * 30);
  EXPECT_GT(brightness_spread(scene_test_render("scene_map_cages.png")), 40);
}

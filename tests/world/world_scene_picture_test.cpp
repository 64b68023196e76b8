// The WORLD scene in a real context, from the game's own WORLD camera: the world around the
// airship at four times of day and in rain, a town with roads and a bridge, a river at a lake, a
// fight site and a building, at 640 x 360 (and 1280 x 720 and 1920 x 1080 by hand). Each frame is
// saved under the build folder to be looked at; the checks catch a blank or unlit frame and a
// scene over its budget.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_main.h"
#include "render/frame.h"
#include "render/gfx.h"
#include "render/model_kit.h"
#include "scene/scene.h"
#include "scene/vegetation.h"
#include "world/scene/world_scene.h"
#include "world/server_lists.h"
#include "world_scene_places.h"
#include "../scene/scene_pictures.h"

namespace {

struct Shot {
  const char* name;
  WorldPlace place;
  int32_t ship_dx, ship_dy;  // the airship's cell from the place
  float phase;
  float weather[4];
};

// Mean brightness of the frame and the share of pixels that differ from the top-left one.
void frame_stats(const std::vector<uint8_t>& rgb, float* mean, float* varied) {
  double sum = 0.0;
  int64_t differ = 0, n = (int64_t)rgb.size() / 3;
  for (int64_t i = 0; i < n; i++) {
    const uint8_t* p = &rgb[(size_t)i * 3];
    sum += p[0] + p[1] + p[2];
    if (p[0] != rgb[0] || p[1] != rgb[1] || p[2] != rgb[2]) differ++;
  }
  *mean = (float)(sum / (3.0 * (double)n));
  *varied = (float)differ / (float)n;
}

std::vector<Shot> shots() {
  world_scene_test_world();
  // The places of seed 1 (found once by searching the 400 x 400 cells around the origin for
  // what stands there); each is checked to still hold it.
  WorldPlace town = {-118, -199, true}, lake = {2, -197, true}, site = {50, -87, true}, building = {70, 20, true};
  EXPECT_TRUE(wgen_cell_flags(town.x, town.y) & WGEN_FLAG_BRIDGE) << "the town's bridge";
  EXPECT_GE(world_scene_test_count(town.x, town.y, 3, [](int32_t a, int32_t b) {
              int32_t t = wgen_cell_terrain(a, b);
              return t >= 14 && t <= 16;
            }),
            10)
      << "the town";
  EXPECT_EQ(wgen_cell_terrain(lake.x, lake.y), 2) << "the lake";
  EXPECT_GE(world_scene_test_count(lake.x, lake.y, 3, [](int32_t a, int32_t b) {
              return (wgen_cell_flags(a, b) & WGEN_FLAG_RIVER) != 0;
            }),
            2)
      << "the river into the lake";
  EXPECT_TRUE(world_cell_class(site.x, site.y) == CELL_SITE_GROUND && world_site_exists(site.x, site.y)) << "the site";
  EXPECT_EQ(world_cell_class(building.x, building.y), CELL_BUILDING) << "the building";
  WorldPlace home = {3, 3, true};
  const float clear[4] = {1, 0, 0, 0};
  const float rain[4] = {0, 0, 1, 0};
  auto shot = [](const char* name, WorldPlace p, int32_t sdx, int32_t sdy, float phase, const float w[4]) {
    return Shot{name, p, sdx, sdy, phase, {w[0], w[1], w[2], w[3]}};
  };
  return {
      shot("dawn", home, 0, 0, 0.32f, clear),       shot("noon", home, 0, 0, 0.5f, clear),
      shot("dusk", home, 0, 0, 0.7f, clear),        shot("night", home, 0, 0, 0.0f, clear),
      shot("rain", home, 0, 0, 0.45f, rain),        shot("town_bridge", town, -2, 2, 0.45f, clear),
      shot("river_lake", lake, -2, 2, 0.45f, clear), shot("site", site, -2, 2, 0.45f, clear),
      shot("building", building, -2, 2, 0.45f, clear),
  };
}

void render_shots(const char* size, bool places) {
  XDisplay display(true, size);
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(scene_test_gl_start(display, "world scene"), "");
  std::vector<Shot> list = shots();
  for (const Shot& s : list) {
    // The times of day and the rain are taken at home; the places in a run of their own.
    if ((s.ship_dx != 0 || s.ship_dy != 0) != places) continue;
    ASSERT_TRUE(s.place.found) << s.name;
    world_explore_clear();  // the generated world stays cached from shot to shot
    // Around the airship's home the revealed disc ends within the view, to show the fog's edge.
    int32_t reveal = s.ship_dx == 0 && s.ship_dy == 0 ? 40 : 90;
    world_scene_test_place(s.place.x + s.ship_dx, s.place.y + s.ship_dy, s.place.x, s.place.y, reveal);
    world_scene_test_sky(s.phase, s.weather);
    // Each shot starts the frame history afresh, as after any jump of the camera: the times of
    // day are taken from the same spot, and a history kept from shot to shot would blend the
    // last shot's light into this one. So one frame shows the scene as it is.
    gfx_reset_frames = 2;
    game_time = 100.0f;
    gfx_frame();
    gfx_gl11.Finish();
    EXPECT_LE(mdl_instance_count, MDL_MAX_INSTANCES - 500) << s.name;
    std::vector<uint8_t> rgb = test_read_screen_rgb();
    std::string name = std::string("world_scene_") + s.name + "_" + std::to_string(screen_w) + ".png";
    test_save_png(name, screen_w, screen_h, 3, rgb.data(), false);
    float mean, varied;
    frame_stats(rgb, &mean, &varied);
    EXPECT_GT(varied, 0.5f) << s.name << ": the frame is mostly one colour";
    EXPECT_GT(mean, s.phase == 0.0f ? 4.0f : 20.0f) << s.name << ": the frame is too dark";
  }
  app_clock_offset = 0;
}

}  // namespace

// The checks read the whole frame's brightness and the instance count, which the small screen
// shows as well as the large ones (the same camera and view, a quarter of the pixels).
TEST(WorldScenePictures, TimesOfDayAt640x360) { render_shots("640x360x24", false); }

// The programs made for one material (the blended glow of the fog puffs, the leaf cards) draw
// exactly the pixels the main program draws for them: the world around the airship's home, its
// fog edge and its trees, once with them and once without, at the low setting.
TEST(WorldScenePictures, OneMaterialProgramsDrawTheSamePixelsAsTheMainProgram) {
  XDisplay display(true, "480x270x24");
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(scene_test_gl_start(display, "world scene"), "");
  ASSERT_NE(gfx_prog_glow, 0u) << gfx_log_buffer;
  ASSERT_NE(gfx_prog_leaf, 0u) << gfx_log_buffer;
  world_scene_test_world();
  cfg_graphics_high = 0;
  world_scene_test_place(3, 3, 3, 3, 12);
  const float clear[4] = {1, 0, 0, 0};
  GLuint glow = gfx_prog_glow, leaf = gfx_prog_leaf;
  // A frame at the shots' time first: the sky moves by the time since the last frame (an
  // earlier case's), so both shots then see none and the same sky.
  game_time = 100.0f;
  gfx_frame();
  std::vector<uint8_t> shots[2];
  for (int32_t with = 0; with < 2; with++) {
    gfx_prog_glow = with ? glow : 0;
    gfx_prog_leaf = with ? leaf : 0;
    world_scene_test_sky(0.45f, clear);
    game_time = 100.0f;
    gfx_frame();
    gfx_gl11.Finish();
    shots[with] = test_read_screen_rgb();
  }
  gfx_prog_glow = glow;
  gfx_prog_leaf = leaf;
  app_clock_offset = 0;
  int64_t differ = 0;
  for (size_t i = 0; i < shots[0].size(); i++) differ += shots[0][i] != shots[1][i];
  EXPECT_EQ(differ, 0);
  float mean, varied;
  frame_stats(shots[1], &mean, &varied);
  EXPECT_GT(varied, 0.5f) << "the frame is mostly one colour";
}
TEST(WorldScenePictures, PlacesAt640x360) { render_shots("640x360x24", true); }
// The same scenes on larger screens are for looking at by hand: their checks are those above,
// and the software renderer takes minutes over them.
TEST(WorldScenePictures, TimesOfDayAt1280x720) {
  if (!test_hand_pictures()) GTEST_SKIP() << "a picture for looking at by hand: DV_HAND_PICTURES=1";
  render_shots("1280x720x24", false);
}
TEST(WorldScenePictures, PlacesAt1280x720) {
  if (!test_hand_pictures()) GTEST_SKIP() << "a picture for looking at by hand: DV_HAND_PICTURES=1";
  render_shots("1280x720x24", true);
}
TEST(WorldScenePictures, TimesOfDayAt1920x1080) {
  if (!test_hand_pictures()) GTEST_SKIP() << "a picture for looking at by hand: DV_HAND_PICTURES=1";
  render_shots("1920x1080x24", false);
}
TEST(WorldScenePictures, PlacesAt1920x1080) {
  if (!test_hand_pictures()) GTEST_SKIP() << "a picture for looking at by hand: DV_HAND_PICTURES=1";
  render_shots("1920x1080x24", true);
}

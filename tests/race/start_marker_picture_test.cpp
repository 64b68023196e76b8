// A race start cell in the WORLD scene with what the server lists there: a race site's boats
// drifting down the river, a scheduled live race's beacon and the server's three lights beside
// the jetty; saved under the build folder to be looked at (by hand: the software renderer takes
// its time over a world frame).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_main.h"
#include "race/course_support.h"
#include "race/race_world.h"
#include "render/frame.h"
#include "render/gfx.h"
#include "render/model_kit.h"
#include "scene/scene_pictures.h"
#include "world/scene/world_scene.h"
#include "world/world_scene_places.h"

TEST(RaceStartMarkerPicture, SiteBoatsBeaconAndServerLightsAt1280x720) {
  if (!test_hand_pictures()) GTEST_SKIP() << "a picture for looking at by hand: DV_HAND_PICTURES=1";
  XDisplay display(true, "1280x720x24");
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(scene_test_gl_start(display, "race start marker"), "");
  world_scene_test_world();
  race_start_cells_reset();
  const RaceStartCell c = k_race_long_river;
  ASSERT_TRUE(race_is_start_cell(c.x, c.y));
  race_world_reset();
  race_site_count = 1, race_site_time = game_time;
  race_site_list[0] = {c.x, c.y, 3, 2, u"Weir"};
  race_schedule_count = 1, race_schedule_time = game_time;
  race_schedule[0] = {c.x, c.y, 40, 6, 3, 0, u"Halvard"};
  race_server_cell_count = 1;
  race_server_cells[0][0] = c.x, race_server_cells[0][1] = c.y;
  const float clear[4] = {1, 0, 0, 0};
  world_scene_test_place(c.x - 1, c.y + 1, c.x, c.y, 60);
  world_scene_test_sky(0.45f, clear);
  cam_dist = cam_dist_target = 7.0f;
  int32_t before = 0;
  for (int32_t f = 0; f < 2; f++) {
    game_time = 100.0f + 0.05f * (float)f;
    race_site_time = race_schedule_time = game_time;
    gfx_frame();
    before = mdl_instance_count;
  }
  gfx_gl11.Finish();
  EXPECT_GT(before, 0);
  std::vector<uint8_t> rgb = test_read_screen_rgb();
  test_save_png("race_start_marker_1280.png", screen_w, screen_h, 3, rgb.data(), false);
  race_world_reset();
  app_clock_offset = 0;
}

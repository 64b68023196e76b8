// The overlays in a real context, from the game's own WORLD camera at 1280 x 720: the outline of
// the territory the server's sites give, a planned route to its
// destination, and squads marching from a base and fighting at their target. Each frame is saved
// under the build folder to be looked at; the checks catch an overlay that does not show.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/input.h"
#include "data/rules.h"
#include "net/net.h"
#include "net/server_tables.h"
#include "render/frame.h"
#include "render/gfx.h"
#include "render/model_kit.h"
#include "squad/squad.h"
#include "world/route.h"
#include "world/scene/overlays.h"
#include "world/scene/world_scene.h"
#include "world/server_lists.h"
#include "worldui/toolbar_panels.h"
#include "world_scene_places.h"
#include "../scene/scene_pictures.h"

namespace {

// Places of seed 1 (the overlays' unit tests check them): ground around (-97, -100), a row of
// free cells east from (18, -93).
const int32_t k_ground_x = -97, k_ground_y = -100, k_row_x = 18, k_row_y = -93;

// The frame's pixel at a window point (rows from the top), or black outside the frame.
const uint8_t* pixel(const std::vector<uint8_t>& rgb, int32_t x, int32_t y) {
  static const uint8_t k_black[3] = {0, 0, 0};
  if (x < 0 || y < 0 || x >= screen_w || y >= screen_h) return k_black;
  return &rgb[((size_t)y * (size_t)screen_w + (size_t)x) * 3];
}

// Some pixel within r of where the scene point lies in the window passes the test.
template <typename Test>
bool shows_near(const std::vector<uint8_t>& rgb, Vec3 p, int32_t r, Test test) {
  float px, py;
  if (!gfx_project(p, &px, &py)) return false;
  for (int32_t dy = -r; dy <= r; dy++) {
    for (int32_t dx = -r; dx <= r; dx++) {
      if (test(pixel(rgb, (int32_t)px + dx, (int32_t)py + dy))) return true;
    }
  }
  return false;
}

// The glowing marks: bright green (the territory, the squads), bright cyan or white (the route,
// whose glow washes its cyan out).
bool bright_green(const uint8_t* c) { return c[1] > 150 && c[1] > c[0] + 35 && c[1] > c[2] + 20; }
// A panel's dark brown background.
bool panel_box(const uint8_t* c) { return c[0] < 90 && c[0] >= c[1] && c[1] >= c[2] && c[0] >= c[2] + 8; }
// White comes out a little warm from the colour grading, so red may pass blue by a little.
bool bright_cyan(const uint8_t* c) { return c[1] > 200 && c[2] > 200 && c[0] <= c[2] + 24; }

// One frame of the world, saved under the name (with the normal graphics setting no temporal
// filter needs a frame before).
std::vector<uint8_t> world_frame(const char* name) {
  game_time = 100.0f;
  gfx_frame();
  gfx_gl11.Finish();
  std::vector<uint8_t> rgb = test_read_screen_rgb();
  test_save_png(name, screen_w, screen_h, 3, rgb.data(), false);
  return rgb;
}

// The airship at (x, y), the camera on the cell (fx, fy) from dist, the cells within squared
// distance r2 of the airship revealed, noon.
void place(int32_t x, int32_t y, int32_t fx, int32_t fy, int32_t r2, float dist) {
  world_explore_clear();
  world_scene_test_place(x, y, fx, fy, 0);
  world_scene_test_explore(x, y, r2);
  cam_dist = cam_dist_target = dist;
  const float clear[4] = {1, 0, 0, 0};
  world_scene_test_sky(0.45f, clear);
  world_territory.valid = 0;
  world_route_forget();
}

// The context in the display's window and the world of seed 1; false (the test skips) without
// a display.
bool start(const XDisplay& display, const char* title) {
  if (!display.usable()) return false;
  EXPECT_EQ(scene_test_gl_start(display, title), "");
  world_scene_test_world();
  cfg_graphics_high = 0;
  account_id = 0x5150;
  data_rules[200] = 3;
  data_rules[2651] = 2;
  data_rules[2652] = 1;
  return true;
}

void captured_territory() {
  SCOPED_TRACE("territory");
  // A territory: two server sites reach over the ground the server permits, one with its next
  // part to take.
  online_mode = 1;
  place(k_ground_x + 1, k_ground_y + 3, k_ground_x + 1, k_ground_y + 2, 90, 15.0f);
  world_area_map.x = k_ground_x - 64, world_area_map.y = k_ground_y - 64;
  std::memset(world_area_map.bits, 0, sizeof world_area_map.bits);
  for (int32_t j = 0; j < WORLD_AREA_SIDE; j++) {
    for (int32_t i = 0; i < WORLD_AREA_SIDE; i++) {
      int32_t dx = i - 64, dy = j - 64;
      bool open = (dx >= -4 && dx <= 1 && dy >= -3 && dy <= 3) || (dx >= 0 && dx <= 4 && dy >= 2 && dy <= 6);
      if (open) world_area_map.bits[(i + j * WORLD_AREA_SIDE) / 8] |= (uint8_t)(1u << (i % 8));
    }
  }
  world_area_map.received = 1;
  ASSERT_EQ(net_grow_sites(2), 1);
  server_sites[0] = ServerSite{};
  server_sites[0].x = k_ground_x, server_sites[0].y = k_ground_y;
  server_sites[0].part_count = 2;
  server_sites[0].parts[0][0] = -1, server_sites[0].parts[1][0] = -2, server_sites[0].parts[1][1] = 1;
  server_sites[0].part_state[1] = 1;
  server_sites[1] = ServerSite{};
  server_sites[1].x = k_ground_x + 2, server_sites[1].y = k_ground_y + 4;
  server_site_count = 2;
  std::vector<uint8_t> rgb = world_frame("world_overlay_territory_1280.png");
  // Most edges of the outline show (a tree may stand in front of one).
  int32_t edges = 0, shown = 0, covered = 0;
  int32_t fx = cam_focus_cell(0), fy = cam_focus_cell(1);
  for (int32_t gy = -TERRITORY_OUTLINE_REACH; gy <= TERRITORY_OUTLINE_REACH; gy++) {
    for (int32_t gx = -TERRITORY_OUTLINE_REACH; gx <= TERRITORY_OUTLINE_REACH; gx++) {
      auto inside = [](int32_t a, int32_t b) {
        return world_territory.cells[(b + TERRITORY_REACH) * TERRITORY_SIDE + a + TERRITORY_REACH] != 0;
      };
      if (!inside(gx, gy)) continue;
      for (int32_t k = 0; k < 4; k++) {
        if (inside(gx + WORLD_DIRS[k][0], gy + WORLD_DIRS[k][1])) continue;
        float sx, sz;
        world_cell_to_scene(fx + gx, fy + gy, &sx, &sz);
        Vec3 p = vec3_make(sx + 0.72f * (float)WORLD_DIRS[k][0], 0.014f, sz + 0.72f * (float)WORLD_DIRS[k][1]);
        edges++;
        // The level goal panel (with its description) covers the top of the screen, and the
        // world's other panels (dark brown boxes) cover more of it.
        float px, py;
        bool projected = gfx_project(p, &px, &py);
        if (projected && ((px / ui_scale >= goal_panel_right - 620.0f && px / ui_scale < goal_panel_right &&
                           py / ui_scale < std::max(142.0f, goal_tip_bottom)) ||
                          panel_box(pixel(rgb, (int32_t)px, (int32_t)py)))) {
          covered++;
          continue;
        }
        shown += shows_near(rgb, p, 4, bright_green) ? 1 : 0;
      }
    }
  }
  EXPECT_GE(edges, 30) << "the two floods joined in one outline";
  EXPECT_GE(shown * 3, (edges - covered) * 2) << shown << " of " << edges - covered << " edges of the territory show";
  // The next pictures show no territory.
  server_site_count = 0;
  world_area_map.received = 0;
}

void route_to_its_destination() {
  SCOPED_TRACE("route");
  // A planned route six cells east, its last two cells not yet explored; the camera between.
  online_mode = 0;
  place(k_row_x, k_row_y, k_row_x + 3, k_row_y, 0, 12.0f);
  for (int32_t dy = -8; dy <= 8; dy++) {
    for (int32_t dx2 = -8; dx2 < 5; dx2++) {
      if (dx2 * dx2 + dy * dy <= 64) world_explore_mark(k_row_x + dx2, k_row_y + dy);
    }
  }
  ship_dest_x = k_row_x + 6, ship_dest_y = k_row_y;
  ship_dest_set = 1;
  world_route_view_update();  // the frame's step plans the route the scene draws
  std::vector<uint8_t> rgb = world_frame("world_overlay_route_1280.png");
  float dx, dz;
  world_cell_to_scene(6, 0, &dx, &dz);
  EXPECT_TRUE(shows_near(rgb, vec3_make(dx, world_cell_explored(ship_dest_x, ship_dest_y) ? 0.035f : 0.21f, dz), 3, bright_cyan))
      << "the destination's square";
  int32_t dashes = 0;
  for (int32_t i = 0; i < 6; i++) {
    float ax, az;
    world_cell_to_scene(i, 0, &ax, &az);
    dashes += shows_near(rgb, vec3_make(ax + 0.75f, world_cell_explored(k_row_x + i + 1, k_row_y) ? 0.03f : 0.2f, az), 3,
                         bright_cyan) ? 1 : 0;
  }
  EXPECT_GE(dashes, 4) << "the dashes between the cells";
  ship_dest_set = 0;  // the next picture plans no route
}

void squads_marching() {
  SCOPED_TRACE("squads");
  // Squads of a base two cells west: one marching east, one fighting at its target; closer.
  online_mode = 1;
  place(k_ground_x + 1, k_ground_y + 3, k_ground_x + 1, k_ground_y + 4, 90, 8.0f);
  squad_count = 4;
  Outpost& o = outposts[0];
  o = Outpost{};
  o.present = 1, o.level = 2;
  o.x = k_ground_x - 1, o.y = k_ground_y + 3;
  o.bytes[1] = 0x07;
  o.route_count = 2;
  o.routes[0] = OutpostRoute{k_ground_x + 5, k_ground_y + 3, 100.0f + 200.0f, 0, 0};
  o.routes[1] = OutpostRoute{k_ground_x + 1, k_ground_y + 6, 99.0f, 0, 0};
  std::vector<uint8_t> rgb = world_frame("world_overlay_squads_1280.png");
  ASSERT_EQ(world_squad_label_count, 2);
  for (int32_t i = 0; i < 2; i++) {
    const SquadLabel& l = world_squad_labels[i];
    bool seen = false;
    for (int32_t dy = -12; dy <= 12 && !seen; dy++) {
      for (int32_t dx2 = -12; dx2 <= 12 && !seen; dx2++) seen = bright_green(pixel(rgb, (int32_t)l.x + dx2, (int32_t)l.y + dy));
    }
    EXPECT_TRUE(seen) << "squad " << i << ": its pads and banner";
  }
}

}  // namespace

// The three overlays in one window: the context, its programs, the driver's compiled shaders and
// the generated world are made once for them all.
TEST(OverlayPictures, TerritoryRouteAndSquadsAt1280x720) {
  XDisplay display(true, "1280x720x24");
  if (!start(display, "overlays")) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  captured_territory();
  if (HasFatalFailure()) return;
  route_to_its_destination();
  if (HasFatalFailure()) return;
  squads_marching();
}

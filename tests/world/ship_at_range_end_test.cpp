// An airship the server places at the ends of the cell range: the cells the game steps to
// around it (the outposts search, the crate's landing cell, the film's points, focus and sweep,
// the cell under the mouse) wrap over the edge as the world generator does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "core/math.h"
#include "data/rules.h"
#include "net/net.h"
#include "net/pump.h"
#include "render/camera.h"
#include "render/model_kit.h"
#include "squad/workshop.h"
#include "support/world_sim.h"
#include "world/cells.h"
#include "world/film/film.h"
#include "world/film_support.h"
#include "world/gen.h"
#include "world/server_lists.h"
#include "worldui/outposts.h"

namespace {

int32_t apart(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  return std::max(std::abs((int64_t)wgen_cell_sub(ax, bx)), std::abs((int64_t)wgen_cell_sub(ay, by)));
}

TEST(ShipAtRangeEnd, CellsAroundTheAirshipWrapOverTheEdge) {
  ASSERT_TRUE(film_test_install_data(0));
  struct Case { int32_t x, y; };
  const Case cases[] = {{INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}, {INT32_MAX, INT32_MIN}, {INT32_MIN, INT32_MAX}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << ", " << c.y);
    ASSERT_TRUE(world_sim_reset(1));
    ship_cell_x = c.x, ship_cell_y = c.y;

    // The outposts search walks its whole spiral over the edge; nothing there may be acted on.
    for (int32_t dy = -21; dy <= 21; dy++)
      for (int32_t dx = -21; dx <= 21; dx++) world_explore_mark(wgen_cell_add(c.x, dx), wgen_cell_add(c.y, dy));
    online_mode = 1, net_state = NET_ONLINE;
    data_rules[509] = 12;
    data_rules[1364] = 0;  // no kind needs claiming
    data_rules[1496] = 0;
    wui_search = WuiCellSearch{};
    net_test_capture = 1, net_test_sent_count = 0;
    for (int32_t f = 0; f < 4; f++, game_time += 0.1f) wui_free_cell_search();
    EXPECT_EQ(net_test_sent_count, 0);
    for (int32_t k = 0; k < 4; k++) EXPECT_EQ(wui_search_state(k, nullptr, nullptr), 2) << k;
    net_test_capture = 0;
    online_mode = 0, net_state = NET_OFFLINE;

    // The crate lands three to five cells from the airship.
    int32_t x = 0, y = 0;
    ASSERT_TRUE(base_crate_find_cell(&x, &y));
    EXPECT_GE(apart(x, y, c.x, c.y), 2);
    EXPECT_LE(apart(x, y, c.x, c.y), 5);

    // The film's points keep apart near the airship, drawn where they lie; the focus cell is the
    // one under the camera's target.
    film_start(1, 11);
    ASSERT_TRUE(film_running);
    for (int32_t i = 1; i < FILM_POINTS; i++) {
      const FilmPoint& p = film_points[i];
      EXPECT_GE(apart(p.cell_x, p.cell_y, c.x, c.y), 2) << i;
      EXPECT_LE(apart(p.cell_x, p.cell_y, c.x, c.y), 10) << i;
      EXPECT_FLOAT_EQ(p.sx, (float)wgen_cell_sub(p.cell_x, c.x) * 1.5f + 11.0f) << i;
      EXPECT_EQ(film_hides_cell(wgen_cell_add(p.cell_x, 1), wgen_cell_sub(p.cell_y, 1), 0.0f, 0.0f), 1) << i;
    }
    EXPECT_EQ(wgen_cell_sub(film_focus_cell_x, c.x), math_floor_int((film_target.x - 11.0f) / 1.5f + 0.5f));
    EXPECT_EQ(wgen_cell_sub(film_focus_cell_y, c.y), math_floor_int((film_target.z - 11.0f) / 1.5f + 0.5f));
    film_stop();
    // The sweep's glow runs over the cells around the airship.
    ASSERT_TRUE(film_test_seek_kind(6));
    film_scene_clock = 2.75f;
    mdl_begin_frame();
    film_draw_scene();
    EXPECT_GT(mdl_instance_count, 20);
    film_stop();

    // The cell under the mouse at the right edge of the screen lies four cells east.
    screen_w = screen_h = 1000;
    cam_yaw = 0.0f, cam_dist = 15.0f, cam_shake = 0.0f, cam_world_pitch = 0.9f;
    cam_focus_x = cam_focus_eased_x = 11.0f;
    cam_focus_z = cam_focus_eased_z = 11.0f;
    mouse_x = 1000, mouse_y = 500;
    input_pick();
    EXPECT_EQ(world_hover_x, wgen_cell_add(c.x, 4));
    EXPECT_EQ(world_hover_y, c.y);
    EXPECT_EQ(world_hover_valid, 1);
  }
  game_state = MENU;
  wmode = 0;
}

}  // namespace

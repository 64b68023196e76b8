// The overlays drawn from what the loopback server says: the territory of the server's sites and
// of the player's captured buildings, the squads of a base record with its routes and log, and
// the current order's lines. The server's messages go over the wire and through the handlers;
// the drawing is counted (instances and their bounding box), so that a slip on either side of
// the wire or in the drawing shows.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "app/app_main.h"
#include "data/rules.h"
#include "net/net.h"
#include "net/profile_msgs.h"
#include "net/server_tables.h"
#include "net/world_lists.h"
#include "render/model_kit.h"
#include "squad/squad.h"
#include "support/net_wire.h"
#include "world/scene/overlays.h"
#include "world/server_lists.h"
#include "world_scene_emitted.h"
#include "world_scene_places.h"

namespace {

std::string emitted(const std::function<void()>& f) { return world_scene_test_emitted(f); }

int32_t count_colour(float r, float g, float b) { return world_scene_test_count_colour(r, g, b); }

// A block of 3 x 5 ground cells of seed 1 around and west of this cell (the overlays' unit tests
// check it).
const int32_t k_site_x = -97, k_site_y = -100;

class OverlayWire : public NetWire {
 protected:
  void SetUp() override {
    NetWire::SetUp();
    world_scene_test_world();
    online_mode = 1;
    screen_w = 1280, screen_h = 720;
    ship_cell_x = k_site_x, ship_cell_y = k_site_y;
    cam_focus_x = cam_focus_eased_x = cam_focus_z = cam_focus_eased_z = 11.0f;
    cam_update();
    world_scene_test_explore(k_site_x, k_site_y, 60);
    world_territory.valid = 0;
    data_rules[200] = 2;
    data_rules[2651] = 2;
    data_rules[2652] = 1;
  }
};

}  // namespace

TEST_F(OverlayWire, TerritoryOfTheServerSitesAndTheCapturedBuildings) {
  const int32_t x = k_site_x, y = k_site_y;
  // The player may act on the three columns up to the site's; east of it one building is his.
  std::vector<TestCell> allowed;
  for (int32_t j = -2; j <= 2; j++) {
    for (int32_t i = -2; i <= 0; i++) allowed.push_back({x + i, y + j, 0});
  }
  deliver({test_area_map(x - 64, y - 64, allowed), test_cell_list(1, {{x + 1, y, 1}}),
           test_world_update({}, {TestSite{x + 1, y, account_id, u"Я", 1, 0, 1}}),
           test_array_size(1, 1), test_world_objects({{x, y, 0, 0, 0, 0, 0, {{-1, -1, 0}, {-2, 2, 1}}}}, {}, {}),
           test_array_size(1, 0)});
  ASSERT_EQ(server_site_count, 1);
  ASSERT_EQ(world_site_count, 1);
  ASSERT_TRUE(world_can_act_on_cell(x + 1, y)) << "the captured building";
  ASSERT_FALSE(world_can_act_on_cell(x + 2, y));
  // The 3 x 5 block and the building's bump: 18 edges; the pending part's square: 4 bars.
  EXPECT_EQ(emitted([] { world_draw_territory(); }), "22 [7.260 0.010 7.260]..[13.240 0.018 14.740]");
  EXPECT_EQ(count_colour(0.42f, 0.9f, 0.48f), 18);
  EXPECT_EQ(count_colour(1.0f, 0.42f, 0.36f), 4);
  // The building is taken back: after the next flood the bump is gone.
  deliver(test_world_update({}, {}));
  game_time += 0.3f;
  emitted([] { world_draw_territory(); });
  EXPECT_EQ(count_colour(0.42f, 0.9f, 0.48f), 16);
  // The second list's record marks its taken parts on top, at once.
  deliver(test_second_sites({{x + 4, y, 0, 0, 0, 0, 0, {{0, 1, 0}, {0, 2, 1}}}}));
  ASSERT_EQ(server_site2_count, 1);
  emitted([] { world_draw_territory(); });
  EXPECT_EQ(count_colour(0.42f, 0.9f, 0.48f), 16 + 6);  // a one-wide column of two cells
  EXPECT_EQ(count_colour(1.0f, 0.42f, 0.36f), 8);
}

TEST_F(OverlayWire, SquadsOfABaseRecord) {
  const int32_t x = k_site_x, y = k_site_y;
  squad_count = 4;
  TestBase b;
  b.index = 1;
  b.x = x - 2, b.y = y;
  b.bytes[1] = 0x03;  // members 0 and 1 stationed
  b.bytes[3] = 1;     // range
  b.routes = {{x + 4, y, 90}};            // 6 cells: T = (5 x 1 + 2) min = 420 s, 90 s to go
  b.log = {{x - 2, y + 3, 2, 5, 0, 1}};  // back from a fight 2 s before the record was sent
  deliver(test_market_base(b));
  ASSERT_EQ(outposts[1].present, 1);
  MarchingSquad list[MARCHING_SQUADS_MAX];
  ASSERT_EQ(world_collect_base_squads(list, MARCHING_SQUADS_MAX), 2);
  EXPECT_EQ(list[0].phase, 0);
  EXPECT_NEAR(list[0].progress, 1.0f - 90.0f / 420.0f, 1e-5f);
  EXPECT_EQ(list[1].phase, 1);
  world_squad_label_count = 0;
  EXPECT_EQ(emitted([] { world_draw_base_squads(); }), "360 [7.671 0.008 10.831]..[17.032 0.983 15.995]");
  EXPECT_EQ(count_colour(0.3f, 1.0f, 0.45f), 4) << "two figures a squad";
  EXPECT_EQ(count_colour(0.35f, 1.0f, 0.45f), 3) << "the dots of the 1.29 cells left";
  EXPECT_EQ(world_squad_label_count, 2);
  // Ten seconds on the second squad (T = 240 s for its 2 cells beyond the range) walks home.
  game_time += 10.0f;
  world_collect_base_squads(list, MARCHING_SQUADS_MAX);
  EXPECT_EQ(list[0].phase, 0);
  EXPECT_EQ(list[1].phase, 2);
  EXPECT_NEAR(list[1].progress, (12.0f - 6.0f) * 2.0f / 240.0f, 1e-5f);
  // At 100 s the first has arrived; at 130 s the second is home (T / 2 + 6 = 126 s after its fight).
  game_time += 90.0f;
  world_collect_base_squads(list, MARCHING_SQUADS_MAX);
  EXPECT_EQ(list[0].phase, 1);
  EXPECT_EQ(list[1].phase, 2);
  game_time += 30.0f;
  EXPECT_EQ(world_collect_base_squads(list, MARCHING_SQUADS_MAX), 1);
}

TEST_F(OverlayWire, OrderLinesFromTheOrderRecord) {
  const int32_t x = k_site_x, y = k_site_y;
  std::vector<TestCell> cells = {{x - 3, y, 0}, {x, y + 2, 0}, {x + 2, y, 0}, {x + 2, y - 3, 0}};
  deliver(test_order_record(2, 1, cells));
  ASSERT_EQ(net_order_record.type, 2);
  EXPECT_EQ(emitted([] { world_draw_order_lines(); }), "2 [6.490 0.294 6.497]..[14.006 0.330 14.011]");
  // The origin is the player's own airship of the list when it is there.
  TestShip own{account_id + 0xF1000000u, x - 1, y - 1, u"Я"};
  deliver(test_world_update({own}, {}));
  emitted([] { world_draw_order_lines(); });
  // The line from A (11, 14) to the airship drawn at (9.5, 9.5) is centred between them.
  ASSERT_EQ(mdl_instance_count, 2);
  EXPECT_NEAR(mdl_instances[1].r0[3], 10.25f, 1e-3f);
  EXPECT_NEAR(mdl_instances[1].r2[3], 11.75f, 1e-3f);
  deliver(test_order_record(2, 3, cells));
  EXPECT_EQ(emitted([] { world_draw_order_lines(); }).substr(0, 2), "1 ") << "state 3: only the line to the origin";
  deliver(test_order_record(2, 4, cells));
  EXPECT_EQ(emitted([] { world_draw_order_lines(); }), "0");
  deliver(test_order_record(7, 1, cells));
  EXPECT_EQ(emitted([] { world_draw_order_lines(); }), "0") << "no order";
}

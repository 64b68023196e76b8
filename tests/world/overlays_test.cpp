// The marks over the world map: the territory's flood and outline, the next part of a site, the
// marks of single cells (counts and bounding boxes of every model for fixed cells), the route
// with its destination, the ping, the engaged event's beacon, radar pings, the rally beacon and
// the squads marching from the bases, with the rules each follows.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>

#include "app/app_main.h"
#include "app/input.h"
#include "data/rules.h"
#include "net/encounters.h"
#include "net/server_tables.h"
#include "net/world_lists.h"
#include "render/gfx.h"
#include "render/model_kit.h"
#include "squad/squad.h"
#include "world/route.h"
#include "world/scene/overlays.h"
#include "world/scene/world_scene.h"
#include "world/server_lists.h"
#include "world_scene_emitted.h"
#include "world_scene_places.h"

namespace {

std::string emitted(const std::function<void()>& f) { return world_scene_test_emitted(f); }

int32_t count_colour(float r, float g, float b) { return world_scene_test_count_colour(r, g, b); }

// The server site records: n records from the array the handlers grow.
void set_sites(std::initializer_list<ServerSite> sites) {
  ASSERT_EQ(net_grow_sites((int32_t)sites.size() + 1), 1);
  server_site_count = 0;
  for (const ServerSite& s : sites) server_sites[server_site_count++] = s;
}

ServerSite site(int32_t x, int32_t y, uint8_t flags, std::initializer_list<std::initializer_list<int>> parts) {
  ServerSite s{};
  s.x = x, s.y = y, s.flags = flags;
  for (const auto& p : parts) {
    const int* v = p.begin();
    s.parts[s.part_count][0] = (int8_t)v[0];
    s.parts[s.part_count][1] = (int8_t)v[1];
    s.part_state[s.part_count] = (uint8_t)v[2];
    s.part_count++;
  }
  return s;
}

// The permission map: every cell of the 128 x 128 window from (x0, y0) for which allowed holds.
void allow(int32_t x0, int32_t y0, const std::function<bool(int32_t, int32_t)>& allowed) {
  world_area_map.x = x0, world_area_map.y = y0;
  std::memset(world_area_map.bits, 0, sizeof world_area_map.bits);
  for (int32_t j = 0; j < WORLD_AREA_SIDE; j++) {
    for (int32_t i = 0; i < WORLD_AREA_SIDE; i++) {
      if (allowed(x0 + i, y0 + j)) world_area_map.bits[(i + j * WORLD_AREA_SIDE) / 8] |= (uint8_t)(1u << (i % 8));
    }
  }
  world_area_map.received = 1;
}

// Land the player may be permitted to act on (no water, no rough ground).
bool ground(int32_t x, int32_t y) {
  return !wgen_is_water(wgen_cell_terrain(x, y)) && world_cell_class(x, y) != CELL_OBSTACLE;
}
// A cell the airship flies over freely once explored (no site ground, no building, no peak).
bool flies(int32_t x, int32_t y) {
  int32_t c = world_cell_class(x, y);
  return c != CELL_SITE_GROUND && c != CELL_BUILDING && !world_is_class1_highland(x, y);
}
// Places of seed 1 (found once by searching the 200 x 200 cells around the origin): a block of
// 3 x 5 ground cells west of and around (-97, -100), and a row of eleven free cells east from
// (18, -93).
const WorldPlace k_ground = {-97, -100, true}, k_row = {18, -93, true};

class WorldOverlays : public ::testing::Test {
 protected:
  void SetUp() override {
    world_scene_test_world();
    game_time = 10.0f;
    ship_cell_x = 3, ship_cell_y = 3;
    cam_focus_x = cam_focus_eased_x = cam_focus_z = cam_focus_eased_z = 11.0f;
    screen_w = 1280, screen_h = 720;
    cam_update();
    world_hover_valid = 0;
    alerts_open = 0;
    wui_look_until = -1.0f;
    wui_highlight_request = WuiHighlightRequest{0, WUI_HIGHLIGHT_CARD, 0, -1.0f};
    wui_minimap_ping = WuiMinimapPing{0, 0.0f, 0, 0};
    world_object_count = 0;
    world_ship_count = 0;
    world_side_cell_count[0] = world_side_cell_count[1] = 0;
    for (Outpost& o : outposts) o = Outpost{};
    world_base_cell_count = 0;
    server_site_count = server_site2_count = 0;
    world_area_map.received = 0;
    world_territory.valid = 0;
    ship_dest_set = 0;
    world_substate = 0;
    data_rules[200] = 2;
    data_rules[511] = 3;
    data_rules[2651] = 2;
    data_rules[2652] = 1;
  }
};

}  // namespace

// ---- territory ----------------------------------------------------------------------------------

TEST_F(WorldOverlays, ReachRadiusAndTakenParts) {
  struct {
    int32_t rule, reach;
  } reach[] = {{0, 1}, {-5, 1}, {7, 7}, {60, 60}, {100, 60}};
  for (auto c : reach) {
    data_rules[200] = c.rule;
    EXPECT_EQ(world_territory_reach(), c.reach) << c.rule;
  }
  data_rules[200] = 3;
  ServerSite open = site(0, 0, 1, {{1, 0, 0}, {2, 0, 1}, {3, 0, 1}, {4, 0, 0}, {5, 0, 0}});
  ServerSite none = site(0, 0, 0, {{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {5, 0, 0}});
  ServerSite second = site(0, 0, 0, {{1, 0, 0}, {2, 0, 1}, {3, 0, 1}});
  EXPECT_EQ(world_site_part_count(&open), 5) << "all parts open";
  EXPECT_EQ(world_site_part_count(&none), 3) << "nothing pending: as many as the reach";
  EXPECT_EQ(world_site_part_count(&second), 1) << "the parts before the first pending one";
}

TEST_F(WorldOverlays, FloodFollowsThePermittedCellsAndTheOutlineItsEdge) {
  online_mode = 1;
  WorldPlace p = k_ground;
  for (int32_t i = -2; i <= 0; i++) {
    for (int32_t j = -2; j <= 2; j++) ASSERT_TRUE(ground(p.x + i, p.y + j)) << i << " " << j;
  }
  ship_cell_x = p.x, ship_cell_y = p.y;
  world_scene_test_explore(p.x, p.y, 60);
  // A wall of refused cells one column east of the site: with reach 2 the flood fills the three
  // columns up to the wall and the five rows of its reach, 15 cells.
  allow(p.x - 64, p.y - 64, [&](int32_t x, int32_t y) { return x != p.x + 1; });
  set_sites({site(p.x, p.y, 0, {})});
  EXPECT_EQ(emitted([] { world_draw_territory(); }), "16 [7.260 0.010 7.260]..[11.740 0.018 14.740]");
  int32_t inside = 0;
  for (uint8_t c : world_territory.cells) inside += c;
  EXPECT_EQ(inside, 15);
  // The second list marks a site's cell and its taken parts on top, every frame.
  ServerSite s2 = site(p.x + 3, p.y, 0, {{0, 1, 0}, {0, 2, 1}, {0, 3, 1}});
  server_sites2[0] = s2;
  server_site2_count = 1;
  emitted([] { world_draw_territory(); });
  inside = 0;
  for (uint8_t c : world_territory.cells) inside += c;
  EXPECT_EQ(inside, 17);
  // The next part to take (the first pending one) gets the red square.
  EXPECT_EQ(count_colour(1.0f, 0.42f, 0.36f), 4);
  // Offline nothing is drawn.
  online_mode = 0;
  EXPECT_EQ(emitted([] { world_draw_territory(); }), "0");
}

TEST_F(WorldOverlays, FloodIsRedoneAfterAQuarterSecondOrANewMap) {
  online_mode = 1;
  world_scene_test_explore(3, 3, 60);
  allow(-61, -61, [](int32_t, int32_t) { return true; });
  set_sites({site(3, 3, 0, {})});
  world_territory_timer = -9.0f;
  emitted([] { world_draw_territory(); });
  EXPECT_EQ(world_territory_timer, 10.0f);
  set_sites({});
  game_time = 10.2f;
  emitted([] { world_draw_territory(); });
  EXPECT_EQ(world_territory.flood[TERRITORY_SIDE * TERRITORY_REACH + TERRITORY_REACH], 1) << "kept within 0.25 s";
  game_time = 10.3f;
  emitted([] { world_draw_territory(); });
  EXPECT_EQ(world_territory.flood[TERRITORY_SIDE * TERRITORY_REACH + TERRITORY_REACH], 0) << "flooded again";
}

TEST_F(WorldOverlays, CellVisibilityByDistanceAndProjection) {
  EXPECT_TRUE(world_cell_visible(0, 0));
  EXPECT_TRUE(world_cell_visible(5, 6)) << "squared distance 61";
  EXPECT_FALSE(world_cell_visible(24, 1)) << "squared distance 577";
  // Between the two bounds the projection decides: with the camera looking on from (+x, +z), a
  // cell 9 west (squared distance 81) lies in the picture, one 9 east below its edge, though both
  // are in front of the camera.
  float px, py;
  for (int32_t dx : {-9, 9}) {
    float sx, sz;
    world_cell_to_scene(dx, 0, &sx, &sz);
    ASSERT_TRUE(gfx_project(vec3_make(sx, 0.0f, sz), &px, &py)) << dx;
  }
  EXPECT_TRUE(world_cell_visible(-9, 0));
  EXPECT_FALSE(world_cell_visible(9, 0));
}

TEST_F(WorldOverlays, OnlyTheFirstPendingPartGetsTheSquare) {
  world_territory.centre_x = 3, world_territory.centre_y = 3;
  ServerSite s = site(3, 3, 0, {{1, 0, 0}, {2, 0, 1}, {3, 0, 1}});
  EXPECT_EQ(emitted([&] { world_draw_site_next_part(s.x, s.y, s.part_count, s.parts, s.part_state); }),
            "4 [13.260 0.010 10.260]..[14.740 0.018 11.740]");
  s.part_state[1] = s.part_state[2] = 0;
  EXPECT_EQ(emitted([&] { world_draw_site_next_part(s.x, s.y, s.part_count, s.parts, s.part_state); }), "0");
}

// ---- the marks of one cell ----------------------------------------------------------------------

TEST_F(WorldOverlays, CellMarksAsLaidOut) {
  online_mode = 1;
  set_sites({site(5, 5, 0, {{0, 0, 1}})});
  world_side_cells[0][0] = WorldCellXY{6, 5};
  world_side_cell_count[0] = 1;
  for (int32_t k = 0; k < 6; k++) {
    uint8_t* r = world_objects[k];
    std::memset(r, 0, WORLD_OBJECT_BYTES);
    r[4] = (uint8_t)(10 + k), r[8] = 5, r[12] = (uint8_t)k;
  }
  world_object_count = 6;
  world_base_cells[0] = WorldBaseCell{20, 5, 1};
  world_base_cells[1] = WorldBaseCell{21, 5, 3};
  world_base_cells[2] = WorldBaseCell{22, 5, 5};
  world_base_cells[3] = WorldBaseCell{23, 5, 200};
  world_base_cell_count = 4;
  outposts[0].present = 1, outposts[0].x = 24, outposts[0].y = 5, outposts[0].level = 2;
  struct Case {
    const char* name;
    int32_t x, y;
    const char* expected;
  } cases[] = {
      {"site action cell, alert list closed", 5, 5, "0"},
      {"scorch patches", 6, 5, "3 [10.470 0.004 10.580]..[11.450 0.012 11.420]"},
      {"object 0", 10, 5, "3 [10.700 0.000 10.750]..[11.300 0.691 11.295]"},
      {"object 1", 11, 5, "2 [10.700 0.000 10.750]..[11.300 0.440 11.250]"},
      {"object 2", 12, 5, "2 [10.600 0.000 10.620]..[11.400 0.360 11.380]"},
      {"object 3", 13, 5, "5 [10.700 0.000 10.639]..[11.414 1.125 11.380]"},
      {"object 4", 14, 5, "4 [10.685 -0.019 10.750]..[11.315 0.969 11.250]"},
      {"object 5", 15, 5, "2 [10.600 0.000 10.620]..[11.400 0.360 11.380]"},
      {"base 1: a palisade of 12 posts and 2 left for the gate, one tower", 20, 5, "26 [10.362 -0.010 10.362]..[11.638 0.850 11.638]"},
      {"base 3 (two towers)", 21, 5, "37 [10.362 -0.009 10.362]..[11.638 0.970 11.638]"},
      {"base 5 (and a block)", 22, 5, "41 [10.362 -0.009 10.362]..[11.638 1.090 11.638]"},
      {"base of a kind beyond 10 as 10", 23, 5, "51 [10.362 -0.009 10.362]..[11.638 1.390 11.638]"},
      {"own base: its level, a red flag", 24, 5, "29 [10.362 -0.009 10.362]..[11.638 0.910 11.638]"},
  };
  for (const Case& c : cases) {
    float sx = 11.0f, sz = 11.0f;
    EXPECT_EQ(emitted([&] { world_draw_cell_marks(c.x, c.y, sx, sz); }), c.expected) << c.name;
  }
  // The own base flies the red flag, a foreign one the grey.
  emitted([] { world_draw_cell_marks(24, 5, 11.0f, 11.0f); });
  EXPECT_EQ(count_colour(0.72f, 0.12f, 0.07f), 1);
  emitted([] { world_draw_cell_marks(21, 5, 11.0f, 11.0f); });
  EXPECT_EQ(count_colour(0.42f, 0.4f, 0.38f), 1);
  // Site action cells show while the alert list is open or a panel has turned the camera.
  alerts_open = 1;
  EXPECT_EQ(emitted([] { world_draw_cell_marks(5, 5, 11.0f, 11.0f); }), "5 [10.320 0.020 10.320]..[11.680 0.040 11.680]");
  alerts_open = 0;
  wui_look_until = game_time + 10.0f;
  EXPECT_EQ(emitted([] { world_draw_cell_marks(5, 5, 11.0f, 11.0f); }).substr(0, 2), "5 ");
  wui_look_until = game_time;
  EXPECT_EQ(emitted([] { world_draw_cell_marks(5, 5, 11.0f, 11.0f); }), "0");
}

TEST_F(WorldOverlays, HoveredHighlightedAndRangeRing) {
  world_hover_valid = 1, world_hover_x = 7, world_hover_y = 8;
  EXPECT_EQ(emitted([] { world_draw_cell_marks(7, 8, 11.0f, 11.0f); }), "4 [10.292 0.010 10.292]..[11.708 0.030 11.708]");
  EXPECT_EQ(emitted([] { world_draw_cell_marks(8, 8, 11.0f, 11.0f); }), "0");
  world_hover_valid = 0;
  EXPECT_EQ(emitted([] { world_draw_cell_marks(7, 8, 11.0f, 11.0f); }), "0");
  // The highlight lasts until its end; a card's highlight (x = 2^30) marks no cell.
  wui_highlight_request = WuiHighlightRequest{2, 7, 8, game_time + 1.0f};
  EXPECT_EQ(emitted([] { world_draw_cell_marks(7, 8, 11.0f, 11.0f); }), "1 [10.400 0.046 10.400]..[11.600 0.054 11.600]");
  wui_highlight_request.end_time = game_time;
  EXPECT_EQ(emitted([] { world_draw_cell_marks(7, 8, 11.0f, 11.0f); }), "0");
  wui_highlight_request = WuiHighlightRequest{2, WUI_HIGHLIGHT_CARD, 8, game_time + 1.0f};
  EXPECT_EQ(emitted([] { world_draw_cell_marks(WUI_HIGHLIGHT_CARD, 8, 11.0f, 11.0f); }), "0");
  // The range ring: only around an object of kind 0, on the cells exactly rules[511] away.
  std::memset(world_objects[0], 0, WORLD_OBJECT_BYTES);
  world_objects[0][4] = 40, world_objects[0][8] = 40;
  world_object_count = 1;
  EXPECT_EQ(emitted([] { world_draw_focus_ring(43, 38, 11.0f, 11.0f, 40, 40); }), "1 [10.350 0.036 10.350]..[11.650 0.044 11.650]");
  EXPECT_EQ(emitted([] { world_draw_focus_ring(42, 38, 11.0f, 11.0f, 40, 40); }), "0");
  EXPECT_EQ(emitted([] { world_draw_focus_ring(44, 40, 11.0f, 11.0f, 40, 40); }), "0");
  world_objects[0][12] = 1;
  EXPECT_EQ(emitted([] { world_draw_focus_ring(43, 38, 11.0f, 11.0f, 40, 40); }), "0");
}

// ---- the overlay pass -----------------------------------------------------------------------------

TEST_F(WorldOverlays, RouteDashesDotsAndDestination) {
  // A row of eleven plain cells, all explored: the airship at its west end.
  WorldPlace p = k_row;
  for (int32_t i = 0; i <= 10; i++) ASSERT_TRUE(flies(p.x + i, p.y)) << i;
  ship_cell_x = p.x, ship_cell_y = p.y;
  world_scene_test_explore(p.x + 5, p.y, 100);
  world_route_forget();
  // Nothing is drawn toward a cell the frame's step has not planned the route to.
  EXPECT_EQ(emitted([&] { world_draw_route_toward(0, p.x + 4, p.y, 0); }), "0");
  // Four cells east: three dashes a cell, a dot on each but the last, the destination's frame
  // and its centre square, all over explored cells (pass 0).
  world_route_view_plan(p.x + 4, p.y);
  EXPECT_EQ(emitted([&] { world_draw_route_toward(0, p.x + 4, p.y, 0); }), "20 [11.120 0.026 10.340]..[17.660 0.040 11.660]");
  EXPECT_EQ(count_colour(0.45f, 0.95f, 1.0f), 19) << "all cyan but the centre square";
  EXPECT_EQ(emitted([&] { world_draw_route_toward(1, p.x + 4, p.y, 0); }), "0");
  // Ten cells east: the ninth and tenth lie beyond squared distance 70 of the focus: no dots, no
  // destination; the ninth's dashes still go out from the visible eighth.
  world_route_forget();
  world_route_view_plan(p.x + 10, p.y);
  EXPECT_EQ(emitted([&] { world_draw_route_toward(0, p.x + 10, p.y, 0); }), "35 [11.120 0.026 10.910]..[24.380 0.034 11.090]");
  // The destination on the airship's cell: nothing.
  EXPECT_EQ(emitted([&] { world_draw_route_toward(0, p.x, p.y, 0); }), "0");
  // The focus style is dimmer by 0.55.
  world_route_forget();
  world_route_view_plan(p.x + 4, p.y);
  emitted([&] { world_draw_route_toward(0, p.x + 4, p.y, 1); });
  EXPECT_NEAR(mdl_instances[mdl_instance_count - 2].ie[0], 1.98f, 1e-5f) << "the destination's edge";
}

// The frame's step plans the drawn route when its destination or the airship's cell changes;
// the scene only draws the kept plan.
TEST_F(WorldOverlays, TheStepPlansTheDrawnRouteWhenItsEndsChange) {
  WorldPlace p = k_row;
  for (int32_t i = 0; i <= 10; i++) ASSERT_TRUE(flies(p.x + i, p.y)) << i;
  ship_cell_x = p.x, ship_cell_y = p.y;
  world_scene_test_explore(p.x + 5, p.y, 100);
  world_route_forget();
  ship_dest_x = p.x + 4, ship_dest_y = p.y, ship_dest_set = 1;
  world_route_view_update();
  ASSERT_TRUE(world_route_view_kept(p.x + 4, p.y));
  EXPECT_EQ(world_route_view.len, 4);
  std::string drawn = emitted([&] { world_draw_route(0); });
  // The travel's own plan going elsewhere changes nothing drawn.
  world_plan_route(p.x + 9, p.y);
  EXPECT_EQ(emitted([&] { world_draw_route(0); }), drawn);
  // One step on: nothing until the step has planned from the new cell.
  ship_cell_x = p.x + 1;
  EXPECT_FALSE(world_route_view_kept(p.x + 4, p.y));
  EXPECT_EQ(emitted([&] { world_draw_route(0); }), "0");
  world_route_view_update();
  EXPECT_EQ(world_route_view.len, 3);
  EXPECT_EQ(world_route_view.x[0], p.x + 2);
  ship_dest_set = 0;
  ship_cell_x = p.x;
}

TEST_F(WorldOverlays, UnexploredRouteCellsWaitForTheLastPass) {
  WorldPlace p = k_row;
  for (int32_t i = 0; i <= 10; i++) ASSERT_TRUE(flies(p.x + i, p.y)) << i;
  ship_cell_x = p.x, ship_cell_y = p.y;
  world_explore_mark(p.x, p.y);
  world_explore_mark(p.x + 1, p.y);
  world_route_forget();
  world_route_view_plan(p.x + 4, p.y);
  // Cells 2..4 unexplored: their dots, dashes (raised to 0.2) and the destination in pass 1.
  std::string first = emitted([&] { world_draw_route_toward(0, p.x + 4, p.y, 0); });
  std::string last = emitted([&] { world_draw_route_toward(1, p.x + 4, p.y, 0); });
  EXPECT_EQ(first, "5 [11.120 0.026 10.910]..[12.880 0.034 11.090]");
  EXPECT_EQ(last, "15 [13.120 0.196 10.340]..[17.660 0.215 11.660]");
}

TEST_F(WorldOverlays, PingFadesAndGoes) {
  wui_minimap_ping = WuiMinimapPing{1, 4.5f, 5, 6};  // 5.5 s old at game time 10
  emitted([] { world_draw_minimap_ping(); });
  ASSERT_EQ(mdl_instance_count, 5);
  EXPECT_NEAR(mdl_instances[0].ie[0], (2.5f + math_sin(70.0f)) * 0.5f, 1e-4f);
  wui_minimap_ping.start = 4.0f;
  EXPECT_EQ(emitted([] { world_draw_minimap_ping(); }), "0") << "6 s old";
  wui_minimap_ping = WuiMinimapPing{1, 9.0f, 3 + 9, 3};
  EXPECT_EQ(emitted([] { world_draw_minimap_ping(); }), "0") << "9 cells away";
}

TEST_F(WorldOverlays, EngagedEventBeacon) {
  net_engaged_event.state = 1;
  net_engaged_event.x = 5, net_engaged_event.y = 1;
  net_engaged_event.end_time = game_time + 30.0f;
  net_engaged_event.byte4 = 0;
  EXPECT_EQ(emitted([] { world_draw_event_beacon(); }), "10 [13.465 0.100 7.465]..[14.535 5.360 8.535]");
  EXPECT_EQ(count_colour(1.0f, 0.14f, 0.05f), 10);
  net_engaged_event.byte4 = 1;
  emitted([] { world_draw_event_beacon(); });
  EXPECT_EQ(count_colour(0.5f, 0.5f, 0.5f), 10) << "a hidden event in grey";
  net_engaged_event.end_time = game_time;
  EXPECT_EQ(emitted([] { world_draw_event_beacon(); }), "0");
  net_engaged_event = NetEngagedEvent{};
}

TEST_F(WorldOverlays, RadarPingsOnlyForHiddenAirshipsInReach) {
  world_building_tiers[2] = 1;
  world_sight_radius = 2;
  auto ship = [](int32_t i, uint32_t id, int32_t x, int32_t y) {
    std::memset(world_ships[i], 0, WORLD_SHIP_BYTES);
    std::memcpy(world_ships[i], &id, 4);
    std::memcpy(world_ships[i] + 4, &x, 4);
    std::memcpy(world_ships[i] + 8, &y, 4);
    world_ship_status[i] = 0x20;  // shown only within sight: no fade-in near
    world_ship_motion[i] = WorldShipMotion{};
  };
  ship(0, 0x300, 3 + 4, 3);  // r + sight + 1 = 4 cells away, out of sight: pinged
  ship(1, 0x301, 3 + 5, 3);  // one cell more: not
  ship(2, 0x302, 3 + 1, 3);  // in sight: seen, not pinged
  world_ship_count = 3;
  EXPECT_EQ(emitted([] { world_draw_radar_pings(); }), "11 [16.775 2.400 10.765]..[17.225 2.600 11.235]");
  world_building_tiers[2] = 0;
  EXPECT_EQ(emitted([] { world_draw_radar_pings(); }), "0") << "no radar";
}

TEST_F(WorldOverlays, RallyBeaconOfTheGroup) {
  small_group = SmallGroup{7, 1, 5, 4};
  world_party_count = 2;
  EXPECT_EQ(emitted([] { world_draw_rally_beacon(); }), "4 [13.860 0.000 12.360]..[14.140 2.200 12.640]");
  small_group.target_flag = 0;
  EXPECT_EQ(emitted([] { world_draw_rally_beacon(); }), "0");
  small_group.target_flag = 1;
  world_party_count = 0;
  EXPECT_EQ(emitted([] { world_draw_rally_beacon(); }), "0");
}

// ---- squads ---------------------------------------------------------------------------------------

TEST_F(WorldOverlays, SquadTravelTimeAndPhases) {
  Outpost& o = outposts[0];
  o.present = 1, o.x = 0, o.y = 0;
  o.bytes[3] = 3;  // range
  EXPECT_EQ(world_squad_travel_time(0, 3, -2), 120.0f) << "within the range: the base minutes";
  EXPECT_EQ(world_squad_travel_time(0, 5, 0), 240.0f) << "two cells beyond";
  data_rules[2651] = 0, data_rules[2652] = 0;
  EXPECT_EQ(world_squad_travel_time(0, 5, 0), 1.0f) << "never below a second";
  data_rules[2651] = 2, data_rules[2652] = 1;

  o.route_count = 2;
  o.routes[0] = OutpostRoute{5, 0, game_time + 60.0f, 0, 0};  // T = 240: a quarter of the way to go
  o.routes[1] = OutpostRoute{0, 4, game_time - 1.0f, 0, 0};   // arrived
  o.arrival = game_time - 2.0f;
  o.log_count = 4;
  auto log = [&](int32_t i, int32_t x, int32_t y, uint32_t seconds, uint8_t result) {
    std::memset(o.log[i], 0, OUTPOST_LOG_BYTES);
    std::memcpy(o.log[i], &x, 4);
    std::memcpy(o.log[i] + 4, &y, 4);
    std::memcpy(o.log[i] + 8, &seconds, 4);
    o.log[i][14] = result;
  };
  log(0, 5, 1, 5, 1);  // 7 s after its result (T = 240)
  log(1, 0, 4, 1, 1);  // still marching there: the outbound entry stands for it
  log(2, 5, 2, 0, 0);  // no result yet
  log(3, 5, 3, 124, 2);  // 126 s: T / 2 + 6 passed, home
  MarchingSquad list[MARCHING_SQUADS_MAX];
  ASSERT_EQ(world_collect_base_squads(list, MARCHING_SQUADS_MAX), 3);
  EXPECT_EQ(list[0].phase, 0);
  EXPECT_FLOAT_EQ(list[0].progress, 0.75f);
  EXPECT_FLOAT_EQ(list[0].time_left, 60.0f);
  EXPECT_EQ(list[1].phase, 1);
  EXPECT_FLOAT_EQ(list[1].time_left, 0.0f);
  EXPECT_EQ(list[2].phase, 2);
  EXPECT_FLOAT_EQ(list[2].progress, 2.0f / 240.0f);
  EXPECT_FLOAT_EQ(list[2].time_left, 120.0f + 6.0f - 7.0f);
  log(0, 5, 1, 3, 1);  // 5 s after: still there
  world_collect_base_squads(list, MARCHING_SQUADS_MAX);
  EXPECT_EQ(list[2].phase, 1);
  EXPECT_FLOAT_EQ(list[2].time_left, 1.0f);
  EXPECT_EQ(world_collect_base_squads(list, 2), 2) << "the capacity";
}

TEST_F(WorldOverlays, SquadsShowPathFiguresBannerAndLabel) {
  online_mode = 1;
  squad_count = 4;
  Outpost& o = outposts[1];
  o.present = 1, o.x = 3, o.y = 3;
  o.route_count = 1;
  o.routes[0] = OutpostRoute{3 + 6, 3, game_time + 300.0f, 0, 0};  // T = 480 from the range 0: 3/8 done
  world_squad_label_count = 0;
  emitted([] { world_draw_base_squads(); });
  int32_t pads = count_colour(0.3f, 1.0f, 0.45f);
  EXPECT_EQ(pads, 2) << "no member stationed: still two figures";
  EXPECT_EQ(count_colour(0.35f, 1.0f, 0.45f), 11) << "3 x 3.75 cells of path";
  ASSERT_EQ(world_squad_label_count, 1);
  EXPECT_EQ(world_squad_labels[0].base, 1);
  EXPECT_EQ(world_squad_labels[0].seconds_left, 300);
  // Three stationed members (bits 0, 2, 3): three figures.
  o.bytes[1] = 0x0D;
  emitted([] { world_draw_base_squads(); });
  EXPECT_EQ(count_colour(0.3f, 1.0f, 0.45f), 3);
  // A squad 9 cells out, 19 of its 30 cells done, shows only the dots within 8.4 cells.
  o.x = 3 - 10;
  o.routes[0] = OutpostRoute{3 + 20, 3, 0.0f, 0, 0};
  o.routes[0].end_time = game_time + world_squad_travel_time(1, 3 + 20, 3) * (11.0f / 30.0f);
  world_squad_label_count = 0;
  emitted([] { world_draw_base_squads(); });
  EXPECT_EQ(count_colour(0.3f, 1.0f, 0.45f), 0);
  EXPECT_EQ(world_squad_label_count, 0);
  EXPECT_EQ(mdl_instance_count, 0) << "from 9 cells on, every dot lies beyond 8.4";
}

TEST_F(WorldOverlays, AtMostTwentyFourSquadsAreListed) {
  online_mode = 1;
  for (int32_t b = 0; b < OUTPOSTS_MAX; b++) {
    Outpost& o = outposts[b];
    o.present = 1, o.x = 3, o.y = 3;
    o.route_count = OUTPOST_ROUTE_MAX;
    for (int32_t i = 0; i < OUTPOST_ROUTE_MAX; i++) o.routes[i] = OutpostRoute{3 + i % 3, 4, game_time - 1.0f, 0, 0};
    // And eight squads back from their fights, 3 s ago.
    o.arrival = game_time;
    o.log_count = OUTPOST_LOG_MAX;
    for (int32_t i = 0; i < OUTPOST_LOG_MAX; i++) {
      std::memset(o.log[i], 0, OUTPOST_LOG_BYTES);
      o.log[i][0] = (uint8_t)(3 + i % 3), o.log[i][4] = 5, o.log[i][8] = 3, o.log[i][14] = 1;
    }
  }
  MarchingSquad list[MARCHING_SQUADS_MAX];
  EXPECT_EQ(world_collect_base_squads(list, MARCHING_SQUADS_MAX), 24);
  world_squad_label_count = 0;
  emitted([] { world_draw_base_squads(); });
  EXPECT_EQ(world_squad_label_count, 24);
}

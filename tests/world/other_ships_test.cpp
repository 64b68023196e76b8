// The other airships of the WORLD scene: instance counts and bounding boxes of each ship of a
// world update the loopback server sends (flying with its lanterns, parked on its dock,
// anchored on its rope, shot down, landed with its crew's sparks, a fighting pair, a large
// server ship with its halo, a small reserved ship with its loads), and the rules of the
// poses: the 9-cell reach and the fade, the fighting pair's circle, the fall of a ship shot
// down, the scales, and the name plate every ship but a parked one carries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "aircombat/aircombat.h"
#include "net/server_tables.h"
#include "render/model_kit.h"
#include "scene/ship_model.h"
#include "support/net_wire.h"
#include "world/scene/airships.h"
#include "world/scene/world_reads.h"
#include "world/scene/world_scene.h"
#include "world/server_lists.h"
#include "world_scene_places.h"

namespace {

// The received flags byte: bit 0 in port, the state bits above it.
uint8_t flags(int32_t state, int32_t in_port = 0) { return (uint8_t)(state << 1 | in_port); }

// The offline world of seed 1 around the airship at (3, 3), the camera on it, the cells around
// revealed (a revealed cell shows the ships standing on it).
void world_around_home() {
  world_scene_test_world();
  game_state = WORLD;
  online_mode = 1;
  game_time = 10.0f;
  ship_cell_x = ship_cell_y = 3;
  cam_focus_x = cam_focus_eased_x = cam_focus_z = cam_focus_eased_z = 11.0f;
  cam_update();
  world_scene_test_explore(3, 3, 200);
  world_ship_seen_reset();
  world_sight_radius = 4;  // parked ships show only within sight
  ship_draw_scale = 0.165f;
  ship_name_plate_count = ship_emblem_count = 0;
}

// Draws slot i as the scene does (at its fade) and returns what it emitted.
std::string ship_drawn(int32_t i) {
  return world_scene_test_emitted([i] {
    mdl_alpha = world_ship_fade(i);
    world_draw_other_ship(i);
    mdl_alpha = 1.0f;
  });
}

class OtherShipsWire : public NetWire {
 protected:
  void SetUp() override {
    NetWire::SetUp();
    world_around_home();
  }
};

class OtherShips : public ::testing::Test {
 protected:
  void SetUp() override { world_around_home(); }
  void TearDown() override { online_mode = 0; }
};

void put32(uint8_t* p, uint32_t v) {
  for (int32_t k = 0; k < 4; k++) p[k] = (uint8_t)(v >> (8 * k));
}

// Ship slot i at a cell with its state bits, resting in its cell (no glide).
void set_ship(int32_t i, uint32_t id, int32_t x, int32_t y, uint8_t state) {
  std::memset(world_ships[i], 0, WORLD_SHIP_BYTES);
  put32(world_ships[i], id);
  put32(world_ships[i] + 4, (uint32_t)x);
  put32(world_ships[i] + 8, (uint32_t)y);
  world_ships[i][12] = 'A';
  world_ship_status[i] = state;
  world_ship_motion[i] = WorldShipMotion{(int32_t)id, x, y, 0.0f, 0.0f, 0.0f, 0.0f};
  if (world_ship_count <= i) world_ship_count = i + 1;
}

}  // namespace

// ---- the ships of a world update from the server, as laid out ----

TEST_F(OtherShipsWire, ServerListDrawsEachShipAsLaidOut) {
  std::vector<TestShip> ships = {
      {0x2001, 5, 3, u"Сокол", flags(0), 12, 0},                       // flying, three lanterns
      {0x2002, 3, 6, u"Hawk", flags(SHIP_STATE_PARKED, 1), 4, 1},      // parked in port: dock, no plate
      {0x2003, 1, 3, u"Якорь", flags(SHIP_STATE_ANCHORED), 7, 2},      // anchored: rope to the ground
      {0x2004, 6, 6, u"Wreck", flags(SHIP_STATE_SHOT_DOWN), 9, 3},     // shot down: smoke and fire
      {0x2005, 0, 6, u"Док", flags(SHIP_STATE_LANDED), 3, 4},          // landed: ramp down, sparks
      {0x2006, 5, 0, u"Duel-A", flags(SHIP_STATE_FIGHTING), 5, 5},     // a fighting pair 3 cells apart
      {0x2007, 8, 0, u"Duel-B", flags(SHIP_STATE_FIGHTING), 5, 6},
      {0xF0000005u, 0, 0, u"Бродяга", flags(0), 20, 5, 0, 1},           // a large server ship: halo
      {0xF1000002u, 2, 1, u"Груз", flags(0), 1, 0},                    // a reserved ship: loads
      {0x2008, 12, 3, u"Far", flags(0), 1, 0},                         // 9 cells away: not drawn
  };
  deliver({test_lantern_list({{0x2001, 3}, {0x2005, 7}}), test_world_update(ships, {})});
  ASSERT_EQ(world_ship_count, 10);
  ASSERT_EQ(world_lantern_count, 2);
  // The shot-down ship has been falling for 1.3 s: half way in time, a quarter of its height.
  game_time = 8.7f;
  world_ship_seen_seconds(0x2004);
  game_time = 10.0f;
  const char* expected[] = {
      "139 [13.300 0.017 10.128]..[14.700 3.449 11.935]",
      "135 [10.300 0.017 14.800]..[11.872 1.026 16.200]",
      "167 [7.058 -0.005 10.043]..[8.893 2.359 11.995]",
      "175 [14.800 0.017 14.506]..[16.371 3.195 16.200]",
      "143 [5.636 0.017 14.800]..[7.396 1.654 16.200]",
      "150 [13.300 0.017 4.278]..[17.996 3.510 8.028]",
      "210 [16.436 0.017 5.800]..[19.200 3.480 9.541]",
      "148 [5.763 0.017 5.006]..[7.233 4.297 8.023]",
      "139 [8.800 0.017 7.300]..[10.200 3.077 8.700]",
      "0",
  };
  for (int32_t i = 0; i < 10; i++) EXPECT_EQ(ship_drawn(i), expected[i]) << "slot " << i;
}

// ---- the rules of the poses ----

TEST_F(OtherShips, NineCellsAwayOrFadedOutIsNotDrawn) {
  struct Case {
    int32_t x, y;
    uint8_t state;
    bool drawn;
  } cases[] = {{11, 3, 0, true}, {12, 3, 0, false}, {3, -6, 0, false}, {-5, -5, 0, true}};
  for (const Case& c : cases) {
    world_ship_count = 0;
    set_ship(0, 0x3001, c.x, c.y, c.state);
    EXPECT_EQ(ship_drawn(0) != "0", c.drawn) << c.x << "," << c.y;
  }
  // Beyond sight and on an unrevealed cell the fade is 0: nothing is drawn.
  world_explore_clear();
  world_ship_count = 0;
  set_ship(0, 0x3001, 9, 3, 0);
  EXPECT_EQ(world_ship_fade(0), 0.0f);
  EXPECT_EQ(ship_drawn(0), "0");
}

TEST_F(OtherShips, FightingPairsCircleTheirMidpointWithinThreeCells) {
  struct Case {
    int32_t gap;
    float radius;   // of the circle slot 0 flies
    float centre;   // its centre's scene x
  } cases[] = {{3, 2.25f, 11.0f + 1.5f * 1.5f}, {4, 0.7f, 11.0f}};
  for (const Case& c : cases) {
    world_ship_count = 0;
    set_ship(0, 0x3001, 3, 3, SHIP_STATE_FIGHTING);
    set_ship(1, 0x3002, 3 + c.gap, 3, SHIP_STATE_FIGHTING);
    EXPECT_EQ(world_ship_duel_partner(0), c.gap <= 3 ? 1 : -1);
    ship_drawn(0);
    // Slot 0 has the smaller id: its angle runs half a turn behind its partner's.
    float G = 0.7f * game_time + (c.gap <= 3 ? MATH_PI : 0.0f);
    EXPECT_NEAR(world_ship_point_x[0], c.centre + c.radius * math_cos(G), 1e-3f) << c.gap;
    EXPECT_NEAR(world_ship_point_z[0], 11.0f + c.radius * math_sin(G), 1e-3f) << c.gap;
    EXPECT_EQ(cam_craft_pose[SHIP_POSE_ROLL], 0.25f);
  }
  // The enemy of the air encounter shown fights no one else.
  air_enc_active = 1;
  air_enc_id = 0x3001;
  EXPECT_EQ(world_ship_duel_partner(0), -2);
  air_enc_active = 0;
  air_enc_id = 0;
}

TEST_F(OtherShips, AShipShotDownReachesTheGroundAfterTwoPointSixSeconds) {
  world_ship_count = 0;
  set_ship(0, 0x3001, 4, 4, SHIP_STATE_SHOT_DOWN);
  struct Case {
    float seconds, y, pitch, roll;
  } cases[] = {{0.0f, 2.5f, 0.0f, 0.0f}, {1.3f, 2.5f - 2.38f * 0.25f, 0.175f, 0.45f}, {2.6f, 0.12f, 0.35f, 0.9f},
               {9.0f, 0.12f, 0.35f, 0.9f}};
  for (const Case& c : cases) {
    world_ship_seen_reset();
    game_time = 20.0f;
    world_ship_seen_seconds(0x3001);
    game_time = 20.0f + c.seconds;
    ship_drawn(0);
    EXPECT_NEAR(world_ship_point_y[0], c.y, 1e-4f) << c.seconds;
    EXPECT_NEAR(cam_craft_pose[SHIP_POSE_PITCH], c.pitch, 1e-4f) << c.seconds;
    EXPECT_NEAR(cam_craft_pose[SHIP_POSE_ROLL], c.roll, 1e-4f) << c.seconds;
  }
}

TEST_F(OtherShips, ServerShipsTakeTheirScaleAndEveryShipButAParkedOneItsPlate) {
  struct Case {
    uint32_t id;
    uint8_t kind, state;
    int32_t plates;
  } cases[] = {{0x3001, 0, 0, 1}, {0xF0000009u, 1, 0, 1}, {0xF1000001u, 0, 0, 1}, {0x3001, 0, SHIP_STATE_PARKED, 0}};
  int32_t counts[4];
  for (int32_t k = 0; k < 4; k++) {
    const Case& c = cases[k];
    world_ship_count = 0;
    set_ship(0, c.id, 4, 4, c.state);
    world_ships[0][70] = c.kind;
    ship_name_plate_count = 0;
    counts[k] = std::stoi(ship_drawn(0));
    EXPECT_EQ(ship_name_plate_count, c.plates) << k;
    EXPECT_EQ(ship_draw_scale, 0.165f) << k << ": the scale is put back";
    EXPECT_EQ(ship_draw_type, -1) << k;
    EXPECT_EQ(cam_craft_pose[SHIP_POSE_RAMP], 0.0f) << k;
  }
  // The large ship adds its halo, the reserved ship its three loads with their cords; a parked
  // ship stands on its dock (two boxes) and has no drop line.
  EXPECT_EQ(counts[1], counts[0] + 1);
  EXPECT_EQ(counts[2], counts[0] + 6);
  EXPECT_EQ(counts[3], counts[0] + 2 - 1);
}

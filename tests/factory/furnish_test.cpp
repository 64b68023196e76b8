// The furnishing of single rooms on an empty grid: the ceiling lamps of a small room, the
// furnace room's hot-floor strip, the exit room's figures in an edge column, alcoves once the
// table of sleeping machines is full, and the order of the exit room's lights.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "factory/level.h"

namespace {

// An empty level with one room of the given style and half sizes at plan cell 12 (the middle).
void one_room(int32_t style, int32_t hx, int32_t hz, uint32_t rng = 1u) {
  std::memset(fac_walk_grid, 0, sizeof fac_walk_grid);
  std::memset(fac_room_grid, 0, sizeof fac_room_grid);
  fac_box_count = fac_prop_count = fac_level_light_count = fac_pickup_count = fac_trap_count = 0;
  fac_dormant_count = 0;
  fac_weapon_bag_left = 0;
  fac_last_bag_item = -1;
  fac_start_room = 0;
  FacRoom& rm = fac_rooms[12];
  rm.cx = rm.cz = 30;
  rm.hx = hx;
  rm.hz = hz;
  rm.style = style;
  rm.height = 12.0f;
  for (int32_t z = 30 - hz; z <= 30 + hz; z++)
    for (int32_t x = 30 - hx; x <= 30 + hx; x++) {
      fac_walk_grid[z * FAC_GRID + x] = 2;
      fac_room_grid[z * FAC_GRID + x] = 13;
    }
  fac_rng_state = rng;
}

int32_t props_of(int32_t kind) {
  int32_t n = 0;
  for (int32_t i = 0; i < fac_prop_count; i++) n += fac_props[i].kind == kind;
  return n;
}

TEST(FacFurnish, SmallRoomGetsOneRowOfLampsAndTheCentreLamp) {
  one_room(0, 2, 2);
  fac_furnish_room(12);
  EXPECT_EQ(props_of(13), 2);
  one_room(0, 3, 3);  // D = 7.5: lamps at -4.5 and 2.0 each way, no centre lamp
  fac_furnish_room(12);
  EXPECT_EQ(props_of(13), 4);
}

TEST(FacFurnish, FurnaceRoomHotFloorStripOnlyClearOfTheAisles) {
  struct Case {
    int32_t hz, strips;
    float z;
  };
  const Case cases[] = {{2, 1, 3.4f}, {3, 0, 0.0f}, {4, 1, -4.0f}};
  for (const Case& c : cases) {
    one_room(3, 4, c.hz);
    fac_furnish_room(12);
    ASSERT_EQ(fac_trap_count, c.strips) << "hz " << c.hz;
    if (c.strips) {
      EXPECT_EQ(fac_traps[0].kind, FAC_TRAP_HOT_FLOOR);
      EXPECT_EQ(fac_traps[0].param, 0);
      EXPECT_FLOAT_EQ(fac_traps[0].z, fac_cell_to_world(30) + c.z);
      EXPECT_FLOAT_EQ(fac_traps[0].half_x, 4 * 2.5f - 1.5f);
    }
  }
}

TEST(FacFurnish, ExitRoomInAnEdgeColumnUsesTheSmallerFigures) {
  struct Case {
    int32_t hx;
    float conveyor_half, conveyor_scale;
  };
  const Case cases[] = {{7, 5.7f, 13.0f}, {5, 1.25f * 5 - 1.8f, 5 * 2.5f - 2.0f}};
  for (const Case& c : cases) {
    one_room(FAC_STYLE_EXIT, c.hx, 7);
    fac_furnish_room(12);
    int32_t conveyors = 0;
    for (int32_t i = 0; i < fac_prop_count; i++)
      if (fac_props[i].kind == 3) {
        EXPECT_FLOAT_EQ(fac_props[i].scale, c.conveyor_scale);
        conveyors++;
      }
    EXPECT_EQ(conveyors, 2);
    int32_t belts = 0;
    for (int32_t i = 0; i < fac_box_count; i++)
      if (fac_boxes[i].half_z == 0.45f && fac_boxes[i].top == 1.0f) {
        EXPECT_FLOAT_EQ(fac_boxes[i].half_x, c.conveyor_half);
        belts++;
      }
    EXPECT_EQ(belts, 4);
    // The hot floor of the exit is marked as such, and its three furnace lights follow it.
    bool exit_floor = false;
    for (int32_t i = 0; i < fac_trap_count; i++) exit_floor |= fac_traps[i].kind == FAC_TRAP_HOT_FLOOR && fac_traps[i].param == 1;
    EXPECT_TRUE(exit_floor);
    EXPECT_EQ(props_of(11), 2);
    EXPECT_EQ(props_of(7), 5);
  }
}

TEST(FacFurnish, FullMachineTableStillPlacesAlcovesWithVariant255AndNoBox) {
  int32_t alcoves = 0;
  for (uint32_t seed = 1; seed < 40 && alcoves == 0; seed++) {
    one_room(2, 5, 5, seed);
    fac_dormant_count = FAC_DORMANT_MAX;
    fac_furnish_room(12);
    for (int32_t i = 0; i < fac_prop_count; i++)
      if (fac_props[i].kind == 17) {
        EXPECT_EQ(fac_props[i].variant, 255);
        EXPECT_EQ(fac_props[i].box, -1);
        alcoves++;
      }
    for (int32_t i = 0; i < fac_box_count; i++) EXPECT_NE(fac_boxes[i].half_x, 0.12f);
    for (int32_t i = 0; i < fac_box_count; i++) EXPECT_NE(fac_boxes[i].half_z, 0.12f);
    EXPECT_EQ(fac_dormant_count, FAC_DORMANT_MAX);
  }
  EXPECT_GT(alcoves, 0);
  // With room in the table, each alcove names its record and the record sits in the wall.
  one_room(2, 5, 5, 3u);
  fac_furnish_room(12);
  ASSERT_GT(fac_dormant_count, 0);
  for (int32_t i = 0; i < fac_prop_count; i++)
    if (fac_props[i].kind == 17) {
      ASSERT_LT(fac_props[i].variant, fac_dormant_count);
      const Unit& u = fac_dormant[fac_props[i].variant];
      EXPECT_EQ(u.alive, 1);
      EXPECT_FLOAT_EQ(u.facing, fac_props[i].yaw);
      EXPECT_FLOAT_EQ(u.track_phase, 0.31f);
    }
}

// The extra sleeping machines draw from a saved state: whether they find places or not, every
// later draw of the room is the same.
TEST(FacFurnish, SideMachinesLeaveTheLaterDrawsAlone) {
  int32_t differing = 0;
  for (uint32_t seed = 1; seed < 30; seed++) {
    one_room(1, 5, 4, seed);
    fac_furnish_room(12);
    int32_t placed = fac_dormant_count;
    uint32_t after = fac_rng_state;
    std::vector<FacPickup> pickups(fac_pickups, fac_pickups + fac_pickup_count);
    // The same room with wall consoles everywhere along the walls: no place for a side machine.
    one_room(1, 5, 4, seed);
    for (float t = -16.0f; t <= 16.0f; t += 2.0f) {
      float X = fac_cell_to_world(30), Z = fac_cell_to_world(30);
      fac_add_prop(8, 0, X + 13.0f, Z + t, 0, 1, -1);
      fac_add_prop(8, 0, X - 13.0f, Z + t, 0, 1, -1);
      fac_add_prop(8, 0, X + t, Z + 10.5f, 0, 1, -1);
      fac_add_prop(8, 0, X + t, Z - 10.5f, 0, 1, -1);
    }
    fac_furnish_room(12);
    if (fac_dormant_count == placed) continue;
    differing++;
    EXPECT_EQ(fac_rng_state, after) << seed;
    ASSERT_EQ(fac_pickup_count, (int32_t)pickups.size()) << seed;
    for (int32_t i = 0; i < fac_pickup_count; i++) {
      EXPECT_EQ(fac_pickups[i].x, pickups[i].x) << seed;
      EXPECT_EQ(fac_pickups[i].value, pickups[i].value) << seed;
    }
  }
  EXPECT_GT(differing, 0);
}

TEST(FacFurnish, StartRoomGetsItsMarkerAndTwoLightsOnly) {
  one_room(FAC_STYLE_START, 1, 1);
  fac_furnish_room(12);
  EXPECT_EQ(fac_prop_count, 1);
  EXPECT_EQ(fac_props[0].kind, 9);
  ASSERT_EQ(fac_level_light_count, 2);
  EXPECT_EQ(fac_level_lights[1].kind, FAC_LIGHT_BREATHE);
  EXPECT_EQ(fac_box_count, 0);
  EXPECT_EQ(fac_pickup_count, 0);
  EXPECT_EQ(fac_rng_state, 1u);  // no draw
  one_room(FAC_STYLE_JUNCTION, 0, 0);
  fac_furnish_room(12);
  EXPECT_EQ(fac_prop_count + fac_level_light_count + fac_box_count, 0);
}

}  // namespace

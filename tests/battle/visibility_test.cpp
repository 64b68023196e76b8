// Who sees whom: concealment, sight stickiness, the seen cells, first sightings and the rule
// that shows an enemy to the player.
#include <gtest/gtest.h>

#include <cstring>

#include "app/game_state.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/unit.h"
#include "battle_map.h"
#include "core/math.h"
#include "mapgen_support.h"

// The facing from one cell toward another.
static float face(int fx, int fy, int tx, int ty) { return math_atan2((float)(tx - fx), (float)(ty - fy)); }

TEST(Vision, AConcealedMachineShowsOnlyWithinFiveCells) {
  battle_rules_defaults();
  struct Case {
    int sx, sy;
    bool concealed;
  } cases[] = {
      {15, 11, true},   // squared distance 26
      {15, 10, false},  // 25: five cells straight
      {10, 15, false},
      {14, 14, true},   // 32
  };
  for (const Case& c : cases) {
    battle_map_draw({});
    game_state = PLAY;
    Unit* ghost = battle_put_unit(23, 1, 10, 10);
    battle_put_unit(0, 0, c.sx, c.sy, face(c.sx, c.sy, 10, 10));
    battle_update_vision();
    EXPECT_EQ(unit_concealed(ghost) != 0, c.concealed) << c.sx << "," << c.sy;
    EXPECT_EQ(unit_visible_to_player(ghost) != 0, !c.concealed) << c.sx << "," << c.sy;
    EXPECT_EQ(unit_seen_by_side(0, ghost) != 0, !c.concealed) << c.sx << "," << c.sy;
    EXPECT_EQ(unit_seen_before[0] != 0, !c.concealed);
  }
  // It shows itself while its reveal bits or its hit flash last.
  battle_map_draw({});
  Unit* ghost = battle_put_unit(23, 1, 10, 10);
  battle_put_unit(0, 0, 16, 10, face(16, 10, 10, 10));
  EXPECT_TRUE(unit_concealed(ghost));
  unit_reveal_bits[0] = 2;
  EXPECT_FALSE(unit_concealed(ghost));
  unit_reveal_bits[0] = 0;
  ghost->hit_flash = 0.2f;
  EXPECT_FALSE(unit_concealed(ghost));
  ghost->hit_flash = 0.0f;
  ghost->kind = 5;  // other kinds are never concealed
  EXPECT_FALSE(unit_concealed(ghost));
}

TEST(Vision, SightSticksWhileTheTargetStaysInTheRadius) {
  battle_rules_defaults();
  battle_map_draw({});
  game_state = PLAY;
  Unit* soldier = battle_put_unit(0, 0, 5, 5, 0.0f);
  Unit* machine = battle_put_unit(5, 1, 5, 10, MATH_PI);
  battle_update_vision();
  EXPECT_EQ(battle_visibility[0][1], 1);
  EXPECT_EQ(battle_visibility[1][0], 1);  // the machine faces the soldier too
  EXPECT_TRUE(unit_sees(soldier, machine));
  // Behind a wall but inside the radius: still seen.
  Unit soldier_copy = *soldier, machine_copy = *machine;
  battle_map_draw({"", "", "", "", "", "", "", "##########"});
  battle_units[0] = soldier_copy;
  battle_units[1] = machine_copy;
  battle_unit_count = 2;
  soldier = &battle_units[0];
  machine = &battle_units[1];
  machine->cell_x = machine->dest_x = 6;
  machine->cell_y = machine->dest_y = 12;
  EXPECT_FALSE(bmap_sight_line(5, 5, 6, 12));
  battle_update_vision();
  EXPECT_EQ(battle_visibility[0][1], 1);
  EXPECT_EQ(battle_visibility_x[0][1], 6);
  EXPECT_EQ(battle_visibility_y[0][1], 12);
  EXPECT_TRUE(unit_visible_to_player(machine));
  // Out of the radius: lost, and the last-seen cell stays.
  machine->cell_y = machine->dest_y = 20;
  battle_update_vision();
  EXPECT_EQ(battle_visibility[0][1], 2);
  EXPECT_EQ(battle_visibility_x[0][1], 6);
  EXPECT_EQ(battle_visibility_y[0][1], 12);
  EXPECT_FALSE(unit_sees(soldier, machine));
  EXPECT_FALSE(unit_visible_to_player(machine));
  EXPECT_EQ(unit_seen_before[1], 0);
  // A death clears the entry.
  machine->cell_y = machine->dest_y = 8;
  machine->alive = 0;
  battle_update_vision();
  EXPECT_EQ(battle_visibility[0][1], 0);
}

TEST(Vision, DeadEnemiesStayVisibleButAreNotSeen) {
  battle_rules_defaults();
  battle_map_draw({});
  game_state = PLAY;
  battle_put_unit(0, 0, 5, 5);
  Unit* body = battle_put_unit(5, 1, 20, 20);
  body->alive = 0;
  battle_update_vision();
  EXPECT_TRUE(unit_visible_to_player(body));
  EXPECT_FALSE(unit_seen_by_side(0, body));
  // In the factory every unit is shown.
  Unit* far = battle_put_unit(5, 1, 24, 24);
  EXPECT_FALSE(unit_visible_to_player(far));
  game_state = FAC;
  EXPECT_TRUE(unit_visible_to_player(far));
}

TEST(Vision, SeenCellsFollowTheSquadsSightLines) {
  battle_rules_defaults();
  battle_map_draw({"", "", "", "", "", "", ".....#...."});
  game_state = PLAY;
  battle_put_unit(0, 0, 5, 5);
  battle_put_unit(5, 1, 20, 5);  // machines see nothing for the squad
  battle_update_vision();
  auto seen = [](int x, int y) { return battle_seen[y * BATTLE_GRID + x]; };
  EXPECT_EQ(seen(5, 5), 1);
  EXPECT_EQ(seen(5, 17), 1);   // straight ahead past the wall by leaning out
  EXPECT_EQ(seen(17, 5), 1);   // the seen map ignores the facing
  EXPECT_EQ(seen(18, 5), 0);   // beyond 12 cells
  EXPECT_EQ(seen(5, 6), 0);    // the wall itself
  EXPECT_EQ(seen(20, 20), 0);
  // In the duel view the host sends the matrix: it is left as it is.
  battle_duel = 2;
  battle_visibility[0][1] = 2;
  battle_update_vision();
  EXPECT_EQ(battle_visibility[0][1], 2);
}

// The seen cells the long way: some living squad unit has a line of sight from its cell.
static void seen_the_long_way(uint8_t* out) {
  for (int c = 0; c < BATTLE_CELLS; c++) {
    out[c] = 0;
    for (int i = 0; i < battle_unit_count; i++) {
      const Unit& p = battle_units[i];
      if (p.alive && p.side == 0 && bmap_sight_line(p.cell_x, p.cell_y, c % BATTLE_GRID, c / BATTLE_GRID)) out[c] = 1;
    }
  }
}

// The update keeps its last seen cells while nothing they hang on changed; every kind of change
// (and any other writer of the layer) must bring a fresh answer, the long way's to the cell.
TEST(Vision, SeenCellsAreWorkedOutAgainWheneverWhatTheyHangOnChanges) {
  static int32_t saved_rules[RULES_COUNT];  // the other tests of a process keep their rules
  std::memcpy(saved_rules, data_rules, sizeof saved_rules);
  ASSERT_TRUE(mapgen_load_content_rules());
  mapgen_setup(1, 4242u);  // rolling ground: the relief takes part in the lines
  mapgen_generate();
  ASSERT_TRUE(bmap_relief_on);
  battle_unit_count = 0;
  uint32_t r = 2463534242u;
  auto next = [&r](int n) {
    r ^= r << 13;
    r ^= r >> 17;
    r ^= r << 5;
    return (int)(r % (uint32_t)n);
  };
  auto put_on_free_cell = [&next](Unit* u) {
    for (int tries = 0; tries < 500; tries++) {
      int x = next(BATTLE_GRID), y = next(BATTLE_GRID);
      if (!bmap_cell_free(x, y)) continue;
      u->cell_x = u->dest_x = x;
      u->cell_y = u->dest_y = y;
      return;
    }
  };
  for (int i = 0; i < 6; i++) put_on_free_cell(battle_put_unit(i < 3 ? 0 : 5, i < 3 ? 0 : 1, 0, 0));
  const char* what[8] = {"nothing",           "a soldier moves",     "a machine moves",
                         "a wall rises or falls", "the ground rises",  "the layer is written elsewhere",
                         "a soldier falls or gets up", "the state changes"};
  uint8_t expect[BATTLE_CELLS], before[BATTLE_CELLS] = {};
  int changed[8] = {};
  for (int step = 0; step < 96; step++) {
    int change = step % 8;
    if (change == 1) put_on_free_cell(&battle_units[next(3)]);
    if (change == 2) put_on_free_cell(&battle_units[3 + next(3)]);
    const Unit& near = battle_units[next(3)];  // walls rise and ground swells beside a soldier
    int nx = near.cell_x + 1 - next(3), ny = near.cell_y + 1 - next(3);
    if (change == 3 && bmap_in_bounds(nx, ny) && unit_at_cell(nx, ny) < 0)
      bmap_set_cell(nx, ny, bmap_cell_kind(nx, ny) == 2 ? 0 : 2, 11);
    if (change == 4)
      for (int k = 0; k < 9; k++) bmap_corner_height[math_imin(26, math_imax(0, ny + k / 3)) * 27 + math_imin(26, math_imax(0, nx + k % 3))] += 1.5f;
    if (change == 5) std::memset(battle_seen, step & 1, sizeof battle_seen);
    if (change == 6) battle_units[next(3)].alive ^= 1;
    if (change == 7) game_state = game_state == PLAY ? MENU : PLAY;  // the ground has no height in MENU
    battle_update_vision();
    seen_the_long_way(expect);
    ASSERT_EQ(std::memcmp(expect, battle_seen, sizeof expect), 0) << "step " << step << ": " << what[change];
    changed[change] += std::memcmp(expect, before, sizeof expect) != 0;
    std::memcpy(before, expect, sizeof before);
  }
  for (int change : {1, 3, 4, 6, 7}) EXPECT_GT(changed[change], 0) << what[change] << " never moved the seen cells";
  std::memcpy(data_rules, saved_rules, sizeof saved_rules);
  game_state = PLAY;
  battle_map_clear();
}

TEST(Queries, SideWithinCountsPersonsForTheSquad) {
  battle_map_draw({});
  Unit* drone = battle_put_unit(21, 0, 5, 5);
  EXPECT_FALSE(unit_side_within(6, 6, 1, 0));  // a drone is not a person
  Unit* hacker = battle_put_unit(25, 0, 5, 5);
  EXPECT_TRUE(unit_side_within(6, 6, 1, 0));
  EXPECT_FALSE(unit_side_within(7, 7, 1, 0));  // Chebyshev 2
  EXPECT_FALSE(unit_side_within(6, 6, 1, 1));
  battle_put_unit(17, 1, 6, 6);                // the pilot never counts
  EXPECT_FALSE(unit_side_within(6, 6, 0, 1));
  battle_put_unit(5, 1, 8, 8);
  EXPECT_TRUE(unit_side_within(6, 6, 2, 1));
  hacker->alive = 0;
  EXPECT_FALSE(unit_side_within(6, 6, 1, 0));
  (void)drone;
}

TEST(Queries, HackChance) {
  battle_map_draw({});
  std::memset(unit_modifiers, 0, sizeof unit_modifiers);  // a fresh battle has none
  Unit* hacker = battle_put_unit(25, 0, 5, 5);
  hacker->level = 2;
  struct Case {
    int kind, side, x, y;
    int want;
  } cases[] = {
      {5, 1, 7, 5, 63},    // 55 + 4 x 2
      {30, 1, 6, 5, -1},   // a vehicle, even in range
      {9, 1, 6, 5, -1},
      {0, 1, 6, 5, -1},    // a person
      {5, 0, 6, 5, -1},    // already ours
      {5, 1, 9, 6, -1},    // beyond the range of 4
  };
  for (const Case& c : cases) {
    Unit t = {};
    t.kind = c.kind;
    t.side = c.side;
    t.cell_x = c.x;
    t.cell_y = c.y;
    EXPECT_EQ(unit_hack_chance(hacker, &t), c.want) << c.kind;
  }
  hacker->level = 20;
  Unit t = {};
  t.kind = 5;
  t.side = 1;
  t.cell_x = 6;
  t.cell_y = 5;
  EXPECT_EQ(unit_hack_chance(hacker, &t), 95);
  unit_modifiers[0][21] = -300000.0;  // a modifier of -30
  EXPECT_EQ(unit_hack_chance(hacker, &t), 95);
  hacker->level = 0;
  EXPECT_EQ(unit_hack_chance(hacker, &t), 25);
}

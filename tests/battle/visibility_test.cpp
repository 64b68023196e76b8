// Who sees whom: concealment, sight stickiness, the seen cells, first sightings and the rule
// that shows an enemy to the player.
#include <gtest/gtest.h>

#include "app/game_state.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/unit.h"
#include "battle_map.h"
#include "core/math.h"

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

// Sight after a move: whether a unit keeps a target in view along the path of its reach map.
#include <gtest/gtest.h>

#include "app/game_state.h"
#include "battle/grid.h"
#include "battle/unit.h"
#include "battle_map.h"

TEST(SightAfterMove, AlongThePathTheRadiusAndTheFacingDecide) {
  battle_rules_defaults();
  battle_map_draw({});
  game_state = PLAY;
  Unit* s = battle_put_unit(0, 0, 5, 5, 0.0f);
  Unit* m = battle_put_unit(5, 1, 5, 14, 3.1415927f);
  battle_update_vision();
  ASSERT_TRUE(unit_sees(s, m));
  bmap_reach_map(s, 20);
  // Backing away to (5, 2): every step stays within 12 cells of the target.
  EXPECT_TRUE(unit_sees_from_path(s, 5, 2, m));
  // One more step leaves the radius, and walking away it faces the other way.
  EXPECT_FALSE(unit_sees_from_path(s, 5, 1, m));
  EXPECT_TRUE(unit_sees_from_path(s, 5, 5, m));  // its own cell
  // Another unit's reach map: only the radius of the cell counts.
  bmap_reach_map(m, 20);
  EXPECT_TRUE(unit_sees_from_path(s, 5, 2, m));
  EXPECT_FALSE(unit_sees_from_path(s, 5, 1, m));
  EXPECT_TRUE(unit_side_keeps_sight(s, 5, 2, m));
  // Out in the open from (5, 8) the target can be seen: not unseen.
  bmap_reach_map(s, 20);
  EXPECT_FALSE(unit_target_unseen_from(s, 5, 8, m));
  Unit copy = *s;  // a record outside the unit array: the sight line alone decides
  EXPECT_FALSE(unit_target_unseen_from(&copy, 5, 8, m));
  EXPECT_TRUE(unit_target_unseen_from(&copy, 5, 0, m));
}

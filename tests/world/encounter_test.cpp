// Whether a world battle's end screen offers its own leave and retry: by the battle's kind, and
// for a site battle (kind 1) only once the autopilot has let go of a battle it started.
#include <gtest/gtest.h>

#include "battle/battle.h"
#include "battle/duel.h"
#include "support/world_sim.h"

namespace {

TEST(WorldBattleLeave, ByKindAndTheAutopilotsLockOnItsOwnSiteBattle) {
  ASSERT_TRUE(world_sim_reset(1));
  world_battle_flag = 1;
  battle_duel = 0;
  battle_special_mode = 0;
  struct Case {
    int32_t kind;
    int32_t can_leave;
  };
  for (Case c : {Case{1, 1}, Case{2, 1}, Case{3, 0}, Case{4, 1}, Case{5, 0}, Case{6, 1}, Case{15, 1}}) {
    world_encounter_kind = c.kind;
    EXPECT_EQ(world_battle_can_leave(), c.can_leave) << "kind " << c.kind;
  }
  world_encounter_kind = 1;
  world_autopilot_on = 1;
  world_autopilot.auto_battle = 1;
  EXPECT_EQ(world_battle_can_leave(), 0) << "the autopilot ends its own battle";
  world_autopilot.auto_battle = 0;
  EXPECT_EQ(world_battle_can_leave(), 1) << "a site battle the player started while flying on autopilot";
  world_autopilot.auto_battle = 1;
  world_autopilot_on = 0;
  EXPECT_EQ(world_battle_can_leave(), 1) << "the autopilot stopped: the lock is gone";
  world_autopilot = WorldAutopilot{};
  world_battle_flag = 0;
}

}  // namespace

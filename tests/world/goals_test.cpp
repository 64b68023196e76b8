// The progression goal where the server decides it: at the story levels (2 to 11, 21, 22 and
// 27) the goal is reached when the server's flags say so for the level the story stands at,
// and a goal of type 21 points at the cell the server placed it on.
#include <gtest/gtest.h>

#include "factory/run.h"
#include "net/profile_msgs.h"
#include "squad/goals.h"
#include "support/world_sim.h"
#include "world/goals.h"
#include "world/server_lists.h"

namespace {

class WorldGoals : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world_sim_reset(1));
    net_flags = NetServerFlags{};
  }
  void TearDown() override {
    online_mode = 0;
    net_flags = NetServerFlags{};
    plat_test_set_file_time(false, 0);
  }
};

TEST_F(WorldGoals, StoryLevelsFollowTheServersGoalDoneFlag) {
  struct Case {
    int32_t online, level, story, done, placed, type;
    int32_t progress;  // with the target 4 and the progress word 1
    const char* why;
  };
  const Case cases[] = {
      {1, 21, 21, 1, 0, 5, 4, "story level 21 done"},
      {1, 21, 21, 0, 0, 5, 0, "story level 21 not done"},
      {1, 22, 20, 1, 0, 5, 0, "the story stands elsewhere: nothing counts"},
      {1, 27, 27, 1, 1, 7, 4, "27 ignores the server's placing"},
      {1, 5, 5, 1, 0, 7, 4, "story level 5 done"},
      {1, 5, 5, 0, 0, 7, 0, "story level 5 not done"},
      {1, 5, 5, 1, 1, 7, 1, "placed by the server: the progress word"},
      {1, 5, 5, 1, 1, 19, 4, "type 19 follows the flag even when placed"},
      {1, 5, 4, 1, 0, 7, 1, "the story elsewhere: the progress word"},
      {1, 12, 12, 1, 0, 7, 1, "level 12 is no story level"},
      {0, 21, 21, 1, 0, 5, 1, "offline: the progress word"},
  };
  for (const Case& c : cases) {
    online_mode = c.online;
    profile_words[PROFILE_LEVEL] = c.level;
    profile_words[PROFILE_GOAL_PROGRESS] = 1;
    net_flags.story = c.story;
    net_flags.bit0 = c.done;
    net_flags.bit1 = c.placed;
    LevelGoal g{};
    g.type = c.type;
    g.target = 4;
    EXPECT_EQ(world_goal_progress(&g), c.progress) << c.why;
  }
}

TEST_F(WorldGoals, AType21GoalPointsAtTheServersCell) {
  int32_t level = -1;
  for (int32_t l = 1; l <= 60 && level < 0; l++) {
    LevelGoal g;
    profile_goal_for(l, &g);
    if (g.type == 21) level = l;
  }
  ASSERT_GE(level, 0) << "some level's goal is of type 21";
  online_mode = 1;
  profile_words[PROFILE_LEVEL] = level;
  int32_t x = 0, y = 0;
  EXPECT_FALSE(world_goal_cell(&x, &y)) << "no cell from the server, and no search for this type";
  net_flags.bit1 = 1;
  net_flags.value7 = (uint32_t)-40, net_flags.value11 = 17;
  ASSERT_TRUE(world_goal_cell(&x, &y));
  EXPECT_EQ(x, -40);
  EXPECT_EQ(y, 17);
}

// Online, the factory goal (type 19, away from the story levels) is the progress word, or the
// server's goal-done flag, or a points-of-interest list whose every entry is done.
TEST_F(WorldGoals, TheFactoryGoalIsDoneWhenEveryPointOfInterestIs) {
  online_mode = 1;
  profile_words[PROFILE_LEVEL] = 12;
  profile_words[PROFILE_GOAL_PROGRESS] = 0;
  LevelGoal g{};
  g.type = 19;
  g.target = 1;
  world_poi_count = 0;
  EXPECT_EQ(fac_goal_done(), 0) << "no list yet: nothing done";
  EXPECT_EQ(world_goal_progress(&g), 0);
  world_poi_count = 2;
  world_pois[0][11] = 2;
  world_pois[1][11] = 1;
  EXPECT_EQ(fac_goal_done(), 0) << "one point still open";
  world_pois[1][11] = 3;
  EXPECT_EQ(fac_goal_done(), 1);
  EXPECT_EQ(world_goal_progress(&g), 1);
  world_pois[1][11] = 0;
  net_flags.bit0 = 1;
  EXPECT_EQ(fac_goal_done(), 1) << "the server's flag alone";
  world_poi_count = 0;
}

}  // namespace

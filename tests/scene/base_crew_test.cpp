// The base's crew walkers: the record each one fills, the limited turn, the pose slot it runs
// beside the battle's, the triangle wave the hall walker follows, and which crew the hall shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/update.h"
#include "battle/unit.h"
#include "render/model_kit.h"
#include "scene/anim.h"
#include "scene/base_scene.h"
#include "scene/intro.h"
#include "squad/squad.h"

namespace {

void fresh_crew() {
  game_state = BASE;
  game_time = 5.0f;
  std::memset(base_crew_facing, 0, sizeof base_crew_facing);
  std::memset(anim_poses, 0, sizeof anim_poses);
  anim_pose_slot = -1;
  anim_pose_current = nullptr;
}

int32_t walker_count(int32_t i, float x, float z, float yaw, float gait) {
  mdl_begin_frame();
  base_crew_walker(i, x, z, yaw, gait);
  return mdl_instance_count;
}

}  // namespace

TEST(BaseCrew, TheRecordIsAPlainCrewFigureOffTheMap) {
  fresh_crew();
  ASSERT_GT(walker_count(1, 8.3f, 5.65f, 0.0f, 0.0f), 20);
  const Unit& u = base_crew_units[1];
  EXPECT_EQ(u.kind, 8);
  EXPECT_EQ(u.alive, 1);
  EXPECT_EQ(u.cell_x, 50);
  EXPECT_EQ(u.cell_y, 50);
  EXPECT_EQ(u.name_index, 7);  // 5 i + 2
  EXPECT_EQ(u.weapon, 17);
  EXPECT_FLOAT_EQ(u.track_phase, 40.0f);  // 8 T
  EXPECT_EQ(u.move_blend, 0.0f);
  // Its own pose slot, 58 + i, is built; the battle's slots are untouched.
  EXPECT_EQ(anim_poses[ANIM_SLOT_WALKER + 1].valid, 1);
  EXPECT_EQ(anim_poses[0].valid, 0);
  EXPECT_EQ(anim_pose_slot, -1);
  EXPECT_EQ(anim_pose_current, nullptr);
  EXPECT_EQ(mdl_stack_depth, 0);
  EXPECT_EQ(walker_count(3, 8.3f, 5.65f, 0.0f, 0.0f), 0) << "only three crew members";
  EXPECT_EQ(walker_count(-1, 8.3f, 5.65f, 0.0f, 0.0f), 0);
}

TEST(BaseCrew, ACrewMemberTurnsByAtMostTheStepPerCall) {
  fresh_crew();
  for (int32_t k = 1; k <= 5; k++) {
    game_time += 1.0f / 60.0f;
    walker_count(0, 9.0f, 6.9f, 3.14159265f, 1.0f);
    EXPECT_NEAR(base_crew_facing[0], 0.09f * k, 1e-4f);
    EXPECT_NEAR(base_crew_units[0].facing, base_crew_facing[0], 1e-6f);
    EXPECT_NEAR(base_crew_units[0].facing_target, base_crew_facing[0], 1e-6f);
  }
  // A small difference is taken whole; the turn goes the short way round the wrap.
  base_crew_facing[0] = 3.1f;
  walker_count(0, 9.0f, 6.9f, -3.1f, 1.0f);
  EXPECT_NEAR(std::fabs(anim_wrap_angle(base_crew_facing[0] + 3.1f)), 0.0f, 1e-4f);
}

TEST(BaseCrew, AWalkerStaysAtItsPlaceAlongTheHall) {
  fresh_crew();
  // Walk along the hall for two seconds at the speed the hall walker goes (7 x 0.16 per second).
  float x = 8.0f;
  for (int32_t f = 0; f < 120; f++) {
    game_time += 1.0f / 60.0f;
    x += 1.12f / 60.0f;
    walker_count(0, x, 6.9f, 1.5707963f, 1.0f);
  }
  EXPECT_GT(base_crew_facing[0], 1.5f);
  float lo = 1e9f, hi = -1e9f;
  for (int32_t i = 0; i < mdl_instance_count; i++) {
    lo = std::fmin(lo, mdl_instances[i].r0[3]);
    hi = std::fmax(hi, mdl_instances[i].r0[3]);
    EXPECT_NEAR(mdl_instances[i].r2[3], 6.9f, 0.6f);
  }
  EXPECT_LT(lo, x + 0.2f);
  EXPECT_GT(hi, x - 0.2f);
  EXPECT_LT(hi - lo, 1.2f);
}

TEST(BaseCrew, TriangleWaveOfTheWalk) {
  const float cases[][2] = {{0.0f, 0.0f}, {0.5f, 0.5f}, {1.0f, 1.0f}, {1.5f, 0.5f}, {2.0f, 0.0f}, {3.0f, 1.0f}};
  for (const auto& c : cases) EXPECT_NEAR(anim_triangle_wave(c[0]), c[1], 1e-6f) << "t " << c[0];
}

TEST(BaseCrew, TheHallShowsItsWorkersByUpgrade) {
  fresh_crew();
  wmode = 0;
  std::memset(base_upgrade_levels, 0, sizeof base_upgrade_levels);
  squad_stash_len = 0;
  squad_current_member = base_hover_member = -1;
  battle_unit_count = 0;
  std::memset(base_crew_units, 0, sizeof base_crew_units);
  mdl_begin_frame();
  draw_base_hall();
  EXPECT_EQ(base_crew_units[0].kind, 8) << "worker 0 always walks";
  EXPECT_EQ(base_crew_units[0].move_blend, 1.0f);
  EXPECT_EQ(base_crew_units[1].kind, 0) << "no bench, no worker at it";
  EXPECT_EQ(base_crew_units[2].kind, 0);
  // At t = 5 the wave 0.16 t = 0.8 is still rising: the walker heads to +x at x = 7.6 + 5.6.
  EXPECT_NEAR(base_crew_units[0].pos_x, 7.6f + 7.0f * 0.8f, 1e-4f);
  EXPECT_NEAR(base_crew_units[0].pos_z, 6.9f, 1e-6f);
  base_upgrade_levels[4] = 1;
  base_upgrade_levels[2] = 1;
  game_time = 8.0f;  // 1.28: falling, back toward -x
  for (int32_t k = 0; k < 40; k++) {
    game_time += 1.0f / 60.0f;
    mdl_begin_frame();
    draw_base_hall();
  }
  EXPECT_LT(base_crew_facing[0], 0.0f);
  EXPECT_NEAR(base_crew_units[1].pos_x, 8.3f, 1e-6f);
  EXPECT_NEAR(base_crew_units[1].pos_z, 5.65f, 1e-6f);
  EXPECT_EQ(base_crew_units[1].move_blend, 0.0f);
  EXPECT_NEAR(anim_wrap_angle(base_crew_facing[1] - (3.14159265f + 0.2f)), 0.0f, 1e-4f);
  EXPECT_NEAR(base_crew_units[2].pos_x, 14.75f, 1e-6f);
  EXPECT_NEAR(base_crew_units[2].pos_z, 8.1f, 1e-6f);
  EXPECT_NEAR(std::fabs(base_crew_facing[2]), 3.14159265f, 1e-4f);
}

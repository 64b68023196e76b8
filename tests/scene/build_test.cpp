// The scene builder's stream and marks: the ranges follow each other in order in every battle
// state, squad, enemies and dead land in their own ranges, a burst's later tracers wait, the
// particle pool drops the particle past its end, and the weather count follows the wetness.
#include <gtest/gtest.h>

#include <cstring>

#include "../render/battle_view.h"
#include "anim_units.h"
#include "stream_colour.h"
#include "app/game_state.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/setup.h"
#include "battle/turns.h"
#include "battle/unit.h"
#include "render/model_kit.h"
#include "scene/fx.h"
#include "scene/scene.h"

namespace {

// Checks that the marks cut the instance stream into back-to-back ranges. Neighbouring marks may
// be equal, because a range can be empty. The loop adds that no instance of material 23, the one
// the leaves of the partition test carry, comes before the foliage mark.
void marks_in_order() {
  EXPECT_GE(mdl_mark_foliage, 0);
  EXPECT_LE(mdl_mark_foliage, mdl_mark_units);
  EXPECT_LE(mdl_mark_units, mdl_mark_enemies);
  EXPECT_LE(mdl_mark_enemies, mdl_mark_enemies_end);
  EXPECT_LE(mdl_mark_enemies_end, mdl_mark_overlay);
  EXPECT_LE(mdl_mark_overlay, mdl_mark_depth_blend);
  EXPECT_LE(mdl_mark_depth_blend, mdl_instance_count);
  // ASSERT_NE leaves only this helper at the first hit, so a misplaced leaf is reported once and
  // the calling test still goes on.
  for (int32_t i = 0; i < mdl_mark_foliage; i++) ASSERT_NE(mdl_instances[i].ic[3], 23.0f) << i;
}

}  // namespace

// A squad member, a living enemy and a dead one give each of the three unit ranges something to
// hold, so the strict comparisons in the loop fail as soon as one of them is left out.
TEST(SceneBuild, RangesFollowEachOtherInEveryBattleState) {
  test_battle_view_on_concrete();
  battle_intro_timer = 0.0f;
  fx_particle_count = fx_tracer_count = 0;
  battle_unit_count = 0;
  anim_test::place_unit(0, 1, 5.5f, 5.5f);
  Unit* enemy = anim_test::place_unit(1, 4, 5.5f, 8.5f, 12);  // in the squad's sight
  enemy->side = 1;
  Unit* dead = anim_test::place_unit(2, 12, 12.5f, 9.5f, 12);
  dead->side = 1;
  dead->alive = 0;
  dead->dead_time = 2.0f;
  battle_visibility[0][1] = 1;  // the squad member sees the enemy
  battle_selected_unit = -1;    // nobody selected: the enemy is no target and stays in its range
  // Truncation gives the cell a unit stands in, so the body at (12.5, 9.5) gets cell (12, 9). The
  // destination equals the cell, which leaves nobody on the way somewhere.
  for (int32_t i = 0; i < 3; i++) {
    battle_units[i].cell_x = battle_units[i].dest_x = (int32_t)battle_units[i].pos_x;
    battle_units[i].cell_y = battle_units[i].dest_y = (int32_t)battle_units[i].pos_z;
  }
  for (uint32_t state : {PLAY, WIN, LOSE, MENU}) {
    game_state = state;
    game_time += 0.016f;
    scene_build();
    marks_in_order();
    // Each unit drew something into its own range.
    EXPECT_GT(mdl_mark_enemies, mdl_mark_units) << state;
    EXPECT_GT(mdl_mark_enemies_end, mdl_mark_enemies) << state;
    EXPECT_GT(mdl_mark_overlay, mdl_mark_enemies_end) << state;
  }
  // The loop ends on MENU, and the global would carry that into later tests.
  game_state = PLAY;
}

TEST(SceneBuild, NoUnitsGiveEqualUnitMarks) {
  test_battle_view_on_concrete();
  battle_intro_timer = 0.0f;
  battle_unit_count = 0;
  fx_particle_count = fx_tracer_count = 0;
  scene_build();
  marks_in_order();
  EXPECT_EQ(mdl_mark_units, mdl_mark_enemies);
  EXPECT_EQ(mdl_mark_enemies, mdl_mark_enemies_end);
  EXPECT_EQ(mdl_mark_enemies_end, mdl_mark_overlay);
}

TEST(SceneBuild, TracersWaitTheirTurnAndTypeFiveIsNeverDrawn) {
  test_battle_view_on_concrete();
  battle_unit_count = 0;
  fx_particle_count = fx_tracer_count = 0;
  scene_build();
  // The count without tracers is the baseline; each case is measured as the difference from it.
  int32_t empty = mdl_instance_count;
  Vec3 a = vec3_make(2.0f, 1.0f, 2.0f), b = vec3_make(8.0f, 1.0f, 8.0f);
  struct Case {
    int32_t kind;
    float life, total;
    int32_t boxes;
  };
  // A tracer is drawn once its life is no more than its total: 0.2 of 0.3 shows, 0.5 of 0.3 still
  // waits. With a total of 0, a life of 0.1 just passes and 0.2 does not. Kind 5 adds nothing
  // although its life is within the total.
  const Case cases[] = {{0, 0.2f, 0.3f, 1}, {0, 0.5f, 0.3f, 0}, {5, 0.2f, 0.3f, 0}, {6, 0.2f, 0.3f, 6},
                        {8, 0.2f, 0.3f, 4}, {3, 0.1f, 0.0f, 2}, {3, 0.2f, 0.0f, 0}};
  // (a life total of 0 counts as 0.1)
  for (const Case& c : cases) {
    fx_tracer_count = 0;
    fx_tracer_add(a, &b, c.kind, 1.0f, 0.8f, 0.3f, c.life);
    // The total is overwritten after the add so that life and total can be set independently. Slot
    // 0 is the new tracer because the count was just reset.
    fx_tracer_pool[0].life_total = c.total;
    scene_build();
    EXPECT_EQ(mdl_instance_count - empty, c.boxes) << "kind " << c.kind << " life " << c.life;
  }
  fx_tracer_count = 0;
}

TEST(SceneBuild, ParticlePoolDropsTheParticlePastItsEnd) {
  fx_particle_count = 0;
  const float p[3] = {1.0f, 1.0f, 1.0f}, v[3] = {0.0f, 0.0f, 0.0f};
  for (int32_t i = 0; i < FX_PARTICLES + 5; i++) fx_particle_add(p, v, 1.0f, 0.1f, 1, 1, 1, 0.0f, 1.0f);
  // The five surplus adds must leave the count at the capacity.
  EXPECT_EQ(fx_particle_count, FX_PARTICLES);
  // A spark that also rises is drawn twice (smoke and spark), debris once.
  fx_particle_count = 0;
  test_battle_view_on_concrete();
  battle_unit_count = 0;
  fx_tracer_count = 0;
  scene_build();
  int32_t empty = mdl_instance_count;
  // The last two arguments decide the drawing: 2 and -1 make a rising spark with two boxes, while
  // 0 and 1 below make debris with one.
  fx_particle_add(p, v, 1.0f, 0.1f, 1, 1, 1, 2.0f, -1.0f);
  scene_build();
  EXPECT_EQ(mdl_instance_count - empty, 2);
  fx_particle_count = 0;
  fx_particle_add(p, v, 1.0f, 0.1f, 1, 1, 1, 0.0f, 1.0f);
  scene_build();
  EXPECT_EQ(mdl_instance_count - empty, 1);
  fx_particle_count = 0;
}

TEST(SceneBuild, WeatherBoxesByWetnessAndKind) {
  EXPECT_EQ(scene_weather_count(3, 0.5f), 210);
  // Kind 3 needs wetness to show anything, whereas kinds 7, 8 and 0 have boxes even at wetness 0.
  EXPECT_EQ(scene_weather_count(3, 0.0f), 0);
  EXPECT_EQ(scene_weather_count(4, 0.9f), 70);
  EXPECT_EQ(scene_weather_count(7, 0.0f), 110);
  EXPECT_EQ(scene_weather_count(8, 0.0f), 60);
  EXPECT_EQ(scene_weather_count(-1, 0.0f), 0);
  EXPECT_EQ(scene_weather_count(0, 0.0f), 170);
  EXPECT_EQ(scene_weather_kind(3), 3);
  EXPECT_EQ(scene_weather_kind(24), 3);  // taken modulo 21
  // 14 is below 21, so the modulo leaves it alone and the 9 comes from a further mapping.
  EXPECT_EQ(scene_weather_kind(14), 9);
}

TEST(SceneBuild, MuzzlePhaseGuardsAZeroPeriod) {
  MuzzleFlash m{};
  EXPECT_EQ(fx_muzzle_phase(&m), 1.0f);  // no burst
  m.shots = 3;
  m.start = game_time;
  m.period = 0.0f;
  EXPECT_EQ(fx_muzzle_phase(&m), 1.0f);
  m.period = 0.1f;
  // The phase is the time since the latest shot, in seconds: 0.13 after the start with a period of
  // 0.1 is 0.03 past the second shot. Starts are set relative to game_time, so the clock's own
  // value does not matter.
  m.start = game_time - 0.13f;
  EXPECT_NEAR(fx_muzzle_phase(&m), 0.03f, 1e-4f);
  // Three shots at 0.1 last 0.3, and 0.35 is beyond that.
  m.start = game_time - 0.35f;  // the burst is over
  EXPECT_EQ(fx_muzzle_phase(&m), 1.0f);
  EXPECT_EQ(fx_flash_style(39), 9);
  EXPECT_EQ(fx_flash_style(6), 3);
  EXPECT_EQ(fx_flash_style(8), 8);
  EXPECT_EQ(fx_flash_style(7), 4);
  EXPECT_EQ(fx_flash_style(0), 1);
}

// Markers are told apart by colour, so rows with the same rules can ask for different parts: the
// two objective 11 rows count the grey frame and then the beam of one scene. Both exit lines share
// a green and differ in their number of boxes, 8 or 26.
TEST(SceneBuild, RuleMarkersFollowTheObjectiveAndTheExitRule) {
  struct Case {
    const char* name;
    int32_t obj, exit_mode, point_taken, points, world_condition, score_mode, score;
    float r, g, b;
    int32_t boxes;
  } cases[] = {
      {"far exit line", 0, 2, 0, 0, 0, 0, 0, 0.2f, 1.0f, 0.4f, 8},
      {"near exit line for objective 12", 12, 1, 0, 0, 0, 0, 0, 0.2f, 1.0f, 0.4f, 26},
      {"no near exit line without a reason", 0, 1, 0, 0, 0, 0, 0, 0.2f, 1.0f, 0.4f, 0},
      {"VIP line", 9, 0, 0, 0, 0, 0, 0, 1.0f, 0.15f, 0.05f, 26},
      {"unheld contest frame", 11, 0, 0, 1, 0, 0, 0, 0.8f, 0.8f, 0.8f, 4},
      {"contest beam", 11, 0, 0, 1, 0, 0, 0, 0.2f, 1.0f, 0.8f, 1},
      {"alarm light on a taken point", 8, 0, 1, 1, 0, 0, 0, 1.0f, 0.1f, 0.05f, 1},
      {"no alarm light before", 8, 0, 0, 1, 0, 0, 0, 1.0f, 0.1f, 0.05f, 0},
      {"beacon beam and diamond", 8, 0, 0, 1, 0, 0, 0, 0.2f, 1.0f, 0.85f, 2},
      {"shield arc: 26 bars and 9 arcs of 13", 0, 0, 0, 0, 3, 0, 0, 0.3f, 0.7f, 1.0f, 26 + 9 * 13},
      {"arena goal reached: frame and beam", 0, 0, 0, 0, 0, 1, 8, 1.0f, 0.7f, 0.2f, 5},
  };
  for (const Case& c : cases) {
    test_battle_view_on_concrete();
    battle_intro_timer = 0.0f;
    battle_unit_count = 0;
    fx_particle_count = fx_tracer_count = 0;
    battle_obj = c.obj;
    battle_exit_mode = c.exit_mode;
    battle_point_count = c.points;
    // The point is written for every row, but with a count of 0 it lies outside the list.
    battle_points[0] = ObjectivePoint{12, 12, c.point_taken, 0};
    battle_world_condition = c.world_condition;
    battle_turn = 1;
    battle_score_mode = c.score_mode;
    battle_score_x = battle_score_y = 12;
    battle_score = c.score;
    // The arena row has a score of 8, so merely equalling the target counts as reaching it.
    battle_score_target = 8;
    scene_build();
    EXPECT_EQ(stream_colour_count(c.r, c.g, c.b), c.boxes) << c.name;
  }
  // The last row leaves score mode on; these rule switches are globals and are cleared for the
  // tests that follow.
  battle_world_condition = battle_score_mode = battle_point_count = battle_obj = battle_exit_mode = 0;
}

TEST(SceneBuild, WorldShadowGroupsAreSplitOffInPlace) {
  // Opaque part: a plain box, a material-30 glow, a tiny material-22 part, a large material-22
  // part; foliage: a big leaf, a small leaf, a big leaf.
  mdl_begin_frame();
  const float c[3] = {0.5f, 0.5f, 0.5f};
  mdl_box_at(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, c, 2);
  mdl_box_at(0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0.0f, c, 30);
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.06f, 0.06f, 0.06f, 0.0f, c, 22);
  // Only the height differs from the box before, and 0.08 instead of 0.06 is enough to put this
  // one in the shadow group.
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.06f, 0.08f, 0.06f, 0.0f, c, 22);
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.3f, 0.1f, 0.3f, 0.0f, c, 23);
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.09f, 0.1f, 0.11f, 0.0f, c, 23);
  // One long side is enough for a leaf to count as big: this one is as narrow as the small leaf
  // but 0.3 deep.
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.09f, 0.1f, 0.3f, 0.0f, c, 23);
  scene_world_shadow_partition(4, 7);
  // The opaque part [0, 4) gets its shadow boxes moved to its back and the foliage [4, 7) gets its
  // big leaves moved to its front. The two groups then meet at 4 and form the single range [2, 6).
  EXPECT_EQ(mdl_mark_world_shadow_begin, 2);
  EXPECT_EQ(mdl_mark_world_shadow_end, 6);
  EXPECT_TRUE(mdl_instances[0].ic[3] == 30.0f || mdl_instances[1].ic[3] == 30.0f);
  // The order inside a group is not fixed, so either box may stand in either place.
  for (int32_t i = 2; i < 4; i++) EXPECT_TRUE(mdl_instances[i].ic[3] == 2.0f || mdl_instances[i].ih[1] == 0.08f) << i;
  EXPECT_FLOAT_EQ(mdl_instances[6].ih[0], 0.09f);
  // The width of 0.09 is shared with a big leaf; only the depth of 0.11 shows that the small one
  // ended up last.
  EXPECT_FLOAT_EQ(mdl_instances[6].ih[2], 0.11f);
}

// The machines' threat markers and the per-unit extras: the watched cells' outline, the target
// test, lock lines and strike zones, armour shred sparks, trait marks, and the step down.
#include <gtest/gtest.h>

#include <cstring>

#include "../render/battle_view.h"
#include "anim_units.h"
#include "app/game_state.h"
#include "app/update.h"
#include "battle/ai.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/unit.h"
#include "data/rules.h"
#include "render/model_kit.h"
#include "scene/map.h"
#include "scene/markers.h"
#include "scene/scene.h"
#include "scene/unit_draw.h"

namespace {

// A squad soldier in slot 0 at (5, 5), selected, and a machine of kind 4 in slot 1 at (5, 8)
// that the soldier sees.
Unit* squad_and_machine() {
  test_battle_view_on_concrete();
  battle_unit_count = 0;
  std::memset(unit_lookat_link, 0, sizeof unit_lookat_link);
  std::memset(unit_barrage_announced, 0, sizeof unit_barrage_announced);
  std::memset(unit_shred, 0, sizeof unit_shred);
  std::memset(unit_trait, 0, sizeof unit_trait);
  Unit* s = anim_test::place_unit(0, 1, 5.5f, 5.5f);
  Unit* m = anim_test::place_unit(1, 4, 5.5f, 8.5f, 12);
  m->side = 1;
  for (int32_t i = 0; i < 2; i++) {
    battle_units[i].cell_x = battle_units[i].dest_x = (int32_t)battle_units[i].pos_x;
    battle_units[i].cell_y = battle_units[i].dest_y = (int32_t)battle_units[i].pos_z;
  }
  battle_squad_count = 1;
  battle_selected_unit = 0;
  battle_visibility[0][1] = 1;
  (void)s;
  return m;
}

int32_t emitted(void (*draw)()) {
  mdl_instance_count = 0;
  draw();
  return mdl_instance_count;
}

}  // namespace

TEST(SceneThreat, SightEdgesOutlineTheUnionOfWatchedCells) {
  test_battle_view_on_concrete();
  struct Case {
    const char* name;
    int32_t cells[3][2];
    int32_t count;
    int32_t edges;
  } cases[] = {
      {"one cell", {{10, 10}}, 1, 4},
      {"two touching cells share no edge", {{10, 10}, {11, 10}}, 2, 6},
      {"an L of three", {{10, 10}, {11, 10}, {11, 11}}, 3, 8},
      {"a corner cell has its border sides", {{0, 0}}, 1, 4},
  };
  for (const Case& c : cases) {
    std::memset(scene_sight_grid, 0, sizeof scene_sight_grid);
    for (int32_t i = 0; i < c.count; i++) scene_sight_grid[c.cells[i][1] * 26 + c.cells[i][0]] = 1;
    EXPECT_EQ(emitted(scene_sight_edges), c.edges) << c.name;
  }
  // No tile lies on the shared side of two touching cells (x = 11.0).
  std::memset(scene_sight_grid, 0, sizeof scene_sight_grid);
  scene_sight_grid[10 * 26 + 10] = scene_sight_grid[10 * 26 + 11] = 1;
  emitted(scene_sight_edges);
  for (int32_t i = 0; i < mdl_instance_count; i++) {
    EXPECT_GT(std::abs(mdl_instances[i].r0[3] - 11.0f), 0.1f) << i;
    EXPECT_EQ(mdl_instances[i].ic[0], 1.0f);
    EXPECT_FLOAT_EQ(mdl_instances[i].ie[0], 1.3f);
  }
}

TEST(SceneThreat, AnUnalertedMachineWatchesFreeCellsButNotItsOwn) {
  Unit* m = squad_and_machine();
  battle_grid.kind[8 * 26 + 6] = BMAP_HIGH;  // a wall next to it
  scene_sight_outline();
  int32_t marked = 0;
  for (int32_t c = 0; c < BATTLE_CELLS; c++) marked += scene_sight_grid[c];
  EXPECT_GT(marked, 0);
  EXPECT_EQ(scene_sight_grid[8 * 26 + 5], 0) << "its own cell";
  EXPECT_EQ(scene_sight_grid[8 * 26 + 6], 0) << "a wall cell";
  m->alerted = 1;
  EXPECT_EQ(emitted(scene_sight_outline), 0);
  for (int32_t c = 0; c < BATTLE_CELLS; c++) ASSERT_EQ(scene_sight_grid[c], 0);
}

namespace {

// The watched cells the long way: every free cell other than its own that an unaware machine
// shown to the player sees within the square of its vision range.
void watched_the_long_way(uint8_t* out) {
  std::memset(out, 0, BATTLE_CELLS);
  for (int32_t i = 0; i < battle_unit_count; i++) {
    const Unit* u = &battle_units[i];
    if (!u->alive || u->side == 0 || u->alerted || !unit_visible_to_player(u)) continue;
    int32_t r = unit_vision_range(u->cell_x, u->cell_y);
    for (int32_t y = u->cell_y - r; y <= u->cell_y + r; y++)
      for (int32_t x = u->cell_x - r; x <= u->cell_x + r; x++)
        if (bmap_in_bounds(x, y) && battle_grid.kind[y * 26 + x] == BMAP_FREE && (x != u->cell_x || y != u->cell_y) &&
            unit_can_see_cell(u, x, y))
          out[y * 26 + x] = 1;
  }
}

}  // namespace

// The outline keeps its watched cells while nothing they hang on changed, and draws its edges
// from them every frame; every kind of change brings the long way's cells again.
TEST(SceneThreat, TheWatchedCellsAreWorkedOutAgainWheneverWhatTheyHangOnChanges) {
  squad_and_machine();
  // The content's view cone: 2 radians each side, 4 cells less per radian off the facing, a beam
  // 1.5 cells wide, facing free within 3 cells.
  data_rules[1061] = 2000;
  data_rules[1062] = 400;
  data_rules[1063] = 150;
  data_rules[1064] = 3;
  Unit* second = anim_test::place_unit(2, 5, 11.5f, 12.5f, 12);
  second->side = 1;
  second->cell_x = second->dest_x = 11;
  second->cell_y = second->dest_y = 12;
  second->facing = second->facing_target = 3.0f;
  battle_visibility[0][2] = 1;
  struct Change {
    const char* what;
    void (*apply)();
  };
  const Change changes[] = {
      {"nothing", [] {}},
      {"a machine turns", [] { battle_units[1].facing_target += 1.3f; }},
      {"a machine steps", [] { battle_units[2].cell_x = battle_units[2].dest_x = battle_units[2].cell_x + 1; }},
      {"a machine becomes aware or forgets", [] { battle_units[2].alerted ^= 1; }},
      {"a wall rises or falls", [] { battle_grid.kind[9 * 26 + 7] ^= BMAP_HIGH; }},
      {"the grid is written elsewhere", [] { std::memset(scene_sight_grid, 1, sizeof scene_sight_grid); }},
      {"the turn moves on with the machines dazed", [] {
         battle_world_condition = 1;
         battle_turn = 1 + battle_turn % 3;
       }},
      {"the squad sees a machine or loses it", [] { battle_visibility[0][2] ^= 1; }},
  };
  uint8_t expect[BATTLE_CELLS], before[BATTLE_CELLS] = {};
  int32_t changed = 0;
  for (int32_t round = 0; round < 3; round++) {
    for (const Change& c : changes) {
      c.apply();
      int32_t drawn = emitted(scene_sight_outline);
      watched_the_long_way(expect);
      ASSERT_EQ(std::memcmp(expect, scene_sight_grid, sizeof expect), 0) << "round " << round << ": " << c.what;
      int32_t any = 0;
      for (uint8_t v : expect) any |= v;
      EXPECT_EQ(drawn, any ? emitted(scene_sight_edges) : 0) << "round " << round << ": " << c.what;
      changed += std::memcmp(expect, before, sizeof expect) != 0;
      std::memcpy(before, expect, sizeof before);
    }
  }
  battle_world_condition = 0;
  EXPECT_GT(changed, 10);  // the changes do move the watched cells
}

TEST(SceneThreat, TargetTestNeedsTheSquadsTurnAndAVisibleEnemyInLine) {
  Unit* m = squad_and_machine();
  EXPECT_EQ(scene_is_target(m), 1);
  EXPECT_EQ(scene_is_target(&battle_units[0]), 0) << "an own unit";
  struct Case {
    const char* name;
    void (*spoil)();
    void (*mend)();
  } cases[] = {
      {"machines to move", [] { battle_side_to_move = 1; }, [] { battle_side_to_move = 0; }},
      {"auto-play", [] { battle_auto_play = 1; }, [] { battle_auto_play = 0; }},
      {"no selection", [] { battle_selected_unit = -1; }, [] { battle_selected_unit = 0; }},
      {"selection past the units", [] { battle_selected_unit = 2; }, [] { battle_selected_unit = 0; }},
      {"selected soldier dead", [] { battle_units[0].alive = 0; }, [] { battle_units[0].alive = 1; }},
      {"enemy unseen", [] { battle_visibility[0][1] = 0; }, [] { battle_visibility[0][1] = 1; }},
      {"not PLAY", [] { game_state = WIN; }, [] { game_state = PLAY; }},
  };
  for (const Case& c : cases) {
    c.spoil();
    EXPECT_EQ(scene_is_target(m), 0) << c.name;
    c.mend();
    EXPECT_EQ(scene_is_target(m), 1) << c.name;
  }
}

TEST(SceneThreat, TargetedEnemiesAreDrawnOnlyInTheOverlay) {
  squad_and_machine();
  battle_intro_timer = 0.0f;
  scene_build();
  EXPECT_EQ(mdl_mark_enemies, mdl_mark_enemies_end) << "no enemy range";
  EXPECT_GT(mdl_mark_depth_blend, mdl_mark_overlay) << "the machine is in the overlay";
  for (int32_t i = mdl_mark_overlay; i < mdl_mark_depth_blend; i++) {
    EXPECT_FLOAT_EQ(mdl_instances[i].ie[2], 0.42f);
    EXPECT_EQ(mdl_instances[i].ic[3], 5.0f);
  }
}

TEST(SceneThreat, LockByteOnePointsAtSlotZero) {
  squad_and_machine();
  unit_lookat_link[1] = 1;
  game_time = 1.0f;
  emitted(scene_threat_markers);
  ASSERT_EQ(mdl_instance_count, 4);  // beam, end cube, two cross bars
  const Instance& cube = mdl_instances[1];
  EXPECT_FLOAT_EQ(cube.r0[3], 5.5f);
  EXPECT_FLOAT_EQ(cube.r1[3], bmap_ground_height(5.5f, 5.5f) + 1.15f);
  EXPECT_FLOAT_EQ(cube.r2[3], 5.5f);
  EXPECT_FLOAT_EQ(cube.ih[0], 0.06f);
  // A dead machine keeps no lock line.
  battle_units[1].alive = 0;
  EXPECT_EQ(emitted(scene_threat_markers), 0);
}

TEST(SceneThreat, StrikeZoneFramesTheThreeByThreeCells) {
  squad_and_machine();
  unit_barrage_announced[1] = 1;
  ai_barrage_x[1] = 12, ai_barrage_y[1] = 7;
  emitted(scene_threat_markers);
  ASSERT_EQ(mdl_instance_count, 4 + 4 + 2 + 1);
  // The frame's west bar lies on the outer side of column 11, the beam stands at the centre.
  EXPECT_FLOAT_EQ(mdl_instances[0].r0[3], 12.0f - 0.98f);
  EXPECT_FLOAT_EQ(mdl_instances[0].r2[3], 7.5f);
  EXPECT_FLOAT_EQ(mdl_instances[0].ih[2], 1.5f);
  const Instance& beam = mdl_instances[10];
  EXPECT_FLOAT_EQ(beam.r0[3], 12.5f);
  EXPECT_FLOAT_EQ(beam.ih[1], 1.6f);
}

TEST(SceneThreat, ArmourShredSparksFollowTheStrippedArmour) {
  Unit* m = squad_and_machine();
  int32_t armour = unit_armor(m);
  unit_shred[1] = 2;
  mdl_instance_count = 0;
  draw_armor_shred(m);
  int32_t n = armour < 2 ? armour : 2;
  EXPECT_EQ(mdl_instance_count, n > 0 ? 2 * 3 * (n + 1) : 0) << "armour " << armour;
  m->alive = 0;
  mdl_instance_count = 0;
  draw_armor_shred(m);
  EXPECT_EQ(mdl_instance_count, 0) << "dead";
  m->alive = 1;
  unit_shred[1] = 0;
  draw_armor_shred(m);
  EXPECT_EQ(mdl_instance_count, 0) << "nothing stripped";
}

TEST(SceneThreat, TraitMarksByMountAndOnlyInPlay) {
  Unit* m = squad_and_machine();
  struct Case {
    int32_t kind, trait, boxes;
  } cases[] = {
      {4, 1, 4},   // mounted plates, two a side
      {4, 2, 3},   // antenna, foot, light
      {30, 1, 4},  // the generic frame
      {30, 2, 3},
      {4, 0, 0},
  };
  for (const Case& c : cases) {
    m->kind = c.kind;
    unit_trait[1] = (uint8_t)c.trait;
    mdl_identity();
    mdl_instance_count = 0;
    draw_machine_trait_mark(m);
    EXPECT_EQ(mdl_instance_count, c.boxes) << c.kind << " " << c.trait;
  }
  game_state = MENU;
  unit_trait[1] = 1;
  mdl_instance_count = 0;
  draw_machine_trait_mark(m);
  EXPECT_EQ(mdl_instance_count, 0);
}

TEST(SceneThreat, StepDownIsEasedOnlyForSmallDrops) {
  EXPECT_FLOAT_EQ(draw_unit_ground_ease(3, 0.7f), 0.7f) << "a flat map takes the ground";
  bmap_elev_count = 1;
  float level = bmap_level_height();
  game_time = 10.0f;
  EXPECT_FLOAT_EQ(draw_unit_ground_ease(3, level), level);
  // A drop of 0.5 is walked down at 6.5 per second: about 0.08 s.
  game_time += 0.05f;
  EXPECT_NEAR(draw_unit_ground_ease(3, level - 0.5f), level - 6.5f * 0.05f, 1e-5f);
  game_time += 0.05f;
  EXPECT_FLOAT_EQ(draw_unit_ground_ease(3, level - 0.5f), level - 0.5f);
  // A drop of more than a level height + 0.6 is taken at once, and so is a rise.
  game_time += 0.016f;
  EXPECT_FLOAT_EQ(draw_unit_ground_ease(3, level - 0.5f - level - 0.7f), -1.2f);
  game_time += 0.016f;
  EXPECT_FLOAT_EQ(draw_unit_ground_ease(3, 2.0f), 2.0f);
  EXPECT_FLOAT_EQ(draw_unit_ground_ease(40, 0.3f), 0.3f) << "no slot";
}

TEST(SceneThreat, KindScale) {
  struct Case {
    int32_t kind;
    float scale;
  } cases[] = {{3, 1.02f}, {7, 1.28f}, {24, 1.72f}, {16, 1.45f}, {10, 1.1f}, {11, 1.1f}, {30, 1.02f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(draw_kind_scale(c.kind), c.scale) << c.kind;
}

// The cell dispatcher, the cell services, the object models by code and the letter props: the
// tables checked against the values they were written from (object heights, wall looks, paint
// rows), what draws nothing, objects spanning several cells, joined props, the tilt on slopes,
// the rubble's look, and the instance values put back after every model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/mapgen.h"
#include "battle/unit.h"
#include "data/rules.h"
#include "render/camera.h"
#include "render/model_kit.h"
#include "scene/map.h"
#include "scene/soldier.h"

namespace {

void clear_map() {
  std::memset(&battle_grid, 0, sizeof battle_grid);
  std::memset(bmap_wall_height, 0, sizeof bmap_wall_height);
  std::memset(bmap_corner_height, 0, sizeof bmap_corner_height);
  bmap_elev_count = 0;
  bmap_relief_on = 0;
  game_state = PLAY;
  battle_bio = 2;
  game_time = 0.0f;
  data_rules[1097] = 60;
  data_rules[1191] = 120;
  mapgen_map_serial++;
}

int32_t draw_cell(int32_t x, int32_t y) {
  mdl_begin_frame();
  scene_cell_draw(x, y);
  return mdl_instance_count;
}

int32_t draw_object(int32_t x, int32_t y, int32_t code, float v) {
  mdl_begin_frame();
  mdl_identity();
  scene_object_model(x, y, code, v);
  return mdl_instance_count;
}

bool has_colour(float r, float g, float b) {
  for (int32_t i = 0; i < mdl_instance_count; i++) {
    const Instance& in = mdl_instances[i];
    if (std::fabs(in.ic[0] - r) < 1e-5f && std::fabs(in.ic[1] - g) < 1e-5f && std::fabs(in.ic[2] - b) < 1e-5f) return true;
  }
  return false;
}

}  // namespace

TEST(MapCells, ObjectHeightsByCodeAndVariation) {
  clear_map();
  struct Case {
    int32_t code;
    float base, step;
    int32_t period;
  } cases[] = {
      {2, 0.2f, 0.35f, 4}, {3, 0.4f, 0.5f, 5}, {10, 0.3f, 0.15f, 7}, {17, 1.0f, 0.7f, 4},  {18, 0.4f, 0.55f, 5},
      {48, 0.2f, 0.25f, 5}, {60, 1.2f, 0.5f, 3}, {65, 0.8f, 0.0f, 1}, {78, 2.6f, 0.0f, 1}, {14, 0.0f, 0.0f, 1},
  };
  for (const Case& c : cases) {
    for (int32_t x = 0; x < 6; x++) {
      bmap_set_cell(x, 4, 2, c.code);
      int32_t q = (13 * 4 + 7 * x) % 17;
      EXPECT_NEAR(scene_cell_object_height(x, 4), c.base + c.step * (float)(q % c.period), 1e-5f)
          << "code " << c.code << " x " << x;
    }
  }
  // Only high cells carry a height; outside the grid and in the base everything is 0.
  bmap_set_cell(1, 4, 1, 3);
  EXPECT_FLOAT_EQ(scene_cell_object_height(1, 4), 0.0f);
  EXPECT_FLOAT_EQ(scene_cell_top_height(-1, 4), 0.0f);
  EXPECT_FALSE(scene_cell_has_code(26, 0, 0));
  bmap_set_cell(2, 4, 2, 3);
  game_state = BASE;
  EXPECT_FLOAT_EQ(scene_cell_object_height(2, 4), 0.0f);
}

TEST(MapCells, WallLooksByKind) {
  struct Case {
    int32_t kind;
    float r, g, b;
    int32_t material;
  } cases[] = {{1, 0.34f, 0.34f, 0.34f, 2}, {11, 0.34f, 0.14f, 0.10f, 11}, {12, 0.26f, 0.16f, 0.09f, 10},
               {13, 0.42f, 0.44f, 0.45f, 12}};
  for (const Case& c : cases) {
    float rgb[3];
    scene_wall_colour(c.kind, rgb);
    EXPECT_FLOAT_EQ(rgb[0] + rgb[1] + rgb[2], c.r + c.g + c.b) << c.kind;
    EXPECT_FLOAT_EQ(rgb[1], c.g) << c.kind;
    EXPECT_EQ(scene_wall_material(c.kind), c.material) << c.kind;
  }
}

TEST(MapCells, SmallObjectsLeanWithTheSlopeAndLetterPropsStandUpright) {
  clear_map();
  bmap_relief_on = 1;
  for (int y = 0; y < 27; y++) {
    for (int x = 0; x < 27; x++) bmap_corner_height[y * 27 + x] = 0.5f * (float)x;
  }
  struct Case {
    int32_t kind, code;
    bool tilted;
  } cases[] = {{1, 22, true}, {1, 15, true}, {2, 23, false}, {2, 10, false}, {2, 'D', false}, {1, 2, false}};
  for (const Case& c : cases) {
    bmap_set_cell(5, 5, c.kind, c.code);
    mdl_identity();
    scene_cell_place(5, 5);
    EXPECT_EQ(mdl_matrix.y_axis.x != 0.0f, c.tilted) << "code " << c.code;
    EXPECT_NEAR(mdl_matrix.translation.y, bmap_ground_height(5.5f, 5.5f), 1e-5f);
  }
}

TEST(MapCells, RubbleKeepsTheLookOfTheWallThatStoodThere) {
  clear_map();
  bmap_set_cell(4, 4, 2, 12);
  bmap_set_cell(5, 4, 2, 12);
  scene_struct_analyse();
  bmap_set_cell(4, 4, 0, 9);  // blown away: rubble on a free cell
  int32_t n = draw_cell(4, 4);
  ASSERT_EQ(n, 4);
  // Long timber splinters: 1.9 times as long, 0.6 as high.
  EXPECT_NEAR(mdl_instances[0].ih[0], 1.9f * 0.12f, 1e-5f);
  EXPECT_EQ(mdl_instances[0].ic[3], 10.0f);
  // Rubble on a cell that was never a wall is grey stone; on a low cell six pieces.
  bmap_set_cell(8, 8, 1, 9);
  EXPECT_EQ(draw_cell(8, 8), 6);
  EXPECT_EQ(mdl_instances[0].ic[3], 2.0f);
  EXPECT_NEAR(mdl_instances[0].ic[0], 0.26f, 1e-6f);
}

TEST(MapCells, TheCageHoldsTheMissionPersonFacingOut) {
  clear_map();
  wmode = 0;
  battle_world_mission = 0;
  bmap_set_cell(6, 6, 1, 6);
  int32_t n = draw_cell(6, 6);
  ASSERT_GT(n, 10 + 20) << "floor, roof, four bars with their strips, and a figure";
  float cx = 6.5f, cz = 6.5f, base = bmap_ground_height(cx, cz);
  std::vector<float> crew_colours;
  float turned = 0.0f;
  for (int32_t i = 10; i < n; i++) {
    const Instance& in = mdl_instances[i];
    EXPECT_LT(std::fabs(in.r0[3] - cx), 0.45f) << "instance " << i;
    EXPECT_LT(std::fabs(in.r2[3] - cz), 0.45f) << "instance " << i;
    EXPECT_GT(in.r1[3], base + 0.1f - 0.05f) << "the figure stands on the floor plate";
    EXPECT_LT(in.r1[3], base + 1.95f) << "and under the roof";
    crew_colours.push_back(in.ic[0]);
    turned += in.r2[2];
  }
  // The same figure drawn unturned: turning by pi about Y negates every part's z-axis depth.
  Unit crew;
  std::memset(&crew, 0, sizeof crew);
  crew.kind = 8;
  crew.cell_x = crew.cell_y = 50;
  crew.alive = 1;
  crew.charges = 1;
  crew.weapon = 17;
  crew.item2 = -1;
  mdl_begin_frame();
  mdl_identity();
  draw_soldier(&crew, 0.92f, 0);
  ASSERT_EQ(mdl_instance_count, n - 10);
  float upright = 0.0f;
  for (int32_t i = 0; i < mdl_instance_count; i++) upright += mdl_instances[i].r2[2];
  EXPECT_GT(std::fabs(upright), 1.0f);
  EXPECT_NEAR(turned, -upright, 1e-3f * n);
  // In the world a rescue of person kind 2 puts that person in the cage instead of the crew figure.
  wmode = 1;
  battle_world_mission = 2;
  battle_gear_need = 0;
  int32_t m = draw_cell(6, 6);
  bool differs = m != n;
  for (int32_t i = 10; i < m && i < n && !differs; i++) differs = mdl_instances[i].ic[0] != crew_colours[i - 10];
  EXPECT_TRUE(differs);
  EXPECT_EQ(mdl_material_remap, 0);
  wmode = 0;
  battle_world_mission = 0;
}

TEST(MapCells, NeighbouringCratesDifferAndLowWallsComeFromTheStructures) {
  clear_map();
  bmap_set_cell(3, 3, 1, 4);
  bmap_set_cell(4, 3, 1, 4);
  ASSERT_GT(draw_cell(3, 3), 0);
  Instance a = mdl_instances[0];
  ASSERT_GT(draw_cell(4, 3), 0);
  Instance b = mdl_instances[0];
  EXPECT_NE(a.ie[3], b.ie[3]);
  EXPECT_NE(a.ic[0] + a.ic[1], b.ic[0] + b.ic[1]);
  bmap_set_cell(6, 3, 1, 0);
  EXPECT_EQ(draw_cell(6, 3), 0);
  bmap_set_cell(7, 3, 2, 1);
  EXPECT_EQ(draw_cell(7, 3), 0);
  // After every cell the instance values are back at their defaults.
  bmap_set_cell(8, 3, 2, 59);
  draw_cell(8, 3);
  EXPECT_EQ(mdl_alpha, 1.0f);
  EXPECT_EQ(mdl_seed, 0.0f);
  EXPECT_EQ(mdl_shape, 0.0f);
  EXPECT_EQ(mdl_glow, 0.0f);
}

TEST(MapObjects, WallsAndCoveredCellsDrawNothingAndOtherCodesReachTheLetterProps) {
  clear_map();
  const int32_t nothing[] = {11, 12, 13, 27, 35, 36, 37, 41, 'C', 'E', 'I', 'T', 'W', 'Y'};
  for (int32_t code : nothing) {
    EXPECT_EQ(draw_object(5, 5, code, 3.0f), 0) << "code " << code;
    EXPECT_EQ(mdl_alpha, 1.0f) << "code " << code;
  }
  // A code outside the models is handed on unchanged: 70 ("F") draws its pipes, 5 and 16 are
  // unknown there and logged once each, drawn as nothing.
  EXPECT_GT(draw_object(5, 5, 'F', 0.0f), 0);
  int32_t unknown = scene_unknown_code_count;
  EXPECT_EQ(draw_object(5, 5, 16, 0.0f), 0);
  EXPECT_EQ(draw_object(5, 5, 5, 0.0f), 0);
  EXPECT_EQ(scene_unknown_code_count, unknown + 2);
}

TEST(MapObjects, PaintRowsByVariation) {
  clear_map();
  const float car[4][3] = {{0.35f, 0.05f, 0.04f}, {0.06f, 0.14f, 0.28f}, {0.4f, 0.4f, 0.42f}, {0.3f, 0.26f, 0.08f}};
  for (int32_t v = 0; v < 8; v++) {
    draw_object(3, 3, 25, (float)v);
    EXPECT_TRUE(has_colour(car[v & 3][0], car[v & 3][1], car[v & 3][2])) << "car v " << v;
  }
  const float boat[3][3] = {{0.07f, 0.14f, 0.24f}, {0.3f, 0.35f, 0.33f}, {0.3f, 0.0f, 0.42f}};
  for (int32_t v = 0; v < 6; v++) {
    draw_object(3, 3, 50, (float)v);
    EXPECT_TRUE(has_colour(boat[v % 3][0], boat[v % 3][1], boat[v % 3][2])) << "boat v " << v;
  }
  const float container[4][3] = {
      {0.3f, 0.12f, 0.07f}, {0.11f, 0.2f, 0.12f}, {0.1f, 0.15f, 0.25f}, {0.28f, 0.28f, 0.26f}};
  for (int32_t x = 2; x < 6; x++) {
    clear_map();
    bmap_set_cell(x, 7, 2, 43);
    draw_object(x, 7, 43, 0.0f);
    const float* want = container[(7 * x + 13 * 7) & 3];
    EXPECT_TRUE(has_colour(want[0], want[1], want[2])) << "container x " << x;
  }
  const float panels[3][3] = {{0.18f, 0.24f, 0.17f}, {0.3f, 0.17f, 0.1f}, {0.16f, 0.2f, 0.3f}};
  for (int32_t v = 0; v < 3; v++) {
    draw_object(3, 3, 61, (float)v);
    EXPECT_TRUE(has_colour(panels[v][0], panels[v][1], panels[v][2])) << "panel v " << v;
  }
}

TEST(MapObjects, RunsAreDrawnOnceFromTheirFirstCell) {
  clear_map();
  for (int32_t x = 4; x <= 6; x++) bmap_set_cell(x, 5, 2, 43);
  EXPECT_EQ(scene_object_run_length(4, 5, 0), 3);
  EXPECT_EQ(scene_object_run_length(5, 5, 0), 0);
  int32_t first = draw_object(4, 5, 43, 0.0f);
  int32_t second = draw_object(5, 5, 43, 0.0f);
  EXPECT_GT(first, second);
  // The body of the first cell is three cells long.
  draw_object(4, 5, 43, 0.0f);
  float longest = 0.0f;
  for (int32_t i = 0; i < mdl_instance_count; i++) longest = std::fmax(longest, mdl_instances[i].ih[0]);
  EXPECT_NEAR(longest, (3.0f - 0.04f) * 0.5f, 1e-5f);
  // A step in the ground of 0.02 or more breaks the run in two.
  bmap_relief_on = 1;
  data_rules[1097] = 100;
  for (int y = 0; y < 27; y++) {
    for (int x = 0; x < 27; x++) bmap_corner_height[y * 27 + x] = x >= 6 ? 0.05f : 0.0f;
  }
  EXPECT_EQ(scene_object_run_length(4, 5, 0), 1);
  EXPECT_GT(scene_object_run_length(5, 5, 0), 0);
}

TEST(MapObjects, TheRackAndTheCartLeaveTheirFirstPlaceEmptyAtZero) {
  clear_map();
  int32_t rack0 = draw_object(3, 3, 14, 0.0f);
  int32_t rack1 = draw_object(3, 3, 14, 1.0f);
  EXPECT_EQ(rack1 - rack0, 1);
  int32_t cart0 = draw_object(3, 3, 54, 0.0f);
  int32_t cart1 = draw_object(3, 3, 54, 1.0f);
  EXPECT_EQ(cart1 - cart0, 1);
}

TEST(MapObjects, AnimatedModelsMoveWithTheGameTimeOnly) {
  clear_map();
  const int32_t animated[] = {17, 18, 32, 33, 38, 39, 42, 55, 57, 60};
  for (int32_t code : animated) {
    bmap_set_cell(6, 6, 2, code);
    game_time = 1.3f;
    draw_object(6, 6, code, 3.0f);
    std::vector<Instance> a(mdl_instances, mdl_instances + mdl_instance_count);
    draw_object(6, 6, code, 3.0f);
    EXPECT_EQ(std::memcmp(a.data(), mdl_instances, a.size() * sizeof(Instance)), 0) << "code " << code;
    game_time = 0.6f;
    draw_object(6, 6, code, 3.0f);
    EXPECT_NE(std::memcmp(a.data(), mdl_instances, a.size() * sizeof(Instance)), 0) << "code " << code;
  }
}

TEST(MapLetters, PipesJoinTheirNeighbours) {
  clear_map();
  bmap_set_cell(5, 5, 2, 'F');
  draw_object(5, 5, 'F', 0.0f);
  // Alone: along x, both ways (pipe ends at x = +-0.5).
  bool plus_x = false, plus_z = false;
  auto scan = [&]() {
    plus_x = plus_z = false;
    for (int32_t i = 0; i < mdl_instance_count; i++) {
      const Instance& in = mdl_instances[i];
      if (in.ie[1] != 86.0f) continue;
      if (in.r0[3] > 0.2f) plus_x = true;
      if (in.r2[3] > 0.2f) plus_z = true;
    }
  };
  scan();
  EXPECT_TRUE(plus_x);
  EXPECT_FALSE(plus_z);
  bmap_set_cell(5, 6, 2, 'C');
  draw_object(5, 5, 'F', 0.0f);
  scan();
  EXPECT_FALSE(plus_x);
  EXPECT_TRUE(plus_z);
}

TEST(MapLetters, PylonsFiveApartShareTheirLineAndIslandsShareACanopy) {
  clear_map();
  bmap_set_cell(10, 5, 2, 'O');
  bmap_set_cell(10, 10, 2, 'O');
  // The centre of the farthest cable piece: seven pieces end half a piece short of the end.
  auto reach = [](float sign) {
    float far = 0.0f;
    for (int32_t i = 0; i < mdl_instance_count; i++) far = std::fmax(far, sign * mdl_instances[i].r2[3]);
    return far;
  };
  draw_object(10, 5, 'O', 0.0f);
  EXPECT_NEAR(reach(1.0f), 5.0f - 5.0f / 14.0f, 0.01f);  // to the next pylon
  EXPECT_NEAR(reach(-1.0f), 6.5f, 0.01f);                // nothing behind: seven cells
  draw_object(10, 10, 'O', 0.0f);
  EXPECT_NEAR(reach(1.0f), 6.5f, 0.01f);
  EXPECT_LT(reach(-1.0f), 1.0f);  // the line behind is drawn by the other pylon
  bmap_set_cell(3, 3, 2, 'A');
  int32_t alone = draw_object(3, 3, 'A', 0.0f);
  bmap_set_cell(6, 3, 2, 'A');
  EXPECT_EQ(draw_object(3, 3, 'A', 0.0f), alone - 2);
}

TEST(MapLetters, TheTurbineTurnsWithTheGameTimeAndAlphaIsRestored) {
  clear_map();
  game_time = 0.0f;
  draw_object(5, 5, 'K', 2.0f);
  std::vector<Instance> a(mdl_instances, mdl_instances + mdl_instance_count);
  EXPECT_EQ(mdl_alpha, 1.0f);
  EXPECT_EQ(a[0].ie[2], 0.0f);  // drawn with instance alpha 0
  draw_object(5, 5, 'K', 2.0f);
  EXPECT_EQ(std::memcmp(a.data(), mdl_instances, a.size() * sizeof(Instance)), 0);
  game_time = 0.5f;
  draw_object(5, 5, 'K', 2.0f);
  EXPECT_NE(std::memcmp(a.data(), mdl_instances, a.size() * sizeof(Instance)), 0);
  // A crop row on a free cell is drawn by the dispatcher the same as through the models.
  bmap_set_cell(7, 7, 0, 'Q');
  int32_t free_cell = draw_cell(7, 7);
  bmap_set_cell(7, 7, 1, 'Q');
  EXPECT_EQ(draw_cell(7, 7), free_cell);
  EXPECT_GT(free_cell, 0);
}

TEST(MapObjects, TreeKindsFollowTheMapKindAndTheGrove) {
  clear_map();
  int32_t counts[3][5] = {};
  const int32_t kinds[3] = {2, 17, 1};
  for (int32_t k = 0; k < 3; k++) {
    battle_bio = kinds[k];
    std::memset(&battle_grid, 0, sizeof battle_grid);
    if (k == 2) {
      for (int32_t x = 0; x < 26; x++) {
        for (int32_t y = 0; y < 26; y += 2) bmap_set_cell(x, y, 2, 10);
      }
    }
    for (int32_t x = 2; x < 24; x++) {
      for (int32_t y = 2; y < 24; y++) {
        int32_t t = scene_tree_kind(x, y);
        ASSERT_GE(t, 0);
        ASSERT_LE(t, 4);
        counts[k][t]++;
      }
    }
  }
  // Most trees of an ordinary map are kinds 2 and 3; on map kind 17 and in a grove of map kind
  // 1 most are kinds 0 and 1.
  EXPECT_GT(counts[0][2] + counts[0][3], counts[0][0] + counts[0][1]);
  EXPECT_LT(counts[1][2] + counts[1][3], counts[1][0] + counts[1][1]);
  EXPECT_LT(counts[2][2] + counts[2][3], counts[2][0] + counts[2][1]);
}

TEST(MapCells, TreesBetweenTheCameraAndTheHoveredCellAreSeeThrough) {
  clear_map();
  battle_unit_count = 0;
  battle_hover_x = 5;
  battle_hover_y = 5;
  battle_hover_slot = -1;
  cam_eye = vec3_make(5.5f, 20.0f, -10.0f);
  scene_reveal_points();
  ASSERT_EQ(scene_reveal_count, 1);
  EXPECT_EQ(scene_plant_hides_point(5, 2), 1);   // on the sight line at crown height
  EXPECT_EQ(scene_plant_hides_point(12, 2), 0);  // well beside it
  EXPECT_EQ(scene_plant_hides_point(5, 10), 0);  // behind the point
  // With the mouse over an order button the hovered cell adds no point.
  battle_hover_slot = 3;
  scene_reveal_points();
  EXPECT_EQ(scene_reveal_count, 0);
  EXPECT_EQ(scene_plant_hides_point(5, 2), 0);
  // Outside the battle there is nothing to reveal.
  battle_hover_slot = -1;
  game_state = MENU;
  scene_reveal_points();
  EXPECT_EQ(scene_reveal_count, 0);
}

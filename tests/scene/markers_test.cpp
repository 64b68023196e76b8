// The order markers of the selected soldier, the deployment cells with the drag threshold, the
// splinters of a critical hit and the online highlight.
#include <gtest/gtest.h>

#include <cstring>

#include "../render/battle_view.h"
#include "anim_units.h"
#include "stream_colour.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/combat.h"
#include "battle/grid.h"
#include "battle/unit.h"
#include "render/model_kit.h"
#include "scene/markers.h"
#include "scene/scene.h"
#include "scene/soldier.h"

namespace {

// A selected squad soldier in slot 0 on an open flat map at (5, 5).
Unit* selected_soldier(int32_t ap) {
  test_battle_view_on_concrete();
  battle_unit_count = 0;
  Unit* s = anim_test::place_unit(0, 1, 5.5f, 5.5f);
  // Cell and destination agree, and 5.5 is the middle of cell 5, so the soldier stands still where
  // the markers expect it.
  s->cell_x = s->dest_x = 5;
  s->cell_y = s->dest_y = 5;
  s->ap = ap;
  s->mobility = 8;
  battle_squad_count = 1;
  battle_selected_unit = 0;
  battle_order_mode = 0;
  // Nothing is hovered at first, neither a cell nor an order button, so a test adds hover markers
  // by setting these itself.
  battle_hover_x = battle_hover_y = -1;
  battle_hover_slot = -1;
  battle_intro_timer = 0.0f;
  return s;
}

// Empties the instance stream first, so the result counts the order markers alone and the colour
// counts that follow see just this draw.
int32_t draw_orders() {
  mdl_instance_count = 0;
  draw_order_markers();
  return mdl_instance_count;
}

}  // namespace

// Steps through 0, 1 and 2 action points. The 8 boxes of the bare ring found here are the base
// that the area order totals build on.
TEST(SceneMarkers, ActionPointsChooseTheReachZones) {
  selected_soldier(0);
  EXPECT_EQ(draw_orders(), 8) << "no action points: the selection ring only";

  selected_soldier(1);
  draw_orders();
  EXPECT_EQ(stream_colour_count(0.15f, 0.75f, 1.0f), 0) << "one action point has no inner zone";
  EXPECT_GT(stream_colour_count(1.0f, 0.65f, 0.1f), 0);

  selected_soldier(2);
  draw_orders();
  EXPECT_GT(stream_colour_count(0.15f, 0.75f, 1.0f), 0);
  EXPECT_GT(stream_colour_count(1.0f, 0.65f, 0.1f), 0);
}

// The outline drawn without a hover is the base count. Cell (7, 5) lies two steps from (5, 5),
// hence two beams, and their colour differs slightly from the zone outline's, so the outline adds
// nothing to that count.
TEST(SceneMarkers, HoverShowsPathAndBracketsOnlyOnAnotherReachableCell) {
  selected_soldier(2);
  int32_t outline = draw_orders();
  battle_hover_x = 5, battle_hover_y = 5;
  EXPECT_EQ(draw_orders(), outline) << "its own cell";
  battle_hover_x = 7;
  int32_t hovered = draw_orders();
  EXPECT_GE(hovered, outline + 2 + 8) << "two path beams and eight bracket bars";
  EXPECT_EQ(stream_colour_count(0.2f, 0.85f, 1.0f), hovered - outline) << "all in the inner zone's colour";
  battle_hover_slot = 3;
  EXPECT_EQ(draw_orders(), outline) << "an order button is hovered: the outline stays";
}

TEST(SceneMarkers, NothingWhileOrdersAreNotAllowed) {
  selected_soldier(2);
  battle_side_to_move = 1;
  EXPECT_EQ(draw_orders(), 0);
  // The turn is given back first, so the second zero can come from the dead soldier alone.
  battle_side_to_move = 0;
  battle_units[0].alive = 0;
  EXPECT_EQ(draw_orders(), 0);
}

// Each total is the 8 ring boxes plus the order's own dots. The soldier has two action points, so
// a reach outline drawn in these modes would break the exact counts.
TEST(SceneMarkers, AreaOrdersDrawTheirDotRings) {
  selected_soldier(2);
  battle_hover_x = 8, battle_hover_y = 5;
  struct Case {
    int32_t mode, boxes;
  } cases[] = {{4, 8 + 90}, {2, 8 + 40}, {5, 8 + 8}};
  for (const Case& c : cases) {
    battle_order_mode = c.mode;
    EXPECT_EQ(draw_orders(), c.boxes) << c.mode;
  }
  // The throw circle is dim out of range (64 squared cells).
  battle_order_mode = 2;
  // From x = 5 to x = 25 is 20 cells, 400 squared and well past 64, so all 40 dots must take the
  // dim colour.
  battle_hover_x = 25;
  draw_orders();
  EXPECT_EQ(stream_colour_count(1.0f, 0.1f, 0.05f), 40);
}

// Drawing the cells is also what updates the drag flag. The limit itself is still a click: 6
// pixels give 36, while 7 give 49 and start the drag.
TEST(SceneMarkers, DragStartsPastSixPixels) {
  selected_soldier(2);
  battle_deploy_phase = 1;
  battle_deploy_grab = 0;
  battle_deploy_dragged = 0;
  battle_deploy_press_x = 100, battle_deploy_press_y = 100;
  mouse_x = 106, mouse_y = 100;
  draw_deploy_cells();
  EXPECT_EQ(battle_deploy_dragged, 0) << "36 squared pixels";
  mouse_x = 107;
  draw_deploy_cells();
  EXPECT_EQ(battle_deploy_dragged, 1);
}

TEST(SceneMarkers, DeployCellsMarkThePickedSoldiersCell) {
  Unit* s = selected_soldier(2);
  // Row 1 is the middle of the three rows and x = 10 is away from the block's ends, so this cell
  // has no outside edge to add to the count.
  s->cell_x = 10, s->cell_y = 1;
  battle_deploy_phase = 1;
  battle_deploy_grab = -1;
  battle_deploy_pick = 0;
  mdl_instance_count = 0;
  draw_deploy_cells();
  // 24 cells; edges only along the outside of the 8 x 3 block: 2 x 8 + 2 x 3.
  EXPECT_EQ(mdl_instance_count, 24 + 22);
  EXPECT_EQ(stream_colour_count(1.0f, 0.75f, 0.2f), 1) << "its own cell, inside the block: no edge";
  EXPECT_EQ(scene_deploy_drop_bad(10, 1, 0), 1) << "dropped on itself";
  EXPECT_EQ(scene_deploy_drop_bad(11, 1, 0), 0);
  EXPECT_EQ(scene_deploy_drop_bad(11, 3, 0), 1) << "outside the rows";
}

// The first case is the one that draws; each later row changes a single condition of it, so a zero
// points at that condition.
TEST(SceneMarkers, CritSparksOnlyOnAHitMachineWithinTheirTime) {
  selected_soldier(2);
  Unit* m = anim_test::place_unit(1, 4, 5.5f, 8.5f, 12);
  m->side = 1;
  m->cell_x = 5, m->cell_y = 8;
  battle_visibility[0][1] = 1;
  game_time = 20.0f;
  battle_crit_film = 1;
  battle_crit_film_start = 19.9f;
  battle_crit_film_target = 1;
  battle_crit_film_weapon = 1;
  struct Case {
    const char* name;
    int32_t kind;
    float age;
    int32_t flag;
    int32_t boxes;
  } cases[] = {
      {"machine", 4, 0.1f, 1, 10},
      {"a soldier gets none", 1, 0.1f, 1, 0},
      {"older than 0.48 s", 4, 0.49f, 1, 0},
      {"not a critical record", 4, 0.1f, 0, 0},
      {"recorded in the future", 4, -0.1f, 1, 0},
  };
  for (const Case& c : cases) {
    m->kind = c.kind;
    // The age is taken back from the game time of 20: 0.1 gives a record at 19.9, and -0.1 gives
    // one at 20.1, which has not happened yet.
    battle_hit_records[1].time = game_time - c.age;
    battle_hit_records[1].flag = (uint8_t)c.flag;
    battle_hit_records[1].variant = 0;
    mdl_instance_count = 0;
    draw_crit_sparks();
    EXPECT_EQ(mdl_instance_count, c.boxes) << c.name;
  }
}

TEST(SceneMarkers, HighlightOnlyInTheOnlineWorld) {
  Unit* s = selected_soldier(2);
  wmode = 0;
  EXPECT_EQ(draw_unit_highlighted(s), 0);
  wmode = 1;
  EXPECT_EQ(draw_unit_highlighted(s), 0) << "no member asked for";
  // The mode is a global that outlives the test, so it goes back to 0 for whatever runs next.
  wmode = 0;
}

// The battle frame at every shape of screen: where each control takes a click (the squad list's
// rows and toggles, the action bar's cards and boxes, the target panel's confirm, the overwatch
// choice, the deployment's done button, the pause overlay, the end screens' buttons), checked for
// overlaps and for areas off the screen in both languages on a real battle; and a click on a
// panel of the frame that reaches no cell or soldier behind it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <iterator>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "../battle/mapgen_support.h"
#include "battle/abilities.h"
#include "battle/battle.h"
#include "battle/combat.h"
#include "battle/grid.h"
#include "battle/operation.h"
#include "battle/orders.h"
#include "battle/start.h"
#include "battle/unit.h"
#include "core/math.h"
#include "data/datafile.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "platform/plat.h"
#include "render/camera.h"
#include "render/gfx.h"
#include "squad/squad.h"
#include "support/catalogue_file.h"
#include "support/click_areas.h"
#include "support/utf8_text.h"
#include "support/ui_fake.h"
#include "ui/frame.h"
#include "ui/hud.h"
#include "ui/notify.h"
#include "ui/report.h"
#include "ui/screens.h"
#include "ui/ui.h"
#include "world/encounter.h"
#include "world/world.h"
#include "worldui/worldui.h"

namespace {

struct BattleClickAreas : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(mapgen_load_content_rules());
    wmode = 1, online_mode = 0;
    squad_count = 4;
    for (int32_t i = 0; i < 4; i++) unit_init_recruit(&squad_roster[i], i), squad_selected[i] = 1;
    game_state = WORLD;
    std::memset(&battle_retry_save, 0, sizeof battle_retry_save);
    battle_start(1, 0);
    ASSERT_EQ(game_state, (uint32_t)PLAY);
    battle_landing_snap();
    battle_intro_timer = 0.0f;
    battle_deploy_phase = 0;
    battle_selected_unit = 0;
  }
  void TearDown() override { wmode = 0, online_mode = 0; }
  // The camera at rest over the middle of the grid, from 20 units, so that the cells under the
  // panels are known.
  static void overhead_view() {
    cam_focus_x = cam_focus_eased_x = 13.0f, cam_focus_z = cam_focus_eased_z = 13.0f;
    cam_dist = cam_dist_target = 20.0f;
    cam_yaw = cam_yaw_target = 0.0f, cam_shake = 0.0f;
  }
  // The frame laid out on a 4:3 screen by the recording backend, under the overhead camera.
  static void overhead_view_at_4_to_3() {
    click_areas_set_shape({1024, 768, "1024x768"});
    ui_fake_install();
    overhead_view();
  }
  // The first machine of the battle still standing, -1 for none.
  static int32_t first_machine() {
    for (int32_t i = 0; i < battle_unit_count; i++)
      if (battle_units[i].side != 0 && battle_units[i].alive) return i;
    return -1;
  }
  // The first perk with an order of its own on the bar, 0 for none.
  static int32_t perk_with_an_order() {
    for (int32_t p = 1; p <= PERK_COUNT; p++)
      if (unit_perk_param(p, 0) == 1) return p;
    return 0;
  }
};

// Whether the record holds an area (a panel, a row that holds controls or a control) laid out by
// the function of that name: a draw that names the function its state shows fails on a bare
// screen, where the areas of what was drawn instead pass the check all the same.
bool recorded_from(const char* function) {
  for (int32_t i = 0; i < ui_click_area_count; i++) {
    const char* f = ui_click_areas[i].site.function;
    if (f && !std::strcmp(f, function)) return true;
  }
  return false;
}

// One frame as the game runs it: the picking after the update, then the interface, which is what
// the player sees from then on (the next click and pick read it); whether the frame laid out an
// area from each function named.
bool frame(const std::vector<const char*>& drawn = {}) {
  input_pick();
  ui_frame_and_event_panel();
  ui_click_frame_end();
  for (const char* function : drawn)
    if (!recorded_from(function)) {
      ADD_FAILURE() << "nothing of " << function << " was laid out";
      return false;
    }
  return true;
}

// A frame with the pointer resting on the card of the order slot: one drawn unrecorded for the pick
// between frames, then the frame recorded, which shows the card hovered with its description.
bool frame_with_pointer_on_card(int32_t id, const std::vector<const char*>& drawn) {
  float x, y, w, h;
  ui_hud_button_rect(id, &x, &y, &w, &h);
  mouse_x = (int32_t)(x + w / 2), mouse_y = (int32_t)(y + h / 2);
  int32_t recording = ui_click_recording;
  ui_click_recording = 0;
  frame();
  ui_click_frame_end();
  ui_click_area_count = ui_click_text_count = 0;
  ui_click_recording = recording;
  return frame(drawn);
}

// A click as the window brings it (the left button unless told): press and release at (x, y)
// pixels.
void click_at(int32_t x, int32_t y, int32_t button = PLAT_BUTTON_LEFT) {
  PlatEvent e;
  std::memset(&e, 0, sizeof e);
  e.kind = PLAT_EVENT_BUTTON_DOWN, e.button = button, e.x = x, e.y = y;
  app_wndproc(&e);
  e.kind = PLAT_EVENT_BUTTON_UP;
  app_wndproc(&e);
}

// A click as the player makes it on what the screen shows: the frame of the state as it stands
// (the player sees it before clicking), the click at (x, y) pixels, and the next frame, whose
// controls take it.
void press_at(int32_t x, int32_t y) {
  frame();
  click_at(x, y);
  frame();
}

// A point (pixels) inside the rectangle (units) where the picking finds a cell of the battle
// when no panel is drawn: what a click there would reach if the panel let it through.
bool cell_behind(float x, float y, float w, float h, int32_t* px, int32_t* py, int32_t* cx, int32_t* cy) {
  float s = ui_scale;
  for (float v = y + 4; v < y + h - 4; v += 8)
    for (float u = x + 4; u < x + w - 4; u += 8) {
      mouse_x = (int32_t)(u * s), mouse_y = (int32_t)(v * s);
      ui_click_areas_reset();
      input_pick();
      if (battle_hover_x >= 0 && battle_hover_slot < 0) {
        *px = mouse_x, *py = mouse_y, *cx = battle_hover_x, *cy = battle_hover_y;
        return true;
      }
    }
  return false;
}

}  // namespace

TEST_F(BattleClickAreas, EachStateOfTheBattleFrame) {
  const int32_t machine = first_machine();
  ASSERT_GE(machine, 0);
  // Every button the bar can show at once: a barrage call, an objective point beside the
  // soldier and a perk with its own order.
  const int32_t perk = perk_with_an_order();
  ASSERT_GT(perk, 0);
  const Unit& soldier = battle_units[0];
  struct Case {
    const char* what;
    int32_t order_mode, overwatch, deploy, menu, online, full_bar;
    std::vector<const char*> drawn;  // what draws the state
  } cases[] = {
      {"a turn with a soldier selected", 0, 0, 0, 0, 0, 0, {"action_bar", "battle_hud_unit_panel"}},
      {"a turn online, with the report button", 0, 0, 0, 0, 1, 0, {"action_bar", "ui_report_button"}},
      {"a turn with every button of the bar", 0, 0, 0, 0, 0, 1, {"barrage_card", "perk_card", "objective_card"}},
      {"the overwatch choice", 0, 1, 0, 0, 0, 0, {"overwatch_choice"}},
      {"the overwatch choice beside an objective, with a perk", 0, 1, 0, 0, 0, 1, {"overwatch_choice"}},
      {"aiming at a machine", 1, 0, 0, 0, 0, 0, {"target_panel"}},
      {"the deployment", 0, 0, 1, 0, 0, 0, {"ui_battle_deploy"}},
      {"the pause offline", 0, 0, 0, 1, 0, 0, {"ui_pause_overlay"}},
      {"the pause online", 0, 0, 0, 1, 1, 0, {"ui_pause_overlay"}},
  };
  for (const Case& c : cases) {
    check_click_areas_every_shape(c.what, [&] {
      battle_order_mode = c.order_mode, battle_target_unit = c.order_mode == 1 ? machine : -1;
      battle_overwatch_menu = c.overwatch;
      battle_deploy_phase = c.deploy;
      ui_menu_open = c.menu;
      online_mode = c.online;
      battle_barrage_calls = c.full_bar;
      data_rules[RULE_PERKS_ON] = c.full_bar;
      unit_slot_perk[0] = (uint8_t)(c.full_bar ? perk : 0);
      battle_point_count = c.full_bar;
      battle_points[0] = ObjectivePoint{};
      battle_points[0].cell_x = soldier.cell_x + 1, battle_points[0].cell_y = soldier.cell_y;
      return frame(c.drawn);
    });
  }
  ui_menu_open = 0;
}

// The overwatch choice opened again over an armed order (aiming, throwing, healing, calling a
// barrage, placing a turret) stands where the target panel and the orders' hints do, and they wait
// for its answer: while it shows neither is drawn, and the description of the card under the
// pointer stands above the choice; Esc closes the choice and brings the target panel back, the aim
// still armed. Drawn with it, the target panel and its fire card lay over the choice's cards, and
// a hint or the description ran over them.
TEST_F(BattleClickAreas, TheOverwatchChoiceOverAnArmedOrderStandsAlone) {
  const int32_t machine = first_machine();
  ASSERT_GE(machine, 0);
  struct Case {
    const char* what;
    int32_t mode;
  } cases[] = {{"aiming at a machine", 1}, {"throwing", 2}, {"healing", 3}, {"calling a barrage", 4}, {"placing a turret", 5}};
  for (const Case& c : cases) {
    check_click_areas_every_shape(std::string("the overwatch choice over ") + c.what, [&] {
      battle_overwatch_menu = 0;
      battle_order_mode = c.mode, battle_target_unit = c.mode == 1 ? machine : -1;
      battle_barrage_calls = c.mode == 4;
      battle_order_key(ORDER_OVERWATCH);
      EXPECT_EQ(battle_order_mode, c.mode) << "the order stays armed under the choice";
      if (!battle_overwatch_menu || !frame_with_pointer_on_card(ORDER_RELOAD, {"overwatch_choice"})) return false;
      EXPECT_FALSE(recorded_from("target_panel"));
      // While aiming the cards show no description.
      if (c.mode != 1) {
        EXPECT_TRUE(click_areas_recorded_text(data_text + 5690)) << "the reload card's description";
      }
      return true;
    });
  }
  overhead_view_at_4_to_3();
  battle_order_mode = 1, battle_target_unit = machine, battle_overwatch_menu = 0;
  battle_order_key(ORDER_OVERWATCH);
  ASSERT_EQ(battle_overwatch_menu, 1);
  ui_click_areas_reset();
  frame();
  ui_click_frame_end();
  input_key_down(0x1B);
  EXPECT_EQ(battle_overwatch_menu, 0);
  EXPECT_EQ(battle_order_mode, 1);
  click_areas_begin();
  EXPECT_TRUE(frame({"target_panel"}));
  battle_order_mode = 0, battle_target_unit = -1, battle_barrage_calls = 0;
  ui_click_areas_reset();
}

// The hints of the throw, the heal and the turret's placing stand at the height of the cards over
// the bar: beside an objective point, whose card stands in the middle, or with a barrage to call,
// the hint goes up clear of those cards, and the description of the card under the pointer stands
// above them. The hint ran over the objective's card and, a long one, over the barrage's; the
// description under both.
TEST_F(BattleClickAreas, TheOrdersHintsStandClearOfTheCardsOverTheBar) {
  const Unit& soldier = battle_units[0];
  struct Case {
    const char* what;
    int32_t mode, point, barrage;
  } cases[] = {{"throwing beside an objective point", 2, 1, 0},
               {"healing with a barrage to call", 3, 0, 1},
               {"placing a turret beside a point, with a barrage to call", 5, 1, 1}};
  for (const Case& c : cases)
    check_click_areas_every_shape(c.what, [&] {
      battle_order_mode = c.mode, battle_target_unit = -1, battle_overwatch_menu = 0;
      battle_barrage_calls = c.barrage;
      battle_point_count = c.point;
      battle_points[0] = ObjectivePoint{};
      battle_points[0].cell_x = soldier.cell_x + 1, battle_points[0].cell_y = soldier.cell_y;
      std::vector<const char*> drawn = {"action_bar"};
      if (c.point) drawn.push_back("objective_card");
      if (c.barrage) drawn.push_back("barrage_card");
      if (!frame_with_pointer_on_card(ORDER_RELOAD, drawn)) return false;
      EXPECT_TRUE(click_areas_recorded_text(data_text + 5690)) << "the reload card's description";
      return true;
    });
  battle_order_mode = 0, battle_barrage_calls = 0, battle_point_count = 0;
}

// A banner over the battle (the world's word on the airship's help at the start, the turn's) keeps
// clear of the squad list, whose later columns stand in the middle of the screen with a long list,
// and of its buttons: where its line would run over a row or a button, it stands at the nearest
// place clear of them. It ran over the rows' frames and names (and on a 5:4 screen the longest
// line over the list's buttons).
TEST_F(BattleClickAreas, TheBannersKeepClearOfTheSquadList) {
  const int32_t machine = first_machine();
  ASSERT_GE(machine, 0);
  const Unit first = battle_units[0], other = battle_units[machine];
  for (int32_t rows : {4, 38}) {
    for (int32_t i = 0; i < BATTLE_UNIT_SLOTS; i++) {
      battle_units[i] = i < rows ? first : other;
      battle_units[i].side = i < rows ? 0 : 1;
    }
    battle_unit_count = BATTLE_UNIT_SLOTS;
    for (int32_t line : {1055, 1056, 1057})
      check_click_areas_every_shape("the banners over " + std::to_string(rows) + " rows, line " + std::to_string(line), [&] {
        ui_show_center_banner(data_text + 13531);
        ui_show_banner(catalog_text[line]);
        ui_banner_time = 5.0f;
        return frame({"squad_list"});
      });
  }
  ui_banner_time = ui_center_banner_time = 0.0f;
}

// F1 during the replay of a killing hit opens the report form in its place: the replay ends, and
// the form's close button takes the next click. The running replay took it, to end itself, with
// the form on the screen and no replay in sight.
TEST_F(BattleClickAreas, TheReportFormOpenedDuringAKillingHitsReplayTakesItsClicks) {
  overhead_view_at_4_to_3();
  test_load_content_language("en");
  online_mode = 1, net_state = NET_ONLINE;
  const int32_t machine = first_machine();
  ASSERT_GE(machine, 0);
  const Unit& soldier = battle_units[0];
  bool placed = false;
  for (int32_t d = 0; d < 8 && !placed; d++) {
    int32_t x = soldier.cell_x + (d % 3) - 1, y = soldier.cell_y + 1 + d / 3;
    if (bmap_in_bounds(x, y) && bmap_cell_free(x, y)) battle_place_unit(machine, x, y), placed = true;
  }
  ASSERT_TRUE(placed) << "a free cell by the soldier";
  battle_units[machine].alerted = 1;
  battle_update_vision();
  battle_hit_feedback(0, machine, 1, 0);
  ASSERT_TRUE(battle_crit_film_active()) << "the replay runs";
  ui_click_areas_reset();
  frame();
  input_key_down(0x70);
  ASSERT_EQ(ui_report_visible, 1);
  ui_fake_clear();
  frame();
  const UiFakeOp* close = nullptr;
  for (const UiFakeOp* o : ui_fake_state.colour_passes())
    if (!close && o->text() == std::u16string(catalog_text[1338])) close = o;
  ASSERT_NE(close, nullptr) << "the form's close button";
  click_at((int32_t)close->glyphs[0].x + 4, (int32_t)close->glyphs[0].y + 8);
  frame();
  EXPECT_EQ(ui_report_visible, 0) << "closed by its button";
  EXPECT_FALSE(battle_crit_film_active());
  online_mode = 0, net_state = NET_OFFLINE;
  ui_click_areas_reset();
}

// In the deployment no cursor tip shows over a machine: a click there gives no order. With the
// deployment over, the same pointer on a cell the soldier reaches shows it. It showed in the
// deployment, over the done button.
TEST_F(BattleClickAreas, NoCursorTipInTheDeployment) {
  overhead_view_at_4_to_3();
  const int32_t machine = first_machine();
  ASSERT_GE(machine, 0);
  Unit& soldier = battle_units[0];
  soldier.ap = 2;
  // The machine in sight of the soldier, and a cell he reaches from which the tip speaks of it.
  bool placed = false;
  for (int32_t d = 3; d < 7 && !placed; d++)
    if (bmap_cell_free(soldier.cell_x, soldier.cell_y + d))
      battle_place_unit(machine, soldier.cell_x, soldier.cell_y + d), placed = true;
  ASSERT_TRUE(placed);
  battle_units[machine].alerted = 1;
  battle_update_vision();
  bmap_reach_map(&soldier, math_imin(soldier.ap, 2) * soldier.mobility);
  char16_t tip[128];
  bool found = false;
  // Where the frame shows none of the interface.
  ui_click_areas_reset();
  frame();
  ui_click_frame_end();
  for (int32_t y = 0; y < BATTLE_GRID && !found; y++)
    for (int32_t x = 0; x < BATTLE_GRID && !found; x++) {
      float sx, sy;
      if (!battle_hud_cursor_tip(0, x, y, machine, tip, tip + 128)) continue;
      if (!gfx_project(bmap_ground_point((float)x + 0.5f, (float)y + 0.5f, 0.0f), &sx, &sy)) continue;
      mouse_x = (int32_t)sx, mouse_y = (int32_t)sy;
      input_pick();
      found = battle_hover_x == x && battle_hover_y == y;
    }
  ASSERT_TRUE(found) << "a cell whose tip speaks of the machine";
  for (int32_t deploy : {0, 1}) {
    SCOPED_TRACE(deploy ? "the deployment" : "the turn");
    battle_deploy_phase = deploy;
    ui_click_areas_reset();
    frame();
    ui_fake_clear();
    frame();
    bool shown = false;
    for (const UiFakeOp* o : ui_fake_state.colour_passes()) shown = shown || o->text() == std::u16string(tip);
    EXPECT_EQ(shown, !deploy);
  }
  battle_deploy_phase = 0;
}

// The cursor's tips over two machines that stand one behind the other at the foot of the screen
// both stand whole above the action bar: the first just above it, the second above the first. The
// second stayed on the bar's cards, where the first took its place above the bar.
TEST_F(BattleClickAreas, TwoCursorTipsAtTheFootOfTheScreenStandAboveTheBar) {
  test_load_content_language("en");
  click_areas_real_font();
  overhead_view_at_4_to_3();
  float s = ui_scale, H = (float)screen_h, bx, bar_top, bw, bh;
  ui_hud_button_rect(6, &bx, &bar_top, &bw, &bh);
  Unit& soldier = battle_units[0];
  soldier.ap = 1;  // every tip then says the move leaves no point to fire
  // Two free cells whose machines' tips would start on the bar, one above the other on the screen.
  cam_update();
  auto tip_at = [&](int32_t kind, int32_t x, int32_t y, float* px, float* py) {
    Vec3 head{(float)x + 0.5f, bmap_ground_height((float)x + 0.5f, (float)y + 0.5f) + unit_kind_height[kind], (float)y + 0.5f};
    if (!gfx_project(head, px, py)) return false;
    *py -= 48 * s;
    return *py > bar_top + 4 * s && *py < H - 30 * s && *px > 200 * s && *px < (float)screen_w - 200 * s;
  };
  std::vector<int32_t> machines;
  for (int32_t i = 0; i < battle_unit_count; i++)
    if (battle_units[i].side != 0 && battle_units[i].alive && !unit_kind_is_vehicle(battle_units[i].kind)) machines.push_back(i);
  ASSERT_GE(machines.size(), 2u);
  int32_t a = machines[0], b = machines[1];
  bool placed = false;
  for (int32_t c = 0; c < BATTLE_GRID * BATTLE_GRID && !placed; c++) {
    int32_t x = c % BATTLE_GRID, y = c / BATTLE_GRID;
    float ax, ay, cx, cy;
    if (!bmap_cell_free(x, y) || !tip_at(battle_units[a].kind, x, y, &ax, &ay)) continue;
    for (int32_t d = -2; d <= 2 && !placed; d++) {
      int32_t x2 = x + d, y2 = y + 1;
      if (!bmap_in_bounds(x2, y2) || !bmap_cell_free(x2, y2) || !tip_at(battle_units[b].kind, x2, y2, &cx, &cy)) continue;
      if (std::fabs(cx - ax) > 40 * s || std::fabs(cy - ay) < 30 * s) continue;
      battle_place_unit(a, x, y), battle_place_unit(b, x2, y2);
      placed = true;
    }
  }
  ASSERT_TRUE(placed) << "two cells at the foot of the screen";
  battle_units[a].alerted = battle_units[b].alerted = 1;
  // Another soldier stands by them and sees them.
  bool by = false;
  for (int32_t d = 0; d < 9 && !by; d++) {
    int32_t x = battle_units[a].cell_x + d % 3 - 1, y = battle_units[a].cell_y + d / 3 - 1;
    if (bmap_in_bounds(x, y) && bmap_cell_free(x, y)) battle_place_unit(1, x, y), by = true;
  }
  ASSERT_TRUE(by);
  battle_update_vision();
  bmap_reach_map(&soldier, soldier.mobility);
  // The pointer on a cell the soldier reaches, where the frame shows none of the interface.
  ui_click_areas_reset();
  frame();
  ui_click_frame_end();
  char16_t tip[128];
  bool found = false;
  for (int32_t c = 0; c < BATTLE_GRID * BATTLE_GRID && !found; c++) {
    int32_t x = c % BATTLE_GRID, y = c / BATTLE_GRID;
    float sx, sy;
    if (!battle_hud_cursor_tip(0, x, y, a, tip, tip + 128) || !battle_hud_cursor_tip(0, x, y, b, tip, tip + 128)) continue;
    if (!gfx_project(bmap_ground_point((float)x + 0.5f, (float)y + 0.5f, 0.0f), &sx, &sy)) continue;
    mouse_x = (int32_t)sx, mouse_y = (int32_t)sy;
    input_pick();
    found = battle_hover_x == x && battle_hover_y == y;
  }
  ASSERT_TRUE(found) << "a cell whose tips speak of both machines";
  ui_click_frame_end();
  ui_fake_clear();
  frame();
  int32_t tips = 0;
  for (const UiFakeOp* o : ui_fake_state.colour_passes()) {
    if (o->text() != std::u16string(tip)) continue;
    tips++;
    EXPECT_LT(o->glyphs.back().y, bar_top) << "a tip on the bar";
  }
  EXPECT_GE(tips, 1);
  ui_backend = &ui_backend_gl;
}

// The numbers of the points to search in a scripted operation stand over the battle as the units'
// labels do: one under the mission panel is left out with its cell, as one under a row of the
// squad list. It was drawn over the panel's frame.
TEST_F(BattleClickAreas, TheOperationsPointNumbersKeepOffTheMissionPanel) {
  test_load_content_language("en");
  click_areas_real_font();
  overhead_view_at_4_to_3();
  battle_obj = 15;
  std::memset(op_stages, 0, sizeof op_stages);
  op_stages[OP_WORD_COUNT] = 1, op_stages[OP_WORD_STAGE0] = 3, op_stage_index = 0;
  ASSERT_EQ(mission_stage_kind(), 3) << "the search of the points";
  // A point whose number the camera shows over the mission panel, and one in the open.
  float s = ui_scale, H = (float)screen_h, size = H / 27.0f;
  cam_update();
  auto number_box = [&](int32_t x, int32_t y, float box[4]) {
    float px, py;
    if (!gfx_project(Vec3{(float)x + 0.5f, 2.6f, (float)y + 0.5f}, &px, &py)) return false;
    float half = ui_text_width(size, u"1") / 2;
    box[0] = px - half, box[1] = py - 0.015f * H, box[2] = px + half, box[3] = box[1] + 1.2f * size;
    return true;
  };
  int32_t under = -1, open = -1;
  // The camera turned and moved as the player may, until a cell's number stands on the panel.
  for (int32_t view = 0; view < 8 * 16 * 3 && under < 0; view++) {
    cam_yaw = cam_yaw_target = (float)(view % 8) * MATH_PI / 4.0f;
    cam_focus_x = cam_focus_eased_x = -2.0f + 8.0f * (float)(view / 8 % 4);
    cam_focus_z = cam_focus_eased_z = -2.0f + 8.0f * (float)(view / 32 % 4);
    cam_dist = cam_dist_target = 9.0f + 5.5f * (float)(view / 128);
    cam_update();
    open = -1;
    for (int32_t c = 0; c < BATTLE_GRID * BATTLE_GRID; c++) {
      float b[4];
      if (!number_box(c % BATTLE_GRID, c / BATTLE_GRID, b)) continue;
      bool on_panel = b[0] > 40 * s && b[2] < 300 * s && b[1] > 30 * s && b[3] < 80 * s;
      bool clear = b[0] > 520 * s && b[2] < (float)screen_w - 300 * s && b[1] > 300 * s && b[3] < H - 400 * s;
      if (on_panel && under < 0) under = c;
      if (clear && open < 0) open = c;
    }
  }
  ASSERT_GE(under, 0) << "a cell behind the mission panel";
  ASSERT_GE(open, 0) << "a cell in the open";
  battle_point_count = 2;
  battle_points[0] = ObjectivePoint{}, battle_points[1] = ObjectivePoint{};
  battle_points[0].cell_x = under % BATTLE_GRID, battle_points[0].cell_y = under / BATTLE_GRID;
  battle_points[1].cell_x = open % BATTLE_GRID, battle_points[1].cell_y = open / BATTLE_GRID;
  click_areas_begin();
  ASSERT_TRUE(frame({"mission_panel"}));
  auto drawn = [](const char16_t* number) {
    for (int32_t i = 0; i < ui_click_text_count; i++)
      if (std::u16string(ui_click_texts[i].text) == number) return true;
    return false;
  };
  EXPECT_FALSE(drawn(u"1")) << "the number under the mission panel";
  EXPECT_TRUE(drawn(u"2")) << "the number in the open";
  for (const std::string& f : click_area_faults(screen_w, screen_h)) ADD_FAILURE() << f;
  battle_obj = 0, battle_point_count = 0;
  op_stages[OP_WORD_COUNT] = 0;
  ui_click_areas_reset();
  ui_backend = &ui_backend_gl;
}

TEST_F(BattleClickAreas, TheDuelAndTheEndScreens) {
  check_click_areas_every_shape("a duel's turn with its score", [] {
    battle_duel = 4, battle_score_mode = 1;
    return frame({"mission_panel", "action_bar"});
  });
  battle_duel = 0, battle_score_mode = 0;
  // The world battle's end with its leave and retry buttons, the server's rewards above them.
  world_battle_flag = 1, world_encounter_kind = 4;
  battle_retry_save.valid = 1;
  world_battle_report.shown = 1, world_battle_report.has_table = 1;
  for (uint32_t state : {(uint32_t)WIN, (uint32_t)LOSE}) {
    check_click_areas_every_shape(state == WIN ? "the won battle's end" : "the lost battle's end", [&] {
      game_state = state;
      return frame({"ui_end_screen"});
    });
  }
  world_battle_flag = 0, world_battle_report.shown = 0;
}

// The first click after a panel closes reaches the field, where the pick at the click finds the
// cell the panel covered: the target panel, whose aim a right click ends between two frames, and
// the report form, closed by its own button. The click selects the soldier standing there. The
// form closed by its button is still what the player saw in the frame that closed it: a click
// coming before another frame is drawn lands on it and does nothing; the frame drawn without it
// gives the field back.
TEST_F(BattleClickAreas, TheFirstClickAfterAPanelClosesReachesTheField) {
  overhead_view_at_4_to_3();
  const int32_t machine = first_machine();
  ASSERT_GE(machine, 0);
  float wu = (float)screen_w / ui_scale, hu = (float)screen_h / ui_scale;
  struct Case {
    const char* what;
    bool report;      // the report form, else the target panel of an aim
    float x, y, w, h;  // the panel, units
  } cases[] = {{"the target panel", false, wu / 2 - 270, hu - 350, 540, 168},
               {"the report form", true, wu / 2 - 450, 200, 900, 560}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    int32_t x, y, cx, cy;
    ASSERT_TRUE(cell_behind(c.x, c.y, c.w, c.h, &x, &y, &cx, &cy));
    battle_place_unit(1, cx, cy);
    battle_selected_unit = 0;
    ui_click_areas_reset();
    if (!c.report) {
      battle_order_mode = 1, battle_target_unit = machine;
      frame();
      // A right click that barely moves ends the aim; the loop draws its frame before the next.
      click_at(x, y, PLAT_BUTTON_RIGHT);
      ASSERT_EQ(battle_order_mode, 0);
      battle_target_unit = -1;
      frame();
    } else {
      test_load_content_language("en");
      online_mode = 1, net_state = NET_ONLINE;
      ui_report_visible = 1;
      ui_fake_clear();
      frame();
      const UiFakeOp* close = nullptr;
      for (const UiFakeOp* o : ui_fake_state.colour_passes())
        if (!close && o->text() == std::u16string(catalog_text[1338])) close = o;
      ASSERT_NE(close, nullptr) << "the form's close button";
      click_at((int32_t)close->glyphs[0].x + 4, (int32_t)close->glyphs[0].y + 8);
      frame();
      ASSERT_EQ(ui_report_visible, 0) << "closed by its button";
      click_at(x, y);
      EXPECT_EQ(battle_selected_unit, 0) << "the click reached the field through the form its frame showed";
      frame();
    }
    click_at(x, y);
    EXPECT_EQ(battle_selected_unit, 1) << "the click on cell " << cx << "," << cy << " was lost to the closed panel";
    online_mode = 0, net_state = NET_OFFLINE;
  }
}

// Under the failure dialog, the report form and the admin list no cell of the battle is hovered:
// each holds the whole screen, so from its first frame on the pick lights no cell behind it, also
// beside its own panel; once it has closed, the cell under the mouse is hovered again.
TEST_F(BattleClickAreas, UnderAModalDialogNoCellOfTheBattleIsHovered) {
  overhead_view_at_4_to_3();
  test_load_content_language("en");
  float wu = (float)screen_w / ui_scale;
  struct Case {
    const char* what;
    int32_t* open;
    float x, y, w, h;  // a part of the field beside the dialog's panel, units
  } cases[] = {{"the failure dialog", &net_fail_modal, wu / 2 - 200, 140, 400, 100},
               {"the report form", &ui_report_visible, wu / 2 - 200, 120, 400, 76},
               {"the admin list", &wui_admin_open, 4, 300, 84, 400}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    online_mode = 1, net_state = NET_ONLINE;
    int32_t x, y, cx, cy;
    ASSERT_TRUE(cell_behind(c.x, c.y, c.w, c.h, &x, &y, &cx, &cy));
    mouse_x = x, mouse_y = y;
    ui_click_areas_reset();
    frame();
    input_pick();
    ASSERT_EQ(battle_hover_x, cx) << "the cell with no dialog";
    *c.open = 1;
    for (int32_t f = 0; f < 3; f++) {
      frame();
      input_pick();
      EXPECT_EQ(battle_hover_x, -1) << "cell " << battle_hover_x << "," << battle_hover_y << " beside it, frame " << f;
      ASSERT_EQ(*c.open, 1);
    }
    *c.open = 0;
    frame();
    input_pick();
    EXPECT_EQ(battle_hover_x, cx) << "the cell once the dialog has closed";
    online_mode = 0, net_state = NET_OFFLINE;
  }
}

// A click on a panel of the frame (the squad list, the mission panel, the soldier's panel, the
// target panel) that none of its buttons takes reaches no cell or soldier behind it: the
// selection, the aim and the deployment's grab stay; with the panels gone the same click would
// have reached the cell. The report button, the squad list's auto-play button and the bar's
// cards take theirs.
TEST_F(BattleClickAreas, AClickOnAPanelReachesNothingBehindIt) {
  overhead_view_at_4_to_3();
  const int32_t machine = first_machine();
  ASSERT_GE(machine, 0);
  float wu = (float)screen_w / ui_scale, hu = (float)screen_h / ui_scale;
  struct Case {
    const char* what;
    int32_t aiming, deploy;
    float x, y, w, h;  // the panel, units
  } cases[] = {
      {"the squad list's last row", 0, 0, wu - 270, 224, 250, 60},
      {"the mission panel", 0, 0, 20, 20, 480, 70},
      {"the soldier's panel", 0, 0, 20, hu - 146, 296, 128},
      {"the target panel", 1, 0, wu / 2 - 270, hu - 350, 540, 168},
      {"the squad list in the deployment", 0, 1, wu - 270, 224, 250, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto arrange = [&] {
      battle_selected_unit = 0, battle_deploy_grab = -1, battle_deploy_phase = c.deploy;
      battle_order_mode = c.aiming, battle_target_unit = c.aiming ? machine : -1;
    };
    arrange();
    int32_t x, y, cx, cy;
    ASSERT_TRUE(cell_behind(c.x, c.y, c.w, c.h, &x, &y, &cx, &cy));
    // A soldier of the squad on the cell behind: a click reaching it selects her (or, in the
    // deployment, takes her up); while aiming, a click on a cell without a target ends the aim.
    if (!c.aiming) battle_place_unit(1, cx, cy);
    auto untouched = [&] {
      return battle_selected_unit == 0 && battle_deploy_grab < 0 && battle_order_mode == c.aiming;
    };
    ui_click_areas_reset();
    frame();
    click_at(x, y);
    EXPECT_TRUE(untouched()) << "through the panel to cell " << cx << "," << cy;
    arrange();
    ui_click_areas_reset();  // the panel not drawn
    click_at(x, y);
    EXPECT_FALSE(untouched()) << "with no panel drawn, cell " << cx << "," << cy;
    battle_deploy_pick = -1;
  }
  // Online, the report button under the mission panel opens the form, and the cell behind it
  // stays as it was.
  battle_deploy_phase = 0, battle_order_mode = 0, battle_selected_unit = 0, battle_auto_play = 0;
  online_mode = 1, net_state = NET_ONLINE;
  int32_t x, y, cx, cy;
  ASSERT_TRUE(cell_behind(20, 152, 236, 26, &x, &y, &cx, &cy));
  battle_place_unit(1, cx, cy);
  ui_click_areas_reset();
  frame();
  click_at(x, y);
  frame();
  EXPECT_EQ(ui_report_visible, 1);
  EXPECT_EQ(battle_selected_unit, 0);
  ui_report_visible = 0, online_mode = 0, net_state = NET_OFFLINE;
  // The squad list's auto-play button and the overwatch card take their clicks over the battle.
  ui_click_areas_reset();
  press_at((int32_t)((wu - 150) * ui_scale), (int32_t)((24 + 68 * 4 + 20) * ui_scale));
  EXPECT_EQ(battle_auto_play, 1);
  battle_auto_play = 0;
  float bx, by, bw, bh;
  ui_hud_button_rect(ORDER_OVERWATCH, &bx, &by, &bw, &bh);
  frame();
  click_at((int32_t)(bx + bw / 2), (int32_t)(by + bh / 2));
  EXPECT_TRUE(battle_overwatch_menu || battle_units[0].overwatch);
}

// The frame takes its near misses. The action bar's strip is the bar's: in the gap between two of
// its cards the picking finds neither a card nor a cell, and a click there selects no soldier
// standing behind it. So is each space between two pieces of the frame that stand less than a
// card over the bar is tall (60 units) apart: between the cards over the bar, between them and
// the bar (the band under them), between the target panel and its fire card, between the bar and
// the unit panel or the weapon boxes beside it, and between the squad list's rows, its auto-play
// button and its option toggle. Where two stand farther apart the battle between them takes the
// click. With the frame not drawn every point reaches the cell.
TEST_F(BattleClickAreas, TheGapsBetweenTheBarsCardsReachNoCell) {
  overhead_view();
  const int32_t row[] = {ORDER_FIRE, ORDER_OVERWATCH, ORDER_HUNKER, ORDER_RELOAD, ORDER_GRENADE, ORDER_ABILITY, ORDER_END_TURN};
  for (const ScreenShape& shape : k_screen_shapes) {
    SCOPED_TRACE(shape.name);
    click_areas_set_shape(shape);
    ui_fake_install();
    for (size_t k = 0; k + 1 < sizeof row / sizeof row[0]; k++) {
      SCOPED_TRACE(k);
      float ax, ay, aw, ah, bx, by, bw, bh;
      ui_hud_button_rect(row[k], &ax, &ay, &aw, &ah);
      ui_hud_button_rect(row[k + 1], &bx, &by, &bw, &bh);
      ASSERT_GT(bx - (ax + aw), 2.0f) << "a gap of two pixels or more";
      int32_t x = (int32_t)((ax + aw + bx) / 2), y = (int32_t)(ay + ah / 2);
      mouse_x = x, mouse_y = y;
      ui_click_areas_reset();  // the bar not drawn
      input_pick();
      ASSERT_TRUE(battle_hover_slot < 0 && battle_hover_x >= 0) << "no cell behind the gap";
      int32_t cx = battle_hover_x, cy = battle_hover_y;
      frame();
      input_pick();
      EXPECT_EQ(battle_hover_slot, -1);
      EXPECT_EQ(battle_hover_x, -1) << "the gap reaches cell " << cx << "," << cy;
      if (k != 0) continue;
      // A soldier of the squad on that cell: a click that reached it would select her.
      battle_place_unit(1, cx, cy);
      battle_selected_unit = 0;
      frame();
      click_at(x, y);
      EXPECT_EQ(battle_selected_unit, 0) << "the click in the gap selected the soldier behind it";
    }
  }

  // The pieces of the frame, in units: the cards by their ids, and these. The squad list (four
  // rows) and the two buttons under it: the rows 60 units high every 68, the auto-play button 40
  // high 12 under the last row, the option toggle 28 high 6 under that.
  enum { FIRE_CARD = 7, BAR = 100, UNIT_PANEL, TARGET_PANEL, MISSION_PANEL, ROW = 200, AUTO_PLAY = 204, OPTION };
  auto piece = [](int32_t id, float r[4]) {
    float s = ui_scale, wu = (float)screen_w / s, hu = (float)screen_h / s, x, y, w, h;
    if (id == UNIT_PANEL) return (void)(r[0] = 20, r[1] = hu - 146, r[2] = 316, r[3] = hu - 18);
    if (id == TARGET_PANEL) return (void)(r[0] = wu / 2 - 270, r[1] = hu - 350, r[2] = wu / 2 + 270, r[3] = hu - 182);
    if (id == MISSION_PANEL) return (void)(r[0] = 20, r[1] = 20, r[2] = 500, r[3] = 90);
    if (id >= ROW) {
      float top = id < AUTO_PLAY ? 20.0f + 68.0f * (float)(id - ROW) : id == AUTO_PLAY ? 68.0f * 4 + 24 : 68.0f * 4 + 70;
      float high = id < AUTO_PLAY ? 60.0f : id == AUTO_PLAY ? 40.0f : 28.0f;
      return (void)(r[0] = wu - 270, r[1] = top, r[2] = wu - 20, r[3] = top + high);
    }
    ui_hud_button_rect(id == BAR ? 0 : id, &x, &y, &w, &h);
    r[0] = x / s, r[1] = y / s, r[2] = (x + w) / s, r[3] = (y + h) / s;
    if (id != BAR) return;
    ui_hud_button_rect(9, &x, &y, &w, &h);
    r[2] = (x + w) / s;
  };
  // Along one axis: the middle of the space between the two pieces, or of the stretch they share;
  // how far apart they stand (0 where they share it).
  auto between = [](float a0, float a1, float b0, float b1, float* gap) {
    *gap = std::fmax(0.0f, std::fmax(b0 - a1, a0 - b1));
    if (a1 <= b0) return (a1 + b0) / 2;
    if (b1 <= a0) return (b1 + a0) / 2;
    return (std::fmax(a0, b0) + std::fmin(a1, b1)) / 2;
  };
  const int32_t machine = first_machine();
  ASSERT_GE(machine, 0);
  const int32_t perk = perk_with_an_order();
  ASSERT_GT(perk, 0);
  enum { EVERY_CARD, OVERWATCH, AIMING };
  struct Gap {
    const char* what;
    int32_t state;
    int32_t a, b;    // the two pieces; the point lies between them across and up and down,
    int32_t ya, yb;  // or, where given, up and down between these two
  } gaps[] = {
      {"the perk card and the objective card", EVERY_CARD, ORDER_PERK, ORDER_POINT, 0, 0},
      {"the objective card and the barrage call", EVERY_CARD, ORDER_POINT, ORDER_BARRAGE, 0, 0},
      {"the objective card and the bar", EVERY_CARD, ORDER_POINT, BAR, 0, 0},
      {"the barrage call and the bar", EVERY_CARD, ORDER_BARRAGE, BAR, 0, 0},
      {"the perk card and the bar", EVERY_CARD, ORDER_PERK, BAR, 0, 0},
      {"the corner of the objective card, the barrage call and the bar", EVERY_CARD, ORDER_POINT, ORDER_BARRAGE,
       ORDER_POINT, BAR},
      {"the unit panel and the perk card", EVERY_CARD, UNIT_PANEL, ORDER_PERK, 0, 0},
      {"the unit panel and the bar", EVERY_CARD, UNIT_PANEL, BAR, 0, 0},
      {"the bar and the weapon boxes", EVERY_CARD, BAR, ORDER_SWAP, 0, 0},
      {"the two overwatch choices", OVERWATCH, ORDER_WATCH, ORDER_WATCH_HOLD, 0, 0},
      {"the second overwatch choice and the bar", OVERWATCH, ORDER_WATCH_HOLD, BAR, 0, 0},
      {"the target panel and its fire card", AIMING, TARGET_PANEL, FIRE_CARD, 0, 0},
      {"the fire card and the bar", AIMING, FIRE_CARD, BAR, 0, 0},
      {"the squad list's first two rows", EVERY_CARD, ROW, ROW + 1, 0, 0},
      {"the squad list's last two rows", EVERY_CARD, ROW + 2, ROW + 3, 0, 0},
      {"the squad list's last row and the auto-play button", EVERY_CARD, ROW + 3, AUTO_PLAY, 0, 0},
      {"the auto-play button and the option toggle", EVERY_CARD, AUTO_PLAY, OPTION, 0, 0},
      {"the mission panel and the squad list", EVERY_CARD, MISSION_PANEL, ROW, 0, 0},
      {"the option toggle and the weapon boxes", EVERY_CARD, OPTION, ORDER_SWAP, 0, 0},
  };
  const Unit& soldier = battle_units[0];
  // The camera nearer, so that cells of the battle lie behind the squad list at the top right too.
  cam_dist = cam_dist_target = 12.0f;
  for (const ScreenShape& shape : {k_screen_shapes[1], k_screen_shapes[3], k_screen_shapes[4]}) {
    click_areas_set_shape(shape);
    ui_fake_install();
    for (const Gap& g : gaps) {
      SCOPED_TRACE(std::string(shape.name) + ", " + g.what);
      auto arrange = [&] {
        battle_selected_unit = 0;
        battle_overwatch_menu = g.state == OVERWATCH;
        battle_order_mode = g.state == AIMING, battle_target_unit = g.state == AIMING ? machine : -1;
        battle_barrage_calls = g.state != AIMING;
        data_rules[RULE_PERKS_ON] = 1;
        unit_slot_perk[0] = (uint8_t)perk;
        battle_point_count = 1;
        battle_points[0] = ObjectivePoint{};
        battle_points[0].cell_x = soldier.cell_x + 1, battle_points[0].cell_y = soldier.cell_y;
      };
      arrange();
      float a[4], b[4], ya[4], yb[4], across, upright;
      piece(g.a, a), piece(g.b, b), piece(g.ya ? g.ya : g.a, ya), piece(g.ya ? g.yb : g.b, yb);
      float ux = between(a[0], a[2], b[0], b[2], &across), uy = between(ya[1], ya[3], yb[1], yb[3], &upright);
      float apart = std::fmax(across, upright);
      ASSERT_GT(apart, 2.0f) << "the two pieces stand apart";
      bool near = apart < 60.0f;
      int32_t x = (int32_t)(ux * ui_scale), y = (int32_t)(uy * ui_scale);
      mouse_x = x, mouse_y = y;
      ui_click_areas_reset();  // the frame not drawn
      input_pick();
      ASSERT_TRUE(battle_hover_slot < 0 && battle_hover_x >= 0) << "no cell behind the point";
      int32_t cx = battle_hover_x, cy = battle_hover_y;
      // A soldier of the squad on that cell: a click that reached it would select her (and end
      // the aim or close the overwatch choice).
      battle_place_unit(1, cx, cy);
      frame();
      input_pick();
      EXPECT_EQ(battle_hover_x >= 0, !near) << "the pick between frames, " << apart << " units apart";
      click_at(x, y);
      EXPECT_EQ(battle_selected_unit, near ? 0 : 1)
          << (near ? "a click " : "the battle ") << apart << " units apart, on cell " << cx << "," << cy;
    }
    // The squad list's two buttons, the report button under the mission panel (online) and the
    // deployment's done button hold the pick where they stand, as the list's rows do: the cell
    // behind lights under none of them (its path, or the card of a soldier standing there, would
    // show).
    struct Button {
      const char* what;
      int32_t id, online, deploy;
    } buttons[] = {{"the auto-play button", AUTO_PLAY, 0, 0},
                   {"the option toggle", OPTION, 0, 0},
                   {"the report button", 0, 1, 0},
                   {"the deployment's done button", 0, 0, 1}};
    for (const Button& k : buttons) {
      SCOPED_TRACE(std::string(shape.name) + ", on " + k.what);
      battle_order_mode = 0, battle_target_unit = -1, battle_overwatch_menu = 0;
      online_mode = k.online, net_state = k.online ? NET_ONLINE : NET_OFFLINE;
      battle_deploy_phase = k.deploy;
      float r[4] = {20, 152, 256, 178};  // the report button
      if (k.id) piece(k.id, r);
      if (k.deploy) {
        float x, y, w, h;
        ui_deploy_done_rect(&x, &y, &w, &h);
        r[0] = x / ui_scale, r[1] = y / ui_scale, r[2] = (x + w) / ui_scale, r[3] = (y + h) / ui_scale;
      }
      mouse_x = (int32_t)((r[0] + r[2]) / 2 * ui_scale), mouse_y = (int32_t)((r[1] + r[3]) / 2 * ui_scale);
      ui_click_areas_reset();
      input_pick();
      ASSERT_GE(battle_hover_x, 0) << "no cell behind the button";
      frame();
      input_pick();
      EXPECT_EQ(battle_hover_x, -1) << "the pick between frames";
    }
    online_mode = 0, net_state = NET_OFFLINE, battle_deploy_phase = 0;
  }
  battle_overwatch_menu = 0, battle_order_mode = 0, battle_target_unit = -1;
}

// The pause overlay leaves the battle frame in view under its dim, and its language switch stands
// clear of the squad list and its toggles, whose rows show each soldier's action points, at every
// shape in both languages. The check of click areas cannot see this: it starts its record anew
// under a modal layer (the frame under the dim takes no click), and a control wholly inside a
// panel laid out before it reads there as a button standing on that panel.
TEST_F(BattleClickAreas, ThePausesLanguageSwitchCoversNoRowOfTheSquadList) {
  auto areas_from = [](const char* function) {
    std::vector<UiClickArea> found;
    for (int32_t i = 0; i < ui_click_area_count; i++)
      if (ui_click_areas[i].site.function && !std::strcmp(ui_click_areas[i].site.function, function))
        found.push_back(ui_click_areas[i]);
    return found;
  };
  ui_menu_open = 1;
  for_each_language_and_shape("", [&](const char*, const ScreenShape&) {
    // The frame as the overlay dims it, then the overlay.
    click_areas_begin();
    ui_battle_frame();
    std::vector<UiClickArea> column = areas_from("squad_list"), toggles = areas_from("toggles");
    column.insert(column.end(), toggles.begin(), toggles.end());
    ASSERT_EQ(column.size(), 6u) << "four rows and two toggles";
    click_areas_begin();
    ASSERT_TRUE(frame({"ui_pause_overlay"}));
    for (const UiClickArea& c : areas_from("ui_pause_overlay"))
      for (const UiClickArea& r : column) {
        float w = std::fmin(c.x + c.w, r.x + r.w) - std::fmax(c.x, r.x);
        float h = std::fmin(c.y + c.h, r.y + r.h) - std::fmax(c.y, r.y);
        EXPECT_FALSE(w > 0.5f && h > 0.5f) << "the switch at " << c.x / ui_scale << ", " << c.y / ui_scale
                                           << " units over the row at " << r.x / ui_scale << ", " << r.y / ui_scale;
      }
  });
  ui_menu_open = 0;
  ui_click_areas_reset();
}

// However long the squad list (the soldiers, hacked or defecting machines, turrets and a rescued
// ally all stay on the side), every row stands whole on the screen, clear of the other rows, of
// the mission panel and of the unit panel at the bottom right; the two toggles stay under the
// first column, where a click through the input reaches them; and the pause overlay's language
// switch stays on the screen, clear of every row and toggle. With 14 rows the switch stood half
// below the screen, with 16 the list ran off it. The later columns stand clear of what the frame
// lays out in the middle of the screen, as it lays it out: the mission panel with the lines under
// it, the target panel while aiming (at 4:3 and 5:4 the 20th row stood under its left end, its
// name and pips), the overwatch's two choices, the orders' hints and the lines of text; and, as far
// as the places clear of it hold the rows (28 rows at every shape here), the pause overlay's title,
// the line under it and its report button (at 4:3 from 21 rows the title and the button stood over
// rows).
TEST_F(BattleClickAreas, ASquadListOfAnyLengthStaysOnTheScreenWithItsTogglesAndThePausesSwitch) {
  auto areas_from = [](const char* function, int32_t kind) {
    std::vector<UiClickArea> found;
    for (int32_t i = 0; i < ui_click_area_count; i++)
      if (ui_click_areas[i].kind == kind && ui_click_areas[i].site.function &&
          !std::strcmp(ui_click_areas[i].site.function, function))
        found.push_back(ui_click_areas[i]);
    return found;
  };
  auto meet = [](const UiClickArea& a, const UiClickArea& b) {
    return std::fmin(a.x + a.w, b.x + b.w) - std::fmax(a.x, b.x) > 0.5f &&
           std::fmin(a.y + a.h, b.y + b.h) - std::fmax(a.y, b.y) > 0.5f;
  };
  auto inside = [](const UiClickArea& a) {
    return a.x >= -0.5f && a.y >= -0.5f && a.x + a.w <= (float)screen_w + 0.5f && a.y + a.h <= (float)screen_h + 0.5f;
  };
  auto from = [](const UiClickArea& a, const char* function) {
    return a.site.function && !std::strcmp(a.site.function, function);
  };
  // What the record holds besides the squad list and its toggles: every panel and control, and
  // every line of text (its line's rectangle) but the rows' and the toggles' own.
  auto everything_else = [&] {
    std::vector<UiClickArea> found;
    for (int32_t i = 0; i < ui_click_area_count; i++) {
      const UiClickArea& a = ui_click_areas[i];
      if ((a.kind == UI_CLICK_PANEL || a.kind == UI_CLICK_CONTROL) && !from(a, "squad_list") && !from(a, "toggles"))
        found.push_back(a);
    }
    for (int32_t i = 0; i < ui_click_text_count; i++) {
      const UiClickText& t = ui_click_texts[i];
      const UiClickArea* with = t.areas > 0 ? &ui_click_areas[t.areas - 1] : nullptr;
      if (with && (from(*with, "squad_list") || from(*with, "toggles") || from(*with, "ui_hover_tooltip"))) continue;
      found.push_back(UiClickArea{t.x, t.ink_top, t.w, t.ink_bottom - t.ink_top, UI_CLICK_PANEL, UiSite{}, (uint32_t)i + 1});
    }
    return found;
  };
  const int32_t machine = first_machine();
  ASSERT_GE(machine, 0);
  const Unit first = battle_units[0], target = battle_units[machine];
  struct State {
    const char* what;
    int32_t order_mode, overwatch;
  } states[] = {{"the turn", 0, 0},        {"aiming at a machine", 1, 0}, {"the overwatch choice", 0, 1},
                {"throwing", 2, 0},        {"healing", 3, 0},             {"calling a barrage", 4, 0},
                {"placing a turret", 5, 0}, {"a perk's order", 6, 0}};
  for (int32_t rows : {4, 11, 12, 14, 16, 20, 21, 24, 28, 39, 40}) {
    SCOPED_TRACE(std::to_string(rows) + " rows");
    for (int32_t i = 0; i < BATTLE_UNIT_SLOTS; i++) {
      battle_units[i] = i < rows ? first : target;
      battle_units[i].side = i < rows ? 0 : 1;
    }
    battle_unit_count = BATTLE_UNIT_SLOTS;
    battle_selected_unit = 0;
    // The battle's opening banner across the whole screen has had its two seconds.
    ui_center_banner_time = ui_banner_time = 0.0f;
    for_each_language_and_shape("", [&](const char*, const ScreenShape&) {
      ui_menu_open = 0;
      std::vector<UiClickArea> list, toggles;
      for (const State& st : states) {
        if (st.order_mode == 1 && rows == BATTLE_UNIT_SLOTS) continue;  // no machine left to aim at
        SCOPED_TRACE(st.what);
        battle_order_mode = st.order_mode, battle_target_unit = st.order_mode == 1 ? rows : -1;
        battle_overwatch_menu = st.overwatch;
        click_areas_begin();
        ASSERT_TRUE(frame({"squad_list", "toggles", "action_bar", "mission_panel"}));
        list = areas_from("squad_list", UI_CLICK_PANEL);
        toggles = areas_from("toggles", UI_CLICK_CONTROL);
        ASSERT_EQ((int32_t)list.size(), rows);
        ASSERT_EQ(toggles.size(), 2u);
        for (const UiClickArea& b : everything_else())
          for (const UiClickArea& r : list)
            EXPECT_FALSE(meet(r, b)) << "a row at " << r.x / ui_scale << ", " << r.y / ui_scale << " units and "
                                     << (b.site.function ? b.site.function : "the line of text") << " at "
                                     << b.x / ui_scale << ", " << b.y / ui_scale << " " << (b.site.function ? "" : test_utf8(std::u16string(ui_click_texts[b.label - 1].text)));
      }
      battle_order_mode = 0, battle_target_unit = -1, battle_overwatch_menu = 0;
      std::vector<UiClickArea> column = list;
      column.insert(column.end(), toggles.begin(), toggles.end());
      for (size_t a = 0; a < column.size(); a++) {
        EXPECT_TRUE(inside(column[a])) << "a row or a toggle off the screen at " << column[a].y / ui_scale;
        for (size_t b = a + 1; b < column.size(); b++) EXPECT_FALSE(meet(column[a], column[b])) << a << " and " << b;
      }
      // The frame laid out afresh under the pause overlay, which starts its own record.
      ui_menu_open = 1;
      online_mode = 1;  // with its report button
      click_areas_begin();
      ASSERT_TRUE(frame({"ui_pause_overlay"}));
      online_mode = 0;
      std::vector<UiClickArea> overlay = everything_else();
      ASSERT_FALSE(overlay.empty());
      for (const UiClickArea& c : overlay) {
        EXPECT_TRUE(inside(c)) << "the overlay's area at " << c.y / ui_scale << " units, off the screen";
        for (const UiClickArea& r : column) {
          bool is_switch = from(c, "ui_pause_overlay") && c.x / ui_scale > (float)screen_w / ui_scale - 200;
          if (rows <= 28 || is_switch) {
            EXPECT_FALSE(meet(c, r)) << "the overlay's " << (c.site.function ? "control" : "line") << " at "
                                     << c.x / ui_scale << ", " << c.y / ui_scale << " over a row at " << r.x / ui_scale
                                     << ", " << r.y / ui_scale;
          }
        }
      }
      // The auto-play toggle takes a click through the input as the game runs it.
      ui_menu_open = 0;
      int32_t before = battle_auto_play;
      press_at((int32_t)(toggles[0].x + toggles[0].w / 2), (int32_t)(toggles[0].y + toggles[0].h / 2));
      EXPECT_NE(battle_auto_play, before) << "the auto-play toggle took the click";
      battle_auto_play = before;
    });
  }
  ui_menu_open = 0;
  ui_click_areas_reset();
}

// The pause overlay is modal for the mouse too: over the squad list and its toggles dimmed under
// it, or over its own language button under them, no soldier's card, hint or pointing cursor of
// the battle frame shows; the overlay's own button still lights. Without the overlay the same rows
// show the card.
TEST_F(BattleClickAreas, UnderThePauseOverlayTheBattleFrameTakesNoHover) {
  std::vector<ScreenShape> shapes(std::begin(k_screen_shapes), std::end(k_screen_shapes));
  shapes.push_back({1440, 900, "1440x900"});
  shapes.push_back({3440, 1440, "3440x1440"});
  // The interface pass as the renderer makes it, which the player sees from then on; whether it
  // drew a soldier's card.
  auto pass = [] {
    ui_hover = 0, ui_hint_text = nullptr;
    ui_frame_and_event_panel();
    ui_draw_hint();
    size_t before = ui_fake_state.ops.size();
    ui_draw_item_tooltips();
    bool card = ui_fake_state.ops.size() != before;
    ui_hover_cursor_kind();
    ui_click_frame_end();
    return card;
  };
  // A hover shows what the last frame drawn had under the pointer: the state (the overlay opened
  // or closed) is drawn once as the player first sees it, and the pass after it is the one looked at.
  auto pass_in_state = [&] {
    pass();
    return pass();
  };
  for (const char* lang : {"ru", "en"}) {
    test_load_content_language(lang);
    click_areas_real_font();
    for (const ScreenShape& shape : shapes) {
      SCOPED_TRACE(std::string(lang) + ", " + shape.name);
      ui_fake_install();
      click_areas_set_shape(shape);
      float s = ui_scale, wu = (float)shape.w / s;
      struct Point {
        const char* what;
        float x, y;     // units
        bool row;       // on a soldier's row of the list
        int32_t hover;  // the cursor the overlay shows there
      } points[] = {
          {"the first soldier's row, at her action points", wu - 40, 62, true, 0},
          {"the second soldier's row", wu - 145, 20 + 68 + 30, true, 0},
          {"the auto-play button under the list", wu - 145, 68.0f * 4 + 44, false, 0},
          {"the language button under the list's toggles", wu - 105, 68.0f * 4 + 132, false, 1},
      };
      for (const Point& p : points) {
        SCOPED_TRACE(p.what);
        mouse_x = (int32_t)(p.x * s), mouse_y = (int32_t)(p.y * s);
        ui_menu_open = 0;
        input_pick();
        if (p.row) {
          EXPECT_TRUE(pass_in_state()) << "no card over the row without the overlay";
        }
        ui_menu_open = 1;
        EXPECT_FALSE(pass_in_state()) << "a soldier's card through the overlay";
        EXPECT_EQ(ui_hover, p.hover);
      }
    }
  }
  ui_menu_open = 0;
  ui_backend = &ui_backend_gl;
}

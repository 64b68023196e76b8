// Orders by keys and clicks and which orders the selected soldier has: a table of (unit, state)
// to the open order slots, aiming and firing by clicks, the move costs, the grenade's reach, the
// units that cannot be selected, and the objective point actions.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "app/app_main.h"
#include "app/game_state.h"
#include "battle/abilities.h"
#include "battle/actions.h"
#include "battle/battle.h"
#include "battle/combat.h"
#include "battle/grid.h"
#include "battle/orders.h"
#include "battle/setup.h"
#include "battle/unit.h"
#include "app/input.h"
#include "battle_map.h"
#include "core/math.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "mapgen_support.h"
#include "platform/plat.h"
#include "render/camera.h"
#include "render/gfx.h"
#include "support/ui_fake.h"
#include "ui/frame.h"
#include "ui/hud.h"
#include "ui/notify.h"
#include "ui/ui.h"

static float face(int fx, int fy, int tx, int ty) { return math_atan2((float)(tx - fx), (float)(ty - fy)); }

// A soldier in slot 0 at (10, 5) with the automatic rifle and a second item, two action points,
// a full magazine and a grenade; a machine five cells away at (10, 10); the player's turn.
static Unit* order_field(std::initializer_list<const char*> rows = {}) {
  EXPECT_TRUE(mapgen_load_content_rules());
  EXPECT_EQ(duel_rules_load(), 1);
  battle_map_draw(rows);
  game_state = PLAY;
  ui_menu_open = 0;
  wmode = 0;
  battle_duel = battle_special_mode = 0;
  battle_side_to_move = 0;
  battle_intro_timer = 0.0f;
  battle_deploy_phase = battle_auto_play = battle_result_countdown = 0;
  battle_exit_unit = -1;
  battle_obj = 0;
  battle_point_count = 0;
  battle_barrage_calls = 0;
  battle_order_mode = MODE_NONE;
  battle_order_sub = 0;
  battle_overwatch_menu = 0;
  battle_target_unit = -1;
  battle_selected_unit = 0;
  act_clear();
  Unit* s = battle_put_unit(0, 0, 10, 5, face(10, 5, 10, 10));
  s->accuracy = 60;
  s->weapon = 1;
  s->ammo = unit_ammo_max(s);
  s->item2 = 4;
  s->ap = 2;
  s->mobility = 14;
  s->grenades = 1;
  Unit* t = battle_put_unit(5, 1, 10, 10, face(10, 10, 10, 5));
  t->alerted = 1;
  t->weapon = 1;
  battle_update_vision();
  return s;
}

static std::string open_slots() {
  std::string out;
  for (int n = 0; n < ORDER_SLOTS; n++) {
    if (battle_order_available(n)) out += (out.empty() ? "" : " ") + std::to_string(n);
  }
  return out;
}

TEST(OrderAvailability, TableOfUnitAndStateToOpenSlotsAndTheReasonOfEachRefusal) {
  // Each case lists the open slots and the reason of the refusals the state is about. The fresh
  // soldier's others: 2 no cover on its cell, 3 a full magazine, 7 never, 8 no point, 10 no call,
  // 11 and 12 the overwatch menu closed, 13 no perk.
  struct Refusal {
    int slot, reason;
  };
  struct Case {
    const char* state;
    void (*set)(Unit*);
    const char* open;
    std::initializer_list<Refusal> why;
  } cases[] = {
      {"fresh assault soldier", [](Unit*) {}, "0 1 4 5 6 9",
       {{2, REFUSE_NO_COVER}, {3, REFUSE_FULL}, {7, REFUSE_NEVER}, {8, REFUSE_NO_POINT}, {10, REFUSE_NO_CALLS},
        {11, REFUSE_MENU_CLOSED}, {13, REFUSE_NO_PERK}}},
      {"no action points: only swap, end turn and a barrage call", [](Unit* s) {
         s->ap = 0;
         battle_barrage_calls = 1;
       }, "6 9 10", {{0, REFUSE_NO_AP}, {1, REFUSE_NO_AP}, {2, REFUSE_NO_AP}, {4, REFUSE_NO_AP}, {5, REFUSE_NO_AP}}},
      {"empty magazine: no fire, no overwatch; reload opens", [](Unit* s) { s->ammo = 0; }, "3 4 5 6 9",
       {{0, REFUSE_NO_AMMO}, {1, REFUSE_NO_AMMO}}},
      {"ability cooling down", [](Unit* s) { s->cooldown = 2; }, "0 1 4 6 9", {{5, REFUSE_COOLDOWN}}},
      {"no second item, no grenade", [](Unit* s) {
         s->item2 = -1;
         s->grenades = 0;
       }, "0 1 5 9", {{6, REFUSE_NO_ITEM}, {4, REFUSE_NO_GRENADES}}},
      {"no enemy in reach", [](Unit*) { battle_units[1].alive = 0; }, "1 4 5 6 9", {{0, REFUSE_NO_TARGET}}},
      {"the overwatch menu open", [](Unit*) { battle_overwatch_menu = 1; }, "0 1 4 5 6 9 11 12", {}},
      {"the exit unit in cover: hunker and end turn only (no fire, reload or points)", [](Unit* s) {
         battle_exit_unit = 0;
         bmap_set_cell(10, 6, 1, 35);
         s->ammo = 1;
       }, "2 9", {{0, REFUSE_EXIT_UNIT}, {3, REFUSE_EXIT_UNIT}, {6, REFUSE_EXIT_UNIT}, {8, REFUSE_NO_POINT}}},
      {"a medic without charges", [](Unit* s) {
         s->kind = 3;
         s->charges = 0;
       }, "0 1 4 6 9", {{5, REFUSE_NO_CHARGES}}},
      {"a medic with a charge", [](Unit* s) {
         s->kind = 3;
         s->charges = 1;
       }, "0 1 4 5 6 9", {}},
      {"a trooper needs two rounds for the ability", [](Unit* s) {
         s->kind = 1;
         s->ammo = 1;
       }, "0 1 3 4 6 9", {{5, REFUSE_NO_AMMO}}},
      {"a hacker with a charge and a target", [](Unit* s) {
         s->kind = 25;
         s->charges = 1;
       }, "0 1 4 5 6 9", {}},
      {"a hacker in a duel", [](Unit* s) {
         s->kind = 25;
         s->charges = 1;
         battle_duel = 1;
       }, "0 1 4 6 9", {{5, REFUSE_NOT_HERE}}},
      {"a kind without an ability", [](Unit* s) { s->kind = 8; }, "0 1 4 6 9", {{5, REFUSE_NEVER}}},
      {"a dead soldier has nothing", [](Unit* s) { s->alive = 0; }, "", {{9, REFUSE_NO_UNIT}}},
      {"a machine selected has nothing", [](Unit*) { battle_selected_unit = 1; }, "", {{0, REFUSE_NO_UNIT}}},
  };
  for (const Case& c : cases) {
    Unit* s = order_field();
    c.set(s);
    EXPECT_EQ(open_slots(), c.open) << c.state;
    for (const Refusal& r : c.why) EXPECT_EQ(battle_order_refusal(r.slot), r.reason) << c.state << ", slot " << r.slot;
  }
}

TEST(OrderClicks, ClickingAnEnemyAimsAndTheSameEnemyAgainFires) {
  Unit* s = order_field();
  Unit* t2 = battle_put_unit(5, 1, 12, 9);
  t2->alerted = 1;
  battle_update_vision();
  battle_cell_click(10, 10);
  EXPECT_EQ(battle_order_mode, MODE_AIM);
  EXPECT_EQ(battle_target_unit, 1);
  battle_cell_click(12, 9);  // another enemy while aiming: retargets, nothing fired
  EXPECT_EQ(battle_order_mode, MODE_AIM);
  EXPECT_EQ(battle_target_unit, 2);
  EXPECT_EQ(battle_action_count, 0);
  battle_cell_click(12, 9);
  EXPECT_EQ(battle_order_mode, MODE_NONE);
  ASSERT_EQ(battle_action_count, 1);
  EXPECT_EQ(battle_actions[0].kind, ACT_ATTACK);
  EXPECT_EQ(battle_actions[0].target, 2);
  EXPECT_EQ(s->ap, 0);
}

TEST(OrderClicks, AnEmptyCellCancelsAimingAndABlockedEnemyTellsWhy) {
  Unit* s = order_field();
  battle_order_key(ORDER_FIRE);
  ASSERT_EQ(battle_order_mode, MODE_AIM);
  EXPECT_EQ(battle_target_unit, 1);
  battle_cell_click(3, 3);
  EXPECT_EQ(battle_order_mode, MODE_NONE);
  EXPECT_EQ(s->cell_x, 10);  // the cancelling click does not move
  EXPECT_EQ(battle_action_count, 0);
  s->ap = 0;
  battle_cell_click(10, 10);
  EXPECT_EQ(ui_banner_text, data_text + 1007);
  EXPECT_EQ(battle_order_mode, MODE_AIM);  // it could be attacked, so the aim is armed
  s->ap = 2;
  s->ammo = 0;
  battle_cell_click(10, 10);
  EXPECT_EQ(ui_banner_text, data_text + 1036);
}

TEST(OrderClicks, AMoveWithinMobilitySpendsOnePointBeyondItTwo) {
  Unit* s = order_field();
  battle_cell_click(14, 5);  // 4 cells straight: cost 8 <= 14
  ASSERT_EQ(battle_action_count, 1);
  EXPECT_EQ(s->ap, 1);
  act_clear();
  s->dest_x = s->cell_x;
  s->ap = 2;
  battle_cell_click(18, 5);  // 8 cells: cost 16 > 14, within 28
  ASSERT_EQ(battle_action_count, 1);
  EXPECT_EQ(s->ap, 0);
  act_clear();
  s->ap = 2;
  battle_cell_click(10, 5);  // its own cell: nothing
  EXPECT_EQ(battle_action_count, 0);
  EXPECT_EQ(s->ap, 2);
}

TEST(OrderClicks, AnAimedShotTheFullStackRefusesLeavesTheCooldown) {
  Unit* s = order_field();
  s->kind = 2;
  battle_start_aim(1);
  ASSERT_EQ(battle_target_unit, 1);
  for (int i = 0; i < ACTION_SLOTS; i++) act_push(ACT_PAUSE, 1);
  battle_confirm_target();
  EXPECT_EQ(battle_action_count, ACTION_SLOTS);
  EXPECT_EQ(s->cooldown, 0);
  EXPECT_EQ(s->ap, 2);
  act_clear();
  battle_order_mode = MODE_AIM;
  battle_confirm_target();
  EXPECT_EQ(battle_actions[0].kind, ACT_ATTACK);
  EXPECT_EQ(s->cooldown, 4);
}

TEST(OrderClicks, AGrenadeReachesEightCellsStraightButNotSixBySix) {
  struct Case {
    int x, y;
    bool thrown;
  } cases[] = {{18, 5, true}, {16, 11, false}, {10, 13, true}};
  for (const Case& c : cases) {
    Unit* s = order_field();
    battle_units[1].cell_x = battle_units[1].dest_x = 0;  // out of the way
    battle_order_key(ORDER_GRENADE);
    ASSERT_EQ(battle_order_mode, MODE_THROW);
    battle_cell_click(c.x, c.y);
    EXPECT_EQ(battle_action_count, c.thrown ? 1 : 0) << c.x << "," << c.y;
    EXPECT_EQ(s->grenades, c.thrown ? 0 : 1) << c.x << "," << c.y;
    EXPECT_EQ(battle_order_mode, c.thrown ? MODE_NONE : MODE_THROW) << "a miss keeps the mode armed";
  }
}

TEST(OrderClicks, EscortedPersonsAndTurretsOfTheSquadCannotBeSelected) {
  order_field();
  battle_put_unit(17, 0, 12, 5);
  battle_put_unit(22, 0, 13, 5);
  battle_put_unit(1, 0, 14, 5);
  battle_cell_click(12, 5);
  EXPECT_EQ(battle_selected_unit, 0);
  battle_cell_click(13, 5);
  EXPECT_EQ(battle_selected_unit, 0);
  battle_overwatch_menu = 1;
  battle_cell_click(14, 5);
  EXPECT_EQ(battle_selected_unit, 4);
  EXPECT_EQ(battle_overwatch_menu, 0);
}

// What the player armed or opened for one soldier (the overwatch choice, a grenade's throw) is
// not the next one's: Tab to another soldier closes it as a click on him does, and so does the
// turn handed over (by the end-turn order, the auto-play or the last action point spent), so that
// no turn, nor the next battle, starts with it.
TEST(OrderKeys, WhatWasOpenedForOneSoldierEndsWhenAnotherIsChosenOrTheTurnEnds) {
  const struct {
    const char* name;
    int32_t key;            // the order key that opens or arms it
    void (*change)();       // what moves on from that soldier
    int32_t selected;       // the soldier then selected
  } cases[] = {
      {"the overwatch choice, Tab", '2', [] { input_key_down(0x09); }, 2},
      {"the grenade's throw, Tab", '5', [] { input_key_down(0x09); }, 2},
      {"the overwatch choice, the turn handed over", '2', [] { battle_begin_side_turn(1); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    order_field();
    Unit* other = battle_put_unit(1, 0, 12, 5);
    other->ap = 2;
    input_key_down(c.key);
    ASSERT_TRUE(battle_overwatch_menu || battle_order_mode == MODE_THROW);
    c.change();
    EXPECT_EQ(battle_selected_unit, c.selected);
    EXPECT_EQ(battle_overwatch_menu, 0);
    EXPECT_EQ(battle_order_mode, MODE_NONE);
  }
  act_clear();
}

// A frame of the battle's interface as the game draws it, on the recording backend, then a left
// click as the window brings it at pixel (x, y): the picking between the frames finds what stands
// there.
static void frame_then_click(int32_t x, int32_t y) {
  input_pick();
  ui_fake_clear();
  ui_frame_and_event_panel();
  PlatEvent e;
  std::memset(&e, 0, sizeof e);
  e.kind = PLAT_EVENT_BUTTON_DOWN, e.button = PLAT_BUTTON_LEFT, e.x = x, e.y = y;
  app_wndproc(&e);
  e.kind = PLAT_EVENT_BUTTON_UP;
  app_wndproc(&e);
}

// The same at the pixel where the point (x, h, z) of the battle shows.
static void frame_then_click_at(float x, float z, float h) {
  cam_update();
  float px, py;
  ASSERT_TRUE(gfx_project(bmap_ground_point(x, z, h), &px, &py));
  frame_then_click((int32_t)px, (int32_t)py);
}

// The overwatch choice (key 2) is the choice of what the soldier does next: once he does
// something else (aims at the machine by a click on it, fires by a second click while the choice
// was opened again over the aim, or moves by a click on a cell) it ends, and a click where its
// cards stood, once what he did has played, gives no overwatch order.
TEST(OrderClicks, TheOverwatchChoiceEndsWhenItsSoldierAimsFiresOrMoves) {
  const struct {
    const char* name;
    bool aim_first;    // the choice opens over an aim at the machine
    float x, z, h;     // the point clicked once the choice is open
    int32_t ap_after;  // the soldier's action points then
  } cases[] = {
      {"aims at the machine", false, 10.5f, 10.5f, 1.0f, 2},
      {"fires at the machine", true, 10.5f, 10.5f, 1.0f, 0},
      {"moves", false, 13.5f, 6.5f, 0.0f, 1},
  };
  ui_fake_install();
  screen_w = 1920, screen_h = 1080;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Unit* s = order_field();
    cam_focus_x = cam_focus_eased_x = 11.0f, cam_focus_z = cam_focus_eased_z = 8.0f;
    cam_dist = cam_dist_target = 16.0f;
    cam_yaw = cam_yaw_target = 0.0f, cam_shake = 0.0f;
    if (c.aim_first) {
      frame_then_click_at(10.5f, 10.5f, 1.0f);
      ASSERT_EQ(battle_order_mode, MODE_AIM);
    }
    input_key_down('2');
    ASSERT_EQ(battle_overwatch_menu, 1);
    frame_then_click_at(c.x, c.z, c.h);
    EXPECT_EQ(s->ap, c.ap_after) << "what the click was to make him do";
    EXPECT_EQ(battle_overwatch_menu, 0) << "the choice stays open over the bar";
    // What he did plays out; then a click on the first of the choice's cards.
    for (int32_t frame = 0; frame < 600 && battle_action_count > 0; frame++) act_play_top(1.0f / 30.0f);
    ASSERT_EQ(battle_action_count, 0);
    float bx, by, bw, bh;
    ui_hud_button_rect(ORDER_WATCH, &bx, &by, &bw, &bh);
    frame_then_click((int32_t)(bx + bw / 2), (int32_t)(by + bh / 2));
    EXPECT_EQ(s->overwatch, 0) << "an overwatch order chosen before he did something else";
  }
  act_clear();
}

TEST(OrderKeys, ImmediateOrdersChangeTheUnitAndUnavailableOnesNothing) {
  Unit* s = order_field();
  s->ammo = 1;
  battle_order_key(ORDER_RELOAD);
  EXPECT_EQ(s->ammo, unit_ammo_max(s));
  EXPECT_EQ(s->ap, 1);
  battle_order_key(ORDER_RELOAD);  // full magazine: refused
  EXPECT_EQ(s->ap, 1);
  s->item2_ammo = 5;
  battle_order_key(ORDER_SWAP);
  EXPECT_EQ(s->weapon, 4);
  EXPECT_EQ(s->ammo, 5);
  EXPECT_EQ(s->item2, 1);
  battle_order_key(ORDER_OVERWATCH);  // outside duels it opens the menu
  EXPECT_EQ(battle_overwatch_menu, 1);
  battle_order_key(ORDER_WATCH_HOLD);
  EXPECT_EQ(s->overwatch, 1);
  EXPECT_EQ(s->ap, 0);
  EXPECT_EQ(unit_hold_fire[0], 1);
  // The surge of an assault soldier: one more point and the cooldown.
  s->ap = 1;
  s->overwatch = 0;
  battle_order_key(ORDER_ABILITY);
  EXPECT_EQ(s->ap, 2);
  EXPECT_EQ(s->cooldown, 4);
  battle_order_key(ORDER_ABILITY);
  EXPECT_EQ(s->ap, 2) << "cooling down";
}

// ---- objective points ----

static void points_field(int obj) {
  order_field();
  battle_obj = obj;
  battle_point_count = 2;
  battle_points[0] = {10, 7, 0, 0};
  battle_points[1] = {11, 4, 0, 0};
}

TEST(PointActions, ObjectiveFiveTakesTwoActionsOfAnAssaultAndOneOfATrooper) {
  points_field(5);
  Unit* s = &battle_units[0];
  EXPECT_EQ(mission_point_next_to(0), 1);  // point 1 at (11, 4) is next to (10, 5)
  battle_order_key(ORDER_POINT);
  EXPECT_EQ(battle_points[1].taken, 0);
  EXPECT_EQ(battle_points[1].counter, 1);
  EXPECT_EQ(s->ap, 1);
  battle_order_key(ORDER_POINT);
  EXPECT_EQ(battle_points[1].taken, 1);
  EXPECT_EQ(ui_center_banner_text, data_text + 13056);

  points_field(5);
  battle_units[0].kind = 1;
  battle_order_key(ORDER_POINT);
  EXPECT_EQ(battle_points[1].taken, 1);
}

TEST(PointActions, TheExitPointMakesTheExitUnitWhichHasNoPointsOrFireLeft) {
  points_field(12);
  Unit* s = &battle_units[0];
  battle_order_key(ORDER_POINT);
  EXPECT_EQ(battle_exit_unit, 0);
  EXPECT_EQ(s->mobility, 9);
  EXPECT_EQ(mission_point_next_to(0), -1);
  EXPECT_FALSE(battle_order_available(ORDER_FIRE));
  EXPECT_FALSE(battle_order_available(ORDER_RELOAD));
}

TEST(PointActions, NoPointWithoutActionPointsOrForAMachine) {
  points_field(4);
  battle_units[0].ap = 0;
  EXPECT_EQ(mission_point_next_to(0), -1);
  EXPECT_EQ(mission_point_next_to(1), -1);
  battle_units[0].ap = 1;
  battle_obj = 11;  // held points are not acted on
  EXPECT_EQ(mission_point_next_to(0), -1);
}

// ---- the keys reach the orders through the window procedure ----

// A frame of the battle's interface as the game draws it, on the recording backend: the keys after
// it go to the windows it drew (the armed order with the bar, the pause overlay).
static void frame_seen() {
  input_pick();
  ui_fake_clear();
  ui_frame_and_event_panel();
  ui_click_frame_end();
}

// Each key comes after the frame that showed what the key before did, as the game's loop passes
// one key a frame.
TEST(OrderKeys, DigitKeysArmTheOrdersAndEscapeDisarms) {
  ui_fake_install();
  screen_w = 1920, screen_h = 1080;
  Unit* s = order_field();
  frame_seen();
  input_key_down('5');  // slot 4: the grenade
  EXPECT_EQ(battle_order_mode, MODE_THROW);
  frame_seen();
  input_key_down(0x1B);  // Esc
  EXPECT_EQ(battle_order_mode, MODE_NONE);
  EXPECT_EQ(ui_menu_open, 0) << "the first Esc only disarmed the order";
  frame_seen();
  input_key_down('1');  // slot 0: aim at the best target
  EXPECT_EQ(battle_order_mode, MODE_AIM);
  EXPECT_EQ(battle_target_unit, 1);
  frame_seen();
  input_key_down(0x20);  // Space fires
  EXPECT_EQ(battle_action_count, 1);
  EXPECT_EQ(s->ap, 0);
  ui_backend = &ui_backend_gl;
}

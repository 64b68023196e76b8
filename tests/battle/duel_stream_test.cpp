// The duel while it is fought: the host's turn clock and its time-outs, the guest's orders
// checked on the host, the state and cell streams read by the guest, the host's effects played
// there, the result and the surrender, and both ends agreeing on the guest's squad.
#include <gtest/gtest.h>

#include <cstring>

#include "battle/actions.h"
#include "battle/grid.h"
#include "battle/orders.h"
#include "battle/turns.h"
#include "data/tables.h"
#include "duel_support.h"
#include "net/catalogue.h"
#include "render/camera.h"
#include "scene/fx.h"
#include "sound/mixer.h"
#include "sound/sound.h"
#include "ui/notify.h"

namespace {

void host_started() {
  duel_world_squad();
  duel_stances = 0;
  duel_become_host(duel_guest_setup());
  ASSERT_EQ(battle_duel, 1);
}

Bytes order(int code, int unit, int a = 0, int b = 0, int c = 0) {
  return Bytes{DUEL_PAY_ORDER, (uint8_t)code, (uint8_t)unit, (uint8_t)a, (uint8_t)b, (uint8_t)c};
}

// A cell the guest's unit in slot s reaches within one move.
bool reachable_cell(int s, int* x, int* y) {
  Unit* u = &battle_units[s];
  bmap_reach_map(u, u->mobility * 2);
  for (int c = 0; c < BATTLE_CELLS; c++) {
    int cost = bmap_reach_cost[c];
    if (cost >= 1 && cost <= u->mobility && bmap_cell_free(c % 26, c / 26)) {
      *x = c % 26, *y = c / 26;
      return true;
    }
  }
  return false;
}

TEST(DuelOrders, TheHostRefusesCellsOffTheGridAndUnitsNotTheGuests) {
  host_started();
  duel_host_guest_turn();
  int s = duel_host_count;  // the guest's first unit on the host
  Unit* S = &battle_units[s];
  int x = 0, y = 0;
  ASSERT_TRUE(reachable_cell(s, &x, &y));
  int ap = S->ap;
  struct Case {
    Bytes order;
    const char* why;
  };
  const Case refused[] = {
      {order(DUEL_ORDER_MOVE, s, 26, 5), "a column off the grid"},
      {order(DUEL_ORDER_MOVE, s, 5, 200), "a row off the grid"},
      {order(DUEL_ORDER_MOVE, 0, x, y), "the host's own unit"},
      {order(DUEL_ORDER_MOVE, 39, x, y), "an unused slot"},
      {order(DUEL_ORDER_THROW, s, 30, 30), "a throw off the grid"},
      {order(DUEL_ORDER_DEPLOY, s, 255, 0), "a deployment off the grid"},
      {order(DUEL_ORDER_ATTACK, s, 4 + duel_guest_count + 20, 0), "a target in no slot"},
      {order(DUEL_ORDER_HEAL, s, 0), "healing a host unit"},
      {order(DUEL_ORDER_SWAP, 0), "swapping a host unit's items"},
  };
  const Unit host0 = battle_units[0];
  for (const Case& c : refused) {
    duel_relay_in(c.order);
    EXPECT_EQ(battle_action_count, 0) << c.why;
    EXPECT_EQ(S->ap, ap) << c.why;
    EXPECT_EQ(0, std::memcmp(&battle_units[0], &host0, sizeof host0)) << c.why;
  }
  // A move the guest's unit can make: paid and walked.
  duel_relay_in(order(DUEL_ORDER_MOVE, s, x, y));
  EXPECT_EQ(battle_action_count, 1);
  EXPECT_LT(S->ap, ap);
  // While that action plays nothing more is taken, not even counted.
  int counted = duel_orders_this_turn;
  duel_relay_in(order(DUEL_ORDER_END_TURN, s));
  EXPECT_EQ(battle_side_to_move, 1);
  EXPECT_EQ(duel_orders_this_turn, counted);
  act_clear();
  // The end of the guest's turn names one of the guest's units, and then gives the host its turn.
  duel_relay_in(order(DUEL_ORDER_END_TURN, 0));
  EXPECT_EQ(battle_side_to_move, 1);
  EXPECT_EQ(duel_orders_this_turn, counted);
  duel_relay_in(order(DUEL_ORDER_END_TURN, s));
  EXPECT_EQ(battle_side_to_move, 0);
  // On the host's turn the guest's orders are dropped.
  int before = duel_orders_this_turn;
  duel_relay_in(order(DUEL_ORDER_OVERWATCH, s));
  EXPECT_EQ(duel_orders_this_turn, before);
}

TEST(DuelOrders, EachOrderKeepsTheRulesOfTheHost) {
  host_started();
  duel_host_guest_turn();
  int s = duel_host_count;
  Unit* S = &battle_units[s];
  // Overwatch needs rounds; hunkering needs cover; reloading a full weapon does nothing.
  S->ammo = 0;
  duel_relay_in(order(DUEL_ORDER_OVERWATCH, s));
  EXPECT_EQ(S->overwatch, 0);
  S->ammo = unit_ammo_max(S);
  int ap = S->ap;
  duel_relay_in(order(DUEL_ORDER_RELOAD, s));
  EXPECT_EQ(S->ap, ap);
  duel_relay_in(order(DUEL_ORDER_OVERWATCH, s));
  EXPECT_EQ(S->overwatch, 1);
  EXPECT_EQ(S->ap, 0);
  // A unit without action points does nothing else, but swaps its items.
  int weapon = S->weapon, second = S->item2;
  duel_relay_in(order(DUEL_ORDER_SURGE, s));
  EXPECT_EQ(S->ap, 0);
  int expected_orders = 6;
  if (second >= 0) {
    expected_orders++;
    duel_relay_in(order(DUEL_ORDER_SWAP, s));
    EXPECT_EQ(S->weapon, second);
    EXPECT_EQ(S->item2, weapon);
  }
  // A grenade beyond eight cells is refused; within it the throw is queued and spends it all.
  Unit* T = &battle_units[s + 1];
  T->grenades = 1;
  int far_x = T->cell_x < 13 ? T->cell_x + 9 : T->cell_x - 9;
  duel_relay_in(order(DUEL_ORDER_THROW, s + 1, far_x, T->cell_y));
  EXPECT_EQ(battle_action_count, 0);
  EXPECT_EQ(T->grenades, 1);
  duel_relay_in(order(DUEL_ORDER_THROW, s + 1, T->cell_x, T->cell_y - 2));
  EXPECT_EQ(battle_action_count, 1);
  EXPECT_EQ(T->grenades, 0);
  EXPECT_EQ(T->ap, 0);
  EXPECT_EQ(duel_orders_this_turn, expected_orders);
}

TEST(DuelClock, TwoMissedGuestTurnsGiveItsSideToTheMachinesAndAnOrderResetsTheCount) {
  host_started();
  duel_host_guest_turn();
  battle_auto_play = 0;
  auto run_out = [] {
    for (int i = 0; i < 61; i++) duel_update(1.0f);
  };
  run_out();  // the guest's first missed turn
  EXPECT_EQ(duel_peer_missed, 1);
  EXPECT_EQ(battle_side_to_move, 0);
  run_out();  // the host's turn runs out too
  EXPECT_EQ(duel_host_missed, 1);
  EXPECT_EQ(battle_side_to_move, 1);
  duel_relay_in(order(DUEL_ORDER_OVERWATCH, duel_host_count));  // one order in this turn
  run_out();
  EXPECT_EQ(duel_peer_missed, 0);
  EXPECT_EQ(duel_peer_timed_out, 0);
  run_out();  // the host's second
  run_out();  // the guest misses one
  EXPECT_EQ(duel_peer_missed, 1);
  EXPECT_EQ(duel_peer_timed_out, 0);
  run_out();  // the host's third: auto-play from now on
  EXPECT_EQ(duel_host_missed, 3);
  EXPECT_EQ(battle_auto_play, 1);
  run_out();  // the guest's second in a row: the machines play its side
  EXPECT_EQ(duel_peer_missed, 2);
  EXPECT_EQ(duel_peer_timed_out, 1);
  EXPECT_EQ(duel_not_forfeited(), 0);
}

TEST(DuelClock, TheClockStandsWhileActionsPlayOrTheIntroRuns) {
  host_started();
  duel_host_guest_turn();
  duel_update(10.0f);
  EXPECT_FLOAT_EQ(duel_turn_clock, 50.0f);
  battle_intro_timer = 1.0f;
  duel_update(5.0f);
  EXPECT_FLOAT_EQ(duel_turn_clock, 50.0f);
  battle_intro_timer = 0.0f;
  act_push(ACT_PAUSE, duel_host_count);
  duel_update(5.0f);
  EXPECT_FLOAT_EQ(duel_turn_clock, 50.0f);
  act_clear();
  // A guest with no action points left hands the turn back at once.
  for (int i = 0; i < battle_unit_count; i++)
    if (battle_units[i].side == 1) battle_units[i].ap = 0;
  duel_update(0.01f);
  EXPECT_EQ(battle_side_to_move, 0);
  EXPECT_FLOAT_EQ(duel_turn_clock, 60.0f);
}

TEST(DuelState, TheHostSendsEveryEightyMillisecondsWithTheCellsThatChanged) {
  host_started();
  duel_clear_sent();
  duel_state_timer = 0.08f;
  duel_update(0.05f);
  EXPECT_EQ(net_test_sent_count, 0);
  duel_update(0.05f);
  EXPECT_EQ(net_test_sent_count, 1);
  Bytes state = duel_sent_payload();
  ASSERT_FALSE(state.empty());
  EXPECT_EQ(state[0], DUEL_PAY_STATE);
  EXPECT_EQ(state.size(), (size_t)(DUEL_STATE_HEAD + DUEL_UNIT_STATE_BYTES * battle_unit_count));
  EXPECT_FLOAT_EQ(duel_state_timer, 0.08f);
  // A wall knocked down goes as a cell event after the state.
  int c = -1;
  for (int i = 0; i < BATTLE_CELLS && c < 0; i++)
    if (battle_grid.kind[i] == 2) c = i;
  ASSERT_GE(c, 0);
  battle_grid.kind[c] = 0;
  battle_grid.object[c] = 0;
  duel_clear_sent();
  duel_send_state();
  EXPECT_EQ(net_test_sent_count, 2);
  Bytes fx = duel_sent_payload();
  EXPECT_EQ(fx, (Bytes{DUEL_PAY_EFFECTS, FX_EV_CELL, 4, (uint8_t)(c % 26), (uint8_t)(c / 26), 0, 0}));
  EXPECT_EQ(duel_sent_grid_a[c], 0);
  EXPECT_EQ(fx_duel_stream_len, 0);
  // Sent once: the next state carries no cells.
  duel_clear_sent();
  duel_send_state();
  EXPECT_EQ(net_test_sent_count, 1);
}

TEST(DuelState, TheGuestEasesNearMovesAndJumpsFarOnes) {
  host_started();
  int s = duel_host_count;  // the guest's first unit on the host
  battle_landing_snap();
  duel_clear_sent();
  duel_send_state();
  Bytes first = duel_sent_payload();
  float x0 = battle_units[s].pos_x, z0 = battle_units[s].pos_z;
  battle_units[s].pos_x = x0 + 1.0f;
  duel_send_state();
  Bytes near = duel_sent_payload();
  battle_units[s].pos_x = x0 + 6.0f;
  duel_send_state();
  Bytes far = duel_sent_payload();
  // The guest's side.
  battle_duel = 2;
  duel_role = 2;
  duel_states_received = 0;
  battle_units[0] = Unit{};
  duel_relay_in(first);
  EXPECT_FLOAT_EQ(battle_units[0].pos_x, x0);
  duel_relay_in(near);
  EXPECT_FLOAT_EQ(battle_units[0].pos_x, x0);  // not yet: eased frame by frame
  EXPECT_FLOAT_EQ(duel_target_x[0], x0 + 1.0f);
  game_state = PLAY;
  duel_update(1.0f / 56.0f);  // k = 14 dt = 0.25
  EXPECT_NEAR(battle_units[0].pos_x, x0 + 0.25f, 1e-4f);
  EXPECT_FLOAT_EQ(battle_units[0].move_blend, 1.0f);
  duel_relay_in(far);
  EXPECT_FLOAT_EQ(battle_units[0].pos_x, x0 + 6.0f);
  EXPECT_FLOAT_EQ(battle_units[0].pos_z, z0);
}

TEST(DuelState, AResultInTheStateIsAnsweredOnceAndTheSideChangeIsShown) {
  host_started();
  battle_landing_snap();
  duel_clear_sent();
  duel_send_state();
  Bytes s0 = duel_sent_payload();
  battle_begin_side_turn(1);
  duel_send_state();
  Bytes s1 = duel_sent_payload();
  Bytes won = s1;
  won[8] = 2;  // the host won
  battle_duel = 2;
  duel_role = 2;
  duel_states_received = 0;
  duel_result_sent = 0;
  duel_relay_in(s0);
  EXPECT_EQ(battle_side_to_move, 1);
  duel_order_wait = 0.8f;
  duel_relay_in(s1);
  EXPECT_EQ(battle_side_to_move, 0);  // the guest's own turn
  EXPECT_EQ(ui_center_banner_text, catalog_text[2367]);
  EXPECT_FLOAT_EQ(duel_order_wait, 0.15f);
  EXPECT_GE(battle_selected_unit, 0);
  EXPECT_LT(battle_selected_unit, battle_squad_count);
  duel_clear_sent();
  duel_relay_in(won);
  duel_relay_in(won);
  EXPECT_EQ(net_test_sent_count, 1);
  EXPECT_EQ(duel_last_sent(), (Bytes{4, 0, MSG_DUEL_STATUS, DUEL_SEND_LOST}));
}

TEST(DuelEffects, TheGuestPlaysWhatFitsAndSkipsTheRest) {
  host_started();
  battle_landing_snap();
  duel_clear_sent();
  duel_send_state();
  Bytes state = duel_sent_payload();
  battle_duel = 2;
  duel_role = 2;
  duel_states_received = 0;
  duel_relay_in(state);
  int c = 5 * 26 + 7;
  battle_grid.kind[c] = 2;
  battle_grid.object[c] = 12;
  for (SoundVoice& v : snd_voices) v.active = 0;
  auto voices = [] {
    int n = 0;
    for (const SoundVoice& v : snd_voices) n += v.active != 0;
    return n;
  };
  // A tone record one byte short is skipped, and the record after it is still read.
  Bytes fx{DUEL_PAY_EFFECTS, FX_EV_TONE, 19};
  fx.resize(fx.size() + 19, 0);
  for (int b : {(int)FX_EV_CELL, 4, 7, 5, 0, 61}) fx.push_back((uint8_t)b);
  duel_relay_in(fx);
  EXPECT_EQ(voices(), 0);
  EXPECT_EQ(battle_grid.kind[c], 0);
  EXPECT_EQ(battle_grid.object[c], 0);  // 60 and above: nothing
  // A kind the grid cannot hold, or a cell off the grid, changes nothing.
  duel_relay_in(Bytes{DUEL_PAY_EFFECTS, FX_EV_CELL, 4, 7, 5, 3, 9, FX_EV_CELL, 4, 26, 5, 1, 9});
  EXPECT_EQ(battle_grid.kind[c], 0);
  // Muzzle flashes and hit feedback only for slots the host has.
  int n = battle_unit_count;
  duel_relay_in(Bytes{DUEL_PAY_EFFECTS, FX_EV_HIT, 4, (uint8_t)n, 0, 1, 1, FX_EV_MUZZLE, 4, (uint8_t)n, 3, 2, 10});
  duel_relay_in(Bytes{DUEL_PAY_EFFECTS, FX_EV_MUZZLE, 4, 0, 3, 2, 5});  // period under 60 ms
  // A record whose length runs past the end stops the reading.
  duel_relay_in(Bytes{DUEL_PAY_EFFECTS, FX_EV_SHAKE, 200, 1, 2});
  // A whole tone plays.
  Bytes tone{DUEL_PAY_EFFECTS, FX_EV_TONE, 20};
  const float v[5] = {300.0f, 600.0f, 0.2f, 0.3f, 0.0f};
  for (float f : v) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    for (int k = 0; k < 4; k++) tone.push_back((uint8_t)(bits >> (8 * k)));
  }
  duel_relay_in(tone);
  EXPECT_EQ(voices(), 1);
}

TEST(DuelEnd, TheResultEndsBothAndTheyAgreeOnTheGuestsSquad) {
  host_started();
  battle_landing_snap();
  // The host's battle moves on: a guest unit is hurt and moved.
  int s = duel_host_count + 1;
  battle_units[s].hp -= 1;
  battle_units[s].cell_x = 3, battle_units[s].cell_y = 19;
  uint32_t host_hash = duel_units_hash();
  game_state = WIN;
  duel_clear_sent();
  duel_update(0.0f);
  EXPECT_EQ(duel_result_phase, 2);
  EXPECT_EQ(duel_last_sent(), (Bytes{4, 0, MSG_DUEL_STATUS, DUEL_SEND_WON}));
  EXPECT_EQ(net_test_sent_count, 3);  // the periodic state, the last state, the status
  duel_send_state();
  Bytes last = duel_sent_payload();
  EXPECT_EQ(last[8], 2);
  // The server's result: the host's duel is over.
  duel_deliver(duel_status_msg(DUEL_ST_RESULT, 1, 12));
  EXPECT_EQ(battle_duel, 3);
  EXPECT_EQ(game_state, (uint32_t)WIN);
  EXPECT_EQ(duel_result_phase, 1);
  // The guest's side reads the last state and its loss.
  battle_duel = 2;
  duel_role = 2;
  duel_states_received = 0;
  game_state = PLAY;
  duel_relay_in(last);
  EXPECT_EQ(duel_units_hash(), host_hash);
  duel_deliver(duel_status_msg(DUEL_ST_RESULT, 0, 12));
  EXPECT_EQ(battle_duel, 3);
  EXPECT_EQ(game_state, (uint32_t)LOSE);
  // Leaving the result screen ends the duel.
  game_state = WORLD;
  duel_update(0.0f);
  EXPECT_EQ(battle_duel, 0);
  EXPECT_EQ(battle_special_mode, 0);
}

TEST(DuelEnd, AResultOfflineChangesTheTokensAndShowsTheNoticeOutsideBattle) {
  duel_world_squad();
  int32_t* profile = profile_get();
  profile[PROFILE_CURRENCY2] = 5;
  game_state = WORLD;
  duel_deliver(duel_status_msg(DUEL_ST_RESULT, 0, 20));
  EXPECT_EQ(profile[PROFILE_CURRENCY2], 0);  // never below what there was
  EXPECT_EQ(std::u16string(ui_notice_text), std::u16string(catalog_text[2374]) + u"5");
  EXPECT_EQ(game_state, (uint32_t)WORLD);  // no duel ran: nothing else changes
  duel_deliver(duel_status_msg(DUEL_ST_RESULT, 1, 300));
  EXPECT_EQ(profile[PROFILE_CURRENCY2], 300);
  // Online the server keeps the count.
  online_mode = 1;
  duel_deliver(duel_status_msg(DUEL_ST_RESULT, 1, 300));
  EXPECT_EQ(profile[PROFILE_CURRENCY2], 300);
}

TEST(DuelEnd, SurrenderByRole) {
  host_started();
  duel_surrender_prompt = 1;
  duel_clear_sent();
  duel_surrender();
  EXPECT_EQ(duel_last_sent(), (Bytes{4, 0, MSG_DUEL_STATUS, DUEL_SEND_LOST}));
  EXPECT_EQ(game_state, (uint32_t)LOSE);
  EXPECT_EQ(duel_result_phase, 2);
  EXPECT_EQ(duel_surrender_prompt, 0);
  // A guest that gives up has lost at once. It follows the host's battle no more: the host's
  // next state, its turn handed to the guest and its result lost, is not taken (no turn, no
  // word of its own on that result). Nor does the server's word change the loss, though it says
  // the guest won (the host, playing on against the machines, lost).
  game_state = PLAY;
  battle_duel = 2;
  battle_side_to_move = 1;
  duel_stream_reset();
  duel_surrender_prompt = 1;
  duel_clear_sent();
  duel_surrender();
  EXPECT_EQ(duel_last_sent(), (Bytes{4, 0, MSG_DUEL_STATUS, DUEL_SEND_GIVE_UP}));
  EXPECT_EQ(game_state, (uint32_t)LOSE);
  EXPECT_EQ(battle_duel, 3);
  EXPECT_EQ(duel_result_phase, 2);
  EXPECT_EQ(duel_surrender_prompt, 0);
  Bytes host_lost(DUEL_STATE_HEAD, 0);
  host_lost[0] = DUEL_PAY_STATE;
  host_lost[2] = 1;  // side 1 of the host (the guest) to move
  host_lost[8] = 4;
  duel_relay_in(host_lost);
  EXPECT_EQ(battle_side_to_move, 1) << "the guest still follows the host's battle";
  EXPECT_EQ(net_test_sent_count, 1) << "no word of its own on the host's result";
  duel_deliver(duel_status_msg(DUEL_ST_RESULT, 1, 10));
  EXPECT_EQ(game_state, (uint32_t)LOSE) << "the server's later word undid the give-up";
  EXPECT_EQ(battle_duel, 3);
  EXPECT_EQ(duel_result_phase, 1);
}

TEST(DuelEnd, TheGuestWaitsForTheHostAfterAnOrderAndWhileItActs) {
  duel_world_squad();
  battle_duel = 2;
  duel_host_count = 4;
  duel_guest_count = 4;
  duel_host_busy = 0;
  duel_order_wait = 0.0f;
  EXPECT_EQ(duel_waiting_for_host(), 0);
  duel_clear_sent();
  duel_send_order(DUEL_ORDER_ATTACK, 1, 6, 1, 0);  // own slot 1 at the host's slot 6 (its slot 2)
  EXPECT_EQ(duel_sent_payload(), (Bytes{DUEL_PAY_ORDER, DUEL_ORDER_ATTACK, 5, 2, 1, 0}));
  EXPECT_FLOAT_EQ(duel_order_wait, 0.8f);
  EXPECT_EQ(duel_waiting_for_host(), 1);
  duel_send_order(DUEL_ORDER_MOVE, 0, 6, 9, 0);  // cells are not mapped
  EXPECT_EQ(duel_sent_payload(), (Bytes{DUEL_PAY_ORDER, DUEL_ORDER_MOVE, 4, 6, 9, 0}));
  duel_order_wait = 0.0f;
  duel_host_busy = 2;  // the host's intro runs
  EXPECT_EQ(duel_waiting_for_host(), 1);
  battle_duel = 1;
  EXPECT_EQ(duel_waiting_for_host(), 0);
}

}  // namespace

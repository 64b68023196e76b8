// The duel while it is fought. The host keeps the turn clock with its time-outs, sends its state
// every 0.08 s with the map cells that changed and the effects its units caused, and carries
// out the guest's orders after checking each against the rules of an order given on the host.
// The guest applies each state, eases its units between states, plays the host's effects and
// sends its orders. Then the result, the surrender and the waits of both.
#include "battle/duel.h"

#include <cstring>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/log.h"
#include "battle/actions.h"
#include "battle/battle.h"
#include "battle/combat.h"
#include "battle/grid.h"
#include "battle/orders.h"
#include "battle/turns.h"
#include "core/math.h"
#include "core/text.h"
#include "data/tables.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "net/pump.h"
#include "render/camera.h"
#include "scene/fx.h"
#include "sound/sound.h"
#include "squad/squad.h"
#include "ui/notify.h"
#include "aircombat/aircombat.h"

// Runs one duel in the role held by battle_duel: duel_update sends role 1 to host_update, 2 to
// guest_update, and 4 or 5 to machines_update, while 3 marks a decided duel that none of them
// touches. The host packs its battle into bytes in duel_send_state, and the guest unpacks them in
// duel_on_state, swapping the sides and translating host slots with duel_index_from_host. Orders
// travel the other way, from duel_send_order to duel_on_order, and their outcome comes back with a
// later state. duel_stream_reset must run before a new duel, since the counters and result flags
// carry over between frames.
float duel_turn_clock = 0.0f;
float duel_state_timer = 0.0f;
int32_t duel_orders_this_turn = 0;
// The count of guest turns in a row that ran out without an order; a timed-out turn in which an
// order did arrive sets it back to 0.
int32_t duel_peer_missed = 0;
int32_t duel_host_missed = 0;
int32_t duel_peer_timed_out = 0;
// 0 while undecided, 1 once duel_on_result has taken a result, 2 once this machine has settled one
// itself. Any value but 0 keeps the per-frame updates from reporting a result again.
int32_t duel_result_phase = 0;
int32_t duel_result_sent = 0;
int32_t duel_gave_up = 0;
// The flag byte of the last state as it came: bit 0 for actions still running on the host, bit 1
// for its intro. Any bit set makes the guest wait.
int32_t duel_host_busy = 0;
float duel_order_wait = 0.0f;
// Where the last state put each unit, by the guest's slots; guest_update eases the drawn positions
// towards these points.
float duel_target_x[BATTLE_UNIT_SLOTS], duel_target_z[BATTLE_UNIT_SLOTS];
// The two cell layers as they last went into the effect stream; duel_send_state compares the live
// grid with them to find what changed.
uint8_t duel_sent_grid_a[BATTLE_CELLS], duel_sent_grid_b[BATTLE_CELLS];
int32_t duel_surrender_prompt = 0;
int32_t duel_states_received = 0;


static const float TURN_SECONDS = 60.0f, STATE_PERIOD = 0.08f, ORDER_WAIT = 0.8f, STATE_CUTS_WAIT = 0.15f;

static const char16_t* duel_stream_catalogue(int32_t n) { return n >= 0 && n < CATALOG_SLOTS ? catalog_text[n] : u""; }
// Clamped to the slot arrays, so that a loop up to this count stays inside them whatever
// battle_unit_count holds.
static int32_t slot_count() { return math_imax(0, math_imin(battle_unit_count, BATTLE_UNIT_SLOTS)); }
// Saturates where a plain cast would wrap: 300 becomes 255 and -1 becomes 0.
static uint8_t byte_of(int32_t v) { return (uint8_t)math_imax(0, math_imin(255, v)); }
static int32_t duel_stream_get_i32(const uint8_t* p) { return (int32_t)data_read_u32(p); }
static int32_t finite_within(float v, float lo, float hi) { return v >= lo && v <= hi; }  // false for NaN
static int32_t dist2(const Unit* u, int32_t x, int32_t y) {
  int32_t dx = x - u->cell_x, dy = y - u->cell_y;
  return dx * dx + dy * dy;
}
static void duel_stream_send_status(int32_t status) { net_send_byte(MSG_DUEL_STATUS, status); }

// Clearing duel_states_received makes the next state count as the first, which places units and
// camera at once instead of easing them there.
void duel_stream_reset() {
  duel_turn_clock = TURN_SECONDS;
  duel_state_timer = 0.0f;
  duel_orders_this_turn = 0;
  duel_peer_missed = duel_host_missed = 0;
  duel_peer_timed_out = 0;
  duel_result_phase = 0;
  duel_result_sent = 0;
  duel_gave_up = 0;
  duel_host_busy = 0;
  duel_order_wait = 0.0f;
  duel_states_received = 0;
  fx_duel_stream_len = 0;
}

// The order count restarts with the clock because host_update judges by it whether the turn that
// ran out was played at all.
void duel_reset_turn_clock() {
  duel_turn_clock = TURN_SECONDS;
  duel_orders_this_turn = 0;
}

int32_t duel_not_forfeited() { return duel_peer_timed_out == 0; }
int32_t duel_side1_left() { return (battle_duel == 1 || battle_duel == 5) && duel_peer_timed_out; }

int32_t duel_waiting_for_host() { return battle_duel == 2 && (duel_order_wait > 0.0f || duel_host_busy != 0); }

void duel_toggle_surrender_prompt() { duel_surrender_prompt = !duel_surrender_prompt; }
int32_t duel_surrender_prompt_open() { return duel_surrender_prompt; }

// ---- the state: written by the host ----

static void encode_unit(uint8_t* q, int32_t i, int32_t n) {
  const Unit* u = &battle_units[i];
  // Zeroed first, so a hidden unit gives away nothing but its marker, and its empty sight mask
  // clears the guest's visibility of it. The offsets below are read back by apply_unit, so the two
  // must change together.
  std::memset(q, 0, DUEL_UNIT_STATE_BYTES);
  // A unit of the host's side that none of the guest's units sees stays unknown to the guest.
  if (u->side == 0 && !unit_seen_by_side(1, u)) {
    // The marker cannot be mistaken for a real status byte, which uses bits 0 to 5 and so reaches
    // 63 at most.
    q[22] = 0x80;
    return;
  }
  duel_put_u32(q + 0, (uint32_t)u->hp);
  duel_put_u32(q + 4, (uint32_t)u->max_hp);
  duel_put_u32(q + 8, (uint32_t)u->accuracy);
  duel_put_u32(q + 12, (uint32_t)u->mobility);
  duel_put_u32(q + 16, (uint32_t)unit_modifier_display(u));
  q[20] = byte_of(u->kind);
  q[21] = (uint8_t)u->side;
  // Alive in bit 0, overwatch in bit 1, hunker in bit 2, turn bits from bit 3. A living, hunkered
  // unit with turn bits 5 gives 1 + 4 + 40 = 45, which apply_unit takes apart the same way.
  q[22] = (uint8_t)((u->alive ? 1 : 0) | (u->overwatch ? 2 : 0) | (u->hunker ? 4 : 0) | (unit_turn_bits[i] & 7) << 3);
  q[23] = byte_of(u->ap);
  q[24] = byte_of(u->ammo);
  q[25] = byte_of(u->item2_ammo);
  q[26] = byte_of(u->weapon);
  // 255 stands for no second item; the guest turns any value above 53 back into -1.
  q[27] = u->item2 < 0 ? 255 : byte_of(u->item2);
  q[28] = byte_of(u->cooldown);
  q[29] = byte_of(u->grenades);
  q[30] = byte_of(u->charges);
  q[31] = byte_of(u->level);
  q[32] = (uint8_t)(u->look & 0xFF);
  q[33] = unit_kind_is_soldier(u->kind) ? (uint8_t)(((u->look >> 8) & 15) << 4 | (u->name_index & 15))
                                        : (uint8_t)u->name_index;
  q[34] = byte_of(u->stunned);
  // Kept as a signed byte so that -1 survives the trip; take_cell then finds it off the grid and
  // reads it as 0.
  q[35] = (uint8_t)(int8_t)u->cell_x;
  q[36] = (uint8_t)(int8_t)u->cell_y;
  q[37] = (uint8_t)u->dest_x;
  q[38] = (uint8_t)u->dest_y;
  // During the intro the units' drawn positions are not sent; the guest gets the centres of their
  // cells instead.
  bool intro = battle_intro_timer > 0.0f;
  duel_put_f32(q + 39, intro ? (float)u->cell_x + 0.5f : u->pos_x);
  duel_put_f32(q + 43, intro ? (float)u->cell_y + 0.5f : u->pos_z);
  duel_put_f32(q + 47, u->facing_target);
  duel_put_f32(q + 51, u->dead_time);
  const float blends[4] = {u->move_blend, u->aim_blend, u->pulse, u->hit_flash};
  // A blend of 0.5 becomes 127 and comes back as about 0.498; the clamp keeps values outside 0 to
  // 1 from wrapping.
  for (int32_t k = 0; k < 4; k++) q[55 + k] = byte_of(math_trunc_int(math_clamp(blends[k], 0.0f, 1.0f) * 255.0f));
  duel_put_u32(q + 59, (uint32_t)u->look);
  q[63] = (uint8_t)unit_armor_tier(u);
  q[64] = unit_shred[i];
  q[65] = unit_reveal_bits[i];
  // Bit j is set when the guest's unit in host slot j sees this unit. Eight bytes carry it, so the
  // format has room for 64 slots.
  uint64_t mask = 0;
  for (int32_t j = 0; j < n; j++) {
    const Unit* o = &battle_units[j];
    if (o->side == 1 && unit_sees(o, u)) mask |= 1ull << j;
  }
  for (int32_t k = 0; k < 8; k++) q[66 + k] = (uint8_t)(mask >> (8 * k));
}

// Sends a header and one fixed-size record per slot, then a second message with the changed cells
// and the queued effects. The guest accepts a state only if its length matches the unit count
// exactly.
void duel_send_state() {
  static uint8_t p[DUEL_STATE_MAX_BYTES];
  int32_t n = slot_count();
  p[0] = DUEL_PAY_STATE;
  p[1] = (uint8_t)n;
  p[2] = (uint8_t)battle_side_to_move;
  p[3] = (uint8_t)((battle_action_count != 0 ? 1 : 0) | (battle_intro_timer > 0.0f ? 2 : 0));
  p[4] = byte_of(battle_turn);
  p[5] = byte_of(math_trunc_int(duel_turn_clock));
  p[6] = (uint8_t)duel_host_count;
  p[7] = (uint8_t)duel_guest_count;
  int32_t result = 0;
  // The result bits tell of the host's own outcome, 2 for won and 4 for lost, and stay 0 until
  // duel_result_phase is set. Callers must therefore set the phase before sending the deciding
  // state.
  if (duel_result_phase != 0 && game_state == WIN) result = 2;
  if (duel_result_phase != 0 && game_state == LOSE) result = 4;
  p[8] = (uint8_t)(result | (duel_peer_timed_out ? 1 : 0));
  p[9] = battle_score_mode ? 1 : 0;
  // The hold count fills the low two bits and the score the next four: a hold of 2 and a score of
  // 5 give 2 + 20 = 22, read back as 22 & 3 = 2 and 22 >> 2 = 5.
  p[10] = (uint8_t)((battle_score_hold_count & 3) | math_imax(0, math_imin(15, battle_score)) << 2);
  // The start turn keeps just its low four bits, so turn 18 arrives as 2, while the target is
  // capped at 15.
  p[11] = (uint8_t)((battle_score_start_turn & 15) | math_imax(0, math_imin(15, battle_score_target)) << 4);
  p[12] = byte_of(battle_score_x);
  p[13] = byte_of(battle_score_y);
  for (int32_t i = 0; i < n; i++) encode_unit(p + DUEL_STATE_HEAD + DUEL_UNIT_STATE_BYTES * i, i, n);
  duel_send_relay(p, DUEL_STATE_HEAD + DUEL_UNIT_STATE_BYTES * n);
  // The cells that changed since they were last sent; a copy is updated only when its event
  // fitted in the stream, so a cell not sent now goes with a later state.
  for (int32_t c = 0; c < BATTLE_CELLS; c++) {
    uint8_t a = battle_grid.kind[c], b = battle_grid.object[c];
    if (a == duel_sent_grid_a[c] && b == duel_sent_grid_b[c]) continue;
    int32_t before = fx_duel_stream_len;
    const uint8_t event[4] = {(uint8_t)(c % BATTLE_GRID), (uint8_t)(c / BATTLE_GRID), a, b};
    fx_duel_stream_put(FX_EV_CELL, event, 4);
    // An unchanged length means the event found no room, so the scan stops before marking the cell
    // as sent.
    if (fx_duel_stream_len == before) break;
    duel_sent_grid_a[c] = a;
    duel_sent_grid_b[c] = b;
  }
  if (fx_duel_stream_len > 0 && fx_duel_stream_len <= FX_DUEL_STREAM_BYTES) {
    static uint8_t effects[1 + FX_DUEL_STREAM_BYTES];
    effects[0] = DUEL_PAY_EFFECTS;
    std::memcpy(effects + 1, fx_duel_stream, (size_t)fx_duel_stream_len);
    duel_send_relay(effects, 1 + fx_duel_stream_len);
  }
  // Emptied whether or not anything went out, so an effect is sent once and not repeated with the
  // next state.
  fx_duel_stream_len = 0;
}

// ---- the state: applied by the guest ----

static void apply_score(const uint8_t* p) {
  int32_t x = p[12], y = p[13];
  int32_t on = p[9] != 0 && bmap_in_bounds(x, y);
  int32_t counter = p[10] & 3, score = (p[10] >> 2) & 15;
  // The messages compare the new values with those still held, so this must run before they are
  // overwritten below. A score going from 3 to 5 shows text 2362, from 3 to 4 text 2363, and from
  // 3 to 2 text 2364. The first state with the mode on shows none.
  if (on && battle_score_mode) {
    Vec3 at = bmap_ground_point((float)x + 0.5f, (float)y + 0.5f, 2.2f);
    if (score > battle_score + 1) fx_text_add(at, duel_stream_catalogue(2362), 1.0f, 0.8f, 0.3f);
    else if (score == battle_score + 1) fx_text_add(at, duel_stream_catalogue(2363), 1.0f, 0.8f, 0.3f);
    else if (score < battle_score) fx_text_add(at, duel_stream_catalogue(2364), 0.6f, 0.9f, 1.0f);
    if (counter > battle_score_hold_count) {
      fx_text_add(bmap_ground_point((float)x + 0.5f, (float)y + 0.5f, 1.6f), duel_stream_catalogue(2365), 0.5f, 1.0f, 0.7f);
      snd_tone(300.0f, 200.0f, 0.3f, 0.2f, 0);
    }
  }
  battle_score_mode = on;
  if (!on) return;
  battle_score_x = x;
  battle_score_y = y;
  battle_score_hold_count = counter;
  battle_score = score;
  battle_score_start_turn = p[11] & 15;
  battle_score_target = p[11] >> 4;
  battle_arena_column = (float)x;
}

// A cell from the host: off the grid it reads as 0.
static void take_cell(int32_t x, int32_t y, int32_t* ox, int32_t* oy) {
  int32_t inside = bmap_in_bounds(x, y);
  *ox = inside ? x : 0;
  *oy = inside ? y : 0;
}

// Writes the host's record q into the guest's slot m. Values used as table indexes are forced into
// range here, since they come from the network and later code looks names and types up by them.
static void apply_unit(const uint8_t* q, int32_t m, int32_t n, int32_t first) {
  Unit* u = &battle_units[m];
  unit_reveal_bits[m] = q[65];
  uint64_t mask = 0;
  for (int32_t k = 0; k < 8; k++) mask |= (uint64_t)q[66 + k] << (8 * k);
  // The mask numbers its viewers by host slot, so each bit is moved to the guest's slot. This runs
  // before the hidden-unit exit so that a unit which dropped out of sight also loses its
  // visibility marks; the cell where it was last seen stays.
  for (int32_t j = 0; j < n; j++) {
    int32_t jm = duel_index_from_host(j);
    if (jm < 0 || jm >= BATTLE_UNIT_SLOTS) continue;
    int32_t seen = (int32_t)((mask >> j) & 1);
    battle_visibility[jm][m] = (uint8_t)seen;
    if (seen) {
      battle_visibility_x[jm][m] = q[35];
      battle_visibility_y[jm][m] = q[36];
    }
  }
  if (q[22] == 0x80) {
    // Nothing of the host's unit is known here: an empty slot of the other side, away.
    std::memset(u, 0, sizeof *u);
    u->side = 1;
    u->cell_x = u->cell_y = u->dest_x = u->dest_y = -1;
    u->pos_x = u->pos_z = -60.0f;
    u->name = duel_opponent_name;
    duel_target_x[m] = duel_target_z[m] = -60.0f;
    return;
  }
  int32_t own_row = m < battle_squad_count;
  // Taken before the record overwrites them, to tell further down whether a living unit has just
  // lost health.
  int32_t hp_before = u->hp, was_alive = u->alive;
  u->hp = math_imax(-99999, math_imin(99999, duel_stream_get_i32(q + 0)));
  u->max_hp = math_imax(0, math_imin(99999, duel_stream_get_i32(q + 4)));
  u->accuracy = math_imax(-999, math_imin(999, duel_stream_get_i32(q + 8)));
  u->mobility = math_imax(0, math_imin(99, duel_stream_get_i32(q + 12)));
  unit_modifiers[m][0] = (double)math_imax(-99999, math_imin(99999, duel_stream_get_i32(q + 16))) * 100000.0;
  u->kind = q[20] > 32 ? 1 : q[20];
  // The sides are swapped because each player's own units are side 0 on their own machine.
  u->side = q[21] == 0 ? 1 : 0;
  u->alive = q[22] & 1;
  u->overwatch = (q[22] >> 1) & 1;
  u->hunker = (q[22] >> 2) & 1;
  unit_turn_bits[m] = (uint8_t)((q[22] >> 3) & 7);
  u->ap = q[23];
  u->ammo = q[24];
  u->item2_ammo = q[25];
  u->weapon = q[26] > 53 ? 1 : q[26];
  u->item2 = q[27] > 53 ? -1 : q[27];
  u->cooldown = q[28];
  u->grenades = q[29];
  u->charges = q[30];
  u->level = math_imin(q[31], 8);
  u->look = duel_stream_get_i32(q + 59);
  // The own squad keeps the name slot of its roster row (the state carries only 15 of them).
  if (!(own_row && u->side == 0)) u->name_index = (unit_kind_is_soldier(u->kind) ? q[33] & 15 : q[33]) % 15;
  u->stunned = q[34];
  take_cell((int8_t)q[35], (int8_t)q[36], &u->cell_x, &u->cell_y);
  take_cell(q[37], q[38], &u->dest_x, &u->dest_y);
  u->alerted = 1;
  float x = duel_get_f32(q + 39), z = duel_get_f32(q + 43);
  // A position that is NaN or well off the map falls back to the centre of the unit's cell; a bad
  // facing just leaves the old one.
  if (!finite_within(x, -2.0f, 28.0f) || !finite_within(z, -2.0f, 28.0f)) {
    x = (float)u->cell_x + 0.5f;
    z = (float)u->cell_y + 0.5f;
  }
  float facing = duel_get_f32(q + 47);
  if (finite_within(facing, -100.0f, 100.0f)) u->facing_target = facing;
  duel_target_x[m] = x;
  duel_target_z[m] = z;
  // Small moves are eased by guest_update, larger jumps are set at once. From (2.5, 3.5) to (5.5,
  // 5.0) the sum is 3 + 1.5 = 4.5, so the unit snaps; one diagonal cell gives 2 and is eased.
  if (first || math_fabs(u->pos_x - x) + math_fabs(u->pos_z - z) > 4.0f) {
    u->pos_x = x;
    u->pos_z = z;
    u->facing = u->facing_target;
  }
  float dead = duel_get_f32(q + 51);
  if (!finite_within(dead, 0.0f, 1.0e6f)) dead = 0.0f;
  // Once both sides count the unit as dead the guest keeps its own running time, so the host's
  // value does not make it jump; a 0 from the host still clears it.
  if (!(u->dead_time > 0.0f && dead > 0.0f)) u->dead_time = dead;
  // A state can raise this blend but not lower it, so the walk that guest_update started while
  // easing is not cut off.
  u->move_blend = math_fmax(u->move_blend, (float)q[55] / 255.0f);
  u->aim_blend = (float)q[56] / 255.0f;
  u->pulse = (float)q[57] / 255.0f;
  u->hit_flash = (float)q[58] / 255.0f;
  unit_slot_gear_grade[m] = q[63] > 3 ? 0 : q[63];
  unit_shred[m] = q[64];
  if (u->side == 0) {
    int32_t person = u->kind < 21 || u->kind == 25;
    u->name = person ? squad_name_table[math_imax(0, math_imin(SQUAD_NAME_SLOTS - 1, u->name_index))]
                     : data_unit_types[u->kind].name;
    // Skipped on the first state, when the old health in the slot does not come from this duel.
    if (!first && was_alive && u->hp < hp_before) battle_unit_flash[m] = 1.0f;
  } else {
    u->name = duel_opponent_name;
  }
}

static void select_first_own() {
  for (int32_t i = 0; i < battle_squad_count && i < slot_count(); i++) {
    const Unit* u = &battle_units[i];
    if (u->alive && u->side == 0) {
      battle_selected_unit = i;
      cam_set_focus(u->pos_x, u->pos_z);
      return;
    }
  }
}

// Length and unit count are checked before anything is written, so a malformed state leaves the
// battle as it was.
void duel_on_state(const uint8_t* p, int32_t len) {
  if (battle_duel != 2 || !p || len < DUEL_STATE_HEAD) return;
  int32_t n = p[1];
  if (n > BATTLE_UNIT_SLOTS || len != DUEL_STATE_HEAD + DUEL_UNIT_STATE_BYTES * n) return;
  int32_t first = duel_states_received == 0;
  int32_t side_before = battle_side_to_move;
  battle_unit_count = n;
  battle_side_to_move = p[2] == 0 ? 1 : 0;
  battle_turn = p[4];
  duel_turn_clock = (float)p[5];
  duel_host_busy = p[3];
  // The host's outcome is turned round for the guest's own report: the host's win bit is sent as
  // lost, its loss as won. The flag limits this to one report, though later states repeat the
  // bits.
  if ((p[8] & 6) && !duel_result_sent) {
    duel_stream_send_status((p[8] & 2) ? DUEL_SEND_LOST : DUEL_SEND_WON);
    duel_result_sent = 1;
  }
  apply_score(p);
  // A fresh state shortens the wait for an order but does not end it: 0.1 s after sending, 0.7 s
  // are left and become 0.15 s. The state may have left the host before the order reached it.
  duel_order_wait = math_fmin(duel_order_wait, STATE_CUTS_WAIT);
  for (int32_t k = 0; k < n; k++) {
    int32_t m = duel_index_from_host(k);
    if (m < 0 || m >= BATTLE_UNIT_SLOTS) continue;
    apply_unit(p + DUEL_STATE_HEAD + DUEL_UNIT_STATE_BYTES * k, m, n, first);
  }
  battle_update_vision();
  duel_states_received++;
  // The first state places the camera directly and starts the landing if the host is still in its
  // intro. It returns early because the side to move from before the duel says nothing about a
  // change of turn.
  if (first) {
    if (n > 0) {
      cam_focus_x = cam_focus_eased_x = battle_units[0].pos_x;
      cam_focus_z = cam_focus_eased_z = battle_units[0].pos_z;
    }
    if (p[3] & 2) battle_landing_start();
    return;
  }
  if (battle_intro_timer > 0.0f && !(p[3] & 2)) battle_end_intro();
  if (battle_side_to_move != side_before) {
    battle_order_mode = 0;
    int32_t own = battle_side_to_move == 0;
    ui_show_center_banner(duel_stream_catalogue(own ? 2367 : 2366));
    snd_tone(330.0f, 660.0f, 0.25f, 0.15f, 0);
    if (own) select_first_own();
  }
}

// ---- effects: played by the guest ----

static void play_cell(const uint8_t* e) {
  int32_t x = e[0], y = e[1];
  if (!bmap_in_bounds(x, y) || e[2] > 2) return;
  int32_t c = y * BATTLE_GRID + x;
  battle_grid.kind[c] = e[2];
  // Object codes of 60 and above are taken as 0.
  battle_grid.object[c] = e[3] >= 60 ? 0 : e[3];
  battle_update_vision();
}

static void play_cue(const uint8_t* e) {
  float cue = duel_get_f32(e);
  if (!finite_within(cue, -1.0e9f, 1.0e9f)) return;
  // Above 90 is a reload, exactly 40 a charge-up, and from 0 up to 40 the number of the weapon to
  // sound; other values stay silent.
  if (cue > 90.0f) snd_reload();
  else if (cue == 40.0f) snd_charge_up();
  else if (cue >= 0.0f && cue < 40.0f) snd_weapon_fire(math_trunc_int(cue));
}

static void play_muzzle(const uint8_t* e) {
  int32_t m = duel_index_from_host(e[0]);
  // The period travels in steps of 10 ms: a byte of 12 means 120 ms and is passed on as 0.12 s.
  // Bytes below 6 are dropped.
  int32_t period_ms = 10 * e[3];
  if (m < 0 || m >= slot_count() || e[1] >= 54 || e[2] < 1 || e[2] > 6 || period_ms < 60) return;
  fx_muzzle_start(m, e[1], e[2], (float)period_ms / 1000.0f);
}

static void play_hit(const uint8_t* e) {
  int32_t n = slot_count();
  if (e[0] >= n || e[1] >= n || e[2] > 1 || e[3] > 1) return;
  int32_t a = duel_index_from_host(e[0]), t = duel_index_from_host(e[1]);
  if (a < 0 || a >= n || t < 0 || t >= n) return;
  battle_hit_feedback(a, t, e[2], e[3]);
}

void duel_play_effects(const uint8_t* payload, int32_t len) {
  if (battle_duel != 2 || !payload || len < 1) return;
  const uint8_t* bytes = payload + 1;
  int32_t size = len - 1, offset = 0;
  DuelEffectRecord rec;
  while (fx_duel_stream_next(bytes, size, &offset, &rec)) {
    // These types go by their place in the enum, so the range must stay contiguous. The remaining
    // ones read four payload bytes without checking, which is why the length is tested first.
    if (rec.type >= FX_EV_PARTICLES && rec.type <= FX_EV_SHAKE) {
      fx_duel_effect_play(&rec);
      continue;
    }
    if (rec.length != 4) continue;
    switch (rec.type) {
      case FX_EV_CELL: play_cell(rec.payload); break;
      case FX_EV_SOUND_CUE: play_cue(rec.payload); break;
      case FX_EV_MUZZLE: play_muzzle(rec.payload); break;
      case FX_EV_HIT: play_hit(rec.payload); break;
      default: break;
    }
  }
}

// ---- orders: sent by the guest ----

void duel_send_order(int32_t code, int32_t unit, int32_t a, int32_t b, int32_t c) {
  // Nothing is carried out here: the order is a request, and its effect shows when a state brings
  // it back. A refused order gets no answer of its own.
  if (battle_duel != 2) return;
  // The unit, and the target unit of an attack or a heal, go by the host's slot numbers.
  int32_t target = code == DUEL_ORDER_ATTACK || code == DUEL_ORDER_HEAL ? duel_index_to_host(a) : a;
  const uint8_t p[DUEL_ORDER_BYTES] = {DUEL_PAY_ORDER, (uint8_t)code, (uint8_t)duel_index_to_host(unit), (uint8_t)target,
                                      (uint8_t)b, (uint8_t)c};
  duel_send_relay(p, DUEL_ORDER_BYTES);
  duel_order_wait = ORDER_WAIT;
}

// ---- orders: carried out by the host ----

static int32_t is_melee(const Unit* u) {
  return u->weapon >= 0 && u->weapon < ITEM_TYPE_COUNT && data_item_types[u->weapon].item_class == 3;
}

// A living unit of the guest's side in a used slot.
static Unit* guest_unit(int32_t slot) {
  if (slot < 0 || slot >= slot_count()) return nullptr;
  Unit* u = &battle_units[slot];
  return u->alive && u->side == 1 ? u : nullptr;
}

static void order_move(Unit* S, int32_t s, int32_t x, int32_t y) {
  if (!bmap_in_bounds(x, y)) return;
  // Two action points at most count towards a walk. The map built here also serves bmap_move_zone
  // below, so it has to come first.
  bmap_reach_map(S, S->mobility * math_imin(S->ap, 2));
  int32_t cost = bmap_reach_cost[y * BATTLE_GRID + x];
  // A cost of 0 is the unit's own cell, so standing still is no move.
  if (cost < 1 || cost > 998) return;
  // One point within the unit's mobility, two beyond it. With mobility 10 and 2 points, a path of
  // four straight and two diagonal steps costs 4 * 2 + 2 * 3 = 14, over 10, and takes both points.
  // With 1 point left the budget is 10, so the points cannot go below 0.
  int32_t points = bmap_move_zone(x, y, S->mobility);
  if (unit_order_walk(s, x, y, 0)) S->ap -= points;
}

static void order_attack(Unit* S, int32_t s, int32_t t, int32_t aimed) {
  if (t < 0 || t >= slot_count()) return;
  const Unit* T = &battle_units[t];
  if (!T->alive || T->side != 0 || S->ammo <= 0 || !unit_can_attack(S, S->cell_x, S->cell_y, T)) return;
  if (is_melee(S) && !bmap_adjacent(S->cell_x, S->cell_y, T->cell_x, T->cell_y)) return;
  // Kept because an aimed shot starts its cooldown before the attack is ordered; if the attack is
  // refused, the old value comes back.
  int32_t cooldown = S->cooldown;
  if (aimed) {
    if ((S->kind != 1 && S->kind != 2) || S->cooldown != 0 || (S->kind == 1 && S->ap < 2)) return;
    S->cooldown = unit_ability_cooldown(S);
  }
  if (!battle_attack_order(s, t, 0, aimed ? 1 : 0)) S->cooldown = cooldown;
}

static void order_throw(Unit* S, int32_t s, int32_t x, int32_t y, int32_t launcher) {
  if (!bmap_in_bounds(x, y)) return;
  int32_t d2 = dist2(S, x, y);
  // Distances are compared squared: 8 cells for a grenade, 12 for the launcher. A target 6 by 6
  // cells away gives 72, too far for the first but not for the second.
  if (launcher ? (S->kind != 18 || S->charges < 1 || d2 > 144) : (S->grenades < 1 || d2 > 64)) return;
  Action* a = act_push(ACT_THROW, s);
  // The grenade or charge is taken only after the action has found a place, so a failed push costs
  // nothing.
  if (!a) return;
  a->cell_x = x;
  a->cell_y = y;
  a->mode = launcher;
  if (launcher) S->charges -= 1;
  else S->grenades -= 1;
  S->ap = 0;
}

static void order_heal(Unit* S, int32_t s, int32_t t) {
  if (S->kind != 3 || S->charges <= 0) return;
  Unit* T = guest_unit(t);
  // Three cells at most, squared: 2 by 2 gives 8 and passes, 3 by 1 gives 10 and does not. The
  // healer itself, at distance 0, may be the target when hurt.
  if (!T || T->hp >= T->max_hp || dist2(S, T->cell_x, T->cell_y) > 9) return;
  Action* a = act_push(ACT_HEAL, s);
  if (!a) return;
  a->target = t;
  S->ap -= 1;
  S->charges -= 1;
}

static void order_deploy(Unit* S, int32_t s, int32_t x, int32_t y) {
  if ((S->kind != 19 && S->kind != 20) || S->charges <= 0 || !bmap_in_bounds(x, y)) return;
  if (dist2(S, x, y) > (S->kind == 19 ? 18 : 9) || !bmap_cell_free(x, y)) return;
  if (S->kind == 20 && !bmap_line_clear(S->cell_x, S->cell_y, x, y, 0)) return;
  // Kind 19 puts down a unit of kind 21 and kind 20 one of kind 22; the point and the charge are
  // spent only if the spawn succeeds.
  if (!unit_spawn_deployable(S->kind + 2, x, y, s)) return;
  S->ap -= 1;
  S->charges -= 1;
}

// Takes orders only during the guest's turn, with no action running and no result pending, so an
// order that arrives late is dropped. The slot numbers are already the host's own.
void duel_on_order(const uint8_t* p, int32_t len) {
  if (!p || len != DUEL_ORDER_BYTES || battle_duel != 1 || game_state != PLAY || battle_side_to_move == 0 ||
      battle_action_count != 0 || duel_peer_timed_out || battle_result_countdown != 0 || battle_intro_timer > 0.0f)
    return;
  int32_t code = p[1], s = p[2];
  // Every order names one of the guest's units, the end of its turn too.
  if (s >= slot_count() || battle_units[s].side != 1) return;
  // Counted before the checks that follow, so even an order refused below keeps the turn from
  // counting as missed.
  duel_orders_this_turn++;
  if (code == DUEL_ORDER_END_TURN) {
    battle_begin_side_turn(0);
    return;
  }
  Unit* S = guest_unit(s);
  if (!S) return;
  if (code == DUEL_ORDER_SWAP) {
    // Swapping comes before the test for action points, so it is free and works with none left.
    if (S->item2 < 0) return;
    int32_t w = S->weapon, a = S->ammo;
    S->weapon = S->item2;
    S->ammo = S->item2_ammo;
    S->item2 = w;
    S->item2_ammo = a;
    return;
  }
  // At least one point is needed from here on, so the branches that subtract one cannot go below
  // 0.
  if (S->ap < 1 || S->kind == 22 || S->kind == 17) return;
  switch (code) {
    case DUEL_ORDER_MOVE: order_move(S, s, p[3], p[4]); break;
    case DUEL_ORDER_ATTACK: order_attack(S, s, p[3], p[4] != 0); break;
    case DUEL_ORDER_OVERWATCH:
      if (S->ammo <= 0) break;
      S->ap = 0;
      S->overwatch = 1;
      S->hunker = 0;
      break;
    case DUEL_ORDER_HUNKER:
      if (bmap_cell_best_cover(S->cell_x, S->cell_y) <= 0) break;
      S->ap = 0;
      S->hunker = 1;
      S->hp = math_imin(S->max_hp, S->hp + squad_skill_bonus(S, 36));
      break;
    case DUEL_ORDER_RELOAD:
      if (S->ammo >= unit_ammo_max(S)) break;
      // Reloading costs a point unless the unit has a bonus from skill 27.
      if (squad_skill_bonus(S, 27) == 0) S->ap -= 1;
      S->ammo = unit_ammo_max(S);
      break;
    case DUEL_ORDER_SURGE:
      if (S->kind != 0 || S->cooldown != 0) break;
      S->ap += 1;
      S->cooldown = unit_ability_cooldown(S);
      break;
    case DUEL_ORDER_THROW: order_throw(S, s, p[3], p[4], p[5] == 2); break;
    case DUEL_ORDER_HEAL: order_heal(S, s, p[3]); break;
    case DUEL_ORDER_DEPLOY: order_deploy(S, s, p[3], p[4]); break;
    default: break;
  }
}

// ---- per frame ----

static int32_t side_has_ap(int32_t side) {
  for (int32_t i = 0; i < slot_count(); i++) {
    const Unit* u = &battle_units[i];
    if (u->alive && u->side == side && u->ap > 0) return 1;
  }
  return 0;
}

// The host's own soldiers still standing (the log of its result tells how it came).
static int32_t host_soldiers_standing() {
  int32_t n = 0;
  for (int32_t i = 0; i < slot_count(); i++) {
    const Unit* u = &battle_units[i];
    n += u->alive && u->side == 0 && unit_kind_is_soldier(u->kind);
  }
  return n;
}

static void host_update(float dt) {
  if (game_state == PLAY && battle_intro_timer <= 0.0f) {
    int32_t acting = battle_action_count != 0;
    // 1. The clock runs while the battle is idle; a guest with nothing left to do hands over.
    if (!acting && battle_result_countdown == 0) {
      duel_turn_clock -= dt;
      if (battle_side_to_move != 0 && !duel_peer_timed_out && !side_has_ap(1)) battle_begin_side_turn(0);
    }
    // 2. A turn that ran out: two missed guest turns give its side to the machines' AI, three
    // missed host turns switch the host to auto-play.
    if (duel_turn_clock <= 0.0f && !acting) {
      int32_t side = battle_side_to_move;
      if (side != 0) {
        // The first idle guest turn makes the count 1 and nothing else happens; the second in a
        // row makes it 2 and hands the side over. The host's count below is not reset by a turn it
        // played.
        if (duel_orders_this_turn > 0) {
          duel_peer_missed = 0;
        } else if (++duel_peer_missed > 1 && !duel_peer_timed_out) {
          duel_peer_timed_out = 1;
          log_line("DUEL the guest missed two turns: the machines play its side");
        }
      } else if (!battle_auto_play) {
        if (++duel_host_missed > 2) {
          battle_auto_play = 1;
          log_line("DUEL the host missed three turns: auto-play");
        }
      }
      battle_begin_side_turn(side != 0 ? 0 : 1);
    }
  }
  // 3. The state, every 0.08 s.
  duel_state_timer -= dt;
  // The period starts afresh instead of carrying over the excess, so a slow frame sends one state
  // and not several.
  if (duel_state_timer <= 0.0f) {
    duel_state_timer = STATE_PERIOD;
    duel_send_state();
  }
  // 4. The host's own result: one last state, then the status.
  if ((game_state == WIN || game_state == LOSE) && duel_result_phase == 0) {
    // Set ahead of the send, since duel_send_state leaves the result out while the phase is 0; it
    // also keeps this block from running twice.
    duel_result_phase = 2;
    duel_send_state();
    duel_stream_send_status(game_state == WIN ? DUEL_SEND_WON : DUEL_SEND_LOST);
    log_printf("DUEL host result %s units=%08x standing=%d", game_state == WIN ? "won" : "lost", duel_units_hash(),
               host_soldiers_standing());
  }
}

static void guest_update(float dt) {
  if (game_state != PLAY) return;
  duel_order_wait = math_fmax(0.0f, duel_order_wait - dt);
  // Just a countdown between states that stops at 0; ending the turn is left to the host.
  duel_turn_clock = math_fmax(0.0f, duel_turn_clock - dt);
  // Covers a share of the remaining distance: at 60 frames a second 14/60, about 0.23. The cap at
  // 1 keeps a long frame from overshooting the target.
  float k = math_fmin(1.0f, 14.0f * dt);
  int32_t n = slot_count();
  for (int32_t i = 0; i < n; i++) {
    Unit* u = &battle_units[i];
    float dx = duel_target_x[i] - u->pos_x, dz = duel_target_z[i] - u->pos_z;
    if (math_fabs(dx) + math_fabs(dz) > 0.02f) {
      u->move_blend = 1.0f;
      u->track_phase += 10.0f * dt;
    }
    u->pos_x += dx * k;
    u->pos_z += dz * k;
  }
  if (battle_side_to_move != 0) return;
  int32_t s = battle_selected_unit;
  int32_t aiming = battle_order_mode == MODE_AIM;
  // While aiming, a unit with no points left stays selected, so that the aim is not broken off.
  if (s < 0 || s >= n || !battle_units[s].alive || battle_units[s].side != 0 || (battle_units[s].ap <= 0 && !aiming))
    battle_select_next_unit(1);
  int32_t t = battle_target_unit;
  if (battle_order_mode == MODE_AIM && (t < 0 || t >= n || !battle_units[t].alive)) battle_order_mode = MODE_NONE;
}

static void machines_update() {
  if ((game_state == WIN || game_state == LOSE) && duel_result_phase == 0) {
    duel_result_phase = 2;
    duel_stream_send_status(game_state == WIN ? DUEL_SEND_WON : DUEL_SEND_LOST);
  }
}

void duel_update(float dt) {
  // The waits of every role.
  duel_invite_time = math_fmax(0.0f, duel_invite_time - dt);
  // The challenge's wait stands still during an air encounter. When it runs out, the refusal is
  // sent only if the player is online and not already in a duel.
  if (duel_challenge_state != 0 && !air_enc_active) {
    duel_wait_time -= dt;
    if (duel_wait_time < 0.0f) {
      duel_challenge_state = 0;
      ui_notify(duel_stream_catalogue(2385));
      if (net_state == NET_ONLINE && battle_duel == 0) duel_stream_send_status(DUEL_SEND_REFUSED);
    }
  }
  uint32_t state = game_state;
  int32_t in_battle = state == PLAY || state == WIN || state == LOSE;
  // A duel whose battle was left is over.
  if (battle_duel != 0 && !in_battle) {
    battle_duel = 0;
    battle_special_mode = 0;
    duel_surrender_prompt = 0;
    return;
  }
  if (battle_duel == 1) host_update(dt);
  else if (battle_duel == 2) guest_update(dt);
  else if (battle_duel == 4 || battle_duel == 5) machines_update();
}

// ---- result and surrender ----

// The guest's duel is decided (its landing already ended): it no longer follows the host's
// battle, and its units stand where the host last showed them.
static void guest_decided(uint32_t state) {
  // Role 3 shuts out the host's later states and stops orders going out, since both functions ask
  // for role 2. The units then jump to their targets because guest_update no longer eases them.
  battle_duel = 3;
  battle_special_mode = 1;
  if (state == PLAY) {
    for (int32_t i = 0; i < slot_count(); i++) {
      battle_units[i].pos_x = duel_target_x[i];
      battle_units[i].pos_z = duel_target_z[i];
    }
  }
}

void duel_on_result(int32_t won) {
  uint32_t state = game_state;
  // A player who gave up has lost, on its own screen at once. The server's word on the result may
  // still come later and say otherwise (a guest's host plays the battle on against the machines,
  // and may lose it): it is logged and changes nothing of that loss, in the battle or after it;
  // a reward the server gives with it is shown as any reward is.
  if (duel_gave_up)
    log_printf("DUEL result %s role=%s after giving up: the loss stands", won ? "won" : "lost",
               duel_role == 2 ? "guest" : "host");
  if (battle_duel == 0 || (state != PLAY && state != WIN && state != LOSE)) return;
  // Set before the state changes, so that the per-frame updates do not send a status for a result
  // that came from the server.
  duel_result_phase = 1;
  battle_landing_snap();
  if (battle_duel == 2) {
    guest_decided(state);
  } else if (battle_duel == 1) {
    battle_duel = 3;
    if (state == PLAY) {
      act_clear();
      battle_order_mode = 0;
    }
  }
  duel_surrender_prompt = 0;
  if (duel_gave_up) return;
  game_state = won ? WIN : LOSE;
  if (won) snd_tone(440.0f, 880.0f, 1.0f, 0.3f, 0);
  else snd_tone(200.0f, 50.0f, 1.0f, 0.3f, 1);
  log_printf("DUEL result %s role=%s units=%08x", won ? "won" : "lost", duel_role == 2 ? "guest" : "host",
             duel_units_hash());
}

void duel_surrender() {
  // The role stays as it is, so a host that gives up keeps sending states; with the phase set they
  // carry its loss, and the guest reports a win.
  if (battle_duel == 1 || battle_duel == 4 || battle_duel == 5) {
    duel_stream_send_status(DUEL_SEND_LOST);
    battle_order_mode = 0;
    game_state = LOSE;
    duel_result_phase = 2;
    duel_gave_up = 1;
  } else if (battle_duel == 2) {
    // A guest that gives up has lost: its screen says so at once, as the host's does. It no
    // longer follows the host's battle, which plays on against the machines and decides the
    // server's result: a later state of the host's, result and all, is not taken, so no word of
    // its own on that result goes out.
    duel_stream_send_status(DUEL_SEND_GIVE_UP);
    battle_landing_snap();
    // Must come before the state becomes LOSE, because the units are moved to their targets only
    // while it is still PLAY.
    guest_decided(game_state);
    battle_order_mode = 0;
    game_state = LOSE;
    duel_result_phase = 2;
    duel_gave_up = 1;
    log_printf("DUEL gave up role=guest units=%08x", duel_units_hash());
  }
  duel_surrender_prompt = 0;
}

// ---- the guest's squad as both sides hold it ----

uint32_t duel_units_hash() {
  // An FNV-1a hash taken over whole 32-bit values instead of bytes.
  uint32_t h = 2166136261u;
  auto add = [&h](int32_t v) { h = (h ^ (uint32_t)v) * 16777619u; };
  for (int32_t k = 0; k < duel_guest_count; k++) {
    int32_t host_slot = duel_host_count + k;
    // Both sides walk the guest's units in the host's slot order, so equal squads give equal
    // hashes although the guest keeps them in other slots.
    int32_t slot = duel_role == 2 ? duel_index_from_host(host_slot) : host_slot;
    if (slot < 0 || slot >= BATTLE_UNIT_SLOTS) continue;
    const Unit* u = &battle_units[slot];
    add(u->kind);
    add(u->alive);
    add(u->hp);
    add(u->max_hp);
    add(u->cell_x);
    add(u->cell_y);
    // Limited to a byte because the guest received these values as bytes; a larger value on the
    // host would otherwise make the hashes differ.
    add(byte_of(u->weapon));
    add(byte_of(u->ammo));
    add(byte_of(u->grenades));
    add(byte_of(u->charges));
    add(byte_of(u->level));
  }
  return h;
}

// The action stack and its playback: walking step by step with reaction fire, the shot's
// timeline (lean-out, muzzle, tracers, the hit applied at 0.75 s, follow-up shots), throws,
// heals, barrages, knock-back slides and pauses. Every random value of the rules in playback, and
// the shots' scatter (drawn once a shot, never once a frame), comes from the game generator so that
// a retried battle replays the same sequence; the particles come from the effects generator.
#include "battle/actions.h"

#include <cstring>

#include "battle/battle.h"
#include "battle/combat.h"
#include "battle/grid.h"
#include "battle/loot.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/rng.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/tables.h"
#include "render/camera.h"
#include "scene/fx.h"
#include "sound/sound.h"
#include "squad/squad.h"

// Plays the queued battle actions one at a time from a fixed stack. Each frame act_play_top gives
// its time to the topmost action alone, so a reaction or slide pushed while another action runs
// interrupts it, and the one beneath resumes when the upper one is removed. An attack carries its
// hits and damage from the moment it was pushed; playback moves the units, applies that outcome at
// set times and adds the pictures and sounds. The players work directly on battle_units and the
// shared grid, so a step, a hit or a push is seen at once by the vision, reaction and blast calls
// that follow it.
Action battle_actions[ACTION_SLOTS];
int32_t battle_action_count = 0;
// The cell the last walker just left. play_walk writes it right before act_step_end, and
// battle_melee_reaction compares it with the walker's new cell.
int32_t act_last_step_from_x = 0, act_last_step_from_y = 0;
// Offset in cells from the shooter's own cell to the cell it leans into; both 0 mean no lean.
int8_t unit_lean_dx[40], unit_lean_dy[40];
float unit_charge_glow[40];
// Nonzero keeps a soldier's overwatch from firing at a unit that is not alerted yet.
uint8_t unit_hold_fire[40];
// One bit per squad row 0..30 that took part in the battle.
int32_t battle_member_mask = 0;

// Look code of each weapon item 0..53: 1 shotgun pellets, 2 and 3 beams, 4 bursts, 5 no
// tracer (flamer), 6 bolt, 7 double streak, 8 glowing beam, others a plain streak.
static const char k_tracer_looks[] = "102001343505002150044043504350014035766800000225115043";
// 54 codes and the closing zero make 55, so an item added without a look code stops the build.
static_assert(sizeof k_tracer_looks == 55, "one look code per item 0..53");

// The count is clamped to the array, so loops and slot checks built on it stay inside battle_units
// even when the count is out of range.
static int32_t actions_slot_count() { return math_imax(0, math_imin(battle_unit_count, BATTLE_UNIT_SLOTS)); }
static int32_t actions_slot_valid(int32_t i) { return i >= 0 && i < actions_slot_count(); }
static const char16_t* actions_text_at(int32_t pos) { return data_text + pos; }

static Vec3 unit_point(const Unit* u, float h) { return bmap_ground_point(u->pos_x, u->pos_z, h); }

static void text_over(const Unit* u, const char16_t* text, float r, float g, float b) {
  fx_text_add(unit_point(u, 2.0f), text, r, g, b);
}

static void actions_burst_at(Vec3 p, int32_t count, float speed, float r, float g, float b, float glow) {
  float at[3] = {p.x, p.y, p.z};
  fx_particles_spawn(at, count, speed, 0.5f, 0.06f, r, g, b, glow, 6.0f);
}

// Null for a weapon index outside the item table; callers test for it and fall back to a plain
// colour or class 0.
static const ItemType* item_of(const Unit* u) {
  return u->weapon >= 0 && u->weapon < ITEM_TYPE_COUNT ? &data_item_types[u->weapon] : nullptr;
}

static int32_t is_melee(const Unit* u) {
  const ItemType* it = item_of(u);
  return it && it->item_class == 3;
}

// Sends the bits of the float low byte first, so the stream does not depend on the byte order of
// the machine.
static void mirror_cue(float cue) {
  uint8_t p[4];
  uint32_t bits;
  std::memcpy(&bits, &cue, 4);
  for (int32_t i = 0; i < 4; i++) p[i] = (uint8_t)(bits >> (8 * i));
  fx_duel_stream_put(FX_EV_SOUND_CUE, p, 4);
}

// Sends the newest tracer in the pool, so it must follow directly on the add, and only when the
// add made one. Eleven floats fill bytes 0..43 and the kind bytes 44..47, low byte first.
static void mirror_tracer() {
  if (!snd_duel_mirror || fx_tracer_count <= 0) return;
  const Tracer* t = &fx_tracer_pool[fx_tracer_count - 1];
  uint8_t p[48];
  const float v[11] = {t->x0, t->y0, t->z0, t->x1, t->y1, t->z1, t->life, t->r, t->g, t->b, t->life_total};
  for (int32_t i = 0; i < 11; i++) {
    uint32_t bits;
    std::memcpy(&bits, &v[i], 4);
    for (int32_t k = 0; k < 4; k++) p[4 * i + k] = (uint8_t)(bits >> (8 * k));
  }
  for (int32_t k = 0; k < 4; k++) p[44 + k] = (uint8_t)((uint32_t)t->kind >> (8 * k));
  fx_duel_stream_put(FX_EV_TRACER, p, 48);
}

// ---- the stack ----

Action* act_push(int32_t kind, int32_t actor) {
  if (battle_action_count < 0) battle_action_count = 0;
  // A full stack gives null; the callers here test for it and give up or finish the effect without
  // the action.
  if (battle_action_count >= ACTION_SLOTS) return nullptr;
  Action* a = &battle_actions[battle_action_count++];
  std::memset(a, 0, sizeof *a);
  a->kind = kind;
  a->actor = actor;
  // Slot 0 is a real unit, so the cleared 0 would name a side victim; -1 means none. The secondary
  // list stores slot + 1 instead, so there the cleared 0 already means none.
  a->side_victim[0] = a->side_victim[1] = -1;
  if (kind == ACT_THROW && actions_slot_valid(actor) && battle_units[actor].side == 0 &&
      unit_kind_is_soldier(battle_units[actor].kind))
    voice_unit_line(actor, 8);
  return a;
}

void act_clear() { battle_action_count = 0; }

// Removes a finished action: popped when it is the top, otherwise taken out from under the
// actions pushed above it, which keep their order.
static void act_remove(Action* a) {
  // Later entries shift down one place: with three actions, removing index 1 moves index 2 into
  // it. The caller's pointer then names another action or a dead entry, so the players return or
  // stop using it after this call.
  int32_t i = (int32_t)(a - battle_actions);
  if (i < 0 || i >= battle_action_count) return;
  for (int32_t k = i; k + 1 < battle_action_count; k++) battle_actions[k] = battle_actions[k + 1];
  battle_action_count--;
}

void battle_member_took_part(int32_t slot) {
  if (slot < 0 || slot >= BATTLE_UNIT_SLOTS || battle_units[slot].side != 0) return;
  int32_t row = unit_slot_row[slot];
  // Row 31 and above are left out, which keeps the shift off the sign bit of the mask.
  if (row >= 0 && row < 31) battle_member_mask |= 1 << row;
}

void unit_mark_acted(int32_t slot) {
  if (slot < 0 || slot >= BATTLE_UNIT_SLOTS) return;
  // Clears bit 0 and sets bit 1, leaving the other turn bits alone: 1 becomes 2, and 5 becomes 6.
  unit_turn_bits[slot] = (uint8_t)((unit_turn_bits[slot] & ~1u) | 2u);
}

// ---- walking ----

int32_t unit_order_walk(int32_t slot, int32_t x, int32_t y, int32_t no_reaction) {
  if (!actions_slot_valid(slot)) return 0;
  int32_t cells[ACTION_PATH_MAX];
  int32_t n = bmap_path(x, y, cells, ACTION_PATH_MAX);
  if (n <= 0) return 0;
  // The push comes before any change to the unit, so when the stack is full the order fails and
  // the unit keeps its overwatch, hunker and turn bits.
  Action* a = act_push(ACT_WALK, slot);
  if (!a) return 0;
  for (int32_t i = 0; i < n; i++) a->path[i] = (uint16_t)cells[i];
  a->path_len = n;
  a->mode = no_reaction;
  Unit* u = &battle_units[slot];
  unit_mark_acted(slot);
  unit_reveal_bits[slot] &= (uint8_t)~2u;
  // Path cells are packed as y * BATTLE_GRID + x, so the remainder gives x and the quotient y.
  u->dest_x = cells[n - 1] % BATTLE_GRID;
  u->dest_y = cells[n - 1] / BATTLE_GRID;
  u->overwatch = 0;
  u->hunker = 0;
  snd_tone(300.0f, 420.0f, 0.08f, 0.1f, 2);
  return 1;
}

// Gives a blow to the first enemy melee unit that the mover stepped away from: next to the cell it
// left, but not next to the one it entered. Circling around that unit provokes nothing. At most
// one blow is pushed per step, and the return value tells act_step_end to skip overwatch.
int32_t battle_melee_reaction(int32_t mover) {
  if (battle_combat_param(0) != 1 || battle_combat_param(17) == 0 || !actions_slot_valid(mover)) return 0;
  const Unit* m = &battle_units[mover];
  int32_t px = act_last_step_from_x, py = act_last_step_from_y;
  for (int32_t j = 0; j < actions_slot_count(); j++) {
    const Unit* w = &battle_units[j];
    if (!w->alive || w->side == m->side || w->stunned) continue;
    if (!is_melee(w) || w->weapon > 38) continue;
    // Machines strike only once alerted; soldiers need no such state.
    if (!unit_kind_is_soldier(w->kind) && !w->alerted) continue;
    if (!bmap_adjacent(w->cell_x, w->cell_y, px, py) || bmap_adjacent(w->cell_x, w->cell_y, m->cell_x, m->cell_y))
      continue;
    Action* a = act_push(ACT_ATTACK, j);
    if (!a) return 0;
    a->target = mover;
    // Mode 1 marks the attack as a reaction, which drops the charge-up sound in play_attack.
    a->mode = 1;
    // One roll decides both hit and damage: a 0 is a miss. The attack is never critical, because
    // the push cleared that field.
    a->damage = rng_int(unit_weapon_damage(w) + 1);
    a->hit = a->damage > 0;
    text_over(w, actions_text_at(660), 1.0f, 0.6f, 0.3f);
    return 1;
  }
  return 0;
}

// Runs what a finished step sets off, in order: vision, pickup, trap, waking, then at most one
// reaction. Vision comes first so that the later checks work from the new cell.
void act_step_end(Action* action) {
  int32_t i = action->actor;
  if (!actions_slot_valid(i)) return;
  Unit* u = &battle_units[i];
  unit_reveal_bits[i] &= (uint8_t)~2u;
  battle_update_vision();
  battle_pickup_at_unit(i);
  mission_trap_step(i);
  // The trap may have killed the walker, and a dead unit must neither wake groups nor draw fire.
  if (!u->alive) return;
  snd_noise(0.05f, 500.0f, 200.0f, unit_visible_to_player(u) ? 0.15f : 0.01f);
  if (unit_kind_is_soldier(u->kind) || !u->alerted) battle_wake_group();
  // The walk's mode is the no_reaction flag of the order.
  if (action->mode) return;
  // A melee blow uses up the reaction of this step, so no overwatch shot follows it.
  if (battle_melee_reaction(i)) return;
  for (int32_t j = 0; j < actions_slot_count(); j++) {
    const Unit* w = &battle_units[j];
    if (!w->alive || !w->overwatch || w->side == u->side || w->ammo <= 0) continue;
    if (w->side != 0 && unit_concealed(w)) continue;
    if (unit_kind_is_soldier(w->kind) && unit_hold_fire[j] && !u->alerted) continue;
    if (!unit_can_attack(w, w->cell_x, w->cell_y, u)) continue;
    battle_attack_order(j, i, 1, 0);
    // Only the first overwatching unit in slot order that passes the tests fires; the others keep
    // their chance for a later step.
    return;
  }
}

static void play_walk(Action* a, float dt) {
  if (!actions_slot_valid(a->actor) || a->path_len <= 0 || a->path_len > ACTION_PATH_MAX) {
    act_remove(a);
    return;
  }
  Unit* u = &battle_units[a->actor];
  // A walk can also be marked arrived from outside: act_knockback does it to cancel the path of a
  // unit it pushed.
  if (!u->alive || a->arrived) {
    act_remove(a);
    return;
  }
  int32_t cell = a->path[a->step < a->path_len ? a->step : a->path_len - 1];
  int32_t cx = cell % BATTLE_GRID, cy = cell / BATTLE_GRID;
  float speed = (u->kind == 4 || u->kind == 10 || u->kind == 13) ? 6.5f : 4.2f;
  // Out of the player's sight the machines hurry so the turn does not drag.
  if (!unit_visible_to_player(u) && cell < BATTLE_CELLS && !battle_seen[cell]) speed *= 4.0f;
  float tx = (float)cx + 0.5f, tz = (float)cy + 0.5f;
  float dx = tx - u->pos_x, dz = tz - u->pos_z;
  float dist = math_sqrt(dx * dx + dz * dz);
  float travel = speed * dt;
  if (dist > 0.05f) {
    u->facing_target = math_atan2(dx, dz);
    u->move_blend = 1.0f;
    u->track_phase += 10.0f * dt;
    if (u->side != 0 && unit_visible_to_player(u)) cam_set_focus(u->pos_x, u->pos_z);
  }
  // At most one cell is finished per frame, and travel left over is dropped, so no cell skips its
  // step checks. The other branch has a distance above the travel, so it does not divide by zero.
  if (dist <= travel) {
    // The old cell must be saved before the new one is written, or the melee reaction could not
    // tell which neighbours were left.
    act_last_step_from_x = u->cell_x;
    act_last_step_from_y = u->cell_y;
    u->pos_x = tx;
    u->pos_z = tz;
    u->cell_x = cx;
    u->cell_y = cy;
    a->step++;
    if (a->step >= a->path_len) {
      a->arrived = 1;
      u->dest_x = cx;
      u->dest_y = cy;
    }
    // This may push a reaction above the walk. The pointer stays good, since the stack is a fixed
    // array and a push does not move the entries below.
    act_step_end(a);
  } else {
    u->pos_x += dx / dist * travel;
    u->pos_z += dz / dist * travel;
  }
  // On the last step a reaction may already lie on top; the walk is then taken out from under it,
  // and the reaction plays next.
  if (a->arrived) act_remove(a);
}

// ---- knock-back and slides ----

static int32_t sign_of(int32_t v) { return (v > 0) - (v < 0); }

// Finds the one cell straight away from an adjacent attacker: from (5,5) against (6,4) it is
// (7,3). Returns 0 and leaves x and y untouched when the weapon, the target's kind or the ground
// forbids the push.
int32_t act_knockback_cell(int32_t attacker, int32_t target, int32_t* x, int32_t* y) {
  if (!actions_slot_valid(attacker) || !actions_slot_valid(target)) return 0;
  const Unit* A = &battle_units[attacker];
  const Unit* T = &battle_units[target];
  if (!item_weapon_special(A) || !T->alive || unit_kind_is_vehicle(T->kind)) return 0;
  if (T->kind == 9 || T->kind == 17 || T->kind == 24) return 0;
  if (!bmap_adjacent(A->cell_x, A->cell_y, T->cell_x, T->cell_y) || battle_rule_const[203] != 1) return 0;
  int32_t px = T->cell_x + sign_of(T->cell_x - A->cell_x), py = T->cell_y + sign_of(T->cell_y - A->cell_y);
  if (!bmap_in_bounds(px, py)) return 0;
  int32_t c = py * BATTLE_GRID + px;
  if (battle_grid.kind[c] != 0 || battle_grid.object[c] == BMAP_OBJ_DEEP_WATER) return 0;
  if (bmap_cell_taken(px, py, target)) return 0;
  int32_t tl = bmap_level(T->cell_x, T->cell_y);
  // A target on level 0 can only be pushed to level 0. From another level it may also land on a
  // different level, unless the landing cell is a ramp.
  if (bmap_level(px, py) != tl && !(tl != 0 && !bmap_ramp(px, py))) return 0;
  *x = px;
  *y = py;
  return 1;
}

void act_knockback(int32_t attacker, int32_t target) {
  int32_t px, py;
  if (!act_knockback_cell(attacker, target, &px, &py)) return;
  // Any walk of the target still waiting in the stack is ended, or it would resume its old path
  // from the new cell.
  for (int32_t k = 0; k < battle_action_count; k++) {
    if (battle_actions[k].kind == ACT_WALK && battle_actions[k].actor == target) battle_actions[k].arrived = 1;
  }
  Unit* T = &battle_units[target];
  unit_mark_acted(target);
  unit_reveal_bits[target] &= (uint8_t)~2u;
  // The unit belongs to the new cell at once, so vision and later hits count it there; only its
  // drawn position lags behind until play_slide catches up.
  T->cell_x = T->dest_x = px;
  T->cell_y = T->dest_y = py;
  T->hunker = 0;
  T->move_blend = 0.0f;
  if (!act_push(ACT_SLIDE, target)) {  // no room to show the slide: it lands at once
    T->pos_x = (float)px + 0.5f;
    T->pos_z = (float)py + 0.5f;
  }
  text_over(T, actions_text_at(815), 1.0f, 0.8f, 0.4f);
  battle_update_vision();
}

// Draws the unit toward the cell it already holds, at 4 cells a second: 0.25 s for a straight
// push, about 0.35 s for a diagonal one.
static void play_slide(Action* a, float dt) {
  if (!actions_slot_valid(a->actor)) {
    act_remove(a);
    return;
  }
  Unit* u = &battle_units[a->actor];
  // A rider keeps its place on its carrier, which the pose step sets every frame: its slide is
  // the carrier's, and waiting for it here would hold the carrier's own slide below it forever.
  int32_t carrier = unit_carrier_link[a->actor] - 1;
  // The link stores the carrier's slot + 1, so 0 becomes -1 and means no carrier.
  if (carrier >= 0 && carrier != a->actor) {
    act_remove(a);
    return;
  }
  float tx = (float)u->cell_x + 0.5f, tz = (float)u->cell_y + 0.5f;
  float dx = tx - u->pos_x, dz = tz - u->pos_z;
  float dist = math_sqrt(dx * dx + dz * dz);
  float travel = 4.0f * dt;
  if (dist <= travel) {
    u->pos_x = tx;
    u->pos_z = tz;
    act_remove(a);
    return;
  }
  u->pos_x += dx / dist * travel;
  u->pos_z += dz / dist * travel;
}

// ---- the shot ----

float act_lean_curve(float t) {
  // Out within 0.3 s, held until 0.8 s, then back in a straight line until 1.15 s; at 0.975 s the
  // value is one half. The shot at 0.55 s and the hit at 0.75 s both fall in the held part.
  if (t < 0.3f) return math_smoothstep(0.0f, 0.3f, t);
  if (t < 0.8f) return 1.0f;
  if (t < 1.15f) return 1.0f - (t - 0.8f) / 0.35f;
  return 0.0f;
}

// Picks the free cell nearest the target from which the line is clear. The old lean is wiped
// first, so the early returns leave the shooter upright in its own cell.
void act_choose_lean(int32_t shooter, int32_t target) {
  if (!actions_slot_valid(shooter) || !actions_slot_valid(target)) return;
  unit_lean_dx[shooter] = unit_lean_dy[shooter] = 0;
  const Unit* S = &battle_units[shooter];
  const Unit* T = &battle_units[target];
  if (bmap_cover_from(T->cell_x, T->cell_y, S->cell_x, S->cell_y) != BMAP_HIGH) return;
  // Room for three x, y pairs; the loop starts at pair 1 and leaves pair 0 out of the choice.
  int32_t cells[6];
  int32_t n = bmap_lean_cells(S->cell_x, S->cell_y, T->cell_x, T->cell_y, cells);
  int32_t best = -1, best_d = 0;
  for (int32_t k = 1; k < n; k++) {
    int32_t x = cells[2 * k], y = cells[2 * k + 1];
    if (bmap_cell_kind(x, y) != 0 || unit_at_cell(x, y) >= 0) continue;
    if (!bmap_line_clear(x, y, T->cell_x, T->cell_y, 1)) continue;
    int32_t d = (x - T->cell_x) * (x - T->cell_x) + (y - T->cell_y) * (y - T->cell_y);
    // Squared distances are enough for comparing, and on a tie the earlier cell stays.
    if (best < 0 || d < best_d) {
      best = k;
      best_d = d;
    }
  }
  if (best < 0) return;
  unit_lean_dx[shooter] = (int8_t)(cells[2 * best] - S->cell_x);
  unit_lean_dy[shooter] = (int8_t)(cells[2 * best + 1] - S->cell_y);
}

int32_t act_tracer_look(int32_t item) { return item >= 0 && item <= 53 ? k_tracer_looks[item] - '0' : 0; }

// Beams drawn for one shot. The flamer gets 0 whatever the order says; otherwise a positive shots
// overrides the weapon's own number, so item 4 draws 4 beams by default and 2 when shots is 2.
int32_t act_tracer_count(int32_t item, int32_t shots) {
  int32_t look = act_tracer_look(item);
  if (look == 5) return 0;
  int32_t n;
  if (look == 1) n = 6;
  else if (look == 2 || look == 3 || look == 6 || look == 8) n = 1;
  else if (look == 4) n = 3;
  else if (look == 7) n = 2;
  else if (item == 4) n = 4;
  else if (item == 30) n = 5;
  else if (item == 29) n = 2;
  else n = 3;
  return shots > 0 ? shots : n;
}

static float tracer_life(int32_t look) {
  switch (look) {
    case 8: return 0.34f;
    case 2: return 0.45f;
    case 3: return 0.42f;
    case 6: return 0.35f;
    case 4: return 0.26f;
    case 7: return 0.2f;
    case 1: return 0.09f;
    default: return 0.12f;
  }
}

// Seconds between the starts of two beams of the same shot; the muzzle effect is given the same
// step.
static float tracer_step(int32_t look, int32_t item) {
  if (look == 1) return 0.006f;
  if (look == 4) return 0.1f;
  if (look == 7) return 0.12f;
  if (item == 4) return 0.088f;
  if (item == 30) return 0.062f;
  if (item == 29) return 0.13f;
  if (item == 13 || item == 17 || item == 33) return 0.075f;
  return 0.098f;
}

// The beams of one shot. Each tracer draws its scatter (across, then height) from the game
// generator whether or not the pool has room, and the shot then draws its fixed pad, so the
// generator moves the same way for every shot of a weapon however many beams are still alive.
static void emit_tracers(const Action* a, const Unit* S, const Unit* T) {
  int32_t item = S->weapon;
  int32_t look = act_tracer_look(item);
  int32_t n = act_tracer_count(item, a->shots);
  // A critical shot is aimed at 86 % of the target's height, other shots at a fixed 1.1 above the
  // ground.
  float h = a->critical ? 0.86f * unit_kind_height[T->kind >= 0 && T->kind <= UNIT_KIND_MAX ? T->kind : 0] : 1.1f;
  Vec3 aim = unit_point(T, h);
  Vec3 muzzle = fx_unit_anchor(S);
  float ax = aim.x - muzzle.x, az = aim.z - muzzle.z;
  float len = math_sqrt(ax * ax + az * az);
  // Unit vector at right angles to the line of fire, used for sideways scatter. When shooter and
  // target stand on the same point it falls back to the x axis instead of dividing by zero.
  float sx = len > 1e-4f ? -az / len : 1.0f, sz = len > 1e-4f ? ax / len : 0.0f;  // across the line
  // A miss that passes the shooter's own cover stays closer to the line.
  int32_t fx_dir = sign_of(T->cell_x - S->cell_x), fy_dir = sign_of(T->cell_y - S->cell_y);
  int32_t tight = bmap_cell_kind(S->cell_x + fx_dir, S->cell_y + fy_dir) != 0;
  float r = 1.0f, g = 0.75f, b = 0.35f;
  if (look >= 3) {
    const ItemType* it = item_of(S);
    r = it ? it->r * 1.6f : 1.0f;
    g = it ? it->g * 1.6f : 1.0f;
    b = it ? it->b * 1.6f : 1.0f;
  } else if (S->side != 0) {
    g = 0.45f;
    b = 0.2f;
  }
  float life = tracer_life(look), step = tracer_step(look, item);
  for (int32_t j = 0; j < n; j++) {
    // With a mask each beam has its own result: mask 5 lets beams 0 and 2 hit and beam 1 miss. A
    // mask of 0 means none was given, and all beams share the action's hit.
    int32_t hit = a->hit_mask ? (a->hit_mask >> (j & 31)) & 1 : a->hit;
    float u1 = rng_next();
    float u2 = rng_next();
    Vec3 end;
    if (hit) {
      float across = (u1 - 0.5f) * 0.25f, up = (u2 - 0.5f) * 0.175f;
      end = vec3_make(aim.x + sx * across, aim.y + up, aim.z + sz * across);
    } else {
      // A miss strays up to 0.55 to either side, or 0.264 past the shooter's own cover.
      float across = (u1 - 0.5f) * 1.1f;
      if (tight) across *= 0.48f;
      float up = 0.35f + (u2 - 0.5f) * 0.77f;
      end = vec3_make(aim.x + sx * across, aim.y + up, aim.z + sz * across);
      // The end is pushed half as far again beyond the target, so a missed beam is seen to fly
      // past it.
      end = vec3_make(muzzle.x + (end.x - muzzle.x) * 1.5f, muzzle.y + (end.y - muzzle.y) * 1.5f,
                      muzzle.z + (end.z - muzzle.z) * 1.5f);
    }
    int32_t before = fx_tracer_count;
    fx_tracer_add(muzzle, &end, look, r, g, b, life);
    if (fx_tracer_count > before) {
      // A later beam of a burst waits its turn: its life runs past its total until it starts.
      fx_tracer_pool[fx_tracer_count - 1].life = life + (float)j * step;
      // Sent after the life is set, so the copy carries the same delayed start.
      mirror_tracer();
    }
  }
  // Extra draws per shot: 85 for look 1, 55 for look 2, 30 for look 0 and 40 from look 3 up.
  // Changing them shifts every later roll of a replayed battle.
  int32_t pad = (look >= 3 ? 40 : 30) + ((look == 1 || look == 2) ? 25 : 0) + (look == 1 ? 30 : 0);
  for (int32_t k = 0; k < pad; k++) rng_next();
  if (look == 3 || look == 6 || look == 8) {
    Vec3 at = look == 8 ? aim : muzzle;
    fx_light_add(&at, 0.15f, r, g, b, 6.0f, 4.0f);
  }
  // The flamer has no beams but still needs one muzzle burst, hence the minimum of 1.
  fx_muzzle_start(unit_index_of(S), item, n > 0 ? n : 1, step);
}

// Shows and applies one extra victim of a shot. The effects differ by secondary kind, but the
// damage is applied for each of them.
void act_secondary_hit(const Action* a, int32_t slot, int32_t shooter, int32_t target) {
  if (slot < 0 || slot > 2) return;
  int32_t victim = a->secondary[slot] - 1;
  if (!actions_slot_valid(victim) || !actions_slot_valid(shooter) || !actions_slot_valid(target)) return;
  int32_t kind = a->secondary_kind;
  int32_t source = target;
  // A chain runs from victim to victim: entry 1 starts at entry 0's unit, and entry 0 at the main
  // target.
  if (kind == ACT_SECONDARY_CHAIN && slot > 0 && actions_slot_valid(a->secondary[slot - 1] - 1)) source = a->secondary[slot - 1] - 1;
  const Unit* V = &battle_units[victim];
  if (kind == ACT_SECONDARY_CHAIN) {
    actions_burst_at(unit_point(V, 1.0f), 12, 3.0f, 0.55f, 0.85f, 1.4f, 3.0f);
    text_over(V, actions_text_at(692), 0.55f, 0.85f, 1.0f);
  }
  // With a full pool only the picture is skipped. Without this test mirror_tracer would send some
  // older beam as if it were new.
  if (fx_tracer_count < FX_TRACERS) {
    float r = 1.0f, g = 0.8f, b = 0.45f;
    int32_t look = 0;
    if (kind == ACT_SECONDARY_CHAIN) {
      r = 0.55f; g = 0.85f; b = 1.4f; look = 6;
    } else if (kind == ACT_SECONDARY_RICOCHET) {
      const ItemType* it = item_of(&battle_units[shooter]);
      r = it ? it->r * 1.6f : 1.0f; g = it ? it->g * 1.6f : 1.0f; b = it ? it->b * 1.6f : 1.0f; look = 3;
    }
    Vec3 end = unit_point(V, 1.0f);
    fx_tracer_add(unit_point(&battle_units[source], 1.1f), &end, look, r, g, b,
                  kind == ACT_SECONDARY_PASS ? 0.14f : 0.42f);
    mirror_tracer();
  }
  if (kind == ACT_SECONDARY_PASS) {
    actions_burst_at(unit_point(V, 1.0f), 8, 2.5f, 1.0f, 0.8f, 0.45f, 2.0f);
    battle_miss_sound(0);
    text_over(V, actions_text_at(697), 1.0f, 0.8f, 0.45f);
  } else if (kind == ACT_SECONDARY_RICOCHET) {
    text_over(V, actions_text_at(705), 1.0f, 0.8f, 0.45f);
  }
  battle_apply_damage(victim, a->secondary_damage[slot], 0, shooter);
  if (kind == ACT_SECONDARY_CHAIN) battle_chain_effect(victim, a->chain_effect);
}

// Stage 2 of a shot: the outcome decided at the order is applied.
static void resolve_shot(Action* a, int32_t si, int32_t ti) {
  Unit* S = &battle_units[si];
  Unit* T = &battle_units[ti];
  const ItemType* it = item_of(S);
  int32_t look = act_tracer_look(S->weapon);
  // Side victims have results of their own, so they can be hit even when the main shot misses.
  for (int32_t k = 0; k < 2; k++) {
    if (actions_slot_valid(a->side_victim[k]) && a->side_hit[k]) battle_hit_unit(a->side_victim[k], a->side_damage[k], 0, si);
  }
  if (!a->hit) {
    text_over(T, actions_text_at(846), 0.8f, 0.8f, 0.8f);
    voice_unit_line(si, 4);
    if (!is_melee(S)) {
      battle_miss_sound(look >= 3);
      Vec3 p = unit_point(T, 0.9f);
      p.x += 0.4f;
      actions_burst_at(p, 4, 1.0f, 0.5f, 0.48f, 0.45f, 0.0f);
    }
  } else {
    if (look >= 3) actions_burst_at(unit_point(T, 1.0f), 10, 3.0f, 1.0f, 0.6f, 0.3f, 2.0f);
    if (unit_weapon_family_active(S, 3)) {
      Vec3 p = unit_point(T, 1.0f);
      actions_burst_at(p, 24, 5.0f, 0.6f, 0.8f, 1.4f, 4.0f);
      fx_light_add(&p, 0.4f, 0.6f, 0.8f, 1.4f, 10.0f, 6.0f);
    }
    // Damage comes before the effects below, so their alive tests keep a unit this shot killed
    // from burning or being stunned.
    battle_hit_unit(ti, a->damage, a->critical, si);
    battle_weapon_effect(si, ti);
    if (a->chain_effect) battle_chain_effect(ti, a->chain_effect);
    int32_t sub = it ? it->sub_class : 0;
    if (sub == 2 && T->alive && squad_skill_bonus(T, 34) <= 0) T->burning = 2;
    if (sub == 4 && T->alive && !unit_kind_is_soldier(T->kind) && T->kind != 9) {
      T->stunned = 1;
      text_over(T, actions_text_at(832), 1.0f, 0.9f, 0.3f);
    }
    if (sub == 3 && !unit_weapon_family_active(S, 1) && T->alive && squad_skill_bonus(T, 34) <= 0 && T->kind != 9) {
      // For kind 27 the test ends before the roll, so no random value is drawn; other shooters
      // draw one and stun half the time. Swapping the two sides would change the sequence of a
      // replay.
      if (S->kind == 27 || rng_next() < 0.5f) T->stunned = 1;
    }
    if (S->kind == 27) {
      for (int32_t j = 0; j < actions_slot_count(); j++) {
        Unit* w = &battle_units[j];
        if (j == ti || !w->alive || w->side != T->side) continue;
        // The arc reaches the eight cells around the target, and only units on the target's side.
        if (math_iabs(w->cell_x - T->cell_x) > 1 || math_iabs(w->cell_y - T->cell_y) > 1) continue;
        battle_apply_damage(j, unit_difficulty_scaled(si, 2), 0, si);
        for (int32_t k = 0; k < 6; k++) {
          float f = (float)k / 5.0f;
          Vec3 p = bmap_ground_point(T->pos_x + (w->pos_x - T->pos_x) * f, T->pos_z + (w->pos_z - T->pos_z) * f, 1.0f);
          actions_burst_at(p, 3, 2.0f, 0.55f, 0.85f, 1.4f, 3.0f);
        }
        text_over(w, actions_text_at(839), 0.55f, 0.85f, 1.0f);
      }
    }
    // The push comes last in the hit, so the arc above still measures from the cell where the
    // target was struck.
    act_knockback(si, ti);
  }
  for (int32_t k = 0; k < 3; k++) {
    int32_t v = a->secondary[k] - 1;
    // Earlier damage of the same shot may have killed this victim, so it is checked again here.
    // Secondary hits also run after a miss.
    if (actions_slot_valid(v) && battle_units[v].alive) act_secondary_hit(a, k, si, ti);
  }
}

// Times from the start of the action: fire after 0.55 s, outcome after 0.75 s, end after 1.45 s.
// The stage makes each happen once, and the tests stand in that order, so one long frame still
// fires before it hits.
static void play_attack(Action* a, float dt) {
  int32_t si = a->actor, ti = a->target;
  if (!actions_slot_valid(si) || !actions_slot_valid(ti)) {
    act_remove(a);
    return;
  }
  Unit* S = &battle_units[si];
  Unit* T = &battle_units[ti];
  float t = a->elapsed;
  // For an attack, wait is no duration but a mark that the first-frame set-up has been done.
  if (a->wait == 0.0f) {
    if (unit_weapon_family_active(S, 3) && !a->mode) {
      snd_charge_up();
      mirror_cue(40.0f);
    }
    act_choose_lean(si, ti);
    a->wait = 1.0f;
    if (a->hit && a->critical) {
      int32_t was_on = battle_crit_film;
      float was_start = battle_crit_film_start;
      battle_hit_feedback(si, ti, 1, 0);
      // A film that starts with this frame belongs to the shot's own timeline (a follow-up shot
      // is already 0.3 s in).
      if (battle_crit_film && (!was_on || battle_crit_film_start != was_start) && battle_crit_film_shooter == si &&
          battle_crit_film_target == ti)
        battle_crit_film_start -= a->elapsed;
    }
  }
  // The glow grows with time and is full at 0.55 s (1.818 x 0.55 is about 1), just as the shot
  // leaves.
  unit_charge_glow[si] =
      (S->alive && unit_weapon_family_active(S, 3) && !is_melee(S) && a->stage == 0) ? math_fmin(1.0f, 1.818f * t) : 0.0f;
  if (unit_lean_dx[si] || unit_lean_dy[si]) {
    float f = S->alive ? act_lean_curve(t) : 0.0f;
    // The position is worked out anew from the cell centre each frame, so the lean cannot drift;
    // at full lean the unit stands 0.72 of the way into the chosen cell.
    S->pos_x = (float)S->cell_x + 0.5f + 0.72f * (float)unit_lean_dx[si] * f;
    S->pos_z = (float)S->cell_y + 0.5f + 0.72f * (float)unit_lean_dy[si] * f;
    if (S->alive && (t < 0.3f || (t > 0.8f && t < 1.15f))) {
      S->move_blend = 1.0f;
      S->track_phase += 10.0f * dt;
    }
    // The curve is 0 at the very start as well, so the time test keeps the lean from being wiped
    // before it begins.
    if (f == 0.0f && t > 1.0f) unit_lean_dx[si] = unit_lean_dy[si] = 0;
  }
  unit_face_point(S, T->pos_x, T->pos_z);
  S->aim_blend = math_fmin(1.0f, S->aim_blend + 5.0f * dt);
  if (a->stage == 0 && t > 0.55f) {
    a->stage = 1;
    S->pulse = 1.0f;
    if (is_melee(S)) {
      actions_burst_at(unit_point(T, 1.0f), 8, 2.5f, 0.9f, 0.9f, 0.9f, 1.0f);
      mirror_cue(99.0f);
      snd_reload();
    } else {
      emit_tracers(a, S, T);
      // Shooter, weapon, beam count held to 1..6, and the beam delay in whole hundredths of a
      // second, cut off: 0.098 s is sent as 9.
      uint8_t p[4] = {(uint8_t)si, (uint8_t)(S->weapon >= 0 && S->weapon < 256 ? S->weapon : 0),
                      (uint8_t)math_imax(1, math_imin(6, act_tracer_count(S->weapon, a->shots))),
                      (uint8_t)math_imin(255, math_trunc_int(tracer_step(act_tracer_look(S->weapon), S->weapon) * 100.0f))};
      fx_duel_stream_put(FX_EV_MUZZLE, p, 4);
      snd_weapon_fire(S->weapon);
      mirror_cue((float)S->weapon);
      cam_shake = math_fmax(cam_shake, 0.25f);
    }
  }
  if (a->stage == 1 && t > 0.75f) {
    a->stage = 2;
    // A knock-back in here pushes a slide on top, and this attack then stands still until the
    // slide has ended.
    resolve_shot(a, si, ti);
  }
  if (t > 1.45f) {
    // Read before the removal, since the entry may hold another action afterwards.
    int32_t again = a->follow && S->alive && S->ammo > 0;
    act_remove(a);
    if (again) {
      Action* n = battle_attack_order(si, ti, 0, 1);
      if (n) {
        // Clearing follow stops the second shot from ordering a third. Starting at 0.3 s skips the
        // lean-out, because the curve is already at its full value there.
        n->follow = 0;
        n->elapsed = 0.3f;
      }
    }
  }
}

// ---- throws, heals, barrages ----

static void play_throw(Action* a, float dt) {
  if (!actions_slot_valid(a->actor)) {
    act_remove(a);
    return;
  }
  Unit* u = &battle_units[a->actor];
  float t = a->elapsed;
  // A throw does not use follow for a second shot; here it tells an incoming shell from a thrown
  // item.
  int32_t shell = a->follow == ACT_THROW_SHELL;
  float tx = (float)a->cell_x + 0.5f, tz = (float)a->cell_y + 0.5f;
  unit_face_point(u, tx, tz);
  if (a->stage == 0) {
    float zero[3] = {0.0f, 0.0f, 0.0f};
    if (!shell && t > 0.3f && t < 0.95f) {
      float f = (t - 0.3f) / 0.65f;
      float p[3] = {u->pos_x + (tx - u->pos_x) * f, 0.0f, u->pos_z + (tz - u->pos_z) * f};
      // The sine makes half a turn during the 0.65 s of flight (0.65 x 4.83 is about 3.14), so the
      // item leaves and meets the ground at height 0.
      p[1] = bmap_ground_height(p[0], p[2]) + 2.2f * math_sin((t - 0.3f) * 4.83f);
      fx_particle_add(p, zero, 0.25f, 0.07f, 0.6f, 0.6f, 0.55f, 0.5f, 0.0f);
    } else if (shell && t < 0.95f) {
      // The shell falls at constant speed from about 16.2 above the ground to 0.2 at 0.95 s, the
      // moment of the blast.
      float p[3] = {tx, bmap_ground_height(tx, tz) + 16.0f - 16.84f * t + 0.2f, tz};
      fx_particle_add(p, zero, 0.1f, 0.15f, 1.0f, 0.6f, 0.3f, 2.0f, 0.0f);
    }
  }
  if (a->stage == 0 && t >= 0.95f) {
    a->stage = 1;
    if (shell) {
      battle_shell_blast(a->cell_x, a->cell_y, a->actor);
    } else {
      battle_member_took_part(a->actor);
      // Power and source code are globals set just for this one blast. They go back to 0 and -1
      // right after it, or the next blast would inherit them.
      battle_blast_power =
          a->mode ? 1 + squad_skill_bonus(u, 21) + unit_perk_value(u, 11, 1) : squad_skill_bonus(u, 22);
      battle_blast_source_code = a->mode ? 17 : 16;
      battle_blast(a->cell_x, a->cell_y, a->actor);
      battle_blast_power = 0;
      battle_blast_source_code = -1;
      if (a->mode) unit_ability_throw_fire(a->actor, a->cell_x, a->cell_y);
    }
    battle_wake_group();  // actions it pushes play first; the throw waits under them
  }
  if (t > (shell ? 1.8f : 2.0f)) act_remove(a);
}

static void play_heal(Action* a, float dt) {
  if (!actions_slot_valid(a->actor) || !actions_slot_valid(a->target)) {
    act_remove(a);
    return;
  }
  Unit* A = &battle_units[a->actor];
  Unit* T = &battle_units[a->target];
  if (a->actor != a->target) unit_face_point(A, T->pos_x, T->pos_z);
  if (a->stage == 0) {
    // The whole heal happens on the first frame; the rest of the 0.8 s only leaves time to see it.
    a->stage = 1;
    // Base 4 plus the skill bonus, raised by the modifier in percent: no bonus and a modifier of
    // 25 give 5.0. unit_carry_int turns this into whole points.
    double want = (1.0 + unit_modifier(A, 14) / 100.0) * (double)(squad_skill_bonus(A, 18) + 4);
    // Healing stops at the missing hit points; a unit above its maximum would give a negative
    // amount, which the next line turns into 0 so that it loses nothing.
    int32_t amount = math_imin(unit_carry_int(a->actor, 1, want), T->max_hp - T->hp);
    if (amount < 0) amount = 0;
    // The extra action point goes only to another unit, on the side now moving, that has fewer
    // than 2.
    if (a->actor != a->target && T->side == battle_side_to_move && T->ap < 2 && squad_skill_bonus(A, 19) > 0) {
      T->ap += 1;
      text_over(T, actions_text_at(853), 0.5f, 1.0f, 0.5f);
    }
    if (amount > 0) battle_member_took_part(a->actor);
    T->hp += amount;
    char16_t text[16];
    text[0] = u'+';
    fmt_int(text + 1, amount);
    fx_text_add(unit_point(T, 1.9f), text, 0.4f, 1.0f, 0.4f);
    float p[3] = {T->pos_x, bmap_ground_height(T->pos_x, T->pos_z) + 0.6f, T->pos_z};
    fx_particles_spawn(p, 20, 1.2f, 1.0f, 0.05f, 0.4f, 1.0f, 0.5f, 2.0f, -1.5f);
    snd_tone(500.0f, 1000.0f, 0.4f, 0.2f, 0);
  }
  if (a->elapsed > 0.8f) act_remove(a);
}

static void play_barrage(Action* a, float dt) {
  float t = a->elapsed;
  float zero[3] = {0.0f, 0.0f, 0.0f};
  // step counts the shells already landed. Each of the three is drawn for the 0.35 s before its
  // landing at 0.7, 0.98 and 1.26 s, falling from 12 above the ground.
  for (int32_t j = a->step; j < 3; j++) {
    float land = 0.7f + 0.28f * (float)j, from = 0.35f + 0.28f * (float)j;
    if (t < from || t >= land) continue;
    float x = (float)math_imax(0, math_imin(25, a->cell_x - 2 + 2 * j)) + 0.5f, z = (float)a->cell_y + 0.5f;
    float p[3] = {x, bmap_ground_height(x, z) + 12.0f * (land - t) / 0.35f, z};
    fx_particle_add(p, zero, 0.08f, 0.12f, 1.0f, 0.7f, 0.3f, 2.0f, 0.0f);
  }
  // A loop rather than a single test, so a long frame lands all the shells that are due. They
  // strike at x - 2, x and x + 2, held to 0..25: a centre of 1 gives 0, 1 and 3.
  while (a->step < 3 && t >= 0.7f + 0.28f * (float)a->step) {
    int32_t j = a->step++;
    battle_blast(math_imax(0, math_imin(25, a->cell_x - 2 + 2 * j)), a->cell_y, a->actor);
    // Groups are woken once, after the last blast, not between the shells.
    if (a->step == 3) battle_wake_group();
  }
  if (t > 2.3f) act_remove(a);
}

// Call once a frame with the seconds passed. Only the top action's clock runs, so actions below
// keep their elapsed time and go on exactly where they stopped.
void act_play_top(float dt) {
  if (battle_action_count > ACTION_SLOTS) battle_action_count = ACTION_SLOTS;
  if (battle_action_count <= 0) {
    battle_action_count = 0;
    return;
  }
  Action* a = &battle_actions[battle_action_count - 1];
  a->elapsed += dt;
  switch (a->kind) {
    case ACT_WALK: play_walk(a, dt); break;
    case ACT_ATTACK: play_attack(a, dt); break;
    case ACT_THROW: play_throw(a, dt); break;
    case ACT_HEAL: play_heal(a, dt); break;
    case ACT_BARRAGE: play_barrage(a, dt); break;
    case ACT_SLIDE: play_slide(a, dt); break;
    default:
      // Kinds without a player of their own are pauses: they hold everything below them for wait
      // seconds.
      if (a->elapsed > a->wait) act_remove(a);
      break;
  }
}

// Orders by mouse and keys: order slots and cell clicks of the player's turn, aiming and its
// confirmation, which slots the selected soldier has now and why a shot is blocked, and the
// soldier's action at an objective point next to it. Every order checks what it spends first; an
// order whose action cannot be queued (a full stack) spends nothing.
#include "battle/orders.h"

#include "app/update.h"
#include "battle/abilities.h"
#include "battle/actions.h"
#include "battle/battle.h"
#include "battle/combat.h"
#include "battle/grid.h"
#include "battle/operation.h"
#include "battle/setup.h"
#include "battle/unit.h"
#include "core/math.h"
#include "data/datafile.h"
#include "data/tables.h"
#include "render/camera.h"
#include "scene/fx.h"
#include "sound/sound.h"
#include "squad/squad.h"
#include "ui/notify.h"

// Turns slot keys and cell clicks into changes of the selected soldier, queued actions or, in the
// duel view, messages to the host. A key passes the availability check and then either acts at
// once or arms battle_order_mode with battle_order_sub. The next cell click reads that pair and
// carries the order out, or refuses and leaves it armed. Handlers that queue an action take
// points, charges and calls only after the queue has accepted it. The selection, mode, sub, target
// and overwatch menu are shared state, so a handler that ends an order has to reset what it used.
int32_t battle_selected_unit = 0;
int32_t battle_order_mode = 0;
int32_t battle_order_sub = 0;
// Slot of the unit aimed at, -1 for none. Nothing here clears it when aiming ends, so readers test
// the slot and the unit's state before they use it.
int32_t battle_target_unit = -1;
int32_t battle_overwatch_menu = 0;
int32_t battle_barrage_calls = 0;
// Starts well before game_time 0, so that no swap seems to have just happened at the start.
float battle_weapon_swap_time = -100.0f;

// Clamped to the array, so loops over the slots stay inside battle_units whatever
// battle_unit_count holds.
static int32_t orders_slot_count() { return math_imax(0, math_imin(battle_unit_count, BATTLE_UNIT_SLOTS)); }
static int32_t orders_slot_valid(int32_t i) { return i >= 0 && i < orders_slot_count(); }
// The position counts char16_t units from the start of data_text, not strings, so the numbers used
// below hold only for that text's layout.
static const char16_t* orders_text_at(int32_t pos) { return data_text + pos; }
static int32_t duel_view() { return battle_duel == 2; }
static void error_tone() { snd_tone(160.0f, 120.0f, 0.1f, 0.15f, 2); }
static void click_tone() { snd_tone(800.0f, 900.0f, 0.05f, 0.1f, 2); }
static void text_over(const Unit* u, int32_t pos) {
  fx_text_add(bmap_ground_point(u->pos_x, u->pos_z, 2.2f), orders_text_at(pos), 0.7f, 0.95f, 1.0f);
}
// Squared distance in cells; limits compared with it are squares too, such as 9 for 3 cells and 64
// for 8.
static int32_t dist2(const Unit* u, int32_t x, int32_t y) {
  int32_t dx = x - u->cell_x, dy = y - u->cell_y;
  return dx * dx + dy * dy;
}
// The index is checked before the table is read; a weapon outside the table counts as not melee.
static int32_t is_melee(const Unit* u) {
  return u->weapon >= 0 && u->weapon < ITEM_TYPE_COUNT && data_item_types[u->weapon].item_class == 3;
}
static void focus_between(const Unit* a, const Unit* b) {
  cam_set_focus((a->pos_x + b->pos_x) * 0.5f, (a->pos_z + b->pos_z) * 0.5f);
}
static void orders_focus_cell(int32_t x, int32_t y) { cam_set_focus((float)x + 0.5f, (float)y + 0.5f); }

void battle_reload_sound() {
  snd_click(0.0f, 1700.0f, 0.24f);
  snd_click(0.2f, 1200.0f, 0.3f);
  snd_click(0.42f, 2400.0f, 0.22f);
  snd_click(0.5f, 3000.0f, 0.28f);
}

// ---- targets -------------------------------------------------------------------------------

int32_t unit_targets(int32_t slot, int32_t* out) {
  // An invalid slot gives 0 and leaves out untouched. The caller's array needs BATTLE_UNIT_SLOTS
  // entries, the upper bound of the loop below.
  if (!orders_slot_valid(slot)) return 0;
  const Unit* u = &battle_units[slot];
  int32_t n = 0;
  for (int32_t j = 0; j < orders_slot_count(); j++) {
    if (unit_can_attack(u, u->cell_x, u->cell_y, &battle_units[j])) out[n++] = j;
  }
  return n;
}

int32_t battle_best_target(int32_t unit) {
  int32_t targets[BATTLE_UNIT_SLOTS];
  int32_t n = unit_targets(unit, targets);
  int32_t best = -1, best_chance = 0;
  const Unit* u = &battle_units[unit];
  for (int32_t i = 0; i < n; i++) {
    // The estimate is the hit chance without the aimed-shot bonus and without a reaction.
    int32_t c = battle_hit_chance(unit, u->cell_x, u->cell_y, targets[i], nullptr, 0, 0, 0);
    // The test for best < 0 lets the first target in even at chance 0. After that only a higher
    // chance wins: 40, 65, 65 in slots 5, 7, 9 give slot 7.
    if (best < 0 || c > best_chance) {
      best = targets[i];
      best_chance = c;
    }
  }
  return best;
}

const char16_t* unit_fire_blocked_text(const Unit* shooter, const Unit* target) {
  const char16_t* reason = unit_blocked_reason(shooter, target);
  // No reason is an empty string, not a null pointer, so the first character is tested.
  if (reason[0]) return reason;
  if (bmap_line_of_fire(shooter, shooter->cell_x, shooter->cell_y, target->cell_x, target->cell_y)) return data_no_text;
  if (bmap_fire_blocked(shooter->cell_x, shooter->cell_y, target->cell_x, target->cell_y)) return orders_text_at(539);
  return orders_text_at(578);
}

void battle_start_aim(int32_t sub) {
  int32_t s = battle_selected_unit;
  // The soldier aims: an overwatch choice opened for him before is not what he does now.
  battle_overwatch_menu = 0;
  battle_order_sub = sub;
  battle_order_mode = MODE_AIM;
  battle_target_unit = orders_slot_valid(s) ? battle_best_target(s) : -1;
  // Without a target the mode stays armed with the target at -1, which battle_confirm_target
  // refuses; camera and facing stay as they were.
  if (battle_target_unit < 0) return;
  Unit* S = &battle_units[s];
  const Unit* T = &battle_units[battle_target_unit];
  focus_between(S, T);
  unit_face_point(S, T->pos_x, T->pos_z);
}

// Tests everything anew, since points, rounds or the line to the target may have changed since the
// aim was armed. The checks return before the mode is cleared, so a refused confirmation leaves
// the aim standing.
void battle_confirm_target() {
  int32_t s = battle_selected_unit, t = battle_target_unit;
  if (battle_order_mode != MODE_AIM || !orders_slot_valid(s) || !orders_slot_valid(t)) return;
  Unit* S = &battle_units[s];
  const Unit* T = &battle_units[t];
  if (S->ap < 1) return;
  // Rounds are needed except for a melee weapon and for the hack (sub 3), which fires nothing.
  if (S->ammo < 1 && !is_melee(S) && battle_order_sub != 3) return;
  if (!unit_can_attack(S, S->cell_x, S->cell_y, T)) return;
  int32_t sub = battle_order_sub;
  battle_order_mode = MODE_NONE;
  battle_overwatch_menu = 0;  // he fires: the overwatch choice (opened again while aiming) ends
  if (duel_view()) {
    // The host gets a flag, not the sub: 1 for the ability shot, 0 for a plain one. The hack would
    // also read as 1, but its slot is closed when battle_ai_allowed gives 0, as in a duel.
    duel_send_order(DUEL_ORDER_ATTACK, s, t, sub != 0, 0);
    return;
  }
  if (sub == 3) {
    unit_hack(s, t);
    return;
  }
  // The cooldown belongs to the shot: a shot the full stack refuses leaves it as it was.
  int32_t cooldown = S->cooldown;
  if (sub != 0) S->cooldown = unit_ability_cooldown(S);
  if (!battle_attack_order(s, t, 0, sub)) S->cooldown = cooldown;
}

// ---- order slots ---------------------------------------------------------------------------

static void toggle_mode(int32_t mode, int32_t sub) {
  // The same order twice disarms it. The sub is compared as well, so pressing the ability throw
  // (sub 2) while a grenade (sub 0) is armed switches to it instead of cancelling.
  if (battle_order_mode == mode && battle_order_sub == sub) {
    battle_order_mode = MODE_NONE;
  } else {
    battle_order_mode = mode;
    battle_order_sub = sub;
  }
}

// Costs all points left, however many, and ends hunkering. The hold flag is written on each call,
// so the choice made for an earlier watch does not linger in the slot.
static void order_watch(Unit* S, int32_t s, int32_t hold) {
  S->overwatch = 1;
  S->hunker = 0;
  S->ap = 0;
  unit_hold_fire[s] = (uint8_t)hold;
  text_over(S, 961);
  battle_order_mode = MODE_NONE;
}

// Kind 0 acts at once and gains a point, so the cooldown is its only price. The other kinds only
// arm a mode here and pay when the click or the confirmed shot is carried out.
static void order_ability(Unit* S) {
  switch (S->kind) {
    case 0:
      S->ap += 1;
      S->cooldown = unit_ability_cooldown(S);
      text_over(S, 989);
      battle_order_mode = MODE_NONE;
      break;
    case 3: toggle_mode(MODE_HEAL, 0); break;
    case 18: toggle_mode(MODE_THROW, 2); break;
    case 19:
    case 20: toggle_mode(MODE_DEPLOY, 0); break;
    case 25:
      // A second press puts the hack away. toggle_mode would not do, because arming it must also
      // choose a target through battle_start_aim.
      if (battle_order_mode == MODE_AIM && battle_order_sub == 3) battle_order_mode = MODE_NONE;
      else battle_start_aim(3);
      break;
    default: battle_start_aim(1); break;
  }
}

// Rounds travel with their weapon: holding one with 2 rounds and carrying one with 6, he ends up
// holding the 6 and carrying the 2. A swap is therefore no reload, and it takes no point.
static void order_swap(Unit* S) {
  int32_t w = S->weapon, a = S->ammo;
  S->weapon = S->item2;
  S->ammo = S->item2_ammo;
  S->item2 = w;
  S->item2_ammo = a;
  battle_weapon_swap_time = game_time;
  snd_noise(0.12f, 2500.0f, 900.0f, 0.12f);
  if (S->weapon >= 0 && S->weapon < ITEM_TYPE_COUNT) {
    fx_text_add(bmap_ground_point(S->pos_x, S->pos_z, 2.2f), data_item_types[S->weapon].name, 0.9f, 0.9f, 0.7f);
  }
  battle_order_mode = MODE_NONE;
}

// The duel guest's orders that go to the host as they are, and their codes.
static int32_t duel_code_of(int32_t slot, const Unit* S) {
  // 0 means the slot is not sent from the key. Firing, throwing, healing and deploying arm their
  // mode on the guest's side, and the completing click or confirmation sends the order.
  switch (slot) {
    case ORDER_OVERWATCH: return DUEL_ORDER_OVERWATCH;
    case ORDER_HUNKER: return DUEL_ORDER_HUNKER;
    case ORDER_RELOAD: return DUEL_ORDER_RELOAD;
    case ORDER_SWAP: return DUEL_ORDER_SWAP;
    case ORDER_END_TURN: return DUEL_ORDER_END_TURN;
    case ORDER_ABILITY: return S->kind == 0 ? DUEL_ORDER_SURGE : 0;
    default: return 0;
  }
}

// While orders are not allowed the key is ignored without a sound; a closed slot gives the error
// tone. The cases below rely on battle_order_available for points, rounds and cover and do not
// test them again.
void battle_order_key(int32_t slot) {
  if (!battle_orders_allowed()) return;
  int32_t s = battle_selected_unit;
  if (!orders_slot_valid(s) || !battle_order_available(slot)) {
    error_tone();
    return;
  }
  click_tone();
  Unit* S = &battle_units[s];
  // The watch slots are left out because ORDER_OVERWATCH toggles the menu: cleared here first, a
  // second press would open it again instead of closing it.
  if (slot != ORDER_OVERWATCH && slot != ORDER_WATCH && slot != ORDER_WATCH_HOLD) battle_overwatch_menu = 0;
  if (duel_view()) {
    int32_t code = duel_code_of(slot, S);
    if (code) {
      duel_send_order(code, s, 0, 0, 0);
      battle_order_mode = MODE_NONE;
      return;
    }
  }
  switch (slot) {
    case ORDER_FIRE: battle_start_aim(0); break;
    case ORDER_OVERWATCH:
      // Where the menu is not offered, the key goes straight to a plain watch without holding
      // fire.
      if (battle_ai_allowed()) battle_overwatch_menu = !battle_overwatch_menu;
      else order_watch(S, s, 0);
      break;
    case ORDER_WATCH:
    case ORDER_WATCH_HOLD: order_watch(S, s, slot == ORDER_WATCH_HOLD); break;
    case ORDER_HUNKER:
      S->hunker = 1;
      S->ap = 0;
      // The bonus is added as health up to the maximum: 9 of 10 with a bonus of 3 gives 10.
      S->hp = math_imin(S->max_hp, S->hp + squad_skill_bonus(S, 36));
      text_over(S, 967);
      battle_order_mode = MODE_NONE;
      break;
    case ORDER_RELOAD:
      // Any bonus other than 0 makes the reload free. The slot still asks for a point, since
      // battle_order_refusal applies the common rule to it.
      if (squad_skill_bonus(S, 27) == 0) S->ap -= 1;
      S->ammo = unit_ammo_max(S);
      battle_reload_sound();
      voice_unit_line(s, 7);
      text_over(S, 977);
      battle_order_mode = MODE_NONE;
      break;
    case ORDER_GRENADE: toggle_mode(MODE_THROW, 0); break;
    case ORDER_ABILITY: order_ability(S); break;
    case ORDER_SWAP: order_swap(S); break;
    case ORDER_POINT:
      battle_point_action(s);
      battle_order_mode = MODE_NONE;
      break;
    case ORDER_END_TURN:
      battle_order_mode = MODE_NONE;
      battle_begin_side_turn(1);
      break;
    case ORDER_BARRAGE: toggle_mode(MODE_BARRAGE, 0); break;
    case ORDER_PERK: unit_perk_action(); break;
    default: break;
  }
}

// ---- cell clicks ---------------------------------------------------------------------------

static void click_deploy(Unit* S, int32_t s, int32_t x, int32_t y) {
  // A refused click returns with the mode still armed, so another cell can be tried. The range is
  // a squared distance, like the result of dist2.
  if (S->ap < 1 || S->charges < 1 || dist2(S, x, y) > unit_deploy_range2(S) || !bmap_cell_free(x, y)) return;
  if (S->kind == 20 && !bmap_same_level(S->cell_x, S->cell_y, x, y)) return;
  battle_order_mode = MODE_NONE;
  if (duel_view()) {
    duel_send_order(DUEL_ORDER_DEPLOY, s, x, y, 0);
    return;
  }
  // Kind 19 places kind 21 and kind 20 places kind 22. The sum fits because order_ability arms
  // this mode for those two kinds alone.
  Unit* d = unit_spawn_deployable(S->kind + 2, x, y, s);
  if (!d) return;  // no slot left: the charge and the point are kept
  S->charges -= 1;
  S->ap -= 1;
}

static void click_barrage(Unit* S, int32_t s, int32_t x, int32_t y) {
  // The calls are one count for the whole side: neither the soldier's points nor his distance to
  // the cell is tested, and he pays nothing.
  if (battle_barrage_calls <= 0) return;
  battle_order_mode = MODE_NONE;
  Action* a = act_push(ACT_BARRAGE, s);
  if (!a) return;
  a->cell_x = x;
  a->cell_y = y;
  battle_barrage_calls -= 1;
  orders_focus_cell(x, y);
  snd_tone(600.0f, 300.0f, 0.4f, 0.2f, 1);
  ui_show_center_banner(orders_text_at(998));
}

static void click_heal(Unit* S, int32_t s, int32_t u) {
  if (u < 0 || S->ap < 1 || S->charges < 1) return;
  const Unit* T = &battle_units[u];
  // Only a wounded unit of side 0 within 3 cells: an offset of (2, 2) gives 8 and passes, (3, 1)
  // gives 10 and does not. The soldier himself, at distance 0, qualifies too.
  if (T->side != 0 || T->hp >= T->max_hp || dist2(S, T->cell_x, T->cell_y) > 9) return;
  battle_order_mode = MODE_NONE;
  if (duel_view()) {
    duel_send_order(DUEL_ORDER_HEAL, s, u, 0, 0);
    return;
  }
  Action* a = act_push(ACT_HEAL, s);
  if (!a) return;
  a->target = u;
  S->charges -= 1;
  S->ap -= 1;
}

static void click_throw(Unit* S, int32_t s, int32_t x, int32_t y) {
  if (S->ap < 1) return;
  // The sub decides which supply pays and which range holds: charges with the ability's range, or
  // grenades with 8 cells. For a grenade (8, 0) gives 64 and passes, (6, 6) gives 72 and is
  // refused.
  int32_t ability = battle_order_sub == 2;
  if (ability ? (S->charges < 1 || dist2(S, x, y) > unit_ability_throw_range2(S))
              : (S->grenades < 1 || dist2(S, x, y) > 64)) {
    return;
  }
  battle_order_mode = MODE_NONE;
  battle_order_sub = 0;
  if (duel_view()) {
    // The host receives the sub's own value, 2 or 0, while the local action below stores the plain
    // flag, 1 or 0.
    duel_send_order(DUEL_ORDER_THROW, s, x, y, ability ? 2 : 0);
    return;
  }
  Action* a = act_push(ACT_THROW, s);
  if (!a) return;
  a->cell_x = x;
  a->cell_y = y;
  a->mode = ability;
  // A throw ends the soldier's turn: it takes all points left, not one.
  S->ap = 0;
  if (ability) {
    S->charges -= 1;
    S->pulse = 1.0f;
    snd_noise(0.2f, 1800.0f, 600.0f, 0.15f);
  } else {
    S->grenades -= 1;
  }
  orders_focus_cell(x, y);
}

// A click on an enemy in aim or move mode; 0 when the enemy is not shown to the player.
static int32_t click_enemy(Unit* S, int32_t s, int32_t u) {
  Unit* T = &battle_units[u];
  // With 0 the caller goes on as if the cell held nobody, so no banner or tone gives away a hidden
  // enemy.
  if (unit_concealed(T) || !unit_visible_to_player(T)) return 0;
  int32_t can = unit_can_attack(S, S->cell_x, S->cell_y, T);
  if (S->ap >= 1 && S->ammo >= 1 && s != battle_exit_unit && can) {
    // The first click on an enemy aims, the second on the same one fires. A click on a different
    // enemy moves the aim and keeps the sub, so an armed ability shot stays one.
    if (battle_order_mode == MODE_AIM && battle_target_unit == u) {
      battle_confirm_target();
      return 1;
    }
    if (battle_order_mode != MODE_AIM) battle_start_aim(0);
    // Must follow battle_start_aim, which puts its own best target here.
    battle_target_unit = u;
    focus_between(S, T);
    return 1;
  }
  // The shot is refused, but an enemy in reach of an attack stays aimed at when only points,
  // rounds or the exit rule stand in the way.
  battle_order_mode = can ? MODE_AIM : MODE_NONE;
  battle_order_sub = 0;
  battle_target_unit = u;
  // Missing points are named before missing rounds, and the line of fire comes last.
  const char16_t* why = S->ap < 1 ? orders_text_at(1007) : S->ammo < 1 ? orders_text_at(1036) : unit_fire_blocked_text(S, T);
  ui_show_banner(why);
  error_tone();
  return 1;
}

static void click_move(Unit* S, int32_t s, int32_t x, int32_t y) {
  if (!S->alive || S->ap < 1) return;
  // One order covers at most two points of walking: mobility 6 with 3 points gives a reach of 12,
  // with 1 point 6. The call fills bmap_reach_cost, which is read next.
  bmap_reach_map(S, S->mobility * math_imin(S->ap, 2));
  int32_t cost = bmap_reach_cost[y * BATTLE_GRID + x];
  if (cost == 0 || cost >= 999) return;
  // He moves: the overwatch choice opened where he stood ends.
  if (duel_view()) {
    duel_send_order(DUEL_ORDER_MOVE, s, x, y, 0);
    battle_overwatch_menu = 0;
    return;
  }
  // The price is worked out before the walk is ordered and paid only once the walk is accepted.
  int32_t points = bmap_move_zone(x, y, S->mobility);
  if (!unit_order_walk(s, x, y, 0)) return;
  S->ap -= points;
  battle_overwatch_menu = 0;
}

void battle_cell_click(int32_t x, int32_t y) {
  if (!battle_orders_allowed() || !bmap_in_bounds(x, y)) return;
  int32_t s = battle_selected_unit;
  if (!orders_slot_valid(s)) return;
  Unit* S = &battle_units[s];
  int32_t u = unit_at_cell(x, y);
  // Kept because the handlers clear battle_order_mode on success; comparing the two after the
  // switch tells an order carried out from a refused one. Aiming falls to the default and is
  // handled further down.
  int32_t armed = battle_order_mode;
  switch (armed) {
    case MODE_PERK: unit_perk_action_at(x, y); break;
    case MODE_DEPLOY: click_deploy(S, s, x, y); break;
    case MODE_BARRAGE: click_barrage(S, s, x, y); break;
    case MODE_HEAL: click_heal(S, s, u); break;
    case MODE_THROW: click_throw(S, s, x, y); break;
    default: armed = MODE_NONE; break;
  }
  if (armed != MODE_NONE) {
    // The armed order carried out (its mode ends with it) is what the soldier did: an overwatch
    // choice opened over it ends too; a click it refused leaves both.
    if (battle_order_mode == MODE_NONE) battle_overwatch_menu = 0;
    return;
  }
  if (u >= 0 && battle_units[u].side == 0) {
    int32_t kind = battle_units[u].kind;
    // These two kinds of the player's side cannot be selected; the click is used up and changes
    // nothing.
    if (kind == 17 || kind == 22) return;
    battle_selected_unit = u;
    battle_order_mode = MODE_NONE;
    battle_overwatch_menu = 0;
    return;
  }
  if (u >= 0 && click_enemy(S, s, u)) return;
  // While aiming, a click that meets no shown enemy only ends the aim. Walking there takes a
  // second click, so a missed click costs no points.
  if (battle_order_mode == MODE_AIM) {
    battle_order_mode = MODE_NONE;
    return;
  }
  click_move(S, s, x, y);
}

// ---- availability --------------------------------------------------------------------------

// Why order slot n is closed to the selected unit; the checks follow the table of open slots, the
// first that fails names the reason.
int32_t battle_order_refusal(int32_t n) {
  int32_t s = battle_selected_unit;
  if (!orders_slot_valid(s)) return REFUSE_NO_UNIT;
  const Unit* S = &battle_units[s];
  if (!S->alive || S->side != 0) return REFUSE_NO_UNIT;
  int32_t exit = s == battle_exit_unit;
  // The common rule of the unit's own orders: an action point and not the exit unit.
  int32_t common = exit ? REFUSE_EXIT_UNIT : S->ap < 1 ? REFUSE_NO_AP : ORDER_OPEN;
  int32_t targets[BATTLE_UNIT_SLOTS];
  switch (n) {
    case ORDER_END_TURN: return ORDER_OPEN;
    // Swapping is free, so the point rule is left out here.
    case ORDER_SWAP: return S->item2 < 0 ? REFUSE_NO_ITEM : exit ? REFUSE_EXIT_UNIT : ORDER_OPEN;
    case ORDER_POINT: return mission_point_next_to(s) >= 0 ? ORDER_OPEN : REFUSE_NO_POINT;
    case ORDER_BARRAGE: return battle_barrage_calls > 0 ? ORDER_OPEN : REFUSE_NO_CALLS;
    case ORDER_PERK: return exit ? REFUSE_EXIT_UNIT : unit_perk_action_ready() ? ORDER_OPEN : REFUSE_NO_PERK;
    case ORDER_FIRE: {
      if (common) return common;
      if (S->ammo <= 0) return REFUSE_NO_AMMO;
      if (unit_targets(s, targets) <= 0) return REFUSE_NO_TARGET;
      // An earlier target closes the slot only while it is a living, visible enemy. A stale one is
      // passed over, because unit_targets has already found somebody to fire at.
      int32_t t = battle_target_unit;
      if (!orders_slot_valid(t)) return ORDER_OPEN;
      const Unit* T = &battle_units[t];
      if (!T->alive || T->side == S->side || !unit_visible_to_player(T)) return ORDER_OPEN;
      return unit_can_attack(S, S->cell_x, S->cell_y, T) ? ORDER_OPEN : REFUSE_NO_TARGET;
    }
    case ORDER_OVERWATCH: return common ? common : S->ammo > 0 ? ORDER_OPEN : REFUSE_NO_AMMO;
    case ORDER_HUNKER:
      // Tests the points itself instead of using common, which would shut out the exit unit.
      if (S->ap < 1) return REFUSE_NO_AP;
      return bmap_cell_best_cover(S->cell_x, S->cell_y) > 0 ? ORDER_OPEN : REFUSE_NO_COVER;
    case ORDER_RELOAD: return common ? common : S->ammo < unit_ammo_max(S) ? ORDER_OPEN : REFUSE_FULL;
    case ORDER_GRENADE: return common ? common : S->grenades > 0 ? ORDER_OPEN : REFUSE_NO_GRENADES;
    case ORDER_ABILITY:
      if (common) return common;
      if (S->cooldown > 0) return REFUSE_COOLDOWN;
      switch (S->kind) {
        case 0: return ORDER_OPEN;
        case 3: case 18: case 19: case 20: return S->charges > 0 ? ORDER_OPEN : REFUSE_NO_CHARGES;
        case 1:
          // Kind 1 needs two rounds for its ability, while kind 2 below manages with one.
          if (S->ammo <= 1) return REFUSE_NO_AMMO;
          return unit_targets(s, targets) > 0 ? ORDER_OPEN : REFUSE_NO_TARGET;
        case 2:
          if (S->ammo <= 0) return REFUSE_NO_AMMO;
          return unit_targets(s, targets) > 0 ? ORDER_OPEN : REFUSE_NO_TARGET;
        case 25:
          if (S->charges <= 0) return REFUSE_NO_CHARGES;
          if (!battle_ai_allowed()) return REFUSE_NOT_HERE;
          return unit_targets(s, targets) > 0 ? ORDER_OPEN : REFUSE_NO_TARGET;
        default: return REFUSE_NEVER;
      }
    case ORDER_WATCH:
    case ORDER_WATCH_HOLD:
      if (common) return common;
      // These slots are the menu's choices, so they open only after ORDER_OVERWATCH has opened it.
      if (!battle_overwatch_menu) return REFUSE_MENU_CLOSED;
      return S->ammo > 0 ? ORDER_OPEN : REFUSE_NO_AMMO;
    default: return REFUSE_NEVER;
  }
}

int32_t battle_order_available(int32_t n) { return battle_order_refusal(n) == ORDER_OPEN; }

// ---- objective points ----------------------------------------------------------------------

int32_t mission_point_next_to(int32_t slot) {
  // Objective 15 has its own search, so the tests below do not apply to it.
  if (battle_obj == 15) return mission_action_point(slot);
  if (battle_obj == 11 || battle_exit_unit >= 0 || !orders_slot_valid(slot)) return -1;
  const Unit* u = &battle_units[slot];
  if (!u->alive || u->side != 0 || !unit_kind_is_soldier(u->kind) || u->ap <= 0) return -1;
  int32_t n = math_imin(battle_point_count, BATTLE_POINTS_MAX);
  for (int32_t p = 0; p < n; p++) {
    const ObjectivePoint* op = &battle_points[p];
    // In mission type 19 the first point bars the rest: until it is taken, the search stops after
    // index 0.
    if (p > 0 && battle_mission_type() == 19 && !battle_points[0].taken) break;
    if (op->taken) continue;
    // The larger of the two offsets counts, so diagonals are near enough: from a point at (5, 5),
    // a soldier at (6, 4) is 1 away and one at (7, 5) is 2. With several in reach the lowest index
    // wins.
    if (math_imax(math_iabs(op->cell_x - u->cell_x), math_iabs(op->cell_y - u->cell_y)) <= 1) return p;
  }
  return -1;
}

// Objective 2: the person held at the point comes out (the mission's person, else an escort)
// and becomes the VIP that must reach the near edge.
static void point_rescue(const ObjectivePoint* op, int32_t p) {
  if (battle_unit_count >= BATTLE_UNIT_SLOTS) return;
  bmap_set_cell(op->cell_x, op->cell_y, 0, 0);
  int32_t mission = battle_has_mission();
  if (mission) {
    battle_rescue_person(op->cell_x, op->cell_y, battle_mission_type());
  } else {
    // The escort's name comes from the name table by its point, so the same battle names it alike.
    const char16_t* name = squad_name_table[(uint32_t)(op->cell_x * 7 + op->cell_y + p) % SQUAD_NAME_COUNT];
    Unit* v = unit_spawn_special(op->cell_x, op->cell_y, 8, name);
    // When no unit could be spawned, battle_vip_unit keeps its old value.
    if (v) battle_vip_unit = unit_index_of(v);
  }
  ui_show_center_banner(orders_text_at(mission ? 13014 : 13028));
  // Sight is worked out again last, after the cell has been emptied and the person placed.
  battle_update_vision();
}

// Looks for the point itself, so a call with none at hand does nothing and spends nothing.
void battle_point_action(int32_t slot) {
  int32_t p = mission_point_next_to(slot);
  if (p < 0) return;
  Unit* u = &battle_units[slot];
  ObjectivePoint* op = &battle_points[p];
  u->ap -= 1;
  unit_face_point(u, (float)op->cell_x + 0.5f, (float)op->cell_y + 0.5f);
  snd_tone(500.0f, 1500.0f, 0.5f, 0.2f, 2);
  if (battle_obj == 15) {
    mission_point_action(slot, p);
    return;
  }
  if (battle_obj == 5) {
    // Objective 5 needs a count of 2. Kinds 1 and 3 add 2 and finish in one action; others add 1,
    // see "1 / 2" and need a second. Each attempt costs its point, and the count stays with the
    // objective point, so another soldier can finish it.
    op->counter += u->kind == 1 || u->kind == 3 ? 2 : 1;
    if (op->counter < 2) {
      fx_text_add(bmap_ground_point(u->pos_x, u->pos_z, 2.0f), u"1 / 2", 1.0f, 0.9f, 0.4f);
      return;
    }
  }
  op->taken = 1;
  float at[3] = {(float)op->cell_x + 0.5f, 1.0f, (float)op->cell_y + 0.5f};
  fx_particles_spawn(at, 25, 2.5f, 0.8f, 0.06f, 0.4f, 1.0f, 0.6f, 2.0f, 3.0f);
  int32_t n = math_imin(battle_point_count, BATTLE_POINTS_MAX);
  // The first point of mission type 19 only frees the others for mission_point_next_to, so it must
  // skip the objective's own effect.
  if (battle_mission_type() == 19 && p == 0) {
    ui_show_center_banner(orders_text_at(13001));
  } else if (battle_obj == 2 && battle_unit_count < BATTLE_UNIT_SLOTS) {
    point_rescue(op, p);
  } else if (battle_obj == 12) {
    battle_exit_unit = slot;
    u->overwatch = 0;
    // Whole-number division after the doubling: mobility 7 becomes 14 / 3 = 4.
    u->mobility = 2 * u->mobility / 3;
    bmap_set_cell(op->cell_x, op->cell_y, 0, 0);
    ui_show_center_banner(orders_text_at(13045));
    battle_update_vision();
  } else if (battle_obj == 5) {
    ui_show_center_banner(orders_text_at(13056));
  } else if (battle_obj == 8) {
    int32_t all = 1;
    // The comparison turns any non-zero taken into 1, which the bitwise and needs. The point just
    // taken is already marked and counts.
    for (int32_t k = 0; k < n; k++) all &= battle_points[k].taken != 0;
    if (!all) {
      ui_show_center_banner(orders_text_at(13075));
    } else {
      // Taken in turn 3, the last point sets the extraction to turn 8.
      battle_extract_turn = battle_turn + 5;
      ui_show_center_banner(orders_text_at(13067));
    }
  } else {
    ui_show_center_banner(orders_text_at(13092));
  }
}

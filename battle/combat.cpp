// Attack resolution: weapons and their families, range and the line of fire, the hit chance
// with cover, range, height and skills, criticals and ambushes, damage and armour, the attack
// order with its random draws in their fixed order, applying hits and damage, and the kill with
// its bookkeeping. Integer arithmetic on the rules numbers, with a few percent factors in double.
#include "battle/combat.h"

#include <cstring>

#include "app/app_main.h"
#include "app/game_state.h"
#include "battle/abilities.h"
#include "battle/actions.h"
#include "battle/ai.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/turns.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/rng.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "data/tables.h"
#include "factory/factory.h"
#include "render/camera.h"
#include "scene/fx.h"
#include "sound/sound.h"
#include "squad/squad.h"
#include "ui/notify.h"

// Works out attacks and carries them through to damage and death. An attack order checks that the
// shot is allowed, computes the chance, draws hits, criticals and side effects in a fixed order
// and stores the results in an Action; the hits are applied separately, through armour and skills,
// down to the kill. Per-slot arrays hold marks that outlast one attack and must be cleared when a
// battle starts or a slot gets a new unit. Fractions of damage are kept per unit, so small percent
// bonuses add up over several attacks.
uint8_t unit_suppressed[40];
// Points taken off this unit's ranged hit chance, 0 to 60, set by battle_weapon_effect.
uint8_t unit_blind_penalty[40];
// Two numbers in one byte: a count in the high four bits, written as 2, and a strength of 0 to 15
// in the low four.
uint8_t unit_dot_mark[40];
uint8_t unit_shot_counter[40];
// An overheating shot writes 2, while only the value 1 blocks fire.
uint8_t unit_overheat[40];
uint8_t unit_lost_turn[40];
uint8_t unit_confused[40];
uint8_t unit_last_stand_used[40];
// Stamp of the side turn in which the unit last earned an action point for a kill; 0 means none so
// far.
uint8_t unit_kill_ap_turn[40];
// The cell where the unit began its turn, or 255 in both if no turn has begun for it.
uint8_t unit_turn_start_x[40], unit_turn_start_y[40];
// Indexed by the kind of the killed unit, not by slot; kinds of 40 and up are left out.
int32_t battle_kill_tally[40];
int32_t battle_losses = 0;
// Percent change to machine damage: with 50, a value of 3 becomes 4 after the integer division.
int32_t battle_enemy_damage_percent = 0;
// While set, battle_attack_order skips the unit_can_attack test, so the caller must have chosen a
// target it really wants attacked.
int32_t ai_confused_attack_flag = 0;

// The built-in combat constants; the battle rules of the data file replace them at every battle
// start (duel_rules_load), so these only stand until the first battle, and again after a new
// game or a log-out drops the rules the last battle played by.
int32_t battle_rule_const[BATTLE_RULE_CONST_COUNT];
static const int16_t k_builtin_consts[][2] = {
    {0, 1},    {1, 12},   {2, 70},   {3, 3},    {4, 98},   {5, 75},   {6, 20},   {7, 10},   {8, 20},
    {9, 2},    {10, 15},  {14, 140}, {15, 40},  {16, 15},  {17, 0},   {18, 100}, {19, 100}, {20, 85},
    {21, 70},  {22, 55},  {23, 40},  {24, 3},   {25, 6},   {26, 10},  {28, 10},  {29, 15},  {30, 25},
    {31, 10},  {32, 20},  {33, 10},  {34, 12},  {35, 6},   {36, 16},  {37, 8},   {38, 14},  {39, 10},
    {40, 50},  {41, 60},  {201, 15}, {202, 160}, {203, 1}, {204, 1},  {205, 1},
};
void battle_rule_const_reset() {
  // Clearing first matters, as the table lists only some indexes and the others must read as 0.
  std::memset(battle_rule_const, 0, sizeof battle_rule_const);
  for (const auto& e : k_builtin_consts) battle_rule_const[e[0]] = e[1];
}
// Its constructor runs during static initialisation, so the constants are filled in before main
// starts.
static struct BuiltinConsts {
  BuiltinConsts() { battle_rule_const_reset(); }
} s_builtin_consts;

// Per unit slot and carry slot (0 damage, 1 healing, 2 regeneration, 3 blasts): the fraction
// left over from the last conversion.
static double s_carry[BATTLE_UNIT_SLOTS][4];

static int32_t combat_slot_count() { return math_imax(0, math_imin(battle_unit_count, BATTLE_UNIT_SLOTS)); }
static int32_t combat_slot_valid(int32_t i) { return i >= 0 && i < combat_slot_count(); }
// An index outside the table reads as 0, so computed indexes need no check at the call.
static int32_t C(int32_t i) { return i >= 0 && i < BATTLE_RULE_CONST_COUNT ? battle_rule_const[i] : 0; }
static int32_t skill(const Unit* u, int32_t n) { return squad_skill_bonus(u, n); }
static const ItemType* combat_item_of(const Unit* u) {
  return u->weapon >= 0 && u->weapon < ITEM_TYPE_COUNT ? &data_item_types[u->weapon] : nullptr;
}
static int32_t item_class_of(const Unit* u) {
  const ItemType* it = combat_item_of(u);
  return it ? it->item_class : 0;
}
static int32_t sub_class_of(const Unit* u) {
  const ItemType* it = combat_item_of(u);
  return it ? it->sub_class : 0;
}
static int32_t server_kind(const Unit* u) { return item_server_kind(u->weapon); }
static int32_t server_value(const Unit* u) { return item_server_value(u->weapon); }
// True in any special mode. The upgrade, difficulty and ambush rules test it to switch themselves
// off.
static int32_t given_enemies() { return battle_special_mode != 0; }
static int32_t combat_chebyshev(const Unit* a, const Unit* b) {
  return math_imax(math_iabs(a->cell_x - b->cell_x), math_iabs(a->cell_y - b->cell_y));
}
static Vec3 combat_over(const Unit* u, float h) { return bmap_ground_point(u->pos_x, u->pos_z, h); }

void battle_combat_reset() {
  std::memset(unit_suppressed, 0, sizeof unit_suppressed);
  std::memset(unit_blind_penalty, 0, sizeof unit_blind_penalty);
  std::memset(unit_dot_mark, 0, sizeof unit_dot_mark);
  std::memset(unit_shot_counter, 0, sizeof unit_shot_counter);
  std::memset(unit_overheat, 0, sizeof unit_overheat);
  std::memset(unit_lost_turn, 0, sizeof unit_lost_turn);
  std::memset(unit_confused, 0, sizeof unit_confused);
  std::memset(unit_last_stand_used, 0, sizeof unit_last_stand_used);
  std::memset(unit_kill_ap_turn, 0, sizeof unit_kill_ap_turn);
  // Filling bytes with 255 marks every start cell as unset; zero would look like the real cell (0,
  // 0).
  std::memset(unit_turn_start_x, 255, sizeof unit_turn_start_x);
  std::memset(unit_turn_start_y, 255, sizeof unit_turn_start_y);
  std::memset(battle_kill_tally, 0, sizeof battle_kill_tally);
  battle_losses = 0;
  ai_confused_attack_flag = 0;
  unit_carry_reset();
}

// ---- weapons ----

int32_t battle_combat_param(int32_t i) { return i >= 0 && i < 55 ? data_rules[1396 + i] : 0; }

// A negative code means no ranged weapon: -1 is a close-combat item, anything lower cannot attack.
// Otherwise the low three bits are the weapon class and 8 or more marks a special weapon, so code
// 10 is class 2 and special. Item 39 works only while its rule is switched on.
int32_t unit_weapon_stat_code(int32_t item) {
  if (item >= 0 && item <= 38) return C(160 + item);
  if (item == 39) return data_rules[1451] == 1 ? data_rules[1453] : -2;
  if (item >= 40 && item <= 53) return item_equip_stat(item, 0);
  return -2;
}

int32_t unit_weapon_family(const Unit* u) {
  int32_t item = u->weapon;
  if (item >= 0 && item <= 38) return C(232 + item);
  if (item == 39) return 3;
  if (item >= 40 && item <= 53) return item_equip_stat(item, 1);
  return -1;
}

// Tells whether the family's special rules apply now, not just whether the weapon belongs to it.
// Each family also needs its rule switch, and family 1 leaves out sub-class 4 items and units of
// kind 27.
int32_t unit_weapon_family_active(const Unit* u, int32_t family) {
  if (unit_weapon_family(u) != family) return 0;
  if (family == 1) return battle_combat_param(0) == 1 && sub_class_of(u) != 4 && u->kind != 27;
  if (family == 2) return battle_combat_param(0) == 1;
  if (family == 3) return data_rules[1451] == 1;
  return 0;
}

int32_t item_weapon_class(const Unit* u) {
  int32_t code = unit_weapon_stat_code(u->weapon);
  return code < 0 ? code : (code & 7);
}

int32_t item_weapon_special(const Unit* u) { return unit_weapon_stat_code(u->weapon) >= 8; }

// Upgrades count only for the player's side with wmode on, outside duels and special modes. The
// stored level is forced into 0 to 3.
int32_t unit_weapon_upgrade_level(const Unit* u) {
  if (u->side != 0 || !wmode || battle_duel || given_enemies()) return 0;
  if (u->weapon < 0 || u->weapon >= ITEM_TYPE_COUNT) return 0;
  return math_imax(0, math_imin(3, (int32_t)item_upgrade_levels[u->weapon]));
}

// Level 2 raises the maximum by one, just as in roll_base. Level 3 does not do so here, because
// battle_attack_damage adds its point instead.
int32_t unit_weapon_damage(const Unit* u) {
  const ItemType* it = combat_item_of(u);
  if (!it) return 0;
  return it->damage_max + (unit_weapon_upgrade_level(u) == 2 ? 1 : 0);
}

int32_t unit_armor_piercing(const Unit* u) { return server_kind(u) == 3 ? server_value(u) : 0; }

// Applies only to machines on the other side in an ordinary battle. An invalid slot, such as the
// -2 of a blast without a source, returns the value unchanged.
int32_t unit_difficulty_scaled(int32_t slot, int32_t value) {
  if (!combat_slot_valid(slot)) return value;
  const Unit* u = &battle_units[slot];
  if (u->side == 0 || unit_kind_is_soldier(u->kind) || battle_duel || given_enemies() || u->look == 71) return value;
  return math_imax(1, value * (100 + battle_enemy_damage_percent) / 100);
}

// Turns a fractional amount into whole points and keeps the rest for the next call on the same
// unit and slot. Two calls with 1.5 return 1 and then 2.
int32_t unit_carry_int(int32_t unit, int32_t slot, double value) {
  // Written as a negated test so that NaN also becomes 0. The upper limit below keeps the sum with
  // the carried fraction inside int32_t, since converting a larger double would be undefined.
  if (!(value > 0.0)) value = 0.0;
  if (value > 2147483000.0) value = 2147483000.0;
  if (unit < 0 || unit >= BATTLE_UNIT_SLOTS || slot < 0 || slot > 3) return (int32_t)value;
  double v = value + s_carry[unit][slot];
  int32_t whole = (int32_t)v;
  s_carry[unit][slot] = v - (double)whole;
  return whole;
}

void unit_carry_reset() { std::memset(s_carry, 0, sizeof s_carry); }

// Gives a new unit in a used slot a clean start. Any new per-slot state needs a line here as well
// as in its own reset, or the newcomer inherits it.
void battle_slot_clear_marks(int32_t slot) {
  // Checked against the array size, not the unit count, so a slot can be cleared before it is
  // counted.
  if (slot < 0 || slot >= BATTLE_UNIT_SLOTS) return;
  // The hit marks and what the old occupant had carried of fractional damage and healing.
  unit_suppressed[slot] = unit_blind_penalty[slot] = unit_dot_mark[slot] = 0;
  unit_shot_counter[slot] = unit_overheat[slot] = unit_lost_turn[slot] = unit_confused[slot] = 0;
  unit_last_stand_used[slot] = unit_kill_ap_turn[slot] = 0;
  // No turn began for it yet, as for a slot beyond the count.
  unit_turn_start_x[slot] = unit_turn_start_y[slot] = 255;
  for (int32_t k = 0; k < 4; k++) s_carry[slot][k] = 0.0;
  std::memset(&battle_hit_records[slot], 0, sizeof battle_hit_records[slot]);
  // The side turns' marks and the hack.
  unit_blind_state[slot] = unit_suppress_state[slot] = 0;
  unit_hacked[slot] = unit_hacked_turns[slot] = 0;
  // The playback's hold-fire, lean-out and charge glow.
  unit_hold_fire[slot] = 0;
  unit_lean_dx[slot] = unit_lean_dy[slot] = 0;
  unit_charge_glow[slot] = 0.0f;
  // The barrage the old occupant had announced, and the squad's memory of where it saw it.
  unit_barrage_announced[slot] = 0;
  ai_barrage_x[slot] = ai_barrage_y[slot] = 0;
  ai_hunt.stamp[slot] = 0;
  ai_hunt.seen_x[slot] = ai_hunt.seen_y[slot] = 0;
  ai_hunt.moved_turn[slot] = 0;
  unit_pose_clear(slot);
}

// True only if bit 0 of the unit's turn bits is set and its turn began on this very cell. A unit
// that is not in the array has no turn record and never counts.
static int32_t steady_here(const Unit* u, int32_t x, int32_t y) {
  int32_t i = unit_index_of(u);
  if (i < 0) return 0;
  return (unit_turn_bits[i] & 1) && unit_turn_start_x[i] == x && unit_turn_start_y[i] == y;
}

// Range in cells when firing from (x, y), which may be a cell the unit is only considering.
// Families 1 and 3 can only shorten the class range; family 2 adds its bonus only if the unit
// stayed on its own cell.
int32_t battle_weapon_range(const Unit* u, int32_t x, int32_t y) {
  int32_t cls = item_weapon_class(u);
  if (cls < 0) return cls == -1 ? 1 : 0;
  int32_t r = C(34 + cls);
  if (unit_weapon_family_active(u, 3) && data_rules[1452] > 0) r = math_imin(r, data_rules[1452]);
  if (unit_weapon_family_active(u, 1) && battle_combat_param(19) > 0) r = math_imin(r, battle_combat_param(19));
  if (unit_weapon_family_active(u, 2) && x == u->cell_x && y == u->cell_y && steady_here(u, x, y))
    r += battle_combat_param(29);
  return r;
}

int32_t bmap_weapon_in_range(const Unit* unit, int32_t x, int32_t y, int32_t tx, int32_t ty) {
  int32_t cls = item_weapon_class(unit);
  if (cls == -1) return bmap_adjacent(x, y, tx, ty);
  if (cls < -1) return 0;
  int32_t r = battle_weapon_range(unit, x, y);
  int32_t dx = tx - x, dy = ty - y;
  // Compares squares, so the reach is a circle: with range 12, an offset of (9, 7) gives 130
  // against 144 and is inside, (9, 8) gives 145 and is outside.
  return dx * dx + dy * dy <= r * r;
}

int32_t battle_charged_fire_blocked(const Unit* unit, int32_t x, int32_t y) {
  if (unit->weapon != 39 || data_rules[1451] != 1 || data_rules[1458] == 0) return 0;
  int32_t i = unit_index_of(unit);
  // Firing from any other cell would need a move first, so that counts as blocked just like turn
  // bit 1. A unit that is not in the array is judged by its cell alone.
  return x != unit->cell_x || y != unit->cell_y || (i >= 0 && (unit_turn_bits[i] & 2));
}

int32_t battle_weapon_overheated(const Unit* unit) {
  int32_t i = unit_index_of(unit);
  return i >= 0 && unit_overheat[i] == 1;
}

// Every shot has to pass this: battle_hit_chance returns 0 when it fails. The weapon's own state
// and range are tested before the lines across the map.
int32_t bmap_line_of_fire(const Unit* unit, int32_t x, int32_t y, int32_t tx, int32_t ty) {
  if (battle_charged_fire_blocked(unit, x, y) || battle_weapon_overheated(unit)) return 0;
  if (!bmap_weapon_in_range(unit, x, y, tx, ty)) return 0;
  if (bmap_fire_blocked(x, y, tx, ty)) return 0;
  return bmap_fire_line_clear(x, y, tx, ty);
}

// Item kind 5 has two shots whatever the other rules say. Otherwise several shots need rule 0 to
// be on, no special family and a ranged class, and the rules value is held between 1 and 8.
int32_t unit_shots_per_attack(const Unit* u) {
  if (server_kind(u) == 5) return 2;
  if (battle_combat_param(0) != 1) return 1;
  if (unit_weapon_family(u) > 0) return 1;
  int32_t cls = item_weapon_class(u);
  if (cls < 0) return 1;
  return math_imax(1, math_imin(8, battle_combat_param(cls + 1)));
}

double unit_per_shot_factor(const Unit* u) {
  // Must come before the class lookup, since this item kind has two shots without any check that
  // its class is valid. The share is at least 10 percent: a value of 60 gives 0.6.
  if (server_kind(u) == 5) return (double)math_imax(10, server_value(u)) / 100.0;
  if (unit_shots_per_attack(u) > 1) return (double)battle_combat_param(item_weapon_class(u) + 7) / 100.0;
  return 1.0;
}

int32_t battle_per_shot_value(int32_t item, int32_t value) {
  Unit probe;
  // A zeroed unit is enough, because the shot functions read only its weapon.
  std::memset(&probe, 0, sizeof probe);
  probe.weapon = item;
  if (unit_shots_per_attack(&probe) < 2) return value;
  // Rounds to the nearest whole and shows at least 1: at a factor of 0.4, 5 becomes 2 and 1 stays
  // 1.
  return math_imax(1, (int32_t)(unit_per_shot_factor(&probe) * (double)value + 0.5));
}

// Adds nothing for a single shot. Otherwise it writes at most three characters, such as " x8", and
// returns the new end, so dst needs that much room.
char16_t* unit_shots_suffix(char16_t* dst, const Unit* u) {
  int32_t n = unit_shots_per_attack(u);
  if (n < 2) return dst;
  dst = wstr_copy(dst, u" x");
  return fmt_int(dst, n);
}

// ---- chance ----

int32_t bmap_height_bonus(int32_t x, int32_t y, int32_t tx, int32_t ty) {
  float lim = (float)data_rules[1103];
  // The height difference is limited both ways before scaling, and shooting down and shooting up
  // have separate factors.
  float h = math_clamp(bmap_cell_height(x, y) - bmap_cell_height(tx, ty), -lim, lim);
  int32_t t = math_trunc_int(h * (float)(h > 0.0f ? data_rules[1099] : data_rules[1100]));
  // A flat bonus for a shooter on a non-zero level that differs from the target's; a shooter on
  // level 0 gets none.
  if (bmap_level(x, y) != 0 && bmap_level(x, y) != bmap_level(tx, ty)) t += data_rules[1198];
  return t;
}

// A tree or a tall object in the cell beside the target toward the shooter: a ricochet-family
// shot bounces around it.
static int32_t ricochet_obstacle(int32_t sx, int32_t sy, int32_t tx, int32_t ty) {
  int32_t dx = sx - tx, dy = sy - ty;
  int32_t adx = math_iabs(dx), ady = math_iabs(dy);
  int32_t cells[2][2], n = 0;
  // Chooses which neighbours of the target face the shooter. From (10, 10) to (5, 9) the offsets
  // are 5 and 1, so only (6, 9) is looked at; on a true diagonal both axes pass and two cells are
  // checked.
  if (sx != tx && 2 * adx >= ady) {
    cells[n][0] = tx + (dx > 0 ? 1 : -1);
    cells[n++][1] = ty;
  }
  if (sy != ty && 2 * ady >= adx) {
    cells[n][0] = tx;
    cells[n++][1] = ty + (dy > 0 ? 1 : -1);
  }
  for (int32_t k = 0; k < n; k++) {
    int32_t x = cells[k][0], y = cells[k][1];
    if (!bmap_in_bounds(x, y)) continue;
    int32_t c = y * BATTLE_GRID + x;
    int32_t code = battle_grid.object[c];
    if (battle_grid.kind[c] != 0 && (code == BMAP_OBJ_TREE || code == 48 || code == 58)) return 1;
  }
  return 0;
}

// Returns the points to take off the hit chance, so larger means better cover. 0 also comes back
// for an invalid slot.
int32_t battle_cover_modifier(int32_t shooter, int32_t x, int32_t y, int32_t target, int32_t tx, int32_t ty) {
  if (!combat_slot_valid(shooter) || !combat_slot_valid(target)) return 0;
  const Unit* S = &battle_units[shooter];
  int32_t cls = 0;
  int32_t p = bmap_cover_percent(x, y, tx, ty, &cls);
  // The ricochet family ignores cover altogether when there is something to bounce around.
  if (unit_weapon_family_active(S, 2) && ricochet_obstacle(x, y, tx, ty)) return 0;
  // Sub-class 1 weapons lose points only against cover class 2, and then by the rules amount
  // instead of the map's percentage.
  if (sub_class_of(S) == 1) return cls == 2 ? 100 - data_rules[1080] : 0;
  // A target with no cover but outside the sight radius of the firing cell takes a rules value in
  // place of the cover term.
  int32_t term = cls == 0 && !unit_in_sight_radius(x, y, &battle_units[target]) ? data_rules[1088] : 100 - p;
  return unit_perk_cover(shooter, x, y, target, tx, ty, term);
}

// Decides whether this shot is a sure critical from ambush. It needs a player soldier with a class
// 2 weapon, an unalerted machine and an ambush left; with the built-in constants each soldier has
// one. It only reads the counter, and battle_attack_order raises it.
int32_t battle_ambush_ready(int32_t shooter, int32_t target, int32_t reaction) {
  if (!combat_slot_valid(shooter) || !combat_slot_valid(target)) return 0;
  const Unit* S = &battle_units[shooter];
  const Unit* T = &battle_units[target];
  if (game_state != PLAY || battle_duel || reaction || given_enemies()) return 0;
  if (!S->alive || S->side != 0 || !unit_kind_is_soldier(S->kind)) return 0;
  if (!T->alive || T->side == 0 || unit_kind_is_soldier(T->kind) || T->alerted || T->kind == 8 || T->kind == 17)
    return 0;
  if (item_weapon_class(S) != 2 || C(204) == 0) return 0;
  return unit_ambush_count[shooter] < C(205);
}

// The hit bonus of the shooter's modifiers against the target.
static double unit_bonus_hit(const Unit* S, const Unit* T, int32_t c, int32_t reaction) {
  double m1 = unit_modifier(S, 1);
  // Only the fraction of modifier 1 is added here: 7.4 contributes 0.4.
  double b = m1 - (double)(int32_t)m1;
  b -= unit_modifier(T, c > 0 ? 9 : 10);
  if (c == 1) b += unit_modifier(S, 11);
  if (T->hp >= T->max_hp) b += unit_modifier(S, 13);
  if (reaction) b += unit_modifier(S, 12);
  return b;
}

// Chance in percent for a shot from (x, y), with the critical chance in out_crit, which may be
// null. It changes no battle state and draws nothing, so it can be asked about cells the unit has
// not reached.
int32_t battle_hit_chance(int32_t shooter, int32_t x, int32_t y, int32_t target, int32_t* out_crit, int32_t reaction,
                          int32_t mode, int32_t side_shot) {
  int32_t crit_dummy;
  int32_t* crit_out = out_crit ? out_crit : &crit_dummy;
  *crit_out = 0;
  if (!combat_slot_valid(shooter) || !combat_slot_valid(target)) return 0;
  const Unit* S = &battle_units[shooter];
  const Unit* T = &battle_units[target];
  int32_t tx = T->cell_x, ty = T->cell_y;
  if (!bmap_line_of_fire(S, x, y, tx, ty)) return 0;
  const ItemType* it = combat_item_of(S);
  int32_t item_acc = it ? it->accuracy : 0, item_pct = it ? it->percent : 0;
  int32_t d = math_dist_ceil(x, y, tx, ty);
  int32_t c = bmap_cover_value(x, y, tx, ty);
  int32_t crit = skill(S, 1) + item_pct;
  // Sub-class 1 treats cover as one step lower. This has to come before the bonus and the later
  // tests on c, which all use the lowered value.
  if (sub_class_of(S) == 1 && c > 0) c--;
  int32_t cls = item_weapon_class(S);
  int32_t hunker_or_31 = T->hunker || skill(T, 31) > 0;
  double bonus = unit_bonus_hit(S, T, c, reaction);
  double chance;
  // Close combat ignores distance, cover and height. Its chance has an upper limit but no lower
  // one at this point.
  if (cls == -1 || item_class_of(S) == 3) {
    crit = reaction ? skill(S, 35) : crit;
    if (hunker_or_31) crit = 0;
    chance = math_fmin((float)(bonus + S->accuracy + item_acc), (float)C(4));
  } else {
    int32_t k = cls < 0 ? 0 : cls;
    int32_t band = 3;
    for (int32_t b = 0; b < 3; b++) {
      // Finds the first distance limit that reaches d. With the built-in limits 3, 6 and 10, a
      // distance of 5 is band 1 and 11 stays in band 3.
      if (C(24 + b) >= d) {
        band = b;
        break;
      }
    }
    int32_t steady = (cls == 2 && steady_here(S, x, y)) ? C(201) : 0;
    int32_t sum = S->accuracy + item_acc;
    if (unit_weapon_upgrade_level(S) > 0) sum += 5;
    // This item kind grants the steady bonus without standing still, but never a second time on
    // top of it.
    if (server_kind(S) == 4 && !steady) sum += C(201);
    // Each class has 16 entries, one per cell of distance, less a common base. Class 1 at distance
    // 5 reads constant 60, and anything beyond 16 uses the last entry.
    sum += C(39 + 16 * k + math_imin(d, 16)) - C(2);
    sum += bmap_height_bonus(x, y, tx, ty);
    sum += steady;
    if (server_kind(S) == 9 && d <= 3) sum -= server_value(S);
    sum -= unit_blind_penalty[shooter];
    int32_t best37 = 0;
    for (int32_t j = 0; j < combat_slot_count(); j++) {
      const Unit* w = &battle_units[j];
      if (j == shooter || !w->alive || w->side != S->side) continue;
      if (math_iabs(w->cell_x - x) > 2 || math_iabs(w->cell_y - y) > 2) continue;
      // Only the best nearby ally counts; several of them do not add up.
      best37 = math_imax(best37, skill(w, 37));
    }
    sum += best37;
    sum -= c == 0 ? skill(T, 30) : skill(T, 29);
    crit += C(136 + 4 * k + band) - C(28 + k);
    if (T->hp >= T->max_hp) sum += skill(S, 32);
    if (battle_world_condition == 1 && battle_turn <= 2 && S->side != 0) sum -= 25;
    if (T->side != 0 && !unit_kind_is_soldier(T->kind) && !T->alerted && !battle_duel && !given_enemies()) {
      // An unaware machine has the critical chance built again from the same terms plus a surprise
      // bonus. A term added to the line above must be added here too, or it is lost for such
      // targets.
      crit = skill(S, 1) + item_pct + C(136 + 4 * k + band) + (battle_obj == 13 ? C(8) : C(7)) - C(28 + k);
      sum += battle_obj == 13 ? 20 : 15;
    }
    int32_t kcov = battle_cover_modifier(shooter, x, y, target, tx, ty);
    // Hunkering counts the cover a second time, less a share from the armour tier. With cover 40
    // and a stat of 25 it takes off 30 more, 70 in all.
    if (T->hunker) sum -= (100 - item_gear_grade_stat(unit_armor_tier(T), 2)) * kcov / 100;
    sum -= kcov;
    if (c == 1) sum += skill(S, 16);
    if (c == 0) crit += skill(S, 15) + C(6);
    if (reaction) {
      sum += skill(S, 12) - C(10);
      // A reaction shot drops the critical chance built so far and uses skill 35 alone.
      crit = skill(S, 35);
    }
    // The order sets the priority: a hunkered or protected target is never hit critically, not
    // even from ambush, and the ambush value of 100 escapes the C(5) limit.
    if (hunker_or_31) crit = 0;
    else if (battle_ambush_ready(shooter, target, reaction)) crit = 100;
    else crit = math_imax(0, math_imin(crit - unit_module_stat(T, 2), C(5)));
    chance = math_clamp((float)(bonus + sum), (float)C(3), (float)C(4));
  }
  // The adjustments from here on come after the clamp, so they can push the chance past C(3) and
  // C(4); only the last line holds it within 0 to 100.
  if (unit_suppressed[shooter]) chance -= battle_combat_param(22);
  if (mode == 1 && S->kind == 2) chance += 25;
  if (mode == 1 && S->kind == 1) chance += skill(S, 20) + unit_perk_value(S, 16, 1) - 10;
  if (side_shot) {
    chance -= C(16);
    crit = C(17);
  }
  *crit_out = crit;
  // The fraction is cut off, not rounded: 64.9 becomes 64.
  return math_imax(0, math_imin(100, math_trunc_int((float)chance)));
}

// ---- damage ----

static int32_t unit_skill_damage_bonus(const Unit* S, const Unit* T) {
  // These two kinds take their bonus from their charges alone and skip all the skills.
  if (S->kind == 21 || S->kind == 22) return S->charges;
  int32_t b = skill(S, 2);
  int32_t d = combat_chebyshev(S, T);
  if (d <= 3) b += skill(S, 13);
  else if (d >= 9) b += skill(S, 14);
  // Compared without division, so exactly half health does not count: 5 of 10 fails, 4 of 10
  // passes.
  if (S->hp * 2 < S->max_hp) b += skill(S, 28);
  if (T->hp < T->max_hp) b += skill(S, 33);
  return b;
}

// The percent counterpart of unit_skill_damage_bonus with the same distance bands: up to 3 cells,
// 9 and more, and nothing between.
static double unit_bonus_damage_percent(const Unit* S, const Unit* T) {
  double p = unit_modifier(S, 3);
  int32_t d = combat_chebyshev(S, T);
  if (d <= 3) p += unit_modifier(S, 5);
  else if (d >= 9) p += unit_modifier(S, 6);
  if (T->hp < T->max_hp) p += unit_modifier(S, 7);
  if (S->hp * 2 < S->max_hp) p += unit_modifier(S, 8);
  return p;
}

// Turns a rolled base into final damage before armour. Whole points are added first and the
// percent factors come last. The result stays fractional, so callers pass it through
// unit_carry_int instead of cutting it off.
double battle_attack_damage(int32_t shooter, int32_t target, int32_t base, int32_t critical, int32_t mode,
                            int32_t side_shot) {
  if (!combat_slot_valid(shooter) || !combat_slot_valid(target)) return 0.0;
  const Unit* S = &battle_units[shooter];
  const Unit* T = &battle_units[target];
  int32_t a = base + (unit_weapon_upgrade_level(S) > 2 ? 1 : 0);
  int32_t steps = 0;
  if (S->side == 0 && !battle_duel && !given_enemies()) steps = base_event_active(5) ? 1 : 0;
  else if (S->side != 0 && !battle_duel) {
    int32_t L = battle_difficulty_level();
    // Each test adds one point: level 6 gives 1, level 16 gives 2, and a unit with a level of its
    // own gets one more from level 10 on.
    steps = (L >= 6) + (L >= 16) + (S->level > 0 && L > 9);
  }
  a += steps + unit_skill_damage_bonus(S, T);
  int32_t u = (S->side == 0 && !battle_duel && base_upgrade_levels[1] >= 3) ? 1 : 0;
  int32_t k = (S->kind == 2 && mode != 0) ? 2 : 0;
  // The two bonuses occupy different bits, 1 and 2, so the OR equals their sum.
  a += u | k;
  if (item_weapon_special(S)) {
    int32_t d = math_dist_ceil(S->cell_x, S->cell_y, T->cell_x, T->cell_y);
    int32_t f = side_shot ? C(15) : (bmap_adjacent(S->cell_x, S->cell_y, T->cell_x, T->cell_y) ? C(202) : C(14));
    // Two percentages multiplied, then rounded to the nearest whole. With the built-in constants,
    // damage 4 at three cells gives 140 * 85 * 4 = 47600, which becomes 5; side shots use their
    // own lower factor.
    a = math_imax(1, (f * C(17 + math_imin(6, d)) * a + 5000) / 10000);
  }
  // Added after the distance scaling, so the critical bonus of a special weapon does not shrink
  // with range.
  if (critical) a += C(9);
  if (S->side != 0 && !unit_kind_is_soldier(S->kind) && !battle_duel && !given_enemies() && S->look != 71)
    a = math_imax(1, a * (100 + battle_enemy_damage_percent) / 100);
  // Sub-class 4 weapons do a flat 1 to soldiers, whatever was added up above.
  if (sub_class_of(S) == 4 && unit_kind_is_soldier(T->kind)) return 1.0;
  double bonus = unit_bonus_damage_percent(S, T);
  double card = S->side == 0 ? (double)card_active_value(3) : 0.0;
  double enemy = 1.0;
  if ((S->side != 0 && given_enemies() && !battle_duel) || S->look == 71) enemy = (100.0 + battle_mods[11]) / 100.0;
  double online = 0.0;
  // Gives a tenth of a point per product of the two levels: 3 and 2 add 0.6. It is added after the
  // percent bonuses but is still multiplied by the later factors.
  if (S->side == 0 && wmode && !battle_duel && !given_enemies())
    online = (double)base_building_level(11) * (double)fac_bonus_level() * 0.1;
  double family = 1.0;
  if (unit_weapon_family_active(S, 1) && !unit_kind_is_soldier(T->kind)) family = (100.0 + battle_combat_param(18)) / 100.0;
  if (unit_weapon_family_active(S, 2) && ricochet_obstacle(S->cell_x, S->cell_y, T->cell_x, T->cell_y))
    family *= (100.0 - battle_combat_param(30)) / 100.0;
  double kind_factor = 1.0;
  int32_t sk = server_kind(S);
  if ((sk == 7 && !unit_kind_is_soldier(T->kind) && T->kind != 8) || (sk == 8 && unit_kind_is_soldier(T->kind)))
    kind_factor = (100.0 + server_value(S)) / 100.0;
  return (((bonus + card) / 100.0 + 1.0) * a + online) * enemy * family * kind_factor;
}

// The armour this attacker actually meets, after shredding and never below 0. Without a valid
// attacker only the target's own values count.
int32_t battle_armor_vs(int32_t attacker, int32_t target) {
  if (!combat_slot_valid(target)) return 0;
  const Unit* T = &battle_units[target];
  if (combat_slot_valid(attacker)) {
    const Unit* A = &battle_units[attacker];
    if (sub_class_of(A) == 1) return 0;
    if (A->side == 0 && !battle_duel && !given_enemies() && base_event_active(5)) return 0;
  }
  int32_t armor = unit_armor(T);
  return math_imax(0, armor - unit_shred[target]);
}

// ---- the attack order ----

static int32_t roll_range(int32_t lo, int32_t hi) {
  // A reversed range shrinks to its lower end but still makes its draw, so the sequence of random
  // numbers keeps its length.
  if (hi < lo) hi = lo;
  return lo + rng_int(hi - lo + 1);
}

// The weapon's base damage; the lock-on shooter (kind 28) and the mounted gun (kind 31) then roll
// their own range from the rules, which stands: two draws for them, so that every client keeps
// the same order of draws.
static int32_t roll_base(const Unit* S) {
  const ItemType* it = combat_item_of(S);
  int32_t lo = it ? it->damage_min : 0, hi = it ? it->damage_max : 0;
  if (unit_weapon_upgrade_level(S) == 2) hi++;
  int32_t base = roll_range(lo, hi);
  if (S->kind == 28) base = roll_range(data_rules[1157], data_rules[1158]);
  else if (S->kind == 31) base = roll_range(data_rules[1172], data_rules[1173]);
  return base;
}

// Picks one living unit in a square around the target with a clear line from it. Either side can
// be chosen, though never the shooter, the target or the unit being protected. The draw is made
// only if there is a candidate.
static int32_t penetration_victim(int32_t s, int32_t t) {
  const Unit* T = &battle_units[t];
  int32_t r = battle_combat_param(15);
  int32_t cand[BATTLE_UNIT_SLOTS], n = 0;
  for (int32_t j = 0; j < combat_slot_count(); j++) {
    const Unit* w = &battle_units[j];
    if (j == s || j == t || j == battle_vip_unit || !w->alive) continue;
    if (math_iabs(w->cell_x - T->cell_x) > r || math_iabs(w->cell_y - T->cell_y) > r) continue;
    if (!bmap_line_clear(T->cell_x, T->cell_y, w->cell_x, w->cell_y, 1)) continue;
    cand[n++] = j;
  }
  return n > 0 ? cand[rng_int(n)] : -1;
}

// Jumps from unit to unit on the target's side, each time to the nearest one not yet hit, for at
// most three jumps. It draws nothing, and ties go to the lower slot.
static void chain_victims(Action* a, int32_t s, int32_t t, int32_t damage) {
  int32_t prev = t, count = 0, want = math_imin(3, battle_combat_param(25));
  a->secondary_kind = ACT_SECONDARY_CHAIN;
  const Unit* T = &battle_units[t];
  while (count < want) {
    const Unit* P = &battle_units[prev];
    int32_t best = -1, best_d = 0;
    for (int32_t j = 0; j < combat_slot_count(); j++) {
      const Unit* w = &battle_units[j];
      if (j == s || j == t || !w->alive || w->side != T->side) continue;
      int32_t taken = 0;
      for (int32_t k = 0; k < count; k++) taken |= a->secondary[k] - 1 == j;
      if (taken) continue;
      int32_t d = math_imax(math_iabs(w->cell_x - P->cell_x), math_iabs(w->cell_y - P->cell_y));
      // A jump reaches two cells at most, measured from the last victim and not from the first
      // target.
      if (d >= 3 || !bmap_line_clear(P->cell_x, P->cell_y, w->cell_x, w->cell_y, 1)) continue;
      if (best < 0 || d < best_d) {
        best = j;
        best_d = d;
      }
    }
    if (best < 0) break;
    // Stored as slot plus one, which is why the search above subtracts 1 when it compares.
    a->secondary[count] = best + 1;
    // Each jump takes its share of the first hit's damage, so later victims do not get less. A
    // share of 50 percent of 7 gives 3.
    a->secondary_damage[count] = math_imax(1, battle_combat_param(26) * damage / 100);
    count++;
    prev = best;
  }
}

// Follows the line of the shot beyond the target and returns the first living unit on it, or -1.
static int32_t ricochet_victim(int32_t s, int32_t t) {
  const Unit* S = &battle_units[s];
  const Unit* T = &battle_units[t];
  float dx = (float)(T->cell_x - S->cell_x), dy = (float)(T->cell_y - S->cell_y);
  float d = math_sqrt(dx * dx + dy * dy);
  // Shooter and target in the same cell give no direction, and the division below would be by
  // zero.
  if (d < 0.5f) return -1;
  int32_t r = battle_weapon_range(S, S->cell_x, S->cell_y);
  float ux = dx / d, uy = dy / d;
  // Moves in thirds of a cell so that slanted lines do not jump over cells. From x 2 to a target
  // at x 6, the step at 4.33 is still in the target's cell and the one at 4.67 reaches cell 7.
  for (int32_t i = 1; i <= 3 * r; i++) {
    float along = (float)i / 3.0f;
    if (along > (float)r) break;
    int32_t x = math_floor_int((float)S->cell_x + 0.5f + ux * along);
    int32_t y = math_floor_int((float)S->cell_y + 0.5f + uy * along);
    if (!bmap_in_bounds(x, y)) break;
    if (along <= d) continue;
    int32_t j = unit_at_cell(x, y);
    if (j < 0 || j == s || j == t || !battle_units[j].alive) continue;
    // The first unit found settles it: if the line to it is blocked, nobody further on is tried.
    return bmap_fire_line_clear(T->cell_x, T->cell_y, x, y) ? j : -1;
  }
  return -1;
}

// Draws the whole result of an attack and returns it as an Action, without applying the damage.
// Null means the attack was refused before any draw or cost. The order of the draws is part of the
// rules, since a repeated battle depends on it.
Action* battle_attack_order(int32_t s, int32_t t, int32_t reaction, int32_t mode) {
  if (!combat_slot_valid(s) || !combat_slot_valid(t)) return nullptr;
  Unit* S = &battle_units[s];
  Unit* T = &battle_units[t];
  if (!ai_confused_attack_flag && !unit_can_attack(S, S->cell_x, S->cell_y, T)) return nullptr;
  int32_t melee = item_class_of(S) == 3 || item_weapon_class(S) == -1;
  if (!melee && S->ammo < 1) return nullptr;
  // Pushed before the first draw, so a refused push leaves the generator, ammunition and counters
  // as they were.
  Action* a = act_push(ACT_ATTACK, s);
  if (!a) return nullptr;
  int32_t crit = 0;
  // Has to run before the ambush counter goes up below, or the shot would no longer be seen as an
  // ambush and would lose its sure critical.
  int32_t chance = battle_hit_chance(s, S->cell_x, S->cell_y, t, &crit, reaction, mode, 0);
  int32_t base = roll_base(S);
  // A close attack earns this bonus only if both units are still on the cells where their turns
  // began.
  if (battle_combat_param(0) == 1 && item_class_of(S) == 3 && bmap_adjacent(S->cell_x, S->cell_y, T->cell_x, T->cell_y) &&
      unit_turn_start_x[s] == S->cell_x && unit_turn_start_y[s] == S->cell_y && unit_turn_start_x[t] == T->cell_x &&
      unit_turn_start_y[t] == T->cell_y)
    base += battle_combat_param(16);
  if (battle_ambush_ready(s, t, reaction)) {
    // An ambush takes the weapon's maximum instead of the roll. The roll above is made all the
    // same, so the number of draws does not change.
    base = unit_weapon_damage(S);
    unit_ambush_count[s]++;
  }
  battle_member_took_part(s);
  a->target = t;
  int32_t g = 0;
  if (!T->hunker && skill(T, 31) <= 0) {
    g = crit;
    // Modifier 4 is added only up to the C(5) limit. A chance of 100 skips this line, because the
    // limit would lower it.
    if (!reaction && crit < 100) g = math_imin(crit + (int32_t)unit_modifier(S, 4), C(5));
  }
  int32_t n = unit_shots_per_attack(S);
  if (n > 1) {
    double total = 0.0, factor = unit_per_shot_factor(S);
    a->shots = n;
    for (int32_t i = 0; i < n; i++) {
      int32_t b = i == 0 ? base : roll_base(S);
      // A chance of 0 can never beat the draw. The critical draw below is made only after a hit,
      // so a miss uses one number and a hit two.
      int32_t hit = (float)chance > 100.0f * rng_next();
      int32_t critical = hit && (float)g > 100.0f * rng_next();
      if (hit) {
        a->hit = 1;
        // One bit per shot: hits with the first and third give a mask of 5.
        a->hit_mask |= 1 << i;
        a->critical |= critical;
        total += battle_attack_damage(s, t, b, critical, mode, 0) * factor;
      }
    }
    // The shots are added up as fractions and converted once: three hits of 1.4 make 4, where
    // cutting each one would give 3.
    a->damage = a->hit ? unit_carry_int(s, 0, total) : 0;
  } else {
    a->hit = (float)chance > 100.0f * rng_next();
    a->critical = a->hit && (float)g > 100.0f * rng_next();
    // A single shot stores its damage even for a miss, so readers of the Action must look at hit
    // first.
    a->damage = unit_carry_int(s, 0, battle_attack_damage(s, t, base, a->critical, mode, 0));
  }
  if (item_weapon_special(S)) {
    int32_t cells[6];
    bmap_fire_line_cells(S->cell_x, S->cell_y, T->cell_x, T->cell_y, cells);
    int32_t k = 0;
    // A special weapon may also hit units in the second and third cells of the fire line. The
    // index k moves only for accepted victims, so the stored entries have no gaps.
    for (int32_t c = 1; c <= 2; c++) {
      int32_t v = unit_at_cell(cells[2 * c], cells[2 * c + 1]);
      if (v < 0 || v == s || v == t || !battle_units[v].alive) continue;
      // Units of the shooter's own side are spared unless constant 12 is set; the built-in table
      // leaves it at 0.
      if (battle_units[v].side == S->side && C(12) == 0) continue;
      if (!bmap_line_of_fire(S, S->cell_x, S->cell_y, battle_units[v].cell_x, battle_units[v].cell_y)) continue;
      a->side_victim[k] = v;
      a->side_hit[k] = (float)battle_hit_chance(s, S->cell_x, S->cell_y, v, nullptr, reaction, mode, 1) > 100.0f * rng_next();
      a->side_damage[k] = unit_carry_int(s, 0, battle_attack_damage(s, v, base, 0, mode, 1));
      k++;
    }
  }
  int32_t family = unit_weapon_family(S);
  // Only weapons without a special family can pass through. Chains and ricochets need a family, so
  // one attack never writes the secondary fields for two reasons.
  if (battle_combat_param(0) == 1 && family <= 0 && !melee && battle_combat_param(13) >= 1) {
    int32_t pct = battle_combat_param(13) + (server_kind(S) == 11 ? server_value(S) : 0);
    if ((float)pct > 100.0f * rng_next()) {
      int32_t v = penetration_victim(s, t);
      if (v >= 0) {
        a->secondary_kind = ACT_SECONDARY_PASS;
        a->secondary[0] = v + 1;
        double dmg = battle_attack_damage(s, v, base, 0, mode, 0) * unit_per_shot_factor(S) * battle_combat_param(14) / 100.0;
        a->secondary_damage[0] = unit_carry_int(s, 0, dmg);
      }
    }
  }
  if (a->hit && unit_weapon_family_active(S, 1)) {
    float u = 100.0f * rng_next();
    int32_t e1 = battle_combat_param(20), e2 = e1 + battle_combat_param(21);
    int32_t e3 = e2 + (unit_kind_is_soldier(T->kind) ? 0 : battle_combat_param(23));
    // One draw is compared with running totals. With shares of 20, 15 and 10, a draw of 30 gives
    // effect 2 and 40 gives effect 3, but 40 gives nothing against a soldier, whose third share is
    // 0.
    int32_t kind = u < (float)e1 ? 1 : u < (float)e2 ? 2 : u < (float)e3 ? 3 : 0;
    if (kind) {
      a->chain_effect = kind;
      if ((float)battle_combat_param(24) > 100.0f * rng_next()) chain_victims(a, s, t, a->damage);
    }
  }
  if (a->hit && unit_weapon_family_active(S, 2)) {
    if ((float)battle_combat_param(27) > 100.0f * rng_next()) {
      int32_t v = ricochet_victim(s, t);
      if (v >= 0) {
        a->secondary_kind = ACT_SECONDARY_RICOCHET;
        a->secondary[0] = v + 1;
        a->secondary_damage[0] = math_imax(1, battle_combat_param(28) * a->damage / 100);
      }
    }
  }
  // Item kind 10 is silent: it neither reveals the shooter nor raises the alarm below.
  if (server_kind(S) != 10) unit_reveal(s, -1);
  for (int32_t j = 0; j < combat_slot_count(); j++) {
    Unit* w = &battle_units[j];
    // Units on overwatch are passed over, so they keep the direction they are watching.
    if (j == s || !w->alive || w->side != S->side || w->overwatch) continue;
    if (battle_visibility[j][t] != 0) continue;
    if (!unit_in_sight_radius(w->cell_x, w->cell_y, T) || !bmap_can_fire(w->cell_x, w->cell_y, T->cell_x, T->cell_y)) continue;
    unit_face_point(w, T->pos_x, T->pos_z);
    battle_share_sighting(j, t);
  }
  if (server_kind(S) != 10) {
    int32_t noise = item_equip_stat(S->weapon, 10);
    // Used only when the item has no noise value of its own: 2 for close combat, 10 for class 2
    // items and 8 for the rest.
    if (noise <= 0) noise = item_class_of(S) == 3 ? 2 : item_class_of(S) == 2 ? 10 : 8;
    ai_alarm_point(S->cell_x, S->cell_y, noise, S->side == 0 ? 1 : 0);
    if (S->side != 0) {
      for (int32_t j = 0; j < combat_slot_count(); j++) {
        const Unit* w = &battle_units[j];
        if (w->alive && w->side == 0 && unit_kind_is_soldier(w->kind) && combat_chebyshev(w, S) <= noise) {
          ai_remember_sighting(s);
          // One soldier in earshot is enough, so the sighting is stored once.
          break;
        }
      }
    }
  }
  // The overheating weapon counts its shots.
  if (server_kind(S) == 6) {
    int32_t limit = math_imax(1, server_value(S));
    // With a limit of 3, the third attack overheats the weapon and the count starts again.
    if (++unit_shot_counter[s] >= limit) {
      unit_shot_counter[s] = 0;
      unit_overheat[s] = 2;
      fx_text_add(combat_over(S, 2.0f), data_text + 11483, 1.0f, 0.5f, 0.2f);
    }
  }
  // The Action's mode holds the reaction flag, not the mode argument of this function.
  a->mode = reaction;
  if (!item_weapon_special(S) && ((S->kind == 1 && mode == 1) || ((S->kind == 16 || S->kind == 24) && mode == 0 && !reaction)))
    a->follow = 1;
  // An ordinary attack uses up all remaining action points, while a reaction shot costs none and
  // shows a text instead.
  if (!reaction) {
    S->ap = 0;
    if (unit_visible_to_player(S)) cam_set_focus((S->pos_x + T->pos_x) * 0.5f, (S->pos_z + T->pos_z) * 0.5f);
  } else {
    fx_text_add(combat_over(S, 2.0f), data_text + 714, 1.0f, 0.8f, 0.3f);
  }
  // One round per order, however many shots it fires. Close combat uses none.
  if (!melee) S->ammo = math_imax(0, S->ammo - 1);
  S->overwatch = 0;
  S->hunker = 0;
  return a;
}

// ---- applying hits and damage ----

void battle_hit_unit(int32_t t, int32_t damage, int32_t critical, int32_t a) {
  if (!combat_slot_valid(t)) return;
  Unit* T = &battle_units[t];
  unit_reveal(t, a);
  // Must come before the damage, while the target still counts as alive, or a fatal hit would
  // leave no record.
  if (T->alive) battle_hit_feedback(a, t, critical, 1);
  int32_t armor_before = battle_armor_vs(a, t);
  battle_apply_damage(t, damage, critical, a);
  battle_hit_alarm(t, a);
  if (combat_slot_valid(a) && unit_weapon_family_active(&battle_units[a], 3)) {
    // Raised after the damage, so the shredding helps the next hit and not this one. It is held at
    // 255 because it is stored in a byte.
    unit_shred[t] = (uint8_t)math_imin(255, unit_shred[t] + C(231));
    // The text appears only if the armour really fell; a target already at 0 shows nothing.
    if (battle_armor_vs(a, t) < armor_before) fx_text_add(combat_over(T, 2.2f), data_text + 802, 0.6f, 0.8f, 1.0f);
  }
}

void battle_weapon_effect(int32_t s, int32_t t) {
  if (!combat_slot_valid(s) || !combat_slot_valid(t)) return;
  Unit* T = &battle_units[t];
  const Unit* S = &battle_units[s];
  int32_t kind = server_kind(S), value = server_value(S);
  if (kind == 1 && T->alive) {
    // Replaces an earlier penalty instead of adding to it.
    unit_blind_penalty[t] = (uint8_t)math_imax(0, math_imin(60, value));
    fx_text_add(combat_over(T, 2.2f), data_text + 11469, 0.9f, 0.9f, 0.5f);
  } else if (kind == 2 && T->alive && T->kind != 9) {
    // A value of 5 is stored as 2 * 16 + 5 = 37. Larger values stop at 15 so that they cannot
    // spill into the count.
    unit_dot_mark[t] = (uint8_t)(2 << 4 | math_imax(0, math_imin(15, value)));
    fx_text_add(combat_over(T, 2.2f), data_text + 11478, 0.6f, 1.0f, 0.3f);
  }
}

// Sets the mark for the effect drawn in battle_attack_order. Kind 9 and units with skill 34 are
// immune, and effect 3 does nothing to soldiers, not even a text.
void battle_chain_effect(int32_t u, int32_t kind) {
  if (!combat_slot_valid(u) || kind < 1 || kind > 3) return;
  Unit* U = &battle_units[u];
  if (U->kind == 9 || skill(U, 34) > 0) return;
  static const int32_t texts[3] = {671, 679, 687};
  if (kind == 1) unit_lost_turn[u] = 1;
  else if (kind == 2) unit_suppressed[u] = 1;
  else if (!unit_kind_is_soldier(U->kind)) unit_confused[u] = 1;
  else return;
  fx_text_add(combat_over(U, 2.2f), data_text + texts[kind - 1], 0.55f, 0.85f, 1.0f);
}

// Does the bookkeeping for a unit whose health has run out. It clears alive first, since the
// blast, the death effects and the vision update below must already treat the unit as dead.
static void death(int32_t t, int32_t a) {
  Unit* T = &battle_units[t];
  T->hp = 0;
  T->alive = 0;
  // A small positive time marks the start of the death; one already running is left alone.
  if (T->dead_time <= 0.0f) T->dead_time = 0.001f;
  T->dest_x = T->cell_x;
  T->dest_y = T->cell_y;
  T->overwatch = 0;
  if ((!unit_kind_is_soldier(T->kind) && T->kind != 8) || unit_kind_is_vehicle(T->kind)) unit_fall_direction(t, a);
  // If the exit unit falls, the first objective point moves to its cell, and is created if there
  // was none.
  if (t == battle_exit_unit && battle_point_count < BATTLE_POINTS_MAX) {
    ObjectivePoint* p = &battle_points[0];
    p->cell_x = T->cell_x;
    p->cell_y = T->cell_y;
    if (battle_point_count == 0) battle_point_count = 1;
  }
  if (combat_slot_valid(a) && battle_units[a].alive && battle_units[a].side != T->side) {
    Unit* K = &battle_units[a];
    // The stamp allows one such point per side turn: turn 3 gives 7 for side 0 and 8 for side 1.
    // Adding 1 keeps the first turn's stamp apart from the cleared value 0.
    if (skill(K, 11) > 0 && K->side == battle_side_to_move && unit_kill_ap_turn[a] != (uint8_t)(battle_turn * 2 + battle_side_to_move + 1)) {
      unit_kill_ap_turn[a] = (uint8_t)(battle_turn * 2 + battle_side_to_move + 1);
      K->ap++;
      fx_text_add(combat_over(K, 2.2f), data_text + 762, 0.5f, 1.0f, 0.5f);
    }
    if (skill(K, 17) > 0) K->cooldown = 0;
  }
  Vec3 p = combat_over(T, 0.8f);
  if (T->side != 0) {
    snd_tone(400.0f, 80.0f, 0.5f, 0.2f, 1);
    float at[3] = {p.x, p.y, p.z};
    fx_particles_spawn(at, 20, 4.0f, 0.7f, 0.07f, 1.0f, 0.6f, 0.2f, 3.0f, 6.0f);
    fx_light_add(&p, 0.5f, 1.0f, 0.6f, 0.3f, 8.0f, 5.0f);
    // Kinds 31 and 32 bring no loot and do not count in the totals, but the killer's own count
    // below still rises.
    if (T->kind != 31 && T->kind != 32) {
      base_kills_total = squad_add_capped(base_kills_total, 1, SQUAD_AMOUNT_MAX);
      if (T->kind < 40 && T->kind >= 0) battle_kill_tally[T->kind]++;
      battle_drop_loot(T);
    }
    if (combat_slot_valid(a)) battle_units[a].kills = squad_add_capped(battle_units[a].kills, 1, SQUAD_AMOUNT_MAX);
    // This can set off further deaths and blasts. The chain ends because every unit is marked dead
    // before it explodes and is then skipped.
    if (T->kind == 13) battle_blast(T->cell_x, T->cell_y, -2);
  } else {
    snd_tone(150.0f, 60.0f, 0.6f, 0.25f, 0);
    if (unit_kind_is_soldier(T->kind)) {
      base_losses_total = squad_add_capped(base_losses_total, 1, SQUAD_AMOUNT_MAX);
      battle_losses++;
    }
    // Static, so the text handed to the banner is still valid after this function returns.
    static char16_t banner[64];
    char16_t* e = wstr_copy_bounded(banner, banner + 64, T->name ? T->name : u"");
    wstr_copy_bounded(e, banner + 64, data_text + ((unit_kind_is_soldier(T->kind) && wmode) ? 774 : 792));
    ui_show_banner(banner);
  }
  unit_death_effects(t);
  battle_update_vision();
}

// The common path for every source of damage. Damage of 90 or more skips the weather, armour and
// skill reductions, but the last stand can still save the unit. The random draw in here happens
// while hits are applied, after those of the attack order.
void battle_apply_damage(int32_t t, int32_t damage, int32_t critical, int32_t a) {
  if (!combat_slot_valid(t)) return;
  Unit* T = &battle_units[t];
  if (!T->alive) return;
  ai_hunt.hit_turn = battle_turn;
  // The flinch points away from the blast, or from the attacker.
  float fx_x = battle_blast_point_on ? battle_blast_point_x : (combat_slot_valid(a) ? battle_units[a].pos_x : T->pos_x);
  float fx_z = battle_blast_point_on ? battle_blast_point_z : (combat_slot_valid(a) ? battle_units[a].pos_z : T->pos_z);
  float strength = battle_blast_point_on ? 2.2f
                   : (critical || (combat_slot_valid(a) && item_class_of(&battle_units[a]) == 1)) ? 1.7f : 1.1f;
  fx_hit_note(t, math_atan2(T->pos_x - fx_x, T->pos_z - fx_z), strength);
  // The target still flinches and the hit turn is still noted, but no health is lost.
  if (mission_unit_unharmable(t)) {
    fx_text_add(combat_over(T, 2.0f), data_text + 721, 0.8f, 0.8f, 0.8f);
    return;
  }
  if (battle_world_condition == 3 && battle_turn <= 2 && T->side == 0 && unit_kind_is_soldier(T->kind) &&
      T->cell_y <= 4 && damage < 90) {
    // Halves and rounds up: 5 becomes 3.
    damage = math_imax(1, (damage + 1) / 2);
    fx_text_add(combat_over(T, 2.4f), data_text + 725, 0.8f, 0.8f, 1.0f);
  }
  if (damage < 90) {
    // Piercing cancels armour but never adds damage: 5 against armour 4 with piercing 2 does 3,
    // and piercing 6 does the full 5. A hit always costs at least 1.
    damage = math_imax(1, damage - math_imax(0, battle_armor_vs(a, t) - (combat_slot_valid(a) ? unit_armor_piercing(&battle_units[a]) : 0)));
    if (unit_kind_is_soldier(T->kind)) {
      damage = math_imax(1, damage - skill(T, 5));
      int32_t s38 = skill(T, 38);
      // The draw is made only for soldiers with this skill, so a change to who has it shifts all
      // later draws.
      if (s38 > 0 && (float)s38 > 100.0f * rng_next()) {
        damage = (damage + 1) / 2;
        fx_text_add(combat_over(T, 2.4f), data_text + 731, 0.8f, 0.8f, 1.0f);
      }
    }
  }
  T->hp -= damage;
  // Saves the unit once, until its slot is cleared or a battle starts, and leaves it with as much
  // health as the skill's value.
  if (T->hp < 1 && skill(T, 10) > 0 && !unit_last_stand_used[t]) {
    unit_last_stand_used[t] = 1;
    T->hp = skill(T, 10);
    fx_text_add(combat_over(T, 2.4f), data_text + 740, 1.0f, 0.9f, 0.4f);
  }
  T->hit_flash = 1.0f;
  battle_unit_flash[t] = 1.0f;
  unit_hit_reaction(t);
  char16_t text[40];
  char16_t* e = wstr_copy(text, u"-");
  // Shows the damage after all reductions, even if it is more than the health that was left.
  e = fmt_int(e, damage);
  if (critical) wstr_copy_bounded(e, text + 40, data_text + 755);
  fx_text_add(combat_over(T, 1.9f), text, 1.0f, critical ? 0.3f : 0.85f, 0.3f);
  Vec3 p = combat_over(T, 1.0f);
  float at[3] = {p.x, p.y, p.z};
  if (T->side != 0 || T->kind == 5 || T->kind == 17 || T->kind > 20)
    fx_particles_spawn(at, 8, 3.0f, 0.4f, 0.05f, 1.0f, 0.8f, 0.4f, 3.0f, 6.0f);
  else
    fx_particles_spawn(at, 8, 2.0f, 0.5f, 0.05f, 0.5f, 0.04f, 0.03f, 0.0f, 8.0f);
  // Told whether the hit is fatal, because death() has not run yet and the unit is still marked
  // alive.
  voice_hit_reaction(t, a, critical, T->hp < 1);
  snd_noise(0.08f, 2500.0f, 600.0f, 0.12f);
  if (T->side != 0 && !T->alerted) T->alerted = 1;
  // Must stay last: death() may start a nested blast and more calls to this function, and
  // everything above still needs the unit as it was hit.
  if (T->hp < 1) death(t, a);
}

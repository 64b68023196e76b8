// The unit kinds and the rules that turn a kind into battle numbers (hit points, accuracy,
// default weapon, the soldier's bonus slots and modifiers), the per-slot side tables, and the
// small read-only queries over the unit array that every battle module asks.
#include "battle/unit.h"

#include "app/app_main.h"
#include "app/game_state.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "core/math.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "data/tables.h"
#include "net/net.h"
#include "squad/squad.h"

// Keeps the unit array with its tables per slot, and answers questions about kinds and units.
// Numbers of a kind come from the data tables or from data_rules; battle_unit_stats stacks a
// soldier's bonuses on top of the squad's base values. Many of the queries turn a unit pointer
// into a slot through unit_index_of, so a copied unit gets neutral answers such as 0 where the
// value lives in a table. Whoever fills or moves a slot must therefore fill its tables as well.
Unit battle_units[BATTLE_UNIT_SLOTS];
float battle_unit_flash[BATTLE_UNIT_SLOTS];
int32_t battle_burning_cell_count = 0;
int32_t battle_unit_count = 0;
int32_t battle_squad_count = 4;
LootDrop battle_loot[BATTLE_LOOT_MAX];
int32_t battle_loot_count = 0;
int32_t battle_enemy_hp_percent = 0;
int32_t battle_deployed_mask = 0;
int32_t unit_recruit_counter = 0;

// The first index is the viewer's slot, the second the slot of the unit looked at.
uint8_t battle_visibility[BATTLE_UNIT_SLOTS][BATTLE_UNIT_SLOTS];
uint8_t battle_visibility_x[BATTLE_UNIT_SLOTS][BATTLE_UNIT_SLOTS];
uint8_t battle_visibility_y[BATTLE_UNIT_SLOTS][BATTLE_UNIT_SLOTS];
uint8_t unit_seen_before[BATTLE_UNIT_SLOTS];
uint8_t unit_reveal_bits[BATTLE_UNIT_SLOTS];
uint8_t unit_heard_bits[BATTLE_UNIT_SLOTS];
uint8_t unit_turn_bits[BATTLE_UNIT_SLOTS];
int32_t unit_ambush_count[BATTLE_UNIT_SLOTS];
uint8_t unit_shred[BATTLE_UNIT_SLOTS];
// Holds the partner's slot plus one, so 0 means no link and slot 0 can still be named.
uint8_t unit_carrier_link[BATTLE_UNIT_SLOTS];
uint8_t unit_lookat_link[BATTLE_UNIT_SLOTS];
uint8_t unit_ride_link[BATTLE_UNIT_SLOTS];
uint8_t unit_trait[BATTLE_UNIT_SLOTS];
uint8_t unit_escorted[BATTLE_UNIT_SLOTS];
// Stored in ten-thousandths: 25000 is read by unit_modifier as 2.5.
double unit_modifiers[BATTLE_UNIT_SLOTS][UNIT_MODIFIERS];
uint8_t unit_slot_gear_grade[BATTLE_UNIT_SLOTS];
uint8_t unit_slot_modules[BATTLE_UNIT_SLOTS][2];
uint8_t unit_slot_perk[BATTLE_UNIT_SLOTS];
int8_t unit_slot_row[BATTLE_UNIT_SLOTS];
uint8_t unit_perk_primed[BATTLE_UNIT_SLOTS];
uint8_t unit_perk_sprint[BATTLE_UNIT_SLOTS];
uint8_t unit_perk_countdown[BATTLE_UNIT_SLOTS];
int32_t battle_plain_stats = 0;
// Entries 0..2 belong to armor tiers 1..3 and entries 3..10 to modules 1..8.
uint8_t battle_armor_levels[11];

// Indexed by kind, so a new kind needs its entry at the matching position.
const float unit_kind_height[UNIT_KIND_MAX + 1] = {
    1.95f, 1.95f, 1.95f, 1.95f, 1.2f,  1.95f, 1.95f, 2.4f, 1.95f, 2.5f, 2.1f,
    2.1f,  1.6f,  1.0f,  1.9f,  2.1f,  2.7f,  3.0f,  1.95f, 1.95f, 1.95f, 1.75f,
    1.6f,  1.95f, 3.1f,  1.95f, 1.9f,  2.7f,  1.5f,  1.8f, 4.3f,  3.9f,  3.5f,
};

static int32_t used_count() { return math_imax(0, math_imin(battle_unit_count, BATTLE_UNIT_SLOTS)); }
static int32_t kind_valid(int32_t kind) { return kind >= 0 && kind <= UNIT_KIND_MAX; }

// ---- unit kinds ----------------------------------------------------------------------------

int32_t unit_kind_is_soldier(int32_t kind) {
  return (kind >= 0 && kind <= 3) || (kind >= 18 && kind <= 20) || kind == 25;
}

int32_t unit_kind_is_vehicle(int32_t kind) { return kind >= 30 && kind <= 32; }

int32_t unit_kind_has_bonus_drop(int32_t kind) {
  switch (kind) {
    case 7: case 9: case 10: case 16: case 24: case 26: case 27: case 29: case 30: return 1;
    default: return 0;
  }
}

// Packs the soldier kinds into 0..7: 0..3 stay, 18..20 become 4..6 and 25 becomes 7. The caller
// must pass a soldier kind, since kind 4 would give -10.
int32_t unit_kind_class_index(int32_t kind) {
  if (kind >= 0 && kind <= 3) return kind;
  if (kind == 25) return 7;
  return kind - 14;
}

int32_t unit_item_is_default_weapon(int32_t item) { return (item >= 0 && item <= 3) || (item >= 29 && item <= 31); }

int32_t unit_fits_raised_cell(int32_t kind) {
  if (!kind_valid(kind) || kind > 28 || kind == 9 || kind == 17) return 0;
  // Compares in hundredths. The extra 0.5 absorbs float rounding, so a height of 1.95 still fits a
  // limit of 195.
  return unit_kind_height[kind] * 100.0f <= (float)data_rules[1197] + 0.5f;
}

int32_t unit_type_hp(int32_t kind) {
  // Kinds 28 to 32 take their hit points from the rules and the rest from the type table. An
  // unknown kind gives 0 and does not read past the table.
  switch (kind) {
    case 28: return data_rules[1155];
    case 29: return data_rules[1162];
    case 30: return data_rules[1172];
    case 31: return data_rules[1173];
    case 32: return data_rules[1174];
    default: return kind_valid(kind) ? data_unit_types[kind].hp : 0;
  }
}

int32_t unit_type_accuracy(int32_t kind) {
  if (kind == 28) return data_rules[1156];
  return kind_valid(kind) ? data_unit_types[kind].accuracy : 0;
}

int32_t unit_type_weapon_item(int32_t kind) {
  switch (kind) {
    case 28: return 14;
    case 29: case 30: return 20;
    case 31: return 33;
    case 32: return 21;
    case 9: return 16;
    default: break;
  }
  // The remaining kinds map by offset, and the offset changes twice: 22 gives 30, 23 gives 34, and
  // both 25 and 26 give 36. The kind is not checked here, so the caller must pass a valid one.
  if (kind < 23) return kind + 8;
  if (kind <= 25) return kind + 11;
  return kind + 10;
}

// Enemy budget cost, lowest and highest difficulty of the machine kinds that set-up buys.
struct KindBudget {
  int8_t kind, cost, lowest, highest;
};
// Some rows carry 0 as their highest level although their lowest is 11 or more, so the pair must
// not be read as a plain range.
static const KindBudget kind_budget[] = {
    {4, 2, 1, 5},    {5, 2, 1, 5},    {6, 3, 1, 5},   {7, 5, 4, 10},  {10, 4, 6, 15},
    {11, 4, 3, 10},  {12, 5, 7, 15},  {13, 2, 2, 10}, {14, 4, 6, 15}, {15, 5, 11, 0},
    {16, 8, 11, 0},  {23, 6, 12, 0},  {24, 11, 16, 0}, {26, 9, 16, 0}, {27, 8, 17, 0},
};

static const KindBudget* budget_of(int32_t kind) {
  for (const KindBudget& k : kind_budget) {
    if (k.kind == kind) return &k;
  }
  return nullptr;
}

// Kinds 28 and 29 are priced by the rules. Other kinds missing from the table cost 0, which stands
// for "not listed" and not for a free machine.
int32_t unit_kind_cost(int32_t kind) {
  if (kind == 28) return data_rules[1154];
  if (kind == 29) return data_rules[1161];
  const KindBudget* k = budget_of(kind);
  return k ? k->cost : 0;
}

int32_t unit_kind_min_level(int32_t kind) {
  if (kind == 28) return data_rules[1153];
  if (kind == 29) return data_rules[1160];
  const KindBudget* k = budget_of(kind);
  return k ? k->lowest : 0;
}

int32_t unit_kind_max_level(int32_t kind) {
  // Kinds 28 and 29 are not in the table and give 0 here, the same answer as a listed kind whose
  // highest is 0.
  const KindBudget* k = budget_of(kind);
  return k ? k->highest : 0;
}

int32_t unit_item_magazine(int32_t item) {
  if (item < 0 || item >= ITEM_TYPE_COUNT) return 0;
  return data_item_types[item].magazine;
}

// ---- soldier bonuses -----------------------------------------------------------------------

int32_t battle_bonus_slots_on() { return wmode && !battle_duel && !battle_special_mode && !battle_plain_stats; }

// Finds the modules in two places: by slot for a unit in the battle, or by roster row for a record
// of squad_roster itself. Both are matched by address, so a copy gets two zeros. The output is
// written in every case, and callers need not clear it.
void unit_bonus_slots(const Unit* unit, uint8_t* out) {
  out[0] = out[1] = 0;
  if (unit->side != 0 || !unit_kind_is_soldier(unit->kind) || !battle_bonus_slots_on()) return;
  int32_t slot = unit_index_of(unit);
  if (slot >= 0) {
    out[0] = unit_slot_modules[slot][0];
    out[1] = unit_slot_modules[slot][1];
    return;
  }
  for (int32_t row = 0; row < SQUAD_ROSTER_MAX; row++) {
    if (unit == &squad_roster[row]) {
      out[0] = squad_module_slots[row][0];
      out[1] = squad_module_slots[row][1];
      return;
    }
  }
}

// Adds the same amount to current and maximum hit points, so damage already taken remains: 6 of 10
// with +3 becomes 9 of 13. Negative modules cannot push hit points below 1 or mobility below 2.
void unit_add_slot_bonuses(Unit* unit, const uint8_t* slots) {
  int32_t hp = item_module_stat(slots[0], 1) + item_module_stat(slots[1], 1);
  unit->max_hp = math_imax(1, unit->max_hp + hp);
  unit->hp = math_imax(1, unit->hp + hp);
  unit->accuracy += item_module_stat(slots[0], 3) + item_module_stat(slots[1], 3);
  unit->mobility = math_imax(2, unit->mobility + item_module_stat(slots[0], 8) + item_module_stat(slots[1], 8));
}

void unit_add_stat_deltas(Unit* unit, const double* deltas) {
  unit->max_hp = math_percent_bonus(unit->max_hp, deltas[0] * 0.0001);
  // Fills the unit up to its new maximum, unlike the module bonuses, so calling this on a wounded
  // unit would heal it.
  unit->hp = unit->max_hp;
  unit->accuracy += math_clamp_count(deltas[1] * 0.0001);
  unit->mobility = math_percent_bonus(unit->mobility, deltas[2] * 0.0001);
}

void battle_unit_armor_bonus(Unit* unit) {
  if (!battle_bonus_slots_on() || unit->side != 0 || !unit_kind_is_soldier(unit->kind)) return;
  if (data_rules[2289] != 1) return;
  int32_t tier = unit_armor_tier(unit);
  int32_t levels = tier >= 1 && tier <= 3 ? battle_armor_levels[tier - 1] : 0;
  uint8_t slots[2];
  unit_bonus_slots(unit, slots);
  for (int32_t k = 0; k < 2; k++) {
    // Module 4 reads entry 6. With a tier worth 3 levels, one module worth 2 and a rule value of
    // 2, the bonus is 5 * 2 = 10. Two equal modules count twice, and ids outside 1..8 add nothing.
    if (slots[k] >= 1 && slots[k] <= 8) levels += battle_armor_levels[2 + slots[k]];
  }
  int32_t bonus = levels * data_rules[2291];
  // Adds on top of the present values, so a second call on the same stats would count the bonus
  // twice.
  unit->hp += bonus;
  unit->max_hp += bonus;
}

void battle_unit_perk1_mobility(Unit* unit) {
  if (unit_perk_id(unit) != 1) return;
  // Field 1 is the shield's cover term; its weight comes off the mobility as field 2.
  unit->mobility = math_imax(2, unit->mobility - unit_perk_param(1, 2));
}

void battle_unit_stats(Unit* unit) {
  // The base values come first because the following steps add to them. The perk's weight is taken
  // last, from the mobility that already holds the module bonus: 8 + 1 - 2 leaves 7.
  squad_unit_stats(unit, unit_armor_tier(unit));
  uint8_t slots[2];
  unit_bonus_slots(unit, slots);
  unit_add_slot_bonuses(unit, slots);
  battle_unit_armor_bonus(unit);
  battle_unit_perk1_mobility(unit);
}

void battle_unit_modifiers_copy(Unit* unit, int32_t row, int32_t source) {
  int32_t slot = unit_index_of(unit);
  if (slot < 0) return;
  // Read into a local array first, so a failed lookup, or a roster member of another kind, leaves
  // the slot's present modifiers untouched.
  double values[UNIT_MODIFIERS] = {};
  int32_t ok = 0;
  if (source == 0) {
    int32_t kind = -1;
    ok = squad_member_modifiers(row, values, &kind) && kind == unit->kind;
  } else {
    ok = battle_enemy_squad_modifiers(row, values);
  }
  if (!ok) return;
  for (int32_t k = 0; k < UNIT_MODIFIERS; k++) unit_modifiers[slot][k] = values[k];
}

void battle_copy_slot_perk(int32_t slot, int32_t row) {
  if (slot < 0 || slot >= BATTLE_UNIT_SLOTS) return;
  // A row outside 0..6 means no perk, yet the row is still stored as given. Sprint and countdown
  // start from zero, so nothing carries over from the slot's last user.
  int32_t perk = row >= 0 && row <= 6 ? squad_perks[row] : 0;
  unit_slot_perk[slot] = (uint8_t)perk;
  unit_slot_row[slot] = (int8_t)row;
  unit_perk_sprint[slot] = 0;
  unit_perk_countdown[slot] = 0;
  unit_perk_primed[slot] = unit_perk_param(perk, 0) == 1;
  // Filling slot 0 also clears the count of burning cells, so copying into that slot during a
  // battle would lose it.
  if (slot == 0) battle_burning_cell_count = 0;
}

int32_t battle_roster_row_locked(int32_t row) {
  if (row < 0 || row > 6) return 0;
  // One bit per row: a mask of 5 locks rows 0 and 2.
  return (net_roster_lock_mask >> row) & 1;
}

// ---- queries over the unit array -----------------------------------------------------------

int32_t unit_index_of(const Unit* record) {
  // By address, as a scan of the used slots would find it: the visibility queries ask this for
  // every pair of units each frame. A copy of a unit or a slot past the count gives -1.
  uintptr_t offset = (uintptr_t)record - (uintptr_t)battle_units;
  // An address below the array wraps round to a huge unsigned offset and fails the first test. The
  // remainder test refuses a pointer into the middle of a unit.
  if (offset >= (uintptr_t)used_count() * sizeof(Unit) || offset % sizeof(Unit) != 0) return -1;
  return (int32_t)(offset / sizeof(Unit));
}

int32_t unit_at_cell(int32_t x, int32_t y) {
  int32_t n = used_count();
  for (int32_t i = 0; i < n; i++) {
    const Unit& u = battle_units[i];
    if (u.alive && u.cell_x == x && u.cell_y == y) return i;
  }
  return -1;
}

int32_t unit_vehicle_covers(int32_t x, int32_t y, int32_t except) {
  int32_t n = used_count();
  for (int32_t i = 0; i < n; i++) {
    const Unit& u = battle_units[i];
    if (i == except || !u.alive || u.kind != 30) continue;
    // Kind 30 fills two by two cells counted from its own: standing at (10,10) it covers columns
    // 10 and 11 in rows 9 and 10.
    if (x >= u.cell_x && x <= u.cell_x + 1 && y >= u.cell_y - 1 && y <= u.cell_y) return 1;
  }
  return 0;
}

int32_t bmap_cell_taken(int32_t x, int32_t y, int32_t except) {
  int32_t n = used_count();
  for (int32_t i = 0; i < n; i++) {
    const Unit& u = battle_units[i];
    if (i == except || !u.alive) continue;
    // A walking unit holds both the cell it is on and the one it is heading for, which keeps two
    // units from being sent to the same place. The slot in except is ignored, so a unit does not
    // block itself.
    if ((u.cell_x == x && u.cell_y == y) || (u.dest_x == x && u.dest_y == y)) return 1;
  }
  return unit_vehicle_covers(x, y, except);
}

// Gives the answer of bmap_cell_taken for the whole map in one pass over the units. The two must
// keep the same rules, or path maps and single tests would disagree. The bounds tests are needed
// because the cells become array indices.
void unit_taken_cells(uint8_t taken[BATTLE_CELLS], int32_t except) {
  for (int32_t c = 0; c < BATTLE_CELLS; c++) taken[c] = 0;
  int32_t n = used_count();
  for (int32_t i = 0; i < n; i++) {
    const Unit& u = battle_units[i];
    if (i == except || !u.alive) continue;
    if (bmap_in_bounds(u.cell_x, u.cell_y)) taken[u.cell_y * BATTLE_GRID + u.cell_x] = 1;
    if (bmap_in_bounds(u.dest_x, u.dest_y)) taken[u.dest_y * BATTLE_GRID + u.dest_x] = 1;
    if (u.kind != 30) continue;
    // The car covers its own cell, the one beside it and the two in front.
    for (int32_t dy = -1; dy <= 0; dy++)
      for (int32_t dx = 0; dx <= 1; dx++)
        if (bmap_in_bounds(u.cell_x + dx, u.cell_y + dy)) taken[(u.cell_y + dy) * BATTLE_GRID + u.cell_x + dx] = 1;
  }
}

int32_t unit_body_at_cell(int32_t x, int32_t y) {
  int32_t n = used_count();
  for (int32_t i = 0; i < n; i++) {
    const Unit& u = battle_units[i];
    if (!u.alive && u.side == 0 && unit_kind_is_soldier(u.kind) && u.cell_x == x && u.cell_y == y) return i;
  }
  return -1;
}

int32_t unit_side_within(int32_t x, int32_t y, int32_t d, int32_t enemy) {
  int32_t n = used_count();
  for (int32_t i = 0; i < n; i++) {
    const Unit& u = battle_units[i];
    // With enemy 1 every living unit of another side counts, except kind 17. With enemy 0 the next
    // test narrows the own side to soldiers, so a hacked machine does not count for the squad. The
    // distance is a square, diagonals included.
    if (!u.alive || u.kind == 17 || (u.side != 0) != (enemy == 1)) continue;
    if (enemy == 0 && !unit_kind_is_soldier(u.kind)) continue;
    if (math_iabs(u.cell_x - x) <= d && math_iabs(u.cell_y - y) <= d) return 1;
  }
  return 0;
}

int32_t unit_squad_alive_count() {
  int32_t n = used_count(), count = 0;
  for (int32_t i = 0; i < n; i++) {
    const Unit& u = battle_units[i];
    if (u.alive && u.side == 0 && unit_kind_is_soldier(u.kind)) count++;
  }
  return count;
}

int32_t unit_squad_ready_count() {
  // The stored count is clamped to the roster size before it is used as a loop limit.
  int32_t rows = math_imax(0, math_imin(squad_count, SQUAD_ROSTER_MAX)), count = 0;
  for (int32_t row = 0; row < rows; row++) {
    if (squad_selected[row] && squad_recovery_left(row) <= 0) count++;
  }
  return count;
}

int32_t unit_selected_dist2(int32_t x, int32_t y) {
  int32_t s = battle_selected_unit;
  // With no valid selection the answer is 0, the same as for the selected unit's own cell, so
  // callers that care must test the selection themselves. The result is a squared distance.
  if (s < 0 || s >= BATTLE_UNIT_SLOTS) return 0;
  int32_t dx = battle_units[s].cell_x - x, dy = battle_units[s].cell_y - y;
  return dx * dx + dy * dy;
}

int32_t battle_flare_secured() {
  if (!battle_flare) return 0;
  // An own soldier must be within one cell, while a single enemy within two cells spoils it.
  return unit_side_within(battle_flare_x, battle_flare_y, 1, 0) && !unit_side_within(battle_flare_x, battle_flare_y, 2, 1);
}

int32_t unit_armor_tier(const Unit* u) {
  int32_t slot = unit_index_of(u);
  if (slot < 0 || !unit_kind_is_soldier(u->kind)) return 0;
  int32_t g = unit_slot_gear_grade[slot];
  // Grades above 3 count as no armor, as does a unit that is not in the battle array.
  return g <= 3 ? g : 0;
}

int32_t unit_vehicle_armor_bonus(const Unit* u) {
  int32_t slot = unit_index_of(u);
  if (slot < 0 || u->kind != 30) return 0;
  int32_t n = used_count();
  for (int32_t i = 0; i < n; i++) {
    // The link holds the slot plus one. The first living escort of kind 32 decides, so several of
    // them do not add up.
    if (battle_units[i].alive && battle_units[i].kind == 32 && unit_carrier_link[i] == slot + 1) return data_rules[1175];
  }
  return 0;
}

int32_t unit_armor(const Unit* u) {
  if (unit_kind_is_soldier(u->kind)) return item_gear_grade_stat(unit_armor_tier(u), 0);
  int32_t armor = 0;
  switch (u->kind) {
    case 7: case 9: case 15: case 26: case 27: case 29: case 31: case 32: armor = 1; break;
    case 11: case 16: armor = 2; break;
    case 24: armor = 3; break;
    default: break;
  }
  return armor + unit_vehicle_armor_bonus(u);
}

int32_t unit_ammo_max(const Unit* u) {
  int32_t m = unit_item_magazine(u->weapon);
  // Magazines of 20 or more get no bonus. A magazine of 6 with a skill bonus of 2 and a module
  // bonus of 1 holds 9.
  if (m < 20) m += squad_skill_bonus(u, 6) + unit_module_stat(u, 4);
  return m;
}

int32_t unit_ability_cooldown(const Unit* u) {
  // The perk shortens the wait for kind 1 alone. Starting at 4, a perk value of 1 and a skill
  // bonus of 1 leave 2, and no sum of bonuses goes below one turn.
  int32_t perk = u->kind == 1 ? unit_perk_value(u, 16, 2) : 0;
  return math_imax(1, 4 - perk - squad_skill_bonus(u, 9));
}

// The cell (x, y) is where the attacker would shoot from, so a move can be judged before it is
// made; the target is taken where it stands. Sight is asked of the whole side, so a comrade's view
// is enough.
int32_t unit_can_attack(const Unit* a, int32_t x, int32_t y, const Unit* b) {
  if (!a->alive || !b->alive || a->side == b->side) return 0;
  return bmap_line_of_fire(a, x, y, b->cell_x, b->cell_y) && unit_seen_by_side(a->side, b);
}

int32_t unit_hack_chance(const Unit* a, const Unit* b) {
  int32_t range = unit_hack_range(a);
  int32_t dx = b->cell_x - a->cell_x, dy = b->cell_y - a->cell_y;
  // Squares are compared: a range of 5 reaches an offset of (3,4), which gives 25, but not (4,4),
  // which gives 32. The answer -1 means the hack is impossible and must be kept apart from a
  // chance.
  if (dx * dx + dy * dy > range * range) return -1;
  int32_t k = b->kind;
  if (unit_kind_is_soldier(k) || k == 8 || k == 9 || k == 17 || k == 24 || unit_kind_is_vehicle(k) || b->side == 0) {
    return -1;
  }
  // Level 5 with a skill bonus of 10 gives 55 + 20 + 5 = 80, and a modifier of 2.5 makes it 82.5.
  // The cap is 95, and the fraction is cut off at the end, leaving 82.
  double chance = 55.0 + 4.0 * a->level + squad_skill_bonus(a, 0) / 2 + unit_modifier(a, 21) + unit_perk_value(a, 14, 1);
  if (chance > 95.0) chance = 95.0;
  return (int32_t)chance;
}

int32_t unit_module_stat(const Unit* u, int32_t column) {
  uint8_t slots[2];
  unit_bonus_slots(u, slots);
  return item_module_stat(slots[0], column) + item_module_stat(slots[1], column);
}

double unit_modifier(const Unit* u, int32_t k) {
  int32_t slot = unit_index_of(u);
  // A unit outside the array or an index out of range gives 0.0, which leaves the sums that use it
  // unchanged.
  if (slot < 0 || k < 0 || k >= UNIT_MODIFIERS) return 0.0;
  return unit_modifiers[slot][k] * 0.0001;
}

int32_t unit_modifier_display(const Unit* u) {
  if (unit_index_of(u) < 0) return 0;
  return math_clamp_count(unit_modifier(u, 0) * 0.1);
}

int32_t unit_per_shot_value(const Unit* u, int32_t v) { return battle_per_shot_value(u->weapon, v); }

const char16_t* unit_blocked_reason_at(const Unit* u, int32_t x, int32_t y, const Unit* target) {
  // The first reason that applies is the one shown: charged fire, then overheating, then range.
  // The empty answer means none of these three applies; sight and line of fire are not tested
  // here.
  if (battle_charged_fire_blocked(u, x, y)) return data_text + 466;
  if (battle_weapon_overheated(u)) return data_text + 497;
  if (!bmap_weapon_in_range(u, x, y, target->cell_x, target->cell_y)) return data_text + 524;
  return data_no_text;
}

const char16_t* unit_blocked_reason(const Unit* u, const Unit* target) {
  return unit_blocked_reason_at(u, u->cell_x, u->cell_y, target);
}

// The workshop's item rules: the built-in recipe table, what dismantling yields, when an item
// can be crafted or upgraded and at what cost, the storage count of the workshop header, the
// special-property text of an item, and the offline effects of the item page's buttons.
#include "squad/workshop.h"

#include "app/save_files.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "net/net.h"
#include "squad/base.h"
#include "squad/squad.h"
#include "world/world.h"

// Works out what items cost, yield and need in the workshop, and carries out dismantling, crafting
// and upgrading on the local game state. Costs and yields go through item_recipe_value, which
// merges the built-in table with the rules values of equipment. The check functions only read
// state; the offline actions repeat the matching check or search, then change the stash,
// materials, money, parts or upgrade levels and save. Those actions refuse while
// world_server_managed() is nonzero. The storage count and the special-property text change
// nothing in the game.
double base_storage_bonus = 0.0;
int32_t base_server_features = 0;
uint8_t base_unlock_bytes[6];

// Item ids 0..39: materials 0..2, money, parts, workshop level. Rows with level 0 have no recipe.
static const int16_t k_recipes[WORKSHOP_RECIPE_ROWS][6] = {
    {0, 0, 0, 0, 0, 0},         {0, 0, 0, 0, 0, 0},        {0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0},         {8, 4, 0, 60, 0, 3},       {10, 2, 0, 80, 0, 3},
    {8, 12, 2, 160, 1, 6},      {6, 8, 0, 100, 0, 2},      {5, 12, 2, 140, 0, 3},
    {12, 6, 2, 160, 0, 4},      {8, 6, 1, 120, 0, 3},      {14, 16, 6, 400, 4, 8},
    {0, 0, 0, 0, 0, 0},         {0, 0, 0, 0, 0, 0},        {0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0},         {0, 0, 0, 0, 0, 0},        {0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0},         {0, 0, 0, 0, 0, 0},        {0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0},         {0, 0, 0, 0, 0, 0},        {0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0},         {12, 10, 4, 260, 2, 6},    {8, 16, 3, 240, 1, 5},
    {12, 14, 5, 320, 3, 7},     {16, 10, 5, 340, 3, 7},    {0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0},         {0, 0, 0, 0, 0, 0},        {0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0},         {0, 0, 0, 0, 0, 0},        {0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0},         {0, 0, 0, 0, 0, 0},        {10, 18, 8, 450, 4, 5},
    {14, 20, 12, 600, 6, 7},
};

static int32_t workshop_level() { return base_building_level(WORKSHOP_BUILDING); }

// Maps recipe column k to the equipment columns: 0..4 read columns 15..19, while 5, the workshop
// level, sits apart in column 11.
int32_t item_equip_recipe_value(int32_t item, int32_t k) {
  if (!item_is_equipment(item) || k < 0 || k > 5) return 0;
  return item_equip_stat(item, k == 5 ? 11 : k + 15);
}

// Gives 0 for a bad item or column, and callers read a 0 in column 5 as "no recipe", so they need
// no range check of their own.
int32_t item_recipe_value(int32_t item, int32_t k) {
  if (k < 0 || k > 5) return 0;
  if (item_is_equipment(item)) return item_equip_recipe_value(item, k);
  if (item < 0 || item >= WORKSHOP_RECIPE_ROWS) return 0;
  return k_recipes[item][k];
}

// Returns a share of the recipe that grows by 3 percent points per workshop level from 40. At
// level 5 it is 55 percent: item 4 with 8 and 4 of the first two materials gives 440 / 100 = 4 and
// 220 / 100 = 2. The first material is at least 1, even for an item without a recipe.
int32_t item_dismantle_yield(int32_t item, int32_t k) {
  if (k < 0 || k > 2) return 0;
  // The product is made in 64 bits because equipment amounts come from the rules and could
  // overflow 32; the result is then clamped before narrowing.
  int64_t y = (int64_t)(3 * workshop_level() + 40) * item_recipe_value(item, k) / 100;
  if (y > 2147483647) y = 2147483647;
  if (y < -2147483647) y = -2147483647;
  return k == 0 ? math_imax(1, (int32_t)y) : (int32_t)y;
}

int32_t item_can_craft(int32_t item) {
  if (world_server_managed()) return 0;
  int32_t level = item_recipe_value(item, 5);
  if (level == 0 || level > workshop_level()) return 0;
  if (profile_money < item_recipe_value(item, 3) || profile_parts < item_recipe_value(item, 4)) return 0;
  for (int32_t k = 0; k < 3; k++)
    if (base_materials[k] < item_recipe_value(item, k)) return 0;
  // Offline the crafted item goes into the stash: without room the price would be lost.
  if (!online_mode && squad_stash_len >= squad_stash_capacity()) return 0;
  return 1;
}

// Outside recipe mode the list shows what the stash holds; in recipe mode it shows items that have
// a recipe. Items 38 and 39 also need their feature bit or their unlock byte, either one being
// enough.
int32_t item_workshop_listed(int32_t item) {
  if (!item_is_stockable(item)) return 0;
  if (!base_workshop_recipe_mode()) return squad_stash_count_item(item) > 0;
  if (item_recipe_value(item, 5) == 0) return 0;
  if (item == 38) return (base_server_features & 1) || base_unlock_bytes[2];
  if (item == 39) return (base_server_features & 4) || base_unlock_bytes[3];
  return 1;
}

// ---- upgrades ----

int32_t item_upgrade_required_level(int32_t n) { return n <= 1 ? 1 : n == 2 ? 4 : 7; }

int32_t item_upgrade_cost(int32_t item, int32_t n, int32_t k) {
  if (k < 0 || k > 3) return 0;
  // Upgrade n costs n halves of the recipe, materials rounded up and money down. Item 8 at n = 1
  // takes (5 + 1) / 2 = 3 of the first material and 140 / 2 = 70 money. Parts are not charged.
  if (item_recipe_value(item, 5) != 0) return (n * item_recipe_value(item, k) + (k < 3 ? 1 : 0)) / 2;
  static const int32_t k_plain[4] = {4, 2, 0, 50};
  return k_plain[k] * n;
}

// An id outside the table reads as fully upgraded, so item_can_upgrade refuses it and
// item_upgrade_offline can index the table without a range check.
static int32_t upgrade_level(int32_t item) {
  return item >= 0 && item <= ITEM_ID_MAX ? item_upgrade_levels[item] : 3;
}

int32_t item_can_upgrade(int32_t item) {
  if (world_server_managed()) return 0;
  int32_t u = upgrade_level(item);
  if (u > 2) return 0;
  int32_t n = u + 1;
  if (workshop_level() < item_upgrade_required_level(n)) return 0;
  if (profile_money < item_upgrade_cost(item, n, 3)) return 0;
  for (int32_t k = 0; k < 3; k++)
    if (base_materials[k] < item_upgrade_cost(item, n, k)) return 0;
  return 1;
}

// ---- storage ----

int32_t base_storage_used() {
  int64_t used = 0;
  for (int32_t id = 0; id <= ITEM_ID_MAX; id++) {
    // Default weapons take no storage, whether in the stash or held by soldiers.
    if (!item_is_stockable(id) || unit_item_is_default_weapon(id)) continue;
    used += squad_stash_count_item(id) + squad_item_holders(id);
  }
  // Whole storage units, a started unit counts.
  for (int32_t i = 0; i < 2; i++) {
    // The divisor is kept at 1 or more in case the rule value is zero or negative. With a unit of
    // 50, a stock of 120 counts as 2 + 1 = 3.
    int32_t unit = math_imax(1, data_rules[i == 0 ? 629 : 630]);
    int32_t e = math_imax(0, base_stocks[i]);
    used += e / unit + (e % unit != 0);
  }
  // The server's stock words may be as large as they like; the count stays a number.
  return used > 2147483647 ? 2147483647 : (int32_t)used;
}

int32_t base_storage_capacity() {
  // Building 12 adds 4 per level to a base of 30, so level 5 gives 50 before the bonus.
  return math_percent_bonus(4 * base_building_level(12) + 30, base_storage_bonus * 0.0001);
}

// ---- the special-property text ----

char16_t* item_special_text(char16_t* out, int32_t item) {
  // The out buffer must have room for ITEM_SPECIAL_UNITS units. An item with no known kind leaves
  // an empty text and returns out itself; otherwise the return value is the end of the text, for
  // appending.
  char16_t* end = out + ITEM_SPECIAL_UNITS;
  out[0] = 0;
  int32_t kind = item_server_kind(item), value = item_server_value(item);
  if (kind <= 0 || kind >= 12) return out;
  static const int32_t k_names[11] = {11492, 11503, 11515, 11524, 11531, 11538, 11547, 11558, 11567, 11579, 11589};
  // Before the value (0 none), after it (0 none; -1 a percent sign); kinds 4 and 10 show no value.
  static const int32_t k_before[11] = {11597, 0, 11661, 11677, 11704, 11729, 11766, 11784, 11800, 11825, 11861};
  static const int32_t k_after[11] = {11604, 11626, 11670, 0, 11721, 11736, -1, -1, 0, 0, -1};
  int32_t i = kind - 1;
  char16_t* p = wstr_copy_bounded(out, end, data_text + k_names[i]);
  p = wstr_copy_bounded(p, end, u": ");
  if (kind == 2) p = wstr_copy_bounded(p, end, u"-");
  if (k_before[i]) p = wstr_copy_bounded(p, end, data_text + k_before[i]);
  if (kind == 4 || kind == 10) return p;
  p = fmt_int_bounded(p, end, value);
  if (k_after[i] > 0) p = wstr_copy_bounded(p, end, data_text + k_after[i]);
  else if (k_after[i] < 0) p = wstr_copy_bounded(p, end, u"%");
  return p;
}

// ---- the offline effects of the item page ----

int32_t item_dismantle_offline(int32_t item) {
  // The length is clamped to the array before the search, so a bad count cannot lead outside it.
  // Only the first matching copy is removed.
  int32_t len = math_imax(0, math_imin(squad_stash_len, SQUAD_STASH_MAX)), at = -1;
  for (int32_t i = 0; i < len && at < 0; i++)
    if (squad_stash[i] == item) at = i;
  if (at < 0 || world_server_managed()) return 0;
  // Closes the gap by shifting the later items down, which keeps their order.
  for (int32_t i = at; i + 1 < len; i++) squad_stash[i] = squad_stash[i + 1];
  squad_stash_len = len - 1;
  for (int32_t k = 0; k < 3; k++)
    base_materials[k] = squad_add_capped(base_materials[k], item_dismantle_yield(item, k), SQUAD_AMOUNT_MAX);
  save_game();
  return 1;
}

int32_t item_craft_offline(int32_t item) {
  // The stash's room is checked before anything is paid (item_can_craft).
  if (!item_can_craft(item)) return 0;
  // Adding comes before paying because squad_stash_add can still refuse an item; in that case
  // nothing has been charged.
  if (!squad_stash_add(item)) return 0;
  for (int32_t k = 0; k < 3; k++) base_materials[k] -= item_recipe_value(item, k);
  profile_money -= item_recipe_value(item, 3);
  profile_parts -= item_recipe_value(item, 4);
  save_game();
  return 1;
}

int32_t item_upgrade_offline(int32_t item) {
  if (!item_can_upgrade(item)) return 0;
  // The new level is fixed first so that the amounts paid are the ones item_can_upgrade compared.
  // It is at most 3, since level 3 is refused above.
  int32_t n = item_upgrade_levels[item] + 1;
  for (int32_t k = 0; k < 3; k++) base_materials[k] -= item_upgrade_cost(item, n, k);
  profile_money -= item_upgrade_cost(item, n, 3);
  item_upgrade_levels[item] = (uint8_t)n;
  save_game();
  return 1;
}

// The roster between battles: the records of the squad and the profile behind it, selection for
// the next battle, recovery from wounds, the stash, the heroes, and the small accessors through
// which the game reads items, modules, gear grades, campaign events, prices and the base.
#include <cstring>

#include "app/app_main.h"
#include "app/clock.h"
#include "battle/battle.h"
#include "core/rng.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "data/tables.h"
#include "squad/airship.h"
#include "squad/base.h"
#include "squad/cards.h"
#include "squad/goals.h"
#include "squad/save_blocks.h"
#include "squad/roster.h"
#include "squad/squad.h"
#include "squad/workshop.h"
#include "world/world.h"

Unit squad_roster[SQUAD_ROSTER_MAX];
int32_t profile_words[PROFILE_RUN_WORDS];
int32_t& profile_recruit_cooldown = profile_words[PROFILE_RECRUIT_COOLDOWN];
int32_t& squad_current_member = profile_words[PROFILE_CURRENT_MEMBER];
int32_t& profile_money = profile_words[PROFILE_MONEY];
int32_t& profile_parts = profile_words[PROFILE_PARTS];

int32_t squad_count = 4;
int32_t squad_selected[SQUAD_SELECT_FLAGS] = {1, 1, 1, 1, 0, 0, 0, 0};
uint8_t squad_gear_grades[8];
uint8_t squad_module_slots[8][2];
uint8_t squad_perks[8];
int32_t squad_stats_neutral = 0;
int32_t squad_recovery_bits = 0;
int32_t squad_levels_reset_notice = 0;
int32_t squad_stash[SQUAD_STASH_MAX];
int32_t squad_stash_len = 0;
uint8_t item_upgrade_levels[ITEM_ID_MAX + 1];
uint8_t item_counters[ITEM_ID_MAX + 1];

// 0 until a campaign is started or loaded (the menu's background battle reads it).
int32_t base_campaign_level = 0;
int32_t base_upgrade_levels[BASE_UPGRADES];
int32_t base_event_counters[BASE_EVENTS];
int32_t base_event_member_slot = -1;
int32_t base_losses_total = 0;
int32_t base_kills_total = 0;
const char16_t* base_note_text = u"";

int32_t squad_gear_grades_received = 0;
int32_t squad_modules_received = 0;
int32_t squad_perks_received = 0;
uint8_t squad_module_stock[9];
uint8_t item_module_entry_levels[12];
int32_t base_materials[3];
int32_t base_material_counters[3];
uint8_t base_airship_parts[5][4];

void squad_reset() {
  std::memset(squad_roster, 0, sizeof squad_roster);
  std::memset(profile_words, 0, sizeof profile_words);
  squad_count = 4;
  for (int32_t i = 0; i < SQUAD_SELECT_FLAGS; i++) squad_selected[i] = i < 4 ? 1 : 0;
  std::memset(squad_gear_grades, 0, sizeof squad_gear_grades);
  std::memset(squad_module_slots, 0, sizeof squad_module_slots);
  std::memset(squad_perks, 0, sizeof squad_perks);
  squad_stats_neutral = squad_recovery_bits = squad_levels_reset_notice = 0;
  std::memset(squad_stash, 0, sizeof squad_stash);
  squad_stash_len = 0;
  std::memset(item_upgrade_levels, 0, sizeof item_upgrade_levels);
  std::memset(item_counters, 0, sizeof item_counters);
  base_campaign_level = 0;
  std::memset(base_upgrade_levels, 0, sizeof base_upgrade_levels);
  std::memset(base_event_counters, 0, sizeof base_event_counters);
  base_event_member_slot = -1;
  base_losses_total = base_kills_total = 0;
  // The base opens on its hangar with no soldier's panel open, as at start-up.
  base_tab = BASE_TAB_HANGAR;
  squad_panel_open = 0;
  base_shop_subtab = 0;
  base_highlight_building = -1;
  base_highlight_until = 0.0f;
  squad_detail_page = SQUAD_PAGE_NONE;
  base_workshop_tab = 0;
  base_workshop_selected_item = 4;
  card_screen_open = 0;
  roster_skill_view_open = roster_veteran_view_open = 0;
  // The workshop's pop-ups, the emblem and veteran stat chosen and not saved, and a crate's
  // delivery under way are this session's: the next account's base opens on none of them.
  base_blueprint_popup = base_crate_popup = 0;
  base_crate_delivery = CrateDelivery{};
  base_emblem_choice = -1;
  squad_veteran_choice = -1;
  // What the server unlocked and sent of the profile: its blueprints, recipes and card deck.
  std::memset(base_blueprint_counts, 0, sizeof base_blueprint_counts);
  base_blueprint_flags = 0;
  base_server_features = 0;
  std::memset(base_unlock_bytes, 0, sizeof base_unlock_bytes);
  std::memset(squad_gear_grade_stock, 0, sizeof squad_gear_grade_stock);
  std::memset(squad_perk_stock, 0, sizeof squad_perk_stock);
  base_module_selected = base_perk_selected = 1;
  card_reset();
  // No contract offered or chosen: the base offers its own on the next arrival.
  std::memset(base_offers, 0, sizeof base_offers);
  base_offer_chosen = 0;
  base_note_text = u"";
  squad_gear_grades_received = squad_modules_received = squad_perks_received = 0;
  std::memset(squad_module_stock, 0, sizeof squad_module_stock);
  std::memset(item_module_entry_levels, 0, sizeof item_module_entry_levels);
  std::memset(base_materials, 0, sizeof base_materials);
  std::memset(base_material_counters, 0, sizeof base_material_counters);
  std::memset(base_airship_parts, 0, sizeof base_airship_parts);
  // The airship's level the server reported and the air tactics chosen for it.
  base_airship_reset();
}

const char16_t* const squad_name_table[SQUAD_NAME_SLOTS] = {
    data_text + 335, data_text + 340, data_text + 345, data_text + 349, data_text + 354, data_text + 360,
    data_text + 366, data_text + 372, data_text + 377, data_text + 383, data_text + 388, data_text + 393,
    data_text + 398, data_text + 405, data_text + 411, data_text + 416, data_text + 421, data_text + 429,
    data_text + 435, data_text + 442, data_text + 448, data_text + 455, data_text + 459, data_text + 232};

// The fixed kind of hero h (name slot 16 + h).
static const int32_t k_hero_kind[8] = {0, 1, 2, 3, 18, 19, 20, 25};

int32_t* profile_get() { return profile_words; }

static int32_t rule(int32_t i) { return i >= 0 && i < RULES_COUNT ? data_rules[i] : 0; }
static int32_t roster_rows() { return squad_count < 0 ? 0 : squad_count > SQUAD_ROSTER_MAX ? SQUAD_ROSTER_MAX : squad_count; }

// ---- roster and selection ------------------------------------------------------------------

int32_t squad_max_size() { return base_upgrade_levels[0] + 4; }

int32_t squad_add_capped(int32_t have, int64_t add, int32_t limit) {
  int64_t sum = (int64_t)have + add;
  return sum < 0 ? 0 : sum > limit ? limit : (int32_t)sum;
}

void squad_trim_selection() {
  int32_t n = roster_rows(), chosen = 0;
  for (int32_t i = 0; i < n; i++) {
    if (!squad_selected[i]) continue;
    if (chosen >= squad_max_size()) squad_selected[i] = 0;
    else chosen++;
  }
  if (chosen == 0 && n > 0) {
    int32_t pick = n - 1;
    for (int32_t i = 0; i < n - 1; i++) {
      if (!battle_roster_row_locked(i)) {
        pick = i;
        break;
      }
    }
    squad_selected[pick] = 1;
  }
  if (squad_current_member < 0 || squad_current_member >= squad_count) squad_current_member = 0;
}

int32_t squad_find_marked() {
  for (int32_t i = 0; i < roster_rows(); i++) {
    if ((uint32_t)squad_roster[i].look & (1u << 28)) return i;
  }
  return -1;
}

int32_t squad_pick_other_ready(int32_t except) {
  int32_t candidates[SQUAD_ROSTER_MAX], n = 0, rows = roster_rows();
  for (int32_t j = 0; j < rows; j++) {
    if (j != except && squad_selected[j] && squad_recovery_left(j) == 0) candidates[n++] = j;
  }
  if (n == 0) {
    for (int32_t j = 0; j < rows; j++) {
      if (j != except) candidates[n++] = j;
    }
  }
  if (n == 0) return -1;
  float r = rng_fx_next();
  return candidates[((int32_t)(r * (float)n)) % n];
}

// ---- recovery ------------------------------------------------------------------------------

int32_t squad_recovery_seconds() {
  if (world_server_managed()) {
    int32_t hours = rule(231) < 1 ? 1 : rule(231) > 596523 ? 596523 : rule(231);
    return hours * 3600;
  }
  int64_t s = (int64_t)rule(116) - 3600 * (int64_t)world_membership_bonus_byte(1) -
              (int64_t)base_building_level(3) * rule(117);
  if (s < 3600) return 3600;
  return s > 2147483647 ? 2147483647 : (int32_t)s;
}

int32_t squad_recovery_left(int32_t i) {
  if (!wmode || i < 0 || i >= SQUAD_ROSTER_MAX) return 0;
  uint32_t deadline = (uint32_t)profile_words[PROFILE_RECOVERY + i], now = app_server_clock();
  if (deadline <= now) return 0;
  uint32_t left = deadline - now;
  return left > 2147483647u ? 2147483647 : (int32_t)left;
}

void squad_start_recovery(int32_t i) {
  if (i < 0 || i >= SQUAD_ROSTER_MAX) return;
  squad_recovery_bits |= 1 << i;
  profile_words[PROFILE_RECOVERY + i] = (int32_t)(app_server_clock() + (uint32_t)squad_recovery_seconds());
}

int32_t squad_count_wounded(int32_t only_selected) {
  int32_t n = 0;
  for (int32_t i = 0; i < roster_rows(); i++) {
    if (only_selected && !squad_selected[i]) continue;
    if (squad_recovery_left(i) >= 1) n++;
  }
  return n;
}

int32_t squad_health_percent(int32_t i) {
  int32_t left = squad_recovery_left(i);
  if (left <= 0) return 100;
  double lost = (double)left * 90.0 / (double)squad_recovery_seconds();
  double pct = 100.0 - (double)(int64_t)lost;
  return pct < 10.0 ? 10 : pct > 99.0 ? 99 : (int32_t)pct;
}

int32_t squad_is_hero(const Unit* record) {
  int32_t slot = record->name_index;
  if (slot < SQUAD_HERO_FIRST_SLOT || slot >= SQUAD_NAME_SLOTS) return 0;
  return unit_kind_is_soldier(record->kind) && record->kind == k_hero_kind[slot - SQUAD_HERO_FIRST_SLOT];
}

// No squad record the server sends holds a member's modifier values, so no member has any: every
// member enters a battle with its modifiers cleared.
int32_t squad_member_modifiers(int32_t row, double* out, int32_t* kind) { return 0; }

// No module the squad can equip carries an airship bonus (travel speed, fuel capacity, radar):
// every equipment bonus is 0.
double squad_equipment_bonus(int32_t k) { return 0.0; }

// ---- stash and items -----------------------------------------------------------------------

// The save blocks keep 24 stash entries, and the world's stash reaches the server and the
// world file only through them: a stash longer than 24 would lose its tail at the next save.
// So every mode holds 24, and a full stash refuses the next item where the player can see it.
int32_t squad_stash_capacity() { return SQB_STASH_SLOTS; }

int32_t squad_stash_add(int32_t id) {
  if (!item_is_stockable(id) || squad_stash_len < 0 || squad_stash_len >= squad_stash_capacity()) return 0;
  squad_stash[squad_stash_len++] = id;
  return 1;
}

int32_t squad_stash_count_item(int32_t id) {
  int32_t n = 0, len = squad_stash_len < 0 ? 0 : squad_stash_len > SQUAD_STASH_MAX ? SQUAD_STASH_MAX : squad_stash_len;
  for (int32_t i = 0; i < len; i++) n += squad_stash[i] == id;
  return n;
}

int32_t squad_item_holders(int32_t id) {
  int32_t n = 0;
  for (int32_t i = 0; i < roster_rows(); i++) n += (squad_roster[i].weapon == id) + (squad_roster[i].item2 == id);
  return n;
}

int32_t item_is_equipment(int32_t id) { return id >= 40 && id <= ITEM_ID_MAX; }

int32_t item_is_stockable(int32_t item) {
  if ((uint32_t)item > (uint32_t)ITEM_ID_MAX) return 0;
  return item <= 11 || (item >= 25 && item <= 31) || item >= 38;
}

int32_t item_gear_grade_stat(int32_t grade, int32_t column) {
  static const int32_t values[3][3] = {{1, 0, 0}, {2, 1, 0}, {3, 2, 50}};
  if (grade < 1 || grade > 3 || column < 0 || column > 2) return 0;
  return values[grade - 1][column];
}

int32_t item_equip_stat(int32_t row, int32_t column) {
  if (!item_is_equipment(row) || column < 0 || column >= 20) return 0;
  return data_rules[744 + 20 * row + column];
}

int32_t item_module_stat(int32_t module, int32_t column) {
  if (module < 1 || module > 8 || column < 0 || column >= 14) return 0;
  return data_rules[1813 + 14 * module + column];
}

int32_t item_server_kind(int32_t id) {
  if (data_rules[2180] != 1 || (uint32_t)id > (uint32_t)ITEM_ID_MAX) return 0;
  return data_rules[2181 + 2 * id];
}

int32_t item_server_value(int32_t id) {
  if (data_rules[2180] != 1 || (uint32_t)id > (uint32_t)ITEM_ID_MAX) return 0;
  return data_rules[2182 + 2 * id];
}

int32_t item_rule_value(int32_t i) { return i >= 0 ? rule(1089 + i) : 0; }

int32_t squad_equip_mobility(const Unit* record) {
  return item_is_equipment(record->weapon) ? item_equip_stat(record->weapon, 9) : 0;
}

// ---- economy -------------------------------------------------------------------------------

int32_t item_price(int32_t j) {
  if ((uint32_t)j > (uint32_t)ITEM_ID_MAX) return 0;
  int32_t price = j >= 4 && j <= 6 ? data_rules[106 + 3 * j] : data_item_types[j].price;
  if (!wmode) return price;
  double scaled = (double)price * (double)(100 - 3 * base_building_level(1)) *
                  (double)(100 - 2 * world_membership_bonus_byte(3)) * 0.0001;
  return (int32_t)scaled;
}

int32_t base_can_buy_item(int32_t j) {
  if ((uint32_t)j > (uint32_t)ITEM_ID_MAX) return 0;
  if (!wmode && base_upgrade_levels[1] < data_item_types[j].tier) return 0;
  if (wmode && item_is_equipment(j) && base_building_level(1) < item_equip_stat(j, 11)) return 0;
  int32_t money = wmode ? profile_words[PROFILE_CURRENCY2] : profile_money;
  if (money < item_price(j)) return 0;
  if (profile_parts < data_item_types[j].parts_cost) return 0;
  return squad_stash_len < squad_stash_capacity();
}

// ---- profile and base ----------------------------------------------------------------------

int32_t profile_level() { return profile_words[PROFILE_LEVEL]; }
int32_t profile_level_id() { return (int32_t)(2u * (uint32_t)profile_level() + 0x51000001u); }
int32_t profile_level_below_12() { return profile_level() < 12; }
int32_t profile_airship_type() { return wmode ? ((uint32_t)profile_words[PROFILE_AIRSHIP] >> 8) & 7 : 0; }

int32_t base_building_level(int32_t b) {
  if (b >= 0 && b < 12) return ((const uint8_t*)profile_words)[PROFILE_BUILDING_BYTES + b];
  if (b >= 12 && b < BASE_BUILDINGS) return world_module_levels_hi[b - 12];
  return 0;
}

int32_t base_event_active(int32_t i) { return i >= 0 && i < BASE_EVENTS && base_event_counters[i] > 0; }

int32_t squad_base_accuracy() {
  if (!wmode || squad_stats_neutral) return 3 * base_upgrade_levels[2];
  return base_building_level(2);
}

int32_t base_ship_type_unlocked(int32_t n) {
  if (n == 0) return 1;
  return n > 0 && n < 32 && (((uint32_t)profile_words[PROFILE_AIRSHIP] >> n) & 1u);
}

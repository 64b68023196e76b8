// Stand-ins for the squad and the base until they are built: the base takes no keys, the save
// blocks are zero blocks with their magic words, and any squad file with the magic is accepted.
#include "squad/squad.h"

#include <cstring>

#include "app/save_files.h"
#include "squad/save_blocks.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "data/tables.h"

Unit squad_roster[SQUAD_ROSTER_MAX];
int32_t base_panel_open = 0;
static int32_t s_profile[PROFILE_WORDS];

int32_t squad_detail_keys(int32_t vk) { return 0; }
int32_t* profile_get() { return s_profile; }

// ---- save blocks: a zero block with its magic word; any block with the magic is accepted ----

uint8_t squad_block[SQUAD_BLOCK_BYTES];
uint8_t world_block[WORLD_BLOCK_BYTES];
int32_t world_block_upload_pending = 0;

static void stub_put_u32(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
  p[2] = (uint8_t)(v >> 16);
  p[3] = (uint8_t)(v >> 24);
}

void squad_block_build() {
  std::memset(squad_block, 0, sizeof squad_block);
  stub_put_u32(squad_block, SQUAD_BLOCK_MAGIC);
}

void world_block_build() {
  squad_block_build();
  std::memset(world_block, 0, sizeof world_block);
  stub_put_u32(world_block, WORLD_BLOCK_MAGIC);
  std::memcpy(world_block + 8, squad_block, sizeof squad_block);
}

int32_t squad_block_validate() {
  uint32_t magic = (uint32_t)squad_block[0] | (uint32_t)squad_block[1] << 8 | (uint32_t)squad_block[2] << 16 |
                   (uint32_t)squad_block[3] << 24;
  return magic == SQUAD_BLOCK_MAGIC;
}

void squad_block_apply() {}

int32_t squad_load_save(int32_t apply) {
  std::memset(squad_block, 0, sizeof squad_block);
  if (!save_squad_file_read(squad_block)) return 0;
  if (!squad_block_validate()) return 0;
  if (apply) squad_block_apply();
  return 1;
}

// ---- what the battle's unit rules read: an offline squad of four with no skills, modules,
// perks, wounds or campaign events; the item rules the squad keeps are plain tables ----

int32_t squad_count = 4;
int32_t squad_selected[8] = {1, 1, 1, 1, 0, 0, 0, 0};
uint8_t squad_gear_grades[8];
uint8_t squad_module_slots[8][2];
uint8_t squad_perks[8];
int32_t squad_stats_neutral = 0;
int32_t base_campaign_level = 0;
const char16_t* const squad_name_table[SQUAD_NAME_COUNT] = {
    data_text + 335, data_text + 340, data_text + 345, data_text + 349, data_text + 354, data_text + 360,
    data_text + 366, data_text + 372, data_text + 377, data_text + 383, data_text + 388, data_text + 393};

int32_t squad_skill_bonus(const Unit* unit, int32_t kind) { return 0; }

void squad_unit_stats(Unit* unit, int32_t gear_grade) {
  if (unit->kind < 0 || unit->kind >= UNIT_KIND_COUNT) return;
  unit->max_hp = data_unit_types[unit->kind].hp;
  unit->accuracy = data_unit_types[unit->kind].accuracy;
  unit->mobility = data_unit_types[unit->kind].mobility;
}

int32_t squad_recovery_left(int32_t row) { return 0; }
int32_t squad_member_modifiers(int32_t row, double* out, int32_t* kind) { return 0; }
int32_t base_event_active(int32_t i) { return 0; }

int32_t item_equip_stat(int32_t row, int32_t column) {
  if (row < 40 || row > 53 || column < 0 || column >= 20) return 0;
  return data_rules[744 + 20 * row + column];
}

int32_t item_gear_grade_stat(int32_t grade, int32_t column) {
  static const int32_t values[3][3] = {{1, 0, 0}, {2, 1, 0}, {3, 2, 50}};
  if (grade < 1 || grade > 3 || column < 0 || column > 2) return 0;
  return values[grade - 1][column];
}

int32_t item_module_stat(int32_t module, int32_t column) { return 0; }

int32_t item_is_stockable(int32_t item) {
  if (item < 0 || item > 53) return 0;
  return item <= 11 || (item >= 25 && item <= 31) || item >= 38;
}

int32_t base_tab = 0;

#include "app/game_state.h"
void squad_reset_new_game() { game_state = BASE; }
void base_campaign_screen() {}

// ---- contracts and cards: no contract chosen, every card in group 0 ----
int32_t base_contract_slot = 0;
int32_t card_group(int32_t card) { return 0; }

// ---- the stash: nothing is kept ----
void squad_stash_add(int32_t item) {}
void item_send_buy(int32_t a, int32_t b, int32_t c) {}

// ---- campaign, base and item values the battle reads: no offers, no upgrades, no server table ----
CampaignOffer base_offers[3];
int32_t base_offer_chosen = 0;
int32_t base_upgrade_levels[5];
int32_t base_kills_total = 0;
int32_t base_losses_total = 0;
uint8_t item_upgrade_levels[54];
int32_t item_server_kind(int32_t item) { return 0; }
int32_t item_server_value(int32_t item) { return 0; }
int32_t card_active_value(int32_t card) { return 0; }
int32_t base_building_level(int32_t b) { return 0; }
void squad_trim_selection() {
  int32_t any = 0;
  for (int32_t i = 0; i < squad_count && i < 8; i++) any |= squad_selected[i];
  if (!any && squad_count > 0) squad_selected[0] = 1;
}
int32_t squad_health_percent(int32_t row) { return 100; }
int32_t profile_airship_type() { return 0; }

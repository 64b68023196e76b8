// Stand-ins for the base screens until they are built: the airship base draws nothing, no
// contract is chosen, and every card is in group 0.
#include "squad/campaign_base.h"
#include "squad/squad.h"

int32_t base_panel_open = 0;
void base_airship_frame() {}
int32_t base_contract_slot = 0;
int32_t card_group(int32_t card) { return 0; }
void item_send_buy(int32_t a, int32_t b, int32_t c) {}
int32_t card_active_value(int32_t card) { return 0; }


// Stand-ins for the workshop, the shop's modules and perks until they are built: the stocks
// the server fills, free units that count what other soldiers wear, perk names at their
// language-block places, no module names or stats yet, no upgrades possible offline, and the
// requests to the server dropped.
#include "core/math.h"
#include "data/datafile.h"
#include "ui/ui.h"
#include "data/tables.h"
#include "squad/base.h"

uint8_t squad_gear_grade_stock[4];
uint8_t squad_perk_stock[17];

int32_t squad_gear_grade_free(int32_t grade) {
  if (grade < 1 || grade > 3) return 0;
  int32_t n = squad_gear_grade_stock[grade];
  for (int32_t i = 0; i < squad_count && i < SQUAD_ROSTER_MAX; i++)
    if (i != squad_current_member && squad_gear_grades[i] == grade) n--;
  return math_imax(0, n);
}
int32_t squad_module_free(int32_t module) {
  if (module < 1 || module > 8) return 0;
  int32_t n = squad_module_stock[module];
  for (int32_t i = 0; i < squad_count && i < SQUAD_ROSTER_MAX; i++)
    n -= (squad_module_slots[i][0] == module) + (squad_module_slots[i][1] == module);
  return math_imax(0, n);
}
int32_t squad_perk_free(int32_t perk) {
  if (perk < 1 || perk > 16) return 0;
  int32_t n = squad_perk_stock[perk];
  for (int32_t i = 0; i < squad_count && i < SQUAD_ROSTER_MAX; i++) n -= squad_perks[i] == perk;
  return math_imax(0, n);
}
const char16_t* item_module_name(int32_t module) { return data_no_text; }
void item_module_stats_text(char16_t* out, int32_t module) { out[0] = 0; }
int32_t item_module_can_buy(int32_t module) { return 0; }
int32_t item_can_upgrade(int32_t item) { return 0; }
int32_t item_upgrade_required_level(int32_t n) { return n; }
int32_t item_upgrade_cost(int32_t item, int32_t n, int32_t k) { return k == 3 ? 100 * n : 2 * n; }
void squad_send_module_action(int32_t sub, int32_t slot, int32_t module) {}
void squad_send_gear_grade_action(int32_t sub, int32_t grade) {}
void item_send_perk_request(int32_t sub, int32_t member, int32_t perk) {}
void squad_building_requirement_button(int32_t b, int32_t level, float x, float y, float w, float h) {
  ui_button(x, y, w, h, base_building_name(b), 0, 14.0f);
}

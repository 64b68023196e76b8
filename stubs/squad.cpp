// Stand-ins for the base screens until they are built: the base draws nothing, no contract is
// chosen, and every card is in group 0.
#include "squad/squad.h"

int32_t base_panel_open = 0;
void base_campaign_screen() {}
int32_t base_contract_slot = 0;
int32_t card_group(int32_t card) { return 0; }
void item_send_buy(int32_t a, int32_t b, int32_t c) {}
int32_t card_active_value(int32_t card) { return 0; }


// Stand-in for the airship base's requirement button until it is built: a disabled button
// with the building's name.
#include "ui/ui.h"
#include "squad/base.h"

void squad_building_requirement_button(int32_t b, int32_t level, float x, float y, float w, float h) {
  ui_button(x, y, w, h, base_building_name(b), 0, 14.0f);
}

// Stand-ins for the shipyard's airship rows until they are built: no build time, no stats line
// and no status word.
#include "squad/workshop.h"
int32_t base_airship_build_minutes(int32_t t) { return 0; }
char16_t* base_airship_stats_text(char16_t* dst, int32_t t) {
  dst[0] = 0;
  return dst;
}
const char16_t* base_airship_status_word(int32_t cls) { return u""; }

// Stand-ins for what the online base still lacks: no panel open, no contract slot, no purchase sent.
#include "squad/squad.h"

int32_t base_panel_open = 0;
int32_t base_contract_slot = 0;
void item_send_buy(int32_t a, int32_t b, int32_t c) {}


// Stand-in for the airship base's requirement button until it is built: a disabled button
// with the building's name.
#include "ui/ui.h"
#include "squad/base.h"

void squad_building_requirement_button(int32_t b, int32_t level, float x, float y, float w, float h) {
  ui_button(x, y, w, h, base_building_name(b), 0, 14.0f);
}


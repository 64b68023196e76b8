// Stand-ins for the base screens until they are built: the base draws nothing, no contract is
// chosen, and every card is in group 0.
#include "squad/squad.h"

int32_t base_panel_open = 0;
void base_campaign_screen() {}
int32_t base_contract_slot = 0;
int32_t card_group(int32_t card) { return 0; }
void item_send_buy(int32_t a, int32_t b, int32_t c) {}
int32_t card_active_value(int32_t card) { return 0; }


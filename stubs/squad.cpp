// Stand-ins for what the online base still lacks: no contract slot, no purchase sent.
#include "squad/squad.h"

int32_t base_contract_slot = 0;
void item_send_buy(int32_t a, int32_t b, int32_t c) {}
// No equipped module adds a bonus yet.
double squad_equipment_bonus(int32_t k) { return 0.0; }

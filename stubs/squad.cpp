// Stand-ins for what the online base still lacks: no contract slot.
#include "squad/squad.h"

int32_t base_contract_slot = 0;
// No equipped module adds a bonus yet.
double squad_equipment_bonus(int32_t k) { return 0.0; }

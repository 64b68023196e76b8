// Stand-ins for what the online base still lacks: no contract slot.
#include "squad/squad.h"

int32_t base_contract_slot = 0;

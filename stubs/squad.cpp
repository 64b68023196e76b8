// Stand-ins for what the online base still lacks: no contract slot.
#include "squad/squad.h"

int32_t base_contract_slot = 0;
// No equipped module adds a bonus yet.
double squad_equipment_bonus(int32_t k) { return 0.0; }
// ---- a special event's contract is not written out yet: no description ----
#include "squad/goals.h"

char16_t* contract_description_text(char16_t* out, char16_t* end, uint32_t seed) {
  if (out < end) *out = 0;
  return out;
}

// Fuzz target for the rival squad's set-up message (189): any length, any bytes. A set-up that
// is taken names one to four soldiers, each of a soldier kind with a weapon that can be carried,
// a gear level of at most 3 and one of the sixteen names.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "battle/unit.h"
#include "data/tables.h"
#include "factory/rivals.h"
#include "squad/squad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 256) return 0;
  fac_rival_received = 0;
  std::vector<uint8_t> m(data, data + size);
  if (m.size() >= 3) m[2] = 189;
  fac_on_rival_setup(m.data(), (int32_t)m.size());
  if (!fac_rival_received) return 0;
  if (size != FAC_RIVAL_SETUP_BYTES || fac_rival_count < 1 || fac_rival_count > FAC_RIVALS_MAX) abort();
  if (fac_rival_value < 1 || fac_rival_value > 4) abort();
  for (int32_t i = 0; i < FAC_RIVALS_MAX; i++) {
    const FacRivalSetup& s = fac_rival_setup[i];
    if (!unit_kind_is_soldier(s.kind) || s.weapon >= ITEM_TYPE_COUNT || !item_is_stockable(s.weapon)) abort();
    if (s.level > 3 || s.name > 15) abort();
  }
  return 0;
}

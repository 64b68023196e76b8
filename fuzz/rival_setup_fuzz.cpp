// Fuzz target for the rival squad's set-up message (189) as the player in the world receives it,
// any length, any bytes, and the factory level the player then enters: the site the set-up
// names when the first byte's lowest bit is set, another site otherwise. A set-up that is taken
// names one to four soldiers, each of a soldier kind with a weapon that can be carried, a gear
// level of at most 3 and one of the sixteen names; the squad is meant for its own site only, and
// there it enters when its time comes and plays a few frames of the level with every soldier's
// position a number.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "battle/unit.h"
#include "data/tables.h"
#include "factory/factory.h"
#include "factory/modes.h"
#include "factory/rivals.h"
#include "fuzz_modes.h"
#include "squad/squad.h"

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
  fuzz_modes_setup_with_data(argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 256) return 0;
  fuzz_modes_reset();
  fuzz_online_world();
  std::vector<uint8_t> m(data + 1, data + size);
  if (m.size() >= 3) m[2] = 189;
  fac_on_rival_setup(m.data(), (int32_t)m.size());
  if (!fac_rival_received) return 0;
  if (m.size() != FAC_RIVAL_SETUP_BYTES || fac_rival_count < 1 || fac_rival_count > FAC_RIVALS_MAX) abort();
  if (fac_rival_value < 1 || fac_rival_value > 4) abort();
  for (int32_t i = 0; i < FAC_RIVALS_MAX; i++) {
    const FacRivalSetup& s = fac_rival_setup[i];
    if (!unit_kind_is_soldier(s.kind) || s.weapon >= ITEM_TYPE_COUNT || !item_is_stockable(s.weapon)) abort();
    if (s.level > 3 || s.name > 15) abort();
  }
  // The player enters an online site's level.
  bool named = data[0] & 1;
  int32_t x = (int32_t)fac_rival_words[0], y = (int32_t)fac_rival_words[1];
  // Another site: a column beside it (x ^ 1 cannot overflow at the edge of the range).
  fac_site_session = SiteSession{named ? x : x ^ 1, y, 1, 0, FUZZ_LEVEL_SEED, 1};
  world_site_member = -1;
  fac_start_from_lobby();
  if (game_state != FAC || fac_rivals_active != (int32_t)named) abort();
  if (!named) return 0;
  fac_update_rivals((float)fac_rival_delay + 1.0f);
  for (int32_t f = 0; f < 3; f++) fac_update(1.0f / 30.0f);
  for (int32_t k = 0; k < FAC_RIVALS_MAX; k++) {
    int32_t s = fac_rival_slot(k);
    if (s < 0) continue;
    const Unit& u = battle_units[s];
    if (!unit_kind_is_soldier(u.kind) || u.pos_x != u.pos_x || u.pos_z != u.pos_z) abort();
  }
  return 0;
}

// Fuzz target for what the workshop reads of the server's records: the six crate records and
// their count, the world objects near the airship, the stock words and the production order,
// and the rules values behind the special-property texts and module stats. Every reader must
// stay inside its tables: a crate shows a person kind, a named or the generic tier, a level
// 0..7; the production choice is an own ready object or none; the texts stay in their buffers.
#include <stdlib.h>

#include <cstdint>
#include <cstring>

#include "battle/unit.h"
#include "data/datafile.h"
#include "fuzz_input.h"
#include "data/rules.h"
#include "net/net.h"
#include "squad/squad.h"
#include "squad/workshop.h"
#include "world/world.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzReader in{data, size};
  in.take(base_crates, sizeof base_crates);
  in.take(&base_crate_count, 4);
  in.take(&world_object_count, 4);
  in.take(world_objects, sizeof world_objects);
  in.take(base_stocks, sizeof base_stocks);
  in.take(&base_production_order, sizeof base_production_order);
  in.take(&account_id, 4);
  in.take(&data_rules[2180], 4 * (2182 + 2 * ITEM_ID_MAX - 2180 + 1));
  in.take(&data_rules[1813], 4 * 14 * 9);
  in.take(&data_rules[629], 8);
  in.take(&data_rules[517], 4);
  for (int32_t b = -1; b <= BASE_CRATES; b++) {
    int32_t kind = base_crate_kind(b);
    if (kind != 18 && !unit_kind_is_soldier(kind)) abort();
    const char16_t* tier = base_crate_tier_name(b);
    if (tier < data_text || tier >= data_text + sizeof data_text / sizeof data_text[0]) abort();
    if (base_crate_level(b) < 0 || base_crate_level(b) > 7) abort();
  }
  int32_t n = 0, pick = base_production_pick(&n);
  if (pick >= WORLD_OBJECTS_MAX || n < 0 || n > WORLD_OBJECTS_MAX || (pick >= 0 && world_objects[pick][12] != 1)) abort();
  char16_t line[64];
  base_production_status_text(line, line + 64);
  if (base_production_seconds_left() < 0) abort();
  for (int32_t id = -1; id <= ITEM_ID_MAX + 1; id++) {
    char16_t special[ITEM_SPECIAL_UNITS + 1];
    special[ITEM_SPECIAL_UNITS] = 0x55AA;
    item_special_text(special, id);
    if (special[ITEM_SPECIAL_UNITS] != 0x55AA) abort();
  }
  for (int32_t k = 0; k <= 9; k++) {
    char16_t stats[SQUAD_LINE_UNITS + 1];
    stats[SQUAD_LINE_UNITS] = 0x55AA;
    item_module_stats_text(stats, k);
    if (stats[SQUAD_LINE_UNITS] != 0x55AA) abort();
  }
  base_storage_used();
  return 0;
}

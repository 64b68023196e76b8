// Fuzz target for the server's rules values: a run of rules messages (first index, count and
// values, the one from index 0 clearing the received marks first), each value passing its
// acceptance check on its way into the table. An entry with a range never leaves it, entries
// outside a message keep their values, the item rows derived from the table keep their guards,
// the eight switches follow the received marks, and the values the game derives from the
// guarded entries (the recovery time, the prices) come out without overflow.
//
// Input: messages of [u16 first][u8 count][count little-endian 32-bit values], cut at the end.
#include <stdlib.h>

#include <cstdint>
#include <cstring>

#include "app/app_main.h"
#include "data/rules.h"
#include "data/tables.h"
#include "squad/squad.h"

static int32_t s_before[RULES_COUNT];
static uint8_t s_touched[RULES_COUNT];  // entries some message of this input named

// The entries with a range and a value inside it, to start from (the static data file's own
// values are inside their ranges too).
static const int32_t k_guarded[] = {58, 59, 60, 61, 62, 63, 90, 91, 92, 93, 94, 128, 158, 163, 242, 116, 117, 231};

static void check_item_rows() {
  for (int32_t row = 0; row < ITEM_TYPE_COUNT; row++) {
    const ItemType& it = data_item_types[row];
    if (it.damage_min < 0 || it.damage_min > it.damage_max || it.damage_max > 40) abort();
    if (it.item_class < 0 || it.item_class > 3 || it.sub_class < 0 || it.sub_class > 7) abort();
    if (it.price < 0 || it.tier < 0 || it.tier > 3) abort();
    if (row >= 40 && data_shop_rows_on() && (it.magazine < 1 || it.tier < 1)) abort();
  }
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  for (int32_t index : k_guarded) data_rules[index] = index == 117 ? 0 : 1;
  for (int32_t index = 0; index < RULES_COUNT; index++)
    if (!data_rules_accepts(index, data_rules[index])) abort();
  data_apply_item_overrides();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::memcpy(s_before, data_rules, sizeof s_before);
  std::memset(s_touched, 0, sizeof s_touched);
  size_t at = 0;
  while (at + 3 <= size) {
    int32_t first = data[at] | data[at + 1] << 8;
    int32_t count = data[at + 2];
    at += 3;
    // The values present; the handler clips a count that runs past the table.
    int32_t present = (int32_t)((size - at) / 4);
    if (count > present) count = present;
    if (first >= RULES_COUNT) {
      at += 4 * (size_t)count;
      continue;
    }
    if (count > RULES_COUNT - first) count = RULES_COUNT - first;
    if (first == 0) data_rules_clear_received();
    data_rules_set(first, data + at, count);
    data_rules_mark_received(first, count);
    std::memset(s_touched + first, 1, (size_t)count);
    at += 4 * (size_t)count;
  }
  // The table after the messages: untouched entries as they were, every entry inside its range,
  // the switches as the marks and gates say, the item rows within their guards.
  for (int32_t i = 0; i < RULES_COUNT; i++) {
    if (!s_touched[i] && data_rules[i] != s_before[i]) abort();
    if (!data_rules_accepts(i, data_rules[i])) abort();
  }
  for (int32_t s = 0; s < RULES_SECTION_COUNT; s++) {
    const RulesSection& sec = data_rules_sections[s];
    bool on = sec.gate < 0 || data_rules[sec.gate] == 1;
    for (int32_t i = sec.first; i < sec.end; i++) on = on && data_rules_received[i];
    if (data_switch_flags[s] != (on ? 1 : 0)) abort();
  }
  check_item_rows();
  // What the game derives from the table, offline and in the world.
  for (int32_t world = 0; world < 2; world++) {
    wmode = world;
    if (squad_recovery_seconds() < 1) abort();
    for (int32_t j = -1; j <= ITEM_ID_MAX + 1; j++) item_price(j);
  }
  wmode = 0;
  return 0;
}

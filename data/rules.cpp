// The rules table's storage, the ranges of the entries that take only some values, and the
// tracked sections whose switches tell the duel and the online rules that the server's numbers
// have all arrived.
#include "data/rules.h"

#include "data/tables.h"

int32_t data_rules[RULES_COUNT];
uint8_t data_rules_received[RULES_COUNT];
uint8_t data_switch_flags[RULES_SECTION_COUNT];

const RulesSection data_rules_sections[RULES_SECTION_COUNT] = {
    {303, 502, 303},    {544, 607, 544},    {607, 613, 607},    {633, 1022, -1},
    {1060, 1089, 1060}, {1089, 1093, 1089}, {1093, 1096, 1093}, {1096, 1108, 1096},
};

int32_t data_rules_accepts(int32_t index, int32_t value) {
  switch (index) {
    // Counts, times and prices that the game divides by or loops over: never zero or less.
    case 58: case 59: case 60: case 61: case 62: case 63:
    case 90: case 91: case 92: case 93: case 94:
    case 128: case 158: case 163: case 242:
      return value > 0;
    case 116:
      return value >= 1 && value <= 21474836;
    case 117:
      return value >= 0 && value <= 21474836;
    case 231:
      return value >= 1 && value <= 596523;
    default:
      return 1;
  }
}

void data_rules_set(int32_t first, const uint8_t* bytes, int32_t count) {
  if (bytes == nullptr || first < 0 || first >= RULES_COUNT || count <= 0) {
    data_apply_item_overrides();
    return;
  }
  if (count > RULES_COUNT - first) count = RULES_COUNT - first;
  for (int32_t i = 0; i < count; i++) {
    const uint8_t* p = bytes + 4 * i;
    uint32_t raw = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
    int32_t value = (int32_t)raw;
    if (data_rules_accepts(first + i, value)) data_rules[first + i] = value;
  }
  data_apply_item_overrides();
}

static void rules_recompute_switches() {
  for (int32_t s = 0; s < RULES_SECTION_COUNT; s++) {
    const RulesSection& sec = data_rules_sections[s];
    uint8_t on = sec.gate < 0 || data_rules[sec.gate] == 1;
    for (int32_t i = sec.first; on && i < sec.end; i++) {
      if (!data_rules_received[i]) on = 0;
    }
    data_switch_flags[s] = on;
  }
}

void data_rules_mark_received(int32_t first, int32_t count) {
  // 64-bit ends: the server's count is not bounded by the table's size.
  int64_t lo = first;
  int64_t hi = (int64_t)first + (count > 0 ? count : 0);
  for (int32_t s = 0; s < RULES_SECTION_COUNT; s++) {
    const RulesSection& sec = data_rules_sections[s];
    int64_t a = lo > sec.first ? lo : sec.first;
    int64_t b = hi < sec.end ? hi : sec.end;
    for (int64_t i = a; i < b; i++) data_rules_received[i] = 1;
  }
  rules_recompute_switches();
}

void data_rules_clear_received() {
  for (int32_t i = 0; i < RULES_COUNT; i++) data_rules_received[i] = 0;
  for (int32_t s = 0; s < RULES_SECTION_COUNT; s++) data_switch_flags[s] = 0;
}

int32_t data_rules_world(int32_t i) {
  if (i < 0 || i > 2) return 0;
  return data_rules[1093 + i];
}

int32_t data_shop_rows_on() { return data_rules[1543] == 1; }

// The rules table: per-entry ranges, storing from the server's little-endian bytes, and the
// tracked sections' switches.
#include "data/rules.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/tables.h"

namespace {

std::vector<uint8_t> le_bytes(std::initializer_list<int64_t> values) {
  std::vector<uint8_t> out;
  for (int64_t v : values) {
    uint32_t u = (uint32_t)v;
    for (int b = 0; b < 4; b++) out.push_back((uint8_t)(u >> (8 * b)));
  }
  return out;
}

void set_one(int32_t index, int64_t value) {
  std::vector<uint8_t> b = le_bytes({value});
  data_rules_set(index, b.data(), 1);
}

}  // namespace

TEST(Rules, EntriesWithRangesRefuseValuesOutsideThem) {
  struct Case {
    int32_t index;
    int64_t value;
    bool stored;
  };
  const Case cases[] = {
      {231, 0, false},   {231, 1, true},     {231, 596523, true},   {231, 596524, false},
      {116, 0, false},   {116, 1, true},     {116, 21474836, true}, {116, 21474837, false},
      {117, 0, true},    {117, -1, false},   {117, 21474836, true}, {117, 21474837, false},
      {58, 0, false},    {63, -4, false},    {90, 1, true},         {94, 0, false},
      {128, 0, false},   {158, 0, false},    {163, 0, false},       {242, 0, false},
      {242, 7, true},    {57, 0, true},      {64, -9, true},        {500, -123456, true},
      {3078, 0x80000000, true},
  };
  for (const Case& c : cases) {
    data_rules[c.index] = 777;
    set_one(c.index, c.value);
    int32_t expect = c.stored ? (int32_t)(uint32_t)c.value : 777;
    EXPECT_EQ(data_rules[c.index], expect) << "index " << c.index << " value " << c.value;
  }
}

TEST(Rules, SetStoresLittleEndianRunsEntryByEntryAndStopsAtTheTableEnd) {
  std::vector<uint8_t> b = le_bytes({0x01020304, -1, 0, 596524});
  data_rules[231] = 5;
  data_rules_set(229, b.data(), 4);
  EXPECT_EQ(data_rules[229], 0x01020304);
  EXPECT_EQ(data_rules[230], -1);
  EXPECT_EQ(data_rules[231], 5);  // refused alone, its neighbours still stored
  EXPECT_EQ(data_rules[232], 596524);

  // A run that would pass the end stores only what fits; a first index past the end nothing.
  std::vector<uint8_t> tail = le_bytes({11, 12, 13, 14});
  data_rules_set(3077, tail.data(), 4);
  EXPECT_EQ(data_rules[3077], 11);
  EXPECT_EQ(data_rules[3078], 12);
  data_rules_set(3079, tail.data(), 1);
  data_rules_set(-1, tail.data(), 1);
  EXPECT_EQ(data_rules[3078], 12);
}

TEST(Rules, SectionWithoutGateSwitchesOnWhenAllItsEntriesArrived) {
  // 633..1021: 389 entries, sent in two pieces; the last missing entry keeps it off.
  data_rules_mark_received(600, 300);  // 633..899 and the 544..606 tail
  EXPECT_EQ(data_switch_flags[RULES_SECTION_UNGATED], 0);
  data_rules_mark_received(900, 121);  // up to 1020: one entry short
  EXPECT_EQ(data_switch_flags[RULES_SECTION_UNGATED], 0);
  data_rules_mark_received(1021, 1);
  EXPECT_EQ(data_switch_flags[RULES_SECTION_UNGATED], 1);
  EXPECT_EQ(data_rules_received[632], 0);
  EXPECT_EQ(data_rules_received[1022], 0);
  // The neighbouring gated section got its tail but not its start, and has no gate value.
  EXPECT_EQ(data_switch_flags[RULES_SECTION_COMBAT_CONST], 0);
}

TEST(Rules, GatedSectionNeedsItsGateEntryAtOne) {
  data_rules[303] = 2;
  data_rules_mark_received(303, 199);
  EXPECT_EQ(data_switch_flags[RULES_SECTION_BATTLE_CONST], 0);
  data_rules[303] = 1;
  data_rules_mark_received(0, 0);  // every marking recomputes all switches
  EXPECT_EQ(data_switch_flags[RULES_SECTION_BATTLE_CONST], 1);
  EXPECT_EQ(data_switch_flags[RULES_SECTION_BATTLE_OPTIONS], 0);

  // The whole table sent from index 0: marks are cleared first, then everything counts.
  data_rules_clear_received();
  EXPECT_EQ(data_switch_flags[RULES_SECTION_BATTLE_CONST], 0);
  EXPECT_EQ(data_rules_received[400], 0);
  const int32_t gates[] = {303, 544, 607, 1060, 1089, 1093, 1096};
  for (int32_t g : gates) data_rules[g] = 1;
  data_rules_mark_received(0, 0x7FFFFFFF);  // a count far past the table does not overflow
  for (int32_t s = 0; s < RULES_SECTION_COUNT; s++) EXPECT_EQ(data_switch_flags[s], 1) << s;
  EXPECT_EQ(data_rules_received[0], 0);  // only the tracked sections are marked
}

TEST(Rules, WorldValuesAndShopSwitch) {
  data_rules[1093] = 4;
  data_rules[1095] = -6;
  EXPECT_EQ(data_rules_world(0), 4);
  EXPECT_EQ(data_rules_world(2), -6);
  EXPECT_EQ(data_rules_world(3), 0);
  EXPECT_EQ(data_rules_world(-1), 0);
  data_rules[1543] = 2;
  EXPECT_EQ(data_shop_rows_on(), 0);
  data_rules[1543] = 1;
  EXPECT_EQ(data_shop_rows_on(), 1);
}

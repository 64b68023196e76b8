// The unit kind and item tables (a few rows and column sums of the built-in values), the item
// overrides from the rules table, and the unit model variants.
#include "data/tables.h"

#include <gtest/gtest.h>

#include <vector>

#include "data/datafile.h"
#include "data/rules.h"

namespace {

// Gives a text pointer as its offset in data_text, so rows can be compared without any text being
// loaded. data_no_text becomes -1, which keeps a missing text apart from offset 0.
int32_t text_pos(const char16_t* p) { return p == data_no_text ? -1 : (int32_t)(p - data_text); }

// Sends the values through data_rules_set as little-endian bytes instead of writing data_rules
// directly, because the item tests rely on that call to carry the records into data_item_types.
void set_rules(int32_t first, std::initializer_list<int32_t> values) {
  std::vector<uint8_t> b;
  for (int32_t v : values)
    for (int i = 0; i < 4; i++) b.push_back((uint8_t)((uint32_t)v >> (8 * i)));
  // The count is in entries, not bytes: six values make 24 bytes but pass 6.
  data_rules_set(first, b.data(), (int32_t)values.size());
}

}  // namespace

TEST(Tables, UnitKindRowsAndSums) {
  const UnitType& k2 = data_unit_types[2];
  EXPECT_EQ(text_pos(k2.name), 32);
  EXPECT_EQ(k2.hp, 5);
  EXPECT_EQ(k2.accuracy, 74);
  EXPECT_EQ(k2.percent, 25);
  EXPECT_EQ(k2.weapon_class, 2);
  EXPECT_EQ(text_pos(k2.text), 40);
  // Kind 21's name is kind 19's description; kinds 8, 17, 21 and 22 share the one-mark text.
  EXPECT_EQ(text_pos(data_unit_types[21].name), 212);
  EXPECT_EQ(text_pos(data_unit_types[19].text), 212);
  for (int k : {8, 17, 21, 22}) EXPECT_EQ(text_pos(data_unit_types[k].text), 115) << k;
  EXPECT_EQ(text_pos(data_unit_types[4].text), -1);
  EXPECT_EQ(data_unit_types[4].weapon_value3, 99);
  EXPECT_EQ(text_pos(data_unit_types[32].name), 320);

  // Column sums cover the rows that are not checked one by one; a deliberate change to a row must
  // change its sum here too.
  int32_t hp = 0, acc = 0, mob = 0, pct = 0;
  for (const UnitType& u : data_unit_types) {
    hp += u.hp;
    acc += u.accuracy;
    mob += u.mobility;
    pct += u.percent;
  }
  EXPECT_EQ(hp, 332);
  EXPECT_EQ(acc, 1941);
  EXPECT_EQ(mob, 333);
  EXPECT_EQ(pct, 105);
}

// The sums hold for the built-in rows only. The override tests below change rows and do not put
// them back, so within one process this test has to run before them.
TEST(Tables, ItemRowsAndSums) {
  const ItemType& i6 = data_item_types[6];
  EXPECT_EQ(text_pos(i6.name), 1173);
  EXPECT_EQ(i6.damage_min, 6);
  EXPECT_EQ(i6.damage_max, 8);
  EXPECT_EQ(i6.price, 140);
  EXPECT_EQ(i6.parts_cost, 3);
  EXPECT_EQ(i6.tier, 2);
  EXPECT_FLOAT_EQ(i6.b, 0.60f);
  EXPECT_EQ(text_pos(data_item_types[12].name), -1);
  EXPECT_EQ(data_item_types[42].accuracy, -5);
  EXPECT_EQ(text_pos(data_item_types[53].name), 1664);
  EXPECT_FLOAT_EQ(data_item_types[53].r, 1.00f);

  int32_t dmin = 0, dmax = 0, mag = 0, acc = 0, pct = 0, cls = 0, sub = 0, price = 0, parts = 0,
          tier = 0;
  // The total is kept in double and compared with a tolerance, since the colour parts are
  // fractions that add up inexactly.
  double colour = 0;
  for (const ItemType& t : data_item_types) {
    dmin += t.damage_min;
    dmax += t.damage_max;
    mag += t.magazine;
    acc += t.accuracy;
    pct += t.percent;
    cls += t.item_class;
    sub += t.sub_class;
    price += t.price;
    parts += t.parts_cost;
    tier += t.tier;
    colour += t.r + t.g + t.b;
  }
  EXPECT_EQ(dmin, 208);
  EXPECT_EQ(dmax, 309);
  EXPECT_EQ(mag, 676);
  EXPECT_EQ(acc, 184);
  EXPECT_EQ(pct, 750);
  EXPECT_EQ(cls, 44);
  EXPECT_EQ(sub, 48);
  EXPECT_EQ(price, 730);
  EXPECT_EQ(parts, 4);
  EXPECT_EQ(tier, 26);
  EXPECT_NEAR(colour, 66.13, 1e-3);
}

TEST(Tables, ItemRecordsForRowsBelow40ApplyOnlyWhenSwitchedOnAndSound) {
  const ItemType before5 = data_item_types[5];
  // A row below 40 has six entries from 1940 + 6 * row, so row 5 fills 1970 to 1975: damage
  // minimum and maximum, magazine, accuracy, percent, sub-class.
  set_rules(1940 + 6 * 5, {2, 40, 3, 7, 12, 13});
  EXPECT_EQ(data_item_types[5].damage_max, before5.damage_max);  // switch still off

  set_rules(1940 + 6 * 6, {2, 41, 3, 7, 12, 1});   // maximum above 40
  set_rules(1940 + 6 * 7, {5, 4, 3, 7, 12, 1});    // minimum above maximum
  set_rules(1940 + 6 * 8, {-1, 4, 3, 7, 12, 1});   // negative minimum
  set_rules(1940 + 6 * 9, {1, 4, 0, 7, 12, 1});    // no magazine
  // These are copies, not references, so they keep the values from before the switch.
  const ItemType before6 = data_item_types[6], before7 = data_item_types[7],
                 before8 = data_item_types[8], before9 = data_item_types[9];
  // Entry 1939 is the switch for these records. Setting it last shows that records stored earlier
  // take effect at that moment.
  set_rules(1939, {1});

  const ItemType& r5 = data_item_types[5];
  EXPECT_EQ(r5.damage_min, 2);
  EXPECT_EQ(r5.damage_max, 40);
  EXPECT_EQ(r5.magazine, 3);
  EXPECT_EQ(r5.accuracy, 7);
  EXPECT_EQ(r5.percent, 12);
  // Only the low three bits count: 13 & 7 = 5.
  EXPECT_EQ(r5.sub_class, 13 & 7);
  // The six-entry record carries no item class or price, so both keep their built-in values.
  EXPECT_EQ(r5.item_class, before5.item_class);
  EXPECT_EQ(r5.price, before5.price);
  EXPECT_EQ(data_item_types[6].damage_max, before6.damage_max);
  EXPECT_EQ(data_item_types[7].damage_min, before7.damage_min);
  EXPECT_EQ(data_item_types[8].damage_min, before8.damage_min);
  EXPECT_EQ(data_item_types[9].magazine, before9.magazine);
  // Row 0, all zeros in the rules, has no magazine and keeps its values.
  EXPECT_EQ(data_item_types[0].damage_max, 5);
}

TEST(Tables, ShopRecordsSetTheShopRows) {
  auto shop = [](int32_t row, int32_t dmin, int32_t dmax, int32_t mag, int32_t level,
                 int32_t price) {
    // Shop records are 20 entries apart, so row 40 starts at 1544, right after the switch at 1543.
    // Offsets 5 to 8 hold accuracy, percent, sub-class and item class; level is at 11 and price at
    // 13.
    set_rules(744 + 20 * row, {0, 0, dmin, dmax, mag, 6, 9, 7, 6, 0, 0, level, 0, price});
  };
  shop(40, 1, 40, 0, 0, -5);   // damage max 40 accepted; level 0 gives tier 1
  shop(41, 1, 41, 5, 9, 10);   // damage max 41 refused
  shop(42, 3, 4, 5, 9, 10);    // level 9 gives tier 3
  shop(43, 3, 4, 5, 4, 10);    // level 4 gives tier 2
  shop(44, 3, 4, 5, 30, 10);   // far above: tier 3
  shop(45, 3, 4, 5, -7, 10);   // below: tier 1
  const ItemType before41 = data_item_types[41];
  set_rules(1543, {1});

  const ItemType& a = data_item_types[40];
  EXPECT_EQ(a.damage_min, 1);
  EXPECT_EQ(a.damage_max, 40);
  // A zero magazine is raised to 1 here, whereas in the rows below 40 it refuses the whole record.
  EXPECT_EQ(a.magazine, 1);  // at least one round
  EXPECT_EQ(a.accuracy, 6);
  EXPECT_EQ(a.percent, 9);
  // Shop rows keep two bits, not three: 7 & 3 = 3, and the item class 6 & 3 = 2.
  EXPECT_EQ(a.sub_class, 7 & 3);
  EXPECT_EQ(a.item_class, 6 & 3);
  // The negative price -5 is raised to 0.
  EXPECT_EQ(a.price, 0);
  EXPECT_EQ(a.parts_cost, 0);
  EXPECT_EQ(a.tier, 1);
  EXPECT_EQ(data_item_types[41].damage_max, before41.damage_max);
  // A refused record changes nothing, not even the tier, which level 9 would otherwise set to 3.
  EXPECT_EQ(data_item_types[41].tier, before41.tier);
  EXPECT_EQ(data_item_types[42].tier, 3);
  EXPECT_EQ(data_item_types[42].price, 10);
  EXPECT_EQ(data_item_types[43].tier, 2);
  EXPECT_EQ(data_item_types[44].tier, 3);
  EXPECT_EQ(data_item_types[45].tier, 1);
}

TEST(Tables, UnitVariants) {
  struct Case {
    int32_t kind, slot, seed, danger, variant;
  };
  // Kind 5 with the same slot and seed gives 0 at danger 5 and 2 at danger 6. Variant -1 is a
  // result of its own, distinct from the base model 0. For kind 24, slot + seed + kind = 29 gives
  // variant 6, while 30 falls back to 0. Kinds 33 and -1 also give 0.
  const Case cases[] = {
      {5, 1, 0, 6, 2},   {7, 1, 0, 6, 4},  {10, 1, 0, 6, 2}, {11, 1, 0, 6, -1}, {16, 1, 0, 6, 6},
      {23, 1, 0, 6, -1}, {24, 1, 0, 6, 6}, {4, 1, 0, 9, 0},  {0, 1, 0, 9, 0},   {5, 1, 0, 5, 0},
      {5, 3, 2, 9, 0},   // 3 + 2 + 5 = 10: this one keeps the base model
      {24, 0, 5, 9, 6},  {24, 0, 6, 9, 0},  // 0 + 6 + 24 = 30
      {33, 0, 0, 9, 0},  {-1, 0, 0, 9, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(data_unit_variant_of(c.kind, c.slot, c.seed, c.danger), c.variant)
        << c.kind << " " << c.slot << " " << c.seed << " " << c.danger;
}

// The unit kind table, the item table with the server's overrides, and the model variants of
// the machine kinds that change shape in dangerous places.
#include "data/tables.h"

#include "data/datafile.h"
#include "data/rules.h"

#include <cstdint>
#include <cstring>

#include "app/game_state.h"
#include "battle/unit.h"
#include "world/world.h"

const char16_t data_no_text[1] = {0};

// Names and descriptions are positions in the language block (data_text); a row without one
// points at the empty text.
const UnitType data_unit_types[UNIT_KIND_COUNT] = {
    // name, hit points, accuracy, mobility, damage min, damage max, third weapon value,
    // percent, class, second text
    {data_text + 0, 7, 68, 14, 3, 5, 4, 15, 1, data_text + 10},  // kind 0
    {data_text + 16, 6, 70, 12, 3, 5, 3, 10, 0, data_text + 24},  // kind 1
    {data_text + 32, 5, 74, 12, 4, 6, 3, 25, 2, data_text + 40},  // kind 2
    {data_text + 55, 6, 66, 13, 2, 4, 4, 10, 0, data_text + 61},  // kind 3
    {data_text + 69, 4, 80, 17, 2, 3, 99, 5, 3, data_no_text},  // kind 4
    {data_text + 76, 4, 60, 12, 2, 3, 4, 5, 0, data_no_text},  // kind 5
    {data_text + 84, 3, 64, 12, 3, 4, 2, 15, 2, data_no_text},  // kind 6
    {data_text + 96, 10, 58, 9, 3, 5, 3, 10, 1, data_no_text},  // kind 7
    {data_text + 103, 6, 0, 13, 0, 0, 0, 0, 0, data_text + 115},  // kind 8
    {data_text + 117, 34, 70, 8, 0, 0, 0, 0, 0, data_no_text},  // kind 9
    {data_text + 127, 6, 82, 15, 0, 0, 0, 0, 0, data_no_text},  // kind 10
    {data_text + 132, 7, 60, 10, 0, 0, 0, 0, 0, data_no_text},  // kind 11
    {data_text + 140, 6, 58, 9, 0, 0, 0, 0, 0, data_no_text},  // kind 12
    {data_text + 151, 3, 0, 16, 0, 0, 0, 0, 0, data_no_text},  // kind 13
    {data_text + 157, 5, 62, 12, 0, 0, 0, 0, 0, data_no_text},  // kind 14
    {data_text + 162, 5, 68, 7, 0, 0, 0, 0, 0, data_no_text},  // kind 15
    {data_text + 166, 15, 62, 9, 0, 0, 0, 0, 0, data_no_text},  // kind 16
    {data_text + 172, 34, 0, 0, 0, 0, 0, 0, 0, data_text + 115},  // kind 17
    {data_text + 182, 7, 68, 13, 0, 0, 0, 0, 0, data_text + 192},  // kind 18
    {data_text + 203, 6, 68, 13, 0, 0, 0, 0, 0, data_text + 212},  // kind 19
    {data_text + 217, 7, 66, 12, 0, 0, 0, 0, 0, data_text + 225},  // kind 20
    {data_text + 212, 5, 70, 18, 0, 0, 0, 0, 0, data_text + 115},  // kind 21
    {data_text + 225, 8, 70, 0, 0, 0, 0, 0, 0, data_text + 115},  // kind 22
    {data_text + 232, 7, 74, 14, 0, 0, 0, 0, 0, data_no_text},  // kind 23
    {data_text + 240, 20, 62, 8, 0, 0, 0, 0, 0, data_no_text},  // kind 24
    {data_text + 246, 6, 69, 13, 3, 5, 4, 10, 0, data_text + 255},  // kind 25
    {data_text + 261, 16, 60, 7, 0, 0, 0, 0, 0, data_no_text},  // kind 26
    {data_text + 266, 13, 70, 10, 0, 0, 0, 0, 0, data_no_text},  // kind 27
    {data_text + 276, 6, 76, 11, 0, 0, 0, 0, 0, data_no_text},  // kind 28
    {data_text + 282, 9, 60, 8, 0, 0, 0, 0, 0, data_no_text},  // kind 29
    {data_text + 290, 30, 60, 6, 0, 0, 0, 0, 0, data_no_text},  // kind 30
    {data_text + 304, 12, 66, 0, 0, 0, 0, 0, 0, data_no_text},  // kind 31
    {data_text + 320, 14, 0, 0, 0, 0, 0, 0, 0, data_no_text},  // kind 32
};

ItemType data_item_types[ITEM_TYPE_COUNT] = {
    // name, damage min, damage max, magazine, accuracy, percent, class, sub-class, price,
    // parts cost, tier, r, g, b
    {data_text + 1070, 3, 5, 4, 0, 15, 1, 0, 0, 0, 0, 0.42f, 0.16f, 0.10f},  // row 0
    {data_text + 1087, 3, 5, 3, 0, 10, 0, 0, 0, 0, 0, 0.16f, 0.26f, 0.18f},  // row 1
    {data_text + 1103, 4, 6, 3, 0, 25, 2, 0, 0, 0, 0, 0.12f, 0.20f, 0.36f},  // row 2
    {data_text + 1120, 2, 4, 4, 0, 10, 0, 0, 0, 0, 0, 0.50f, 0.50f, 0.50f},  // row 3
    {data_text + 1138, 4, 6, 5, 5, 10, 0, 0, 70, 0, 1, 0.45f, 0.40f, 0.10f},  // row 4
    {data_text + 1154, 5, 7, 2, 0, 15, 1, 0, 90, 1, 1, 0.50f, 0.08f, 0.06f},  // row 5
    {data_text + 1173, 6, 8, 2, 5, 25, 2, 1, 140, 3, 2, 0.15f, 0.45f, 0.60f},  // row 6
    {data_text + 1192, 2, 3, 4, 0, 10, 0, 3, 0, 0, 0, 0.60f, 0.12f, 0.08f},  // row 7
    {data_text + 1212, 4, 6, 3, 0, 20, 2, 1, 0, 0, 0, 0.60f, 0.15f, 0.55f},  // row 8
    {data_text + 1228, 6, 10, 2, 0, 15, 1, 2, 0, 0, 0, 0.70f, 0.30f, 0.05f},  // row 9
    {data_text + 1247, 4, 6, 99, 15, 30, 3, 2, 0, 0, 0, 0.90f, 0.20f, 0.10f},  // row 10
    {data_text + 1261, 8, 10, 4, 15, 25, 0, 2, 0, 0, 0, 0.30f, 0.90f, 0.80f},  // row 11
    {data_no_text, 2, 3, 99, 0, 5, 3, 0, 0, 0, 0, 1.00f, 0.20f, 0.10f},  // row 12
    {data_no_text, 2, 3, 4, 0, 5, 0, 0, 0, 0, 0, 0.22f, 0.20f, 0.22f},  // row 13
    {data_no_text, 3, 4, 2, 0, 15, 2, 0, 0, 0, 0, 0.26f, 0.24f, 0.28f},  // row 14
    {data_no_text, 3, 5, 3, 0, 10, 1, 0, 0, 0, 0, 0.30f, 0.17f, 0.10f},  // row 15
    {data_no_text, 4, 6, 9, 0, 15, 0, 2, 0, 0, 0, 0.20f, 0.90f, 0.80f},  // row 16
    {data_no_text, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.20f, 0.20f, 0.20f},  // row 17
    {data_no_text, 4, 5, 99, 0, 15, 3, 2, 0, 0, 0, 0.90f, 0.10f, 0.30f},  // row 18
    {data_no_text, 3, 4, 4, 0, 10, 0, 0, 0, 0, 0, 0.20f, 0.25f, 0.30f},  // row 19
    {data_no_text, 2, 3, 4, 0, 5, 0, 0, 0, 0, 0, 0.30f, 0.25f, 0.10f},  // row 20
    {data_no_text, 0, 0, 0, 0, 0, 3, 0, 0, 0, 0, 1.00f, 0.20f, 0.10f},  // row 21
    {data_no_text, 2, 3, 4, 0, 5, 0, 3, 0, 0, 0, 0.90f, 0.80f, 0.30f},  // row 22
    {data_no_text, 5, 6, 2, 5, 20, 2, 1, 0, 0, 0, 0.90f, 0.20f, 0.20f},  // row 23
    {data_no_text, 4, 6, 6, 0, 10, 0, 2, 0, 0, 0, 0.50f, 0.38f, 0.08f},  // row 24
    {data_text + 1272, 5, 7, 99, 20, 35, 3, 2, 0, 0, 0, 0.95f, 0.15f, 0.40f},  // row 25
    {data_text + 1285, 3, 5, 4, 10, 10, 0, 3, 0, 0, 0, 0.90f, 0.75f, 0.20f},  // row 26
    {data_text + 1302, 7, 9, 2, 10, 30, 2, 1, 0, 0, 0, 0.90f, 0.15f, 0.12f},  // row 27
    {data_text + 1317, 6, 9, 4, 5, 20, 0, 2, 0, 0, 0, 0.60f, 0.45f, 0.10f},  // row 28
    {data_text + 1332, 3, 4, 4, 0, 10, 0, 0, 0, 0, 0, 0.50f, 0.25f, 0.06f},  // row 29
    {data_text + 1348, 3, 4, 5, 5, 10, 0, 0, 0, 0, 0, 0.10f, 0.35f, 0.30f},  // row 30
    {data_text + 1371, 2, 6, 4, 0, 10, 1, 0, 0, 0, 0, 0.50f, 0.40f, 0.08f},  // row 31
    {data_no_text, 2, 3, 4, 5, 5, 0, 3, 0, 0, 0, 0.20f, 0.70f, 1.00f},  // row 32
    {data_no_text, 3, 4, 9, 5, 5, 0, 0, 0, 0, 0, 0.50f, 0.40f, 0.10f},  // row 33
    {data_no_text, 4, 6, 3, 5, 25, 0, 1, 0, 0, 0, 0.50f, 0.20f, 0.90f},  // row 34
    {data_no_text, 5, 7, 6, 0, 15, 0, 2, 0, 0, 0, 0.90f, 0.30f, 0.10f},  // row 35
    {data_text + 1389, 3, 5, 4, 0, 10, 0, 0, 0, 0, 0, 0.90f, 0.60f, 0.10f},  // row 36
    {data_text + 1399, 5, 7, 3, 5, 20, 0, 3, 0, 0, 0, 0.40f, 0.80f, 1.00f},  // row 37
    {data_text + 1415, 2, 3, 2, 10, 0, 0, 4, 0, 0, 0, 0.45f, 0.95f, 0.85f},  // row 38
    {data_text + 1434, 10, 13, 3, 10, 15, 0, 0, 0, 0, 0, 0.72f, 0.32f, 1.00f},  // row 39
    {data_text + 1451, 2, 4, 6, 5, 10, 0, 0, 40, 0, 1, 0.55f, 0.50f, 0.42f},  // row 40
    {data_text + 1470, 3, 6, 3, 5, 20, 0, 0, 90, 0, 1, 0.62f, 0.45f, 0.20f},  // row 41
    {data_text + 1488, 3, 5, 5, -5, 10, 0, 0, 80, 0, 1, 0.85f, 0.70f, 0.10f},  // row 42
    {data_text + 1499, 3, 6, 6, 5, 10, 0, 0, 100, 0, 1, 0.20f, 0.22f, 0.30f},  // row 43
    {data_text + 1515, 4, 6, 4, 10, 15, 0, 0, 0, 0, 2, 0.42f, 0.30f, 0.16f},  // row 44
    {data_text + 1532, 5, 7, 4, 4, 20, 2, 0, 0, 0, 2, 0.35f, 0.42f, 0.30f},  // row 45
    {data_text + 1552, 9, 12, 2, 0, 30, 2, 1, 0, 0, 3, 0.40f, 0.34f, 0.22f},  // row 46
    {data_text + 1576, 7, 10, 3, -5, 15, 0, 0, 0, 0, 2, 0.30f, 0.36f, 0.22f},  // row 47
    {data_text + 1592, 4, 7, 2, -5, 20, 1, 0, 70, 0, 1, 0.45f, 0.25f, 0.12f},  // row 48
    {data_text + 1605, 4, 6, 6, 0, 10, 1, 0, 0, 0, 2, 0.25f, 0.45f, 0.50f},  // row 49
    {data_text + 1620, 5, 7, 3, 10, 0, 1, 2, 0, 0, 2, 0.85f, 0.35f, 0.08f},  // row 50
    {data_text + 1636, 3, 6, 99, 10, 25, 3, 0, 50, 0, 1, 0.55f, 0.55f, 0.58f},  // row 51
    {data_text + 1650, 2, 3, 3, 5, 5, 0, 3, 0, 0, 1, 0.30f, 0.75f, 1.00f},  // row 52
    {data_text + 1664, 6, 8, 3, 10, 15, 2, 0, 0, 0, 2, 1.00f, 0.25f, 0.20f},  // row 53
};

// The rows as built in, taken before anything runs that could override them (the table above is
// constant-initialised, this copy is made while the program starts).
struct ItemRows {
  ItemType row[ITEM_TYPE_COUNT];
};
static const ItemRows s_item_types_built_in = [] {
  ItemRows r;
  std::memcpy(r.row, data_item_types, sizeof r.row);
  return r;
}();

void data_item_types_restore() { std::memcpy(data_item_types, s_item_types_built_in.row, sizeof data_item_types); }

const int8_t data_unit_variant_byte[UNIT_KIND_COUNT] = {
    0, 0, 0, 0, 0, 2, 0, 4, 0, 0, 2, -1, 0, 0, 0, 0, 6,
    0, 0, 0, 0, 0, 0, -1, 6, 0, 0, 0, 0, 0, 0, 0, 0,
};

static int32_t clamp_i32(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

void data_apply_item_overrides() {
  // Rows 0..39: six values per row from entry 1940, when the server switched them on. A record
  // with a negative or inverted damage range, a maximum above 40 or no magazine leaves the row.
  if (data_rules[1939] == 1) {
    for (int32_t row = 0; row < 40; row++) {
      const int32_t* r = &data_rules[1940 + 6 * row];
      if (!(r[0] >= 0 && r[0] <= r[1] && r[1] <= 40 && r[2] >= 1)) continue;
      ItemType& it = data_item_types[row];
      it.damage_min = r[0];
      it.damage_max = r[1];
      it.magazine = r[2];
      it.accuracy = r[3];
      it.percent = r[4];
      it.sub_class = r[5] & 7;
    }
  }
  // The shop rows 40..53: twenty values per row from entry 744 + 20 * row.
  if (data_shop_rows_on()) {
    for (int32_t row = 40; row < ITEM_TYPE_COUNT; row++) {
      const int32_t* c = &data_rules[744 + 20 * row];
      if (!(c[2] >= 0 && c[2] <= c[3] && c[3] <= 40)) continue;
      ItemType& it = data_item_types[row];
      it.damage_min = c[2];
      it.damage_max = c[3];
      it.magazine = c[4] > 1 ? c[4] : 1;
      it.accuracy = c[5];
      it.percent = c[6];
      it.sub_class = c[7] & 3;
      it.item_class = c[8] & 3;
      it.price = c[13] > 0 ? c[13] : 0;
      it.parts_cost = 0;
      // The server's level 0..9 groups into the shop's three tiers.
      it.tier = c[11] > 9 ? 3 : clamp_i32((c[11] + 2) / 3, 1, 3);  // any level above 9 is tier 3, with no overflow
    }
  }
}

int32_t data_unit_variant_of(int32_t kind, int32_t slot, int32_t look_seed, int32_t danger_level) {
  if (kind < 0 || kind >= UNIT_KIND_COUNT) return 0;
  int32_t v = data_unit_variant_byte[kind];
  if (v == 0 || danger_level <= 5) return 0;
  // One unit in ten keeps the base model, so that a squad of the same kind is not uniform.
  if ((int64_t(slot) + look_seed + kind) % 10 == 0) return 0;
  return v;
}

int32_t data_unit_variant(const Unit* unit) {
  // Compared as addresses: a roster record lies outside the battle slots.
  uintptr_t at = (uintptr_t)unit, first = (uintptr_t)battle_units;
  int32_t slot = 0;
  if (game_state != FAC && at >= first && at < first + sizeof battle_units) slot = (int32_t)((at - first) / sizeof(Unit));
  return data_unit_variant_of(unit->kind, slot, unit->name_index, world_scene_danger_level());
}

// The game tables: the 33 unit kinds (constant), the 54 item rows (built-in values that the
// server may override through the rules table), and the model variant of some unit kinds.
#pragma once
#include <cstddef>
#include <cstdint>

enum { UNIT_KIND_COUNT = 33, ITEM_TYPE_COUNT = 54 };

// One unit kind. The name and the second text (a description; an empty text for none) point
// into the language block, so they follow the language. Of the weapon values only the percent
// is read by the game; hit points of kinds 28..32 and the accuracy of kind 28 come from the
// rules table (the unit-kind accessors of the battle read them there).
struct UnitType {
  const char16_t* name;
  int32_t hp;
  int32_t accuracy;
  int32_t mobility;
  int32_t damage_min;
  int32_t damage_max;
  int32_t weapon_value3;  // third weapon value
  int32_t percent;
  int32_t weapon_class;
  const char16_t* text;
};
static_assert(sizeof(UnitType) == 48, "UnitType is a 48-byte row");
static_assert(offsetof(UnitType, hp) == 8 && offsetof(UnitType, text) == 40, "UnitType layout");

// One item row. magazine is the rounds between reloads (99: unlimited); item_class 0..3
// (3: melee); sub_class 0..7; tier 0..3; the colour in linear floats.
struct ItemType {
  const char16_t* name;
  int32_t damage_min;
  int32_t damage_max;
  int32_t magazine;
  int32_t accuracy;
  int32_t percent;
  int32_t item_class;
  int32_t sub_class;
  int32_t price;
  int32_t parts_cost;
  int32_t tier;
  float r, g, b;
};
static_assert(sizeof(ItemType) == 64, "ItemType is a 64-byte row");
static_assert(offsetof(ItemType, damage_min) == 8 && offsetof(ItemType, tier) == 44 &&
                  offsetof(ItemType, r) == 48 && offsetof(ItemType, b) == 56,
              "ItemType layout");

extern const UnitType data_unit_types[UNIT_KIND_COUNT];
// The item rows in force: built-in values with the server's records applied over them.
extern ItemType data_item_types[ITEM_TYPE_COUNT];
// The empty text that the rows without a name or a description point to.
extern const char16_t data_no_text[1];

// Rewrites the item rows from the rules table where the server switched that on; called after
// the static data file is installed, after every rules update and at start.
void data_apply_item_overrides();
// Puts every item row back to its built-in values (the overrides are applied again after).
void data_item_types_restore();

// The model variant byte of each unit kind: a positive count of legs, -1 tracks, 0 the base model.
extern const int8_t data_unit_variant_byte[UNIT_KIND_COUNT];
// The model variant of a unit of the kind in battle slot slot (0 for a record outside the
// battle slots or in the factory) with look seed look_seed, in a scene of that danger level:
// the kind's variant byte above danger 5, except for one unit in ten (slot + seed + kind a
// multiple of 10), which keeps the base model; otherwise 0.
int32_t data_unit_variant_of(int32_t kind, int32_t slot, int32_t look_seed, int32_t danger_level);

struct Unit;
// The model variant of the unit in the current scene: its battle slot (0 for a roster record or
// in the factory), its name slot as the look seed, and the scene's danger level.
int32_t data_unit_variant(const Unit* unit);

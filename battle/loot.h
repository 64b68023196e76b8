// Loot pickup and item use: a squad person that ends a walk step on a drop picks it up; the
// battle's finish credits what was gathered. Also which unit kind may carry which item in which
// slot (the squad screens ask the same).
#pragma once
#include <cstdint>

enum { BATTLE_FOUND_MAX = 10 };

extern int32_t battle_money;       // money picked up in this battle
extern int32_t battle_parts;       // parts (the bonus resource) picked up in this battle
extern int32_t battle_loot_taken;  // item drops picked up in this battle
// The first ten item ids picked up (default weapons are not listed); the world report sends it.
extern int32_t battle_found_items[BATTLE_FOUND_MAX];
extern int32_t battle_found_count;

// Clears the counters above (battle start).
void battle_loot_reset();
// Called after every walk step: a squad person takes every drop on its cell, the later first.
void battle_pickup_at_unit(int32_t slot);
// Takes loot record index for the unit in slot: the second item or the stash, money or parts.
void battle_loot_take(int32_t index, int32_t slot);
// 1 when a unit of the kind may carry the item in its main slot (second_slot 0) or second slot.
int32_t unit_item_usable(int32_t kind, int32_t second_slot, int32_t item);

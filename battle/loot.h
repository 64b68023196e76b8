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
// Takes loot record index for the unit in slot: the second item or the stash, money or parts. A
// found item bound for a full stash is not lost: it stays where it lies and the player is told
// that the stash is full (language text LOOT_STASH_FULL_TEXT over the drop).
void battle_loot_take(int32_t index, int32_t slot);
enum { LOOT_STASH_FULL_TEXT = 6400 };
// 1 when the unit in slot could take loot record index now (0 for an item whose only place would
// be the full stash); the squad's auto-play walks only to drops it can take.
int32_t battle_loot_takeable(int32_t index, int32_t slot);
// 1 when a unit of the kind may carry the item in its main slot (second_slot 0) or second slot.
int32_t unit_item_usable(int32_t kind, int32_t second_slot, int32_t item);

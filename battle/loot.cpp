// Loot pickup and item use.
#include "battle/loot.h"

#include "app/app_main.h"
#include "app/settings.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/tables.h"
#include "scene/fx.h"
#include "sound/sound.h"
#include "squad/squad.h"

// Keeps the totals of what the squad gathers in a battle and moves drops out of battle_loot.
// battle_pickup_at_unit finds the drops on a unit's cell and hands each index to battle_loot_take,
// which asks battle_loot_takeable whether there is a place for it, pays it out and removes the
// record. unit_item_usable is the rule for who may carry what, and it also decides whether a found
// item can go straight into the free second slot. The totals add up until battle_loot_reset clears
// them.
int32_t battle_money = 0;
int32_t battle_parts = 0;
int32_t battle_loot_taken = 0;
int32_t battle_found_items[BATTLE_FOUND_MAX];
int32_t battle_found_count = 0;

void battle_loot_reset() {
  battle_money = battle_parts = battle_loot_taken = battle_found_count = 0;
  for (int32_t i = 0; i < BATTLE_FOUND_MAX; i++) battle_found_items[i] = 0;
}

int32_t unit_item_usable(int32_t kind, int32_t second_slot, int32_t item) {
  if (item < 0 || item >= ITEM_TYPE_COUNT) return 0;
  // Items 40 to 53 carry their own permission mask in stat 14, with one bit per unit class and bit
  // 8 for the second slot. A mask of 257 has bits 0 and 8 set, so class 0 may hold the item in the
  // main slot and the second slot accepts it for every kind. A class index outside 0 to 30 is
  // refused before the shift.
  if (item >= 40 && item <= 53) {
    int32_t mask = item_equip_stat(item, 14);
    int32_t bit = second_slot ? 8 : unit_kind_class_index(kind);
    return bit >= 0 && bit < 31 && ((mask >> bit) & 1);
  }
  int32_t c = data_item_types[item].item_class;
  if (second_slot) return c == 1 || c == 3 || item == 30;
  if (c == 3) return 0;
  switch (kind) {
    case 0: return c == 1 || item == 4 || item == 28 || item == 30 || item == 39;
    case 1: return c == 0;
    case 2: return c == 2;
    case 3: return item == 3 || item == 4 || item == 7 || item == 26 || item == 29 || item == 30 || item == 38;
    case 18: return c == 0 || c == 1;
    case 19: return item == 3 || item == 7 || item == 11 || item == 26 || item == 29 || item == 30 || item == 38;
    case 20: return c == 1 || item == 3 || item == 7 || item == 29 || item == 30;
    case 25: return c == 0 || item == 3 || item == 7 || item == 26 || item == 29 || item == 30 || item == 38;
    default: return 1;
  }
}

// A found item goes into the unit's free second slot when it can use it there, else to the stash.
static int32_t item_to_hand(const Unit* u, int32_t item) {
  return u->item2 < 0 && unit_kind_is_soldier(u->kind) && unit_item_usable(u->kind, 1, item);
}

// The stash would refuse the item for want of room (items it never keeps go as before).
static int32_t stash_full_for(int32_t item) {
  return item_is_stockable(item) && squad_stash_len >= squad_stash_capacity();
}

int32_t battle_loot_takeable(int32_t index, int32_t slot) {
  if (index < 0 || index >= math_imin(battle_loot_count, BATTLE_LOOT_MAX)) return 0;
  if (slot < 0 || slot >= BATTLE_UNIT_SLOTS) return 0;
  const LootDrop* d = &battle_loot[index];
  if (d->kind != LOOT_ITEM) return 1;
  return item_to_hand(&battle_units[slot], d->value) || !stash_full_for(d->value);
}

void battle_loot_take(int32_t index, int32_t slot) {
  int32_t count = math_imin(battle_loot_count, BATTLE_LOOT_MAX);
  if (index < 0 || index >= count) return;
  if (slot < 0 || slot >= BATTLE_UNIT_SLOTS) return;
  Unit* u = &battle_units[slot];
  LootDrop d = battle_loot[index];
  if (!battle_loot_takeable(index, slot)) {
    // Taking it would lose it: it stays on its cell for later, and the player hears why.
    fx_text_add(bmap_ground_point((float)d.cell_x + 0.5f, (float)d.cell_y + 0.5f, 1.9f), data_text + LOOT_STASH_FULL_TEXT,
                1.0f, 0.45f, 0.3f);
    snd_tone(300.0f, 200.0f, 0.12f, 0.15f, 2);
    return;
  }
  char16_t text[64];
  char16_t* end = text + 64;
  char16_t* p = wstr_copy(text, u"+ ");
  if (d.kind == LOOT_ITEM) {
    if (d.value >= 0 && d.value < ITEM_TYPE_COUNT) p = wstr_copy_bounded(p, end, data_item_types[d.value].name);
    battle_loot_taken++;
    // The item is counted above even when this list is full or the item is a default weapon, so
    // battle_loot_taken can be larger than battle_found_count.
    if (battle_found_count < BATTLE_FOUND_MAX && !unit_item_is_default_weapon(d.value))
      battle_found_items[battle_found_count++] = d.value;
    if (item_to_hand(u, d.value)) {
      u->item2 = d.value;
      u->item2_ammo = data_item_types[d.value].magazine;
    } else {
      squad_stash_add(d.value);
    }
  } else if (d.kind == LOOT_MONEY) {
    p = fmt_int_bounded(p, end, d.value);
    p = wstr_copy_bounded(p, end, data_text + 12959);
    battle_money = squad_add_capped(battle_money, d.value, SQUAD_AMOUNT_MAX);
  } else {
    p = wstr_copy_bounded(p, end, data_text + 12967);
    if (d.value > 1) {
      p = wstr_copy_bounded(p, end, u" x");
      p = fmt_int_bounded(p, end, d.value);
    }
    // A parts drop with a value of 0 or less still pays one part.
    battle_parts = squad_add_capped(battle_parts, math_imax(1, d.value), SQUAD_AMOUNT_MAX);
  }
  fx_text_add(bmap_ground_point((float)d.cell_x + 0.5f, (float)d.cell_y + 0.5f, 1.9f), text, 1.0f, 0.85f, 0.3f);
  snd_tone(900.0f, 1400.0f, 0.12f, 0.15f, 0);
  // The last record fills the hole, so order is not kept and indexes held by a caller may go
  // stale: taking index 1 of 4 moves record 3 to 1.
  battle_loot[index] = battle_loot[count - 1];
  battle_loot_count = count - 1;
}

void battle_pickup_at_unit(int32_t slot) {
  if (wmode && battle_is_auto) return;
  if (battle_auto_play && cfg_option_b2) return;
  if (slot < 0 || slot >= BATTLE_UNIT_SLOTS) return;
  const Unit* u = &battle_units[slot];
  if (u->side != 0 || !unit_kind_is_soldier(u->kind)) return;
  // Runs downward because battle_loot_take moves the last record into index i. That record was
  // already looked at, so none is missed; going upward would skip it.
  for (int32_t i = math_imin(battle_loot_count, BATTLE_LOOT_MAX) - 1; i >= 0; i--) {
    if (battle_loot[i].cell_x == u->cell_x && battle_loot[i].cell_y == u->cell_y) battle_loot_take(i, slot);
  }
}

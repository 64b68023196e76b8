// Attack resolution: the combat block, the weapon's damage and the per-unit carry of fractional
// damage and healing.
#include "battle/combat.h"

#include "battle/unit.h"
#include "data/rules.h"
#include "data/tables.h"

// Per unit slot and carry slot (0 damage, 1 healing, 2 regeneration, 3 blasts): the fraction
// left over from the last conversion.
static double s_carry[BATTLE_UNIT_SLOTS][4];

int32_t battle_combat_param(int32_t i) { return i >= 0 && i < 64 ? data_rules[1396 + i] : 0; }

int32_t unit_weapon_damage(const Unit* u) {
  if (u->weapon < 0 || u->weapon >= ITEM_TYPE_COUNT) return 0;
  return data_item_types[u->weapon].damage_max + (unit_weapon_upgrade_level(u) == 2 ? 1 : 0);
}

int32_t unit_carry_int(int32_t unit, int32_t slot, double value) {
  if (!(value > 0.0)) value = 0.0;
  if (value > 2147483000.0) value = 2147483000.0;
  if (unit < 0 || unit >= BATTLE_UNIT_SLOTS || slot < 0 || slot > 3) return (int32_t)value;
  double v = value + s_carry[unit][slot];
  int32_t whole = (int32_t)v;
  s_carry[unit][slot] = v - (double)whole;
  return whole;
}

void unit_carry_reset() {
  for (int32_t i = 0; i < BATTLE_UNIT_SLOTS; i++)
    for (int32_t k = 0; k < 4; k++) s_carry[i][k] = 0.0;
}

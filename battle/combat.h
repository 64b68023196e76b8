// Attack resolution and blasts: the hit chance, the damage and the armour of one attack, the
// order that rolls it and pushes it onto the action stack, applying hits and damage, the
// weapon families, blasts and the hit feedback. The action playback applies what these decide.
#pragma once
#include <cstdint>

struct Action;
struct Unit;

// ---- weapons ----
// Combat block entry i (rules entry 1396 + i): 0 the switch, 17 the melee reaction, ...
int32_t battle_combat_param(int32_t i);
// The weapon family of the unit's held item: 1 chain, 2 ricochet, 3 charged, 0 none, -1 no weapon.
int32_t unit_weapon_family(const Unit* u);
// The family counts now (the chain and ricochet families need the combat switch, the charged
// family its own block).
int32_t unit_weapon_family_active(const Unit* u, int32_t family);
// The low three bits of the held item's weapon stat code, or the code when negative (-1 melee,
// -2 no attack).
int32_t item_weapon_class(const Unit* u);
// 1 for a spread weapon (stat code 8 or more), whose fire line also hits the two side cells.
int32_t item_weapon_special(const Unit* u);
// The workshop upgrade level 0..3 of the unit's weapon (side 0 in the world only).
int32_t unit_weapon_upgrade_level(const Unit* u);
// The weapon's maximum damage, + 1 at upgrade level 2.
int32_t unit_weapon_damage(const Unit* u);
// A value scaled by the battle's enemy damage percent for machines that are not soldiers.
int32_t unit_difficulty_scaled(int32_t slot, int32_t value);
// Truncates value (at least 0) and carries the fraction to the next call of the unit's slot
// (0 damage, 1 healing, 2 regeneration, 3 blasts); outside the unit array it only truncates.
int32_t unit_carry_int(int32_t unit, int32_t slot, double value);
// Forgets every carried fraction (battle start).
void unit_carry_reset();

// ---- the attack ----
// Resolves one attack and pushes it (mode 1: an aimed or follow-up shot); the new action, or
// null when the attack may not be made or the stack is full (nothing spent then).
Action* battle_attack_order(int32_t shooter, int32_t target, int32_t reaction, int32_t mode);
// A hit on the target: reveal, hit feedback, then the damage.
void battle_hit_unit(int32_t target, int32_t damage, int32_t critical, int32_t attacker);
// Damage to a living unit after armour and skills; the death and its bookkeeping.
void battle_apply_damage(int32_t target, int32_t damage, int32_t critical, int32_t attacker);
// The weapon's server-side effect on the target of a hit (blinding, burning over time).
void battle_weapon_effect(int32_t shooter, int32_t target);
// A chain hit effect kind 1..3 on the unit (lost turn, suppression, confusion).
void battle_chain_effect(int32_t unit, int32_t kind);

// ---- blasts and feedback ----
// The blast power and the source code (16 grenade, 17 ability) while a throw detonates; 0 and -1
// otherwise.
extern int32_t battle_blast_power;
extern int32_t battle_blast_source_code;
// A blast at the cell from the source unit (-2 a machine's own explosion).
void battle_blast(int32_t x, int32_t y, int32_t source);
// The kind-29 machine's heavy shell landing at the cell.
void battle_shell_blast(int32_t x, int32_t y, int32_t source);
// The hit record, the flinch and, for a critical shot, the slow replay (at_hit 0 at the shot's
// start, 1 when the hit lands).
void battle_hit_feedback(int32_t attacker, int32_t target, int32_t critical, int32_t at_hit);
// The near-miss sound of a shot (loud for heavy weapons).
void battle_miss_sound(int32_t loud);

// Attack resolution and blasts: the hit chance, the damage and the armour of one attack, the
// order that rolls it and pushes it onto the action stack, applying hits and damage with the
// kill and its bookkeeping, the weapon families and the marks their hits leave, blasts, the hit
// feedback and death effects. The action playback applies what these decide; the head-up display
// and the machines' turn call the same chance and damage functions to preview without rolling.
#pragma once
#include <cstdint>

struct Action;
struct Unit;

// ---- per-slot marks of the combat rules (reset when a battle begins) ----
extern uint8_t unit_suppressed[40];     // 1 while suppressed (combat entry 22 off its hit chances)
extern uint8_t unit_blind_penalty[40];  // hit penalty of a blinding hit, subtracted from its chances
extern uint8_t unit_dot_mark[40];       // damage over time: high nibble turns left, low nibble damage per turn
extern uint8_t unit_shot_counter[40];   // shots toward the overheating of its weapon
extern uint8_t unit_overheat[40];       // 2 just overheated, 1 may not fire this turn, 0 cool
extern uint8_t unit_lost_turn[40];      // a chain hit took its next turn
extern uint8_t unit_confused[40];       // a chain hit confused the machine: it attacks an ally next turn
extern uint8_t unit_last_stand_used[40];  // skill 10 saved it once in this battle
extern uint8_t unit_kill_ap_turn[40];   // the side turn in which skill 11 last gave it a point (+1)
// The cell of each unit when its side's turn began (255 beyond the unit count); the side turns write it.
extern uint8_t unit_turn_start_x[40], unit_turn_start_y[40];
// The battle's kill tally by machine kind (turned into goal progress by the world's finish) and
// the losses of the squad.
extern int32_t battle_kill_tally[40];
extern int32_t battle_losses;
// The battle's enemy damage percent (set at set-up from the world battle's query modifiers).
extern int32_t battle_enemy_damage_percent;
// Set around the forced attack of a confused machine on its ally.
extern int32_t ai_confused_attack_flag;
// Clears every mark above (battle start).
void battle_combat_reset();

// ---- weapons ----
// Combat block entry i (rules entry 1396 + i): 0 the switch, 17 the melee reaction, ...
int32_t battle_combat_param(int32_t i);
// The weapon stat code of an item: low three bits the weapon class, 8 and up a spread weapon,
// -1 melee, -2 no attack.
int32_t unit_weapon_stat_code(int32_t item);
// The weapon family of the unit's held item: 1 chain, 2 ricochet, 3 charged, 0 none, -1 no weapon.
int32_t unit_weapon_family(const Unit* u);
// The unit's weapon is of the family and the family counts now (chain and ricochet need the
// combat switch, the chain family also no stun weapon and no kind-27 shooter; charged its block).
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
// The range in cells of the unit's weapon fired from (x, y), from the class range constant.
int32_t battle_weapon_range(const Unit* u, int32_t x, int32_t y);
// Shots per attack and the damage factor of each shot.
int32_t unit_shots_per_attack(const Unit* u);
double unit_per_shot_factor(const Unit* u);
// Appends " x" and the shot count to a text when the weapon fires two or more; returns the end.
char16_t* unit_shots_suffix(char16_t* dst, const Unit* u);
// The armour piercing of the unit's weapon (server item kind 3), else 0.
int32_t unit_armor_piercing(const Unit* u);
// A value scaled by the battle's enemy damage percent for machines that are not soldiers.
int32_t unit_difficulty_scaled(int32_t slot, int32_t value);
// Truncates value (at least 0) and carries the fraction to the next call of the unit's slot
// (0 damage, 1 healing, 2 regeneration, 3 blasts); outside the unit array it only truncates.
int32_t unit_carry_int(int32_t unit, int32_t slot, double value);
// Forgets every carried fraction (battle start).
void unit_carry_reset();

// ---- chance and damage (no draws: the displays and the machines call them to preview) ----
// 0..100 for the shooter standing at (x, y) against the target; the critical chance into crit
// (may be null). side_shot: a victim beside the target of a spread weapon.
int32_t battle_hit_chance(int32_t shooter, int32_t x, int32_t y, int32_t target, int32_t* crit, int32_t reaction,
                          int32_t mode, int32_t side_shot);
// The cover term subtracted from the hit chance of a shooter at (x, y) against target on (tx, ty).
int32_t battle_cover_modifier(int32_t shooter, int32_t x, int32_t y, int32_t target, int32_t tx, int32_t ty);
// The height term of a shot from (x, y) at (tx, ty).
int32_t bmap_height_bonus(int32_t x, int32_t y, int32_t tx, int32_t ty);
// Damage before armour of one shot with the given base damage.
double battle_attack_damage(int32_t shooter, int32_t target, int32_t base, int32_t critical, int32_t mode,
                            int32_t side_shot);
// Armour the target keeps against the attacker.
int32_t battle_armor_vs(int32_t attacker, int32_t target);
// The first shot of a soldier at an unalerted machine is a sure critical at full damage.
int32_t battle_ambush_ready(int32_t shooter, int32_t target, int32_t reaction);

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
// While a blast applies its damage: the blast point the flinch points away from.
extern int32_t battle_blast_point_on;
extern float battle_blast_point_x, battle_blast_point_z;
// What a damaged object becomes: trees and code 48 a bush (20), 91 nothing, all else rubble (9).
int32_t bmap_damaged_code(int32_t code);
// A blast at the cell from the source unit (-1 none, -2 a machine's own explosion).
void battle_blast(int32_t x, int32_t y, int32_t source);
// The kind-29 machine's heavy shell landing at the cell.
void battle_shell_blast(int32_t x, int32_t y, int32_t source);
// The hit record, the flinch and, for a critical shot, the slow replay (at_hit 0 at the shot's
// start, 1 when the hit lands).
void battle_hit_feedback(int32_t attacker, int32_t target, int32_t critical, int32_t at_hit);
// The unit fired or was hit: its reveal bits are set and the observer (-1: its nearest enemy)
// sees it when it lies in the observer's sight radius.
void unit_reveal(int32_t unit, int32_t observer);
// The machines of a hit machine's side nearby are alarmed toward the attacker.
void battle_hit_alarm(int32_t target, int32_t attacker);
// After damage: a lock-on is broken; a hit vehicle alerts its riders.
void unit_hit_reaction(int32_t unit);
// What a unit's death sets off (a transport takes its riders with it).
void unit_death_effects(int32_t unit);
// The near-miss sound of a shot (loud for heavy weapons).
void battle_miss_sound(int32_t loud);

// The hit record of each slot, read by the unit animation. 16 bytes.
struct UnitHitRecord {
  float time;       // game time of the hit
  float direction;  // from the attacker to the unit (atan2)
  float shake;      // 0.08 vehicles and heavy kinds, 0.32 a spread weapon from next door, else 0.12
  uint8_t variant;  // 0 critical, 1 or 2 an ordinary hit
  uint8_t flag;     // the hit was critical
  uint8_t spare[2];
};
static_assert(sizeof(UnitHitRecord) == 16, "a hit record is 16 bytes");
extern UnitHitRecord battle_hit_records[40];
// The slow replay of a critical hit: its start, shooter, target and weapon, and the camera points.
extern float battle_crit_film_start;
extern int32_t battle_crit_film_shooter, battle_crit_film_target, battle_crit_film_weapon;
// No critical hit's film and none of its shooter, target, weapon or points.
void battle_crit_film_reset();

// The air combat's bots: target choice (also the player's automatic target), steering and
// firing, the manoeuvre planner, missile evasion, and the way through open terrain and caves.
#pragma once
#include <cstdint>

#include "aircombat/flight.h"

void air_bot_plan(int32_t slot);
void air_bot_goto(CombatShip* s, float x, float y, float z);
int32_t air_evade_point(int32_t slot, Vec3 missile);
float air_threat_rate(const CombatShip* s, float d, float e);
int32_t air_projectile_on(int32_t slot, int32_t guidance);
void air_cave_avoid(CombatShip* s);
void air_cave_steer(CombatShip* s, float x, float y, float z);
void air_cave_route(CombatShip* s, float* x, float* y, float* z);
int32_t air_cave_clear_path(Vec3 a, Vec3 b);

// ---- special weapon figures the bots and missiles share ----
float air_special_damage(const CombatShip* s);
float air_special_reload(const CombatShip* s);  // seconds

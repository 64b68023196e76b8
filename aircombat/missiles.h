// The air combat's missiles, rockets and shells: lock-on, the special trigger, the launch, the
// flight of every projectile (straight, homing, committed, lost or decoyed), bursts with direct
// and splash damage, and the countermeasure's decoy flares.
#pragma once
#include <cstdint>

#include "aircombat/flight.h"

enum { AIR_EXPLODED_RING = 16 };
extern int32_t air_shot_seq;
extern int32_t air_bonus_shot_flag;  // the next launch is a bonus rocket
extern float air_missile_alert_time;
extern int32_t air_exploded_ring[AIR_EXPLODED_RING];
extern int32_t air_exploded_cursor;

int32_t air_has_special(const CombatShip* s);
int32_t air_fire(int32_t slot);
void air_projectile_init(AirProjectile* p, int32_t shooter, int32_t target, int32_t kind, int32_t shot_id);
void air_missile_detonate(AirProjectile* p, float size, int32_t fizzle);
float air_missile_damage(const AirProjectile* p, const CombatShip* t);
void air_missile_terminal(AirProjectile* p);
void air_countermeasure(int32_t slot);

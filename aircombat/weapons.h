// The air combat's guns and ship damage: the gun cycle with banked shots, heat and overheating,
// the aim assist, the muzzle flashes, the damage routine with armour and plating, the
// destruction of a ship, the offline end of a match, bursts, and the small kinematic helpers the
// missiles, bots and head-up display share.
#pragma once
#include <cstdint>

#include "aircombat/flight.h"

Vec3 air_ship_forward(const CombatShip* s);
Vec3 air_ship_velocity(const CombatShip* s);
Vec3 air_ship_nose_dir(const CombatShip* s);
// Dead reckoning t seconds ahead at the ship's current turn rate, speed and climb rate.
Vec3 air_predict_pos(const CombatShip* s, float t);
// Combined yaw and pitch error of the nose against the direction d.
float air_aim_error(const CombatShip* s, Vec3 d);
int32_t air_cloud_between(Vec3 a, Vec3 b);
// Bends aim toward the lead point of the best hostile ship inside the cone; a unit vector.
Vec3 air_aim_assist(int32_t shooter, Vec3 origin, Vec3 aim, float speed, float inherited, float range, float cone);
float air_gun_assist_cone();
AirBullet* air_bullet_alloc();
Vec3 air_muzzle_pos(const CombatShip* s, float side, float f);
void air_gun_flash(CombatShip* s, int32_t slot, float side, Vec3 aim);
void air_check_match_end();
// The encounter's damage percentage for a ship other than the own one; 100 when unset.
float air_encounter_other_percent();

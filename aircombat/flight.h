// Ship flight and the ship update: the per-type performance figures, the own ship's controls, the
// flight model of a ship flown here (throttle, boost, turning, climbing, the flight ceiling, the
// arena wall, ground impacts and cave walls), the falling wreck, the dead reckoning of remote
// ships and the blending of their reported states, and the gun bullets in flight with their hits.
#pragma once
#include <cstdint>

#include "aircombat/match.h"
#include "aircombat/pools.h"

// Hull proportions of a type, as the airship model draws it: half width, section length, height.
struct AirHull {
  float w, l, h;
};
extern const AirHull air_hulls[7];

// Handling of a type class: climb factor and response time factor.
float air_class_climb_factor(int32_t type_class);
float air_class_response_factor(int32_t type_class);

float air_skill_factor(const CombatShip* s);
float air_top_speed(const CombatShip* s);
float air_turn_rate(const CombatShip* s);
float air_acceleration(const CombatShip* s);
int32_t air_boost_latched();

void air_update_ships(float dt);
void air_fly_ship(int32_t slot, float dt);
void air_read_input(float dt);
void air_boost_toggle();
void air_cave_collide(int32_t slot, float dt);
void air_cave_scrape(int32_t slot, float strength);
void air_cave_reveal();
void air_engine_hum(int32_t channel, float volume, float engine_level, float boost_glow);

// ---- bullets ----
// Game time of the own ship's last hit on another ship (gun, shell or strike beam): the hit
// tone waits 0.09 s between hits and the head-up display's hit marker shows for 0.22 s.
extern float air_last_hit_tone;
void air_update_bullets(float dt);
int32_t air_bullet_hits_ship(Vec3 a, Vec3 b, const CombatShip* s);
float air_bullet_damage(const AirBullet* b);
float air_gun_dps(const CombatShip* s, float d);
void air_hit_sparks(Vec3 p, const AirBullet* b);
float air_segment_point_dist(Vec3 a, Vec3 b, Vec3 p);

// ---- reported states of other clients' ships ----
enum { AIR_STATE_ENTRY_BYTES = 17 };
// The heading of a state entry: u16 in 65536ths of a turn, above half a turn taken as negative.
float air_decode_heading(uint16_t v);
// Applies one 17-byte ship state entry to the ship in the slot (hit points, destruction, and for
// a living remote ship its position, jumping when more than 40 units off, else blended in).
void air_apply_ship_state(int32_t slot, const uint8_t* entry);

// ---- what the guns, missiles, bots and pickups provide ----
void air_bot_think(int32_t slot);
void air_bot_steer(int32_t slot, float dt);
void air_bot_cave_rules(int32_t slot, float dt);
void air_update_pickups(float dt);
void air_update_lock(int32_t slot, float dt);
void air_update_weapons(int32_t slot, float dt);
void air_update_projectiles(int32_t index, float dt);
void air_damage_ship(int32_t slot, float amount, int32_t kind, int32_t attacker);
void air_explosion(Vec3 p, float size, int32_t fizzle);
int32_t air_line_of_sight(Vec3 a, Vec3 b);
void air_ship_destroyed(int32_t slot, int32_t killer);
enum AirDamageKind : int32_t { AIR_DAMAGE_DIRECT = 0, AIR_DAMAGE_BULLET = 1, AIR_DAMAGE_BLAST = 2 };

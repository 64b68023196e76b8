// The air combat's pools of things in flight and effects: gun bullets, gun flashes, blasts,
// missiles and rockets, decoy flares, pickups and the ability blasts. The arena build empties
// them; the frame step ages them; the scene draws them.
#pragma once
#include <cstdint>

#include "core/math.h"

enum {
  AIR_BULLETS = 256,
  AIR_GUN_FLASHES = 96,
  AIR_BLASTS = 48,
  AIR_PROJECTILES = 32,
  AIR_FLARES = 64,
  AIR_TRAIL_POINTS = 16,
  AIR_PICKUPS = 12,
  AIR_ABILITY_BLASTS = 4,
};

// A gun bullet; the slot is free while life <= 0.
struct AirBullet {
  Vec3 pos;
  Vec3 vel;            // units per second
  float life;          // seconds left
  float brightness;    // 1 at spawn; impact puffs only while > 0
  float size;          // 1.1 big ship, 0.95 type class 1, else 0.65
  int32_t shooter;     // ship slot
  int32_t hits_here;   // this client resolves the bullet's hits
  int32_t plain;       // 0 for every fourth bullet of a ship: it bursts where it strikes the ground
  int32_t reserved;    // always 0
  int32_t plain_copy;  // same as plain
};
static_assert(sizeof(AirBullet) == 56, "AirBullet is fourteen 4-byte fields");

// A muzzle flash, used in strict rotation; dead while size is 0.
struct AirGunFlash {
  Vec3 pos;
  Vec3 vel;   // 0.9 x the ship's velocity, slowing
  Vec3 dir;   // aim direction of the shot
  float age;  // seconds since the shot
  float size;
};

// A burst; free while size is 0.
struct AirBlast {
  Vec3 pos;
  float age;
  float size;
  int32_t fizzle;
};

// A missile, rocket or shell.
struct AirProjectile {
  Vec3 pos;
  Vec3 dir;             // unit flight direction
  Vec3 aim_point;       // predicted impact point (committed) or decoy point (decoyed)
  float speed;
  float age;
  float commit_tgo;
  float commit_age;
  float blind_time;
  float trail_timer;
  float closest;
  float last_dist;
  float max_speed;
  float flown;
  int32_t active;
  int32_t kind;         // AirShotKind
  int32_t shooter;
  int32_t target;       // ship slot, -1 for an unguided shell
  int32_t guidance;     // AirGuidance
  int32_t shot_id;
  int32_t online;
  int32_t bot_seen;
  Vec3 trail[AIR_TRAIL_POINTS];  // newest first
  int32_t trail_count;
};

enum AirShotKind : int32_t { AIR_SHOT_ROCKET = 0, AIR_SHOT_HEAVY_MISSILE = 1, AIR_SHOT_UNGUIDED = 2, AIR_SHOT_MISSILE = 3 };
enum AirGuidance : int32_t { AIR_GUIDE_HOMING = 0, AIR_GUIDE_COMMITTED = 1, AIR_GUIDE_LOST = 2, AIR_GUIDE_DECOYED = 3 };

// A decoy flare; free while life <= 0.
struct AirFlare {
  Vec3 pos;
  Vec3 vel;
  float life;
};

// A pickup box of a cave arena: kind 1..4 available, 0 taken (respawns at respawn_time).
struct AirPickup {
  float x, y, z;
  float respawn_time;
  int32_t kind;
};

// The beam of a strike ability, drawn for 0.5 s.
struct AirAbilityBlast {
  Vec3 start;
  Vec3 end;
  float start_time;
};

extern AirBullet air_bullets[AIR_BULLETS];
extern int32_t air_bullet_cursor;
extern AirGunFlash air_gun_flashes[AIR_GUN_FLASHES];
extern int32_t air_gun_flash_cursor;
extern AirBlast air_blasts[AIR_BLASTS];
extern AirProjectile air_projectiles[AIR_PROJECTILES];
extern AirFlare air_flares[AIR_FLARES];
extern AirPickup air_pickups[AIR_PICKUPS];
extern int32_t air_pickup_count;
extern AirAbilityBlast air_blast_records[AIR_ABILITY_BLASTS];
extern int32_t air_blast_counter;

// Empties the projectile, bullet, blast, gun flash and flare pools.
void air_pools_clear();

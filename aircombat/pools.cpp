// The air combat's pools of bullets, flashes, blasts, projectiles, flares and pickups.
#include "aircombat/pools.h"

#include <cstring>

#include "aircombat/missiles.h"

AirBullet air_bullets[AIR_BULLETS];
int32_t air_bullet_cursor = 0;
AirGunFlash air_gun_flashes[AIR_GUN_FLASHES];
int32_t air_gun_flash_cursor = 0;
AirBlast air_blasts[AIR_BLASTS];
AirProjectile air_projectiles[AIR_PROJECTILES];
AirFlare air_flares[AIR_FLARES];
AirPickup air_pickups[AIR_PICKUPS];
int32_t air_pickup_count = 0;
AirAbilityBlast air_blast_records[AIR_ABILITY_BLASTS];
int32_t air_blast_counter = 0;

void air_pools_clear() {
  std::memset(air_projectiles, 0, sizeof air_projectiles);
  std::memset(air_bullets, 0, sizeof air_bullets);
  std::memset(air_blasts, 0, sizeof air_blasts);
  std::memset(air_gun_flashes, 0, sizeof air_gun_flashes);
  std::memset(air_flares, 0, sizeof air_flares);
  air_bullet_cursor = 0;
  air_gun_flash_cursor = 0;
  // A burst remembered from the last match would hide the blast of a new shot with its id.
  std::memset(air_exploded_ring, 0, sizeof air_exploded_ring);
  air_exploded_cursor = 0;
  // The ability blasts of the last match, whose ring the next one fills from its start.
  std::memset(air_blast_records, 0, sizeof air_blast_records);
  air_blast_counter = 0;
}

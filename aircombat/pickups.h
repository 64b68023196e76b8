// The pickups of cave arenas and the four abilities they give: repair, a salvo of bonus rockets,
// a strike beam and a thrust burst.
#pragma once
#include <cstdint>

enum AirAbility : int32_t {
  AIR_ABILITY_NONE = 0,
  AIR_ABILITY_REPAIR = 1,
  AIR_ABILITY_ROCKETS = 2,
  AIR_ABILITY_STRIKE = 3,
  AIR_ABILITY_BURST = 4,
};

// One pickup of 247 sub 6, in the list's order (which is the pickup's index):
// [0] kind (0 taken, 1..4 available), [1..2], [3..4], [5..6] x, y, z in tenths of a unit (u16).
enum { AIR_PICKUP_ENTRY_BYTES = 7 };

extern float air_ref_hp;  // the own ship's hp when the pickups first updated in this match (0 unset)

void air_give_pickup(int32_t slot, int32_t kind);
const char16_t* air_ability_name(int32_t kind);
void air_apply_ability(int32_t user, int32_t kind, int32_t target);
void air_bot_use_ability(int32_t slot);
int32_t air_ability_target_aimed(int32_t slot);
int32_t air_ability_target_cone(int32_t slot);
// 247 sub 6 (the pickup list and a grant) and sub 7 (an ability used); the length is checked here.
void air_on_pickups(const uint8_t* m, int32_t len);
void air_on_ability(const uint8_t* m, int32_t len);

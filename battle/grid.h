// The 26 x 26 battle map: what the update step and the cursor picking read of it.
#pragma once
#include <cstdint>

#include "core/math.h"

enum { BATTLE_GRID = 26, BATTLE_CELLS = 676 };

// 1 where side 0 sees the cell, by cell y * 26 + x.
extern uint8_t battle_seen[BATTLE_CELLS];
// The fog of war as drawn, eased toward battle_seen each frame.
extern float battle_fog[BATTLE_CELLS];

int32_t bmap_in_bounds(int32_t x, int32_t y);
// Nothing blocks the cell and no unit stands on it.
int32_t bmap_cell_free(int32_t x, int32_t y);
// The ground height at a map point (0 outside battles).
float bmap_ground_height(float x, float z);
// The point (x, ground height + h, z).
Vec3 bmap_ground_point(float x, float z, float h);
// The ray parameter where the ray from eye along dir meets the battle ground.
float bmap_pick_ray(Vec3 eye, Vec3 dir);

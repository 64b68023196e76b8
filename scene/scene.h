// The per-frame scene builder of the battle and base scene: what the frame calls of it (the
// scene of the frame, the instanced vegetation of WORLD, the relief mesh, the current target)
// and the map kinds' weather.
#pragma once
#include <cstdint>

#include "core/math.h"

struct Unit;

// Fills the instance stream for the frame and writes its range marks (called once per frame
// by the frame, after the camera).
void scene_build();
// WORLD only: draws the five instanced vegetation lists with the program, in the shadow pass
// (shadow = 1) or in the main pass after the foliage range (shadow = 0), where the leaves take
// leaf_program when it is not 0 (a program with the main pass's uniforms set). The program is in
// use afterwards.
void scene_vegetation_draw(uint32_t program, int32_t shadow, uint32_t leaf_program);
// Draws the battle map's relief mesh in PLAY, WIN and LOSE when the relief is on; called in
// the shadow pass and in the main pass; nothing otherwise.
void draw_relief();
// 1 in PLAY, on the player's turn with an own unit selected, when the unit is a visible enemy
// the selected unit can act on (drawn as the current target).
int32_t scene_is_target(const Unit* unit);
// The weather kind of a battle map kind (any value taken modulo 21); 3 is rain.
int32_t scene_weather_kind(int32_t map_kind);

// 1 where an unalerted enemy sees the cell (26 x 26, row by row), filled each PLAY frame.
extern uint8_t scene_sight_grid[26 * 26];
// How far each battle slot's attack has charged up (0..1), set by the action player, and the
// colour of the charge glow.
extern float fx_charge_level[40];
extern Vec3 fx_charge_colour;
// The weather the frame shows: 3 rain when the ground is wet, else the map kind's own; -1 none.
int32_t scene_weather_now();
// Number of weather boxes of a kind at the wetness (rain grows with it; -1 none gives 0).
int32_t scene_weather_count(int32_t kind, float wetness);
// Draws the weather boxes of a kind over the map, moved by (ox, oy, oz).
void scene_weather_draw(int32_t kind, float wetness, float ox, float oy, float oz);
// The race's blended effects (foam, spray, wakes, haze) and, in its rain weather, the rain.
void scene_race_effects();
// WORLD: moves the instances that cast no shadow to the front of [0, foliage) and the small
// leaves to the back of [foliage, end), and sets the shadow casters' marks between them.
void scene_world_shadow_partition(int32_t foliage, int32_t end);

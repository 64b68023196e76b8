// The per-frame scene builder of the battle and base scene: what the frame calls of it (the
// scene of the frame, the instanced vegetation of WORLD, the relief mesh, the current target)
// and the map kinds' weather.
#pragma once
#include <cstdint>

struct Unit;

// Fills the instance stream for the frame and writes its range marks (called once per frame
// by the frame, after the camera).
void scene_build();
// WORLD only: draws the five instanced vegetation lists with the program, in the shadow pass
// (shadow = 1) or in the main pass after the foliage range (shadow = 0).
void scene_vegetation_draw(uint32_t program, int32_t shadow);
// Draws the battle map's relief mesh in PLAY, WIN and LOSE when the relief is on; called in
// the shadow pass and in the main pass; nothing otherwise.
void draw_relief();
// 1 in PLAY, on the player's turn with an own unit selected, when the unit is a visible enemy
// the selected unit can act on (drawn as the current target).
int32_t scene_is_target(const Unit* unit);
// The weather kind of a battle map kind (any value taken modulo 21); 3 is rain.
int32_t scene_weather_kind(int32_t map_kind);

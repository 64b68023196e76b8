// The per-frame update step: clocks, fog, units, effect pools, the battle's turn machine,
// the FAC sub-modes, music, the world, ambient particles and the camera easing.
#pragma once

// Seconds of game time since start (advances with every update step).
extern float game_time;

// Advances everything that moves with time by dt seconds (at most 0.05 from the main loop,
// 1/30 from the battle's auto-resolve).
void app_update(float dt);

// The scene's small animation helpers that other subsystems read.
#pragma once
#include <cstdint>

// A small per-object oscillation for bobbing: sin(1.7 i + 0.9 game time) x 0.06.
float anim_sway(int32_t i);

// The staging around the airship model in the battle: the drop ropes and the arena's engine
// jets during the landing intro, the extraction craft's parking pose, and the triangle wave the
// base's walking crew follows.
#pragma once
#include <cstdint>

// Sets the craft pose (height, x, z, yaw, pitch, roll, engine: cam_craft_pose) for the
// extraction craft of battle_craft_mode: waiting beyond the near edge (mode 1) or the far one.
void scene_craft_pose();
// After the airship model while the landing intro's flight runs: the arena's engine jets and a
// rope to every squad member on its way down.
void scene_intro_props();
// Period 2, range 0..1: 0 at t = 0, 1 at t = 1, 0 again at t = 2.
float anim_triangle_wave(float t);

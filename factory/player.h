// The factory player in first person: look, walk with collision, jump, head bob and footsteps,
// health and the regenerating armour, damage, the traps of the level each frame and the level
// lights the renderer uses this frame.
#pragma once
#include <cstdint>

#include "factory/factory.h"

enum { FAC_PICKED_LIGHTS_MAX = 14 };

// ---- the player (all reset at the level start) ----
extern float fac_player_pitch;  // radians, within +-1.45
extern float fac_bob_phase;
extern float fac_health;        // 0..100
extern float fac_armour;
extern float fac_armour_capacity;
extern int32_t fac_gear_grade;  // the sent soldier's gear grade, 0 offline
extern float fac_since_hit;     // seconds since the last damage
extern float fac_armour_flash;  // 1 when the armour takes a hit, falls 3 per second
extern float fac_weapon_ready;  // 0..1, the weapon brought up
extern float fac_hit_dir;       // direction of the last damage source (radians, atan2(dx, dz))
extern float fac_hit_dir_time;  // 1.3 s after a hit
extern float fac_hit_marker;    // shown while the player's shot hits
extern int32_t fac_exit_found;  // 1 once the player or a team mate reached the exit room
extern float fac_spawn_x, fac_spawn_z;
extern float fac_revive_guard;  // seconds of protection after a revive
extern float fac_noise_timer;   // until the next ambient factory noise

// The level lights picked for this frame, as the renderer reads them through fac_lights.
extern FacLight fac_picked_lights[FAC_PICKED_LIGHTS_MAX];

// The armour capacity: online the base plus a share per gear grade of the sent soldier; 0 offline.
float fac_member_bonus();
// Every damage to the local player: the armour takes it first, then the health (less the gear
// reduction online); at 0 health the player is down.
void fac_damage_player(float amount, float source_x, float source_z);
// One playing frame of the player: armour, mouse look, aim, walking, bob and footsteps,
// gravity and the timers.
void fac_player_frame(float dt);
// The traps of the level, each frame while playing.
void fac_update_traps(float dt);
// Chooses up to 14 level lights near the player (fewer while light flashes burn) and their
// intensity this frame.
void fac_pick_lights();
// The frame's walk parameters: Shift runs.
void fac_walk_params(float* speed, float* aim_slow, float* bob, float* bob_slow);

// The test seam that aims for the player: while set (DV_TEST_AUTO_AIM=1, read with the factory
// test entry), the view turns to the nearest living machine in sight every frame, and the held
// fire button fires only while one is in sight; the player still walks and fires. 0, as a
// player's game always runs.
extern int32_t fac_test_auto_aim;

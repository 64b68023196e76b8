// The transient effect pools (particles, rising texts, shot beams, light flashes): game code
// spawns into them, the update step ages and compacts them, the scene draws them.
#pragma once
#include <cstdint>

#include "core/math.h"

enum { FX_PARTICLES = 700, FX_TEXTS = 24, FX_TRACERS = 24, FX_LIGHTS = 6, FX_MUZZLE_SLOTS = 41, FX_HIT_SLOTS = 64 };

struct Particle {
  float x, y, z;
  float vx, vy, vz;  // per second
  float life;        // seconds left
  float life_total;
  float size;
  float r, g, b;
  float glow;     // > 0 a spark
  float gravity;  // downward acceleration; < 0 rises (smoke)
};

struct FloatingText {
  float x, y, z;
  float life;
  float r, g, b;
  char16_t text[24];
};

struct Tracer {
  float x0, y0, z0;
  float x1, y1, z1;
  float life;
  float r, g, b;
  float life_total;
  int32_t kind;
};

struct LightFlash {
  float x, y, z;
  float life;
  float life_total;
  float r, g, b;
  float intensity;
  float radius;
};

// The firing record of one shooter slot (the battle's 40, then the factory player).
struct MuzzleFlash {
  float start;    // game_time when the burst began
  float period;   // seconds between shots
  Mat34 muzzle;   // the model matrix at the muzzle, recorded during the unit's draw
  int32_t shots;  // shots in the burst; 0 no burst
  int32_t weapon;    // item id of the firing weapon
  int32_t recorded;  // the muzzle matrix was recorded this frame
};

// The last hit of each unit slot 0..63, for the flinch and the fall.
struct FxHitMemory {
  float direction[FX_HIT_SLOTS];  // radians, the way the hit pushed
  float strength[FX_HIT_SLOTS];
  float time[FX_HIT_SLOTS];       // game_time of the hit; 0 never
};

extern MuzzleFlash fx_muzzle_slots[FX_MUZZLE_SLOTS];
extern FxHitMemory fx_hit_memory;

extern Particle fx_particle_pool[FX_PARTICLES];
extern int32_t fx_particle_count;
extern FloatingText fx_text_pool[FX_TEXTS];
extern int32_t fx_text_count;
extern Tracer fx_tracer_pool[FX_TRACERS];
extern int32_t fx_tracer_count;
extern LightFlash fx_light_pool[FX_LIGHTS];
extern int32_t fx_light_count;

// The red hurt vignette of the post pass (falls 1.5 per second).
extern float fx_vignette;

// Appends one particle (dropped when the pool is full); life is also the life total.
void fx_particle_add(const float* pos, const float* vel, float life, float size, float r, float g, float b,
                     float glow, float gravity);
// count particles at pos with random velocities up to speed (draws from the game generator).
void fx_particles_spawn(const float* pos, int32_t count, float speed, float life, float size, float r, float g,
                        float b, float glow, float gravity);
// Remembers a hit on unit slot 0..63 with the current game time (other slots are ignored).
void fx_hit_note(int32_t slot, float direction, float strength);
// Starts a burst of shots on a shooter slot 0..40 at the current game time.
void fx_muzzle_start(int32_t slot, int32_t weapon_code, int32_t shots, float period);
// Marks the muzzle point of a held item at the end of its barrel, in the item's frame.
void fx_muzzle_offset(int32_t item);
// The shooter slot being drawn by the unit drawer, -1 when none; the muzzle marks of the
// models go to it.
extern int32_t fx_unit_index;
// The last muzzle point (world) of each shooter slot and the game time it was marked.
extern Vec3 fx_muzzle_point[FX_MUZZLE_SLOTS];
extern float fx_muzzle_time[FX_MUZZLE_SLOTS];
// Marks the point (ox, oy, oz) of the current model space as the muzzle of fx_unit_index.
void fx_muzzle_mark(float ox, float oy, float oz);
// Forgets the muzzle flash of a unit slot (a new unit takes the slot).
void fx_muzzle_clear(int32_t slot);

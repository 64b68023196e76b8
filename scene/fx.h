// The transient effect pools (particles, rising texts, shot beams, light flashes): game code
// spawns into them, the update step ages and compacts them, the scene draws them.
#pragma once
#include <cstdint>

enum { FX_PARTICLES = 700, FX_TEXTS = 24, FX_TRACERS = 24, FX_LIGHTS = 6 };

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
// A transient point light at pos (three floats): the next free slot of the six.
void fx_light_add(const float* pos, float life, float r, float g, float b, float intensity, float radius);
// Forgets the muzzle flash of a unit slot (a new unit takes the slot).
void fx_muzzle_clear(int32_t slot);

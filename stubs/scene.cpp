// Stand-ins for the scene until it is built: the effect pools exist and particles are
// appended, nothing is drawn, and the scene builder leaves the instance stream as it is.
#include "render/model_kit.h"
#include "scene/anim.h"
#include "scene/fx.h"
#include "scene/scene.h"
#include "scene/soldier.h"
#include "app/update.h"

Particle fx_particle_pool[FX_PARTICLES];
int32_t fx_particle_count = 0;
FloatingText fx_text_pool[FX_TEXTS];
int32_t fx_text_count = 0;
Tracer fx_tracer_pool[FX_TRACERS];
int32_t fx_tracer_count = 0;
LightFlash fx_light_pool[FX_LIGHTS];
int32_t fx_light_count = 0;
float fx_vignette = 0.0f;
MuzzleFlash fx_muzzle_slots[FX_MUZZLE_SLOTS];
FxHitMemory fx_hit_memory;

void fx_hit_note(int32_t slot, float direction, float strength) {
  if (slot < 0 || slot >= FX_HIT_SLOTS) return;
  fx_hit_memory.direction[slot] = direction;
  fx_hit_memory.strength[slot] = strength;
  fx_hit_memory.time[slot] = game_time;
}
void fx_muzzle_start(int32_t slot, int32_t weapon_code, int32_t shots, float period) {
  if (slot < 0 || slot >= FX_MUZZLE_SLOTS) return;
  MuzzleFlash* m = &fx_muzzle_slots[slot];
  m->start = game_time;
  m->period = period;
  m->shots = shots;
  m->weapon = weapon_code;
}

void fx_particle_add(const float* pos, const float* vel, float life, float size, float r, float g, float b,
                     float glow, float gravity) {
  if (fx_particle_count >= FX_PARTICLES) return;
  Particle* p = &fx_particle_pool[fx_particle_count++];
  p->x = pos[0];
  p->y = pos[1];
  p->z = pos[2];
  p->vx = vel[0];
  p->vy = vel[1];
  p->vz = vel[2];
  p->life = p->life_total = life;
  p->size = size;
  p->r = r;
  p->g = g;
  p->b = b;
  p->glow = glow;
  p->gravity = gravity;
}
void fx_particles_spawn(const float* pos, int32_t count, float speed, float life, float size, float r, float g,
                        float b, float glow, float gravity) {}
void fx_muzzle_clear(int32_t slot) {}
float anim_sway(int32_t i) { return 0.0f; }

// ---- the scene builder: the stream is left as the caller filled it ----

void scene_build() {}
void scene_vegetation_draw(uint32_t program, int32_t shadow) {}
void draw_relief() {}
int32_t scene_is_target(const Unit* unit) { return 0; }
int32_t scene_weather_kind(int32_t map_kind) { return 0; }

// ---- the unit drawer and the muzzle points: not built yet ----
float draw_unit_scale = 1.0f;
int32_t draw_unit_highlighted(const Unit* unit) { return 0; }
void fx_muzzle_offset(int32_t item) {}
// The muzzle point only; the flash matrix comes with the muzzle flashes.
int32_t fx_unit_index = -1;
Vec3 fx_muzzle_point[FX_MUZZLE_SLOTS];
float fx_muzzle_time[FX_MUZZLE_SLOTS];
void fx_muzzle_mark(float ox, float oy, float oz) {
  if (fx_unit_index < 0 || fx_unit_index >= FX_MUZZLE_SLOTS) return;
  fx_muzzle_point[fx_unit_index] = vec3_transform_point(&mdl_matrix, ox, oy, oz);
  fx_muzzle_time[fx_unit_index] = game_time;
}

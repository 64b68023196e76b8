// Stand-ins for the scene until it is built: no muzzle flashes are kept, a shot starts at
// chest height in front of the unit, and the scene builder leaves the instance stream as it is.
#include "battle/unit.h"
#include "battle/grid.h"
#include "core/math.h"
#include "render/model_kit.h"
#include "scene/anim.h"
#include "scene/fx.h"
#include "scene/scene.h"
#include "scene/soldier.h"
#include "app/update.h"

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
void fx_muzzle_clear(int32_t slot) {
  if (slot >= 0 && slot < FX_MUZZLE_SLOTS) fx_muzzle_slots[slot] = MuzzleFlash{};
}
Vec3 fx_unit_anchor(const Unit* unit) {
  float s = math_sin(unit->facing), c = math_cos(unit->facing);
  return bmap_ground_point(unit->pos_x + 0.35f * s, unit->pos_z + 0.35f * c, 1.1f);
}

// ---- the scene builder: the stream is left as the caller filled it ----

void scene_build() {}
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

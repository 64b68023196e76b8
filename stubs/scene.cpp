// Stand-ins for the scene until it is built: no muzzle flashes are kept, a shot starts at
// chest height in front of the unit, and the scene builder leaves the instance stream as it is.
#include "battle/unit.h"
#include "battle/grid.h"
#include "core/math.h"
#include "scene/fx.h"
#include "scene/scene.h"

void fx_muzzle_clear(int32_t slot) {}
void fx_hit_note(int32_t slot, float direction, float strength) {}
void fx_muzzle_start(int32_t slot, int32_t item, int32_t shots, float period) {}
Vec3 fx_unit_anchor(const Unit* unit) {
  float s = math_sin(unit->facing), c = math_cos(unit->facing);
  return bmap_ground_point(unit->pos_x + 0.35f * s, unit->pos_z + 0.35f * c, 1.1f);
}

// ---- the scene builder: the stream is left as the caller filled it ----

void scene_build() {}
void scene_vegetation_draw(uint32_t program, int32_t shadow) {}
void draw_relief() {}
int32_t scene_is_target(const Unit* unit) { return 0; }
int32_t scene_weather_kind(int32_t map_kind) { return 0; }

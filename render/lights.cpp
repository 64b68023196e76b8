// The point lights of the frame and the contact-shadow spheres of the units. The shaders take
// at most 16 lights; the list is built in a fixed order so that, when there are more, the
// later groups (the factory's lamps last) are the ones left out.
#include "aircombat/aircombat.h"
#include "app/game_state.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/mapgen.h"
#include "battle/unit.h"
#include "factory/factory.h"
#include "render/camera.h"
#include "render/frame.h"
#include "scene/fx.h"
#include "scene/scene.h"
#include "world/world.h"

GfxLightList gfx_lights;

int32_t gfx_light_add(GfxLightList* list, float x, float y, float z, float radius, float r, float g, float b,
                      float intensity) {
  if (list->count < 0) list->count = 0;
  if (list->count >= GFX_LIGHTS_MAX) return 0;
  float* a = list->a[list->count];
  float* c = list->b[list->count];
  a[0] = x;
  a[1] = y;
  a[2] = z;
  a[3] = radius;
  c[0] = r;
  c[1] = g;
  c[2] = b;
  c[3] = intensity;
  list->count++;
  return 1;
}

// The battle map's lamps light only the scenes that show the battle map; outside them the
// lamps of the last map would shine into the world, the base or a factory level.
static int32_t battle_map_shown() {
  uint32_t s = game_state;
  return s == MENU || s == PLAY || s == WIN || s == LOSE;
}

void gfx_build_lights(GfxLightList* out) {
  out->count = 0;
  float t = game_time;
  uint32_t state = game_state;
  // (a) The landing craft: its exhaust, its landing lamp and its cabin light.
  if (battle_intro_timer > 0.0f || (state == PLAY && battle_craft_mode != 0)) {
    float px = cam_craft_pose[1], py = cam_craft_pose[0], pz = cam_craft_pose[2];
    float sy = math_sin(cam_craft_pose[3]), cy = math_cos(cam_craft_pose[3]);
    float k = cam_craft_pose[6];
    gfx_light_add(out, px - 1.2f * sy, py + 1.3f, pz - 1.2f * cy, 5.0f, 1.0f, 0.5f, 0.3f, 1.0f + 6.0f * k);
    gfx_light_add(out, px + 3.4f * sy, py + 0.3f, pz + 3.4f * cy, 12.0f, 0.85f, 0.93f, 1.0f, 16.0f);
    gfx_light_add(out, px, py + 0.2f, pz, 7.0f, 1.0f, 0.8f, 0.5f, 5.0f);
  }
  if (state == WORLD) {
    // (b) The engines of the two ships of an air encounter.
    if (air_enc_active) {
      for (int32_t i = 0; i < 2; i++) {
        float v = 0.0f;
        Mat34 m;
        if (!air_enc_ship_engine(i, &v, &m) || !(v > 0.18f)) continue;
        Vec3 p = vec3_transform_point(&m, -1.1f, 0.65f, -0.4f);
        gfx_light_add(out, p.x, p.y, p.z, 0.8f, 1.0f, 0.32f, 0.04f, v * (1.8f + 0.4f * math_sin(23.0f * t)));
      }
    }
    // (c) The airship's lamp at night.
    float n = world_sky_night;
    if (n > 0.15f) gfx_light_add(out, 11.0f, 1.7f, 11.0f, 4.5f, 1.0f, 0.82f, 0.55f, 5.0f * n);
  }
  // (d) Light flashes, fading with their life.
  int32_t flashes = math_imax(0, math_imin(fx_light_count, FX_LIGHTS));
  for (int32_t i = 0; i < flashes; i++) {
    const LightFlash* f = &fx_light_pool[i];
    float k = f->life_total > 0.0f ? f->life / f->life_total : 0.0f;
    gfx_light_add(out, f->x, f->y + 0.4f, f->z, f->radius, f->r, f->g, f->b, f->intensity * k);
  }
  // (e) The lamps of the battle map; the third one flickers.
  if (battle_map_shown()) {
    int32_t lamps = math_imax(0, math_imin(bmap_light_count, BMAP_LIGHTS_MAX));
    for (int32_t i = 0; i < lamps; i++) {
      const MapLight* l = &bmap_lights[i];
      float k = 3.2f * l->intensity;
      if (i == 2) k *= 0.3f * math_sin(23.0f * t) * math_sin(7.0f * t) + 0.7f;
      gfx_light_add(out, l->x, l->height + 0.9f, l->z, l->range, l->r, l->g, l->b, k);
    }
  }
  // (f) The lights of the factory level.
  if (state == FAC && fac_lights) {
    for (int32_t i = 0; i < fac_light_count; i++) {
      const FacLight* l = &fac_lights[i];
      if (!gfx_light_add(out, l->x, l->y, l->z, l->radius, l->r, l->g, l->b, l->intensity)) break;
    }
  }
}

void gfx_unit_spheres(float out[GFX_UNIT_SPHERES * 4]) {
  for (int32_t i = 0; i < GFX_UNIT_SPHERES * 4; i++) out[i] = 0.0f;
  uint32_t s = game_state;
  if ((s != PLAY && s != BASE && s != FAC) || battle_intro_timer > 0.0f) return;
  int32_t n = math_imax(0, math_imin(battle_unit_count, BATTLE_UNIT_SLOTS));
  int32_t taken = 0;
  for (int32_t i = 0; i < n && taken < GFX_UNIT_SPHERES; i++) {
    const Unit* u = &battle_units[i];
    if (!u->alive || u->kind < 0 || u->kind > UNIT_KIND_MAX || u->kind == 17) continue;
    if (!unit_visible_to_player(u) || scene_is_target(u)) continue;
    float size = unit_kind_height[u->kind];
    float* q = &out[taken * 4];
    q[0] = u->pos_x;
    q[1] = u->pos_z;
    q[2] = size > 2.2f ? 0.42f : 0.27f;
    q[3] = bmap_ground_height(u->pos_x, u->pos_z) + 0.95f * size;
    taken++;
  }
}

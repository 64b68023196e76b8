// The points that the trees of the battle map must not hide: the units the player sees, the
// hovered cell and the planned path. A tree whose crown lies on the sight line from the camera
// to one of them is drawn see-through.
#include "app/game_state.h"
#include "app/input.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/unit.h"
#include "render/camera.h"
#include "scene/map.h"

Vec3 scene_reveal[SCENE_REVEAL_MAX];
int32_t scene_reveal_count = 0;

static void reveal_add(Vec3 p) {
  if (scene_reveal_count < SCENE_REVEAL_MAX) scene_reveal[scene_reveal_count++] = p;
}

static Vec3 cell_point(int32_t x, int32_t y) {
  return bmap_ground_point((float)x + 0.5f, (float)y + 0.5f, 0.06f);
}

void scene_reveal_points() {
  scene_reveal_count = 0;
  if (game_state != PLAY) return;
  for (int32_t i = 0; i < battle_unit_count && i < BATTLE_UNIT_SLOTS; i++) {
    const Unit* u = &battle_units[i];
    if (u->alive && unit_visible_to_player(u)) reveal_add(bmap_ground_point(u->pos_x, u->pos_z, 1.2f));
  }
  // No hovered-cell point while the mouse is over an order button: trees do not fade for it.
  if (battle_hover_slot >= 0 || !bmap_in_bounds(battle_hover_x, battle_hover_y)) return;
  reveal_add(cell_point(battle_hover_x, battle_hover_y));
  int32_t sel = battle_selected_unit;
  if (sel < 0 || sel >= battle_unit_count || sel >= BATTLE_UNIT_SLOTS) return;
  const Unit* u = &battle_units[sel];
  if (!u->alive || u->ap <= 0 || battle_action_count != 0 || !battle_orders_allowed()) return;
  bmap_reach_map(u, math_imin(u->ap, 2) * u->mobility);
  int32_t cost = bmap_reach_cost[battle_hover_y * BATTLE_GRID + battle_hover_x];
  if (cost < 1 || cost > 998) return;
  int32_t path[64];
  int32_t n = bmap_path(battle_hover_x, battle_hover_y, path, 64);
  for (int32_t i = 0; i < n; i++) reveal_add(cell_point(path[i] % BATTLE_GRID, path[i] / BATTLE_GRID));
}

int32_t scene_plant_hides_point(int32_t x, int32_t y) {
  float cx = (float)x + 0.5f, cz = (float)y + 0.5f;
  for (int32_t i = 0; i < scene_reveal_count; i++) {
    Vec3 p = scene_reveal[i];
    Vec3 d = vec3_sub(cam_eye, p);
    if (d.y <= 0.01f) continue;
    // The part of the sight line at crown height (2.6 to 6.4 above the ground).
    float t0 = math_fmax(0.0f, (2.6f - p.y) / d.y), t1 = math_fmin(1.0f, (6.4f - p.y) / d.y);
    if (t0 > t1) continue;
    float t = ((cx - p.x) * d.x + (cz - p.z) * d.z) / math_fmax(0.001f, d.x * d.x + d.z * d.z);
    t = math_clamp(t, t0, t1);
    float ex = p.x + t * d.x - cx, ez = p.z + t * d.z - cz;
    if (ex * ex + ez * ez < 4.0f) return 1;
  }
  return 0;
}

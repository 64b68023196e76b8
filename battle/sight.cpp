// Sight after a move: whether a unit would still see a target after walking the path of its
// last reach map to a cell. The machine AI and the cover term of the hit chance ask this for
// every cell they rate.
#include "battle/grid.h"
#include "battle/unit.h"

int32_t unit_sees_from_path(const Unit* u, int32_t x, int32_t y, const Unit* target) {
  if (x == u->cell_x && y == u->cell_y) return unit_sees(u, target);
  bool own_map = bmap_reach_unit == u && bmap_reach_origin_x == u->cell_x && bmap_reach_origin_y == u->cell_y;
  if (own_map && bmap_in_bounds(x, y) && bmap_reach_cost[y * BATTLE_GRID + x] < BMAP_UNREACHED) {
    int32_t path[256];
    int32_t n = bmap_path(x, y, path, 256);
    if (n > 0) {
      // A copy of the unit walks the path, facing along each step.
      Unit walker = *u;
      int32_t seen = unit_sees(u, target);
      int32_t px = u->cell_x, py = u->cell_y;
      for (int32_t k = 0; k < n; k++) {
        int32_t cx = path[k] % BATTLE_GRID, cy = path[k] / BATTLE_GRID;
        walker.cell_x = walker.dest_x = cx;
        walker.cell_y = walker.dest_y = cy;
        walker.facing = walker.facing_target = math_atan2((float)(cx - px), (float)(cy - py));
        seen = (seen && unit_in_sight_radius(cx, cy, target)) || unit_can_see_cell(&walker, target->cell_x, target->cell_y);
        px = cx;
        py = cy;
      }
      return seen;
    }
  }
  return unit_sees(u, target) && unit_in_sight_radius(x, y, target);
}

int32_t unit_side_keeps_sight(const Unit* u, int32_t x, int32_t y, const Unit* target) {
  if (!unit_seen_by_side(u->side, target)) return 0;
  for (int32_t i = 0; i < battle_unit_count && i < BATTLE_UNIT_SLOTS; i++) {
    const Unit* p = &battle_units[i];
    if (p == u || !p->alive || p->side != u->side) continue;
    if (unit_sees(p, target)) return 1;
  }
  return unit_sees_from_path(u, x, y, target);
}

int32_t unit_target_unseen_from(const Unit* u, int32_t x, int32_t y, const Unit* target) {
  int32_t tx = target->cell_x, ty = target->cell_y;
  int32_t ts = unit_index_of(target);
  if (unit_index_of(u) < 0 || ts < 0) return !bmap_sight_line(x, y, tx, ty);
  if (!unit_sees_from_path(u, x, y, target)) return 1;
  if (bmap_sight_line(x, y, tx, ty) || bmap_can_fire(x, y, tx, ty) || (unit_reveal_bits[ts] & 2)) return 0;
  return 1;
}

// The glowing markers by which the battle tells the player what the selected soldier can do:
// the selection ring, the outline of this turn's reach, the path and cover at the hovered cell,
// the enemies it could attack from there, the circles of area orders, the cells of perk and
// heal orders; the deployment cells with the drag of a soldier; the splinters of a critical
// hit; and the highlight of squad members asked for by the online world.
#include "scene/markers.h"

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/abilities.h"
#include "battle/actions.h"
#include "battle/battle.h"
#include "battle/combat.h"
#include "battle/grid.h"
#include "battle/orders.h"
#include "battle/setup.h"
#include "battle/unit.h"
#include "core/math.h"
#include "data/tables.h"
#include "render/camera.h"
#include "render/model_kit.h"
#include "scene/scene.h"
#include "scene/soldier.h"
#include "world/world.h"

namespace {

// Emits the battle's markers as glowing tiles, boxes and beams, rebuilt from the battle state on
// each call. draw_order_markers draws the ring of the selected soldier and then hands over to one
// helper according to battle_order_mode; the helpers share the small tile, ring and cross
// builders. The move markers first rebuild the shared reach map, and scene_reach_zone then reads
// it, so its answer holds just for the unit that map was built for. draw_deploy_cells also carries
// out the mouse drag: it sets battle_deploy_dragged and moves the grabbed soldier's drawn
// position. Helpers that change the model matrix or the glow put them back before they return.
const float k_pi = 3.14159265f;

// Indexed by the zone from scene_reach_zone. Row 0 is a filler, because zone 0 is turned away
// before a colour is looked up; row 1 is blue and row 2 orange.
const float k_zone_edge[3][3] = {{0.0f, 0.0f, 0.0f}, {0.15f, 0.75f, 1.0f}, {1.0f, 0.65f, 0.1f}};
const float k_zone_hover[3][3] = {{0.0f, 0.0f, 0.0f}, {0.2f, 0.85f, 1.0f}, {1.0f, 0.75f, 0.2f}};

// Needed before a cell is turned into an index: with x = -1 and y = 1 the sum y * BATTLE_GRID + x
// would silently name the last cell of row 0.
int32_t on_grid(int32_t x, int32_t y) { return x >= 0 && y >= 0 && x < BATTLE_GRID && y < BATTLE_GRID; }

// hx and hz are used as half sizes, so 0.5 spans a whole cell side.
void tile(float x, float z, float hx, float hz, const float c[3], float glow) {
  mdl_ground_tile(x, z, hx, hz, c[0], c[1], c[2], glow);
}

// The thin strip along side d (the grid direction order +x, -x, +y, -y) of cell (x, y).
void edge_strip(int32_t x, int32_t y, int32_t d, float w, const float c[3], float glow) {
  // The strip's centre lies 0.478 from the cell centre, so with a half width of 0.018 it ends at
  // 0.496, still inside its own cell. Strips of two neighbouring cells therefore do not overlap.
  float dx = (float)bmap_dirs[d][0], dy = (float)bmap_dirs[d][1];
  float hx = d < 2 ? w : 0.5f, hz = d < 2 ? 0.5f : w;
  tile((float)x + 0.5f + 0.478f * dx, (float)y + 0.5f + 0.478f * dy, hx, hz, c, glow);
}

// A ring of flat segments turning about the unit's feet.
void unit_ring(const Unit* u, float up, float turn, int32_t count, float dist, float hx, float hy, float hz,
               const float c[3], float glow) {
  mdl_identity();
  // The turn is applied here once, before the segments, so the ring revolves as a whole; the
  // height follows the ground under the unit's feet.
  mdl_translate(u->pos_x, bmap_ground_height(u->pos_x, u->pos_z) + up, u->pos_z);
  mdl_rotate_y(turn);
  for (int32_t i = 0; i < count; i++) {
    mdl_push();
    // With 8 segments each is 45 degrees from the next. Because the push outward comes after this
    // rotation, hx runs along the ring and hz points at its centre: the selection ring uses long
    // hx for arcs, the aim ring long hz for spokes.
    mdl_rotate_y((float)i * 2.0f * k_pi / (float)count);
    mdl_translate(0.0f, 0.0f, dist);
    mdl_glow = glow;
    mdl_box(hx, hy, hz, 0.01f, c[0], c[1], c[2], 5);
    // Glow is shared state of the model kit; left set, it would light up whatever is drawn next.
    mdl_glow = 0.0f;
    mdl_pop();
  }
  mdl_identity();
}

// A cross of two glowing bars turning about the vertical at a point.
void spinning_cross(Vec3 p, float turn, float arm, float thick, const float c[3]) {
  mdl_identity();
  mdl_translate(p.x, p.y, p.z);
  mdl_rotate_y(turn);
  mdl_glow_box_at(0.0f, 0.0f, 0.0f, arm, thick, thick, c[0], c[1], c[2], 2.5f);
  // This bar stands upright on the turning axis, so the turn is seen mainly in the sweep of the
  // horizontal bar.
  mdl_glow_box_at(0.0f, 0.0f, 0.0f, thick, arm, thick, c[0], c[1], c[2], 2.5f);
  mdl_identity();
}

// Shared by the heal order and the heal perk, so both mark a soldier in the same way.
void heal_cross(const Unit* u, float t) {
  const float green[3] = {0.2f, 1.0f, 0.4f};
  spinning_cross(bmap_ground_point(u->pos_x, u->pos_z, 2.3f), 2.0f * t, 0.12f, 0.035f, green);
}

// A ring of n dots of half size s about a centre on the ground.
void dot_ring(float cx, float cz, float radius, int32_t n, float s, const float c[3], float glow) {
  for (int32_t i = 0; i < n; i++) {
    // Angles start at +z and are evenly spaced: 40 dots lie 9 degrees apart. With n of 0 the loop
    // does not run and nothing is divided.
    float a = (float)i * 2.0f * k_pi / (float)n;
    tile(cx + radius * math_sin(a), cz + radius * math_cos(a), s, s, c, glow);
  }
}

// The move order: the reach outline, and at a reachable hovered cell the path, the corner
// brackets, the cover around it and the enemies attackable from there.
void move_markers(const Unit* s, int32_t sel, int32_t hx, int32_t hy, float t) {
  // The budget counts at most two action points: with mobility 6, one point reaches cost 6, and
  // two or three points reach 12. This must run before the scene_reach_zone calls below, which
  // read the costs it leaves behind.
  bmap_reach_map(s, math_imin(s->ap, 2) * s->mobility);
  for (int32_t y = 0; y < BATTLE_GRID; y++) {
    for (int32_t x = 0; x < BATTLE_GRID; x++) {
      int32_t z = scene_reach_zone(s, x, y);
      if (z == 0) continue;
      for (int32_t d = 0; d < 4; d++) {
        int32_t nz = scene_reach_zone(s, x + bmap_dirs[d][0], y + bmap_dirs[d][1]);
        // A side is drawn where the neighbour is unreachable, off the grid or in the farther zone.
        // Between zones 1 and 2 just the zone 1 cell draws the strip, so the shared border appears
        // once and in the nearer zone's colour.
        if (nz == 0 || nz > z) edge_strip(x, y, d, 0.018f, k_zone_edge[z], 0.9f);
      }
    }
  }
  // The outline above stays visible without a usable hovered cell; everything below needs one.
  if (!on_grid(hx, hy) || battle_hover_slot >= 0) return;
  int32_t zone = scene_reach_zone(s, hx, hy);
  // A cost of 0 means there is nothing to walk, so no path or brackets are drawn.
  if (zone == 0 || bmap_reach_cost[hy * BATTLE_GRID + hx] == 0) return;
  const float* c = k_zone_hover[zone];

  int32_t path[64];
  // The call gets only the goal cell, so keep it after the reach map has been built for this
  // soldier.
  int32_t n = bmap_path(hx, hy, path, 64);
  // The line starts at the soldier's drawn position rather than the cell centre, so it stays
  // joined to the model.
  Vec3 prev = bmap_ground_point(s->pos_x, s->pos_z, 0.06f);
  mdl_identity();
  mdl_glow = 1.8f;
  for (int32_t i = 0; i < n; i++) {
    // Path entries are packed as y * BATTLE_GRID + x, which the remainder and the quotient undo.
    float px = (float)(path[i] % BATTLE_GRID) + 0.5f, pz = (float)(path[i] / BATTLE_GRID) + 0.5f;
    Vec3 p = bmap_ground_point(px, pz, 0.06f);
    mdl_beam(prev, &p, 0.025f, 0.0f, c, 5);
    prev = p;
  }
  mdl_glow = 0.0f;

  for (int32_t k = 0; k < 4; k++) {
    // Bit 0 of k picks the x side and bit 1 the z side. For k = 1 the first bar is centred at
    // (0.83, 0.06) and the second at (0.94, 0.17), which form an L in that corner.
    float a = (k & 1) ? 0.83f : 0.17f, b = k >= 2 ? 0.94f : 0.06f;
    float a2 = (k & 1) ? 0.94f : 0.06f, b2 = k >= 2 ? 0.83f : 0.17f;
    tile((float)hx + a, (float)hy + b, 0.1f, 0.02f, c, 2.5f);
    tile((float)hx + a2, (float)hy + b2, 0.02f, 0.1f, c, 2.5f);
  }

  for (int32_t d = 0; d < 4; d++) {
    int32_t dx = bmap_dirs[d][0], dy = bmap_dirs[d][1];
    int32_t edge = bmap_edge(hx, hy, hx + dx, hy + dy);
    if (edge == 0) continue;
    // Edge value 2 gives a tall plate from 0.12 to 0.88 above the ground, other nonzero values a
    // low one from 0.12 to 0.52. Both start at the same height, so the difference shows at the
    // top.
    float oy = edge == 2 ? 0.5f : 0.32f, half = edge == 2 ? 0.38f : 0.2f;
    Vec3 p = bmap_ground_point((float)hx + 0.5f + 0.46f * (float)dx, (float)hy + 0.5f + 0.46f * (float)dy, 0.0f);
    mdl_identity();
    mdl_translate(p.x, p.y, p.z);
    mdl_glow_box_at(0.0f, oy, 0.0f, d < 2 ? 0.015f : 0.2f, half, d < 2 ? 0.2f : 0.015f, 0.25f, 0.8f, 1.0f, 1.1f);
  }

  for (int32_t i = 0; i < battle_unit_count && i < BATTLE_UNIT_SLOTS; i++) {
    const Unit* u = &battle_units[i];
    if (i == sel || !u->alive || u->side == 0 || !unit_visible_to_player(u) || scene_is_target(u)) continue;
    // The test is made from the hovered cell, not from where the soldier stands now.
    if (!unit_can_attack(s, hx, hy, u)) continue;
    // Cover is also judged from the hovered cell: a covered enemy gets a red marker, an exposed
    // one a yellow marker.
    int32_t covered = bmap_cover_from(u->cell_x, u->cell_y, hx, hy) != 0;
    mdl_identity();
    Vec3 p = bmap_ground_point(u->pos_x, u->pos_z, 2.25f + 0.05f * math_sin(6.0f * t));
    mdl_translate(p.x, p.y, p.z);
    mdl_rotate_y(3.0f * t);
    // 0.785 radians is about 45 degrees, which stands the cube on its edge. It follows the spin
    // about y, so the tilted shape turns about the vertical.
    mdl_rotate_z(0.785f);
    mdl_glow_box_at(0.0f, 0.0f, 0.0f, 0.07f, 0.07f, 0.07f, 1.0f, covered ? 0.25f : 0.8f, 0.1f, 2.5f);
  }
  mdl_identity();
}

// The aim order: the turning ring under the target and, for a weapon that hits a line of
// cells, the dotted squares of the three cells across the line of fire.
void aim_markers(const Unit* s, float t) {
  int32_t ti = battle_target_unit;
  if (ti < 0 || ti >= battle_unit_count || ti >= BATTLE_UNIT_SLOTS) return;
  const Unit* target = &battle_units[ti];
  const float red[3] = {1.0f, 0.2f, 0.1f};
  // The negative angle turns this ring against the direction of the selection ring.
  unit_ring(target, 0.05f, -1.5f * t, 4, 0.55f, 0.03f, 0.012f, 0.16f, red, 2.5f);
  if (!item_weapon_special(s)) return;
  int32_t cells[6];
  // The six numbers are three x, y pairs.
  bmap_fire_line_cells(s->cell_x, s->cell_y, target->cell_x, target->cell_y, cells);
  for (int32_t k = 0; k < 3; k++) {
    int32_t x = cells[2 * k], y = cells[2 * k + 1];
    // Near the border of the map a cell across the line can fall outside it.
    if (!on_grid(x, y)) continue;
    int32_t open = bmap_line_of_fire(s, s->cell_x, s->cell_y, x, y);
    // Orange dots mean the shooter has a line of fire to that cell, red dots that it is blocked.
    const float c[3] = {1.0f, open ? 0.5f : 0.05f, 0.05f};
    float fx = (float)x, fy = (float)y;
    for (int32_t side = 0; side < 4; side++) {
      for (int32_t i = 0; i < 8; i++) {
        // Each side holds 8 dots from 0 to 0.875 and leaves its end corner to the next side, so 32
        // dots close the square without doubling a corner.
        float u = 0.125f * (float)i;
        float px = side == 0 ? fx + u : side == 1 ? fx + 1.0f : side == 2 ? fx + 1.0f - u : fx;
        float pz = side == 0 ? fy : side == 1 ? fy + u : side == 2 ? fy + 1.0f : fy + 1.0f - u;
        tile(px, pz, 0.025f, 0.025f, c, 2.0f);
      }
    }
  }
}

// The perk order: the dotted square of an area perk, the crosses over bodies that can be
// revived, the heal crosses over wounded soldiers in reach.
void perk_markers(int32_t sel, int32_t hx, int32_t hy, float t) {
  int32_t p = unit_selected_perk();
  if ((p == 4 || p == 6) && on_grid(hx, hy)) {
    // The extra 0.5 carries the square from the centre of the hovered cell to the outer border of
    // the area: a parameter of 1 gives r = 1.5, a square three cells wide.
    float r = (float)unit_perk_param(p, 2) + 0.5f;
    float cx = (float)hx + 0.5f, cz = (float)hy + 0.5f;
    const float smoke[3] = {0.8f, 0.85f, 0.9f}, stun[3] = {1.0f, 0.9f, 0.3f};
    // Out of range the square is dimmed rather than hidden, so the player still sees where it
    // would lie.
    float glow = unit_in_perk_range(sel, hx, hy) ? 2.5f : 0.5f;
    for (int32_t k = 0; k < 48; k++) {
      float f = (float)k / 12.0f;
      int32_t side = k / 12;
      // Each side has 12 dots and u runs along it from 0 towards 2r. For k = 18, f is 1.5, side is
      // 1 and u equals r, which puts the dot at (r, 0), the middle of the +x side.
      float u = 2.0f * (f - (float)side) * r;
      float ox = side == 0 ? u - r : side == 1 ? r : side == 2 ? r - u : -r;
      float oz = side == 0 ? -r : side == 1 ? u - r : side == 2 ? r : r - u;
      tile(cx + ox, cz + oz, 0.06f, 0.06f, p == 4 ? smoke : stun, glow);
    }
  } else if (p == 3) {
    const float blue[3] = {0.4f, 0.9f, 1.0f};
    for (int32_t i = 0; i < battle_unit_count && i < BATTLE_UNIT_SLOTS; i++) {
      const Unit* u = &battle_units[i];
      if (u->alive || u->side != 0 || !unit_kind_is_soldier(u->kind)) continue;
      // A body is passed over while unit_at_cell finds a unit on its cell.
      if (!unit_in_perk_range(sel, u->cell_x, u->cell_y) || unit_at_cell(u->cell_x, u->cell_y) >= 0) continue;
      Vec3 at = bmap_ground_point((float)u->cell_x + 0.5f, (float)u->cell_y + 0.5f, 0.4f);
      spinning_cross(at, 2.0f * t, 0.14f, 0.04f, blue);
    }
  } else if (p == 5) {
    for (int32_t i = 0; i < battle_unit_count && i < BATTLE_UNIT_SLOTS; i++) {
      const Unit* u = &battle_units[i];
      if (!u->alive || u->side != 0 || !unit_kind_is_soldier(u->kind) || u->hp >= u->max_hp) continue;
      if (unit_in_perk_range(sel, u->cell_x, u->cell_y)) heal_cross(u, t);
    }
  }
}

}  // namespace

// Returning 0 off the grid lets move_markers treat the map border like any unreachable neighbour.
// With mobility 6 and 2 action points a cost of 6 gives zone 1 and 7 gives zone 2; with 1 action
// point left a cost of 6 already gives zone 2.
int32_t scene_reach_zone(const Unit* unit, int32_t x, int32_t y) {
  if (!on_grid(x, y)) return 0;
  int32_t cost = bmap_reach_cost[y * BATTLE_GRID + x];
  if (cost >= BMAP_UNREACHED) return 0;
  return (cost <= unit->mobility && unit->ap >= 2) ? 1 : 2;
}

// An empty cell or one held by another squad member is accepted. With a squad of 4 and slot 1
// grabbed, a cell holding unit 2 is fine, while one holding unit 1 or unit 5 is refused. The
// acceptable test in draw_deploy_cells follows the same rule and should change with it.
int32_t scene_deploy_drop_bad(int32_t x, int32_t y, int32_t grabbed) {
  if (!battle_is_deploy_cell(x, y)) return 1;
  int32_t o = unit_at_cell(x, y);
  return o >= 0 && (o >= battle_squad_count || o == grabbed);
}

void draw_order_markers() {
  if (!battle_orders_allowed()) return;
  int32_t sel = battle_selected_unit;
  if (sel < 0 || sel >= battle_unit_count || sel >= BATTLE_UNIT_SLOTS) return;
  const Unit* s = &battle_units[sel];
  if (!s->alive) return;
  float t = game_time;
  int32_t hx = battle_hover_x, hy = battle_hover_y;
  const float cyan[3] = {0.25f, 0.9f, 1.0f};
  unit_ring(s, 0.04f, t, 8, 0.46f, 0.11f, 0.012f, 0.02f, cyan, 1.6f + 0.48f * math_sin(5.0f * t));

  switch (battle_order_mode) {
    case 0:
      // Without action points just the selection ring remains.
      if (s->ap > 0) move_markers(s, sel, hx, hy, t);
      break;
    case 1:
      aim_markers(s, t);
      break;
    case 2:
      if (on_grid(hx, hy)) {
        // Ranges are compared as squared distances, so 64 stands for 8 cells. An aim point out of
        // range keeps its circle, but dimmer and redder.
        int32_t r2 = battle_order_sub == 2 ? unit_ability_throw_range2(s) : 64;
        int32_t in = unit_selected_dist2(hx, hy) <= r2;
        const float c[3] = {1.0f, in ? 0.45f : 0.1f, 0.05f};
        dot_ring((float)hx + 0.5f, (float)hy + 0.5f, 2.3f, 40, 0.06f, c, in ? 2.5f : 0.5f);
      }
      break;
    case 3:
      for (int32_t i = 0; i < battle_unit_count && i < BATTLE_UNIT_SLOTS; i++) {
        const Unit* u = &battle_units[i];
        // A squared distance of 9 is 3 cells: an offset of (2, 2) gives 8 and qualifies, (3, 1)
        // gives 10 and does not.
        if (u->alive && u->side == 0 && u->hp < u->max_hp && unit_selected_dist2(u->cell_x, u->cell_y) <= 9)
          heal_cross(u, t);
      }
      break;
    case 4:
      if (on_grid(hx, hy)) {
        const float c[3] = {1.0f, 0.25f, 0.05f};
        // Three overlapping circles two cells apart along x; hovering column 10 centres them at
        // 8.5, 10.5 and 12.5.
        for (int32_t j = -1; j <= 1; j++)
          dot_ring((float)hx + 0.5f + 2.0f * (float)j, (float)hy + 0.5f, 2.3f, 30, 0.05f, c, 2.2f);
      }
      break;
    case 5:
      if (on_grid(hx, hy)) {
        int32_t ok = unit_selected_dist2(hx, hy) <= unit_deploy_range2(s) && bmap_cell_free(hx, hy);
        const float good[3] = {0.2f, 1.0f, 0.8f}, bad[3] = {1.0f, 0.15f, 0.1f};
        const float* c = ok ? good : bad;
        // Each side of the frame is laid twice, the way the order was always drawn.
        for (int32_t k = 0; k < 4; k++) {
          float a = (k & 1) ? 0.95f : 0.05f, b = k >= 2 ? 0.95f : 0.05f;
          tile((float)hx + a, (float)hy + 0.5f, 0.02f, 0.45f, c, 2.0f);
          tile((float)hx + 0.5f, (float)hy + b, 0.45f, 0.02f, c, 2.0f);
        }
      }
      break;
    case 6:
      perk_markers(sel, hx, hy, t);
      break;
    default:
      break;
  }
  mdl_identity();
}

void draw_deploy_cells() {
  float w = math_sin(3.0f * game_time);
  // -9 matches no cell, so when the mouse ray misses the ground no cell is hovered and no refusal
  // tile is drawn.
  int32_t drop_x = -9, drop_y = -9;
  int32_t e = battle_deploy_pick;
  int32_t g = battle_deploy_grab;
  if (g >= 0 && g < battle_squad_count && g < BATTLE_UNIT_SLOTS) {
    if (!battle_deploy_dragged) {
      int32_t dx = mouse_x - battle_deploy_press_x, dy = mouse_y - battle_deploy_press_y;
      // The press turns into a drag after more than 6 pixels: a move of (4, 4) gives 32 and stays
      // a click, (5, 4) gives 41 and starts the drag.
      if (dx * dx + dy * dy > 36) battle_deploy_dragged = 1;
    }
    if (battle_deploy_dragged) {
      // While dragging, the grabbed soldier replaces the picked one as the unit whose cell is
      // highlighted.
      e = g;
      int32_t cx, cy;
      float x, z;
      if (cam_mouse_ground_hit(&cx, &cy, &x, &z)) {
        drop_x = cx, drop_y = cy;
        // Just the drawn position follows the mouse. cell_x and cell_y stay as they are, so the
        // home cell remains marked during the drag.
        battle_units[g].pos_x = x;
        battle_units[g].pos_z = z;
      }
    }
  } else {
    g = -1;
  }
  int32_t dragging = g >= 0 && battle_deploy_dragged;
  const float own[3] = {1.0f, 0.75f, 0.2f}, hover[3] = {0.3f, 1.0f, 0.5f}, free_c[3] = {0.1f, 0.6f, 0.8f};
  const float edge_own[3] = {1.0f, 0.75f, 0.2f}, edge[3] = {0.2f, 0.85f, 1.0f};
  const Unit* eu = (e >= 0 && e < battle_unit_count && e < BATTLE_UNIT_SLOTS) ? &battle_units[e] : nullptr;
  // The loops scan a fixed window, so it has to enclose the cells battle_is_deploy_cell accepts.
  for (int32_t y = 0; y <= 2; y++) {
    for (int32_t x = 9; x <= 16; x++) {
      if (!battle_is_deploy_cell(x, y)) continue;
      int32_t o = unit_at_cell(x, y);
      int32_t hovered = dragging ? (x == drop_x && y == drop_y)
                                 : (x == battle_hover_x && y == battle_hover_y && battle_hover_slot < 0);
      int32_t acceptable = eu && (o < 0 || (o < battle_squad_count && o != e));
      int32_t mine = eu && eu->cell_x == x && eu->cell_y == y;
      if (mine) tile((float)x + 0.5f, (float)y + 0.5f, 0.485f, 0.485f, own, 0.67f + 0.08f * w);
      else if (hovered && acceptable) tile((float)x + 0.5f, (float)y + 0.5f, 0.485f, 0.485f, hover, 0.6f);
      else tile((float)x + 0.5f, (float)y + 0.5f, 0.485f, 0.485f, free_c, 0.208f + 0.032f * w);
      for (int32_t d = 0; d < 4; d++) {
        // A side shared by two deployment cells is left out, which leaves one outline around the
        // whole area.
        if (battle_is_deploy_cell(x + bmap_dirs[d][0], y + bmap_dirs[d][1])) continue;
        edge_strip(x, y, d, 0.02f, mine ? edge_own : edge, 0.95f);
      }
    }
  }
  // Laid after the other tiles, and also outside the deployment area. The soldier's own cell
  // counts as refused too.
  if (dragging && on_grid(drop_x, drop_y) && scene_deploy_drop_bad(drop_x, drop_y, g)) {
    const float red[3] = {1.0f, 0.25f, 0.15f};
    tile((float)drop_x + 0.5f, (float)drop_y + 0.5f, 0.485f, 0.485f, red, 0.6f);
  }
  mdl_identity();
}

void draw_crit_sparks() {
  if (!battle_crit_film_active()) return;
  int32_t ti = battle_crit_film_target;
  if (ti < 0 || ti >= battle_unit_count || ti >= BATTLE_UNIT_SLOTS) return;
  const UnitHitRecord* r = &battle_hit_records[ti];
  if (!r->flag) return;
  float b = game_time - r->time;
  // The burst lasts 0.48 seconds from the hit; a negative age means the record is ahead of the
  // clock.
  if (b < 0.0f || b > 0.48f) return;
  const Unit* u = &battle_units[ti];
  if (unit_kind_is_soldier(u->kind) || !unit_visible_to_player(u)) return;
  float h = r->variant == 0 ? 0.86f : r->variant == 1 ? 0.65f : 0.25f;
  float height = (u->kind >= 0 && u->kind <= UNIT_KIND_MAX) ? unit_kind_height[u->kind] : 1.95f;
  // The hit variant picks a fraction of the body height: variant 0 on a unit with the fallback
  // height 1.95 starts the splinters at about 1.68.
  Vec3 p = bmap_ground_point(u->pos_x, u->pos_z, h * height);
  float c[3] = {1.0f, 0.6f, 0.15f};
  int32_t weapon = battle_crit_film_weapon;
  if (weapon >= 0 && weapon < ITEM_TYPE_COUNT && act_tracer_look(weapon) >= 3) {
    c[0] = data_item_types[weapon].r, c[1] = data_item_types[weapon].g, c[2] = data_item_types[weapon].b;
  }
  // Falls from 1 to 0 over the burst and scales both size and glow, so the splinters vanish
  // smoothly.
  float f = 1.0f - b / 0.48f;
  for (int32_t i = 0; i < 10; i++) {
    // Steps of 2.4 radians, close to the golden angle, spread the ten splinters around the circle
    // without random numbers.
    float a = 2.4f * (float)i;
    mdl_identity();
    // The position follows from the age alone, so no particle state is kept. At b = 0.4 a splinter
    // is 0.8 out, and the slowest ones are 0.28 below their start.
    mdl_translate(p.x + 2.0f * b * math_sin(a), p.y + (0.5f + 0.4f * (float)(i % 3)) * b - 3.0f * b * b,
                  p.z + 2.0f * b * math_cos(a));
    mdl_rotate_y(8.0f * b + a);
    mdl_rotate_x(a);
    mdl_glow = 1.5f * f;
    mdl_box(0.004f * f, 0.005f * f, ((i & 1) ? 0.035f : 0.015f) * f, 0.002f, c[0], c[1], c[2], 5);
  }
  mdl_glow = 0.0f;
  mdl_identity();
}

int32_t draw_unit_highlighted(const Unit* unit) {
  if (!wmode || unit->side != 0) return 0;
  ptrdiff_t slot = unit - battle_units;
  if (slot < 0 || slot >= battle_squad_count || slot >= BATTLE_UNIT_SLOTS) return 0;
  // In BASE the slot is already the row; elsewhere battle_squad_rows translates it, and a slot of
  // 7 or more has no row there.
  int32_t row = game_state == BASE ? (int32_t)slot : (slot < 7 ? battle_squad_rows[slot] : -1);
  if (row < 0 || row > 7) return 0;
  // One bit per row: a mask of 5 highlights rows 0 and 2.
  return (world_poi_member_mask() >> row) & 1;
}

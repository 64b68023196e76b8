// The factory scene's order and its level shell: room floors, ceilings and overhead gear, the
// corridor floors and ceilings merged into whole slabs, the walls merged into whole panels with
// their dressing, and the lamp fixtures. Only what lies near the player is built.
#include "factory/scene.h"

#include "app/update.h"
#include "core/math.h"
#include "factory/factory.h"
#include "factory/level.h"
#include "render/model_kit.h"

// Draws the factory around the player anew on each call, keeping no geometry between frames: room
// shells and lamps are culled by distance, corridors and walls by a window of cells. Inside that
// window a corridor block or a run of equal walls is drawn as one box by its first visible cell,
// which also measures the part outside the window. Walls are compared through an integer key, so
// equal keys along a line mean one panel. Moving parts take their pose from game_time and a room
// or cell index. Drawing passes through the shared mdl_ transform, seed, glow and shape, so each
// push needs its pop and changed values are set back.
static const float METAL[3] = {0.26f, 0.27f, 0.29f};
// The neighbour steps and the turn about y that makes local +x face that side.
static const int32_t SIDE_DX[4] = {1, -1, 0, 0};
static const int32_t SIDE_DZ[4] = {0, 0, 1, -1};
// The three side tables share one order, and the code below depends on it: d < 2 means an x side,
// an odd d a negative side. Reordering one table alone would turn walls away from their
// neighbours.
static const float SIDE_ANGLE[4] = {0.0f, MATH_PI, -MATH_HALF_PI, MATH_HALF_PI};

static void beam(float ax, float ay, float az, float bx, float by, float bz, float w, float shape, const float* rgb,
                 int32_t material) {
  Vec3 a = {ax, ay, az}, b = {bx, by, bz};
  mdl_beam(a, &b, w, shape, rgb, material);
}

void fac_level_draw_scene() {
  mdl_identity();
  fac_draw_room_shells();
  fac_draw_wall_grid();
  fac_draw_lamp_fixtures();
  fac_draw_props();
  fac_draw_links();
  fac_draw_traps();
  // The steps above leave their own transform and material values behind, so all of them are
  // cleared before the actors are drawn.
  mdl_identity();
  mdl_seed = 0.0f;
  mdl_glow = 0.0f;
  mdl_shape = 0.0f;
  fac_draw_actors();
  mdl_identity();
  mdl_seed = 0.0f;
}

// ---- room shells ----

// Girders, chains, the crane and the catwalk of an ordinary room.
static void room_gear(int32_t i, float X, float Z, float D, float E, float H, int32_t hx) {
  float t = game_time;
  // Girders stand every second cell. With D = 7.5 they fall at -6.25, -1.25 and 3.75; the next,
  // 8.75, equals the limit D + 1.25 and is left out.
  for (float q = 1.25f - D; q < D + 1.25f; q += 5.0f) {
    fac_emit_coded_box(X + q, H - 0.5f, Z, 0.18f, 0.4f, E + 1.25f, 0x80);
    fac_emit_coded_box(X + q, H - 0.95f, Z, 0.1f, 0.05f, E + 1.25f, 0x81);
  }
  for (float q = 1.25f - E; q < E + 1.25f; q += 10.0f) fac_emit_coded_box(X, H - 1.2f, Z + q, D + 1.25f, 0.14f, 0.14f, 0x80);
  for (int32_t j = 0; j < 5; j++) {
    float fj = (float)j, fi = (float)i;
    // The chain's place depends only on the room and chain index, so it stays put from frame to
    // frame; game_time moves just the lower end, by at most 0.05.
    float cx = X + (D - 0.75f) * math_sin(2.7f * fj + 3.1f * fi);
    float cz = Z + (E - 0.75f) * math_cos(3.3f * fj + 1.7f * fi);
    float len = 2.0f + (float)((i + 7 * j) % 4);
    float swing = 0.05f * math_sin(fj + 0.7f * t);
    beam(cx, H - 1.0f, cz, cx + swing, H - 1.0f - len, cz, 0.03f, 0.0f, FAC_PALETTE[j & 1], 4);
    // The weight's half height is 0.2, so its top meets the chain's end at H - 1 - len.
    if (j & 1) fac_emit_coded_box(cx + swing, H - 1.2f - len, cz, 0.12f, 0.2f, 0.12f, 0x62);
  }
  // Rooms less than three cells from centre to side along x get neither crane nor catwalk.
  if (hx < 3) return;
  // Bridge and trolley follow sines of the clock, so no crane state is stored. The amplitudes E -
  // 0.75 and D - 0.75 keep both inside the walls, and the room index sets rooms out of step.
  float bz = Z + (E - 0.75f) * math_sin(0.15f * t + (float)i);
  float tx = X + (D - 0.75f) * math_sin(0.23f * t + 2.0f * (float)i);
  for (int32_t s = -1; s <= 1; s += 2) fac_emit_coded_box(X + (float)s * (D + 0.85f), H - 2.2f, Z, 0.2f, 0.22f, E + 1.25f, 0x80);
  fac_emit_coded_box(X, H - 2.45f, bz, D + 0.85f, 0.28f, 0.35f, 0x62);
  fac_emit_coded_box(tx, H - 2.85f, bz, 0.5f, 0.25f, 0.5f, 0x80);
  beam(tx, H - 3.0f, bz, tx, H - 6.2f, bz, 0.025f, 0.0f, FAC_PALETTE[1], 4);
  fac_emit_coded_box(tx, H - 6.4f, bz, 0.3f, 0.2f, 0.3f, 0x62);
  mdl_glow_box_at(tx, H - 3.12f, bz, 0.08f, 0.03f, 0.08f, 1.0f, 0.55f, 0.1f,
                  math_sin(3.0f * t + (float)i) > 0.0f ? 4.0f : 0.5f);
  // The catwalk along the room's -z wall, with its rails, posts, columns and stair.
  float w = Z - E - 1.25f;
  fac_emit_coded_box(X, 5.0f, w + 0.9f, D + 0.75f, 0.08f, 0.9f, 0x60);
  fac_emit_coded_box(X, 6.05f, w + 1.75f, D + 0.75f, 0.03f, 0.03f, 0x82);
  fac_emit_coded_box(X, 5.55f, w + 1.75f, D + 0.75f, 0.02f, 0.02f, 0x82);
  for (float q = -0.25f - D; q < D + 0.75f; q += 2.5f) {
    fac_emit_coded_box(X + q, 5.55f, w + 1.75f, 0.03f, 0.5f, 0.03f, 0x82);
    fac_emit_coded_box(X + q, 2.5f, w + 1.6f, 0.1f, 2.5f, 0.1f, 0x80);
  }
  // Without a pushed transform the stair is skipped, since drawing it would move everything that
  // follows and the pop would have no partner.
  if (!mdl_push()) return;
  mdl_translate(X + D - 1.75f, 2.5f, w + 2.5f);
  mdl_rotate_z(-0.65f);
  fac_emit_coded_box(0.0f, 0.0f, 0.0f, 3.2f, 0.07f, 0.6f, 0x60);
  for (int32_t j = 0; j < 10; j++) fac_emit_coded_box(0.65f * (float)j - 2.9f, 0.06f, 0.0f, 0.12f, 0.03f, 0.58f, 0x81);
  mdl_pop();
}

void fac_draw_room_shells() {
  mdl_identity();
  for (int32_t i = 0; i < fac_room_count && i < FAC_ROOMS; i++) {
    const FacRoom* r = &fac_rooms[i];
    if (r->hx == 0 && r->hz == 0) continue;  // a junction: the corridors cover it
    float X = fac_room_x(i), Z = fac_room_z(i);
    if (math_fabs(X - fac_player_x) > FAC_ROOM_RANGE || math_fabs(Z - fac_player_z) > FAC_ROOM_RANGE) continue;
    // hx and hz count cells from the centre cell to the side, so the half width needs another 1.25
    // for half a cell: hx = 3 gives D = 7.5 and a floor 17.5 wide, which is 7 cells.
    float D = 2.5f * (float)r->hx, E = 2.5f * (float)r->hz, H = r->height;
    mdl_seed = (float)i;
    // The floor's top lies at 0 and the ceiling's underside at H, as both slabs are 0.2 thick and
    // centred 0.1 beyond the room.
    fac_emit_coded_box(X, -0.1f, Z, D + 1.25f, 0.1f, E + 1.25f, 0x1e5);
    fac_emit_coded_box(X, H + 0.1f, Z, D + 1.25f, 0.1f, E + 1.25f, 0x86);
    if (r->style == FAC_STYLE_START || r->style == FAC_STYLE_EXIT) continue;
    room_gear(i, X, Z, D, E, H, r->hx);
  }
  mdl_seed = 0.0f;
}

// ---- the wall grid ----

int32_t fac_corridor_cell(int32_t x, int32_t z) {
  // Room cells hold their room's index plus one, so 0 means no room. The walkable test must come
  // first: callers step past the window's edge, and it has to refuse a cell off the grid before
  // the array is read.
  return fac_cell_walkable(x, z) && fac_room_grid[z * FAC_GRID + x] == 0;
}

int32_t fac_corridor_row(int32_t x0, int32_t x1, int32_t z) {
  // The row must match the run exactly, with no corridor beyond either end. For 4..6, cells 3 and
  // 7 must be closed; a wider row would otherwise be cut and its remainder lost.
  if (fac_corridor_cell(x0 - 1, z) || fac_corridor_cell(x1 + 1, z)) return 0;
  for (int32_t x = x0; x <= x1; x++)
    if (!fac_corridor_cell(x, z)) return 0;
  return 1;
}

int32_t fac_wall_key(int32_t x, int32_t z, int32_t d) {
  if (!fac_cell_walkable(x, z) || d < 0 || d > 3) return 0;
  float c = fac_ceiling_at(x, z);
  float t = fac_ceiling_at(x + SIDE_DX[d], z + SIDE_DZ[d]);
  // Only the higher side of a step owns the wall, so two neighbours never both draw it. 0 means no
  // wall.
  if (t >= c) return 0;
  uint32_t r = fac_room_grid[z * FAC_GRID + x];
  // Packs room, neighbour ceiling and own ceiling, heights in eighths. Room 2 with t = 0 and c = 8
  // gives 2097281. Own ceilings must stay below 64 and neighbour ceilings below 128 to fit their 9
  // and 10 bits; the final 1 keeps a real wall's key from being 0.
  uint32_t key = (((r << 10) | (uint32_t)math_trunc_int(8.0f * t)) << 9) | (uint32_t)math_trunc_int(8.0f * c);
  return (int32_t)((key << 1) | 1u);
}

// The window of cells around the player's cell, range cells each way, clamped to lo..hi.
static void cell_window(int32_t range, int32_t lo, int32_t hi, int32_t* x0, int32_t* x1, int32_t* z0, int32_t* z1) {
  // Near the edge the window shrinks rather than shifts. If the player is farther outside than the
  // range, its low end passes its high end and the caller's loops do nothing.
  int32_t px = fac_walk_cell(fac_player_x), pz = fac_walk_cell(fac_player_z);
  *x0 = math_imax(lo, px - range);
  *x1 = math_imin(hi, px + range);
  *z0 = math_imax(lo, pz - range);
  *z1 = math_imin(hi, pz + range);
}

// One floor and one ceiling slab over the corridor block that starts at (x, z), unless the
// block belongs to a row above inside the window.
static void corridor_block(int32_t x, int32_t z, int32_t x0, int32_t z0, float c) {
  // Only the first visible cell of a run continues; the run is then measured both ways, past the
  // window too.
  if (x != x0 && fac_corridor_cell(x - 1, z)) return;
  int32_t xa = x, xb = x;
  while (fac_corridor_cell(xa - 1, z)) xa--;
  while (fac_corridor_cell(xb + 1, z)) xb++;
  int32_t za = z, zb = z;
  // The window's top row looks upward for the block's true start. With z0 = 10 and a block over
  // rows 8 to 14, row 10 draws all of it and rows 11 to 14 return below.
  if (z == z0) {
    while (fac_corridor_row(xa, xb, za - 1)) za--;
  } else if (fac_corridor_row(xa, xb, z - 1)) {
    return;
  }
  while (fac_corridor_row(xa, xb, zb + 1)) zb++;
  float cx = 0.5f * (fac_cell_to_world(xa) + fac_cell_to_world(xb));
  float cz = 0.5f * (fac_cell_to_world(za) + fac_cell_to_world(zb));
  // Half sizes: cells 4 to 6 give 1.25 * 3 = 3.75, centred on cell 5.
  float hx = 1.25f * (float)(xb - xa + 1), hz = 1.25f * (float)(zb - za + 1);
  // A fixed seed, because the cell that draws the slab changes as the player moves.
  mdl_seed = -1.0f;
  fac_emit_coded_box(cx, -0.1f, cz, hx, 0.1f, hz, 0x1e5);
  fac_emit_coded_box(cx, c + 0.1f, cz, hx, 0.1f, hz, 0x86);
}

// The once-per-panel dressing of a wall against solid ground, in the panel's frame.
static void panel_dressing(int32_t d, int32_t corridor, float c, float L) {
  if (mdl_push()) {
    mdl_translate(0.9f, 0.55f, 0.0f);
    mdl_rotate_z(-0.42f);
    fac_emit_coded_box(0.0f, 0.0f, 0.0f, 0.1f, 0.62f, L - 0.03f, 0x200);
    mdl_pop();
  }
  fac_emit_coded_box(0.35f, 0.015f, 0.0f, 0.05f, 0.012f, L, 0x82);
  // Sides 1 and 3 only, so of two facing corridor walls just one carries this run.
  if (corridor && (d == 1 || d == 3)) {
    fac_emit_coded_box(0.15f, c - 0.9f, 0.0f, 0.55f, 0.4f, L, 0x200);
    fac_emit_coded_box(0.95f, c - 1.6f, 0.0f, 0.25f, 0.05f, L, 0x81);
  }
}

// The dressing of one cell's wall against solid ground, in the wall's frame (local +x toward the
// wall 1.25 away, local z along it).
static void cell_dressing(int32_t x, int32_t z, int32_t d, int32_t corridor, float c) {
  float t = game_time;
  // J counts cells along the wall, so the spacing tests below repeat along it whichever way it
  // runs.
  int32_t J = d < 2 ? z : x;
  if (J & 1) mdl_glow_box_at(0.67f, 0.45f, 0.0f, 0.03f, 0.16f, 0.45f, 1.0f, 0.68f, 0.38f, 5.0f);
  if (corridor && (J & 1) == 0) {
    if (d == 0 || d == 2) {
      // The arch from here to -5.95 fits a corridor three cells wide: the far wall is then at 1.25
      // - 7.5 = -6.25, and the arch is symmetric about the middle cell at -2.5.
      fac_emit_coded_box(1.0f, c / 2.0f, 0.0f, 0.25f, c / 2.0f, 0.4f, 0x201);
      beam(0.95f, c - 1.6f, 0.0f, -0.35f, c - 0.5f, 0.0f, 0.22f, 0.0f, FAC_PALETTE[1], 16);
      beam(-0.35f, c - 0.5f, 0.0f, -4.65f, c - 0.5f, 0.0f, 0.22f, 0.0f, FAC_PALETTE[1], 16);
      beam(-4.65f, c - 0.5f, 0.0f, -5.95f, c - 1.6f, 0.0f, 0.22f, 0.0f, FAC_PALETTE[1], 16);
    } else {
      fac_emit_coded_box(1.0f, c / 2.0f, 0.0f, 0.25f, c / 2.0f, 0.4f, 0x201);
      fac_emit_coded_box(0.15f, c - 0.9f, 0.0f, 0.58f, 0.43f, 0.08f, 0x81);
    }
  }
  // The chain allows one of these three fittings per cell. J = 67 satisfies both this test and J %
  // 13 == 2: a corridor takes this one, a room the last.
  if (corridor && J % 9 == 4) {
    fac_emit_coded_box(1.1f, 1.5f, 0.0f, 0.15f, 0.5f, 0.5f, 0x80);
    if (mdl_push()) {
      mdl_translate(0.94f, 1.6f, 0.0f);
      mdl_rotate_z(MATH_HALF_PI);
      fac_emit_coded_box(0.0f, 0.0f, 0.0f, 0.3f, 0.01f, 0.55f, 0x10d);
      mdl_pop();
    }
    mdl_glow_box_at(0.92f, 1.6f, 0.0f, 0.005f, 0.26f, 0.5f, 0.2f, 0.8f, 1.0f, 0.8f + 0.3f * math_sin(2.0f * t + (float)x));
  } else if (J % 9 == 7) {
    fac_emit_coded_box(0.95f, 1.1f, 0.0f, 0.3f, 1.1f, 0.6f, 0x64);
    int32_t on = math_sin(3.0f * t + (float)z) > 0.0f;
    // Only the red part changes, so the light switches colour and never goes dark.
    mdl_glow_box_at(0.64f, 1.9f, 0.3f, 0.005f, 0.04f, 0.04f, on ? 1.0f : 0.2f, 1.0f, 0.3f, 3.0f);
  } else if (J % 13 == 2) {
    fac_emit_coded_box(1.13f, 1.3f, 0.0f, 0.12f, 0.35f, 0.25f, 0x69);
    fac_emit_coded_box(1.0f, 1.3f, 0.0f, 0.01f, 0.3f, 0.2f, 0x8c);
  }
  if (!corridor) {
    // The post reaches from 0.1 c to the ceiling: for c = 8, from 0.8 to 8.
    if ((x + z) % 3 == 0) fac_emit_coded_box(1.0625f, 0.55f * c, 0.0f, 0.05f, 0.45f * c, 0.14f, 0x80);
    else if ((z + 5 * x) % 7 == 0) fac_emit_coded_box(1.0f, 2.6f, 0.0f, 0.03f, 0.35f, 0.5f, 0x62);
    return;
  }
  if ((d == 0 || d == 2) && J % 3 == 0) fac_emit_coded_box(-2.5f, 0.012f, 0.0f, 0.45f, 0.012f, 0.9f, 0x81);
  if (J % 6 == 3 && mdl_push()) {
    // A valve wheel on the wall: the hub, then its three spokes turning.
    mdl_translate(1.05f, 3.2f, 0.0f);
    // This turns local y onto the wall's normal, so the later turns about y spin the wheel flat
    // against the wall.
    mdl_rotate_z(MATH_HALF_PI);
    mdl_box(0.9f, 0.2f, 0.9f, 0.4f, METAL[0], METAL[1], METAL[2], 4);
    mdl_translate(0.0f, -0.25f, 0.0f);
    mdl_rotate_y(9.0f * t + (float)x);
    for (int32_t k = 0; k < 3; k++) {
      fac_emit_coded_box(0.4f, 0.0f, 0.0f, 0.38f, 0.02f, 0.1f, 0x81);
      // A third of a turn in radians, added after each spoke.
      mdl_rotate_y(2.094f);
    }
    mdl_pop();
  }
  // Along any wall x + z changes parity at each cell, so pipe pieces one cell long alternate with
  // gaps. Side 0 has them where x + z is odd, side 1 where it is even.
  if ((d % 2 == 1) == ((x + z) % 2 == 0)) {
    float h1 = d >= 2 ? 4.5f : 4.2f, h2 = d >= 2 ? 4.95f : 4.65f;
    int32_t pipe = (z + 3 * x) % 5 == 0 ? 8 : 7;
    beam(1.0f, h1, -1.25f, 1.0f, h1, 1.25f, 0.2f, 0.0f, FAC_PALETTE[pipe], 16);
    beam(1.05f, h2, -1.25f, 1.05f, h2, 1.25f, 0.05f, 0.0f, FAC_PALETTE[1], 6);
  }
}

// The walls of one cell: whole panels from the first cell of each run of equal keys, then the
// dressing where the cell faces solid ground.
static void cell_walls(int32_t x, int32_t z, int32_t x0, int32_t z0, float c) {
  int32_t corridor = fac_room_grid[z * FAC_GRID + x] == 0;
  float wx = fac_cell_to_world(x), wz = fac_cell_to_world(z);
  for (int32_t d = 0; d < 4; d++) {
    float t = fac_ceiling_at(x + SIDE_DX[d], z + SIDE_DZ[d]);
    if (t >= c) continue;
    int32_t key = fac_wall_key(x, z, d);
    // Along the wall: +z for the x sides, +x for the z sides.
    int32_t ax = d < 2 ? 0 : 1, az = d < 2 ? 1 : 0;
    // A run may begin before the window, so its first visible cell counts backward too; later
    // cells of the run see an equal key before them and draw no panel.
    int32_t first = d < 2 ? z == z0 : x == x0;
    int32_t before = 0, after = 0, draws = 1;
    if (first) {
      while (fac_wall_key(x - ax * (before + 1), z - az * (before + 1), d) == key) before++;
    } else if (fac_wall_key(x - ax, z - az, d) == key) {
      draws = 0;
    }
    float L = 0.0f;
    if (draws) {
      while (fac_wall_key(x + ax * (after + 1), z + az * (after + 1), d) == key) after++;
      // L is half the length. Two cells before and three after make six: L = 7.5, with the centre
      // shifted 1.25 forward from this cell.
      L = 1.25f * (float)(before + after + 1);
      float shift = 1.25f * (float)(after - before);
      if (mdl_push()) {
        mdl_translate(wx + shift * (float)ax, 0.0f, wz + shift * (float)az);
        mdl_rotate_y(SIDE_ANGLE[d]);
        mdl_seed = -1.0f;
        // The near face is at 1.37 - 0.12 = 1.25, the cell's edge. The panel fills only the height
        // between the ceilings: t = 5 and c = 8 give 5 to 8, leaving the opening below free.
        fac_emit_coded_box(1.37f, (c + t) / 2.0f, 0.0f, 0.12f, (c - t) / 2.0f, L, corridor ? 0x183 : 0x64);
        mdl_seed = (float)(13 * z + 7 * x);
        if (t == 0.0f) panel_dressing(d, corridor, c, L);
        mdl_pop();
      }
    }
    // Above an opening there is no wall at floor level to dress. This part runs for every cell of
    // a run, also those that drew no panel.
    if (t != 0.0f || !mdl_push()) continue;
    mdl_translate(wx, 0.0f, wz);
    mdl_rotate_y(SIDE_ANGLE[d]);
    cell_dressing(x, z, d, corridor, c);
    mdl_pop();
  }
}

void fac_draw_wall_grid() {
  mdl_identity();
  int32_t x0, x1, z0, z1;
  cell_window(FAC_WALL_RANGE_CELLS, 0, FAC_GRID - 1, &x0, &x1, &z0, &z1);
  for (int32_t z = z0; z <= z1; z++) {
    for (int32_t x = x0; x <= x1; x++) {
      if (!fac_cell_walkable(x, z)) continue;
      float c = fac_ceiling_at(x, z);
      mdl_seed = (float)(13 * z + 7 * x);
      if (fac_corridor_cell(x, z)) {
        corridor_block(x, z, x0, z0, c);
        // corridor_block may have left its fixed seed behind, so the cell's own is set again for
        // its walls.
        mdl_seed = (float)(13 * z + 7 * x);
      }
      cell_walls(x, z, x0, z0, c);
    }
  }
  mdl_seed = 0.0f;
}

// ---- lamp fixtures ----

void fac_draw_lamp_fixtures() {
  mdl_identity();
  for (int32_t i = 0; i < fac_level_light_count && i < FAC_LEVEL_LIGHTS_MAX; i++) {
    const FacLevelLight* l = &fac_level_lights[i];
    // Other kinds, such as the light of a flame-jet trap, have no lamp body.
    if (l->kind != FAC_LIGHT_STEADY && l->kind != FAC_LIGHT_FLICKER) continue;
    // The two distances are added, so the range is a diamond: 10 along x and 10 along z count as
    // 20. The room shells test each axis alone.
    if (math_fabs(l->x - fac_player_x) + math_fabs(l->z - fac_player_z) > FAC_LAMP_RANGE) continue;
    fac_emit_coded_box(l->x, l->y + 0.17f, l->z, 0.22f, 0.04f, 0.22f, 0x80);
    // The glowing plate's top touches the housing's underside, 0.13 above the light's point.
    mdl_glow_box_at(l->x, l->y + 0.11f, l->z, 0.17f, 0.02f, 0.17f, l->r, l->g, l->b,
                    l->kind == FAC_LIGHT_FLICKER ? 1.5f : 3.5f);
  }
}

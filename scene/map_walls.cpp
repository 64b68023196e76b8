// The boxes of the battle map's structures: a straight wall run with its lower parts, windows,
// doorways, masonry or timber planks, cornice and plinth; broken wall ends; pillars for lone wall
// cells; and the raised platforms with deck, trims, windows and parapets. Called by the rebuild
// of the structure cache, always from an identity matrix, so every box is in world coordinates.
#include "battle/battle.h"
#include "battle/grid.h"
#include "scene/map.h"

// The static arrays here hold colour alone; the material number in each trailing note is passed
// separately at the call, so a change of one must be carried over to the other by hand.
static const float k_stone_trim[3] = {0.3f, 0.295f, 0.28f};  // material 12
static const float k_dark_base[3] = {0.15f, 0.145f, 0.14f};  // material 12
static const float k_frame_stone[3] = {0.5f, 0.48f, 0.43f};  // material 6
static const float k_timber[3] = {0.26f, 0.16f, 0.09f};      // material 10
static const float k_rebar[3] = {0.2f, 0.1f, 0.06f};

// The emission state: the run axis and the centre line of the current wall across it.
static int32_t s_axis = 0;
// Set by scene_wall_run and read by the frame and broken-end functions, which take no line of
// their own. Pillars and platforms pass their line to scene_run_box explicitly and set just the
// axis, so this value stays whatever the last wall run left.
static float s_v = 0.0f;

// Row-major index with no bounds check; the caller must know that the cell lies on the grid.
static int32_t map_walls_cell_index(int32_t x, int32_t y) { return y * BATTLE_GRID + x; }

// Kinds 11 to 13 pick rows 1 to 3, so 12 gives row 2, the same brown as k_timber. Any other kind
// falls back to the grey of row 0.
void scene_wall_colour(int32_t kind, float out[3]) {
  static const float colours[4][3] = {
      {0.34f, 0.34f, 0.34f}, {0.34f, 0.14f, 0.10f}, {0.26f, 0.16f, 0.09f}, {0.42f, 0.44f, 0.45f}};
  int32_t row = kind >= 11 && kind <= 13 ? kind - 10 : 0;
  out[0] = colours[row][0];
  out[1] = colours[row][1];
  out[2] = colours[row][2];
}

int32_t scene_wall_material(int32_t kind) {
  if (kind == 11) return 11;
  if (kind == 12) return 10;
  if (kind == 13) return 12;
  return 2;
}

// Returns 1 for full wall, 2 for window, 3 for low wall, matching the CLASS_ values below. The
// object is tested first, so a cell of kind 1 with object 35 or more is a window, not a low wall.
// Off the map counts as full wall, which also keeps the index in range.
int32_t scene_struct_cell_class(int32_t x, int32_t y) {
  if (!bmap_in_bounds(x, y)) return 1;
  int32_t i = map_walls_cell_index(x, y);
  if (battle_grid.object[i] >= 35) return 2;
  if (battle_grid.kind[i] == 1 && battle_grid.object[i] == 0) return 3;
  return 1;
}

// Turns the interval along the run and in height into a centre and half extents, then places the
// box by s_axis: 0 runs along x, anything else along z. The caller must set s_axis first. The
// matrix is reset before and after, so a transform set by the caller has no effect and is lost.
void scene_run_box(float u0, float u1, float y0, float y1, float v, float half_thickness, float rounding,
                   const float rgb[3], int32_t material) {
  // Tiny and reversed intervals are silently dropped. Callers lean on this: a lintel whose roof
  // lies below its underside simply vanishes, but ends that may be swapped have to be sorted
  // before the call.
  if (u1 - u0 < 0.01f || y1 - y0 < 0.005f) return;
  float uc = (u0 + u1) * 0.5f, yc = (y0 + y1) * 0.5f, hu = (u1 - u0) * 0.5f, hy = (y1 - y0) * 0.5f;
  mdl_identity();
  if (s_axis == 0) {
    mdl_translate(uc, yc, v);
    mdl_box(hu, hy, half_thickness, rounding, rgb[0], rgb[1], rgb[2], material);
  } else if (material == 10) {
    // Timber keeps its grain along the run: the box is turned rather than stretched.
    mdl_translate(v, yc, uc);
    // A quarter turn about y: the box's own x axis now points along world -z, so hu stays its
    // first extent as in the axis 0 case.
    mdl_matrix.x_axis = vec3_make(0.0f, 0.0f, -1.0f);
    mdl_matrix.z_axis = vec3_make(1.0f, 0.0f, 0.0f);
    mdl_box(hu, hy, half_thickness, rounding, rgb[0], rgb[1], rgb[2], material);
  } else {
    mdl_translate(v, yc, uc);
    mdl_box(half_thickness, hy, hu, rounding, rgb[0], rgb[1], rgb[2], material);
  }
  mdl_identity();
}

// A point of run space (u along the run, y up, w across) in the world.
static Vec3 run_point(float u, float y, float w) {
  return s_axis == 0 ? vec3_make(u, y, w) : vec3_make(w, y, u);
}

// Two jambs and a head, each lapping 0.01 over the surrounding wall, plus an optional sill that is
// thicker and so stands out further. Needs both s_axis and s_v from the current run.
void scene_opening_frame(float u0, float u1, float y0, float y1, int32_t timber, int32_t sill) {
  mdl_seed = 3.0f;
  const float* rgb = timber ? k_timber : k_frame_stone;
  int32_t mat = timber ? 10 : 6;
  scene_run_box(u0 - 0.01f, u0 + 0.055f, y0, y1, s_v, 0.225f, 0.01f, rgb, mat);
  scene_run_box(u1 - 0.055f, u1 + 0.01f, y0, y1, s_v, 0.225f, 0.01f, rgb, mat);
  scene_run_box(u0, u1, y1 - 0.07f, y1 + 0.01f, s_v, 0.225f, 0.01f, rgb, mat);
  if (sill) scene_run_box(u0 + 0.04f, u1 - 0.04f, y0 - 0.02f, y0 + 0.03f, s_v, 0.27f, 0.012f, rgb, mat);
  mdl_seed = -1.0f;
}

// Builds a ragged end at u, pointing towards d, from courses one third high. Each course gets a
// stub of hashed length, some drop a loose block at the foot, and kind 1 also shows bent-out bars.
void scene_wall_broken_end(float u, int32_t d, float y0, float y1, float w, int32_t kind) {
  float rgb[3];
  // Kind 13 breaks open to show the colour and material of kind 11, a little thinner than the wall
  // so that the outer skin stands proud of it.
  int32_t k = kind == 13 ? 11 : kind;
  scene_wall_colour(k, rgb);
  int32_t mat = scene_wall_material(k);
  if (kind == 13) w *= 0.86f;
  float dir = d < 0 ? -1.0f : 1.0f;
  // Courses are counted from height zero, not from y0, so they line up between ends that start at
  // different heights. With y0 = 0.5 the first is c = 1, from 0.333, clipped below to 0.5.
  for (int32_t c = math_floor_int(3.0f * y0);; c++) {
    float bottom = (float)c / 3.0f;
    if (bottom >= y1 - 0.05f) break;
    float lo = math_fmax(bottom, y0), hi = math_fmin(bottom + 1.0f / 3.0f, y1 - 0.06f);
    if (hi <= lo) continue;
    // The hash takes just the position and the course, so a rebuild is fed the same input for the
    // same end. Its bits are shared out below: the low 8 for length, higher ones for the block and
    // the bars.
    uint32_t h = scene_struct_hash(math_trunc_int(8.0f * u) - 31 * math_trunc_int(-4.0f * s_v), c, 3);
    float t = math_clamp((bottom - y0) / math_fmax(0.5f, y1 - y0), 0.0f, 1.0f);
    // The extra length shrinks with height: at most 255 * 0.001411765 = 0.36 at the foot, and 0.14
    // when t reaches 1, so the break slopes back towards the top.
    float j = (float)(h & 255u) * (0.001411765f - 0.0008627452f * t);
    // The stub begins 0.04 inside the wall to leave no gap. For d below zero a lies right of b,
    // hence the min and max in the call.
    float a = u - dir * 0.04f, b = u + dir * (0.05f + j);
    scene_run_box(math_fmin(a, b), math_fmax(a, b), lo, hi, s_v, w, 0.012f, rgb, mat);
    // About one course in three, and not one clipped to 0.2 or less, leaves a block on the floor.
    // It lies at y0 whatever the course, starting 0.06 beyond that course's stub.
    if ((h >> 8) % 3u == 0u && hi - lo > 0.2f) {
      float across = (h >> 12) & 1u ? 0.4f * w : -0.4f * w;
      float c0 = u + dir * (0.05f + j + 0.06f), c1 = u + dir * (0.05f + j + 0.24f);
      scene_run_box(math_fmin(c0, c1), math_fmax(c0, c1), y0, y0 + 1.0f / 6.0f, s_v + across,
                    kind == 13 ? 0.43f * w : 0.5f * w, 0.012f, rgb, mat);
    }
    // Every second course carries a bar. Its reach is 0.23 to 0.41 plus j against the stub's 0.05
    // plus j, so at least 0.18 of it shows.
    if (kind == 1 && (c & 1)) {
      float face = (h >> 14) & 1u ? 0.5f * w : -0.5f * w;
      float ym = (lo + hi) * 0.5f - 0.05f + 0.02f * (float)((h >> 20) & 7u);
      float reach = 0.23f + j + 0.012f * (float)((h >> 16) & 15u);
      Vec3 p0 = run_point(u - dir * 0.04f, ym, s_v + face);
      Vec3 p1 = run_point(u + dir * reach, ym + 0.05f, s_v + face * 1.3f);
      mdl_identity();
      mdl_beam(p0, &p1, 0.013f, 0.0f, k_rebar, 4);
    }
  }
}

// ---- one wall run ------------------------------------------------------------------------------

enum { CLASS_FULL = 1, CLASS_WINDOW = 2, CLASS_LOW = 3, CLASS_SPAN = 4 };

// What the helpers need to know about one run. Cells are indexed from 0 at the run's first cell,
// and cls has room for a run across the whole grid. End codes: 1 meets a crossing wall, 2 ends the
// cornice flush, 3 is broken.
struct RunInfo {
  int32_t n, first, line;
  int32_t cls[BATTLE_GRID];
  float u_start, u_end;
  float gmin, gmax, roof, yb, w;
  int32_t start_code, finish_code;
};

// Inner cell borders fall on whole grid lines, while the first and last cells take the adjusted
// run ends. With first = 4, cell 2 starts at 6. Using these two functions keeps the parts of a run
// flush at its ends.
static float cell_u0(const RunInfo& r, int32_t i) { return i == 0 ? r.u_start : (float)(r.first + i); }
static float cell_u1(const RunInfo& r, int32_t i) { return i == r.n - 1 ? r.u_end : (float)(r.first + i + 1); }

// A full-wall cell lies on both sides of position i (scanning outward, stopping at a low wall
// or the run's end).
static int32_t framed(const RunInfo& r, int32_t i0, int32_t i1) {
  int32_t left = 0, right = 0;
  for (int32_t j = i0 - 1; j >= 0; j--) {
    if (r.cls[j] == CLASS_LOW) break;
    if (r.cls[j] == CLASS_FULL) {
      left = 1;
      break;
    }
  }
  for (int32_t j = i1 + 1; j < r.n; j++) {
    if (r.cls[j] == CLASS_LOW) break;
    if (r.cls[j] == CLASS_FULL) {
      right = 1;
      break;
    }
  }
  return left && right;
}

// Timber: horizontal planks in rows with interlocking or ragged ends, and a wall plate on top.
static void timber_stretch(const RunInfo& r, int32_t f, int32_t l, int32_t side) {
  float ht = side == 2 ? 0.47f : 0.18f;
  for (int32_t row = 0; r.gmin + 0.206f * (float)row < r.roof - 0.05f; row++) {
    // Rows rise by 0.206 but planks are 0.214 high, so neighbours overlap by 0.008 and no slit
    // shows. Row 0 reaches 0.12 below the lowest ground.
    float y0 = row == 0 ? r.gmin - 0.12f : r.gmin + 0.206f * (float)row - 0.004f;
    float y1 = r.gmin + 0.206f * (float)row + 0.21f;
    int32_t i = f;
    while (i <= l) {
      int32_t g0 = i, g1 = i;
      // Row 10 starts 2.06 above the lowest ground; from there on one plank bridges windows and
      // doorways as the lintel.
      if (row >= 10) {
        g1 = l;
      } else {
        auto covered = [&](int32_t k) {
          // Rows 0 to 3 also run under windows: row 3 ends at 0.618 + 0.21 = 0.828, just below the
          // frame's sill on level ground.
          return r.cls[k] == CLASS_FULL || (row <= 3 && r.cls[k] == CLASS_WINDOW);
        };
        if (!covered(i)) {
          i++;
          continue;
        }
        while (g1 + 1 <= l && covered(g1 + 1)) g1++;
      }
      uint32_t hash = scene_struct_hash(s_axis + 2 * r.line, r.first + g0, row);
      float u0 = cell_u0(r, g0), u1 = cell_u1(r, g1);
      // Adding the axis gives crossing walls opposite parity, so in any row one wall's plank
      // passes through the corner and the other's stops short. platform_timber_walls uses the same
      // rule.
      int32_t interlock = (row + s_axis) & 1;
      if (g0 == 0 && r.start_code == 1) u0 += interlock ? -0.15f : 0.02f;
      // Shifts a broken plank end from 0.18 inward to 0.279 outward. The finish end uses the next
      // 8 hash bits, so both ends of one plank vary separately.
      if (g0 == 0 && r.start_code == 3) u0 += 0.18f - 0.0018f * (float)(hash & 255u);
      if (g1 == r.n - 1 && r.finish_code == 1) u1 += interlock ? 0.15f : -0.02f;
      if (g1 == r.n - 1 && r.finish_code == 3) u1 -= 0.18f - 0.0018f * (float)((hash >> 8) & 255u);
      float tone = 0.86f + 0.018f * (float)((hash >> 16) & 15u);
      const float rgb[3] = {k_timber[0] * tone, k_timber[1] * tone, k_timber[2] * tone};
      mdl_seed = (float)(hash % 89u) * 0.37f;
      scene_run_box(u0, u1, y0, y1, s_v, ht, 0.085f, rgb, 10);
      mdl_seed = -1.0f;
      i = g1 + 1;
    }
  }
  float u0 = cell_u0(r, f), u1 = cell_u1(r, l);
  // The wall plate reaches past a crossing wall but stays 0.3 back from a broken end.
  if (f == 0 && r.start_code == 1) u0 -= 0.1f;
  if (f == 0 && r.start_code == 3) u0 += 0.3f;
  if (l == r.n - 1 && r.finish_code == 1) u1 += 0.1f;
  if (l == r.n - 1 && r.finish_code == 3) u1 -= 0.3f;
  mdl_seed = 2.0f;
  scene_run_box(u0, u1, r.roof - 0.02f, r.roof + 0.05f, s_v, side == 2 ? 0.5f : 0.23f, 0.015f, k_timber, 10);
  mdl_seed = -1.0f;
}

// How far the cornice passes the wall's end: 0.035 matches its overhang on the faces, code 2 stops
// flush, and a broken end pulls it back by 0.22. An end inside the run keeps the overhang.
static float cornice_end(int32_t at_run_end, int32_t code) {
  if (!at_run_end) return 0.035f;
  if (code == 2) return 0.0f;
  if (code == 3) return -0.22f;
  return 0.035f;
}

static void masonry_stretch(const RunInfo& r, int32_t f, int32_t l, int32_t kind, const float rgb[3], int32_t mat) {
  // With full cells alone, one box does. Otherwise piers stand between the openings and a lintel
  // spans them all: full, window, full gives two piers and one lintel three cells long.
  int32_t only_full = 1;
  for (int32_t i = f; i <= l; i++) only_full &= r.cls[i] == CLASS_FULL;
  float uf = cell_u0(r, f), ul = cell_u1(r, l);
  if (only_full) {
    scene_run_box(uf, ul, r.yb, r.roof, s_v, r.w, 0.0f, rgb, mat);
  } else {
    int32_t i = f;
    while (i <= l) {
      if (r.cls[i] != CLASS_FULL) {
        i++;
        continue;
      }
      int32_t g1 = i;
      while (g1 + 1 <= l && r.cls[g1 + 1] == CLASS_FULL) g1++;
      scene_run_box(cell_u0(r, i), cell_u1(r, g1), r.yb, r.gmax + 2.05f, s_v, r.w, 0.0f, rgb, mat);
      i = g1 + 1;
    }
    // The lintel starts 0.01 below the pier tops, closing the joint.
    scene_run_box(uf, ul, r.gmax + 2.04f, r.roof, s_v, r.w, 0.0f, rgb, mat);
  }
  if (battle_bio == 0 || battle_bio == 1 || battle_bio == 14) {
    // Where the upper wall drops to a low wall, the break starts at 0.9, the top of the low wall's
    // coping. The neighbouring cell exists because of the f > 0 test before it.
    if (f > 0 && r.cls[f - 1] == CLASS_LOW) scene_wall_broken_end(uf, -1, r.gmax + 0.9f, r.roof, r.w, kind);
    if (l < r.n - 1 && r.cls[l + 1] == CLASS_LOW) scene_wall_broken_end(ul, 1, r.gmax + 0.9f, r.roof, r.w, kind);
  }
  if (f == 0 && r.start_code == 3) scene_wall_broken_end(uf, -1, r.yb, r.roof, r.w, kind);
  if (l == r.n - 1 && r.finish_code == 3) scene_wall_broken_end(ul, 1, r.yb, r.roof, r.w, kind);
  float c0 = uf - cornice_end(f == 0, r.start_code), c1 = ul + cornice_end(l == r.n - 1, r.finish_code);
  scene_run_box(c0, c1, r.roof, r.roof + 0.07f, s_v, r.w + 0.035f, 0.012f, k_stone_trim, 12);
}

// Sets the emission state, fills a RunInfo, then emits the run from the bottom up: lower parts,
// frames, upper wall and, for masonry, the plinth. first and last are inclusive cells along the
// axis; line is the fixed coordinate across it.
void scene_wall_run(int32_t axis, int32_t line, int32_t first, int32_t last, int32_t start_code,
                    int32_t finish_code) {
  // Keeps the run within cls and rejects empty ones. line is not checked here, so the caller must
  // keep it on the grid.
  if (first < 0 || last >= BATTLE_GRID || last < first) return;
  // Must come before the reads of scene_struct for side and roof below.
  scene_struct_ensure();
  s_axis = axis;
  RunInfo r;
  r.n = last - first + 1;
  r.first = first;
  r.line = line;
  r.start_code = start_code;
  r.finish_code = finish_code;
  int32_t fx = axis == 0 ? first : line, fy = axis == 0 ? line : first;
  // Kind, side and roof are read at the first cell and hold for the entire run, so callers must
  // split runs where these change.
  int32_t kind = scene_struct_kind(fx, fy);
  int32_t side = scene_struct.side[axis][map_walls_cell_index(fx, fy)];
  r.w = scene_wall_half_thickness(side);
  s_v = (float)line + 0.5f + scene_wall_offset(side);
  for (int32_t i = 0; i < r.n; i++) {
    int32_t x = axis == 0 ? first + i : line, y = axis == 0 ? line : first + i;
    // A cell without a structure inside the run is a doorway. That test comes first, because
    // scene_struct_cell_class would call such a cell a full wall.
    r.cls[i] = scene_struct_kind(x, y) == 0 ? CLASS_SPAN : scene_struct_cell_class(x, y);
    float g = bmap_ground_height((float)x + 0.5f, (float)y + 0.5f);
    if (i == 0 || g < r.gmin) r.gmin = g;
    if (i == 0 || g > r.gmax) r.gmax = g;
  }
  r.roof = scene_struct.roof[map_walls_cell_index(fx, fy)];
  // Wall bottoms follow the lowest ground and opening heights the highest, so on a slope the foot
  // stays buried and the openings stay level.
  r.yb = r.gmin - 0.15f;
  // An end against a crossing wall reaches to that wall's far face.
  r.u_start = (float)first;
  r.u_end = (float)(last + 1);
  int32_t lx = axis == 0 ? last : line, ly = axis == 0 ? line : last;
  if (start_code == 1) {
    int32_t s2 = scene_struct.side[1 - axis][map_walls_cell_index(fx, fy)];
    // Uses the side of the crossing wall, stored under the other axis. With no offset and a half
    // thickness of 0.2, a run from cell 4 starts at 4.3.
    r.u_start = (float)first + 0.5f + scene_wall_offset(s2) - scene_wall_half_thickness(s2);
  }
  if (finish_code == 1) {
    int32_t s2 = scene_struct.side[1 - axis][map_walls_cell_index(lx, ly)];
    r.u_end = (float)last + 0.5f + scene_wall_offset(s2) + scene_wall_half_thickness(s2);
  }
  float rgb[3];
  scene_wall_colour(kind, rgb);
  int32_t mat = scene_wall_material(kind);
  int32_t timber = kind == 12;

  // Lower parts: window breasts and low walls.
  for (int32_t i = 0; i < r.n;) {
    int32_t c = r.cls[i];
    if (c != CLASS_WINDOW && c != CLASS_LOW) {
      i++;
      continue;
    }
    int32_t g1 = i;
    while (g1 + 1 < r.n && r.cls[g1 + 1] == c) g1++;
    float u0 = cell_u0(r, i), u1 = cell_u1(r, g1);
    // A window breast ends at 0.83, inside the sill that starts at 0.82, so no seam shows. A low
    // wall ends at 0.84, where its coping begins.
    float top = r.gmax + (c == CLASS_WINDOW ? 0.83f : 0.84f);
    if (!timber) {
      scene_run_box(u0, u1, r.yb, top, s_v, r.w, 0.0f, rgb, mat);
      if (c == CLASS_LOW) {
        scene_run_box(u0 - 0.02f, u1 + 0.02f, r.gmax + 0.84f, r.gmax + 0.9f, s_v, r.w + 0.03f, 0.012f, k_stone_trim,
                      12);
      }
    }
    if (i == 0 && start_code == 3) scene_wall_broken_end(u0, -1, r.yb, top, r.w, kind);
    if (g1 == r.n - 1 && finish_code == 3) scene_wall_broken_end(u1, 1, r.yb, top, r.w, kind);
    i = g1 + 1;
  }
  // Windows: framed between full walls, else only a sill.
  for (int32_t i = 0; i < r.n; i++) {
    // Adjacent windows each get their own frame, unlike doorway cells, which are joined into one
    // wide opening below.
    if (r.cls[i] != CLASS_WINDOW) continue;
    float u0 = cell_u0(r, i), u1 = cell_u1(r, i);
    if (framed(r, i, i)) {
      scene_opening_frame(u0, u1, r.gmax + 0.84f, r.gmax + 2.04f, timber, 1);
    } else {
      scene_run_box(u0, u1, r.gmax + 0.82f, r.gmax + 0.88f, s_v, r.w + 0.04f, 0.012f, timber ? k_timber : k_frame_stone,
                    timber ? 10 : 6);
    }
  }
  // Doorways.
  for (int32_t i = 0; i < r.n;) {
    if (r.cls[i] != CLASS_SPAN) {
      i++;
      continue;
    }
    int32_t g1 = i;
    while (g1 + 1 < r.n && r.cls[g1 + 1] == CLASS_SPAN) g1++;
    if (framed(r, i, g1)) scene_opening_frame(cell_u0(r, i), cell_u1(r, g1), r.gmin, r.gmax + 2.04f, timber, 0);
    i = g1 + 1;
  }
  // The upper wall, per segment between low-wall cells.
  for (int32_t s0 = 0; s0 < r.n;) {
    int32_t s1 = s0;
    while (s1 + 1 < r.n && r.cls[s1 + 1] != CLASS_LOW) s1++;
    if (r.cls[s0] == CLASS_LOW) {
      s0++;
      continue;
    }
    int32_t f = -1, l = -1;
    for (int32_t i = s0; i <= s1; i++) {
      if (r.cls[i] != CLASS_FULL) continue;
      if (f < 0) f = i;
      l = i;
    }
    if (f >= 0) {
      if (timber) timber_stretch(r, f, l, side);
      else masonry_stretch(r, f, l, kind, rgb, mat);
    }
    s0 = s1 + 1;
  }
  // Plinth under masonry.
  if (!timber) {
    // Runs on under windows and low walls but stops at doorways, so no threshold blocks them. At a
    // crossing wall it goes 0.02 further, as far as a plinth stands out from its wall.
    for (int32_t i = 0; i < r.n;) {
      if (r.cls[i] == CLASS_SPAN) {
        i++;
        continue;
      }
      int32_t g1 = i;
      while (g1 + 1 < r.n && r.cls[g1 + 1] != CLASS_SPAN) g1++;
      float u0 = cell_u0(r, i), u1 = cell_u1(r, g1);
      if (i == 0 && start_code == 1) u0 -= 0.02f;
      if (g1 == r.n - 1 && finish_code == 1) u1 += 0.02f;
      scene_run_box(u0, u1, r.yb, r.gmax + 0.13f, s_v, r.w + 0.02f, 0.01f, k_dark_base, 12);
      i = g1 + 1;
    }
  }
}

// ---- pillars and platforms -----------------------------------------------------------------------

void scene_wall_pillar(int32_t x, int32_t y) {
  scene_struct_ensure();
  int32_t kind = scene_struct_kind(x, y);
  int32_t cls = scene_struct_cell_class(x, y);
  float ground = bmap_ground_height((float)x + 0.5f, (float)y + 0.5f);
  float top = cls == CLASS_FULL ? scene_struct.roof[map_walls_cell_index(x, y)] : ground + 0.84f;
  if (kind == 12) {
    // Stacks pairs of logs crosswise, the axis changing with each layer. A layer is laid only if
    // its pitch ends more than 0.05 below the top: a height of 0.84 takes three, since 0.618 <
    // 0.79 but 0.824 is not.
    for (int32_t l = 0; ground + 0.206f * (float)(l + 1) < top - 0.05f; l++) {
      s_axis = l & 1;
      float line = s_axis == 0 ? (float)y + 0.5f : (float)x + 0.5f;
      float u0 = s_axis == 0 ? (float)x : (float)y;
      float y0 = ground + 0.206f * (float)l - 0.004f, y1 = ground + 0.206f * (float)l + 0.21f;
      mdl_seed = (float)((l + 3 * x + y) % 29);
      for (int32_t s = -1; s <= 1; s += 2) {
        scene_run_box(u0, u0 + 1.0f, y0, y1, line + 0.26f * (float)s, 0.15f, 0.085f, k_timber, 10);
      }
      mdl_seed = -1.0f;
    }
    return;
  }
  float rgb[3];
  scene_wall_colour(kind, rgb);
  int32_t mat = scene_wall_material(kind);
  s_axis = 0;
  float half = cls == CLASS_FULL ? 0.4f : 0.46f;
  float cx = (float)x + 0.5f, v = (float)y + 0.5f;
  scene_run_box(cx - half, cx + half, ground - 0.15f, top, v, half, 0.0f, rgb, mat);
  scene_run_box(cx - half - 0.03f, cx + half + 0.03f, top, top + 0.06f, v, half + 0.03f, 0.012f, k_stone_trim, 12);
  scene_run_box(cx - half - 0.02f, cx + half + 0.02f, ground - 0.15f, ground + 0.13f, v, half + 0.02f, 0.01f,
                k_dark_base, 12);
}

// Caller sets s_axis; v is the wall face and facing the side it looks to. The parts are stacked
// outward so none hides the next: front faces lie at 0.022 for the frame, 0.028 for the pane,
// 0.036 for the bars and 0.1 for the sill.
void scene_platform_window(float u, float y, float v, int32_t facing, float half_width, float half_height,
                           int32_t lit) {
  mdl_seed = 0.0f;
  float out = facing < 0 ? -1.0f : 1.0f;
  scene_run_box(u - half_width - 0.05f, u + half_width + 0.05f, y - half_height - 0.05f, y + half_height + 0.05f, v,
                0.022f, 0.008f, k_frame_stone, 6);
  float pv = v + out * 0.012f;
  if (lit) {
    static const float pane[3] = {1.0f, 0.72f, 0.38f};
    // The glow is global state, so it is put back before the bars and sill, which must not shine.
    float saved = mdl_glow;
    mdl_glow = 1.15f;
    scene_run_box(u - half_width, u + half_width, y - half_height, y + half_height, pv, 0.016f, 0.004f, pane, 5);
    mdl_glow = saved;
  } else {
    static const float pane[3] = {0.1f, 0.11f, 0.12f};
    scene_run_box(u - half_width, u + half_width, y - half_height, y + half_height, pv, 0.016f, 0.004f, pane, 19);
  }
  float bv = v + out * 0.02f;
  scene_run_box(u - 0.016f, u + 0.016f, y - half_height, y + half_height, bv, 0.016f, 0.004f, k_frame_stone, 6);
  float cross = y + 0.38f * half_height;
  scene_run_box(u - half_width, u + half_width, cross - 0.016f, cross + 0.016f, bv, 0.016f, 0.004f, k_frame_stone, 6);
  scene_run_box(u - half_width - 0.09f, u + half_width + 0.09f, y - half_height - 0.09f, y - half_height - 0.04f,
                v + out * 0.04f, 0.06f, 0.01f, k_stone_trim, 12);
  mdl_seed = -1.0f;
}

// One side of a platform: its axis, the line of its outer edge, its first cell and length, and
// the outward direction.
struct PlatformSide {
  int32_t axis;
  float edge;
  int32_t first, length, out;
  // The value -10 works without a special case: the window test spans -11 to -9, which no cell
  // index meets, and the parapet test asks for zero or more.
  int32_t ramp;  // the ramp's position along the side, -10 none
};

static void platform_timber_walls(int32_t region, const LevelRegion& reg, float g, float top) {
  float x0 = (float)reg.x0, x1 = (float)reg.x1 + 1.0f, z0 = (float)reg.y0, z1 = (float)reg.y1 + 1.0f;
  for (int32_t row = 0;; row++) {
    // The first row lies wholly below ground level g, and the last is clipped to the deck height.
    float y0 = g - 0.206f + 0.206f * (float)row;
    if (y0 >= top - 0.05f) break;
    float y1 = math_fmin(y0 + 0.21f, top);
    for (int32_t axis = 0; axis < 2; axis++) {
      for (int32_t side = 0; side < 2; side++) {
        s_axis = axis;
        uint32_t hash = scene_struct_hash(2 * (2 * region + axis) + side, row, 5);
        int32_t interlock = (row + axis) & 1;
        float a = axis == 0 ? x0 : z0, b = axis == 0 ? x1 : z1;
        a += interlock ? -0.15f : 0.02f;
        b -= interlock ? -0.15f : 0.02f;
        // Set in by the half thickness of 0.18, so the outer faces lie on the region's edge.
        float v = axis == 0 ? (side ? z1 - 0.18f : z0 + 0.18f) : (side ? x1 - 0.18f : x0 + 0.18f);
        mdl_seed = (float)(hash % 89u) * 0.37f;
        scene_run_box(a, b, y0, y1, v, 0.18f, 0.085f, k_timber, 10);
        mdl_seed = -1.0f;
      }
    }
  }
}

// Draws a region's block or plank walls, then the deck and hatch, then trim, windows and parapet
// for each side. Region 0, numbers out of range and empty rectangles draw nothing.
void scene_platform(int32_t region) {
  if (region <= 0 || region >= BMAP_REGION_SLOTS) return;
  const LevelRegion& reg = bmap_regions[region];
  if (reg.x1 < reg.x0 || reg.y1 < reg.y0) return;
  float fxc = (float)reg.x0 + 0.5f, fzc = (float)reg.y0 + 0.5f;
  // Ground height is taken at the first cell alone, with the ground offset there removed, and
  // serves the whole platform.
  float g = bmap_ground_height(fxc, fzc) - scene_ground_offset(fxc, fzc);
  float hgt = bmap_level_height();
  float top = g + hgt;
  int32_t kind = reg.wall_style >= 11 && reg.wall_style <= 13 ? reg.wall_style : 1;
  int32_t timber = kind == 12;
  float rgb[3];
  scene_wall_colour(kind, rgb);
  int32_t mat = scene_wall_material(kind);
  float x0 = (float)reg.x0, x1 = (float)reg.x1 + 1.0f, z0 = (float)reg.y0, z1 = (float)reg.y1 + 1.0f;
  if (timber) {
    platform_timber_walls(region, reg, g, top);
  } else {
    s_axis = 0;
    // One box fills the entire block: the run goes along x, and half the depth in z is passed as
    // the half thickness.
    scene_run_box(x0, x1, g - 0.4f, top, (z0 + z1) * 0.5f, (z1 - z0) * 0.5f, 0.0f, rgb, mat);
    scene_run_box(x0 - 0.02f, x1 + 0.02f, g - 0.4f, g + 0.13f, (z0 + z1) * 0.5f, (z1 - z0) * 0.5f + 0.02f, 0.01f,
                  k_dark_base, 12);
  }
  s_axis = 0;
  if (timber) {
    static const float deck[3] = {0.165f, 0.088f, 0.038f};
    mdl_seed = 4.0f;
    scene_run_box(x0, x1, top - 0.035f, top + 0.035f, (z0 + z1) * 0.5f, (z1 - z0) * 0.5f, 0.01f, deck, 10);
    mdl_seed = -1.0f;
  } else {
    static const float deck[3] = {0.115f, 0.112f, 0.11f};
    scene_run_box(x0, x1, top - 0.035f, top + 0.035f, (z0 + z1) * 0.5f, (z1 - z0) * 0.5f, 0.01f, deck, 2);
  }
  // The hatch needs at least four cells each way. The integer division picks a cell near the
  // middle: x from 3 to 6 gives 4, so hx is 4.68.
  if (reg.x1 - reg.x0 > 2 && reg.y1 - reg.y0 > 2) {
    static const float hatch[3] = {0.22f, 0.21f, 0.2f};
    float hx = (float)((reg.x0 + reg.x1) / 2) + 0.68f, hz = (float)((reg.y0 + reg.y1) / 2) + 0.38f;
    scene_run_box(hx - 0.2f, hx + 0.2f, top + 0.03f, top + 0.06f, hz, 0.2f, 0.0f, hatch, 4);
  }
  PlatformSide sides[4] = {
      {1, x1, reg.y0, reg.y1 - reg.y0 + 1, 1, reg.dx > 0 ? reg.ramp_y - reg.y0 : -10},
      {1, x0, reg.y0, reg.y1 - reg.y0 + 1, -1, reg.dx < 0 ? reg.ramp_y - reg.y0 : -10},
      {0, z1, reg.x0, reg.x1 - reg.x0 + 1, 1, reg.dy > 0 ? reg.ramp_x - reg.x0 : -10},
      {0, z0, reg.x0, reg.x1 - reg.x0 + 1, -1, reg.dy < 0 ? reg.ramp_x - reg.x0 : -10},
  };
  for (int32_t si = 0; si < 4; si++) {
    const PlatformSide& ps = sides[si];
    s_axis = ps.axis;
    float out = (float)ps.out;
    float a = (float)ps.first, b = (float)(ps.first + ps.length);
    float trim_v = ps.edge + out * 0.02f;
    if (timber) mdl_seed = 6.0f;
    // The trim's outer face lies 0.05 beyond the edge, and its ends run 0.05 past the corners, so
    // the trims of two sides close the corner.
    scene_run_box(a - 0.05f, b + 0.05f, top - 0.07f, top + 0.03f, trim_v, 0.03f, 0.01f, timber ? k_timber : k_stone_trim,
                  timber ? 10 : 12);
    mdl_seed = -1.0f;
    for (int32_t i = 0; i < ps.length - 1; i++) {
      // Takes every second cell and leaves out the last one: length 5 gives cells 0 and 2, length
      // 4 gives cell 1. The next test also keeps the ramp's cell and both its neighbours free.
      if (((ps.length + i) & 1) == 0) continue;
      if (i >= ps.ramp - 1 && i <= ps.ramp + 1) continue;
      int32_t lit = scene_struct_hash(4 * region + si, i, 9) % 10u < 3u;
      scene_platform_window(a + (float)i + 0.5f, g + 0.56f * hgt, ps.edge, ps.out, 0.26f, 0.3f, lit);
    }
    if (!reg.rim) continue;
    // The second part starts out with negative length and is skipped. A ramp at cell 2 of 5 splits
    // the parapet into cells 0 to 1 and 3 to 4; a ramp at cell 0 leaves the first part empty.
    float parts[2][2] = {{a, b}, {0.0f, -1.0f}};
    if (ps.ramp >= 0 && ps.ramp < ps.length) {
      parts[0][1] = a + (float)ps.ramp;
      parts[1][0] = a + (float)ps.ramp + 1.0f;
      parts[1][1] = b;
    }
    float pv = ps.edge - out * 0.05f;
    for (int32_t p = 0; p < 2; p++) {
      float p0 = parts[p][0], p1 = parts[p][1];
      if (p1 - p0 < 0.5f) continue;
      if (timber) mdl_seed = 8.0f;
      scene_run_box(p0, p1, top + 0.02f, top + 0.52f, pv, 0.05f, 0.0f, rgb, mat);
      mdl_seed = -1.0f;
      // The coping is lengthened at the platform's corners but not at the ramp gap. Comparing
      // floats exactly works because an outer end is a plain copy of a or b.
      float c0 = p0 == a ? p0 - 0.01f : p0, c1 = p1 == b ? p1 + 0.01f : p1;
      scene_run_box(c0, c1, top + 0.51f, top + 0.55f, pv, 0.07f, 0.01f, k_stone_trim, 12);
    }
  }
}

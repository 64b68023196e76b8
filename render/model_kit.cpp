// The model kit: a current matrix that the models turn and move in their own frame, and the
// emitters that turn a box size, a colour and a material into one instance of the stream.
// Thousands of boxes are emitted per frame, so an emission is one fixed copy of 24 floats.
#include "render/model_kit.h"

#include <emmintrin.h>

#include "app/game_state.h"
#include "battle/grid.h"

alignas(64) Instance mdl_instances[MDL_MAX_INSTANCES];
int32_t mdl_instance_count = 0;

alignas(16) Mat34 mdl_matrix = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};
alignas(16) Mat34 mdl_stack[MDL_STACK_SIZE];
int32_t mdl_stack_depth = 0;
float mdl_glow = 0.0f;
float mdl_shape = 0.0f;
float mdl_alpha = 1.0f;
float mdl_seed = 0.0f;
int32_t mdl_material_remap = 0;
Vec3 mdl_beam_up = {0.0f, 0.0f, 1.0f};

int32_t mdl_mark_foliage = -1;
int32_t mdl_mark_units = 0;
int32_t mdl_mark_enemies = 0;
int32_t mdl_mark_enemies_end = 0;
int32_t mdl_mark_overlay = 0;
int32_t mdl_mark_depth_blend = 0;
int32_t mdl_mark_world_shadow_begin = 0;
int32_t mdl_mark_world_shadow_end = 0;
int32_t mdl_mark_race_scenery = MDL_MAX_INSTANCES;
int32_t mdl_mark_race_leaves = MDL_MAX_INSTANCES;

// Pushes that found the stack full. Their pops are refused one for one, so a model nested too
// deep loses only its own inner frames and never pops the frames of the models around it.
static int32_t s_refused_pushes = 0;

void mdl_begin_frame() {
  mdl_instance_count = 0;
  mdl_mark_foliage = -1;
  mdl_mark_units = mdl_mark_enemies = mdl_mark_enemies_end = mdl_mark_overlay = 0;
  mdl_mark_world_shadow_begin = mdl_mark_world_shadow_end = 0;
  mdl_mark_depth_blend = 0;
  mdl_mark_race_scenery = mdl_mark_race_leaves = MDL_MAX_INSTANCES;
  mdl_identity();
  mdl_stack_depth = 0;
  s_refused_pushes = 0;
  mdl_seed = 0.0f;
  mdl_shape = 0.0f;
  mdl_glow = 0.0f;
  mdl_alpha = 1.0f;
  mdl_material_remap = 0;
  mdl_beam_up = vec3_make(0.0f, 0.0f, 1.0f);
}

// ---- the current matrix -----------------------------------------------------------------
// The kit reads and writes the twelve floats of a matrix as three 16-byte pieces,
//   a = X.x X.y X.z Y.x,  b = Y.y Y.z Z.x Z.y,  c = Z.z T.x T.y T.z,
// and works on the axis columns in SSE lanes: lane k of a column sum is the very same
// single-precision operation, in the same order, as the sum written out for component k, so
// every float keeps its bits. Writing and reading the same whole pieces lets the processor hand
// a piece just written straight to the next read (a wide read of floats written one by one
// would wait for them to reach the cache).

namespace {

struct Pieces {
  __m128 a, b, c;
};

// The X, Y and Z axis columns and the translation T, component k in lane k (lane 3 is not used).
struct Columns {
  __m128 v[4];
};

inline Pieces load_pieces(const Mat34* m) {
  const float* f = &m->x_axis.x;
  return {_mm_loadu_ps(f), _mm_loadu_ps(f + 4), _mm_loadu_ps(f + 8)};
}

inline void store_pieces(Mat34* m, Pieces p) {
  float* f = &m->x_axis.x;
  _mm_storeu_ps(f, p.a);
  _mm_storeu_ps(f + 4, p.b);
  _mm_storeu_ps(f + 8, p.c);
}

inline Columns columns_of(Pieces p) {
  Columns c;
  c.v[0] = p.a;
  __m128 y_x_y = _mm_shuffle_ps(p.a, p.b, _MM_SHUFFLE(0, 0, 3, 3));  // Y.x Y.x Y.y Y.y
  c.v[1] = _mm_shuffle_ps(y_x_y, p.b, _MM_SHUFFLE(1, 1, 2, 0));
  c.v[2] = _mm_shuffle_ps(p.b, p.c, _MM_SHUFFLE(0, 0, 3, 2));
  c.v[3] = _mm_shuffle_ps(p.c, p.c, _MM_SHUFFLE(3, 3, 2, 1));
  return c;
}

inline Pieces pieces_of(const Columns& c) {
  Pieces p;
  __m128 x_z_y = _mm_shuffle_ps(c.v[0], c.v[1], _MM_SHUFFLE(0, 0, 2, 2));  // X.z X.z Y.x Y.x
  p.a = _mm_shuffle_ps(c.v[0], x_z_y, _MM_SHUFFLE(2, 0, 1, 0));
  p.b = _mm_shuffle_ps(c.v[1], c.v[2], _MM_SHUFFLE(1, 0, 2, 1));
  __m128 z_z_t = _mm_shuffle_ps(c.v[2], c.v[3], _MM_SHUFFLE(0, 0, 2, 2));  // Z.z Z.z T.x T.x
  p.c = _mm_shuffle_ps(z_z_t, c.v[3], _MM_SHUFFLE(2, 1, 2, 0));
  return p;
}

// T + (x X + y Y + z Z), summed left to right as mdl_translate writes it.
inline __m128 moved(const Columns& c, float x, float y, float z) {
  __m128 sum = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(x), c.v[0]), _mm_mul_ps(_mm_set1_ps(y), c.v[1]));
  sum = _mm_add_ps(sum, _mm_mul_ps(_mm_set1_ps(z), c.v[2]));
  return _mm_add_ps(c.v[3], sum);
}

// The three stored rows of an instance: X, Y, Z and the translation t, transposed.
struct Rows {
  __m128 r0, r1, r2;
};

inline Rows rows_of(const Columns& c, __m128 t) {
  __m128 xy_low = _mm_unpacklo_ps(c.v[0], c.v[1]);  // X.x Y.x X.y Y.y
  __m128 zt_low = _mm_unpacklo_ps(c.v[2], t);       // Z.x t.x Z.y t.y
  __m128 xy_high = _mm_unpackhi_ps(c.v[0], c.v[1]);
  __m128 zt_high = _mm_unpackhi_ps(c.v[2], t);
  return {_mm_movelh_ps(xy_low, zt_low), _mm_movehl_ps(zt_low, xy_low), _mm_movelh_ps(xy_high, zt_high)};
}

}  // namespace

void mdl_identity() {
  // X = (1, 0, 0), Y = (0, 1, 0), Z = (0, 0, 1), T = 0: each piece happens to be 1 0 0 0.
  store_pieces(&mdl_matrix, {_mm_setr_ps(1.0f, 0.0f, 0.0f, 0.0f), _mm_setr_ps(1.0f, 0.0f, 0.0f, 0.0f),
                             _mm_setr_ps(1.0f, 0.0f, 0.0f, 0.0f)});
}

int32_t mdl_push() {
  if (mdl_stack_depth < 0 || mdl_stack_depth >= MDL_STACK_SIZE) {
    s_refused_pushes++;
    return 0;
  }
  store_pieces(&mdl_stack[mdl_stack_depth++], load_pieces(&mdl_matrix));
  return 1;
}

int32_t mdl_pop() {
  if (s_refused_pushes > 0) {
    s_refused_pushes--;
    return 0;
  }
  if (mdl_stack_depth <= 0 || mdl_stack_depth > MDL_STACK_SIZE) return 0;
  store_pieces(&mdl_matrix, load_pieces(&mdl_stack[--mdl_stack_depth]));
  return 1;
}

// T + x X + y Y + z Z; the emitters at an offset add the very same sums to their translation.
void mdl_translate(float x, float y, float z) {
  Columns c = columns_of(load_pieces(&mdl_matrix));
  c.v[3] = moved(c, x, y, z);
  store_pieces(&mdl_matrix, pieces_of(c));
}

// The last angle of one kind of turn with its cosine and sine. Models turn by the same fixed
// angle again and again (a part's tilt, a limb's bend, once per unit), with turns about other
// axes in between, so each axis keeps its own. The angle is compared bit for bit, so the pair
// is exactly what the functions give. The whole turns the sine and the cosine took off the last
// new angle are kept too: the next new angle is usually near it, so its series can start at once
// while the turns are checked beside it.
struct TurnMemo {
  uint32_t angle_bits;
  float c, s;
  float sin_turns, cos_turns;
};
static TurnMemo s_turn_x = {0u, math_cos(0.0f), math_sin(0.0f), 0.0f, 0.0f};
static TurnMemo s_turn_y = {0u, math_cos(0.0f), math_sin(0.0f), 0.0f, 0.0f};
static TurnMemo s_turn_z = {0u, math_cos(0.0f), math_sin(0.0f), 0.0f, 0.0f};
static TurnMemo s_turn_pair = {0u, math_cos(0.0f), math_sin(0.0f), 0.0f, 0.0f};

// A new angle in another whole turn than the last: math_cos and math_sin as they stand.
[[gnu::noinline]] static void turn_into_new_turns(float a, TurnMemo* memo) {
  memo->sin_turns = math_sin_turns(a);
  memo->cos_turns = math_sin_turns(a + MATH_HALF_PI);
  memo->c = math_cos(a);
  memo->s = math_sin(a);
}

// The cosine and sine of a, from the memo when the angle repeats.
[[gnu::always_inline]] static inline void turn_of(float a, TurnMemo* memo, __m128* c, __m128* s) {
  uint32_t bits;
  __builtin_memcpy(&bits, &a, 4);
  if (bits != memo->angle_bits) {
    memo->angle_bits = bits;
    // math_sin(a) and math_cos(a) = math_sin(a + pi/2), with the last turns where they still
    // hold (a product of whole turns and 2 pi is never -0, so equal means the same bits).
    float to_cos = a + MATH_HALF_PI;
    if (__builtin_expect(math_sin_turns(a) == memo->sin_turns && math_sin_turns(to_cos) == memo->cos_turns, 1)) {
      memo->s = math_sin_series(a - memo->sin_turns);
      memo->c = math_sin_series(to_cos - memo->cos_turns);
    } else {
      turn_into_new_turns(a, memo);
    }
  }
  *c = _mm_set1_ps(memo->c);
  *s = _mm_set1_ps(memo->s);
}

// Turns axis columns i and j by a: i' = i cos a + j sin a, j' = j cos a - i sin a.
[[gnu::always_inline]] static inline void rotate_columns(Columns* cols, int32_t i, int32_t j, float a, TurnMemo* memo) {
  __m128 c, s;
  turn_of(a, memo, &c, &s);
  __m128 vi = cols->v[i], vj = cols->v[j];
  cols->v[i] = _mm_add_ps(_mm_mul_ps(vi, c), _mm_mul_ps(vj, s));
  cols->v[j] = _mm_sub_ps(_mm_mul_ps(vj, c), _mm_mul_ps(vi, s));
}

[[gnu::always_inline]] static inline void rotate_matrix(int32_t i, int32_t j, float a, TurnMemo* memo) {
  Columns cols = columns_of(load_pieces(&mdl_matrix));
  rotate_columns(&cols, i, j, a, memo);
  store_pieces(&mdl_matrix, pieces_of(cols));
}

void mdl_rotate_pair(int32_t i, int32_t j, float a) {
  if (i < 0 || i > 2 || j < 0 || j > 2 || i == j) return;
  rotate_matrix(i, j, a, &s_turn_pair);
}

void mdl_rotate_x(float a) { rotate_matrix(1, 2, a, &s_turn_x); }
void mdl_rotate_y(float a) { rotate_matrix(2, 0, a, &s_turn_y); }
void mdl_rotate_z(float a) { rotate_matrix(0, 1, a, &s_turn_z); }

void mdl_scale(float s) {
  Pieces p = load_pieces(&mdl_matrix);
  __m128 by = _mm_set1_ps(s);
  p.a = _mm_mul_ps(p.a, by);
  p.b = _mm_mul_ps(p.b, by);
  p.c = _mm_move_ss(p.c, _mm_mul_ss(p.c, by));  // Z.z only: the translation stays
  store_pieces(&mdl_matrix, p);
}

void mdl_scale_y(float s) {
  Columns cols = columns_of(load_pieces(&mdl_matrix));
  cols.v[1] = _mm_mul_ps(cols.v[1], _mm_set1_ps(s));
  store_pieces(&mdl_matrix, pieces_of(cols));
}

void mdl_place(float x, float y, float z, float yaw) {
  // mdl_identity, mdl_translate(x, y, z) and mdl_rotate_y(yaw) with the very same sums, worked
  // in registers: every model starts here.
  Columns cols;
  cols.v[0] = _mm_setr_ps(1.0f, 0.0f, 0.0f, 0.0f);
  cols.v[1] = _mm_setr_ps(0.0f, 1.0f, 0.0f, 0.0f);
  cols.v[2] = _mm_setr_ps(0.0f, 0.0f, 1.0f, 0.0f);
  cols.v[3] = _mm_setzero_ps();
  cols.v[3] = moved(cols, x, y, z);
  rotate_columns(&cols, 2, 0, yaw, &s_turn_y);
  store_pieces(&mdl_matrix, pieces_of(cols));
}

void mdl_translate_on_ground(float x, float dy, float z) { mdl_translate(x, bmap_ground_height(x, z) + dy, z); }

// ---- the primitive ----------------------------------------------------------------------

int32_t mdl_remap_material(int32_t material, int32_t mode) {
  if (mode == 0) return material;
  // The unit models paint with the plain surfaces; with the remap on they get the finer unit
  // surfaces of the UF program instead.
  if (material == 4) material = mode == 2 ? 16 : 14;
  if (material == 14) return 40;
  if (material == 13) return 41;
  if (material == 6) return 42;
  return material;
}

static inline float min4(float a, float b, float c, float d) {
  float m = a < b ? a : b;
  m = m < c ? m : c;
  return m < d ? m : d;
}

// One instance with the given rows: an emitter at an offset passes the moved translation in
// them and its own glow and shape, so nothing global is copied out and back per box. Each
// 16-byte group of the instance is written whole. Always inlined: the emitters are the hottest
// code of a frame.
[[gnu::always_inline]] static inline void emit(Rows rows, float hx, float hy, float hz, float radius, float r, float g,
                                               float b, int32_t material, float glow, float shape) {
  if (mdl_instance_count < 0 || mdl_instance_count >= MDL_MAX_INSTANCES) return;
  Instance* in = &mdl_instances[mdl_instance_count++];
  float stored_material =
      (float)(mdl_material_remap == 0 ? material : mdl_remap_material(material, mdl_material_remap));
  _mm_store_ps(in->r0, rows.r0);
  _mm_store_ps(in->r1, rows.r1);
  _mm_store_ps(in->r2, rows.r2);
  _mm_store_ps(in->ih, _mm_setr_ps(hx, hy, hz, min4(radius, hx, hy, hz)));
  _mm_store_ps(in->ic, _mm_setr_ps(r, g, b, stored_material));
  _mm_store_ps(in->ie, _mm_setr_ps(glow, shape, mdl_alpha, mdl_seed));
}

void mdl_box(float hx, float hy, float hz, float radius, float r, float g, float b, int32_t material) {
  Columns cols = columns_of(load_pieces(&mdl_matrix));
  emit(rows_of(cols, cols.v[3]), hx, hy, hz, radius, r, g, b, material, mdl_glow, mdl_shape);
}

// ---- emitters at a local offset ---------------------------------------------------------
// Each emits at the current matrix moved to the offset (the same sums as mdl_translate) and
// leaves the matrix itself untouched, at any depth of nesting.

[[gnu::always_inline]] static inline void emit_at(float ox, float oy, float oz, float hx, float hy, float hz,
                                                  float radius, float r, float g, float b, int32_t material, float glow,
                                                  float shape) {
  Columns cols = columns_of(load_pieces(&mdl_matrix));
  emit(rows_of(cols, moved(cols, ox, oy, oz)), hx, hy, hz, radius, r, g, b, material, glow, shape);
}

void mdl_box_at(float ox, float oy, float oz, float hx, float hy, float hz, float radius, const float rgb[3],
                int32_t material) {
  emit_at(ox, oy, oz, hx, hy, hz, radius, rgb[0], rgb[1], rgb[2], material, mdl_glow, mdl_shape);
}

void mdl_shape_at(int32_t shape, float ox, float oy, float oz, float hx, float hy, float hz, const float rgb[3],
                  int32_t material) {
  emit_at(ox, oy, oz, hx, hy, hz, 0.0f, rgb[0], rgb[1], rgb[2], material, mdl_glow, (float)shape);
}

void mdl_cylinder_at(float ox, float oy, float oz, float hx, float hy, float hz, const float rgb[3], int32_t material) {
  mdl_shape_at(86, ox, oy, oz, hx, hy, hz, rgb, material);
}

void mdl_ellipsoid_at(float ox, float oy, float oz, float hx, float hy, float hz, const float rgb[3], int32_t material) {
  mdl_shape_at(96, ox, oy, oz, hx, hy, hz, rgb, material);
}

// Emissive boxes: material 5 with the given glow for this box only.
void mdl_glow_box_at(float ox, float oy, float oz, float hx, float hy, float hz, float r, float g, float b, float glow) {
  emit_at(ox, oy, oz, hx, hy, hz, 0.02f, r, g, b, 5, glow, mdl_shape);
}

void mdl_glow_ellipsoid_at(float ox, float oy, float oz, float hx, float hy, float hz, float r, float g, float b,
                           float glow) {
  emit_at(ox, oy, oz, hx, hy, hz, 0.0f, r, g, b, 5, glow, 96.0f);
}

void mdl_glow_pill_at(float ox, float oy, float oz, float hx, float hy, float hz, float r, float g, float b,
                      float glow) {
  // The radius is clamped to the smallest half extent: fully rounded.
  emit_at(ox, oy, oz, hx, hy, hz, 1.0f, r, g, b, 5, glow, mdl_shape);
}

void mdl_glow_box_on_ground(float x, float dy, float z, float hx, float hy, float hz, float r, float g, float b,
                            float glow) {
  mdl_glow_box_at(x, bmap_ground_height(x, z) + dy, z, hx, hy, hz, r, g, b, glow);
}

void mdl_glow_cross_at(float ox, float oy, float oz, float s, float r, float g, float b) {
  mdl_glow_box_at(ox, oy, oz, s, 0.32f * s, 0.008f, r, g, b, 1.1f);
  mdl_glow_box_at(ox, oy, oz, 0.32f * s, s, 0.008f, r, g, b, 1.1f);
}

void mdl_ground_tile(float x, float z, float hx, float hz, float r, float g, float b, float glow) {
  mdl_identity();
  mdl_translate(x, bmap_ground_height(x, z), z);
  if (game_state == PLAY && bmap_relief_on) {
    // Shear the tile to the slope so that it lies on the hill instead of cutting into it.
    mdl_matrix.x_axis.y = 25.0f * (bmap_ground_height(x + 0.02f, z) - bmap_ground_height(x - 0.02f, z));
    mdl_matrix.z_axis.y = 25.0f * (bmap_ground_height(x, z + 0.02f) - bmap_ground_height(x, z - 0.02f));
  }
  mdl_glow_box_at(0.0f, 0.035f, 0.0f, hx, 0.012f, hz, r, g, b, glow);
}

// ---- oriented emitters ------------------------------------------------------------------

// The current matrix times the frame whose axes are x, y, z and whose origin is o (all in the
// current local frame), as the rows of an instance: each axis (X x.x + Y x.y) + Z x.z and the
// origin ((o.x X + o.y Y) + o.z Z) + T, lane by lane in the order those sums are written.
static inline Rows times_frame(Vec3 x, Vec3 y, Vec3 z, Vec3 o) {
  Columns m = columns_of(load_pieces(&mdl_matrix));
  auto axis = [&m](Vec3 f) {
    __m128 sum = _mm_add_ps(_mm_mul_ps(m.v[0], _mm_set1_ps(f.x)), _mm_mul_ps(m.v[1], _mm_set1_ps(f.y)));
    return _mm_add_ps(sum, _mm_mul_ps(m.v[2], _mm_set1_ps(f.z)));
  };
  Columns out;
  out.v[0] = axis(x);
  out.v[1] = axis(y);
  out.v[2] = axis(z);
  __m128 origin = _mm_add_ps(_mm_mul_ps(_mm_set1_ps(o.x), m.v[0]), _mm_mul_ps(_mm_set1_ps(o.y), m.v[1]));
  origin = _mm_add_ps(_mm_add_ps(origin, _mm_mul_ps(_mm_set1_ps(o.z), m.v[2])), m.v[3]);
  return rows_of(out, origin);
}

// The beam frame: local Y along a -> b, X across it from the hint, Z completing the basis.
static inline Rows beam_frame(Vec3 a, const Vec3* b, Vec3 hint, Vec3 d) {
  Vec3 x = vec3_normalize(vec3_cross(d, hint));
  Vec3 z = vec3_cross(x, d);
  Vec3 mid = vec3_scale(vec3_add(a, *b), 0.5f);
  return times_frame(x, d, z, mid);
}

void mdl_beam(Vec3 a, const Vec3* b, float w, float shape, const float rgb[3], int32_t material) {
  Vec3 ab = vec3_sub(*b, a);
  Vec3 d = vec3_normalize(ab);
  Vec3 hint = math_fabs(d.z) > 0.9f ? vec3_make(1.0f, 0.0f, 0.0f) : vec3_make(0.0f, 0.0f, 1.0f);
  emit(beam_frame(a, b, hint, d), w, vec3_length(ab) * 0.5f + w * 0.55f, w, w, rgb[0], rgb[1], rgb[2], material, mdl_glow, shape);
}

void mdl_beam_shaped(int32_t shape, Vec3 a, const Vec3* b, float hx, float hz, float extra, const float rgb[3],
                     int32_t material) {
  Vec3 ab = vec3_sub(*b, a);
  Vec3 d = vec3_normalize(ab);
  Vec3 hint = mdl_beam_up;
  if (hint.x == 0.0f && hint.y == 0.0f && hint.z == 1.0f && math_fabs(d.z) > 0.9f) hint = vec3_make(1.0f, 0.0f, 0.0f);
  emit(beam_frame(a, b, hint, d), hx, vec3_length(ab) * 0.5f + extra, hz, 0.0f, rgb[0], rgb[1], rgb[2], material, mdl_glow, (float)shape);
}

void mdl_cylinder_beam(Vec3 a, const Vec3* b, float r, const float rgb[3], int32_t material) {
  mdl_beam_shaped(86, a, b, r, r, 0.0f, rgb, material);
}

void mdl_segment(Vec3 c, const Vec3* dir, float r, float half_len, const float rgb[3], int32_t material) {
  Vec3 a = vec3_sub(c, vec3_scale(*dir, half_len));
  Vec3 b = vec3_add(c, vec3_scale(*dir, half_len));
  mdl_beam_shaped(75, a, &b, r, r, 0.0f, rgb, material);
}

// ---- composite pieces -------------------------------------------------------------------

static const float k_steel_grey[3] = {0.3f, 0.31f, 0.32f};
static const float k_near_black[3] = {0.015f, 0.015f, 0.018f};
static const float k_sleeve[3] = {0.095f, 0.1f, 0.105f};

void mdl_glow_post(float x, float y, float z, float s, float r, float g, float b, float glow) {
  Vec3 forward = vec3_make(0.0f, 0.0f, 1.0f);
  mdl_segment(vec3_make(x, y, z - 0.12f * s), &forward, s, 0.34f * s, k_steel_grey, 43);
  mdl_ellipsoid_at(x, y, z + 0.12f * s, 0.8f * s, 0.8f * s, 0.22f * s, k_near_black, 8);
  mdl_glow_ellipsoid_at(x, y, z + 0.24f * s, 0.46f * s, 0.46f * s, 0.2f * s, r, g, b, glow);
}

void mdl_post_with_rungs(float x, float y, float z0, float z1, float t, int32_t count, const float rgb[3]) {
  Vec3 forward = vec3_make(0.0f, 0.0f, 1.0f);
  Vec3 b = vec3_make(x, y, z1 - t);
  mdl_cylinder_beam(vec3_make(x, y, z0), &b, 0.66f * t, k_sleeve, 43);
  b = vec3_make(x, y, z0 + (z1 - z0) * 0.55f);
  mdl_cylinder_beam(vec3_make(x, y, z0), &b, t, rgb, 4);
  int32_t spread = count - 1 > 1 ? count - 1 : 1;
  for (int32_t i = 0; i < count; i++) {
    float zc = z0 + (z1 - z0) * (0.16f + 0.39f * (float)i / (float)spread);
    mdl_segment(vec3_make(x, y, zc), &forward, 1.22f * t, 0.28f * t, k_steel_grey, 43);
  }
  mdl_segment(vec3_make(x, y, z1 - 0.95f * t), &forward, 1.12f * t, 0.9f * t, k_sleeve, 43);
  b = vec3_make(x, y, z1 + 0.06f * t);
  mdl_cylinder_beam(vec3_make(x, y, z1 - 0.2f * t), &b, 0.6f * t, k_near_black, 6);
}

void mdl_rod_with_tip(Vec3 a, const Vec3* b, float w, const float colours[6]) {
  if (game_state == WORLD) return;
  static const float k_tip[3] = {0.32f, 0.33f, 0.34f};
  Vec3 m = vec3_add(a, vec3_scale(vec3_sub(*b, a), 0.58f));
  mdl_beam(a, &m, w, 0.0f, colours + 3, 14);
  mdl_beam(m, b, 0.48f * w, 0.0f, k_tip, 4);
}

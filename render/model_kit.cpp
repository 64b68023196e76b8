// The model kit: a current matrix that the models turn and move in their own frame, and the
// emitters that turn a box size, a colour and a material into one instance of the stream.
// Thousands of boxes are emitted per frame, so an emission is one fixed copy of 24 floats.
#include "render/model_kit.h"

#include "app/game_state.h"
#include "battle/grid.h"

Instance mdl_instances[MDL_MAX_INSTANCES];
int32_t mdl_instance_count = 0;

Mat34 mdl_matrix = {{1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.0f}};
Mat34 mdl_stack[MDL_STACK_SIZE];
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

void mdl_identity() {
  mdl_matrix.x_axis = vec3_make(1.0f, 0.0f, 0.0f);
  mdl_matrix.y_axis = vec3_make(0.0f, 1.0f, 0.0f);
  mdl_matrix.z_axis = vec3_make(0.0f, 0.0f, 1.0f);
  mdl_matrix.translation = vec3_make(0.0f, 0.0f, 0.0f);
}

// Float by float: the matrix was usually just written float by float by a turn, and reading
// it back in wider pieces would wait for those writes to land.
#if defined(__GNUC__) && !defined(__clang__)
#define MDL_FLOAT_BY_FLOAT [[gnu::optimize("no-tree-vectorize")]]
#else
#define MDL_FLOAT_BY_FLOAT
#endif
MDL_FLOAT_BY_FLOAT static void copy_matrix(Mat34* to, const Mat34* from) {
  const float* f = &from->x_axis.x;
  float* t = &to->x_axis.x;
  for (int32_t i = 0; i < 12; i++) t[i] = f[i];
}

int32_t mdl_push() {
  if (mdl_stack_depth < 0 || mdl_stack_depth >= MDL_STACK_SIZE) {
    s_refused_pushes++;
    return 0;
  }
  copy_matrix(&mdl_stack[mdl_stack_depth++], &mdl_matrix);
  return 1;
}

int32_t mdl_pop() {
  if (s_refused_pushes > 0) {
    s_refused_pushes--;
    return 0;
  }
  if (mdl_stack_depth <= 0 || mdl_stack_depth > MDL_STACK_SIZE) return 0;
  copy_matrix(&mdl_matrix, &mdl_stack[--mdl_stack_depth]);
  return 1;
}

// T + x X + y Y + z Z; the emitters at an offset add the very same sums to their translation.
void mdl_translate(float x, float y, float z) {
  Mat34* m = &mdl_matrix;
  m->translation.x += x * m->x_axis.x + y * m->y_axis.x + z * m->z_axis.x;
  m->translation.y += x * m->x_axis.y + y * m->y_axis.y + z * m->z_axis.y;
  m->translation.z += x * m->x_axis.z + y * m->y_axis.z + z * m->z_axis.z;
}

// The last angle of one kind of turn with its cosine and sine. Models turn by the same fixed
// angle again and again (a part's tilt, a limb's bend, once per unit), with turns about other
// axes in between, so each axis keeps its own. The angle is compared bit for bit, so the pair
// is exactly what the functions give.
struct TurnMemo {
  uint32_t angle_bits;
  float c, s;
};
static TurnMemo s_turn_x = {0u, math_cos(0.0f), math_sin(0.0f)};
static TurnMemo s_turn_y = {0u, math_cos(0.0f), math_sin(0.0f)};
static TurnMemo s_turn_z = {0u, math_cos(0.0f), math_sin(0.0f)};
static TurnMemo s_turn_pair = {0u, math_cos(0.0f), math_sin(0.0f)};

// Turns two axis columns by a; the sine and cosine are taken once for the pair.
static inline void rotate_columns(Vec3* pi, Vec3* pj, float a, TurnMemo* memo) {
  uint32_t bits;
  __builtin_memcpy(&bits, &a, 4);
  if (bits != memo->angle_bits) {
    memo->angle_bits = bits;
    memo->c = math_cos(a);
    memo->s = math_sin(a);
  }
  float c = memo->c, s = memo->s;
  Vec3 vi = *pi, vj = *pj;
  pi->x = vi.x * c + vj.x * s;
  pi->y = vi.y * c + vj.y * s;
  pi->z = vi.z * c + vj.z * s;
  pj->x = vj.x * c - vi.x * s;
  pj->y = vj.y * c - vi.y * s;
  pj->z = vj.z * c - vi.z * s;
}

static Vec3* axis_column(int32_t i) {
  if (i == 0) return &mdl_matrix.x_axis;
  if (i == 1) return &mdl_matrix.y_axis;
  if (i == 2) return &mdl_matrix.z_axis;
  return nullptr;
}

void mdl_rotate_pair(int32_t i, int32_t j, float a) {
  Vec3* pi = axis_column(i);
  Vec3* pj = axis_column(j);
  if (!pi || !pj || pi == pj) return;
  rotate_columns(pi, pj, a, &s_turn_pair);
}

void mdl_rotate_x(float a) { rotate_columns(&mdl_matrix.y_axis, &mdl_matrix.z_axis, a, &s_turn_x); }
void mdl_rotate_y(float a) { rotate_columns(&mdl_matrix.z_axis, &mdl_matrix.x_axis, a, &s_turn_y); }
void mdl_rotate_z(float a) { rotate_columns(&mdl_matrix.x_axis, &mdl_matrix.y_axis, a, &s_turn_z); }

void mdl_scale(float s) {
  mdl_matrix.x_axis = vec3_scale(mdl_matrix.x_axis, s);
  mdl_matrix.y_axis = vec3_scale(mdl_matrix.y_axis, s);
  mdl_matrix.z_axis = vec3_scale(mdl_matrix.z_axis, s);
}

void mdl_scale_y(float s) { mdl_matrix.y_axis = vec3_scale(mdl_matrix.y_axis, s); }

void mdl_place(float x, float y, float z, float yaw) {
  // mdl_identity, mdl_translate(x, y, z) and mdl_rotate_y(yaw) with the very same sums, worked
  // in registers: reading back a matrix that was just written piece by piece stalls the
  // processor, and every model starts here.
  float tx = 0.0f + (x * 1.0f + y * 0.0f + z * 0.0f);
  float ty = 0.0f + (x * 0.0f + y * 1.0f + z * 0.0f);
  float tz = 0.0f + (x * 0.0f + y * 0.0f + z * 1.0f);
  Vec3 xa = vec3_make(1.0f, 0.0f, 0.0f), za = vec3_make(0.0f, 0.0f, 1.0f);
  rotate_columns(&za, &xa, yaw, &s_turn_y);
  mdl_matrix.x_axis = xa;
  mdl_matrix.y_axis = vec3_make(0.0f, 1.0f, 0.0f);
  mdl_matrix.z_axis = za;
  mdl_matrix.translation = vec3_make(tx, ty, tz);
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

// One instance with the axes of m and the translation (tx, ty, tz): an emitter at an offset
// passes the moved translation and its own glow and shape, so nothing global is copied out
// and back per box. Always inlined: the emitters are the hottest code of a frame.
[[gnu::always_inline]] static inline void emit(const Mat34* m, float tx, float ty, float tz, float hx, float hy,
                                               float hz, float radius, float r, float g, float b, int32_t material,
                                               float glow, float shape) {
  if (mdl_instance_count < 0 || mdl_instance_count >= MDL_MAX_INSTANCES) return;
  Instance* in = &mdl_instances[mdl_instance_count++];
  in->r0[0] = m->x_axis.x;
  in->r0[1] = m->y_axis.x;
  in->r0[2] = m->z_axis.x;
  in->r0[3] = tx;
  in->r1[0] = m->x_axis.y;
  in->r1[1] = m->y_axis.y;
  in->r1[2] = m->z_axis.y;
  in->r1[3] = ty;
  in->r2[0] = m->x_axis.z;
  in->r2[1] = m->y_axis.z;
  in->r2[2] = m->z_axis.z;
  in->r2[3] = tz;
  in->ih[0] = hx;
  in->ih[1] = hy;
  in->ih[2] = hz;
  in->ih[3] = min4(radius, hx, hy, hz);
  in->ic[0] = r;
  in->ic[1] = g;
  in->ic[2] = b;
  in->ic[3] = (float)(mdl_material_remap == 0 ? material : mdl_remap_material(material, mdl_material_remap));
  in->ie[0] = glow;
  in->ie[1] = shape;
  in->ie[2] = mdl_alpha;
  in->ie[3] = mdl_seed;
}

void mdl_box(float hx, float hy, float hz, float radius, float r, float g, float b, int32_t material) {
  const Mat34* m = &mdl_matrix;
  emit(m, m->translation.x, m->translation.y, m->translation.z, hx, hy, hz, radius, r, g, b, material, mdl_glow,
       mdl_shape);
}

// ---- emitters at a local offset ---------------------------------------------------------
// Each emits at the current matrix moved to the offset (the same sums as mdl_translate) and
// leaves the matrix itself untouched, at any depth of nesting.

[[gnu::always_inline]] static inline void emit_at(float ox, float oy, float oz, float hx, float hy, float hz,
                                                  float radius, float r, float g, float b, int32_t material, float glow,
                                                  float shape) {
  const Mat34* m = &mdl_matrix;
  float tx = m->translation.x + (ox * m->x_axis.x + oy * m->y_axis.x + oz * m->z_axis.x);
  float ty = m->translation.y + (ox * m->x_axis.y + oy * m->y_axis.y + oz * m->z_axis.y);
  float tz = m->translation.z + (ox * m->x_axis.z + oy * m->y_axis.z + oz * m->z_axis.z);
  emit(m, tx, ty, tz, hx, hy, hz, radius, r, g, b, material, glow, shape);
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
// current local frame).
static inline Mat34 times_frame(Vec3 x, Vec3 y, Vec3 z, Vec3 o) {
  const Mat34* m = &mdl_matrix;
  Mat34 out;
  out.x_axis = vec3_add(vec3_add(vec3_scale(m->x_axis, x.x), vec3_scale(m->y_axis, x.y)), vec3_scale(m->z_axis, x.z));
  out.y_axis = vec3_add(vec3_add(vec3_scale(m->x_axis, y.x), vec3_scale(m->y_axis, y.y)), vec3_scale(m->z_axis, y.z));
  out.z_axis = vec3_add(vec3_add(vec3_scale(m->x_axis, z.x), vec3_scale(m->y_axis, z.y)), vec3_scale(m->z_axis, z.z));
  out.translation = vec3_transform_point(m, o.x, o.y, o.z);
  return out;
}

// The beam frame: local Y along a -> b, X across it from the hint, Z completing the basis.
static inline Mat34 beam_frame(Vec3 a, const Vec3* b, Vec3 hint, Vec3 d) {
  Vec3 x = vec3_normalize(vec3_cross(d, hint));
  Vec3 z = vec3_cross(x, d);
  Vec3 mid = vec3_scale(vec3_add(a, *b), 0.5f);
  return times_frame(x, d, z, mid);
}

void mdl_beam(Vec3 a, const Vec3* b, float w, float shape, const float rgb[3], int32_t material) {
  Vec3 ab = vec3_sub(*b, a);
  Vec3 d = vec3_normalize(ab);
  Vec3 hint = math_fabs(d.z) > 0.9f ? vec3_make(1.0f, 0.0f, 0.0f) : vec3_make(0.0f, 0.0f, 1.0f);
  Mat34 m = beam_frame(a, b, hint, d);
  emit(&m, m.translation.x, m.translation.y, m.translation.z, w, vec3_length(ab) * 0.5f + w * 0.55f, w, w, rgb[0], rgb[1], rgb[2], material, mdl_glow, shape);
}

void mdl_beam_shaped(int32_t shape, Vec3 a, const Vec3* b, float hx, float hz, float extra, const float rgb[3],
                     int32_t material) {
  Vec3 ab = vec3_sub(*b, a);
  Vec3 d = vec3_normalize(ab);
  Vec3 hint = mdl_beam_up;
  if (hint.x == 0.0f && hint.y == 0.0f && hint.z == 1.0f && math_fabs(d.z) > 0.9f) hint = vec3_make(1.0f, 0.0f, 0.0f);
  Mat34 m = beam_frame(a, b, hint, d);
  emit(&m, m.translation.x, m.translation.y, m.translation.z, hx, vec3_length(ab) * 0.5f + extra, hz, 0.0f, rgb[0], rgb[1], rgb[2], material, mdl_glow, (float)shape);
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

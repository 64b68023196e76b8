// Culling, level of detail and occlusion. Each frame the stream is cut at its range marks;
// every cullable segment is counting-sorted by bucket into the sorted copy, so that each
// bucket of each segment is one contiguous instanced draw. The frustum test keeps objects
// outside the view that may still throw a shadow into it, and a small occlusion buffer drawn
// on the CPU from the largest nearby boxes removes hidden objects from the main pass.
#include "render/cull.h"

#include "app/app_main.h"
#include "app/game_state.h"
#include "render/camera.h"
#include "render/frame.h"
#include "render/gfx.h"
#include "render/gl_api.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#define CULL_FOUR_WIDE 1
#else
#define CULL_FOUR_WIDE 0
#endif

enum { CULL_BUCKETS = 13, CULL_MAX_SEGMENTS = 16, CULL_MAX_OCCLUDERS = 32, CULL_OCC_COLS = 64, CULL_OCC_MAX_ROWS = 64 };

Instance cull_sorted[MDL_MAX_INSTANCES];
float cull_occ_buffer[CULL_OCC_COLS * CULL_OCC_MAX_ROWS];
int32_t cull_occ_rows = 16;
int32_t cull_occ_valid = 0;
int32_t cull_test_one_by_one = 0;

// A stretch of the stream between two cut points and where each bucket starts in the copy;
// bucket j runs from start[j] to start[j + 1] (start[13] is the end).
struct CullSegment {
  int32_t a, b;
  int32_t start[CULL_BUCKETS + 1];
};
static CullSegment s_segments[CULL_MAX_SEGMENTS];
static int32_t s_segment_count = 0;

static float s_planes[6][4];
static int32_t s_plane_lit[6];  // the plane's normal faces the light (its shadow side)
static float s_pixel_scale = 1.0f;
static Vec3 s_light = {0.0f, 1.0f, 0.0f};
// The largest 1/w in the occlusion buffer: an object nearer than the nearest occluder depth
// can never be hidden, so its test ends before any projection.
static float s_occ_nearest = 0.0f;
static int32_t s_occ_allowed = 0;  // the current segment may be occlusion-tested
static uint8_t s_bucket_of[MDL_MAX_INSTANCES];
static int32_t s_sorted_count = 0;  // instances sorted by the last cull_prepare

static float axis_len2(const Instance* in, int32_t c) {
  float x = in->r0[c], y = in->r1[c], z = in->r2[c];
  return x * x + y * y + z * z;
}

// The root of the largest squared axis length: the root rounds monotonically, so this is the
// largest of the three roots to the bit, for one root instead of three.
static float largest_axis(const Instance* in) {
  return math_sqrt(math_fmax(axis_len2(in, 0), math_fmax(axis_len2(in, 1), axis_len2(in, 2))));
}

static float determinant(const Instance* in) {
  return in->r0[0] * (in->r1[1] * in->r2[2] - in->r1[2] * in->r2[1]) -
         in->r0[1] * (in->r1[0] * in->r2[2] - in->r1[2] * in->r2[0]) +
         in->r0[2] * (in->r1[0] * in->r2[1] - in->r1[1] * in->r2[0]);
}

static float half_len(const Instance* in) {
  return math_sqrt(in->ih[0] * in->ih[0] + in->ih[1] * in->ih[1] + in->ih[2] * in->ih[2]);
}

static float plane_dist(int32_t p, float x, float y, float z) {
  return s_planes[p][0] * x + s_planes[p][1] * y + s_planes[p][2] * z + s_planes[p][3];
}

// The six planes from the view-projection: row 4 plus or minus rows 1, 2 and 3.
static void take_planes() {
  const float* m = cam_viewproj;  // column-major: row i, column j at m[j * 4 + i]
  for (int32_t k = 0; k < 6; k++) {
    int32_t row = k / 2;
    float sign = (k & 1) ? -1.0f : 1.0f;
    for (int32_t j = 0; j < 4; j++) s_planes[k][j] = m[j * 4 + 3] + sign * m[j * 4 + row];
    float n = math_sqrt(s_planes[k][0] * s_planes[k][0] + s_planes[k][1] * s_planes[k][1] +
                        s_planes[k][2] * s_planes[k][2]);
    if (n > 1e-6f)
      for (int32_t j = 0; j < 4; j++) s_planes[k][j] /= n;
  }
}

static void take_view(Vec3 l) {
  take_planes();
  float h = (float)(screen_h > 0 ? screen_h : 1);
  s_pixel_scale = h / (2.0f * math_fmax(cam_tan_y, 1e-6f));
  s_light = l;
  for (int32_t j = 0; j < 6; j++) {
    float facing = s_planes[j][0] * l.x + s_planes[j][1] * l.y + s_planes[j][2] * l.z;
    s_plane_lit[j] = facing >= 0.0f;
  }
}

// Projects a world point into the buffer: column, row and 1/w; 0 when it is closer than
// 0.9 x near (too close to place).
static int32_t cull_project(float x, float y, float z, float* col, float* row, float* iw) {
  const float* m = cam_viewproj;
  float cx = m[0] * x + m[4] * y + m[8] * z + m[12];
  float cy = m[1] * x + m[5] * y + m[9] * z + m[13];
  float cw = m[3] * x + m[7] * y + m[11] * z + m[15];
  if (!(cw >= 0.9f * cam_near) || cw <= 0.0f) return 0;
  float inv = 1.0f / cw;
  *col = cx * inv * 32.0f + 32.0f;
  *row = (cy * inv * 0.5f + 0.5f) * (float)cull_occ_rows;
  *iw = inv;
  return 1;
}

int32_t cull_two_sided(const Instance* in) {
  int32_t mat = math_round_int(in->ic[3]);
  if (mat == 5 || mat == 9 || mat == 17 || mat == 23) return 1;
  float s = in->ie[1];
  int32_t zero_like = s > -1.0f && s < 1.0f;
  int32_t lathe = s >= 60.0f && s < 85.0f;
  if (!zero_like && !lathe && s != 92.0f && s != 96.0f) return 1;
  float hmin = math_fmin(in->ih[0], math_fmin(in->ih[1], in->ih[2]));
  if (!(hmin >= 0.0001f) || !(hmin > in->ih[3])) return 1;
  if (!(determinant(in) > 0.0f)) return 1;
  return 0;
}

#if CULL_FOUR_WIDE
// cull_project of four points at once: their columns and rows, and which of them could be placed.
static __m128 project_four(__m128 px, __m128 py, __m128 pz, __m128* col, __m128* row) {
  const float* m = cam_viewproj;
  __m128 cx = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(m[0]), px), _mm_mul_ps(_mm_set1_ps(m[4]), py)),
                                    _mm_mul_ps(_mm_set1_ps(m[8]), pz)),
                         _mm_set1_ps(m[12]));
  __m128 cy = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(m[1]), px), _mm_mul_ps(_mm_set1_ps(m[5]), py)),
                                    _mm_mul_ps(_mm_set1_ps(m[9]), pz)),
                         _mm_set1_ps(m[13]));
  __m128 cw = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(m[3]), px), _mm_mul_ps(_mm_set1_ps(m[7]), py)),
                                    _mm_mul_ps(_mm_set1_ps(m[11]), pz)),
                         _mm_set1_ps(m[15]));
  __m128 inv = _mm_div_ps(_mm_set1_ps(1.0f), cw);
  *col = _mm_add_ps(_mm_mul_ps(_mm_mul_ps(cx, inv), _mm_set1_ps(32.0f)), _mm_set1_ps(32.0f));
  *row = _mm_mul_ps(_mm_add_ps(_mm_mul_ps(_mm_mul_ps(cy, inv), _mm_set1_ps(0.5f)), _mm_set1_ps(0.5f)),
                    _mm_set1_ps((float)cull_occ_rows));
  return _mm_andnot_ps(_mm_cmple_ps(cw, _mm_setzero_ps()), _mm_cmpge_ps(cw, _mm_set1_ps(0.9f * cam_near)));
}
#endif

// The cube centre +- r, nearest at 1/w = iw, is hidden when every buffer cell its projection
// covers holds a nearer occluder.
static int32_t cube_hidden(float x, float y, float z, float r, float iw) {
  // Corner c lies at x + (c & 1 ? r : -r), y + (c & 2 ? r : -r), z + (c & 4 ? r : -r).
  alignas(16) float cols[8], rows[8];
#if CULL_FOUR_WIDE
  // Four corners at a time, each with the arithmetic of cull_project.
  for (int32_t half = 0; half < 2; half++) {
    __m128 px = _mm_add_ps(_mm_set1_ps(x), _mm_set_ps(r, -r, r, -r));
    __m128 py = _mm_add_ps(_mm_set1_ps(y), _mm_set_ps(r, r, -r, -r));
    __m128 pz = _mm_add_ps(_mm_set1_ps(z), _mm_set1_ps(half ? r : -r));
    __m128 col, row;
    if (_mm_movemask_ps(project_four(px, py, pz, &col, &row)) != 15) return 0;
    _mm_store_ps(&cols[4 * half], col);
    _mm_store_ps(&rows[4 * half], row);
  }
#else
  for (int32_t c = 0; c < 8; c++) {
    float corner_iw;
    if (!cull_project(x + ((c & 1) ? r : -r), y + ((c & 2) ? r : -r), z + ((c & 4) ? r : -r), &cols[c], &rows[c],
                      &corner_iw))
      return 0;
  }
#endif
  float cmin = 1e30f, cmax = -1e30f, rmin = 1e30f, rmax = -1e30f;
  for (int32_t c = 0; c < 8; c++) {
    cmin = math_fmin(cmin, cols[c]), cmax = math_fmax(cmax, cols[c]);
    rmin = math_fmin(rmin, rows[c]), rmax = math_fmax(rmax, rows[c]);
  }
  // Far outside the buffer the floors below would overflow; such a cube is never hidden.
  if (!(cmax >= 0.0f && cmin < 64.0f && rmax >= 0.0f && rmin < (float)cull_occ_rows)) return 0;
  int32_t c0 = math_imax(0, math_floor_int(cmin)), c1 = math_imin(CULL_OCC_COLS - 1, math_floor_int(cmax));
  int32_t r0 = math_imax(0, math_floor_int(rmin)), r1 = math_imin(cull_occ_rows - 1, math_floor_int(rmax));
  if (c0 > c1 || r0 > r1) return 0;
  for (int32_t row = r0; row <= r1; row++)
    for (int32_t col = c0; col <= c1; col++)
      if (!(iw < cull_occ_buffer[row * CULL_OCC_COLS + col])) return 0;
  return 1;
}

// The quick answer for most objects: the cell under the centre is covered by every placement of
// the cube, so when that cell holds nothing nearer than the object nothing can hide it.
static int32_t centre_cell_open(float col, float row, float iw) {
  return col >= 0.0f && col < 64.0f && row >= 0.0f && row < (float)cull_occ_rows &&
         !(iw < cull_occ_buffer[math_floor_int(row) * CULL_OCC_COLS + math_floor_int(col)]);
}

int32_t cull_occluded(float x, float y, float z, float r) {
  if (!cull_occ_valid || !s_occ_allowed) return 0;
  const float* m = cam_viewproj;
  float w = m[3] * x + m[7] * y + m[11] * z + m[15] - r;
  if (!(w >= cam_near)) return 0;
  float iw = 1.0f / w;
  if (!(iw < s_occ_nearest)) return 0;
  float ccol, crow, ciw;
  if (cull_project(x, y, z, &ccol, &crow, &ciw) && centre_cell_open(ccol, crow, iw)) return 0;
  return cube_hidden(x, y, z, r, iw);
}

int32_t cull_classify(float x, float y, float z, float radius, float size, int32_t twosided) {
  int32_t lod = 0;
  if (gfx_switches[0]) {
    Vec3 d = vec3_sub(vec3_make(x, y, z), cam_eye);
    float dist = vec3_length(d) - radius;
    float p = s_pixel_scale * size / math_fmax(dist, 0.3f);
    lod = p >= 8.0f ? 0 : (p >= 2.0f ? 1 : 2);
  }
  int32_t b = lod + 3 * (twosided ? 1 : 0);
  if (!gfx_switches[3]) return b;
  for (int32_t p = 0; p < 6; p++) {
    if (plane_dist(p, x, y, z) < -radius) {
      for (int32_t j = 0; j < 6; j++) {
        if (plane_dist(j, x, y, z) < -(radius + 0.5f) && s_plane_lit[j]) return 12;
      }
      return b + 6;
    }
  }
  if (gfx_switches[4] && cull_occluded(x, y, z, radius)) return b + 6;
  return b;
}

int32_t cull_classify_instance(const Instance* in) {
  int32_t twosided = gfx_switches[1] ? cull_two_sided(in) : 1;
  float s = in->ie[1];
  if (s >= 90.0f && s != 92.0f && s != 96.0f) return 3;
  float k = largest_axis(in);
  float hx = in->ih[0], hy = in->ih[1], hz = in->ih[2];
  int32_t lathe = s >= 60.0f && s < 85.0f;
  float f;
  if (s == 85.0f || s == 86.0f || s == 88.0f) f = 1.0f;
  else if (lathe) f = 1.5f;
  else if (s == 92.0f || s == 96.0f) f = 1.6f;
  else f = math_fabs(s) + 1.0f;
  float radius = half_len(in) * k * f;
  float size;
  if (s < 60.0f) size = in->ih[3];
  else if (s == 86.0f || lathe) size = math_fmax(hx, hz);
  else size = math_fmax(hx, math_fmax(hy, hz));
  return cull_classify(in->r0[3], in->r1[3], in->r2[3], radius, size * k, twosided);
}

#if CULL_FOUR_WIDE
// The buckets of four instances at once: cull_classify_instance lane by lane, every product,
// sum and comparison in the same order and precision, so that each bucket comes out the same;
// only the last step of the occlusion test, a cube's projection, runs one object at a time.
static void classify_four(const Instance* in, uint8_t* out) {
  __m128 a0 = _mm_loadu_ps(in[0].r0), a1 = _mm_loadu_ps(in[1].r0), a2 = _mm_loadu_ps(in[2].r0),
         a3 = _mm_loadu_ps(in[3].r0);
  __m128 b0 = _mm_loadu_ps(in[0].r1), b1 = _mm_loadu_ps(in[1].r1), b2 = _mm_loadu_ps(in[2].r1),
         b3 = _mm_loadu_ps(in[3].r1);
  __m128 c0 = _mm_loadu_ps(in[0].r2), c1 = _mm_loadu_ps(in[1].r2), c2 = _mm_loadu_ps(in[2].r2),
         c3 = _mm_loadu_ps(in[3].r2);
  __m128 h0 = _mm_loadu_ps(in[0].ih), h1 = _mm_loadu_ps(in[1].ih), h2 = _mm_loadu_ps(in[2].ih),
         h3 = _mm_loadu_ps(in[3].ih);
  // Rows to columns: a0 holds X.x of the four, a3 their translation x, h3 their rounding radius.
  _MM_TRANSPOSE4_PS(a0, a1, a2, a3);
  _MM_TRANSPOSE4_PS(b0, b1, b2, b3);
  _MM_TRANSPOSE4_PS(c0, c1, c2, c3);
  _MM_TRANSPOSE4_PS(h0, h1, h2, h3);

  // The rules of shape and material: the shape code and the material of the four.
  __m128 s = _mm_set_ps(in[3].ie[1], in[2].ie[1], in[1].ie[1], in[0].ie[1]);
  __m128 material = _mm_set_ps(in[3].ic[3], in[2].ic[3], in[1].ic[3], in[0].ic[3]);
  auto pick = [](__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); };
  auto is = [&s](float v) { return _mm_cmpeq_ps(s, _mm_set1_ps(v)); };
  __m128 fixed_mask = _mm_and_ps(_mm_cmpge_ps(s, _mm_set1_ps(90.0f)),
                                 _mm_and_ps(_mm_cmpneq_ps(s, _mm_set1_ps(92.0f)), _mm_cmpneq_ps(s, _mm_set1_ps(96.0f))));
  __m128 lathe = _mm_and_ps(_mm_cmpge_ps(s, _mm_set1_ps(60.0f)), _mm_cmplt_ps(s, _mm_set1_ps(85.0f)));
  __m128 plain = _mm_or_ps(is(85.0f), _mm_or_ps(is(86.0f), is(88.0f)));
  __m128 head = _mm_or_ps(is(92.0f), is(96.0f));
  __m128 abs_s = _mm_andnot_ps(_mm_castsi128_ps(_mm_set1_epi32((int32_t)0x80000000u)), s);
  __m128 f = pick(plain, _mm_set1_ps(1.0f),
                  pick(lathe, _mm_set1_ps(1.5f), pick(head, _mm_set1_ps(1.6f), _mm_add_ps(abs_s, _mm_set1_ps(1.0f)))));
  __m128 size_raw = pick(_mm_cmplt_ps(s, _mm_set1_ps(60.0f)), h3,
                         pick(_mm_or_ps(is(86.0f), lathe), _mm_max_ps(h0, h2), _mm_max_ps(h0, _mm_max_ps(h1, h2))));
  // Two-sided by material (rounded to the nearest whole number) or by shape; the box's own
  // measures follow below.
  __m128 half = pick(_mm_cmpge_ps(material, _mm_setzero_ps()), _mm_set1_ps(0.5f), _mm_set1_ps(-0.5f));
  __m128i mat = _mm_cvttps_epi32(_mm_add_ps(material, half));
  __m128i by_material = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi32(mat, _mm_set1_epi32(5)), _mm_cmpeq_epi32(mat, _mm_set1_epi32(9))),
                                     _mm_or_si128(_mm_cmpeq_epi32(mat, _mm_set1_epi32(17)), _mm_cmpeq_epi32(mat, _mm_set1_epi32(23))));
  __m128 zero_like = _mm_and_ps(_mm_cmpgt_ps(s, _mm_set1_ps(-1.0f)), _mm_cmplt_ps(s, _mm_set1_ps(1.0f)));
  __m128 ruled = _mm_or_ps(_mm_castsi128_ps(by_material),
                           _mm_andnot_ps(_mm_or_ps(zero_like, _mm_or_ps(lathe, head)), _mm_castsi128_ps(_mm_set1_epi32(-1))));
  int32_t fixed_bits = _mm_movemask_ps(fixed_mask);
  __m128 twosided;
  if (gfx_switches[1]) {
    __m128 hmin = _mm_min_ps(h0, _mm_min_ps(h1, h2));
    __m128 det = _mm_add_ps(
        _mm_sub_ps(_mm_mul_ps(a0, _mm_sub_ps(_mm_mul_ps(b1, c2), _mm_mul_ps(b2, c1))),
                   _mm_mul_ps(a1, _mm_sub_ps(_mm_mul_ps(b0, c2), _mm_mul_ps(b2, c0)))),
        _mm_mul_ps(a2, _mm_sub_ps(_mm_mul_ps(b0, c1), _mm_mul_ps(b1, c0))));
    __m128 keeps = _mm_and_ps(_mm_and_ps(_mm_cmpge_ps(hmin, _mm_set1_ps(0.0001f)), _mm_cmpgt_ps(hmin, h3)),
                              _mm_cmpgt_ps(det, _mm_setzero_ps()));
    twosided = _mm_or_ps(ruled, _mm_andnot_ps(keeps, _mm_castsi128_ps(_mm_set1_epi32(-1))));
  } else {
    twosided = _mm_castsi128_ps(_mm_set1_epi32(-1));
  }

  __m128 sx = _mm_add_ps(_mm_add_ps(_mm_mul_ps(a0, a0), _mm_mul_ps(b0, b0)), _mm_mul_ps(c0, c0));
  __m128 sy = _mm_add_ps(_mm_add_ps(_mm_mul_ps(a1, a1), _mm_mul_ps(b1, b1)), _mm_mul_ps(c1, c1));
  __m128 sz = _mm_add_ps(_mm_add_ps(_mm_mul_ps(a2, a2), _mm_mul_ps(b2, b2)), _mm_mul_ps(c2, c2));
  __m128 k = _mm_sqrt_ps(_mm_max_ps(sx, _mm_max_ps(sy, sz)));
  __m128 hl = _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(h0, h0), _mm_mul_ps(h1, h1)), _mm_mul_ps(h2, h2)));
  __m128 radius = _mm_mul_ps(_mm_mul_ps(hl, k), f);
  __m128 size = _mm_mul_ps(size_raw, k);

  __m128i lod = _mm_setzero_si128();
  if (gfx_switches[0]) {
    __m128 dx = _mm_sub_ps(a3, _mm_set1_ps(cam_eye.x));
    __m128 dy = _mm_sub_ps(b3, _mm_set1_ps(cam_eye.y));
    __m128 dz = _mm_sub_ps(c3, _mm_set1_ps(cam_eye.z));
    __m128 dist = _mm_sub_ps(
        _mm_sqrt_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(dx, dx), _mm_mul_ps(dy, dy)), _mm_mul_ps(dz, dz))), radius);
    __m128 p = _mm_div_ps(_mm_mul_ps(_mm_set1_ps(s_pixel_scale), size), _mm_max_ps(dist, _mm_set1_ps(0.3f)));
    // 2, less one from 2 pixels on and one more from 8 on (a comparison's mask is -1).
    lod = _mm_add_epi32(_mm_set1_epi32(2), _mm_add_epi32(_mm_castps_si128(_mm_cmpge_ps(p, _mm_set1_ps(2.0f))),
                                                         _mm_castps_si128(_mm_cmpge_ps(p, _mm_set1_ps(8.0f)))));
  }
  alignas(16) int32_t bucket[4];
  alignas(16) int32_t outside[4], far[4];
  _mm_store_si128((__m128i*)bucket, _mm_add_epi32(lod, _mm_and_si128(_mm_castps_si128(twosided), _mm_set1_epi32(3))));
  int32_t frustum = gfx_switches[3];
  if (frustum) {
    __m128 out_any = _mm_setzero_ps(), far_any = _mm_setzero_ps();
    __m128 neg_r = _mm_sub_ps(_mm_setzero_ps(), radius);
    __m128 neg_far = _mm_sub_ps(_mm_setzero_ps(), _mm_add_ps(radius, _mm_set1_ps(0.5f)));
    for (int32_t q = 0; q < 6; q++) {
      __m128 d = _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(s_planes[q][0]), a3),
                                                  _mm_mul_ps(_mm_set1_ps(s_planes[q][1]), b3)),
                                       _mm_mul_ps(_mm_set1_ps(s_planes[q][2]), c3)),
                            _mm_set1_ps(s_planes[q][3]));
      out_any = _mm_or_ps(out_any, _mm_cmplt_ps(d, neg_r));
      if (s_plane_lit[q]) far_any = _mm_or_ps(far_any, _mm_cmplt_ps(d, neg_far));
    }
    _mm_store_si128((__m128i*)outside, _mm_castps_si128(out_any));
    _mm_store_si128((__m128i*)far, _mm_castps_si128(far_any));
  }
  // The occlusion test of cull_occluded, its first steps four at a time: the nearest point's
  // depth against the nearest occluder, then the cell under the centre; only the objects that
  // pass both have their cube projected, one by one.
  alignas(16) float x[4], y[4], z[4], r[4], iw[4], col[4], row[4];
  alignas(16) int32_t maybe[4], placed[4];
  int32_t occlusion = frustum && gfx_switches[4] && cull_occ_valid && s_occ_allowed;
  if (occlusion) {
    const float* m = cam_viewproj;
    __m128 w = _mm_sub_ps(_mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(m[3]), a3),
                                                           _mm_mul_ps(_mm_set1_ps(m[7]), b3)),
                                                _mm_mul_ps(_mm_set1_ps(m[11]), c3)),
                                     _mm_set1_ps(m[15])),
                          radius);
    __m128 inv_w = _mm_div_ps(_mm_set1_ps(1.0f), w);
    _mm_store_si128((__m128i*)maybe, _mm_castps_si128(_mm_and_ps(_mm_cmpge_ps(w, _mm_set1_ps(cam_near)),
                                                                 _mm_cmplt_ps(inv_w, _mm_set1_ps(s_occ_nearest)))));
    __m128 centre_col, centre_row;
    _mm_store_si128((__m128i*)placed, _mm_castps_si128(project_four(a3, b3, c3, &centre_col, &centre_row)));
    _mm_store_ps(col, centre_col);
    _mm_store_ps(row, centre_row);
    _mm_store_ps(iw, inv_w);
    _mm_store_ps(x, a3);
    _mm_store_ps(y, b3);
    _mm_store_ps(z, c3);
    _mm_store_ps(r, radius);
  }
  for (int32_t l = 0; l < 4; l++) {
    int32_t v = bucket[l];
    if (fixed_bits & (1 << l)) v = 3;
    else if (frustum && outside[l]) v = far[l] ? 12 : v + 6;
    else if (occlusion && maybe[l] && !(placed[l] && centre_cell_open(col[l], row[l], iw[l])) &&
             cube_hidden(x[l], y[l], z[l], r[l], iw[l]))
      v += 6;
    out[l] = (uint8_t)v;
  }
}
#endif

// ---- the occlusion buffer -----------------------------------------------------------------

struct OccPoint {
  float c, r, iw;
};

static float cross2(const OccPoint* o, const OccPoint* a, const OccPoint* b) {
  return (a->c - o->c) * (b->r - o->r) - (a->r - o->r) * (b->c - o->c);
}

// Rasterises one occluder's inner box: every fully covered cell keeps the farthest depth of
// the box over it (shrunk a little), and the buffer keeps the nearest of those.
static void cull_occluder_draw(const Instance* in) {
  float s = in->ie[1];
  float h[3];
  for (int32_t a = 0; a < 3; a++) h[a] = in->ih[a] - 0.423f * in->ih[3];
  // A taper is trusted only down to its narrow end; from |s| >= 1 on the narrow end has no
  // width left, so the box falls under the size test below and occludes nothing.
  if (s != 0.0f) {
    h[0] *= 1.0f - math_fabs(s);
    h[2] *= 1.0f - math_fabs(s);
  }
  if (!(h[0] > 0.02f && h[1] > 0.02f && h[2] > 0.02f)) return;
  OccPoint pt[8];
  Vec3 world[8];
  for (int32_t c = 0; c < 8; c++) {
    float lx = (c & 1) ? h[0] : -h[0], ly = (c & 2) ? h[1] : -h[1], lz = (c & 4) ? h[2] : -h[2];
    world[c] = vec3_make(in->r0[0] * lx + in->r0[1] * ly + in->r0[2] * lz + in->r0[3],
                         in->r1[0] * lx + in->r1[1] * ly + in->r1[2] * lz + in->r1[3],
                         in->r2[0] * lx + in->r2[1] * ly + in->r2[2] * lz + in->r2[3]);
    if (!cull_project(world[c].x, world[c].y, world[c].z, &pt[c].c, &pt[c].r, &pt[c].iw)) return;
  }
  // The silhouette: the convex hull of the eight corners, counter-clockwise.
  OccPoint sorted[8];
  for (int32_t i = 0; i < 8; i++) {
    OccPoint p = pt[i];
    int32_t j = i;
    while (j > 0 && (sorted[j - 1].c > p.c || (sorted[j - 1].c == p.c && sorted[j - 1].r > p.r))) {
      sorted[j] = sorted[j - 1];
      j--;
    }
    sorted[j] = p;
  }
  OccPoint hull[16];
  int32_t n = 0;
  for (int32_t i = 0; i < 8; i++) {
    while (n >= 2 && cross2(&hull[n - 2], &hull[n - 1], &sorted[i]) <= 0.0f) n--;
    hull[n++] = sorted[i];
  }
  for (int32_t i = 6, lower = n + 1; i >= 0; i--) {
    while (n >= lower && cross2(&hull[n - 2], &hull[n - 1], &sorted[i]) <= 0.0f) n--;
    hull[n++] = sorted[i];
  }
  n--;
  if (n < 3) return;
  // The front faces as affine functions of 1/w over the buffer: iw = a c + b r + e.
  static const int32_t kFaces[6][3] = {{0, 2, 4}, {1, 3, 5}, {0, 1, 4}, {2, 3, 6}, {0, 1, 2}, {4, 5, 6}};
  static const int32_t kAxis[6] = {0, 0, 1, 1, 2, 2};
  float fa[6], fb[6], fe[6];
  int32_t faces = 0;
  for (int32_t f = 0; f < 6; f++) {
    int32_t ax = kAxis[f];
    float sign = (f & 1) ? 1.0f : -1.0f;
    Vec3 normal = vec3_make(in->r0[ax] * sign, in->r1[ax] * sign, in->r2[ax] * sign);
    Vec3 centre = vec3_make(in->r0[3] + normal.x * h[ax], in->r1[3] + normal.y * h[ax], in->r2[3] + normal.z * h[ax]);
    if (!(vec3_dot(normal, vec3_sub(cam_eye, centre)) > 0.0f)) continue;
    const OccPoint* p0 = &pt[kFaces[f][0]];
    const OccPoint* p1 = &pt[kFaces[f][1]];
    const OccPoint* p2 = &pt[kFaces[f][2]];
    float dc1 = p1->c - p0->c, dr1 = p1->r - p0->r, dc2 = p2->c - p0->c, dr2 = p2->r - p0->r;
    float det = dc1 * dr2 - dc2 * dr1;
    if (math_fabs(det) < 1e-6f) continue;
    float di1 = p1->iw - p0->iw, di2 = p2->iw - p0->iw;
    fa[faces] = (di1 * dr2 - di2 * dr1) / det;
    fb[faces] = (dc1 * di2 - dc2 * di1) / det;
    fe[faces] = p0->iw - fa[faces] * p0->c - fb[faces] * p0->r;
    faces++;
  }
  if (faces == 0) return;
  float cmin = 1e30f, cmax = -1e30f, rmin = 1e30f, rmax = -1e30f;
  for (int32_t i = 0; i < n; i++) {
    cmin = math_fmin(cmin, hull[i].c), cmax = math_fmax(cmax, hull[i].c);
    rmin = math_fmin(rmin, hull[i].r), rmax = math_fmax(rmax, hull[i].r);
  }
  int32_t rows = cull_occ_rows;
  if (!(cmax >= 0.0f && cmin <= 64.0f && rmax >= 0.0f && rmin <= (float)rows)) return;
  int32_t gc0 = math_imax(0, math_floor_int(cmin)), gc1 = math_imin(CULL_OCC_COLS, math_floor_int(cmax) + 1);
  int32_t gr0 = math_imax(0, math_floor_int(rmin)), gr1 = math_imin(rows, math_floor_int(rmax) + 1);
  // Each silhouette edge once: where it starts, its direction and its length.
  float edge_c[16], edge_r[16], edge_dc[16], edge_dr[16], edge_len[16];
  int32_t edges = 0;
  for (int32_t i = 0; i < n; i++) {
    const OccPoint* a = &hull[i];
    const OccPoint* b = &hull[i + 1 < n ? i + 1 : 0];
    float ec = b->c - a->c, er = b->r - a->r;
    float len = math_sqrt(ec * ec + er * er);
    if (len <= 0.0f) continue;
    edge_c[edges] = a->c;
    edge_r[edges] = a->r;
    edge_dc[edges] = ec;
    edge_dr[edges] = er;
    edge_len[edges] = len;
    edges++;
  }
  // Depth at each corner of the grid inside the silhouette; -1 marks a corner outside. A corner
  // is inside when it lies at least 0.01 cells within every edge.
  static float corner[(CULL_OCC_COLS + 1) * (CULL_OCC_MAX_ROWS + 1)];
  for (int32_t gr = gr0; gr <= gr1; gr++) {
    float* line = &corner[gr * (CULL_OCC_COLS + 1)];
    int32_t gc = gc0;
#if CULL_FOUR_WIDE
    // Four corners of the row at once, each with the arithmetic of the one-by-one form below.
    for (; gc + 3 <= gc1; gc += 4) {
      __m128 col = _mm_cvtepi32_ps(_mm_add_epi32(_mm_set1_epi32(gc), _mm_set_epi32(3, 2, 1, 0)));
      __m128 row = _mm_set1_ps((float)gr);
      __m128 inside = _mm_castsi128_ps(_mm_set1_epi32(-1));
      for (int32_t i = 0; i < edges; i++) {
        __m128 e = _mm_div_ps(_mm_sub_ps(_mm_mul_ps(_mm_set1_ps(edge_dc[i]), _mm_sub_ps(row, _mm_set1_ps(edge_r[i]))),
                                         _mm_mul_ps(_mm_set1_ps(edge_dr[i]), _mm_sub_ps(col, _mm_set1_ps(edge_c[i])))),
                              _mm_set1_ps(edge_len[i]));
        inside = _mm_and_ps(inside, _mm_cmpge_ps(e, _mm_set1_ps(0.01f)));
      }
      __m128 v = _mm_set1_ps(1e30f);
      for (int32_t f = 0; f < faces; f++)
        v = _mm_min_ps(v, _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(fa[f]), col), _mm_mul_ps(_mm_set1_ps(fb[f]), row)),
                                     _mm_set1_ps(fe[f])));
      v = _mm_mul_ps(v, _mm_set1_ps(0.9995f));
      __m128 keep = _mm_and_ps(inside, _mm_cmpgt_ps(v, _mm_setzero_ps()));
      _mm_storeu_ps(&line[gc], _mm_or_ps(_mm_and_ps(keep, v), _mm_andnot_ps(keep, _mm_set1_ps(-1.0f))));
    }
#endif
    for (; gc <= gc1; gc++) {
      float v = -1.0f;
      int32_t inside = 1;
      for (int32_t i = 0; i < edges && inside; i++) {
        float e = (edge_dc[i] * ((float)gr - edge_r[i]) - edge_dr[i] * ((float)gc - edge_c[i])) / edge_len[i];
        if (!(e >= 0.01f)) inside = 0;
      }
      if (inside) {
        v = 1e30f;
        for (int32_t f = 0; f < faces; f++) v = math_fmin(v, fa[f] * (float)gc + fb[f] * (float)gr + fe[f]);
        v *= 0.9995f;
        if (!(v > 0.0f)) v = -1.0f;
      }
      line[gc] = v;
    }
  }
  for (int32_t gr = gr0; gr < gr1; gr++) {
    for (int32_t gc = gc0; gc < gc1; gc++) {
      const float* c0 = &corner[gr * (CULL_OCC_COLS + 1) + gc];
      const float* c1 = c0 + (CULL_OCC_COLS + 1);
      if (c0[0] < 0.0f || c0[1] < 0.0f || c1[0] < 0.0f || c1[1] < 0.0f) continue;
      float v = math_fmin(math_fmin(c0[0], c0[1]), math_fmin(c1[0], c1[1]));
      float* cell = &cull_occ_buffer[gr * CULL_OCC_COLS + gc];
      if (v > *cell) *cell = v;
    }
  }
  cull_occ_valid = 1;
}

void cull_occluders() {
  int32_t w = screen_w > 0 ? screen_w : 1, h = screen_h > 0 ? screen_h : 1;
  cull_occ_rows = math_imax(16, math_imin(64, math_round_int(64.0f * (float)h / (float)w)));
  for (int32_t i = 0; i < CULL_OCC_COLS * CULL_OCC_MAX_ROWS; i++) cull_occ_buffer[i] = 0.0f;
  cull_occ_valid = 0;
  int32_t count = math_imax(0, math_imin(mdl_instance_count, MDL_MAX_INSTANCES));
  int32_t foliage = mdl_mark_foliage >= 0 && mdl_mark_foliage < mdl_mark_units && mdl_mark_foliage <= count
                        ? mdl_mark_foliage
                        : -1;
  int32_t end = math_imin(foliage >= 0 ? foliage : mdl_mark_units, count);
  int32_t list[CULL_MAX_OCCLUDERS];
  float size[CULL_MAX_OCCLUDERS];
  int32_t n = 0;
  float min_p = 0.025f * (float)h;
  // A first look without roots: a box whose squared projected size lies clearly below the size it
  // must reach (the limit, or the smallest kept once the list is full) cannot enter, so only the
  // others are measured exactly. The margin of a tenth of a percent dwarfs the rounding of either
  // form, and numbers far from 1 always take the exact measure.
  float pix2 = s_pixel_scale * s_pixel_scale;
  int32_t look = pix2 > 1e-10f && pix2 < 1e20f;
  for (int32_t i = 1; i < end; i++) {
    const Instance* in = &mdl_instances[i];
    if (!(in->ie[1] < 60.0f)) continue;
    if (look) {
      float hs = in->ih[0] * in->ih[0] + in->ih[1] * in->ih[1] + in->ih[2] * in->ih[2];
      float ks = math_fmax(axis_len2(in, 0), math_fmax(axis_len2(in, 1), axis_len2(in, 2)));
      float dx = in->r0[3] - cam_eye.x, dy = in->r1[3] - cam_eye.y, dz = in->r2[3] - cam_eye.z;
      float ds = dx * dx + dy * dy + dz * dz;
      float need = n == CULL_MAX_OCCLUDERS ? math_fmax(min_p, size[n - 1]) : min_p;
      if (hs > 1e-10f && hs < 1e10f && ks > 1e-10f && ks < 1e10f && ds > 1e-10f && ds < 1e10f && need > 1e-5f &&
          need < 1e10f && pix2 * (hs * ks) < need * need * 0.999f * ds)
        continue;
    }
    if (cull_two_sided(in)) continue;
    float rb = half_len(in) * largest_axis(in);
    float cx = in->r0[3], cy = in->r1[3], cz = in->r2[3];
    float d = vec3_length(vec3_sub(vec3_make(cx, cy, cz), cam_eye));
    if (!(d > cam_near + rb)) continue;
    float p = s_pixel_scale * rb / d;
    if (!(p >= min_p)) continue;
    int32_t inside = 1;
    for (int32_t k = 0; k < 6 && inside; k++)
      if (plane_dist(k, cx, cy, cz) < -rb) inside = 0;
    if (!inside) continue;
    if (n == CULL_MAX_OCCLUDERS && !(p > size[n - 1])) continue;
    int32_t j = n < CULL_MAX_OCCLUDERS ? n++ : n - 1;
    while (j > 0 && size[j - 1] < p) {
      list[j] = list[j - 1];
      size[j] = size[j - 1];
      j--;
    }
    list[j] = i;
    size[j] = p;
  }
  for (int32_t k = 0; k < n; k++) cull_occluder_draw(&mdl_instances[list[k]]);
  float nearest = 0.0f;
  for (int32_t i = 0; i < cull_occ_rows * CULL_OCC_COLS; i++) nearest = math_fmax(nearest, cull_occ_buffer[i]);
  s_occ_nearest = nearest;
}

// ---- the sort -------------------------------------------------------------------------------

static void add_cut(int32_t* cuts, int32_t* n, int32_t v, int32_t count) {
  if (*n >= CULL_MAX_SEGMENTS) return;
  cuts[(*n)++] = math_imax(0, math_imin(v, count));
}

const Instance* cull_prepare(Vec3 l) {
  s_segment_count = 0;
  s_sorted_count = 0;
  if (!gfx_switches[5]) return mdl_instances;
  int32_t count = math_imax(0, math_imin(mdl_instance_count, MDL_MAX_INSTANCES));
  s_sorted_count = count;
  take_view(l);
  cull_occ_valid = 0;
  s_occ_allowed = 0;
  if (gfx_switches[4]) cull_occluders();
  int32_t units = math_imax(0, math_imin(mdl_mark_units, count));
  int32_t foliage = mdl_mark_foliage >= 0 && mdl_mark_foliage < mdl_mark_units && mdl_mark_foliage <= count
                        ? mdl_mark_foliage
                        : -1;
  int32_t cuts[CULL_MAX_SEGMENTS];
  int32_t n = 0;
  add_cut(cuts, &n, 0, count);
  if (count >= 2) add_cut(cuts, &n, 1, count);
  if (foliage >= 0) add_cut(cuts, &n, foliage, count);
  if (gfx_mode() == GFX_MODE_RACE) {
    int32_t opaque_end = foliage >= 0 ? foliage : units;
    if (mdl_mark_race_scenery > 0 && mdl_mark_race_scenery < opaque_end)
      add_cut(cuts, &n, mdl_mark_race_scenery, count);
    if (foliage >= 0 && mdl_mark_race_leaves > foliage && mdl_mark_race_leaves < units)
      add_cut(cuts, &n, mdl_mark_race_leaves, count);
  }
  // The WORLD shadow pass draws from its own marks with or without foliage, so they always
  // cut: a range that ends inside a sorted segment could not be drawn from the sorted copy.
  if (game_state == WORLD) {
    add_cut(cuts, &n, mdl_mark_world_shadow_begin, count);
    add_cut(cuts, &n, mdl_mark_world_shadow_end, count);
  }
  add_cut(cuts, &n, mdl_mark_units, count);
  add_cut(cuts, &n, mdl_mark_enemies, count);
  add_cut(cuts, &n, mdl_mark_enemies_end, count);
  add_cut(cuts, &n, mdl_mark_overlay, count);
  add_cut(cuts, &n, mdl_mark_depth_blend, count);
  add_cut(cuts, &n, count, count);
  for (int32_t i = 1; i < n; i++) {
    int32_t v = cuts[i], j = i;
    while (j > 0 && cuts[j - 1] > v) {
      cuts[j] = cuts[j - 1];
      j--;
    }
    cuts[j] = v;
  }
  int32_t overlay = math_imax(0, math_imin(mdl_mark_overlay, count));
  int32_t enemies_end = math_imax(0, math_imin(mdl_mark_enemies_end, count));
  for (int32_t c = 0; c + 1 < n; c++) {
    int32_t a = cuts[c], b = cuts[c + 1];
    if (a >= b) continue;
    CullSegment* seg = &s_segments[s_segment_count++];
    seg->a = a;
    seg->b = b;
    int32_t is_foliage = foliage >= 0 && a >= foliage && b <= units;
    if (b > overlay || is_foliage) {
      for (int32_t i = a; i < b; i++) {
        cull_sorted[i] = mdl_instances[i];
        s_bucket_of[i] = 3;
      }
      for (int32_t j = 0; j <= CULL_BUCKETS; j++) seg->start[j] = j <= 3 ? a : b;
      continue;
    }
    s_occ_allowed = !(a >= units && b <= enemies_end);
    int32_t i = a;
#if CULL_FOUR_WIDE
    if (!cull_test_one_by_one)
      for (; i + 4 <= b; i += 4) classify_four(&mdl_instances[i], &s_bucket_of[i]);
#endif
    for (; i < b; i++) s_bucket_of[i] = (uint8_t)cull_classify_instance(&mdl_instances[i]);
    int32_t counts[CULL_BUCKETS] = {0};
    for (i = a; i < b; i++) counts[s_bucket_of[i]]++;
    int32_t at[CULL_BUCKETS];
    int32_t pos = a;
    for (int32_t j = 0; j < CULL_BUCKETS; j++) {
      seg->start[j] = pos;
      at[j] = pos;
      pos += counts[j];
    }
    seg->start[CULL_BUCKETS] = b;
    for (i = a; i < b; i++) cull_sorted[at[s_bucket_of[i]]++] = mdl_instances[i];
  }
  s_occ_allowed = 0;
  return cull_sorted;
}

int32_t cull_bucket_of(int32_t index) {
  if (index < 0 || index >= s_sorted_count) return -1;
  return s_bucket_of[index];
}

// ---- WORLD vegetation ------------------------------------------------------------------------

int32_t cull_vegetation_sort(const Instance* copies, int32_t count, const Instance* set_a, int32_t count_a,
                             const Instance* set_b, int32_t count_b, Instance* sorted, int32_t start[8]) {
  count = math_imax(0, math_imin(count, CULL_VEG_MAX_COPIES));
  count_a = set_a ? math_imax(0, count_a) : 0;
  count_b = set_b ? math_imax(0, count_b) : 0;
  // The reach of a copy's parts around its origin, and the size of its finest feature.
  float radius = 0.0f, size = 0.0f;
  int32_t twosided = !gfx_switches[1];
  for (int32_t set = 0; set < 2; set++) {
    const Instance* parts = set == 0 ? set_a : set_b;
    int32_t n = set == 0 ? count_a : count_b;
    for (int32_t i = 0; i < n; i++) {
      const Instance* in = &parts[i];
      float k = largest_axis(in);
      float hmax = math_fmax(in->ih[0], math_fmax(in->ih[1], in->ih[2]));
      float centre = vec3_length(vec3_make(in->r0[3], in->r1[3], in->r2[3]));
      radius = math_fmax(radius, centre + hmax * 1.8f * k);
      if (set == 0) {
        size = math_fmax(size, (in->ie[1] < 60.0f ? in->ih[3] : hmax) * k);
        if (cull_two_sided(in)) twosided = 1;
      }
    }
  }
  for (int32_t i = 0; i < count; i++)
    if (!(determinant(&copies[i]) > 0.0f)) twosided = 1;
  // Levels 0..2 in both passes, levels 0..2 in the shadow pass only, and not drawn.
  static uint8_t kind[CULL_VEG_MAX_COPIES];
  int32_t counts[7] = {0};
  int32_t saved = s_occ_allowed;
  s_occ_allowed = 1;
  for (int32_t i = 0; i < count; i++) {
    const Instance* c = &copies[i];
    float k = largest_axis(c);
    int32_t b = cull_classify(c->r0[3], c->r1[3], c->r2[3], k * radius, k * size, 0);
    int32_t v = b == 12 ? 6 : (b >= 6 ? b - 3 : b);
    kind[i] = (uint8_t)v;
    counts[v]++;
  }
  s_occ_allowed = saved;
  int32_t at[7];
  int32_t pos = 0;
  for (int32_t j = 0; j < 7; j++) {
    start[j] = at[j] = pos;
    pos += counts[j];
  }
  start[7] = count;
  for (int32_t i = 0; i < count; i++) sorted[at[kind[i]]++] = copies[i];
  return twosided;
}

// ---- the bucket drawer ----------------------------------------------------------------------

static void draw_part(int32_t first, int32_t count, int32_t level, int32_t cull) {
  if (count < 1) return;
  if (cull) gfx_gl11.Enable(GL_CULL_FACE);
  else gfx_gl11.Disable(GL_CULL_FACE);
  gfx_bind_instances(first);
  gfx_gl.DrawElementsInstanced(GL_TRIANGLES, gfx_lod_count[level], GL_UNSIGNED_SHORT,
                               (const void*)(uintptr_t)(gfx_lod_first[level] * 2), count);
  gfx_count_indices(gfx_lod_count[level], count);
  gfx_unbind_instances();
}

int32_t gfx_draw_buckets(int32_t first, int32_t count) {
  if (!gfx_switches[5] || s_segment_count == 0 || count < 1) return 0;
  int32_t foliage = mdl_mark_foliage >= 0 && mdl_mark_foliage < mdl_mark_units ? mdl_mark_foliage : -1;
  if (foliage >= 0 && first >= foliage && first + count <= mdl_mark_units) return 0;
  int32_t end = first + count;
  int32_t shadow = gfx_shadow_pass;
  for (int32_t s = 0; s < s_segment_count; s++) {
    const CullSegment* seg = &s_segments[s];
    if (seg->b <= first || seg->a >= end) continue;
    if (seg->a < first || seg->b > end) {
      int32_t a = math_imax(seg->a, first), b = math_imin(seg->b, end);
      draw_part(a, b - a, 0, 0);
      continue;
    }
    int32_t last = shadow ? 12 : 6;
    for (int32_t j = 0; j < last; j++) {
      int32_t n = seg->start[j + 1] - seg->start[j];
      int32_t cull = (j / 3) % 2 == 0 && (!shadow || gfx_switches[2]);
      draw_part(seg->start[j], n, j % 3, cull);
    }
  }
  gfx_gl11.Disable(GL_CULL_FACE);
  return 1;
}

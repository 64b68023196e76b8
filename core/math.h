// The game's own scalar math and 3-vector helpers, in single precision.
// Battles, animation, the camera and procedural content must give the same floats on every
// client, so these are written out in full (series, polynomials) and never call libm.
#pragma once
#include <cstddef>
#include <cstdint>
#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

struct Vec3 {
  float x, y, z;
};
static_assert(sizeof(Vec3) == 12, "Vec3 is three floats");

// The 3 x 4 model matrix: the X, Y and Z axis columns and then the translation. A point p of
// the model goes to X*p.x + Y*p.y + Z*p.z + translation.
struct Mat34 {
  Vec3 x_axis;
  Vec3 y_axis;
  Vec3 z_axis;
  Vec3 translation;
};
static_assert(sizeof(Mat34) == 48, "Mat34 is twelve floats");
static_assert(offsetof(Mat34, translation) == 36, "Mat34 keeps the translation last");

// ---- vectors ----------------------------------------------------------------------------

inline Vec3 vec3_make(float x, float y, float z);
inline Vec3 vec3_add(Vec3 a, Vec3 b);
inline Vec3 vec3_sub(Vec3 a, Vec3 b);
inline Vec3 vec3_scale(Vec3 v, float s);
inline float vec3_dot(Vec3 a, Vec3 b);
inline Vec3 vec3_cross(Vec3 a, Vec3 b);
inline float vec3_length(Vec3 v);
// v / |v|; a vector not longer than 1e-6 (or not a number) gives straight up, (0, 1, 0).
inline Vec3 vec3_normalize(Vec3 v);
// a + (b - a) * t.
inline Vec3 vec3_lerp(Vec3 a, const Vec3* b, float t);
// x * X + y * Y + z * Z + translation of m.
inline Vec3 vec3_transform_point(const Mat34* m, float x, float y, float z);

// ---- scalars ----------------------------------------------------------------------------

// pi, pi / 2 and 2 pi rounded to single precision.
constexpr float MATH_PI = 3.1415927f;
constexpr float MATH_HALF_PI = 1.5707964f;
constexpr float MATH_TWO_PI = 6.2831855f;

// lo when v < lo, otherwise min(v, hi): the low bound wins when the bounds are crossed.
inline float math_clamp(float v, float lo, float hi);
// a < b ? a : b and a > b ? a : b: the second argument when either is not a number.
inline float math_fmin(float a, float b);
inline float math_fmax(float a, float b);
inline float math_fabs(float x);
// The processor's correctly rounded single-precision square root.
inline float math_sqrt(float x);
// Truncation toward zero as the processor does it, kept defined outside the int range:
// values at or above 2^31 give INT32_MAX, values below -2^31 and NaN give INT32_MIN.
inline int32_t math_trunc_int(float x);
// Round toward minus infinity.
inline int32_t math_floor_int(float x);
// Halves away from zero.
inline int32_t math_round_int(float x);
inline float math_lerp(float a, float b, float t);
// Edges first, as in GLSL: t = clamp((x - e0) / (e1 - e0), 0, 1); t * t * (3 - 2t).
float math_smoothstep(float e0, float e1, float x);
// a - floor(a / b) * b: the result takes the sign of b.
float math_fmod(float a, float b);
// Brought into -pi..pi by whole turns.
float math_wrap_angle(float x);
// math_sin(x) = math_sin_series(x - math_sin_turns(x)): the whole turns taken off x (a
// multiple of 2 pi, the nearest one), and the series of what is left. A caller that turns by
// nearby angles can keep the turns of the last angle and start the series before it has
// checked that they still hold.
inline float math_sin_turns(float x);
inline float math_sin_series(float x);
inline float math_sin(float x);
inline float math_cos(float x);
// y first; 0 when both are (almost) zero.
float math_atan2(float y, float x);
// 0 below -80; the argument is capped at 80.
float math_exp(float x);
// Natural logarithm of a positive value.
float math_ln(float x);
// a^b for a > 1e-6, else 0.
float math_pow(float a, float b);

inline int32_t math_iabs(int32_t a);
inline int32_t math_imin(int32_t a, int32_t b);
inline int32_t math_imax(int32_t a, int32_t b);
// a / b rounded toward minus infinity (world and map coordinates can be negative).
int32_t math_floor_div(int32_t a, int32_t b);
// floor(a / 24): the world block of a cell.
int32_t math_floor_div24(int32_t a);
// The smallest r >= 1 with r * r >= (ax - bx)^2 + (ay - by)^2.
int32_t math_dist_ceil(int32_t ax, int32_t ay, int32_t bx, int32_t by);
// A double truncated to an int, 0 below 0 and 2147483646 above 2147483646.
int32_t math_clamp_count(double d);
// a * (1 + p / 100) for a percentage p, through math_clamp_count.
int32_t math_percent_bonus(int32_t a, double p);
// a * b, held at INT64_MIN or INT64_MAX where the product does not fit: a chain of such products
// and divisions keeps the sign of the exact result and its size up to far beyond any bound the
// chain's result is then held to, so that bound gives what exact arithmetic would.
int64_t math_mul_held(int64_t a, int64_t b);

// ---- the small helpers, in full ---------------------------------------------------------
// Culling, the model kit and the battle queries call these in their innermost loops, so the
// compiler sees their bodies. They are the very same forms as before, so every result keeps
// its bits (the build never contracts or reorders float arithmetic).

inline Vec3 vec3_make(float x, float y, float z) {
  Vec3 v;
  v.x = x;
  v.y = y;
  v.z = z;
  return v;
}

inline Vec3 vec3_add(Vec3 a, Vec3 b) { return vec3_make(a.x + b.x, a.y + b.y, a.z + b.z); }

inline Vec3 vec3_sub(Vec3 a, Vec3 b) { return vec3_make(a.x - b.x, a.y - b.y, a.z - b.z); }

inline Vec3 vec3_scale(Vec3 v, float s) { return vec3_make(v.x * s, v.y * s, v.z * s); }

inline float vec3_dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline Vec3 vec3_cross(Vec3 a, Vec3 b) {
  return vec3_make(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

inline float vec3_length(Vec3 v) { return math_sqrt(vec3_dot(v, v)); }

inline Vec3 vec3_normalize(Vec3 v) {
  float len = vec3_length(v);
  if (len > 1e-6f) {
    float inv = 1.0f / len;
    return vec3_make(v.x * inv, v.y * inv, v.z * inv);
  }
  // Too short to have a direction: straight up is the harmless choice for normals and aims.
  return vec3_make(0.0f, 1.0f, 0.0f);
}

inline Vec3 vec3_lerp(Vec3 a, const Vec3* b, float t) {
  return vec3_make(a.x + (b->x - a.x) * t, a.y + (b->y - a.y) * t, a.z + (b->z - a.z) * t);
}

inline Vec3 vec3_transform_point(const Mat34* m, float x, float y, float z) {
  return vec3_make(x * m->x_axis.x + y * m->y_axis.x + z * m->z_axis.x + m->translation.x,
                   x * m->x_axis.y + y * m->y_axis.y + z * m->z_axis.y + m->translation.y,
                   x * m->x_axis.z + y * m->y_axis.z + z * m->z_axis.z + m->translation.z);
}

inline float math_clamp(float v, float lo, float hi) {
  if (v < lo) return lo;
  return v < hi ? v : hi;
}

inline float math_fmin(float a, float b) { return a < b ? a : b; }

inline float math_fmax(float a, float b) { return a > b ? a : b; }

inline float math_fabs(float x) {
  uint32_t u;
  __builtin_memcpy(&u, &x, 4);
  u &= 0x7FFFFFFFu;
  __builtin_memcpy(&x, &u, 4);
  return x;
}

inline float math_sqrt(float x) {
#if defined(__SSE__) || defined(__x86_64__)
  // sqrtss itself: no errno path, so no libm call even for a negative argument.
  return _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(x)));
#else
  return __builtin_sqrtf(x);
#endif
}

inline int32_t math_trunc_int(float x) {
  if (x >= 2147483648.0f) return INT32_MAX;
  if (x >= -2147483648.0f) return (int32_t)x;
  return INT32_MIN;  // below the range, or not a number (the processor's "indefinite" value)
}

inline int32_t math_floor_int(float x) {
  int32_t t = math_trunc_int(x);
  if (t != INT32_MIN && (float)t > x) t -= 1;
  return t;
}

inline int32_t math_round_int(float x) {
  if (x >= 0.0f) return math_trunc_int(x + 0.5f);
  return math_trunc_int(x - 0.5f);
}

inline float math_lerp(float a, float b, float t) { return a + (b - a) * t; }

inline float math_sin_turns(float x) { return (float)math_floor_int(x * 0.15915494f + 0.5f) * 6.2831855f; }

inline float math_sin_series(float x) {
  if (x > MATH_HALF_PI) {
    x = MATH_PI - x;
  } else if (x < -MATH_HALF_PI) {
    x = -MATH_PI - x;
  }
  float s = x * x;
  // x - x^3/6 + x^5/120 - x^7/5040 + x^9/362880, nested.
  return x * (1.0f - s * ((1.0f / 6.0f) -
                          s * (1.0f / 120.0f) * (1.0f - s * ((1.0f / 42.0f) - s * (1.0f / 3024.0f)))));
}

inline float math_sin(float x) { return math_sin_series(x - math_sin_turns(x)); }

inline float math_cos(float x) { return math_sin(x + MATH_HALF_PI); }

inline int32_t math_iabs(int32_t a) {
  // In unsigned so that the most negative value wraps to itself instead of overflowing.
  return (int32_t)(a < 0 ? 0u - (uint32_t)a : (uint32_t)a);
}

inline int32_t math_imin(int32_t a, int32_t b) { return a < b ? a : b; }

inline int32_t math_imax(int32_t a, int32_t b) { return a > b ? a : b; }

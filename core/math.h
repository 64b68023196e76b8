// The game's own scalar math and 3-vector helpers, in single precision.
// Battles, animation, the camera and procedural content must give the same floats on every
// client, so these are written out in full (series, polynomials) and never call libm.
#pragma once
#include <cstddef>
#include <cstdint>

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

Vec3 vec3_make(float x, float y, float z);
Vec3 vec3_add(Vec3 a, Vec3 b);
Vec3 vec3_sub(Vec3 a, Vec3 b);
Vec3 vec3_scale(Vec3 v, float s);
float vec3_dot(Vec3 a, Vec3 b);
Vec3 vec3_cross(Vec3 a, Vec3 b);
float vec3_length(Vec3 v);
// v / |v|; a vector not longer than 1e-6 (or not a number) gives straight up, (0, 1, 0).
Vec3 vec3_normalize(Vec3 v);
// a + (b - a) * t.
Vec3 vec3_lerp(Vec3 a, const Vec3* b, float t);
// x * X + y * Y + z * Z + translation of m.
Vec3 vec3_transform_point(const Mat34* m, float x, float y, float z);

// ---- scalars ----------------------------------------------------------------------------

// pi, pi / 2 and 2 pi rounded to single precision.
constexpr float MATH_PI = 3.1415927f;
constexpr float MATH_HALF_PI = 1.5707964f;
constexpr float MATH_TWO_PI = 6.2831855f;

// lo when v < lo, otherwise min(v, hi): the low bound wins when the bounds are crossed.
float math_clamp(float v, float lo, float hi);
// a < b ? a : b and a > b ? a : b: the second argument when either is not a number.
float math_fmin(float a, float b);
float math_fmax(float a, float b);
float math_fabs(float x);
// The processor's correctly rounded single-precision square root.
float math_sqrt(float x);
// Truncation toward zero as the processor does it, kept defined outside the int range:
// values at or above 2^31 give INT32_MAX, values below -2^31 and NaN give INT32_MIN.
int32_t math_trunc_int(float x);
// Round toward minus infinity.
int32_t math_floor_int(float x);
// Halves away from zero.
int32_t math_round_int(float x);
float math_lerp(float a, float b, float t);
// Edges first, as in GLSL: t = clamp((x - e0) / (e1 - e0), 0, 1); t * t * (3 - 2t).
float math_smoothstep(float e0, float e1, float x);
// a - floor(a / b) * b: the result takes the sign of b.
float math_fmod(float a, float b);
// Brought into -pi..pi by whole turns.
float math_wrap_angle(float x);
float math_sin(float x);
float math_cos(float x);
// y first; 0 when both are (almost) zero.
float math_atan2(float y, float x);
// 0 below -80; the argument is capped at 80.
float math_exp(float x);
// Natural logarithm of a positive value.
float math_ln(float x);
// a^b for a > 1e-6, else 0.
float math_pow(float a, float b);

int32_t math_iabs(int32_t a);
int32_t math_imin(int32_t a, int32_t b);
int32_t math_imax(int32_t a, int32_t b);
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

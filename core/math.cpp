// The game's own scalar math and 3-vector helpers. Every form here is fixed: a duel peer and a
// retried battle must compute the very same floats, so nothing calls libm and the polynomials
// are evaluated in exactly the order written.
#include "core/math.h"

#include <cstring>
#if defined(__SSE__) || defined(__x86_64__)
#include <xmmintrin.h>
#endif

// ---- vectors ----------------------------------------------------------------------------

Vec3 vec3_make(float x, float y, float z) {
  Vec3 v;
  v.x = x;
  v.y = y;
  v.z = z;
  return v;
}

Vec3 vec3_add(Vec3 a, Vec3 b) { return vec3_make(a.x + b.x, a.y + b.y, a.z + b.z); }

Vec3 vec3_sub(Vec3 a, Vec3 b) { return vec3_make(a.x - b.x, a.y - b.y, a.z - b.z); }

Vec3 vec3_scale(Vec3 v, float s) { return vec3_make(v.x * s, v.y * s, v.z * s); }

float vec3_dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec3 vec3_cross(Vec3 a, Vec3 b) {
  return vec3_make(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float vec3_length(Vec3 v) { return math_sqrt(vec3_dot(v, v)); }

Vec3 vec3_normalize(Vec3 v) {
  float len = vec3_length(v);
  if (len > 1e-6f) {
    float inv = 1.0f / len;
    return vec3_make(v.x * inv, v.y * inv, v.z * inv);
  }
  // Too short to have a direction: straight up is the harmless choice for normals and aims.
  return vec3_make(0.0f, 1.0f, 0.0f);
}

Vec3 vec3_lerp(Vec3 a, const Vec3* b, float t) {
  return vec3_make(a.x + (b->x - a.x) * t, a.y + (b->y - a.y) * t, a.z + (b->z - a.z) * t);
}

Vec3 vec3_transform_point(const Mat34* m, float x, float y, float z) {
  return vec3_make(x * m->x_axis.x + y * m->y_axis.x + z * m->z_axis.x + m->translation.x,
                   x * m->x_axis.y + y * m->y_axis.y + z * m->z_axis.y + m->translation.y,
                   x * m->x_axis.z + y * m->y_axis.z + z * m->z_axis.z + m->translation.z);
}

// ---- scalars ----------------------------------------------------------------------------

static uint32_t float_bits(float x) {
  uint32_t u;
  memcpy(&u, &x, 4);
  return u;
}

static float float_from_bits(uint32_t u) {
  float x;
  memcpy(&x, &u, 4);
  return x;
}

float math_clamp(float v, float lo, float hi) {
  if (v < lo) return lo;
  return v < hi ? v : hi;
}

float math_fmin(float a, float b) { return a < b ? a : b; }

float math_fmax(float a, float b) { return a > b ? a : b; }

float math_fabs(float x) { return float_from_bits(float_bits(x) & 0x7FFFFFFFu); }

float math_sqrt(float x) {
#if defined(__SSE__) || defined(__x86_64__)
  // sqrtss itself: no errno path, so no libm call even for a negative argument.
  return _mm_cvtss_f32(_mm_sqrt_ss(_mm_set_ss(x)));
#else
  return __builtin_sqrtf(x);
#endif
}

int32_t math_trunc_int(float x) {
  if (x >= 2147483648.0f) return INT32_MAX;
  if (x >= -2147483648.0f) return (int32_t)x;
  return INT32_MIN;  // below the range, or not a number (the processor's "indefinite" value)
}

int32_t math_floor_int(float x) {
  int32_t t = math_trunc_int(x);
  if (t != INT32_MIN && (float)t > x) t -= 1;
  return t;
}

int32_t math_round_int(float x) {
  if (x >= 0.0f) return math_trunc_int(x + 0.5f);
  return math_trunc_int(x - 0.5f);
}

float math_lerp(float a, float b, float t) { return a + (b - a) * t; }

float math_smoothstep(float e0, float e1, float x) {
  float t = math_clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

float math_fmod(float a, float b) { return a - (float)math_floor_int(a / b) * b; }

float math_wrap_angle(float x) {
  // An infinite angle never comes into range, and past a few million radians one subtraction
  // of 2 pi no longer changes the float, so the loop below would never end. Such angles are
  // first brought near the range by whole turns; every ordinary angle takes the plain loop.
  if (x > 3.40282347e38f || x < -3.40282347e38f) return 0.0f;  // infinite: no angle at all
  while (x > 1048576.0f || x < -1048576.0f) {
    // Whole turns; above 2^23 the quotient is already a whole number, and each pass shrinks
    // the angle by a factor of millions.
    float turns = x * 0.15915494f;
    if (turns < 8388608.0f && turns > -8388608.0f) turns = (float)math_trunc_int(turns);
    x = x - turns * MATH_TWO_PI;
  }
  while (x > MATH_PI) x -= MATH_TWO_PI;
  while (x < -MATH_PI) x += MATH_TWO_PI;
  return x;
}

float math_sin(float x) {
  int32_t k = math_floor_int(x * 0.15915494f + 0.5f);
  x -= (float)k * 6.2831855f;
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

float math_cos(float x) { return math_sin(x + MATH_HALF_PI); }

float math_atan2(float y, float x) {
  float ax = math_fabs(x);
  float ay = math_fabs(y);
  if (ax + ay < 1e-9f) return 0.0f;
  bool swapped = ay > ax;
  float r = swapped ? ax / ay : ay / ax;
  float r2 = r * r;
  float a = r * (0.999866f + r2 * (-0.3302995f + r2 * (0.180141f + r2 * (-0.085133f + r2 * 0.0208351f))));
  if (swapped) a = MATH_HALF_PI - a;
  if (x < 0.0f) a = MATH_PI - a;
  if (y < 0.0f) a = -a;  // only a negative y flips: atan2(-0, -1) stays pi
  return a;
}

float math_exp(float x) {
  if (x < -80.0f) return 0.0f;
  x = math_fmin(x, 80.0f) * 1.442695f;  // to a power of two
  int32_t n = math_floor_int(x);
  float f = x - (float)n;
  float p = 1.0f + f * 0.6931472f *
                       (1.0f + f * (0.3465736f +
                                    f * 0.480453f * ((1.0f / 6.0f) + f * (0.0288811f + f * 0.0040038f))));
  // 2^n is the float whose exponent field is n + 127; n stays within -116..115 here.
  return p * float_from_bits((uint32_t)(n + 127) << 23);
}

float math_ln(float x) {
  // Zero, negative values and NaN have no logarithm; they get the value at the smallest
  // normal float (about -87.34), so that callers such as math_pow see a large negative number
  // instead of a value read off the bits of a sign or a NaN.
  if (!(x > 0.0f)) x = 1.17549435e-38f;
  uint32_t bits = float_bits(x);
  int32_t e = (int32_t)((bits >> 23) & 0xFFu) - 127;
  float m = float_from_bits((bits & 0x807FFFFFu) | (127u << 23));  // in [1, 2)
  float s = (m - 1.0f) / (m + 1.0f);
  float q = s * s;
  return 2.0f * s * (1.0f + q * ((1.0f / 3.0f) + q * ((1.0f / 5.0f) + q * (1.0f / 7.0f)))) +
         (float)e * 0.6931472f;
}

float math_pow(float a, float b) {
  if (a > 1e-6f) return math_exp(b * math_ln(a));
  return 0.0f;
}

int32_t math_iabs(int32_t a) {
  // In unsigned so that the most negative value wraps to itself instead of overflowing.
  return (int32_t)(a < 0 ? 0u - (uint32_t)a : (uint32_t)a);
}

int32_t math_imin(int32_t a, int32_t b) { return a < b ? a : b; }

int32_t math_imax(int32_t a, int32_t b) { return a > b ? a : b; }

int32_t math_floor_div(int32_t a, int32_t b) {
  if (b == 0) return 0;  // no block size: answer block 0 rather than trap
  // In 64 bits: -(b - a - 1) / b overflows 32 bits for a near the most negative value.
  int64_t q = (int64_t)a / b;
  if ((int64_t)a % b != 0 && ((a < 0) != (b < 0))) q -= 1;
  return (int32_t)(uint32_t)(uint64_t)q;
}

int32_t math_floor_div24(int32_t a) { return math_floor_div(a, 24); }

int32_t math_dist_ceil(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  // Same answer as counting r up from 1, found directly and in 64 bits so that far-apart
  // cells neither overflow nor take billions of steps.
  int64_t dx = (int64_t)ax - bx;
  int64_t dy = (int64_t)ay - by;
  uint64_t ux = (uint64_t)(dx < 0 ? -dx : dx);
  uint64_t uy = (uint64_t)(dy < 0 ? -dy : dy);
  if (ux >= 0x80000000u || uy >= 0x80000000u) return INT32_MAX;
  uint64_t d2 = ux * ux + uy * uy;
  uint64_t r = (uint64_t)math_sqrt((float)d2);  // within a few hundred of the answer
  while (r * r < d2) r += 1;
  while (r > 1 && (r - 1) * (r - 1) >= d2) r -= 1;
  if (r < 1) r = 1;
  if (r > (uint64_t)INT32_MAX) return INT32_MAX;
  return (int32_t)r;
}

int32_t math_clamp_count(double d) {
  if (!(d >= 0.0)) return 0;  // below 0, or not a number
  if (d > 2147483646.0) return 2147483646;
  return (int32_t)d;
}

int32_t math_percent_bonus(int32_t a, double p) { return math_clamp_count((double)a * (1.0 + p * 0.01)); }

// The game's own scalar math and 3-vector helpers. Every form here is fixed: a duel peer and a
// retried battle must compute the very same floats, so nothing calls libm and the polynomials
// are evaluated in exactly the order written.
#include "core/math.h"

#include <cstring>

// The small helpers (vectors, clamps, sine and cosine, rounding) are written in full in the
// header; here are the longer ones.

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

int64_t math_mul_held(int64_t a, int64_t b) {
  int64_t p;
  if (!__builtin_mul_overflow(a, b, &p)) return p;
  return (a < 0) == (b < 0) ? INT64_MAX : INT64_MIN;
}

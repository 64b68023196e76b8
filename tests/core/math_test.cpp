// The game's own math: exact forms (the same bits on every client), edge values and the
// guards against inputs that used to hang or trap.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "core/math.h"
#include "support/sanitized.h"

static uint32_t bits_of(float x) {
  uint32_t u;
  memcpy(&u, &x, 4);
  return u;
}

static const float kNaN = std::numeric_limits<float>::quiet_NaN();
static const float kInf = std::numeric_limits<float>::infinity();

TEST(MathVectors, BasicOperations) {
  Vec3 a = vec3_make(1.0f, 2.0f, 3.0f);
  Vec3 b = vec3_make(4.0f, -5.0f, 6.0f);
  Vec3 c = vec3_cross(a, b);
  EXPECT_EQ(c.x, 2.0f * 6.0f - 3.0f * -5.0f);
  EXPECT_EQ(c.y, 3.0f * 4.0f - 1.0f * 6.0f);
  EXPECT_EQ(c.z, 1.0f * -5.0f - 2.0f * 4.0f);
  EXPECT_EQ(vec3_dot(a, b), 4.0f - 10.0f + 18.0f);
  Vec3 s = vec3_sub(vec3_add(a, b), vec3_scale(b, 2.0f));
  EXPECT_EQ(s.x, 1.0f - 4.0f);
  EXPECT_EQ(s.y, 2.0f + 5.0f);
  EXPECT_EQ(s.z, 3.0f - 6.0f);
  EXPECT_EQ(vec3_length(vec3_make(3.0f, 0.0f, 4.0f)), 5.0f);
  Vec3 l = vec3_lerp(a, &b, 0.5f);
  EXPECT_EQ(l.x, 2.5f);
  EXPECT_EQ(l.y, -1.5f);
  EXPECT_EQ(l.z, 4.5f);
}

TEST(MathVectors, NormalizeGivesUpForVectorsTooShort) {
  struct Case {
    Vec3 in, out;
  } cases[] = {
      {{0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
      {{1e-7f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
      {{0.0f, 0.0f, -9.9e-7f}, {0.0f, 1.0f, 0.0f}},
      {{kNaN, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}},
      {{3.0f, 0.0f, 4.0f}, {3.0f * (1.0f / 5.0f), 0.0f, 4.0f * (1.0f / 5.0f)}},
      {{0.0f, -2e-6f, 0.0f}, {0.0f, -1.0f, 0.0f}},
  };
  for (const Case& c : cases) {
    Vec3 n = vec3_normalize(c.in);
    EXPECT_FLOAT_EQ(n.x, c.out.x) << c.in.x << " " << c.in.y << " " << c.in.z;
    EXPECT_FLOAT_EQ(n.y, c.out.y) << c.in.x << " " << c.in.y << " " << c.in.z;
    EXPECT_FLOAT_EQ(n.z, c.out.z) << c.in.x << " " << c.in.y << " " << c.in.z;
  }
}

TEST(MathVectors, TransformPointUsesAxisColumnsThenTranslation) {
  // X axis points along +z, Y along +x, Z along +y, moved to (10, 20, 30).
  Mat34 m = {{0.0f, 0.0f, 1.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, {10.0f, 20.0f, 30.0f}};
  Vec3 p = vec3_transform_point(&m, 1.0f, 2.0f, 3.0f);
  EXPECT_EQ(p.x, 12.0f);
  EXPECT_EQ(p.y, 23.0f);
  EXPECT_EQ(p.z, 31.0f);
  float raw[12];
  memcpy(raw, &m, sizeof raw);
  EXPECT_EQ(raw[2], 1.0f);   // X axis first
  EXPECT_EQ(raw[9], 10.0f);  // translation last
}

TEST(MathScalars, ClampTestsTheLowBoundFirst) {
  struct Case {
    float v, lo, hi, out;
  } cases[] = {
      {5.0f, 10.0f, 2.0f, 10.0f}, {12.0f, 10.0f, 2.0f, 2.0f}, {0.5f, 0.0f, 1.0f, 0.5f},
      {-1.0f, 0.0f, 1.0f, 0.0f},  {3.0f, 0.0f, 1.0f, 1.0f},
  };
  for (const Case& c : cases) EXPECT_EQ(math_clamp(c.v, c.lo, c.hi), c.out) << c.v;
  EXPECT_EQ(math_clamp(kNaN, 0.0f, 1.0f), 1.0f);
}

TEST(MathScalars, MinMaxGiveTheSecondArgumentWithNaN) {
  EXPECT_EQ(math_fmin(kNaN, 1.0f), 1.0f);
  EXPECT_TRUE(std::isnan(math_fmin(1.0f, kNaN)));
  EXPECT_EQ(math_fmax(kNaN, 1.0f), 1.0f);
  EXPECT_TRUE(std::isnan(math_fmax(1.0f, kNaN)));
  EXPECT_EQ(math_fmin(-2.0f, 3.0f), -2.0f);
  EXPECT_EQ(math_fmax(-2.0f, 3.0f), 3.0f);
  EXPECT_EQ(bits_of(math_fabs(-0.0f)), 0u);
  EXPECT_EQ(math_fabs(-kInf), kInf);
}

TEST(MathScalars, FloorAndRound) {
  struct Case {
    float x;
    int32_t floor, round;
  } cases[] = {
      {-0.0f, 0, 0},   {-1.5f, -2, -2},  {1.5f, 1, 2},    {-2.5f, -3, -3},
      {2.5f, 2, 3},    {-1.0f, -1, -1},  {-0.4f, -1, 0},  {0.49f, 0, 0},
      {1e9f, 1000000000, 1000000000},
      // Out of the int range the result saturates instead of being undefined.
      {3e9f, INT32_MAX, INT32_MAX},    {-3e9f, INT32_MIN, INT32_MIN},
      {kNaN, INT32_MIN, INT32_MIN},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(math_floor_int(c.x), c.floor) << c.x;
    EXPECT_EQ(math_round_int(c.x), c.round) << c.x;
  }
}

TEST(MathScalars, FloorDivisionRoundsTowardMinusInfinity) {
  struct Case {
    int32_t a, b, out;
  } cases[] = {
      {-1, 24, -1},  {-24, 24, -1}, {-25, 24, -2}, {0, 24, 0},      {23, 24, 0},
      {24, 24, 1},   {-7, 2, -4},   {7, 2, 3},     {INT32_MIN, 24, -89478486},
      {INT32_MAX, 1, INT32_MAX},    {INT32_MIN, 1, INT32_MIN},
      {5, 0, 0},  // no block size: block 0 instead of a trap
  };
  for (const Case& c : cases) EXPECT_EQ(math_floor_div(c.a, c.b), c.out) << c.a << "/" << c.b;
  EXPECT_EQ(math_floor_div24(-24), -1);
  EXPECT_EQ(math_floor_div24(-25), -2);
  EXPECT_EQ(math_floor_div24(47), 1);
}

TEST(MathScalars, DistCeilMatchesCountingUp) {
  for (int32_t dx = -12; dx <= 12; ++dx) {
    for (int32_t dy = -12; dy <= 12; ++dy) {
      int32_t d2 = dx * dx + dy * dy;
      int32_t r = 1;
      while (r * r < d2) ++r;
      EXPECT_EQ(math_dist_ceil(5, -3, 5 + dx, -3 + dy), r) << dx << "," << dy;
    }
  }
  EXPECT_EQ(math_dist_ceil(0, 0, 46341, 0), 46341);       // 32-bit squares would overflow here
  EXPECT_EQ(math_dist_ceil(0, 0, 100000, 100000), 141422);  // 141421.36 up
  EXPECT_EQ(math_dist_ceil(INT32_MIN, 0, INT32_MAX, 0), INT32_MAX);
}

TEST(MathScalars, ClampCountAndPercentBonus) {
  struct Case {
    double d;
    int32_t out;
  } cases[] = {
      {7.9, 7}, {-0.5, 0}, {-1e12, 0}, {2147483646.9, 2147483646}, {1e12, 2147483646},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(math_clamp_count(c.d), c.out) << c.d;
  EXPECT_EQ(math_percent_bonus(100, 50.0), 150);
  EXPECT_EQ(math_percent_bonus(200, -150.0), 0);
  EXPECT_EQ(math_percent_bonus(2000000000, 100.0), 2147483646);
  EXPECT_EQ(math_iabs(-5), 5);
  EXPECT_EQ(math_iabs(INT32_MIN), INT32_MIN);
  EXPECT_EQ(math_imin(-3, 2), -3);
  EXPECT_EQ(math_imax(-3, 2), 2);
}

TEST(MathScalars, HeldProductsStopAtTheEndsOfSixtyFourBits) {
  struct Case {
    int64_t a, b, out;
  };
  const Case cases[] = {
      {-3, 4, -12},
      {INT32_MAX, INT32_MAX, (int64_t)INT32_MAX * INT32_MAX},
      {INT64_MAX, 1, INT64_MAX},
      {INT64_MAX / 2 + 1, 2, INT64_MAX},
      {INT64_MIN, 1, INT64_MIN},
      {INT64_MIN, -1, INT64_MAX},
      {(int64_t)1 << 40, -((int64_t)1 << 40), INT64_MIN},
      {-((int64_t)1 << 40), -((int64_t)1 << 40), INT64_MAX},
      {INT64_MIN, 0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(math_mul_held(c.a, c.b), c.out) << c.a << " x " << c.b;
}

TEST(MathScalars, FmodWrapAndSmoothstep) {
  EXPECT_EQ(math_fmod(-1.0f, 3.0f), 2.0f);
  EXPECT_EQ(math_fmod(5.5f, 2.0f), 1.5f);
  EXPECT_EQ(math_fmod(1.0f, -3.0f), -2.0f);
  EXPECT_EQ(math_wrap_angle(1.0f), 1.0f);
  EXPECT_EQ(math_wrap_angle(4.0f), 4.0f - MATH_TWO_PI);
  EXPECT_EQ(math_wrap_angle(-4.0f), -4.0f + MATH_TWO_PI);
  EXPECT_EQ(math_wrap_angle(MATH_PI), MATH_PI);
  // Angles that would spin the loop for ever still come back into range.
  for (float x : {1e9f, -3e12f, 1e38f, 3.4028235e38f, -3.4028235e38f, 1048577.0f, 1.34e8f}) {
    float w = math_wrap_angle(x);
    EXPECT_LE(w, MATH_PI) << x;
    EXPECT_GE(w, -MATH_PI) << x;
  }
  EXPECT_EQ(math_wrap_angle(kInf), 0.0f);
  EXPECT_TRUE(std::isnan(math_wrap_angle(kNaN)));
  EXPECT_EQ(math_smoothstep(0.0f, 1.0f, 0.5f), 0.5f);
  EXPECT_EQ(math_smoothstep(0.0f, 1.0f, -1.0f), 0.0f);
  EXPECT_EQ(math_smoothstep(0.0f, 1.0f, 2.0f), 1.0f);
  EXPECT_EQ(math_smoothstep(1.0f, 0.0f, 0.25f), 0.84375f);  // edges first: reversed edges fall
  EXPECT_EQ(math_lerp(2.0f, 4.0f, 0.25f), 2.5f);
}

// Bit patterns worked out step by step in single precision, outside this program. A change of
// the series, its order of evaluation or a fused multiply-add shows here first.
TEST(MathSeries, ExactBitsOfTheGamesForms) {
  struct Case {
    const char* name;
    float got;
    uint32_t want;
  } cases[] = {
      {"sin 0.5", math_sin(0.5f), 0x3ef57744u},
      {"sin 2", math_sin(2.0f), 0x3f68c7bau},
      {"sin -3", math_sin(-3.0f), 0xbe1081c9u},
      {"sin 10", math_sin(10.0f), 0xbf0b44f4u},
      {"sin 100", math_sin(100.0f), 0xbf01a156u},
      {"atan2 1 2", math_atan2(1.0f, 2.0f), 0x3eed639bu},
      {"atan2 -3 -0.5", math_atan2(-3.0f, -0.5f), 0xbfde3319u},
      {"atan2 0.25 -4", math_atan2(0.25f, -4.0f), 0x40451150u},
      {"exp 1", math_exp(1.0f), 0x402df84au},
      {"exp -2.5", math_exp(-2.5f), 0x3da81c29u},
      {"exp 10", math_exp(10.0f), 0x46ac14e7u},
      {"exp 80", math_exp(80.0f), 0x792abbcau},
      {"ln 2", math_ln(2.0f), 0x3f317218u},
      {"ln 0.1", math_ln(0.1f), 0xc0135d90u},
      {"ln 1000", math_ln(1000.0f), 0x40dd0c42u},
  };
  for (const Case& c : cases) EXPECT_EQ(bits_of(c.got), c.want) << c.name << " = " << c.got;
}

TEST(MathSeries, CloseToTheTrueFunctions) {
  for (float x = -20.0f; x <= 20.0f; x += 0.037f) {
    EXPECT_NEAR(math_sin(x), std::sin(x), 2e-5f) << x;
    EXPECT_NEAR(math_cos(x), std::cos(x), 2e-5f) << x;
  }
  for (float y = -3.0f; y <= 3.0f; y += 0.25f) {
    for (float x = -3.0f; x <= 3.0f; x += 0.25f) {
      if (x == 0.0f && y == 0.0f) continue;
      EXPECT_NEAR(math_atan2(y, x), std::atan2(y, x), 2e-4f) << y << "," << x;
    }
  }
  for (float x = -10.0f; x <= 10.0f; x += 0.5f) {
    EXPECT_NEAR(math_exp(x) / std::exp(x), 1.0f, 2e-4f) << x;
  }
  for (float x = 0.01f; x < 50.0f; x *= 1.7f) EXPECT_NEAR(math_ln(x), std::log(x), 2e-3f) << x;
  EXPECT_NEAR(math_pow(2.0f, 10.0f), 1024.0f, 1.0f);
}

TEST(MathSeries, EdgeValues) {
  EXPECT_EQ(math_atan2(0.0f, -1.0f), MATH_PI);
  EXPECT_EQ(math_atan2(-0.0f, -1.0f), MATH_PI);  // only a negative y flips the sign
  EXPECT_EQ(math_atan2(0.0f, 0.0f), 0.0f);
  EXPECT_EQ(math_atan2(1e-10f, -1e-10f), 0.0f);
  EXPECT_EQ(math_atan2(0.0f, 1.0f), 0.0f);
  EXPECT_NEAR(math_atan2(1.0f, 0.0f), MATH_HALF_PI, 1e-6f);
  EXPECT_NEAR(math_atan2(-1.0f, 0.0f), -MATH_HALF_PI, 1e-6f);
  EXPECT_EQ(math_sin(0.0f), 0.0f);
  EXPECT_EQ(math_exp(-81.0f), 0.0f);
  EXPECT_GT(math_exp(-80.0f), 0.0f);
  EXPECT_EQ(math_exp(100.0f), math_exp(80.0f));
  EXPECT_EQ(math_ln(1.0f), 0.0f);
  EXPECT_EQ(math_pow(0.0f, 2.0f), 0.0f);
  EXPECT_EQ(math_pow(1e-7f, 2.0f), 0.0f);
  EXPECT_EQ(math_sqrt(4.0f), 2.0f);
  EXPECT_EQ(math_sqrt(2.0f), 1.41421354f);
}

TEST(MathSeries, LogarithmOfNoPositiveValueIsTheSmallestNormal) {
  // Zero, negative and NaN arguments all give ln(FLT_MIN), about -87.3365.
  float floor_value = math_ln(std::numeric_limits<float>::min());
  EXPECT_EQ(bits_of(floor_value), 0xc2aeac50u);
  EXPECT_NEAR(floor_value, -87.3365f, 1e-4f);
  for (float x : {0.0f, -0.0f, -1.0f, -1e30f, -kInf, kNaN}) EXPECT_EQ(math_ln(x), floor_value) << x;
  // pow of a base within the guard's reach stays finite.
  EXPECT_TRUE(std::isfinite(math_pow(2e-6f, 0.5f)));
}

// The sine is split into its whole turns and its series so that a caller can guess the turns;
// math_sin must keep the bits of the form written out in one piece, here copied as it stood.
static float sin_in_one_piece(float x) {
  int32_t k = math_floor_int(x * 0.15915494f + 0.5f);
  x -= (float)k * 6.2831855f;
  if (x > MATH_HALF_PI) {
    x = MATH_PI - x;
  } else if (x < -MATH_HALF_PI) {
    x = -MATH_PI - x;
  }
  float s = x * x;
  return x * (1.0f - s * ((1.0f / 6.0f) -
                          s * (1.0f / 120.0f) * (1.0f - s * ((1.0f / 42.0f) - s * (1.0f / 3024.0f)))));
}

TEST(MathSeries, SineInTurnsAndSeriesKeepsTheBitsOfTheWholeForm) {
  // The bits are compared plainly and the assertions made only for a value that differs: tens of
  // millions of passing assertions cost most of the case's time.
  auto check = [](float x) {
    float whole = sin_in_one_piece(x), split = math_sin(x);
    float via_parts = math_sin_series(x - math_sin_turns(x));
    float cos_x = math_cos(x), cos_whole = sin_in_one_piece(x + MATH_HALF_PI);
    if (bits_of(split) == bits_of(whole) && bits_of(via_parts) == bits_of(whole) &&
        bits_of(cos_x) == bits_of(cos_whole))
      return;
    ASSERT_EQ(bits_of(split), bits_of(whole)) << "x = " << x;
    ASSERT_EQ(bits_of(via_parts), bits_of(whole)) << "x = " << x;
    ASSERT_EQ(bits_of(cos_x), bits_of(cos_whole)) << "x = " << x;
  };
  // Every 61st float between -64 and 64 (a few turns of every angle the game turns by, and the
  // smallest magnitudes), every float near the fold and turn edges, and the extremes. Under the
  // address checker, which adds nothing to arithmetic on locals, every 16th of those 61st.
  const uint32_t step = test_fewer_repeats() ? 61u * 16u : 61u;
  for (uint32_t u = 0; u <= bits_of(64.0f); u += step) {
    float x;
    memcpy(&x, &u, 4);
    check(x);
    check(-x);
  }
  const float edges[] = {MATH_HALF_PI, MATH_PI, 3.0f * MATH_HALF_PI, MATH_TWO_PI, 5.0f * MATH_PI, 1000.0f};
  for (float e : edges) {
    for (int32_t d = -2000; d <= 2000; d++) {
      uint32_t u = bits_of(e) + (uint32_t)d;
      float x;
      memcpy(&x, &u, 4);
      check(x);
      check(-x);
    }
  }
  for (float x : {1e10f, -1e10f, 3.0e38f, -3.0e38f, 2147483648.0f * 6.2831855f, kInf, -kInf, kNaN}) check(x);
}

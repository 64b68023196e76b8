// Terrain noise, height and moisture: the smoothstep's ends, noise that runs on across lattice
// lines below zero, land at the origin and the moisture pull toward 150 near it.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/rng.h"
#include "world/gen.h"

TEST(WorldNoise, FadeRunsFromZeroTo256) {
  EXPECT_EQ(wgen_fade(0), 0);
  EXPECT_EQ(wgen_fade(128), 128);
  EXPECT_EQ(wgen_fade(255), 255);  // 258 x 65025 >> 16
  for (int32_t t = 1; t < 256; t++) EXPECT_GE(wgen_fade(t), wgen_fade(t - 1)) << t;
  EXPECT_EQ(wgen_ridge(0), 0);
  EXPECT_EQ(wgen_ridge(128), 254);
  EXPECT_EQ(wgen_ridge(255), 0);
}

// A lattice that truncated toward zero would take negative fractions and jump at every lattice
// line below zero; the floor lattice keeps neighbouring cells close everywhere.
TEST(WorldNoise, ContinuousAcrossLatticeLinesBelowZero) {
  struct Case {
    int32_t scale;
    uint32_t salt;
    int32_t step;  // the largest change between neighbouring cells
  } cases[] = {{96, 102, 5}, {24, 103, 18}, {384, 101, 2}};
  for (uint32_t seed : {1u, 77u, 0xDEADBEEFu}) {
    world_seed = seed;
    for (const Case& c : cases) {
      for (int32_t y : {-c.scale - 1, -1, 0, 5 * c.scale + 3}) {
        for (int32_t x = -3 * c.scale; x <= 2 * c.scale; x++) {
          int32_t a = wgen_noise(x, y, c.scale, c.salt), b = wgen_noise(x + 1, y, c.scale, c.salt);
          ASSERT_LE(std::abs(a - b), c.step) << "seed " << seed << " scale " << c.scale << " at " << x << "," << y;
          ASSERT_GE(a, 0);
          ASSERT_LE(a, 255);
        }
      }
      // On a lattice point the noise is its corner's low byte.
      for (int32_t k : {-3, -1, 0, 2}) {
        EXPECT_EQ(wgen_noise(k * c.scale, -2 * c.scale, c.scale, c.salt),
                  (int32_t)(hash_cell((uint32_t)k, (uint32_t)-2, c.salt) & 255u));
      }
    }
  }
  world_seed = 1;
}

TEST(WorldNoise, OriginIsLandAndItsMoistureIs150) {
  for (uint32_t seed = 1; seed < 40; seed++) {
    world_seed = seed * 2654435761u;
    int32_t jitter = wgen_layer(0, 0, WGEN_ORIGIN_JITTER);
    EXPECT_GE(wgen_height(0, 0), 440 - (jitter >> 3)) << seed;
    EXPECT_GE(wgen_height(0, 0), WGEN_SEA_LEVEL) << seed;
    for (int32_t e : {-50, 0, 75, 300}) EXPECT_EQ(wgen_moisture(0, 0, e), 150) << seed;
  }
  world_seed = 1;
}

// At octagonal distance 200 and beyond the moisture is the plain sum of its layers; inside, it is
// pulled toward 150 in proportion.
TEST(WorldNoise, MoisturePullEndsAtOctagonalDistance200) {
  auto plain = [](int32_t x, int32_t y, int32_t e) {
    int32_t t = 128 - wgen_temperature(x, y, e);
    int32_t m = (t >= 0 ? t / 2 : -((-t + 1) / 2)) + (3 * wgen_layer(x, y, WGEN_MOISTURE) >> 2) +
                (wgen_layer(x, y, WGEN_MOISTURE_DETAIL) >> 2) + (e < 60 ? (60 - e) >> 1 : 0);
    return m < 0 ? 0 : m > 255 ? 255 : m;
  };
  struct Case {
    int32_t x, y, r;  // r: the octagonal distance, max + min / 2
  } cases[] = {{200, 0, 200}, {0, -200, 200}, {-134, 133, 200}, {5000, -7, 5003},
               {100, 0, 100}, {-60, -61, 91}, {0, 150, 150}, {133, 133, 199}};
  for (const Case& c : cases) {
    for (int32_t e : {-30, 10, 120}) {
      int32_t m = plain(c.x, c.y, e);
      int32_t want = c.r < 200 ? m + (200 - c.r) * (150 - m) / 200 : m;
      EXPECT_EQ(wgen_moisture(c.x, c.y, e), want) << c.x << "," << c.y << " e " << e;
    }
  }
}

TEST(WorldNoise, MountainsOnlyOnHighContinents) {
  for (int32_t x = -400; x < 400; x += 37) {
    for (int32_t y = -400; y < 400; y += 41) {
      EXPECT_EQ(wgen_mountain(x, y, 110), 0);
      EXPECT_GE(wgen_mountain(x, y, 255), 0);
    }
  }
}

// Heights far from the origin and at the ends of the coordinate range are ordinary terrain: the
// distance to the origin is taken in 64 bits, so no sign flips into a huge floor.
TEST(WorldNoise, FarCellsKeepOrdinaryHeights) {
  const int32_t cells[][2] = {{INT32_MAX, INT32_MAX}, {INT32_MIN, INT32_MIN}, {INT32_MIN, 0},
                              {INT32_MAX - 3, INT32_MIN + 2}, {-1000000000, 999999999}};
  for (const auto& c : cells) {
    int32_t h = wgen_height(c[0], c[1]);
    EXPECT_GE(h, 0);
    EXPECT_LE(h, 1223 + 31);
    int32_t m = wgen_moisture(c[0], c[1], h - WGEN_SEA_LEVEL);
    EXPECT_GE(m, 0);
    EXPECT_LE(m, 255);
  }
}

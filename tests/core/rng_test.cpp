// The game's generators and hashes: the exact sequences every client must share.
#include <gtest/gtest.h>

#include "core/rng.h"
#include "data/rules.h"
#include "world/encounter.h"

TEST(Rng, GameGeneratorStepsFromOne) {
  ASSERT_EQ(rng_state, 1u);  // the value before start-up seeds it
  const uint32_t states[] = {270369u, 67634689u, 2647435461u};
  for (uint32_t want : states) {
    float r = rng_next();
    EXPECT_EQ(rng_state, want);
    EXPECT_EQ(r, (float)(want >> 8) * (1.0f / 16777216.0f));
  }
  rng_state = 1;
  EXPECT_EQ(rng_next(), 1056.0f / 16777216.0f);
}

TEST(Rng, EffectsGeneratorHasItsOwnState) {
  ASSERT_EQ(rng_fx_state, 12345u);
  rng_state = 1;
  uint32_t s = 12345u;
  s ^= s << 13;
  s ^= s >> 17;
  s ^= s << 5;
  float r = rng_fx_next();
  EXPECT_EQ(rng_fx_state, s);
  EXPECT_EQ(r, (float)(s >> 8) * (1.0f / 16777216.0f));
  EXPECT_EQ(rng_state, 1u);  // the game sequence is untouched
}

TEST(Rng, DrawsStayInTheirRange) {
  rng_state = 0x9E3779B1u | 1u;
  for (int k = 0; k < 10000; ++k) {
    float r = rng_next();
    ASSERT_GE(r, 0.0f);
    ASSERT_LT(r, 1.0f);
    int32_t v = rng_int(7);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 7);
    ASSERT_EQ(rng_int(1), 0);
    ASSERT_EQ(rng_int(0), 0);
  }
  // A state of 0 would stay 0 for ever (start-up forces it odd).
  rng_state = 0;
  EXPECT_EQ(rng_next(), 0.0f);
  EXPECT_EQ(rng_state, 0u);
}

TEST(Rng, IntTruncatesTheSinglePrecisionProduct) {
  rng_state = 1;
  // Third state 2647435461: (s >> 8) / 2^24 = 0.6164..., times 10 is 6.16.
  rng_next();
  rng_next();
  EXPECT_EQ(rng_int(10), 6);
}

TEST(Rng, PercentOfRoundsAtRandomInProportion) {
  data_rules[176 + 3] = 50;
  rng_state = 12345u;
  int32_t fours = 0;
  const int32_t draws = 20000;
  for (int k = 0; k < draws; ++k) {
    uint32_t before = rng_state;
    int32_t v = rng_percent_of(7, 3);
    ASSERT_TRUE(v == 3 || v == 4) << v;
    ASSERT_NE(rng_state, before);  // exactly one draw each time
    fours += v == 4;
  }
  EXPECT_NEAR((double)fours / draws, 0.5, 0.02);

  struct Case {
    int32_t a, p, out;
  } exact[] = {
      {200, 50, 100},    // no remainder: never rounded up
      {-7, 50, -3},      // a negative remainder never rounds
      {10, 0, 0},
      {3, 200, 6},
  };
  for (const Case& c : exact) {
    data_rules[176] = c.p;
    uint32_t before = rng_state;
    EXPECT_EQ(rng_percent_of(c.a, 0), c.out) << c.a << " at " << c.p << "%";
    EXPECT_NE(rng_state, before);
  }
}

TEST(Rng, PercentOfUsesTheDrawAgainstTheRemainder) {
  // 7 * 50 = 350: 3 plus one when 50 > draw * 100. The first draw from 1 is tiny: rounds up.
  data_rules[176 + 5] = 50;
  rng_state = 1;
  EXPECT_EQ(rng_percent_of(7, 5), 4);
  // The third state's draw is 0.616: 50 > 61.6 fails, no round up.
  rng_state = 67634689u;
  EXPECT_EQ(rng_percent_of(7, 5), 3);
}

TEST(Rng, PercentOfOutsideTheTableKeepsTheAmountAndStillDraws) {
  rng_state = 1;
  EXPECT_EQ(rng_percent_of(9, RULES_COUNT - 176), 9);
  EXPECT_EQ(rng_state, 270369u);
  EXPECT_EQ(rng_percent_of(9, -177), 9);
}

TEST(Rng, RewardOfIsUnscaledInKindSixBattles) {
  data_rules[176 + 2] = 10;
  world_encounter_kind = 6;
  rng_state = 1;
  EXPECT_EQ(rng_reward_of(70, 2), 70);
  EXPECT_EQ(rng_state, 1u);  // no draw
  world_encounter_kind = 1;
  EXPECT_EQ(rng_reward_of(70, 2), 7);
}

TEST(Hash, KnownValues) {
  EXPECT_EQ(hash_u32(1), 0x688990C0u);
  EXPECT_EQ(hash_u32(0), 0u);
  EXPECT_EQ(hash_pair(5, 0xFFFFFFFFu), hash_u32(5));  // (b + 1) wraps to 0
  EXPECT_EQ(hash_pair(1, 0), hash_u32(1u ^ 0x9E3779B1u));
}

// Values worked out outside this program from the xxHash32 primes and avalanche, so that every
// client builds the same world from the same seed.
TEST(Hash, CellMixesCoordinatesSeedAndSalt) {
  ASSERT_EQ(world_seed, 1u);
  struct Case {
    int32_t a, b;
    uint32_t seed, salt, want;
  } cases[] = {
      {0, 0, 1, 0, 0x2ea331b9u},
      {-1, -1, 1, 20, 0x6e5c5765u},
      {12345, -678, 99, 77, 0xeeffca41u},
      {INT32_MIN, INT32_MAX, 0, 91, 0x958cae3du},
  };
  for (const Case& c : cases) {
    world_seed = c.seed;
    EXPECT_EQ(hash_cell((uint32_t)c.a, (uint32_t)c.b, c.salt), c.want) << c.a << "," << c.b;
  }
  world_seed = 1;
  EXPECT_NE(hash_cell(3, 4, 0), hash_cell(4, 3, 0));
}

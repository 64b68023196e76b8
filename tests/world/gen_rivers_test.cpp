// Coarse cells, rivers and lakes: the flow rule with its diagonal guard, lakes at pits, rivers
// that end in water or a lake, and answers that survive the coarse cache starting a new
// generation in the middle of a computation.
#include <gtest/gtest.h>

#include "core/rng.h"
#include "world/gen.h"

namespace {

int32_t coarse_height(int32_t cx, int32_t cy, int32_t d) {
  return wgen_coarse_cell(cx + wgen_coarse_dirs[d][0], cy + wgen_coarse_dirs[d][1]).height16;
}

// Whether direction d may carry the flow of a cell of height own: a diagonal only when both
// straight cells beside it are higher than the cell.
bool eligible(int32_t cx, int32_t cy, int32_t own, int32_t d) {
  static const int8_t sides[4][2] = {{0, 1}, {2, 1}, {2, 3}, {0, 3}};
  if (d < 4) return true;
  return coarse_height(cx, cy, sides[d - 4][0]) > own && coarse_height(cx, cy, sides[d - 4][1]) > own;
}

}  // namespace

TEST(WorldRivers, FlowGoesToTheLowestNeighbourAndDiagonalsNeedHigherSides) {
  int32_t diagonals = 0, guarded = 0, pits = 0;
  for (int32_t oy : {-40, 5000}) {
    for (int32_t cy = oy; cy < oy + 50; cy++) {
      for (int32_t cx = -30; cx < 20; cx++) {
        int32_t own = wgen_coarse_cell(cx, cy).height16, f = wgen_flow_dir(cx, cy);
        int32_t best = -1, best_h = own;
        for (int32_t d = 0; d < 8; d++) {
          int32_t h = coarse_height(cx, cy, d);
          if (d >= 4 && h < own && !eligible(cx, cy, own, d)) guarded++;
          if (eligible(cx, cy, own, d) && h < best_h) best = d, best_h = h;
        }
        ASSERT_EQ(f, best) << cx << "," << cy;
        diagonals += f >= 4;
        pits += f < 0;
      }
    }
  }
  // The window shows every case: diagonal flows, lower diagonals refused, and pits.
  EXPECT_GT(diagonals, 0);
  EXPECT_GT(guarded, 0);
  EXPECT_GT(pits, 0);
}

TEST(WorldRivers, LakesLieAtDryPitsAndShowAsWater) {
  int32_t lakes = 0;
  for (int32_t cy = -80; cy < 80; cy++) {
    for (int32_t cx = -80; cx < 80; cx++) {
      int32_t level = wgen_lake_level(cx, cy);
      ASSERT_GE(level, 0);
      ASSERT_LE(level, 4);
      if (!level) continue;
      lakes++;
      CoarseCell c = wgen_coarse_cell(cx, cy);
      EXPECT_FALSE(c.water);
      EXPECT_EQ(wgen_flow_dir(cx, cy), -1);
      EXPECT_TRUE(wgen_is_water(wgen_tile_kind(c.px, c.py))) << c.px << "," << c.py;
      EXPECT_TRUE(wgen_in_coarse_lake(c.px, c.py));
    }
  }
  EXPECT_GT(lakes, 0);
}

// Every river cell flows on into a river cell, into water, into a lake, or out of the window:
// no river stops on dry land. River cells themselves are dry, and every lake a river ends in
// has a radius of at least 2.
TEST(WorldRivers, RiversEndInWaterOrLakes) {
  static const int8_t step[4][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  const int32_t regions[][2] = {{0, 0}, {-1, -1}, {3, -2}};
  int32_t river_cells = 0, sources = 0;
  for (const auto& rr : regions) {
    const WorldRegion* r = wgen_region_get(rr[0], rr[1]);
    ASSERT_EQ(r->complete, 1);
    ASSERT_EQ(r->origin_x, rr[0] * 256 - 32);
    for (int32_t k = 0; k < r->lake_count; k++) EXPECT_GE(r->lakes[k].radius, 2);
    auto in_lake = [&](int32_t x, int32_t y) {
      for (int32_t k = 0; k < r->lake_count; k++) {
        const WorldLake& l = r->lakes[k];
        int64_t dx = x - l.x, dy = y - l.y;
        if ((int64_t)(l.radius + 2) * (l.radius + 1) >= dx * dx + dy * dy) return true;
      }
      return wgen_in_coarse_lake(x, y);
    };
    for (int32_t j = 0; j < WGEN_REGION_WINDOW; j++) {
      for (int32_t i = 0; i < WGEN_REGION_WINDOW; i++) {
        uint8_t h = r->cells[j * WGEN_REGION_WINDOW + i];
        if (!h) continue;
        river_cells++;
        sources += (h >> 3) & 3;
        int32_t x = r->origin_x + i, y = r->origin_y + j;
        ASSERT_GE(wgen_height(x, y), WGEN_SEA_LEVEL) << x << "," << y;
        int32_t ni = i + step[h & 3][0], nj = j + step[h & 3][1];
        if (ni < 0 || nj < 0 || ni >= WGEN_REGION_WINDOW || nj >= WGEN_REGION_WINDOW) continue;
        int32_t nx = x + step[h & 3][0], ny = y + step[h & 3][1];
        bool flows_on = r->cells[nj * WGEN_REGION_WINDOW + ni] != 0 || wgen_height(nx, ny) < WGEN_SEA_LEVEL ||
                        in_lake(nx, ny);
        ASSERT_TRUE(flows_on) << "river stops at " << x << "," << y;
      }
    }
    // The region's bytes are what wgen_river_at answers for its own cells.
    int32_t x = rr[0] * 256 + 100, y = rr[1] * 256 + 7;
    uint8_t h = r->cells[(y - r->origin_y) * WGEN_REGION_WINDOW + (x - r->origin_x)];
    EXPECT_EQ(wgen_river_at(x, y), h ? (h & 3) | 0x80 | ((h >> 2) & 1) << 8 : 0);
  }
  EXPECT_GT(river_cells, 500);
  EXPECT_GT(sources, 0);
}

// A lazy answer is computed over several cache lookups; when the cache starts a new generation
// in the middle of one, the answer must still land in the cell's own record.
TEST(WorldRivers, AnswersSurviveANewCacheGeneration) {
  struct Answers {
    int32_t flow, lake, rain, source, reaches;
  };
  auto answers = [](int32_t cx, int32_t cy) {
    return Answers{wgen_flow_dir(cx, cy), wgen_lake_level(cx, cy), wgen_rainfall(cx, cy), wgen_river_source(cx, cy),
                   wgen_reaches_water(cx, cy)};
  };
  const int32_t probe[][2] = {{3, -4}, {-17, 9}, {40, 41}};
  Answers want[3];
  for (int32_t p = 0; p < 3; p++) want[p] = answers(probe[p][0], probe[p][1]);
  for (int32_t p = 0; p < 3; p++) {
    wgen_clear_caches();
    // Fill the generation to two records short of the turn, far from the probes.
    int32_t n = 0;
    while (wgen_coarse_inserts() < WGEN_COARSE_PER_GENERATION - 2) {
      wgen_coarse_cell(100000 + n % 1000, 100000 + n / 1000);
      n++;
    }
    Answers got = answers(probe[p][0], probe[p][1]);
    EXPECT_LT(wgen_coarse_inserts(), 100) << "a new generation began";
    EXPECT_EQ(got.flow, want[p].flow);
    EXPECT_EQ(got.lake, want[p].lake);
    EXPECT_EQ(got.rain, want[p].rain);
    EXPECT_EQ(got.source, want[p].source);
    EXPECT_EQ(got.reaches, want[p].reaches);
    // The stored answers are the cell's own: asked again from the cache, they do not change.
    CoarseCell c = wgen_coarse_cell(probe[p][0], probe[p][1]);
    EXPECT_TRUE(c.flow == -2 || c.flow == want[p].flow);
    Answers again = answers(probe[p][0], probe[p][1]);
    EXPECT_EQ(again.flow, want[p].flow);
    EXPECT_EQ(again.reaches, want[p].reaches);
  }
}

// The generation scheduler and the caches under it: nothing to do costs nothing, a region begun
// goes on wherever the airship flies, a world built in slices (with queries cutting in) equals a
// world built at once, a cell gives one answer cold, warm and after eviction, and a new seed
// never shows the last seed's terrain.
#include <gtest/gtest.h>

#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "core/rng.h"
#include "support/sanitized.h"
#include "world/gen.h"
#include "world/world.h"

namespace {

// A clock that moves on by one tick each time it is read: with a budget of two microseconds at a
// frequency of one tick per microsecond, every slice runs exactly one step of work (the slice
// reads the clock for its deadline and again before each step).
int64_t g_ticks = 0;
int64_t g_reads = 0;
int64_t ticking_clock() {
  g_reads++;
  return ++g_ticks;
}

struct ScheduleClock : ::testing::Test {
  void SetUp() override {
    world_seed = 1;
    wgen_clear_caches();
    g_ticks = g_reads = 0;
    wgen_test_set_clock(ticking_clock, 1000000);
  }
  void TearDown() override { wgen_test_set_clock(nullptr, 0); }
};

// Everything a chunk holds, for comparing two builds of the same chunk.
std::vector<uint8_t> chunk_bytes(int32_t cx, int32_t cy) {
  const WorldChunk* c = wgen_chunk_get(cx, cy);
  const uint8_t* p = c->terrain;
  return std::vector<uint8_t>(p, p + sizeof c->terrain + sizeof c->detail + sizeof c->flags);
}

std::vector<uint8_t> region_bytes(int32_t rx, int32_t ry) {
  const WorldRegion* r = wgen_region_get(rx, ry);
  std::vector<uint8_t> v(r->cells, r->cells + sizeof r->cells);
  const uint8_t* l = (const uint8_t*)r->lakes;
  v.insert(v.end(), l, l + r->lake_count * sizeof(WorldLake));
  return v;
}

std::vector<uint8_t> tile_bytes(int32_t tx, int32_t ty) {
  const uint8_t* k = wgen_tile_get(tx, ty);
  return std::vector<uint8_t>(k, k + WGEN_TILE * WGEN_TILE);
}

}  // namespace

TEST_F(ScheduleClock, NothingMissingReturnsFalseAtOnce) {
  int32_t frames = 0;
  while (wgen_schedule(300, -200, 2)) ASSERT_LT(++frames, 2000000);
  EXPECT_GT(frames, 10);
  for (int32_t cy = (-200 - 48) >> 6; cy <= (-200 + 48) >> 6; cy++) {
    for (int32_t cx = (300 - 48) >> 6; cx <= (300 + 48) >> 6; cx++) EXPECT_TRUE(wgen_chunk_present(cx, cy));
  }
  EXPECT_TRUE(wgen_region_present(1, -1));
  g_reads = 0;
  EXPECT_FALSE(wgen_schedule(300, -200, WGEN_SCHEDULE_BUDGET_US));
  EXPECT_LE(g_reads, 2) << "the deadline and one look at the clock";
  EXPECT_EQ(wgen_region_building(), -1);
  EXPECT_EQ(wgen_tile_building(), -1);
}

TEST_F(ScheduleClock, ARegionBegunGoesOnAfterTheAirshipMoves) {
  ASSERT_TRUE(wgen_schedule(0, 0, 2));
  int32_t slot = wgen_region_building();
  ASSERT_GE(slot, 0);
  // Far away now; the region begun near the origin is finished first.
  int32_t frames = 0;
  while (wgen_region_building() == slot) {
    ASSERT_TRUE(wgen_schedule(90000, 90000, 2));
    ASSERT_LT(++frames, 400000);
  }
  EXPECT_GT(frames, 50) << "a region takes many single-step slices";
  // The four regions around the origin lie equally near; the first in reading order was begun.
  EXPECT_TRUE(wgen_region_present(-1, -1));
  EXPECT_FALSE(wgen_region_present(351, 351));
}

// The world built one step per frame, while queries cut in between the steps and build regions,
// tiles and chunks of their own (some in the same tile sets), equals the world built at once.
TEST_F(ScheduleClock, SlicedWorldEqualsWholeWorld) {
  const int32_t ox = -130, oy = 70;
  int32_t frames = 0;
  while (wgen_schedule(ox, oy, 2)) {
    frames++;
    ASSERT_LT(frames, 2000000);
    if (frames % 37 == 0) {
      // A query far off: another region and its tiles are built at once in the middle of the
      // scheduler's region or tile.
      int32_t far = 5000 + (frames % 5) * 700;
      wgen_cell_terrain(far, -far);
      wgen_river_at(-far, far);
      // A tile of the same set as tiles near the airship: (tx + 128 k, ty) shares tx's set.
      wgen_tile_kind(ox + 128 * 64 * (1 + frames % 3), oy);
    }
  }
  std::vector<std::vector<uint8_t>> sliced;
  for (int32_t cy = (oy - 48) >> 6; cy <= (oy + 48) >> 6; cy++) {
    for (int32_t cx = (ox - 48) >> 6; cx <= (ox + 48) >> 6; cx++) sliced.push_back(chunk_bytes(cx, cy));
  }
  std::vector<uint8_t> sliced_region = region_bytes(-1, 0), sliced_tile = tile_bytes(-3, 1);
  wgen_test_set_clock(nullptr, 0);
  wgen_clear_caches();
  size_t k = 0;
  for (int32_t cy = (oy - 48) >> 6; cy <= (oy + 48) >> 6; cy++) {
    for (int32_t cx = (ox - 48) >> 6; cx <= (ox + 48) >> 6; cx++) {
      EXPECT_TRUE(chunk_bytes(cx, cy) == sliced[k++]) << "chunk " << cx << "," << cy;
    }
  }
  EXPECT_TRUE(region_bytes(-1, 0) == sliced_region);
  EXPECT_TRUE(tile_bytes(-3, 1) == sliced_tile);
}

// The scheduler's half-built region or tile is never disturbed by a query that builds another
// one at once, nor by one that needs the same one (it finishes the scheduler's build).
TEST_F(ScheduleClock, QueriesDoNotDisturbAHalfBuiltRegionOrTile) {
  std::vector<uint8_t> want_region = region_bytes(2, -3), want_tile = tile_bytes(9, -11);
  std::vector<uint8_t> want_other = tile_bytes(9 + 128, -11);
  wgen_clear_caches();
  wgen_region_begin(wgen_region_slot(), 2, -3);
  for (int32_t i = 0; i < 100; i++) ASSERT_FALSE(wgen_region_step(1));
  region_bytes(-7, 4);  // another region built at once
  ASSERT_EQ(wgen_region_building() >= 0, true);
  while (!wgen_region_step(1)) {
  }
  EXPECT_TRUE(region_bytes(2, -3) == want_region);

  wgen_tile_begin(wgen_tile_slot(9, -11), 9, -11);
  for (int32_t i = 0; i < 70; i++) ASSERT_FALSE(wgen_tile_step(1));
  // Four tiles of the same set built at once: none may take the half-built tile's way.
  for (int32_t k = 1; k <= 4; k++) tile_bytes(9 + 128 * k, -11);
  EXPECT_TRUE(tile_bytes(9 + 128, -11) == want_other);
  EXPECT_GE(wgen_tile_building(), 0);
  while (!wgen_tile_step(1)) {
  }
  EXPECT_TRUE(tile_bytes(9, -11) == want_tile);

  // A query for the very tile being built finishes the scheduler's build.
  wgen_clear_caches();
  wgen_tile_begin(wgen_tile_slot(-4, 6), -4, 6);
  ASSERT_FALSE(wgen_tile_step(1));
  std::vector<uint8_t> got = tile_bytes(-4, 6);
  EXPECT_EQ(wgen_tile_building(), -1);
  wgen_clear_caches();
  EXPECT_TRUE(tile_bytes(-4, 6) == got);
}

// One cell, one answer: asked cold, after its neighbours, and after its chunk, tile and region
// were pushed out of their caches.
TEST(WorldGen, QueryOrderDoesNotMatter) {
  struct Answer {
    int32_t terrain, flags, detail, visual, road, river;
    bool operator==(const Answer& o) const {
      return terrain == o.terrain && flags == o.flags && detail == o.detail && visual == o.visual && road == o.road &&
             river == o.river;
    }
  };
  auto ask = [](int32_t x, int32_t y) {
    return Answer{wgen_cell_terrain(x, y), wgen_cell_flags(x, y), wgen_cell_detail(x, y), world_cell_visual_type(x, y),
                  world_road_value(x, y), wgen_river_at(x, y)};
  };
  const int32_t cells[][2] = {{-1, -1}, {INT32_MAX, INT32_MIN}, {-1000000007, 123456789}};
  auto wrap = [](int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); };
  // Under the address checker the cell at the wrap-around edge only; the plain build also asks
  // the ones beside the origin and far off.
  const int32_t first = test_fewer_repeats() ? 1 : 0, asked = test_fewer_repeats() ? 2 : 3;
  for (int32_t n = first; n < asked; n++) {
    const auto& c = cells[n];
    wgen_clear_caches();
    Answer cold = ask(c[0], c[1]);
    wgen_clear_caches();
    for (int32_t j = -70; j <= 70; j += 7) {
      for (int32_t i = -70; i <= 70; i += 7) ask(wrap(c[0], i), wrap(c[1], j));
    }
    Answer warm = ask(c[0], c[1]);
    // Push the cell's chunk, tile and region out of their caches: four more chunks of its chunk
    // set, four more tiles of its tile set, and as many other regions after its own as the cache
    // holds.
    int32_t cx = c[0] >> 6, cy = c[1] >> 6, rx = c[0] >> 8, ry = c[1] >> 8;
    for (int32_t k = 1; k <= 4; k++) wgen_chunk_get(wrap(cx, 64 * k), cy);
    for (int32_t k = 1; k <= 4; k++) wgen_tile_get(wrap(cx, 128 * k), cy);
    for (int32_t k = 5; k <= WGEN_REGION_SLOTS; k++) wgen_region_get(wrap(rx, 16 * k), ry);
    EXPECT_FALSE(wgen_chunk_present(cx, cy));
    EXPECT_FALSE(wgen_tile_present(cx, cy));
    EXPECT_FALSE(wgen_region_present(rx, ry));
    Answer evicted = ask(c[0], c[1]);
    EXPECT_TRUE(cold == warm) << c[0] << "," << c[1];
    EXPECT_TRUE(cold == evicted) << c[0] << "," << c[1];
  }
}

// A new seed empties the caches by itself: the old seed's terrain is never served, and going
// back gives the old terrain again.
TEST(WorldGen, ANewSeedRebuildsTheWorld) {
  world_seed = 11;
  std::vector<uint8_t> first = chunk_bytes(1, -2);
  world_seed = 12;
  std::vector<uint8_t> other = chunk_bytes(1, -2);
  EXPECT_FALSE(first == other);
  world_seed = 11;
  EXPECT_TRUE(chunk_bytes(1, -2) == first);
  world_seed = 1;
}

TEST(WorldGen, RunsOnlyInTheWorld) {
  game_state = MENU;
  wmode = 1;
  world_run_generation();
  EXPECT_EQ(wgen_region_building(), -1);
  EXPECT_FALSE(wgen_region_present(-1, -1));
  game_state = WORLD;
  ship_cell_x = ship_cell_y = 0;
  world_run_generation();
  EXPECT_TRUE(wgen_region_building() >= 0 || wgen_region_present(-1, -1));
  wmode = 0;
  game_state = MENU;
}

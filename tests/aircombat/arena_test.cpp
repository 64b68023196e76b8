// The air combat arena as a pure function of its seed: fingerprints pinned for several seeds with
// and without caves, the same arena after other draws, the cave network's symmetry, its spanning
// tree and the reach of its navigation grid, the height queries at and beyond the border, and
// the kept arenas a start puts back instead of building them again.
#include <gtest/gtest.h>

#include <cstring>

#include "aircombat/aircombat.h"
#include "aircombat/arena.h"
#include "aircombat/match.h"
#include "aircombat/pools.h"
#include "core/rng.h"
#include "data/rules.h"
#include "support/air_arena_hash.h"

namespace {

struct AirArena : ::testing::Test {
  void SetUp() override { std::memset(data_rules, 0, sizeof data_rules); }
  void TearDown() override {
    air_caves_on = 0;
    air_online = 0;
    std::memset(data_rules, 0, sizeof data_rules);
  }
  void build(uint32_t seed, int32_t caves) {
    air_caves_on = caves;
    air_build_world(seed);
  }
};

TEST_F(AirArena, FingerprintsArePinnedForSeveralSeeds) {
  // The same numbers came out of the arena sources built alone with g++ and clang++ at -O0 and
  // -O2 (the fingerprint header prints the same way there).
  struct Case {
    uint32_t seed;
    int32_t caves;
    uint32_t hash;
  } cases[] = {
      {1u, 0, 0xB0A013D9u}, {77u, 0, 0x9E08AFF2u}, {0xDEADBEEFu, 0, 0x35C32ACBu},
      {1u, 1, 0x7AA94EB6u}, {77u, 1, 0x31D9450Eu}, {0xDEADBEEFu, 1, 0x94881BA0u},
  };
  for (const Case& c : cases) {
    build(c.seed, c.caves);
    EXPECT_EQ(air_arena_fingerprint(), c.hash) << "seed " << c.seed << " caves " << c.caves;
  }
}

TEST_F(AirArena, TheSameSeedBuildsTheSameArenaAfterOtherDraws) {
  build(4242u, 1);
  uint32_t first = air_arena_fingerprint();
  for (int32_t i = 0; i < 13; i++) rng_next();
  for (int32_t i = 0; i < 7; i++) air_rng_next();
  build(99u, 0);
  EXPECT_NE(air_arena_fingerprint(), first);
  build(4242u, 1);
  EXPECT_EQ(air_arena_fingerprint(), first);
}

TEST_F(AirArena, TheCaveNetworkIsPointSymmetricAndSpanning) {
  for (uint32_t seed : {1u, 5u, 77u, 1234567u, 0xFFFFFFFFu}) {
    build(seed, 1);
    for (int32_t j = 0; j < AIR_CAVE_NODES; j++) {
      const AirCaveNode& a = air_cave_nodes[j];
      const AirCaveNode& m = air_cave_nodes[36 - j];
      EXPECT_NEAR(a.x + m.x, 1280.0f, 1e-3f) << seed;
      EXPECT_NEAR(a.z + m.z, 1280.0f, 1e-3f) << seed;
      EXPECT_EQ(a.radius, m.radius);
      EXPECT_EQ(a.degree, m.degree) << "a tunnel and its mirror are joined together";
      EXPECT_GE(a.degree, 2) << "no chamber is a dead end, seed " << seed << " node " << j;
    }
    int32_t root = -1;
    for (int32_t j = 0; j < AIR_CAVE_NODES; j++) {
      int32_t n = j;
      while (air_cave_parent[n] != n) n = air_cave_parent[n];
      if (root < 0) root = n;
      EXPECT_EQ(n, root) << "every chamber is on the tree, seed " << seed;
    }
    EXPECT_EQ(air_cave_edge_count, 88);
    for (int32_t i = 0; i < air_cave_edge_count; i++) {
      const AirCaveEdge& e = air_cave_edges[i];
      bool row0 = air_cave_nodes[e.a].r == 0 && air_cave_nodes[e.b].r == 0;
      EXPECT_FALSE(row0 && (e.a == 18 || e.b == 18)) << "node 18 never meets its row-0 neighbours";
    }
  }
}

TEST_F(AirArena, EveryFreeNavigationCellIsReachable) {
  for (uint32_t seed : {1u, 77u, 31337u}) {
    build(seed, 1);
    int32_t start = -1, free_cells = 0;
    for (int32_t i = 0; i < AIR_NAV_CELLS; i++)
      if (air_nav_free[i]) {
        free_cells++;
        if (start < 0) start = i;
      }
    ASSERT_GT(free_cells, 500) << seed;
    int32_t spawn = air_nav_nearest(air_cave_nodes[20].x, air_cave_nodes[20].z);
    ASSERT_GE(spawn, 0) << seed;
    // Walk everything reachable from the spawn chamber with the grid's own search.
    int32_t unreached = 0;
    for (int32_t i = 0; i < AIR_NAV_CELLS; i++)
      if (air_nav_free[i] && !air_nav_bfs(i, spawn)) unreached++;
    EXPECT_EQ(unreached, 0) << "seed " << seed;
    int32_t other = air_nav_nearest(air_cave_nodes[16].x, air_cave_nodes[16].z);
    EXPECT_EQ(air_nav_bfs(other, spawn), 1);
    EXPECT_EQ(air_nav_bfs(-1, spawn), 0);
  }
}

TEST_F(AirArena, AnOpenArenaHasNoCeilingAndClampsAtTheBorder) {
  build(8u, 0);
  for (float x : {-50.0f, 0.0f, 333.3f, 640.0f, 1280.0f, 1500.0f}) {
    EXPECT_EQ(air_ceiling_height(x, 640.0f), 999.0f);
    EXPECT_EQ(air_collides(vec3_make(x, 998.0f, 640.0f), 5.0f), 0) << "only the ground counts";
  }
  EXPECT_EQ(air_ground_height(-100.0f, -100.0f), air_heights[0]);
  EXPECT_EQ(air_ground_height(2000.0f, 640.0f), air_ground_height(1280.0f, 640.0f));
  float g = air_ground_height(640.0f, 640.0f);
  EXPECT_EQ(air_collides(vec3_make(640.0f, g + 4.9f, 640.0f), 5.0f), 1);
  EXPECT_EQ(air_collides(vec3_make(640.0f, g + 5.1f, 640.0f), 5.0f), 0);
  EXPECT_EQ(air_ceiling_index_count, 0);
  EXPECT_EQ(air_pickup_count, 0);
  // The spawn areas are flattened to about 40 and stand on opposite sides of the centre.
  EXPECT_NEAR(air_spawn_x[0] + air_spawn_x[1], 1280.0f, 1e-3f);
  EXPECT_LE(air_ground_height(air_spawn_x[0], air_spawn_z[0]), 41.0f);
  for (uint16_t i : air_terrain_indices) ASSERT_LT(i, AIR_GRID_POINTS);
  int32_t shown = 0;
  for (const AirCloud& c : air_clouds) shown += c.y > -900.0f;
  EXPECT_EQ(shown, AIR_CLOUDS);
}

TEST_F(AirArena, ACaveArenaHasARoofMeshPickupsAndFewClouds) {
  data_rules[2963] = 1;
  data_rules[2964] = 8;
  build(77u, 1);
  EXPECT_GT(air_ceiling_index_count, 0);
  EXPECT_LE(air_ceiling_vertex_count, AIR_CEILING_VERTICES_MAX);
  EXPECT_EQ(air_ceiling_index_count % 6, 0);
  for (int32_t i = 0; i < air_ceiling_index_count; i++) ASSERT_LT(air_ceiling_indices[i], air_ceiling_vertex_count);
  int32_t shown = 0;
  for (int32_t i = 0; i < AIR_CLOUDS; i++)
    if (air_clouds[i].y > -900.0f) {
      shown++;
      EXPECT_EQ(i % 2, 0);
    }
  EXPECT_LE(shown, 14);
  // Pickups come in mirror pairs of one kind, at the pickups' altitude, in the open.
  EXPECT_GT(air_pickup_count, 0);
  EXPECT_LE(air_pickup_count, 8);
  EXPECT_EQ(air_pickup_count % 2, 0);
  for (int32_t i = 0; i < air_pickup_count; i += 2) {
    EXPECT_EQ(air_pickups[i].kind, air_pickups[i + 1].kind);
    EXPECT_GE(air_pickups[i].kind, 1);
    EXPECT_LE(air_pickups[i].kind, 4);
    EXPECT_EQ(air_pickups[i].y, 86.0f);
    EXPECT_FALSE(air_blocked(air_pickups[i].x, 86.0f, air_pickups[i].z, 4.0f));
  }
  // Online the server owns the pickups.
  air_online = 1;
  build(77u, 1);
  EXPECT_EQ(air_pickup_count, 0);
}

TEST_F(AirArena, KeptArenasArePutBackAsBuiltAndAResetEmptiesThem) {
  air_test_keep_arena = 1;
  build(77u, 1);
  uint32_t caves = air_arena_fingerprint();
  build(77u, 0);
  uint32_t open = air_arena_fingerprint();
  // A match drifts the clouds and takes pickups; a start in the kept arena places them again.
  for (AirCloud& c : air_clouds) c.x += 40.0f;
  air_pickup_count = 0;
  build(77u, 1);
  EXPECT_EQ(air_arena_fingerprint(), caves);
  // A third arena takes the place of the one kept longest: the open arena is still kept.
  build(99u, 0);
  build(77u, 0);
  EXPECT_EQ(air_arena_fingerprint(), open);
  // The match's reset leaves the arena standing; the log-out's empties it, and the next start
  // puts it back whole.
  air_match_reset();
  EXPECT_EQ(air_arena_fingerprint(), open);
  air_reset();
  EXPECT_EQ(air_heights[AIR_GRID_POINTS / 2], 0.0f);
  build(77u, 1);
  EXPECT_EQ(air_arena_fingerprint(), caves);
  build(77u, 0);
  EXPECT_EQ(air_arena_fingerprint(), open);
}

}  // namespace

// Tiles and chunks: floor division below zero, islands ringed by water, and what a chunk lays
// over its tile: settlement rings, ponds, rivers, routes and bridges, each only where it may.
#include <gtest/gtest.h>

#include "core/rng.h"
#include "support/sanitized.h"
#include "world/gen.h"

namespace {

bool kind_in(int32_t k, std::initializer_list<int32_t> set) {
  for (int32_t s : set) {
    if (k == s) return true;
  }
  return false;
}

// Calls fn(x, y) for every cell of a window.
template <typename Fn>
void each_cell(int32_t x0, int32_t y0, int32_t w, int32_t h, Fn fn) {
  for (int32_t y = y0; y < y0 + h; y++) {
    for (int32_t x = x0; x < x0 + w; x++) fn(x, y);
  }
}

}  // namespace

TEST(WorldTiles, CellsBelowZeroLieInTheBlockBelow) {
  struct Case {
    int32_t x, y, cx, cy, at;
  } cases[] = {
      {-1, 0, -1, 0, 63},          // column 63 of tile and chunk (-1, 0)
      {-65, 0, -2, 0, 63},         // column 63 of chunk (-2, 0)
      {-1, -1, -1, -1, 4095},      // the last cell of block (-1, -1)
      {-64, -64, -1, -1, 0},
      {64, -65, 1, -2, 63 * 64},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(wgen_tile_kind(c.x, c.y), wgen_tile_get(c.cx, c.cy)[c.at]) << c.x << "," << c.y;
    const WorldChunk* ch = wgen_chunk_get(c.cx, c.cy);
    EXPECT_EQ(ch->cx, c.cx);
    EXPECT_EQ(ch->cy, c.cy);
    EXPECT_EQ(wgen_cell_terrain(c.x, c.y), wgen_chunk_get(c.cx, c.cy)->terrain[c.at]);
    EXPECT_EQ(wgen_cell_flags(c.x, c.y), wgen_chunk_get(c.cx, c.cy)->flags[c.at]);
  }
}

// Tile kinds agree with the height: sea kinds below sea level, land kinds above, peaks high.
TEST(WorldTiles, KindsFollowTheHeight) {
  int32_t seen[21] = {};
  each_cell(-700, -500, 1100, 900, [&](int32_t x, int32_t y) {
    if ((x & 3) || (y & 3)) return;  // every 16th cell is plenty
    int32_t k = wgen_tile_kind(x, y), e = wgen_height(x, y) - WGEN_SEA_LEVEL;
    ASSERT_LE(k, 20);
    ASSERT_FALSE(k >= 14 && k <= 18) << "tiles hold base kinds only";
    seen[k]++;
    if (k <= 1) {
      ASSERT_LT(e, 0) << x << "," << y;
    }
    if (e < 0) {
      ASSERT_LE(k, 2) << x << "," << y;
    }
    if (k == 10) {
      ASSERT_GE(e, 280);
    }
    if (k == 9) {
      ASSERT_GE(e, 190);
    }
  });
  for (int32_t k : {0, 1, 2, 3, 6, 7, 9, 19}) EXPECT_GT(seen[k], 0) << "kind " << k;
}

// Island land (13) has water within 16 cells in all eight directions; land of kinds 6, 7, 8
// and 19 on a low continent misses it in at least one.
TEST(WorldTiles, IslandsNeedWaterInAllEightDirections) {
  static const int8_t dirs[8][2] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}, {1, 1}, {-1, 1}, {-1, -1}, {1, -1}};
  auto ringed = [](int32_t x, int32_t y) {
    int32_t found = 0;
    for (const auto& d : dirs) {
      for (int32_t k = 2; k <= 16; k += 2) {
        if (wgen_height(x + d[0] * k, y + d[1] * k) < WGEN_SEA_LEVEL) {
          found++;
          break;
        }
      }
    }
    return found;
  };
  int32_t islands = 0, seven = 0;
  for (int32_t ty = -12; ty < 12 && islands < 20; ty++) {
    for (int32_t tx = -12; tx < 12; tx++) {
      const uint8_t* kinds = wgen_tile_get(tx, ty);
      for (int32_t i = 0; i < 64 * 64; i += 3) {
        int32_t x = tx * 64 + i % 64, y = ty * 64 + i / 64;
        int32_t k = kinds[i];
        if (k == 13) {
          islands++;
          ASSERT_EQ(ringed(x, y), 8) << x << "," << y;
        } else if (kind_in(k, {6, 7, 8, 19}) && wgen_layer(x, y, WGEN_CONTINENT) < 150) {
          int32_t n = ringed(x, y);
          ASSERT_LT(n, 8) << x << "," << y;
          seven += n == 7;
        }
      }
    }
  }
  EXPECT_GT(islands, 0);
  EXPECT_GT(seven, 0) << "land with water in only seven directions stays land";
}

// What a chunk lays over its tile, checked over a wide window around the origin and a far one:
// settlement ground only on settlement rings, ponds only on their ground and away from water,
// swamp and peaks, rivers only on dry base land, routes never on water, swamp or peaks, bridges
// only where a route crosses a river. And the generated class keeps off rivers and routes.
TEST(WorldChunks, LayersKeepToTheirGround) {
  int32_t counts[6] = {};  // settlement ground, ponds, rivers, routes, bridges, major routes
  auto check = [&](int32_t x, int32_t y) {
    int32_t t = wgen_cell_terrain(x, y), base = wgen_tile_kind(x, y), detail = wgen_cell_detail(x, y);
    uint16_t f = wgen_cell_flags(x, y);
    if (t >= 14 && t <= 17) {
      counts[0]++;
      ASSERT_GE(detail, 1);
      ASSERT_LE(detail, 3);
      ASSERT_FALSE(wgen_is_water(base));
    }
    if (t == 18) {
      counts[1]++;
      ASSERT_TRUE(kind_in(base, {6, 7, 9, 11, 12, 19, 20})) << x << "," << y;
      ASSERT_GE(detail, 1);
      ASSERT_LE(detail, 4);
      for (int32_t j = -1; j <= 1; j++) {
        for (int32_t i = -1; i <= 1; i++) ASSERT_FALSE(kind_in(wgen_tile_kind(x + i, y + j), {0, 1, 5, 10}));
      }
    }
    if (t < 14) {
      ASSERT_EQ(t, base);
    }
    if (f & WGEN_FLAG_RIVER) {
      counts[2]++;
      ASSERT_EQ(f & 0x81, 0x81);
      ASSERT_FALSE(wgen_is_water(base));
      int32_t cls = wgen_cell_class(x, y);
      ASSERT_TRUE(cls == 0 || cls == 2) << "class " << cls << " on a river at " << x << "," << y;
    }
    if (f & WGEN_FLAG_ROUTE) {
      counts[3]++;
      ASSERT_FALSE(kind_in(base, {0, 1, 2, 5, 10})) << x << "," << y;
      ASSERT_NE(wgen_cell_class(x, y), 1);
    }
    if (f & WGEN_FLAG_BRIDGE) {
      counts[4]++;
      ASSERT_TRUE(f & WGEN_FLAG_RIVER) << "a bridge off the river at " << x << "," << y;
      ASSERT_TRUE(f & WGEN_FLAG_ROUTE);
    }
    if (f & WGEN_FLAG_MAJOR) {
      counts[5]++;
      ASSERT_TRUE(f & WGEN_FLAG_ROUTE);
    }
  };
  // Under the address checker the first quarter of each window, which holds every layer too;
  // the plain build goes on to the rest of them.
  const std::pair<int32_t, int32_t> origins[] = {{-384, -384}, {-2000000000, 1500000000}};
  for (const auto& o : origins) each_cell(o.first, o.second, 384, 384, check);
  for (int32_t k = 0; k < 6; k++) EXPECT_GT(counts[k], 0) << "layer " << k << " in the first quarters";
  if (test_fewer_repeats()) return;
  for (const auto& o : origins) {
    each_cell(o.first + 384, o.second, 384, 384, check);
    each_cell(o.first, o.second + 384, 768, 384, check);
  }
}

// A city (level 3) has a core, an inner disc and an outer ring; a village (level 1) a single
// disc: detail 3 only near a city's centre, never around a village alone.
TEST(WorldChunks, SettlementRings) {
  int32_t cities = 0, villages = 0;
  for (int32_t by = -20; by < 20; by++) {
    for (int32_t bx = -20; bx < 20; bx++) {
      Settlement s = wgen_settlement(bx, by);
      ASSERT_EQ(s.bx, bx);
      ASSERT_LE(s.level, 3);
      if (!s.level) continue;
      ASSERT_GE(s.x, bx * 20 + 3);
      ASSERT_LT(s.x, bx * 20 + 19);
      int32_t g = s.size;
      int32_t extra = g - (s.level == 3 ? 5 : s.level == 2 ? 2 : 1);
      ASSERT_TRUE(extra == 0 || extra == 1) << "size " << g << " of level " << (int)s.level;
      if (s.level == 3) {
        cities++;
        if (!wgen_is_water(wgen_tile_kind(s.x, s.y))) {
          EXPECT_EQ(wgen_cell_detail(s.x, s.y), 3);
        }
      } else if (s.level == 1) {
        villages++;
        bool alone = true;
        for (int32_t j = -1; j <= 1; j++) {
          for (int32_t i = -1; i <= 1; i++) alone = alone && ((!i && !j) || wgen_settlement(bx + i, by + j).level < 2);
        }
        if (alone) {
          for (int32_t j = -g - 3; j <= g + 3; j++) {
            for (int32_t i = -g - 3; i <= g + 3; i++) EXPECT_LT(wgen_cell_detail(s.x + i, s.y + j), 2);
          }
        }
      }
    }
  }
  EXPECT_GT(cities, 0);
  EXPECT_GT(villages, 0);
}

// A straight route test refuses water, swamp and peaks and a third river cell; over plain land
// near the origin it passes.
TEST(WorldChunks, RouteTestRefusesWaterAndThreeRivers) {
  EXPECT_TRUE(wgen_route_line(0, -10, -10, 10, 12));
  int32_t refused_by_rivers = 0;
  for (int32_t y = -300; y < 300 && refused_by_rivers == 0; y++) {
    int32_t rivers = 0, blocked = 0;
    for (int32_t x = -300; x <= -260; x++) {
      rivers += wgen_river_at(x, y) != 0;
      blocked += kind_in(wgen_tile_kind(x, y), {0, 1, 2, 5, 10});
    }
    if (blocked) {
      EXPECT_FALSE(wgen_route_line(0, -300, y, -260, y));
    } else {
      EXPECT_EQ(wgen_route_line(0, -300, y, -260, y), rivers < 3) << y;
      refused_by_rivers += rivers >= 3;
    }
  }
}

// Sites and pickups of world cells: equal site values go to the first cell in reading order,
// every site is the strict minimum of its square, fallback sites keep 20 cells from any value
// site and follow a change of seed, pickups lie on empty land only, and the server's block site
// comes before the generated one online.
#include <gtest/gtest.h>

#include <vector>

#include "core/rng.h"
#include "data/rules.h"
#include "net/dispatch.h"
#include "net/net.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/gen.h"
#include "world/server_lists.h"
#include "world/world.h"
#include "support/test_world_server.h"

namespace {

// Division that rounds down for a positive b, where plain C++ division rounds toward zero. Cell -1
// with blocks of 40 gives -((1 + 39) / 40) = -1, the block left of zero, and -40 gives -1 too.
int32_t floor_div(int32_t a, int32_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

// Percent chance of a site value by terrain. Terrains outside 15 to 17 give 0, and since no
// unsigned remainder is below 0, a value found there fails the check that uses this.
uint32_t chance_of(int32_t t) { return t == 15 ? 20 : t == 16 ? 30 : t == 17 ? 20 : 0; }

}  // namespace

TEST(WorldSites, EqualValuesGoToTheFirstInReadingOrder) {
  // v is the cell's own value and w the one at offset (dx, dy) from it. 0 stands for no value, so
  // it must not win as the smallest number.
  struct Case { uint32_t v, w; int32_t dx, dy; bool beaten; } cases[] = {
      {50, 0, -1, -1, false},  // no value beside it
      {50, 49, 2, 2, true},    // a smaller value anywhere in the square
      {50, 51, -2, -2, false},
      {50, 50, -1, -1, true},  // the same value in an earlier row
      {50, 50, 2, -1, true},
      {50, 50, -1, 0, true},   // ... or to the left in the same row
      {50, 50, 1, 0, false},   // later in reading order: this cell keeps the site
      {50, 50, -2, 1, false},
      {0xFFFFFFFFu, 1, 0, 2, true},  // compared unsigned
  };
  for (const Case& c : cases) {
    EXPECT_EQ(world_site_value_beaten(c.v, c.w, c.dx, c.dy), c.beaten) << c.v << " vs " << c.w << " at " << c.dx << "," << c.dy;
  }
}

TEST(WorldSites, SitesAreStrictLocalMinimaOfTheirSquare) {
  int32_t sites = 0, beaten = 0;
  for (int32_t y = -160; y < 160; y++) {
    for (int32_t x = -160; x < 160; x++) {
      uint32_t v = world_site_value(x, y);
      // Cells without a value are left out because they can still hold a fallback site, which this
      // rule does not decide.
      if (v == 0) continue;
      int32_t t = wgen_cell_terrain(x, y);
      EXPECT_EQ(world_cell_class(x, y), CELL_SITE_GROUND);
      // The value is the hash plus one, which keeps 0 free to mean no value.
      EXPECT_EQ(v - 1, hash_cell((uint32_t)x, (uint32_t)y, 30));
      EXPECT_LT((v - 1) % 100u, chance_of(t));
      bool want = true;
      for (int32_t dy = -2; dy <= 2; dy++) {
        for (int32_t dx = -2; dx <= 2; dx++) {
          uint32_t w = (dx || dy) ? world_site_value(x + dx, y + dy) : 0;
          // The rule is worked out again here without calling world_site_value_beaten. Ties are
          // ordered by row, then column, so of two equal neighbours exactly one loses: with 50 at
          // x and x + 1, the right one sees an equal at dx = -1 and drops out.
          if (w && (w < v || (w == v && (dy < 0 || (dy == 0 && dx < 0))))) want = false;
        }
      }
      EXPECT_EQ(world_site_exists(x, y), want) << x << "," << y;
      sites += want;
      beaten += !want;
    }
  }
  EXPECT_GT(sites, 10);
  // Both outcomes must occur, or the comparison above would have proved only one side of the rule.
  EXPECT_GT(beaten, 0);
}

TEST(WorldSites, FallbackSitesKeepClearOfValueSites) {
  int32_t with = 0, without = 0;
  for (int32_t by = -3; by < 3; by++) {
    for (int32_t bx = -3; bx < 3; bx++) {
      int32_t found = 0;
      for (int32_t y = by * 40; y < by * 40 + 40; y++) {
        for (int32_t x = bx * 40; x < bx * 40 + 40; x++) {
          if (!world_fallback_site(x, y)) continue;
          found++;
          EXPECT_EQ(floor_div(x, 40), bx);
          EXPECT_GT(wgen_cell_terrain(x, y), 2);
          EXPECT_EQ(world_cell_class(x, y), CELL_SITE_GROUND);
          EXPECT_TRUE(world_site_exists(x, y));
          for (int32_t dy = -20; dy <= 20; dy++) {
            for (int32_t dx = -20; dx <= 20; dx++) {
              uint32_t ch = chance_of(wgen_cell_terrain(x + dx, y + dy));
              // This asks whether a cell could carry a value at all, not whether it won its
              // square, so a beaten value within 20 cells also rules a fallback site out. The cell
              // itself is included, at offset 0, 0.
              bool could = ch && wgen_cell_class(x + dx, y + dy) == CELL_SITE_GROUND &&
                           hash_cell((uint32_t)(x + dx), (uint32_t)(y + dy), 30) % 100u < ch;
              EXPECT_FALSE(could) << "value site possible at " << x + dx << "," << y + dy;
            }
          }
        }
      }
      EXPECT_LE(found, 1);
      // found is 0 or 1 for each block of 40 by 40 cells, so the two counters split the 36 blocks
      // into those with a fallback site and those without.
      with += found;
      without += !found;
    }
  }
  EXPECT_GT(with, 0);
  EXPECT_GT(without, 0);
}

// The remembered sites carry the seed: after a change of seed every answer is the new seed's,
// the same as from empty caches.
TEST(WorldSites, CachesFollowTheSeed) {
  auto answers = []() {
    std::vector<int32_t> out;
    for (int32_t y = -60; y < 60; y += 3) {
      // Two answers are packed into one number, so a mismatch in either one makes the vectors
      // differ.
      for (int32_t x = -60; x < 60; x += 3) out.push_back(world_fallback_site(x, y) * 2 + world_site_exists(x, y));
    }
    for (int32_t y = -60; y < 60; y += 5) {
      for (int32_t x = -60; x < 60; x += 5) out.push_back(wgen_building_kind(x, y));
    }
    return out;
  };
  data_rules[2472] = 16, data_rules[2473] = 3;
  world_seed = 77;
  // The result is dropped on purpose: the call fills the caches under seed 77, so that the change
  // to seed 1 meets remembered answers of another seed.
  answers();
  world_seed = 1;
  std::vector<int32_t> after_switch = answers();
  // after_switch has to be taken before this call; the second run then starts from empty caches
  // and serves as the reference.
  world_clear_site_caches();
  EXPECT_EQ(after_switch, answers());
  data_rules[2472] = data_rules[2473] = 0;
}

TEST(WorldSites, PickupsLieOnEmptyLandOnly) {
  // Entry 181 scales fuel in percent; 214 and 215 are the lowest and highest cache amounts. With 2
  // and 6 there are five possible amounts, hence the 2 + hash % 5 expected below.
  data_rules[181] = 150, data_rules[214] = 2, data_rules[215] = 6;
  int32_t kinds[4] = {0, 0, 0, 0}, caches = 0, route_cells = 0;
  for (int32_t y = -200; y < 200; y++) {
    for (int32_t x = -200; x < 200; x++) {
      int32_t k = world_cell_scatter_kind(x, y);
      kinds[k]++;
      int32_t t = wgen_cell_terrain(x, y);
      if (k) {
        EXPECT_EQ(world_cell_class(x, y), CELL_EMPTY);
        EXPECT_FALSE(wgen_is_water(t));
      }
      uint32_t h31 = hash_cell((uint32_t)x, (uint32_t)y, 31), h32 = hash_cell((uint32_t)x, (uint32_t)y, 32);
      EXPECT_EQ(world_supply_pickup_at(x, y), k == 1 ? ((h31 & 0x80u) ? 2 : 1) : 0);
      // The base of 6 to 10 is scaled by 150 percent in whole numbers, giving 9, 10, 12, 13 or 15.
      EXPECT_EQ(world_fuel_pickup_at(x, y), k == 2 ? (int32_t)(((h32 >> 7) % 5u + 6u) * 150u / 100u) : 0);
      EXPECT_EQ(world_find_at(x, y), k == 3);
      // A route raises the fuel chance to 12 percent.
      if (k == 0 || k == 2) {
        if ((wgen_cell_flags(x, y) & WGEN_FLAG_ROUTE) && t != 17 && world_cell_class(x, y) == CELL_EMPTY && !wgen_is_water(t)) {
          uint32_t supply = t == 18 ? 25 : t == 16 ? 14 : t == 15 ? 12 : 9;
          // Supplies are rolled first, so only cells that miss that roll are held to the fuel
          // chance. On terrain 16 an h31 remainder of 13 is skipped and 14 goes on; then an h32
          // remainder of 11 must give fuel and 12 nothing.
          if (h31 % 100u >= supply) {
            route_cells++;
            EXPECT_EQ(k == 2, h32 % 100u < 12u) << x << "," << y;
          }
        }
      }
      int32_t amount = world_cell_resource_amount(x, y);
      if (amount) {
        caches++;
        EXPECT_EQ(k, 0) << "a cache never shares its cell";
        EXPECT_TRUE(t == 7 || t == 8 || (t >= 14 && t <= 16));
        EXPECT_EQ(amount, 2 + (int32_t)(hash_cell((uint32_t)x, (uint32_t)y, 46) % 5u));
      }
    }
  }
  EXPECT_GT(kinds[1], 0);
  EXPECT_GT(kinds[2], 0);
  EXPECT_GT(kinds[3], 0);
  EXPECT_GT(caches, 0);
  EXPECT_GT(route_cells, 0);
  data_rules[181] = data_rules[214] = data_rules[215] = 0;
}

TEST(WorldSites, PointCachesOnlineUntilTaken) {
  // Equal lowest and highest amounts make every cache worth 3, whatever its hash, so the exact
  // value can be expected below.
  data_rules[214] = 3, data_rules[215] = 3;
  int32_t cx = 0, cy = 0;
  // The search starts at x = 10, so cx = 0 can mean that nothing was found yet.
  for (int32_t x = 10; x < 4000 && !cx; x++) {
    if (world_cell_resource_amount(x, 17)) cx = x, cy = 17;
  }
  ASSERT_NE(cx, 0);
  EXPECT_EQ(world_point_cache_at(cx, cy), 0) << "offline there are no action points";
  online_mode = 1;
  EXPECT_EQ(world_point_cache_at(cx, cy), 0) << "the feature is off";
  world_points_enabled = 1;
  EXPECT_EQ(world_point_cache_at(cx, cy), 3);
  // The pair list (MSG_PAIR_LIST): u16 count, then pairs read as cells.
  std::string pairs = TestWire().u16(1).u32((uint32_t)cx).u32((uint32_t)cy).msg(101);
  net_dispatch((const uint8_t*)pairs.data(), (int32_t)pairs.size());
  ASSERT_EQ(server_pair_count, 1);
  EXPECT_EQ(world_point_cache_at(cx, cy), 0) << "the server lists it as taken";
  // The taken list is emptied first, so the 0 expected next can come only from the visited mark.
  server_pair_count = 0;
  net_state = NET_ONLINE;  // the record is made without emptying the explored map
  world_cell_record(cx, cy, 1)->visited = 1;
  EXPECT_EQ(world_point_cache_at(cx, cy), 0) << "the airship has been there";
  world_points_enabled = 0;
  online_mode = 0;
  net_state = NET_OFFLINE;
  data_rules[214] = data_rules[215] = 0;
}

TEST(WorldSites, ServerBlockSiteComesFirstOnline) {
  int32_t bx = -3, by = 2;  // a block below zero on x
  int32_t gx = 0, gy = 0;
  bool generated = wgen_block_site(bx, by, &gx, &gy);
  int32_t x, y;
  EXPECT_EQ(world_server_block_site(bx, by, &x, &y), -1) << "offline";

  // The server's site of that block: a cell of the block other than the generated one.
  int32_t sx = bx * 48 + 3, sy = by * 48 + 40;
  uint8_t* r = world_named_sites[0];
  // An entry holds x, then y, each as four bytes with the lowest first. The cast to unsigned keeps
  // a negative x intact: -141 is stored as 73 FF FF FF in hex.
  for (int32_t k = 0; k < 4; k++) r[k] = (uint8_t)((uint32_t)sx >> (8 * k)), r[4 + k] = (uint8_t)((uint32_t)sy >> (8 * k));
  world_named_site_count = 1;
  EXPECT_EQ(world_server_block_site(bx, by, &x, &y), -1) << "offline the list is not asked";
  online_mode = 1;
  ASSERT_EQ(world_server_block_site(bx, by, &x, &y), 1);
  EXPECT_EQ(x, sx);
  EXPECT_EQ(y, sy);
  ASSERT_TRUE(world_block_site(bx, by, &x, &y));
  EXPECT_EQ(x, sx);
  EXPECT_TRUE(world_is_block_site_cell(sx, sy));
  // Near means up to 2 cells away on both axes: the corner at (-2, +2) still counts, 3 cells along
  // one axis does not.
  EXPECT_TRUE(world_near_block_site(sx - 2, sy + 2));
  EXPECT_FALSE(world_near_block_site(sx - 3, sy));
  // Another block: no entry matches, -1, and the generated site stands.
  int32_t ox, oy;
  EXPECT_EQ(world_server_block_site(bx + 1, by, &x, &y), -1);
  EXPECT_EQ(world_block_site(bx + 1, by, &x, &y), wgen_block_site(bx + 1, by, &ox, &oy));
  online_mode = 0;
  world_named_site_count = 0;
  EXPECT_EQ(world_block_site(bx, by, &x, &y), generated);
  // The coordinates are compared only when the block has a generated site; without one there is no
  // position to compare.
  if (generated) { EXPECT_TRUE(x == gx && y == gy); }
}

TEST(WorldSites, RegionSitesOfTwentyFourCellBlocks) {
  int32_t with = 0;
  for (int32_t by = -4; by < 4; by++) {
    for (int32_t bx = -4; bx < 4; bx++) {
      int32_t x, y;
      bool site = world_region_site(bx, by, &x, &y);
      // The other three quarters may lack a site too, so nothing is required of them here.
      if (hash_cell((uint32_t)bx, (uint32_t)by, 499) % 4u == 0) { EXPECT_FALSE(site) << "one block in four has none"; }
      if (!site) continue;
      with++;
      EXPECT_EQ(floor_div(x, 24), bx);
      EXPECT_EQ(floor_div(y, 24), by);
      int32_t ix = x - bx * 24, iy = y - by * 24;
      // Sites keep to cells 4 to 12 of their block, so those of adjoining blocks lie at least 28 -
      // 12 = 16 cells apart. The cell at x + 1 therefore cannot be another block's site.
      EXPECT_TRUE(ix >= 4 && ix <= 12 && iy >= 4 && iy <= 12);
      EXPECT_EQ(wgen_cell_class(x, y), CELL_EMPTY);
      EXPECT_FALSE(wgen_is_water(wgen_cell_terrain(x, y)));
      EXPECT_TRUE(world_is_region_site_cell(x, y));
      EXPECT_FALSE(world_is_region_site_cell(x + 1, y));
      for (int32_t d = -1; d <= 1; d++) EXPECT_TRUE(world_region_site_near(x + d, y - d));
    }
  }
  EXPECT_GT(with, 20);
}

TEST(WorldSites, LevelFromDangerAndSite) {
  int32_t checked = 0;
  for (int32_t y = -120; y < 120 && checked < 20; y++) {
    for (int32_t x = -120; x < 120 && checked < 20; x++) {
      bool site = world_site_exists(x, y);
      // Every site is taken but only some of the other cells, so that the 20 checks are not all
      // spent on the first plain cells of the scan.
      if (!site && (x + y) % 7) continue;
      int32_t want = world_cell_danger(x, y) + (site ? 2 : 0);
      // The 2 levels for a site are added before the cap: danger 5 gives 7, danger 39 gives 41 and
      // is cut to 40.
      EXPECT_EQ(world_site_level(x, y), want < 40 ? want : 40);
      checked++;
    }
  }
  EXPECT_EQ(world_site_level(1000000, 1000000), 40) << "far from home the level stops at 40";
}

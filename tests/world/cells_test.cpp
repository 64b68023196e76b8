// The owned-cell table and the explored map: the 90 percent insert limit, a probe run with no
// free slot, compaction (what it keeps, the radius it settles on, and a rebuild that would lose a
// record leaving the table as it was), chunk words and bits of negative cells, chunks beyond the
// map's range, the explored map emptied for a fresh offline world but never by a query, and the
// reveal around the airship.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "data/rules.h"
#include "net/net.h"
#include "squad/squad.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/server_lists.h"
#include "world/world.h"

namespace {

class WorldCells : public ::testing::Test {
 protected:
  void SetUp() override { reset(); }
  void TearDown() override {
    reset();
    online_mode = 0;
    net_state = NET_OFFLINE;
    account_id = 0;
    ship_cell_x = ship_cell_y = 0;
    data_rules[502] = 0;
  }
  static void reset() {
    std::memset(world_cells, 0, sizeof world_cells);
    world_cell_count = 0;
    world_explore_clear();
  }
};

uint32_t home_slot(int32_t x, int32_t y) { return world_cell_hash(x, y) & (WORLD_CELL_SLOTS - 1); }

// n cells far from the origin whose key starts probing at the given slot.
std::vector<std::pair<int32_t, int32_t>> keys_at_slot(uint32_t slot, int32_t n, int32_t y0) {
  std::vector<std::pair<int32_t, int32_t>> out;
  for (int32_t y = y0; (int32_t)out.size() < n; y++) {
    for (int32_t x = 0; x < 4096 && (int32_t)out.size() < n; x++) {
      if (home_slot(x, y) == slot) out.push_back({x, y});
    }
  }
  return out;
}

}  // namespace

TEST_F(WorldCells, HashIsUnsignedAndFixed) {
  // c = x * 73856093 ^ y * 19349663 in 32 bits, then ((c >> 13) ^ c) mod 65536 with a logical
  // shift: negative cells land in the table like any other.
  struct Case { int32_t x, y; uint32_t want; } cases[] = {{0, 0, 0}, {1, 0, 0xD76Au}, {0, 1, 0x49A5u}, {-1, -1, 0x9ECFu}};
  for (const Case& c : cases) {
    uint32_t v = (uint32_t)c.x * 73856093u ^ (uint32_t)c.y * 19349663u;
    EXPECT_EQ(world_cell_hash(c.x, c.y), ((v >> 13) ^ v) & 0xFFFFu);
    EXPECT_EQ(world_cell_hash(c.x, c.y), c.want) << c.x << "," << c.y;
  }
  EXPECT_LT(world_cell_hash(INT32_MIN, -7), 65536u);
}

TEST_F(WorldCells, TheInsertLimitIsNinetyPercent) {
  // Fill to 14745 records (a key whose run has no free slot within 96 probes is skipped).
  int32_t x = 0, y = 1000;
  while (world_cell_count < WORLD_CELL_INSERT_LIMIT) {
    world_cell_record(x, y, 1);
    if (++x == 200) x = 0, y++;
  }
  ASSERT_EQ(world_cell_count, 14745);
  // The 14746th is still accepted...
  OwnedCell* last = nullptr;
  while (!last) {
    last = world_cell_record(x, y, 1);
    if (++x == 200) x = 0, y++;
  }
  EXPECT_EQ(world_cell_count, 14746);
  // ... the next is not, even for a key whose first slot is free.
  int32_t refused = 0;
  for (int32_t k = 0; k < 2000 && refused < 20; k++) {
    int32_t kx = -5000 - k, ky = 77;
    if (world_cells[home_slot(kx, ky)].in_use) continue;
    EXPECT_EQ(world_cell_record(kx, ky, 1), nullptr);
    refused++;
  }
  EXPECT_EQ(refused, 20);
  EXPECT_EQ(world_cell_count, 14746);
  EXPECT_EQ(world_cell_record(0, 1000, 0)->x, 0) << "records already in the table are still found";
  EXPECT_EQ(world_cell_record(last->x, last->y, 1), last);
}

TEST_F(WorldCells, ARunWithoutAFreeSlotRefusesTheRecord) {
  auto keys = keys_at_slot(4000, 97, 500);
  for (int32_t i = 0; i < 96; i++) ASSERT_NE(world_cell_record(keys[i].first, keys[i].second, 1), nullptr);
  EXPECT_EQ(world_cell_record(keys[96].first, keys[96].second, 1), nullptr);
  EXPECT_EQ(world_cell_record(keys[96].first, keys[96].second, 0), nullptr);
  EXPECT_EQ(world_cell_count, 96);
  EXPECT_NE(world_cell_record(keys[95].first, keys[95].second, 0), nullptr) << "95 probes away, still found";
}

TEST_F(WorldCells, ChunkWordAndBitOfCells) {
  struct Case { int32_t x, y, cx, cy, word, bit; } cases[] = {
      {-1, -1, -1, -1, 7, 31}, {0, 0, 0, 0, 0, 0},      {15, 1, 0, 0, 0, 31},   {-16, -16, -1, -1, 0, 0},
      {16, 2, 1, 0, 1, 0},     {-17, 5, -2, 0, 2, 31},  {3, -14, 0, -1, 1, 3},  {-524288, 524287, -32768, 32767, 7, 16},
  };
  for (const Case& c : cases) {
    world_explore_clear();
    world_explore_mark(c.x, c.y);
    const WorldExploreChunk* r = world_explore_find(c.cx, c.cy, 0);
    ASSERT_NE(r, nullptr) << c.x << "," << c.y;
    for (int32_t w = 0; w < 8; w++) EXPECT_EQ(r->bits[w], w == c.word ? 1u << c.bit : 0u) << c.x << "," << c.y << " word " << w;
    EXPECT_TRUE(world_cell_explored_bit(c.x, c.y));
    EXPECT_FALSE(world_cell_explored_bit(c.x + 1, c.y)) << "only its own bit";
    EXPECT_EQ(world_explore_count, 1);
  }
}

TEST_F(WorldCells, ChunksBeyondTheMapCountThroughTheirRecord) {
  world_explore_mark(524288, 3);   // chunk 32768
  world_explore_mark(-3, -524289); // chunk -32769
  EXPECT_EQ(world_explore_count, 0);
  EXPECT_FALSE(world_cell_explored(524288, 3));
  OwnedCell* c = world_cell_record(524288, 3, 1);
  ASSERT_NE(c, nullptr);
  c->explored = 1;
  EXPECT_TRUE(world_cell_explored(524288, 3));
  EXPECT_EQ(world_explore_find(32768, 0, 1), nullptr);
  EXPECT_NE(world_explore_find(-32768, 32767, 1), nullptr);
}

TEST_F(WorldCells, AFreshOfflineWorldStartsUnexplored) {
  world_explore_mark(5, 5);
  ASSERT_TRUE(world_cell_explored(5, 5));
  world_cell_record(9, 9, 1);  // the first record of an empty table, offline
  EXPECT_FALSE(world_cell_explored(5, 5));
  EXPECT_EQ(world_explore_count, 0);

  reset();
  net_state = NET_ONLINE;  // online the server's map stays
  world_explore_mark(5, 5);
  world_cell_record(9, 9, 1);
  EXPECT_TRUE(world_cell_explored(5, 5));
}

// Asking about a cell never empties the map, whatever the state of the table.
TEST_F(WorldCells, AQueryNeverChangesWhatWasExplored) {
  for (int32_t i = 0; i < 40; i++) world_explore_mark(i * 37, -i * 11);
  ASSERT_EQ(world_cell_count, 0);
  int32_t count = world_explore_count;
  for (int32_t i = 0; i < 40; i++) EXPECT_TRUE(world_cell_explored(i * 37, -i * 11));
  EXPECT_FALSE(world_cell_explored(1, 1));
  EXPECT_EQ(world_explore_count, count);
  EXPECT_EQ(world_cell_count, 0);
}

TEST_F(WorldCells, AnEmptiedMapForgetsItsLastAnswer) {
  world_explore_mark(40, 40);
  ASSERT_NE(world_explore_find(2, 2, 0), nullptr);
  std::memset(world_explore_used, 0, sizeof world_explore_used);  // emptied behind its back
  world_explore_count = 0;
  EXPECT_EQ(world_explore_find(2, 2, 0), nullptr);
  world_explore_mark(40, 40);
  EXPECT_EQ(world_explore_count, 1);
  world_explore_clear();
  EXPECT_EQ(world_explore_find(2, 2, 0), nullptr);
}

TEST_F(WorldCells, CompactionKeepsWhatMattersAndTheNearestRadius) {
  ship_cell_x = 3000, ship_cell_y = -3000;
  net_state = NET_ONLINE;  // keep the explored map while filling
  std::set<std::pair<int32_t, int32_t>> good, near, ring;
  auto add = [](int32_t x, int32_t y) { return world_cell_record(x, y, 1); };
  // Owned, cleared and visited records far away.
  for (int32_t i = 0; i < 300; i++) {
    OwnedCell* c = add(-9000 + i, 9000);
    if (!c) continue;
    if (i % 3 == 0) c->owner = 5;
    if (i % 3 == 1) c->cleared = 1;
    if (i % 3 == 2) c->visited = 1;
    good.insert({c->x, c->y});
  }
  // Within 40 of the airship, and on a ring 49..96 away: the ring alone is over 9830.
  for (int32_t dy = -40; dy <= 40; dy += 4) {
    for (int32_t dx = -40; dx <= 40; dx += 4) {
      OwnedCell* c = add(3000 + dx, -3000 + dy);
      if (c) c->explored = 1, near.insert({c->x, c->y});
    }
  }
  for (int32_t dy = -96; dy <= 96; dy++) {
    for (int32_t dx = -96; dx <= 96 && world_cell_count < 12600; dx++) {
      if (dx > -49 && dx < 49 && dy > -49 && dy < 49) continue;
      OwnedCell* c = add(3000 + dx, -3000 + dy);
      if (!c) continue;
      c->explored = 1;
      world_explore_mark(c->x, c->y);
      ring.insert({c->x, c->y});
    }
  }
  ASSERT_GT(world_cell_count, WORLD_CELL_COMPACT_FROM);
  ASSERT_GE(ring.size() + near.size() + good.size(), (size_t)WORLD_CELL_COMPACT_BELOW);

  world_compact_cells();
  // r = 96 keeps too many; r = 48 keeps the near cells and everything that matters.
  EXPECT_EQ(world_cell_count, (int32_t)(good.size() + near.size()));
  for (const auto& k : good) EXPECT_NE(world_cell_record(k.first, k.second, 0), nullptr);
  for (const auto& k : near) EXPECT_TRUE(world_cell_record(k.first, k.second, 0)->explored);
  int32_t dropped_but_seen = 0;
  for (const auto& k : ring) {
    EXPECT_EQ(world_cell_record(k.first, k.second, 0), nullptr);
    dropped_but_seen += world_cell_explored(k.first, k.second);
  }
  EXPECT_EQ(dropped_but_seen, (int32_t)ring.size()) << "dropped cells stay revealed through the explored map";
  EXPECT_EQ(world_cell_record(-9000, 9000, 0)->owner, 5u) << "all 16 bytes come along";

  // Below the threshold nothing happens.
  int32_t before = world_cell_count;
  world_compact_cells();
  EXPECT_EQ(world_cell_count, before);
}

TEST_F(WorldCells, CompactionKeepsEveryOwnedRecordEvenAboveTheTarget) {
  int32_t owned = 0;
  for (int32_t i = 0; owned < 9900; i++) {
    OwnedCell* c = world_cell_record(i % 500, 20000 + i / 500, 1);
    if (c) c->owner = 1, owned++;
  }
  for (int32_t i = 0; world_cell_count < 12400; i++) world_cell_record(-30000 - i % 500, i / 500, 1);
  world_compact_cells();
  EXPECT_EQ(world_cell_count, 9900);
}

// A rebuild places the kept records afresh; when one of them would land more than 96 slots
// from its first slot, the table stays as it was instead of losing it.
TEST_F(WorldCells, ARebuildThatWouldLoseARecordLeavesTheTable) {
  // 96 owned cells whose run wraps round the end of the table, then one that starts inside the
  // wrapped part: in slot order it is placed before the cells in front of the end and pushes
  // the last of them to 96 probes.
  auto run = keys_at_slot(WORLD_CELL_SLOTS - 11, 96, 100);
  auto inside = keys_at_slot(5, 1, 3000);
  for (const auto& k : run) ASSERT_NE(world_cell_record(k.first, k.second, 1), nullptr);
  OwnedCell* d = world_cell_record(inside[0].first, inside[0].second, 1);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d - world_cells, 85);
  for (int32_t s = 0; s < WORLD_CELL_SLOTS; s++) {
    if (world_cells[s].in_use) world_cells[s].owner = 1;
  }
  for (int32_t i = 0; world_cell_count < 12400; i++) world_cell_record(-30000 - i % 500, 40000 + i / 500, 1);
  std::vector<OwnedCell> before(world_cells, world_cells + WORLD_CELL_SLOTS);
  int32_t count = world_cell_count;

  world_compact_cells();
  EXPECT_EQ(world_cell_count, count);
  EXPECT_EQ(std::memcmp(before.data(), world_cells, sizeof world_cells), 0);
}

TEST_F(WorldCells, RevealAroundTheAirship) {
  ship_cell_x = 5, ship_cell_y = -3;
  data_rules[502] = 3;
  profile_words[PROFILE_LEVEL] = 1;  // the exploration goal
  profile_words[PROFILE_GOAL_PROGRESS] = 0;
  EXPECT_EQ(world_reveal_radius(), 3);
  world_reveal_around();
  // dx^2 + dy^2 <= 10: 7 + 2 x 7 + 2 x 5 + 2 x 3 cells.
  EXPECT_EQ(world_cell_count, 37);
  EXPECT_EQ(profile_words[PROFILE_GOAL_PROGRESS], 20) << "37 new cells, the goal stops at 20";
  EXPECT_TRUE(world_cell_explored(8, -2));
  EXPECT_TRUE(world_cell_record(8, -2, 0)->explored);
  EXPECT_FALSE(world_cell_explored(8, -1));
  profile_words[PROFILE_GOAL_PROGRESS] = 0;
  world_reveal_around();
  EXPECT_EQ(profile_words[PROFILE_GOAL_PROGRESS], 0) << "nothing new";

  data_rules[502] = 1000000;
  EXPECT_EQ(world_reveal_radius(), WORLD_REVEAL_RADIUS_MAX);
  data_rules[502] = -9;
  EXPECT_EQ(world_reveal_radius(), 0);
  profile_words[PROFILE_LEVEL] = 0;
}

TEST_F(WorldCells, OwnIdAndNearestOwnCell) {
  EXPECT_TRUE(world_is_own_id(1));
  EXPECT_FALSE(world_is_own_id(0));
  EXPECT_FALSE(world_is_own_id(77));
  online_mode = 1, account_id = 77;
  EXPECT_TRUE(world_is_own_id(77));
  EXPECT_FALSE(world_is_own_id(1));
  online_mode = 0;

  ship_cell_x = 40, ship_cell_y = 10;
  EXPECT_EQ(world_nearest_own_distance(), 40) << "home";
  world_cell_record(50, 30, 1)->owner = 1;
  world_cell_record(36, 13, 1)->owner = 9;  // somebody else's
  EXPECT_EQ(world_nearest_own_distance(), 20);
  world_marker_entries[0] = ServerMarkerEntry{45, 12, 0, 1};
  world_marker_entry_count = 1;
  EXPECT_EQ(world_nearest_own_distance(), 5);
  world_marker_entry_count = 0;
  EXPECT_EQ(world_cell_owner(50, 30), 1u);
  EXPECT_EQ(world_cell_owner(51, 30), 0u);
  EXPECT_FALSE(world_cell_cleared(50, 30));
}

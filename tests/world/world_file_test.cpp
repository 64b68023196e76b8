// The offline world file as an offline world save writes it, read back by a reader of its own:
// the world block, the 16384 owned-cell slots (each record within 96 probes of the slot its key
// hashes to, in unsigned arithmetic, with no free slot before it), the "FGK1" block and its
// chunk records; and the table rebuilt from the file answers every cell as the game did.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>

#include "app/app_main.h"
#include "app/save_files.h"
#include "net/net.h"
#include "platform/plat.h"
#include "squad/save_blocks.h"
#include "support/temp_dir.h"
#include "world/cells.h"
#include "world/world.h"

namespace {

uint32_t u32(const std::string& s, size_t at) {
  return (uint32_t)(uint8_t)s[at] | (uint32_t)(uint8_t)s[at + 1] << 8 | (uint32_t)(uint8_t)s[at + 2] << 16 |
         (uint32_t)(uint8_t)s[at + 3] << 24;
}
int16_t i16(const std::string& s, size_t at) { return (int16_t)((uint8_t)s[at] | (uint8_t)s[at + 1] << 8); }

// The reader's own slot hash.
uint32_t slot_of(int32_t x, int32_t y) {
  uint32_t c = (uint32_t)x * 73856093u ^ (uint32_t)y * 19349663u;
  return (((c >> 13) ^ c) & 0xFFFFu) % 16384u;
}

using Flags = std::tuple<uint32_t, int, int, int>;  // owner, explored, cleared, visited

}  // namespace

TEST(WorldFile, OfflineSaveHasTheLayoutAndReadsBack) {
  TempDir dir;
  plat_test_set_exe_path(dir.file("dunvarrowick").c_str());
  online_mode = 0;
  net_state = NET_OFFLINE;
  wmode = 1;
  std::memset(world_cells, 0, sizeof world_cells);
  world_cell_count = 0;
  world_explore_clear();

  std::map<std::pair<int32_t, int32_t>, Flags> want_cells;
  std::set<std::pair<int32_t, int32_t>> want_seen;
  struct Cell { int32_t x, y; uint32_t owner; int explored, cleared, visited; } cells[] = {
      {0, 0, 1, 1, 0, 1},          {-1, -1, 0, 1, 0, 0},      {-70000, 12, 1, 0, 1, 1},
      {INT32_MAX, INT32_MIN, 2, 0, 0, 1}, {524288, -524289, 0, 1, 0, 0}, {33, -17, 7, 1, 1, 0},
  };
  for (const Cell& c : cells) {
    OwnedCell* r = world_cell_record(c.x, c.y, 1);
    ASSERT_NE(r, nullptr);
    r->owner = c.owner, r->explored = (uint8_t)c.explored, r->cleared = (uint8_t)c.cleared, r->visited = (uint8_t)c.visited;
    want_cells[{c.x, c.y}] = Flags{c.owner, c.explored, c.cleared, c.visited};
  }
  // Many more, to fill runs of neighbouring slots.
  for (int32_t i = 0; i < 3000; i++) {
    int32_t x = (i * 7919) % 4001 - 2000, y = -(i * 104729) % 3001;
    OwnedCell* r = world_cell_record(x, y, 1);
    if (!r) continue;
    r->explored = 1;
    want_cells[{x, y}] = Flags{r->owner, r->explored, r->cleared, r->visited};
  }
  int32_t marks[][2] = {{-1, -1}, {0, 0}, {15, 15}, {16, -16}, {-524288, 524287}, {1000, -1000}, {-33, 47}};
  for (auto& m : marks) {
    world_explore_mark(m[0], m[1]);
    want_seen.insert({m[0], m[1]});
  }
  world_explore_mark(524288, 0);  // beyond the map: not stored

  save_world();
  std::string f = read_whole_file(dir.file("dunvarrowick.wld"));

  // World block, cell table, "FGK1", count, records.
  ASSERT_GE(f.size(), 263800u);
  EXPECT_EQ(u32(f, 0), 0x57330670u);
  EXPECT_EQ(f.substr(0, 1648), std::string((const char*)world_block, 1648));
  EXPECT_EQ(f.substr(263792, 4), "FGK1");
  uint32_t chunks = u32(f, 263796);
  ASSERT_EQ(f.size(), 263800u + 36u * chunks);

  std::map<std::pair<int32_t, int32_t>, Flags> got_cells;
  for (uint32_t s = 0; s < 16384; s++) {
    size_t at = 1648 + 16 * (size_t)s;
    if (!f[at + 14]) {
      EXPECT_EQ(f.substr(at, 16), std::string(16, '\0')) << "an unused slot is all zero: " << s;
      continue;
    }
    int32_t x = (int32_t)u32(f, at), y = (int32_t)u32(f, at + 4);
    uint32_t home = slot_of(x, y), probe = (s - home) % 16384u;
    EXPECT_LT(probe, 96u) << x << "," << y;
    for (uint32_t k = 0; k < probe; k++) EXPECT_TRUE(f[1648 + 16 * (size_t)((home + k) % 16384u) + 14]) << "a gap before " << s;
    got_cells[{x, y}] = Flags{u32(f, at + 8), (uint8_t)f[at + 12], (uint8_t)f[at + 13], (uint8_t)f[at + 15]};
  }
  EXPECT_EQ(got_cells, want_cells);
  EXPECT_EQ((int32_t)got_cells.size(), world_cell_count);

  std::set<std::pair<int32_t, int32_t>> got_seen;
  for (uint32_t i = 0; i < chunks; i++) {
    size_t at = 263800 + 36 * (size_t)i;
    int32_t cx = i16(f, at), cy = i16(f, at + 2);
    for (int32_t w = 0; w < 8; w++) {
      uint32_t bits = u32(f, at + 4 + 4 * w);
      for (int32_t b = 0; b < 32; b++) {
        if (bits >> b & 1) got_seen.insert({cx * 16 + b % 16, cy * 16 + 2 * w + b / 16});
      }
    }
  }
  EXPECT_EQ(got_seen, want_seen);

  // The table rebuilt from the file answers as before.
  std::memset(world_cells, 0, sizeof world_cells);
  for (uint32_t s = 0; s < 16384; s++) {
    size_t at = 1648 + 16 * (size_t)s;
    OwnedCell& c = world_cells[s];
    c.x = (int32_t)u32(f, at), c.y = (int32_t)u32(f, at + 4), c.owner = u32(f, at + 8);
    c.explored = (uint8_t)f[at + 12], c.cleared = (uint8_t)f[at + 13], c.in_use = (uint8_t)f[at + 14],
    c.visited = (uint8_t)f[at + 15];
  }
  for (const auto& k : want_cells) {
    const OwnedCell* r = world_cell_record(k.first.first, k.first.second, 0);
    ASSERT_NE(r, nullptr) << k.first.first << "," << k.first.second;
    EXPECT_EQ(Flags(r->owner, r->explored, r->cleared, r->visited), k.second);
  }

  std::memset(world_cells, 0, sizeof world_cells);
  world_cell_count = 0;
  world_explore_clear();
  wmode = 0;
  plat_test_set_exe_path(nullptr);
}

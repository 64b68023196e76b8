// The battle-map texture by its rules: hard grounds and the middle of soft areas keep their
// cell, soft grounds blend across borders by rank (a lone grass cell in sand keeps a rounded
// patch, a lone sand or water cell in grass gives way), the water weight, ford against deep
// water; and the cell map's height and kind codes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/game_state.h"
#include "battle/grid.h"
#include "render/frame.h"

namespace {

struct Map {
  uint8_t zone[BATTLE_CELLS];
  std::vector<uint8_t> tex = std::vector<uint8_t>(GFX_BATTLE_MAP_BYTES);
  explicit Map(int32_t fill) {
    for (uint8_t& z : zone) z = (uint8_t)fill;
  }
  void set(int32_t x, int32_t y, int32_t kind) { zone[y * 26 + x] = (uint8_t)kind; }
  void build() { gfx_battlemap_texture(zone, tex.data()); }
  // Texel (tx, ty) of cell (x, y): its ground kind and its water weight.
  int32_t kind(int32_t x, int32_t y, int32_t tx, int32_t ty) const { return at(x, y, tx, ty)[0] / 8; }
  int32_t alpha(int32_t x, int32_t y, int32_t tx, int32_t ty) const { return at(x, y, tx, ty)[1]; }
  const uint8_t* at(int32_t x, int32_t y, int32_t tx, int32_t ty) const {
    return &tex[((size_t)(y * 16 + ty) * GFX_BATTLE_MAP_SIZE + (size_t)(x * 16 + tx)) * 2];
  }
  // Every texel of the cell has this kind and alpha.
  bool whole(int32_t x, int32_t y, int32_t k, int32_t a) const {
    for (int32_t ty = 0; ty < 16; ty++)
      for (int32_t tx = 0; tx < 16; tx++)
        if (kind(x, y, tx, ty) != k || alpha(x, y, tx, ty) != a) return false;
    return true;
  }
};

}  // namespace

TEST(BattleMapTexture, SoftKindsAndRanks) {
  struct Case {
    int32_t kind, soft, rank;
  } cases[] = {{0, 0, 0},  {1, 1, 0},  {2, 1, 1},  {3, 0, 0},  {6, 0, 0},  {11, 1, 3}, {14, 1, 0},
               {15, 1, 0}, {16, 1, 2}, {19, 1, 4}, {20, 0, 0}, {29, 0, 0}, {255, 0, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(gfx_zone_is_soft(c.kind), c.soft) << c.kind;
    EXPECT_EQ(gfx_zone_blend_rank(c.kind), c.rank) << c.kind;
  }
}

TEST(BattleMapTexture, WholeCellsWhereNothingBlends) {
  struct Case {
    int32_t fill, kind, alpha;
  } cases[] = {
      {6, 6, 0},      // concrete: a hard kind
      {29, 29, 0},    // ploughed soil: luminance 232
      {1, 1, 0},      // grass everywhere: every cell is interior
      {11, 11, 255},  // deep water: full water weight
      {19, 19, 255},  // ford
  };
  for (const Case& c : cases) {
    Map m(c.fill);
    m.build();
    for (int32_t cell : {0, 13 * 26 + 7, 675}) EXPECT_TRUE(m.whole(cell % 26, cell / 26, c.kind, c.alpha)) << c.fill;
    EXPECT_EQ(m.at(25, 25, 15, 15)[0], c.kind * 8) << c.fill;
  }
  // Hard ground next to grass neither blends nor makes the grass blend.
  Map m(1);
  for (int32_t y = 0; y < 26; y++)
    for (int32_t x = 13; x < 26; x++) m.set(x, y, 6);
  m.build();
  EXPECT_TRUE(m.whole(12, 10, 1, 0));
  EXPECT_TRUE(m.whole(13, 10, 6, 0));
}

TEST(BattleMapTexture, SoftBordersByRank) {
  // A straight border between grass (rank 0) and sand (rank 2) stays on the cell line: each
  // side's texels are closer to their own side.
  {
    Map m(1);
    for (int32_t y = 0; y < 26; y++)
      for (int32_t x = 13; x < 26; x++) m.set(x, y, 16);
    m.build();
    for (int32_t ty : {0, 7, 15}) {
      EXPECT_EQ(m.kind(12, 10, 15, ty), 1) << ty;
      EXPECT_EQ(m.kind(13, 10, 0, ty), 16) << ty;
    }
    EXPECT_TRUE(m.whole(9, 10, 1, 0));    // no sand within two cells: interior
    EXPECT_TRUE(m.whole(16, 10, 16, 0));
  }
  // A lone grass cell in sand keeps a rounded patch in its middle; its corners turn to sand.
  {
    Map m(16);
    m.set(10, 10, 1);
    m.build();
    EXPECT_EQ(m.kind(10, 10, 7, 7), 1);
    EXPECT_EQ(m.kind(10, 10, 8, 8), 1);
    EXPECT_EQ(m.kind(10, 10, 0, 0), 16);
    EXPECT_EQ(m.kind(10, 10, 15, 15), 16);
    EXPECT_EQ(m.kind(9, 10, 15, 7), 16);  // the sand around stays sand
  }
  // A lone sand cell in grass gives way entirely: the higher rank needs the majority.
  {
    Map m(1);
    m.set(10, 10, 16);
    m.build();
    EXPECT_TRUE(m.whole(10, 10, 1, 0));
  }
  // Of two low grounds around a cell of higher rank, the nearer one wins each texel: grass
  // above, meadow below a sand cell that loses to both.
  {
    Map m(16);
    for (int32_t x = 0; x < 26; x++) {
      for (int32_t y = 0; y < 10; y++) m.set(x, y, 1);
      for (int32_t y = 11; y < 26; y++) m.set(x, y, 14);
    }
    m.build();
    EXPECT_EQ(m.kind(10, 10, 7, 2), 1);
    EXPECT_EQ(m.kind(10, 10, 7, 13), 14);
  }
}

TEST(BattleMapTexture, WaterWeight) {
  // A lone deep-water cell in grass: its texels become grass carrying part of the water
  // weight, about a third in the middle (84), less toward its corner and on the grass beside.
  Map m(1);
  m.set(10, 10, 11);
  m.build();
  EXPECT_EQ(m.kind(10, 10, 7, 7), 1);
  EXPECT_NEAR(m.alpha(10, 10, 7, 7), 84, 1);
  EXPECT_LT(m.alpha(10, 10, 0, 0), m.alpha(10, 10, 7, 7));
  EXPECT_NEAR(m.alpha(9, 10, 15, 7), 54, 1);  // the grass texel at the water cell's edge
  EXPECT_EQ(m.alpha(7, 10, 0, 7), 0);          // beyond the reach of 2.3 cells
  // Ford (rank 4) against deep water (rank 3): both are full water; the border stays put.
  Map f(11);
  for (int32_t y = 0; y < 26; y++)
    for (int32_t x = 13; x < 26; x++) f.set(x, y, 19);
  f.build();
  EXPECT_EQ(f.kind(12, 5, 15, 3), 11);
  EXPECT_EQ(f.kind(13, 5, 0, 3), 19);
  EXPECT_EQ(f.alpha(12, 5, 15, 3), 255);
  EXPECT_EQ(f.alpha(13, 5, 0, 3), 255);
  // A lone ford cell in deep water becomes deep water.
  Map g(11);
  g.set(4, 4, 19);
  g.build();
  EXPECT_TRUE(g.whole(4, 4, 11, 255));
}

TEST(BattleMapTexture, TheEdgeOfTheMapReachesOn) {
  // Clamped at the edge, a border meeting the map edge stays straight up to it.
  Map m(1);
  for (int32_t y = 0; y < 26; y++)
    for (int32_t x = 13; x < 26; x++) m.set(x, y, 16);
  m.build();
  EXPECT_EQ(m.kind(12, 0, 15, 0), 1);
  EXPECT_EQ(m.kind(13, 0, 0, 0), 16);
  EXPECT_EQ(m.kind(12, 25, 15, 15), 1);
  EXPECT_EQ(m.kind(13, 25, 0, 15), 16);
}

// Mixed maps drawn from a fixed sequence: every kind, only soft kinds, and three soft kinds.
static void random_zone(uint8_t zone[BATTLE_CELLS], int32_t variant, uint32_t* seed) {
  static const uint8_t kinds[] = {1, 2, 11, 14, 15, 16, 19, 3, 5, 0};
  uint32_t& r = *seed;
  int32_t spread = variant == 0 ? 10 : variant == 1 ? 7 : 3;
  for (int32_t c = 0; c < BATTLE_CELLS; c++) {
    r = r * 1664525u + 1013904223u;
    zone[c] = kinds[(r >> 24) % (uint32_t)spread];
  }
}

static uint64_t texture_hash(const std::vector<uint8_t>& t) {
  uint64_t h = 1469598103934665603ull;
  for (uint8_t b : t) h = (h ^ b) * 1099511628211ull;
  return h;
}

TEST(BattleMapTexture, TheWholeTextureKeepsItsBits) {
  // Taken from the texture as first drawn: a faster drawing must give the very same texels.
  const uint64_t want[3] = {0x46e3308e3fb93839ull, 0xc3b5dc3934fa2fe8ull, 0x22526a3cf28430ceull};
  Map m(0);
  uint32_t seed = 12345;
  for (int32_t v = 0; v < 3; v++) {
    random_zone(m.zone, v, &seed);
    m.build();
    EXPECT_EQ(texture_hash(m.tex), want[v]) << "map " << v;
  }
}

TEST(BattleMapTexture, RedrawingTheChangedAreaGivesTheWholeRebuild) {
  struct Change {
    int32_t x, y, kind;
    int32_t area[4];  // the cells expected to redraw
  };
  const Change changes[] = {
      {13, 13, 19, {11, 11, 15, 15}},  // a lone change in the middle: two cells around it
      {0, 0, 11, {0, 0, 2, 2}},        // a corner: the area stops at the map edge
      {25, 7, 3, {23, 5, 25, 9}},      // the right edge, to a hard kind
      {4, 20, 1, {2, 18, 6, 22}},
  };
  Map m(0);
  uint32_t seed = 777;
  random_zone(m.zone, 1, &seed);
  m.build();
  for (const Change& c : changes) {
    uint8_t before[BATTLE_CELLS];
    std::memcpy(before, m.zone, sizeof before);
    m.set(c.x, c.y, c.kind);
    int32_t area[4];
    ASSERT_EQ(gfx_battlemap_changed_area(before, m.zone, area), 1);
    EXPECT_EQ(std::vector<int32_t>(area, area + 4), std::vector<int32_t>(c.area, c.area + 4));
    std::vector<uint8_t> part = m.tex;
    gfx_battlemap_texture_area(m.zone, part.data(), area[0], area[1], area[2], area[3]);
    m.build();
    EXPECT_TRUE(part == m.tex) << "change at " << c.x << ", " << c.y;
  }
  // Two changes far apart redraw the box around both; no change, nothing.
  uint8_t before[BATTLE_CELLS];
  std::memcpy(before, m.zone, sizeof before);
  EXPECT_EQ(gfx_battlemap_changed_area(before, m.zone, nullptr), 0);
  m.set(3, 4, 16);
  m.set(20, 10, 16);
  int32_t area[4];
  ASSERT_EQ(gfx_battlemap_changed_area(before, m.zone, area), 1);
  EXPECT_EQ(std::vector<int32_t>(area, area + 4), (std::vector<int32_t>{1, 2, 22, 12}));
}

TEST(CellMap, HeightAndKindCodes) {
  for (int32_t c = 0; c < BATTLE_CELLS; c++) {
    battle_grid.kind[c] = 0;
    battle_grid.object[c] = 0;
    battle_grid.level[c] = 0;
  }
  battle_grid.kind[1] = 1;
  battle_grid.kind[2] = 2;
  battle_grid.kind[3] = 1;
  battle_grid.object[3] = BMAP_OBJ_DEEP_WATER;  // deep water is open ground for the shadows
  battle_grid.level[4] = 3;                      // a raised platform counts as a wall
  uint8_t out[BATTLE_CELLS];
  struct Case {
    uint32_t state;
    int32_t relief;
    float kb, kh;
    uint8_t want[5];
  } cases[] = {
      {PLAY, 0, 0.0f, 2.18f, {0, 120, 240, 0, 240}},
      {MENU, 0, 0.0f, 2.18f, {0, 0, 0, 0, 0}},
      // With relief: (ground height + code x 0.00854902 + kb) x 255 / kh, here on flat ground.
      {PLAY, 1, 1.0f, 6.0f, {42, 86, 129, 42, 129}},
      {PLAY, 1, 0.0f, 0.5f, {0, 255, 255, 0, 255}},
  };
  for (const Case& c : cases) {
    game_state = c.state;
    bmap_relief_on = c.relief;
    gfx_cell_map_values(out, c.kb, c.kh);
    for (int32_t i = 0; i < 5; i++) EXPECT_EQ(out[i], c.want[i]) << c.state << " " << c.relief << " cell " << i;
  }
  bmap_relief_on = 0;
}

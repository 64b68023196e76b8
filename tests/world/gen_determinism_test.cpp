// The same seed gives the same world on every client: a 48 x 48 window of cells around several
// places (the origin, far below zero, and across both ends of the coordinate range) is hashed
// layer by layer, and the hashes are the ones recorded here. gcc and clang builds, optimised and
// not, all give these numbers; a change to any of them is a change of the world.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/rng.h"
#include "world/gen.h"
#include "world/world.h"

namespace {

enum {
  LAYER_HEIGHT,
  LAYER_MOISTURE,
  LAYER_COARSE,
  LAYER_RIVER,
  LAYER_TILE,
  LAYER_TERRAIN,
  LAYER_DETAIL,
  LAYER_FLAGS,
  LAYER_SETTLEMENT,
  LAYER_CLASS,
  LAYER_ROAD,
  LAYER_VISUAL,
  LAYERS
};
const char* const k_layer_names[LAYERS] = {"height",  "moisture", "coarse", "river", "tile",  "terrain",
                                           "detail",  "flags",    "settlement", "class", "road", "visual"};

struct Fnv {
  uint32_t h = 2166136261u;
  void add(int32_t v) {
    for (int32_t k = 0; k < 4; k++) {
      h ^= ((uint32_t)v >> (8 * k)) & 255u;
      h *= 16777619u;
    }
  }
};

int32_t wrap(int32_t a, int32_t b) { return (int32_t)((uint32_t)a + (uint32_t)b); }

void hash_window(int32_t ox, int32_t oy, uint32_t out[LAYERS]) {
  Fnv f[LAYERS];
  for (int32_t j = -24; j < 24; j++) {
    for (int32_t i = -24; i < 24; i++) {
      int32_t x = wrap(ox, i), y = wrap(oy, j);
      int32_t h = wgen_height(x, y);
      f[LAYER_HEIGHT].add(h);
      f[LAYER_MOISTURE].add(wgen_moisture(x, y, h - WGEN_SEA_LEVEL));
      f[LAYER_RIVER].add(wgen_river_at(x, y));
      f[LAYER_TILE].add(wgen_tile_kind(x, y));
      f[LAYER_TERRAIN].add(wgen_cell_terrain(x, y));
      f[LAYER_DETAIL].add(wgen_cell_detail(x, y));
      f[LAYER_FLAGS].add(wgen_cell_flags(x, y));
      f[LAYER_CLASS].add(wgen_cell_class(x, y));
      f[LAYER_ROAD].add(wgen_road_value(x, y));
      f[LAYER_VISUAL].add(world_cell_visual_type(x, y));
    }
  }
  // The coarse cells and settlement blocks under the window.
  for (int32_t j = -3; j < 3; j++) {
    for (int32_t i = -3; i < 3; i++) {
      int32_t cx = wrap(ox >> 3, i), cy = wrap(oy >> 3, j);
      CoarseCell c = wgen_coarse_cell(cx, cy);
      for (int32_t v : {c.px, c.py, c.height16, (int32_t)c.water, wgen_flow_dir(cx, cy), wgen_lake_level(cx, cy),
                        wgen_rainfall(cx, cy), wgen_river_source(cx, cy), wgen_reaches_water(cx, cy)}) {
        f[LAYER_COARSE].add(v);
      }
    }
  }
  auto block = [](int32_t v) { return (int32_t)(v >= 0 ? v / 20 : -((-(int64_t)v + 19) / 20)); };
  for (int32_t j = -2; j <= 2; j++) {
    for (int32_t i = -2; i <= 2; i++) {
      Settlement s = wgen_settlement(wrap(block(ox), i), wrap(block(oy), j));
      for (int32_t v : {s.x, s.y, (int32_t)s.level, (int32_t)s.size}) f[LAYER_SETTLEMENT].add(v);
    }
  }
  for (int32_t k = 0; k < LAYERS; k++) out[k] = f[k].h;
}

struct Place {
  const char* name;
  uint32_t seed;
  int32_t x, y;
  uint32_t want[LAYERS];
};

// clang-format off
const Place k_places[] = {
    {"origin", 1, 0, 0,
     {0x98392927u, 0xFF15EAB6u, 0x1D1DA12Au, 0x130E5BA7u, 0x3A2A1385u, 0xE2D4386Cu,
      0xDAD9B3C4u, 0x5FCE7562u, 0xFDEDA4F0u, 0x0BBBB5C6u, 0x6FDCBAD4u, 0x16AFC723u}},
    {"below zero", 1, -69400, -33333,
     {0x335840B7u, 0x285FD129u, 0xE41B32DEu, 0x1E007226u, 0x7EA0F3C6u, 0xD5C3C976u,
      0x6FEE52B5u, 0xA724B93Du, 0x09E5EE5Du, 0x5BEC9335u, 0xC7EDCDE4u, 0x89A68194u}},
    {"far below zero", 1, -1999998800, -1999999000,
     {0x97D2D3ACu, 0xC9DF9290u, 0x195FB493u, 0x9E137BD8u, 0x2C567AA7u, 0xD779DB77u,
      0x1F567E15u, 0xA2045515u, 0xBFC16576u, 0x64930B55u, 0x00D61444u, 0x89EFBB34u}},
    {"across 2^31", 1, INT32_MAX - 10, INT32_MAX - 30,
     {0x6B79CE76u, 0x27C0503Eu, 0x94F13EC3u, 0xA0EFAF46u, 0xB4C309CAu, 0xBA1912D6u,
      0x4BA3C787u, 0xC7CA24E7u, 0xD03CC71Du, 0x690826C5u, 0xC3221474u, 0x9649C2B5u}},
    {"across -2^31", 1, INT32_MIN + 5, 124056,
     {0x2DEF70F3u, 0x7FEE0DCFu, 0xD469C7A2u, 0x4CE4F977u, 0x80D92E79u, 0x11BD540Au,
      0x9B089286u, 0x2C1EC9F7u, 0x835FF391u, 0xA437D1D7u, 0x788E3507u, 0xE4C9278Fu}},
    {"another seed", 0x5EED1234u, 4621, -8765,
     {0x3E6EF398u, 0x7AE695C3u, 0x48FF9CB3u, 0xF53441E7u, 0xB94A123Au, 0x924D9F6Du,
      0x56E3F294u, 0x61B11EB4u, 0x81FA281Bu, 0xFF5DC885u, 0xD81F8FD4u, 0x71D20633u}},
};
// clang-format on

}  // namespace

TEST(WorldDeterminism, LayerHashesAsRecorded) {
  for (const Place& p : k_places) {
    world_seed = p.seed;
    uint32_t got[LAYERS];
    hash_window(p.x, p.y, got);
    bool same = true;
    for (int32_t k = 0; k < LAYERS; k++) {
      EXPECT_EQ(got[k], p.want[k]) << p.name << ": " << k_layer_names[k];
      same = same && got[k] == p.want[k];
    }
    if (!same) {  // the line as it would be recorded
      std::printf("    {\"%s\", 0x%Xu, %d, %d, {", p.name, p.seed, p.x, p.y);
      for (int32_t k = 0; k < LAYERS; k++) std::printf("0x%08Xu%s", got[k], k + 1 < LAYERS ? ", " : "}},\n");
    }
  }
  world_seed = 1;
}

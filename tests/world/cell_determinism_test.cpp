// The same seed gives the same cells on every client: a 32 x 32 window around several places
// (the origin, below zero, and across both ends of the coordinate range) is hashed layer by
// layer for the cell model and the sites, and the hashes are the ones recorded here. gcc and
// clang builds, optimised and not, all give these numbers; a change to any of them is a change
// of the world.
#include <gtest/gtest.h>

#include <cstdio>

#include "core/rng.h"
#include "data/rules.h"
#include "world/cell_model.h"
#include "world/world.h"

namespace {

enum { LAYER_CLASS, LAYER_KIND, LAYER_DANGER, LAYER_SITES, LAYER_BLOCKS, LAYER_PICKUPS, LAYERS };
const char* const k_layer_names[LAYERS] = {"class", "kind", "danger", "sites", "blocks", "pickups"};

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
  for (int32_t j = -16; j < 16; j++) {
    for (int32_t i = -16; i < 16; i++) {
      int32_t x = wrap(ox, i), y = wrap(oy, j);
      int32_t cls = world_cell_class(x, y);
      f[LAYER_CLASS].add(cls);
      f[LAYER_KIND].add(cls == CELL_BUILDING ? world_building_kind(x, y) : -1);
      f[LAYER_KIND].add(wgen_building_kind_base(x, y));
      f[LAYER_KIND].add(world_is_special_tile(x, y));
      f[LAYER_DANGER].add(world_cell_danger(x, y));
      f[LAYER_SITES].add((int32_t)world_site_value(x, y));
      f[LAYER_SITES].add(world_site_exists(x, y));
      f[LAYER_SITES].add(world_fallback_site(x, y));
      f[LAYER_SITES].add(world_site_level(x, y));
      f[LAYER_BLOCKS].add(world_region_site_near(x, y));
      f[LAYER_BLOCKS].add(world_is_region_site_cell(x, y));
      f[LAYER_BLOCKS].add(world_near_block_site(x, y));
      f[LAYER_BLOCKS].add(world_is_block_site_cell(x, y));
      f[LAYER_PICKUPS].add(world_cell_scatter_kind(x, y));
      f[LAYER_PICKUPS].add(world_supply_pickup_at(x, y));
      f[LAYER_PICKUPS].add(world_fuel_pickup_at(x, y));
      f[LAYER_PICKUPS].add(world_cell_resource_amount(x, y));
      f[LAYER_PICKUPS].add(world_cell_gear_need(x, y));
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
    {"origin", 1, 0, 0, {0x7E47D614u, 0xAC325098u, 0xDE47B651u, 0x6C0732C1u, 0x1CD56DD5u, 0x268D86D7u}},
    {"below zero", 1, -69400, -33333, {0x0011C214u, 0x3FFCF0E1u, 0xE004F7BDu, 0xE503D4B5u, 0xBD3B8754u, 0xB06A0F8Eu}},
    {"a city", 1, -315, -390, {0xE89954B7u, 0x483166CBu, 0x1E03062Eu, 0x4F4E2232u, 0xAC1BAA15u, 0x860EB610u}},
    {"far below zero", 1, -1999998800, -1999999000, {0x3B753455u, 0xF34794A4u, 0xF7A26482u, 0x165C5453u, 0xC5EA8EC5u, 0x57A09626u}},
    {"across 2^31", 1, INT32_MAX - 10, INT32_MAX - 30, {0x84344B07u, 0x57287A43u, 0x5AE20A39u, 0x783D9DC5u, 0x57C6D4D5u, 0x31DD1367u}},
    {"across -2^31", 1, INT32_MIN + 5, 124056, {0xD3E95F84u, 0x89AA6B13u, 0x696E9C23u, 0x783D9DC5u, 0x3206B935u, 0x964EB2A9u}},
    {"another seed", 0x5EED1234u, 4621, -8765, {0x62186926u, 0xD3F60C5Au, 0x7C851E2Bu, 0x783D9DC5u, 0x87C36DE5u, 0x90BAE454u}},
};
// clang-format on

}  // namespace

TEST(WorldCellDeterminism, LayerHashesAsRecorded) {
  // The rules values the cell model reads, as the offline game ships them.
  const int32_t rules[][2] = {{181, 100}, {214, 2}, {215, 6}, {2472, 16}, {2473, 3}, {2475, 2}};
  for (const auto& r : rules) data_rules[r[0]] = r[1];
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
  for (const auto& r : rules) data_rules[r[0]] = 0;
}

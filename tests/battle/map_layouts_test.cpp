// The layouts: each map kind uses only its own grounds and object codes, and the fixed site
// interiors drawn mirrored are the mirror image of the unmirrored ones.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "mapgen_support.h"

namespace {

// One row of the table below, looked up by map kind. Both sets are upper bounds: whatever a layout
// puts down must be listed, but a listed code need not turn up on each map.
struct LayoutCodes {
  std::set<int> grounds;
  // A code left on a cell whose kind is 0 is not checked, so it needs no entry here.
  std::set<int> objects;  // codes of blocked cells
};

// What each layout may put down: its grounds and the codes of its blocked cells (building walls
// are the wall code and the wall code + 24, water ')' 41 and reeds '*' 42, pairs 25/26 + 27).
const LayoutCodes kLayoutCodes[MAPGEN_KIND_COUNT] = {
    {{0}, {0, 1, 2, 3, 4}},
    {{1, 2, 4, 5, 11, 14, 16, 19}, {10, 12, 36, 15, 20, 21, 22, 29, 25, 26, 27, 35, 41, 42, 48, 52}},
    {{1, 2, 5}, {10, 12, 36, 15, 20, 21, 22, 23, 24, 28, 29, 30}},
    {{3, 4, 5, 6}, {2, 3, 9, 11, 35, 25, 26, 27, 28, 29, 30, 34}},
    {{6, 10}, {0, 1, 3, 4, 13, 37, 14, 28, 29}},
    {{6}, {2, 13, 37, 21, 28, 30, 34}},
    {{7, 8}, {1, 3, 4, 17, 31, 32}},
    {{9}, {2, 18, 33}},
    {{6, 12}, {11, 35, 29, 34, 43, 46, 54, 59}},
    {{4, 6, 13, 20}, {13, 37, 25, 27, 29, 44, 45, 46, 47, 54, 60}},
    {{2, 6, 11, 14, 16, 19}, {10, 21, 34, 41, 42, 46, 55, 57}},
    {{3, 4, 6}, {10, 13, 37, 21, 25, 26, 27, 28, 29, 30, 34, 46, 55, 61}},
    {{1, 2, 5}, {10, 12, 36, 20, 21, 22, 23, 24, 28, 30, 46, 49}},
    {{2, 5, 14}, {10, 12, 36, 13, 37, 21, 23, 26, 27, 30, 51}},
    {{4, 7, 15}, {3, 9, 11, 35, 22, 29, 32, 52, 53, 59}},
    {{1, 5, 11, 16, 19}, {10, 12, 36, 20, 21, 22, 24, 41, 42, 50}},
    {{1, 5, 11, 16, 19}, {10, 12, 36, 20, 21, 22, 29, 41, 42, 46, 50}},
    {{1, 5, 14}, {10, 12, 36, 15, 20, 21, 22, 24}},
    {{5, 11, 15, 19}, {10, 21, 41, 42, 48, 58}},
    {{1, 4, 17}, {10, 20, 21, 22, 25, 26, 27, 47, 56}},
    {{1, 11, 16, 18, 19}, {10, 20, 21, 22, 26, 27, 29, 41, 42, 47, 50, 56}},
};

// The tests call the layout functions directly, so they clear the grid themselves before each run.
// Resetting the two counts is enough for lamps and buildings, as entries past the count are not
// read.
void blank_map() {
  std::memset(&battle_grid, 0, sizeof battle_grid);
  bmap_light_count = 0;
  bmap_building_count = 0;
}

// Codes of the objects that span cells: the pairs and the five letter props.
int multi_class(int code) {
  // Anchor and partner codes share a class, because a mirrored block still has its anchor on the
  // left. A 'B' at x 3 with its 'C' at x 4 becomes 'B' at 21 and 'C' at 22, so cell 3 faces a 'C':
  // the codes differ, the class 2 matches.
  if (code >= 25 && code <= 27) return 1;
  switch (code) {
    case 'B': case 'C': return 2;
    case 'D': case 'E': return 3;
    case 'H': case 'I': return 4;
    case 'V': case 'W': return 5;
    case 'X': case 'Y': return 6;
    default: return 0;
  }
}

}  // namespace

TEST(MapLayouts, EachKindUsesItsOwnGroundsAndObjects) {
  ASSERT_TRUE(mapgen_load_content_rules());
  for (int kind = 0; kind < MAPGEN_KIND_COUNT; kind++) {
    std::set<int> grounds_seen;
    for (uint32_t n = 0; n < 30; n++) {
      blank_map();
      battle_bio = kind;
      // The factor 31 exceeds the highest kind, so no two runs hash the same number; the set low
      // bit keeps the state from being 0.
      rng_state = hash_u32(n * 31u + (uint32_t)kind) | 1u;
      mapgen_layout(kind);
      for (int i = 0; i < BATTLE_CELLS; i++) {
        int z = battle_grid.zone[i];
        grounds_seen.insert(z);
        EXPECT_TRUE(kLayoutCodes[kind].grounds.count(z)) << "kind " << kind << " ground " << z;
        if (battle_grid.kind[i] != 0) {
          int c = battle_grid.object[i];
          EXPECT_TRUE(kLayoutCodes[kind].objects.count(c)) << "kind " << kind << " code " << c << " at (" << i % 26
                                                           << ", " << i / 26 << ")";
        }
      }
      // Stops after the first bad map, so that one fault does not report cells for all the
      // remaining runs.
      if (HasFailure()) return;
    }
    // Judged over all 30 maps of the kind, since a single map may lack some grounds. The half is
    // rounded down: kind 1 lists eight grounds and must show four.
    EXPECT_GE(grounds_seen.size(), kLayoutCodes[kind].grounds.size() / 2) << "kind " << kind;
  }
}

TEST(MapLayouts, SiteInteriorMirroredIsTheMirrorImage) {
  ASSERT_TRUE(mapgen_load_content_rules());
  for (int site : {1, 6, 7}) {
    for (uint32_t n = 0; n < 12; n++) {
      uint32_t seed = hash_u32(n + 1000u * (uint32_t)site) | 1u;
      BattleGrid plain, mirrored;
      MapLight plain_lights[BMAP_LIGHTS_MAX];
      int plain_light_count;
      MapBuilding hall;
      // The unmirrored pass must come first: the second pass compares against what it saved.
      for (int mirror = 0; mirror <= 1; mirror++) {
        blank_map();
        mapgen_ground_rect(0, 0, 25, 25, 1);
        // Both passes start from the same state, so the mirror flag is their only difference.
        rng_state = seed;
        mapgen_site_interior(site, mirror);
        ASSERT_EQ(bmap_building_count, 1);
        if (mirror == 0) {
          plain = battle_grid;
          plain_light_count = bmap_light_count;
          std::memcpy(plain_lights, bmap_lights, sizeof plain_lights);
          // Copied because the next pass overwrites the record. A hall at x 3 of width 10 covers
          // 3..12, so its mirror image starts at 26 - 3 - 10 = 13.
          hall = bmap_buildings[0];
        } else {
          mirrored = battle_grid;
          // The hall's record holds the mirrored rectangle.
          EXPECT_EQ(bmap_buildings[0].x, 26 - hall.x - hall.w);
          EXPECT_EQ(bmap_buildings[0].y, hall.y);
          // Has to stop the test on a mismatch, as the loop below indexes the saved lamps by the
          // new count.
          ASSERT_EQ(bmap_light_count, plain_light_count);
          for (int k = 0; k < bmap_light_count; k++) {
            // Lamp positions are points, not cell indices, hence 26 and not 25: the centre of cell
            // 3, 3.5, maps to 22.5, the centre of cell 22.
            EXPECT_EQ(bmap_lights[k].x, 26.0f - plain_lights[k].x);
            EXPECT_EQ(bmap_lights[k].z, plain_lights[k].z);
          }
        }
      }
      for (int y = 0; y < BATTLE_GRID; y++) {
        for (int x = 0; x < BATTLE_GRID; x++) {
          int a = y * 26 + x, b = y * 26 + 25 - x;
          EXPECT_EQ(plain.zone[a], mirrored.zone[b]) << "site " << site << " ground at (" << x << ", " << y << ")";
          int cls = multi_class(plain.object[a]);
          // A free cell that carries such a code falls through to the exact comparison.
          if (cls != 0 && plain.kind[a] != 0) {
            // Multi-cell objects keep their anchor on the left: the same object, mirrored as a block.
            EXPECT_EQ(multi_class(mirrored.object[b]), cls) << "site " << site << " at (" << x << ", " << y << ")";
            continue;
          }
          EXPECT_EQ(plain.kind[a], mirrored.kind[b]) << "site " << site << " kind at (" << x << ", " << y << ")";
          EXPECT_EQ(plain.object[a], mirrored.object[b]) << "site " << site << " code at (" << x << ", " << y << ")";
        }
      }
      if (HasFailure()) return;
    }
  }
}

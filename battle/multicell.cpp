// Objects that span several cells (the two-cell crates and the letter props of the site
// interiors) must stand whole, or the scene would draw half an object: after the generator, a
// blast or a breach, the pieces of a broken one become rubble (code 9).
#include <cstring>

#include "battle/grid.h"
#include "battle/mapgen.h"

static int32_t cell_index(int32_t x, int32_t y) { return y * BATTLE_GRID + x; }

// A blocked cell (bmap_cell_kind not 0) holding the code.
static int32_t blocked_with(int32_t x, int32_t y, int32_t code) {
  return bmap_cell_kind(x, y) != 0 && battle_grid.object[cell_index(x, y)] == code;
}

static void fix_two_cell() {
  for (int32_t y = 0; y < BATTLE_GRID; y++) {
    for (int32_t x = 0; x < BATTLE_GRID; x++) {
      int32_t i = cell_index(x, y);
      if (battle_grid.kind[i] == 0) continue;
      if (battle_grid.object[i] == 25 && !blocked_with(x + 1, y, 27)) battle_grid.object[i] = 9;
      else if (battle_grid.object[i] == 26 && !blocked_with(x, y + 1, 27)) battle_grid.object[i] = 9;
    }
  }
  for (int32_t y = 0; y < BATTLE_GRID; y++) {
    for (int32_t x = 0; x < BATTLE_GRID; x++) {
      int32_t i = cell_index(x, y);
      if (battle_grid.kind[i] == 0 || battle_grid.object[i] != 27) continue;
      if (!blocked_with(x - 1, y, 25) && !blocked_with(x, y - 1, 26)) battle_grid.object[i] = 9;
    }
  }
}

// The letter props: anchor code on the block's top-left cell, body code on the others.
static const struct {
  uint8_t anchor, body, w, h;
} k_props[5] = {{'B', 'C', 2, 1}, {'D', 'E', 2, 2}, {'H', 'I', 3, 1}, {'V', 'W', 2, 2}, {'X', 'Y', 2, 1}};

static void to_rubble(int32_t i) {
  battle_grid.kind[i] = 1;
  battle_grid.object[i] = 9;
}

void bmap_fix_multi_cell_props() {
  uint8_t whole[BATTLE_CELLS];
  std::memset(whole, 0, sizeof whole);
  for (const auto& prop : k_props) {
    for (int32_t y = 0; y < BATTLE_GRID; y++) {
      for (int32_t x = 0; x < BATTLE_GRID; x++) {
        int32_t i = cell_index(x, y);
        if (battle_grid.kind[i] == 0 || battle_grid.object[i] != prop.anchor) continue;
        bool complete = true;
        for (int32_t l = 0; l < prop.h && complete; l++) {
          for (int32_t m = 0; m < prop.w && complete; m++) {
            if (l == 0 && m == 0) continue;
            int32_t cx = x + m, cy = y + l;
            complete = bmap_in_bounds(cx, cy) && battle_grid.kind[cell_index(cx, cy)] != 0 &&
                       battle_grid.object[cell_index(cx, cy)] == prop.body;
          }
        }
        for (int32_t l = 0; l < prop.h; l++) {
          for (int32_t m = 0; m < prop.w; m++) {
            int32_t cx = x + m, cy = y + l;
            if (!bmap_in_bounds(cx, cy)) continue;
            int32_t j = cell_index(cx, cy);
            if (complete) {
              whole[j] = 1;
            } else if (j == i || (battle_grid.kind[j] != 0 && battle_grid.object[j] == prop.body)) {
              to_rubble(j);
            }
          }
        }
      }
    }
    // Body pieces that belong to no whole block.
    for (int32_t y = 0; y < BATTLE_GRID; y++) {
      for (int32_t x = 0; x < BATTLE_GRID; x++) {
        int32_t i = cell_index(x, y);
        if (!whole[i] && blocked_with(x, y, prop.body)) to_rubble(i);
      }
    }
  }
}

void bmap_fix_multi_cell() {
  fix_two_cell();
  bmap_fix_multi_cell_props();
}

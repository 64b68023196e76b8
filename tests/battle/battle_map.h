// Battle map fixtures drawn as text for the battle tests: one string per row, row 0 first,
// column 0 at the left; the rest of the 26 x 26 map stays free floor.
//   .  free floor               #  building wall (high, solid)
//   o  low wall (low cover)     T  tree (high, not a wall piece)
//   ~  deep water (open for lines, not for walking)
#pragma once
#include <cstring>
#include <initializer_list>

#include "battle/grid.h"
#include "battle/unit.h"
#include "data/rules.h"

inline void battle_map_clear() {
  std::memset(&battle_grid, 0, sizeof battle_grid);
  std::memset(bmap_regions, 0, sizeof bmap_regions);
  bmap_elev_count = 0;
  bmap_relief_on = 0;
  bmap_vision_reduction = 0;
  battle_unit_count = 0;
  std::memset(battle_units, 0, sizeof battle_units);
}

inline void battle_map_draw(std::initializer_list<const char*> rows) {
  battle_map_clear();
  int y = 0;
  for (const char* row : rows) {
    for (int x = 0; row[x] && x < BATTLE_GRID; x++) {
      switch (row[x]) {
        case '#': bmap_set_cell(x, y, 2, 11); break;
        case 'o': bmap_set_cell(x, y, 1, 35); break;
        case 'T': bmap_set_cell(x, y, 2, 10); break;
        case '~': bmap_set_cell(x, y, 1, 41); break;
        default: break;
      }
    }
    y++;
  }
}

// The sight and cover numbers of the content file, so that the tests read the game's own.
inline void battle_rules_defaults() {
  const int bands[7] = {15, 30, 40, 50, 60, 70, 80};
  const int high[8] = {40, 45, 50, 55, 62, 70, 80, 90};
  const int low[8] = {70, 72, 75, 78, 82, 86, 92, 96};
  for (int j = 0; j < 7; j++) data_rules[1065 + j] = bands[j];
  for (int j = 0; j < 8; j++) {
    data_rules[1072 + j] = high[j];
    data_rules[1080 + j] = low[j];
  }
  data_rules[1061] = 2000;
  data_rules[1062] = 400;
  data_rules[1063] = 150;
  data_rules[1064] = 3;
  data_rules[1094] = 100;
  data_rules[1095] = 75;
  data_rules[1098] = 2;
  data_rules[1102] = 30;
  data_rules[1103] = 3;
  data_rules[1195] = 2;
  data_rules[1196] = 2;
  data_rules[1197] = 200;
}

// Puts a living unit of the kind and side on a cell in the next slot.
inline Unit* battle_put_unit(int kind, int side, int x, int y, float facing = 0.0f) {
  Unit* u = &battle_units[battle_unit_count++];
  std::memset(u, 0, sizeof *u);
  u->kind = kind;
  u->side = side;
  u->alive = 1;
  u->hp = u->max_hp = 5;
  u->item2 = -1;
  u->cell_x = u->dest_x = x;
  u->cell_y = u->dest_y = y;
  u->pos_x = x + 0.5f;
  u->pos_z = y + 0.5f;
  u->facing = u->facing_target = facing;
  return u;
}

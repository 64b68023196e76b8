// What the map generator tests share: the rules values of the content file (so the generator
// runs on the game's own numbers), a clean battle state, the checks every generated map must
// pass, and an ASCII drawing of a map for people to look at.
#pragma once
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

#include "app/app_main.h"
#include "app/game_state.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/mapgen.h"
#include "battle/unit.h"
#include "core/rng.h"
#include "data/rules.h"

// Loads every value of content/rules.tsv into the rules table (an index not listed is 0).
inline bool mapgen_load_content_rules() {
  std::memset(data_rules, 0, sizeof data_rules);
  std::ifstream in(std::string(DV_TEST_SOURCE_DIR) + "/content/rules.tsv");
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    int index = 0, value = 0;
    if (std::sscanf(line.c_str(), "%d\t%d", &index, &value) == 2 && index >= 0 && index < RULES_COUNT) {
      data_rules[index] = value;
    }
  }
  return true;
}

// A fresh offline battle of map kind bio from generator state seed.
inline void mapgen_setup(int32_t bio, uint32_t seed, int32_t site_kind = -1) {
  battle_bio = bio;
  battle_site_kind = site_kind;
  wmode = 0;
  game_state = PLAY;
  rng_state = seed;
}

inline int mapgen_cell(int x, int y) { return y * BATTLE_GRID + x; }
inline int mapgen_code_at(int x, int y) {
  return bmap_in_bounds(x, y) ? battle_grid.object[mapgen_cell(x, y)] : -1;
}

// The code of a blocked cell (an object that stands), else -1.
inline int mapgen_standing_at(int x, int y) {
  return bmap_in_bounds(x, y) && battle_grid.kind[mapgen_cell(x, y)] != 0 ? battle_grid.object[mapgen_cell(x, y)] : -1;
}

// Every two-cell object and every letter prop stands whole; the first broken one described.
// Whole means by its codes, and a piece that stands has its partners standing too (not freed
// from under it by the deployment area or a crossing).
inline std::string mapgen_broken_object() {
  char msg[96];
  for (int y = 0; y < BATTLE_GRID; y++) {
    for (int x = 0; x < BATTLE_GRID; x++) {
      int c = mapgen_code_at(x, y);
      bool ok = true;
      if (c == 25) ok = mapgen_code_at(x + 1, y) == 27;
      else if (c == 26) ok = mapgen_code_at(x, y + 1) == 27;
      else if (c == 27) ok = mapgen_code_at(x - 1, y) == 25 || mapgen_code_at(x, y - 1) == 26;
      int s = mapgen_standing_at(x, y);
      if (ok && s == 25) ok = mapgen_standing_at(x + 1, y) == 27;
      else if (ok && s == 26) ok = mapgen_standing_at(x, y + 1) == 27;
      else if (ok && s == 27) ok = mapgen_standing_at(x - 1, y) == 25 || mapgen_standing_at(x, y - 1) == 26;
      if (!ok) {
        std::snprintf(msg, sizeof msg, "two-cell object code %d broken at (%d, %d)", c, x, y);
        return msg;
      }
    }
  }
  static const int props[5][4] = {{'B', 'C', 2, 1}, {'D', 'E', 2, 2}, {'H', 'I', 3, 1}, {'V', 'W', 2, 2}, {'X', 'Y', 2, 1}};
  int owner[BATTLE_CELLS];
  for (int i = 0; i < BATTLE_CELLS; i++) owner[i] = -1;
  for (const auto& p : props) {
    for (int y = 0; y < BATTLE_GRID; y++) {
      for (int x = 0; x < BATTLE_GRID; x++) {
        if (mapgen_code_at(x, y) != p[0]) continue;
        for (int l = 0; l < p[3]; l++) {
          for (int m = 0; m < p[2]; m++) {
            if (l == 0 && m == 0) continue;
            bool cut = mapgen_standing_at(x, y) >= 0 && mapgen_standing_at(x + m, y + l) < 0;
            if (mapgen_code_at(x + m, y + l) != p[1] || owner[mapgen_cell(x + m, y + l)] >= 0 || cut) {
              std::snprintf(msg, sizeof msg, "prop '%c' at (%d, %d) is not whole", p[0], x, y);
              return msg;
            }
            owner[mapgen_cell(x + m, y + l)] = mapgen_cell(x, y);
          }
        }
      }
    }
    for (int i = 0; i < BATTLE_CELLS; i++) {
      if (battle_grid.object[i] == p[1] && owner[i] < 0) {
        std::snprintf(msg, sizeof msg, "piece '%c' at (%d, %d) has no anchor", p[1], i % 26, i / 26);
        return msg;
      }
    }
  }
  return "";
}

// Reach map of the generator's probe; the first free cell it does not reach, or "".
inline std::string mapgen_unreached_cell() {
  bmap_reach_map(mapgen_place_probe(), MAPGEN_REACH_BUDGET);
  for (int i = 0; i < BATTLE_CELLS; i++) {
    if (battle_grid.kind[i] == 0 && bmap_reach_cost[i] >= MAPGEN_REACH_BUDGET) {
      char msg[64];
      std::snprintf(msg, sizeof msg, "free cell (%d, %d) not reached", i % 26, i / 26);
      return msg;
    }
  }
  return "";
}

// One character per cell: what stands there, then the ground codes as letters.
inline char mapgen_cell_char(int x, int y) {
  int i = mapgen_cell(x, y);
  int kind = battle_grid.kind[i], code = battle_grid.object[i];
  if (battle_grid.ramp[i] != 0 && bmap_elev_count != 0) return '/';
  if (battle_grid.level[i] != 0 && bmap_elev_count != 0) return (char)('0' + battle_grid.level[i] % 10);
  if (code == 41) return '~';
  if (code == 42) return '*';
  if (code == 25 || code == 26 || code == 27) return '=';
  if (code >= 63 && code <= 93) return (char)code;
  if (kind == 0) return code == 62 ? ',' : (code == 9 ? ';' : '.');
  if (kind == 2 && code == 10) return 'T';
  if (kind == 2 && (code == 0 || code == 1 || (code >= 11 && code <= 13))) return '#';
  if (code >= 35 && code <= 37) return 'o';
  return kind == 2 ? 'X' : 'x';
}

inline std::string mapgen_ascii() {
  static const char zones[] = "0123456789abcdefghijklmnopqrstuvwxyz";
  std::ostringstream out;
  out << "kind " << battle_bio << ", site " << battle_site_kind << ", relief " << bmap_relief_on << ", platforms "
      << bmap_elev_count << ", lights " << bmap_light_count << ", buildings " << bmap_building_count << "\n";
  out << "  . free  # wall  o window  T tree  X/x other high/low  ~ water  * shore  = two-cell  ; rubble\n";
  out << "  , tuft  1-9 platform  / ramp  letters: site props   |  right: ground codes (a = 10 ...)\n";
  for (int y = 0; y < BATTLE_GRID; y++) {
    for (int x = 0; x < BATTLE_GRID; x++) out << mapgen_cell_char(x, y);
    out << "   ";
    for (int x = 0; x < BATTLE_GRID; x++) out << zones[battle_grid.zone[mapgen_cell(x, y)] % 36];
    out << "\n";
  }
  return out.str();
}

// Multi-cell objects: the two-cell crates and the letter props of the site interiors turn into
// rubble when broken and stay when whole.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "battle/grid.h"
#include "battle/mapgen.h"

namespace {

// One grid cell as a case gives it: column, row, and the kind and code that bmap_set_cell takes
// and that the test later reads back from battle_grid.
struct CellSetting {
  int x, y, kind, code;
};

// Cells absent from before are zero when the repair runs. Results are compared for the cells in
// after, so a case has to list each cell whose outcome matters.
struct RepairCase {
  const char* name;
  std::vector<CellSetting> before;
  std::vector<CellSetting> after;  // kind and code expected after the repair
};

}  // namespace

TEST(MultiCell, BrokenObjectsBecomeRubbleAndWholeOnesStay) {
  // Broken pieces end as kind 1 with code 9 whatever kind they had, while a cell of kind 0 keeps
  // its code. The 'H' in column 24 shows the edge rule: its block needs columns 24, 25 and 26, but
  // the last column is 25, so both pieces present turn into rubble.
  const std::vector<RepairCase> cases = {
      {"a 25 in column 25 has no room for its partner", {{25, 4, 1, 25}}, {{25, 4, 1, 9}}},
      {"a whole pair along x stays", {{3, 3, 1, 25}, {4, 3, 1, 27}}, {{3, 3, 1, 25}, {4, 3, 1, 27}}},
      {"a whole pair along y stays", {{3, 3, 2, 26}, {3, 4, 1, 27}}, {{3, 3, 2, 26}, {3, 4, 1, 27}}},
      {"a 26 whose 27 below was freed breaks; the free 27 is not looked at",
       {{3, 3, 1, 26}, {3, 4, 0, 27}},
       {{3, 3, 1, 9}, {3, 4, 0, 27}}},
      {"a 27 beside a free cell holding 25 (a door marker) breaks", {{5, 5, 0, 25}, {6, 5, 1, 27}}, {{5, 5, 0, 25}, {6, 5, 1, 9}}},
      {"a 27 on its own breaks", {{8, 8, 1, 27}}, {{8, 8, 1, 9}}},
      {"a 27 in row 0 with no cell above", {{0, 0, 1, 27}}, {{0, 0, 1, 9}}},
      {"a lone 'C' becomes low rubble", {{10, 10, 2, 'C'}}, {{10, 10, 1, 9}}},
      {"a whole 'B' 'C' stays", {{10, 10, 1, 'B'}, {11, 10, 2, 'C'}}, {{10, 10, 1, 'B'}, {11, 10, 2, 'C'}}},
      {"a 'D' block whose lower right cell was freed: anchor and the two 'E' left become rubble",
       {{4, 4, 2, 'D'}, {5, 4, 2, 'E'}, {4, 5, 2, 'E'}, {5, 5, 0, 'E'}},
       {{4, 4, 1, 9}, {5, 4, 1, 9}, {4, 5, 1, 9}, {5, 5, 0, 'E'}}},
      {"a whole 'D' block stays",
       {{4, 4, 2, 'D'}, {5, 4, 2, 'E'}, {4, 5, 2, 'E'}, {5, 5, 2, 'E'}},
       {{4, 4, 2, 'D'}, {5, 4, 2, 'E'}, {4, 5, 2, 'E'}, {5, 5, 2, 'E'}}},
      {"an 'H' too close to the edge for its three cells",
       {{24, 7, 1, 'H'}, {25, 7, 2, 'I'}},
       {{24, 7, 1, 9}, {25, 7, 1, 9}}},
      {"an 'I' beyond a whole 'H' block is a stray piece",
       {{2, 9, 1, 'H'}, {3, 9, 2, 'I'}, {4, 9, 2, 'I'}, {5, 9, 2, 'I'}},
       {{2, 9, 1, 'H'}, {3, 9, 2, 'I'}, {4, 9, 2, 'I'}, {5, 9, 1, 9}}},
      {"a free 'Y' is left alone", {{12, 12, 0, 'Y'}}, {{12, 12, 0, 'Y'}}},
      {"'V' and 'X' blocks with a wrong piece break",
       {{14, 14, 2, 'V'}, {15, 14, 2, 'W'}, {14, 15, 2, 'W'}, {15, 15, 2, 'Y'}, {18, 14, 1, 'X'}, {19, 14, 1, 'W'}},
       {{14, 14, 1, 9}, {15, 14, 1, 9}, {14, 15, 1, 9}, {15, 15, 1, 9}, {18, 14, 1, 9}, {19, 14, 1, 9}}},
  };
  for (const RepairCase& c : cases) {
    // The grid is a global shared by the cases; a piece left by the previous one could serve as a
    // partner and make a broken object look whole.
    std::memset(&battle_grid, 0, sizeof battle_grid);
    for (const CellSetting& s : c.before) bmap_set_cell(s.x, s.y, s.kind, s.code);
    bmap_fix_multi_cell();
    for (const CellSetting& s : c.after) {
      // Cells are stored row by row, so with 26 columns (25, 4) is found at 4 * 26 + 25 = 129.
      int i = s.y * BATTLE_GRID + s.x;
      EXPECT_EQ(battle_grid.kind[i], s.kind) << c.name << " at (" << s.x << ", " << s.y << ")";
      EXPECT_EQ(battle_grid.object[i], s.code) << c.name << " at (" << s.x << ", " << s.y << ")";
    }
  }
}

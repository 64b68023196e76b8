// The win-rate report: plays seeded headless battles of a fresh squad against the machines of a
// campaign level and prints how they ended. A tool to run by hand, never a timed test:
//   build/tests/dv_battle_report [battles] [campaign level] [squad level]
#include <cstdio>
#include <cstdlib>

#include "support/headless_battle.h"

int main(int argc, char** argv) {
  int battles = argc > 1 ? std::atoi(argv[1]) : 200;
  int level = argc > 2 ? std::atoi(argv[2]) : 1;
  int squad_level = argc > 3 ? std::atoi(argv[3]) : 0;
  int won = 0, lost = 0, stalled = 0, turns = 0, most = 0;
  for (int i = 0; i < battles; i++) {
    HeadlessBattle b = headless_battle_run(0x9E3779B1u * (uint32_t)(i + 1) | 1u, level, squad_level, 60);
    if (b.result > 0) won++;
    else if (b.result < 0) lost++;
    else stalled++;
    turns += b.turns;
    if (b.turns > most) most = b.turns;
  }
  std::printf("battles %d  level %d  squad level %d  won %d (%.1f%%)  lost %d  undecided %d  turns mean %.1f max %d\n",
              battles, level, squad_level, won, battles ? 100.0 * won / battles : 0.0, lost, stalled,
              battles ? (double)turns / battles : 0.0, most);
  return 0;
}

// The win-rate report: plays seeded headless battles of a fresh squad against the machines of a
// campaign level and prints how they ended. A tool to run by hand, never a timed test:
//   build/tests/dv_battle_report [battles] [campaign level] [squad level] [frame calls] [update speed] [list]
// With frame calls 1 every drawn frame's camera and scene calls are made beside the update steps,
// update speed steps per drawn frame; with list 1 each battle's seed, result, turns and hash are
// printed, one line each, so that two builds or two pacings can be compared line by line.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>

#include "support/headless_battle.h"

int main(int argc, char** argv) {
  int battles = argc > 1 ? std::atoi(argv[1]) : 200;
  int level = argc > 2 ? std::atoi(argv[2]) : 1;
  int squad_level = argc > 3 ? std::atoi(argv[3]) : 0;
  HeadlessLoop loop;
  loop.frame_calls = argc > 4 ? std::atoi(argv[4]) : 0;
  loop.update_speed = argc > 5 ? std::atoi(argv[5]) : 1;
  int list = argc > 6 ? std::atoi(argv[6]) : 0;
  int won = 0, lost = 0, stalled = 0, turns = 0, most = 0;
  for (int i = 0; i < battles; i++) {
    uint32_t seed = 0x9E3779B1u * (uint32_t)(i + 1) | 1u;
    HeadlessBattle b = headless_battle_run(seed, level, squad_level, 60, loop);
    if (b.result > 0) won++;
    else if (b.result < 0) lost++;
    else stalled++;
    turns += b.turns;
    if (b.turns > most) most = b.turns;
    if (list) std::printf("%3d seed %08x result %2d turns %2d hash %016" PRIx64 "\n", i + 1, seed, b.result, b.turns, b.hash);
  }
  std::printf("battles %d  level %d  squad level %d  won %d (%.1f%%)  lost %d  undecided %d  turns mean %.1f max %d\n",
              battles, level, squad_level, won, battles ? 100.0 * won / battles : 0.0, lost, stalled,
              battles ? (double)turns / battles : 0.0, most);
  return 0;
}

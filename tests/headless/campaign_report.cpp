// The campaign report: plays a new offline campaign headless through the base (buying upgrades
// first, then weapons; taking recruit rescues while the roster has room; playing a lost level
// again) until the campaign level is reached, and prints one line per battle and a table per
// level. A tool to run by hand, never a timed test:
//   build/tests/dv_campaign_report [seed] [target level] [battle limit] [turn bound]
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <stdlib.h>

#include "platform/plat.h"
#include "support/headless_campaign.h"

int main(int argc, char** argv) {
  uint32_t seed = argc > 1 ? (uint32_t)std::strtoul(argv[1], nullptr, 0) : 0x2545F491u;
  int target = argc > 2 ? std::atoi(argv[2]) : 18;
  int limit = argc > 3 ? std::atoi(argv[3]) : 400;
  int turns = argc > 4 ? std::atoi(argv[4]) : 60;
  // The base saves the campaign as it goes: into a folder of the report's own.
  char dir[] = "/tmp/dv_campaign_XXXXXX";
  if (!mkdtemp(dir)) return 1;
  std::string exe = std::string(dir) + "/dunvarrowick";
  plat_test_set_exe_path(exe.c_str());
  HeadlessCampaign c = headless_campaign_run(seed, target, limit, turns, true);
  std::printf("\nseed %#x: campaign level %d reached after %d battles (%d recruits joined by rescue)\n", seed, c.level,
              c.battles, c.recruits);
  std::printf("| level | played | won | lost | undecided | of them rescues |\n|---|---|---|---|---|---|\n");
  for (int l = 1; l <= HEADLESS_CAMPAIGN_LEVELS; l++) {
    const HeadlessLevelTally& t = c.at[l];
    if (t.played == 0) continue;
    std::printf("| %d | %d | %d | %d | %d | %d |\n", l, t.played, t.won, t.lost, t.undecided, t.rescues);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return c.level >= target ? 0 : 2;
}

// The first six levels of a new campaign played headless through the base, auto-played battles
// chained with buying and with the level played again after a loss: the campaign gets past the
// rescue of level 4 and reaches level 7. The full run to level 18 is the campaign report's
// (tests/headless/campaign_report.cpp), run by hand.
#include <gtest/gtest.h>

#include "platform/plat.h"
#include "support/headless_campaign.h"
#include "support/temp_dir.h"

TEST(HeadlessCampaign, ANewCampaignGetsPastTheRescueOfLevelFourToLevelSeven) {
  TempDir dir;
  plat_test_set_exe_path(dir.file("dunvarrowick").c_str());  // the base saves the campaign there
  HeadlessCampaign c = headless_campaign_run(0x2545F491u, 7, 60, 60, false);
  plat_test_set_exe_path(nullptr);
  // Each level is left only by winning its own battle, the rescue of level 4 among them.
  EXPECT_GE(c.level, 7) << "after " << c.battles << " battles";
  for (int level = 1; level <= 6; level++) {
    const HeadlessLevelTally& t = c.at[level];
    EXPECT_GE(t.won, 1) << "level " << level << ": played " << t.played << ", lost " << t.lost << ", undecided "
                        << t.undecided;
  }
}

// Showing a folder: nothing is started for an empty path, and the test seam records the folder.
#include <gtest/gtest.h>

#include "platform/plat.h"

TEST(PlatOpenFolder, EmptyPathStartsNothing) {
  EXPECT_FALSE(plat_open_folder(nullptr));
  EXPECT_FALSE(plat_open_folder(""));
}

// Under the test seam the folder is recorded, not shown: a test that presses the settings' log
// folder button starts no file manager.
TEST(PlatOpenFolder, TheCaptureRecordsTheFolderInsteadOfShowingIt) {
  plat_test_capture_opens(true);
  EXPECT_TRUE(plat_open_folder("/tmp/dunvarrowick-logs"));
  EXPECT_STREQ(plat_test_last_open(), "/tmp/dunvarrowick-logs");
  EXPECT_EQ(plat_test_open_count(), 1);
  EXPECT_FALSE(plat_open_folder(""));
  EXPECT_EQ(plat_test_open_count(), 1);
  plat_test_capture_opens(false);
}

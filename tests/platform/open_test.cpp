// Showing a folder: nothing is started for an empty path.
#include <gtest/gtest.h>

#include "platform/plat.h"

TEST(PlatOpenFolder, EmptyPathStartsNothing) {
  EXPECT_FALSE(plat_open_folder(nullptr));
  EXPECT_FALSE(plat_open_folder(""));
}

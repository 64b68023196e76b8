// core/ holds the game's pure helpers (math, random numbers, hashes, text): it reads no clock,
// file or window of its own, so nothing under it may include the platform layer or a system
// library's header.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

TEST(CorePurity, NoPlatformOrSystemLibraryIncludes) {
  const char* const banned[] = {"\"platform/", "<SDL", "<curl/", "<ft2build.h>", "<fontconfig/", "<openssl/",
                                "<unistd.h>", "<time.h>", "<ctime>", "<chrono>"};
  int files = 0;
  for (const auto& e : std::filesystem::directory_iterator(std::string(DV_TEST_SOURCE_DIR) + "/core")) {
    std::ifstream in(e.path());
    std::string line;
    files++;
    while (std::getline(in, line)) {
      if (line.rfind("#include", 0) != 0) continue;
      for (const char* b : banned)
        EXPECT_EQ(line.find(b), std::string::npos) << e.path().filename() << ": " << line;
    }
  }
  EXPECT_GT(files, 4);
}

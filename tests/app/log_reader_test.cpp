// The end-to-end tests' reading of a running game's log: the bytes appended since the last read
// only, a new file in its place read whole; and the scan of its lines for progress, slow frames
// and the lines after which the game can go no further.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/game_process.h"
#include "support/temp_dir.h"

namespace {

void append(const std::string& path, const std::string& text) {
  FILE* f = std::fopen(path.c_str(), "ab");
  ASSERT_NE(f, nullptr);
  std::fwrite(text.data(), 1, text.size(), f);
  std::fclose(f);
}

}  // namespace

TEST(TestLogReader, ReadsTheAppendedBytesAndANewFileWhole) {
  TempDir dir;
  const std::string path = dir.file("log.txt");
  TestLogReader reader(path);
  EXPECT_EQ(reader.read(), "");
  append(path, "MODE MENU\nTEST cl");
  EXPECT_EQ(reader.read(), "MODE MENU\nTEST cl");
  append(path, "ick taken\n");
  EXPECT_EQ(reader.read(), "MODE MENU\nTEST click taken\n");
  // The game's rotation: the full log moves aside and a new one begins, here longer than what was
  // read of the old one, so only the file's identity tells it apart.
  std::filesystem::rename(path, dir.file("log-old.txt"));
  append(path, "START build 2\nMODE MENU again, a longer line\n");
  EXPECT_EQ(reader.read(), "START build 2\nMODE MENU again, a longer line\n");
  std::filesystem::remove(path);
  EXPECT_EQ(reader.read(), "");
}

TEST(TestLogScan, CountsPlainAndSlowFrameLinesOnceAndFindsTheFirstFailure) {
  const std::string a = "MODE WORLD\n12:00 HITCH 900 ms state=WORLD\n";
  const std::string b = "12:01 HITCH 2500 ms state=WORLD\nNET fail state=5 silence=5004 ms\nCRASH x\nAIR res";
  TestLogScan scan;
  test_log_scan(scan, a);
  EXPECT_EQ(scan.end, a.size());
  EXPECT_EQ(scan.plain, 11u);
  EXPECT_EQ(scan.hitches, 1u);
  EXPECT_TRUE(scan.failure.empty());
  // Scanned again with more lines: the old ones are not counted twice, the unfinished last line
  // waits for its end.
  test_log_scan(scan, a + b);
  EXPECT_EQ(scan.hitches, 2u);
  EXPECT_EQ(scan.slow_ms, 3400);
  EXPECT_EQ(scan.slowest_ms, 2500);
  EXPECT_EQ(scan.plain, 11u + 33u + 8u);
  EXPECT_EQ(scan.end, (a + b).rfind('\n') + 1);
  EXPECT_EQ(scan.failure, "NET fail state=5 silence=5004 ms");
  // A shorter text is a new log.
  test_log_scan(scan, "MODE MENU\n");
  EXPECT_EQ(scan.plain, 10u);
  EXPECT_EQ(scan.hitches, 0u);
  EXPECT_TRUE(scan.failure.empty());
}

// The platform's file services: per-user paths, capped reads and the atomic write.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/plat.h"
#include "support/temp_dir.h"

TEST(PlatFiles, AtomicWriteReplacesWholeFileAndLeavesNoTemporary) {
  TempDir dir;
  std::string path = dir.path + "/file.bin";
  ASSERT_TRUE(plat_write_file_atomic(path.c_str(), "first", 5));
  ASSERT_TRUE(plat_write_file_atomic(path.c_str(), "second!", 7));
  char buf[16] = {};
  EXPECT_EQ(plat_read_file(path.c_str(), buf, sizeof buf), 7);
  EXPECT_STREQ(buf, "second!");
  EXPECT_FALSE(plat_file_exists((path + ".tmp").c_str()));
}

TEST(PlatFiles, InjectedWriteFailureKeepsOldFile) {
  TempDir dir;
  std::string path = dir.path + "/file.bin";
  ASSERT_TRUE(plat_write_file_atomic(path.c_str(), "keep me", 7));
  plat_test_fail_writes(1);
  EXPECT_FALSE(plat_write_file_atomic(path.c_str(), "lost bytes", 10));
  char buf[16] = {};
  EXPECT_EQ(plat_read_file(path.c_str(), buf, sizeof buf), 7);
  EXPECT_STREQ(buf, "keep me");
  EXPECT_FALSE(plat_file_exists((path + ".tmp").c_str()));
  // Only the one write was made to fail.
  EXPECT_TRUE(plat_write_file_atomic(path.c_str(), "next", 4));
}

TEST(PlatFiles, WriteIntoMissingFolderFails) {
  TempDir dir;
  std::string path = dir.path + "/no/such/file.bin";
  EXPECT_FALSE(plat_write_file_atomic(path.c_str(), "x", 1));
}

TEST(PlatFiles, ReadIsCappedAndMissingFileIsMinusOne) {
  TempDir dir;
  std::string path = dir.path + "/file.bin";
  ASSERT_TRUE(plat_write_file_atomic(path.c_str(), "0123456789", 10));
  char buf[4];
  EXPECT_EQ(plat_read_file(path.c_str(), buf, sizeof buf), 4);
  EXPECT_EQ(std::memcmp(buf, "0123", 4), 0);
  EXPECT_EQ(plat_read_file((dir.path + "/none").c_str(), buf, sizeof buf), -1);
}

TEST(PlatFiles, UserFilesAreNamedFromTheExecutable) {
  struct Case {
    const char* exe;
    const char* suffix;
    const char* want;
  } cases[] = {
      {"/opt/game/dunvarrowick", ".cfg", "/opt/game/dunvarrowick.cfg"},
      {"/opt/game/dunvarrowick.bin", ".sav", "/opt/game/dunvarrowick.sav"},
      {"/opt/v1.2/dunvarrowick", ".log", "/opt/v1.2/dunvarrowick.log"},
  };
  for (const Case& c : cases) {
    plat_test_set_exe_path(c.exe);
    char buf[PLAT_PATH_MAX];
    ASSERT_TRUE(plat_user_file_path(buf, sizeof buf, c.suffix));
    EXPECT_STREQ(buf, c.want);
  }
  char dir[PLAT_PATH_MAX];
  ASSERT_TRUE(plat_exe_dir(dir, sizeof dir));
  EXPECT_STREQ(dir, "/opt/v1.2/");
}

TEST(PlatSystem, RecursiveLockAndFrozenClocks) {
  PlatLock lock;
  plat_lock_init(&lock);
  plat_lock_enter(&lock);
  EXPECT_TRUE(plat_lock_try_enter(&lock));  // the owner may enter again
  plat_lock_leave(&lock);
  plat_lock_leave(&lock);
  plat_lock_destroy(&lock);

  plat_test_set_tick(true, 0xFFFFFFF0u);
  plat_test_advance_tick(0x20);
  EXPECT_EQ(plat_tick_count(), 0x10u);  // wraps like a 32-bit tick count
  plat_test_set_file_time(true, 116444736000000000ull + 10000000ull);
  EXPECT_EQ(plat_file_time_utc(), 116444736010000000ull);
}

static void plat_test_thread_body(void* arg) { *(int*)arg = 42; }

TEST(PlatSystem, ThreadRunsAndJoins) {
  int value = 0;
  PlatThread* t = plat_thread_start(plat_test_thread_body, &value);
  ASSERT_NE(t, nullptr);
  plat_thread_join(t);
  EXPECT_EQ(value, 42);
}

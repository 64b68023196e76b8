// The platform's file services: per-user paths, capped reads and the atomic write.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <future>
#include <string>
#include <vector>

#include "platform/plat.h"
#include "support/temp_dir.h"

namespace {

// The names in the folder that end in ".tmp".
std::vector<std::string> temporaries(const std::string& dir) {
  std::vector<std::string> out;
  for (const auto& e : std::filesystem::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    if (name.size() >= 4 && name.compare(name.size() - 4, 4, ".tmp") == 0) out.push_back(name);
  }
  return out;
}

// A process id that no process has: a child that has already ended and been reaped.
pid_t dead_pid() {
  pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

}  // namespace

TEST(PlatFiles, AtomicWriteReplacesWholeFileAndLeavesNoTemporary) {
  TempDir dir;
  std::string path = dir.path + "/file.bin";
  ASSERT_TRUE(plat_write_file_atomic(path.c_str(), "first", 5));
  ASSERT_TRUE(plat_write_file_atomic(path.c_str(), "second!", 7));
  char buf[16] = {};
  EXPECT_EQ(plat_read_file(path.c_str(), buf, sizeof buf), 7);
  EXPECT_STREQ(buf, "second!");
  EXPECT_TRUE(temporaries(dir.path).empty());
}

// Two processes saving the same file in a loop while a third reads it: every read is one
// writer's whole file, never a mix or a cut (a shared temporary name tore about one read in
// twenty).
TEST(PlatFiles, TwoWritersSavingAtOnceNeverTearTheFile) {
  TempDir dir;
  std::string path = dir.path + "/dunvarrowick.sav";
  const size_t size = 48 * 1024;
  std::string fill[2] = {std::string(size, 'A'), std::string(size, 'B')};
  ASSERT_TRUE(plat_write_file_atomic(path.c_str(), fill[0].data(), size));
  pid_t writers[2];
  for (int w = 0; w < 2; w++) {
    writers[w] = fork();
    ASSERT_GE(writers[w], 0);
    if (writers[w] == 0) {
      for (int i = 0; i < 150; i++)
        if (!plat_write_file_atomic(path.c_str(), fill[w].data(), size)) _exit(1);
      _exit(0);
    }
  }
  std::string buf(size + 1, 0);
  int reads = 0, torn = 0, running = 2;
  while (running > 0) {
    int64_t n = plat_read_file(path.c_str(), buf.data(), buf.size());
    reads++;
    bool whole = n == (int64_t)size && (std::memcmp(buf.data(), fill[0].data(), size) == 0 ||
                                        std::memcmp(buf.data(), fill[1].data(), size) == 0);
    if (!whole) torn++;
    for (pid_t& w : writers) {
      int status = 0;
      if (w > 0 && waitpid(w, &status, WNOHANG) == w) {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
        w = 0;
        running--;
      }
    }
  }
  EXPECT_EQ(torn, 0) << "of " << reads << " reads";
  EXPECT_TRUE(temporaries(dir.path).empty());
}

TEST(PlatFiles, StaleTemporariesOfEndedProcessesAreRemoved) {
  TempDir dir;
  std::string gone = std::to_string(dead_pid());
  std::string self = std::to_string(getpid()), parent = std::to_string(getppid());
  struct Case {
    std::string name;
    bool removed;
  } cases[] = {
      {"dunvarrowick.sav." + gone + "-0.tmp", true},   // a killed copy's half save
      {"dv.dat." + gone + "-17.tmp", true},
      {"dunvarrowick.sav." + self + "-3.tmp", false},  // this process's own
      {"dunvarrowick.cfg." + parent + "-1.tmp", false}, // a writer still running
      {"dunvarrowick.sav", false},
      {"notes.tmp", false},
      {"dunvarrowick.sav.x" + gone + "-1.tmp", false},
      {"dunvarrowick.sav." + gone + "-.tmp", false},
  };
  for (const Case& c : cases) write_whole_file(dir.file(c.name.c_str()), "x");
  EXPECT_EQ(plat_remove_stale_temps(dir.path.c_str()), 2);
  for (const Case& c : cases) EXPECT_EQ(plat_file_exists(dir.file(c.name.c_str()).c_str()), !c.removed) << c.name;
}

// One copy of the game owns the folder of the per-user files; a second copy is refused every
// kept-file write until the first has ended.
TEST(PlatFiles, SecondCopyOfTheGameDoesNotWriteTheSaveFolder) {
  TempDir dir;
  plat_test_set_exe_path(dir.file("dunvarrowick").c_str());
  int to_child[2], from_child[2];
  ASSERT_EQ(pipe(to_child), 0);
  ASSERT_EQ(pipe(from_child), 0);
  pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    char c = (char)('0' + plat_claim_save_folder());
    if (write(from_child[1], &c, 1) != 1) _exit(1);
    if (read(to_child[0], &c, 1) < 0) _exit(1);  // holds the folder until told to end
    _exit(0);
  }
  char got = 0;
  ASSERT_EQ(read(from_child[0], &got, 1), 1);
  EXPECT_EQ(got, '0' + PLAT_SAVE_OWNED);
  EXPECT_EQ(plat_claim_save_folder(), PLAT_SAVE_IN_USE);
  EXPECT_FALSE(plat_saves_allowed());
  std::string sav = dir.file("dunvarrowick.sav");
  EXPECT_FALSE(plat_write_file_atomic(sav.c_str(), "mine", 4));
  EXPECT_FALSE(plat_file_exists(sav.c_str()));
  EXPECT_TRUE(temporaries(dir.path).empty());

  // The first copy ends; the next start owns the folder and saves.
  ASSERT_EQ(write(to_child[1], "x", 1), 1);
  waitpid(first, nullptr, 0);
  plat_test_release_save_folder();
  EXPECT_EQ(plat_claim_save_folder(), PLAT_SAVE_OWNED);
  EXPECT_TRUE(plat_saves_allowed());
  EXPECT_TRUE(plat_write_file_atomic(sav.c_str(), "mine", 4));
  plat_test_release_save_folder();
  plat_test_set_exe_path(nullptr);
  for (int fd : {to_child[0], to_child[1], from_child[0], from_child[1]}) close(fd);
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
  EXPECT_TRUE(temporaries(dir.path).empty());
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

// A FIFO or a device named like one of the game's files (the data file, the settings, a save,
// server.txt, a log) is neither read nor written, and the attempt returns at once: opening a
// FIFO used to wait for a writer, before the menu, where not even SIGTERM reached the game.
TEST(PlatFiles, SpecialFilesAreRefusedWithoutWaiting) {
  TempDir dir;
  std::string fifo = dir.file("dunvarrowick.sav"), dev = dir.file("server.txt");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(symlink("/dev/zero", dev.c_str()), 0);
  // Each call runs apart; one that hangs is released by opening the FIFO's other end, so the
  // test fails instead of hanging.
  auto bounded = [&](auto call, int release_flags) {
    std::future<int64_t> f = std::async(std::launch::async, call);
    if (f.wait_for(std::chrono::seconds(3)) == std::future_status::timeout) {
      // A waiting reader is released by a writer that comes and goes (it then reads the end);
      // a waiting writer by a reader that stays until the write is done (no broken pipe).
      int fd = open(fifo.c_str(), release_flags | O_NONBLOCK);
      if (fd >= 0 && release_flags == O_WRONLY) close(fd);
      int64_t r = f.get();
      if (fd >= 0 && release_flags == O_RDONLY) close(fd);
      ADD_FAILURE() << "the call waited on the FIFO";
      return r;
    }
    return f.get();
  };
  char buf[64];
  EXPECT_EQ(bounded([&] { return plat_read_file(fifo.c_str(), buf, sizeof buf); }, O_WRONLY), -1);
  EXPECT_EQ(bounded([&] { return (int64_t)plat_append_file(fifo.c_str(), "line\n", 5); }, O_RDONLY), 0);
  EXPECT_EQ(plat_read_file(dev.c_str(), buf, sizeof buf), -1) << "a device is not a file";
  ASSERT_EQ(symlink("/dev/null", dir.file("log.txt").c_str()), 0);
  EXPECT_FALSE(plat_append_file(dir.file("log.txt").c_str(), "x", 1));
  // A regular file behind a symbolic link is still read.
  write_whole_file(dir.file("real.cfg"), "101");
  ASSERT_EQ(symlink(dir.file("real.cfg").c_str(), dir.file("link.cfg").c_str()), 0);
  EXPECT_EQ(plat_read_file(dir.file("link.cfg").c_str(), buf, sizeof buf), 3);
}

// The temporary file of an atomic write is always a new file: a hard link planted under the
// name it will take is never written through (it used to be opened and truncated, and the
// save landed in the linked file).
TEST(PlatFiles, AtomicWriteNeverWritesThroughAPlantedLink) {
  TempDir dir;
  std::string victim = dir.file("victim.txt"), target = dir.file("dunvarrowick.sav");
  write_whole_file(victim, "the player's own file");
  // The names the next writes of this process would take (its own id and a count from 0).
  std::vector<std::string> planted;
  for (int n = 0; n < 1024; n++) {
    planted.push_back(target + "." + std::to_string(getpid()) + "-" + std::to_string(n) + ".tmp");
    ASSERT_EQ(link(victim.c_str(), planted.back().c_str()), 0);
  }
  bool written = plat_write_file_atomic(target.c_str(), "a new save", 10);
  EXPECT_EQ(read_whole_file(victim), "the player's own file");
  EXPECT_EQ(read_whole_file(target), written ? "a new save" : "");
  for (const std::string& p : planted) EXPECT_EQ(read_whole_file(p), "the player's own file");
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

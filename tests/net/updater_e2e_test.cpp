// The self-update of the real game against the loopback server over TLS: a newer build is
// downloaded, verified, swapped in and started in the same process; a wrong digest and a cut
// download leave the old executable running. The "newer build" is a copy of this game, stripped
// as a release is and with the build number the updater reads rewritten in its stamp.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "app/app_main.h"
#include "support/clip_banks.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "support/x_session.h"

namespace {

using Clock = std::chrono::steady_clock;

// A copy of the game, stripped as a shipped build is (the sanitizer build's program would
// otherwise pass the largest size an update may have), that takes itself for build.
std::string game_of_build(const TempDir& dir, uint32_t build) {
  std::string path = dir.file("next-build");
  std::error_code ec;
  std::filesystem::copy_file(DV_GAME_EXE, path, std::filesystem::copy_options::overwrite_existing, ec);
  if (ec || x_wait_exit(x_spawn({"strip", "--strip-all", path}, {}, "", ""), 60) != 0) return "";
  std::string bytes = read_whole_file(path);
  const std::string marker("DV-UPDATE-BUILD\0", 16);
  size_t at = bytes.find(marker);
  if (at == std::string::npos || bytes.find(marker, at + 1) != std::string::npos) return "";
  test_put_u32(bytes, at + 16, build);
  return bytes;
}

struct UpdatingGame {
  XDisplay display{true, "640x360x24"};
  TempDir dir;
  TestServer server;
  pid_t pid = -1;
  std::string old_bytes;

  std::string exe() const { return dir.file("dunvarrowick"); }
  std::string log() const { return read_whole_file(dir.file("logs/log.txt")); }

  bool start() {
    std::error_code ec;
    std::filesystem::copy_file(DV_GAME_EXE, exe(), ec);
    if (ec) return false;
    std::filesystem::copy_file(std::string(DV_TEST_BUILD_DIR) + "/dv.dat", dir.file("dv.dat"), ec);
    if (ec) return false;
    old_bytes = read_whole_file(exe());
    std::filesystem::create_directories(dir.file("appdata"));
    write_whole_file(dir.file("server.txt"), "localhost:" + std::to_string(server.port()) + " t");
    std::vector<std::string> env = {"DISPLAY=" + display.name, "LOCALAPPDATA=" + dir.file("appdata"),
                                    "DV_GLDIR=" + dir.file("logs"), "SDL_AUDIODRIVER=dummy",
                                    "LANG=C", "LC_ALL=", "LC_MESSAGES="};
    pid = x_spawn({"./dunvarrowick"}, env, dir.path, dir.file("stdout.txt"));
    return pid > 0;
  }

  bool running() {
    if (pid <= 0) return false;
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) {
      pid = -1;
      return false;
    }
    return true;
  }

  bool wait_log(const std::string& text, double seconds) {
    auto end = Clock::now() + std::chrono::milliseconds((int)(seconds * 1000));
    while (Clock::now() < end) {
      if (log().find(text) != std::string::npos) return true;
      if (!running()) return log().find(text) != std::string::npos;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  // A window close: the game ends with code 0.
  int terminate() {
    if (pid <= 0) return -3;
    kill(pid, SIGTERM);
    int rc = x_wait_exit(pid, 60);
    pid = -1;
    return rc;
  }

  ~UpdatingGame() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

#define NEED_GAME_TOOLS(g)                                                             \
  if (!(g).display.usable()) GTEST_SKIP() << "no DISPLAY: the game's window cannot open"; \
  if (!x_program_exists("strip")) GTEST_SKIP() << "strip is not installed"

}  // namespace

TEST(UpdaterEndToEnd, ANewerBuildIsSwappedInAndStartedInTheSameProcess) {
  UpdatingGame g;
  NEED_GAME_TOOLS(g);
  ASSERT_TRUE(g.server.start(true));
  std::string next = game_of_build(g.dir, APP_BUILD + 1);
  ASSERT_FALSE(next.empty());
  ASSERT_LT(next.size(), 8000000u);
  test_serve_update(g.server, APP_BUILD + 1, next);
  ASSERT_TRUE(g.start());
  pid_t first = g.pid;
  ASSERT_TRUE(g.wait_log("UPDATE applied build 2612102055", 180)) << g.log();
  // The new build runs in the old one's process and checks again: it is now current.
  ASSERT_TRUE(g.wait_log("UPDATE check mine=2612102055 server=2612102055", 180)) << g.log();
  EXPECT_TRUE(g.running());
  EXPECT_EQ(g.pid, first);
  std::string log = g.log();
  EXPECT_NE(log.find("UPDATE check mine=2612102054 server=2612102055 size=" + std::to_string(next.size())),
            std::string::npos);
  EXPECT_NE(log.find("UPDATE downloaded " + std::to_string(next.size()) + " bytes, hash ok"), std::string::npos);
  EXPECT_NE(log.find("UPDATE restart"), std::string::npos);
  EXPECT_EQ(log.find("UPDATE restart failed"), std::string::npos);
  // Two start lines: the old build's and the new build's.
  size_t starts = 0;
  for (size_t at = log.find("=== START build"); at != std::string::npos; at = log.find("=== START build", at + 1)) starts++;
  EXPECT_EQ(starts, 2u) << log;
  EXPECT_EQ(read_whole_file(g.exe()), next);
  struct stat st;
  ASSERT_EQ(stat(g.exe().c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR);
  EXPECT_FALSE(std::filesystem::exists(g.exe() + ".new"));
  // The new build removed the old one's ".old" copy at its start.
  EXPECT_FALSE(std::filesystem::exists(g.exe() + ".old"));
  EXPECT_EQ(g.terminate(), 0) << g.log();
  EXPECT_EQ(g.log().find("CRASH"), std::string::npos);
}

TEST(UpdaterEndToEnd, AWrongDigestOrACutDownloadLeavesTheOldGameRunning) {
  for (int kind = 0; kind < 2; kind++) {
    UpdatingGame g;
    NEED_GAME_TOOLS(g);
    ASSERT_TRUE(g.server.start(true));
    std::string next = game_of_build(g.dir, APP_BUILD + 1);
    ASSERT_FALSE(next.empty());
    g.server.set_file("/client/latest-linux.txt", test_update_description(APP_BUILD + 1, next));
    TestAnswer answer;
    answer.body = next;
    if (kind == 0) answer.body[next.size() / 2] ^= 0x40;  // one byte changed: another digest
    else answer.short_body = (long)next.size() / 3;       // the connection ends a third of the way
    g.server.set_answer("/client/dunvarrowick-linux", answer);
    ASSERT_TRUE(g.start());
    const char* why = kind == 0 ? "UPDATE failed: hash mismatch" : "UPDATE failed: the download broke off";
    ASSERT_TRUE(g.wait_log(why, 180)) << g.log();
    if (kind == 0) { EXPECT_NE(g.log().find("UPDATE bad hash"), std::string::npos); }
    // The menu keeps running the old build, and nothing beside it was written.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    EXPECT_TRUE(g.running()) << kind;
    EXPECT_EQ(read_whole_file(g.exe()), g.old_bytes) << kind;
    EXPECT_FALSE(std::filesystem::exists(g.exe() + ".new")) << kind;
    EXPECT_FALSE(std::filesystem::exists(g.exe() + ".old")) << kind;
    EXPECT_EQ(g.log().find("UPDATE applied"), std::string::npos) << kind;
    EXPECT_EQ(g.terminate(), 0) << g.log();
  }
}

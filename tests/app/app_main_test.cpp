// The real game under X: it starts, writes its start line, the GL line and the first MODE
// line, draws its first frame, takes real keys and clicks, and ends with exit code 0 on Esc, on a
// window close and on SIGTERM; without OpenGL 3.3 it stops with the message box and code 1.
// Each run has a private X server of its own (when Xvfb is installed), so keys sent to it
// cannot land in another test's window. Without a display the tests skip.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"
#include "support/x_session.h"

namespace {

using Clock = std::chrono::steady_clock;

// The game copied into a folder of its own, with its data and logs kept there.
struct Game {
  XDisplay display;
  TempDir dir;
  pid_t pid = -1;
  // A small screen: the software renderer draws every pass on every pixel, and three games may
  // run at once on a two-core machine.
  explicit Game(bool with_display = true) : display(with_display, "640x360x24") {}
  std::string exe() const { return dir.file("dunvarrowick"); }
  std::string startup_log() const { return read_whole_file(dir.file("dunvarrowick.log")); }
  std::string main_log() const { return read_whole_file(dir.file("logs/log.txt")); }

  bool start(const std::vector<std::string>& more_env = {}) {
    std::error_code ec;
    std::filesystem::copy_file(DV_GAME_EXE, exe(), ec);
    if (ec) return false;
    std::filesystem::create_directories(dir.file("appdata"));
    std::vector<std::string> env = {"DISPLAY=" + display.name,      "LOCALAPPDATA=" + dir.file("appdata"),
                                    "DV_GLDIR=" + dir.file("logs"),  "SDL_AUDIODRIVER=dummy",
                                    "LANG=C",                        "LC_ALL=",
                                    "LC_MESSAGES="};
    env.insert(env.end(), more_env.begin(), more_env.end());
    pid = x_spawn({"./dunvarrowick"}, env, dir.path, dir.file("stdout.txt"));
    return pid > 0;
  }

  bool xdotool(const std::vector<std::string>& args, double seconds = 10) {
    return x_xdotool(display.name, args, seconds);
  }

  bool wait_for(std::string (Game::*read)() const, const std::string& text, double seconds) {
    auto end = Clock::now() + std::chrono::milliseconds((int)(seconds * 1000));
    while (Clock::now() < end) {
      if ((this->*read)().find(text) != std::string::npos) return true;
      int status;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return (this->*read)().find(text) != std::string::npos;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

  int finish(double seconds) {
    if (pid <= 0) return -3;
    int rc = x_wait_exit(pid, seconds);
    pid = -1;
    return rc;
  }

  ~Game() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

#define NEED_DISPLAY(g)                                                                 \
  if (!(g).display.usable()) GTEST_SKIP() << "no DISPLAY: the game's window cannot open"; \
  if (!x_program_exists("xdotool")) GTEST_SKIP() << "xdotool is not installed"

// Waits for the first frame and checks what start-up wrote. The menu draws its backdrop battle
// behind the title, which a software renderer under a loaded test run draws at about a frame a
// second: the tests take input as soon as the game's loop runs.
void expect_started(Game& g) {
  ASSERT_TRUE(g.wait_for(&Game::main_log, " START-UP ", 120)) << g.startup_log() << g.main_log();
  std::string startup = g.startup_log();
  EXPECT_EQ(startup.rfind("start\r\nGL_VENDOR: ", 0), 0u) << startup;
  EXPECT_NE(startup.find("\r\nGL_RENDERER: "), std::string::npos);
  EXPECT_NE(startup.find("\r\nGL_VERSION: "), std::string::npos);
  EXPECT_NE(startup.find("\r\nshaders ok\r\n"), std::string::npos);
  std::string log = g.main_log();
  EXPECT_NE(log.find("=== START build 2612102054 proto 13, 64-bit; Linux "), std::string::npos) << log;
  EXPECT_NE(log.find(" MB, CPU x"), std::string::npos) << log;
  EXPECT_NE(log.find(" GL: "), std::string::npos) << log;
  if (g.display.private_screen()) {
    EXPECT_NE(log.find("; screen 640x360\r\n"), std::string::npos) << log;
  }
  EXPECT_NE(log.find("MODE MENU wmode=0 online=0 duel=0\r\n"), std::string::npos) << log;
  EXPECT_EQ(log.find("FAIL: "), std::string::npos) << log;
  EXPECT_EQ(log.find("FAIL shader"), std::string::npos) << log;
}

}  // namespace

TEST(Game, StartsTakesInputAndQuitsWithEscapeFromTheMenu) {
  Game g;
  NEED_DISPLAY(g);
  ASSERT_TRUE(g.start());
  expect_started(g);
  // Clicks, a drag, the wheel and typing reach the menu without ending or breaking it.
  ASSERT_TRUE(g.xdotool({"mousemove", "400", "300", "click", "1", "click", "3", "click", "4", "click", "5"}));
  ASSERT_TRUE(g.xdotool({"mousedown", "3", "mousemove", "500", "350", "mouseup", "3"}));
  ASSERT_TRUE(g.xdotool({"type", "--delay", "20", "qwe"}));
  ASSERT_TRUE(g.xdotool({"key", "q", "Tab", "BackSpace"}));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(g.main_log().find("CRASH"), std::string::npos);
  ASSERT_TRUE(g.xdotool({"key", "Escape"}));
  EXPECT_EQ(g.finish(60), 0) << g.main_log();
  EXPECT_EQ(g.main_log().find("CRASH"), std::string::npos);
}

TEST(Game, WindowCloseEndsWithCodeZero) {
  Game g;
  NEED_DISPLAY(g);
  ASSERT_TRUE(g.start());
  expect_started(g);
  ASSERT_TRUE(g.xdotool({"key", "alt+F4"}));
  EXPECT_EQ(g.finish(60), 0) << g.main_log();
}

TEST(Game, TerminateSignalIsAWindowClose) {
  Game g;
  NEED_DISPLAY(g);
  ASSERT_TRUE(g.start());
  ASSERT_TRUE(g.wait_for(&Game::main_log, " START-UP ", 120)) << g.main_log();
  kill(g.pid, SIGTERM);
  EXPECT_EQ(g.finish(60), 0) << g.main_log();
}

// FIFOs in the places of the settings, the save, the data file (beside the game and in its
// app-data folder) and server.txt: the game neither reads them nor waits on them. It reaches
// its menu, its log says the save is no regular file, the FIFOs stay as they were, and SIGTERM
// ends it. (Opening the settings FIFO used to hold the game before its window, where not even
// SIGTERM reached it.)
TEST(Game, SpecialFilesInPlaceOfItsFilesNeitherHoldNorStopIt) {
  Game g;
  NEED_DISPLAY(g);
  std::filesystem::create_directories(g.dir.file("appdata/Dunvarrowick"));
  const std::vector<std::string> fifos = {g.dir.file("dunvarrowick.cfg"), g.dir.file("dunvarrowick.sav"),
                                          g.dir.file("dv.dat"), g.dir.file("server.txt"),
                                          g.dir.file("appdata/Dunvarrowick/dv.dat")};
  for (const std::string& f : fifos) ASSERT_EQ(mkfifo(f.c_str(), 0600), 0) << f;
  ASSERT_TRUE(g.start());
  ASSERT_TRUE(g.wait_for(&Game::main_log, " START-UP ", 120)) << g.startup_log() << g.main_log();
  ASSERT_TRUE(g.wait_for(&Game::main_log, "DATA no server", 60)) << g.main_log();
  std::string log = g.main_log();
  EXPECT_NE(log.find("SAVE squad file refused: it is not a regular file"), std::string::npos) << log;
  EXPECT_NE(log.find("DATA file ok=0 app=0 size=0"), std::string::npos) << log;
  EXPECT_NE(log.find("DATA file ok=0 app=1 size=0"), std::string::npos) << log;
  EXPECT_NE(log.find("MODE MENU"), std::string::npos) << log;
  kill(g.pid, SIGTERM);
  EXPECT_EQ(g.finish(60), 0) << g.main_log();
  for (const std::string& f : fifos) {
    struct stat st;
    EXPECT_TRUE(lstat(f.c_str(), &st) == 0 && S_ISFIFO(st.st_mode)) << f;
  }
}

TEST(Game, WithoutOpenGl33ItStopsWithTheMessageAndCodeOne) {
  Game g;
  NEED_DISPLAY(g);
  // English stored in the settings on a Russian system: the language is settled before the
  // window exists, so even this stop speaks English.
  write_whole_file(g.dir.file("dunvarrowick.cfg"), "101");
  ASSERT_TRUE(g.start({"MESA_GL_VERSION_OVERRIDE=3.0", "LANG=ru_RU.UTF-8"}));
  ASSERT_TRUE(g.wait_for(&Game::main_log, "FAIL: OpenGL 3.3 not available", 30)) << g.main_log();
  std::string startup = g.startup_log();
  EXPECT_NE(startup.find("GL_VERSION: 3.0"), std::string::npos) << startup;
  EXPECT_NE(startup.find("\r\nFAIL: OpenGL 3.3\r\n"), std::string::npos) << startup;
  EXPECT_EQ(startup.find("shaders ok"), std::string::npos);
  // The message box waits for the player, and a bare X server gives it no focus by itself.
  // It is the one shown window without a class besides the root (xdotool cannot match its
  // UTF-8 title by name), so it is looked up that way, focused, and answered with Return.
  std::string box;
  auto end = Clock::now() + std::chrono::seconds(20);
  while (box.empty() && Clock::now() < end) {
    std::string ids = g.dir.file("ids.txt");
    x_wait_exit(x_spawn({"xdotool", "search", "--onlyvisible", "--classname", "^$"}, {"DISPLAY=" + g.display.name},
                        "", ids),
                10);
    std::string list = read_whole_file(ids);
    size_t first_end = list.find('\n');
    if (first_end != std::string::npos && first_end + 1 < list.size()) {
      box = list.substr(list.rfind('\n', list.size() - 2) + 1);
      while (!box.empty() && (box.back() == '\n' || box.back() == '\r')) box.pop_back();
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
  }
  ASSERT_FALSE(box.empty()) << "no message box appeared";
  std::string title = g.dir.file("title.txt");
  EXPECT_EQ(x_wait_exit(x_spawn({"xdotool", "getwindowname", box}, {"DISPLAY=" + g.display.name}, "", title), 10), 0);
  EXPECT_EQ(read_whole_file(title), "DUNVARROWICK\n");
  ASSERT_TRUE(g.xdotool({"windowfocus", "--sync", box, "key", "Return"}, 20));
  EXPECT_EQ(g.finish(60), 1) << g.main_log();
}

TEST(Game, WithoutAnyDisplayItStopsWithCodeOne) {
  // Needs no X: the window cannot open, the stop is logged and no box can wait for anyone.
  Game g(false);
  ASSERT_TRUE(g.start({"SDL_VIDEODRIVER=x11", "WAYLAND_DISPLAY="}));
  EXPECT_EQ(g.finish(30), 1) << g.main_log();
  std::string log = g.main_log();
  EXPECT_NE(log.find("=== START build 2612102054 proto 13"), std::string::npos) << log;
  EXPECT_NE(log.find("FAIL: window: "), std::string::npos) << log;
  EXPECT_NE(log.find("FAIL: OpenGL 3.3 not available"), std::string::npos) << log;
  EXPECT_EQ(g.startup_log(), "start\r\nFAIL: OpenGL 3.3\r\n");
}

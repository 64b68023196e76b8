// A real game process for the end-to-end online tests: the built game and its data file copied
// into a folder of its own with a server.txt, run on a private X screen of its own (so that keys
// sent to it cannot land in another window, and its screen can be captured whole), driven by
// xdotool and awaited through its log (DV_GLDIR puts the log in the folder).
#pragma once
#include <sys/types.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "support/temp_dir.h"
#include "support/x_session.h"

// A log file read as it grows: the game only appends to its log, so each read takes the new
// bytes alone; a new file in its place (the game's log rotation) or a shorter one is read whole.
class TestLogReader {
 public:
  explicit TestLogReader(std::string path) : path_(std::move(path)) {}
  // The whole text as it stands now ("" when there is no file).
  const std::string& read();

 private:
  std::string path_, text_;
  unsigned long long inode_ = 0;
};

class TestGameProcess {
 public:
  using Clock = std::chrono::steady_clock;

  // screen: the private screen ("WxHxD"); a small one keeps the software renderer quick.
  explicit TestGameProcess(const char* screen = "480x270x24");
  ~TestGameProcess();
  TestGameProcess(const TestGameProcess&) = delete;
  TestGameProcess& operator=(const TestGameProcess&) = delete;

  XDisplay display;
  TempDir dir;

  // Copies the game and its data file and writes server.txt and the settings file (low graphics,
  // every option off, Russian).
  bool prepare(const std::string& server_txt);
  // Starts the game in Russian with extra "NAME=value" entries in its environment.
  bool start(const std::vector<std::string>& env = {});
  bool running() const { return pid_ > 0; }
  // The window's close: the game leaves the world properly and ends. Its exit code.
  int close();

  // The log as written so far (read anew only where the game appended to it).
  std::string log() const;
  // How many times the log holds the text.
  int count(const std::string& text) const;
  // The running game has just ended by itself (it is reaped here; later calls are false).
  bool ended();

  bool xdotool(const std::vector<std::string>& args);
  // Until the game has drawn a frame after the last input: under the test speed seam a nudge of
  // the mouse, waited on until the game says it drew a frame after it;
  // otherwise a pause of at least 0.8 s, longer when the log shows slow frames (a busy machine's
  // software renderer).
  void settle();
  // Clicks at a point in interface units (the screen is 1080 units high), as click_pixel.
  bool click(float x, float y);
  // Clicks (twice for a double click, 120 ms apart) at a pixel of the screen. Under the test
  // speed seam it returns once the game says it has drawn a frame with each click (a busy
  // machine's slow frames hold clicks back, and a click sent again meanwhile would pair with
  // the first); otherwise it settles.
  bool click_pixel(int x, int y, int clicks = 1);
  // Types the text, then settles.
  bool type(const std::string& text);
  // Presses a key (an xdotool key name); under the test speed seam it returns once the game says
  // it has drawn a frame after the press.
  bool key(const std::string& name);
  // Saves the whole screen as a PNG under the build folder.
  void shot(const std::string& name);

 private:
  pid_t pid_ = -1;
  int height_ = 270;
  mutable TestLogReader log_{dir.file("logs/log.txt")};
  // Nudges the mouse there and back and waits until the game says it drew a frame after it.
  bool nudge_drawn();
};

class TestGameProgress;

// What a game's log held as far as it was scanned, whole lines only: each scan takes the lines
// added since the last one (a shorter text is a new log, scanned from its start).
struct TestLogScan {
  size_t end = 0;        // the offset scanned up to: the end of the last whole line
  size_t plain = 0;      // bytes of the lines that are not slow-frame ("HITCH") lines
  size_t hitches = 0;    // slow-frame lines
  long long slow_ms = 0, slowest_ms = 0;  // their milliseconds in all, and the longest
  std::string failure;   // the first line that says the game can go no further ("NET fail", "CRASH")
};
void test_log_scan(TestLogScan& scan, const std::string& text);

// Registers a nick with the password on the account screen by input (from the main menu); the
// game's account id, 0 when it did not get online. The new account's recovery code stays shown.
uint32_t test_register_by_input(TestGameProcess& g, TestGameProgress& progress, const std::string& nick,
                                const std::string& password);
// The turn and side of the log's last "TEST battle turn" line (-1, -1 before the first).
std::pair<int, int> test_last_battle_turn(const std::string& log);

// Waits on one or more games' progress: a wait gives up when none of their logs has grown (by
// anything but slow-frame lines) for the stall time, or when the whole run passes its overall
// bound, which grows by the length of every slow frame the games logged; a slow machine is never
// a failure, only games that stop moving. A game still drawing
// slow frames (a busy machine's software renderer, where one world frame can take seconds and
// an approach of two seconds of game time many of them) is given three stall times, and a stall
// time is at least ten of the slowest frame logged so far. A game whose log says it dropped its
// connection ("NET fail") or crashed can go no further: the wait fails at once with that line.
class TestGameProgress {
 public:
  TestGameProgress(std::vector<TestGameProcess*> games, std::chrono::seconds stall, std::chrono::seconds overall);
  // True while the games move on (each call may take the logs' sizes anew).
  bool moving();
  // Starts a wait's stall time afresh.
  void restart();
  // Waits until done() or the games stop moving (or one of them ends or fails); true when done.
  template <typename Done>
  bool wait(Done done);
  // Waits until the game's log holds the text n times.
  bool wait_line(TestGameProcess& game, const std::string& text, int n = 1);

 private:
  std::vector<TestGameProcess*> games_;
  std::vector<TestLogScan> scanned_;
  std::chrono::seconds stall_, overall_;
  TestGameProcess::Clock::time_point started_, last_progress_, last_frame_;
  size_t last_size_ = 0, last_hitches_ = 0;
  std::string failure_;  // the first failure line a game logged, reported once
  void pause();
};

// Accepts the caller's duel call in the invited game by a click at (x, y), the invitation popup's
// first answer: each new invitation from caller_id in the invited game's log is clicked as it comes
// (on a slow machine an invitation may run out before the click is taken; the caller's test seam
// calls again), until the caller logs that the duel began as its host. False when the games stopped.
bool test_accept_duel(TestGameProgress& progress, TestGameProcess& invited, TestGameProcess& caller, uint32_t caller_id,
                      float x, float y);

// The number after key in the last line of a game's log that holds head (-1 when there is none).
int test_logged_number(const std::string& log, const std::string& head, const std::string& key);

// Logs a game in by input from the main menu (the online button, nick, password, "play") and
// waits for the WORLD screen; false when the game stopped on the way.
bool test_online_log_in(TestGameProcess& g, TestGameProgress& progress, const std::string& nick,
                        const std::string& password);

template <typename Done>
bool TestGameProgress::wait(Done done) {
  restart();
  while (moving()) {
    if (done()) return true;
    if (!failure_.empty()) return false;
    for (TestGameProcess* g : games_)
      if (g->ended()) return done();
    pause();
  }
  return done();
}

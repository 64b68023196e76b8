#include "support/game_process.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <thread>

TestGameProcess::TestGameProcess(const char* screen) : display(true, screen) {
  const char* x = std::strchr(screen, 'x');
  if (x && std::atoi(x + 1) > 0) height_ = std::atoi(x + 1);
}

TestGameProcess::~TestGameProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

bool TestGameProcess::prepare(const std::string& server_txt) {
  std::error_code ec;
  std::filesystem::copy_file(DV_GAME_EXE, dir.file("dunvarrowick"), ec);
  if (ec) return false;
  std::filesystem::copy_file(DV_TEST_BUILD_DIR "/dv.dat", dir.file("dv.dat"), ec);
  if (ec) return false;
  std::filesystem::create_directories(dir.file("appdata"));
  write_whole_file(dir.file("server.txt"), server_txt);
  // Low graphics, every option off, Russian: the software renderer draws the low setting's frame
  // (its small shadow map, no multisampling or temporal targets) at a fraction of the high one's
  // cost. A case that needs other settings writes its own file after this.
  write_whole_file(dir.file("dunvarrowick.cfg"), "000");
  return true;
}

bool TestGameProcess::start(const std::vector<std::string>& extra) {
  std::vector<std::string> env = {"DISPLAY=" + display.name, "LOCALAPPDATA=" + dir.file("appdata"),
                                  "DV_GLDIR=" + dir.file("logs"), "SDL_AUDIODRIVER=dummy", "LANG=ru_RU.UTF-8",
                                  "LC_ALL=", "LC_MESSAGES="};
  // Frames are drawn for about a sixteenth of the time (every frame with input still is): the
  // software renderer's slow frames no longer hold the game's clock back or fill the processors.
  // The renderer's threads are two a game, whatever the machine, so that games and picture cases
  // run side by side do not outnumber its processors many times over.
  env.push_back("DV_TEST_DRAW_SHARE=16");
  const char* threads = std::getenv("LP_NUM_THREADS");
  env.push_back(std::string("LP_NUM_THREADS=") + (threads && *threads ? threads : "2"));
  env.insert(env.end(), extra.begin(), extra.end());
  pid_ = x_spawn({"./dunvarrowick"}, env, dir.path, dir.file("stdout.txt"));
  return pid_ > 0;
}

namespace {
// The longest frame the game logged as slow from `from` on, in milliseconds.
int slowest_hitch_ms(const std::string& text, size_t from) {
  int slowest = 0;
  for (size_t at = text.find("HITCH ", from); at != std::string::npos; at = text.find("HITCH ", at + 1))
    slowest = std::max(slowest, std::atoi(text.c_str() + at + 6));
  return slowest;
}
}  // namespace

int TestGameProcess::close() {
  if (pid_ <= 0) return -1;
  kill(pid_, SIGTERM);
  // The game ends after the frame it is in and one more: on a machine that draws a frame in tens of
  // seconds, 30 s is not enough, so the wait is at least four of the slowest frames logged.
  int wait_s = std::max(30, 4 * slowest_hitch_ms(log(), 0) / 1000);
  int rc = x_wait_exit(pid_, wait_s);
  pid_ = -1;
  return rc;
}

const std::string& TestLogReader::read() {
  struct stat st;
  if (::stat(path_.c_str(), &st) != 0) {
    text_.clear();
    return text_;
  }
  if ((unsigned long long)st.st_ino != inode_ || (size_t)st.st_size < text_.size()) {
    text_.clear();
    inode_ = (unsigned long long)st.st_ino;
  }
  if ((size_t)st.st_size > text_.size()) {
    if (FILE* f = std::fopen(path_.c_str(), "rb")) {
      if (std::fseek(f, (long)text_.size(), SEEK_SET) == 0) {
        char buf[16384];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text_.append(buf, n);
      }
      std::fclose(f);
    }
  }
  return text_;
}

std::string TestGameProcess::log() const { return log_.read(); }

int TestGameProcess::count(const std::string& text) const {
  std::string all = log();
  int found = 0;
  for (size_t at = all.find(text); at != std::string::npos; at = all.find(text, at + 1)) found++;
  return found;
}

bool TestGameProcess::ended() {
  int status;
  if (pid_ <= 0 || waitpid(pid_, &status, WNOHANG) != pid_) return false;
  pid_ = -1;
  return true;
}

// The bound only catches a hung xdotool: on a busy machine one run can take over ten seconds, and
// one cut short loses its input.
bool TestGameProcess::xdotool(const std::vector<std::string>& args) { return x_xdotool(display.name, args, 60); }

bool TestGameProcess::nudge_drawn() {
  const std::string drawn = "TEST input drawn";
  int before = count(drawn);
  if (!xdotool({"mousemove_relative", "1", "0", "mousemove_relative", "--", "-1", "0"})) return false;
  // Bounded all the same, as a click.
  auto end = Clock::now() + std::chrono::seconds(120);
  while (count(drawn) <= before && Clock::now() < end && !ended())
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return count(drawn) > before;
}

void TestGameProcess::settle() {
  // Under the test speed seam the game says when it has drawn a frame after input: a nudge of the
  // mouse (there and back), and back once it is drawn, so that the screen shows what the last
  // input did, however slowly the machine draws.
  if (count("TEST game time runs ") > 0) {
    nudge_drawn();
    return;
  }
  // Slow frames since the screen last changed (the start's own long first frames do not count).
  std::string text = log();
  size_t since = text.rfind("MODE ");
  int slowest = slowest_hitch_ms(text, since == std::string::npos ? 0 : since);
  int ms = std::min(4000, std::max(800, slowest * 5 / 2));
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

bool TestGameProcess::click(float x, float y) {
  float s = (float)height_ / 1080.0f;
  return click_pixel((int)(x * s), (int)(y * s));
}

bool TestGameProcess::click_pixel(int x, int y, int clicks) {
  const std::string taken = "TEST click taken";
  bool acknowledged = count("TEST game time runs ") > 0;
  int before = count(taken);
  std::vector<std::string> args = {"mousemove", std::to_string(x), std::to_string(y), "click"};
  if (clicks > 1) args.insert(args.end(), {"--repeat", std::to_string(clicks), "--delay", "120"});
  args.push_back("1");
  bool ok = xdotool(args);
  if (!ok || !acknowledged) {
    settle();
    return ok;
  }
  // Bounded all the same: a game that stopped drawing is the waiting test's failure to report.
  auto end = Clock::now() + std::chrono::seconds(120);
  while (count(taken) < before + clicks && Clock::now() < end && !ended())
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return count(taken) >= before + clicks;
}

bool TestGameProcess::type(const std::string& text) {
  bool ok = xdotool({"type", "--delay", "40", text});
  settle();
  return ok;
}

bool TestGameProcess::key(const std::string& name) {
  const std::string taken = "TEST key taken";
  bool acknowledged = count("TEST game time runs ") > 0;
  int before = count(taken);
  bool ok = xdotool({"key", name});
  if (!ok || !acknowledged) return ok;
  // Under the test speed seam: back once the game has drawn a frame after the press (bounded
  // all the same, as a click).
  auto end = Clock::now() + std::chrono::seconds(120);
  while (count(taken) <= before && Clock::now() < end && !ended())
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  return count(taken) > before;
}

void TestGameProcess::shot(const std::string& name) {
  // Under the draw seam the screen may show a frame some seconds old: the game draws afresh before
  // the picture is taken.
  if (count("TEST game time runs ") > 0) settle();
  else if (xdotool({"mousemove_relative", "1", "0", "mousemove_relative", "--", "-1", "0"})) settle();
  std::string out = std::string(DV_TEST_BUILD_DIR) + "/" + name;
  pid_t p = x_spawn({"import", "-display", display.name, "-window", "root", out}, {}, "", "");
  if (p > 0) x_wait_exit(p, 20);
}

// ---- progress ----

TestGameProgress::TestGameProgress(std::vector<TestGameProcess*> games, std::chrono::seconds stall,
                                   std::chrono::seconds overall)
    : games_(std::move(games)), scanned_(games_.size()), stall_(stall), overall_(overall) {
  started_ = last_progress_ = last_frame_ = TestGameProcess::Clock::now();
}

void TestGameProgress::restart() { last_progress_ = last_frame_ = TestGameProcess::Clock::now(); }

void test_log_scan(TestLogScan& scan, const std::string& text) {
  if (text.size() < scan.end) scan = TestLogScan();
  size_t end = text.rfind('\n');
  end = end == std::string::npos ? 0 : end + 1;
  for (size_t begin = scan.end; begin < end;) {
    size_t eol = text.find('\n', begin) + 1;
    std::string_view line(text.data() + begin, eol - begin);
    size_t at = line.find(" HITCH ");
    if (at != std::string_view::npos) {
      scan.hitches++;
      long long ms = std::atoll(text.c_str() + begin + at + 7);
      scan.slow_ms += ms;
      scan.slowest_ms = std::max(scan.slowest_ms, ms);
    } else {
      scan.plain += line.size();
    }
    if (scan.failure.empty() &&
        (line.find("NET fail") != std::string_view::npos || line.find("CRASH") != std::string_view::npos))
      scan.failure = std::string(line.substr(0, line.size() - 1));
    begin = eol;
  }
  scan.end = end;
}

bool TestGameProgress::moving() {
  TestGameProcess::Clock::time_point now = TestGameProcess::Clock::now();
  // Slow-frame lines come while a game stands still: they are not progress. Each log is scanned
  // from where the last call left off, whole lines only.
  size_t size = 0, hitches = 0;
  long long slow_ms = 0, slowest_ms = 0;
  for (size_t i = 0; i < games_.size(); i++) {
    std::string text = games_[i]->log();
    TestLogScan& scan = scanned_[i];
    test_log_scan(scan, text);
    if (failure_.empty() && !scan.failure.empty()) {
      failure_ = scan.failure;
      ADD_FAILURE() << "game " << i << " can go no further: " << failure_;
    }
    // A line still being written counts as progress, as it will whole.
    size += scan.plain + (text.size() - scan.end);
    hitches += scan.hitches;
    slow_ms += scan.slow_ms;
    slowest_ms = std::max(slowest_ms, scan.slowest_ms);
  }
  if (size != last_size_) {
    last_size_ = size;
    last_progress_ = now;
  }
  if (hitches != last_hitches_) {
    last_hitches_ = hitches;
    last_frame_ = now;
  }
  // The overall bound grows by the slow frames the games logged: a machine that draws slowly
  // gets the time it needs, while a game going round in circles at speed still meets the bound.
  if (now - started_ >= overall_ + std::chrono::milliseconds(slow_ms)) return false;
  // A frame that changes the game's state (a world to enter, a battle to set up) takes several
  // plain frames' time and logs nothing until it ends: where the slowest frame so far took
  // seconds, the stall time is at least ten of them.
  TestGameProcess::Clock::duration stall = stall_;
  if (std::chrono::milliseconds(10 * slowest_ms) > stall) stall = std::chrono::milliseconds(10 * slowest_ms);
  return now - last_progress_ < stall || (now - last_frame_ < stall && now - last_progress_ < 3 * stall);
}

void TestGameProgress::pause() { std::this_thread::sleep_for(std::chrono::milliseconds(100)); }

bool TestGameProgress::wait_line(TestGameProcess& game, const std::string& text, int n) {
  return wait([&] { return game.count(text) >= n; });
}

// ---- steps shared by the online tests ----

uint32_t test_register_by_input(TestGameProcess& g, TestGameProgress& progress, const std::string& nick,
                                const std::string& password) {
  constexpr float C = 960;  // the centre of the 1920-unit wide interface
  if (!progress.wait_line(g, "MODE MENU")) return 0;
  g.click(C, 552 + 32);  // the main menu's online button (no campaign saved: the second button)
  if (!progress.wait_line(g, "MODE WMENU")) return 0;
  g.click(C - 230 + 100, 606 + 18);  // "registration"
  g.click(C, 345 + 28 + 23);         // the nick's box
  g.type(nick);
  g.click(C - 230 + 100, 435 + 28 + 23);  // the password's box
  g.type(password);
  g.click(C + 6 + 100, 435 + 28 + 23);  // the repeat
  g.type(password);
  g.click(C, 540 + 29);  // "register"
  if (!progress.wait_line(g, "MODE WORLD")) return 0;
  std::string l = g.log();
  size_t at = l.find("NET online id=");
  return at == std::string::npos ? 0 : (uint32_t)std::strtoul(l.c_str() + at + 14, nullptr, 10);
}

std::pair<int, int> test_last_battle_turn(const std::string& log) {
  const std::string head = "TEST battle turn ";
  size_t at = log.rfind(head);
  if (at == std::string::npos) return {-1, -1};
  int turn = -1, side = -1;
  if (std::sscanf(log.c_str() + at + head.size(), "%d side %d", &turn, &side) != 2) return {-1, -1};
  return {turn, side};
}

int test_logged_number(const std::string& log, const std::string& head, const std::string& key) {
  size_t at = log.rfind(head);
  if (at == std::string::npos) return -1;
  size_t end = log.find('\n', at);
  size_t k = log.find(key, at);
  if (k == std::string::npos || k > end) return -1;
  return std::atoi(log.c_str() + k + key.size());
}

bool test_online_log_in(TestGameProcess& g, TestGameProgress& progress, const std::string& nick,
                        const std::string& password) {
  constexpr float centre = 960;  // the centre of the 1920-unit wide interface
  if (!progress.wait_line(g, "MODE MENU")) return false;
  g.click(centre, 552 + 32);  // the main menu's online button
  if (!progress.wait_line(g, "MODE WMENU")) return false;
  g.click(centre, 345 + 28 + 23);  // the nick's box
  g.type(nick);
  g.click(centre, 435 + 28 + 23);  // the password's box
  g.type(password);
  g.click(centre, 540 + 29);  // "play"
  return progress.wait_line(g, "MODE WORLD");
}

bool test_accept_duel(TestGameProgress& progress, TestGameProcess& invited, TestGameProcess& caller, uint32_t caller_id,
                      float x, float y) {
  const std::string invitation = "DUEL invitation from " + std::to_string(caller_id);
  int clicked = 0;
  return progress.wait([&] {
    if (caller.count("DUEL host squad=") > 0) return true;
    int invitations = invited.count(invitation);
    if (invitations > clicked) {
      clicked = invitations;
      // The invitation is logged as it arrives: its pop-up takes the click once a frame has shown it.
      invited.settle();
      invited.click(x, y);
    }
    return false;
  });
}

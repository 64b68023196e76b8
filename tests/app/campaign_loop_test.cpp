// The offline campaign played by input on the real game: New game, the base, the first
// contract, the battle on auto-play until it is decided, back to the base, to the menu and out;
// then the log's MODE lines show the round in order and the save file holds the campaign after
// the battle, not the one of the new game; started again, Continue brings that campaign back. A
// second round continues a campaign saved at level 4 and plays its rescue until it is won. Game
// time runs sixteen update steps a frame through the test seam, so that the battles are decided
// within the time CI gives. Each run has a private X server of its own, so keys sent to it
// cannot land in another test's window. The test waits on the game's progress (its log grows
// with every mode change and, under the seam, every battle turn), not on a fixed time: a slow
// machine is never a failure, only a game that stops moving.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "battle/unit.h"
#include "squad/save_blocks.h"
#include "squad/squad.h"
#include "support/temp_dir.h"
#include "support/x_session.h"

namespace {

using Clock = std::chrono::steady_clock;

// The game copied into a folder of its own, run on a tiny private screen (the software renderer
// draws every pass on every pixel; the interface scales to any height).
struct CampaignGame {
  XDisplay display{true, "320x180x24"};
  TempDir dir;
  pid_t pid = -1;
  // A wait gives up when the log has not grown for this long, and the whole run within the
  // overall bound (under the longest time ctest and the suite runner give a test).
  static constexpr std::chrono::seconds kStall{180};
  static constexpr std::chrono::seconds kOverall{900};
  Clock::time_point started = Clock::now();
  Clock::time_point last_progress = Clock::now();
  size_t last_log_size = 0;

  std::string log() const { return read_whole_file(dir.file("logs/log.txt")); }
  std::string save() const { return read_whole_file(dir.file("dunvarrowick.sav")); }

  bool start() {
    std::error_code ec;
    const auto keep = std::filesystem::copy_options::skip_existing;
    std::filesystem::copy_file(DV_GAME_EXE, dir.file("dunvarrowick"), keep, ec);
    if (ec) return false;
    std::filesystem::copy_file(DV_TEST_BUILD_DIR "/dv.dat", dir.file("dv.dat"), keep, ec);
    if (ec) return false;
    std::filesystem::create_directories(dir.file("appdata"));
    // Low graphics, every option off, English (as the locale below): the software renderer's
    // frames at the low setting's cost. Kept from one start to the next.
    if (!std::filesystem::exists(dir.file("dunvarrowick.cfg"))) write_whole_file(dir.file("dunvarrowick.cfg"), "001");
    std::vector<std::string> env = {"DISPLAY=" + display.name, "LOCALAPPDATA=" + dir.file("appdata"),
                                    "DV_GLDIR=" + dir.file("logs"), "SDL_AUDIODRIVER=dummy", "LANG=C", "LC_ALL=",
                                    "LC_MESSAGES=", "DV_TEST_SPEED=16", "DV_TEST_DRAW_SHARE=16"};
    // Two renderer threads a game, as the online tests' games (support/game_process.cpp).
    const char* threads = std::getenv("LP_NUM_THREADS");
    env.push_back(std::string("LP_NUM_THREADS=") + (threads && *threads ? threads : "2"));
    pid = x_spawn({"./dunvarrowick"}, env, dir.path, dir.file("stdout.txt"));
    return pid > 0;
  }
  // Bounded only against a hung xdotool (a busy machine's run can take over ten seconds).
  bool xdotool(const std::vector<std::string>& args) { return x_xdotool(display.name, args, 60); }
  // Clicks at a point given in interface units (the screen is 1080 units high).
  bool click_units(float x, float y) {
    float s = 180.0f / 1080.0f;
    return xdotool({"mousemove", std::to_string((int)(x * s)), std::to_string((int)(y * s)), "click", "1"});
  }
  // True while the game moves on: its log grew within the stall time, and the run is within its
  // overall bound, which grows by the length of every slow frame the game logged (a slow machine
  // gets the time it needs). Each wait starts its stall time afresh.
  bool progressing() {
    Clock::time_point now = Clock::now();
    std::string text = log();
    if (text.size() != last_log_size) {
      last_log_size = text.size();
      last_progress = now;
    }
    long long slow_ms = 0;
    for (size_t at = text.find(" HITCH "); at != std::string::npos; at = text.find(" HITCH ", at + 1))
      slow_ms += std::atoll(text.c_str() + at + 7);
    return now - last_progress < kStall && now - started < kOverall + std::chrono::milliseconds(slow_ms);
  }
  void wait_begins() { last_progress = Clock::now(); }
  // Waits until the log holds the line n times (counted from the start), while the game moves on.
  bool wait_line(const std::string& line, int n) {
    wait_begins();
    while (progressing()) {
      std::string text = log();
      int found = 0;
      for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) found++;
      if (found >= n) return true;
      int status;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        pid = -1;
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }
  // Skips the landing of the nth battle of the run and lets the squad play itself. The auto-play
  // key is taken only once the landing intro is over, so it goes after the game says so; and the
  // campaign keeps auto-play on from one battle to the next, where the key would switch it off.
  bool auto_play(int nth) {
    if (!xdotool({"key", "space"}) || !wait_line("TEST battle intro over", nth)) return false;
    std::string text = log();
    size_t last = text.rfind("TEST auto-play ");
    if (last != std::string::npos && text.compare(last, 16, "TEST auto-play 1") == 0) return true;
    int on = 0;
    for (size_t at = text.find("TEST auto-play 1"); at != std::string::npos; at = text.find("TEST auto-play 1", at + 1)) on++;
    return xdotool({"key", "p"}) && wait_line("TEST auto-play 1", on + 1);
  }
  // Esc on the menu ends the game: its exit code (-1 when it did not end in time). The game ends
  // after the frame it is in and one more: the wait is at least four of the slowest frames logged.
  int quit_from_menu() {
    if (!xdotool({"key", "Escape"})) return -1;
    std::string text = log();
    long long slowest_ms = 0;
    for (size_t at = text.find(" HITCH "); at != std::string::npos; at = text.find(" HITCH ", at + 1))
      slowest_ms = std::max(slowest_ms, std::atoll(text.c_str() + at + 7));
    int rc = x_wait_exit(pid, std::max(30, (int)(4 * slowest_ms / 1000)));
    pid = -1;
    return rc;
  }
  ~CampaignGame() {
    if (pid > 0) {
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
    }
  }
};

int count_lines(const std::string& text, const std::string& line) {
  int found = 0;
  for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) found++;
  return found;
}

int32_t word(const std::string& block, int32_t at) {
  const uint8_t* p = (const uint8_t*)block.data() + at;
  return (int32_t)((uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24);
}

}  // namespace

TEST(CampaignLoop, NewGameContractAutoPlayedBattleBackToBaseSavedAndContinued) {
  CampaignGame g;
  if (!g.display.usable()) GTEST_SKIP() << "no DISPLAY: the game's window cannot open";
  if (!x_program_exists("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  ASSERT_TRUE(g.start());
  ASSERT_TRUE(g.wait_line("MODE MENU", 1)) << g.log();
  // New game: the menu's first button while there is no save (the screen is 1920 units wide).
  ASSERT_TRUE(g.click_units(960, 508));
  ASSERT_TRUE(g.wait_line("MODE BASE", 1)) << g.log();
  std::string new_game = g.save();
  ASSERT_EQ(new_game.size(), (size_t)SQUAD_BLOCK_BYTES) << "entering the base saves";
  // The first contract card's button.
  ASSERT_TRUE(g.click_units(1920 - 90, 628));
  ASSERT_TRUE(g.wait_line("MODE PLAY", 1)) << g.log();
  // Skip the landing, then the squad plays itself.
  ASSERT_TRUE(g.auto_play(1)) << g.log();
  g.wait_begins();
  while (g.progressing() && g.log().find("MODE WIN") == std::string::npos &&
         g.log().find("MODE LOSE") == std::string::npos)
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  std::string log = g.log();
  bool won = log.find("MODE WIN") != std::string::npos;
  ASSERT_TRUE(won || log.find("MODE LOSE") != std::string::npos) << "the battle stopped moving before it was decided\n" << log;
  // Leave the result screen, then the base, then the menu.
  ASSERT_TRUE(g.xdotool({"key", "Escape"}));
  ASSERT_TRUE(g.wait_line("MODE BASE", 2)) << g.log();
  ASSERT_TRUE(g.xdotool({"key", "Escape"}));
  ASSERT_TRUE(g.wait_line("MODE MENU", 2)) << g.log();
  EXPECT_EQ(g.quit_from_menu(), 0) << g.log();

  // The MODE lines in the order of the round.
  log = g.log();
  const char* order[] = {"MODE MENU", "MODE BASE", "MODE PLAY", won ? "MODE WIN" : "MODE LOSE", "MODE BASE",
                         "MODE MENU"};
  size_t at = 0;
  for (const char* line : order) {
    at = log.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << " missing in order\n" << log;
    at++;
  }
  EXPECT_EQ(log.find("CRASH"), std::string::npos) << log;
  EXPECT_EQ(log.find("FAIL"), std::string::npos) << log;

  // The save holds the campaign after the battle.
  std::string after = g.save();
  ASSERT_EQ(after.size(), (size_t)SQUAD_BLOCK_BYTES);
  EXPECT_EQ(word(after, SQB_MAGIC), (int32_t)SQUAD_BLOCK_MAGIC);
  EXPECT_EQ(word(after, SQB_CAMPAIGN_LEVEL), 1) << "a contract does not advance the story";
  EXPECT_NE(after, new_game) << "the battle's outcome reached the save";
  if (won) {
    EXPECT_GT(word(after, SQB_MONEY), word(new_game, SQB_MONEY)) << "a won contract pays";
  }

  // Start again: Continue (the menu's first button now) brings the campaign back to the base.
  ASSERT_TRUE(g.start());
  ASSERT_TRUE(g.wait_line("MODE MENU", 3)) << g.log();
  ASSERT_TRUE(g.click_units(960, 508));
  ASSERT_TRUE(g.wait_line("MODE BASE", 3)) << g.log();
  ASSERT_TRUE(g.xdotool({"key", "Escape"}));
  ASSERT_TRUE(g.wait_line("MODE MENU", 4)) << g.log();
  EXPECT_EQ(g.quit_from_menu(), 0) << g.log();
  std::string continued = g.save();
  ASSERT_EQ(continued.size(), (size_t)SQUAD_BLOCK_BYTES);
  for (int32_t at : {(int32_t)SQB_CAMPAIGN_LEVEL, (int32_t)SQB_MONEY, (int32_t)SQB_PARTS, (int32_t)SQB_LOSSES,
                     (int32_t)SQB_KILLS, (int32_t)SQB_EVENTS})
    EXPECT_EQ(word(continued, at), word(after, at)) << "field at byte " << at << " after Continue";
}

// A campaign saved at level 4, the rescue: Continue, free play, the squad frees the held person
// and brings it to the near edge on auto-play. A lost rescue is played again from the base, as a
// player would, until it is won (most are: the freed person can fall to the machines' fire);
// the won level is saved as level 5.
TEST(CampaignLoop, TheRescueOfLevelFourIsPlayedFromASaveUntilWonAndTheNextLevelSaved) {
  CampaignGame g;
  if (!g.display.usable()) GTEST_SKIP() << "no DISPLAY: the game's window cannot open";
  if (!x_program_exists("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  // The prepared campaign at level 4: a seasoned squad of four (level 6, the base upgraded, each
  // with the shop's weapon of its class), which wins about four rescues in five.
  static const int32_t weapons[4] = {5, 4, 6, 4};
  squad_count = 4;
  for (int i = 0; i < 4; i++) {
    unit_init_recruit(&squad_roster[i], i);
    squad_roster[i].level = 6;
    squad_roster[i].weapon = weapons[i];
    squad_selected[i] = 1;
  }
  for (int u = 0; u < BASE_UPGRADES; u++) base_upgrade_levels[u] = 2;
  base_campaign_level = 4;
  profile_money = 60;
  squad_block_build();
  write_whole_file(g.dir.file("dunvarrowick.sav"), std::string((const char*)squad_block, SQUAD_BLOCK_BYTES));
  ASSERT_TRUE(g.start());
  ASSERT_TRUE(g.wait_line("MODE MENU", 1)) << g.log();
  // Continue: the menu's first button while a save exists.
  ASSERT_TRUE(g.click_units(960, 508));
  ASSERT_TRUE(g.wait_line("MODE BASE", 1)) << g.log();
  // About four rescues in five are won: six tries leave a chance of failure far below one in
  // ten thousand, while a game that stops moving fails at its stall time.
  const int max_tries = 6;
  int played = 0, won = 0;
  while (won == 0 && played < max_tries) {
    // Free play: the level's own battle (the button under the contract cards; the screen is
    // 1920 units wide).
    ASSERT_TRUE(g.click_units(1920 - 440 + 205, 1002));
    ASSERT_TRUE(g.wait_line("MODE PLAY", played + 1)) << g.log();
    played++;
    ASSERT_TRUE(g.auto_play(played)) << g.log();
    std::string log;
    g.wait_begins();
    while (g.progressing()) {
      log = g.log();
      if (count_lines(log, "MODE WIN") + count_lines(log, "MODE LOSE") >= played) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    won = count_lines(log, "MODE WIN");
    ASSERT_EQ(count_lines(log, "MODE WIN") + count_lines(log, "MODE LOSE"), played)
        << "battle " << played << " was not decided while the game moved on\n" << log;
    ASSERT_TRUE(g.xdotool({"key", "Escape"}));
    ASSERT_TRUE(g.wait_line("MODE BASE", played + 1)) << g.log();
  }
  ASSERT_EQ(won, 1) << "the rescue was not won in " << played << " battles\n" << g.log();
  ASSERT_TRUE(g.xdotool({"key", "Escape"}));
  ASSERT_TRUE(g.wait_line("MODE MENU", 2)) << g.log();
  EXPECT_EQ(g.quit_from_menu(), 0) << g.log();
  std::string log = g.log();
  EXPECT_EQ(log.find("CRASH"), std::string::npos) << log;
  std::string after = g.save();
  ASSERT_EQ(after.size(), (size_t)SQUAD_BLOCK_BYTES);
  EXPECT_EQ(word(after, SQB_CAMPAIGN_LEVEL), 5) << "the won rescue advanced the story";
  EXPECT_GT(word(after, SQB_MONEY), 60) << "a won level pays";
}

// The factory played by input on the real game, offline: a campaign saved with a squad of four
// is continued from the menu; on arriving in the base the factory test seam (DV_TEST_FACTORY)
// sends the first soldier into the level of a fixed seed (the world offers no factory site
// offline: the site dialog asks the server). In the level the player walks with W, turns with
// the mouse and holds its left button down, the auto-aim seam (DV_TEST_AUTO_AIM) turning the view
// to a machine in sight and firing only at one; from the second wave on the button is let go,
// until the level is won or the player goes down; Enter on the end overlay returns to the base,
// Esc to the menu and out. The log's MODE lines show the round in order, its wave lines the kills
// and its FACTORY line the result. Game time runs 32 update steps a drawn frame through the speed
// seam. The screens along the way are saved as factory_loop_*.png under
// the build folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "battle/unit.h"
#include "squad/save_blocks.h"
#include "squad/squad.h"
#include "support/game_process.h"

namespace {

int count_of(const std::string& text, const std::string& line) {
  int found = 0;
  for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) found++;
  return found;
}

bool decided(const std::string& log) {
  return log.find("TEST factory state 1") != std::string::npos || log.find("TEST factory state 2") != std::string::npos;
}

}  // namespace

TEST(FactoryLoop, AFactoryLevelEnteredFromTheBasePlayedByInputUntilDecidedAndBackToTheBase) {
  TestGameProcess g("480x270x24");
  if (!g.display.usable()) GTEST_SKIP() << "no DISPLAY: the game's window cannot open";
  if (!g.display.private_screen()) GTEST_SKIP() << "keys on a shared display could reach another window";
  if (!x_program_exists("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  // The prepared campaign: a squad of four recruits, the first of whom goes in.
  squad_count = 4;
  for (int i = 0; i < 4; i++) {
    unit_init_recruit(&squad_roster[i], i);
    squad_selected[i] = 1;
  }
  base_campaign_level = 1;
  profile_money = 60;
  squad_block_build();
  ASSERT_TRUE(g.prepare(""));
  write_whole_file(g.dir.file("dunvarrowick.sav"), std::string((const char*)squad_block, SQUAD_BLOCK_BYTES));
  write_whole_file(g.dir.file("dunvarrowick.cfg"), "000");  // low graphics: the software renderer is quick
  TestGameProgress progress{{&g}, std::chrono::seconds(90), std::chrono::seconds(600)};
  ASSERT_TRUE(g.start({"DV_TEST_SPEED=32", "DV_TEST_FACTORY=4242", "DV_TEST_AUTO_AIM=1"}));
  ASSERT_TRUE(progress.wait_line(g, "TEST factory entry armed seed 4242")) << g.log();
  ASSERT_TRUE(progress.wait_line(g, "TEST factory auto-aim on")) << g.log();
  ASSERT_TRUE(progress.wait_line(g, "START-UP")) << g.log();  // the first frame is drawn
  g.shot("factory_loop_1_menu.png");
  // Continue: the menu's first button while a save exists; the base hands over to the level.
  ASSERT_TRUE(g.click(960, 508));
  ASSERT_TRUE(progress.wait_line(g, "MODE BASE")) << g.log();
  ASSERT_TRUE(progress.wait_line(g, "MODE FAC")) << g.log();
  ASSERT_TRUE(progress.wait_line(g, "TEST factory state 0")) << g.log();
  g.shot("factory_loop_2_entered.png");

  // Play: W held, the mouse turns and fires bursts, until the level is decided (the
  // machines find the player and the waves come in a minute of game time). Each round ends on a
  // key the game acknowledges, so the log grows while it plays.
  bool shot_midway = false;
  progress.restart();
  g.xdotool({"keydown", "w"});
  g.xdotool({"mousedown", "1"});
  bool firing = true;
  for (int round = 0; round < 1500 && !decided(g.log()) && progress.moving() && g.running(); round++) {
    g.xdotool({"mousemove_relative", "--", round % 6 < 3 ? "40" : "-25", "0"});
    g.key("space");  // a jump: a key the game acknowledges after a drawn frame
    if (firing && g.log().find("TEST factory wave 2") != std::string::npos) {
      // The boss comes only after five minutes of game time: from the second wave on the player
      // holds fire, and the machines decide the level within a few minutes of a busy machine.
      g.xdotool({"mouseup", "1"});
      firing = false;
    }
    if (!shot_midway && round == 8) {
      g.shot("factory_loop_3_playing.png");
      shot_midway = true;
    }
  }
  if (firing) g.xdotool({"mouseup", "1"});
  g.xdotool({"keyup", "w"});
  std::string log = g.log();
  ASSERT_TRUE(decided(log)) << "the level stopped moving before it was decided\n" << log;
  bool won = log.find("TEST factory state 1") != std::string::npos;
  // Drawn frames bring the end overlay up (it fades in over a second and a half of game time
  // after the first; a jump no longer acts).
  for (int i = 0; i < 6; i++) g.key("space");
  g.shot("factory_loop_4_end.png");
  // Enter on the end overlay (taken once it has stood a moment) returns to the base.
  ASSERT_TRUE(progress.wait([&] {
    if (count_of(g.log(), "MODE BASE") >= 2) return true;
    g.key("Return");
    return count_of(g.log(), "MODE BASE") >= 2;
  })) << g.log();
  g.shot("factory_loop_5_base.png");
  ASSERT_TRUE(g.key("Escape"));
  ASSERT_TRUE(progress.wait_line(g, "MODE MENU", 2)) << g.log();
  ASSERT_TRUE(g.xdotool({"key", "Escape"}));
  ASSERT_TRUE(progress.wait([&] { return !g.running() || g.ended(); })) << g.log();

  log = g.log();
  const char* order[] = {"MODE MENU", "MODE BASE", "MODE FAC", won ? "TEST factory state 1" : "TEST factory state 2",
                         won ? "FACTORY left won" : "FACTORY left down", "MODE BASE", "MODE MENU"};
  size_t at = 0;
  for (const char* line : order) {
    at = log.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << " missing in order\n" << log;
    at++;
  }
  EXPECT_EQ(count_of(log, "MODE FAC"), 1) << "the seam enters the level once\n" << log;
  EXPECT_EQ(log.find("CRASH"), std::string::npos) << log;
  size_t result = log.find("FACTORY left");
  std::printf("%s\n", log.substr(result, log.find('\n', result) - result).c_str());
}

// The online air combat from end to end: two real game processes on the loopback game server log
// in, and on the WORLD screen each opens the air combat queue by its toolbar icon and joins it by
// the panel's first button. The server fills the match with bots and starts it on both (the first
// to join is the host and flies the bots); one game flies its airship by keys and the mouse, the
// other by the bot code (the DV_TEST_AIR_BOT seam). The match ends with one result on both, and
// both return to WORLD by themselves. Each game logs its queue, the start and the result; the
// screens of each step are saved as air_loop_*.png under the build folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "support/game_process.h"
#include "support/test_account_server.h"
#include "support/test_air_server.h"
#include "support/test_game_server.h"
#include "support/test_world_server.h"

namespace {

// Opens the queue by its icon and joins by the panel's first button; true once the server's
// status shows the game queued.
bool join_queue(TestGameProcess& g, TestGameProgress& progress, const char* name) {
  if (!progress.wait_line(g, "AIR queue icon x=")) return false;
  int x = test_logged_number(g.log(), "AIR queue icon", "x=");
  g.settle();
  g.click((float)x + 28.0f, 20.0f + 28.0f);
  if (!progress.wait_line(g, "AIR queue panel")) return false;
  int px = test_logged_number(g.log(), "AIR queue panel", "x=");
  int py = test_logged_number(g.log(), "AIR queue panel", "y=");
  if (!progress.wait_line(g, "AIR queue status")) return false;
  g.shot(std::string("air_loop_queue_") + name + ".png");
  g.click((float)px + 16.0f + 204.0f, (float)py + 100.0f + 23.0f);
  return progress.wait([&] { return test_logged_number(g.log(), "AIR queue status", "joined=") == 1; });
}

}  // namespace

TEST(AirLoop, TwoGamesJoinTheQueueFromTheWorldPlayAMatchWithBotsAndReturn) {
  TestGameProcess a, b;
  if (!a.display.usable()) GTEST_SKIP() << "no DISPLAY: the game's window cannot open";
  if (!a.display.private_screen() || !b.display.private_screen())
    GTEST_SKIP() << "keys on a shared display could reach another window";
  if (!x_program_exists("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  TestGameServer server;
  TestAccountServer accounts(server);
  accounts.add_account(u"Falcon3", u"air-pass-42");
  accounts.add_account(u"Kestrel7", u"air-pass-42");
  accounts.send_rules = true;  // the queue is offered by the rules' switch
  test_world_server_install(server);
  TestAirServer air;
  air.ships = 4;
  air.hp = 150;
  air.armour = 10;
  air.match_seconds = 150;
  air.fill_seconds = 600;  // the match waits for both games
  test_air_server_install(server, air);
  ASSERT_TRUE(server.start(false));
  ASSERT_TRUE(a.prepare(server.server_txt()));
  ASSERT_TRUE(b.prepare(server.server_txt()));
  TestGameProgress progress({&a, &b}, std::chrono::seconds(150), std::chrono::seconds(1500));

  ASSERT_TRUE(a.start({"DV_TEST_SPEED=2"}));
  ASSERT_TRUE(b.start({"DV_TEST_SPEED=2", "DV_TEST_AIR_BOT=1"}));
  ASSERT_TRUE(test_online_log_in(a, progress, "Falcon3", "air-pass-42")) << a.log();
  ASSERT_TRUE(test_online_log_in(b, progress, "Kestrel7", "air-pass-42")) << b.log();
  a.shot("air_loop_world_a.png");

  // Both join from the WORLD screen; the first in the queue becomes the host.
  ASSERT_TRUE(join_queue(a, progress, "a")) << a.log();
  a.shot("air_loop_joined_a.png");
  ASSERT_TRUE(join_queue(b, progress, "b")) << b.log();
  ASSERT_TRUE(progress.wait([&] {
    air.poll();
    return a.count("AIR match start") > 0 && b.count("AIR match start") > 0;
  })) << a.log() << b.log();
  std::string al = a.log(), bl = b.log();
  EXPECT_NE(al.find("AIR match start own=0 host=0 ships=4"), std::string::npos) << al;
  EXPECT_NE(bl.find("AIR match start own=1 host=0 ships=4"), std::string::npos) << bl;
  EXPECT_EQ(test_logged_number(al, "AIR match start", "seed="), test_logged_number(bl, "AIR match start", "seed="));
  EXPECT_NE(bl.find("TEST air combat own ship flown by the bot"), std::string::npos);
  ASSERT_TRUE(progress.wait_line(a, "MODE FAC")) << a.log();

  // Game a flies by input: full throttle, the gun held, weaving left and right. Each turn
  // is new input, which the game draws at once: a turn every 6 s leaves most of a slow machine's
  // frames undrawn.
  a.xdotool({"keydown", "w"});
  a.xdotool({"mousedown", "1"});
  bool shots = false, left = false;
  auto turned = std::chrono::steady_clock::now();
  bool ended = progress.wait([&] {
    air.poll();
    if (std::chrono::steady_clock::now() - turned > std::chrono::seconds(6)) {
      turned = std::chrono::steady_clock::now();
      a.xdotool({"keyup", left ? "a" : "d"});
      left = !left;
      a.xdotool({"keydown", left ? "a" : "d"});
    }
    if (!shots && air.seen().states_sent > 50) {
      shots = true;
      a.shot("air_loop_match_a.png");
      b.shot("air_loop_match_b.png");
    }
    return a.count("AIR result") > 0 && b.count("AIR result") > 0;
  });
  a.xdotool({"keyup", left ? "a" : "d"});
  a.xdotool({"keyup", "w"});
  a.xdotool({"mouseup", "1"});
  al = a.log(), bl = b.log();
  write_whole_file(DV_TEST_BUILD_DIR "/air_loop_a_log.txt", al);
  write_whole_file(DV_TEST_BUILD_DIR "/air_loop_b_log.txt", bl);
  ASSERT_TRUE(ended) << "no result on both\nA\n" << al << "\nB\n" << bl;
  a.shot("air_loop_result_a.png");
  b.shot("air_loop_result_b.png");

  // One result: the winning team the same on both, each seeing it from its own side (a on team
  // 0, b on team 1).
  TestAirServer::Seen seen = air.seen();
  EXPECT_EQ(seen.results, 1);
  int winner = test_logged_number(al, "AIR result", "winner=");
  EXPECT_EQ(winner, seen.last_winner);
  EXPECT_EQ(test_logged_number(bl, "AIR result", "winner="), winner);
  int ra = test_logged_number(al, "AIR result ", "result "), rb = test_logged_number(bl, "AIR result ", "result ");
  EXPECT_EQ(ra, winner == 2 ? 3 : winner == 0 ? 1 : 2) << al;
  EXPECT_EQ(rb, winner == 2 ? 3 : winner == 1 ? 1 : 2) << bl;
  std::printf("[ air loop ] winner %d, states %d, shots %d, bursts %d, kills %d\n", winner, seen.states_sent, seen.shots,
              seen.bursts, seen.kills);

  // Both go back to WORLD by themselves.
  ASSERT_TRUE(progress.wait_line(a, "MODE WORLD", 2)) << a.log();
  ASSERT_TRUE(progress.wait_line(b, "MODE WORLD", 2)) << b.log();
  a.shot("air_loop_back_a.png");
  b.shot("air_loop_back_b.png");
  for (TestGameProcess* g : {&a, &b}) {
    std::string l = g->log();
    EXPECT_EQ(l.find("CRASH"), std::string::npos) << l;
    EXPECT_EQ(l.find("NET fail"), std::string::npos) << l;
  }
  EXPECT_EQ(a.close(), 0) << a.log();
  EXPECT_EQ(b.close(), 0) << b.log();
  server.stop();
}

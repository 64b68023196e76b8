// The world air encounter from end to end: a real game process logs in to the loopback game
// server, and a ship of no player beside its airship attacks it. The encounter shows on the
// WORLD screen with its volleys; the player takes the real-time fight by the panel's button, flies
// it by keys and the mouse to its result, and the result goes back to the server, which ends the
// encounter; the game is back on the WORLD screen. Every step waits on the game's log; the
// screens of each step are saved as air_encounter_loop_*.png under the build folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "support/game_process.h"
#include "support/temp_dir.h"
#include "support/test_account_server.h"
#include "support/test_encounter_server.h"
#include "support/test_game_server.h"
#include "support/test_world_server.h"
#include "support/x_session.h"

namespace {

constexpr float C = 960;  // the centre of the 1920-unit wide interface
constexpr uint32_t ENEMY = 0xF0000010u;

}  // namespace

TEST(AirEncounterLoop, AShipOfNoPlayerAttacksTheFightIsFlownInRealTimeAndItsResultReturnsToTheWorld) {
  TestGameProcess g;
  if (!g.display.usable()) GTEST_SKIP() << "no DISPLAY: the game's window cannot open";
  if (!g.display.private_screen()) GTEST_SKIP() << "keys on a shared display could reach another window";
  if (!x_program_exists("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  auto began = std::chrono::steady_clock::now();
  TestGameServer server;
  TestAccountServer accounts(server);
  accounts.add_account(u"Falcon3", u"air-pass-42");
  accounts.send_rules = true;  // the real-time fight is offered by the rules
  test_world_server_install(server);
  TestAirEncounterSetup setup;
  setup.enemy_id = ENEMY;
  setup.step_ms = 15000;  // time for the player to take the fight before the volleys decide it
  setup.end_ms = 2500;
  TestAirEncounterServer encounter(setup);
  encounter.install(server);
  ASSERT_TRUE(server.start(false));
  ASSERT_TRUE(g.prepare(server.server_txt()));
  TestGameProgress progress({&g}, std::chrono::seconds(150), std::chrono::seconds(1500));

  ASSERT_TRUE(g.start({"DV_TEST_SPEED=2"}));
  ASSERT_TRUE(test_online_log_in(g, progress, "Falcon3", "air-pass-42")) << g.log();
  std::string log;
  // The ship of no player one cell east of the airship's home.
  TestShip ship{ENEMY, accounts.home_x + 1, accounts.home_y, u"Коршун"};
  ship.engine = 3;  // its airship type
  server.last_session()->send(test_world_update({ship}, {}));
  g.settle();

  // It attacks: the encounter shows with its volleys.
  encounter.start(*server.last_session());
  ASSERT_TRUE(progress.wait_line(g, "AIR encounter start")) << g.log();
  log = g.log();
  EXPECT_EQ(test_logged_number(log, "AIR encounter start", "initiator="), 0) << log;
  EXPECT_EQ(test_logged_number(log, "AIR encounter start", "real-time="), 1) << log;
  EXPECT_NE(log.find("AIR encounter start enemy=" + std::to_string(ENEMY)), std::string::npos) << log;
  g.shot("air_encounter_loop_shown.png");

  // The panel's real-time button (its left half of the buttons' row), pressed until the fight starts.
  for (int attempt = 0; attempt < 4 && g.count("AIR encounter fight start") == 0; attempt++) {
    g.click(C - 430 + 130, 1080 - 92 + 18);
    progress.wait([&] { return g.count("AIR encounter fight start") > 0 || g.count("AIR encounter result") > 0; });
  }
  ASSERT_EQ(g.count("AIR encounter result"), 0) << "the volleys decided it before the fight started\n" << g.log();
  ASSERT_TRUE(progress.wait_line(g, "AIR encounter fight start")) << g.log();
  ASSERT_TRUE(progress.wait_line(g, "MODE FAC")) << g.log();

  // The fight by input: full throttle, the gun held, weaving left and right. Each turn
  // is new input, which the game draws at once: a turn every 6 s leaves most of a slow machine's
  // frames undrawn.
  g.xdotool({"keydown", "w"});
  g.xdotool({"mousedown", "1"});
  bool left = false, shot = false;
  auto turned = std::chrono::steady_clock::now();
  bool fought = progress.wait([&] {
    if (std::chrono::steady_clock::now() - turned > std::chrono::seconds(6)) {
      turned = std::chrono::steady_clock::now();
      g.xdotool({"keyup", left ? "a" : "d"});
      left = !left;
      g.xdotool({"keydown", left ? "a" : "d"});
      if (!shot) {
        shot = true;
        g.shot("air_encounter_loop_fight.png");
      }
    }
    return g.count("AIR encounter fight result") > 0;
  });
  g.xdotool({"keyup", left ? "a" : "d"});
  g.xdotool({"keyup", "w"});
  g.xdotool({"mouseup", "1"});
  log = g.log();
  write_whole_file(DV_TEST_BUILD_DIR "/air_encounter_loop_log.txt", log);
  ASSERT_TRUE(fought) << "the real-time fight found no result\n" << log;
  g.shot("air_encounter_loop_fight_result.png");

  // A ship went down: won (1) or lost (2). The server takes it as the encounter's result, the map
  // shows it, and the encounter ends back in the world.
  int fight = test_logged_number(log, "AIR encounter fight result", "result ");
  EXPECT_TRUE(fight == 1 || fight == 2) << log;
  ASSERT_TRUE(progress.wait_line(g, "AIR encounter result")) << g.log();
  ASSERT_TRUE(progress.wait_line(g, "MODE WORLD", 2)) << g.log();
  g.shot("air_encounter_loop_result.png");
  ASSERT_TRUE(progress.wait_line(g, "AIR encounter end")) << g.log();
  log = g.log();
  EXPECT_EQ(test_logged_number(log, "AIR encounter result", "result "), fight) << log;
  EXPECT_EQ(encounter.result(), fight);
  EXPECT_EQ(log.find("CRASH"), std::string::npos) << log;
  EXPECT_EQ(log.find("NET fail"), std::string::npos) << log;
  g.shot("air_encounter_loop_back.png");
  EXPECT_EQ(g.close(), 0) << g.log();
  encounter.stop();
  server.stop();
  std::printf("[ air encounter loop ] fight result %d, %s, %.0f s\n", fight,
              log.substr(log.rfind("AIR encounter fight result")).substr(0, 80).c_str(),
              std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
}

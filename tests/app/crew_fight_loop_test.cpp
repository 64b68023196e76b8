// The crew fight from end to end: a real game process logs in to the loopback game server, which
// places a ship of no player beside its airship and says where it is in a chat line with a link
// to its cell. The player clicks the link (the camera turns to the cell and the ship's pop-up
// shows), the pop-up's approach button (the dialog of the airship beside), the dialog's boarding
// button (the crew goes over to the server), then plays every turn by the attack key and a click
// on an enemy, and leaves the result by a key; the game is back on the WORLD screen. Every step
// waits on the game's log; the screens of each step are saved as crew_fight_loop_*.png under the
// build folder (a shot draws the screen afresh first, so no settling comes before it).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "support/game_process.h"
#include "support/temp_dir.h"
#include "support/test_account_server.h"
#include "support/test_crew_server.h"
#include "support/test_game_server.h"
#include "support/test_world_server.h"
#include "support/x_session.h"

namespace {

constexpr float C = 960;  // the centre of the 1920-unit wide interface
constexpr float H = 1080;
constexpr uint32_t ENEMY = 0xF0000021u;

// A general chat line of the server itself (no sender, no nick).
std::string server_line(const std::u16string& text) {
  TestWire w;
  w.u32(0).nick(u"");
  for (char16_t c : text) w.u16(c);
  return w.msg(22);
}

}  // namespace

TEST(CrewFightLoop, AShipBesideFoundByAChatLinkIsBoardedFromItsDialogAndTheFightPlayedToItsResult) {
  TestGameProcess g;
  if (!g.display.usable()) GTEST_SKIP() << "no DISPLAY: the game's window cannot open";
  if (!g.display.private_screen()) GTEST_SKIP() << "keys on a shared display could reach another window";
  if (!x_program_exists("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  auto began = std::chrono::steady_clock::now();
  TestGameServer server;
  TestAccountServer accounts(server);
  accounts.add_account(u"Falcon4", u"crew-pass-42");
  accounts.send_rules = true;  // the rules let a ship of no player be boarded
  test_world_server_install(server);
  test_crew_server_install(server, 4);
  ASSERT_TRUE(server.start(false));
  ASSERT_TRUE(g.prepare(server.server_txt()));
  TestGameProgress progress({&g}, std::chrono::seconds(150), std::chrono::seconds(1500));

  ASSERT_TRUE(g.start({"DV_TEST_SPEED=2"}));
  ASSERT_TRUE(test_online_log_in(g, progress, "Falcon4", "crew-pass-42")) << g.log();
  std::string log;
  // The ship of no player one cell east of the airship's home, and the line that links its cell.
  int32_t sx = accounts.home_x + 1, sy = accounts.home_y;
  TestShip ship{ENEMY, sx, sy, u"Баклан"};
  ship.engine = 2;
  ship.byte69 = 3;  // its level
  server.last_session()->send(test_world_update({ship}, {}));
  g.settle();
  // Nothing is selected on the map: the chat's link alone selects the cell it turns the camera to.
  std::string link = "[" + std::to_string(sx) + "," + std::to_string(sy) + "]";
  server.last_session()->send(server_line(std::u16string(link.begin(), link.end())));
  g.shot("crew_fight_loop_chat.png");

  // The link stands alone on the newest line right above the chat's button: clicked, the camera
  // turns to the cell and the ship's pop-up shows, its approach button named in the log.
  for (int attempt = 0; attempt < 3 && g.count("WORLD ship popup id=" + std::to_string(ENEMY)) == 0; attempt++) {
    g.click(44, H - 108);
    progress.wait([&] { return g.count("WORLD ship popup id=" + std::to_string(ENEMY)) > 0; });
  }
  ASSERT_TRUE(progress.wait_line(g, "WORLD ship popup id=" + std::to_string(ENEMY))) << g.log();
  log = g.log();
  int ax = test_logged_number(log, "WORLD ship popup", " x="), ay = test_logged_number(log, "WORLD ship popup", " y=");
  ASSERT_GT(ax, 0) << log;
  ASSERT_GT(ay, 0) << log;
  g.shot("crew_fight_loop_popup.png");

  // The approach: the ship stands beside, so its dialog opens; its boarding button (the middle
  // one of the three) sends the crew over.
  g.click((float)ax, (float)ay);
  g.shot("crew_fight_loop_dialog.png");
  for (int attempt = 0; attempt < 3 && g.count("CREW start") == 0; attempt++) {
    g.click(C, 775);
    progress.wait([&] { return g.count("CREW start") > 0; });
  }
  ASSERT_TRUE(progress.wait_line(g, "CREW start enemy=" + std::to_string(ENEMY))) << g.log();
  ASSERT_TRUE(progress.wait_line(g, "MODE FAC")) << g.log();
  int members = test_logged_number(g.log(), "CREW start", "members=");
  EXPECT_GE(members, 1);

  // Every turn offered: the attack key, then a click on the enemy the log names.
  int orders = 0;
  bool pictured = false;
  bool decided = progress.wait([&] {
    if (g.count("CREW result") > 0) return true;
    if (g.count("CREW order turn") <= orders) return false;
    orders++;
    std::string l = g.log();
    int ex = test_logged_number(l, "CREW order turn", " x="), ey = test_logged_number(l, "CREW order turn", " y=");
    if (!pictured) {
      pictured = true;
      g.shot("crew_fight_loop_fight.png");
    }
    g.key("1");
    g.click((float)ex, (float)ey);
    return false;
  });
  log = g.log();
  write_whole_file(DV_TEST_BUILD_DIR "/crew_fight_loop_log.txt", log);
  ASSERT_TRUE(decided) << "the crew fight found no result\n" << log;
  int result = test_logged_number(log, "CREW result", "result ");
  EXPECT_TRUE(result == 1 || result == 4) << log;  // won, or the crew went down
  EXPECT_GE(orders, 1) << log;
  g.shot("crew_fight_loop_result.png");

  // The result is left by a key, back to the world (a key that comes before the result has
  // stood a moment is not taken: the player presses it again).
  auto pressed = std::chrono::steady_clock::now() - std::chrono::seconds(10);
  bool back = progress.wait([&] {
    if (g.count("MODE WORLD") >= 2) return true;
    if (std::chrono::steady_clock::now() - pressed > std::chrono::seconds(3)) {
      g.key("Return");
      pressed = std::chrono::steady_clock::now();
    }
    return false;
  });
  ASSERT_TRUE(back) << g.log();
  g.shot("crew_fight_loop_back.png");

  // The server got the crew and one order for each turn the game offered, each of its layout.
  int crews = 0, actions = 0;
  for (const std::string& m : server.received()) {
    if (m.size() < 3 || (uint8_t)m[2] != 240) continue;
    TestCrewOrder o = test_parse_crew(m);
    EXPECT_TRUE(o.ok) << m.size();
    if (o.sub == 0) {
      crews++;
      EXPECT_EQ(o.enemy_id, ENEMY);
      EXPECT_EQ((int)o.members.size(), members);
    } else if (o.sub == 1) {
      actions++;
      EXPECT_EQ(o.action, 1);
    }
  }
  EXPECT_EQ(crews, 1);
  EXPECT_EQ(actions, orders);
  log = g.log();
  EXPECT_EQ(log.find("CRASH"), std::string::npos) << log;
  EXPECT_EQ(log.find("NET fail"), std::string::npos) << log;
  EXPECT_EQ(g.close(), 0) << g.log();
  server.stop();
  std::printf("[ crew fight loop ] %d members, %d orders, result %d, %.0f s\n", members, orders, result,
              std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count());
}

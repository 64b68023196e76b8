// The co-operative factory event from end to end: two real game processes on the loopback game
// server log in and, on the WORLD screen, each opens the event panel by its toolbar icon, joins
// the one open event by its row's button and marks itself ready. Once both are ready the server
// calls them to the event; each joins the battle by the call's button, and when both have joined
// the server starts the same factory level on both (the first to join is the host and runs the
// machines). Each plays by input as the single-player factory loop does (W held, the mouse turning
// and firing through the auto-aim seam, Space as the acknowledged key, 32 update steps a drawn
// frame through the speed seam) until its level is decided, then Enter takes it back to WORLD.
// Both see the other's figure with its nick over its head now and then (the playing screens).
// The server keeps the result each game reports at the event's cell. The screens along the way
// are saved as coop_factory_loop_*.png under the build folder.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "support/game_process.h"
#include "support/test_account_server.h"
#include "support/test_coop_event_server.h"
#include "support/test_factory_server.h"
#include "support/test_game_server.h"
#include "support/test_world_server.h"

namespace {

constexpr float C = 960;  // the centre of the 1920-unit wide interface

int count_of(const std::string& text, const std::string& line) {
  int found = 0;
  for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) found++;
  return found;
}

bool decided(const std::string& log) {
  return log.find("TEST factory state 1") != std::string::npos || log.find("TEST factory state 2") != std::string::npos;
}

// The event panel's places (interface units): its toolbar icon on the WORLD screen, the first
// row's join button (alone in its row while the event has one member), the ready button beside
// the leave button once it has two, and the called event's join button.
constexpr float kIconX = 1920 - 464 + 28, kIconY = 20 + 28;
constexpr float kRowJoinX = C + 130 + 135, kRowY = 222 + 10 + 20;
constexpr float kReadyX = C + 130 + 63;
constexpr float kCallJoinX = C + 140 + 130, kCallJoinY = 260 + 17;

// Opens the panel and joins the listed event; true once the list shows the game in it with
// `members` members.
bool join_event(TestGameProcess& g, TestGameProgress& progress, int members, const char* name) {
  g.settle();
  g.click(kIconX, kIconY);
  if (!progress.wait_line(g, "EVENT list n=1")) return false;
  g.settle();
  g.shot(std::string("coop_factory_loop_1_panel_") + name + ".png");
  g.click(kRowJoinX, kRowY);
  return progress.wait_line(g, "EVENT list n=1 own=0 members=" + std::to_string(members));
}

}  // namespace

TEST(CoopFactoryLoop, TwoGamesJoinAnEventFromTheWorldPlayItsFactoryLevelAndReturnWithTheirResults) {
  TestGameProcess a, b;
  if (!a.display.usable()) GTEST_SKIP() << "no DISPLAY: the game's window cannot open";
  if (!a.display.private_screen() || !b.display.private_screen())
    GTEST_SKIP() << "keys on a shared display could reach another window";
  if (!x_program_exists("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  TestGameServer server;
  TestAccountServer accounts(server);
  accounts.add_account(u"Falcon3", u"coop-pass-42");
  accounts.add_account(u"Kestrel7", u"coop-pass-42");
  accounts.send_rules = true;
  test_world_server_install(server);
  TestFactoryServer factory;
  TestCoopEventSetup setup;
  setup.x = 3, setup.y = -2;
  setup.difficulty = 4;  // the hardest: the machines decide the level soonest
  setup.flags = 2;       // nobody loses a soldier
  setup.seed = 4242;
  TestCoopEventServer event(server, accounts, factory, setup);
  event.install();
  ASSERT_TRUE(server.start(false));
  for (TestGameProcess* g : {&a, &b}) {
    ASSERT_TRUE(g->prepare(server.server_txt()));
    write_whole_file(g->dir.file("dunvarrowick.cfg"), "000");  // low graphics: the software renderer is quick
  }
  TestGameProgress progress({&a, &b}, std::chrono::seconds(150), std::chrono::seconds(1500));

  ASSERT_TRUE(a.start({"DV_TEST_SPEED=32", "DV_TEST_AUTO_AIM=1"}));
  ASSERT_TRUE(b.start({"DV_TEST_SPEED=32", "DV_TEST_AUTO_AIM=1"}));
  ASSERT_TRUE(test_online_log_in(a, progress, "Falcon3", "coop-pass-42")) << a.log();
  ASSERT_TRUE(test_online_log_in(b, progress, "Kestrel7", "coop-pass-42")) << b.log();

  // Both join the event from the panel, then both mark themselves ready: the server calls them.
  ASSERT_TRUE(join_event(a, progress, 1, "a")) << a.log();
  ASSERT_TRUE(join_event(b, progress, 2, "b")) << b.log();
  ASSERT_TRUE(progress.wait_line(a, "EVENT list n=1 own=0 members=2")) << a.log();
  EXPECT_EQ(event.members(), 2);
  a.settle();
  a.shot("coop_factory_loop_2_listed_a.png");
  a.click(kReadyX, kRowY);
  ASSERT_TRUE(progress.wait_line(a, "members=2 ready=1")) << a.log();
  ASSERT_TRUE(progress.wait_line(b, "members=2 ready=1")) << b.log();
  b.settle();
  b.click(kReadyX, kRowY);
  ASSERT_TRUE(progress.wait_line(a, "EVENT called id=7001 cell 3 -2 players=2 difficulty 4")) << a.log();
  ASSERT_TRUE(progress.wait_line(b, "EVENT called id=7001 cell 3 -2 players=2 difficulty 4")) << b.log();
  EXPECT_TRUE(event.called());

  // Each joins the battle from the call; the level starts on both once both have joined.
  for (TestGameProcess* g : {&a, &b}) {
    g->settle();
    if (g == &a) g->shot("coop_factory_loop_3_called_a.png");
    g->click(kCallJoinX, kCallJoinY);
    ASSERT_TRUE(progress.wait_line(*g, "EVENT join id=7001")) << g->log();
  }
  ASSERT_TRUE(progress.wait_line(a, "FACTORY together start own=0 host=0 players=2 cell 3 -2 seed 4242")) << a.log();
  ASSERT_TRUE(progress.wait_line(b, "FACTORY together start own=1 host=0 players=2 cell 3 -2 seed 4242")) << b.log();
  EXPECT_TRUE(event.started());
  for (TestGameProcess* g : {&a, &b}) ASSERT_TRUE(progress.wait_line(*g, "TEST factory state 0")) << g->log();

  // The host walks ahead while the guest stands: the guest sees it go with its nick over its
  // head (the auto-aim seam may turn either view to a machine in sight).
  a.xdotool({"keydown", "w"});
  for (int i = 0; i < 3; i++) a.key("space");
  a.xdotool({"keyup", "w"});
  b.key("space");
  b.shot("coop_factory_loop_4_mate_b.png");

  // Play: each game holds W and fires, turning as it goes, until its level is decided; a decided
  // game lets go and goes back to WORLD by Enter on its end overlay.
  TestGameProcess* games[2] = {&a, &b};
  bool firing[2] = {true, true}, playing[2] = {true, true};
  for (TestGameProcess* g : games) {
    g->xdotool({"keydown", "w"});
    g->xdotool({"mousedown", "1"});
  }
  progress.restart();
  for (int round = 0; round < 1500 && progress.moving(); round++) {
    bool all_back = true;
    for (int i = 0; i < 2; i++) {
      TestGameProcess& g = *games[i];
      if (!g.running()) continue;
      std::string log = g.log();
      if (playing[i] && decided(log)) {
        playing[i] = false;
        if (firing[i]) g.xdotool({"mouseup", "1"});
        firing[i] = false;
        g.xdotool({"keyup", "w"});
        for (int k = 0; k < 4; k++) g.key("space");
        g.shot(std::string("coop_factory_loop_5_end_") + (i ? "b" : "a") + ".png");
      }
      if (playing[i]) {
        g.xdotool({"mousemove_relative", "--", round % 6 < 3 ? "40" : "-25", "0"});
        g.key("space");
        if (firing[i] && log.find("TEST factory wave 2") != std::string::npos) {
          g.xdotool({"mouseup", "1"});  // from the second wave on the machines decide it
          firing[i] = false;
        }
        if (round % 12 == 6 && round < 60)  // the team mate's label is in some of them
          g.shot("coop_factory_loop_4_playing_" + std::to_string(round) + (i ? "_b" : "_a") + ".png");
      } else if (count_of(log, "MODE WORLD") < 2) {
        g.key("Return");
      }
      all_back = all_back && !playing[i] && count_of(g.log(), "MODE WORLD") >= 2;
    }
    if (all_back) break;
  }
  for (int i = 0; i < 2; i++) {
    if (firing[i]) games[i]->xdotool({"mouseup", "1"});
    if (playing[i]) games[i]->xdotool({"keyup", "w"});
  }
  std::string al = a.log(), bl = b.log();
  write_whole_file(DV_TEST_BUILD_DIR "/coop_factory_loop_a_log.txt", al);
  write_whole_file(DV_TEST_BUILD_DIR "/coop_factory_loop_b_log.txt", bl);
  ASSERT_TRUE(decided(al)) << "the host's level stopped moving before it was decided\n" << al;
  ASSERT_TRUE(decided(bl)) << "the guest's level stopped moving before it was decided\n" << bl;
  ASSERT_TRUE(progress.wait_line(a, "MODE WORLD", 2)) << al;
  ASSERT_TRUE(progress.wait_line(b, "MODE WORLD", 2)) << bl;
  a.settle();
  a.shot("coop_factory_loop_6_back_a.png");
  b.shot("coop_factory_loop_6_back_b.png");

  // Each game's round in order, and each one's result at the server: the level's action (2) at
  // the event's cell with the waves and kills its log gives, once per player.
  const std::u16string nicks[2] = {u"Falcon3", u"Kestrel7"};
  std::vector<TestCoopEventServer::Result> results = event.results();
  for (int i = 0; i < 2; i++) {
    std::string log = games[i]->log();
    bool won = log.find("TEST factory state 1") != std::string::npos;
    const char* order[] = {"MODE WORLD", "EVENT called", "EVENT join", "FACTORY together start", "MODE FAC",
                           won ? "TEST factory state 1" : "TEST factory state 2",
                           won ? "FACTORY left won" : "FACTORY left down", "MODE WORLD"};
    size_t at = 0;
    for (const char* line : order) {
      at = log.find(line, at);
      ASSERT_NE(at, std::string::npos) << line << " missing in order\n" << log;
      at++;
    }
    size_t left = log.find("FACTORY left");
    int waves = -1, kills = -1;
    std::sscanf(log.c_str() + log.find("waves", left), "waves %d kills %d", &waves, &kills);
    int reports = 0;
    for (const TestCoopEventServer::Result& r : results) {
      if (r.nick != nicks[i] || r.sub != 2) continue;
      reports++;
      EXPECT_EQ(r.x, 3);
      EXPECT_EQ(r.y, -2);
      EXPECT_EQ(r.b12, waves);
      EXPECT_EQ(r.w13, kills);
      EXPECT_EQ(r.b15 & 3, won ? 1 : 2);
    }
    EXPECT_EQ(reports, 1) << "player " << i << "\n" << log;
    EXPECT_EQ(count_of(log, "MODE FAC"), 1) << log;
    EXPECT_EQ(log.find("CRASH"), std::string::npos) << log;
    EXPECT_EQ(log.find("NET fail"), std::string::npos) << log;
    std::printf("[ coop factory ] %s: %s\n", i ? "guest" : "host", log.substr(left, log.find('\n', left) - left).c_str());
  }
  std::printf("[ coop factory ] relayed: states %d, host reports %d, hits %d, damage %d\n", factory.relayed(1),
              factory.relayed(2), factory.relayed(3), factory.relayed(4));
  EXPECT_GT(factory.relayed(1), 0);
  EXPECT_GT(factory.relayed(2), 0);
  EXPECT_EQ(a.close(), 0) << a.log();
  EXPECT_EQ(b.close(), 0) << b.log();
  server.stop();
}

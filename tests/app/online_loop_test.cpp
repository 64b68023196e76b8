// The whole online loop by input on two real game processes against the loopback game server
// (accounts, world answers, chat and duel relays): the first player registers its nick, flies to
// a cell beside home by clicks and picks up what lies there, fights the site beside it with its
// squad playing itself, and the result goes to the server as a pending record that the server
// acknowledges; in the airship base it buys a shop row, which the server answers. The second
// player registers and calls the first to a duel (the challenge test seam, which calls as soon
// as the game is online): the first accepts on its popup and ends its turns by Enter, the
// second, the host, plays itself, until both have the result. Back in the world, the first's
// chat line shows on the second's screen. Both quit; the first starts again, logs in with its
// remembered account, and its airship stands on the cell the server kept from its last state.
// The test waits on the games' log lines (their state lines under the test speed seam) and on
// the server's record of what it received, never on the clock; the screens along the way are
// saved as online_loop_*.png (the second's as online_loop_second_*.png) under the build folder
// (DV_WORLD_SHOTS picks another size and language, see support/world_trip.h).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/tables.h"
#include "squad/airship.h"
#include "squad/squad.h"
#include "support/game_process.h"
#include "support/test_account_server.h"
#include "support/test_chat_relay.h"
#include "support/test_duel_relay.h"
#include "support/test_game_server.h"
#include "support/test_world_server.h"
#include "support/world_trip.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float C = 960;  // the centre of the 1920-unit wide interface
const WorldTripScreen SCREEN = world_trip_screen_from_env();
std::string shot(const char* step) { return SCREEN.shot("online_loop", step); }

// Registers a nick on the account screen by input; the game's account id (0 when it did not get
// online).
uint32_t register_by_input(TestGameProcess& g, TestGameProgress& progress, const std::string& nick,
                           const std::string& password, const std::string& code_shot) {
  const uint32_t id = test_register_by_input(g, progress, nick, password);
  if (id == 0) return 0;
  // The new account's recovery code is shown once over the world; the player goes on.
  g.settle();
  g.shot(code_shot);
  g.click(C + 20 + 150, 546 + 27);  // "continue"
  g.settle();
  return id;
}

// The state named by the log's last MODE line ("" before the first).
std::string last_mode(const std::string& log) {
  size_t at = log.rfind("MODE ");
  if (at == std::string::npos) return "";
  return log.substr(at + 5, log.find(' ', at + 5) - (at + 5));
}

// A key press until the log holds the line once more than before.
bool key_until(TestGameProcess& g, TestGameProgress& progress, const char* key, const std::string& line) {
  const int before = g.count(line);
  for (int attempt = 0; attempt < 6 && g.count(line) == before; attempt++) {
    g.key(key);
    progress.wait([&] { return g.count(line) > before; });
  }
  return g.count(line) > before;
}

}  // namespace

TEST(OnlineLoop, WorldTripBattleBaseChatDuelAndTheWorldAsTheServerKeptIt) {
  TestGameProcess a(SCREEN.spec().c_str()), b(SCREEN.spec().c_str());
  if (!a.display.usable()) GTEST_SKIP() << "no DISPLAY: the game's window cannot open";
  if (!a.display.private_screen() || !b.display.private_screen())
    GTEST_SKIP() << "keys on a shared display could reach another window";
  if (!x_program_exists("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  TestGameServer server;
  TestAccountServer accounts(server);
  // The rules table follows every login (a battle online and a duel wait for it), and the
  // encounter's start and query are answered.
  accounts.send_rules = true;
  test_world_server_install(server);
  world_trip_short_fights(server);
  TestChatRelay chat;
  test_chat_relay_install(server, chat);
  TestDuelRelay duels;
  test_duel_relay_install(server, duels, &accounts);
  WorldView view;
  ASSERT_TRUE(world_trip_choose_home(accounts, SCREEN, &view)) << "no home beside a pickup with a site beside it";

  // The server's figures for the first player: past the first level, fuel in the tank, the second
  // currency for the shop; a pending record is acknowledged with them, as a server keeps the
  // profile.
  TestReport figures;
  figures.code = 1;
  figures.level = 3;
  figures.fuel = 400;
  figures.second = 500;
  // Airship type 6 (the type is the report's second airship byte; the first holds the unlocked
  // types): a first visit to an empty cell is never ambushed on it (other types are, at random),
  // so the trip goes the same way every run.
  figures.airship[0] = 6;
  figures.airship[1] = 6;
  accounts.pending_answer = test_battle_report(figures);
  figures.code = 2;
  // The shop row bought: the first equipment row on sale (no building level needed); the server
  // takes its price from the second currency and answers the purchase (code 2) with the figures.
  int32_t rows[16];
  const int32_t shop_rows = base_shop_items(rows);
  int32_t row = -1, bought = -1;
  for (int32_t i = 0; i < shop_rows && bought < 0; i++)
    if (rows[i] >= 40) row = i, bought = rows[i];
  ASSERT_GE(bought, 0);
  ASSERT_EQ(test_content_rules()[(size_t)(744 + 20 * bought + 11)], 0) << "the row needs a building level";
  const uint32_t price = (uint32_t)data_item_types[bought].price;
  ASSERT_GT(price, 0u);
  ASSERT_LT(price, figures.second);
  TestReport after_purchase = figures;
  after_purchase.code = 2;
  after_purchase.second = figures.second - price;
  const std::string purchase = TestWire().u8(PA_BUY_SHOP_ROW).u8((uint32_t)bought).u8(0).msg(27);
  server.on(27, [purchase, after_purchase](TestGameSession& s, const std::string& m) {
    if (m == purchase) s.send(test_battle_report(after_purchase));
  });
  ASSERT_TRUE(server.start(false));
  ASSERT_TRUE(a.prepare(server.server_txt()));
  ASSERT_TRUE(b.prepare(server.server_txt()));
  // Low graphics and the screen's language (the settings file), so that a software renderer draws
  // quickly.
  for (TestGameProcess* g : {&a, &b}) write_whole_file(g->dir.file("dunvarrowick.cfg"), SCREEN.english ? "001" : "000");
  // (A larger screen by hand is drawn far more slowly by the software renderer: a longer bound.)
  TestGameProgress progress{{&a, &b}, std::chrono::seconds(120), std::chrono::seconds(SCREEN.w == 480 ? 600 : 2400)};
  // Each step's start is printed with the seconds since the first game started, so that a slow
  // run shows where its time went.
  const Clock::time_point started = Clock::now();
  auto step = [&](const char* what) {
    std::printf("[ loop ] %3d s: %s\n",
                (int)std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - started).count(), what);
    std::fflush(stdout);
  };

  // ---- the first player registers and stands at home ----
  step("register the first");
  ASSERT_TRUE(a.start({"DV_TEST_SPEED=32"}));
  const uint32_t a_id = register_by_input(a, progress, "Drifter4", "wind-and-sail", shot("code"));
  ASSERT_NE(a_id, 0u) << a.log();
  const std::string home = std::to_string(accounts.home_x) + " " + std::to_string(accounts.home_y);
  ASSERT_TRUE(progress.wait_line(a, "TEST world airship " + home)) << a.log();
  std::shared_ptr<TestGameSession> a_session = server.last_session();
  a_session->send(test_battle_report(figures));
  // A quick engine: a step of 0.1 s of game time instead of 1.5 s for the airship's type.
  a_session->send(test_rules_at(158, {100}));
  a.settle();
  a.shot(shot("home"));

  // ---- to the pickup beside home, then the site beside it ----
  step("the trip");
  WorldTrip trip(a, progress, SCREEN);
  const WorldCell target = view.site_beside.begin()->first, site = view.site_beside.begin()->second;
  const std::string cell = std::to_string(target.first) + " " + std::to_string(target.second);
  ASSERT_TRUE(trip.travel(view, target)) << a.log();
  ASSERT_TRUE(progress.wait([&] { return world_trip_pickup_record(server, target.first, target.second); }))
      << "no pickup record for " << cell << "\n"
      << a.log();
  a.shot(shot("pickup"));
  ASSERT_TRUE(trip.open_site_dialog(world_trip_view(accounts.world_seed, target.first, target.second, SCREEN), site))
      << a.log();
  a.settle();
  a.shot(shot("site_dialog"));
  bool won = false;
  step("the fight");
  ASSERT_TRUE(trip.fight(site, &won, "online_loop")) << a.log() << "\nthe server received: " << test_received_types(server);
  bool recorded_won = !won;
  ASSERT_TRUE(progress.wait([&] { return world_trip_site_record(server, site.first, site.second, &recorded_won); }))
      << a.log();
  EXPECT_EQ(recorded_won, won);
  EXPECT_EQ(accounts.pending_records().size(), 2u);
  a.settle();
  a.settle();
  a.shot(shot("after_battle"));

  // ---- the airship base: the shop tab, and the row bought ----
  step("the base");
  ASSERT_TRUE(key_until(a, progress, "b", "MODE BASE")) << a.log();
  a.click(24 + 118, 84 + 2 * 64 + 28);  // the shop tab (the third)
  a.settle();
  const float row_x = 290 + (float)(row % 2) * (760 + 10) + 220, row_y = 134 + 124 * (float)(row / 2) + 70;
  for (int attempt = 0; attempt < 8 && server.count_received(27) == 0; attempt++) {
    a.click(row_x + (760 - 220 - 12) / 2, row_y + 18);  // the row's buy button
    server.wait_received(27, 1, 1500);
  }
  ASSERT_TRUE(server.wait_received(27, 1, 1000)) << a.log() << "\nthe server received: " << test_received_types(server);
  int purchases = 0;
  for (const std::string& m : server.received())
    if (m.size() >= 3 && (uint8_t)m[2] == 27) {
      EXPECT_EQ(m, purchase);
      purchases++;
    }
  EXPECT_EQ(purchases, 1);
  a.settle();
  a.shot(shot("base_shop"));

  // ---- the second player registers and calls the first to a duel ----
  step("the duel");
  // The first waits in its base; the second's call (the challenge test seam) goes out as soon as
  // it is online.
  ASSERT_TRUE(b.start({"DV_TEST_SPEED=32", "DV_TEST_DUEL_AUTO=1", "DV_TEST_DUEL_CALL=" + std::to_string(a_id)}));
  const uint32_t b_id =
      register_by_input(b, progress, "Wren5", "duel-pass-42", SCREEN.shot("online_loop_second", "code"));
  ASSERT_NE(b_id, 0u) << b.log();
  ASSERT_NE(b_id, a_id);
  ASSERT_TRUE(progress.wait_line(a, "DUEL invitation from " + std::to_string(b_id))) << a.log() << b.log();
  b.shot(SCREEN.shot("online_loop_second", "call"));
  a.shot(shot("duel_invitation"));
  // The popup's first answer: accept (again for a new invitation when this one ran out first).
  ASSERT_TRUE(test_accept_duel(progress, a, b, b_id, C - 365 + 118, 566 + 31)) << b.log() << a.log();
  ASSERT_TRUE(progress.wait_line(a, "DUEL guest squad=")) << a.log() << b.log();
  // The first ends each of its turns by Enter (again when a press found it waiting for the host).
  int pressed_turn = -1, guest_turns = 0;
  Clock::time_point pressed_at = Clock::now();
  bool shots = false;
  bool decided = progress.wait([&] {
    test_duel_relay_poll(server, duels);
    std::string al = a.log();
    if (al.find("DUEL result") != std::string::npos && b.count("DUEL result") > 0) return true;
    std::pair<int, int> turn = test_last_battle_turn(al.substr(al.find("DUEL guest squad=")));
    if (turn.second == 0 && (turn.first != pressed_turn || Clock::now() - pressed_at > std::chrono::seconds(3))) {
      if (turn.first != pressed_turn) guest_turns++;
      pressed_turn = turn.first;
      pressed_at = Clock::now();
      a.key("Return");
    }
    if (!shots && guest_turns >= 1 && turn.second == 1) {
      shots = true;
      a.shot(shot("duel_guest"));
      b.shot(SCREEN.shot("online_loop_second", "duel_host"));
    }
    return false;
  });
  ASSERT_TRUE(decided) << "the duel stopped before it was decided\nFIRST\n" << a.log() << "\nSECOND\n" << b.log();
  ASSERT_EQ(duels.results().size(), 1u);
  const bool first_won = duels.results()[0].first == a_id;
  EXPECT_EQ(duels.results()[0], first_won ? std::make_pair(a_id, b_id) : std::make_pair(b_id, a_id));
  EXPECT_NE(a.log().find(std::string("DUEL result ") + (first_won ? "won" : "lost") + " role=guest"),
            std::string::npos);
  EXPECT_NE(b.log().find(std::string("DUEL result ") + (first_won ? "lost" : "won") + " role=host"), std::string::npos);
  EXPECT_NE(b.log().find("TEST the host's squad plays itself"), std::string::npos) << b.log();
  EXPECT_GE(guest_turns, 1);
  a.settle();
  a.shot(shot("duel_result"));

  // ---- back in the world, the first's chat line reaches the second ----
  step("the chat");
  // Both leave the duel's result screen for the world (through the base when it comes first).
  for (TestGameProcess* g : {&a, &b}) {
    for (int attempt = 0; attempt < 8 && last_mode(g->log()) != "WORLD"; attempt++) {
      g->key("Escape");
      g->settle();
    }
    ASSERT_TRUE(progress.wait([&] { return last_mode(g->log()) == "WORLD"; })) << g->log();
  }
  // The chat opens once a first general line came; the server greets the first.
  a_session->send(TestWire().u32(1).nick(u"Harbour").u16('a').u16('h').u16('o').u16('y').msg(22));
  ASSERT_TRUE(progress.wait_line(a, "TEST chat 1 ahoy")) << a.log();
  const std::string said = "Fair winds Wren";
  for (int attempt = 0; attempt < 4 && server.count_received(21) == 0; attempt++) {
    a.key("Return");  // opens the chat
    a.settle();
    a.type(said);
    a.settle();
    a.shot(shot("chat_typed"));
    a.key("Return");  // sends the line
    server.wait_received(21, 1, 3000);
  }
  ASSERT_EQ(server.count_received(21), 1) << a.log();
  ASSERT_TRUE(progress.wait([&] {
    std::string l = b.log();
    size_t at = l.find("TEST chat ");
    return at != std::string::npos && l.find(said, at) != std::string::npos;
  })) << "the second did not show the line\n"
      << b.log();
  EXPECT_EQ(chat.relayed(), 1);
  EXPECT_EQ(chat.refused(), 0);
  b.settle();
  b.shot(SCREEN.shot("online_loop_second", "chat"));

  // ---- both quit; the first starts again with its remembered account ----
  step("the restart");
  for (TestGameProcess* g : {&a, &b}) {
    std::string l = g->log();
    EXPECT_EQ(l.find("CRASH"), std::string::npos) << l;
    EXPECT_EQ(l.find("NET fail"), std::string::npos) << l;
  }
  EXPECT_EQ(a.close(), 0) << a.log();
  EXPECT_EQ(b.close(), 0) << b.log();
  int32_t kept_x = 0, kept_y = 0;
  ASSERT_TRUE(accounts.airship_cell(u"Drifter4", &kept_x, &kept_y));
  EXPECT_NE(std::make_pair(kept_x, kept_y), std::make_pair(accounts.home_x, accounts.home_y));
  const std::string acc = read_whole_file(a.dir.file("dunvarrowick.acc"));
  ASSERT_GT(acc.size(), 4u);
  EXPECT_EQ(acc.substr(0, 4), "KVA2");
  EXPECT_EQ(acc.find("wind-and-sail"), std::string::npos);
  // Every pending record was acknowledged: none is left in a file beside the game for the next
  // start; leaving uploaded the profile, which the server keeps for the next login.
  for (const auto& entry : std::filesystem::directory_iterator(a.dir.path)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("pending-", 0) == 0) { EXPECT_EQ(entry.file_size(), 0u) << name; }
  }
  EXPECT_GE(server.count_received(5), 1);
  const int logins = server.count_received(1);
  const int menus = a.count("MODE MENU"), wmenus = a.count("MODE WMENU"), worlds = a.count("MODE WORLD");
  const std::string kept = "TEST world airship " + std::to_string(kept_x) + " " + std::to_string(kept_y);
  const int kept_lines = a.count(kept);
  ASSERT_TRUE(a.start({"DV_TEST_SPEED=32"}));
  ASSERT_TRUE(progress.wait_line(a, "MODE MENU", menus + 1)) << a.log();
  a.click(C, 552 + 32);  // the online button
  ASSERT_TRUE(progress.wait_line(a, "MODE WMENU", wmenus + 1)) << a.log();
  a.settle();
  a.shot(shot("remembered"));
  a.click(C, 540 + 29);  // "play" with the remembered account
  ASSERT_TRUE(progress.wait_line(a, "MODE WORLD", worlds + 1)) << a.log();
  ASSERT_TRUE(progress.wait_line(a, kept, kept_lines + 1)) << a.log();
  TestLogin again;
  std::vector<std::string> got = server.received();
  for (size_t i = 0; i < got.size(); i++)
    if (test_parse_login(got[i]).ok) again = test_parse_login(got[i]);
  EXPECT_EQ(server.count_received(1), logins + 1);
  EXPECT_EQ(again.nick, u"Drifter4");
  EXPECT_EQ(again.create, 0);
  a.settle();
  a.shot(shot("again"));
  EXPECT_EQ(a.close(), 0) << a.log();
  std::string l = a.log();
  EXPECT_EQ(l.find("CRASH"), std::string::npos) << l;
  EXPECT_EQ(l.find("NET fail"), std::string::npos) << l;
  server.stop();
  step("done");
}

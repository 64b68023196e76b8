// The WORLD screen by input on the real game, against the loopback game server: a player logs in
// by the account screen, the server raises the profile past the first level (as a real server's
// figures would), a click on a cell near home selects it, a double click sends the airship there,
// and on arrival the pickup lying on the cell goes to the server as a pending record. The site
// beside it, flown at, opens its dialog; its fight button starts the battle (the server allows
// it), the squad plays itself to a result, and back on the WORLD screen the result goes to the
// server as a pending record of the site's cell. Before the trip the server puts a timed question
// to the player, answered on its popup. The game logs its selection, destination, cell and
// dialog under the test speed seam; the server keeps every message. The screens along the way are
// saved as online_world_*.png under the build folder.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/game_process.h"
#include "support/test_account_server.h"
#include "support/test_game_server.h"
#include "support/test_world_server.h"
#include "support/world_trip.h"

namespace {

constexpr float C = 960;  // the centre of the 1920-unit wide interface
const WorldTripScreen SCREEN = world_trip_screen_from_env();
std::string shot(const char* step) { return SCREEN.shot("online_world", step); }

}  // namespace

TEST(OnlineWorld, ACellFlownToByDoubleClickItsPickupReportedAndTheSiteBesideItFought) {
  TestGameProcess g(SCREEN.spec().c_str());
  if (!g.display.usable()) GTEST_SKIP() << "no DISPLAY: the game's window cannot open";
  if (!g.display.private_screen()) GTEST_SKIP() << "keys on a shared display could reach another window";
  if (!x_program_exists("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  TestGameServer server;
  TestAccountServer accounts(server);
  accounts.add_account(u"Drifter4", u"wind-and-sail");
  // The rules table follows the login (a battle online waits for it), and the encounter's start
  // and query are answered.
  accounts.send_rules = true;
  test_world_server_install(server);
  world_trip_short_fights(server);
  // A home beside a pickup that has a site beside it (the nearest such home to the server's usual
  // one).
  WorldView view;
  ASSERT_TRUE(world_trip_choose_home(accounts, SCREEN, &view)) << "no home beside a pickup with a site beside it";
  // The server's figures: past the first level (a fresh player must first name a radio operator
  // before the airship may fly) and fuel in the tank; a pending record is acknowledged with them
  // too, as a server keeps the profile.
  TestReport figures;
  figures.code = 1;
  figures.level = 3;
  figures.fuel = 400;
  // Airship type 6 (the type is the report's second airship byte; the first holds the unlocked
  // types): a first visit to an empty cell is never ambushed on it (other types are, at random),
  // so the trip goes the same way every run.
  figures.airship[0] = 6;
  figures.airship[1] = 6;
  accounts.pending_answer = test_battle_report(figures);
  figures.code = 2;
  ASSERT_TRUE(server.start(false));
  ASSERT_TRUE(g.prepare(server.server_txt()));
  // Low graphics and the screen's language (the settings file), so that a software renderer draws
  // quickly.
  write_whole_file(g.dir.file("dunvarrowick.cfg"), SCREEN.english ? "001" : "000");
  // (A larger screen by hand is drawn far more slowly by the software renderer: a longer bound.)
  TestGameProgress progress{{&g}, std::chrono::seconds(90), std::chrono::seconds(SCREEN.w == 480 ? 420 : 1500)};

  // Log in: the airship stands at home.
  ASSERT_TRUE(g.start({"DV_TEST_SPEED=16"}));
  ASSERT_TRUE(progress.wait_line(g, "MODE MENU")) << g.log();
  g.click(C, 552 + 32);  // the main menu's online button
  ASSERT_TRUE(progress.wait_line(g, "MODE WMENU")) << g.log();
  g.click(C, 345 + 28 + 23);  // the nick's box
  g.type("Drifter4");
  g.click(C, 435 + 28 + 23);  // the password's box
  g.type("wind-and-sail");
  g.click(C, 540 + 29);  // "play"
  ASSERT_TRUE(progress.wait_line(g, "MODE WORLD")) << g.log();
  ASSERT_TRUE(progress.wait_line(g, "TEST world airship " + std::to_string(accounts.home_x) + " " +
                                        std::to_string(accounts.home_y)))
      << g.log();
  // The server's figures, as it sends them after the login.
  server.last_session()->send(test_battle_report(figures));
  // A quick engine: a step of 0.1 s instead of 1.5 s for the airship's type (game time crawls
  // while a busy machine draws the world slowly: a frame adds at most 0.05 s).
  server.last_session()->send(test_rules_at(158, {100}));
  g.settle();
  g.shot(shot("home"));

  // The server's question (a caravan asks for an escort, 30 s to answer): the popup takes the
  // screen, and its first answer goes back with the event's id.
  server.last_session()->send(
      TestWire().u8(1).u8(2).u8(30).u8(2).u8(0).u32(0x5A5A0001u).i32(4).i32(-1).u16(3).u16(7).msg(186));
  g.settle();
  g.settle();
  g.shot(shot("question"));
  // (A click that meets the popup in its first moments is held back by the world's click guard,
  // which a busy machine's slow frames stretch: the player clicks again.)
  for (int attempt = 0; attempt < 12 && server.count_received(187) == 0; attempt++) {
    g.click(C - 310 + 150, 1080 - 198 + 32);
    server.wait_received(187, 1, 1000);
  }
  ASSERT_EQ(server.count_received(187), 1) << g.log();
  for (const std::string& m : server.received()) {
    if ((uint8_t)m[2] == 187) {
      EXPECT_EQ(m, test_msg(187, std::string("\x01", 1) + test_u32(0x5A5A0001u)));
    }
  }

  // Click a cell with a pickup (the log names the cell a click hit; where that is another cell,
  // the aim moves by the distance of the two cells on the screen), then double click to fly there.
  WorldTrip trip(g, progress, SCREEN);
  const WorldCell target = view.site_beside.begin()->first, site = view.site_beside.begin()->second;
  WorldPixel aim;
  ASSERT_TRUE(trip.select(view, target, &aim)) << "no click hit the cell it aimed at\n" << g.log();
  g.settle();
  g.shot(shot("selected"));
  const int x = target.first, y = target.second;
  const std::string cell = std::to_string(x) + " " + std::to_string(y);
  ASSERT_TRUE(trip.fly_to(target, aim)) << g.log();
  g.shot(shot("travel"));
  // The airship arrives and reports the pickup.
  ASSERT_TRUE(progress.wait_line(g, "TEST world airship " + cell)) << g.log();
  ASSERT_TRUE(progress.wait([&] { return world_trip_pickup_record(server, x, y); }))
      << "no pickup record for " << cell << "\n"
      << g.log();
  g.shot(shot("arrived"));

  // The site beside it: flown at, its dialog opens instead of the step.
  const std::string site_cell = std::to_string(site.first) + " " + std::to_string(site.second);
  ASSERT_TRUE(trip.open_site_dialog(world_trip_view(accounts.world_seed, x, y, SCREEN), site))
      << "the site's dialog did not open for " << site_cell << "\n"
      << g.log();
  g.settle();
  g.shot(shot("site_dialog"));
  // Its fight button: the battle, played by the squad itself, and the world again; the result
  // goes to the server as a pending record of a site battle on the site's cell.
  bool won = false;
  ASSERT_TRUE(trip.fight(site, &won, "online_world")) << g.log() << "\nthe server received: " << test_received_types(server);
  bool recorded_won = false;
  ASSERT_TRUE(progress.wait([&] { return world_trip_site_record(server, site.first, site.second, &recorded_won); }))
      << "no site battle record for " << site_cell << "\n"
      << g.log();
  EXPECT_EQ(recorded_won, won);
  g.settle();  // (a busy machine's first world frames after the battle come slowly)
  g.settle();
  g.shot(shot("after_battle"));

  // Every step went to the server as the airship's state, the last one from the cell.
  bool state_from_cell = false;
  for (const std::string& m : server.received())
    if (m.size() >= 11 && (uint8_t)m[2] == 2 && (int32_t)test_read_u32(m, 3) == x && (int32_t)test_read_u32(m, 7) == y)
      state_from_cell = true;
  EXPECT_TRUE(state_from_cell);
  EXPECT_EQ(g.close(), 0) << g.log();
  std::string l = g.log();
  EXPECT_EQ(l.find("CRASH"), std::string::npos) << l;
  EXPECT_EQ(l.find("NET fail"), std::string::npos) << l;
  server.stop();
}

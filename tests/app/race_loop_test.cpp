// The race played by input on the real game, against the loopback game server: a player logs in
// with the airship at home one cell from a race start, the WORLD screen's race button flies it
// there and the start's race panel opens; its start button begins a race against the built-in
// drivers, the forward key held drives the boat to the line (the steering seam,
// DV_TEST_RACE_STEER, keeps it on the driver's line, as the factory's auto-aim seam does the
// aiming), the standings stand on the screen, R starts the race again once, and Esc leaves it
// for the WORLD screen. The log's RACE line holds the finish time, and the result went to the
// server with that time. Game time runs sixteen update steps a drawn frame through the speed
// seam. The screens along the way are saved as race_loop_*.png under the build folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "battle/mapgen_support.h"
#include "core/math.h"
#include "race/race.h"
#include "support/game_process.h"
#include "support/test_account_server.h"
#include "support/test_game_server.h"
#include "support/test_race_server.h"
#include "support/test_world_server.h"
#include "support/world_trip.h"
#include "world/cell_model.h"
#include "world/events.h"
#include "world/gen.h"
#include "world/world.h"

namespace {

const WorldTripScreen SCREEN = world_trip_screen_from_env();
std::string shot(const char* step) { return SCREEN.shot("race_loop", step); }

// A cell the airship may stand on and step to without meeting anything: empty ground, no
// highland, no event.
bool quiet_cell(int32_t x, int32_t y) {
  if (world_cell_class(x, y) != CELL_EMPTY || world_is_class1_highland(x, y)) return false;
  WorldEvent e;
  return !(world_event_in_block(math_floor_div(x, WORLD_EVENT_BLOCK), math_floor_div(y, WORLD_EVENT_BLOCK), &e) &&
           e.x == x && e.y == y);
}

// A home one step from a quiet race start, the nearest to (x0, y0) within 40 cells; *start the
// start cell.
bool home_beside_a_start(uint32_t seed, int32_t x0, int32_t y0, WorldCell* home, WorldCell* start) {
  if (!mapgen_load_content_rules()) return false;
  world_seed = seed;
  for (int32_t r = 0; r <= 40; r++)
    for (int32_t dy = -r; dy <= r; dy++)
      for (int32_t dx = -r; dx <= r; dx++) {
        if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
        const int32_t x = x0 + dx, y = y0 + dy;
        if (!(wgen_cell_flags(x, y) & WGEN_FLAG_RIVER) || !race_is_start_cell(x, y) || !quiet_cell(x, y)) continue;
        for (int32_t ny = -1; ny <= 1; ny++)
          for (int32_t nx = -1; nx <= 1; nx++) {
            const int32_t hx = x + nx, hy = y + ny;
            if ((nx || ny) && quiet_cell(hx, hy) && !race_is_start_cell(hx, hy)) {
              *home = {hx, hy};
              *start = {x, y};
              return true;
            }
          }
      }
  return false;
}

// The finish time in the log's RACE line (-1 without one).
int logged_finish_ms(const std::string& log) {
  size_t at = log.find("RACE finished place ");
  int place = 0, of = 0, ms = -1;
  if (at == std::string::npos ||
      std::sscanf(log.c_str() + at, "RACE finished place %d of %d time %d ms", &place, &of, &ms) != 3)
    return -1;
  return ms;
}

}  // namespace

TEST(RaceLoop, ARaceStartedFromTheWorldDrivenByKeysToTheLineRestartedOnceAndLeft) {
  TestGameProcess g(SCREEN.spec().c_str());
  if (!g.display.usable()) GTEST_SKIP() << "no DISPLAY: the game's window cannot open";
  if (!g.display.private_screen()) GTEST_SKIP() << "keys on a shared display could reach another window";
  if (!x_program_exists("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  TestGameServer server;
  TestAccountServer accounts(server);
  accounts.add_account(u"Drifter4", u"wind-and-sail");
  accounts.send_rules = true;
  test_world_server_install(server);
  TestRaceServer races;
  test_race_server_install(server, races);
  WorldCell home, start;
  ASSERT_TRUE(home_beside_a_start(accounts.world_seed, accounts.home_x, accounts.home_y, &home, &start))
      << "no quiet race start near the server's home";
  accounts.home_x = home.first, accounts.home_y = home.second;
  // The server's figures, as for a player past the first level with fuel in the tank on an
  // airship never ambushed on its first visit to an empty cell (see OnlineWorld).
  TestReport figures;
  figures.code = 1;
  figures.level = 3;
  figures.fuel = 400;
  figures.airship[0] = 6;
  figures.airship[1] = 6;
  accounts.pending_answer = test_battle_report(figures);
  figures.code = 2;
  ASSERT_TRUE(server.start(false));
  ASSERT_TRUE(g.prepare(server.server_txt()));
  write_whole_file(g.dir.file("dunvarrowick.cfg"), SCREEN.english ? "001" : "000");  // low graphics
  TestGameProgress progress{{&g}, std::chrono::seconds(90), std::chrono::seconds(SCREEN.w == 480 ? 900 : 1800)};

  ASSERT_TRUE(g.start({"DV_TEST_SPEED=16", "DV_TEST_RACE_STEER=1"}));
  ASSERT_TRUE(progress.wait_line(g, "TEST race steering on")) << g.log();
  ASSERT_TRUE(progress.wait_line(g, "MODE MENU")) << g.log();
  g.click(960, 552 + 32);  // the main menu's online button
  ASSERT_TRUE(progress.wait_line(g, "MODE WMENU")) << g.log();
  g.click(960, 345 + 28 + 23);  // the nick's box
  g.type("Drifter4");
  g.click(960, 435 + 28 + 23);  // the password's box
  g.type("wind-and-sail");
  g.click(960, 540 + 29);  // "play"
  ASSERT_TRUE(progress.wait_line(g, "MODE WORLD")) << g.log();
  const std::string home_cell = std::to_string(home.first) + " " + std::to_string(home.second);
  ASSERT_TRUE(progress.wait_line(g, "TEST world airship " + home_cell)) << g.log();
  server.last_session()->send(test_battle_report(figures));
  server.last_session()->send(test_rules_at(158, {100}));  // a quick engine (see OnlineWorld)
  g.settle();
  g.settle();
  g.shot(shot("1_world"));

  // The race button (the toolbar's icon at 656 units from the right edge of the 1920-unit wide
  // interface) flies the airship to the start; on arrival the start's panel opens.
  const std::string start_cell = std::to_string(start.first) + " " + std::to_string(start.second);
  ASSERT_TRUE(progress.wait([&] {
    if (g.count("TEST world dialog 12 ") > 0) return true;
    if (g.count("TEST world airship " + start_cell) == 0 && g.count("TEST world destination " + start_cell) == 0)
      g.click(1920 - 656 + 28, 20 + 28);
    else
      g.settle();
    return g.count("TEST world dialog 12 ") > 0;
  })) << g.log();
  ASSERT_GT(g.count("TEST world airship " + start_cell), 0) << g.log();
  g.settle();  // (the frame that opens the panel returns before drawing it: the next one shows it)
  g.settle();
  g.shot(shot("2_panel"));

  // The panel's start button (its left one, at the panel's foot whether or not the live-race
  // block stands above it): the countdown.
  ASSERT_TRUE(progress.wait([&] {
    if (g.count("TEST race state 0") > 0) return true;
    g.click(960 - 170, 845);
    return g.count("TEST race state 0") > 0;
  })) << g.log();
  ASSERT_GT(g.count("TEST race state 0 cell " + start_cell), 0) << g.log();
  g.shot(shot("3_grid"));

  // The forward key held to the line; the fire key now and then (a held pickup goes off, and the
  // game acknowledges the key after a drawn frame, so that the log grows while it drives).
  g.xdotool({"keydown", "w"});
  bool shot_midway = false;
  for (int round = 0; round < 1000 && g.count("RACE finished") == 0 && progress.moving() && g.running(); round++) {
    g.key("e");
    if (!shot_midway && g.count("TEST race state 1") > 0 && round >= 12) {
      g.shot(shot("4_racing"));
      shot_midway = true;
    }
  }
  g.xdotool({"keyup", "w"});
  ASSERT_GT(g.count("RACE finished"), 0) << "the race stopped moving before the line\n" << g.log();
  ASSERT_TRUE(progress.wait_line(g, "TEST race state 2")) << g.log();
  g.settle();
  g.settle();
  g.shot(shot("5_standings"));

  // R once the standings have stood a moment: the same course from its grid.
  ASSERT_TRUE(progress.wait([&] {
    if (g.count("TEST race state 0") >= 2) return true;
    g.key("r");
    return g.count("TEST race state 0") >= 2;
  })) << g.log();
  g.settle();
  g.shot(shot("6_restarted"));
  // Esc leaves the race for the WORLD screen.
  ASSERT_TRUE(progress.wait([&] {
    if (g.count("MODE WORLD") >= 2) return true;
    g.key("Escape");
    return g.count("MODE WORLD") >= 2;
  })) << g.log();
  g.settle();
  g.shot(shot("7_world_again"));
  EXPECT_EQ(g.close(), 0) << g.log();

  const std::string log = g.log();
  const char* order[] = {"MODE WORLD",          "TEST world dialog 12", "MODE FAC",          "TEST race state 0",
                         "TEST race state 1",   "RACE finished",        "TEST race state 2", "TEST race state 0",
                         "MODE WORLD"};
  size_t at = 0;
  for (const char* line : order) {
    at = log.find(line, at);
    ASSERT_NE(at, std::string::npos) << line << " missing in order\n" << log;
    at++;
  }
  EXPECT_EQ(g.count("RACE finished"), 1) << "R started the race again before its line\n" << log;
  EXPECT_EQ(log.find("CRASH"), std::string::npos) << log;
  // The result went to the server with the logged time (a finish of a few minutes at most).
  const int ms = logged_finish_ms(log);
  EXPECT_GT(ms, 10000) << log;
  EXPECT_LT(ms, 600000) << log;
  int results = 0;
  for (const std::string& m : server.received()) {
    if (m.size() < 4 || (uint8_t)m[2] != 176 || (uint8_t)m[3] != 2) continue;
    TestRaceMsg r = test_parse_race(m);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.x, start.first);
    EXPECT_EQ(r.y, start.second);
    EXPECT_NEAR((int)r.time_ms, ms, 1);
    results++;
  }
  EXPECT_EQ(results, 1) << test_received_types(server);
  server.stop();
}

// A player's trip on the WORLD screen by input, shared by the end-to-end online tests: where the
// cells around the airship lie on the screen (worked out with the game's own picking on the same
// camera), a home beside a pickup with a site to fight beside it, and the steps a player takes —
// select a cell, fly there by double click, pick up what lies there, fight the site from its
// dialog with the squad playing itself, and come back to the world with the result reported.
// Each step waits on the game's log lines under the test speed seam.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "support/game_process.h"
#include "support/test_game_server.h"

class TestAccountServer;

// The screen a test runs on: small by default, so that a software renderer draws it quickly, and
// the game in Russian; DV_WORLD_SHOTS=1280x720en (or 1920x1080ru, ...) runs the same round at
// another size and in English for its pictures.
struct WorldTripScreen {
  int w = 480, h = 270;
  bool english = false;
  std::string spec() const;  // "WxHx24" for the private X screen
  // "<prefix>_<step>_<lang>[_WxH].png"
  std::string shot(const std::string& prefix, const char* step) const;
};
WorldTripScreen world_trip_screen_from_env();

using WorldCell = std::pair<int32_t, int32_t>;
using WorldPixel = std::pair<int, int>;

// The WORLD screen with the airship at home as worked out here: the pixel at the middle of each
// cell's patch of the screen, the empty neighbours of home that hold a pickup, and for a pickup a
// neighbouring site whose step opens the site's dialog.
struct WorldView {
  std::map<WorldCell, WorldPixel> middle;
  std::vector<WorldCell> pickups;
  std::map<WorldCell, WorldCell> site_beside;
};
WorldView world_trip_view(uint32_t seed, int32_t home_x, int32_t home_y, const WorldTripScreen& screen);

// Moves the server's home to the nearest one (from where it stands) beside a pickup that has a
// site beside it; false when there is none within 8 cells.
bool world_trip_choose_home(TestAccountServer& accounts, const WorldTripScreen& screen, WorldView* view);

// The encounter query (135) answered as a server allowing a short fight: accepted, the enemies
// at half their health, their damage and level as they stand (the world script's own answer
// makes them harder, and a squad worn down to one soldier can hunt machines it never finds for
// ever). Installed after test_world_server_install.
void world_trip_short_fights(TestGameServer& server);

// The last "TEST world <what> x y" line of the log; false when there is none.
bool world_trip_last_cell(const std::string& log, const std::string& what, int* x, int* y);

// A pending record (type 25) of a pickup (find 8, supplies 9, fuel 10) on the cell.
bool world_trip_pickup_record(const TestGameServer& server, int32_t x, int32_t y);
// The pending record of a site battle on the cell; *won its result byte.
bool world_trip_site_record(const TestGameServer& server, int32_t x, int32_t y, bool* won);

class WorldTrip {
 public:
  WorldTrip(TestGameProcess& game, TestGameProgress& progress, const WorldTripScreen& screen)
      : g_(game), progress_(progress), screen_(screen) {}
  // Clicks the cell until the game's log says it is selected; the aim moves by the distance of
  // the cell hit and the cell wanted on the screen. *aim: the pixel that selected it.
  bool select(const WorldView& view, WorldCell want, WorldPixel* aim);
  // Double clicks there until the game names the cell its destination.
  bool fly_to(WorldCell want, WorldPixel aim);
  // Selects the cell, flies there and waits until the airship stands on it.
  bool travel(const WorldView& view, WorldCell want);
  // From the airship's cell: selects the site beside it and flies at it until its dialog opens.
  bool open_site_dialog(const WorldView& view, WorldCell site);
  // The open site dialog's fight button: the airship steps onto the site, the battle starts, its
  // intro is skipped, the squad plays itself to a result, and the result screen is left back to
  // the world. *won: the result.
  // shot_prefix names pictures of the battle and its result ("" for none).
  bool fight(WorldCell site, bool* won, const std::string& shot_prefix);

 private:
  TestGameProcess& g_;
  TestGameProgress& progress_;
  WorldTripScreen screen_;
};

// The WORLD screen by input on the real game, against the loopback game server: a player logs in
// by the account screen, the server raises the profile past the first level (as a real server's
// figures would), a click on a cell near home selects it, a double click sends the airship there,
// and on arrival the pickup lying on the cell goes to the server as a pending record. Before the
// trip the server puts a timed question to the player, answered on its popup. The game
// logs its selection, destination and cell under the test speed seam; the server keeps every
// message. The screens along the way are saved as online_world_*.png under the build folder.
//
// Which cells lie where on the screen is worked out here with the game's own picking on the
// same camera; the game's log then tells which cell a click really hit, so a difference (the
// camera's focus stands on the ground of the battle map the menu left behind) only moves the aim.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "battle/mapgen_support.h"
#include "core/math.h"
#include "render/camera.h"
#include "support/game_process.h"
#include "support/test_account_server.h"
#include "support/test_game_server.h"
#include "support/test_world_server.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/events.h"
#include "world/ship.h"
#include "world/world.h"

namespace {

constexpr float C = 960;  // the centre of the 1920-unit wide interface
constexpr int SCREEN_W = 480, SCREEN_H = 270;

// The last "TEST world <what> x y" line of the log; false when there is none.
bool last_cell(const std::string& log, const std::string& what, int* x, int* y) {
  const std::string head = "TEST world " + what + " ";
  size_t at = log.rfind(head);
  return at != std::string::npos && std::sscanf(log.c_str() + at + head.size(), "%d %d", x, y) == 2;
}

using Cell = std::pair<int32_t, int32_t>;
using Pixel = std::pair<int, int>;

// The WORLD screen right after the login as worked out here: the pixel at the middle of each
// cell's patch of the screen, and the empty neighbours of home that hold a pickup (one step is
// the quickest trip).
struct WorldView {
  std::map<Cell, Pixel> middle;
  std::vector<Cell> pickups;
};

WorldView world_view(uint32_t seed, int32_t home_x, int32_t home_y) {
  WorldView view;
  if (!mapgen_load_content_rules()) return view;
  world_seed = seed;
  game_state = WORLD;
  screen_w = SCREEN_W, screen_h = SCREEN_H;
  ship_cell_x = home_x, ship_cell_y = home_y;
  ship_offset_x = ship_offset_y = 0.0f;
  cam_focus_x = cam_focus_z = cam_focus_eased_x = cam_focus_eased_z = 11.0f;
  cam_dist = cam_dist_target = 15.0f;
  cam_yaw = cam_yaw_target = 0.5f;
  cam_world_pitch = 0.9f;
  cam_shake = 0.0f;
  std::map<Cell, std::vector<Pixel>> patches;
  for (int py = 40; py < SCREEN_H - 20; py += 2)
    for (int px = 60; px < SCREEN_W - 60; px += 2) {
      mouse_x = px, mouse_y = py;
      input_pick();
      if (world_hover_valid) patches[{world_hover_x, world_hover_y}].push_back({px, py});
    }
  for (auto& [cell, pixels] : patches) {
    if (pixels.size() < 4) continue;
    std::nth_element(pixels.begin(), pixels.begin() + pixels.size() / 2, pixels.end());
    view.middle[cell] = pixels[pixels.size() / 2];
    auto [x, y] = cell;
    int32_t dx = x - home_x, dy = y - home_y;
    if ((dx == 0 && dy == 0) || std::max(std::abs(dx), std::abs(dy)) > 1 || pixels.size() < 12) continue;
    if (world_cell_class(x, y) != CELL_EMPTY || world_is_class1_highland(x, y)) continue;
    if (!world_supply_pickup_at(x, y) && !world_fuel_pickup_at(x, y) && !world_find_at(x, y)) continue;
    WorldEvent e;
    if (world_event_in_block(math_floor_div(x, WORLD_EVENT_BLOCK), math_floor_div(y, WORLD_EVENT_BLOCK), &e) &&
        e.x == x && e.y == y)
      continue;  // an event on the cell would be engaged instead of flown to
    view.pickups.push_back(cell);
  }
  return view;
}

// A pending record (type 25) of a pickup (find 8, supplies 9, fuel 10) on the cell.
bool pickup_record_for(const TestGameServer& server, int32_t x, int32_t y) {
  for (const std::string& m : server.received()) {
    if (m.size() != 44 || (uint8_t)m[2] != 25) continue;
    int type = (uint8_t)m[3];
    if ((type == 8 || type == 9 || type == 10) && (int32_t)test_read_u32(m, 6) == x && (int32_t)test_read_u32(m, 10) == y)
      return true;
  }
  return false;
}

}  // namespace

TEST(OnlineWorld, AClickedCellIsFlownToByDoubleClickAndItsPickupReported) {
  TestGameProcess g;
  if (!g.display.usable()) GTEST_SKIP() << "no DISPLAY: the game's window cannot open";
  if (!g.display.private_screen()) GTEST_SKIP() << "keys on a shared display could reach another window";
  if (!x_program_exists("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  TestGameServer server;
  TestAccountServer accounts(server);
  accounts.add_account(u"Drifter4", u"wind-and-sail");
  // A home beside a pickup (the nearest such home to the server's usual one).
  WorldView view;
  for (int32_t r = 0; r <= 6 && view.pickups.empty(); r++)
    for (int32_t dy = -r; dy <= r && view.pickups.empty(); dy++)
      for (int32_t dx = -r; dx <= r && view.pickups.empty(); dx++) {
        if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
        view = world_view(accounts.world_seed, 3 + dx, -2 + dy);
        accounts.home_x = 3 + dx, accounts.home_y = -2 + dy;
      }
  ASSERT_FALSE(view.pickups.empty()) << "no home beside a pickup";
  ASSERT_TRUE(server.start(false));
  ASSERT_TRUE(g.prepare(server.server_txt()));
  // Low graphics and Russian (the settings file), so that a software renderer draws quickly.
  write_whole_file(g.dir.file("dunvarrowick.cfg"), "000");
  TestGameProgress progress{{&g}, std::chrono::seconds(90), std::chrono::seconds(240)};

  // Log in: the airship stands at home.
  ASSERT_TRUE(g.start({"DV_TEST_SPEED=1"}));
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
  // The server's figures: past the first level (a fresh player must first name a radio operator
  // before the airship may fly) and fuel in the tank.
  TestReport figures;
  figures.code = 2;
  figures.level = 3;
  figures.fuel = 40;
  figures.airship[0] = 1;
  server.last_session()->send(test_battle_report(figures));
  // A quick engine: a step of 0.3 s of game time instead of 3 s (game time crawls while a busy
  // machine draws the world slowly; the double click is measured in game time too).
  server.last_session()->send(test_rules_at(58, {300}));
  g.settle();
  g.shot("online_world_home_ru.png");

  // The server's question (a caravan asks for an escort, 30 s to answer): the popup takes the
  // screen, and its first answer goes back with the event's id.
  server.last_session()->send(
      TestWire().u8(1).u8(2).u8(30).u8(2).u8(0).u32(0x5A5A0001u).i32(4).i32(-1).u16(3).u16(7).msg(186));
  g.settle();
  g.settle();
  g.shot("online_world_question_ru.png");
  // (A click that meets the popup in its first moments is held back by the world's click guard,
  // which a busy machine's slow frames stretch: the player clicks again.)
  for (int attempt = 0; attempt < 12 && server.count_received(187) == 0; attempt++) {
    g.click(C - 310 + 150, 1080 - 198 + 32);
    server.wait_received(187, 1, 3000);
  }
  ASSERT_EQ(server.count_received(187), 1) << g.log();
  for (const std::string& m : server.received()) {
    if ((uint8_t)m[2] == 187) {
      EXPECT_EQ(m, test_msg(187, std::string("\x01", 1) + test_u32(0x5A5A0001u)));
    }
  }

  // Click a cell with a pickup. The log names the cell a click hit; where that is another cell
  // (the game's camera looks at its focus from a little higher or lower than worked out here),
  // the aim moves by the distance of the two cells on the screen.
  const Cell target = view.pickups[0];
  Pixel aim = view.middle[target];
  int x = 0, y = 0;
  bool hit = false;
  for (int attempt = 0; attempt < 6 && !hit; attempt++) {
    int before = g.count("TEST world selected ");
    g.xdotool({"mousemove", std::to_string(aim.first), std::to_string(aim.second), "click", "1"});
    for (int k = 0; k < 6 && g.count("TEST world selected ") == before; k++) g.settle();
    if (!last_cell(g.log(), "selected", &x, &y)) continue;
    hit = Cell(x, y) == target;
    auto it = view.middle.find({x, y});
    if (hit || it == view.middle.end()) continue;
    aim.first = std::clamp(aim.first + view.middle[target].first - it->second.first, 1, SCREEN_W - 2);
    aim.second = std::clamp(aim.second + view.middle[target].second - it->second.second, 1, SCREEN_H - 2);
  }
  ASSERT_TRUE(hit) << "no click hit the cell it aimed at\n" << g.log();
  g.settle();
  g.shot("online_world_selected_ru.png");

  // A double click sends the airship there; it arrives and reports the pickup. A machine so busy
  // that both clicks reach one frame sees one click, which selects the cell anew: the next double
  // click then pairs with it.
  const std::string cell = std::to_string(x) + " " + std::to_string(y);
  for (int attempt = 0; attempt < 4 && g.count("TEST world destination " + cell) == 0; attempt++) {
    g.xdotool({"mousemove", std::to_string(aim.first), std::to_string(aim.second), "click", "--repeat", "2",
               "--delay", "120", "1"});
    g.settle();
  }
  ASSERT_TRUE(progress.wait_line(g, "TEST world destination " + cell)) << g.log();
  g.shot("online_world_travel_ru.png");
  ASSERT_TRUE(progress.wait_line(g, "TEST world airship " + cell)) << g.log();
  ASSERT_TRUE(progress.wait([&] { return pickup_record_for(server, x, y); }))
      << "no pickup record for " << cell << "\n"
      << g.log();
  g.shot("online_world_arrived_ru.png");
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

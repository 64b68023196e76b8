// The WORLD screen by input on the real game, against the loopback game server: a player logs in
// by the account screen, the server raises the profile past the first level (as a real server's
// figures would), a click on a cell near home selects it, a double click sends the airship there,
// and on arrival the pickup lying on the cell goes to the server as a pending record. Before the
// trip the server puts a timed question to the player, answered on its popup. The game logs its
// selection, destination, cell and dialog under the test speed seam; the server keeps every message. The screens along the way are saved as
// online_world_*.png under the build folder.
//
// Which cells lie where on the screen is worked out here with the game's own picking on the
// same camera; the game's log then tells which cell a click really hit, so a difference (the
// camera's focus stands on the ground of the battle map the menu left behind) only moves the aim.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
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
#include "world/route.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "world/world.h"

namespace {

constexpr float C = 960;  // the centre of the 1920-unit wide interface
// The screen: small, so that a software renderer draws it quickly, and the game in Russian. By
// hand the same round runs at another size and in English for its pictures:
// DV_WORLD_SHOTS=1280x720en (or 1920x1080ru, ...).
struct Screen {
  int w = 480, h = 270;
  bool english = false;
  std::string spec() const { return std::to_string(w) + "x" + std::to_string(h) + "x24"; }
  std::string shot(const char* step) const {
    std::string name = std::string("online_world_") + step + (english ? "_en" : "_ru");
    if (w != 480) name += "_" + std::to_string(w) + "x" + std::to_string(h);
    return name + ".png";
  }
};
Screen screen_from_env() {
  Screen s;
  const char* v = std::getenv("DV_WORLD_SHOTS");
  char lang[3] = {0};
  int w = 0, h = 0;
  if (v && std::sscanf(v, "%dx%d%2s", &w, &h, lang) >= 2 && w >= 480 && h >= 270 && w <= 3840 && h <= 2160) {
    s.w = w, s.h = h;
    s.english = std::string(lang) == "en";
  }
  return s;
}
const Screen SCREEN = screen_from_env();
const int SCREEN_W = SCREEN.w, SCREEN_H = SCREEN.h;
const int STEP = std::max(2, SCREEN_W / 240);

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
  std::map<Cell, Cell> site_beside;  // a pickup's neighbour whose step opens the site's dialog
};

// A site the airship cannot pass: a step onto it opens the site's dialog.
bool site_to_fight(int32_t x, int32_t y) {
  if (world_cell_class(x, y) != CELL_SITE_GROUND || world_is_class1_highland(x, y)) return false;
  if (world_cell_cleared(x, y) || world_in_poi_radius(x, y) || world_passable_site(x, y) || world_poi_at(x, y) >= 0)
    return false;
  WorldEvent e;
  return !(world_event_in_block(math_floor_div(x, WORLD_EVENT_BLOCK), math_floor_div(y, WORLD_EVENT_BLOCK), &e) &&
           e.x == x && e.y == y);
}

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
  for (int py = 40 * SCREEN_H / 270; py < SCREEN_H - 20 * SCREEN_H / 270; py += STEP)
    for (int px = 60 * SCREEN_W / 480; px < SCREEN_W - 60 * SCREEN_W / 480; px += STEP) {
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
  for (const Cell& p : view.pickups)
    for (int32_t dy = -1; dy <= 1; dy++)
      for (int32_t dx = -1; dx <= 1; dx++) {
        Cell q{p.first + dx, p.second + dy};
        if ((dx || dy) && q != Cell(home_x, home_y) && site_to_fight(q.first, q.second)) view.site_beside[p] = q;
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
  TestGameProcess g(SCREEN.spec().c_str());
  if (!g.display.usable()) GTEST_SKIP() << "no DISPLAY: the game's window cannot open";
  if (!g.display.private_screen()) GTEST_SKIP() << "keys on a shared display could reach another window";
  if (!x_program_exists("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  TestGameServer server;
  TestAccountServer accounts(server);
  accounts.add_account(u"Drifter4", u"wind-and-sail");
  // A home beside a pickup that has a site beside it (the nearest such home to the server's usual
  // one).
  WorldView view;
  for (int32_t r = 0; r <= 8 && view.site_beside.empty(); r++)
    for (int32_t dy = -r; dy <= r && view.site_beside.empty(); dy++)
      for (int32_t dx = -r; dx <= r && view.site_beside.empty(); dx++) {
        if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
        view = world_view(accounts.world_seed, 3 + dx, -2 + dy);
        accounts.home_x = 3 + dx, accounts.home_y = -2 + dy;
      }
  ASSERT_FALSE(view.site_beside.empty()) << "no home beside a pickup with a site beside it";
  // The server's figures: past the first level (a fresh player must first name a radio operator
  // before the airship may fly) and fuel in the tank; a pending record is acknowledged with them
  // too, as a server keeps the profile.
  TestReport figures;
  figures.code = 1;
  figures.level = 3;
  figures.fuel = 400;
  figures.airship[0] = 1;
  accounts.pending_answer = test_battle_report(figures);
  figures.code = 2;
  ASSERT_TRUE(server.start(false));
  ASSERT_TRUE(g.prepare(server.server_txt()));
  // Low graphics and the screen's language (the settings file), so that a software renderer draws
  // quickly.
  write_whole_file(g.dir.file("dunvarrowick.cfg"), SCREEN.english ? "001" : "000");
  TestGameProgress progress{{&g}, std::chrono::seconds(90), std::chrono::seconds(240)};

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
  // A quick engine: a step of 0.1 s of game time instead of 3 s (game time crawls while a busy
  // machine draws the world slowly: a frame adds at most 0.05 s).
  server.last_session()->send(test_rules_at(58, {100}));
  g.settle();
  g.shot(SCREEN.shot("home"));

  // The server's question (a caravan asks for an escort, 30 s to answer): the popup takes the
  // screen, and its first answer goes back with the event's id.
  server.last_session()->send(
      TestWire().u8(1).u8(2).u8(30).u8(2).u8(0).u32(0x5A5A0001u).i32(4).i32(-1).u16(3).u16(7).msg(186));
  g.settle();
  g.settle();
  g.shot(SCREEN.shot("question"));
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

  // Click a cell with a pickup. The log names the cell a click hit; where that is another cell
  // (the game's camera looks at its focus from a little higher or lower than worked out here),
  // the aim moves by the distance of the two cells on the screen.
  const Cell target = view.site_beside.begin()->first;
  auto select = [&](const WorldView& v, Cell want, Pixel* aim) {
    *aim = v.middle.at(want);
    for (int attempt = 0; attempt < 6; attempt++) {
      if (!g.click_pixel(aim->first, aim->second)) continue;
      int sx = 0, sy = 0;
      if (!last_cell(g.log(), "selected", &sx, &sy)) continue;
      if (Cell(sx, sy) == want) return true;
      auto it = v.middle.find({sx, sy});
      if (it == v.middle.end()) continue;
      aim->first = std::clamp(aim->first + v.middle.at(want).first - it->second.first, 1, SCREEN_W - 2);
      aim->second = std::clamp(aim->second + v.middle.at(want).second - it->second.second, 1, SCREEN_H - 2);
    }
    return false;
  };
  // A double click sends the airship there.
  auto fly_to = [&](Cell want, Pixel aim) {
    const std::string cell = std::to_string(want.first) + " " + std::to_string(want.second);
    for (int attempt = 0; attempt < 3 && g.count("TEST world destination " + cell) == 0; attempt++)
      g.click_pixel(aim.first, aim.second, 2);
    return progress.wait_line(g, "TEST world destination " + cell);
  };
  Pixel aim;
  ASSERT_TRUE(select(view, target, &aim)) << "no click hit the cell it aimed at\n" << g.log();
  g.settle();
  g.shot(SCREEN.shot("selected"));

  // The airship arrives and reports the pickup.
  const int x = target.first, y = target.second;
  const std::string cell = std::to_string(x) + " " + std::to_string(y);
  ASSERT_TRUE(fly_to(target, aim)) << g.log();
  g.shot(SCREEN.shot("travel"));
  ASSERT_TRUE(progress.wait_line(g, "TEST world airship " + cell)) << g.log();
  ASSERT_TRUE(progress.wait([&] { return pickup_record_for(server, x, y); }))
      << "no pickup record for " << cell << "\n"
      << g.log();
  g.shot(SCREEN.shot("arrived"));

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

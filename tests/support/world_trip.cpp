/*
 * Works out which screen pixel shows which world cell, then plays a running game by aiming clicks
 * at those pixels. The pixel table comes from setting the game's globals in the test's own process
 * and picking over a grid of mouse positions; the search for a home repeats this for one candidate
 * cell after another. The trip's steps send clicks and keys to the separate game process and read
 * its log to learn what they did, so the table must be built for the cell where the airship
 * stands.
 */
#include "support/world_trip.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/game_state.h"
#include "app/input.h"
#include "battle/mapgen_support.h"
#include "core/math.h"
#include "render/camera.h"
#include "support/test_account_server.h"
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

// A site the airship cannot pass: a step onto it opens the site's dialog.
bool site_to_fight(int32_t x, int32_t y) {
  if (world_cell_class(x, y) != CELL_SITE_GROUND || world_is_class1_highland(x, y)) return false;
  if (world_cell_cleared(x, y) || world_in_poi_radius(x, y) || world_passable_site(x, y) || world_poi_at(x, y) >= 0)
    return false;
  // Blocks are found by floor division, so a cell at -1 falls in block -1 and not in block 0, as
  // plain division would have it.
  WorldEvent e;
  return !(world_event_in_block(math_floor_div(x, WORLD_EVENT_BLOCK), math_floor_div(y, WORLD_EVENT_BLOCK), &e) &&
           e.x == x && e.y == y);
}

std::string cell_text(WorldCell c) { return std::to_string(c.first) + " " + std::to_string(c.second); }

}  // namespace

std::string WorldTripScreen::spec() const { return std::to_string(w) + "x" + std::to_string(h) + "x24"; }

std::string WorldTripScreen::shot(const std::string& prefix, const char* step) const {
  std::string name = prefix + "_" + step + (english ? "_en" : "_ru");
  if (w != 480) name += "_" + std::to_string(w) + "x" + std::to_string(h);
  return name + ".png";
}

WorldTripScreen world_trip_screen_from_env() {
  WorldTripScreen s;
  const char* v = std::getenv("DV_WORLD_SHOTS");
  char lang[3] = {0};
  int w = 0, h = 0;
  // The language may be left out, as two fields are enough, and %2s with its end mark fits lang
  // exactly. A size out of range drops the language too: "400x300en" leaves 480x270 in Russian.
  if (v && std::sscanf(v, "%dx%d%2s", &w, &h, lang) >= 2 && w >= 480 && h >= 270 && w <= 3840 && h <= 2160) {
    s.w = w, s.h = h;
    s.english = std::string(lang) == "en";
  }
  return s;
}

WorldView world_trip_view(uint32_t seed, int32_t home_x, int32_t home_y, const WorldTripScreen& screen) {
  WorldView view;
  if (!mapgen_load_content_rules()) return view;
  // The grid step grows with the width (2 pixels at 480, 5 at 1280, 8 at 1920), so a cell gets a
  // similar number of samples at each size and the limits of 4 and 12 below keep their meaning.
  const int W = screen.w, H = screen.h, step = std::max(2, W / 240);
  world_seed = seed;
  game_state = WORLD;
  screen_w = W, screen_h = H;
  ship_cell_x = home_x, ship_cell_y = home_y;
  ship_offset_x = ship_offset_y = 0.0f;
  // Current, eased and target values are set alike, so no camera movement is left to run while the
  // cells are picked.
  cam_focus_x = cam_focus_z = cam_focus_eased_x = cam_focus_eased_z = 11.0f;
  cam_dist = cam_dist_target = 15.0f;
  cam_yaw = cam_yaw_target = 0.5f;
  cam_world_pitch = 0.9f;
  cam_shake = 0.0f;
  std::map<WorldCell, std::vector<WorldPixel>> patches;
  for (int py = 40 * H / 270; py < H - 20 * H / 270; py += step)
    for (int px = 60 * W / 480; px < W - 60 * W / 480; px += step) {
      mouse_x = px, mouse_y = py;
      input_pick();
      if (world_hover_valid) patches[{world_hover_x, world_hover_y}].push_back({px, py});
    }
  for (auto& [cell, pixels] : patches) {
    if (pixels.size() < 4) continue;
    // The middle is the median in pair order, by x and then y, so it is a pixel that really picked
    // this cell; an average could fall outside an uneven patch. Four samples give the third
    // smallest.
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
  for (const WorldCell& p : view.pickups)
    for (int32_t dy = -1; dy <= 1; dy++)
      for (int32_t dx = -1; dx <= 1; dx++) {
        // A later match replaces an earlier one. The site needs no pixel in this view: it may lie
        // two cells from home, and it is aimed at from the pickup's cell.
        WorldCell q{p.first + dx, p.second + dy};
        if ((dx || dy) && q != WorldCell(home_x, home_y) && site_to_fight(q.first, q.second)) view.site_beside[p] = q;
      }
  return view;
}

bool world_trip_choose_home(TestAccountServer& accounts, const WorldTripScreen& screen, WorldView* view) {
  const int32_t x0 = accounts.home_x, y0 = accounts.home_y;
  for (int32_t r = 0; r <= 8; r++)
    for (int32_t dy = -r; dy <= r; dy++)
      for (int32_t dx = -r; dx <= r; dx++) {
        // Keeping to the rim of the square tries nearer cells first and each cell once: r = 0 is
        // the present home, r = 1 its 8 neighbours, 289 cells in all up to r = 8.
        if (std::max(std::abs(dx), std::abs(dy)) != r) continue;
        *view = world_trip_view(accounts.world_seed, x0 + dx, y0 + dy, screen);
        if (view->site_beside.empty()) continue;
        // The server's home changes only on success; after a failure *view holds the last cell
        // tried.
        accounts.home_x = x0 + dx, accounts.home_y = y0 + dy;
        return true;
      }
  return false;
}

void world_trip_short_fights(TestGameServer& server) {
  server.on(135, [](TestGameSession& s, const std::string& m) {
    if (m.size() != 12) return;
    const uint8_t half_health = (uint8_t)(int8_t)-50;
    s.send(TestWire().u8((uint8_t)m[3]).u32(test_read_u32(m, 4)).u32(test_read_u32(m, 8)).u8(1).u8(half_health).u8(0).u8(0).msg(135));
  });
}

bool world_trip_last_cell(const std::string& log, const std::string& what, int* x, int* y) {
  const std::string head = "TEST world " + what + " ";
  size_t at = log.rfind(head);
  return at != std::string::npos && std::sscanf(log.c_str() + at + head.size(), "%d %d", x, y) == 2;
}

bool world_trip_pickup_record(const TestGameServer& server, int32_t x, int32_t y) {
  for (const std::string& m : server.received()) {
    if (m.size() != 44 || (uint8_t)m[2] != 25) continue;
    int type = (uint8_t)m[3];
    // The coordinates are read as unsigned words and cast back, so a cell at -3, sent as
    // 4294967293, still compares equal.
    if ((type == 8 || type == 9 || type == 10) && (int32_t)test_read_u32(m, 6) == x && (int32_t)test_read_u32(m, 10) == y)
      return true;
  }
  return false;
}

// The first matching record decides; *won is left as it was when there is none.
bool world_trip_site_record(const TestGameServer& server, int32_t x, int32_t y, bool* won) {
  for (const std::string& m : server.received())
    if (m.size() == 44 && (uint8_t)m[2] == 25 && (uint8_t)m[3] == 1 && (int32_t)test_read_u32(m, 6) == x &&
        (int32_t)test_read_u32(m, 10) == y) {
      *won = (uint8_t)m[4] == 1;
      return true;
    }
  return false;
}

bool WorldTrip::select(const WorldView& view, WorldCell want, WorldPixel* aim) {
  auto wanted = view.middle.find(want);
  if (wanted == view.middle.end()) return false;
  *aim = wanted->second;
  for (int attempt = 0; attempt < 6; attempt++) {
    if (!g_.click_pixel(aim->first, aim->second)) continue;
    int sx = 0, sy = 0;
    if (!world_trip_last_cell(g_.log(), "selected", &sx, &sy)) continue;
    if (WorldCell(sx, sy) == want) return true;
    auto hit = view.middle.find({sx, sy});
    if (hit == view.middle.end()) continue;
    // With the wanted middle at (200, 100) and the middle of the cell hit at (220, 90), the aim
    // moves by (-20, +10). Corrections add up over the attempts, and the clamp keeps the aim a
    // pixel inside the window.
    aim->first = std::clamp(aim->first + wanted->second.first - hit->second.first, 1, screen_.w - 2);
    aim->second = std::clamp(aim->second + wanted->second.second - hit->second.second, 1, screen_.h - 2);
  }
  return false;
}

bool WorldTrip::fly_to(WorldCell want, WorldPixel aim) {
  const std::string line = "TEST world destination " + cell_text(want);
  // The whole log is searched, so this expects a cell that has not been a destination before.
  for (int attempt = 0; attempt < 3 && g_.count(line) == 0; attempt++) g_.click_pixel(aim.first, aim.second, 2);
  return progress_.wait_line(g_, line);
}

bool WorldTrip::travel(const WorldView& view, WorldCell want) {
  WorldPixel aim;
  if (!select(view, want, &aim) || !fly_to(want, aim)) return false;
  return progress_.wait_line(g_, "TEST world airship " + cell_text(want));
}

bool WorldTrip::open_site_dialog(const WorldView& view, WorldCell site) {
  const std::string line = "TEST world dialog 1 " + cell_text(site);
  // The camera follows the airship's last step for a few frames: the view worked out for the
  // cell holds once it has come to rest.
  g_.settle();
  g_.settle();
  WorldPixel aim;
  for (int attempt = 0; attempt < 3 && g_.count(line) == 0; attempt++) {
    if (!select(view, site, &aim)) continue;
    // The result is not looked at, since the dialog line alone decides whether the attempt worked.
    fly_to(site, aim);
    progress_.wait([&] { return g_.count(line) > 0; });
  }
  return g_.count(line) > 0;
}

// Expects the log's first battle, as the intro, auto-play and result lines are searched for in the
// whole log.
bool WorldTrip::fight(WorldCell site, bool* won, const std::string& shot_prefix) {
  // The dialog's first button fights by hand: the airship steps onto the site and the battle
  // starts once the server allows it; the squad then plays itself. The button is pressed again
  // only while the airship has not moved (a click after the step would land on the map).
  const int plays = g_.count("MODE PLAY");
  const std::string onto = "TEST world airship " + cell_text(site);
  for (int attempt = 0; attempt < 4 && g_.count("MODE PLAY") == plays && g_.count(onto) == 0; attempt++) {
    g_.click(C - 310 + 100, 750 + 25);
    progress_.wait([&] { return g_.count("MODE PLAY") > plays || g_.count(onto) > 0; });
  }
  if (!progress_.wait_line(g_, "MODE PLAY", plays + 1)) return false;
  if (!shot_prefix.empty()) g_.shot(screen_.shot(shot_prefix, "battle"));
  for (int attempt = 0; attempt < 10 && g_.count("TEST battle intro over") == 0; attempt++) {
    g_.key("space");
    g_.settle();
  }
  if (!progress_.wait_line(g_, "TEST battle intro over")) return false;
  for (int attempt = 0; attempt < 6 && g_.count("TEST auto-play 1") == 0; attempt++) {
    g_.key("p");
    g_.settle();
  }
  if (!progress_.wait_line(g_, "TEST auto-play 1")) return false;
  if (!shot_prefix.empty()) {
    g_.settle();
    g_.shot(screen_.shot(shot_prefix, "battle_play"));
  }
  // A lost battle also ends the wait: the return value says that the steps went through, and *won
  // how the battle ended.
  if (!progress_.wait([&] { return g_.count("MODE WIN") + g_.count("MODE LOSE") > 0; })) return false;
  *won = g_.count("MODE WIN") > 0;
  g_.settle();
  if (!shot_prefix.empty()) g_.shot(screen_.shot(shot_prefix, "result"));
  // Leaving the result screen brings the WORLD screen back.
  const int worlds = g_.count("MODE WORLD");
  // Comparing with the count taken before the key press leaves out earlier MODE WORLD lines, and
  // stopping at the new one keeps further Escapes off the WORLD screen.
  for (int attempt = 0; attempt < 6 && g_.count("MODE WORLD") == worlds; attempt++) {
    g_.key("Escape");
    g_.settle();
  }
  return progress_.wait_line(g_, "MODE WORLD", worlds + 1);
}

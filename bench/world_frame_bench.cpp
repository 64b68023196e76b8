// The WORLD frame as a player meets it at its busiest, online: the busiest place of the sweep of
// 1000 airship cells (busiest_world.h), sixteen other airships with their name plates, forty
// captured sites with their markers and the territory their server sites give, a planned route,
// night and rain.
//   WorldFrameFull: the CPU side of one drawn frame (the sky, the camera, the scene builder with
//     its overlay pass, the culling, every pass, and the WORLD screen's panels drawn through a
//     recording 2D backend), OpenGL answered by empty functions that hand out texture names.
//   WorldFrameLists: the same with the server's lists at their bounds: both cell lists full,
//     both side lists full and the server-site array at its most.
//   WorldFarSiteEvents: one message of 255 site events about far cells the world has not built.
//   WorldFilmFrame: the CPU side of a frame while the story films play, all seven in turn.
//   WorldNetPump: the network pump's frame with twenty world updates waiting in the stream.
//   WorldMinuteDispatch: a minute of what the server sends a player at the busy place, handed
//     to the dispatcher message by message.
// The airship stands still (the frame, not the travel, is timed); the counters say what the frame
// holds, so that a figure can be checked to come from a frame with everything in it.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "app/clock.h"
#include "app/input.h"
#include "busiest_world.h"
#include "empty_gl.h"
#include "net/dispatch.h"
#include "net/transport.h"
#include "world/film/film.h"
#include "net/pump.h"
#include "net/server_lists.h"
#include "net/server_tables.h"
#include "render/frame.h"
#include "render/gfx.h"
#include "scene/ship_model.h"
#include "support/catalogue_file.h"
#include "ui/backend.h"
#include "ui/cards.h"
#include "ui/ui.h"
#include "world/route.h"
#include "world/scene/overlays.h"
#include "world/scene/world_scene.h"
#include "world/server_lists.h"
#include "world/gen.h"
#include "data/rules.h"
#include "world/sky.h"

namespace {

// ---- the server's messages, written field by field ----

struct Wire {
  std::string b;
  Wire& u8(uint32_t v) {
    b += (char)(v & 0xFF);
    return *this;
  }
  Wire& u16(uint32_t v) { return u8(v).u8(v >> 8); }
  Wire& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Wire& i32(int32_t v) { return u32((uint32_t)v); }
  Wire& zeros(int32_t n) {
    b.append((size_t)n, '\0');
    return *this;
  }
  Wire& nick(const char16_t* text, uint32_t unit11) {
    bool ended = false;
    for (int32_t i = 0; i < 11; i++) {
      ended = ended || text[i] == 0;
      u16(ended ? 0 : text[i]);
    }
    return u16(unit11);
  }
  std::string msg(int32_t type) const {
    std::string m;
    uint32_t len = (uint32_t)b.size() + 3;
    m += (char)(len & 0xFF);
    m += (char)(len >> 8);
    m += (char)type;
    return m + b;
  }
};

void deliver(const std::string& m) { net_dispatch((const uint8_t*)m.data(), (int32_t)m.size()); }

// The server sites of one list: array size, the records 255 a message, array size again.
struct BenchSite {
  int32_t x, y;
  int32_t parts;  // up to three parts next to the record cell
};
void deliver_sites(const BenchSite* sites, int32_t n) {
  deliver(Wire().u32((uint32_t)n).u32((uint32_t)n).msg(150));
  for (int32_t at = 0; at < n; at += 255) {
    int32_t r = n - at < 255 ? n - at : 255;
    Wire w;
    w.u8((uint32_t)r).u8(0).u8(0);
    for (int32_t i = 0; i < r; i++) {
      const BenchSite& s = sites[at + i];
      w.i32(s.x).i32(s.y).u8((uint32_t)((at + i) % 3 + 1)).u8(0).u16(30).u8(0).u8(3).u8((uint32_t)s.parts);
      static const int8_t k_parts[3][2] = {{1, 0}, {0, 1}, {-1, 1}};
      for (int32_t p = 0; p < s.parts; p++) w.u8((uint8_t)k_parts[p][0]).u8((uint8_t)k_parts[p][1]).u8(p == s.parts - 1);
    }
    deliver(w.msg(92));
  }
  deliver(Wire().u32((uint32_t)n).u32(0).msg(150));
}

// ---- a recording 2D backend that keeps counts, not lists, so that it costs nothing itself ----

struct BenchUi {
  int32_t rects, batches, glyphs, polygons;
};
BenchUi s_ui;
void rec_rect(float, float, float, float, float, float, float, float) { s_ui.rects++; }
void rec_text_begin() { s_ui.batches++; }
void rec_text_colour(float, float, float, float) {}
void rec_glyph(float, float, float, float, float, float, float) { s_ui.glyphs++; }
void rec_text_end() {}
uint32_t rec_atlas(const uint8_t*) { return 7; }
void rec_polygon(const float*, int32_t, int32_t, float, float, float, float) { s_ui.polygons++; }
void rec_polygon_shaded(const float*, const float*, int32_t) { s_ui.polygons++; }
const UiBackend k_recording = {rec_rect,    rec_text_begin, rec_text_colour, rec_glyph,
                               rec_text_end, rec_atlas,     rec_polygon,     rec_polygon_shaded};

// ---- the busy online world ----

const int32_t kShips = 16, kSites = 40;
BenchWorldPlace s_place;

// Sixteen airships and forty captured sites on the cells around the airship (a few of them with
// a marker), the server sites of the captured ones with their parts, a route seven cells off.
void busy_world() {
  static int32_t loaded = 0;
  if (!loaded) {
    test_load_content_language("en");
    loaded = 1;
  }
  bench_empty_gl();
  ui_backend = &k_recording;
  for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 10;
  ui_scale = 1.0f;
  s_place = bench_busiest_world_place();
  bench_world_view();
  bench_world_at(s_place.x, s_place.y);
  wmode = 1;
  online_mode = 1;
  net_state = NET_ONLINE;
  net_test_capture = 1;
  account_id = 0x5150;
  // What the world's step works out from the airship's modules and the rules.
  world_sight_radius = world_building_tiers[2] + data_rules[503];
  const int32_t x = s_place.x, y = s_place.y;

  Wire update;
  update.u16(kShips).u16(kSites);
  static const char16_t* k_nicks[4] = {u"Falcon", u"Wanderer", u"Kestrel", u"Marauder"};
  for (int32_t i = 0; i < kShips; i++) {
    int32_t dx = (i % 8) - 4, dy = i < 8 ? -3 : 3;
    update.u32(0x2000u + (uint32_t)i).i32(x + dx).i32(y + dy).nick(k_nicks[i % 4], 0x4141).u8(0).u16(5 + (uint32_t)i);
    update.zeros(29).u8((uint32_t)(i % 3)).u8(0).u8((uint32_t)(i % 2));
  }
  BenchSite sites[kSites];
  for (int32_t i = 0; i < kSites; i++) {
    int32_t dx = (i % 10) * 2 - 9, dy = (i / 10) * 3 - 5 + (i % 2);
    if (dy == -3 || dy == 3) dy += 1;  // off the airships' rows
    sites[i] = BenchSite{x + dx, y + dy, 1 + i % 3};
    uint32_t owner = i % 4 == 0 ? account_id : 0x3000u + (uint32_t)i;
    uint32_t flags = i % 5 == 0 ? 5 : 1;  // visible; every fifth with a marker
    update.i32(x + dx).i32(y + dy).u32(owner).nick(k_nicks[(i + 1) % 4], 3u | 2u << 8).u8(flags).zeros(33);
  }
  deliver(update.msg(11));
  deliver_sites(sites, kSites);
  // No cell or side lists (a run of WorldFrameLists before leaves them full).
  deliver(Wire().u8(1).msg(141));
  deliver(Wire().u8(0).msg(149));
  deliver(Wire().u8(1).msg(149));
  world_cell_list_b_count = 0;
  Wire markers;
  markers.u8(0).u8(8);
  for (int32_t i = 0; i < 8; i++) markers.i32(x - 6 + i).i32(y + 6).u8((uint32_t)i).u8(3);
  deliver(markers.msg(111));

  ship_dest_x = x + 7;
  ship_dest_y = y + 2;
  ship_dest_set = 1;
  world_substate = 0;
  world_route_forget();
  // Midnight, under rain.
  uint32_t target = 2400u * 1000u;
  app_clock_offset = (int64_t)target - (int64_t)(uint32_t)app_time_now() + 335098112;
  world_weather_weights[0] = world_weather_weights[1] = world_weather_weights[3] = 0.0f;
  world_weather_weights[2] = 1.0f;
  game_time = 100.0f;
}

// The server's lists at their bounds: cell list A (messages of the game's longest length), cell
// list B, both side lists and the server-site array, spread over the land around the airship
// (the forty sites of the busy world first).
void full_lists() {
  const int32_t x = s_place.x, y = s_place.y;
  int32_t at = 0;
  while (at < WORLD_CELL_LIST_MAX) {
    Wire w;
    w.u8(at == 0 ? 1 : 0);
    for (int32_t k = 0; k < 7000 && at < WORLD_CELL_LIST_MAX; k++, at++)
      w.i32(x - 256 + (at % 128) * 4).i32(y - 256 + (at / 128) * 4).u8(1 + (uint32_t)at % 8);
    deliver(w.msg(141));
  }
  for (int32_t i = 0; i < WORLD_CELL_LIST_MAX; i++)
    world_cell_list_b[i] = ServerCell{x - 254 + (i % 128) * 4, y - 254 + (i / 128) * 4, (uint8_t)(1 + i % 8)};
  world_cell_list_b_count = WORLD_CELL_LIST_MAX;
  for (int32_t side = 0; side < 2; side++) {
    Wire w;
    w.u8((uint32_t)side);
    for (int32_t i = 0; i < WORLD_SIDE_CELLS_MAX; i++) w.i32(x - 300 + (i % 64) * 9 + side).i32(y - 300 + (i / 64) * 9);
    deliver(w.msg(149));
  }
  static BenchSite sites[SERVER_SITES_MAX];
  int32_t side = 1;
  while (side * side < SERVER_SITES_MAX) side++;
  for (int32_t i = 0; i < SERVER_SITES_MAX; i++) {
    if (i < kSites) {
      sites[i] = BenchSite{server_sites[i].x, server_sites[i].y, server_sites[i].part_count};
      continue;
    }
    sites[i] = BenchSite{x - 2 * side + (i % side) * 4 + 2, y - 2 * side + (i / side) * 4 + 1, 1};
  }
  deliver_sites(sites, SERVER_SITES_MAX);
}

void rain() {
  world_weather_weights[0] = world_weather_weights[1] = world_weather_weights[3] = 0.0f;
  world_weather_weights[2] = 1.0f;
}

// The world's own frame step plans the route; the first frames build the cache of what is drawn,
// the name plates and the card picture atlas (a few rows a frame over the first 32 frames of the
// process): not timed.
void settle_frames() {
  for (int32_t i = 0; i < 3 || (!ui_card_atlas_texture && i < 64); i++) {
    game_time += 1.0f / 60.0f;
    rain();
    world_route_view_update();
    gfx_frame();
  }
}

// The counters of the last frame, from its scene built again (the frame's passes empty the
// name-plate records).
void frame_counters(benchmark::State& state) {
  cam_update();
  scene_build();
  state.counters["instances"] = (double)mdl_instance_count;
  // The cell pass's own instances, the stream when it ended, and the stream when its last cell
  // was started (what the ring budget of 13,500 is checked against).
  state.counters["ring_instances"] = (double)(world_ring_instances - world_ring_first);
  state.counters["stream_after_rings"] = (double)world_ring_instances;
  state.counters["ring_last_start"] = (double)world_ring_last_start;
  state.counters["capacity"] = (double)MDL_MAX_INSTANCES;
  state.counters["ships"] = (double)world_ship_count;
  state.counters["name_plates"] = (double)ship_name_plate_count;
  state.counters["captured_sites"] = (double)world_site_count;
  state.counters["server_sites"] = (double)server_site_count;
  state.counters["cell_list_a"] = (double)world_cell_list_a_count;
  state.counters["route_cells"] = (double)route_path_len;
  state.counters["night"] = (double)world_sky_night;
  state.counters["rain"] = (double)world_sky_rain;
  state.counters["ui_rects"] = (double)s_ui.rects;
  state.counters["ui_glyphs"] = (double)s_ui.glyphs;
}

void run_frames(benchmark::State& state) {
  settle_frames();
  for (auto _ : state) {
    game_time += 1.0f / 60.0f;
    rain();
    s_ui = BenchUi{};
    gfx_frame();
    benchmark::ClobberMemory();
  }
  frame_counters(state);
}

}  // namespace

static void BM_WorldFrameFull(benchmark::State& state) {
  busy_world();
  run_frames(state);
}
BENCHMARK(BM_WorldFrameFull)->Unit(benchmark::kMillisecond);

static void BM_WorldFrameLists(benchmark::State& state) {
  busy_world();
  full_lists();
  run_frames(state);
}
BENCHMARK(BM_WorldFrameLists)->Unit(benchmark::kMillisecond);

// 255 events of kinds 1, 2, 7 and 8 about cells 3000 apart and far from the airship, none of them
// with a server record; each run asks about cells never asked before.
static void BM_WorldFarSiteEvents(benchmark::State& state) {
  busy_world();
  int32_t run = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Wire w;
    w.u8(0).u8(0).u8(255);
    static const uint8_t k_kinds[4] = {1, 2, 7, 8};
    for (int32_t i = 0; i < 255; i++)
      w.u8(k_kinds[i % 4]).i32(s_place.x + 100000 + 3000 * i).i32(s_place.y - 200000 - 3000 * run);
    std::string m = w.msg(92);
    run++;
    radio_alert_count = 0;
    net_server_lists_reset();  // no events left waiting from the run before
    wgen_requests_clear();
    state.ResumeTiming();
    deliver(m);
    benchmark::ClobberMemory();
  }
  state.counters["events"] = 255;
  state.counters["waiting"] = (double)net_site_events_waiting();
}
BENCHMARK(BM_WorldFarSiteEvents)->Unit(benchmark::kMillisecond);

// The CPU time of this thread, in microseconds: what the work itself took, whoever else the
// shared machine was running meanwhile.
double thread_cpu_us() {
  timespec t;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return (double)t.tv_sec * 1e6 + (double)t.tv_nsec * 1e-3;
}

// A flight of 2000 cells east from a cold cache, one cell every third frame, each frame's slice
// of world generation timed by the wall clock (what the scheduler itself measures) and by the
// thread's CPU time: the longest slice and the frames whose slice passed 1.5 ms (the budget) and
// 1.8 ms. Each run flies a row of its own, 5000 cells from the last.
static void BM_WorldFlightGenerationSlices(benchmark::State& state) {
  bench_world_view();
  wmode = 1;
  online_mode = 0;
  int32_t run = 0;
  double longest = 0.0, longest_cpu = 0.0, over_budget = 0.0, over_limit = 0.0, over_limit_cpu = 0.0;
  for (auto _ : state) {
    wgen_clear_caches();
    int32_t y = 40000 + 5000 * run++;
    longest = longest_cpu = over_budget = over_limit = over_limit_cpu = 0.0;
    for (int32_t f = 0; f < 3 * 2000; f++) {
      ship_cell_x = f / 3;
      ship_cell_y = y;
      double cpu = thread_cpu_us();
      int64_t start = wgen_clock();
      world_run_generation();
      double us = (double)(wgen_clock() - start) * 1e6 / (double)wgen_clock_frequency();
      cpu = thread_cpu_us() - cpu;
      longest = us > longest ? us : longest;
      longest_cpu = cpu > longest_cpu ? cpu : longest_cpu;
      over_budget += us > 1500.0 ? 1.0 : 0.0;
      over_limit += us > 1800.0 ? 1.0 : 0.0;
      over_limit_cpu += cpu > 1800.0 ? 1.0 : 0.0;
    }
  }
  state.counters["longest_slice_us"] = longest;
  state.counters["longest_slice_cpu_us"] = longest_cpu;
  state.counters["slices_over_1500us"] = over_budget;
  state.counters["slices_over_1800us"] = over_limit;
  state.counters["slices_over_1800us_cpu"] = over_limit_cpu;
}
BENCHMARK(BM_WorldFlightGenerationSlices)->Unit(benchmark::kMillisecond)->Iterations(1);

// The steps the slices are made of, from a cold cache around a place of its own each run: each
// region and tile step run alone (a deadline already passed lets one step through), each chunk
// built whole once the tiles around it are built; in thread CPU time the longest of each, which
// bounds how far a slice can overrun, and the step that one in a thousand passes (on a shared
// machine the longest also holds what the machine's other work cost this thread).
namespace {
double share_of(std::vector<double>& v, double q) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[(size_t)(q * (double)(v.size() - 1))];
}
}  // namespace

static void BM_WorldGenerationLongestStep(benchmark::State& state) {
  bench_world_view();
  int32_t run = 0;
  std::vector<double> region, tile, chunk;
  for (auto _ : state) {
    wgen_clear_caches();
    int32_t rx = 300 + 7 * run, ry = -200 - 5 * run;
    run++;
    region.clear();
    tile.clear();
    chunk.clear();
    wgen_region_begin(wgen_region_slot(), rx, ry);
    for (bool done = false; !done;) {
      double t = thread_cpu_us();
      done = wgen_region_step(1);
      region.push_back(thread_cpu_us() - t);
    }
    for (int32_t k = 0; k < 4; k++) {
      int32_t tx = rx * 4 + k, ty = ry * 4 + 1;
      wgen_tile_begin(wgen_tile_slot(tx, ty), tx, ty);
      for (bool done = false; !done;) {
        double t = thread_cpu_us();
        done = wgen_tile_step(1);
        tile.push_back(thread_cpu_us() - t);
      }
    }
    // The tiles around the chunks first, as the scheduler has them before it starts a chunk.
    for (int32_t j = -1; j <= 3; j++) {
      for (int32_t i = -1; i <= 4; i++) wgen_tile_get(rx * 4 + i, ry * 4 + j);
    }
    for (int32_t k = 0; k < 4; k++) {
      double t = thread_cpu_us();
      wgen_chunk_get(rx * 4 + k, ry * 4 + 1);
      chunk.push_back(thread_cpu_us() - t);
    }
  }
  state.counters["region_steps"] = (double)region.size();
  state.counters["tile_steps"] = (double)tile.size();
  state.counters["longest_region_step_us"] = share_of(region, 1.0);
  state.counters["region_step_999_us"] = share_of(region, 0.999);
  state.counters["longest_tile_step_us"] = share_of(tile, 1.0);
  state.counters["tile_step_999_us"] = share_of(tile, 0.999);
  state.counters["longest_chunk_us"] = share_of(chunk, 1.0);
}
BENCHMARK(BM_WorldGenerationLongestStep)->Unit(benchmark::kMillisecond)->Iterations(1);

// The story films at the busiest place, all seven one after the other, a frame sampled every
// quarter second of film (so that a run of a few thousand frames sees every shot of every film):
// each frame the film's step and the whole frame as in WorldFrameFull, the airships and sites of
// the busy world still there (a film draws its scenes instead of the route).
static void BM_WorldFilmFrame(benchmark::State& state) {
  busy_world();
  settle_frames();
  int32_t started = 0;
  float seconds = 0.0f;
  for (auto _ : state) {
    if (!film_running) film_start(started++ % FILM_COUNT, -1);
    game_time += 0.25f;
    seconds += 0.25f;
    rain();
    film_update(0.25f);
    s_ui = BenchUi{};
    gfx_frame();
    benchmark::ClobberMemory();
  }
  film_stop();
  state.counters["films_started"] = (double)started;
  state.counters["film_seconds"] = (double)seconds;
}
BENCHMARK(BM_WorldFilmFrame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

namespace {

// The world update of the busy place a second later: every airship a cell on in its own
// direction every few seconds, the same forty sites.
std::string moved_world_update(int32_t second) {
  const int32_t x = s_place.x, y = s_place.y;
  Wire update;
  update.u16(kShips).u16(kSites);
  static const char16_t* k_nicks[4] = {u"Falcon", u"Wanderer", u"Kestrel", u"Marauder"};
  for (int32_t i = 0; i < kShips; i++) {
    int32_t step = (second + i) / 4 % 3 - 1;
    int32_t dx = (i % 8) - 4 + (i % 2 ? step : 0), dy = (i < 8 ? -3 : 3) + (i % 2 ? 0 : step);
    update.u32(0x2000u + (uint32_t)i).i32(x + dx).i32(y + dy).nick(k_nicks[i % 4], 0x4141).u8(0).u16(5 + (uint32_t)i);
    update.zeros(29).u8((uint32_t)(i % 3)).u8(0).u8((uint32_t)(i % 2));
  }
  for (int32_t i = 0; i < kSites; i++) {
    int32_t dx = (i % 10) * 2 - 9, dy = (i / 10) * 3 - 5 + (i % 2);
    if (dy == -3 || dy == 3) dy += 1;
    uint32_t owner = i % 4 == 0 ? account_id : 0x3000u + (uint32_t)i;
    uint32_t flags = i % 5 == 0 ? 5 : 1;
    update.i32(x + dx).i32(y + dy).u32(owner).nick(k_nicks[(i + 1) % 4], 3u | 2u << 8).u8(flags).zeros(33);
  }
  return update.msg(11);
}

// A minute of the server's messages at the busy place, in the order they come: a world update
// every second; every ten seconds the markers; every five seconds a message of four site events
// about built cells near the airship; every fifteen seconds a cell list of 400 cells around it;
// at the start the forty server sites again.
std::vector<std::string> world_minute() {
  const int32_t x = s_place.x, y = s_place.y;
  std::vector<std::string> m;
  m.push_back(Wire().u32(kSites).u32(kSites).msg(150));
  for (int32_t second = 0; second < 60; second++) {
    m.push_back(moved_world_update(second));
    if (second % 10 == 0) {
      Wire markers;
      markers.u8(0).u8(8);
      for (int32_t i = 0; i < 8; i++) markers.i32(x - 6 + i).i32(y + 6 + second / 20).u8((uint32_t)i).u8(3);
      m.push_back(markers.msg(111));
    }
    if (second % 5 == 2) {
      Wire events;
      events.u8(0).u8(0).u8(4);
      static const uint8_t k_kinds[4] = {1, 2, 7, 8};
      for (int32_t i = 0; i < 4; i++) events.u8(k_kinds[i]).i32(x - 8 + 4 * i).i32(y - 7 + second / 5);
      m.push_back(events.msg(92));
    }
    if (second % 15 == 7) {
      Wire cells;
      cells.u8(1);
      for (int32_t i = 0; i < 400; i++) cells.i32(x - 20 + i % 40).i32(y - 20 + i / 40 * 4 + second % 4).u8(1 + (uint32_t)i % 8);
      m.push_back(cells.msg(141));
    }
  }
  return m;
}

}  // namespace

// The network pump's frame online with twenty world updates whole in the receive stream (the
// most it hands the dispatcher a frame), and the rest of its frame: the silence clock, the
// periodic sends of the session (caught, not sent).
static void BM_WorldNetPump(benchmark::State& state) {
  busy_world();
  std::string twenty;
  for (int32_t i = 0; i < NET_MSGS_PER_FRAME; i++) twenty += moved_world_update(i);
  for (auto _ : state) {
    state.PauseTiming();
    net_lock_enter();
    std::memcpy(net_rx_stream, twenty.data(), twenty.size());
    net_rx_len = (int32_t)twenty.size();
    net_connected = 1;
    net_closed = 0;
    net_lock_leave();
    net_state = NET_ONLINE;
    state.ResumeTiming();
    net_pump(1.0f / 60.0f);
    benchmark::ClobberMemory();
  }
  state.counters["messages_a_frame"] = NET_MSGS_PER_FRAME;
  state.counters["bytes_a_frame"] = (double)twenty.size();
  state.counters["left_in_stream"] = (double)net_rx_len;
  state.counters["ships"] = (double)world_ship_count;
}
BENCHMARK(BM_WorldNetPump)->Unit(benchmark::kMicrosecond);

// The dispatcher over the minute of world messages above, all of it per iteration.
static void BM_WorldMinuteDispatch(benchmark::State& state) {
  busy_world();
  std::vector<std::string> minute = world_minute();
  size_t bytes = 0;
  for (const std::string& m : minute) bytes += m.size();
  for (auto _ : state) {
    state.PauseTiming();
    radio_alert_count = 0;
    state.ResumeTiming();
    for (const std::string& m : minute) deliver(m);
    benchmark::ClobberMemory();
  }
  state.counters["messages"] = (double)minute.size();
  state.counters["bytes"] = (double)bytes;
  state.counters["ships"] = (double)world_ship_count;
  state.counters["captured_sites"] = (double)world_site_count;
}
BENCHMARK(BM_WorldMinuteDispatch)->Unit(benchmark::kMillisecond);

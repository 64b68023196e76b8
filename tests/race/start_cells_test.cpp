// Race start cells in the world: start sites, proper runs, the long-river fallback and its
// distance from proper starts, the river length cache (which belongs to its world), the start
// nearest the airship, the marker and the map label.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "data/datafile.h"
#include "race/course_support.h"
#include "race/race_world.h"
#include "net/pump.h"
#include "render/model_kit.h"
#include "support/temp_dir.h"
#include "app/settings.h"
#include "app/update.h"
#include "world/ship.h"

namespace {

using RaceStartCells = RaceCourseTest;

const int32_t k_dx[4] = {1, 0, -1, 0}, k_dy[4] = {0, 1, 0, -1};

struct Cell {
  int32_t x, y;
};

// Every start cell of a window of world 1.
std::vector<Cell> start_cells(int32_t x0, int32_t y0, int32_t size) {
  std::vector<Cell> out;
  for (int32_t y = y0; y < y0 + size; y++)
    for (int32_t x = x0; x < x0 + size; x++)
      if (race_is_start_cell(x, y)) out.push_back({x, y});
  return out;
}

TEST_F(RaceStartCells, StartsLieOnPlainRiverCells) {
  std::vector<Cell> starts = start_cells(-100, -100, 200);
  ASSERT_GT(starts.size(), 10u);
  int32_t proper = 0, fallback = 0;
  for (const Cell& c : starts) {
    uint16_t f = wgen_cell_flags(c.x, c.y);
    EXPECT_EQ(f & 9, 1) << c.x << ", " << c.y;  // a river, never a crossing
    if (race_run_starts_here(c.x, c.y)) {
      proper++;
      continue;
    }
    fallback++;
    // A long-river start: nothing proper within 4 cells downstream, nor upstream through any
    // tributary.
    int32_t L = race_river_length(c.x, c.y);
    EXPECT_GT(L, 12);
    EXPECT_EQ(L % 9, 4);
    int32_t x = c.x, y = c.y;
    for (int32_t i = 0; i < 4; i++) {
      int32_t d = (wgen_cell_flags(x, y) >> 4) & 3;
      x += k_dx[d];
      y += k_dy[d];
      EXPECT_FALSE(race_run_starts_here(x, y));
    }
    EXPECT_FALSE(race_upstream_start(c.x, c.y, 4));
  }
  EXPECT_GT(proper, 0);
  EXPECT_GT(fallback, 0);
  // Crossings are never starts nor start sites.
  int32_t crossings = 0;
  for (int32_t y = -100; y < 100; y++) {
    for (int32_t x = -100; x < 100; x++) {
      if ((wgen_cell_flags(x, y) & 9) != 9) continue;
      crossings++;
      EXPECT_FALSE(race_start_site(x, y));
      EXPECT_FALSE(race_is_start_cell(x, y));
    }
  }
  EXPECT_GT(crossings, 0);
}

TEST_F(RaceStartCells, ProperRunNeedsItsRiverAndNoSiteDownstream) {
  int32_t refused = 0;
  for (int32_t y = -100; y < 100; y++) {
    for (int32_t x = -100; x < 100; x++) {
      if (!race_start_site(x, y)) continue;
      // Walk what the rule walks and compare.
      bool river = true, other = false;
      int32_t cx = x, cy = y;
      for (int32_t i = 0; i < 30; i++) {
        uint16_t f = wgen_cell_flags(cx, cy);
        if (!(f & 1)) river = false;
        if (i >= 1 && i <= 16 && race_start_site(cx, cy)) other = true;
        cx += k_dx[(f >> 4) & 3];
        cy += k_dy[(f >> 4) & 3];
      }
      EXPECT_EQ(race_run_starts_here(x, y), river && !other ? 1 : 0) << x << ", " << y;
      refused += !(river && !other);
    }
  }
  EXPECT_GT(refused, 0);
}

TEST_F(RaceStartCells, RiverLengthCountsToTheLastRiverCellAndForgetsAnotherWorld) {
  Cell river = {0, 0};
  bool found = false;
  for (int32_t y = -50; y < 50 && !found; y++)
    for (int32_t x = -50; x < 50 && !found; x++)
      if ((wgen_cell_flags(x, y) & 1) && race_river_length(x, y) > 20) {
        river = {x, y};
        found = true;
      }
  ASSERT_TRUE(found);
  int32_t L = race_river_length(river.x, river.y);
  // One step downstream is one shorter (from the cache now), and the walk agrees.
  int32_t d = (wgen_cell_flags(river.x, river.y) >> 4) & 3;
  EXPECT_EQ(race_river_length(river.x + k_dx[d], river.y + k_dy[d]), L - 1);
  int32_t x = river.x, y = river.y, steps = 0;
  while (wgen_cell_flags(x, y) & 1) {
    int32_t e = (wgen_cell_flags(x, y) >> 4) & 3;
    x += k_dx[e];
    y += k_dy[e];
    steps++;
  }
  EXPECT_EQ(L, steps - 1);
  EXPECT_EQ(race_river_length(x, y), -1);  // not a river cell

  // In another world the remembered lengths do not hold: the cache empties with the world.
  world_seed = 2;
  wgen_clear_caches();
  int32_t other = race_river_length(river.x, river.y);
  race_start_cells_reset();
  EXPECT_EQ(other, race_river_length(river.x, river.y));
  world_seed = 1;
  wgen_clear_caches();
  EXPECT_EQ(race_river_length(river.x, river.y), L);
}

TEST_F(RaceStartCells, NearestStartToTheShip) {
  std::vector<Cell> starts = start_cells(-30, -30, 61);
  ASSERT_FALSE(starts.empty());
  ship_cell_x = 0;
  ship_cell_y = 0;
  ASSERT_EQ(race_find_start_near_ship(), 1);
  // The nearest in rings (Chebyshev), then by squared distance.
  int32_t ring = 1 << 30, best = 1 << 30;
  for (const Cell& c : starts) ring = std::min(ring, std::max(std::abs(c.x), std::abs(c.y)));
  for (const Cell& c : starts)
    if (std::max(std::abs(c.x), std::abs(c.y)) == ring) best = std::min(best, c.x * c.x + c.y * c.y);
  int32_t nx = race_near_start_x, ny = race_near_start_y;
  EXPECT_EQ(std::max(std::abs(nx), std::abs(ny)), ring);
  EXPECT_EQ(nx * nx + ny * ny, best);
  ship_cell_x = nx;
  ship_cell_y = ny;
  ASSERT_EQ(race_find_start_near_ship(), 1);
  EXPECT_EQ(race_near_start_x, nx);  // ring 0: the airship's own cell
  EXPECT_EQ(race_near_start_y, ny);
  ship_cell_x = 0;
  ship_cell_y = 0;
}

TEST_F(RaceStartCells, MarkerAndLabel) {
  std::vector<Cell> starts = start_cells(-30, -30, 61);
  ASSERT_FALSE(starts.empty());
  mdl_begin_frame();
  race_start_marker(starts[0].x, starts[0].y, 11.0f, 11.0f);
  EXPECT_GT(mdl_instance_count, 5);
  EXPECT_EQ(mdl_stack_depth, 0);
  for (int32_t i = 0; i < mdl_instance_count; i++) {
    const float* f = (const float*)&mdl_instances[i];
    EXPECT_NEAR(f[3], 11.0f, 1.2f);  // beside the cell
    EXPECT_NEAR(f[11], 11.0f, 1.2f);
  }
  std::string file = read_whole_file(DV_TEST_BUILD_DIR "/dv.dat");
  ASSERT_EQ(file.size(), (size_t)DATA_FILE_SIZE);
  std::memcpy(data_buffer, file.data(), file.size());
  cfg_language = 1;
  data_install();
  char16_t label[64] = u"River ";
  char16_t* end = race_cell_label(label + 6, starts[0].x, starts[0].y);
  EXPECT_EQ(std::u16string(label), u"River Race start");
  EXPECT_EQ(*end, 0);

  // A race site the server listed at the cell, then also a live race scheduled there.
  race_world_reset();
  game_time = 20.0f;
  race_site_count = 1, race_site_time = 20.0f;
  race_site_list[0] = {starts[0].x, starts[0].y, 3, 1, u"Weir"};
  end = race_cell_label(label, starts[0].x, starts[0].y);
  EXPECT_EQ(std::u16string(label), u"Race site: Weir +2");
  race_schedule_count = 1, race_schedule_time = 20.0f;
  race_schedule[0] = {starts[0].x, starts[0].y, 60, 4, 2, 0, u"Ann"};
  race_cell_label(label, starts[0].x, starts[0].y);
  EXPECT_EQ(std::u16string(label), u"Live race: Ann 2/4 Race site: Weir +2");
  game_time = 36.0f;  // the site list is stale, the schedule still holds
  race_cell_label(label, starts[0].x, starts[0].y);
  EXPECT_EQ(std::u16string(label), u"Live race: Ann 2/4");
  race_world_reset();
}

// The markers' requests online: the area requests once per 64-cell block (cells -1 and 0 lie in
// different blocks), the site request at most every 5 s, none offline and afresh after going
// online again; and what a marker adds for a race site, a scheduled race and a server's cell.
TEST_F(RaceStartCells, MarkerRequestsAndWhatTheServerListsShow) {
  std::vector<Cell> starts = start_cells(-30, -30, 61);
  ASSERT_FALSE(starts.empty());
  const Cell c = starts[0];
  race_world_reset();
  net_test_capture = 1;
  net_test_sent_count = 0;
  online_mode = 1, net_state = NET_ONLINE;
  game_time = 50.0f;
  ship_cell_x = 0, ship_cell_y = 10;
  auto markers = [&](int32_t n) {
    mdl_begin_frame();
    for (int32_t i = 0; i < n; i++) race_start_marker(c.x, c.y, 11.0f, 11.0f);
    return mdl_instance_count / n;
  };
  struct Step {
    int32_t ship_x;
    float time;
    int32_t online;
    int32_t sent;   // messages sent so far
    int32_t last;   // the last one's sub
  };
  const Step steps[] = {
      {0, 50.0f, 1, 3, 6},    // first markers: subs 3 and 4, then 6; the second marker sends none
      {63, 54.0f, 1, 3, 6},   // same block, within 5 s
      {-1, 54.5f, 1, 5, 4},   // the block to the west: the area again, the sites not yet
      {-1, 55.1f, 1, 6, 6},   // 5.1 s after the last site request
      {-1, 70.0f, 0, 6, 6},   // offline: nothing
      {-1, 70.5f, 1, 9, 6},   // online again: everything afresh
  };
  for (const Step& st : steps) {
    ship_cell_x = st.ship_x;
    game_time = st.time;
    online_mode = st.online, net_state = st.online ? NET_ONLINE : 0;
    markers(3);
    EXPECT_EQ(net_test_sent_count, st.sent) << st.ship_x << " at " << st.time;
    EXPECT_EQ(net_test_sent[3], st.last) << st.ship_x << " at " << st.time;
  }
  // The last one whole: 12 bytes, type 176, sub 6, the airship's cell.
  ASSERT_EQ(net_test_sent_length, 12);
  const uint8_t sub6[12] = {12, 0, 176, 6, 0xFF, 0xFF, 0xFF, 0xFF, 10, 0, 0, 0};
  EXPECT_EQ(std::memcmp(net_test_sent, sub6, 12), 0);
  online_mode = 0, net_state = 0;

  const int32_t plain = markers(1);
  race_server_cell_count = 1;
  race_server_cells[0][0] = c.x, race_server_cells[0][1] = c.y;
  EXPECT_EQ(markers(1), plain + 3);
  int32_t lit = 0;
  for (int32_t i = 0; i < mdl_instance_count; i++) lit += mdl_instances[i].ie[0] == 1.5f;
  EXPECT_EQ(lit, 3);
  race_server_cell_count = 0;

  // A site of value 3 shows two drifting boats (hull and cabin each), on the river through the
  // cell within 0.45 cells of its middle, moving with the game's time; value 1 shows one.
  race_site_count = 1, race_site_time = game_time;
  race_site_list[0] = {c.x, c.y, 3, 1, u"Weir"};
  EXPECT_EQ(markers(1), plain + 4);
  float hull_x = mdl_instances[plain].r0[3], hull_z = mdl_instances[plain].r2[3];
  EXPECT_TRUE(hull_x == 11.0f || hull_z == 11.0f);  // on the line of the flow
  float farthest = 0.0f;  // over one whole drift past the cell
  const float start_time = game_time;
  for (int32_t k = 0; k < 250; k++) {
    game_time = start_time + 6.25f * (float)k / 250.0f;
    markers(1);
    float off = std::fabs(mdl_instances[plain].r0[3] - 11.0f) + std::fabs(mdl_instances[plain].r2[3] - 11.0f);
    farthest = std::fmax(farthest, off);
  }
  EXPECT_NEAR(farthest, 0.45f, 0.01f);
  game_time = start_time + 1.0f;
  markers(1);
  EXPECT_NE(mdl_instances[plain].r0[3] + mdl_instances[plain].r2[3], hull_x + hull_z);
  race_site_list[0].value = 1;
  EXPECT_EQ(markers(1), plain + 2);
  race_site_time = game_time - 16.0f;  // stale
  EXPECT_EQ(markers(1), plain);

  // A scheduled race: a beacon (post and light) that pulses while the race runs.
  race_schedule_count = 1, race_schedule_time = game_time;
  race_schedule[0] = {c.x, c.y, 300, 4, 2, 0, u"Ann"};
  EXPECT_EQ(markers(1), plain + 2);
  EXPECT_EQ(mdl_instances[plain + 1].ie[0], 1.0f);
  race_schedule[0].flags = 4;
  markers(1);
  EXPECT_NEAR(mdl_instances[plain + 1].ie[0], 2.0f + std::sin(6.0f * game_time), 0.01f);
  race_schedule_time = game_time - 31.0f;  // the schedule is stale
  EXPECT_EQ(markers(1), plain);
  race_world_reset();
  ship_cell_x = ship_cell_y = 0;
}

}  // namespace

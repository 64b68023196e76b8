// Headless world runs: the autopilot flies 500 cells from several seeds without a stall and ends
// in the state recorded here (optimised and unoptimised builds alike), and world battles go end
// to end: an encounter with a site, the battle auto-played, the result in the owned-cell table
// and the profile; and the end screen left by a click, back to the world's view of the airship.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "app/input.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/result.h"
#include "battle/start.h"
#include "core/math.h"
#include "data/datafile.h"
#include "platform/plat.h"
#include "render/camera.h"
#include "render/gfx.h"
#include "support/catalogue_file.h"
#include "support/temp_dir.h"
#include "support/ui_fake.h"
#include "ui/frame.h"
#include "ui/ui.h"
#include "support/world_sim.h"
#include "world/cell_model.h"

namespace {

struct Fnv {
  uint32_t h = 2166136261u;
  void add(int32_t v) {
    for (int32_t k = 0; k < 4; k++) {
      h ^= ((uint32_t)v >> (8 * k)) & 255u;
      h *= 16777619u;
    }
  }
};

struct RunResult {
  int32_t moves, stops, frames;
  uint32_t hash;
};

// Flies the autopilot until it has moved n cells, switching it back on whenever it stops (a
// stall is a frame budget spent without reaching n). The tank is kept full and the squad
// unselected far from home, so the exploration never stops to fight.
RunResult fly(uint32_t seed, int32_t n) {
  RunResult r{0, 0, 0, 0};
  if (!world_sim_reset(seed, 6)) return r;
  // Far from home every site is too strong for an unselected squad: nothing is attacked.
  world_home_x = -4000;
  world_home_y = 2500;
  for (int32_t i = 0; i < SQUAD_SELECT_FLAGS; i++) squad_selected[i] = 0;
  world_reveal_around();
  int32_t last_x = ship_cell_x, last_y = ship_cell_y;
  const float dt = 0.05f;
  for (r.frames = 0; r.frames < 60000 && r.moves < n; r.frames++) {
    // Fuel for the way back home as well, however far the exploration has gone.
    world_fuel = 1 << 20;
    if (!world_autopilot_on) {
      world_substate = 0;
      world_autopilot_on = 1;
      r.stops++;
    }
    world_sim_frames(1, dt);
    if (ship_cell_x != last_x || ship_cell_y != last_y) {
      r.moves++;
      last_x = ship_cell_x;
      last_y = ship_cell_y;
    }
  }
  Fnv f;
  f.add(ship_cell_x), f.add(ship_cell_y), f.add(world_cell_count), f.add(world_explore_count);
  f.add((int32_t)rng_state), f.add(world_activity), f.add(world_income_counter), f.add(r.moves);
  for (int32_t i = 0; i < WORLD_CELL_SLOTS; i++) {
    const OwnedCell& c = world_cells[i];
    if (c.in_use) f.add(c.x * 31 + c.y), f.add(c.visited);
  }
  r.hash = f.h;
  world_home_x = world_home_y = 0;
  return r;
}

// A site with a plain cell on its west for the airship to stand on.
bool site_beside_plain_cell(int32_t* sx, int32_t* sy) {
  for (int32_t r = 1; r < 200; r++) {
    for (int32_t dx = -r; dx <= r; dx++) {
      int32_t x = dx, y = r;
      if (world_site_exists(x, y) && world_cell_class(x - 1, y) == CELL_EMPTY && !world_is_class1_highland(x - 1, y)) {
        *sx = x, *sy = y;
        return true;
      }
    }
  }
  return false;
}

}  // namespace

TEST(WorldAutopilotRun, FiveHundredCellsFromSeveralSeedsEndAsRecorded) {
  struct Case {
    uint32_t seed;
    uint32_t hash;
  } cases[] = {{1, 0x4C3C1E1Fu}, {0x5EED1234u, 0x46BA280Du}, {77, 0xA1C4A6DEu}};
  for (const Case& c : cases) {
    RunResult r = fly(c.seed, 500);
    std::printf("seed %08x: %d moves in %d frames, %d restarts, end hash %08x\n", c.seed, r.moves, r.frames, r.stops,
                r.hash);
    EXPECT_EQ(r.moves, 500) << "the autopilot stalled, seed " << c.seed;
    EXPECT_EQ(r.hash, c.hash) << "seed " << c.seed;
    plat_test_set_file_time(false, 0);
  }
}

TEST(WorldBattleRun, ASiteFoughtFromTheWorldEndsInTheCellsAndTheProfile) {
  ASSERT_TRUE(world_sim_reset(1));
  int32_t sx = 0, sy = 0;
  ASSERT_TRUE(site_beside_plain_cell(&sx, &sy));
  ship_cell_x = sx - 1, ship_cell_y = sy;
  int32_t currency2 = profile_words[PROFILE_CURRENCY2];
  int32_t wins = battle_world_wins;
  world_target_x = sx, world_target_y = sy;
  world_begin_encounter(1, 1);
  EXPECT_EQ(world_encounter_pending, ENC_MOVING) << "the airship moves onto the site first";
  EXPECT_EQ(ship_cell_x, sx);
  // The approach, the battle held for a frame and then resolved without the player.
  for (int32_t i = 0; i < 400 && game_state == WORLD; i++) world_sim_frames(1, 0.05f);
  ASSERT_EQ(game_state, (uint32_t)PLAY);
  EXPECT_EQ(world_encounter_kind, 1);
  EXPECT_EQ(battle_is_auto, 1);
  for (int32_t i = 0; i < 4 && game_state == PLAY; i++) world_sim_frames(1, 0.05f);
  ASSERT_TRUE(game_state == WIN || game_state == LOSE);
  bool won = game_state == WIN;
  battle_finish(won);
  EXPECT_EQ(game_state, (uint32_t)WORLD);
  const OwnedCell* r = world_cell_record(sx, sy, 0);
  if (won) {
    ASSERT_NE(r, nullptr);
    EXPECT_TRUE(r->cleared);
    EXPECT_TRUE(r->visited);
    EXPECT_EQ(battle_world_wins, wins + 1);
    EXPECT_GT(profile_words[PROFILE_CURRENCY2], currency2) << "the site pays its points";
    EXPECT_EQ(ship_cell_x, sx);
  } else {
    EXPECT_TRUE(r == nullptr || !r->cleared);
    EXPECT_EQ(battle_world_wins, wins);
  }
  plat_test_set_file_time(false, 0);
}

// The player fights a site from the world, watches the battle (its camera eases over the battle
// map) and clicks the end screen's Next: the first world frame looks at the airship as the
// world was left, with no glide from where the battle's camera stood.
TEST(WorldBattleRun, TheFirstWorldFrameAfterTheBattleLooksAtTheAirship) {
  TempDir dir;
  plat_test_set_exe_path(dir.file("dunvarrowick").c_str());  // the world save goes there
  ASSERT_TRUE(world_sim_reset(1));
  int32_t sx = 0, sy = 0;
  ASSERT_TRUE(site_beside_plain_cell(&sx, &sy));
  ship_cell_x = sx - 1, ship_cell_y = sy;
  world_reveal_around();
  world_target_x = sx, world_target_y = sy;
  world_begin_encounter(1, 1);
  for (int32_t i = 0; i < 400 && game_state == WORLD; i++) app_update(0.05f);
  ASSERT_EQ(game_state, (uint32_t)PLAY);
  float left_x = cam_focus_eased_x, left_z = cam_focus_eased_z;
  for (int32_t i = 0; i < 400 && game_state == PLAY; i++) {
    plat_test_advance_tick(50);
    app_update(0.05f);
  }
  ASSERT_TRUE(game_state == WIN || game_state == LOSE);
  ASSERT_GT(std::fabs(cam_focus_eased_x - left_x) + std::fabs(cam_focus_eased_z - left_z), 3.0f)
      << "the battle's camera stands elsewhere on its map";
  // The end screen's Next, clicked as the game takes a click: the press sets the click, the
  // screen's next frame hears it on its button.
  test_load_content_language("en");
  ui_fake_install();
  screen_w = 1920, screen_h = 1080, ui_scale = 1.0f;
  ui_click_frame_begin();
  ui_frame();
  const UiFakeOp* next = nullptr;
  for (const UiFakeOp* o : ui_fake_state.colour_passes())
    if (o->text() == data_text + 22465) next = o;
  ASSERT_NE(next, nullptr) << "the end screen offers Next";
  PlatEvent e;
  std::memset(&e, 0, sizeof e);
  e.kind = PLAT_EVENT_BUTTON_DOWN, e.button = PLAT_BUTTON_LEFT;
  e.x = (int32_t)(next->glyphs[0].x + 4.0f), e.y = (int32_t)(next->glyphs[0].y + 0.5f * next->glyphs[0].side);
  app_wndproc(&e);
  e.kind = PLAT_EVENT_BUTTON_UP;
  app_wndproc(&e);
  ui_fake_clear();
  ui_click_frame_begin();
  ui_frame();
  ASSERT_EQ(game_state, (uint32_t)WORLD);
  // The first world frame: its update and its camera.
  app_update(0.016f);
  cam_update();
  EXPECT_NEAR(cam_focus_eased_x, 11.0f, 0.05f) << "the view glides in from the battle's camera";
  EXPECT_NEAR(cam_focus_eased_z, 11.0f, 0.05f);
  float px, py;
  ASSERT_TRUE(gfx_project(vec3_make(11.0f - 1.5f * ship_offset_x, 0.0f, 11.0f - 1.5f * ship_offset_y), &px, &py));
  EXPECT_GT(py, 0.0f) << "the airship stands on the screen";
  EXPECT_LT(py, 1080.0f);
  EXPECT_NEAR(px, 960.0f, 200.0f);
  plat_test_set_file_time(false, 0);
  plat_test_set_exe_path(nullptr);
}

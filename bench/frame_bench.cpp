// The CPU side of a frame with a full stream of 18000 instances: everything the frame does
// but the GPU's own work (and the driver's), with OpenGL answered by empty functions. Three
// measures: the passes alone over a filled stream (marks, upload call, light list, unit
// spheres, cell map, uniforms, the material scan for the finer unit surfaces, every range
// draw call), the same with the stream filled through the model kit and the camera first
// (what a frame costs before the real scene builder adds its own work), and the rebuild of
// the battle-map texture, which happens only when the battle map changes.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/settings.h"
#include "battle/grid.h"
#include "battle/mapgen.h"
#include "battle/unit.h"
#include "render/camera.h"
#include "render/frame.h"
#include "render/gfx.h"
#include "busy_battle_stream.h"
#include "empty_gl.h"
#include "render/model_kit.h"
#include "scene/fx.h"

namespace {

void set_up() {
  static int32_t done = 0;
  if (done) return;
  done = 1;
  bench_empty_gl();
  screen_w = 1920;
  screen_h = 1080;
  cfg_graphics_high = 1;
  game_state = PLAY;
  // A battle: 26 units, a few lamps and flashes, ground of mixed kinds.
  battle_unit_count = 26;
  for (int32_t i = 0; i < 26; i++) {
    battle_units[i] = Unit{};
    battle_units[i].alive = 1;
    battle_units[i].kind = i % 8;
    battle_units[i].pos_x = 2.5f + (float)i;
    battle_units[i].pos_z = 5.5f;
  }
  bmap_light_count = 4;
  for (int32_t i = 0; i < 4; i++) {
    bmap_lights[i] = MapLight{3.5f + 5.0f * (float)i, 2.35f, 8.5f, 1.0f, 0.6f, 0.3f, 2.6f, 7.5f};
  }
  fx_light_count = 3;
  for (int32_t i = 0; i < 3; i++) fx_light_pool[i] = LightFlash{5, 1, 5, 0.2f, 0.4f, 1, 0.5f, 0.2f, 5, 3};
  for (int32_t c = 0; c < BATTLE_CELLS; c++) {
    battle_grid.zone[c] = (uint8_t)((c / 26 + c % 26) % 7 < 3 ? 1 : (c % 5 == 0 ? 11 : 16));
    battle_fog[c] = 1.0f;
  }
}

}  // namespace

static void BM_FramePassesOverAFullStream(benchmark::State& state) {
  set_up();
  bench_fill_busy_battle(false, true);
  cam_update();
  gfx_frame_passes(gfx_sun_direction());  // the battle-map texture is built once here
  for (auto _ : state) {
    gfx_frame_passes(gfx_sun_direction());
    benchmark::ClobberMemory();
  }
  state.counters["instances"] = (double)mdl_instance_count;
}
BENCHMARK(BM_FramePassesOverAFullStream)->Unit(benchmark::kMicrosecond);

static void BM_FrameWithStreamAndCamera(benchmark::State& state) {
  set_up();
  for (auto _ : state) {
    cam_update();
    bench_fill_busy_battle(false, true);
    gfx_frame_passes(gfx_sun_direction());
    benchmark::ClobberMemory();
  }
  state.counters["instances"] = (double)mdl_instance_count;
}
BENCHMARK(BM_FrameWithStreamAndCamera)->Unit(benchmark::kMicrosecond);

static void BM_BattleMapTextureRebuild(benchmark::State& state) {
  set_up();
  static uint8_t out[GFX_BATTLE_MAP_BYTES];
  for (auto _ : state) {
    gfx_battlemap_texture(battle_grid.zone, out);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BattleMapTextureRebuild)->Unit(benchmark::kMicrosecond);

// One zone byte changes (a cell in the middle flips between two soft kinds): finding the
// changed cells and redrawing the texels they reach, as the frame does before the upload.
static void BM_BattleMapTextureOneCell(benchmark::State& state) {
  set_up();
  static uint8_t out[GFX_BATTLE_MAP_BYTES];
  static uint8_t before[BATTLE_CELLS];
  gfx_battlemap_texture(battle_grid.zone, out);
  int32_t flip = 0;
  for (auto _ : state) {
    std::memcpy(before, battle_grid.zone, sizeof before);
    battle_grid.zone[13 * 26 + 13] = (uint8_t)(flip ? 16 : 19);
    flip ^= 1;
    int32_t area[4];
    if (gfx_battlemap_changed_area(before, battle_grid.zone, area))
      gfx_battlemap_texture_area(battle_grid.zone, out, area[0], area[1], area[2], area[3]);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_BattleMapTextureOneCell)->Unit(benchmark::kMicrosecond);

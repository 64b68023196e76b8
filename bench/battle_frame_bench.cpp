// The battle frame as a player meets it at its busiest: the busiest map kind, a squad of eight
// and twenty machines in the squad's sight (twelve of them unaware, whose watched cells the
// scene outlines, the others locked on a soldier or announcing a strike), the selected soldier's
// order markers over a hovered cell, a full particle pool and a few tracers.
//   BattleFrameFull: the CPU side of one frame as the game runs it, the update step, the camera,
//     the scene builder, the culling and every pass, with OpenGL answered by empty functions.
//   CullFullFrame: the culling and sorting of that frame's stream with every switch on.
// Both run on one core; the counters say what the frame holds, so that a figure can be checked
// to come from a frame with everything in it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/settings.h"
#include "app/update.h"
#include "battle/ai.h"
#include "battle/battle.h"
#include "battle/battle_map.h"
#include "battle/grid.h"
#include "battle/unit.h"
#include "busiest_map.h"
#include "cull_hash.h"
#include "empty_gl.h"
#include "render/camera.h"
#include "render/cull.h"
#include "render/frame.h"
#include "render/gfx.h"
#include "render/model_kit.h"
#include "scene/fx.h"
#include "scene/scene.h"
#include "support/headless_battle.h"

namespace {

const int32_t kSoldiers = 8, kMachines = 20, kUnaware = 12;

int32_t dist2(int32_t ax, int32_t ay, int32_t bx, int32_t by) { return (ax - bx) * (ax - bx) + (ay - by) * (ay - by); }

Unit* put_unit(int32_t kind, int32_t side, int32_t x, int32_t y, float facing) {
  Unit* u = battle_put_unit(kind, side, x, y, facing);
  u->hp = u->max_hp = 8;
  u->ap = 2;
  u->mobility = 8;
  u->accuracy = 60;
  u->weapon = side == 0 ? 1 : unit_type_weapon_item(kind);
  u->ammo = unit_item_magazine(u->weapon);
  return u;
}

// The squad on free cells of the landing rows, the machines on free cells the squad sees, at
// least four cells from every soldier and spread over the map, each facing the squad.
void full_battle() {
  static int32_t made = 0;
  if (!made) headless_load_rules();
  made = 1;
  bench_empty_gl();
  screen_w = 1920;
  screen_h = 1080;
  cfg_graphics_high = 1;
  for (int32_t& s : gfx_switches) s = 1;
  bench_busiest_map(false);
  game_state = PLAY;
  battle_intro_timer = 0.0f;
  battle_turn = 2;
  battle_side_to_move = 0;
  battle_auto_play = 0;
  battle_unit_count = 0;
  std::memset(battle_units, 0, sizeof battle_units);
  for (int32_t c = 2 * BATTLE_GRID; c < BATTLE_CELLS && battle_unit_count < kSoldiers; c += 3) {
    int32_t x = c % BATTLE_GRID, y = c / BATTLE_GRID;
    if (x >= 6 && x <= 19 && bmap_cell_free(x, y)) put_unit(battle_unit_count % 4, 0, x, y, 0.0f);
  }
  battle_squad_count = battle_unit_count;
  battle_update_vision();
  for (int32_t c = 0; c < BATTLE_CELLS && battle_unit_count < kSoldiers + kMachines; c += 5) {
    int32_t x = c % BATTLE_GRID, y = c / BATTLE_GRID;
    if (!battle_seen[c] || !bmap_cell_free(x, y)) continue;
    int32_t near = 0;
    for (int32_t i = 0; i < battle_squad_count; i++)
      near |= dist2(x, y, battle_units[i].cell_x, battle_units[i].cell_y) < 16;
    if (near) continue;
    const int32_t kinds[5] = {4, 12, 5, 22, 14};
    Unit* m = put_unit(kinds[battle_unit_count % 5], 1, x, y, 3.1416f);
    int32_t slot = battle_unit_count - 1;
    m->alerted = slot >= kSoldiers + kUnaware;
    if (m->alerted) unit_lookat_link[slot] = (uint8_t)(1 + slot % battle_squad_count);
  }
  unit_barrage_announced[battle_unit_count - 1] = 1;
  ai_barrage_x[battle_unit_count - 1] = (uint8_t)battle_units[0].cell_x;
  ai_barrage_y[battle_unit_count - 1] = (uint8_t)(battle_units[0].cell_y + 1);
  battle_update_vision();
  // The first soldier is selected in move mode and hovers a free cell two steps ahead.
  battle_selected_unit = 0;
  battle_order_mode = 0;
  battle_hover_slot = -1;
  battle_hover_x = battle_units[0].cell_x;
  battle_hover_y = battle_units[0].cell_y + 2;
  for (int32_t dx = 0; dx < 4 && !bmap_cell_free(battle_hover_x, battle_hover_y); dx++) battle_hover_x++;
  // Debris, smoke and sparks filling the pool, living for the whole run.
  fx_particle_count = 0;
  float p[3] = {13.0f, 1.0f, 13.0f}, v[3] = {0.0f, 0.0f, 0.0f};
  for (int32_t i = 0; i < FX_PARTICLES; i++) {
    p[0] = 3.0f + (float)(i % 20);
    p[2] = 4.0f + (float)(i % 9);
    fx_particle_add(p, v, 1e6f, 0.05f, 1.0f, 0.6f, 0.2f, (float)(i % 3) - 1.0f, i % 2 ? 1.0f : -0.5f);
  }
  fx_tracer_count = 4;
  for (int32_t i = 0; i < 4; i++)
    fx_tracer_pool[i] = Tracer{6.5f, 1.2f, 4.5f, 12.5f, 1.2f, 14.5f, 1e6f, 1.0f, 0.7f, 0.3f, 1e6f, i % 2 ? 3 : 0};
  cam_focus_eased_x = cam_focus_x = battle_units[0].pos_x;
  cam_focus_eased_z = cam_focus_z = battle_units[0].pos_z + 5.0f;
  cam_yaw = cam_yaw_target = 0.6f;
  cam_dist = cam_dist_target = 15.0f;
  game_time = 3.0f;
  cam_jitter_index = 0;  // the same sub-pixel offset on every run, so the decided hash repeats
}

int32_t machines_shown() {
  int32_t n = 0;
  for (int32_t i = 0; i < battle_unit_count; i++)
    n += battle_units[i].side != 0 && battle_units[i].alive && unit_visible_to_player(&battle_units[i]);
  return n;
}

int32_t outlined_cells() {
  int32_t n = 0;
  for (int32_t c = 0; c < BATTLE_CELLS; c++) n += scene_sight_grid[c] != 0;
  return n;
}

void frame_counters(benchmark::State& state) {
  state.counters["instances"] = (double)mdl_instance_count;
  state.counters["machines_shown"] = (double)machines_shown();
  state.counters["outlined_cells"] = (double)outlined_cells();
  state.counters["order_markers"] = (double)(battle_orders_allowed() && battle_units[battle_selected_unit].alive);
  state.counters["kind"] = (double)battle_bio;
  state.counters["site"] = (double)battle_site_kind;
}


// The first frames of a battle build the structure cache and the first outline: not timed.
void settle_frames() {
  for (int32_t i = 0; i < 3; i++) {
    app_update(1.0f / 60.0f);
    gfx_frame();
  }
}

}  // namespace

static void BM_BattleFrameFull(benchmark::State& state) {
  full_battle();
  settle_frames();
  for (auto _ : state) {
    app_update(1.0f / 60.0f);
    gfx_frame();
    benchmark::ClobberMemory();
  }
  frame_counters(state);
}
BENCHMARK(BM_BattleFrameFull)->Unit(benchmark::kMicrosecond);

// The frame is built once per process and kept: the benchmark runs its body several times, and a
// battle set up again carries the animation of the runs before, so a frame built anew each run
// would differ from run to run.
struct KeptFrame {
  Instance stream[MDL_MAX_INSTANCES];
  int32_t count, marks[10];
  float viewproj[16], near, tan_y;
  Vec3 eye, sun;
};

static void BM_CullFullFrame(benchmark::State& state) {
  static KeptFrame kept;
  static int32_t have = 0;
  int32_t* marks[10] = {&mdl_mark_foliage,      &mdl_mark_units,        &mdl_mark_enemies,
                        &mdl_mark_enemies_end,  &mdl_mark_overlay,      &mdl_mark_depth_blend,
                        &mdl_mark_world_shadow_begin, &mdl_mark_world_shadow_end, &mdl_mark_race_scenery,
                        &mdl_mark_race_leaves};
  if (!have) {
    full_battle();
    app_update(1.0f / 60.0f);
    gfx_frame();
    std::memcpy(kept.stream, mdl_instances, sizeof kept.stream);
    kept.count = mdl_instance_count;
    for (int32_t i = 0; i < 10; i++) kept.marks[i] = *marks[i];
    std::memcpy(kept.viewproj, cam_viewproj, sizeof kept.viewproj);
    kept.near = cam_near;
    kept.tan_y = cam_tan_y;
    kept.eye = cam_eye;
    kept.sun = gfx_sun_direction();
    have = 1;
  }
  std::memcpy(mdl_instances, kept.stream, sizeof kept.stream);
  mdl_instance_count = kept.count;
  for (int32_t i = 0; i < 10; i++) *marks[i] = kept.marks[i];
  std::memcpy(cam_viewproj, kept.viewproj, sizeof kept.viewproj);
  cam_near = kept.near;
  cam_tan_y = kept.tan_y;
  cam_eye = kept.eye;
  game_state = PLAY;
  screen_w = 1920;
  screen_h = 1080;
  for (int32_t& s : gfx_switches) s = 1;
  for (auto _ : state) {
    const Instance* out = cull_prepare(kept.sun);
    benchmark::DoNotOptimize(out);
    benchmark::ClobberMemory();
  }
  frame_counters(state);
  state.counters["occluders_drawn"] = (double)cull_occ_valid;
  state.counters["decided_hash"] = (double)bench_cull_hash();
}
BENCHMARK(BM_CullFullFrame)->Unit(benchmark::kMicrosecond);

// The machines of a full battle drawn into the instance stream: 40 walking machines of every
// kind with a model (each through the animation driver, then the dispatcher), against a plain
// copy of the same number of instance bytes. The figure to watch is the ratio of the two times
// per frame.
#include <benchmark/benchmark.h>

#include <cstring>

#include "app/game_state.h"
#include "app/update.h"
#include "battle/unit.h"
#include "render/model_kit.h"
#include "scene/anim.h"
#include "scene/machine.h"

namespace {

const int32_t KINDS[13] = {4, 6, 9, 12, 13, 14, 15, 21, 22, 26, 27, 28, 29};

void set_up_battle() {
  game_state = PLAY;
  game_time = 1.0f;
  battle_unit_count = BATTLE_UNIT_SLOTS;
  for (int32_t i = 0; i < BATTLE_UNIT_SLOTS; i++) {
    Unit* u = &battle_units[i];
    std::memset(u, 0, sizeof(Unit));
    u->kind = KINDS[i % 13];
    u->side = 1;
    u->alive = 1;
    u->weapon = 1;
    u->pos_x = 2.5f + (float)(i % 8) * 2.8f;
    u->pos_z = 2.5f + (float)(i / 8) * 4.0f;
  }
}

// advance 0: the poses stand as they are and only the models are drawn.
int32_t draw_frame(int32_t advance = 1) {
  game_time += 1.0f / 60.0f;
  mdl_begin_frame();
  for (int32_t i = 0; i < BATTLE_UNIT_SLOTS; i++) {
    Unit* u = &battle_units[i];
    u->pos_z += (i & 1) ? 0.04f : -0.04f;
    if (u->pos_z > 24.0f || u->pos_z < 1.0f) u->pos_z = 12.5f;
    u->facing += 0.01f;
    u->move_blend = 1.0f;
    u->track_phase += 0.17f;
    u->pulse = (i & 3) == 0 ? 0.5f : 0.0f;
    mdl_identity();
    mdl_translate(u->pos_x, 0.0f, u->pos_z);
    mdl_rotate_y(u->facing);
    draw_unit_base = mdl_matrix.translation;
    mdl_material_remap = 1;
    draw_machine_collapse = 0.0f;
    draw_machine_anchor_valid = 0;
    if (advance)
      anim_unit_pose(u, 0, ANIM_MODE_MACHINE, 1.0f);
    else
      anim_pose_current = &anim_poses[i];
    draw_machine(u, 0);
  }
  mdl_material_remap = 0;
  return mdl_instance_count;
}

void BM_DrawMachines40(benchmark::State& state) {
  set_up_battle();
  for (int32_t i = 0; i < 30; i++) draw_frame();
  int32_t n = 0;
  for (auto _ : state) {
    n = draw_frame();
    benchmark::DoNotOptimize(mdl_instances);
  }
  state.counters["instances"] = (double)n;
}
BENCHMARK(BM_DrawMachines40);

// The models alone, the poses standing still.
void BM_DrawMachines40ModelsOnly(benchmark::State& state) {
  set_up_battle();
  for (int32_t i = 0; i < 30; i++) draw_frame();
  int32_t n = 0;
  for (auto _ : state) {
    n = draw_frame(0);
    benchmark::DoNotOptimize(mdl_instances);
  }
  state.counters["instances"] = (double)n;
}
BENCHMARK(BM_DrawMachines40ModelsOnly);

// The same number of instance bytes copied as they are.
void BM_CopyMachineInstances(benchmark::State& state) {
  set_up_battle();
  int32_t n = 0;
  for (int32_t i = 0; i < 30; i++) n = draw_frame();
  static Instance copy[MDL_MAX_INSTANCES];
  for (auto _ : state) {
    std::memcpy(copy, mdl_instances, sizeof(Instance) * (size_t)n);
    benchmark::DoNotOptimize(copy);
    benchmark::ClobberMemory();
  }
  state.counters["instances"] = (double)n;
}
BENCHMARK(BM_CopyMachineInstances);

}  // namespace

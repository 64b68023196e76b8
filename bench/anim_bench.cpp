// The pose update of a full battle: 40 units drawn every frame, each run through the animation
// driver (gait sub-steps, or the fall for the dead) and, for humanoids, the skeleton the soldier
// model draws from. The figure to watch is the time per frame, against a budget of 0.5 ms.
#include <benchmark/benchmark.h>

#include <cstring>

#include "app/game_state.h"
#include "app/update.h"
#include "battle/unit.h"
#include "render/model_kit.h"
#include "scene/anim.h"
#include "scene/figure.h"

namespace {

// Squad soldiers walking and aiming, humanoid machines, legged machines, and a few dead.
void set_up_battle() {
  game_state = PLAY;
  game_time = 1.0f;
  battle_unit_count = BATTLE_UNIT_SLOTS;
  static const int32_t kinds[8] = {0, 1, 2, 3, 10, 11, 12, 26};
  for (int32_t i = 0; i < BATTLE_UNIT_SLOTS; i++) {
    Unit* u = &battle_units[i];
    std::memset(u, 0, sizeof(Unit));
    u->kind = kinds[i % 8];
    u->side = i < 8 ? 0 : 1;
    u->alive = 1;
    u->weapon = 1;
    u->pos_x = 2.5f + (float)(i % 8) * 2.8f;
    u->pos_z = 2.5f + (float)(i / 8) * 4.0f;
    u->name_index = i % 24;
    if (i >= 36) {
      u->alive = 0;
      u->dead_time = 0.001f;
    }
  }
}

int32_t mode_of(int32_t kind) { return unit_kind_is_soldier(kind) || kind == 10 || kind == 11 ? 1 : 0; }

void frame(SoldierFrame* frames) {
  game_time += 1.0f / 60.0f;
  for (int32_t i = 0; i < BATTLE_UNIT_SLOTS; i++) {
    Unit* u = &battle_units[i];
    if (u->alive) {
      // Everyone walks a slow circuit and turns while doing so; half of them aim.
      u->pos_z += (i & 1) ? 0.04f : -0.04f;
      if (u->pos_z > 24.0f || u->pos_z < 1.0f) u->pos_z = 12.5f;
      u->facing += 0.01f;
      u->move_blend = 1.0f;
      u->track_phase += 0.17f;
      u->aim_blend = (i & 2) ? 1.0f : 0.0f;
    } else {
      u->dead_time += 1.0f / 60.0f;
      if (u->dead_time > 3.0f) u->dead_time = 0.001f;  // a new fall
    }
    int32_t mode = mode_of(u->kind);
    mdl_identity();
    mdl_translate(u->pos_x, 0.0f, u->pos_z);
    mdl_rotate_y(u->facing);
    UnitPose* pose = anim_unit_pose(u, 0, mode, 1.0f);
    if (mode != 0) {
      if (pose && pose->fallen) draw_fall_frame(pose, 1.0f, &frames[i]);
      else anim_skeleton(u, pose, 1.0f, 0, &frames[i]);
    }
  }
}

void BM_PoseUpdate40Units(benchmark::State& state) {
  set_up_battle();
  static SoldierFrame frames[BATTLE_UNIT_SLOTS];
  for (int32_t i = 0; i < 60; i++) frame(frames);  // past the first rebuilds
  for (auto _ : state) {
    frame(frames);
    benchmark::DoNotOptimize(frames);
  }
  state.SetLabel("one frame of 40 units");
}
BENCHMARK(BM_PoseUpdate40Units)->Unit(benchmark::kMicrosecond);

}  // namespace

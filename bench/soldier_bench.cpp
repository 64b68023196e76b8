// Drawing a full squad and its enemies: 40 humanoid figures of mixed kinds through the soldier
// model into the instance stream, with their poses already advanced, at full detail (the base)
// and in battle (cheap heads beyond the size test). The figure to watch is the time per frame.
#include <benchmark/benchmark.h>

#include <cstring>

#include "app/game_state.h"
#include "app/update.h"
#include "battle/unit.h"
#include "render/model_kit.h"
#include "scene/anim.h"
#include "scene/soldier.h"

namespace {

void set_up(uint32_t state) {
  game_state = state;
  game_time = 1.0f;
  battle_unit_count = BATTLE_UNIT_SLOTS;
  static const int32_t kinds[10] = {0, 1, 2, 3, 18, 19, 20, 25, 10, 24};
  for (int32_t i = 0; i < BATTLE_UNIT_SLOTS; i++) {
    Unit* u = &battle_units[i];
    std::memset(u, 0, sizeof(Unit));
    u->kind = kinds[i % 10];
    u->alive = 1;
    u->weapon = i % 54 == 17 ? 1 : i % 54;
    u->item2 = -1;
    u->name_index = i % 24;
    u->look = (i % 16) | ((i % 4) << 4) | ((i % 11) << 8);
    u->pos_x = 2.5f + (float)(i % 8) * 2.8f;
    u->pos_z = 2.5f + (float)(i / 8) * 4.0f;
  }
}

void draw_all() {
  mdl_begin_frame();
  game_time += 1.0f / 60.0f;
  for (int32_t i = 0; i < BATTLE_UNIT_SLOTS; i++) {
    Unit* u = &battle_units[i];
    int32_t heavy = u->kind == 24;
    mdl_place(u->pos_x, 0.0f, u->pos_z, u->facing);
    anim_unit_pose(u, 0, heavy ? 2 : 1, 1.0f);
    draw_soldier(u, 1.0f, heavy);
  }
}

void BM_DrawSoldiers40(benchmark::State& state) {
  set_up(state.range(0) ? BASE : PLAY);
  for (int32_t i = 0; i < 30; i++) draw_all();
  for (auto _ : state) {
    draw_all();
    benchmark::DoNotOptimize(mdl_instance_count);
  }
  state.counters["instances"] = (double)mdl_instance_count;
  state.SetLabel(state.range(0) ? "base, full detail" : "battle");
}
BENCHMARK(BM_DrawSoldiers40)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

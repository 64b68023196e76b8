// The busiest battle map, shared by the benchmarks that draw one: of the 21 map kinds and the
// three site interiors, generated for a fixed seed, the one whose frame emits the most instances
// (or, asked so, whose structure cache holds the most boxes), generated again and left in place.
#pragma once
#include <cstdint>

#include "app/app_main.h"
#include "app/game_state.h"
#include "battle/battle.h"
#include "battle/mapgen.h"
#include "core/rng.h"
#include "data/rules.h"
#include "render/model_kit.h"
#include "scene/map.h"

// The relief and platform numbers of the content file that the map drawing reads.
inline void bench_map_rules() {
  data_rules[1097] = 60;
  data_rules[1190] = 1;
  data_rules[1191] = 120;
  data_rules[1192] = 35;
  data_rules[1193] = 30;
  data_rules[1194] = 50;
}

inline int32_t bench_emit_map() {
  mdl_begin_frame();
  scene_map_draw();
  return mdl_instance_count;
}

inline void bench_generate_pick(int32_t pick) {
  battle_bio = pick < 21 ? pick : 7;
  battle_site_kind = pick < 21 ? -1 : (pick == 21 ? 1 : pick == 22 ? 6 : 7);
  rng_state = 4242u;
  mapgen_generate();
}

inline void bench_busiest_map(bool structures_only) {
  bench_map_rules();
  wmode = 0;
  game_state = PLAY;
  int32_t pick = 0, best_count = -1;
  for (int32_t p = 0; p < 24; p++) {
    bench_generate_pick(p);
    int32_t n = bench_emit_map();
    if (structures_only) n = scene_struct_cache.count;
    if (n > best_count) {
      best_count = n;
      pick = p;
    }
  }
  bench_generate_pick(pick);
}

// The air combat's frame in a ten-ship dogfight: a match hosted here flown by its bots for five
// seconds, then the ships gathered around the own one, every other one burning, every one boosting,
// and the pools filled as a heavy exchange leaves them (tracers, missiles with full trails, flares,
// blasts of every age, gun flashes).
//   AirFrameFull: the CPU side of one drawn frame (the camera, the scene builder with the ships
//     and the effect pass, the culling, every pass with the terrain, and the head-up display),
//     OpenGL answered by empty functions and the 2D kit by a backend that draws nothing.
// The counters say what the frame holds, so that a figure can be checked to come from a full one.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "aircombat/aircombat.h"
#include "aircombat/match.h"
#include "aircombat/pools.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/settings.h"
#include "app/update.h"
#include "data/rules.h"
#include "empty_gl.h"
#include "factory/modes.h"
#include "net/net.h"
#include "render/camera.h"
#include "render/frame.h"
#include "render/model_kit.h"
#include "support/headless_battle.h"
#include "ui/backend.h"
#include "ui/ui.h"

namespace {

void no_rect(float, float, float, float, float, float, float, float) {}
void no_begin() {}
void no_colour(float, float, float, float) {}
void no_glyph(float, float, float, float, float, float, float) {}
void no_end() {}
uint32_t no_atlas(const uint8_t*) { return 7; }
void no_polygon(const float*, int32_t, int32_t, float, float, float, float) {}
void no_shaded(const float*, const float*, int32_t) {}
const UiBackend k_nothing = {no_rect, no_begin, no_colour, no_glyph, no_end, no_atlas, no_polygon, no_shaded};

void dogfight() {
  bench_empty_gl();
  ui_backend = &k_nothing;
  ui_scale = 1.0f;
  screen_w = 1920;
  screen_h = 1080;
  cfg_graphics_high = 1;
  online_mode = 0;
  std::memset(data_rules, 0, sizeof data_rules);
  headless_load_rules();
  game_time = 10.0f;
  const int n = 10;
  std::vector<uint8_t> m(16 + AIR_ENTRY_BYTES * n, 0);
  m[0] = (uint8_t)m.size(), m[1] = (uint8_t)(m.size() >> 8);
  m[2] = 246, m[3] = 2, m[6] = n;
  m[8] = 0x5D, m[9] = 0x1F, m[12] = 0x10, m[13] = 0x0E;
  for (int i = 0; i < n; i++) {
    uint8_t* e = &m[16 + AIR_ENTRY_BYTES * i];
    e[0] = (uint8_t)(i + 1);
    e[4] = (uint8_t)(i & 1);
    e[6] = (uint8_t)(i % 7);
    e[8] = 1;
    e[10] = 0x10, e[11] = 0x27;
    e[12] = 0x10, e[13] = 0x27;
    e[14] = 20, e[15] = 2, e[17] = 5, e[19] = 3;
  }
  game_state = WORLD;
  air_start_from_message(m.data(), (int32_t)m.size());
  while (air_countdown > 0.0f) {
    game_time += 1.0f / 60.0f;
    air_update(1.0f / 60.0f);
  }
  for (int32_t f = 0; f < 60 * 5; f++) {
    air_ships[0].throttle = 1.0f;
    air_ships[0].fire_held = 1;
    game_time += 1.0f / 60.0f;
    air_update(1.0f / 60.0f);
  }
  // Everybody within sight of the own ship, half of them hurt, all boosting.
  const CombatShip* own = &air_ships[0];
  for (int32_t i = 1; i < n; i++) {
    CombatShip* s = &air_ships[i];
    float a = 0.7f * (float)i;
    s->x = own->x + 60.0f * math_sin(a) + 20.0f * math_sin(own->heading);
    s->z = own->z + 60.0f * math_cos(a) + 20.0f * math_cos(own->heading);
    s->alt = own->alt + 4.0f * (float)(i % 3);
    if (i % 2) s->hp = 0.15f * s->hp_max;
  }
  for (int32_t i = 0; i < n; i++) air_ships[i].boost_glow = 1.0f;
  air_update(1.0f / 60.0f);
  // A busy moment of the fight: tracers from every ship, missiles with full trails, flares, blasts
  // of every age and gun flashes (the pools as full as a heavy exchange leaves them).
  for (int32_t i = 0; i < 160; i++) {
    AirBullet* b = &air_bullets[i];
    const CombatShip* s = &air_ships[i % n];
    b->pos = vec3_add(air_ship_pos(s), vec3_make(0.0f, 0.5f, 0.0f));
    b->pos.x += 1.5f * (float)(i / n);
    b->vel = vec3_make(240.0f * math_sin(s->heading), 0.0f, 240.0f * math_cos(s->heading));
    b->life = 1.0f, b->brightness = (i & 1) ? 1.0f : 0.0f, b->size = 0.65f;
  }
  for (int32_t i = 0; i < 12; i++) {
    AirProjectile* p = &air_projectiles[i];
    p->active = 1, p->kind = i % 4, p->target = (i + 1) % n, p->shooter = i % n;
    p->pos = vec3_add(air_ship_pos(&air_ships[i % n]), vec3_make(4.0f, 1.0f, 4.0f));
    p->dir = vec3_make(0.0f, 0.0f, 1.0f);
    p->trail_count = AIR_TRAIL_POINTS;
    for (int32_t k = 0; k < AIR_TRAIL_POINTS; k++) p->trail[k] = vec3_sub(p->pos, vec3_make(0.0f, 0.0f, 1.5f * (float)k));
  }
  for (int32_t i = 0; i < 32; i++) {
    air_flares[i].pos = vec3_add(air_ship_pos(&air_ships[i % n]), vec3_make(-3.0f, -1.0f, -5.0f - (float)i));
    air_flares[i].life = 3.0f - 0.08f * (float)i;
  }
  for (int32_t i = 0; i < 12; i++)
    air_blasts[i] = AirBlast{vec3_add(air_ship_pos(&air_ships[i % n]), vec3_make(6.0f, 2.0f, 0.0f)), 0.2f * (float)i,
                             1.0f + 0.5f * (float)(i % 3), i % 4 == 3};
  for (int32_t i = 0; i < 40; i++) {
    const CombatShip* s = &air_ships[i % n];
    air_gun_flashes[i] = AirGunFlash{vec3_add(air_ship_pos(s), vec3_make(2.0f, 0.5f, 2.0f)), vec3_make(0.0f, 0.0f, 0.0f),
                                     vec3_make(math_sin(s->heading), 0.0f, math_cos(s->heading)), 0.03f * (float)(i % 20),
                                     0.62f};
  }
}

}  // namespace

static void BM_AirFrameFull(benchmark::State& state) {
  dogfight();
  for (int32_t i = 0; i < 3; i++) {
    cam_update();
    gfx_frame();
  }
  for (auto _ : state) {
    game_time += 1.0f / 60.0f;
    cam_update();
    gfx_frame();
    fac_draw_hud();
    benchmark::ClobberMemory();
  }
  int32_t bullets = 0, missiles = 0, flares = 0, blasts = 0;
  for (const AirBullet& b : air_bullets) bullets += b.life > 0.0f;
  for (const AirProjectile& p : air_projectiles) missiles += p.active;
  for (const AirFlare& f : air_flares) flares += f.life > 0.0f;
  for (const AirBlast& b : air_blasts) blasts += b.size > 0.0f;
  state.counters["instances"] = (double)mdl_instance_count;
  state.counters["ships"] = (double)air_ship_count;
  state.counters["bullets"] = (double)bullets;
  state.counters["missiles"] = (double)missiles;
  state.counters["flares"] = (double)flares;
  state.counters["blasts"] = (double)blasts;
  air_leave();
}
BENCHMARK(BM_AirFrameFull)->Unit(benchmark::kMillisecond);

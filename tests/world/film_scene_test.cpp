// The film scenes without a GL context: a frame of a given scene clock and game time always
// draws the same stream and draws from no random generator, points on their fallback offsets
// still carry their actors, and every film played headless from start to end comes to the same
// recorded state (the same in optimised and unoptimised builds).
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/settings.h"
#include "app/update.h"
#include "core/rng.h"
#include "data/datafile.h"
#include "net/net.h"
#include "render/camera.h"
#include "render/model_kit.h"
#include "sound/mixer.h"
#include "sound/sound.h"
#include "support/headless_battle.h"
#include "support/temp_dir.h"
#include "world/film/film.h"
#include "world/film_support.h"
#include "world/world.h"

namespace {

struct FilmScene : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(film_test_install_data(0));
    ASSERT_TRUE(headless_load_rules());
    screen_w = 1920, screen_h = 1080;  // the figures' detail follows the screen
    game_state = WORLD;
    ship_cell_x = 40;
    ship_cell_y = -25;
    ship_offset_x = ship_offset_y = 0.0f;
    game_time = 100.0f;
  }
  void TearDown() override {
    film_running = 0;
    game_state = MENU;
    film_test_fill_cells(false);
  }
  // The scene and its extras as the world scene draws them this frame.
  static std::vector<Instance> draw() {
    cam_eye = film_eye;
    mdl_begin_frame();
    film_draw_scene();
    film_scene_extras();
    return std::vector<Instance>(mdl_instances, mdl_instances + mdl_instance_count);
  }
};

uint32_t fnv(uint32_t h, const void* data, size_t n) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < n; i++) h = (h ^ p[i]) * 16777619u;
  return h;
}

TEST_F(FilmScene, EveryKindDrawsTheSameFrameTwiceAndDrawsNoRandomNumber) {
  for (int32_t kind = 1; kind <= FILM_SCENE_KINDS; kind++) {
    ASSERT_TRUE(film_test_seek_kind(kind)) << kind;
    for (float s : {0.5f, 2.75f, 6.0f}) {
      film_scene_clock = s;
      uint32_t rng = rng_state, fx = rng_fx_state;
      std::vector<Instance> a = draw(), b = draw();
      EXPECT_EQ(rng, rng_state) << kind;
      EXPECT_EQ(fx, rng_fx_state) << kind;
      ASSERT_EQ(a.size(), b.size()) << kind << " at " << s;
      EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(Instance)), 0) << kind << " at " << s;
      EXPECT_GT(a.size(), 20u) << kind << " at " << s;
      EXPECT_EQ(mdl_shape, 0.0f);
      EXPECT_EQ(mdl_glow, 0.0f);
      EXPECT_EQ(mdl_alpha, 1.0f);
    }
    // The kinds without a focus point fly no airship of their own.
    Vec3 p;
    float heading;
    bool flies = film_focus_point(kind, 1.0f, &p, &heading) != 0;
    bool grounded = kind <= 4 || kind == 12 || kind == 13 || kind == 15 || kind == 17;
    EXPECT_EQ(flies, !grounded) << kind;
    film_stop();
  }
}

// No free cell anywhere: every point takes its fixed offset and the council of kind 16 still
// stands there, its six lamps on the circle of 1.3 around point 1.
TEST_F(FilmScene, FallbackPointsStillCarryTheirActors) {
  film_test_fill_cells(true);
  film_start(3, -1);
  EXPECT_EQ(film_points[1].cell_x, ship_cell_x + 3);
  EXPECT_EQ(film_points[1].cell_y, ship_cell_y - 2);
  std::vector<Instance> frame = draw();
  int32_t lamps = 0;
  for (const Instance& in : frame) {
    float dx = in.r0[3] - film_points[1].sx, dz = in.r2[3] - film_points[1].sz;
    if (in.ie[0] > 2.0f && std::fabs(in.r1[3] - 0.63f) < 1e-4f && std::fabs(dx * dx + dz * dz - 1.69f) < 1e-3f) lamps++;
  }
  EXPECT_EQ(lamps, 6);
}

TEST_F(FilmScene, BlastsLightTheScreenForAnEighthOfASecond) {
  EXPECT_NEAR(film_scene_flash(2, 1.4f), 0.35f, 1e-6f);
  EXPECT_NEAR(film_scene_flash(2, 1.45f), 0.35f - 2.92f * 0.05f, 1e-5f);
  EXPECT_EQ(film_scene_flash(2, 1.53f), 0.0f);
  EXPECT_EQ(film_scene_flash(1, 1.4f), 0.0f);
  for (float t0 : {1.2f, 2.9f, 4.1f, 6.0f, 8.3f, 11.2f, 14.0f}) EXPECT_GT(film_scene_flash(10, t0 + 0.01f), 0.3f);
}

// Every film from its start to its end, 60 frames a second, the scene drawn ten times a second:
// the film state of every frame and the drawn streams go into one hash.
TEST_F(FilmScene, EveryFilmPlayedHeadlessComesToTheRecordedState) {
  uint32_t h = 2166136261u;
  for (int32_t n = 0; n < FILM_COUNT; n++) {
    game_time = 100.0f;
    film_start(n, -1);
    int32_t frame = 0;
    while (film_running) {
      film_update(1.0f / 60.0f);
      game_time += 1.0f / 60.0f;
      float state[10] = {film_eye.x, film_eye.y, film_eye.z, film_target.x, film_target.y,
                         film_target.z, film_flash, film_scene_clock, film_day_time, music_volume};
      h = fnv(h, state, sizeof state);
      h = fnv(h, &film_shot, sizeof film_shot);
      if (film_running && ++frame % 6 == 0) {
        std::vector<Instance> f = draw();
        h = fnv(h, f.data(), f.size() * sizeof(Instance));
      }
    }
    EXPECT_EQ(frame, (int32_t)(film_duration(n) * 60.0f + 0.5f) - 1) << n;
  }
  EXPECT_EQ(h, 0x5db47c99u) << std::hex << h;
}

}  // namespace

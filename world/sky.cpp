// The world's day and weather: the sun height and colours from the shared game clock, the
// light direction, and the regional weather eased in at the airship.
#include "world/sky.h"

#include <cstring>

#include "app/clock.h"
#include "app/settings.h"
#include "core/math.h"
#include "core/rng.h"
#include "world/film/film.h"
#include "world/ship.h"
#include "world/world.h"

// Works out the light of the scene from a day phase and four weather weights. Each update turns
// the phase into a sun height, uses that to blend the day, dusk and night colours, then dims or
// lifts the result by the weights. Only the weights carry over between updates, easing toward the
// weather rolled for the airship's region; the rest is computed afresh. A running film supplies
// its own phase and clear weather.
float world_sky_phase = 0.5f;
float world_sky_sun_height = 1.0f;
float world_sky_night = 0.0f;
Vec3 world_sky_light_dir = {0.6202481f, 0.6202481f, -0.4801921f};
float world_sky_sun[3] = {3.6f, 3.1f, 2.5f};
float world_sky_fog[3] = {1.7f, 1.75f, 1.85f};
float world_sky_ambient[3] = {0.085f, 0.115f, 0.15f};
int32_t world_weather_kind = 0;
float world_weather_weights[4] = {1.0f, 0.0f, 0.0f, 0.0f};
float world_sky_rain = 0.0f;

// Colours by row (sun, fog, ambient) and time of day (day, dusk, night).
static const float k_sky_colours[3][3][3] = {
    {{3.6f, 3.1f, 2.5f}, {3.0f, 1.55f, 0.75f}, {0.5f, 0.62f, 1.0f}},
    {{1.7f, 1.75f, 1.85f}, {1.25f, 1.0f, 0.95f}, {0.42f, 0.5f, 0.8f}},
    {{0.085f, 0.115f, 0.15f}, {0.13f, 0.085f, 0.075f}, {0.022f, 0.032f, 0.065f}},
};
// What cloud, rain and fog add to the ambient light.
static const float k_weather_ambient[3][3] = {
    {0.11f, 0.12f, 0.13f}, {0.06f, 0.07f, 0.085f}, {0.2f, 0.21f, 0.22f}};

int32_t world_weather_at(int32_t x, int32_t y) {
  // The salt changes every 900 s, so a region keeps its roll for that long. The shift puts cells 0
  // to 15 in one region and cell -1 in the next one down.
  uint32_t salt = app_server_clock() / 900u + 700u;
  uint32_t a = hash_cell((uint32_t)(x >> 4), (uint32_t)(y >> 4), salt) % 100u;
  if (a < 45u) return WEATHER_CLEAR;
  if (a < 65u) return WEATHER_CLOUDY;
  if (a < 85u) return cfg_rain ? WEATHER_RAIN : WEATHER_CLOUDY;
  return WEATHER_FOG;
}

void world_sky_update(float dt) {
  float phase = film_running ? film_day_time : (float)(app_server_clock() % 2400u) / 2400.0f;
  world_sky_phase = phase;
  float angle = 2.0f * 3.1416f * phase;
  // Runs from -0.55 at phase 0 up to 1.45 at phase 0.5, cut off at 1, so full height lasts for a
  // stretch around noon.
  float h = math_fmin(1.0f, 0.45f - math_cos(angle));
  world_sky_sun_height = h;
  // s0 blends dusk into day and s1 blends night into dusk: at h = 0 they are 0 and 1, which is
  // pure dusk.
  float s0 = math_smoothstep(0.0f, 0.35f, h);
  float s1 = math_smoothstep(-0.3f, 0.0f, h);
  world_sky_night = 1.0f - s1;
  float* w = world_weather_weights;
  if (film_running) {
    world_weather_kind = WEATHER_CLEAR;
    w[0] = 1.0f;
    w[1] = w[2] = w[3] = 0.0f;
  } else {
    int32_t k = world_weather_at(ship_cell_x, ship_cell_y);
    world_weather_kind = k;
    // The cap keeps a long frame from overshooting. The targets add up to 1, so the weights keep
    // their sum of 1.
    float r = math_fmin(1.0f, 0.15f * dt);
    for (int32_t i = 0; i < 4; i++) w[i] += r * ((i == k ? 1.0f : 0.0f) - w[i]);
  }
  world_sky_rain = w[WEATHER_RAIN];
  float m = math_smoothstep(-0.3f, 0.2f, h) * 0.7f + 0.3f;
  for (int32_t c = 0; c < 3; c++) {
    float blend[3];
    for (int32_t row = 0; row < 3; row++) {
      const float(*t)[3] = k_sky_colours[row];
      blend[row] = math_lerp(math_lerp(t[2][c], t[1][c], s1), t[0][c], s0);
    }
    world_sky_sun[c] = blend[0] * (1.0f - 0.55f * w[1] - 0.7f * w[2] - 0.5f * w[3]);
    world_sky_fog[c] = blend[1] * (1.0f - 0.15f * w[1] - 0.3f * w[2]);
    // The clear-sky ambient fades with the clear weight, and the other kinds put their own in its
    // place.
    float ambient = blend[2] * w[0];
    for (int32_t i = 1; i < 4; i++) ambient += m * k_weather_ambient[i - 1][c] * w[i];
    world_sky_ambient[c] = ambient;
  }
  if (film_running) {
    static const float k_sun_min[3] = {0.85f, 1.0f, 1.5f}, k_fog_min[3] = {0.75f, 0.85f, 1.25f};
    for (int32_t c = 0; c < 3; c++) {
      world_sky_sun[c] = math_fmax(world_sky_sun[c], k_sun_min[c]);
      world_sky_fog[c] = math_fmax(world_sky_fog[c], k_fog_min[c]);
    }
  }
  float cang = angle + 1.2f;
  // The 0.32 keeps the light above the horizon even when the sun height is negative.
  Vec3 sun = vec3_normalize(vec3_make(0.7f * math_cos(cang), 0.45f * math_fmax(0.0f, h) + 0.32f, 0.7f * math_sin(cang)));
  Vec3 moon = vec3_normalize(vec3_make(-0.5f, 0.7f, 0.4f));
  world_sky_light_dir = vec3_normalize(vec3_lerp(moon, &sun, s1));
}

// Must repeat the initial values at the top of the file. The weights matter most, since the next
// update eases on from them.
void world_sky_reset() {
  world_sky_phase = 0.5f;
  world_sky_sun_height = 1.0f;
  world_sky_night = 0.0f;
  world_sky_light_dir = {0.6202481f, 0.6202481f, -0.4801921f};
  const float sun[3] = {3.6f, 3.1f, 2.5f}, fog[3] = {1.7f, 1.75f, 1.85f}, ambient[3] = {0.085f, 0.115f, 0.15f};
  std::memcpy(world_sky_sun, sun, sizeof sun);
  std::memcpy(world_sky_fog, fog, sizeof fog);
  std::memcpy(world_sky_ambient, ambient, sizeof ambient);
  world_weather_kind = 0;
  const float weights[4] = {1.0f, 0.0f, 0.0f, 0.0f};
  std::memcpy(world_weather_weights, weights, sizeof weights);
  world_sky_rain = 0.0f;
}

// The light of the scene: the sun direction of each state, the sun, fog and ambient colours of
// every battle map kind and of the first-person modes, the fog of a night battle, and how wet
// the ground looks.
#include "aircombat/aircombat.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/settings.h"
#include "battle/battle.h"
#include "factory/modes.h"
#include "race/race.h"
#include "render/frame.h"
#include "scene/scene.h"
#include "world/world.h"

// Rows 0..20 by battle map kind, then the factory, the race, the crew fight, the air combat
// and the WORLD sky (that last row is rewritten from the sky every WORLD frame).
GfxAtmosphere gfx_atmosphere[GFX_ATMOSPHERE_ROWS] = {
    {{2.9f, 2.15f, 1.5f}, {0.035f, 0.045f, 0.06f}, {1.0f, 1.0f, 1.0f}},
    {{1.9f, 2.35f, 2.1f}, {0.05f, 0.075f, 0.07f}, {0.95f, 1.2f, 1.05f}},
    {{3.7f, 2.0f, 0.95f}, {0.095f, 0.06f, 0.045f}, {1.15f, 0.95f, 0.9f}},
    {{1.0f, 1.25f, 2.0f}, {0.03f, 0.035f, 0.07f}, {0.85f, 0.95f, 1.35f}},
    {{1.7f, 1.75f, 1.8f}, {0.02f, 0.022f, 0.026f}, {1.15f, 1.15f, 1.15f}},
    {{1.7f, 1.9f, 2.2f}, {0.02f, 0.03f, 0.036f}, {1.2f, 1.3f, 1.4f}},
    {{1.7f, 0.9f, 0.5f}, {0.065f, 0.022f, 0.012f}, {1.0f, 0.72f, 0.62f}},
    {{1.0f, 1.7f, 1.7f}, {0.01f, 0.035f, 0.04f}, {0.7f, 1.1f, 1.1f}},
    {{2.0f, 1.9f, 1.7f}, {0.045f, 0.048f, 0.055f}, {1.05f, 1.05f, 1.1f}},
    {{3.0f, 2.4f, 1.7f}, {0.06f, 0.06f, 0.07f}, {1.1f, 1.05f, 1.0f}},
    {{2.6f, 2.4f, 1.8f}, {0.05f, 0.07f, 0.06f}, {1.0f, 1.15f, 1.0f}},
    {{2.4f, 1.6f, 1.1f}, {0.04f, 0.04f, 0.06f}, {0.9f, 0.95f, 1.2f}},
    {{3.4f, 2.2f, 1.2f}, {0.08f, 0.06f, 0.045f}, {1.1f, 1.0f, 0.9f}},
    {{2.8f, 2.6f, 2.0f}, {0.06f, 0.07f, 0.075f}, {1.05f, 1.1f, 1.05f}},
    {{2.2f, 1.6f, 1.1f}, {0.07f, 0.055f, 0.045f}, {1.0f, 0.9f, 0.85f}},
    {{2.2f, 2.3f, 2.3f}, {0.06f, 0.075f, 0.085f}, {0.95f, 1.1f, 1.2f}},
    {{3.2f, 2.5f, 1.6f}, {0.07f, 0.07f, 0.08f}, {1.05f, 1.05f, 1.1f}},
    {{1.4f, 1.8f, 1.4f}, {0.03f, 0.05f, 0.04f}, {0.85f, 1.1f, 0.9f}},
    {{1.6f, 1.7f, 1.1f}, {0.06f, 0.07f, 0.045f}, {0.95f, 1.05f, 0.8f}},
    {{3.0f, 2.8f, 2.4f}, {0.07f, 0.07f, 0.07f}, {1.1f, 1.1f, 1.1f}},
    {{1.8f, 1.9f, 2.1f}, {0.05f, 0.06f, 0.075f}, {1.0f, 1.08f, 1.2f}},
    // factory
    {{0.0f, 0.0f, 0.0f}, {0.004f, 0.005f, 0.007f}, {0.1f, 0.1f, 0.12f}},
    // race
    {{3.2f, 2.9f, 2.4f}, {0.12f, 0.18f, 0.27f}, {1.15f, 1.25f, 1.35f}},
    // crew fight
    {{3.1f, 2.85f, 2.45f}, {0.13f, 0.2f, 0.31f}, {1.25f, 1.32f, 1.45f}},
    // air combat
    {{3.3f, 3.0f, 2.6f}, {0.15f, 0.21f, 0.3f}, {1.2f, 1.3f, 1.45f}},
    // WORLD sky (rewritten every WORLD frame)
    {{2.9f, 2.15f, 1.5f}, {0.035f, 0.045f, 0.06f}, {0.62f, 0.62f, 0.62f}},
};

int32_t gfx_battle_night = 0;

int32_t gfx_mode() {
  if (game_state != FAC) return GFX_MODE_NONE;
  switch (fac_sub_mode()) {
    case FAC_MODE_AIR: return GFX_MODE_AIR;
    case FAC_MODE_CREW: return GFX_MODE_CREW;
    case FAC_MODE_RACE: return GFX_MODE_RACE;
    default: return GFX_MODE_FACTORY;
  }
}

int32_t gfx_map_kind_row(int32_t map_kind) {
  int32_t k = map_kind % GFX_MAP_KINDS;
  return k < 0 ? k + GFX_MAP_KINDS : k;
}

void gfx_fog_colour(float out[3], int32_t row) {
  if (row < 0 || row >= GFX_ATMOSPHERE_ROWS) row = 0;
  for (int32_t i = 0; i < 3; i++) {
    float c = gfx_atmosphere[row].fog[i];
    // A night battle hides its distance in a dim grey-blue haze instead of the day's fog.
    if (game_state == PLAY && gfx_battle_night) c = c * 0.35f + (float)i * 0.012f + 0.2f;
    out[i] = c;
  }
}

float gfx_wetness() {
  if (gfx_mode() == GFX_MODE_RACE) return race_weather == 3 ? 0.45f : 0.0f;
  uint32_t s = game_state;
  if (!cfg_rain || (s != PLAY && s != WIN && s != LOSE && s != WORLD)) return 0.0f;
  // An offline battle is wet by its map kind's weather; the world and its battles by the
  // world's own weather.
  if (s != WORLD && !wmode) return scene_weather_kind(battle_bio) == 3 ? 1.0f : 0.0f;
  return world_sky_rain;
}

Vec3 gfx_sun_direction() {
  if (game_state == WORLD) return world_sky_light_dir;
  int32_t mode = gfx_mode();
  if (mode == GFX_MODE_AIR) return vec3_normalize(vec3_make(0.55f, 0.7f, -0.45f));
  if (mode == GFX_MODE_RACE) return vec3_normalize(race_sun_dir);
  return vec3_normalize(vec3_make(0.62f, 0.62f, -0.48f));
}

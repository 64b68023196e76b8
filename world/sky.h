// The sky of the world: a 40-minute day on the shared game clock, so that every player sees the
// same time of day, and a regional weather that changes every 15 minutes per 16 x 16-cell area.
// The frame step calls world_sky_update once per frame; the shaders and the world scene read
// the values below.
#pragma once
#include <cstdint>

#include "core/math.h"

enum { WEATHER_CLEAR = 0, WEATHER_CLOUDY = 1, WEATHER_RAIN = 2, WEATHER_FOG = 3 };

extern float world_sky_phase;       // day phase 0..1 (0 midnight, 0.5 noon)
extern float world_sky_sun_height;  // -1.45..1
extern float world_sky_night;       // night factor 0..1
extern Vec3 world_sky_light_dir;    // unit vector toward the sun (or the moon)
extern float world_sky_sun[3];
extern float world_sky_fog[3];
extern float world_sky_ambient[3];
extern int32_t world_weather_kind;  // 0..3 at the airship
extern float world_weather_weights[4];  // ease toward the current kind
extern float world_sky_rain;        // the rain weight (weights[2])

// Advances the sky by dt seconds.
void world_sky_update(float dt);
// The day and weather as at start-up, before the first world_sky_update (part of world_reset).
void world_sky_reset();
// The regional weather at a cell: 0 clear, 1 cloudy, 2 rain (1 with rain off), 3 fog.
int32_t world_weather_at(int32_t x, int32_t y);

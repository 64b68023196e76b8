// Stand-ins for the race pieces not built yet: the race scene, the weather and the live
// race's remote racers.
#include "race/race.h"
#include "factory/modes.h"
#include "net/handlers.h"
#include "app/input.h"
#include "world/world.h"

void race_scene_track() {}

int32_t race_weather = 0;
Vec3 race_sun_dir = {0.5f, 0.7f, -0.4f};
float race_sun_colour[3] = {3.2f, 2.9f, 2.4f};
float race_fog_colour[3] = {0.12f, 0.18f, 0.27f};
float race_ambient_colour[3] = {1.15f, 1.25f, 1.35f};
void race_set_weather(int32_t preset) {}
void race_drape_instances(int32_t first, int32_t count) {}
void race_draw_track_mesh() {}

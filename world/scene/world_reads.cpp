// The world scene's view of the airship's travel, its pending encounter and the world events,
// read from the world model's own state.
#include "world/scene/world_reads.h"
#include "world/encounter.h"
#include "world/events.h"
#include "world/ship.h"

void world_path_step_dir(int32_t* a, int32_t* b) {
  *a = ship_path_active ? ship_path_dir_x : 0;
  *b = ship_path_active ? ship_path_dir_y : 0;
}

void world_approach_values(float* timer, int32_t* big, float* height, float* scale, float* side) {
  const WorldEncounter& e = world_encounter;
  *timer = e.timer;
  *big = e.big;
  *height = e.dist_target;
  *scale = e.scale;
  *side = e.speed;
}

int32_t world_events_count() { return world_event_count; }

bool world_event_view(int32_t i, int32_t* x, int32_t* y, int32_t* seconds_left, int32_t* engaged) {
  if (i < 0 || i >= world_event_count) return false;
  const WorldEvent& e = world_events[i];
  *x = e.x;
  *y = e.y;
  *seconds_left = e.seconds_left;
  *engaged = world_is_engaged_event(&e) ? 1 : 0;
  return true;
}

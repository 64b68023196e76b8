// Stand-ins for the race until it is built: no race runs.
#include "race/race.h"

int32_t race_active = 0;
float race_time_scale = 1.0f;
int32_t race_music = 0;

void race_leave() { race_active = 0; }
void race_on_key(int32_t vk) {}
int32_t race_camera_view(CamRaceView* out) { return 0; }
int32_t race_close_view() { return 0; }
float race_track_height(float distance) { return 0.0f; }
void race_track_point(float distance, float lateral, float* x, float* z, float* heading) {
  *x = 0.0f;
  *z = 0.0f;
  if (heading) *heading = 0.0f;
}

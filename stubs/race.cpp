// Stand-ins for the race until it is built: no race runs.
#include "race/race.h"

int32_t race_active = 0;
float race_time_scale = 1.0f;
int32_t race_music = 0;

void race_leave() { race_active = 0; }
void race_on_key(int32_t vk) {}

// The race mode: what the update step and the key routing use.
#pragma once
#include <cstdint>

extern int32_t race_active;
extern float race_time_scale;  // slow motion of the particles
extern int32_t race_music;     // the race's own music value
void race_leave();
void race_on_key(int32_t vk);

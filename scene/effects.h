// Battle effects: the switches that the settings file keeps for them.
#pragma once
#include <cstdint>

extern int32_t fx_shot_flashes_off;  // 1: no muzzle and shot flashes

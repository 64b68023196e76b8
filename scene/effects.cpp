// Battle effects: the switches that the settings file keeps for them.
#include "scene/effects.h"

int32_t fx_shot_flashes_off = 0;

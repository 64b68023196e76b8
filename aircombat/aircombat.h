// The airship combat modes: what the main loop, the update step and the key routing use.
#pragma once
#include <cstdint>

extern int32_t air_combat_active;
extern int32_t crew_fight_active;
extern int32_t air_enc_active;  // an air encounter is shown in WORLD
void air_leave();
void crew_leave();
void air_on_key(int32_t vk);
void crew_on_key(int32_t vk);

// The squad, the base and the profile: what start-up and the window procedure use.
#pragma once
#include <cstdint>

#include "battle/unit.h"

enum { SQUAD_ROSTER_MAX = 7, PROFILE_WORDS = 44 };

extern Unit squad_roster[SQUAD_ROSTER_MAX];
// Non-zero when the offline squad file holds a valid squad block; apply 1 also applies it.
int32_t squad_load_save(int32_t apply);
// 1 when the base's soldier detail page consumed the key.
int32_t squad_detail_keys(int32_t vk);
// A panel of the base is open; closing it is Esc's first use there.
extern int32_t base_panel_open;
// The player profile's 40 words and the four after it (40 cooldown, 41 member, 42 money,
// 43 parts); word 34 is the travel destination mark.
int32_t* profile_get();

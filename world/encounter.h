// The kind of the running world battle, as battle_start received it. The reward rules read it
// (kind 6 battles pay their amounts unscaled), and it is kept in the world file.
#pragma once
#include <cstdint>

extern int32_t world_encounter_kind;

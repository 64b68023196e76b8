// The machines' turn: what the unit rules touch of the alarm and upkeep state of each slot.
#pragma once
#include <cstdint>

// 1 while the unit has an alarm cell to investigate.
extern uint8_t ai_alarm_flag[40];
// 1 while the unit has announced a barrage.
extern uint8_t ai_barrage_armed[40];
// The last (turn * 2 + side) for which the unit's once-per-turn upkeep ran; -1 none.
extern int32_t ai_upkeep_stamp[40];
// Updates what the machines remember of the units they saw (after every vision update).
void ai_update_sight_memory();

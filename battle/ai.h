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

// ---- what the combat rules call of the alarms and sightings ----
// Machines within r cells hear a noise at (x, y).
void ai_noise(int32_t x, int32_t y, int32_t r);
// The alarm spreads from (x, y) over r cells to the machines of the other side than side.
void ai_alarm_point(int32_t x, int32_t y, int32_t r, int32_t side);
// The machines of the unit's side within r cells are alarmed toward (x, y).
void ai_alarm_area(int32_t unit, int32_t r, int32_t x, int32_t y);
int32_t ai_can_be_alarmed(int32_t unit);
// The observer notes where it saw the target (the machines' sighting memory).
void battle_share_sighting(int32_t observer, int32_t target);
// The squad side remembers a machine that fired near it.
void ai_remember_sighting(int32_t unit);

// ---- what the side turns call of the machines' scoring ----
// The machines' score of a cell for the unit (higher is better).
float ai_cell_score(int32_t unit, int32_t x, int32_t y);
// The target the unit would choose from its cell, -1 none.
int32_t ai_pick_target(int32_t unit);

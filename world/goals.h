// Where the player's progression goal meets the world: its progress where the world decides it,
// the home goal cell placed near home by the player level, and the cell the interface points
// the player to.
#pragma once
#include <cstdint>

struct LevelGoal;

int32_t world_goal_progress(const LevelGoal* goal);
void world_goal_home_cell(int32_t* x, int32_t* y);
bool world_is_goal_home_cell(int32_t x, int32_t y);
// The cell to show for the current goal; false when it has none.
bool world_goal_cell(int32_t* x, int32_t* y);
bool world_goal_type_marked(int32_t type);
bool world_goal_search(const LevelGoal* goal, int32_t* x, int32_t* y);
bool world_goal_cell_fits(int32_t type, int32_t param, int32_t x, int32_t y);
// Forgets the search memo.
void world_goal_forget();

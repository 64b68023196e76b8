// The server task panel on the WORLD screen's left side: the (at most three) tasks the server
// set the player, their progress, the claim of a finished task's reward and of the bonus for
// all three, and the camera turn to the nearest cell where a task can be done.
#pragma once
#include <cstdint>

// Draws the panel with its title at y0 (units) while online and the server set tasks; 1 on a
// frame in which it sent a claim or turned the camera (the WORLD screen then ends its frame).
int32_t wui_task_panel(float scale, float y0);
// The panel's height (units) from its top, 8 units over its title; 0 while it is not drawn.
float wui_task_panel_height();
// The nearest cell (Chebyshev distance from the airship's cell, first found wins a tie) where
// task i of the block can be done; false when there is none or the kind has no place.
bool wui_task_target(int32_t task, int32_t* x, int32_t* y);
// Appends the text of task i (its kind's name, the grade or the count) at dst, never at or past
// limit, and returns the end (terminated).
char16_t* wui_task_text(char16_t* dst, char16_t* limit, int32_t task, int32_t with_count);
// A check mark of eight squares of side size x 0.2 from (x, y) units.
void wui_draw_tick(float x, float y, float size, float r, float g, float b);

// The co-operative event panel: the open events the server lists (join, leave, ready), the event
// the player's party has been called to with its join button, and the leaderboard; and the
// distance-and-direction text every world panel writes for a cell offset.
#pragma once
#include <cstdint>

// ---- the panel's own state ----
extern int32_t wui_event_tab;        // 0 the events, 1 the leaderboard
extern int32_t wui_event_page;       // the page of the events tab
extern int32_t wui_event_joined;     // the called event's battle was joined
extern int32_t wui_event_join_slot;  // the roster slot that joined it, -1 none

// ---- queries ----
// The colour (r, g, b) and the name ("I".."IV") of a difficulty, clamped to 1..4.
const float* wui_event_difficulty_colour(int32_t difficulty);
const char16_t* wui_event_difficulty_name(int32_t difficulty);
// A called event exists and its end time lies after the game clock.
bool wui_event_active();
// The first roster member selected for battle and not recovering, or -1.
int32_t wui_first_ready_soldier();
// The player's member slot in listed event row (found by nick), clamped to 0..3.
int32_t wui_event_own_slot(int32_t row);
// Events on one page of the events tab (5 while a called event runs, else 7).
int32_t wui_event_rows_per_page();
// The panel's height in units on the current tab (before the 660 cap).
float wui_event_panel_height();
// Rows the leaderboard shows: its entries, plus one when the own rank lies beyond them.
int32_t wui_event_leaderboard_rows();

// ---- actions ----
// Joins the called event's battle with the first ready soldier (a notice without one).
void wui_event_join();
// The leaderboard tab drawn from (x, y), width units wide.
void wui_event_leaderboard(float x, float y, float width);

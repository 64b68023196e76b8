// What the WORLD screen keeps of the race: the race panel's cell and the lobby the server sent
// for it, the scheduled live races, the start cell the server marked, the live results, and the
// form values of a live race request. The race messages fill them; the panels read them.
#pragma once
#include <cstdint>

#include "race/race.h"

enum {
  RACE_LOBBY_ROWS = 5,
  RACE_SCHEDULE_ROWS = 8,
  RACE_RESULT_ROWS = 8,
  RACE_SERVER_CELLS = 32,
  RACE_SITE_ROWS = 16,
};

// A lobby row: the racer's result at the cell (the entry's only 32-bit field, at its start), the
// row's byte and the name.
struct RaceLobbyRow {
  int32_t value;  // a result value: milliseconds, or units per second x 1000 on a seeded course
  uint8_t byte;
  char16_t name[RACE_NAME_UNITS];
};

struct RaceScheduleEntry {
  int32_t x, y;
  int32_t seconds;  // to the start when the list arrived
  uint8_t count_a, count_b, flags;  // flags: 0 joined, 1 own race, 2 running
  char16_t name[RACE_NAME_UNITS];
};

struct RaceResultRow {
  int32_t time_ms;  // 0: no time
  int32_t reward;
  int32_t place;
  char16_t name[RACE_NAME_UNITS];
};

// A race site the server lists near the airship (177 sub 6).
struct RaceSite {
  int32_t x, y;
  uint8_t value, kind;  // kind: 0..3
  char16_t name[RACE_NAME_UNITS];
};

// ---- the race panel and its lobby ----
extern int32_t race_lobby_cell_x, race_lobby_cell_y;
extern int32_t race_lobby_ready, race_lobby_count;
extern RaceLobbyRow race_lobby_rows[RACE_LOBBY_ROWS];
extern int32_t race_lobby_a, race_lobby_b, race_lobby_c;
extern int32_t race_lobby_length;  // course length in units shown by the panel
extern int32_t race_toolbar_shown;
extern int32_t race_travel_target_x, race_travel_target_y, race_travel_target_set;
extern int32_t race_create_count, race_create_option;
extern float race_keepalive_time;
// The cell the server marked for the player (flag set: a highlighted start).
extern int32_t race_marked_x, race_marked_y, race_marked_flag;

// ---- the scheduled live races and the live results ----
extern RaceScheduleEntry race_schedule[RACE_SCHEDULE_ROWS];
extern int32_t race_schedule_count;
extern float race_schedule_time;  // game time of the list; -1e9 none
extern int32_t race_schedule_alert;
extern float race_schedule_alert_time;
extern RaceResultRow race_results[RACE_RESULT_ROWS];
extern int32_t race_results_count, race_results_own;  // own row + 1, 0 none
extern int32_t race_results_x, race_results_y;
extern float race_results_time;  // game time of the list; -1e9 none

// The start cells the server lists for the airship's area (177 sub 4) and the race sites near it
// (177 sub 6, valid 15 s after it arrived).
extern int32_t race_server_cells[RACE_SERVER_CELLS][2];
extern int32_t race_server_cell_count;
extern RaceSite race_site_list[RACE_SITE_ROWS];
extern int32_t race_site_count;
extern float race_site_time;  // game time of the list; -1e9 none
// The start markers' requests: the airship's 64-cell block at the last area request (set 0: none
// yet since going online) and the game time of the last site request (-99 at load).
extern int32_t race_marker_block_x, race_marker_block_y, race_marker_block_set;
extern float race_site_poll_time;
// The index of the cell in race_site_list, -1 when not there or the list is stale or from the future.
int32_t race_site_info_at(int32_t x, int32_t y);
// The cell is one of race_server_cells.
int32_t race_server_cell_at(int32_t x, int32_t y);

// The live racer counts the request form offers.
extern const int32_t RACE_CREATE_COUNTS[5];

// Message 176 in its 12..14-byte form (online only); remembers the time as the keep-alive's.
void race_send_msg_ex(int32_t sub, int32_t x, int32_t y, int32_t b12, int32_t b13, int32_t length);
// The 12-byte form of the panel's opening and the markers' requests (online only): it leaves the
// keep-alive's clock alone, so a marker's request never holds the lobby keep-alive back.
void race_send_msg(int32_t sub, int32_t x, int32_t y);
void race_keep_alive();
void race_go_to_start();
float race_schedule_panel(float y, float s, float W, float cx);
int32_t race_schedule_at(int32_t x, int32_t y);
int32_t race_schedule_secs_left(int32_t i);
char16_t* race_fmt_mmss(char16_t* out, int32_t seconds);
// The next racer count of the request form after the current one, and the next second value.
int32_t race_next_create_count(int32_t current);
int32_t race_next_create_option(int32_t current);
// The racer count button's label: "Up to 5 racers"; returns its end.
char16_t* race_create_count_text(char16_t* dst, char16_t* end, int32_t count);
void race_results_panel(float x, float y, float s);
// The server asked for the celebration with the result (set with the result).
extern int32_t race_result_cheer;
// The rest of the server's verdict on the own result, kept only to be shown: two marks shown
// with the reward, the grade (0 none; 1..6 named, 6 the highest) with its value, an extra byte.
extern int32_t race_result_mark_a, race_result_mark_b, race_result_grade, race_result_grade_value;
extern int32_t race_result_extra;
// Projects a race-space point (shifted by the race's render origin) to window pixels; 0 when it
// lies behind or less than 0.5 in front of the camera.
int32_t race_project(float x, float y, float z, float* sx, float* sy);
// A pickup icon of filled rectangles centred at (x, y) pixels: 1 shot, 2 trap, 3 boost, else a
// square; alpha fades it.
void race_draw_icon(float x, float y, float size, int32_t kind, float alpha = 1.0f);
// The 176 messages the finish and the state tick send: the result (0 when none goes) and the
// 28-byte state of the player.
int32_t race_build_result(uint8_t* out, int32_t room);
void race_build_state(uint8_t* m);
// Seconds until the next state goes out (the tick sends at 0 or below).
extern float race_state_send_timer;
// The relayed states of the other live racers (n entries of 46 bytes from byte 13) and the
// start of a live race.
void race_on_states(const uint8_t* m, int32_t n);
void race_on_live_start(int32_t x, int32_t y, int32_t epoch);
// Back to the state at load: no lobby, no schedule, no results (the form keeps its values).
void race_world_reset();

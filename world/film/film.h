// The story films: seven short films played inside the world screen when the player's story
// progress (kept by the server) reaches a film's trigger value. A film is a run of shots from a
// built-in table; each shot moves the camera around the airship, stages a scene kind around
// five film points, speaks a line (voice from the film bank, subtitles always) and plays cues.
// The player, the overlay (letterbox, fades, titles, typed subtitles) and the scenes.
#pragma once
#include <cstdint>

#include "core/math.h"

enum {
  FILM_COUNT = 7,
  FILM_SHOTS = 31,
  FILM_SHOT_BYTES = 19,
  FILM_LINES = 26,
  FILM_CUES = 25,
  FILM_POINTS = 5,
  FILM_TEXTS = 42,
  FILM_SCENE_KINDS = 17,
  PA_FILM_SEEN = 24,  // the player action that reports a film as seen
};

// One shot, 19 bytes (camera start = bytes 3..8, camera end = bytes 9..14).
struct FilmShot {
  uint8_t duration;     // tenths of a second
  uint8_t clock;        // the scene clock at the shot's start, tenths of a second
  uint8_t focus;        // focus kind 0..7
  int8_t x0, z0;        // camera target offset at the start, tenths of a scene unit
  uint8_t h0;           // camera target height at the start, twentieths of a unit
  int8_t yaw0;          // camera yaw at the start, 128ths of a turn
  uint8_t pitch0;       // hundredths of a radian
  uint8_t dist0;        // tenths of a unit
  int8_t x1, z1;        // target offset at the end
  uint8_t h1;
  int8_t yaw_change;    // over the shot, 128ths of a turn
  uint8_t pitch1, dist1;
  uint8_t scene;        // scene kind 1..17
  uint8_t line;         // spoken line 1..26, 0 none
  uint8_t cue;          // sound cue at the shot's start, 0 none
  uint8_t day;          // time of day in hundredths of the day cycle, 0 meaning 22
};
static_assert(sizeof(FilmShot) == FILM_SHOT_BYTES, "a film shot is 19 bytes");

extern const FilmShot film_shots[FILM_SHOTS];
// First shot of each film, and 31 as the end of film 6.
extern const uint8_t film_first_shot[FILM_COUNT + 1];
// The story values that start films 0..6.
extern const int32_t film_trigger_values[FILM_COUNT];
// Timed sound cues: scene kind, scene-clock time in tenths of a second, cue.
extern const uint8_t film_cue_rows[FILM_CUES][3];
// The language-block unit offsets of the film texts: 1..26 the spoken lines, 27 + n the title
// of film n, 34 + n its subtitle (and scene title); 0 an empty text, -1 the built-in text block's
// first text.
extern const int32_t film_text_units[FILM_TEXTS];

// ---- state ----
extern int32_t film_running;
extern int32_t film_index;        // the film playing
extern int32_t film_shot;         // the current row of film_shots
extern float film_shot_time;      // seconds into the shot
extern float film_time;           // seconds into the film
extern float film_scene_clock;    // the staging clock of the shot's scene
extern float film_flash;          // white flash 0..1, raised by blasts
extern int32_t film_line;         // the line being spoken (0 none)
extern int32_t film_line_pending; // a line waiting for the voice channel (0 none)
extern float film_line_clock;     // seconds since the current line began
extern float film_day_time;       // the fixed day phase the sky takes during the film
extern int32_t film_trigger;      // the story value that started the film, -1 none
extern int32_t film_last_story;   // the story value last acted on, -1 none (not saved)
extern Vec3 film_eye, film_target;
extern int32_t film_focus_cell_x, film_focus_cell_y;  // world cell the film camera looks at

// ---- the server's inputs (MSG_SERVER_FLAGS) ----
extern int32_t film_story_value;  // -1 until the server sends one
extern int32_t film_no_films;     // the server switched the films off

// ---- the film points: 0 the airship, 1..4 free cells near fixed offsets ----
struct FilmPoint {
  int32_t cell_x, cell_y;  // world cell
  float sx, sz;            // scene position, refreshed every frame
};
extern FilmPoint film_points[FILM_POINTS];

// ---- the player ----
// Every frame in WORLD while no film runs: starts a film when its conditions hold.
void film_check_trigger();
// No film playing and none seen yet, as at start-up (part of world_reset).
void film_reset();
// Starts film n (nothing for n > 6) for the story value trigger (-1 none).
void film_start(int32_t n, int32_t trigger);
void film_update(float dt);
// Ends the running film (the last shot ended, the player skipped, the game left WORLD).
void film_stop();
// The film camera of the current moment.
void film_camera(Vec3* eye, Vec3* target);
// 1.0 in the loud scene kinds (2, 3, 4, 7, 10, 12, 13, 15), else 0.25.
float film_music_intensity();
// 1 while a film runs and the world cell, or its scene point, is one the film keeps clear.
int32_t film_hides_cell(int32_t x, int32_t y, float sx, float sz);
// Places the four film points around the airship's cell.
void film_place_points();
// A cell a film point may take.
int32_t film_cell_free(int32_t x, int32_t y);
// The length of film n in seconds; the seconds the current line still has in this film.
float film_duration(int32_t n);
float film_line_time_left();
// The text of a film text entry (never null).
const char16_t* film_text(int32_t entry);
// Speaks a line's text from the film bank when a clip for it is there.
void film_play_line(const char16_t* text);
// Plays sound cue 1..8.
void film_sound_cue(int32_t cue);

// ---- the overlay ----
void film_draw_overlay();
void film_draw_subtitle(const char16_t* text, float alpha, float bar);
// How a subtitle is laid out at the screen's width w (pixels) and scale u: the split point
// (-1 one line) and the sizes of the two lines. Shared by the drawing and its tests.
struct FilmSubtitleLayout {
  int32_t split;   // index of the blank the text breaks at, -1 one line
  int32_t length;  // units of the whole text (at most 255)
  float size[2];   // text size of each line in layout units (times u for pixels)
};
void film_subtitle_layout(const char16_t* text, float w, float u, FilmSubtitleLayout* out);

// ---- the scenes ----
// The focus point of a scene kind at scene clock s, with its heading; 0 when the kind has none.
int32_t film_focus_point(int32_t kind, float s, Vec3* point, float* heading);
// The unit direction from film point i to the scene centre.
void film_point_dir(int32_t i, float* dx, float* dz);
// The own airship flying at the focus point, then the shot's staging.
void film_draw_scene();
// Smoke plumes, clouds and beacons drawn after the world scene's own content.
void film_scene_extras();
// The flash the blasts of a scene kind ask for at scene clock s (0 when none).
float film_scene_flash(int32_t kind, float s);

// ---- what the films take from the world scene when it is there ----
// The world scene's enemy site and building models; until the world scene sets them, the films
// stage their own simpler props on the film points.
extern void (*film_world_enemy_site)(float sx, float sz);
extern void (*film_world_building)(int32_t kind, float sx, float sz);

// The race mode: what the update step and the key routing use.
#pragma once
#include <cstdint>

#include "core/math.h"

extern int32_t race_active;
extern float race_time_scale;  // slow motion of the particles
extern int32_t race_music;     // the race's own music value
// The race as a FAC sub-mode: its leave routine (clears race_active and ends through
// fac_mode_end) and what the FAC entry points run for it: the frame, the scene, the head-up
// display and a key press.
void race_leave();
void race_update(float dt);
void race_scene_track();
void race_hud();
void race_on_key(int32_t vk);

// ---- what the camera reads of the race ----
struct CamRaceView;
// The player's racer and the race's camera values; 0 (nothing written) when no race runs.
int32_t race_camera_view(CamRaceView* out);
// 1 while the close (driver) camera is in use.
int32_t race_close_view();
// Track elevation at a distance along it (0 when no track is built).
float race_track_height(float distance);
// The point at a distance along the track with a lateral offset (heading may be null).
void race_track_point(float distance, float lateral, float* x, float* z, float* heading);

// ---- what the frame reads and calls of the race ----
extern float race_origin_x, race_origin_z;  // the render origin (the player sits near 60)
extern int32_t race_weather;                // 3: rain
extern Vec3 race_sun_dir;                   // toward the sun
extern float race_sun_colour[3], race_fog_colour[3], race_ambient_colour[3];
// Lifts the race's scene instances [first, first + count) onto the track surface.
void race_drape_instances(int32_t first, int32_t count);
// Draws the track and roadside meshes in the main pass, after the x-ray step.
void race_draw_track_mesh();

// ---- what the bug report describes of the race ----
extern int32_t race_live;                          // the race is a live server race
extern int32_t race_live_cell_x, race_live_cell_y;  // the live race's start cell

// ---- what the world scene draws of the race ----
// A race starts at this river cell; the start marker of that cell at scene (sx, sz).
bool race_is_start_cell(int32_t x, int32_t y);
// Appends the race label of a start cell at dst (its terminating zero; room for one catalogue
// text); returns the new end.
char16_t* race_cell_label(char16_t* dst, int32_t x, int32_t y);
void race_start_marker(int32_t x, int32_t y, float sx, float sz);

// ---- what the WORLD screen calls of the race ----
// The race's toolbar icon and its notice panel (non-zero when one used the frame), the race
// panel of dialog sub-state 12, and the opening of that panel at a start cell.
int32_t race_start_button(float scale, float W);
// The race icon column is shown (set by race_start_button while it draws its icon).
extern int32_t race_column_shown;
int32_t race_notice_panel(float scale, float W);
void race_panel(float scale, float W);
void race_open_panel_at(int32_t x, int32_t y);

// The camera of the frame and the view helpers around it: the orbit around a focus on the
// ground, the fixed hangar views, the landing intro, the crit film and the cameras of the FAC
// modes; the projection; projecting points to the screen, the mouse ray onto the battle
// ground, the focus and the landing craft's intro pose.
#pragma once
#include <cstdint>

#include "core/math.h"

// ---- outputs ----
extern Vec3 cam_eye;
extern Vec3 cam_forward;  // unit vector from the eye to the target
extern Vec3 cam_right;
extern Vec3 cam_up;
extern float cam_tan_y;  // tan of half the vertical field of view
extern float cam_tan_x;  // cam_tan_y x width / height
extern float cam_near;
extern float cam_far;
extern float cam_viewproj[16];        // column-major, jittered with temporal accumulation on
extern float cam_viewproj_plain[16];  // the same without the jitter

// ---- inputs kept here for the other Parts ----
// The point looked at (targets, in world units) and its eased copy, which the update step
// moves toward the targets.
extern float cam_focus_x;
extern float cam_focus_z;
extern float cam_focus_eased_x;
extern float cam_focus_eased_z;
extern float cam_yaw;  // initially 0.6
extern float cam_yaw_target;
extern float cam_dist;  // initially 15
extern float cam_dist_target;
extern float cam_shake;        // decays by 2.5 per second
extern float cam_world_pitch;  // the WORLD view's pitch, 0.9 at start
// The battle view's pitch (and the other orbit views' but the menu's and the base's).
constexpr float CAM_BATTLE_PITCH = 0.9f;
// The offline base's view of the hangar as the base opens it: the focus over the line-up's middle
// and the distance (the airship base of the world mode looks from its own).
constexpr float CAM_HANGAR_FOCUS_X = 11.1f, CAM_HANGAR_FOCUS_Z = 10.6f, CAM_HANGAR_DIST = 9.2f;
extern float fac_cam_zoom;     // the FAC field-of-view divisor, 1 normally
extern int32_t cam_jitter_index;  // the temporal frame counter

// The landing craft's pose during the battle intro: height, x, z, yaw, pitch, roll, engine.
extern float cam_craft_pose[7];

// The camera as the program starts: the orbit over the battle map's middle.
void cam_reset();

// ---- what the camera reads of the other modes ----

// The battle's critical-hit film while it plays.
struct CamCritFilm {
  Vec3 shooter;       // the recorded shooter point S
  Vec3 target;        // the recorded target point G
  float elapsed;      // seconds since the film started
  int32_t weapon;     // the shooter's weapon item (its class comes from the item table)
  int32_t shot_style; // the weapon's look code; 0 bobs the view while the shot runs
};

// The own ship of the air combat and its camera values.
struct CamAirView {
  Vec3 ship;        // position: x, altitude, z
  float vspeed;     // vertical speed
  float boost;      // boost ramp 0..1
  int32_t dying;    // the death timer runs
  float yaw;        // the air camera yaw
  float roll;       // the air camera roll
  float kick;       // the camera kick value
  int32_t caves;    // the arena has a ceiling
  float hit_flash;  // the own ship's hit flash 0..1
};

// The WORLD air encounter as far as the camera shakes with it.
struct CamAirEncounter {
  int32_t shows_fire;   // the encounter shows gunfire at all
  float volley_start;   // game time of the current volley
  int32_t own_guns;     // guns of the own side's volley
  int32_t ship_fires[2];  // the ship's guns fire and are not masked
  int32_t ship_guns[2];
  Vec3 ship_pos[2];
  int32_t hit_state;  // 1 or 2 while a hit shows
  float hit_time;
  int32_t hit_ship;   // 0 or 1
};

// The player's racer and the race's camera values.
struct CamRaceView {
  float x, z, heading, height;
  float progress;  // distance along the track
  float lateral;   // sideways position on the road
  float speed;
  float bob_phase;
  int32_t airborne;
  int32_t on_bonus;  // the racer's track point is flagged for the speed bonus
  float cam_heading;  // the race's eased camera heading
  float boost_kick;
  Vec3 impact;  // the camera impact offset
  float shake;
  float jump_timer;        // 0.95 down to 0 during the jump slow motion, else 0 or below
  float finish_timer;      // above 0 while the photo-finish slow motion runs
  float finish_lateral;    // the second racer it shows (the player's own lateral when none)
  float finish_distance;   // the finish along the track
  float finish_half_width; // the road half-width there
  float half_width;        // the road half-width at the racer
  float height_offset;     // added to the track elevation
  float origin_x, origin_z;  // the race render origin
  int32_t state;           // 0 countdown, 1 racing, 2 finished
  float timer;
  int32_t track_ready;
  float roll;
};

// ---- the camera ----
// Computes the camera of the frame (eye, basis, field of view, view-projection).
void cam_update();
// out = a x b, column-major 4 x 4 (out may not alias a or b).
void cam_mat4_mul(float* out, const float* a, const float* b);
// The sub-cameras: each rewrites the eye and the target it is given.
void cam_intro_film(Vec3* eye, Vec3* target);
void cam_film_shot(Vec3* eye, Vec3* target);
void cam_crit_film(Vec3* eye, Vec3* target);
void cam_mode_fac(Vec3* eye, Vec3* target);
void cam_crit_film_apply(const CamCritFilm* film, Vec3* eye, Vec3* target);
void cam_air(const CamAirView* view, Vec3* eye, Vec3* target);
void cam_crew(Vec3* eye, Vec3* target);
void cam_race(const CamRaceView* view, Vec3* eye, Vec3* target);
// The shake amplitude of a WORLD air encounter near the target.
float cam_air_enc_shake(Vec3 target);
float cam_air_enc_shake_of(const CamAirEncounter* enc, Vec3 target, float t);

// ---- view helpers ----
// The mouse ray onto the battle ground: 0 (nothing written) when the ray does not point down;
// else the hit point and its cell, and whether the cell lies on the 26 x 26 grid.
int32_t cam_mouse_ground_hit(int32_t* cx, int32_t* cy, float* x, float* z);
void cam_set_focus(float x, float z);
// Aims the battle camera at the middle of the points (world units) and sets its distance, from
// `nearest` up to `farthest`, so that from the yaw it turns to every point stands in the part of
// the screen that the battle's panels and action bar leave free, with its label under the band
// of the centre banner that names the battle's goal at its start.
void cam_frame_battle_points(const Vec3* points, int32_t n, float nearest, float farthest);
// The WORLD focus as a whole-cell offset from the airship (at 11): axis 0 x, 1 z.
int32_t cam_focus_cell(int32_t axis);
// The hangar view class of an airship-base tab (0 leaves the orbit camera).
int32_t cam_base_view(int32_t tab);
// Writes cam_craft_pose for intro time u (the drop-off landing when the battle lines up).
void cam_intro_pose(float u);
void cam_intro_pose_dropoff(float u);

// The race mode: the racer record, the race's state and its generators and parameters, what
// the FAC dispatch, the camera, the frame and the world call of it, and the routines the race's
// own pieces (flow, physics, drivers, hazards, effects) share.
#pragma once
#include <cstdint>

#include "core/math.h"

enum {
  RACE_SLOTS = 8,          // racer slots: 0 the player, 1..3 AI drivers, 4..7 live opponents
  RACE_LOCAL_SLOTS = 4,    // slots a local race can fill
  RACE_NAME_UNITS = 13,    // a racer's name: 12 characters and the terminating zero
  RACE_WAKE_POINTS = 40,   // wake points per racer
  RACE_SHOTS = 16,
  RACE_TRAPS = 8,          // one per racer slot
  RACE_PICKUPS = 16,
  RACE_FIREWORKS = 24,
  RACE_RINGS = 16,
  RACE_SHOCK_RINGS = 4,
  RACE_SCREEN_DROPS = 10,
  RACE_SPRAY_DROPS = 24,
  RACE_TRACE_SAMPLES = 2400,
  RACE_FLOATING_LOG_LIMIT = 258,  // floating logs are added while fewer objects exist
};

enum RaceState : int32_t { RACE_COUNTDOWN = 0, RACE_RUNNING = 1, RACE_FINISHED = 2 };
enum RaceItem : int32_t { RACE_ITEM_NONE = 0, RACE_ITEM_SHOT = 1, RACE_ITEM_TRAP = 2, RACE_ITEM_BOOST = 3 };

// One boat and its driver. Slot 0 is the player; every field is written by the race's pieces.
struct Racer {
  float x, z;            // position in world units
  float vx, vz;          // velocity, units per second
  float heading;         // yaw; forward is (sin heading, cos heading)
  float steer;           // steering eased toward the input (positive turns toward growing heading)
  float throttle;        // throttle eased toward the input, -1..1
  float height;          // hull above the water surface
  float climb;           // vertical speed while airborne
  float pitch;           // nose angle (negative raises the nose)
  float lean;            // body lean from drift and steering
  float progress;        // distance along the course from its first point
  float lateral;         // signed distance from the centre line
  float speed;           // length of the velocity after the last physics step
  float wake_phase;      // propeller and hull animation phase
  float boost_time;      // seconds of boost left
  float hit_wait;        // seconds before the racer can be hit again
  float yaw_rate;        // extra turning rate from hits, collisions and whirls
  float jolt_wait;       // seconds before the next wake or spray jolt
  float smoke_time;      // seconds of smoke after a hit
  float ai_side_time;    // driver: seconds left of shadowing the player's line
  float skill;           // driver: speed factor
  float ai_stall_time;   // driver: seconds spent below speed 1 while racing
  float ai_reverse_time; // driver: seconds left of backing out
  float engine_phase;    // engine pulse phase of the engine sound
  float odometer;        // distance travelled x 0.25 (tick sound)
  float finish_time;     // race clock at the line (0 before)
  float ai_item_time;    // driver: seconds the held pickup has been held
  float rumble_wait;     // seconds before the next rumble in shallows
  float stuck_time;      // seconds without progress beyond the stuck mark
  float stuck_mark;      // progress at the last stuck check
  float spring_a, spring_a_vel;  // body spring: pitch bob
  float spring_b, spring_b_vel;  // body spring: heave
  float spring_c, spring_c_vel;  // body spring: roll
  float foam_time;       // seconds to the next foam jolt
  float charge;          // boost charge 0..1
  float boost_power;     // percent of extra top speed of the running boost (0: the pickup's)
  float drift;           // sideways speed in the hull's frame
  int32_t point;         // nearest course point
  int32_t prev_point;    // nearest course point before this physics step
  int32_t item;          // held pickup, RaceItem
  int32_t airborne;      // 1 while in the air
  int32_t finished;      // 1 after crossing the line
  int32_t place;         // finishing place, 1 first
  int32_t colour;        // livery colour 0..3
  int32_t kind;          // vehicle kind 0..2
  int32_t driver;        // negative ~i: built-in driver i; else packed looks of a squad member
  char16_t name[RACE_NAME_UNITS];
};

// A point of a racer's wake (newest first).
struct WakePoint {
  float x, z;
  float vx, vz;    // drift: the current where it was laid
  float age;       // seconds since it was laid
  float speed;     // speed of the racer that laid it
  float strength;  // 0..about 2.2
};

struct RacePickup {
  float x, z;
  float phase;  // animation time
  int32_t active;
  int32_t point;
  float bob;    // bob on passing wakes
};

struct RaceShot {
  float x, y, z;
  float vx, vy, vz;
  float life;
  int32_t active;
  int32_t owner;        // racer slot, -1 for a sentry
  int32_t sentry_shot;  // 0 a racer's shot, 1 a sentry's
};

struct RaceTrap {
  float x, z;
  float time_left;
  int32_t active;
};

struct Firework {
  float fuse;
  float x, burst_height, z;
  int32_t colour;    // 0..4
  int32_t launched;
};

struct RaceRing {
  float x, z, age;
  float strength;  // 0: free
};

struct RaceShockRing {
  float x, z;
  float age;  // 0: free
};

struct RaceScreenDrop {
  float x, y, start_y, size, fall, life;  // screen pixels
};

struct RaceSprayDrop {
  float x, height, z;
  float vx, vy, vz;
  float life;
};

// ---- the race ----
extern Racer race_racers[RACE_SLOTS];
extern int32_t race_racer_count;  // local racers 1..4
extern int32_t race_active;
extern int32_t race_state;        // RaceState
extern float race_timer;          // the countdown; after the finish the seconds since
extern float race_clock;          // race time from the countdown's start
extern int32_t race_start_cell_x, race_start_cell_y;
extern uint32_t race_seed;        // drawn at each start; seeds the play and track generators
extern float race_best_time, race_best_at_start, race_best_pace;
extern float race_throttle_in[RACE_LOCAL_SLOTS], race_steer_in[RACE_LOCAL_SLOTS];
extern float race_mouse_steer;
extern int32_t race_fire_request, race_boost_request;
extern int32_t race_raw_ok, race_lbutton_prev;
extern int32_t race_finish_count, race_player_place;
extern float race_overtake_gap[RACE_LOCAL_SLOTS][RACE_SLOTS];
extern uint16_t race_trace_progress[RACE_TRACE_SAMPLES];
extern int8_t race_trace_lateral[RACE_TRACE_SAMPLES];
extern int32_t race_trace_count, race_trace_ok;
extern float race_trace_timer;
extern int32_t race_result_sent, race_hits_scored;
extern int32_t race_result_state, race_result_number, race_result_reward;
extern float race_time_scale;        // slow motion of the simulation
extern float race_jump_slowmo, race_jump_slowmo_wait;
extern float race_photo_timer, race_photo_gap;
extern int32_t race_photo_rival;
extern Firework race_fireworks[RACE_FIREWORKS];
extern int32_t race_firework_count;
extern float race_win_show, race_rival_show;
extern int32_t race_rival_slot;
extern int32_t race_view_option;     // 0 the close camera, 1 the chase camera
extern int32_t race_look_choice;     // boat look chosen on the race panel, 0 none
extern int32_t race_music;           // the music mode while the race runs: -1 silent, 5 racing
// Test seam: the player's boat is driven by the AI driver code (headless races).
extern int32_t race_player_autopilot;
// Test seam: DV_TEST_RACE_STEER=1 keeps the player's boat on the driver's line while the
// forward key is held; the keys alone still decide whether it moves. Read at start-up.
extern int32_t race_test_steer;
void race_test_steer_from_env();

// ---- the course's moving parts ----
extern WakePoint race_wakes[RACE_SLOTS][RACE_WAKE_POINTS];
extern int32_t race_wake_count[RACE_SLOTS];
extern RacePickup race_pickups[RACE_PICKUPS];
extern int32_t race_pickup_count;
extern RaceShot race_shots[RACE_SHOTS];
extern RaceTrap race_traps[RACE_TRAPS];
extern RaceShockRing race_shock_rings[RACE_SHOCK_RINGS];
extern uint32_t race_sentry_mask;  // sentries the player's shots and traps destroyed
extern float race_shot_warning;    // 0..1: how close an incoming shot is

// ---- camera feel and screen effects ----
extern float race_origin_x, race_origin_z;  // the render origin (the player sits near 60)
extern float race_height_base;              // height origin
extern float race_cam_yaw, race_cam_roll, race_roll_smooth, race_accel_smooth;
extern float race_shake;   // 0..1.2
extern float race_flash, race_vignette;
extern float race_cam_kick_x, race_cam_kick_z, race_cam_kick_up;
extern float race_boost_kick, race_overtake_flash, race_charge_flash;
extern float race_contact_wait;
extern int32_t race_bumps;
extern char16_t race_announce_text[32];
extern float race_announce_time;
extern RaceRing race_rings[RACE_RINGS];
extern RaceScreenDrop race_screen_drop_pool[RACE_SCREEN_DROPS];
extern RaceSprayDrop race_spray_drops[RACE_SPRAY_DROPS];
// Per racer: the left and right spray levels the hull drawing reads.
extern float race_spray_level[RACE_SLOTS][2];
extern uint8_t race_side_order[RACE_SLOTS];

// ---- parameters and generators ----
int32_t race_racer_param(int32_t i);  // rules 1459 + i when not 0, else the built-in value
int32_t race_lobby_param(int32_t i);  // rules 1471 + i when not 0, else the built-in value
float race_rng_play();   // drivers, spins of hits, wake jolts
float race_rng_track();  // names, skills, pickups, placement
float race_rng_fx();     // effects, sounds and cosmetic jolts only
extern uint32_t race_rng_play_state, race_rng_track_state, race_rng_fx_state;
bool race_racer_exists(int32_t i);

// ---- flow ----
void race_start(int32_t cell_x, int32_t cell_y);
void race_update(float dt);
// Physics sub-steps of a frame's simulation step h: about 120 a second of simulated time.
int32_t race_substep_count(float h);
void race_on_key(int32_t vk);
// Back to WORLD (Esc, and the close-down path).
void race_leave();
// The race as before the first one: a race under way left, its course cleared, and its field,
// clocks, results, controls, hazards, effects and random streams put back; the view option file
// is read again at the next start.
void race_reset();
void race_finish();
// Reads (write 0) or writes (write 1) the view option file.
void race_view_file(int32_t write);
// The player's throttle and steer of this frame from the keys and the mouse.
void race_player_input(float* throttle, float* steer);

// ---- physics ----
void race_physics_step(Racer* r, float h, float throttle_in, float steer_in);
void race_body_springs(Racer* r, float dt);
// The nose eases toward the planing angle of forward speed f over the step h (it rises with speed).
void race_ease_pitch(Racer* r, float f, float h);
void race_body_kick(Racer* r, float a, float b, float c);
void race_yaw_kick(Racer* r, float px, float pz, float dvx, float dvz, float k);
// Impulse against a wall of inward normal (nx, nz) at (px, pz); the impact speed, 0 moving away.
float race_bank_bounce(Racer* r, float px, float pz, float nx, float nz, float restitution, float friction);
void race_add_charge(Racer* r, float amount);
void race_boost(Racer* r);
void race_wake_emit(int32_t slot, float x, float z, float speed, float strength, int32_t point);
void race_wake_update(float dt);
void race_wake_hits(float dt);
void race_spray_hit();
float race_wake_life(const WakePoint* w);
// The current of the course at a point, units per second.
void race_current_at(int32_t point, float* cx, float* cz);

// ---- drivers ----
void race_ai_drive(Racer* r, float* throttle, float* steer);

// ---- collisions, pickups, shots, traps and sentries ----
void race_collide_racers();
void race_collide_objects(Racer* r, float px, float pz, float radius);
void race_update_objects(float h);
void race_place_pickups();
void race_use_pickup(Racer* r);
// Uses an item without taking it from the hand: charge 1 makes a boost the charge boost.
void race_use_item(Racer* r, int32_t item, int32_t charge);
void race_fire_shot(Racer* r, int32_t slot);
void race_explosion(float x, float z, int32_t owner);
void race_hit(Racer* r, float x, float z, float c, int32_t owner);
bool race_in_island(float x, float z, float radius);
void race_hazards_reset();

// ---- effects, sounds and camera feel ----
void race_effects_reset();
void race_update_origin();
void race_camera_values(float h, float dt);
void race_effects_frame(float h, float dt);
void race_celebration(float h);
void race_splash(Racer* r, float strength, int32_t sides);
void race_landing_splash(Racer* r, float strength);
void race_impact(Racer* r, float x, float z, float strength, int32_t kind);
// The sound and debris of an impact that touches no boat (a log blown away), at height y.
void race_impact_at(float x, float z, float y, float strength, int32_t kind);
void race_scrape(Racer* r, float px, float pz, float nx, float nz, float strength);
void race_ring_add(float x, float z, float strength);
void race_screen_drops(int32_t n);
void race_particle_room(int32_t n);
float race_sound_falloff(float x, float z);
void race_splash_sound(float x, float z, float strength);
void race_announce(const char16_t* text, int32_t number);
void race_engine_sound(float h);
float race_hull_length(int32_t kind);

// ---- what the network of a live race gives and takes ----
extern int32_t race_live;                          // the race is a live server race
extern int32_t race_live_cell_x, race_live_cell_y;  // the live race's start cell
int32_t race_remote_active(int32_t k);  // remote state k (slot 4 + k) is active
void race_remotes_reset();
void race_remote_advance(float h);
// Moves remote racer slot's drawing by (progress, lateral) and its yaw, within its limits.
void race_remote_nudge(int32_t slot, float d_progress, float d_lateral, float d_yaw);
// The state message tick of an online race; h is the simulation step, so under slow motion the
// states go out at the race's pace.
void race_net_tick(float h);
// A new race sends its first state at once and reports no shot or trap of the race before.
void race_net_reset();
void race_send_result();
void race_send_restart(int32_t cell_x, int32_t cell_y);  // 176 subs 1 and 7
void race_note_item_use(int32_t item);  // the state message records a shot or trap of the player
int32_t race_start_cell_hard();       // the server marked this start cell as hard
void race_set_weather(int32_t preset);

// ---- what the FAC entry points run besides the frame and the keys ----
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
extern int32_t race_weather;                // 3: rain
extern Vec3 race_sun_dir;                   // toward the sun
extern float race_sun_colour[3], race_fog_colour[3], race_ambient_colour[3];
// Lifts the race's scene instances [first, first + count) onto the track surface.
void race_drape_instances(int32_t first, int32_t count);
// The race's moving water effects, built in the scene's blended effects range.
void race_scene_dynamic();
// Draws the track and roadside meshes in the main pass, after the x-ray step.
void race_draw_track_mesh();

// ---- what the world scene draws of the race ----
// A race starts at this river cell; the start marker of that cell at scene (sx, sz).
bool race_is_start_cell(int32_t x, int32_t y);
// Appends the race label of a start cell at dst (its terminating zero; room for one catalogue
// text); returns the new end.
char16_t* race_cell_label(char16_t* dst, int32_t x, int32_t y);
void race_start_marker(int32_t x, int32_t y, float sx, float sz);

// ---- what the WORLD screen calls of the race ----
// The race's toolbar icon and its notice panel (non-zero when one took the frame's click; the
// panel the icon's trip opens on arrival takes none), the race panel of dialog sub-state 12, and
// the opening of that panel at a start cell.
int32_t race_start_button(float scale, float W);
// The race icon's trip at the frame's start: reached, it opens the start's panel before the panels
// under the toolbar are drawn (the panel opened last closes those it meets); called off when the
// airship was sent elsewhere or stopped short.
void race_trip_arrival();
// The trip the race icon began has reached its start, whose panel the icon opens as it is next
// drawn (a view that holds the WORLD screen, due before it is drawn).
bool race_trip_panel_due();
// The race icon column is shown (set by race_start_button while it draws its icon, and by the
// WORLD screen at the start of its toolbar, for the panels laid out before the icon).
extern int32_t race_column_shown;
int32_t race_notice_panel(float scale, float W);
void race_panel(float scale, float W);
// The race panel's rectangle in units (left, top, right, bottom) while it is open (dialog
// sub-state 12); false when it is not.
bool race_panel_box(float W, float box[4]);
void race_open_panel_at(int32_t x, int32_t y);

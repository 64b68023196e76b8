// The factory mode, the first-person wave shooter FAC runs when no other sub-mode flag is set:
// the site it was entered at, the player and the weapons the key handler changes, the camera and
// the lights the renderer reads, and what the bug report describes.
#pragma once
#include <cstdint>

#include "core/math.h"

enum { FAC_PICKUPS_MAX = 128, FAC_ITEMS = 54, FAC_CARRIED_MAX = 10 };

// Something lying in the maze to be picked up: 12 bytes.
struct FacPickup {
  float x, z;
  uint8_t kind;   // 0 a weapon, 1 and 2 supplies, 3 a key
  uint8_t value;  // the weapon's item id, or the key's number
  uint8_t taken;  // 0 until picked up
  uint8_t spare;
};
static_assert(sizeof(FacPickup) == 12, "a pickup record is 12 bytes");

// The site a factory run was entered at, as the world fills it in: its world cell, whether it
// was entered online, its difficulty bits, the level seed and the kind (1 online site or
// co-operative event, 2 survival).
struct SiteSession {
  int32_t x, y;
  uint8_t online;
  uint8_t bits;
  uint32_t seed;
  int32_t kind;
};
extern SiteSession fac_site_session;
// 2 offline, 1 an online site or survival, 0 a co-operative event.
extern int32_t fac_variant;
// The roster index of the soldier sent into the site, -1 none.
extern int32_t world_site_member;

// The FAC state's entry points and the bookkeeping its sub-modes share.
#include "factory/modes.h"

// ---- the factory level, the sub-mode FAC runs when no flag is set ----
// The factory's own frame, scene and head-up display, run by fac_update, fac_draw_scene and
// fac_draw_hud.
void fac_level_update(float dt);
void fac_level_draw_scene();
void fac_level_draw_hud();
// The game_time of the radar's last beep (the nearer the nearest moving machine, the faster).
extern float fac_radar_beep_time;
// 1 when a circle of radius r at the maze point (x, z), its bottom h above the floor, is clear
// of the walls and of the boxes (factory/level.h).
int32_t fac_is_free(float x, float z, float h, float r);
// Ends the run: reports the result and composes its notice (fac_leave_level returns to the
// previous state afterwards).
void fac_leave();
// Starts a factory level from the lobby of the point of interest the server let the player into
// (the battle start of kind 14 hands over to it).
void fac_start_from_lobby();
extern float fac_end_time;  // seconds since the level ended (fac_state not 0)
extern int32_t fac_map;     // the map view 0..2
// The mouse buttons held in the factory: the right raises the weapon to the eye, the left fires.
extern int32_t fac_aim_held, fac_fire_held;

// The weapon in hand (its item id), the carried weapons (1 or 2 in practice) and the rounds per
// item id; melee weapons use none.
extern int32_t fac_weapon_slot;
extern int32_t fac_carried[FAC_CARRIED_MAX];
extern int32_t fac_carried_count;
extern int32_t fac_ammo[FAC_ITEMS];
// Seconds until the next shot, and the kick of the weapon model (1 at a shot, falling).
extern float fac_fire_delay;
extern float fac_weapon_kick;
extern float fac_weapon_ready;  // 0..1, the weapon brought up
// The pickups of the level.
extern FacPickup fac_pickups[FAC_PICKUPS_MAX];
extern int32_t fac_pickup_count;
// The weapon pickup the player stands on while carrying two others (-1 none): E swaps with it.
extern int32_t fac_focus_pickup;
// The player: position on the floor, view yaw, the feet's height above the floor (0 standing)
// and the vertical speed.
extern float fac_player_x, fac_player_z, fac_player_yaw;
extern float fac_player_h, fac_player_vy;
// The notice line of the factory and its time left.
enum { FAC_NOTICE_UNITS = 64 };
extern char16_t fac_notice_text[FAC_NOTICE_UNITS];
extern float fac_notice_time;
// How far the weapon is raised to the eye (0 at the hip, 1 aimed).
extern float fac_aim;
// Puts the factory's view values back to their rest: the aim lowered, fac_cam_zoom 1.
void fac_view_reset();
// The factory camera: the eye and the view direction of the player.
Vec3 fac_eye_pos();
Vec3 fac_view_dir();

// ---- what the frame reads of the factory level ----
// A light of the factory level: 32 bytes.
struct FacLight {
  float x, y, z, radius;
  float r, g, b, intensity;
};
static_assert(sizeof(FacLight) == 32, "a factory light record is 32 bytes");
extern const FacLight* fac_lights;  // fac_light_count records
extern int32_t fac_light_count;
// The wall texture of the level (a GL texture name), bound where the battle has its cell map.
extern uint32_t fac_wall_texture;

// ---- what the bug report describes of the factory level ----
extern uint32_t fac_seed;    // the seed of the current level
extern int32_t fac_wave;     // the wave the level has reached
extern int32_t fac_surv;     // 1 in the survival kind of level
extern int32_t fac_coop_on;  // the level is played together online

// ---- what the factory frame calls of the weapons, the machines, co-operation and the rivals ----
struct Unit;
int32_t fac_is_host();              // this client runs the machines (always when alone)
void fac_coop_sync(float dt);       // exchanges the co-operative run's states
void fac_coop_leave();              // tells the server this player leaves the co-operative run
void fac_rival_reset();             // the rival squad reset and its activation decided
int32_t fac_rival_close();          // the rival result bits of the report; clears the rival counts
void fac_update_rivals(float dt);
void fac_gather_targets();          // the positions the machines chase
void fac_wake_dormant();            // wakes the sleeping machines the player comes near
void fac_update_enemies(float dt);
void fac_update_waves(float dt);
void fac_update_survival_waves(float dt);
void fac_unstick_unit(Unit* unit);  // frees a machine pushed into a wall
void fac_kill_enemy(int32_t slot);
float fac_weapon_zoom(int32_t item);  // the field-of-view divisor of the weapon aimed
void fac_raise_weapon(float dt);      // brings the weapon up (fac_weapon_ready toward 1)
void fac_fire_weapon(float dt);       // auto-aim and the shots while the left button is held
void fac_update_pickups();
void fac_particle_burst(int32_t preset, float x, float y, float z);
float fac_sound_falloff(float x, float z);  // the distance gain of a sound at (x, z)
// The server's survival start wave (set by the online client with the site record).
extern int32_t fac_surv_start_wave;
extern int32_t fac_difficulty;

// The rules value that scales the soldiers' online damage bonus per level of base building 11
// (the battle's online bonus; the factory's weapons read the same value).
int32_t fac_bonus_level();

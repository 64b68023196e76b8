// The factory mode (and the FAC dispatch to the race and the airship combat modes): what the
// update step and the window procedure use.
#pragma once
#include <cstdint>

#include "core/math.h"

enum { FAC_GROUND_WEAPONS = 16, FAC_ITEMS = 54 };

// A weapon lying in the maze: 12 bytes, the item id at byte 9.
struct FacGroundWeapon {
  float x, z;
  uint8_t live;
  uint8_t item;
  uint8_t spare[2];
};
static_assert(sizeof(FacGroundWeapon) == 12, "a ground weapon record is 12 bytes");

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

void fac_update(float dt);
// 1 when a body of the radius fits at the maze point (x, z).
int32_t fac_is_free(float x, float z, float radius);
void fac_leave();
// Starts a factory level from the lobby of the point of interest the server let the player into
// (the battle start of kind 14 hands over to it).
void fac_start_from_lobby();
extern uint32_t fac_return_state;     // the state to go back to when the factory ends
extern int32_t fac_saved_unit_count;  // the battle unit count kept while the factory runs
extern int32_t fac_state;             // the player's state: 0 playing, else the level is over
extern float fac_over_time;           // seconds since the level ended
extern int32_t fac_map;               // the map view 0..2
extern int32_t fac_aim_held, fac_fire_held;
// The raw mouse motion of the first-person modes, summed until the mode takes it.
extern int32_t fac_raw_dx, fac_raw_dy, fac_raw_new;

// The carried weapons (item ids), how many, and which is in the hand (0 or 1).
extern int32_t fac_weapons[2];
extern int32_t fac_weapon_count;
extern int32_t fac_weapon_slot;
extern float fac_weapon_raise[2];  // the raise animation of each carried weapon
extern int32_t fac_ammo[FAC_ITEMS];  // rounds per item id
extern FacGroundWeapon fac_ground[FAC_GROUND_WEAPONS];
// The ground weapon within the player's reach, -1 none.
int32_t fac_ground_weapon_near();
// The player: position, view yaw, vertical speed and whether it stands on the ground.
extern float fac_player_x, fac_player_z, fac_player_yaw;
extern float fac_vspeed;
extern int32_t fac_on_ground;
// The notice line of the factory and its time left.
extern char16_t fac_notice[64];
extern float fac_notice_time;
// Puts the factory's view values back to their rest.
void fac_view_reset();
// The factory camera: the eye and the view direction of the player, and the recoil's kick
// of the field of view.
Vec3 fac_eye_pos();
Vec3 fac_view_dir();
extern float fac_recoil_kick;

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

// The factory mode's heads-up display (FAC).
void fac_draw_hud();

// ---- what the bug report describes of the factory level ----
extern uint32_t fac_seed;    // the seed of the current level
extern int32_t fac_wave;     // the wave the level has reached
extern int32_t fac_surv;     // 1 in the survival kind of level
extern int32_t fac_coop_on;  // the level is played together online

// The factory bonus level of the player (enters the online damage bonus of the battle).
int32_t factory_bonus_level();

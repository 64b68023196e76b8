// The airship model: one airship of the seven types built from model-kit instances at every
// call, with no stored mesh. Callers describe the ship by the pose and the draw inputs below,
// call ship_draw_model, and put back what they changed; the one-shot inputs are consumed by
// every draw. The model also records where the hull art (name plates, emblems) goes.
#pragma once
#include <cstdint>

#include "core/math.h"

// The pose of the next airship is the craft pose record cam_craft_pose (render/camera.h), seven
// floats in this order; the battle intro's camera script drives the same record.
enum {
  SHIP_POSE_Y = 0,  // height of the model origin above the ground
  SHIP_POSE_X = 1,
  SHIP_POSE_Z = 2,
  SHIP_POSE_YAW = 3,
  SHIP_POSE_PITCH = 4,
  SHIP_POSE_ROLL = 5,
  SHIP_POSE_RAMP = 6,  // 0 the stern ramp raised and closed, 1 lowered and open
  SHIP_TYPES = 7,
  SHIP_RECORDS_MAX = 24,
  SHIP_NICK_UNITS = 12,
  SHIP_EMBLEM_CODES = 6,
};

// ---- draw inputs ----
extern float ship_draw_scale;        // uniform scale of the whole model, 1
extern int32_t ship_draw_type;       // -1 the player's own type and livery, else the type mod 7
extern float ship_prop_clock;        // >= 0: drives the propellers instead of the game time
extern int32_t ship_gear_override[3];  // cannon tiers T0, T1, T2 of the next draw when [0] >= 0
extern int32_t ship_gear_side_off;   // 1 or -1: the next draw leaves out the cannon on that side (x > 0 or x < 0), 0 none
extern int32_t ship_enc_slot;        // encounter slot 0/1 of the next draw, -1 none
extern int32_t ship_livery;          // the next other ship's rank byte (0 the type's colours)
extern int32_t ship_own_livery;      // the player's own rank byte as the server reports it
extern int32_t ship_preview_livery;  // the previews' livery in BASE, -1 none
extern int32_t ship_draw_bare;       // the wreck: envelope collapsed, no fittings
extern float ship_draw_pulse;        // hit pulse of the next draw
extern uint16_t ship_label_nick[SHIP_NICK_UNITS];  // name plate of the next draw, 0-terminated
extern float ship_label_colour[3];
extern int32_t ship_label_id;        // the labelled ship's index, -1 own
extern int32_t ship_lanterns;        // lantern value of the next other ship
extern int32_t ship_draw_near;       // out: the camera eye is within 32 x scale of the pose point
extern float ship_gun_recoil;        // shortens the barrels of the next draw by half its value
extern float ship_boost_glow;        // 0..1: brightens the engine glow of the next draw (a boosting ship)
extern int32_t ship_emblem_for_own;  // the next draw takes the own card emblem even with a type set

// ---- what the hull-art pass reads (emptied by that pass each frame) ----
struct ShipNamePlate {
  Mat34 matrix;
  float colour[3];
  int32_t type;
  int32_t index;  // -1 own
  uint16_t nick[SHIP_NICK_UNITS];
};
struct ShipEmblem {
  Mat34 matrix;
  int32_t type;
  uint8_t codes[SHIP_EMBLEM_CODES];
};
extern ShipNamePlate ship_name_plates[SHIP_RECORDS_MAX];
extern int32_t ship_name_plate_count;
extern ShipEmblem ship_emblems[SHIP_RECORDS_MAX];
extern int32_t ship_emblem_count;

// ---- the two ships of the world air encounter ----
struct ShipEncSlot {
  float damage;   // 0..1, darkens the hull with patches
  float recoil;   // moves the side cannon back along its axis
  int32_t type;   // the type drawn
  int32_t drawn;  // drawn this frame
  Mat34 mount;    // the gun mount, where the encounter's shots start
  Mat34 muzzle;
};
extern ShipEncSlot ship_enc_slots[2];

// ---- drawing ----
void ship_draw_model();
// The name plate and lanterns of the next draw (index -1 the own ship).
void ship_set_label(int32_t index, const uint16_t* nick, uint32_t player_id, int32_t alt);
float ship_prop_angle(float phase, float speed);
void ship_draw_propeller(float x, float y, float z, float r, float speed);
void ship_draw_porthole(float side, float x, float y, float z, float r, float glow);
void ship_draw_engine_pod(float x, float y, float r, float z_front, float z_rear, const float colour[3], float side,
                          int32_t near);
// fins: 0 none, 1 cross, 2 diagonal.
void ship_draw_envelope(float R, float L, const float a[3], const float b[3], int32_t fins, int32_t braced);
void ship_draw_envelope_rig(float x, float y, float R, float L, const float a[3], const float b[3], int32_t fins,
                            int32_t bare);
void ship_pulse_deform(int32_t first_instance, const Mat34* base, float pivot_y, float pulse);
void ship_record_nameplate(int32_t type);
void ship_record_emblem(int32_t type, int32_t bare);
// The envelope's radius at z along its length (front curve for z > 0).
float ship_envelope_radius(float R, float L, float z);
// The livery colours A, B, C of a rank byte 1..56.
void ship_livery_colours(int32_t livery, float a[3], float b[3], float c[3]);

// ---- type parts ----
void ship_draw_gear(int32_t type, int32_t own, int32_t near);
void ship_draw_enc_cannon(int32_t type);
void ship_draw_superstructure(int32_t type, float R, float L, float y_e, const float a[3], const float b[3],
                              int32_t near, int32_t engines_on);
void ship_draw_mooring(int32_t type, float L, float y_e);
void ship_draw_rigid_hull(float y, float prop_speed, int32_t livery, const float a[3], const float b[3]);
void ship_draw_rigid_envelope(float y, const float colour[3], const float trim[3], int32_t material);
void ship_draw_rigid_bow();
float ship_rigid_profile(float t, int32_t row);

// The machines: the dispatcher that picks a machine's model by kind and variant, the full battle
// models and their simple twins, the shared legs, tilt, tracks and vent, the drawing state the
// unit drawer hands to the models (collapse, foot point, body anchor, track travel), the fixed
// machine colours, and the two attachments of humanoid machines (riot shield, shoulder cannons).
// Every model draws in the unit's model space (origin on the ground, +Y up, +Z its facing) and
// leaves the kit's matrix as it found it, except draw_machine_legs and draw_machine_tilt, which
// leave it on the tilted body frame.
#pragma once
#include <cstdint>

#include "core/math.h"
#include "scene/figure.h"

struct Unit;

// ---- fixed colours beside each kind's colour row ----
extern const float draw_joint_grey[3];     // joint axles, rings, rivets, antennas
extern const float draw_machine_black[3];  // shins, axles, cables, barrel cores
extern const float draw_machine_rust[3];   // exhaust pipes, coil rings, cables
extern const float draw_vent_black[3];     // vent panels, bores
extern const float draw_track_black[3];    // track bodies

// ---- per-unit drawing state (draw_machine_collapse is declared in scene/anim.h) ----
extern Vec3 draw_unit_base;              // world foot point of the unit being drawn
extern Mat34 draw_machine_anchor;        // the body frame after the tilt
extern int32_t draw_machine_anchor_valid;  // 1 once the anchor is stored for this unit
extern float draw_track_travel[2];       // left and right track travel of the unit being drawn

// 0 for the kinds drawn by machine models without a jointed figure, 1 otherwise.
int32_t anim_type_has_pose(int32_t kind);
// The drop-in and collapse easing: x = t / d; x^2 below 1, a settle dip to 0.93 at 1.25, 1
// from 1.5 on.
float anim_ease_drop(float t, float d);
// How far a turret head scans: the pose's idle weight, else 1 for a living unit not aiming.
float anim_idle_sweep(const Unit* unit);
// The held weapon falling out of the hand of a falling figure.
void anim_weapon_drop(const Unit* unit);

// ---- the dispatcher ----
// Draws the unit's full machine model and returns 1, or returns 0 for a kind without one.
int32_t draw_machine(const Unit* unit, int32_t variant);
// The leg-count or tracked chassis under a turret head, full and simple.
void draw_machine_variant_full(const Unit* unit, int32_t variant);
void draw_machine_variant(const Unit* unit, int32_t variant);

// ---- shared parts ----
// All legs of a full model; leaves the matrix on the tilted body frame and stores the anchor.
void draw_machine_legs(int32_t legs, float hip_height, float hip_radius, float foot_radius, float thickness,
                       const Unit* unit, const SoldierColours* colours);
void draw_machine_leg(Vec3 hip, Vec3 knee, Vec3 foot, float thickness, const SoldierColours* colours,
                      int32_t piston);
// While a machine collapses: the point raised to at least minimum above the ground under it.
Vec3 draw_keep_above_ground(Vec3 p, float minimum);
// Tilts the matrix to the ground under the pose's feet and its body springs, about a point pivot
// above the ground; nothing without a pose that has stepped.
void draw_machine_tilt(float pivot, float scale);
void draw_machine_anchor_set();
void draw_machine_legs_simple(int32_t legs, float hip_height, float hip_radius, float foot_radius, float thickness,
                              const Unit* unit, const SoldierColours* colours);
void draw_machine_vent(float w, float h, float d, int32_t rods);
// One track centred at the origin; side -1 left, +1 right.
void draw_machine_track(float side, float half_width, float radius, float half_length, int32_t wheels,
                        const SoldierColours* colours);
// Details of a box body of half extents (w, h, d); flag bit 0 adds pads, side plates, antennas
// and marks.
void draw_machine_panels(float w, float h, float d, const SoldierColours* colours, int32_t flags);

// ---- full models ----
void draw_machine_4_full(const Unit* unit);
void draw_machine_6_full(const Unit* unit);  // also kind 21
void draw_machine_12_full(const Unit* unit);
void draw_machine_14_full(const Unit* unit);
void draw_machine_22_full(const Unit* unit);  // without the tripod for a variant (the chassis' head)
void draw_machine_26_full(const Unit* unit);
void draw_machine_27_full(const Unit* unit);
void draw_machine_28_full(const Unit* unit);
void draw_machine_29_full(const Unit* unit);
void draw_machine_9_full(const Unit* unit);
void draw_machine_13_full(const Unit* unit);
void draw_machine_15_full(const Unit* unit);
// The walker that carries riders; its own palette.
void draw_machine_30(const Unit* unit);

// ---- simple models ----
void draw_machine_4(const Unit* unit);
void draw_machine_6(const Unit* unit);
void draw_machine_12(const Unit* unit);
void draw_machine_14(const Unit* unit);
void draw_machine_15(const Unit* unit);
void draw_machine_22(const Unit* unit);
void draw_machine_26(const Unit* unit);
void draw_machine_27(const Unit* unit);
void draw_machine_28(const Unit* unit);
void draw_machine_29(const Unit* unit);

// ---- attachments of humanoid machines, in the frame the unit drawer derives from the chest ----
void draw_riot_shield(const SoldierColours* colours);
void draw_shoulder_cannons(const SoldierColours* colours);

// ---- the stand-alone preview unit (world cells, race crowd, story films) ----
extern float scene_preview_seed;    // -1 unset
extern int32_t scene_preview_side;  // 1 by default
extern float scene_preview_walk;    // -1 unset
extern float scene_preview_ground_y;
extern int32_t scene_preview_aim;
extern Unit scene_preview_record;
void scene_preview_unit(int32_t kind, float x, float z, float scale, float heading);

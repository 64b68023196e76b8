// The humanoid figure's shared records: the joint frame a skeleton fills and a model draws
// from, the four-colour sets with the per-kind colour table that figures and machines read, the
// squad tints, the chest attachment globals, the battle-slot accessors and the look variant.
#pragma once
#include <cstdint>

#include "core/math.h"

struct Unit;
struct UnitPose;

// The joints of one humanoid drawing, in the figure's model space (after its turn and scale).
// Index 0 of each pair is the left side (side value -1), index 1 the right (+1).
struct SoldierFrame {
  Mat34 pelvis;   // frame of the hips; its Y axis points up the body
  Mat34 chest;    // frame of the upper body, at neck_point
  Mat34 head;     // frame of the head, at head_point
  Mat34 grip;     // frame in which the held item is drawn
  Mat34 foot[2];  // frame of each boot
  Mat34 hand[2];  // frame of each hand (the grip's rotation at the hand point)
  Vec3 pelvis_point;  // lower end of the spine
  Vec3 neck_point;    // upper end of the spine
  Vec3 head_point;    // centre of the head (the humanoid machines' neck ends there)
  Vec3 hip[2], knee[2], ankle[2];
  Vec3 foot_dir[2];   // unit direction in which each knee bends (toward the front of the foot)
  Vec3 shoulder[2], elbow[2], hand_point[2];
};

// Colour roles of a figure.
enum { COLOUR_PRIMARY = 0, COLOUR_SECONDARY = 1, COLOUR_BASE = 2, COLOUR_ACCENT = 3 };

// Four rgb colours by role: primary (jacket, pads), secondary (boots, pouches, straps, hands),
// base (limbs, spine, under-suit), accent (small lit details).
struct SoldierColours {
  float rgb[4][3];
};

enum { UNIT_KIND_COLOUR_ROWS = 33, DRAW_TEAM_TINTS = 10 };

// The colour set of each unit kind 0..32 (kinds 30..32 share one row).
extern const SoldierColours unit_kind_colours[UNIT_KIND_COLOUR_ROWS];
// The squad tints 1..9 that replace the primary colour of the player's own persons; row 0 is
// not a tint (tint 0 keeps the kind's own colour).
extern const float draw_team_tints[DRAW_TEAM_TINTS][3];
extern const float draw_sole_colour[3];   // soles, belt and vents
extern const float draw_brass_colour[3];  // buckles and rank chevrons

// The chest frame in world terms, stored when the figure enters its chest frame, and 1 once
// stored (the unit drawer clears it before each unit and attaches its extras there).
extern Mat34 draw_chest_matrix;
extern int32_t draw_chest_valid;
// The head pitch offset the unit drawer sets for the unit being drawn (0 when none).
extern float draw_head_nod;

// ---- battle-slot accessors ----
// Module byte k (0 or 1) and the perk byte of a squad soldier's battle slot; 0 unless the unit
// is a person of side 0 in a battle unit slot, no duel or special battle runs and the plain-stats
// switch is clear (the perk also needs perks switched on).
int32_t draw_slot_module(const Unit* unit, int32_t k);
int32_t draw_slot_perk(const Unit* unit);
// The battle slot of a record in PLAY, -1 outside PLAY or for a record outside the array.
int32_t draw_slot_index(const Unit* unit);
// 1 for name slots whose low four bits are 0, 4, 7, 9 or 11.
int32_t draw_look_variant(const Unit* unit);

// ---- frames ----
// mdl_matrix = mdl_matrix * m: m's axes and translation taken in the current space. Every frame
// member is entered this way, between mdl_push and mdl_pop.
void draw_apply_frame(const Mat34* m);
void draw_frame_make(Mat34* out, Vec3 x_axis, Vec3 y_axis, Vec3 z_axis, Vec3 origin);
// The point (x, y, z) of m's space, in the space m is expressed in.
Vec3 draw_frame_point(const Mat34* m, float x, float y, float z);
// Forward offset of the hand on a held equipment item (ids 40..53), 0.24 for other equipment.
float draw_item_grip_offset(int32_t item);

// ---- the fallen body ----
// Turns the pose's 13 fall points into the figure's joint frame, in the space of the kit's
// current matrix (a translation to the unit's position scaled by scale).
void draw_fall_frame(const UnitPose* pose, float scale, SoldierFrame* frame);

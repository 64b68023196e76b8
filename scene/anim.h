// How animated figures move: the persistent pose record of every animated figure (battle
// units, the factory's co-op players and its own player, the crew fight's fighters, the base's
// crew walkers), the gait tables by class and kind, the gait sub-step with its springs and
// foot stepping, the two-bone limb solve, the humanoid skeleton, the ragdoll fall and the
// driver that ties them to a unit each time it is drawn.
//
// How a model uses it: the unit drawer calls anim_unit_pose(unit, variant, mode, scale) just
// before drawing the unit; it returns the unit's pose (or null) and leaves it in
// anim_pose_current. Model code then reads the pose only through this header: the walk
// accessors, anim_feet_active / anim_foot_local for legs placed from the pose's feet,
// anim_skeleton for a humanoid, anim_fall_blend for cloth. Nothing here emits an instance.
#pragma once
#include <cstdint>

#include "core/math.h"

struct Unit;
struct SoldierFrame;

enum {
  ANIM_POSE_SLOTS = 62,
  ANIM_MAX_LEGS = 8,
  ANIM_JOINTS = 13,        // points of the ragdoll body
  ANIM_BONES = 16,         // distance constraints between them
  ANIM_SPACINGS = 12,      // minimum distances between joints that are not bones
  ANIM_GAIT_STYLES = 16,
  ANIM_MAX_FALL_STEPS = 170,  // fall steps one draw may catch up
};

// Pose slots beside the 40 battle units (a slot index is always below 62).
enum {
  ANIM_SLOT_COOP = 40,        // + the factory's co-op player index (40..43)
  ANIM_SLOT_CREW = 44,        // + the crew fight's fighter index (44..57)
  ANIM_SLOT_WALKER = 58,      // + the base's crew walker index (58..60)
  ANIM_SLOT_FAC_PLAYER = 61,  // the factory's own player
};

// How a figure is animated: a machine with the legs of anim_leg_count, a humanoid with two
// legs, or a heavy humanoid (build factor 1.35).
enum { ANIM_MODE_MACHINE = 0, ANIM_MODE_HUMANOID = 1, ANIM_MODE_HEAVY = 2 };

// The ragdoll's joints, in order.
enum {
  ANIM_J_HEAD = 0,
  ANIM_J_SHOULDER_L = 1, ANIM_J_SHOULDER_R = 2,
  ANIM_J_HIP_L = 3, ANIM_J_HIP_R = 4,
  ANIM_J_ELBOW_L = 5, ANIM_J_ELBOW_R = 6,
  ANIM_J_HAND_L = 7, ANIM_J_HAND_R = 8,
  ANIM_J_KNEE_L = 9, ANIM_J_KNEE_R = 10,
  ANIM_J_ANKLE_L = 11, ANIM_J_ANKLE_R = 12,
};

// The persistent animation record of one figure. Angles in radians, positions in cell units
// (world x and z), speeds per second. Feet: x and z are world coordinates, y the lift above
// the ground.
struct UnitPose {
  float time;                 // game time of the last update
  float last_x, last_z;       // unit position at the last update
  float yaw;                  // body yaw the gait follows
  float root_x, root_z;       // sprung ground point under the body
  float root_vel_x, root_vel_z;
  float hips_yaw;             // yaw of hips and feet
  float gait_phase;           // gait cycle position in [0, 1)
  float run;                  // walk-to-run blend 0..1
  float lean_fwd, lean_side;  // torso lean springs
  float lean_fwd_vel, lean_side_vel;
  float bounce, bounce_vel;   // vertical body bounce spring
  float recoil, recoil_vel;   // shot recoil spring
  float flinch_x, flinch_z;   // hit flinch spring, world axes
  float flinch_vel_x, flinch_vel_z;
  float aim;                  // weapon raise 0..1, following the unit's aim raise
  float head_turn;            // head yaw relative to the body
  float idle;                 // idle weight 0..1 (standing, weapon down)
  float track_left, track_right;  // travel of the left and right side (tracks, wheels)
  float last_attack_pulse, last_hit_pulse;  // the unit's pulses seen last
  float crouch;               // idle crouch 0..1
  Vec3 foot[ANIM_MAX_LEGS];   // planted or swinging foot
  Vec3 step_from[ANIM_MAX_LEGS];  // where the current step began
  float step[ANIM_MAX_LEGS];  // -1 planted, else swing progress 0..1
  float foot_yaw[ANIM_MAX_LEGS];
  float step_from_yaw[ANIM_MAX_LEGS];
  Vec3 joint[ANIM_JOINTS];       // fall simulation points (world), current
  Vec3 joint_prev[ANIM_JOINTS];  // and previous
  float bone_rest[ANIM_BONES];   // rest lengths of the fall bones
  float fall_time;               // simulated fall time
  int8_t kind;                // unit kind the pose was built for
  int8_t variant;             // variant it was built for
  uint8_t valid;              // 1 once built
  uint8_t fresh;              // 1 from a rebuild until the first sub-step (feet not yet valid)
  uint8_t turning;            // a humanoid turning in place
  int8_t shots_seen;          // shots of the current burst answered with recoil (99 after a rebuild)
  int8_t legs;                // animated legs 0..8
  uint8_t fallen;             // the fall simulation has started
  uint8_t gait_started;       // the gait phase is aligned to the current walk
};

// Six percentages of one gait style (100 is the neutral walk).
struct GaitStyle {
  uint8_t stride;
  uint8_t torso;   // torso lean
  uint8_t bob;
  uint8_t width;   // stance width
  uint8_t sway;    // hip sway, also the shoulder set
  uint8_t crouch;  // minimum crouch
};
static_assert(sizeof(GaitStyle) == 6, "a gait style is six bytes");

// Rows 0..7 the soldier classes, then kinds 5, 7, 10, 11, 16, 23, 24, then all others.
extern const GaitStyle anim_gait_styles[ANIM_GAIT_STYLES];

extern UnitPose anim_poses[ANIM_POSE_SLOTS];
// No pose held: every figure starts its own afresh, as at start-up.
void anim_poses_reset();
// The pose slot for a unit record kept outside battle_units (-1: none; callers set it before
// the draw and put it back to -1 after).
extern int32_t anim_pose_slot;
// While set, no pose is given and humanoids stand in the fixed resting stance of a wounded
// soldier in bed.
extern int32_t anim_pose_static;
// The pose of the unit being drawn, null when none.
extern UnitPose* anim_pose_current;
// The collapse of a falling machine being drawn, 0..1 (set by the unit drawer; feet are not
// taken from the pose while it is above 0).
extern float draw_machine_collapse;

// ---- the driver ----
// Finds, rebuilds and advances the unit's pose for this draw and publishes it in
// anim_pose_current. variant: the kind's variant byte (leg count of machine variants); mode: an
// ANIM_MODE_*; scale: the model scale. Null for a record with no slot or under the static
// stance.
UnitPose* anim_unit_pose(Unit* unit, int32_t variant, int32_t mode, float scale);

// ---- the pose record ----
void anim_pose_reset(UnitPose* pose, const Unit* unit, int32_t variant, int32_t legs, int32_t mode, float scale,
                     float yaw);
// Rest spot of a foot in body space (x sideways, 0, z forward), scaled.
Vec3 anim_foot_rest(const Unit* unit, const UnitPose* pose, int32_t leg, int32_t legs, int32_t mode, float scale);
// A body-space point (x, z) under the given yaw, placed at the pose's root (y 0).
Vec3 anim_body_to_world(const UnitPose* pose, float x, float z, float yaw);
// The unit's place in battle_units (0..39) when the record lies in that array, else -1.
int32_t anim_unit_array_index(const Unit* unit);
// The slot index of a pose of anim_poses, -1 for any other record.
int32_t anim_pose_index(const UnitPose* pose);

// ---- accessors of the current pose, for model code ----
float anim_walk_amount(const Unit* unit);
float anim_walk_swing(const Unit* unit);
float anim_fall_blend(float v);
// 1 when the current pose's feet may place legs (a pose, not fresh, no machine collapse).
int32_t anim_feet_active();
// The point of a leg of the current pose in model space; (x, y, z) when the feet are not active.
Vec3 anim_foot_local(int32_t leg, float x, float y, float z);
// Ground height at (x, z) relative to base; 0 for a step of more than 0.5.
float anim_ground_offset(float x, float z, float base);
// A world point in the space of the kit's current matrix (rotation with uniform scale).
Vec3 anim_world_to_model(Vec3 p);

// ---- tables by kind ----
const GaitStyle* anim_gait_style(const Unit* unit);
int32_t anim_leg_count(const Unit* unit, int32_t variant);
float anim_leg_radius(int32_t kind, int32_t variant);
float anim_kind_weight(int32_t kind);  // 0 light .. 1 heavy
float anim_leg_phase(int32_t kind, int32_t leg, int32_t legs);
float draw_build_factor(const Unit* unit, int32_t heavy);
float anim_wrap_angle(float a);  // into -pi..pi
float anim_frac(float x);        // x - floor(x)

// ---- frames on the model kit ----
// out = translate(position) * rotY(yaw) * rotX(pitch) * rotZ(roll); the kit's matrix is left as
// it was.
void anim_make_frame(Mat34* out, Vec3 position, float yaw, float pitch, float roll);

// ---- gait and limbs ----
// One sub-step of length dt toward the unit position (x, z) and body yaw.
void anim_pose_step(UnitPose* pose, const Unit* unit, int32_t legs, int32_t mode, float scale, float x, float z,
                    float yaw, float dt);
void anim_step_begin(UnitPose* pose, int32_t leg);
// The middle joint of a limb of two segments of seg_len from a to b, bent toward hint; the
// unit bend direction goes to bend_out when given.
Vec3 anim_ik_joint(Vec3 a, const Vec3* b, float seg_len, const Vec3* hint, Vec3* bend_out);

// ---- the humanoid skeleton ----
// Fills every member of out in the model space of the kit's current matrix (the unit's foot
// point, turned to its facing and scaled). pose may be null; heavy selects the heavy build.
void anim_skeleton(const Unit* unit, const UnitPose* pose, float scale, int32_t heavy, SoldierFrame* out);
// The same with the unit taken as not alive (no idle crouch, lean or aim twist): the standing
// body a fall starts from.
void anim_skeleton_without_idle(const Unit* unit, const UnitPose* pose, float scale, int32_t heavy,
                                SoldierFrame* out);

// ---- the ragdoll fall ----
void anim_ragdoll_start(UnitPose* pose, const Unit* unit, float scale);
void anim_ragdoll_step(UnitPose* pose, const Unit* unit, float scale);
int32_t anim_ragdoll_blocked(const Unit* unit, float x, float y, float z);
// The ragdoll's constant tables.
extern const uint8_t anim_bone_pairs[ANIM_BONES][2];
extern const uint8_t anim_joint_spacing[ANIM_SPACINGS][3];  // a, b, minimum in hundredths
extern const uint8_t anim_joint_radius[ANIM_JOINTS];         // hundredths of the model scale

// A small per-object oscillation for bobbing: sin(1.7 i + 0.9 game time) x 0.06.
float anim_sway(int32_t i);

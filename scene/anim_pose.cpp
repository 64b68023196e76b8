// The pose record of every animated figure: its slots, its rebuild, the rest spots of the feet,
// the gait styles and the per-kind tables, and the accessors through which models read the
// pose of the unit being drawn.
#include <cstdint>
#include <cstring>

#include "app/game_state.h"
#include "app/update.h"
#include "battle/grid.h"
#include "battle/unit.h"
#include "render/model_kit.h"
#include "scene/anim.h"
#include "scene/figure.h"

// Holds one pose record per slot and turns a unit's kind into the way it stands and walks. A reset
// fills a record from its unit and plants each foot at its rest spot, using the same tables and
// rest-spot code as the gait step. Models then read the record through anim_pose_current. While
// that is null or the record still fresh, the walk and foot accessors fall back to the unit's own
// blends or the values passed in. Foot positions are converted through mdl_matrix, so the model's
// matrix must be in place when they are asked for.
UnitPose anim_poses[ANIM_POSE_SLOTS];
int32_t anim_pose_slot = -1;
int32_t anim_pose_static = 0;
UnitPose* anim_pose_current = nullptr;
float draw_machine_collapse = 0.0f;

void anim_poses_reset() {
  // Every figure rebuilds its pose from its unit on its next frame.
  std::memset(anim_poses, 0, sizeof anim_poses);
  anim_pose_slot = -1;
  anim_pose_static = 0;
  // A zeroed record has fresh at 0 and would pass as usable, so the pointer has to be cleared
  // along with the records.
  anim_pose_current = nullptr;
  draw_machine_collapse = 0.0f;
}

// stride, torso, bob, width, sway, crouch
const GaitStyle anim_gait_styles[ANIM_GAIT_STYLES] = {
    {106, 120, 115, 112, 105, 0},  // soldier class 0
    {100, 100, 100, 100, 100, 0},  // class 1
    {104, 85, 60, 88, 80, 10},     // class 2
    {98, 100, 95, 95, 105, 0},     // class 3
    {92, 90, 130, 120, 125, 0},    // class 4
    {96, 95, 85, 92, 95, 4},       // class 5
    {94, 100, 115, 108, 110, 0},   // class 6
    {102, 110, 80, 90, 90, 6},     // class 7
    {95, 45, 60, 100, 45, 0},      // kind 5
    {100, 60, 150, 112, 130, 0},   // kind 7
    {118, 190, 70, 92, 80, 14},    // kind 10
    {86, 70, 80, 122, 60, 16},     // kind 11
    {98, 70, 150, 112, 130, 0},    // kind 16
    {112, 150, 35, 88, 60, 12},    // kind 23
    {96, 60, 170, 115, 150, 0},    // kind 24
    {96, 70, 90, 92, 110, 0},      // all other kinds
};

// ---- slots ----------------------------------------------------------------------------------

// The index of a record in an array of count records of size bytes from first, -1 for a
// pointer that is not one of them.
static int32_t array_index(const void* record, const void* first, uintptr_t size, int32_t count) {
  // Compared as integers, because ordering pointers into different arrays is not defined in C++.
  uintptr_t p = (uintptr_t)record, start = (uintptr_t)first;
  // The remainder test turns away a pointer into the middle of a record.
  if (p < start || (p - start) % size != 0) return -1;
  uintptr_t index = (p - start) / size;
  return index < (uintptr_t)count ? (int32_t)index : -1;
}

// Gives -1 for a unit held outside battle_units, so callers must check before indexing per-unit
// arrays.
int32_t anim_unit_array_index(const Unit* unit) {
  return array_index(unit, battle_units, sizeof(Unit), BATTLE_UNIT_SLOTS);
}

int32_t anim_pose_index(const UnitPose* pose) {
  return array_index(pose, anim_poses, sizeof(UnitPose), ANIM_POSE_SLOTS);
}

// ---- tables by kind ---------------------------------------------------------------------

const GaitStyle* anim_gait_style(const Unit* unit) {
  int32_t kind = unit->kind;
  // Soldier classes use rows 0 to 7 directly, and the cases below name the later rows by number.
  // Reordering the table means changing both.
  if (unit_kind_is_soldier(kind)) return &anim_gait_styles[unit_kind_class_index(kind)];
  switch (kind) {
    case 5: return &anim_gait_styles[8];
    case 7: return &anim_gait_styles[9];
    case 10: return &anim_gait_styles[10];
    case 11: return &anim_gait_styles[11];
    case 16: return &anim_gait_styles[12];
    case 23: return &anim_gait_styles[13];
    case 24: return &anim_gait_styles[14];
    default: return &anim_gait_styles[15];
  }
}

// A positive variant is itself the leg count and a negative one means no legs; only 0 leaves the
// choice to the kind.
int32_t anim_leg_count(const Unit* unit, int32_t variant) {
  if (variant > 0) return variant;
  if (variant < 0) return 0;
  switch (unit->kind) {
    case 4: case 12: case 28: case 30: return 4;
    case 13: case 15: case 27: return 3;
    case 26: return 6;
    case 9: return 8;
    default: return 0;
  }
}

// Any variant other than 0 overrides the kind: 0.56 above 2, otherwise 0.29.
float anim_leg_radius(int32_t kind, int32_t variant) {
  if (variant > 2) return 0.56f;
  if (variant != 0) return 0.29f;
  switch (kind) {
    case 12: return 0.55f;
    case 13: return 0.34f;
    case 15: return 0.52f;
    case 26: return 0.78f;
    case 27: return 0.6f;
    case 28: return 0.62f;
    default: return 1.0f;
  }
}

// Runs from 0 to 1. The gait step subtracts it from its spring frequencies, and the fall from its
// push, so heavier kinds react more slowly and are thrown less.
float anim_kind_weight(int32_t kind) {
  switch (kind) {
    case 9: case 24: case 30: return 1.0f;
    case 16: case 26: case 29: return 0.85f;
    case 7: return 0.7f;
    case 12: case 27: return 0.5f;
    case 11: return 0.3f;
    default: return 0.0f;
  }
}

// The offset of a leg within the walk cycle, as a share of it. Three legs are spread by thirds;
// otherwise odd legs run half a cycle after even ones.
float anim_leg_phase(int32_t kind, int32_t leg, int32_t legs) {
  if (kind == 4) {
    static const float kind4[4] = {0.0f, 0.12f, 0.5f, 0.62f};
    return kind4[leg & 3];
  }
  if (legs == 3) return (float)leg / 3.0f;
  float phase = (float)(leg & 1) * 0.5f;
  // Gives the four legs 0, 0.5, 0.25 and 0.75, so they lift one after another instead of in pairs.
  if (legs == 4 && kind == 30) phase += (float)(leg >> 1) * 0.25f;
  return phase;
}

// Heavy wins over the kind, so a soldier drawn heavy gets 1.35 whatever its class.
float draw_build_factor(const Unit* unit, int32_t heavy) {
  static const float by_class[8] = {1.14f, 1.0f, 0.9f, 0.97f, 1.2f, 0.92f, 1.05f, 0.94f};
  if (heavy) return 1.35f;
  if (unit_kind_is_soldier(unit->kind)) return by_class[unit_kind_class_index(unit->kind)];
  if (unit->kind == 8) return 1.0f;
  return 0.85f;
}

// Going through sine and cosine removes any number of full turns and leaves the range -pi to pi:
// 3.5 becomes about -2.78.
float anim_wrap_angle(float a) { return math_atan2(math_sin(a), math_cos(a)); }

// Rounds down, so negative input also lands from 0 up: -0.25 gives 0.75. NaN fails the comparison
// below and gives 0.
float anim_frac(float x) {
  // From 2^23 on every float is a whole number; beyond the int range floor would not hold it.
  if (!(math_fabs(x) < 8388608.0f)) return 0.0f;
  return x - (float)math_floor_int(x);
}

// ---- the record -------------------------------------------------------------------------

Vec3 anim_body_to_world(const UnitPose* pose, float x, float z, float yaw) {
  // At yaw 0 the body faces +z, and a point straight ahead maps to (sin yaw, cos yaw) from the
  // root.
  float c = math_cos(yaw), s = math_sin(yaw);
  return vec3_make(x * c + z * s + pose->root_x, 0.0f, z * c - x * s + pose->root_z);
}

// The rest spot is relative to the root, before the hips' yaw is applied. It reads run, aim,
// crouch and variant from the pose, so these must be set first.
Vec3 anim_foot_rest(const Unit* unit, const UnitPose* pose, int32_t leg, int32_t legs, int32_t mode, float scale) {
  float x = 0.0f, z = 0.0f;
  if (mode == ANIM_MODE_HUMANOID || mode == ANIM_MODE_HEAVY) {
    int32_t left = leg == 0;
    float side = left ? -1.0f : 1.0f;
    float b = draw_build_factor(unit, mode == ANIM_MODE_HEAVY);
    float width = (float)anim_gait_style(unit)->width;
    // Persons of the second look stand with their feet a little closer.
    int32_t narrow = unit_kind_is_soldier(unit->kind) && draw_look_variant(unit);
    float m = narrow ? 0.88f : 1.0f, k = narrow ? 0.264f : 0.3f;
    // Width is a percentage: 100 with build 1 puts each foot 0.13 from the middle when standing
    // and 0.091 at a full run.
    x = side * 0.0013f * width * b * (m - k * pose->run);
    // A staggered stance with the left foot forward, wider apart while aiming.
    z = (left ? 0.07f + 0.05f * pose->aim : -0.07f - 0.05f * pose->aim) * (1.0f - pose->run);
    // Crouching blends toward a fixed, longer stance and overrides the effect of run and aim as it
    // nears 1.
    x = math_lerp(x, side * 0.13f * b, pose->crouch);
    z = math_lerp(z, left ? 0.29f : -0.32f, pose->crouch);
  } else if (unit->kind == 4) {
    x = (leg & 1) ? 0.24f : -0.24f;
    z = (leg & 2) ? 0.38f : -0.34f;
  } else if (unit->kind == 30) {
    // These feet stand around the point (-0.5, 0.5) before scaling, not around the root.
    x = ((leg & 1) ? 1.02f : -1.02f) - 0.5f;
    z = (leg & 2) ? 1.53f : -0.53f;
  } else if (legs > 0) {
    // Spreads the legs evenly on a circle, starting half a gap from straight ahead: four legs
    // stand at 45, 135, 225 and 315 degrees.
    float a = ((float)leg * 6.2832f + MATH_PI) / (float)legs;
    float r = anim_leg_radius(unit->kind, pose->variant);
    x = math_sin(a) * r;
    z = math_cos(a) * r;
  }
  return vec3_make(x * scale, 0.0f, z * scale);
}

void anim_pose_reset(UnitPose* pose, const Unit* unit, int32_t variant, int32_t legs, int32_t mode, float scale,
                     float yaw) {
  // Clears velocities, run and gait state as well, so the fields below only need setting where
  // zero is wrong.
  std::memset(pose, 0, sizeof(UnitPose));
  pose->time = game_time;
  pose->valid = 1;
  // Until this is cleared the accessors ignore the record and use the unit's own values.
  pose->fresh = 1;
  pose->kind = (int8_t)(unit->kind & 0xff);
  pose->variant = (int8_t)variant;
  pose->legs = (int8_t)legs;
  // The root has to be placed before the feet, since anim_body_to_world adds it to each rest spot.
  pose->last_x = pose->root_x = unit->pos_x;
  pose->last_z = pose->root_z = unit->pos_z;
  pose->yaw = pose->hips_yaw = yaw;
  pose->aim = unit->aim_blend;
  pose->last_attack_pulse = unit->pulse;
  pose->last_hit_pulse = unit->hit_flash;
  pose->recoil = unit->pulse * 0.6f;
  pose->idle = unit->aim_blend > 0.0f ? 0.0f : 1.0f;
  pose->shots_seen = 99;
  // The crouch array is indexed by battle unit, so the index is checked against the live count; a
  // unit from elsewhere stays upright. This comes before the feet because the rest spots depend on
  // crouch.
  int32_t index = anim_unit_array_index(unit);
  if (mode != ANIM_MODE_MACHINE && game_state == PLAY && index >= 0 && index < battle_unit_count)
    pose->crouch = unit_crouch_blend[index];
  for (int32_t leg = 0; leg < legs && leg < ANIM_MAX_LEGS; leg++) {
    Vec3 rest = anim_foot_rest(unit, pose, leg, legs, mode, scale);
    pose->foot[leg] = anim_body_to_world(pose, rest.x, rest.z, yaw);
    pose->foot_yaw[leg] = yaw;
    // The zero left by the clearing would mean a swing just begun, so planted has to be written
    // explicitly.
    pose->step[leg] = -1.0f;
  }
}

// ---- accessors of the current pose ---------------------------------------------------------

static const UnitPose* usable_pose() {
  const UnitPose* p = anim_pose_current;
  return p && !p->fresh ? p : nullptr;
}

float anim_walk_amount(const Unit* unit) {
  const UnitPose* p = usable_pose();
  return p ? p->run : unit->move_blend;
}

// A value from -1 to 1 scaled by the run blend, so the limbs come to rest as the figure stops. It
// follows the gait phase that lifts the feet, which keeps arms and legs in time.
float anim_walk_swing(const Unit* unit) {
  const UnitPose* p = usable_pose();
  if (p) return math_sin(6.2832f * p->gait_phase) * p->run;
  return math_sin(unit->track_phase) * unit->move_blend;
}

// Checks the record itself instead of usable_pose, since only fallen matters here. The blend to
// -0.16 is complete after 0.625 s.
float anim_fall_blend(float v) {
  const UnitPose* p = anim_pose_current;
  if (!p || !p->fallen) return v;
  return math_lerp(v, -0.16f, math_fmin(1.0f, p->fall_time * 1.6f));
}

// A collapsing machine does not use its tracked feet, even with a usable pose.
int32_t anim_feet_active() {
  return anim_pose_current && !anim_pose_current->fresh && !(draw_machine_collapse > 0.0f);
}

Vec3 anim_world_to_model(Vec3 p) {
  const Mat34* m = &mdl_matrix;
  Vec3 q = vec3_sub(p, m->translation);
  float s2 = vec3_dot(m->x_axis, m->x_axis);
  // A collapsed matrix has no model space; the offset is the best answer.
  if (!(s2 > 1e-12f)) return q;
  // Dividing by the squared axis length both normalises the axis and undoes the scale: at scale 2,
  // a world offset of 2 along x gives 4 / 4 = 1. The x length serves all three axes, so the matrix
  // must have square axes and a uniform scale.
  return vec3_make(vec3_dot(q, m->x_axis) / s2, vec3_dot(q, m->y_axis) / s2, vec3_dot(q, m->z_axis) / s2);
}

float anim_ground_offset(float x, float z, float base) {
  float g = bmap_ground_height(x, z) - base;
  // A height difference above 0.5 counts as a wall or drop, not a slope, and the foot stays level
  // with the base.
  return math_fabs(g) > 0.5f ? 0.0f : g;
}

// With active feet only y is kept from the arguments, as an offset above the tracked foot; x and z
// come from the pose.
Vec3 anim_foot_local(int32_t leg, float x, float y, float z) {
  if (!anim_feet_active() || leg < 0 || leg >= ANIM_MAX_LEGS) return vec3_make(x, y, z);
  const UnitPose* p = anim_pose_current;
  Vec3 foot = p->foot[leg];
  // The matrix's own height is passed in because only x and z are wanted from this conversion.
  Vec3 l = anim_world_to_model(vec3_make(foot.x, mdl_matrix.translation.y, foot.z));
  float s = vec3_length(mdl_matrix.x_axis);
  if (!(s > 1e-6f)) s = 1.0f;
  float g = bmap_ground_height(p->root_x, p->root_z);
  // Ground offset and lift are world heights, so they are divided by the scale to become model
  // units; y already is one.
  return vec3_make(l.x, (anim_ground_offset(foot.x, foot.z, g) + foot.y) / s + y, l.z);
}

// ---- frames ---------------------------------------------------------------------------------

void anim_make_frame(Mat34* out, Vec3 position, float yaw, float pitch, float roll) {
  // The frame is built in the shared matrix, which is restored afterwards so the caller's drawing
  // goes on unchanged.
  Mat34 saved = mdl_matrix;
  // Starting from identity makes the frame independent of the matrix in use. Yaw is applied before
  // pitch and roll, so those two act about the already turned axes.
  mdl_identity();
  mdl_translate(position.x, position.y, position.z);
  mdl_rotate_y(yaw);
  mdl_rotate_x(pitch);
  mdl_rotate_z(roll);
  *out = mdl_matrix;
  mdl_matrix = saved;
}

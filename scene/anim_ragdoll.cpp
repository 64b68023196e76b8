// The ragdoll fall of a humanoid: 13 point masses in world space, moved by Verlet steps of
// 1/60 s and held together by bones, minimum spacings, knee and head corrections, the ground and
// the walls of the battle map or the factory maze. It settles after 2.5 s of simulated time.
#include <cstdint>

#include "aircombat/aircombat.h"
#include "app/game_state.h"
#include "app/update.h"
#include "battle/grid.h"
#include "battle/unit.h"
#include "factory/factory.h"
#include "race/race.h"
#include "render/model_kit.h"
#include "scene/anim.h"
#include "scene/figure.h"
#include "scene/fx.h"

const uint8_t anim_bone_pairs[ANIM_BONES][2] = {
    {1, 2}, {3, 4}, {1, 3}, {2, 4}, {1, 4}, {2, 3},  // the torso, a braced quadrilateral
    {0, 1}, {0, 2}, {1, 5}, {2, 6}, {5, 7}, {6, 8}, {3, 9}, {4, 10}, {9, 11}, {10, 12},
};

const uint8_t anim_joint_spacing[ANIM_SPACINGS][3] = {
    {0, 3, 60}, {0, 4, 60}, {9, 10, 17}, {11, 12, 17}, {5, 3, 20}, {6, 4, 20},
    {7, 8, 16}, {3, 11, 34}, {4, 12, 34}, {0, 9, 42}, {0, 10, 42}, {7, 3, 17},
};

const uint8_t anim_joint_radius[ANIM_JOINTS] = {12, 15, 15, 12, 12, 6, 6, 5, 5, 7, 7, 7, 7};

namespace {

constexpr float FALL_STEP = 1.0f / 60.0f;
constexpr int32_t RELAX_PASSES = 7;

// Shoulders and hips carry the body; they move less under a constraint.
float joint_weight(int32_t j) { return (j >= 1 && j <= 4) ? 0.45f : 1.0f; }

// The ground under a joint, or under its previous place when the ground there stands more than
// 0.35 above it (the joint went over a wall edge).
float joint_floor(Vec3 p, Vec3 prev, int32_t j, float scale) {
  float g = bmap_ground_height(p.x, p.z);
  if (g > p.y + 0.35f) g = bmap_ground_height(prev.x, prev.z);
  return g + (float)anim_joint_radius[j] * 0.01f * scale;
}

void relax_pass(UnitPose* pose, float scale, int32_t first) {
  Vec3* p = pose->joint;
  Vec3* prev = pose->joint_prev;
  // Bones.
  for (int32_t i = 0; i < ANIM_BONES; i++) {
    int32_t a = anim_bone_pairs[i][0], b = anim_bone_pairs[i][1];
    float wa = joint_weight(a), wb = joint_weight(b);
    Vec3 e = vec3_sub(p[b], p[a]);
    float len = math_fmax(0.001f, vec3_length(e));
    float c = (len - pose->bone_rest[i]) / ((wa + wb) * len);
    p[a] = vec3_add(p[a], vec3_scale(e, c * wa));
    p[b] = vec3_sub(p[b], vec3_scale(e, c * wb));
  }
  // Spacing: limbs do not pass through each other.
  for (int32_t i = 0; i < ANIM_SPACINGS; i++) {
    int32_t a = anim_joint_spacing[i][0], b = anim_joint_spacing[i][1];
    float m = (float)anim_joint_spacing[i][2] * 0.01f * scale;
    Vec3 e = vec3_sub(p[b], p[a]);
    float len = math_fmax(0.001f, vec3_length(e));
    if (len < m) {
      Vec3 push = vec3_scale(e, (len - m) / len * 0.5f);
      p[a] = vec3_add(p[a], push);
      p[b] = vec3_sub(p[b], push);
    }
  }
  // Knees bend forward only.
  Vec3 hips = vec3_scale(vec3_add(p[3], p[4]), 0.5f);
  Vec3 shoulders = vec3_scale(vec3_add(p[1], p[2]), 0.5f);
  Vec3 n = vec3_normalize(vec3_cross(vec3_sub(p[4], p[3]), vec3_sub(shoulders, hips)));
  for (int32_t i = 0; i < 2; i++) {
    Vec3* hip = &p[3 + i];
    Vec3* knee = &p[9 + i];
    Vec3* ankle = &p[11 + i];
    float d = vec3_dot(vec3_sub(*knee, vec3_scale(vec3_add(*hip, *ankle), 0.5f)), n);
    if (d < 0.03f * scale) {
      Vec3 c = vec3_scale(n, (0.03f * scale - d) * 0.5f);
      *knee = vec3_add(*knee, c);
      *ankle = vec3_sub(*ankle, vec3_scale(c, 0.5f));
      *hip = vec3_sub(*hip, vec3_scale(c, 0.3f));
    }
  }
  // The head tilts only so far forward or back.
  float d = vec3_dot(vec3_sub(p[0], shoulders), n);
  float lo = -0.13f * scale, hi = 0.169f * scale;
  if (d < lo || d > hi) {
    float bound = d < 0.0f ? lo : hi;
    p[0] = vec3_add(p[0], vec3_scale(n, (bound - d) * 0.5f));
  }
  // Ground, with friction in the first pass.
  for (int32_t j = 0; j < ANIM_JOINTS; j++) {
    float floor = joint_floor(p[j], prev[j], j, scale);
    if (p[j].y < floor) {
      p[j].y = floor;
      if (first) {
        float f = (j == ANIM_J_ANKLE_L || j == ANIM_J_ANKLE_R) ? 0.85f : 0.45f;
        prev[j].x += (p[j].x - prev[j].x) * f;
        prev[j].z += (p[j].z - prev[j].z) * f;
      }
    }
  }
}

void wall_pass(UnitPose* pose, const Unit* unit, float scale) {
  for (int32_t j = 0; j < ANIM_JOINTS; j++) {
    Vec3* p = &pose->joint[j];
    Vec3* prev = &pose->joint_prev[j];
    if (anim_ragdoll_blocked(unit, p->x, p->y, p->z)) {
      if (anim_ragdoll_blocked(unit, prev->x, prev->y, prev->z)) {
        // Wedged now and before: creep toward the unit's own cell and stop sliding.
        float dx = unit->pos_x - p->x, dz = unit->pos_z - p->z;
        float f = math_fmin(1.0f, 0.05f / math_fmax(0.01f, math_sqrt(dx * dx + dz * dz)));
        p->x += dx * f;
        p->z += dz * f;
        prev->x = p->x;
        prev->z = p->z;
      } else if (prev->y > p->y && !anim_ragdoll_blocked(unit, p->x, prev->y, p->z)) {
        p->y = prev->y;
        prev->x += (p->x - prev->x) * 0.5f;
        prev->z += (p->z - prev->z) * 0.5f;
      } else if (!anim_ragdoll_blocked(unit, prev->x, p->y, p->z)) {
        p->x = prev->x;
      } else {
        p->z = prev->z;
        if (anim_ragdoll_blocked(unit, p->x, p->y, prev->z)) p->x = prev->x;
      }
    }
    float floor = joint_floor(*p, *prev, j, scale);
    if (p->y < floor) {
      prev->y = floor - math_clamp(p->y - prev->y, -0.2f, 0.0f) * 0.18f;
      p->y = floor;
    }
  }
}

}  // namespace

int32_t anim_ragdoll_blocked(const Unit* unit, float x, float y, float z) {
  if (game_state == FAC) {
    if (race_active || crew_fight_active || air_combat_active) return 0;
    return !fac_is_free(x, z, 0.0f, 0.05f);
  }
  if (game_state != PLAY && game_state != WIN && game_state != LOSE) return 0;
  int32_t cx = math_floor_int(x), cz = math_floor_int(z);
  // The unit's own cell never holds the body back.
  if (cx == math_floor_int(unit->pos_x) && cz == math_floor_int(unit->pos_z)) return 0;
  float h = bmap_ground_height(x, z);
  if (y + 0.35f < h) return 1;
  int32_t kind = bmap_cell_kind(cx, cz);
  if (kind == BMAP_FREE) return 0;
  return y < h + (kind == BMAP_HIGH ? 1.9f : 0.75f);
}

void anim_ragdoll_start(UnitPose* pose, const Unit* unit, float scale) {
  int32_t kind = unit->kind;
  int32_t heavy = kind == 7 || kind == 16 || kind == 24;
  // The standing body once more, under the pose's own place and heading.
  Mat34 saved = mdl_matrix;
  mdl_identity();
  mdl_translate(pose->root_x, 0.0f, pose->root_z);
  mdl_rotate_y(pose->yaw);
  mdl_scale(scale);
  Mat34 body = mdl_matrix;
  SoldierFrame f;
  anim_skeleton_without_idle(unit, pose, scale, heavy, &f);
  mdl_matrix = saved;

  float g = bmap_ground_height(pose->root_x, pose->root_z);
  const Vec3 points[ANIM_JOINTS] = {f.head_point, f.shoulder[0], f.shoulder[1], f.hip[0],   f.hip[1],
                                    f.elbow[0],   f.elbow[1],    f.hand_point[0], f.hand_point[1],
                                    f.knee[0],    f.knee[1],     f.ankle[0],    f.ankle[1]};
  for (int32_t j = 0; j < ANIM_JOINTS; j++) {
    Vec3 p = vec3_transform_point(&body, points[j].x, points[j].y, points[j].z);
    p.y += g;
    pose->joint[j] = p;
  }
  for (int32_t i = 0; i < ANIM_BONES; i++)
    pose->bone_rest[i] = vec3_length(vec3_sub(pose->joint[anim_bone_pairs[i][1]], pose->joint[anim_bone_pairs[i][0]]));

  // The push: along a hit that came within 0.6 s of death, else backwards (persons) or toward
  // the free side the battle chose (machines).
  float w = anim_kind_weight(kind);
  int32_t slot = anim_pose_index(pose);
  int32_t machine_like = !unit_kind_is_soldier(kind) && kind != 8;
  int32_t battle_slot = slot >= 0 && slot < BATTLE_UNIT_SLOTS;
  float offset = battle_slot ? unit_fall_offset[slot] : 9.0f;
  float d, q;
  if (slot >= 0 && slot < FX_HIT_SLOTS && fx_hit_memory.time[slot] > 0.0f &&
      math_fabs(game_time - unit->dead_time - fx_hit_memory.time[slot]) < 0.6f) {
    d = fx_hit_memory.direction[slot];
    q = math_fmax(0.9f, fx_hit_memory.strength[slot]);
  } else {
    q = 1.1f;
    d = (machine_like && battle_slot && offset < 8.0f) ? unit->facing + offset : unit->facing + MATH_PI;
  }
  float k = (2.1f - 1.1f * w) * q;
  if (machine_like && battle_slot && offset > 8.0f) k = (0.63f - 0.33f * w) * q;  // no free side: a slump

  float side = (slot & 1) ? 1.0f : -1.0f;
  float fx = math_sin(pose->hips_yaw), fz = math_cos(pose->hips_yaw);
  float sd = math_sin(d), cd = math_cos(d);
  float head_height = pose->joint[ANIM_J_HEAD].y - g;
  for (int32_t j = 0; j < ANIM_JOINTS; j++) {
    // Higher joints are thrown harder.
    float rel = math_fabs(head_height) > 1e-4f ? (pose->joint[j].y - g) / head_height : 1.0f;
    float m = rel * rel * k * (j <= 2 ? 1.1f : 0.85f);
    float t = j == ANIM_J_SHOULDER_L ? -side : j == ANIM_J_SHOULDER_R ? side : 0.0f;  // a twist of the shoulders
    Vec3 v = vec3_make(m * sd + 0.8f * pose->root_vel_x + 0.5f * t * fx, 0.0f,
                       m * cd + 0.8f * pose->root_vel_z + 0.5f * t * fz);
    if (j == ANIM_J_KNEE_L || j == ANIM_J_KNEE_R) {
      int32_t pushed = side > 0.0f ? j == ANIM_J_KNEE_L : j == ANIM_J_KNEE_R;
      float c = pushed ? 1.5f : 0.7f;
      v.y -= 0.2f;
      v.x += fx * c;
      v.z += fz * c;
    }
    if (j == ANIM_J_HAND_L || j == ANIM_J_HAND_R) v.y += 0.7f;
    pose->joint_prev[j] = vec3_sub(pose->joint[j], vec3_scale(v, FALL_STEP));
  }
  pose->fallen = 1;
  pose->fall_time = 0.0f;
  pose->fresh = 0;
}

void anim_ragdoll_step(UnitPose* pose, const Unit* unit, float scale) {
  float target = math_fmin(unit->dead_time, 2.7f);
  for (int32_t n = 0; n < ANIM_MAX_FALL_STEPS && pose->fall_time + FALL_STEP <= target; n++) {
    float damping = pose->fall_time <= 1.4833333f ? 0.988f : pose->fall_time <= 1.9833333f ? 0.92f : 0.75f;
    pose->fall_time += FALL_STEP;
    Vec3 before[ANIM_JOINTS];
    for (int32_t j = 0; j < ANIM_JOINTS; j++) before[j] = pose->joint[j];

    for (int32_t j = 0; j < ANIM_JOINTS; j++) {
      Vec3* p = &pose->joint[j];
      Vec3 v = vec3_scale(vec3_sub(*p, pose->joint_prev[j]), damping);
      v.y -= 0.0027222f;  // gravity over one step
      pose->joint_prev[j] = *p;
      *p = vec3_add(*p, v);
    }
    for (int32_t pass = 0; pass < RELAX_PASSES; pass++) relax_pass(pose, scale, pass == 0);
    wall_pass(pose, unit, scale);

    // Settling: from 1.9 s the body is drawn back to where the step began, still from 2.5 s.
    if (pose->fall_time > 1.9f) {
      float keep = math_fmax(0.0f, (2.5f - pose->fall_time) * 1.6666666f);
      for (int32_t j = 0; j < ANIM_JOINTS; j++) pose->joint[j] = vec3_lerp(before[j], &pose->joint[j], keep);
    }
  }
}

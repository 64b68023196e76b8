// The animation driver: each time a unit is drawn it finds the unit's pose slot, rebuilds the
// pose when it no longer belongs to the unit, advances it to the current game time in up to
// eight sub-steps (or runs the fall), gives the recoil and flinch kicks, and publishes the pose
// for the models. A unit that is not drawn is simply advanced further when it is drawn again.
#include <cstdint>

#include "app/game_state.h"
#include "app/update.h"
#include "battle/unit.h"
#include "data/tables.h"
#include "scene/anim.h"
#include "scene/fx.h"

namespace {

constexpr float MAX_PAUSE = 0.6f;  // a longer gap without a fall rebuilds the pose

int32_t weapon_class(const Unit* unit) {
  if (unit->weapon < 0 || unit->weapon >= ITEM_TYPE_COUNT) return -1;
  return data_item_types[unit->weapon].item_class;
}

// The recoil kick of the unit's shots: one per shot of a recorded burst, else one per rise of
// the attack pulse.
void recoil_trigger(UnitPose* pose, const Unit* unit, int32_t index, float w) {
  int32_t fired = 0, trigger;
  const MuzzleFlash* burst = index >= 0 && index < FX_MUZZLE_SLOTS ? &fx_muzzle_slots[index] : nullptr;
  float since = burst ? game_time - burst->start : -1.0f;
  if (burst && burst->shots > 0 && since >= 0.0f && since < 2.0f) {
    int32_t shot = math_floor_int(since / math_fmax(burst->period, 0.02f)) + 1;
    fired = math_imin(burst->shots, shot);
    trigger = fired != pose->shots_seen;
  } else {
    trigger = unit->pulse > pose->last_attack_pulse + 0.3f;
  }
  pose->shots_seen = (int8_t)math_imin(fired, 127);
  if (trigger) {
    float k;
    switch (weapon_class(unit)) {
      case 3: k = 0.0f; break;
      case 1: k = 11.0f; break;
      case 2: k = 10.0f; break;
      default: k = fired > 1 ? 4.0f : 6.0f; break;
    }
    pose->recoil_vel += k * (1.0f - 0.35f * w);
  }
  pose->last_attack_pulse = unit->pulse;
}

// The flinch of a hit: along the hit's direction when it was noted in the last 0.35 s, else
// straight back.
void flinch_trigger(UnitPose* pose, const Unit* unit, int32_t slot, float w) {
  if (unit->hit_flash > pose->last_hit_pulse + 0.3f) {
    float d = unit->facing + MATH_PI, s = 1.0f;
    if (slot >= 0 && slot < FX_HIT_SLOTS) {
      float age = game_time - fx_hit_memory.time[slot];
      if (fx_hit_memory.time[slot] > 0.0f && age >= 0.0f && age < 0.35f) {
        d = fx_hit_memory.direction[slot];
        s = fx_hit_memory.strength[slot];
      }
    }
    float k = (2.5f - 1.6f * w) * s;
    pose->flinch_vel_x += math_sin(d) * k;
    pose->flinch_vel_z += math_cos(d) * k;
    pose->bounce_vel -= 0.35f - 0.175f * w;
  }
  pose->last_hit_pulse = unit->hit_flash;
}

}  // namespace

UnitPose* anim_unit_pose(Unit* unit, int32_t variant, int32_t mode, float scale) {
  // 1. The slot.
  anim_pose_current = nullptr;
  int32_t index = anim_unit_array_index(unit);
  int32_t slot = anim_pose_slot >= 0 ? anim_pose_slot : index;
  if (slot < 0 || slot >= ANIM_POSE_SLOTS || anim_pose_static) return nullptr;
  UnitPose* pose = &anim_poses[slot];

  // 2..4. Live, legs, target yaw and crouch.
  int32_t live = game_state == PLAY && index >= 0 && index < battle_unit_count && unit->alive;
  int32_t legs = mode == ANIM_MODE_MACHINE ? anim_leg_count(unit, variant) : 2;
  legs = math_imax(0, math_imin(legs, ANIM_MAX_LEGS));
  float target_yaw = unit->facing, target_crouch = 0.0f;
  if (mode != ANIM_MODE_MACHINE && live) {
    target_yaw += unit_aim_twist[index];
    target_crouch = unit_crouch_blend[index];
  }

  // 5..6. Keep the pose only while it still belongs to this unit's motion.
  float dt = game_time - pose->time;
  float dx = math_fabs(unit->pos_x - pose->last_x), dz = math_fabs(unit->pos_z - pose->last_z);
  float fall = unit->dead_time;
  int32_t keep = pose->valid && pose->kind == (int8_t)(unit->kind & 0xff) && pose->variant == (int8_t)variant &&
                 pose->legs == legs;
  keep = keep && dt >= 0.0f && !(dt > MAX_PAUSE && !(fall > 0.0f));
  keep = keep && dx + dz <= math_fmin(dt, 0.2f) * 9.0f + 1.2f;  // farther is a teleport
  if (keep && pose->fallen) keep = fall > 0.0f && fall >= pose->fall_time - 0.05f;
  if (keep && dt == 0.0f)
    keep = dx + dz <= 0.001f && math_fabs(anim_wrap_angle(target_yaw - pose->yaw)) <= 0.01f &&
           math_fabs(target_crouch - pose->crouch) <= 0.01f && pose->aim == unit->aim_blend;
  if (!keep) {
    anim_pose_reset(pose, unit, variant, legs, mode, scale, target_yaw);
    // A pose rebuilt after a long absence is advanced at most one pause: longer sub-steps
    // would let the springs run away.
    dt = math_fmin(dt, MAX_PAUSE);
  }

  // 7. A falling humanoid runs the fall simulation; a falling machine is drawn by its model.
  if (fall > 0.0f) {
    if (mode != ANIM_MODE_MACHINE) {
      if (!pose->fallen) anim_ragdoll_start(pose, unit, scale);
      anim_ragdoll_step(pose, unit, scale);
    }
    pose->time = game_time;
    pose->last_x = unit->pos_x;
    pose->last_z = unit->pos_z;
    anim_pose_current = pose;
    return pose;
  }

  // 8. A second draw at the same time.
  if (!(dt > 0.0f)) {
    anim_pose_current = pose;
    return pose;
  }

  // 9..11. Advance, with the kicks of shots and hits.
  pose->crouch = target_crouch;
  pose->fresh = 0;
  int32_t n = math_imin(8, 1 + math_floor_int(dt * 60.0f));
  float w = anim_kind_weight(unit->kind);
  recoil_trigger(pose, unit, index, w);
  flinch_trigger(pose, unit, slot, w);

  // 12. Sub-steps along the way from the last position.
  float x0 = pose->last_x, z0 = pose->last_z, yaw0 = pose->yaw;
  float turn = anim_wrap_angle(target_yaw - yaw0);
  for (int32_t i = 1; i <= n; i++) {
    float f = (float)i / (float)n;
    anim_pose_step(pose, unit, legs, mode, scale, math_lerp(x0, unit->pos_x, f), math_lerp(z0, unit->pos_z, f),
                   yaw0 + f * turn, dt / (float)n);
  }

  // 13.
  pose->time = game_time;
  pose->last_x = unit->pos_x;
  pose->last_z = unit->pos_z;
  anim_pose_current = pose;
  return pose;
}

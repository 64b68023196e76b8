// One gait sub-step of a pose: the sprung body root that trails the unit, the body springs,
// the walk-to-run blend, hips and head yaw, the gait phase and the stepping of up to eight feet;
// and the two-segment limb solve used for knees, elbows and machine legs.
#include <cstdint>

#include "app/game_state.h"
#include "app/update.h"
#include "battle/unit.h"
#include "scene/anim.h"

namespace {

// One damped spring step toward target: the velocity first, then the position.
void spring_step(float* pos, float* vel, float target, float stiffness, float damping, float dt) {
  // The velocity is updated before the position uses it, which keeps the spring steadier than
  // moving by the old velocity. It is still an explicit step, so dt has to stay small against
  // stiffness and damping.
  float acc = (target - *pos) * stiffness - *vel * damping;
  *vel += acc * dt;
  *pos += *vel * dt;
}

float square(float v) { return v * v; }

int32_t is_humanoid(int32_t mode) { return mode == ANIM_MODE_HUMANOID || mode == ANIM_MODE_HEAVY; }

}  // namespace

// Lifts a foot: its present spot and heading become the start of the swing. A negative step means
// planted, and from 0 upward it is the finished share of the swing.
void anim_step_begin(UnitPose* pose, int32_t leg) {
  if (leg < 0 || leg >= ANIM_MAX_LEGS) return;
  pose->step_from[leg] = vec3_make(pose->foot[leg].x, 0.0f, pose->foot[leg].z);
  pose->step_from_yaw[leg] = pose->foot_yaw[leg];
  pose->step[leg] = 0.0f;
}

void anim_pose_step(UnitPose* pose, const Unit* unit, int32_t legs, int32_t mode, float scale, float x, float z,
                    float yaw, float dt) {
  // Every rate below divides by the step length.
  if (!(dt > 0.0f)) return;
  // The rest array and the per-leg fields hold ANIM_MAX_LEGS entries, so the count is bounded
  // before any loop uses it.
  if (legs > ANIM_MAX_LEGS) legs = ANIM_MAX_LEGS;
  if (legs < 0) legs = 0;
  int32_t humanoid = is_humanoid(mode);
  int32_t kind = unit->kind;
  float w = anim_kind_weight(kind);
  float s = scale;

  // 1. The root: placed exactly in the first-person modes, a critically damped spring elsewhere.
  float vx0 = pose->root_vel_x, vz0 = pose->root_vel_z;
  // The root must sit exactly on the given place here, so only the velocity is smoothed, from the
  // distance covered in this step.
  if (game_state == FAC) {
    float tx = (x - pose->root_x) / dt, tz = (z - pose->root_z) / dt;
    pose->root_x = x;
    pose->root_z = z;
    // An ease of the form 1 - exp(-rate * dt) covers the same share of the gap in a given time
    // however that time is cut into steps. At dt = 1/60 this one closes about 23% of it.
    float e = 1.0f - math_exp(-16.0f * dt);
    pose->root_vel_x += (tx - pose->root_vel_x) * e;
    pose->root_vel_z += (tz - pose->root_vel_z) * e;
  } else {
    float k = 30.0f;
    if (legs == 0 && mode == ANIM_MODE_MACHINE) k = 14.0f;
    else if (kind == 4 || kind == 10 || kind == 13) k = 42.0f;
    // Dividing by (1 + k*dt)^2 is the implicit solution of a critically damped spring, stable for
    // a long dt too. With k = 30, dt = 1/60 and a root at rest 0.1 behind, d is 2.25, the velocity
    // becomes 0.667 and the root moves 0.011.
    float d = square(1.0f + k * dt);
    pose->root_vel_x = (pose->root_vel_x + (x - pose->root_x) * k * k * dt) / d;
    pose->root_vel_z = (pose->root_vel_z + (z - pose->root_z) * k * k * dt) / d;
    pose->root_x += pose->root_vel_x * dt;
    pose->root_z += pose->root_vel_z * dt;
    // The body never trails the unit by more than 0.4.
    float ox = pose->root_x - x, oz = pose->root_z - z;
    float lag = math_sqrt(ox * ox + oz * oz);
    // Only the position is pulled in; the spring keeps its velocity.
    if (lag > 0.4f) {
      pose->root_x = x + ox * (0.4f / lag);
      pose->root_z = z + oz * (0.4f / lag);
    }
  }
  float vx = pose->root_vel_x, vz = pose->root_vel_z;

  // 2. Speed and acceleration.
  float speed = math_sqrt(vx * vx + vz * vz);
  // Chooses between the walking and standing rules below, and also keeps the later divisions by
  // speed away from zero.
  int32_t moving = speed > 0.3f;
  float ax = (vx - vx0) / dt, az = (vz - vz0) / dt;

  // 3..5. Run blend, weapon raise and idle weight.
  pose->run += (1.0f - math_exp(-12.0f * dt)) * (math_smoothstep(0.25f, 2.2f, speed) - pose->run);
  float aim_target = unit->aim_blend;
  // A linear ramp, about 0.14 s from 0 to 1 and 0.2 s back; the min and max stop it from
  // overshooting the target.
  if (pose->aim < aim_target) pose->aim = math_fmin(aim_target, pose->aim + 7.0f * dt);
  else if (pose->aim > aim_target) pose->aim = math_fmax(aim_target, pose->aim - 5.0f * dt);
  float idle_target = (!(unit->aim_blend > 0.0f) && !moving) ? 1.0f : 0.0f;
  pose->idle += (1.0f - math_exp(-4.0f * dt)) * (idle_target - pose->idle);

  // 6. Body springs.
  float cy = math_cos(yaw), sy = math_sin(yaw);
  // Stiffness is the square of a frequency, here 11 - 4w, and damping is 1.5 times that frequency.
  // Below a factor of 2 a spring overshoots a little before it settles. The springs below follow
  // the same pattern with factors 1.3, 1.1 and 1.2, so keep each pair in step when tuning. A
  // larger w makes them all slower.
  float lean_k = square(11.0f - 4.0f * w), lean_d = 16.5f - 6.0f * w;
  // The world acceleration is projected on the heading (sin yaw, cos yaw), so speeding up and
  // braking lean the body in opposite directions.
  spring_step(&pose->lean_fwd, &pose->lean_fwd_vel, math_clamp((az * cy + ax * sy) * 0.016f, -0.3f, 0.3f), lean_k,
              lean_d, dt);
  spring_step(&pose->lean_side, &pose->lean_side_vel, math_clamp((ax * cy - az * sy) * 0.016f, -0.26f, 0.26f),
              lean_k, lean_d, dt);
  spring_step(&pose->recoil, &pose->recoil_vel, 0.0f, square(17.0f - 6.0f * w), 22.1f - 7.8f * w, dt);
  float flinch_k = square(13.0f - 4.0f * w), flinch_d = 14.3f - 4.4f * w;
  spring_step(&pose->flinch_x, &pose->flinch_vel_x, 0.0f, flinch_k, flinch_d, dt);
  spring_step(&pose->flinch_z, &pose->flinch_vel_z, 0.0f, flinch_k, flinch_d, dt);
  spring_step(&pose->bounce, &pose->bounce_vel, 0.0f, square(15.0f - 5.0f * w), 18.0f - 6.0f * w, dt);
  pose->bounce = math_clamp(pose->bounce, -0.16f, 0.08f);

  // 7. Turn and tracks.
  float turn = anim_wrap_angle(yaw - pose->yaw) / dt * 0.3f;
  // Stored only after the turn rate has been taken from the old yaw; earlier, the turn would be
  // zero.
  pose->yaw = yaw;
  float forward = vz * cy + vx * sy;
  // The turn enters the two tracks with opposite signs, so a turn on the spot runs them against
  // each other.
  pose->track_left += (forward + turn) * dt;
  pose->track_right += (forward - turn) * dt;

  // 8. Head: toward the target facing, with an idle glance about.
  float head = math_clamp(anim_wrap_angle(unit->facing_target - unit->facing), -0.9f, 0.9f);
  // Two slow sines of different rates, shifted by kind and position, keep figures from glancing
  // about in unison. The glance is added after the clamp, so the head may pass 0.9.
  if (humanoid && pose->idle > 0.5f)
    head += math_sin((float)kind + game_time * 0.37f + x) * math_sin(game_time * 0.23f + z) * pose->idle * 0.45f;
  pose->head_turn += (head - pose->head_turn) * (1.0f - math_exp(-11.0f * dt));

  // 9. Legless figures end here.
  if (legs == 0) return;

  // 10. Hips and stride.
  float stride, stance;
  if (!humanoid) {
    pose->hips_yaw = yaw;
    if (kind == 4) {
      stride = 0.62f;
      stance = 0.34f;
    } else {
      float r = kind == 30 ? 1.45f : anim_leg_radius(kind, pose->variant);
      // Stride grows with the leg circle: a radius of 0.55 gives 0.5 * 0.55 + 0.12 = 0.395.
      stride = math_clamp(0.5f * r + 0.12f, 0.28f, 0.95f);
      stance = speed > 5.0f ? 0.34f : 0.45f;
    }
  } else {
    float ease = 1.0f - math_exp(-11.0f * dt);
    if (moving) {
      float d = anim_wrap_angle(math_atan2(vx, vz) - yaw);
      // Past about 100 degrees the hips take the opposite of the travel direction. Walking
      // straight back gives d = pi, which turns into 0, so the hips stay in line with the body.
      if (math_fabs(d) > 1.75f) d = anim_wrap_angle(d + MATH_PI);  // walking backwards
      pose->hips_yaw += anim_wrap_angle(math_clamp(d, -0.95f, 0.95f) + yaw - pose->hips_yaw) * ease;
      pose->turning = 0;
    } else {
      float e = anim_wrap_angle(yaw - pose->hips_yaw);
      float ae = math_fabs(e);
      // Two thresholds stop the hips from jittering: a turn starts above 0.42 (0.1 when crouched)
      // and runs on until less than 0.04 is left.
      if (ae > 0.42f || (pose->crouch > 0.3f && ae > 0.1f)) pose->turning = 1;
      if (pose->turning) {
        float limit = (7.5f - 3.0f * w) * dt;
        pose->hips_yaw += math_clamp(e, -limit, limit);
        if (ae < 0.04f) pose->turning = 0;
      }
    }
    float twist = anim_wrap_angle(pose->hips_yaw - yaw);
    if (math_fabs(twist) > 1.05f) pose->hips_yaw = yaw + math_clamp(twist, -1.05f, 1.05f);
    // Speed in units of the figure's own size, so small and large figures change gait at matching
    // speeds.
    float r = s > 1e-6f ? speed / s : 0.0f;
    const GaitStyle* g = anim_gait_style(unit);
    stride = (float)g->stride * math_clamp(0.095f * r + 0.36f, 0.36f, 0.84f) * 0.01f;
    // Stance is the share of the cycle a foot spends on the ground. With two legs half a cycle
    // apart, 0.62 overlaps both feet in a walk, while 0.34 leaves moments with neither down in a
    // run.
    stance = r > 4.2f ? 0.34f : math_lerp(0.62f, 0.34f, math_smoothstep(1.2f, 4.2f, r));
  }
  stride *= s;
  float dir_x = moving ? vx / speed : 0.0f, dir_z = moving ? vz / speed : 0.0f;

  Vec3 rest[ANIM_MAX_LEGS];
  // Rest spots use the root and hips as updated above, so this must follow both.
  for (int32_t i = 0; i < legs; i++) {
    Vec3 r = anim_foot_rest(unit, pose, i, legs, mode, scale);
    rest[i] = anim_body_to_world(pose, r.x, r.z, pose->hips_yaw);
  }

  // 11. A new walk starts with the leg that trails most along the walking direction.
  if (moving && !pose->gait_started) {
    int32_t best = 0;
    float best_score = 0.0f;
    for (int32_t i = 0; i < legs; i++) {
      float score = (pose->foot[i].x - rest[i].x) * dir_x + (pose->foot[i].z - rest[i].z) * dir_z;
      // A foot already in the air counts as one unit further behind, which favours it as the first
      // leg.
      if (pose->step[i] >= 0.0f) score -= 1.0f;
      if (i == 0 || score < best_score) {
        best = i;
        best_score = score;
      }
    }
    // Puts the chosen leg 0.001 before the end of its stance, so the next advance normally lifts
    // it. With stance 0.62 and leg phase 0.5 the gait phase becomes 0.119, and the leg stands at
    // 0.619.
    pose->gait_phase = anim_frac(stance - anim_leg_phase(kind, best, legs) + 0.999f);
    pose->gait_started = 1;
  } else if (!moving) {
    pose->gait_started = 0;
  }

  // 12. Phase.
  float prev_phase = pose->gait_phase;
  // The rate lets the body travel one stride during one stance, so planted feet need not slide.
  // Stance 0.5, speed 2 and stride 0.5 give 2 cycles per second: 0.25 s on the ground, 0.5
  // covered.
  if (moving && stride > 0.0f) pose->gait_phase = anim_frac(pose->gait_phase + stance * speed / stride * dt);

  // 13. Each leg.
  int32_t candidate = -1;
  float candidate_need = 0.0f;
  for (int32_t i = 0; i < legs; i++) {
    Vec3* foot = &pose->foot[i];
    float off_x = foot->x - rest[i].x, off_z = foot->z - rest[i].z;
    float dist = math_sqrt(off_x * off_x + off_z * off_z);
    float ty = pose->hips_yaw;
    if (humanoid) ty += (i == 0 ? -0.12f : 0.12f) * (1.0f - pose->run);

    if (dist > 1.6f * s) {
      // Too far behind (a turn on the spot, a shove): the foot jumps home.
      *foot = vec3_make(rest[i].x, 0.0f, rest[i].z);
      pose->foot_yaw[i] = ty;
      pose->step[i] = -1.0f;
      continue;
    }
    if (pose->step[i] < 0.0f) {
      if (moving) {
        float leg_phase = anim_leg_phase(kind, i, legs);
        float p = anim_frac(leg_phase + pose->gait_phase);
        float p0 = anim_frac(leg_phase + prev_phase);
        float reach = (humanoid ? 0.95f : 0.75f) * stride;
        // A foot lifts when its phase crosses the end of stance in this step, when it trails far
        // late in stance, or when it is out of reach in any direction.
        if ((p0 < stance && stance <= p) || (off_x * dir_x + off_z * dir_z < -0.62f * stride && p > 0.8f * stance) ||
            dist > reach)
          anim_step_begin(pose, i);
      } else {
        float need = dist;
        // Twist counts as distance: about 0.42 rad alone reaches the 0.05 threshold of section 14.
        if (humanoid) need += math_fabs(anim_wrap_angle(pose->foot_yaw[i] - ty)) * 0.12f * s;
        if (need > 0.0f && (candidate < 0 || need > candidate_need)) {
          candidate = i;
          candidate_need = need;
        }
      }
      continue;
    }
    // Swinging.
    float duration;
    if (moving) {
      float lo = humanoid ? 0.13f : 0.08f;
      // The time the phase needs for the airborne share of the cycle. Stance 0.34, stride 0.84 and
      // speed 5 give 0.33 s.
      duration = stance > 0.0f ? math_clamp((1.0f - stance) * (stride / stance) / speed, lo, 0.42f) : lo;
    } else {
      duration = 0.2f + 0.14f * w;
    }
    pose->step[i] += dt / duration;
    float t = math_fmin(1.0f, pose->step[i]);
    float e = t * t * (3.0f - 2.0f * t);
    float target_x = rest[i].x, target_z = rest[i].z;
    if (moving) {
      // The rest spot moves on with the body during the swing, so the target adds the travel still
      // to come and lands the foot ahead of it.
      float ahead = 0.42f * stride, lead = (1.0f - pose->step[i]) * duration;
      target_x += dir_x * ahead + vx * lead;
      target_z += dir_z * ahead + vz * lead;
    }
    float h = humanoid ? 0.26f + 0.52f * pose->run : 0.36f + 0.36f * pose->run;
    float high = (kind == 9 || kind == 30) ? 1.7f : 1.0f;
    foot->x = math_lerp(pose->step_from[i].x, target_x, e);
    foot->z = math_lerp(pose->step_from[i].z, target_z, e);
    // The parabola peaks at a quarter of h, halfway through the swing: 0.065 for a walking
    // humanoid of scale 1.
    foot->y = (1.0f - t) * t * h * s * high;
    pose->foot_yaw[i] = pose->step_from_yaw[i] + anim_wrap_angle(ty - pose->step_from_yaw[i]) * e;
    if (t >= 1.0f) {
      // Landing: the body dips.
      pose->step[i] = -1.0f;
      foot->y = 0.0f;
      float j = legs > 2 ? 0.09f + 0.25f * w : 0.18f + 0.5f * w;
      // The kick goes into the velocity, so the bounce spring shows it from the next sub-step on.
      pose->bounce_vel -= (0.35f + 0.65f * pose->run) * j;
    }
  }

  // 14. Standing: the foot that needs it most steps, a few at a time, never two neighbours.
  if (!moving && candidate >= 0 && candidate_need > s * (humanoid ? 0.05f : 0.07f)) {
    int32_t swinging = 0;
    for (int32_t i = 0; i < legs; i++) swinging += pose->step[i] >= 0.0f;
    int32_t allowed = legs <= 2 ? 1 : legs / 2;
    int32_t neighbours_planted = 1;
    // Legs are taken as a ring in index order. With three legs only one may swing, so the
    // neighbour test is not needed there.
    if (legs >= 4) {
      int32_t before = (candidate + legs - 1) % legs, after = (candidate + 1) % legs;
      neighbours_planted = pose->step[before] < 0.0f && pose->step[after] < 0.0f;
    }
    if (swinging < allowed && neighbours_planted) anim_step_begin(pose, candidate);
  }
}

Vec3 anim_ik_joint(Vec3 a, const Vec3* b, float seg_len, const Vec3* hint, Vec3* bend_out) {
  Vec3 d = vec3_sub(*b, a);
  float len = vec3_length(d);
  // The floor keeps h at 0.02 or more, so an overstretched limb gives a slight bend instead of the
  // root of a negative number.
  float h = math_sqrt(math_fmax(0.0004f, seg_len * seg_len - len * len * 0.25f));
  Vec3 n = vec3_scale(d, 1.0f / math_fmax(len, 0.001f));
  // Removes the part of the hint that runs along the limb; what remains is square to it.
  Vec3 q = vec3_sub(*hint, vec3_scale(n, vec3_dot(*hint, n)));
  float ql = vec3_length(q);
  Vec3 bend;
  if (ql >= 0.02f) {
    bend = vec3_scale(q, 1.0f / ql);
  } else {
    // A hint along the limb gives no side to bend to: bend toward +z, taken square to the
    // limb so that both segments keep their length (and +x for a limb along z).
    Vec3 fallback = vec3_make(0.0f, 0.0f, 1.0f);
    bend = vec3_sub(fallback, vec3_scale(n, n.z));
    float bl = vec3_length(bend);
    if (bl < 0.02f) {
      bend = vec3_sub(vec3_make(1.0f, 0.0f, 0.0f), vec3_scale(n, n.x));
      bl = vec3_length(bend);
    }
    bend = vec3_scale(bend, 1.0f / bl);
  }
  if (bend_out) *bend_out = bend;
  return vec3_add(vec3_scale(vec3_add(a, *b), 0.5f), vec3_scale(bend, h));
}

// The humanoid skeleton: turns a unit and its pose into the joint frame the soldier model draws
// from (pelvis, spine, head, legs, arms and the held item), in model space: y up, +z forward,
// -x the unit's left. Without a usable pose the figure is animated from the unit record alone;
// under the static stance it rests as a wounded soldier in bed.
#include <cstdint>

#include "app/game_state.h"
#include "app/update.h"
#include "battle/grid.h"
#include "battle/unit.h"
#include "data/tables.h"
#include "scene/anim.h"
#include "scene/figure.h"

namespace {

constexpr float THIGH = 0.378f;      // thigh and shin
constexpr float UPPER_ARM = 0.272f;  // upper arm and forearm
constexpr float LEG_REACH2 = 0.559504f;  // squared reach of a leg from the hips line

// Lets a temporary be passed as the second point, since vec3_lerp wants that one by address.
Vec3 lerp3(Vec3 a, Vec3 b, float t) { return vec3_lerp(a, &b, t); }

// Gives -1 for an index outside the item table, so the later tests for class 3 simply fail for
// such a unit.
int32_t held_item_class(const Unit* unit) {
  int32_t item = unit->weapon;
  if (item < 0 || item >= ITEM_TYPE_COUNT) return -1;
  return data_item_types[item].item_class;
}

}  // namespace

// allow_idle 0: the unit counts as not alive, so no idle crouch, lean or aim twist.
static void skeleton_build(const Unit* unit, const UnitPose* pose, float scale, int32_t heavy, int32_t allow_idle,
                           SoldierFrame* out) {
  // Written as a negated comparison so that NaN is replaced along with zero and negative scales;
  // pose lengths are divided by scale below.
  if (!(scale > 1e-6f)) scale = 1.0f;
  int32_t kind = unit->kind;
  int32_t person = unit_kind_is_soldier(kind);
  // True for kinds that are neither soldiers nor kind 8. They get no breathing, idle sway or
  // shoulder set, and their right hand sits closer to the grip.
  int32_t machine_like = !person && kind != 8;
  // A pose still marked fresh counts as no pose. From here on, P being null selects the branch
  // that works from the unit record.
  const UnitPose* P = pose && !pose->fresh ? pose : nullptr;
  int32_t still = anim_pose_static;
  const GaitStyle* G = anim_gait_style(unit);
  float b = draw_build_factor(unit, heavy);
  float w = anim_kind_weight(kind);
  int32_t slot = anim_unit_array_index(unit);

  // ---- inputs ----
  float c = 0.0f, l = 0.0f, ay = 0.0f;
  // The slot is range-checked here because it indexes the per-unit blend arrays below. When any
  // condition fails, crouch, lean and aim twist stay 0.
  int32_t live = allow_idle && game_state == PLAY && slot >= 0 && slot < battle_unit_count && unit->alive;
  if (!still && live) {
    c = unit_crouch_blend[slot];
    l = unit_lean_blend[slot];
    ay = unit_aim_twist[slot];
  }
  float aim = P ? P->aim : unit->aim_blend;
  float run = P ? P->run : unit->move_blend;
  // Crouch depth: a lean alone gives 0.25, a full crouch alone 0.75, both together 1.
  float k = 0.25f * l + 0.75f * c;
  // A hunkered unit that is nearly standing still goes down to depth 1, but rises to 0.25 when
  // fully aimed. The gait's own crouch, a percentage, is then applied as a lower bound.
  if (unit->hunker && run < 0.3f) k = math_fmax(k, 1.0f - 0.75f * aim);
  k = math_fmax(k, still ? 0.0f : (float)G->crouch / 100.0f);
  float sigma1, sigma2;
  if (P) {
    // Offsets the phase of breathing and sway for each figure, so that a group does not move in
    // unison.
    float pose_slot = (float)anim_pose_index(P);
    sigma1 = 1.7f * pose_slot;
    sigma2 = 3.4f * pose_slot;
  } else {
    sigma1 = 3.0f * unit->pos_x;
    sigma2 = 6.0f * unit->pos_x;
  }
  float breath = (!still && !machine_like) ? math_sin(1.9f * game_time + (float)kind + sigma1) : 0.0f;
  float r = P ? P->recoil : 0.6f * unit->pulse;
  float u = P ? P->bounce / scale : 0.0f;
  float fx = 0.0f, fz = 0.0f, tau = 0.0f;
  if (P) {
    // Turns the flinch from world axes into the body's own, so a push along the facing direction
    // comes out as +z whichever way the unit looks.
    float cy = math_cos(P->yaw), sy = math_sin(P->yaw);
    fx = (cy * P->flinch_x - sy * P->flinch_z) / scale;
    fz = (cy * P->flinch_z + sy * P->flinch_x) / scale;
    // Twist of the hips against the body's facing, wrapped so that crossing the half-turn does not
    // spin the pelvis round.
    tau = anim_wrap_angle(P->hips_yaw - P->yaw);
  }
  int32_t item_class = held_item_class(unit);
  float use = 0.0f;
  if (item_class == 3 && slot >= 0 && unit_use_pulse[slot] > 0.0f) {
    // As the pulse falls from 1 to 0, t runs from 0 to 1: use rises over the first 0.22, holds at
    // 1 until 0.55 and fades out by the end. A pulse of 0.5 gives full use.
    float t = 1.0f - unit_use_pulse[slot];
    use = (1.0f - math_smoothstep(0.55f, 1.0f, t)) * math_smoothstep(0.0f, 0.22f, t);
  }

  // ---- legs ----
  float fwd[2] = {0.0f, 0.0f};
  float swing[2] = {0.0f, 0.0f};  // 1 while the leg swings
  float ground_under_root = P ? bmap_ground_height(P->root_x, P->root_z) : 0.0f;
  for (int32_t i = 0; i < 2; i++) {
    float side = i == 0 ? -1.0f : 1.0f;
    Vec3 ankle;
    float phi, theta;
    if (P) {
      Vec3 foot = P->foot[i];
      // Only x and z are taken from the transformed point. Height is worked out separately, as the
      // ground's offset from the ground under the root plus the foot's own lift.
      Vec3 m = anim_world_to_model(vec3_make(foot.x, 0.0f, foot.z));
      ankle = vec3_make(m.x, (anim_ground_offset(foot.x, foot.z, ground_under_root) + foot.y) / scale, m.z);
      // How far the foot is ahead along the hips' heading rather than the body's, so strides still
      // read correctly while the hips are twisted.
      fwd[i] = ankle.x * math_sin(tau) + ankle.z * math_cos(tau);
      phi = anim_wrap_angle(P->foot_yaw[i] - P->yaw);
      // A negative step means the foot is planted. In a swing the pitch starts near 0.65 at full
      // run with the toes down, is back to 0 by 0.55 and ends at -0.28 with the heel leading.
      if (P->step[i] >= 0.0f) {
        swing[i] = 1.0f;
        float t = math_fmin(1.0f, P->step[i]);
        theta = ((1.0f - math_smoothstep(0.0f, 0.55f, t)) * 0.95f * math_smoothstep(-0.2f, 0.12f, t) -
                 0.28f * math_smoothstep(0.55f, 0.9f, t)) *
                run;
      } else if (fwd[i] < -0.1f) {
        theta = math_fmin(1.0f, 2.4f * (-0.1f - fwd[i])) * math_fmax(run, 0.4f);  // trailing: on the toes
      } else if (fwd[i] > 0.18f) {
        theta = (fwd[i] - 0.18f) * -1.4f * run;  // leading: on the heel
      } else {
        theta = 0.0f;
      }
    } else {
      // Converts the phase from radians to turns and sets the legs half a cycle apart. Below 0.5
      // the foot swings forward from -0.3 to 0.3, above it the planted foot slides back to -0.3,
      // so both pieces meet without a jump. Lift peaks at 0.13 halfway through the swing.
      float h = anim_frac(unit->track_phase * 0.159155f + (i == 0 ? 0.75f : 0.25f));
      float f = h < 0.5f ? 8.0f * h * h * (0.9f - 1.2f * h) - 0.3f : 0.9f - 1.2f * h;
      fwd[i] = f * run;
      float lift = h < 0.5f ? (1.04f - 2.08f * h) * h * run : 0.0f;
      float e = still ? 0.0f : 1.0f;
      // At rest the left foot stands 0.07 ahead and the right 0.07 behind; running blends this
      // stagger into the stride. The static stance drops both the stagger and the gait's width.
      ankle = vec3_make(side * 0.13f * b * math_lerp(1.0f, (float)G->width / 100.0f, e), lift,
                        math_lerp(-side * 0.07f * e, f, run));
      phi = 0.0f;
      if (h < 0.5f)
        theta = ((1.0f - math_smoothstep(0.0f, 0.55f, 2.0f * h)) * 0.8f -
                 0.25f * math_smoothstep(0.6f, 1.0f, 2.0f * h)) *
                run;
      else
        theta = math_fmax(0.0f, -0.1f - f) * 2.4f * run;
      // Kneeling.
      ankle = lerp3(ankle, vec3_make(side * 0.13f * b, 0.0f, i == 0 ? 0.29f : -0.32f), c);
    }
    if (i == 1) theta = math_lerp(theta, 0.95f, (1.0f - run) * c);  // the kneeling foot on its toes
    // The boot pivots on its toe or its heel.
    float pa = theta > 0.0f ? 0.09f : -0.08f, po = theta > 0.0f ? -0.09f : 0.08f;
    // The pivot is the point that stays on the ground: 0.09 ahead of the ankle when the heel
    // lifts, 0.08 behind it when the toes lift.
    Vec3 pivot = vec3_make(ankle.x + math_sin(phi) * pa, ankle.y, ankle.z + math_cos(phi) * pa);
    Mat34* foot = &out->foot[i];
    anim_make_frame(foot, pivot, phi, theta, 0.0f);
    // The frame must be built at the pivot first, because this reads that position before
    // replacing it. For a flat foot the offsets cancel, leaving the foot origin 0.07 and the ankle
    // joint 0.14 above the sole.
    foot->translation = draw_frame_point(foot, 0.0f, 0.07f, po);
    out->ankle[i] = draw_frame_point(foot, 0.0f, 0.07f, 0.0f);
  }
  Vec3 a0 = out->ankle[0], a1 = out->ankle[1];

  // ---- pelvis ----
  float psi = math_clamp(0.34f * (fwd[0] - fwd[1]), -0.26f, 0.26f) * run * (float)G->sway;
  float bob, sz, sx;
  // 1 when only the left leg swings, -1 when only the right does, otherwise 0. Without a pose
  // swing is not filled in, so this stays 0.
  float qd = swing[0] - swing[1];
  if (P) {
    // The factor is two full turns per gait cycle, giving one rise and fall for each step.
    bob = -0.00032f * math_cos(12.566f * (P->gait_phase - 0.17f)) * math_clamp(run, 0.0f, 1.0f) * (float)G->bob;
    sz = math_clamp(0.3f * (1.0f - run) * (a0.z + a1.z), -0.12f, 0.12f);
    // Weight moves over the standing leg: when the left foot swings, sx is positive, towards the
    // right. Heavier kinds shift further.
    sx = math_clamp((0.035f * qd - 0.0175f * run * qd) * (1.0f + w) + 0.35f * (a0.x + a1.x), -0.12f, 0.12f);
  } else {
    bob = still ? 0.0f : 0.03f * math_fabs(math_cos(unit->track_phase)) * run;
    sz = sx = 0.0f;
  }
  if (!still && !machine_like)
    sx += 0.012f * math_sin(2.0f * (float)kind + sigma2 + 0.55f * game_time) * (1.0f - run) * (1.0f - c);
  Vec3 pelvis = vec3_make(0.35f * fx + sx,
                          0.862f - 0.3f * k - 0.09f * c + 0.003f * breath - 0.02f * run + u + bob,
                          0.8f * sz - 0.04f * k - 0.1f * r + 0.35f * fz + 0.2f * use);
  // The hips come down until both feet are within the legs' reach, never below 0.34.
  for (int32_t i = 0; i < 2; i++) {
    float side = i == 0 ? -1.0f : 1.0f;
    Vec3 a = out->ankle[i];
    // Measured from the hip socket, not the pelvis centre. A foot 0.3 ahead with its ankle at 0.14
    // allows a height of about 0.825, so a standing pelvis at 0.862 comes down. The 0.02 floor
    // keeps the root real when a foot is out of reach.
    float dx = a.x - pelvis.x - side * 0.11f * b * math_cos(tau);
    float dz = a.z - pelvis.z;
    pelvis.y = math_fmin(pelvis.y, a.y + math_sqrt(math_fmax(0.02f, LEG_REACH2 - dx * dx - dz * dz)));
  }
  pelvis.y = math_fmax(pelvis.y, 0.34f);
  out->pelvis_point = pelvis;
  // Built only after the height is settled, since the hip joints are taken from this frame.
  anim_make_frame(&out->pelvis, pelvis, 0.01f * psi + tau, 0.08f * k + 0.05f * run, -0.05f * run * qd);

  // ---- knees ----
  for (int32_t i = 0; i < 2; i++) {
    float side = i == 0 ? -1.0f : 1.0f;
    out->hip[i] = draw_frame_point(&out->pelvis, side * 0.11f * b, 0.0f, 0.0f);
    Vec3 toes = out->foot[i].z_axis;
    // The knee points midway between the hips' heading and the toes, and delta splays it slightly
    // outwards on its own side.
    float lambda = (tau + math_atan2(toes.x, toes.z)) * 0.5f + 0.005f * psi;
    float delta = side * 0.1f;
    float cl = math_cos(lambda), sl = math_sin(lambda);
    Vec3 hint = vec3_make(sl + delta * cl, 0.12f, cl - delta * sl);
    out->knee[i] = anim_ik_joint(out->hip[i], &out->ankle[i], THIGH, &hint, &out->foot_dir[i]);
    // A flat foot on level ground has its ankle at 0.14 and passes this test, so its knee stays
    // off the floor. A foot well below the root's ground leaves the knee free to go lower.
    if (out->ankle[i].y > 0.13f) out->knee[i].y = math_fmax(out->knee[i].y, 0.07f);
  }

  // ---- spine and head ----
  float p, rho, tau2;
  if (still) {
    p = 0.08f;
    rho = 0.0f;
    tau2 = 0.0f;
  } else {
    float torso = (float)G->torso;
    // Forward pitch of the spine: crouching and running add to it, recoil throws it back. A torso
    // value of 100 adds 0.17 at full run.
    p = 0.0017f * torso * run + 0.5f * k + 0.1f - 0.4f * r + 1.5f * fz + 0.25f * use;
    rho = 1.5f * fx + 0.03f * run * qd;
    if (P) {
      p += (0.003f * torso + 0.7f) * P->lean_fwd;
      rho += 0.8f * P->lean_side;
    }
    // Little of the hips' twist reaches the chest, and the stride's yaw is reversed so the
    // shoulders counter the pelvis.
    tau2 = 0.12f * tau - 0.011f * psi;
  }
  p = math_clamp(p, -0.5f, 1.1f);
  rho = math_clamp(rho, -0.5f, 0.5f);
  Vec3 neck_point = vec3_add(pelvis, vec3_make(0.37f * math_sin(rho), 0.375f * math_cos(rho) * math_cos(p),
                                               0.37f * math_sin(p)));
  out->neck_point = neck_point;
  // The blend works out to 0.84 p + 0.144, so the chest is bent further than the spine when
  // upright (0.1 gives 0.228) and level with it at 0.9.
  anim_make_frame(&out->chest, neck_point, tau2 + 0.35f * aim, math_lerp(p, 0.8f * p + 0.18f, 0.8f), -rho);
  Vec3 neck = draw_frame_point(&out->chest, 0.0f, 0.16f, 0.0f);
  // Offset in model axes instead of the chest's, which keeps the head above the neck as the chest
  // tips. Beyond a pitch of 0.5 it also sinks.
  out->head_point = vec3_add(neck, vec3_make(0.03f * rho, 0.19f - 0.08f * math_fmax(0.0f, p - 0.5f),
                                             0.05f * p + 0.015f - 0.25f * fz));
  float head_turn = P ? (1.0f - 0.4f * c) * P->head_turn : 0.0f;
  anim_make_frame(&out->head, out->head_point, head_turn, -0.05f * k - draw_head_nod - 1.2f * fz,
                  -0.4f * rho - 0.5f * fx);

  // ---- arms and the held item ----
  float yb = neck_point.y + 0.004f * breath;
  float cz = neck_point.z;
  // Blends the held item from a low ready position up to the aiming height.
  Vec3 rest = lerp3(vec3_make(0.05f, yb - 0.12f, cz + 0.25f), vec3_make(0.1f, yb + 0.16f, cz + 0.3f), aim);
  float shoulder_set = 0.0f;
  if (!machine_like) shoulder_set = ((float)G->sway - 100.0f) * 0.002f + (draw_look_variant(unit) ? 0.05f : 0.0f);
  // Both angles fade out with aim, so a fully aimed item starts out level and straight ahead.
  float gamma = (0.35f + shoulder_set) * (1.0f - aim);
  float beta = -0.45f * (1.0f - aim);
  Vec3 T;
  if (item_class == 3) {
    // A device: held low at the side, raised to the chest and pushed forward while used.
    T = lerp3(lerp3(vec3_make(-0.31f, yb - 0.3f, cz + 0.2f), vec3_make(-0.22f, yb + 0.3f, cz + 0.06f), aim),
              vec3_make(0.02f, yb - 0.04f, cz + 0.4f), use);
    gamma = math_lerp(math_lerp(0.9f * run - 0.85f, -2.15f, aim), 0.45f, use);
    beta = math_lerp(math_lerp(0.25f, 0.35f, aim), 0.2f, use);
  } else {
    // Crouching or leaning tucks the item in, but aiming cancels that. The aim twist works the
    // other way and counts only while aiming.
    float t = math_fmax(c, l) * (1.0f - aim);
    T = lerp3(rest, vec3_make(0.1f, yb - 0.1f, 0.17f - 0.12f * c), t);
    gamma = math_lerp(gamma, -0.75f, t);
    beta = math_lerp(beta, -0.55f - 0.45f * c, t) - 0.45f * aim * ay;
  }
  if (kind == 8) T = vec3_make(0.0f, yb - 0.28f, cz + 0.14f);
  // The arms turn with the hips' twist about the top of the spine.
  float alpha = tau * (1.0f - 0.6f * aim);
  float ca = math_cos(alpha), sa = math_sin(alpha);
  // T.x is relative to the spine but T.z is absolute, hence cz is removed before the turn and
  // added back after. Part of the bob is taken out again so the item moves less than the body.
  Vec3 grip_point = vec3_make(ca * T.x + sa * (T.z - cz) + neck_point.x,
                              T.y + 0.004f * breath - 0.002f * aim * breath - (0.35f - 0.175f * aim) * bob -
                                  0.03f * rho + 0.05f * r,
                              ca * (T.z - cz) + cz - sa * T.x - 0.2f * r);
  float grip_pitch = gamma - (item_class == 3 ? 0.0f : 0.4f * r) - 0.8f * fz;
  anim_make_frame(&out->grip, grip_point, alpha + beta + 0.7f * fx, grip_pitch, 0.0f);
  Vec3 D = out->grip.z_axis;

  // Hands.
  float eps = P ? 0.0f : 0.06f * unit->pulse;
  // Indexes from 40 up ask for a grip offset of their own; other items put the left hand 0.24
  // ahead of the grip.
  int32_t equipment = unit->weapon >= 40 && unit->weapon < ITEM_TYPE_COUNT;
  float d_left = equipment ? draw_item_grip_offset(unit->weapon) : 0.24f;
  float d_right = machine_like ? -0.02f : -0.075f;
  float d_hand[2] = {d_left, d_right};
  for (int32_t i = 0; i < 2; i++)
    out->hand_point[i] = vec3_add(vec3_add(grip_point, vec3_scale(D, d_hand[i])), vec3_make(0.0f, -0.06f, -eps));
  if (item_class == 3) {
    out->hand_point[0] = grip_point;
    // The free right hand swings against the right leg, and joins the left at the device as aim or
    // use grows.
    Vec3 low = vec3_make(neck_point.x + 0.31f, pelvis.y + 0.04f - 0.1f * math_fabs(fwd[1]),
                         cz - 0.04f - 0.75f * run * fwd[1]);
    out->hand_point[1] = lerp3(low, vec3_sub(grip_point, vec3_scale(D, 0.1f)), math_fmax(aim, use));
  }
  if (kind == 8 && (game_state != BASE || run > 0.3f)) {
    // Arms swinging with the legs.
    for (int32_t i = 0; i < 2; i++) {
      float side = i == 0 ? -1.0f : 1.0f;
      out->hand_point[i] = vec3_make(side * 0.27f * b + neck_point.x, pelvis.y + 0.17f * run + 0.02f,
                                     cz - 0.03f + 0.12f * run - 0.65f * run * fwd[i]);
    }
  }
  // Comes after the other hand placements so that it overrides them all and lays the arms along
  // the body.
  if (still) {
    for (int32_t i = 0; i < 2; i++) {
      float side = i == 0 ? -1.0f : 1.0f;
      out->hand_point[i] = vec3_make(side * 0.27f * b, pelvis.y - 0.04f, cz + 0.02f);
    }
  }

  // Shoulders, elbows and the hand frames.
  float set = 0.35f * aim;
  for (int32_t i = 0; i < 2; i++) {
    float side = i == 0 ? -1.0f : 1.0f;
    // The offset is turned by the same 0.35 as the chest's aim yaw but the opposite way, so the
    // shoulder line stays square while the chest turns.
    out->shoulder[i] = draw_frame_point(&out->chest, side * 0.235f * b * math_cos(set), 0.13f,
                                        side * 0.235f * b * math_sin(set) - 0.01f);
    if (still) {
      // The joint solver is bypassed here: the elbow sits at the arm's midpoint, nudged 0.02
      // outwards.
      Vec3 mid = vec3_scale(vec3_add(out->shoulder[i], out->hand_point[i]), 0.5f);
      out->elbow[i] = vec3_make(mid.x + side * 0.02f, mid.y, mid.z);
    } else {
      Vec3 hint = vec3_make(side * 0.55f, -0.8f, -0.15f);
      out->elbow[i] = anim_ik_joint(out->shoulder[i], &out->hand_point[i], UPPER_ARM, &hint, nullptr);
    }
    // Both hands share the grip's orientation and differ only in position, so the grip must be
    // complete by now.
    out->hand[i] = out->grip;
    out->hand[i].translation = out->hand_point[i];
  }
}

void anim_skeleton(const Unit* unit, const UnitPose* pose, float scale, int32_t heavy, SoldierFrame* out) {
  skeleton_build(unit, pose, scale, heavy, 1, out);
}

// Leaves out only the crouch, lean and aim twist blends. Breathing, hunkering, recoil and the
// stride still apply.
void anim_skeleton_without_idle(const Unit* unit, const UnitPose* pose, float scale, int32_t heavy,
                                SoldierFrame* out) {
  skeleton_build(unit, pose, scale, heavy, 0, out);
}

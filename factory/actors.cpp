// The factory's actors as the scene draws them last each frame: the impact marks, the dents on
// hit machines, the battle units, the other players of a co-operative run, the player's own body
// while down, the boss's armour plates, the beams of machines aiming at this player, the pickups
// and the first-person weapon with the arms and hands.
#include "factory/scene.h"

#include "app/settings.h"
#include "app/update.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/rng.h"
#include "factory/coop.h"
#include "factory/factory.h"
#include "factory/fight.h"
#include "factory/level.h"
#include "factory/player.h"
#include "factory/run.h"
#include "render/model_kit.h"
#include "scene/anim.h"
#include "scene/fx.h"
#include "scene/soldier.h"
#include "scene/unit_draw.h"
#include "squad/squad.h"

// Draws in world space after the rest of the scene, with fac_draw_actors as the one entry point.
// Each helper walks a table kept by the simulation (marks, units, mates, pickups), skips what is
// gone or out of range, and builds a model matrix from identity. The helpers share global drawing
// state: mdl_seed, mdl_glow, mdl_material_remap, anim_pose_slot and fx_unit_index. Whoever sets
// one of these puts it back before returning, or the next model would inherit it. The value 2 in
// fac_state swaps the first-person weapon for the player's lying body.
constexpr float MARK_RANGE = 34.0f;
constexpr float PICKUP_RANGE = 30.0f;

// Adds the two axis distances, which is cheap but longer than the straight line on a diagonal.
// With the player at (10, 10), a mark at (30, 25) counts as 35 and fails MARK_RANGE, though it is
// only 25 away.
static float manhattan(float x, float z) { return math_fabs(x - fac_player_x) + math_fabs(z - fac_player_z); }

// ---- impact marks and dents ----

static void draw_mark(const FacMark* m) {
  static const float SCORCH[3] = {0.025f, 0.025f, 0.028f};
  // Indexed by m->kind. draw_marks drops kinds above FAC_MARK_WOOD before calling, so raising that
  // limit needs a matching row here.
  static const float HOLE[5][3] = {
      {0.36f, 0.35f, 0.33f}, {0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {0.55f, 0.56f, 0.6f}, {0.5f, 0.38f, 0.22f}};
  mdl_identity();
  // The small step along the surface normal keeps the thin box from lying in the same plane as the
  // wall or floor.
  mdl_translate(m->x + 0.006f * (float)m->nx, m->y + 0.006f * (float)m->ny, m->z + 0.006f * (float)m->nz);
  // The mark boxes are thin along y. A wall facing x or z needs a quarter turn to bring that thin
  // axis onto its normal; floors and ceilings need none.
  if (m->nx != 0)
    mdl_rotate_z(MATH_PI / 2.0f);
  else if (m->nz != 0)
    mdl_rotate_x(MATH_PI / 2.0f);
  // Applied after the tilt, so the mark spins within its own surface.
  mdl_rotate_y(m->rotation);
  // The seed comes from the position alone, so a mark keeps the same look from frame to frame.
  mdl_seed = 9.0f * m->x;
  float a = game_time - m->time;
  if (m->kind == FAC_MARK_SCORCH) {
    mdl_box_at(0.0f, 0.0f, 0.0f, 1.4f, 0.003f, 1.4f, 0.003f, SCORCH, 17);
  } else if (m->kind == FAC_MARK_ENERGY) {
    mdl_box_at(0.0f, 0.0f, 0.0f, 0.16f, 0.003f, 0.16f, 0.003f, SCORCH, 17);
    // The glow fades in step with the cut-off: 4 at the hit, 2 after 1.5 seconds and nearly 0 at 3
    // seconds, so it ends without a jump.
    if (a < 3.0f) mdl_glow_box_at(0.0f, 0.002f, 0.0f, 0.048f, 0.003f, 0.048f, 1.0f, 0.45f, 0.1f, 4.0f - 1.333f * a);
  } else {
    mdl_box_at(0.0f, 0.0f, 0.0f, 0.114f, 0.003f, 0.114f, 0.003f, HOLE[m->kind], 17);
    if (a < 0.6f) mdl_glow_box_at(0.0f, 0.003f, 0.0f, 0.03f, 0.003f, 0.03f, 1.0f, 0.6f, 0.25f, 6.0f - 10.0f * a);
  }
  mdl_seed = 0.0f;
}

static void draw_marks() {
  // The impact count can exceed the table size, so the loop is held to the slots that exist.
  int32_t n = math_imin(FAC_MARKS, fac_impact_count);
  for (int32_t i = 0; i < n; i++) {
    const FacMark* m = &fac_marks[i];
    if (m->kind > FAC_MARK_WOOD) continue;  // removed, or nothing known
    if (manhattan(m->x, m->z) > MARK_RANGE) continue;
    if (m->box >= 0 && m->box < fac_box_count && fac_boxes[m->box].hp < 0.5f) continue;  // the crate is gone
    draw_mark(m);
  }
}

// Hit angles are stored relative to the machine, so adding the current facing makes the dents turn
// with it. At most four hits per machine are shown, each for 30 seconds.
static void draw_dents() {
  static const float DENT[3] = {0.02f, 0.02f, 0.022f};
  for (int32_t i = 0; i < battle_unit_count; i++) {
    const Unit* u = &battle_units[i];
    if (!u->alive || u->dead_time > 0.0f) continue;
    float r = u->kind == FAC_BOSS_KIND ? 1.1f : u->kind == 7 || u->kind == 16 ? 0.55f : 0.34f;
    const FacEnemyAi* ai = &fac_enemy_ai[i];
    int32_t n = math_imin(4, ai->hit_count);
    for (int32_t j = 0; j < n; j++) {
      float a = game_time - ai->hit_time[j];
      if (a >= 30.0f) continue;
      float th = ai->hit_angle[j] + u->facing;
      mdl_identity();
      mdl_translate(u->pos_x + r * math_sin(th), ai->hit_height[j], u->pos_z + r * math_cos(th));
      mdl_box(0.045f, 0.045f, 0.045f, 0.04f, DENT[0], DENT[1], DENT[2], 2);
      if (a < 4.0f) mdl_glow_box_at(0.0f, 0.0f, 0.0f, 0.035f, 0.035f, 0.035f, 1.0f, 0.45f, 0.1f, 5.0f - 1.25f * a);
    }
  }
}

// ---- units, the own body, the boss's plates and the aiming beams ----

// The player's own soldier lying where the player went down.
static void draw_own_body() {
  // A member index outside the roster falls back to the first soldier.
  int32_t m = world_site_member >= 0 && world_site_member < SQUAD_ROSTER_MAX ? world_site_member : 0;
  // A copy, so the pose and death values set below never reach the roster entry.
  Unit body = squad_roster[m];
  body.pos_x = fac_player_x;
  body.pos_z = fac_player_z;
  body.facing = fac_player_yaw;
  body.facing_target = fac_player_yaw;
  body.alive = 0;
  body.weapon = fac_weapon_slot;
  // The added hundredth keeps dead_time above zero even in the first frame after going down.
  body.dead_time = fac_end_time + 0.01f;
  anim_pose_slot = 61;
  draw_unit(&body);
  anim_pose_slot = -1;
}

// The other players of a co-operative run, each under its own pose slot; the one the camera
// follows while this player is down is not drawn (the view is its eyes), nor one whose body
// overlaps the player's (all start at the start room's centre: the camera would stand inside
// the mate's head).
static void draw_coop_players() {
  if (!fac_coop_on) return;
  int32_t followed = fac_spectated_player();
  const float overlap = 2.0f * 0.32f;  // two bodies of the player's radius
  for (int32_t i = 0; i < FAC_COOP_PLAYERS; i++) {
    FacCoopPlayer* c = &fac_coop_players[i];
    // Negative health marks a mate whose first state report has not arrived, so there is no
    // position to draw yet.
    if (i == fac_own_index || !c->present || c->health < 0 || i == followed) continue;
    float dx = c->unit.pos_x - fac_player_x, dz = c->unit.pos_z - fac_player_z;
    // Compared as squares to avoid a root: at 0.5 apart, 0.25 is below 0.4096 and the mate is
    // skipped.
    if (dx * dx + dz * dz < overlap * overlap) continue;
    anim_pose_slot = 40 + i;
    draw_unit(&c->unit);
  }
  anim_pose_slot = -1;
}

static void draw_boss_plates() {
  // The slot also holds negative markers while no boss machine stands, and this test rejects them
  // before they are used as an index.
  if (fac_boss_slot < 0 || fac_boss_slot >= battle_unit_count) return;
  const Unit* boss = &battle_units[fac_boss_slot];
  if (!boss->alive) return;
  static const float STUB[3] = {0.03f, 0.03f, 0.03f};
  for (int32_t m = 0; m < FAC_BOSS_PLATES; m++) {
    Vec3 p = fac_boss_part_pos(boss, m);
    mdl_identity();
    mdl_translate(p.x, p.y, p.z);
    mdl_rotate_y(boss->facing);
    if (fac_boss_armour[m] > 0.0f) {
      // Pulses between 1 and 5, with the plate number shifting the phase so the plates do not
      // blink together.
      mdl_glow = 3.0f + 2.0f * math_sin(5.0f * game_time + (float)m);
      mdl_box(0.13f, 0.13f, 0.13f, 0.13f, 1.0f, 0.12f, 0.05f, 5);
      mdl_glow = 0.0f;
    } else {
      mdl_box(0.12f, 0.12f, 0.12f, 0.12f, STUB[0], STUB[1], STUB[2], 2);
      // Rolled for each broken plate in each frame, which gives about six bursts a second at 60
      // frames.
      if (rng_fx_next() < 0.1f) fac_particle_burst(12, p.x, p.y, p.z);
    }
  }
}

static void draw_aim_beams() {
  Vec3 eye = fac_eye_pos();
  // The beam aims a little below the eye and stops at 97 percent of the way, so it does not run
  // into the camera.
  eye.y -= 0.3f;
  for (int32_t i = 0; i < battle_unit_count; i++) {
    const Unit* u = &battle_units[i];
    const FacEnemyAi* ai = &fac_enemy_ai[i];
    if (!u->alive || ai->aim <= 0.0f) continue;
    // ai->target is an index into the target list, not a player number, so it is range-checked and
    // then translated before the comparison.
    if (ai->target < 0 || ai->target >= fac_target_count || fac_target_player(ai->target) != fac_own_index) continue;
    float f = u->facing;
    Vec3 a = vec3_make(u->pos_x + 0.45f * math_sin(f), 0.68f * fac_kind_height(u->kind), u->pos_z + 0.45f * math_cos(f));
    Vec3 b = vec3_make(a.x + 0.97f * (eye.x - a.x), a.y + 0.97f * (eye.y - a.y), a.z + 0.97f * (eye.z - a.z));
    mdl_identity();
    // Glow and width both grow with the aim: at 0.5 the glow is 5 and the width 0.007.
    mdl_glow = 2.0f + 6.0f * ai->aim;
    mdl_beam(a, &b, 0.004f + 0.006f * ai->aim, 0.0f, FAC_PALETTE[16], 5);
    mdl_glow = 0.0f;
  }
}

// ---- pickups ----

static void draw_pickup(const FacPickup* p, int32_t m) {
  // The slot number serves as a phase, so neighbouring pickups bob, spin and pulse out of step.
  float t = game_time, fm = (float)m;
  mdl_identity();
  mdl_translate(p->x, 0.55f + 0.06f * math_sin(2.2f * t + fm), p->z);
  mdl_rotate_y(1.6f * t + fm);
  if (p->kind == 0) {
    mdl_scale(1.3f);
    draw_item(p->value, 0.0f);
  } else if (p->kind == FAC_PICKUP_HEALTH) {
    fac_emit_coded_box(0.0f, 0.0f, 0.0f, 0.2f, 0.14f, 0.14f, 0x8c);
    mdl_glow_cross_at(0.0f, 0.0f, 0.142f, 0.08f, 1.0f, 0.1f, 0.08f);
    mdl_glow_cross_at(0.0f, 0.0f, -0.142f, 0.08f, 1.0f, 0.1f, 0.08f);
  } else if (p->kind == 3) {
    fac_emit_coded_box(0.0f, 0.0f, 0.0f, 0.34f, 0.2f, 0.24f, 0x80);
    fac_emit_coded_box(0.0f, 0.21f, 0.0f, 0.36f, 0.02f, 0.26f, 0x62);
    mdl_glow_box_at(0.0f, 0.05f, 0.245f, 0.2f, 0.05f, 0.005f, 1.0f, 0.55f, 0.1f, 2.5f + math_sin(4.0f * t + fm));
  } else {
    fac_draw_compact_model(FAC_MODELS[14], 1.0f);
  }
  // The glowing square on the floor, in world axes.
  const float* c = FAC_PALETTE[p->kind == FAC_PICKUP_HEALTH ? 16 : p->kind == 3 ? 21 : 20];
  float glow = 0.9f + 0.5f * math_sin(3.0f * t + fm);
  // Starting again from identity drops the bob and spin of the item above.
  mdl_identity();
  mdl_translate(p->x, 0.015f, p->z);
  mdl_glow_box_at(0.42f, 0.0f, 0.0f, 0.02f, 0.004f, 0.44f, c[0], c[1], c[2], glow);
  mdl_glow_box_at(-0.42f, 0.0f, 0.0f, 0.02f, 0.004f, 0.44f, c[0], c[1], c[2], glow);
  mdl_glow_box_at(0.0f, 0.0f, 0.42f, 0.44f, 0.004f, 0.02f, c[0], c[1], c[2], glow);
  mdl_glow_box_at(0.0f, 0.0f, -0.42f, 0.44f, 0.004f, 0.02f, c[0], c[1], c[2], glow);
}

static void draw_pickups() {
  for (int32_t m = 0; m < fac_pickup_count && m < FAC_PICKUPS_MAX; m++) {
    const FacPickup* p = &fac_pickups[m];
    if (p->taken || manhattan(p->x, p->z) > PICKUP_RANGE) continue;
    draw_pickup(p, m);
  }
}

// ---- the first-person weapon ----

static void forearm(float ax, float ay, float az, float bx, float by, float bz, float w, float shape) {
  static const float SLEEVE[3] = {0.1f, 0.1f, 0.11f};
  Vec3 a = {ax, ay, az}, b = {bx, by, bz};
  mdl_beam(a, &b, w, shape, SLEEVE, 13);
}

static void hand_at(float x, float y, float z, float side) {
  // A failed push returns without a pop, which keeps the matrix stack balanced.
  if (!mdl_push()) return;
  mdl_translate(x, y, z);
  draw_hand(side, FAC_PALETTE[1]);
  mdl_pop();
}

// Places a frame at the eye, turns it by yaw and pitch, then shifts it by aim, bob and recoil
// before drawing the item and both arms in it.
static void draw_weapon_view() {
  float a = fac_aim, b = fac_bob_phase, k = fac_recoil_kick;
  int32_t left = cfg_factory_option != 0;
  float S = left ? 0.16f : -0.16f;
  Vec3 eye = fac_eye_pos();
  mdl_identity();
  mdl_translate(eye.x, eye.y, eye.z);
  mdl_rotate_y(fac_player_yaw);
  mdl_rotate_x(-fac_player_pitch);
  mdl_material_remap = 2;
  float sb = math_sin(b / 2.0f);
  // The factor 1 - a slides the weapon to the middle as the aim closes: a sideways offset of -0.16
  // at the hip becomes -0.08 at half aim and 0 at full aim. Recoil pulls it back and slightly
  // down.
  mdl_translate((1.0f - a) * (S + 0.012f * sb - 0.0096f * a * sb),
                -0.16f - 0.03f * a - (0.01f - 0.008f * a) * math_fabs(math_cos(b / 2.0f)) - 0.01f * k,
                0.32f - 0.02f * a - 0.06f * k);
  mdl_scale(0.72f);
  int32_t item = fac_weapon_slot;
  if (fac_weapon_zoom(item) >= 3.0f && a > 0.85f) {
    // The scope of the head-up display takes over; only the muzzle point is kept.
    mdl_translate(0.0f, 0.0f, -0.06f * k);
    fx_unit_index = 40;
    fx_muzzle_offset(item);
    fx_unit_index = -1;
  } else {
    // Index 40 is set only around the item drawing and cleared straight after, so the arms are
    // drawn without it.
    fx_unit_index = 40;
    if (mdl_push()) {
      draw_item(item, k);
      mdl_pop();
    }
    fx_unit_index = -1;
    mdl_material_remap = 1;
    // Mirrors the sideways arm positions, so one set of numbers serves both handedness settings.
    float near_side = left ? 1.0f : -1.0f;
    forearm(0.05f * near_side, -0.12f, -0.35f, 0.0f, -0.07f, -0.04f, 0.045f, 0.0f);
    hand_at(0.0f, -0.06f, -0.02f, near_side);
    forearm(-0.18f * near_side, -0.2f, -0.1f, 0.0f, -0.065f, 0.24f, 0.042f, -0.16f);
    hand_at(0.0f, -0.06f, 0.24f, -near_side);
  }
  mdl_material_remap = 0;
}

// The boss plates, beams and pickups follow the units, and the weapon view comes last. The matrix
// is left at identity for whatever is drawn next.
void fac_draw_actors() {
  draw_marks();
  draw_dents();
  for (int32_t i = 0; i < battle_unit_count; i++) draw_unit(&battle_units[i]);
  draw_coop_players();
  if (fac_state == 2) draw_own_body();
  draw_boss_plates();
  draw_aim_beams();
  draw_pickups();
  if (fac_state != 2) draw_weapon_view();
  mdl_identity();
}

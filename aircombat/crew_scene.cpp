// The crew fight's 3D picture, rebuilt every frame from the fight's records: a sky with a sun
// and drifting clouds over a haze plane, the two airships side by side with their decks and the
// boarding gear between them, the fighters on their decks, and the rings, glows and tracers
// that show who acts, who is aimed at, who guards, who was healed and who shoots.
#include <cstring>

#include "aircombat/aircombat.h"
#include "aircombat/crew_fight.h"
#include "app/update.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/rng.h"
#include "data/tables.h"
#include "render/camera.h"
#include "render/model_kit.h"
#include "scene/anim.h"
#include "scene/effects.h"
#include "scene/machine.h"
#include "scene/ship_model.h"
#include "scene/soldier.h"
#include "scene/unit_draw.h"
#include "squad/squad.h"

// Draws one frame of the fight from the fighter records, the last event and game_time.
// crew_draw_scene runs the passes: sky, enemy ship, own ship, fighters, then the marks that lie
// over them. Positions are world coordinates, and crew_anchor gives the deck height of a side to
// planks, fighters, rings and shots alike, so they move together. Settings reach the model code
// through globals such as mdl_glow, the matrix and the pose slot; a function that changes one of
// these puts it back, or the next thing drawn would inherit it.
static const float k_dark_wood[3] = {0.3f, 0.17f, 0.08f};
static const float k_wood[3] = {0.22f, 0.12f, 0.06f};
static const float k_brass[3] = {0.7f, 0.45f, 0.08f};
static const float k_iron[3] = {0.22f, 0.23f, 0.25f};
static const float k_rope[3] = {0.55f, 0.45f, 0.3f};

// ---- sky ------------------------------------------------------------------------------------

void crew_draw_sky() {
  float t = game_time;
  mdl_identity();
  mdl_glow_box_at(13.0f, -30.0f, 13.0f, 120.0f, 0.5f, 120.0f, 0.82f, 0.87f, 0.94f, 1.6f);
  const float cloud[3] = {0.9f, 0.93f, 0.97f};
  for (int32_t i = 0; i < 90; i++) {
    uint32_t h = hash_cell((uint32_t)i, 7u, 91u);
    float a = (float)(h % 628u) * 0.01f;
    float o = (float)((h >> 10) % 45u) + 22.0f;
    // Clouds start 3.1 units apart and drift along x at 0.35 units a second. Taking off whole
    // multiples of 80 wraps them into a band 80 wide: cloud 30 at time 0 has e = 93 and w = 1, so
    // its offset is 93 - 80 - 40 = -27.
    float e = 3.1f * (float)i + 0.35f * t;
    float w = (float)math_floor_int(e * 0.0125f);
    float side = math_sin(a) * o * 0.8f;
    // Drops clouds that would lie below z = 16, since cz is side + 27.
    if (side < -11.0f) continue;
    float cx = math_cos(a) * o + 13.0f + e - 80.0f * w - 40.0f;
    float cz = side + 27.0f;
    float q = (float)((h >> 20) % 20u);
    float u = 0.12f * q + 2.08f;
    float base_y = -15.0f - (float)(((h >> 16) % 65536u) % 60u) * 0.1f;
    mdl_glow = 1.5f;
    // One puff of fixed size in the middle and six around it. Their sizes come from other bits of
    // the same hash and their offsets from j and i, so a cloud keeps its shape from frame to frame
    // without any stored state.
    for (int32_t j = 0; j < 7; j++) {
      float c, ox = 0.0f, oz = 0.0f;
      if (j == 0) {
        c = 0.8f;
      } else {
        c = (float)((h >> (3 * j)) % 7u) * 0.06f + 0.45f;
        ox = math_cos(1.9f * (float)j + (float)i) * u;
        oz = math_sin(2.4f * (float)j + (float)i) * (0.195f * q + 3.38f);
      }
      float y = base_y + c * (0.0375f * q + 0.65f);
      float hs = c * (0.15f * q + 2.6f);
      mdl_box_at(cx + ox, y, cz + oz, hs, c * u, hs, c * u, cloud, 2);
    }
    // Later boxes take their glow from this global, so it must not stay at 1.5.
    mdl_glow = 0.0f;
  }
  mdl_glow_box_at(43.0f, 26.0f, 55.0f, 3.0f, 3.0f, 3.0f, 1.0f, 0.92f, 0.75f, 3.0f);
}

// ---- the airships and their decks -------------------------------------------------------------

static void deck(int32_t s, float d) {
  // The slab, its top just below the deck height.
  float x0 = s == 0 ? 6.8f : 7.8f, x1 = s == 0 ? 17.6f : 18.564f;
  // The own deck begins at z = 13.8 and the enemy deck ends at 13.55, which leaves a gap of 0.25.
  // The boarding gear has these edges written into its own numbers, so move both together.
  float z0 = s == 0 ? 13.8f : 9.5f, z1 = s == 0 ? 17.564f : 13.55f;
  float cx = 0.5f * (x0 + x1), cz = 0.5f * (z0 + z1), hx = 0.5f * (x1 - x0), hz = 0.5f * (z1 - z0);
  mdl_box_at(cx, d - 0.17f, cz, hx, 0.15f, hz, 0.02f, k_dark_wood, 0);
  for (int32_t k = 0; k < 14; k++) {
    float x = x0 + (x1 - x0) * ((float)k + 0.5f) / 14.0f;
    // Each plank fills 80% of its share of the length, so the slab shows through as seams. Its
    // underside at d - 0.025 sits just inside the slab, whose top is at d - 0.02.
    mdl_box_at(x, d - 0.015f, cz, hx / 14.0f * 0.8f, 0.01f, hz * 0.98f, 0.005f, k_wood, 0);
  }
  // The side board along the far long edge, with six struts down below the deck.
  float ez = s == 0 ? z1 : z0;
  mdl_box_at(cx, d + 0.2f, ez, hx, 0.22f, 0.06f, 0.02f, k_dark_wood, 0);
  for (int32_t k = 0; k < 6; k++) {
    float x = x0 + (x1 - x0) * ((float)k + 0.5f) / 6.0f;
    mdl_box_at(x, d - 0.8f, ez, 0.07f, 0.8f, 0.07f, 0.02f, k_wood, 0);
  }
  // Two brass rails, each a top bar on its posts, along the short edges.
  int32_t posts = s == 0 ? 6 : 8;
  for (int32_t r = 0; r < 2; r++) {
    float x = r == 0 ? x0 + 0.1f : x1 - 0.1f;
    mdl_box_at(x, d + 0.9f, cz, 0.04f, 0.04f, hz, 0.02f, k_brass, 3);
    for (int32_t k = 0; k < posts; k++) {
      float z = z0 + (z1 - z0) * ((float)k + 0.5f) / (float)posts;
      mdl_box_at(x, d + 0.45f, z, 0.03f, 0.45f, 0.03f, 0.01f, k_brass, 3);
    }
  }
}

static void boarding_gear(float own, float enemy) {
  // The plank of seven boards sloping from the own deck down to the enemy deck.
  for (int32_t k = 0; k < 7; k++) {
    // f is the middle of board k along the plank: board 3 has f = 0.5, so it lies at z = 13.05,
    // halfway between the two deck heights. As both heights are passed in each frame, the slope
    // follows the ships' movement.
    float f = ((float)k + 0.5f) / 7.0f;
    float z = 13.8f - 0.3f - f * 0.9f;
    float y = own - f * (own - enemy);
    mdl_box_at(12.0f, y, z, 0.45f, 0.03f, 0.07f, 0.01f, k_wood, 0);
  }
  // Two rope lines beside it.
  for (int32_t r = 0; r < 2; r++) {
    float x = r == 0 ? 11.5f : 12.5f;
    Vec3 a = vec3_make(x, own + 0.8f, 13.8f), b = vec3_make(x, enemy + 0.8f, 12.6f);
    mdl_beam(a, &b, 0.015f, 0.0f, k_rope, 0);
  }
  // Three grappling lines from hooks on the own deck, a hook block at each end.
  for (int32_t l = 0; l < 3; l++) {
    float x = 14.5f + 1.3f * (float)l;
    Vec3 a = vec3_make(x, own + 0.1f, 14.2f);
    Vec3 b = vec3_make(x + 0.2f, enemy + 2.75f, 9.8f + 1.6f * (float)l);
    mdl_beam(a, &b, 0.012f, 0.0f, k_rope, 0);
    mdl_box_at(a.x, a.y, a.z, 0.08f, 0.08f, 0.08f, 0.02f, k_iron, 3);
    mdl_box_at(b.x, b.y, b.z, 0.08f, 0.08f, 0.08f, 0.02f, k_iron, 3);
  }
}

void crew_draw_ship(int32_t s) {
  float t = game_time;
  float sway = anim_sway(s);
  // ship_draw_model takes its placement, size and class from globals that belong to other code
  // too, so they are saved here and put back right after the call.
  float saved_pose[7];
  std::memcpy(saved_pose, cam_craft_pose, sizeof saved_pose);
  float saved_scale = ship_draw_scale;
  int32_t saved_type = ship_draw_type;
  cam_craft_pose[SHIP_POSE_X] = s == 0 ? 12.0f : 20.4f;
  cam_craft_pose[SHIP_POSE_Z] = s == 0 ? 19.4f : 11.8f;
  cam_craft_pose[SHIP_POSE_Y] = s == 0 ? sway + 1.3f : sway;
  cam_craft_pose[SHIP_POSE_YAW] = s == 0 ? 1.5708f : 0.0f;
  cam_craft_pose[SHIP_POSE_PITCH] = 0.0f;
  // The ship number shifts the phase by one radian, so the two ships do not roll in step.
  cam_craft_pose[SHIP_POSE_ROLL] = math_sin(0.7f * t + (float)s) * 0.012f;
  ship_draw_scale = 1.8f;
  ship_draw_type = s == 0 ? -1 : crew_enemy_class;
  // The own crew's deck is built out over the side that faces the enemy, where the airship's
  // cannon, its gun block and its store would stand among the crew at chest and foot height
  // and hide whoever stands behind them: that side's cannon is left out.
  if (s == 0) ship_gear_side_off = 1;
  mdl_identity();
  ship_draw_model();
  std::memcpy(cam_craft_pose, saved_pose, sizeof saved_pose);
  ship_draw_scale = saved_scale;
  ship_draw_type = saved_type;

  // The deck is laid out in world coordinates and not in the ship's, so it starts again from the
  // identity matrix.
  mdl_identity();
  float d = crew_anchor(s);
  deck(s, d);
  if (s == 0) boarding_gear(d, crew_anchor(1));
}

// ---- a fighter ------------------------------------------------------------------------------

void crew_draw_fighter(const CrewFighter* f, float d) {
  // The index comes from the pointer, so f must point into crew_fighters; a copy of a fighter will
  // not do. It selects both the scratch unit and the pose slot.
  int32_t i = (int32_t)(f - crew_fighters);
  if (i < 0 || i >= CREW_FIGHTERS_MAX) return;
  int32_t kind = f->kind >= 0 && f->kind < UNIT_KIND_COUNT ? f->kind : 0;
  static Unit units[CREW_FIGHTERS_MAX];
  Unit* u = &units[i];
  bool own = (f->side & 1) == 0;
  // An own fighter with a valid roster entry starts as a copy of that unit and so keeps its gear.
  // Anyone else gets a blank unit with a weapon chosen by kind. Either way the whole record is
  // refilled on each call, so nothing the drawing code writes into it lasts to the next frame.
  if (own && f->roster_index >= 0 && f->roster_index < squad_count && f->roster_index < SQUAD_ROSTER_MAX) {
    *u = squad_roster[f->roster_index];
  } else {
    std::memset(u, 0, sizeof *u);
    u->kind = kind;
    u->weapon = unit_kind_is_soldier(kind) ? 1 : kind > 7 ? unit_type_weapon_item(kind) : kind + 8;
    u->item2 = -1;
  }
  // From here on the fight's values replace the roster's, which know nothing of the wounds,
  // position or facing in this fight.
  u->kind = kind;
  u->side = own ? 0 : 1;
  u->alive = f->death_time <= 0.0f;
  u->cell_x = u->cell_y = 50;
  u->pos_x = f->x;
  u->pos_z = f->z;
  u->max_hp = math_imax(1, f->max_hp);
  u->hp = f->hp;
  u->facing = u->facing_target = f->facing;
  float guard = (f->status & 1) ? 0.6f : 0.0f;
  // A guarding fighter holds the weapon at 0.6, an attack raises it to 1, and the dead do not aim.
  u->aim_blend = f->death_time > 0.0f ? 0.0f : math_fmax(f->attack_anim > 0.0f ? 1.0f : 0.0f, guard);
  float since = game_time - f->attack_time;
  // Falls from 1 to 0 within 0.3 s of the attack: 0.15 s after it the pulse is about 0.5. An
  // attack_time of 0 means no attack yet.
  u->pulse = f->attack_time > 0.0f && since >= 0.0f && since < 0.3f ? 1.0f - 3.333f * since : 0.0f;
  u->hit_flash = f->hit_anim;
  u->dead_time = f->death_time;
  u->move_blend = 0.0f;

  float scale = (kind == 7 || kind == 16) ? 1.3f : kind == 24 ? 1.6f : 1.0f;
  int32_t v = data_unit_variant(u);
  int32_t jointed = v == 0 && anim_type_has_pose(kind);
  int32_t heavy = kind == 7 || kind == 16 || kind == 24;
  // Only variant 0 of a kind that has a pose is drawn with joints; the rest go through the machine
  // mode.
  int32_t mode = jointed ? (heavy ? ANIM_MODE_HEAVY : ANIM_MODE_HUMANOID) : ANIM_MODE_MACHINE;

  mdl_push();
  mdl_identity();
  mdl_glow = f->hit_anim * 0.8f;
  mdl_seed = (float)kind;
  float saved_scale = draw_unit_scale;
  draw_unit_scale = scale;
  // The slot is set for this one call and then returned to -1, so each fighter has a slot of its
  // own and other callers do not use it.
  anim_pose_slot = CREW_POSE_SLOT + i;
  UnitPose* pose = anim_unit_pose(u, v, mode, scale);
  anim_pose_slot = -1;
  // A pose can move the fighter's root; without one the record's position stands.
  float px = pose ? pose->root_x : f->x, pz = pose ? pose->root_z : f->z;
  mdl_translate(px, d + 0.02f, pz);
  mdl_rotate_y(f->facing);
  // This fall is for fighters without a pose. It follows the placing and turning above, so it acts
  // in the fighter's own frame: four kinds sink straight down, the others slide back and tip over
  // by up to 1.5 radians as r nears 1.
  if (f->death_time > 0.0f && !pose) {
    if (u->weapon >= 0) anim_weapon_drop(u);
    float r = anim_ease_drop(f->death_time, 0.55f);
    if (kind == 6 || kind == 9 || kind == 14 || kind == 21) {
      mdl_translate(0.0f, -1.05f * r, 0.0f);
    } else {
      mdl_translate(0.0f, 0.12f * r, -0.3f * r);
      mdl_rotate_x(-1.5f * r);
    }
  }
  int32_t person = unit_kind_is_soldier(kind) || kind == 8;
  mdl_material_remap = person ? 0 : 1;
  // draw_machine reports whether it drew the unit; if it did not, the soldier model is drawn
  // instead.
  if (!draw_machine(u, v)) draw_soldier(u, scale, heavy);
  mdl_material_remap = 0;
  mdl_glow = 0.0f;
  mdl_seed = 0.0f;
  draw_unit_scale = saved_scale;
  // Cleared so that whatever is drawn next does not take up this fighter's pose.
  anim_pose_current = nullptr;
  mdl_pop();
}

// ---- the whole scene --------------------------------------------------------------------------

static void rings(int32_t i, const CrewFighter* f, float t) {
  float d = crew_anchor(f->side & 1), x = f->x, z = f->z;
  bool standing = f->death_time <= 0.0f;
  bool own = (f->side & 1) == 0;
  if ((f->status & 1) && standing) {
    float glow = 1.8f + 0.4f * math_sin(5.0f * t + (float)i);
    for (int32_t j = 0; j < 2; j++) {
      for (int32_t k = 0; k < 16; k++) {
        // Sixteen points 0.3927 radians apart make a full circle. The lower ring and the upper one
        // turn in opposite directions.
        float a = (float)k * 0.3927f + (j == 0 ? 1.2f : -1.2f) * t;
        mdl_glow_box_at(x + math_cos(a) * 0.55f, d + 0.5f + 0.7f * (float)j, z + math_sin(a) * 0.55f, 0.05f, 0.05f,
                        0.05f, 0.35f, 0.65f, 1.0f, glow);
      }
    }
  }
  // The heal spark rises and fades for 0.8 s: at 0.4 s it is 1.0 above the deck with half its
  // first glow, 1.25.
  float g = game_time - f->heal_time;
  if (f->heal_time > 0.0f && g >= 0.0f && g < 0.8f)
    mdl_glow_box_at(x, d + 0.5f + 1.25f * g, z, 0.12f, 0.12f, 0.12f, 0.3f, 1.0f, 0.45f, 2.5f - 3.125f * g);
  if (i == crew_acting_fighter() && crew_result == 0 && standing) {
    float r = own ? 0.2f : 1.0f, gg = own ? 0.95f : 0.78f, b = own ? 0.9f : 0.28f;
    float glow = 2.4f + 0.6f * math_sin(5.0f * t);
    for (int32_t j = 0; j < 24; j++) {
      float a = (float)j * 0.2618f + 0.8f * t;
      mdl_glow_box_at(x + math_cos(a) * 0.5f, d + 0.02f, z + math_sin(a) * 0.5f, 0.06f, 0.008f, 0.06f, r, gg, b, glow);
    }
    // The disc, the acting ring and the target ring are set at 0.015, 0.02 and 0.03 above the
    // deck, so that they do not share one plane when a fighter has them all.
    mdl_glow_box_at(x, d + 0.015f, z, 0.45f, 0.005f, 0.45f, r, gg, b, own ? 0.6f : 0.355f);
  }
  if (i == crew_target_sel && crew_hover) {
    float r = own ? 0.3f : 1.0f, gg = own ? 1.0f : 0.3f, b = 0.2f;
    for (int32_t j = 0; j < 12; j++) {
      // Turns against the acting ring, which has the same radius, so the two can be told apart on
      // one fighter.
      float a = (float)j * 0.5236f - 2.0f * t;
      mdl_glow_box_at(x + math_cos(a) * 0.5f, d + 0.03f, z + math_sin(a) * 0.5f, 0.08f, 0.01f, 0.08f, r, gg, b, 3.0f);
    }
  }
}

static void tracer() {
  const CrewEvent* e = crew_last_event();
  if (!e || (e->kind != CREW_EV_HIT && e->kind != CREW_EV_MISS)) return;
  if (e->actor >= crew_fighter_count || e->target >= crew_fighter_count) return;
  // Time since the event began: its full delay less what is left on the timer. The whole shot is
  // over at 0.35 s.
  float g = crew_event_delay(e->kind, e->flags) - crew_event_timer;
  if (!(g < 0.35f)) return;
  const CrewFighter* A = &crew_fighters[e->actor];
  const CrewFighter* T = &crew_fighters[e->target];
  float da = crew_anchor(A->side & 1), dt = crew_anchor(T->side & 1);
  Vec3 a = vec3_make(A->x + math_sin(A->facing) * 0.45f, da + 1.15f, A->z + math_cos(A->facing) * 0.45f);
  // A miss is aimed 1.6 above the target's deck in place of 1.0, so it passes higher than a hit.
  Vec3 b = vec3_make(T->x, dt + (e->kind == CREW_EV_HIT ? 1.0f : 1.6f), T->z);
  // k is the head of the streak along the shot and k0 its tail, 0.35 of the way behind. At g =
  // 0.09 they are about 0.5 and 0.15; the head arrives at 0.18 s and the streak then stands still
  // until the end.
  float k = math_clamp(g * 5.5556f, 0.0f, 1.0f);
  float k0 = math_fmax(0.0f, k - 0.35f);
  Vec3 p0 = vec3_make(a.x + (b.x - a.x) * k0, a.y + (b.y - a.y) * k0, a.z + (b.z - a.z) * k0);
  Vec3 p1 = vec3_make(a.x + (b.x - a.x) * k, a.y + (b.y - a.y) * k, a.z + (b.z - a.z) * k);
  bool heavy = e->flags & 2;
  const float heavy_rgb[3] = {1.0f, 0.6f, 0.2f}, light_rgb[3] = {1.0f, 0.8f, 0.35f};
  mdl_identity();
  mdl_glow = 6.0f;
  mdl_beam(p0, &p1, heavy ? 0.03f : 0.015f, 0.0f, heavy ? heavy_rgb : light_rgb, 5);
  mdl_glow = 0.0f;
  // Both flashes reach zero glow at about 0.35 s, when the shot stops being drawn, so neither is
  // cut off while still bright. The one at the target waits for the head to arrive.
  if (!fx_shot_flashes_off) mdl_glow_box_at(a.x, a.y, a.z, 0.12f, 0.12f, 0.12f, 1.0f, 0.75f, 0.3f, 7.0f - 20.0f * g);
  if (k >= 1.0f && e->kind == CREW_EV_HIT)
    mdl_glow_box_at(b.x, b.y, b.z, 0.25f, 0.25f, 0.25f, 1.0f, 0.5f, 0.15f, 6.0f - 17.14f * g);
}

void crew_draw_scene() {
  float t = game_time;
  crew_draw_sky();
  crew_draw_ship(1);
  crew_draw_ship(0);
  for (int32_t i = 0; i < crew_fighter_count; i++)
    crew_draw_fighter(&crew_fighters[i], crew_anchor(crew_fighters[i].side & 1));
  mdl_identity();
  // A second pass, so that all the fighters are drawn before the first ring. The rings use world
  // coordinates and need the identity matrix set above.
  for (int32_t i = 0; i < crew_fighter_count; i++) rings(i, &crew_fighters[i], t);
  if (crew_playing) tracer();
}

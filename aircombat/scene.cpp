// The air combat's object pass: the pickups hanging from their balloons, the airships through the
// airship model (posed from the match record, with recoil, name plate and shield shimmer), the
// missiles, the bullets' tracers and the decoy flares. Everything is built anew every frame.
#include "aircombat/aircombat.h"
#include "aircombat/match.h"
#include "aircombat/pools.h"
#include "aircombat/scene.h"
#include "aircombat/weapons.h"
#include "app/update.h"
#include "core/math.h"
#include "render/camera.h"
#include "render/model_kit.h"
#include "scene/ship_model.h"
#include "squad/cards.h"
#include "ui/ui.h"

// The kit's per-instance values go back to their defaults after each effect.
static void kit_plain() {
  mdl_glow = 0.0f;
  mdl_alpha = 1.0f;
  mdl_shape = 0.0f;
}

static float horizontal_distance(Vec3 p, float x, float z) {
  float dx = p.x - x, dz = p.z - z;
  return math_sqrt(dx * dx + dz * dz);
}

// Friend or foe is judged against the own ship's team. A slot out of range gets the hostile
// colour.
void air_team_colour(int32_t slot, float* r, float* g, float* b) {
  int32_t own_team = slot >= 0 && slot < AIR_SHIPS_MAX && air_ships[slot].team == air_ships[0].team;
  *r = own_team ? 0.45f : 1.0f;
  *g = own_team ? 0.95f : 0.45f;
  *b = own_team ? 0.6f : 0.35f;
}

float air_gun_recoil(const CombatShip* s) {
  float t = game_time - s->flash_time;
  if (t < 0.0f || t > 0.34f) return 0.0f;
  if (t < 0.04f) return 25.0f * t;
  return math_fmax(0.0f, 1.0f - (t - 0.04f) * 3.3333f);
}

// ---- the airship ----

// The three equipment values the model shows on another ship: what its modules add to its type's
// base levels, none below 0, the ship level's share three times over.
static void other_ship_gear(const CombatShip* s, int32_t out[3]) {
  float gun = s->gun_level - air_base_level(s->type, 3);
  float gun2 = s->gun_level2 - air_base_level(s->type, 6);
  float level = s->level - air_base_level(s->type, 7);
  // Truncated to whole levels. For the ship level this comes before the tripling, so a surplus of
  // 1.9 gives 3, not 5.
  out[0] = math_trunc_int(math_fmax(0.0f, gun));
  out[1] = math_trunc_int(math_fmax(0.0f, gun2));
  out[2] = 3 * math_trunc_int(math_fmax(0.0f, level));
}

// The ship model reads its pose, scale, type and propeller clock from globals that other drawing
// shares. They are saved, overwritten for this ship and restored after the draw; a return added in
// between would leave this ship's pose behind. The label, recoil and boost glow are set for each
// ship and not put back here.
void air_draw_ship(const CombatShip* s, int32_t slot) {
  float t = game_time;
  float saved_pose[7];
  for (int32_t k = 0; k < 7; k++) saved_pose[k] = cam_craft_pose[k];
  float saved_scale = ship_draw_scale, saved_clock = ship_prop_clock;
  int32_t saved_type = ship_draw_type;

  float scale = s->big ? 2.89f : 1.7f;
  Vec3 p = air_to_scene(air_ship_pos(s));
  float pitch = s->pitch;
  float e = air_gun_recoil(s);
  if (e > 0.0f) {
    Vec3 n = air_ship_nose_dir(s);
    // At full recoil the hull is set back 0.9 units along its nose line. Only the drawn position
    // moves, not the ship's record.
    p = vec3_sub(p, vec3_scale(n, 0.9f * e));
    pitch -= 0.035f * e;
  }
  ship_draw_scale = scale;
  // The model's origin sits 1.25 model units under the hull centre.
  cam_craft_pose[SHIP_POSE_Y] = p.y - 1.25f * scale;
  cam_craft_pose[SHIP_POSE_X] = p.x;
  cam_craft_pose[SHIP_POSE_Z] = p.z;
  cam_craft_pose[SHIP_POSE_YAW] = s->heading;
  cam_craft_pose[SHIP_POSE_PITCH] = pitch;
  // Adds a slow sway of 0.015 to either side, about 7.9 s long; the slot shifts its phase so that
  // ships do not rock in step.
  cam_craft_pose[SHIP_POSE_ROLL] = s->bank + math_sin(0.8f * t + (float)slot) * 0.015f;
  cam_craft_pose[SHIP_POSE_RAMP] = 0.0f;

  if (slot == 0) {
    // The own ship passes -1 and leaves livery, card and gear override alone; those are filled
    // from the records of other ships.
    ship_draw_type = -1;
  } else {
    // Brings any type into 0..6, negative ones too: -1 becomes 6.
    ship_draw_type = ((s->type % 7) + 7) % 7;
    ship_livery = s->rank;
    card_select_for_player(s->player_id);
    other_ship_gear(s, ship_gear_override);
  }

  float r, g, b;
  if (slot == 0) r = 0.4f, g = 1.0f, b = 0.8f;
  else air_team_colour(slot, &r, &g, &b);
  ui_theme_color(&r, &g, &b);
  ship_label_colour[0] = r, ship_label_colour[1] = g, ship_label_colour[2] = b;
  ship_label_id = slot == 0 ? -1 : slot;
  const char16_t* nick = slot == 0 && air_own_nick[0] != 0 ? air_own_nick : s->name;
  int32_t n = 0;
  // Stops at the terminator or at either size limit, so a name that fills its whole field is not
  // read past its end.
  for (; n < SHIP_NICK_UNITS - 1 && n < AIR_NAME_UNITS && nick[n] != 0; n++) ship_label_nick[n] = (uint16_t)nick[n];
  // Clears the rest, so no letters of a longer name drawn before remain and the text is always
  // terminated.
  for (; n < SHIP_NICK_UNITS; n++) ship_label_nick[n] = 0;

  ship_gun_recoil = e;
  ship_boost_glow = s->death_timer <= 0.0f ? s->boost_glow : 0.0f;
  ship_prop_clock = math_fmax(0.0f, s->prop_angle);
  mdl_identity();
  ship_draw_model();

  for (int32_t k = 0; k < 7; k++) cam_craft_pose[k] = saved_pose[k];
  ship_draw_scale = saved_scale;
  ship_prop_clock = saved_clock;
  ship_draw_type = saved_type;

  // The armour's shimmer for a moment after a hit.
  if (s->armour > 0.0f && t - s->last_hit_time >= 0.0f && t - s->last_hit_time < 0.25f) {
    // Taken afresh from the record, so the ring stays on the hull's true centre while recoil
    // shifts the model.
    Vec3 c = air_to_scene(air_ship_pos(s));
    float radius = s->big ? 5.78f : 3.4f;
    mdl_identity();
    for (int32_t j = 0; j < 14; j++) {
      // 14 steps of 0.449 make one full circle, so the boxes are evenly spaced. The height uses
      // twice that step, which gives two waves around the ring.
      float a = 2.0f * t + 0.449f * (float)j;
      float h = 1.2f * math_sin(4.0f * t + 0.898f * (float)j);
      mdl_glow_box_at(c.x + radius * math_cos(a), c.y + h, c.z + radius * math_sin(a), 0.22f, 0.22f, 0.22f, 0.3f,
                      0.75f, 1.0f, 3.0f);
    }
  }
}

// ---- pickups ----

void air_draw_pickups() {
  static const float k_kind[5][3] = {
      {1.0f, 1.0f, 1.0f}, {0.3f, 1.0f, 0.45f}, {1.0f, 0.42f, 0.2f}, {0.6f, 0.6f, 1.0f}, {1.0f, 0.85f, 0.25f}};
  static const float k_wood[3] = {0.34f, 0.22f, 0.12f};
  static const float k_strap[3] = {0.75f, 0.52f, 0.2f};
  static const float k_rope[3] = {0.2f, 0.17f, 0.13f};
  float t = game_time;
  // Bounds the count to the array before it is used as a loop limit.
  int32_t count = math_imin(math_imax(air_pickup_count, 0), AIR_PICKUPS);
  for (int32_t i = 0; i < count; i++) {
    const AirPickup* pk = &air_pickups[i];
    if (pk->kind < 1 || pk->kind > 4) continue;
    Vec3 base = air_to_scene(vec3_make(pk->x, pk->y, pk->z));
    // Measured to a point 8 units up, between crate and balloon, rather than to the pickup's base.
    float d = vec3_length(vec3_sub(vec3_make(base.x, base.y + 8.0f, base.z), cam_eye));
    if (d < AIR_PICKUP_NEAR || d > AIR_PICKUP_FAR) continue;
    // The light uses this colour as it is; the balloon's skin squares it and takes 0.8, so 0.45
    // becomes 0.162 and the hue deepens.
    const float* kind = k_kind[pk->kind];
    float fi = (float)i;
    // Crate, ropes, balloon and light all take their height from c, so they bob together by 0.6
    // units. The index shifts the phase between pickups.
    float c = base.y + 0.6f * math_sin(1.3f * t + fi);
    float a = 0.7f * t + fi;

    // The crate, turned, with two straps across each side.
    mdl_identity();
    // The push and pop keep the turn to the crate alone; ropes and balloon are placed in scene
    // coordinates.
    mdl_push();
    mdl_translate(base.x, c + 5.0f, base.z);
    mdl_rotate_y(a);
    mdl_box(1.5f, 1.5f, 1.5f, 0.08f, k_wood[0], k_wood[1], k_wood[2], 4);
    for (int32_t s = -1; s <= 1; s += 2) {
      float o = 0.75f * (float)s;
      // At 1.52 the straps stand slightly proud of the 1.5 crate, so their faces do not coincide
      // with the wood.
      mdl_box_at(o, 0.0f, 0.0f, 0.14f, 1.52f, 1.52f, 0.02f, k_strap, 4);
      mdl_box_at(0.0f, 0.0f, o, 1.52f, 1.52f, 0.14f, 0.02f, k_strap, 4);
    }
    mdl_pop();

    // Four ropes from the crate's top corners up to the balloon's underside.
    for (int32_t k = 0; k < 4; k++) {
      // Starts at 45 degrees and goes on in quarter turns. The crate's angle is added by hand
      // because its matrix is already popped.
      float ang = a + 0.785f + (float)k * 1.5708f;
      float ca = math_cos(ang), sa = math_sin(ang);
      Vec3 from = vec3_make(base.x + 1.1f * ca, c + 6.5f, base.z + 1.1f * sa);
      Vec3 to = vec3_make(base.x + 1.9f * ca, c + 9.2f, base.z + 1.9f * sa);
      mdl_beam(from, &to, 0.06f, 0.0f, k_rope, 4);
    }

    // The balloon in the kind's colour, and the light under it.
    const float skin[3] = {kind[0] * kind[0] * 0.8f, kind[1] * kind[1] * 0.8f, kind[2] * kind[2] * 0.8f};
    mdl_glow = 0.22f + 0.06f * math_sin(3.0f * t + fi);
    mdl_ellipsoid_at(base.x, c + 11.3f, base.z, 2.4f, 2.7f, 2.4f, skin, 11);
    // Put back at once, or the next pickup's crate and ropes would be drawn with the balloon's
    // glow.
    mdl_glow = 0.0f;
    mdl_glow_box_at(base.x, c + 6.7f, base.z, 0.5f, 0.5f, 0.5f, kind[0], kind[1], kind[2], 3.5f);
  }
  kit_plain();
}

// ---- the ability blasts ----

void air_draw_blasts() {
  static const float k_beam[3] = {0.75f, 0.85f, 1.0f};
  mdl_identity();
  for (int32_t i = 0; i < AIR_ABILITY_BLASTS; i++) {
    const AirAbilityBlast* r = &air_blast_records[i];
    float a = game_time - r->start_time;
    // A start time of 0 marks an unused record. Spent records are not erased; their age alone
    // hides them until the ring overwrites them.
    if (r->start_time == 0.0f || a < 0.0f || a >= 0.5f) continue;
    Vec3 from = air_to_scene(r->start), to = air_to_scene(r->end);
    // Glow, opacity and width shrink together over the half second: at 0.25 s they are 3.5, 0.5
    // and 0.21. The ends stay where they were recorded, even if the ships have moved.
    mdl_glow = 7.0f - 14.0f * a;
    mdl_alpha = 1.0f - 2.0f * a;
    mdl_beam(from, &to, 0.37f - 0.64f * a, 0.0f, k_beam, 5);
  }
  kit_plain();
}

// ---- missiles, bullets and flares ----

static void draw_missiles() {
  static const float k_body[3] = {0.55f, 0.56f, 0.58f};
  static const float k_nose[3] = {0.6f, 0.06f, 0.04f};
  float t = game_time;
  for (int32_t i = 0; i < AIR_PROJECTILES; i++) {
    const AirProjectile* m = &air_projectiles[i];
    if (!m->active) continue;
    Vec3 p = air_to_scene(m->pos), d = m->dir;
    int32_t heavy = m->kind == AIR_SHOT_HEAVY_MISSILE, shell = m->kind == AIR_SHOT_UNGUIDED;
    // A heavy missile is 1.5 times as long in the body as the others and 1.6 times as thick; an
    // unguided shell keeps the ordinary length at 0.8 of the thickness.
    float back = heavy ? 2.25f : 1.5f, front = heavy ? 1.65f : 1.1f;
    float width = heavy ? 0.448f : shell ? 0.224f : 0.28f;
    float nose = heavy ? 0.96f : shell ? 0.48f : 0.6f;
    float nose_w = heavy ? 0.288f : shell ? 0.144f : 0.18f;
    Vec3 tail = vec3_sub(p, vec3_scale(d, back)), tip = vec3_add(p, vec3_scale(d, front));
    mdl_beam(tail, &tip, width, 0.0f, k_body, 4);
    Vec3 nose_end = vec3_add(tip, vec3_scale(d, nose));
    mdl_beam(tip, &nose_end, nose_w, 0.0f, k_nose, 4);
    Vec3 q = vec3_sub(p, vec3_scale(d, 0.4f));
    // The light flickers between 6 and 12, a little over six times a second.
    mdl_glow_box_at(q.x, q.y, q.z, 0.3f, 0.3f, 0.3f, 1.0f, 0.62f, 0.2f, 9.0f + 3.0f * math_sin(40.0f * t));
  }
}

static void draw_bullets() {
  static const float k_tracer[3] = {1.0f, 0.86f, 0.5f};
  for (int32_t i = 0; i < AIR_BULLETS; i++) {
    const AirBullet* b = &air_bullets[i];
    if (b->life <= 0.0f) continue;
    Vec3 p = air_to_scene(b->pos);
    // A time in seconds: the streak covers the path of the last 0.022 s, or 0.016 s once the
    // brightness is used up. At 500 units per second that is 11 or 8 units.
    float r = b->brightness > 0.0f ? 0.022f : 0.016f;
    Vec3 from = vec3_sub(p, vec3_scale(b->vel, r));
    mdl_glow = 7.0f;
    mdl_beam(from, &p, 0.3f * b->size, 0.0f, k_tracer, 5);
    mdl_glow = 0.0f;
    float h = 0.42f * b->size;
    mdl_glow_box_at(p.x, p.y, p.z, h, h, h, 1.0f, 0.9f, 0.6f, 9.0f);
  }
}

static void draw_flares() {
  float t = game_time;
  for (int32_t i = 0; i < AIR_FLARES; i++) {
    const AirFlare* f = &air_flares[i];
    if (f->life <= 0.0f) continue;
    Vec3 p = air_to_scene(f->pos);
    float h = 0.5f + 0.3f * math_sin(30.0f * t + (float)i);
    // Steady at 9 while at least 3 s of life remain, then fading evenly towards 1; at 1.5 s it is
    // 5.
    mdl_glow_box_at(p.x, p.y, p.z, h, h, h, 1.0f, 0.85f, 0.55f, 1.0f + 8.0f * math_clamp(f->life / 3.0f, 0.0f, 1.0f));
  }
}

// Draws pickups, missiles, bullets and flares as well as the ships, and nothing at all outside a
// combat. The strike beams are separate, in air_draw_blasts.
void air_draw_ships() {
  if (!air_combat_active) return;
  air_draw_pickups();
  int32_t count = math_imin(math_imax(air_ship_count, 0), AIR_SHIPS_MAX);
  for (int32_t i = 0; i < count; i++) {
    const CombatShip* s = &air_ships[i];
    // Slot 0 is drawn at any distance. The others are dropped by their level distance from a fixed
    // scene point, so height does not count.
    if (i != 0 && horizontal_distance(air_to_scene(air_ship_pos(s)), 110.0f, 110.0f) > AIR_SHIP_DRAW_RANGE) continue;
    air_draw_ship(s, i);
  }
  // Missiles, bullets and flares give scene coordinates directly and need a matrix free of any
  // earlier transform.
  mdl_identity();
  draw_missiles();
  draw_bullets();
  draw_flares();
  kit_plain();
}

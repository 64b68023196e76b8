// The air combat's effect pass, drawn blended after the object pass: the arena's clouds (thinned
// around the camera), smoke and fire of damaged ships, missile trails, engine flames of boosting
// ships, bullet glows, muzzle flashes with their smoke, decoy flare smoke, explosions and the
// ability blasts.
#include "aircombat/aircombat.h"
#include "aircombat/arena.h"
#include "aircombat/match.h"
#include "aircombat/pools.h"
#include "aircombat/scene.h"
#include "aircombat/weapons.h"
#include "app/update.h"
#include "core/math.h"
#include "render/camera.h"
#include "render/model_kit.h"
#include "scene/fx.h"

// Rounds down, not toward zero, so -0.25 gives 0.75. The effects feed it the growing game time
// plus an offset to get a looping phase from 0 up to, but not reaching, 1.
static float frac(float x) { return x - (float)math_floor_int(x); }

static float scene_effects_horizontal_distance(Vec3 p, float x, float z) {
  float dx = p.x - x, dz = p.z - z;
  return math_sqrt(dx * dx + dz * dz);
}

// A translucent glowing ellipsoid of material 5.
static void soft_ellipsoid(Vec3 c, float rx, float ry, float rz, const float rgb[3], float glow, float alpha) {
  // Glow and alpha are globals of the model kit that apply to what is drawn next, so they are put
  // back to 0 and 1 at the end. Without that, the next shape would inherit this one's look.
  mdl_glow = glow;
  mdl_alpha = alpha;
  mdl_ellipsoid_at(c.x, c.y, c.z, rx, ry, rz, rgb, 5);
  mdl_glow = 0.0f;
  mdl_alpha = 1.0f;
}

// A translucent glowing beam of material 5.
static void soft_beam(Vec3 a, Vec3 b, float w, const float rgb[3], float glow, float alpha) {
  mdl_glow = glow;
  mdl_alpha = alpha;
  mdl_beam(a, &b, w, 0.0f, rgb, 5);
  mdl_glow = 0.0f;
  mdl_alpha = 1.0f;
}

// ---- clouds ----

static void draw_clouds() {
  static const float k_top[3] = {0.92f, 0.94f, 0.97f};
  static const float k_under[3] = {0.62f, 0.66f, 0.74f};
  for (int32_t i = 0; i < AIR_CLOUDS; i++) {
    const AirCloud* cl = &air_clouds[i];
    if (cl->y <= -800.0f) continue;  // a hidden cloud
    Vec3 centre = air_to_scene(vec3_make(cl->x, cl->y, cl->z));
    if (scene_effects_horizontal_distance(centre, 110.0f, 110.0f) > AIR_CLOUD_DRAW_RANGE) continue;
    float R = cl->size;
    // The hash depends on the cloud's index and two constants, so a cloud keeps its shape from
    // frame to frame without any stored state.
    uint32_t h = air_hash3(i, 7, 9);
    for (int32_t j = 0; j < 6; j++) {
      // Lobe 0 sits at the centre with fixed proportions, the same as the formulas below give for
      // q = 5 (X = 0.5 + 0.25 = 0.75). X and Y size the bright top, A and B the grey underside; U
      // and D shift them up and down.
      float X = 0.75f, Y = 0.54f, U = 0.15f, A = 0.675f, B = 0.3375f, D = 0.1875f;
      Vec3 c = centre;
      if (j >= 1) {
        float q = (float)((h >> (3 * j)) & 7u);
        X = 0.5f + 0.05f * q, Y = 0.36f + 0.036f * q, U = 0.1f + 0.01f * q;
        A = 0.45f + 0.045f * q, B = 0.225f + 0.0225f * q, D = 0.125f + 0.0125f * q;
        // The five outer lobes stand about 60 degrees apart on a flattened ring, and adding the
        // index turns the ring differently for each cloud.
        float ang = 1.05f * (float)j + (float)i;
        float lift = (float)((h >> (2 * j)) & 3u) * 0.08f * R - 0.1f * R;
        c = vec3_add(centre, vec3_make(math_cos(ang) * 0.7f * R, lift, math_sin(ang) * 0.55f * R));
      }
      // Thins a lobe as the eye nears it: full from 30 units outside its horizontal radius, 0.04
      // at its edge or inside. With R = 20 and X = 0.75 the radius is 15, so an eye 30 away gives
      // 15 / 30 = 0.5 and a top alpha of 0.25.
      float N = math_clamp((vec3_length(vec3_sub(cam_eye, c)) - X * R) / 30.0f, 0.04f, 1.0f);
      soft_ellipsoid(vec3_make(c.x, c.y + U * R, c.z), X * R, Y * R, X * R, k_top, 1.05f, 0.5f * N);
      soft_ellipsoid(vec3_make(c.x, c.y - D * R, c.z), A * R, B * R, A * R, k_under, 0.8f, 0.35f * N);
    }
  }
}

// ---- damaged ships ----

int32_t air_ship_smoke(const CombatShip* s, float* amount) {
  float d = 1.0f;
  // A wreck skips the hit point test and keeps d = 1, the full amount. For a live ship d is the
  // share lost: 30 of 100 points left gives 0.7 and an amount of 0.5. The floor of 1 under hp_max
  // prevents a division by zero.
  if (s->death_timer <= 0.0f) {
    float left = s->hp / math_fmax(s->hp_max, 1.0f);
    if (left > 0.6f) {
      *amount = 0.0f;
      return 0;
    }
    d = 1.0f - left;
  }
  *amount = math_clamp((d - 0.4f) / 0.6f, 0.0f, 1.0f);
  return 1;
}

float air_ship_fire(const CombatShip* s, float amount) {
  if (s->death_timer > 0.0f) return 1.0f;
  // Amount 0.3 means 42 % of the hit points are left, so a ship smokes for a while before it
  // burns. At 30 % left, amount 0.5 gives a fire of about 0.29.
  return amount > 0.3f ? (amount - 0.3f) / 0.7f : 0.0f;
}

void air_draw_ship_fire(int32_t slot, float intensity, Vec3 pos, Vec3 fwd, Vec3 right, float scale) {
  static const float k_outer[3] = {1.0f, 0.42f, 0.08f};
  static const float k_core[3] = {1.0f, 0.85f, 0.45f};
  // Where the three fires sit on the envelope's skin: along, across and above the ship's point,
  // in model units (the envelope's axis is 2.75 above the point, its radius about 1.46).
  static const float k_spots[3][3] = {{-0.8f, 1.2f, 3.65f}, {1.6f, -1.0f, 3.75f}, {-2.4f, 0.3f, 4.1f}};
  if (!(intensity > 0.0f)) return;
  float t = game_time;
  // Beyond 180 units from the eye every third tongue is drawn, 5 of the 14 per fire, to save work.
  int32_t step = vec3_length(vec3_sub(cam_eye, pos)) > 180.0f ? 3 : 1;
  for (int32_t i = 0; i < 3; i++) {
    // The fires light one after another: the first at any intensity, the second from 0.3, the
    // third from 0.6.
    if (intensity < 0.3f * (float)i) break;
    Vec3 spot = vec3_add(pos, vec3_add(vec3_scale(fwd, k_spots[i][0] * scale), vec3_scale(right, k_spots[i][1] * scale)));
    spot.y += k_spots[i][2] * scale;
    for (int32_t k = 0; k < 14; k += step) {
      // Fixed randomness per ship, fire and tongue; the factor 31 keeps the 14 tongue numbers of
      // one fire apart from the next one's. Separate bit groups of the hash set the rate, phase,
      // angle, spread and size, so these vary independently and stay the same between frames.
      uint32_t h = air_hash3(slot, 31 * i + k, 77);
      float rate = 1.1f + (float)(h & 255u) * (0.9f / 255.0f);
      // Life phase of the tongue, 0 at its start. Rates run from 1.1 to 2 cycles a second and the
      // starts are scattered, so the tongues do not pulse together.
      float f = frac(rate * t + (float)((h >> 8) & 1023u) * (1.0f / 1024.0f));
      float ang = (float)((h >> 18) & 63u) * (6.2831853f / 64.0f);
      // The distance from the fire's centre halves over the tongue's life while it rises, which
      // draws the flames together toward the top.
      float spread = (0.1f + 0.25f * (float)((h >> 24) & 15u) / 15.0f) * scale * (1.0f - 0.5f * f);
      float size = (0.22f + 0.16f * (float)((h >> 28) & 7u) / 7.0f) * scale * (0.6f + 0.4f * intensity) * (1.0f - 0.6f * f);
      Vec3 c = vec3_add(spot, vec3_add(vec3_scale(fwd, spread * math_cos(ang)), vec3_scale(right, spread * math_sin(ang))));
      c.y += 1.1f * scale * f;
      // Reaches 0 as the phase ends, so the jump back to the base is not seen.
      float alpha = (1.0f - f) * (0.5f + 0.5f * intensity);
      soft_ellipsoid(c, size, 1.6f * size, size, k_outer, 0.75f, 0.8f * alpha);
      float g = 1.0f - f;
      soft_ellipsoid(c, 0.5f * size, 0.9f * size, 0.5f * size, k_core, 0.8f + 1.2f * g * g, alpha);
    }
  }
}

static void draw_damaged_ships() {
  float t = game_time;
  int32_t count = math_imin(math_imax(air_ship_count, 0), AIR_SHIPS_MAX);
  for (int32_t i = 0; i < count; i++) {
    const CombatShip* s = &air_ships[i];
    float amount;
    if (!air_ship_smoke(s, &amount)) continue;
    Vec3 pos = air_to_scene(air_ship_pos(s));
    Vec3 fwd = air_ship_forward(s);
    // The forward vector turned a quarter turn in the horizontal plane, so it has length 1 and
    // stays level while the ship climbs.
    Vec3 right = vec3_make(math_cos(s->heading), 0.0f, -math_sin(s->heading));
    // A faster ship draws a longer trail: at speed 25 the factor is 1.5, and the farthest puffs
    // lie close to 48 units behind.
    float stretch = 1.0f + 0.02f * math_fmax(s->speed, 0.0f);
    for (int32_t j = 0; j < 9; j++) {
      // Nine puffs share one rate and are spaced a ninth of a cycle apart, so one leaves as
      // another fades. Their places follow from the present pose alone, so the whole trail swings
      // with the ship when it turns.
      float f = frac(0.9f * t + (float)j / 9.0f);
      Vec3 p = vec3_sub(pos, vec3_scale(fwd, (26.0f * f + 6.0f) * stretch));
      p.y += 2.0f + 9.0f * f;
      fx_smoke_puff(p, (amount + 0.6f) * (5.0f * f + 1.5f), (0.45f + 0.4f * amount) * (1.0f - f),
                    0.06f + 0.1f * (1.0f - amount));
    }
    float fire = air_ship_fire(s, amount);
    if (fire > 0.0f) air_draw_ship_fire(i, fire, pos, fwd, right, s->big ? 2.89f : 1.7f);
  }
}

// ---- trails, engines, bullets ----

static void draw_missile_trails() {
  for (int32_t i = 0; i < AIR_PROJECTILES; i++) {
    const AirProjectile* m = &air_projectiles[i];
    int32_t n = math_imin(m->trail_count, AIR_TRAIL_POINTS);
    if (!m->active || n < 2) continue;
    // Point 0 gets no puff, which is why a trail needs two points. A higher index gives a larger,
    // fainter puff; the strength would reach 0 at k = 16, so a longer trail needs a smaller step.
    for (int32_t k = 1; k < n; k++)
      fx_smoke_puff(air_to_scene(m->trail[k]), 0.5f + 0.1375f * (float)k, 0.7f - 0.04375f * (float)k, 0.72f);
  }
}

static void draw_engine_flames() {
  static const float k_outer[3] = {1.0f, 0.5f, 0.14f};
  static const float k_inner[3] = {0.75f, 0.9f, 1.0f};
  float t = game_time;
  int32_t count = math_imin(math_imax(air_ship_count, 0), AIR_SHIPS_MAX);
  for (int32_t i = 0; i < count; i++) {
    const CombatShip* s = &air_ships[i];
    float g = s->boost_glow;
    if (s->death_timer > 0.0f || !(g > 0.03f)) continue;
    // Brings any type number into 0..6, negative ones included: -1 becomes 6.
    int32_t type = ((s->type % 7) + 7) % 7;
    float sc = s->big ? 1.6f : 1.0f;
    float back = (type == 6 ? 4.4f : 2.7f) * sc;
    float side = (type == 1 ? 3.8f : type == 2 ? 3.4f : type == 6 ? 1.6f : 2.75f) * sc;
    float up = (type == 1 ? 0.9f : type == 2 ? 1.35f : 0.5f) * sc;
    Vec3 pos = air_to_scene(air_ship_pos(s));
    Vec3 fwd = air_ship_forward(s);
    Vec3 right = vec3_make(math_cos(s->heading), 0.0f, -math_sin(s->heading));
    for (int32_t k = -1; k <= 1; k += 2) {
      float fk = (float)k;
      Vec3 e = vec3_add(vec3_sub(pos, vec3_scale(fwd, back)), vec3_scale(right, fk * side));
      e.y += up;
      // The length flickers between 1.8 and 3.4 times the boost glow. The side enters the first
      // sine's phase, so the two flames do not flicker in step.
      float L = (2.6f + 0.5f * math_sin(fk + 47.0f * t) + 0.3f * math_sin(83.0f * t)) * g;
      soft_beam(e, vec3_sub(e, vec3_scale(fwd, L * sc)), 0.42f * sc, k_outer, 4.0f, 0.55f);
      soft_beam(e, vec3_sub(e, vec3_scale(fwd, 0.55f * L * sc)), 0.26f * sc, k_inner, 6.0f, 0.9f);
    }
  }
}

static void draw_bullet_glows() {
  static const float k_glow[3] = {1.0f, 0.42f, 0.1f};
  for (int32_t i = 0; i < AIR_BULLETS; i++) {
    const AirBullet* b = &air_bullets[i];
    if (b->life <= 0.0f || !(b->brightness > 0.0f)) continue;
    Vec3 p = air_to_scene(b->pos);
    // The streak covers the last 0.05 s of flight: 10 units at a speed of 200. Scene and arena
    // differ by an offset alone, so the velocity needs no conversion.
    soft_beam(p, vec3_sub(p, vec3_scale(b->vel, 0.05f)), 0.62f * b->size, k_glow, 2.6f, 0.38f);
  }
}

// ---- muzzle flashes and flare smoke ----

static void draw_gun_flashes() {
  static const float k_flash[3] = {1.0f, 0.5f, 0.12f};
  static const float k_core[3] = {1.0f, 0.9f, 0.6f};
  static const float k_smoke[3] = {0.78f, 0.76f, 0.72f};
  for (int32_t i = 0; i < AIR_GUN_FLASHES; i++) {
    const AirGunFlash* f = &air_gun_flashes[i];
    if (!(f->size > 0.0f)) continue;
    Vec3 p = air_to_scene(f->pos);
    Vec3 d = vec3_normalize(f->dir);
    float age = f->age, sz = f->size;
    // The flash lasts 0.11 s, then smoke takes over until age 1.1. Halfway through the flash k is
    // 0.5 and the outer beam is 3.2 * 0.7 = 2.24 sizes long.
    if (age < 0.11f) {
      float k = 1.0f - age / 0.11f;
      Vec3 tip = vec3_add(p, vec3_scale(d, 3.2f * sz * (0.4f + 0.6f * k)));
      soft_beam(p, tip, 0.55f * sz * k + 0.05f, k_flash, 5.0f, 0.85f);
      Vec3 core = vec3_add(p, vec3_scale(d, 1.6f * sz * (0.4f + 0.6f * k)));
      soft_beam(p, core, 0.24f * sz * k + 0.03f, k_core, 9.0f, 1.0f);
      // Two side flares, square to the shot, the shape of a muzzle brake's blast.
      Vec3 side = vec3_cross(d, vec3_make(0.0f, 1.0f, 0.0f));
      // A shot straight up or down gives a cross product of almost zero length; the fixed x axis
      // then stands in, so nothing is divided by zero.
      float sl = vec3_length(side);
      side = sl > 0.01f ? vec3_scale(side, 1.0f / sl) : vec3_make(1.0f, 0.0f, 0.0f);
      Vec3 at = vec3_add(p, vec3_scale(d, 0.5f * sz));
      for (int32_t s = -1; s <= 1; s += 2) {
        Vec3 out = vec3_add(at, vec3_add(vec3_scale(side, 1.1f * sz * k * (float)s), vec3_scale(d, 0.4f * sz)));
        soft_beam(at, out, 0.16f * sz * k + 0.02f, k_flash, 5.0f, 0.7f);
      }
    } else {
      // The smoke drifts on with the flash (its position follows its velocity).
      float u = math_clamp((age - 0.11f) / 0.99f, 0.0f, 1.0f);
      float r = sz * (0.7f + 1.6f * u);
      soft_ellipsoid(p, r, 0.8f * r, r, k_smoke, 0.15f, 0.35f * (1.0f - u));
    }
  }
}

static void draw_flare_smoke() {
  for (int32_t i = 0; i < AIR_FLARES; i++) {
    const AirFlare* f = &air_flares[i];
    if (f->life <= 0.0f) continue;
    // With more than 3 s left the puff keeps its smallest, densest form. After that it grows and
    // thins: 1.5 s left gives size 1.7 and strength 0.2.
    float life = math_clamp(f->life, 0.0f, 3.0f);
    fx_smoke_puff(air_to_scene(f->pos), 0.8f + 0.6f * (3.0f - life), 0.4f * life / 3.0f, 0.8f);
  }
}

// ---- explosions ----

static void draw_explosions() {
  static const float k_fireball[3] = {1.0f, 0.45f, 0.12f};
  static const float k_flash[3] = {1.0f, 0.75f, 0.4f};
  for (int32_t i = 0; i < AIR_BLASTS; i++) {
    const AirBlast* b = &air_blasts[i];
    if (!(b->size > 0.0f)) continue;
    Vec3 p = air_to_scene(b->pos);
    float a = b->age, sz = b->size;
    if (b->fizzle) {
      // Four puffs spreading in a ring, and a short flash.
      if (a < 1.2f) {
        float u = a / 1.2f;
        for (int32_t k = 0; k < 4; k++) {
          float ang = 1.5708f * (float)k + 0.6f * (float)i;
          float spread = (0.6f + 3.0f * u) * sz;
          Vec3 q = vec3_make(p.x + spread * math_cos(ang), p.y + 1.2f * u * sz, p.z + spread * math_sin(ang));
          fx_smoke_puff(q, (0.6f + 1.2f * u) * sz, 0.55f * (1.0f - u), 0.45f);
        }
      }
      if (a < 0.12f) soft_ellipsoid(p, 0.9f * sz, 0.9f * sz, 0.9f * sz, k_flash, 3.0f, 0.8f);
      continue;
    }
    // The fireball takes over from the drawn explosion at 0.42 s. Its glow and alpha both run down
    // to about 0 at 0.6 s, so it ends without a visible cut; changing the end time means changing
    // both slopes.
    if (a < 0.42f) {
      fx_explosion_draw(p, a, 2.2f * sz);
    } else if (a < 0.6f) {
      float r = (3.36f * a + 1.2f) * sz;
      soft_ellipsoid(p, r, r, r, k_fireball, 3.5f - 5.83f * a, 0.85f - 1.4167f * a);
    }
    // Smoke rising around the blast while it lasts.
    if (a > 0.2f && a < 2.5f) {
      float u = (a - 0.2f) / 2.3f;
      for (int32_t k = 0; k < 5; k++) {
        // Five puffs a fifth of a turn apart; the slot number turns the ring so that neighbouring
        // blasts do not look alike.
        float ang = 1.2566f * (float)k + 0.9f * (float)i;
        float spread = (1.0f + 1.6f * u) * sz;
        Vec3 q = vec3_make(p.x + spread * math_cos(ang), p.y + (0.5f + 4.0f * u) * sz, p.z + spread * math_sin(ang));
        fx_smoke_puff(q, (1.0f + 1.4f * u) * sz, 0.5f * (1.0f - u), 0.22f);
      }
    }
  }
}

void air_draw_effects() {
  if (!air_combat_active) return;
  // The effects pass finished scene positions, so a transform left by an earlier model must not
  // act on them.
  mdl_identity();
  draw_clouds();
  draw_damaged_ships();
  draw_missile_trails();
  draw_engine_flames();
  draw_bullet_glows();
  draw_gun_flashes();
  draw_flare_smoke();
  draw_explosions();
  air_draw_blasts();
  mdl_glow = 0.0f;
  mdl_alpha = 1.0f;
  mdl_shape = 0.0f;
}

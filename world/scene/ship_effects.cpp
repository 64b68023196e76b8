// The short animations around the own airship in the WORLD scene: the exhaust flames, contrail
// and speed streaks of a boosted flight, the shell fired at it and its hit, the bomber's run over
// its target, the objects of the world event offered, the sparkles of a pickup flying up to it,
// and the dock under a parked airship. Each is a pure function of the world state and the game
// time; none keeps state.
#include "world/scene/airships.h"

#include "app/game_state.h"
#include "app/update.h"
#include "core/rng.h"
#include "net/encounters.h"
#include "render/camera.h"
#include "render/model_kit.h"
#include "scene/map_kit.h"
#include "scene/ship_model.h"
#include "world/cell_model.h"
#include "world/scene/world_reads.h"
#include "world/scene/world_scene.h"
#include "world/update.h"
#include "world/world.h"

namespace {

float frac(float x) { return x - (float)math_floor_int(x); }

void cell_scene(int32_t x, int32_t y, float* sx, float* sz) {
  world_cell_to_scene((int32_t)((uint32_t)x - (uint32_t)ship_cell_x), (int32_t)((uint32_t)y - (uint32_t)ship_cell_y),
                      sx, sz);
}

// The cell lies within n cells of the airship's on both axes.
bool near_airship(int32_t x, int32_t y, int64_t n) {
  int64_t dx = (int64_t)x - ship_cell_x, dy = (int64_t)y - ship_cell_y;
  return dx >= -n && dx <= n && dy >= -n && dy <= n;
}

void cube(float x, float y, float z, float h, float round, const float rgb[3], int32_t material) {
  mdl_box_at(x, y, z, h, h, h, round, rgb, material);
}

void glow_cube(float x, float y, float z, float h, float r, float g, float b, float glow) {
  mdl_glow_box_at(x, y, z, h, h, h, r, g, b, glow);
}

Vec3 along(Vec3 p, Vec3 d, float s) { return vec3_add(p, vec3_scale(d, s)); }

void beam(Vec3 a, Vec3 b, float w, const float rgb[3], int32_t material) { mdl_beam(a, &b, w, 0.0f, rgb, material); }

// ---- the hit of the shell at the airship: fireball, flame and smoke puffs, flying debris ----
void shell_hit(float v, float t) {
  static const float k_smoke[3] = {0.05f, 0.05f, 0.055f};
  static const float k_flame[3] = {1.0f, 0.45f, 0.1f};
  static const float k_fire[3] = {1.0f, 0.75f, 0.35f};
  static const float k_debris[3] = {0.12f, 0.12f, 0.12f};
  float m = 1.25f * v, k = 1.0f - m;
  float q = math_smoothstep(0.0f, 0.6f, k);
  float w = 0.85f * q + 0.25f;
  float hx = m * (0.4675f * q + 0.1375f);
  mdl_glow = 10.0f * m * m;
  mdl_box_at(11.0f, 2.75f, 11.0f, hx, m * (0.42075f * q + 0.12375f), hx, hx, k_fire, 5);
  float z = 0.12f - 0.072f * k;
  for (int32_t j = 0; j < 18; j++) {
    float fj = (float)j;
    float g = 0.4f * math_sin(3.0f * fj) + 0.6f;
    float x = 11.0f + g * w * math_sin(2.4f * fj), y = 2.75f + (0.476f * q + 0.14f) * math_sin(1.7f * fj);
    float zz = 11.0f + g * w * math_cos(2.4f * fj);
    mdl_glow = (j & 1) ? 6.0f * m * m : 0.0f;
    cube(x, y, zz, z, z, (j & 1) ? k_flame : k_smoke, (j & 1) ? 5 : 2);
  }
  mdl_glow = 0.0f;
  for (int32_t n = 0; n < 14; n++) {
    float fn = (float)n;
    float c = 0.5f * (float)(n % 3) + 1.4f;
    mdl_identity();
    mdl_translate(11.0f + c * k * math_sin(0.898f * fn), 2.75f + k * ((float)(n % 2) + 1.2f) - 4.3f * k * k,
                  11.0f + c * k * math_cos(0.898f * fn));
    mdl_rotate_y(fn + 9.0f * t);
    mdl_box(0.03f, 0.012f, 0.045f, 0.01f, k_debris[0], k_debris[1], k_debris[2], 4);
  }
  mdl_identity();
}

// One bomb of the run, l seconds after its release, falling from the airship at (11, 11) onto
// its impact point (ix, iz).
void bomb(int32_t i, float l, float ix, float iz, float t) {
  static const float k_body[3] = {0.05f, 0.05f, 0.055f};
  static const float k_fins[3] = {0.45f, 0.07f, 0.05f};
  static const float k_smoke[3] = {0.06f, 0.06f, 0.065f};
  float fi = (float)i;
  if (l < 0.0f) return;
  if (l < 0.55f) {
    float p = l / 0.55f;
    float x = 11.0f + (ix - 11.0f) * p, z = 11.0f + (iz - 11.0f) * p;
    float y = 2.35f - 7.504f * l * l;
    mdl_box_at(x, y, z, 0.06f, 0.1f, 0.06f, 0.05f, k_body, 2);
    mdl_box_at(x, y + 0.11f, z, 0.09f, 0.02f, 0.09f, 0.01f, k_fins, 4);
    glow_cube(x, y - 0.09f, z, 0.025f, 1.0f, 0.5f, 0.15f, 5.0f);
  } else if (l < 1.45f) {
    float r = l - 0.55f, g = r / 0.9f;
    for (int32_t j = 0; j < 7; j++) {
      float m = (float)(j % 3), o = (float)(j % 2);
      float a = 0.9f * (float)j + fi;
      float dist = (0.12f + 0.07f * m) * g;
      float h = 0.07f + 0.1244f * r + o * (0.05f + 0.0889f * r);
      glow_cube(ix + dist * math_cos(a), 0.1f + (0.25f + 0.12f * m) * g, iz + dist * math_sin(a), h, 1.0f,
                0.7f - 0.5f * r - 0.15f * o, 0.2f - r / 6.0f, 9.3f - 20.0f * r + 11.11f * r * r);
    }
  } else {
    for (int32_t j = 0; j < 5; j++) {
      float f = frac(0.35f * t + 0.2f * (float)j);
      float h = 0.06f + 0.16f * f;
      cube(ix, 0.15f + 1.1f * f, iz, h, h, k_smoke, 2);
    }
  }
}

// The wreck of a distress call on its cell: hull, cabin, a blinking light and a column of smoke.
void wreck(float sx, float sz, float t) {
  static const float k_hull[3] = {0.16f, 0.15f, 0.14f};
  static const float k_cabin[3] = {0.28f, 0.2f, 0.1f};
  mdl_box_at(sx, 0.12f, sz, 0.32f, 0.07f, 0.14f, 0.04f, k_hull, 2);
  mdl_box_at(sx + 0.25f, 0.12f, sz, 0.12f, 0.12f, 0.1f, 0.03f, k_cabin, 2);
  float s = math_sin(7.0f * t);
  glow_cube(sx, 0.6f + 0.05f * s, sz, 0.05f, 1.0f, 0.2f, 0.1f, 10.0f + 4.0f * s);
  for (int32_t i = 0; i < 14; i++) {
    float fi = (float)i;
    float f = frac(0.35f * t + fi / 14.0f);
    float g = 0.08f + 0.26f * (1.0f - f);
    const float grey[3] = {g, g, g};
    float h = 0.04f + 0.12f * f;
    cube(sx + 0.25f * math_sin(2.1f * fi + 0.3f * t), 0.3f + 1.9f * f, sz, h, h, grey, 2);
  }
}

}  // namespace

// ---- the boosted flight ----

void ship_draw_trail(float m) {
  static const float k_contrail[3] = {0.8f, 0.84f, 0.88f};
  static const float k_streak[3] = {0.85f, 0.93f, 1.0f};
  float k = math_fmin(1.0f, 3.0f * m);
  float t = game_time, h = ship_heading;
  float y = cam_craft_pose[SHIP_POSE_Y];
  float sh = math_sin(h), ch = math_cos(h);
  // Back along the flight is (-sin h, -cos h); starboard is (cos h, -sin h).
  auto at = [&](float back, float side, float dy) { return vec3_make(11.0f - back * sh + side * ch, y + dy, 11.0f - back * ch - side * sh); };
  for (int32_t s = -1; s <= 1; s += 2) {
    for (int32_t i = 0; i < 6; i++) {
      float fi = (float)i;
      float q = math_sin(1.3f * fi + 29.0f * t + 2.0f * (float)s);
      float w = k * (0.045f - 0.006f * fi + 0.03f * q - 0.004f * q * fi);
      Vec3 p = at(0.48f + 0.15f * fi, 0.12f * (float)s, -0.04f);
      // The flame is drawn long along the flight.
      mdl_identity();
      mdl_translate(p.x, p.y, p.z);
      mdl_rotate_y(h);
      mdl_glow_box_at(0.0f, 0.0f, 0.0f, w, 0.7f * w, 1.4f * w, 1.0f, 0.62f - 0.08f * fi, 0.18f, 3.4f - 0.45f * fi);
    }
  }
  mdl_identity();
  mdl_glow = 0.6f;
  for (int32_t j = 0; j < 12; j++) {
    float fj = (float)j;
    float f = frac(fj / 12.0f + 1.8f * t);
    float side = ((j & 1) ? -0.12f : 0.12f) + (0.06f + 0.12f * f) * math_sin(2.3f * fj);
    Vec3 p = at(1.05f + 1.6f * f, side, -0.02f + 0.2f * f);
    mdl_alpha = 0.2f * k * (1.0f - f);
    float hx = (0.022f + 0.06f * f) * k;
    mdl_box_at(p.x, p.y, p.z, hx, (0.0176f + 0.048f * f) * k, hx, hx, k_contrail, 5);
  }
  mdl_glow = 1.0f;
  for (uint32_t b = 0; b < 16; b++) {
    uint32_t K = 0x9E3779B1u * (b + 1u);
    float p = frac((float)(K & 1023u) * 0.000978f + 2.6f * t);
    // The streaks pass beside the hull, never through it.
    float side = (float)((K >> 10) & 1023u) * 0.002151f - 1.1f;
    side += side < 0.0f ? -0.25f : 0.25f;
    float dy = (float)((K >> 20) & 255u) * 0.002745f - 0.315f;
    float len = (float)(K >> 28) * 0.035f + 0.4f;
    float front = 2.4f * p - 0.8f;
    mdl_alpha = math_smoothstep(0.0f, 0.2f, p) * (1.0f - math_smoothstep(0.7f, 1.0f, p)) * 0.5f * k;
    beam(at(front, side, dy), at(front + len, side, dy), 0.005f, k_streak, 4);
  }
  mdl_glow = 0.0f;
  mdl_alpha = 1.0f;
}

// ---- the shell fired at the airship ----

Vec3 world_shell_arc(float u) {
  float c = (float)(hash_cell((uint32_t)ship_cell_x, (uint32_t)ship_cell_y, 41) % 628u) * 0.01f;
  Vec3 p0 = vec3_make(11.0f + 0.6f * math_cos(c), 0.05f, 11.0f + 0.6f * math_sin(c));
  Vec3 p1 = vec3_make(11.0f + 3.4f * math_cos(c + 0.5f), 4.0f, 11.0f + 3.4f * math_sin(c + 0.5f));
  Vec3 p2 = vec3_make(11.0f, 2.7f, 11.0f);
  float a = (1.0f - u) * (1.0f - u), b = 2.0f * u * (1.0f - u), d = u * u;
  return vec3_add(vec3_add(vec3_scale(p0, a), vec3_scale(p1, b)), vec3_scale(p2, d));
}

void world_draw_incoming_shell() {
  static const float k_smoke[3] = {0.3f, 0.3f, 0.31f};
  static const float k_steel[3] = {0.42f, 0.44f, 0.45f};
  static const float k_tip[3] = {0.55f, 0.04f, 0.03f};
  // The shelling timer: 2.1 s from the shot; the shell hits at 0.8. A longer wait (inside a point
  // of interest's radius the timer starts again at 5 s) shows nothing until the next shot.
  float v = world_ambush_timer;
  if (!(v > 0.0f) || v > 2.1f) return;
  float t = game_time;
  float b = 2.1f - v;
  float d = b * (0.4231f + 0.3462f * math_fmin(1.0f, b / 1.3f));
  float e = math_fmin(1.0f, d);
  mdl_identity();
  for (int32_t i = 0; i < 26; i++) {
    float fi = (float)i;
    float u = e * fi / 26.0f, a = d - u;
    if (a > 0.9f) continue;
    Vec3 p = world_shell_arc(u);
    float h = 0.03f + 0.13f * a;
    cube(p.x + 0.1f * a * math_cos(5.0f * fi), p.y + 0.18f * a, p.z + 0.1f * a * math_sin(7.0f * fi), h, h, k_smoke, 2);
  }
  if (v > 0.8f) {
    Vec3 p = world_shell_arc(e);
    Vec3 dir = vec3_normalize(vec3_sub(p, world_shell_arc(e - 0.02f)));
    beam(along(p, dir, -0.22f), p, 0.035f, k_steel, 4);
    beam(p, along(p, dir, 0.07f), 0.03f, k_tip, 4);
    glow_cube(p.x, p.y, p.z, 0.045f, 1.0f, 0.8f, 0.45f, 9.0f);
    Vec3 q = along(p, dir, -0.3f);
    glow_cube(q.x, q.y, q.z, 0.03f, 1.0f, 0.55f, 0.2f, 6.0f);
  } else {
    shell_hit(v, t);
  }
}

// ---- the bomber's run ----

void world_draw_bombing() {
  const WorldBombardment& r = world_bombardment;
  float a;
  if (r.timer > 0.0f) a = 2.6f - r.timer;
  else if (r.pending && r.x == world_target_x && r.y == world_target_y && world_substate != 0) a = 9.0f;  // all landed
  else return;
  float tx, tz;
  cell_scene(r.x, r.y, &tx, &tz);
  float t = game_time;
  mdl_identity();
  for (int32_t i = 0; i < 8; i++) {
    float fi = (float)i;
    bomb(i, a - 0.22f * fi, tx + 0.32f * math_sin(2.3f * fi), tz + 0.32f * math_cos(1.7f * fi), t);
  }
}

// ---- the world event offered ----

void world_draw_event_object() {
  if (game_state != WORLD) return;
  const WorldEventPrompt& p = world_event_prompt;
  float t = game_time, h = ship_heading;
  mdl_identity();
  // The distress call the airship was sent to, else the one being asked about.
  int32_t wx = 0, wy = 0;
  bool shown = false;
  if (p.sos) wx = p.sos_x, wy = p.sos_y, shown = true;
  else if (p.active && p.kind == 1) wx = p.x, wy = p.y, shown = true;
  if (shown && near_airship(wx, wy, WORLD_WINDOW_REACH)) {
    float sx, sz;
    cell_scene(wx, wy, &sx, &sz);
    wreck(sx, sz, t);
  }
  if (p.active && p.kind == 4) {
    static const float k_crate[3] = {0.45f, 0.3f, 0.14f};
    for (int32_t i = 0; i < 3; i++) {
      float fi = (float)i;
      mdl_box_at(11.0f + 0.3f * (fi - 1.0f), 0.1f + 0.03f * math_sin(2.0f * t + 2.0f * fi), 10.9f + 0.25f * (float)(i % 2),
                 0.1f, 0.08f, 0.1f, 0.015f, k_crate, 2);
    }
  }
  // A storm's lightning strikes ahead of the airship for half a second after the call.
  if (p.kind == 3 && t < p.flash_end && t >= p.flash_end - 0.5f) {
    mdl_glow_box_at(11.0f + 3.3f * math_sin(h), 1.25f, 11.0f + 3.3f * math_cos(h), 0.03f, 1.45f, 0.03f, 0.85f, 0.9f,
                    1.0f, 12.0f);
  }
}

// ---- a pickup collected on arrival ----

void world_draw_pickup_burst(float y) {
  const WorldPickupBurst& b = world_pickup_burst;
  float t = game_time;
  float e = t - b.time;
  if (!(e >= 0.0f && e <= 1.4f) || game_state != WORLD || !near_airship(b.x, b.y, 8)) return;
  float px, pz, dx, dz;
  cell_scene(b.x, b.y, &px, &pz);
  world_cell_decor_offset(b.x, b.y, &dx, &dz);
  px += dx;
  pz += dz;
  mdl_identity();
  for (int32_t k = 0; k < 5; k++) {
    float fk = (float)k;
    float kx = px + 0.25f * math_sin(2.1f * fk), kz = pz + 0.25f * math_cos(1.7f * fk);
    float start = 0.16f * fk;
    if (e >= start && e < start + 0.12f) glow_cube(kx, 0.32f, kz, 0.11f, 1.0f, 0.8f, 0.35f, 5.0f);
    float ax = 11.0f + 0.2f * math_sin(3.3f * fk), az = 11.0f + 0.2f * math_cos(2.9f * fk);
    for (int32_t j = 0; j < 3; j++) {
      float u = (e - start) * 3.125f - 0.07f * (float)j;
      if (u < 0.0f || u > 1.0f) continue;
      glow_cube(kx + (ax - kx) * u, 0.3f + (y - 0.3f) * u, kz + (az - kz) * u, 0.03f, 1.0f, 0.6f + 0.12f * (float)j,
                0.2f, 5.0f - (float)j);
    }
  }
  if (e > 0.3f) {
    float r = e - 0.3f;
    int32_t n = b.kind == 2 ? 6 : 3;
    // Three glows a third of a turn apart, six a sixth.
    float step = n == 6 ? 1.05f : 2.1f;
    float glow = 5.0f - 4.55f * r;
    for (int32_t j = 0; j < n; j++) {
      float a = step * (float)j + 3.0f * e;
      float ro = 0.1f + 0.227f * r, ri = 0.35f - 0.227f * r;
      mdl_glow_box_at(11.0f + ro * math_cos(a), y, 11.0f + ro * math_sin(a), 0.04f, 0.008f, 0.04f, 1.0f, 0.8f, 0.35f,
                      glow);
      mdl_glow_box_at(11.0f + ri * math_cos(-a), y, 11.0f + ri * math_sin(-a), 0.03f, 0.008f, 0.03f, 1.0f, 0.7f, 0.3f,
                      glow);
    }
  }
}

// ---- the dock under a parked airship ----

void ship_draw_dock(float x, float y, float z, float yaw) {
  mdl_identity();
  mdl_translate(x, y + 0.04f, z);
  mdl_rotate_y(yaw);
  mdl_box(0.5f, 0.2f, 0.26f, 0.18f, 0.07f, 0.15f, 0.06f, 9);
  mdl_box(0.56f, 0.04f, 0.3f, 0.03f, 0.14f, 0.12f, 0.08f, 9);
  mdl_identity();
}

// The air encounter on the world map: the two airships glide onto a circle around their midpoint
// and circle there, fire their cannon volleys gun by gun, lob special shots, drift off when they
// retreat, smoke when damaged and the loser sinks. Everything is worked out from the encounter
// record (air_enc) and its times each frame; only the rumble time and what the airship model
// records in its two encounter slots carry over from one frame to the next.
#include "aircombat/aircombat.h"
#include "aircombat/encounter.h"
#include "aircombat/match.h"
#include "app/update.h"
#include "core/math.h"
#include "net/world_calls.h"
#include "render/camera.h"
#include "render/model_kit.h"
#include "scene/effects.h"
#include "scene/fx.h"
#include "scene/ship_model.h"
#include "sound/sound.h"
#include "world/server_lists.h"

int32_t air_enc_effects_on = 0;
float air_enc_rumble_time = 0.0f;
AirEncParticipant air_enc_participants[AIR_ENC_PARTICIPANTS_MAX];
int32_t air_enc_participant_count = 0;

namespace {

// The own airship's scene place; 1.5 scene units are one world cell.
constexpr float OWN_X = 11.0f, OWN_Z = 11.0f;
// The height the encounter's ships fly at, for what is not drawn on the hull itself.
constexpr float SHIP_Y = 2.5f;
// A sinking airship takes this long to go down; its wreck blows up then.
constexpr float SINK_SECONDS = 2.6f;

uint32_t u32_at(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

int32_t enemy_index() {
  int32_t n = math_imax(0, math_imin(world_ship_count, WORLD_SHIPS_MAX));
  for (int32_t i = 0; i < n; i++)
    if (u32_at(world_ships[i]) == air_enc_id) return i;
  return -1;
}

int32_t action_of(int32_t side) { return air_enc[6 + side]; }
int32_t missed(int32_t side) { return (air_enc[28] >> side) & 1; }
// The side's volley struck home: fired, did not miss and did damage.
int32_t volley_hit(int32_t side) { return action_of(side) == 1 && !missed(side) && air_enc_u16(24 + 2 * side) > 0; }
// The side that lost the encounter, or -1 while it runs or ended otherwise.
int32_t loser() { return air_enc[4] == 1 ? 1 : air_enc[4] == 2 ? 0 : -1; }

float frac(float v) { return v - (float)math_floor_int(v); }

Vec3 lerp3(Vec3 a, Vec3 b, float k) { return vec3_add(a, vec3_scale(vec3_sub(b, a), k)); }

}  // namespace

// ---- volley timing ----------------------------------------------------------------------------

float air_enc_class_factor(int32_t type) {
  static const float k_factor[7] = {1.0f, 0.8f, 1.15f, 1.3f, 0.9f, 1.5f, 1.7f};
  return k_factor[((type % 7) + 7) % 7];
}

int32_t air_enc_volley_guns(int32_t side) {
  if (side < 0 || side > 1) return 0;
  float f = air_enc_class_factor(air_enc[15 + 8 * side]);
  int32_t strong = air_enc[64 + side] >= 2;
  if (f >= 1.0f) return strong ? 6 : 3;
  return strong ? 12 : 8;
}

float air_enc_volley_interval(int32_t guns) {
  if (guns > 6) return 0.045f;
  if (guns < 4) return 0.15f;
  return 0.08f;
}

float air_enc_volley_pulse(float t, int32_t guns) {
  if (guns <= 0) return 0.0f;
  float iv = air_enc_volley_interval(guns);
  if (!(t >= 0.0f) || t > (float)(guns - 1) * iv + 0.12f) return 0.0f;
  int32_t k = math_imin(guns - 1, math_floor_int(t / iv));
  return math_fmax(0.0f, 1.0f - (t - (float)k * iv) * 8.3333f);
}

// ---- positions and poses ----------------------------------------------------------------------

int32_t air_enc_ship_anchor(int32_t own, float* x, float* z) {
  if (own) {
    *x = OWN_X;
    *z = OWN_Z;
    return 1;
  }
  int32_t i = enemy_index();
  if (i < 0) return 0;
  world_ship_scene_pos(i, x, z);
  return 1;
}

int32_t air_enc_ship_xz(int32_t which, float* x, float* z, float* heading) {
  if (!air_enc_active || which < 0 || which > 1) return 0;
  float ox, oz, ex, ez;
  if (!air_enc_ship_anchor(1, &ox, &oz) || !air_enc_ship_anchor(0, &ex, &ez)) return 0;
  float mx = 0.5f * (ox + ex), mz = 0.5f * (oz + ez);
  float since = game_time - air_enc_start_time;
  float e = math_clamp(since / 1.5f, 0.0f, 1.0f);
  float b = since * 0.55f;
  float h = which == 0 ? 0.0f : 3.14159f;
  int32_t action = action_of(which);
  float r = 1.25f;
  if (action == 3 && air_enc_pulse > 0.0f) r = 1.25f + 0.35f * math_sin((0.75f - air_enc_pulse) * 8.0f);
  else if (action == 4) r = 1.65f;
  float px = mx + math_cos(b + h) * r, pz = mz + math_sin(b + h) * r;
  if ((air_enc[73] >> which) & 1) {
    // Away from the other ship along the line between the two map places.
    float dx = which == 0 ? ox - ex : ex - ox, dz = which == 0 ? oz - ez : ez - oz;
    float len = math_sqrt(dx * dx + dz * dz);
    if (len > 0.0001f) {
      float drift = math_fmin(5.0f, (float)air_enc[70] * 0.015f);
      px += dx / len * drift;
      pz += dz / len * drift;
    }
  }
  float ax = which == 0 ? ox : ex, az = which == 0 ? oz : ez;
  *x = ax + (px - ax) * e;
  *z = az + (pz - az) * e;
  if (heading) *heading = -h - b;
  return 1;
}

void air_enc_ship_pose(uint32_t id) {
  ship_enc_slot = -1;
  if (!air_enc_active) return;
  int32_t side = id == 0 ? 0 : id == air_enc_id ? 1 : -1;
  if (side < 0) return;
  float* pose = cam_craft_pose;
  float x, z, heading;
  // Without the enemy in the world's list neither ship has a place on the circle: both keep the
  // map's own pose and the model records nothing for the volleys.
  if (!air_enc_ship_xz(side, &x, &z, &heading)) return;
  pose[SHIP_POSE_X] = x;
  pose[SHIP_POSE_Z] = z;
  pose[SHIP_POSE_YAW] = heading;
  ship_enc_slot = side;
  int32_t lost = loser() == side;
  ShipEncSlot* slot = &ship_enc_slots[side];
  int32_t o = 8 * side;
  float hp = (float)air_enc_u16(8 + o), max = (float)math_imax(1, air_enc_u16(10 + o));
  slot->damage = lost ? 1.0f : 1.0f - math_clamp(hp / max, 0.0f, 1.0f);
  float since = game_time - air_enc_volley_time;
  float b = action_of(side) == 1 ? air_enc_volley_pulse(since, air_enc_volley_guns(side)) : 0.0f;
  slot->recoil = b;
  int32_t other = 1 - side;
  float c = volley_hit(other) ? air_enc_volley_pulse(since - 0.3f, air_enc_volley_guns(other)) : 0.0f;
  float roll = pose[SHIP_POSE_ROLL];
  pose[SHIP_POSE_PITCH] += 0.075f * c + 0.1f * b;
  pose[SHIP_POSE_ROLL] = roll + 0.13f * c - 0.14f * b + 0.25f;  // banked into the circle
  if (action_of(side) == 3 && air_enc_pulse > 0.0f)
    pose[SHIP_POSE_ROLL] = math_sin((0.75f - air_enc_pulse) * 12.0f) * 0.4f + roll + 0.25f;
  if (lost) {
    float q = math_clamp((game_time - air_enc_result_time) / SINK_SECONDS, 0.0f, 1.0f);
    pose[SHIP_POSE_ROLL] += 0.9f * q;
    pose[SHIP_POSE_Y] -= 2.35f * q * q;
    pose[SHIP_POSE_PITCH] += 0.35f * q;
  }
}

// ---- effects: rings and special shots ---------------------------------------------------------

void air_enc_draw_effects() {
  air_enc_effects_on = 0;
  ship_enc_slots[0].drawn = 0;
  ship_enc_slots[1].drawn = 0;
  if (!air_enc_active) return;
  float sx[2], sz[2];
  if (!air_enc_ship_xz(0, &sx[0], &sz[0], nullptr) || !air_enc_ship_xz(1, &sx[1], &sz[1], nullptr)) return;
  air_enc_pulse = math_fmax(0.0f, 0.75f - (game_time - air_enc_volley_time));
  air_enc_effects_on = 1;
  float t = game_time;
  mdl_identity();
  for (int32_t side = 0; side < 2; side++) {
    if (action_of(side) == 2) {
      for (int32_t j = 0; j < 10; j++) {
        float fj = (float)j, m = 0.8f * t + 0.628f * fj;
        mdl_glow_box_at(sx[side] + math_cos(m) * 0.8f, 2.7f + 0.2f * math_sin(1.6f * t + 1.256f * fj),
                        sz[side] + math_sin(m) * 0.8f, 0.06f, 0.06f, 0.06f, 0.3f, 0.75f, 1.0f,
                        2.0f + 0.5f * math_sin(4.0f * t + fj));
      }
    }
    int32_t special = air_enc[66 + side];
    if (!(air_enc_pulse > 0.0f) || special == 0) continue;
    int32_t other = 1 - side;
    float a = game_time - air_enc_volley_time;
    float h = math_clamp(2.0f * a, 0.0f, 1.0f);  // the shot flies 0.5 s
    if (h < 1.0f) {
      for (int32_t j = 0; j <= 5; j++) {
        float k = h - 0.05f * (float)j;
        if (k < 0.0f) break;
        float x = sx[side] + (sx[other] - sx[side]) * k, z = sz[side] + (sz[other] - sz[side]) * k;
        float y = 2.85f + 0.5f * math_sin(3.14f * k);
        if (j == 0) {
          mdl_glow_ellipsoid_at(x, y, z, 0.12f, 0.12f, 0.12f, 1.0f, 0.9f, 0.6f, 6.0f);
        } else {
          float half = 0.05f + 0.02f * (float)j;
          mdl_glow_ellipsoid_at(x, y, z, half, half, half, 0.55f, 0.55f, 0.55f, 1.2f / (float)j);
        }
      }
    } else if (special == 2 && a < 0.75f && !fx_shot_flashes_off) {
      float half = 0.45f - 1.8f * (a - 0.5f) + 0.1f;
      mdl_glow_ellipsoid_at(sx[other], 2.7f, sz[other], half, half, half, 1.0f, 0.6f, 0.2f, 7.0f - 28.0f * (a - 0.5f));
    }
  }
}

// ---- volleys, damage and the sinking ----------------------------------------------------------

namespace {

// The muzzle flash of one shot I seconds after it left, drawn in the gun's own frame.
void muzzle_flash(const Mat34& gun, float I, float f) {
  Mat34 keep = mdl_matrix;
  mdl_matrix = gun;
  bool heavy = f >= 1.0f;
  float r = (heavy ? 1.05f - 8.75f * I : 0.65f - 5.4167f * I) * f;
  float inner = (heavy ? 0.6825f - 5.6875f * I : 0.4225f - 3.5208f * I) * f;
  mdl_alpha = math_clamp(1.0f - 8.333f * I, 0.0f, 1.0f);
  if (r > 0.0f) mdl_glow_ellipsoid_at(0.0f, 0.0f, 0.0f, r, r, r, 1.0f, 0.55f, 0.1f, 1.2f);
  if (inner > 0.0f) mdl_glow_ellipsoid_at(0.0f, 0.0f, 0.0f, inner, inner, inner, 1.0f, 0.8f, 0.12f, 2.0f);
  static const float k_spike[3] = {1.0f, 0.75f, 0.25f};
  float len = (10.0f * I + 0.5f) * f;
  mdl_glow = 0.8f;
  for (int32_t s = 0; s < 8; s++) {
    float a = 0.7853982f * (float)s;
    Vec3 tip = vec3_make(math_cos(a) * len, math_sin(a) * len, 0.15f * len);
    mdl_beam(vec3_make(0.0f, 0.0f, 0.0f), &tip, 0.06f * f, 0.9f, k_spike, 4);
  }
  mdl_glow = 0.0f;
  mdl_alpha = 1.0f;
  mdl_matrix = keep;
}

// One side's volley: flash, smoke and shell of each gun, and the explosions where they strike.
void volley(int32_t side, float d) {
  const ShipEncSlot& me = ship_enc_slots[side];
  const ShipEncSlot& it = ship_enc_slots[1 - side];
  if (action_of(side) != 1 || !it.drawn) return;
  int32_t guns = air_enc_volley_guns(side);
  if (guns <= 0) return;
  float f = air_enc_class_factor(me.type), iv = air_enc_volley_interval(guns);
  Vec3 G = me.muzzle.translation;
  Vec3 T = vec3_transform_point(&it.mount, -1.12f, 0.48f, -0.2f);
  if (missed(side)) T.y += 0.65f;  // the shells go over
  int32_t hit = volley_hit(side);
  static const float k_shell[3] = {1.0f, 0.7f, 0.08f};
  for (int32_t k = 0; k < guns; k++) {
    float I = d - (float)k * iv;
    if (I < 0.0f || I > 0.72f) continue;
    if (I < 0.12f && !fx_shot_flashes_off) muzzle_flash(me.muzzle, I, f);
    if (I < 0.32f) fx_smoke_puff(G, (0.65f * I + 0.1f) * f, 0.8f - 2.5f * I, 0.55f);
    float K = I * 3.3333f;
    if (K <= 1.0f) {
      Vec3 tail = lerp3(G, T, math_fmax(0.0f, K - 0.22f)), head = lerp3(G, T, K);
      mdl_glow = 1.5f;
      mdl_beam(tail, &head, 0.035f * f, 0.0f, k_shell, 4);
      mdl_glow = 0.0f;
      float hr = 0.055f * f;
      mdl_glow_ellipsoid_at(head.x, head.y, head.z, hr, hr, hr, 1.0f, 0.7f, 0.08f, 2.0f);
      for (int32_t l = 1; l <= 6; l++) {
        float kl = K - 0.1f * (float)l;
        if (kl < 0.0f) break;
        fx_smoke_puff(lerp3(G, T, kl), (0.012f * (float)l + 0.035f) * f, 0.55f - 0.05f * (float)l, 0.7f);
      }
    } else if (hit) {
      fx_explosion_draw(T, I - 0.3f, (f >= 1.0f ? 0.46f : 0.22f) * f);
    }
  }
}

// Smoke of a damaged hull: three columns rising from the deck and puffs streaming astern.
void damage_smoke(const ShipEncSlot& s, float v, float t) {
  static const float k_smoke[3] = {0.16f, 0.15f, 0.14f};
  for (int32_t k = 0; k < 3; k++) {
    float fk = (float)k;
    float phase = frac((0.17f * fk + 1.6f) * t + 0.37f * fk);
    Vec3 base = vec3_transform_point(&s.mount, 0.55f * (fk - 1.0f), 0.7f, 0.9f * (1.0f - fk));
    float rise = 0.35f + 0.5f * phase;
    Vec3 top = vec3_make(base.x, base.y + rise, base.z);
    float shrink = 1.0f - 0.6f * phase;
    mdl_alpha = 0.7f;
    mdl_beam(base, &top, (0.17f * v + 0.09f) * shrink, 0.0f, k_smoke, 5);
    mdl_alpha = 1.0f;
    fx_smoke_puff(top, (0.102f * v + 0.054f) * shrink, 0.6f * shrink, 0.2f);
  }
  // Astern is the hull's -z; the smoke keeps to the map's height as it streams away.
  Vec3 back = vec3_sub(vec3_transform_point(&s.mount, 0.0f, 0.0f, -1.0f), s.mount.translation);
  float len = vec3_length(back);
  back = len > 0.0001f ? vec3_scale(back, 1.0f / len) : vec3_make(0.0f, 0.0f, -1.0f);
  Vec3 from = vec3_transform_point(&s.mount, 0.0f, 0.8f, -1.5f);
  for (int32_t k = 0; k < 10; k++) {
    float p = frac(0.1f * (float)k + 0.5f * t);
    Vec3 at = vec3_add(from, vec3_scale(back, 1.3f * p));
    at.y += 0.25f * p;
    fx_smoke_puff(at, (0.48f * p + 0.19f) * (v + 0.6f), (1.0f - p) * 0.95f, 0.18f);
  }
}

// The sunken wreck blows up as it reaches the ground: three blasts along the hull.
void wreck_blasts(const ShipEncSlot& s, float age) {
  static const float k_at[3][3] = {{0.0f, 0.4f, 0.0f}, {0.5f, 0.6f, 1.4f}, {-0.4f, 0.3f, -1.6f}};
  for (int32_t k = 0; k < 3; k++) {
    Vec3 p = vec3_transform_point(&s.mount, k_at[k][0], k_at[k][1], k_at[k][2]);
    fx_explosion_draw(p, age - 0.1f * (float)k, 0.5f);
  }
}

}  // namespace

void air_enc_draw_volleys() {
  if (!air_enc_active || !air_enc_effects_on) return;
  float t = game_time, d = t - air_enc_volley_time;
  float worst = 0.0f;
  mdl_identity();
  for (int32_t side = 0; side < 2; side++) {
    const ShipEncSlot& s = ship_enc_slots[side];
    if (!s.drawn) continue;
    volley(side, d);
    float v = math_fmax(0.0f, (s.damage - 0.18f) / 0.82f);
    worst = math_fmax(worst, v);
    if (v > 0.0f) damage_smoke(s, v, t + 1.7f * (float)side);
    if (loser() == side) wreck_blasts(s, t - air_enc_result_time - SINK_SECONDS);
  }
  mdl_identity();
  if (worst > 0.0f && t >= air_enc_rumble_time) {
    snd_blast(2, worst);
    air_enc_rumble_time = t + 0.32f;
  }
  if (air_enc_sink_time > -50.0f && t - air_enc_sink_time >= SINK_SECONDS) {
    snd_blast(1, 2.0f);
    air_enc_sink_time = -100.0f;
  }
}

// ---- what the camera, the lights and the air combat read --------------------------------------

int32_t air_enc_camera_view(CamAirEncounter* out) {
  if (!air_enc_active) return 0;
  *out = CamAirEncounter{};
  out->shows_fire = air_enc_effects_on;
  out->volley_start = air_enc_volley_time;
  out->own_guns = action_of(0) == 1 ? air_enc_volley_guns(0) : 0;
  for (int32_t i = 0; i < 2; i++) {
    float x = 0.0f, z = 0.0f;
    if (!air_enc_ship_xz(i, &x, &z, nullptr)) out->shows_fire = 0;
    out->ship_pos[i] = vec3_make(x, SHIP_Y, z);
    out->ship_fires[i] = action_of(i) == 1 && !missed(i);
    out->ship_guns[i] = air_enc_volley_guns(i);
  }
  int32_t lost = loser();
  out->hit_state = lost < 0 ? 0 : air_enc[4];
  out->hit_time = air_enc_result_time;
  out->hit_ship = lost < 0 ? 0 : lost;
  return 1;
}

int32_t air_enc_ship_engine(int32_t i, float* engine, Mat34* transform) {
  if (!air_enc_active || i < 0 || i > 1 || !ship_enc_slots[i].drawn) return 0;
  *engine = ship_enc_slots[i].recoil;
  *transform = ship_enc_slots[i].mount;
  return 1;
}

int32_t air_enc_enemy_big() {
  int32_t i = enemy_index();
  if (i < 0) return 0;
  return air_enc_id >= WORLD_NON_PLAYER_ID && world_ships[i][70] == 1;
}

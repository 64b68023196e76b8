// The transient effect pools and what spawns into them, the duel effect stream the host writes
// and the guest reads back, the objective charges' blast, and the explosion and smoke drawing
// helpers. Every random value here is only for looks and comes from the effects generator: the
// game generator's sequence, which a retried battle replays, never depends on how many effects
// were spawned or how often frames were drawn.
#include "scene/fx.h"

#include <cstring>

#include "app/update.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/unit.h"
#include "core/rng.h"
#include "core/text.h"
#include "render/camera.h"
#include "render/model_kit.h"
#include "scene/anim.h"
#include "scene/effects.h"
#include "sound/sound.h"

// In each pool the live entries are slots 0 to count - 1, and new ones are appended at count. Code
// that removes entries has to close the gaps, or a later append overwrites a live one.
Particle fx_particle_pool[FX_PARTICLES];
int32_t fx_particle_count = 0;
FloatingText fx_text_pool[FX_TEXTS];
int32_t fx_text_count = 0;
Tracer fx_tracer_pool[FX_TRACERS];
int32_t fx_tracer_count = 0;
LightFlash fx_light_pool[FX_LIGHTS];
int32_t fx_light_count = 0;
float fx_vignette = 0.0f;
uint8_t fx_duel_stream[FX_DUEL_STREAM_BYTES];
int32_t fx_duel_stream_len = 0;

// ---- little-endian payload helpers ----

void fx_reset() {
  // The duel stream and its length are left alone, so records already written there survive a
  // reset of the pools.
  std::memset(fx_particle_pool, 0, sizeof fx_particle_pool);
  std::memset(fx_text_pool, 0, sizeof fx_text_pool);
  std::memset(fx_tracer_pool, 0, sizeof fx_tracer_pool);
  std::memset(fx_light_pool, 0, sizeof fx_light_pool);
  fx_particle_count = fx_text_count = fx_tracer_count = fx_light_count = 0;
  fx_vignette = 0.0f;
  // The last hits' pushes the falling bodies follow, and the muzzle flashes.
  fx_hit_memory = FxHitMemory{};
  std::memset(fx_muzzle_slots, 0, sizeof fx_muzzle_slots);
}

// The bits are copied to an integer and written lowest byte first, so the stream reads the same
// whatever the machine's byte order. 1.0f is 0x3F800000 and goes out as 00 00 80 3F.
static void put_f32(uint8_t* p, float v) {
  uint32_t u;
  std::memcpy(&u, &v, 4);
  p[0] = (uint8_t)u;
  p[1] = (uint8_t)(u >> 8);
  p[2] = (uint8_t)(u >> 16);
  p[3] = (uint8_t)(u >> 24);
}

static float get_f32(const uint8_t* p) {
  uint32_t u = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
  float v;
  std::memcpy(&v, &u, 4);
  return v;
}

static void put_floats(uint8_t* p, const float* v, int32_t n) {
  for (int32_t i = 0; i < n; i++) put_f32(p + 4 * i, v[i]);
}

// ---- spawning ----

void fx_particle_add(const float* pos, const float* vel, float life, float size, float r, float g, float b,
                     float glow, float gravity) {
  // A negative count would index before the pool, so it is put back to 0 before the append; the
  // text, tracer and light functions do the same.
  if (fx_particle_count < 0) fx_particle_count = 0;
  if (fx_particle_count >= FX_PARTICLES) return;
  Particle* p = &fx_particle_pool[fx_particle_count++];
  p->x = pos[0];
  p->y = pos[1];
  p->z = pos[2];
  p->vx = vel[0];
  p->vy = vel[1];
  p->vz = vel[2];
  p->life = p->life_total = life;
  p->size = size;
  p->r = r;
  p->g = g;
  p->b = b;
  p->glow = glow;
  p->gravity = gravity;
}

void fx_particles_spawn(const float* pos, int32_t count, float speed, float life, float size, float r, float g,
                        float b, float glow, float gravity) {
  // The burst goes out as one record of its parameters, not particle by particle. The guest calls
  // this same function with them and makes its own random draws, so its burst matches in character
  // but not in each spark.
  if (snd_duel_mirror) {
    float v[12] = {pos[0], pos[1], pos[2], (float)count, speed, life, size, r, g, b, glow, gravity};
    uint8_t payload[48];
    put_floats(payload, v, 12);
    fx_duel_stream_put(FX_EV_PARTICLES, payload, 48);
  }
  for (int32_t i = 0; i < count; i++) {
    // The order of draws: z, y, x of the velocity, size, life.
    float u1 = rng_fx_next();
    float u2 = rng_fx_next();
    float u3 = rng_fx_next();
    // Taking draws from 0 to 1, the burst spreads by half the speed to either side and only
    // upwards. Speed 12 gives -6 to 6 in x and z, and 0 to 8.4 in y.
    float vel[3] = {(u3 - 0.5f) * speed, u2 * speed * 0.7f, (u1 - 0.5f) * speed};
    float u4 = rng_fx_next();
    float u5 = rng_fx_next();
    // Life varies from 0.4 to 1.4 times the given value and size from 0.5 to 1.5 times, so a burst
    // does not vanish all at once.
    fx_particle_add(pos, vel, (u5 + 0.4f) * life, (u4 + 0.5f) * size, r, g, b, glow, gravity);
  }
}

// A null source gives an empty text. Everything after the copied units is zeroed, not just the
// terminator, because the whole array is also sent in the duel record.
static void copy_text_cut(char16_t* dst, const char16_t* src) {
  int32_t n = 0;
  if (src) {
    while (n < FX_TEXT_UNITS - 1 && src[n]) {
      dst[n] = src[n];
      n++;
    }
  }
  while (n < FX_TEXT_UNITS) dst[n++] = 0;
}

void fx_text_add(Vec3 pos, const char16_t* text, float r, float g, float b) {
  char16_t cut[FX_TEXT_UNITS];
  copy_text_cut(cut, text);
  if (snd_duel_mirror) {
    float v[6] = {pos.x, pos.y, pos.z, r, g, b};
    // Six floats take 24 bytes and the 24 text units two bytes each, which makes 72; the guest
    // accepts no other length.
    uint8_t payload[72];
    put_floats(payload, v, 6);
    for (int32_t i = 0; i < FX_TEXT_UNITS; i++) {
      payload[24 + 2 * i] = (uint8_t)cut[i];
      payload[25 + 2 * i] = (uint8_t)(cut[i] >> 8);
    }
    fx_duel_stream_put(FX_EV_TEXT, payload, 72);
  }
  if (fx_text_count < 0) fx_text_count = 0;
  if (fx_text_count >= FX_TEXTS) return;
  FloatingText* t = &fx_text_pool[fx_text_count++];
  t->x = pos.x;
  t->y = pos.y;
  t->z = pos.z;
  t->life = 1.8f;
  t->r = r;
  t->g = g;
  t->b = b;
  std::memcpy(t->text, cut, sizeof cut);
}

void fx_tracer_add(Vec3 start, const Vec3* end, int32_t kind, float r, float g, float b, float life) {
  if (fx_tracer_count < 0) fx_tracer_count = 0;
  if (fx_tracer_count >= FX_TRACERS) return;
  Tracer* t = &fx_tracer_pool[fx_tracer_count++];
  t->x0 = start.x;
  t->y0 = start.y;
  t->z0 = start.z;
  t->x1 = end->x;
  t->y1 = end->y;
  t->z1 = end->z;
  t->life = t->life_total = life;
  t->r = r;
  t->g = g;
  t->b = b;
  t->kind = kind;
}

// A slot 0..n-1 of a full pool to replace, from the effects generator.
static int32_t fx_random_slot(int32_t n) { return math_imin(n - 1, math_trunc_int(rng_fx_next() * (float)n)); }

void fx_light_add(const Vec3* pos, float life, float r, float g, float b, float intensity, float radius) {
  if (snd_duel_mirror) {
    float v[9] = {pos->x, pos->y, pos->z, life, r, g, b, intensity, radius};
    uint8_t payload[36];
    put_floats(payload, v, 9);
    fx_duel_stream_put(FX_EV_LIGHT, payload, 36);
  }
  if (fx_light_count < 0) fx_light_count = 0;
  // Only a full pool costs a random draw, and the count then stays at its limit. For six lights a
  // draw of 0.5 picks slot 3, and the minimum in fx_random_slot keeps a draw that rounds up to 1
  // at slot 5.
  int32_t slot = fx_light_count < FX_LIGHTS ? fx_light_count++ : fx_random_slot(FX_LIGHTS);
  LightFlash* l = &fx_light_pool[slot];
  l->x = pos->x;
  l->y = pos->y;
  l->z = pos->z;
  l->life = l->life_total = life;
  l->r = r;
  l->g = g;
  l->b = b;
  l->intensity = intensity;
  l->radius = radius;
}

// ---- the duel effect stream, written ----

static int32_t unit_slot_visible(int32_t slot) {
  // A slot outside the units in use counts as not visible, so an event that names one is dropped
  // before its unit is read.
  if (slot < 0 || slot >= math_imin(battle_unit_count, BATTLE_UNIT_SLOTS)) return 0;
  const Unit* u = &battle_units[slot];
  return fx_duel_point_visible(u->pos_x, u->pos_z);
}

int32_t fx_duel_point_visible(float x, float z) {
  // Floor, not truncation: a point at -0.5 belongs to cell -1, outside the map, where truncation
  // would put it in cell 0.
  int32_t cx = math_floor_int(x), cy = math_floor_int(z);
  int32_t n = math_imax(0, math_imin(battle_unit_count, BATTLE_UNIT_SLOTS));
  for (int32_t i = 0; i < n; i++) {
    const Unit* u = &battle_units[i];
    // The dead neither see nor give away the cell they lie on.
    if (!u->alive) continue;
    if (u->side != 0 && unit_can_see_cell(u, cx, cy)) return 1;
    if (u->cell_x == cx && u->cell_y == cy && (u->side != 0 || unit_seen_by_side(1, u))) return 1;
  }
  return 0;
}

void fx_duel_stream_put(int32_t type, const uint8_t* payload, int32_t length) {
  // The length is stored in a single byte, so a longer payload could not be described to the
  // reader.
  if (length < 0 || length > 255) return;
  // The opponent learns only what its own units could see.
  if (type >= 1 && type <= 4 && length >= 12) {
    // The payload starts with x, y, z, so x is at byte 0 and z at byte 8; height plays no part in
    // the cell test. Event types 1 to 4 must keep this layout.
    if (!fx_duel_point_visible(get_f32(payload), get_f32(payload + 8))) return;
    // A tracer's end point follows its start, with x at byte 12 and z at byte 20. Both ends must
    // be visible, otherwise the beam would point at a hidden shooter or target.
    if (type == FX_EV_TRACER && length >= 24 && !fx_duel_point_visible(get_f32(payload + 12), get_f32(payload + 20)))
      return;
  }
  if (type == FX_EV_HIT && length == 4 && (!unit_slot_visible(payload[0]) || !unit_slot_visible(payload[1]))) return;
  if (type == FX_EV_MUZZLE && length == 4 && !unit_slot_visible(payload[0])) return;
  if (battle_duel != 1) return;
  // A record goes in whole or not at all, since the reader finds each one from the length of the
  // one before. A 48-byte payload needs 50 bytes: it still fits at length 5950 and is dropped at
  // 5951.
  if (fx_duel_stream_len < 0 || fx_duel_stream_len + 2 + length > FX_DUEL_STREAM_BYTES) return;
  uint8_t* p = fx_duel_stream + fx_duel_stream_len;
  p[0] = (uint8_t)type;
  p[1] = (uint8_t)length;
  if (length > 0) std::memcpy(p + 2, payload, (size_t)length);
  fx_duel_stream_len += 2 + length;
}

// ---- the duel effect stream, read back ----

int32_t fx_duel_stream_next(const uint8_t* bytes, int32_t len, int32_t* offset, DuelEffectRecord* out) {
  int32_t at = *offset;
  if (!bytes || at < 0 || len - at < 2) return 0;
  int32_t length = bytes[at + 1];
  // Compared by subtraction so that no sum can overflow. With len 10, a record at 4 has room for
  // 10 - 4 - 2 = 4 payload bytes, so a length byte of 5 is refused and *offset stays where it was.
  if (length > len - at - 2) return 0;
  out->type = bytes[at];
  out->length = length;
  // Points into the caller's buffer without copying, so the record is usable only while that
  // buffer lives.
  out->payload = bytes + at + 2;
  *offset = at + 2 + length;
  return 1;
}

static int32_t finite_all(const float* v, int32_t n) {
  for (int32_t i = 0; i < n; i++) {
    // NaN fails the comparison with itself, and the limits also stop infinities and values too
    // large to convert to an int.
    if (!(v[i] == v[i]) || v[i] > 1e9f || v[i] < -1e9f) return 0;
  }
  return 1;
}

static void get_floats(const uint8_t* p, float* v, int32_t n) {
  for (int32_t i = 0; i < n; i++) v[i] = get_f32(p + 4 * i);
}

int32_t fx_duel_effect_play(const DuelEffectRecord* rec) {
  float v[12];
  const uint8_t* p = rec->payload;
  switch (rec->type) {
    case FX_EV_PARTICLES: {
      // Each case compares the exact length before it reads, which keeps get_floats and the byte
      // reads inside the payload.
      if (rec->length != 48) return 0;
      get_floats(p, v, 12);
      if (!finite_all(v, 12)) return 0;
      // The clamp comes before the conversion, and it bounds the spawning loop: a received count
      // of 5000 makes 60 particles.
      int32_t count = math_trunc_int(math_clamp(v[3], 0.0f, 60.0f));
      fx_particles_spawn(v, count, v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11]);
      return 1;
    }
    case FX_EV_LIGHT: {
      if (rec->length != 36) return 0;
      get_floats(p, v, 9);
      if (!finite_all(v, 9)) return 0;
      Vec3 at = vec3_make(v[0], v[1], v[2]);
      fx_light_add(&at, v[3], v[4], v[5], v[6], v[7], v[8]);
      return 1;
    }
    case FX_EV_TEXT: {
      if (rec->length != 72) return 0;
      get_floats(p, v, 6);
      if (!finite_all(v, 6)) return 0;
      char16_t text[FX_TEXT_UNITS];
      for (int32_t i = 0; i < FX_TEXT_UNITS; i++) text[i] = (char16_t)(p[24 + 2 * i] | p[25 + 2 * i] << 8);
      // Ends the text inside the array even when all 24 received units are nonzero.
      text[FX_TEXT_UNITS - 1] = 0;
      fx_text_add(vec3_make(v[0], v[1], v[2]), text, v[3], v[4], v[5]);
      return 1;
    }
    case FX_EV_TRACER: {
      if (rec->length != 48) return 0;
      get_floats(p, v, 11);
      if (!finite_all(v, 11)) return 0;
      // The kind is the only integer in the record, so just the first 11 floats are checked. Of
      // these v[10], the life total, is not passed on: fx_tracer_add sets it from the life in
      // v[6].
      int32_t kind = (int32_t)data_read_u32(p + 44);
      Vec3 end = vec3_make(v[3], v[4], v[5]);
      fx_tracer_add(vec3_make(v[0], v[1], v[2]), &end, kind, v[7], v[8], v[9], v[6]);
      return 1;
    }
    case FX_EV_TONE: {
      if (rec->length != 20) return 0;
      get_floats(p, v, 5);
      if (!finite_all(v, 5)) return 0;
      // The mask gives 0 to 3 even for negative input, and the remainder folds 3 back to 0, so the
      // waveform is 0, 1 or 2.
      int32_t wave = ((math_trunc_int(v[4]) & 3) % 3);
      snd_tone(math_clamp(v[0], 20.0f, 4000.0f), math_clamp(v[1], 20.0f, 4000.0f), math_clamp(v[2], 0.02f, 3.0f),
               math_clamp(v[3], 0.002f, 0.9f), wave);
      return 1;
    }
    case FX_EV_NOISE: {
      if (rec->length != 16) return 0;
      get_floats(p, v, 4);
      if (!finite_all(v, 4)) return 0;
      snd_noise(math_clamp(v[0], 0.02f, 3.0f), math_clamp(v[1], 20.0f, 9000.0f), math_clamp(v[2], 20.0f, 9000.0f),
                math_clamp(v[3], 0.002f, 1.0f));
      return 1;
    }
    case FX_EV_SHAKE: {
      if (rec->length != 4) return 0;
      float s = get_f32(p);
      if (!finite_all(&s, 1)) return 0;
      // The larger value wins, so a weak shake arriving late does not cut a strong one short.
      cam_shake = math_fmax(cam_shake, math_clamp(s, 0.0f, 1.0f));
      return 1;
    }
    default:
      return 0;
  }
}

int32_t fx_duel_effects_play(const uint8_t* bytes, int32_t len) {
  int32_t offset = 0, n = 0;
  DuelEffectRecord rec;
  while (fx_duel_stream_next(bytes, len, &offset, &rec)) {
    fx_duel_effect_play(&rec);
    // Records that fx_duel_effect_play refuses are counted too, such as types 8 to 11. The loop
    // stops at the first record the reader rejects.
    n++;
  }
  return n;
}

// ---- the objective charges ----

void fx_markers_burst() {
  int32_t n = math_imax(0, math_imin(battle_point_count, BATTLE_POINTS_MAX));
  for (int32_t i = 0; i < n; i++) {
    // The half moves the blast from the cell's corner to its centre: cell 7 gives 7.5.
    float p[3] = {(float)battle_points[i].cell_x + 0.5f, 0.6f, (float)battle_points[i].cell_y + 0.5f};
    cam_shake = 1.0f;
    Vec3 at = vec3_make(p[0], p[1], p[2]);
    fx_light_add(&at, 0.9f, 1.0f, 0.55f, 0.2f, 26.0f, 11.0f);
    fx_particles_spawn(p, 60, 12.0f, 0.8f, 0.08f, 1.0f, 0.45f, 0.1f, 6.0f, 7.0f);
    for (int32_t k = 0; k < 20; k++) {
      float u1 = rng_fx_next();
      float u2 = rng_fx_next();
      float u3 = rng_fx_next();
      float u4 = rng_fx_next();
      float u5 = rng_fx_next();
      float u6 = rng_fx_next();
      float vel[3] = {2.0f * u3 - 1.0f, 2.0f * u2 + 1.0f, 2.0f * u1 - 1.0f};
      float start[3] = {p[0] + u5 - 0.5f, p[1] + u6, p[2] + u4 - 0.5f};
      // The smoke goes straight into the pool and is not mirrored, unlike the light and sparks
      // above. Its negative gravity makes it rise.
      fx_particle_add(start, vel, 1.8f, 0.4f, 0.035f, 0.035f, 0.04f, 0.0f, -0.4f);
    }
  }
  snd_noise(1.4f, 1500.0f, 50.0f, 1.0f);
  snd_tone(80.0f, 22.0f, 1.0f, 0.9f, 0);
}

// ---- drawing helpers ----

void fx_smoke_puff(Vec3 pos, float radius, float alpha, float grey) {
  const float rgb[3] = {grey, grey, grey};
  // Glow and alpha are shared model kit state. They go back to 0 and 1 afterwards, not to the
  // caller's values, so a caller with its own settings must set them again.
  mdl_glow = 0.15f;
  mdl_alpha = alpha;
  mdl_ellipsoid_at(pos.x, pos.y, pos.z, radius, 0.8f * radius, radius, rgb, 5);
  mdl_glow = 0.0f;
  mdl_alpha = 1.0f;
}

void fx_explosion_draw(Vec3 pos, float t, float s) {
  // Written as a negated range so that a NaN age draws nothing either.
  if (!(t >= 0.0f && t <= 0.42f)) return;
  float k = 1.0f - t / 0.42f;
  if (!fx_shot_flashes_off) {
    // Both fireballs shrink in step and reach zero at 0.42. Halfway, at t = 0.21 with s = 1, r1 is
    // 0.5 and r2 is 0.325.
    float r1 = k * s, r2 = (0.65f - t * 0.65f / 0.42f) * s;
    mdl_glow_ellipsoid_at(pos.x, pos.y, pos.z, r1, r1, r1, 1.0f, 0.18f, 0.015f, 1.2f);
    mdl_glow_ellipsoid_at(pos.x, pos.y, pos.z, r2, r2, r2, 1.0f, 0.8f, 0.12f, 2.0f);
  }
  for (int32_t i = 0; i < 8; i++) {
    // Steps of 2.4 radians, about 137.5 degrees, scatter the eight pieces around the circle
    // without two sharing a direction.
    float a = 2.4f * (float)i;
    float x = pos.x + math_cos(a) * 5.0f * s * t;
    // The pieces rise at one of three speeds, 3, 6 or 9 times s, against a common fall. Piece 1 at
    // t = 0.4 and s = 1 is 2.4 - 0.32 = 2.08 above the blast.
    float y = pos.y + (float)(i % 3 + 1) * 3.0f * s * t - 2.0f * t * t;
    float z = pos.z + math_sin(a) * 5.0f * s * t;
    mdl_push();
    mdl_translate(x, y, z);
    mdl_rotate_y(9.0f * t + a);
    mdl_alpha = k;
    mdl_box(0.14f * s, 0.025f * s, 0.09f * s, 0.003f, 0.22f, 0.23f, 0.25f, 4);
    // Alpha is restored before the ember, which fades through its glow strength instead.
    mdl_alpha = 1.0f;
    if (!fx_shot_flashes_off) mdl_glow_box_at(0.0f, 0.01f, 0.0f, 0.025f, 0.07f, 0.025f, 1.0f, 0.65f, 0.14f, 2.0f * k);
    mdl_pop();
  }
  // The puff grows from 0.8 to 1.64 times s while its alpha falls from 0.8 to 0. It is drawn after
  // the debris and also when the flashes are turned off.
  fx_smoke_puff(vec3_make(pos.x + 0.3f * t, pos.y + 0.4f * t, pos.z - 0.15f * t), (2.0f * t + 0.8f) * s,
                0.8f - t * 0.8f / 0.42f, 0.19f);
}

// A sway between -0.06 and 0.06. Each step of i shifts the phase by 1.7 radians, so neighbouring
// indices do not move together, and it stands still whenever game_time does.
float anim_sway(int32_t i) { return math_sin((float)i * 1.7f + game_time * 0.9f) * 0.06f; }

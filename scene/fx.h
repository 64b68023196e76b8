// The transient effect pools (particles, rising texts, shot beams, light flashes): game code
// spawns into them, the update step ages and compacts them, the scene draws them. During a duel
// between players the host also writes what it spawns, and the sounds it plays, into the duel
// effect stream that goes to the opponent with the turn; the guest reads it back record by
// record. Also the explosion and smoke-puff drawing helpers and the objective charges' blast.
#pragma once
#include <cstdint>

#include "core/math.h"

enum {
  FX_PARTICLES = 700,
  FX_TEXTS = 24,
  FX_TRACERS = 24,
  FX_LIGHTS = 6,
  FX_TEXT_UNITS = 24,       // a rising text holds at most 23 characters and its end mark
  FX_DUEL_STREAM_BYTES = 6000,
  FX_MUZZLE_SLOTS = 41,     // shooter slots: the battle's 40, then the factory player
  FX_HIT_SLOTS = 64,        // unit slots whose last hit is remembered
};

// One particle of debris, spark or smoke.
struct Particle {
  float x, y, z;
  float vx, vy, vz;  // per second
  float life;        // seconds left
  float life_total;
  float size;
  float r, g, b;
  float glow;     // > 0 a spark
  float gravity;  // downward acceleration; < 0 rises (smoke)
};

// A 3D text rising over the battle (damage numbers, notices above units).
struct FloatingText {
  float x, y, z;  // y rises by 0.45 per second
  float life;     // seconds left; 1.8 at creation
  float r, g, b;
  char16_t text[FX_TEXT_UNITS];  // at most 23 characters and a terminating zero
};

// A shot beam. 48 bytes: the duel stream carries the whole record.
struct Tracer {
  float x0, y0, z0;  // start
  float x1, y1, z1;  // end
  float life;        // seconds left
  float r, g, b;
  float life_total;  // the initial life, for fading
  int32_t kind;      // 0, 1, 7 travelling streak; 2, 3, 4 beams; 6 jagged bolt; 8 beam with glow layers
};
static_assert(sizeof(Tracer) == 48, "a tracer is the 48-byte record the duel stream carries");

// A transient point light: the renderer uses intensity x life / life_total.
struct LightFlash {
  float x, y, z;
  float life;
  float life_total;
  float r, g, b;
  float intensity;  // peak intensity
  float radius;     // reach
};

// The firing record of one shooter slot (the battle's 40, then the factory player).
struct MuzzleFlash {
  float start;    // game_time when the burst began
  float period;   // seconds between shots
  Mat34 muzzle;   // the model matrix at the muzzle, recorded during the unit's draw
  int32_t shots;  // shots in the burst; 0 no burst
  int32_t weapon;    // item id of the firing weapon
  int32_t recorded;  // the muzzle matrix was recorded this frame
};

// The last hit of each unit slot 0..63, for the flinch and the fall.
struct FxHitMemory {
  float direction[FX_HIT_SLOTS];  // radians, the way the hit pushed
  float strength[FX_HIT_SLOTS];
  float time[FX_HIT_SLOTS];       // game_time of the hit; 0 never
};

extern MuzzleFlash fx_muzzle_slots[FX_MUZZLE_SLOTS];
extern FxHitMemory fx_hit_memory;

extern Particle fx_particle_pool[FX_PARTICLES];
extern int32_t fx_particle_count;
extern FloatingText fx_text_pool[FX_TEXTS];
extern int32_t fx_text_count;
extern Tracer fx_tracer_pool[FX_TRACERS];
extern int32_t fx_tracer_count;
extern LightFlash fx_light_pool[FX_LIGHTS];
extern int32_t fx_light_count;

// The red hurt vignette of the post pass (falls 1.5 per second).
extern float fx_vignette;

// Empties every effect pool and the vignette, as at program start.
void fx_reset();

// ---- spawning: a full pool drops new texts, tracers and particles; a new light replaces a
// random one so that a bright flash is never lost ----
// Appends one particle (dropped when the pool is full); life is also the life total.
void fx_particle_add(const float* pos, const float* vel, float life, float size, float r, float g, float b,
                     float glow, float gravity);
// count particles at pos with random velocities up to speed; five draws of the effects generator
// per particle (velocity z, y, x, then size and life). Mirrored to the duel stream as event 1.
void fx_particles_spawn(const float* pos, int32_t count, float speed, float life, float size, float r, float g,
                        float b, float glow, float gravity);
// A rising text of life 1.8, cut to 23 characters. Mirrored as event 3 even when the pool is full.
void fx_text_add(Vec3 pos, const char16_t* text, float r, float g, float b);
// A shot beam (life and life total = life); not mirrored here, the shot mirrors it as event 4.
void fx_tracer_add(Vec3 start, const Vec3* end, int32_t kind, float r, float g, float b, float life);
// A light flash; with all six in use it replaces a slot drawn from the effects generator.
// Mirrored as event 2.
void fx_light_add(const Vec3* pos, float life, float r, float g, float b, float intensity, float radius);
// ---- the muzzle flashes, kept per unit slot by the scene ----
// Marks the muzzle point of a held item at the end of its barrel, in the item's frame.
void fx_muzzle_offset(int32_t item);
// The shooter slot being drawn by the unit drawer, -1 when none; the muzzle marks of the
// models go to it.
extern int32_t fx_unit_index;
// The last muzzle point (world) of each shooter slot and the game time it was marked.
extern Vec3 fx_muzzle_point[FX_MUZZLE_SLOTS];
extern float fx_muzzle_time[FX_MUZZLE_SLOTS];
// Marks the point (ox, oy, oz) of the current model space as the muzzle of fx_unit_index.
void fx_muzzle_mark(float ox, float oy, float oz);
// Seconds since the latest shot of the slot's burst; 1 when no shot of a burst is running.
float fx_muzzle_phase(const MuzzleFlash* m);
// The flash style 0..9 of a weapon item.
int32_t fx_flash_style(int32_t item);
// Draws one flash at the current (muzzle) space, phase seconds after its shot.
void fx_muzzle_flash_draw(int32_t item, float phase);
// Draws the flash of every slot whose muzzle was recorded this frame (blended range).
void fx_muzzle_flashes_draw();
// Forgets the muzzle flash of a unit slot (a new unit takes the slot).
void fx_muzzle_clear(int32_t slot);
// Starts the muzzle flash of the shooter's slot: shots flashes period seconds apart.
void fx_muzzle_start(int32_t slot, int32_t item, int32_t shots, float period);
struct Unit;
// The point a unit's shot or throw starts from: its last muzzle point when it fired within the
// last 0.25 s and the point is near it and above the ground, else a point from its position
// and facing.
Vec3 fx_unit_anchor(const Unit* unit);
// Notes a flinch of the unit in slot: its direction and strength (the unit animation plays it).
void fx_hit_note(int32_t slot, float direction, float strength);

// ---- the duel effect stream: records of one type byte, one payload length byte, the payload
// (f32 little-endian unless said) ----
enum {
  FX_EV_PARTICLES = 1,  // 48 bytes: x, y, z, count (as f32), speed, life, size, r, g, b, glow, gravity
  FX_EV_LIGHT = 2,      // 36 bytes: x, y, z, life, r, g, b, intensity, radius
  FX_EV_TEXT = 3,       // 72 bytes: x, y, z, r, g, b, then 24 UTF-16 units of text (zero-filled)
  FX_EV_TRACER = 4,     // 48 bytes: a whole Tracer record
  FX_EV_TONE = 5,       // 20 bytes: f0, f1, duration, volume, waveform (as f32)
  FX_EV_NOISE = 6,      // 16 bytes: duration, cutoff0, cutoff1, volume
  FX_EV_SHAKE = 7,      // 4 bytes: camera shake amount
  FX_EV_CELL = 8,       // 4 bytes: x, y, kind layer, object layer of a changed map cell
  FX_EV_SOUND_CUE = 9,  // 4 bytes: f32 sound cue (item id fire sound, 40 charge-up, above 90 clank)
  FX_EV_MUZZLE = 10,    // 4 bytes: shooter slot, weapon item, shots, period / 10 ms
  FX_EV_HIT = 11,       // 4 bytes: shooter slot, target slot, critical, at the hit
};
extern uint8_t fx_duel_stream[FX_DUEL_STREAM_BYTES];
extern int32_t fx_duel_stream_len;  // bytes used
// Appends one event when the opponent may see it (types 1..4 at their points, 10 and 11 at
// their units), only in an online duel as its host (battle_duel 1), and only when 2 + length
// more bytes fit; otherwise the event is dropped.
void fx_duel_stream_put(int32_t type, const uint8_t* payload, int32_t length);
// 1 when a living unit of a side other than 0 can see the cell of the point, or a living unit
// stands on that cell and is not of side 0 or is seen by side 1.
int32_t fx_duel_point_visible(float x, float z);

// One record as read back from a received stream.
struct DuelEffectRecord {
  int32_t type;
  int32_t length;           // payload bytes, 0..255
  const uint8_t* payload;   // points into the stream; length bytes
};
// Reads the record at *offset of a stream of len bytes: 1 with the record and *offset moved past
// it; 0 at the end, and 0 for a record whose declared length runs past the end (the rest of the
// stream is refused, nothing is read beyond len).
int32_t fx_duel_stream_next(const uint8_t* bytes, int32_t len, int32_t* offset, DuelEffectRecord* out);
// Plays one received effect record of types 1..7 on the guest: each type acts only when its
// length matches and its values are sane (bursts of at most 60 particles, tones and noise with
// their frequencies, durations and volumes clamped, shake 0..1); 1 when it acted. Types 8..11
// change battle state and are the duel's to apply.
int32_t fx_duel_effect_play(const DuelEffectRecord* record);
// Reads a whole received stream and plays its effect records; the number of records read.
int32_t fx_duel_effects_play(const uint8_t* bytes, int32_t len);

// ---- drawing helpers and the objective charges ----
// The charges at every objective point go off: shake, a light, sparks and smoke at each, then
// one deep blast sound.
void fx_markers_burst();
// An explosion t seconds old (nothing outside 0..0.42): the fireball, eight debris pieces with
// embers and a smoke puff, at scale s.
void fx_explosion_draw(Vec3 pos, float t, float scale);
// One translucent smoke ball of the radius and grey.
void fx_smoke_puff(Vec3 pos, float radius, float alpha, float grey);

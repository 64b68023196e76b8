// What the race adds to the picture and the sound besides the boats: the moving render origin,
// the camera values and screen overlays (shake, kicks, flash, water on the lens), water rings,
// spray and foam, the shock rings of explosions, the fireworks of the finish, the engines, and
// the splash, impact and scrape effects the other race pieces call.
#include <cstring>

#include "app/app_main.h"
#include "app/input.h"
#include "core/math.h"
#include "core/rng.h"
#include "race/course.h"
#include "race/race.h"
#include "render/camera.h"
#include "scene/fx.h"
#include "sound/sound.h"

// Turns the state of the racers into particles, camera motion, water on the lens and sound, once
// per frame through race_effects_frame. Events such as splashes and impacts add to shared levels
// like the shake, the kicks and the vignette; race_camera_values fades them and race_camera_view
// copies the camera's share out. Particles are stored in render space, which is world position
// plus the render origin, so the origin must be moved before new ones are added. Sounds share
// snd_delay, which race_sound_falloff sets and its callers clear again.
float race_origin_x = 0.0f, race_origin_z = 0.0f;
// Added to track heights to get render heights. It stays zero on courses without drops.
float race_height_base = 0.0f;
float race_cam_yaw = 0.0f, race_cam_roll = 0.0f, race_roll_smooth = 0.0f, race_accel_smooth = 0.0f;
float race_shake = 0.0f;
float race_flash = 0.0f, race_vignette = 0.0f;
float race_cam_kick_x = 0.0f, race_cam_kick_z = 0.0f, race_cam_kick_up = 0.0f;
float race_boost_kick = 0.0f, race_overtake_flash = 0.0f, race_charge_flash = 0.0f;
float race_contact_wait = 0.0f;
int32_t race_bumps = 0;
char16_t race_announce_text[32];
float race_announce_time = 0.0f;
RaceRing race_rings[RACE_RINGS];
RaceScreenDrop race_screen_drop_pool[RACE_SCREEN_DROPS];
RaceSprayDrop race_spray_drops[RACE_SPRAY_DROPS];
// Spray strength per racer and side, with 1 as the resting level. Index 0 is the negative side of
// the hull and index 1 the positive one.
float race_spray_level[RACE_SLOTS][2];
// Which boat was in front when last seen close: 0 for not alongside, 1 for the player, 255 for the
// other boat.
uint8_t race_side_order[RACE_SLOTS];

static float s_prev_speed = 0.0f;
// Headings of the previous frame. The roll and the wake compare them with the current heading to
// get a turning rate.
static float s_prev_heading[RACE_SLOTS];
static float s_drift_spray[RACE_SLOTS];
static float s_engine_hum = 0.0f, s_engine_water = 0.0f, s_warning_wait = 0.0f;
static float s_other_phase[RACE_SLOTS];
static float s_odometer_prev = 0.0f;
// Fractions of drops still owed, carried between frames so that low rates produce drops at any
// frame length.
static float s_screen_drop_carry = 0.0f, s_spray_drop_carry = 0.0f;

static const float k_firework_colours[5][3] = {
    {0.2f, 0.3f, 0.8f}, {1.0f, 1.0f, 0.85f}, {0.2f, 0.4f, 1.0f}, {0.4f, 1.0f, 0.4f}, {0.9f, 0.0f, 1.0f}};

static int32_t slot_of(const Racer* r) { return (int32_t)(r - race_racers); }
static bool boosting(const Racer* r) { return r->boost_time > 0.0f; }

// Used as the distance from a racer's position to its bow when placing splashes and rings.
float race_hull_length(int32_t kind) { return kind == 1 ? 2.7f : kind == 2 ? 2.6f : 2.4f; }

// The racers must already have their starting headings, because these are copied as the previous
// ones; a stale heading would read as a violent turn in the first frame.
void race_effects_reset() {
  race_shake = race_flash = race_vignette = 0.0f;
  race_cam_kick_x = race_cam_kick_z = race_cam_kick_up = 0.0f;
  race_boost_kick = race_overtake_flash = race_charge_flash = 0.0f;
  race_contact_wait = 0.0f;
  race_roll_smooth = race_accel_smooth = 0.0f;
  race_bumps = 0;
  race_announce_time = 0.0f;
  race_announce_text[0] = 0;
  memset(race_rings, 0, sizeof(race_rings));
  memset(race_screen_drop_pool, 0, sizeof(race_screen_drop_pool));
  memset(race_spray_drops, 0, sizeof(race_spray_drops));
  memset(race_wake_count, 0, sizeof(race_wake_count));
  for (int32_t i = 0; i < RACE_SLOTS; i++) {
    // Resting level, not zero, so neither side starts with a deficit of spray.
    race_spray_level[i][0] = race_spray_level[i][1] = 1.0f;
    race_side_order[i] = 0;
    s_prev_heading[i] = race_racers[i].heading;
    s_drift_spray[i] = 0.0f;
    s_other_phase[i] = 0.0f;
  }
  s_prev_speed = 0.0f;
  s_engine_hum = s_engine_water = s_warning_wait = 0.0f;
  s_odometer_prev = 0.0f;
  s_screen_drop_carry = s_spray_drop_carry = 0.0f;
}

// Render height of the water surface at a progress.
static float surface_y(float progress) { return race_track_height(progress) + race_height_base; }

// ---- small helpers ----

void race_particle_room(int32_t n) {
  // Makes space by dropping the oldest particles and moving the rest forward. With 10 places free
  // and 30 wanted, 20 go. A request beyond the pool's size simply empties it.
  int32_t free_places = FX_PARTICLES - fx_particle_count;
  if (free_places >= n) return;
  int32_t drop = math_imin(fx_particle_count, n - free_places);
  // The oldest particles sit at the front of the pool.
  for (int32_t i = drop; i < fx_particle_count; i++) fx_particle_pool[i - drop] = fx_particle_pool[i];
  fx_particle_count -= drop;
}

// Returns the loudness for the player's position and, as a side effect, sets snd_delay to the
// travel time of the sound. Loudness is full up to 10.5 units and zero from 80.5; at 45.5 units it
// is 0.5. Callers must set snd_delay back to zero, or later sounds would be late too.
float race_sound_falloff(float x, float z) {
  const Racer* p = &race_racers[0];
  float dx = x - p->x, dz = z - p->z, d = math_sqrt(dx * dx + dz * dz);
  snd_delay = d / 340.0f;
  return math_clamp(1.15f - d / 70.0f, 0.0f, 1.0f);
}

void race_splash_sound(float x, float z, float strength) {
  float g = race_sound_falloff(x, z) * math_fmin(1.2f, strength);
  if (g > 0.02f) {
    snd_noise(0.35f, 2400.0f, 500.0f, 0.18f * g);
    snd_voice_start(WAVEFORM_NOISE, 0.0f, 0.0f, 0.5f, 0.12f * g, 300.0f, 120.0f, 0.05f);
  }
  // Cleared even when the splash was too faint to play, since the falloff call has set it either
  // way.
  snd_delay = 0.0f;
}

// Takes the first free slot, or replaces the oldest ring when none is free. A strength of zero or
// less marks a slot as free.
void race_ring_add(float x, float z, float strength) {
  int32_t slot = 0;
  for (int32_t i = 0; i < RACE_RINGS; i++) {
    if (race_rings[i].strength <= 0.0f) {
      slot = i;
      break;
    }
    if (race_rings[i].age > race_rings[slot].age) slot = i;
  }
  race_rings[slot].x = x;
  race_rings[slot].z = z;
  race_rings[slot].age = 0.0f;
  race_rings[slot].strength = math_fmin(strength, 1.5f);
}

// When the pool is full the new drop is silently left out, so drops already running on the lens
// are not cut short.
static void add_screen_drop(float x, float y, float size, float life) {
  for (int32_t i = 0; i < RACE_SCREEN_DROPS; i++) {
    RaceScreenDrop* d = &race_screen_drop_pool[i];
    if (d->life > 0.0f) continue;
    d->x = x;
    d->y = y;
    d->start_y = y;
    d->size = size;
    d->fall = 0.0f;
    d->life = life;
    return;
  }
}

void race_screen_drops(int32_t n) {
  float W = (float)screen_w, H = (float)screen_h;
  for (int32_t i = 0; i < n; i++) {
    // Drawn in separate statements because C++ does not fix the order in which function arguments
    // are evaluated; this keeps the random sequence the same everywhere.
    float r1 = race_rng_fx();
    float r2 = race_rng_fx();
    float r3 = race_rng_fx();
    float r4 = race_rng_fx();
    add_screen_drop((0.06f + 0.88f * r1) * W, (0.04f + 0.62f * r2) * H, (9.0f + 18.0f * r3) * ui_scale,
                    1.6f + 1.6f * r4);
  }
}

void race_announce(const char16_t* text, int32_t number) {
  char16_t* o = race_announce_text;
  // The last of the 32 places is kept for the terminating zero, and longer text is cut there.
  char16_t* end = race_announce_text + 31;
  *o++ = u'+';
  char16_t digits[12];
  int32_t n = 0;
  uint32_t v = number < 0 ? 0u : (uint32_t)number;
  do {
    // Digits come out lowest first and are copied back in reverse: 250 is stored as 0, 5, 2 and
    // shown as +250. The do loop makes zero, or a negative number taken as zero, still show one
    // digit.
    digits[n++] = (char16_t)(u'0' + v % 10u);
    v /= 10u;
  } while (v && n < 11);
  while (n > 0 && o < end) *o++ = digits[--n];
  if (o < end) *o++ = u' ';
  for (int32_t i = 0; text && text[i] && o < end; i++) *o++ = text[i];
  *o = 0;
  race_announce_time = 2.2f;
  snd_tone(1320.0f, 1320.0f, 0.12f, 0.12f, WAVEFORM_SINE);
  // Holds the second, higher tone back by 0.2 seconds so the two are heard one after the other.
  snd_delay = 0.2f;
  snd_tone(1760.0f, 1760.0f, 0.2f, 0.12f, WAVEFORM_SINE);
  snd_delay = 0.0f;
}

// ---- splashes, impacts and scrapes ----

static void hull_side_point(const Racer* r, float along, float side, float* x, float* z) {
  // Heading 0 points along +z, and a positive side then lies towards +x. The other hull effects
  // use the same convention.
  float s = math_sin(r->heading), c = math_cos(r->heading);
  *x = r->x + along * s + side * c;
  *z = r->z + along * c - side * s;
}

// The sides value is a pair of bits: 1 for the negative side, 2 for the positive, 3 for both in
// turn. Beyond 660 particles the whole call is skipped, including the rise in spray level.
void race_splash(Racer* r, float strength, int32_t sides) {
  if (fx_particle_count > 660) return;
  bool small = slot_of(r) == 0 && race_close_view();
  // The player's own splash is thinner and finer in the close view, where it fills more of the
  // picture: strength 1 gives 19 particles instead of 32.
  int32_t count = math_trunc_int(small ? strength * 15.6f + 3.6f : strength * 26.0f + 6.0f);
  race_particle_room(count);
  float bow = race_hull_length(r->kind);
  float y = surface_y(r->progress) + r->height + 0.2f;
  for (int32_t k = 0; k < count; k++) {
    float side = (sides == 3 ? (k & 1 ? 1.0f : -1.0f) : sides == 2 ? 1.0f : -1.0f);
    float x, z;
    hull_side_point(r, bow, side * 0.8f, &x, &z);
    float r1 = race_rng_fx();
    float r2 = race_rng_fx();
    float out = 1.5f + 3.0f * r1;
    float c = math_cos(r->heading), s = math_sin(r->heading);
    float pos[3] = {x + race_origin_x, y, z + race_origin_z};
    // Thrown outwards and upwards, with 30 percent of the boat's own speed so that the spray
    // trails along with it.
    float vel[3] = {side * c * out + 0.3f * r->vx, 2.0f + 3.0f * r2, -side * s * out + 0.3f * r->vz};
    fx_particle_add(pos, vel, 0.5f + 0.4f * r2, small ? 0.06f : 0.1f, 0.85f, 0.92f, 1.0f, 0.0f, 9.0f);
  }
  int32_t slot = slot_of(r);
  if (slot >= 0 && slot < RACE_SLOTS) {
    // The higher value wins instead of adding up, so repeated splashes cannot pile the level up.
    // lay_wake later eases it back.
    if (sides & 1) race_spray_level[slot][0] = math_fmax(race_spray_level[slot][0], 1.0f + 0.5f * strength);
    if (sides & 2) race_spray_level[slot][1] = math_fmax(race_spray_level[slot][1], 1.0f + 0.5f * strength);
  }
}

void race_landing_splash(Racer* r, float s) {
  int32_t slot = slot_of(r);
  float level = 0.6f * s + 0.4f;
  race_spray_level[slot][0] = math_fmax(race_spray_level[slot][0], level);
  race_spray_level[slot][1] = math_fmax(race_spray_level[slot][1], level);
  if (slot == 0) {
    // The cap stops a series of hard landings from building up an unbounded shake.
    race_shake = math_fmin(1.3f, race_shake + 0.25f * s);
    race_cam_kick_up -= 0.18f * s;
    race_vignette = math_fmax(race_vignette, 0.2f * s);
    if (s > 0.4f) race_screen_drops(math_trunc_int(4.0f * s + 2.0f));
  }
  float g = race_sound_falloff(r->x, r->z);
  // Passes on the delay just set by race_sound_falloff, so it must come before the reset below.
  if (g > 0.02f) snd_thump(snd_delay, 0.4f * g, 0.8f);
  snd_delay = 0.0f;
  // A coin toss picks which way the boat rolls on landing.
  float rr = race_rng_fx();
  race_body_kick(r, -1.1f * s, 1.4f * s, (rr < 0.5f ? -0.4f : 0.4f) * s);
  race_ring_add(r->x, r->z, s);
  race_splash_sound(r->x, r->z, 1.2f * s);
  // Enough for the crown, which has at most 63 particles since its strength is capped at 1.3.
  race_particle_room(80);
  int32_t crown = math_trunc_int(30.0f * math_fmin(s, 1.3f) + 24.0f);
  float pos[3] = {r->x + race_origin_x, surface_y(r->progress) + 0.1f, r->z + race_origin_z};
  fx_particles_spawn(pos, crown, 4.0f, 0.7f, 0.1f, 0.85f, 0.92f, 1.0f, 0.0f, 9.0f);
}

// Adds the camera's reaction when the player is hit, then leaves sound and debris to
// race_impact_at for whichever racer it is. Kind 3 is not counted as a bump and shakes harder.
void race_impact(Racer* r, float x, float z, float strength, int32_t kind) {
  if (slot_of(r) == 0) {
    if (kind != 3) race_bumps++;
    race_shake = math_fmin(1.3f, race_shake + (kind == 3 ? 0.1f : 0.045f) * strength);
    float dx = r->x - x, dz = r->z - z, d = math_sqrt(dx * dx + dz * dz);
    // The push fades with distance from the contact; the small addition keeps it finite. Strength
    // 6 at distance 1 gives 0.2.
    float k = 0.035f * strength / (d + 0.05f);
    // At nearly zero distance there is no direction to push in, so the sideways kick is skipped.
    if (d > 0.0001f) {
      race_cam_kick_x += k * dx / d;
      race_cam_kick_z += k * dz / d;
    }
    race_cam_kick_up += 0.012f * strength;
    if (kind == 3) race_flash = math_fmax(race_flash, 0.45f);
    if (strength > 5.0f) race_vignette = math_fmax(race_vignette, 0.25f);
  }
  race_impact_at(x, z, surface_y(r->progress), strength, kind);
}

// Needs no racer, so it also serves hits away from the boats. The y value is a render height,
// while x and z are world positions.
void race_impact_at(float x, float z, float y, float strength, int32_t kind) {
  float g = race_sound_falloff(x, z);
  if (g > 0.02f) {
    // snd_gain is shared by other sounds, so it is lowered for this one and then put back.
    float keep = snd_gain;
    snd_gain = g;
    if (kind == 3) snd_blast(1, 0.9f);
    else if (kind == 1) snd_click(snd_delay, 0.5f, 0.3f);
    else snd_thump(snd_delay, 0.3f, 1.0f);
    snd_gain = keep;
  }
  snd_delay = 0.0f;
  // From 6 particles for the weakest hit to 14 for the strongest; strength 4 gives 12.
  int32_t n = math_trunc_int(math_fmin(strength * 1.5f, 8.0f)) + 6;
  race_particle_room(n);
  float pos[3] = {x + race_origin_x, y + 0.4f, z + race_origin_z};
  fx_particles_spawn(pos, n, 3.5f, 0.6f, 0.08f, 0.45f, 0.36f, 0.25f, 0.0f, 10.0f);
}

void race_scrape(Racer* r, float px, float pz, float nx, float nz, float strength) {
  float k = math_fmin(1.4f, 0.12f * strength);
  // Projects the contact point onto the hull's sideways axis to find which side touched. That sign
  // picks both the direction of the roll and the spray level to raise.
  float side = (px - r->x) * math_cos(r->heading) - (pz - r->z) * math_sin(r->heading) > 0.0f ? 1.0f : -1.0f;
  race_body_kick(r, 0.2f * k, -0.4f * k, -side * 0.8f * k);
  race_ring_add(px, pz, math_fmin(1.0f, strength / 12.0f));
  int32_t slot = slot_of(r);
  int32_t s = side > 0.0f ? 1 : 0;
  race_spray_level[slot][s] = math_fmax(race_spray_level[slot][s], 1.0f + 0.3f * k);
  // Between 2 and 14 for non-negative strengths; strength 12 gives 8. The particles leave along
  // the direction given by nx and nz.
  int32_t n = math_trunc_int(math_fmin(strength / 2.0f, 12.0f)) + 2;
  race_particle_room(n);
  float pos[3] = {px + race_origin_x, surface_y(r->progress) + 0.5f, pz + race_origin_z};
  float vel[3] = {nx * 2.0f, 1.5f, nz * 2.0f};
  for (int32_t i = 0; i < n; i++) fx_particle_add(pos, vel, 0.3f, 0.04f, 1.0f, 0.85f, 0.5f, 1.0f, 9.0f);
}

// ---- the render origin and the camera ----

void race_update_origin() {
  const Racer* p = &race_racers[0];
  // Keeps the player at 60, 60 in render space, so coordinates near the boat stay small on a long
  // course.
  float ox = 60.0f - p->x, oz = 60.0f - p->z;
  float old_base = race_height_base;
  if (race_drop_count > 0) {
    float target = -race_track_height(p->progress);
    // A gap above 15 is jumped at once; a smaller one closes by 6 percent per call, so riding down
    // a slope does not jolt the scene.
    if (math_fabs(target - race_height_base) > 15.0f) race_height_base = target;
    else race_height_base += 0.06f * (target - race_height_base);
  } else {
    race_height_base = 0.0f;
  }
  float sx = ox - race_origin_x, sz = oz - race_origin_z, sy = race_height_base - old_base;
  race_origin_x = ox;
  race_origin_z = oz;
  // Particles keep their place in the world while the origin moves.
  for (int32_t i = 0; i < fx_particle_count; i++) {
    fx_particle_pool[i].x += sx;
    fx_particle_pool[i].y += sy;
    fx_particle_pool[i].z += sz;
  }
}

// True for view option 0 during the countdown and the race, except in the slow motion of a jump.
// Effects that depend on sitting close to the water ask this first.
int32_t race_close_view() {
  return race_active && race_view_option == 0 && (race_state == RACE_COUNTDOWN || race_state == RACE_RUNNING) &&
         race_jump_slowmo <= 0.0f;
}

// Follows the player with smoothed yaw, zoom and roll, then fades the effect levels. It must run
// before the previous heading is overwritten, because the roll in view 1 needs the turn since the
// last frame.
void race_camera_values(float h, float dt) {
  const Racer* p = &race_racers[0];
  float top = (float)race_param(6);
  bool running = race_state == RACE_RUNNING;
  // Wrapping the difference makes the camera turn the short way round when the heading passes half
  // a turn. The factor is capped at 1 so a long frame cannot overshoot.
  race_cam_yaw += math_wrap_angle(p->heading - race_cam_yaw) * math_fmin(1.0f, 3.2f * h);
  float a = math_clamp((p->speed - s_prev_speed) / math_fmax(h, 0.0001f), -30.0f, 30.0f);
  s_prev_speed = p->speed;
  race_accel_smooth += math_fmin(1.0f, 4.0f * h) * (a - race_accel_smooth);
  // Higher speed gives a smaller zoom value. When ten times the speed equals top it is 1 / 1.3,
  // about 0.77, and a boost lowers it to about 0.71.
  float zoom_target = 1.0f / (1.0f + 0.3f * math_clamp(10.0f * p->speed / top, 0.0f, 1.6f) +
                              (boosting(p) ? 0.1f : 0.0f) + 0.14f * race_boost_kick +
                              (running ? math_clamp(0.04f * race_accel_smooth, 0.0f, 0.1f) : 0.0f));
  fac_cam_zoom += math_fmin(1.0f, 3.0f * h) * (zoom_target - fac_cam_zoom);
  float roll = 0.0f;
  if (running && race_jump_slowmo <= 0.0f && !p->airborne) {
    if (race_view_option == 1)
      roll = math_clamp(math_wrap_angle(p->heading - s_prev_heading[0]) / math_fmax(h, 0.001f) * 0.05f, -0.09f,
                        0.09f);
    else
      roll = 0.45f * (p->spring_c + p->lean);
  }
  race_roll_smooth += math_fmin(1.0f, 3.0f * h) * (roll - race_roll_smooth);
  race_cam_roll = race_roll_smooth;
  race_boost_kick = math_fmax(0.0f, race_boost_kick - 1.7f * dt);
  // This counter and the two waits below it run on past zero, so zero or less means the time is
  // over.
  race_overtake_flash -= dt;
  race_contact_wait -= h;
  race_shake = math_fmax(0.0f, race_shake - 1.8f * h);
  // At long frames the factor stops at zero; without the limit the kicks would change sign.
  float keep = 1.0f - math_fmin(1.0f, 7.0f * h);
  race_cam_kick_x *= keep;
  race_cam_kick_z *= keep;
  race_cam_kick_up *= keep;
  race_flash = math_fmax(0.0f, race_flash - 6.0f * h);
  race_vignette = math_fmax(0.0f, race_vignette - h);
  race_announce_time -= h;
  cam_shake = 0.0f;
  fx_vignette = math_fmax(0.0f, fx_vignette - h);
  music_volume = math_fmin(1.0f, music_volume + 0.6f * h);
  // Switches on over the last fifth of the course.
  music_tempo_factor = running && p->progress > 0.8f * race_track_length ? 1.0f : 0.0f;
}

// Returns 0 and leaves the output untouched when no race is active or the course has fewer than
// two points.
int32_t race_camera_view(CamRaceView* out) {
  if (!race_active || race_seg_count < 2) return 0;
  const Racer* p = &race_racers[0];
  // The player's point is brought into range because it indexes the course arrays below.
  int32_t pt = math_imax(0, math_imin(p->point, race_seg_count - 1));
  int32_t fin = math_imax(0, math_imin(math_trunc_int(race_track_length / 4.0f), race_seg_count - 1));
  out->x = p->x;
  out->z = p->z;
  out->heading = p->heading;
  out->height = p->height;
  out->progress = p->progress;
  out->lateral = p->lateral;
  out->speed = p->speed;
  out->bob_phase = p->wake_phase;
  out->airborne = p->airborne;
  out->on_bonus = (race_seg_flags[pt] & RSF_OBSTACLE_RUN) != 0;
  out->cam_heading = race_cam_yaw;
  out->boost_kick = race_boost_kick;
  out->impact = vec3_make(race_cam_kick_x, race_cam_kick_up, race_cam_kick_z);
  out->shake = race_shake;
  out->jump_timer = race_jump_slowmo;
  out->finish_timer = race_photo_timer;
  bool rival = race_photo_rival >= 0 && race_photo_rival < RACE_SLOTS;
  // The finish is framed on the photo rival's lateral position if that slot is valid, otherwise on
  // the player's.
  out->finish_lateral = rival ? race_racers[race_photo_rival].lateral : p->lateral;
  out->finish_distance = race_track_length;
  out->finish_half_width = race_seg_half_width[fin];
  out->half_width = race_seg_half_width[pt];
  out->height_offset = race_height_base;
  out->origin_x = race_origin_x;
  out->origin_z = race_origin_z;
  out->state = race_state;
  out->timer = race_timer;
  out->track_ready = 1;
  out->roll = race_cam_roll;
  return 1;
}

// ---- per racer ----

static void foam_jolt(Racer* r, int32_t slot, float h) {
  if (r->airborne || r->speed <= 13.0f || race_state == RACE_COUNTDOWN) return;
  bool run = (race_seg_flags[r->point] & RSF_OBSTACLE_RUN) != 0;
  // The timer runs down faster with speed, with a boost and in obstacle runs. At speed 20 it loses
  // about 1 per second in open water and 2.4 in a run, so jolts come more than twice as often
  // there.
  r->foam_time -= (r->speed - 11.0f) * h * (run ? 0.26667f : 0.11111f) * (boosting(r) ? 1.4f : 1.0f);
  if (r->foam_time >= 0.0f) return;
  float r1 = race_rng_fx();
  r->foam_time = 0.5f + 1.1f * r1;
  // Jolts grow from nothing at speed 13 to full strength at 29.
  float e = math_clamp((r->speed - 13.0f) / 16.0f, 0.0f, 1.0f);
  float r2 = race_rng_fx();
  float g = (0.55f + 0.45f * r2) * e * (run ? 1.7f : 1.0f);
  float r3 = race_rng_fx();
  race_body_kick(r, 0.5f * g, -1.1f * g, 0.9f * (r3 - 0.5f) * g);
  race_splash(r, math_fmin(1.0f, g), 3);
  if (g > 0.45f) {
    float bow = race_hull_length(r->kind);
    race_ring_add(r->x + bow * math_sin(r->heading), r->z + bow * math_cos(r->heading), 0.6f * g);
  }
  if (slot == 0) {
    race_cam_kick_up += 0.05f * g;
    race_shake = math_fmin(1.2f, race_shake + 0.1f * g);
    if (race_close_view()) race_vignette = math_fmax(race_vignette, 0.12f * g);
  }
  race_splash_sound(r->x, r->z, 0.8f * g);
}

// Each kind of particle has its own ceiling on the pool. Most stop at 420, which leaves room for
// splashes and other single events.
static void hull_particles(Racer* r, int32_t slot, float h) {
  bool player = slot == 0;
  float y = surface_y(r->progress) + r->height;
  float s = math_sin(r->heading), c = math_cos(r->heading);
  if (r->speed > 3.0f && fx_particle_count < 420) {
    // A chance per step, scaled by time. The player at speed 20 without a boost gets 6 per second,
    // or 0.1 per step at 60 steps a second.
    float rate = ((boosting(r) ? 2.0f : 1.0f) * r->speed * (player ? 0.2f : 0.1f) + (player ? 2.0f : 1.0f)) * h;
    if (race_rng_fx() < rate) {
      float r1 = race_rng_fx();
      float pos[3] = {r->x - 2.2f * s + race_origin_x, y + 0.2f, r->z - 2.2f * c + race_origin_z};
      float vel[3] = {(r1 - 0.5f) * 2.0f, 1.5f + r1, (0.5f - r1) * 2.0f};
      fx_particle_add(pos, vel, 0.6f, 0.12f, 0.9f, 0.95f, 1.0f, 0.0f, 6.0f);
    }
  }
  s_drift_spray[slot] += (math_fabs(r->drift) > 2.0f && r->speed > 8.0f ? 1.0f : 0.0f - s_drift_spray[slot]) *
                         math_fmin(1.0f, 4.0f * h);
  if (math_fabs(r->drift) > 2.0f && r->speed > 8.0f && fx_particle_count < 640) {
    // Thrown to the side opposite the sign of the drift.
    float side = r->drift > 0.0f ? -1.0f : 1.0f;
    float pos[3] = {r->x + side * c + race_origin_x, y + 0.2f, r->z - side * s + race_origin_z};
    float vel[3] = {side * c * 3.0f, 2.0f, -side * s * 3.0f};
    fx_particle_add(pos, vel, 0.4f, 0.09f, 0.9f, 0.95f, 1.0f, 0.0f, 8.0f);
  }
  if (boosting(r) && fx_particle_count < 420) {
    float pos[3] = {r->x - 2.4f * s + race_origin_x, y + 0.6f, r->z - 2.4f * c + race_origin_z};
    float vel[3] = {-2.0f * s, 0.5f, -2.0f * c};
    fx_particle_add(pos, vel, 0.2f, 0.14f, 1.0f, 0.55f, 0.15f, 1.0f, -1.0f);
  }
  if (r->smoke_time > 0.0f && fx_particle_count < 420) {
    float pos[3] = {r->x + race_origin_x, y + 0.8f, r->z + race_origin_z};
    float vel[3] = {0.0f, 1.2f, 0.0f};
    fx_particle_add(pos, vel, 1.2f, 0.3f, 0.2f, 0.2f, 0.2f, 0.0f, -0.4f);
  }
}

// Lays the wake behind the stern and eases the two spray levels towards values set by the turn. An
// airborne boat leaves no wake and keeps its levels until it is back on the water.
static void lay_wake(Racer* r, int32_t slot, float h) {
  if (r->airborne) return;
  float s = math_sin(r->heading), c = math_cos(r->heading);
  // Nothing up to a drift of 2, rising to 0.7 at a drift of 10.
  float drift_part = 0.7f * math_clamp((math_fabs(r->drift) - 2.0f) / 8.0f, 0.0f, 1.0f);
  float strength = math_smoothstep(2.0f, 16.0f, r->speed) * (1.0f + (boosting(r) ? 0.5f : 0.0f) + drift_part);
  race_wake_emit(slot, r->x - 2.6f * s, r->z - 2.6f * c, r->speed, strength, r->point);
  float turning = math_wrap_angle(r->heading - s_prev_heading[slot]) / math_fmax(h, 0.001f);
  float k = math_clamp(0.7f * turning, -0.75f, 0.75f);
  for (int32_t side = 0; side < 2; side++) {
    float sign = side == 0 ? -1.0f : 1.0f;
    // The outer side of a turn throws more water. A turning rate of 0.5 gives k = 0.35, so side 0
    // aims for 1.35 and side 1 for 0.65.
    float target = math_clamp(1.0f - k * sign, 0.25f, 1.75f);
    race_spray_level[slot][side] += (target - race_spray_level[slot][side]) * math_fmin(1.0f, 4.0f * h);
  }
}

// Foam on the obstacle runs around the player.
static void course_foam(float h) {
  const Racer* p = &race_racers[0];
  // Covers 8 points behind the player and 45 ahead, so no particles are spent on foam far off.
  // Clamping keeps the range inside the course near both ends.
  int32_t first = math_imax(1, p->point - 8), last = math_imin(race_seg_count - 1, p->point + 45);
  for (int32_t i = first; i <= last; i++) {
    if (!(race_seg_flags[i] & RSF_OBSTACLE_RUN) || fx_particle_count >= 420) continue;
    // The entry of a run foams nine times as often as the rest of it.
    float rate = (race_seg_flags[i] & RSF_RUN_ENTRY ? 18.0f : 2.0f) * h;
    if (race_rng_fx() >= rate) continue;
    float r1 = race_rng_fx();
    float lat = (2.0f * r1 - 1.0f) * 0.95f * race_seg_half_width[i];
    float x, z;
    race_track_point(4.0f * (float)i, lat, &x, &z, nullptr);
    float pos[3] = {x + race_origin_x, surface_y(4.0f * (float)i) + 0.05f, z + race_origin_z};
    float vel[3] = {0.0f, 0.8f, 0.0f};
    fx_particle_add(pos, vel, 0.8f, 0.2f, 0.95f, 0.97f, 1.0f, 0.0f, 2.0f);
  }
  // Extra foam under the player's own boat, on top of what the course points give.
  if ((race_seg_flags[math_imax(0, p->point)] & RSF_OBSTACLE_RUN) && race_rng_fx() < 14.0f * h &&
      fx_particle_count < 420) {
    float r1 = race_rng_fx();
    float pos[3] = {p->x + (r1 - 0.5f) * 4.0f + race_origin_x, surface_y(p->progress) + 0.1f,
                    p->z + race_origin_z};
    float vel[3] = {0.0f, 1.4f, 0.0f};
    fx_particle_add(pos, vel, 0.7f, 0.18f, 0.95f, 0.97f, 1.0f, 0.0f, 3.0f);
  }
}

static void age_rings(float h) {
  for (int32_t i = 0; i < RACE_RINGS; i++) {
    RaceRing* g = &race_rings[i];
    if (g->strength <= 0.0f) continue;
    g->age += h;
    // A strength of zero hands the slot back to race_ring_add.
    if (g->age > 1.8f) g->strength = 0.0f;
  }
}

static void screen_drops(float h, float dt) {
  const Racer* p = &race_racers[0];
  float W = (float)screen_w, H = (float)screen_h;
  if (race_state == RACE_RUNNING && race_close_view() && !p->airborne) {
    // Counts just the spray above the resting level, averaged over both sides.
    float level = 0.5f * (race_spray_level[0][0] + race_spray_level[0][1]) - 1.0f;
    level = math_fmax(0.0f, level);
    float rate = (math_smoothstep(5.0f, 22.0f, p->speed) * (boosting(p) ? 1.6f : 1.0f) + 1.6f * level) *
                 math_smoothstep(2.0f, 8.0f, p->speed) * 0.45f * (level + 0.3f);
    // At rest level and speed 22 without a boost the rate is 0.135, about one drop in 7 seconds; a
    // level of 0.5 raises it to about 0.65 per second.
    s_screen_drop_carry += rate * h;
    while (s_screen_drop_carry >= 1.0f) {
      s_screen_drop_carry -= 1.0f;
      float r1 = race_rng_fx();
      float r2 = race_rng_fx();
      float r3 = race_rng_fx();
      float r4 = race_rng_fx();
      float x = r1 < 0.5f ? W * 0.03f : W * (0.67f + 0.3f * r2);
      add_screen_drop(x, 0.5f * r2 * H, (4.5f + 6.0f * r3) * ui_scale, 2.2f + 1.6f * r4);
    }
  }
  for (int32_t i = 0; i < RACE_SCREEN_DROPS; i++) {
    RaceScreenDrop* d = &race_screen_drop_pool[i];
    if (d->life <= 0.0f) continue;
    d->life -= dt;
    // A drop clings in place until 1.8 seconds of life remain, then slides faster and faster with
    // a slight sway. Larger drops gain speed sooner.
    if (d->life < 1.8f) {
      d->fall += (4.0f * d->size + 40.0f) * dt;
      d->y += d->fall * dt;
      d->x += 6.0f * dt * math_sin((float)i + 3.0f * d->life);
    }
    // Ends drops that have left the bottom edge, so their places are free again at once.
    if (d->y > H) d->life = 0.0f;
  }
}

static void spray_drops(float h) {
  const Racer* p = &race_racers[0];
  if (race_state == RACE_RUNNING && !p->airborne) {
    s_spray_drop_carry += math_smoothstep(17.0f, 28.0f, p->speed) * (boosting(p) ? 48.0f : 30.0f) * h;
    while (s_spray_drop_carry >= 1.0f) {
      // The owed drop is paid off even if no place is free, so a full pool does not build up a
      // backlog that bursts out later.
      s_spray_drop_carry -= 1.0f;
      for (int32_t i = 0; i < RACE_SPRAY_DROPS; i++) {
        RaceSprayDrop* d = &race_spray_drops[i];
        if (d->life > 0.0f) continue;
        float r1 = race_rng_fx();
        float r2 = race_rng_fx();
        float side = r1 < 0.5f ? -1.0f : 1.0f;
        float c = math_cos(p->heading), s = math_sin(p->heading);
        // World coordinates, without the render origin, unlike the particles. These drops
        // therefore need no shift when the origin moves.
        d->x = p->x + side * 0.9f * c;
        d->z = p->z - side * 0.9f * s;
        d->height = 0.3f;
        d->vx = p->vx + side * c * (2.0f + 2.0f * r2);
        d->vz = p->vz - side * s * (2.0f + 2.0f * r2);
        d->vy = 2.0f + 2.0f * r2;
        d->life = 0.4f + 0.3f * r1;
        break;
      }
    }
  } else {
    // Forgets the fraction owed while airborne or outside the race, so the next spell of spray
    // starts from nothing.
    s_spray_drop_carry = 0.0f;
  }
  for (int32_t i = 0; i < RACE_SPRAY_DROPS; i++) {
    RaceSprayDrop* d = &race_spray_drops[i];
    if (d->life <= 0.0f) continue;
    d->life -= h;
    d->x += d->vx * h;
    d->z += d->vz * h;
    d->vy -= 9.0f * h;
    d->height += d->vy * h;
  }
}

static void shock_rings(float h) {
  for (int32_t k = 0; k < RACE_SHOCK_RINGS; k++) {
    RaceShockRing* g = &race_shock_rings[k];
    // An age of zero marks an unused ring, so whoever starts one must give it a small positive
    // age.
    if (g->age <= 0.0f) continue;
    float r0 = 11.0f * g->age + 1.5f;
    g->age += h;
    float r1 = 11.0f * g->age + 1.5f;
    // By then the radius is 30.1, just past the 30 units within which boats are affected.
    if (g->age > 2.6f) {
      g->age = 0.0f;
      continue;
    }
    for (int32_t i = 0; i < RACE_SLOTS; i++) {
      if (!race_racer_exists(i)) continue;
      Racer* r = &race_racers[i];
      float dx = r->x - g->x, dz = r->z - g->z, t = math_sqrt(dx * dx + dz * dz);
      // A boat is hit in the step where the front passes it. At age 1 with a step of 0.02 that is
      // from 12.5 to 12.72 units; the next step starts where this one ended, so a boat at rest is
      // hit once.
      if (t >= 30.0f || t < r0 || t >= r1) continue;
      float ux = t > 0.001f ? dx / t : 0.0f, uz = t > 0.001f ? dz / t : 0.0f;
      float s = math_sin(r->heading), c = math_cos(r->heading);
      // Splits the push into parts along and across the hull, so a blast from the side rolls the
      // boat and one from ahead or behind pitches it.
      float along = ux * s + uz * c, across = ux * c - uz * s;
      float fall = 1.0f - t / 30.0f;
      race_body_kick(r, 1.2f - 0.04f * t, -1.6f * along * fall, 2.0f * across * fall);
      if (i == 0) {
        race_shake = math_fmin(1.2f, race_shake + 0.4f - 0.01333f * t);
        race_cam_kick_up += 0.12f - 0.004f * t;
      }
    }
  }
}

// Detects passes between the player and nearby boats by comparing who is in front now with the
// last frame, and adds splashes when two boats run close together.
static void alongside(float h) {
  Racer* p = &race_racers[0];
  if (race_state != RACE_RUNNING) return;
  for (int32_t i = 1; i < RACE_SLOTS; i++) {
    if (!race_racer_exists(i)) continue;
    Racer* o = &race_racers[i];
    float dp = o->progress - p->progress, dl = o->lateral - p->lateral;
    if (math_fabs(dl) >= 4.5f || math_fabs(dp) >= 9.0f) {
      // Forgetting the order outside the window means a boat that drops away and returns in front
      // does not count as a pass.
      race_side_order[i] = 0;
      continue;
    }
    uint8_t now = dp > 0.0f ? 255 : 1;
    uint8_t before = race_side_order[i];
    race_side_order[i] = now;
    // If the progress difference goes from 1 to -1 while alongside, the order changes from 255 to
    // 1 and the player has overtaken. Slow or airborne passes bring no effects, though the new
    // order is still stored.
    if (before != 0 && before != now && p->speed > 8.0f && !p->airborne && !o->airborne) {
      Racer* ahead = now == 255 ? o : p;
      Racer* behind = now == 255 ? p : o;
      float toward = (behind->lateral > ahead->lateral) ? 1.0f : -1.0f;
      race_splash(ahead, 0.75f, toward > 0.0f ? 2 : 1);
      race_body_kick(behind, 0.25f, -0.4f, toward > 0.0f ? -0.9f : 0.9f);
      if (now == 1) {
        race_overtake_flash = 1.4f;
        snd_tone(500.0f, 900.0f, 0.25f, 0.1f, WAVEFORM_SINE);
      } else {
        // Being overtaken puts water on the player's lens instead of the overtaking flash and
        // tone.
        race_screen_drops(4);
        race_vignette = math_fmax(race_vignette, 0.3f);
      }
    }
    if (math_fabs(dl) < 3.8f && math_fabs(dp) < 3.0f && p->speed > 10.0f && o->speed > 10.0f &&
        race_rng_fx() < 6.0f * h) {
      race_splash(p, 0.3f, 3);
      race_splash(o, 0.3f, 3);
      race_vignette = math_fmax(race_vignette, 0.12f);
    }
  }
}

// ---- the engines ----

void race_engine_sound(float h) {
  Racer* p = &race_racers[0];
  bool boost = boosting(p);
  float before = p->engine_phase;
  p->engine_phase += ((p->airborne ? 6.0f : 0.0f) + 0.34f * p->speed + 2.2f + (boost ? 3.0f : 0.0f)) * h;
  // One beat sounds when the phase passes a whole number. At speed 20 without a boost the phase
  // grows by 9 per second, so the beats quicken with speed.
  if (math_trunc_int(before) != math_trunc_int(p->engine_phase)) {
    snd_click(0.0f, 0.8f, 0.05f);
    snd_tone(1.6f * p->speed + 92.0f, 1.6f * p->speed + 92.0f, 0.07f, 0.05f, WAVEFORM_SAW);
  }
  s_engine_hum -= h;
  if (s_engine_hum <= 0.0f) {
    s_engine_hum += 0.24f;
    // After a frame longer than the interval the timer starts afresh, so missed hums are not
    // played in a burst.
    if (s_engine_hum <= 0.0f) s_engine_hum = 0.24f;
    float f = 0.35f * p->speed + 46.0f;
    snd_voice_start(WAVEFORM_SAW, f, f, 0.3f, 0.05f, 500.0f, 400.0f, 0.03f);
    if (boost) snd_voice_start(WAVEFORM_HISS, 0.0f, 0.0f, 0.3f, 0.03f, 0.0f, 0.0f, 0.03f);
    if (race_seg_flags[math_imax(0, p->point)] & RSF_OBSTACLE_RUN) snd_noise(0.3f, 160.0f, 90.0f, 0.06f);
  }
  s_engine_water -= h;
  if (s_engine_water <= 0.0f) {
    s_engine_water += 0.1f;
    if (s_engine_water <= 0.0f) s_engine_water = 0.1f;
    if (p->speed > 2.0f && !p->airborne) snd_noise(0.12f, 1400.0f, 700.0f, 0.03f);
  }
  if (math_trunc_int(s_odometer_prev) != math_trunc_int(p->odometer)) snd_click(0.0f, 1.4f, 0.02f);
  s_odometer_prev = p->odometer;
  // Other boats within earshot, with a Doppler shift from their closing speed.
  for (int32_t i = 1; i < RACE_SLOTS; i++) {
    if (!race_racer_exists(i)) continue;
    Racer* o = &race_racers[i];
    float dx = o->x - p->x, dz = o->z - p->z, d = math_sqrt(dx * dx + dz * dz);
    // Beyond this range the boat is silent and its phase stands still.
    if (d > 89.9f) continue;
    float b = s_other_phase[i];
    s_other_phase[i] += (0.34f * o->speed + 2.2f) * h;
    if (math_trunc_int(b) == math_trunc_int(s_other_phase[i])) continue;
    float closing = d > 0.001f ? -((o->vx - p->vx) * dx + (o->vz - p->vz) * dz) / d : 0.0f;
    // The slot number detunes the engine so that boats side by side can be told apart: slot 1 gets
    // a factor of 0.95 and slot 5 gets 1.01.
    float f = (1.5f * o->speed + 88.0f) * (0.82f + 0.13f * (float)(i % 4) + (i >= 4 ? 0.06f : 0.0f)) *
              math_clamp(1.0f - closing / 68.0f, 0.6f, 1.6f);
    float g = race_sound_falloff(o->x, o->z);
    if (g > 0.02f) snd_tone(f, f, 0.07f, 0.04f * g, WAVEFORM_SAW);
    snd_delay = 0.0f;
  }
  if (race_shot_warning > 0.0f) {
    s_warning_wait -= h;
    if (s_warning_wait <= 0.0f) {
      s_warning_wait = 0.08f;
      // The beep rises from 1200 as the warning grows and repeats at most once in 0.08 seconds.
      float f = 1200.0f + 1600.0f * race_shot_warning;
      snd_tone(f, f, 0.04f, 0.06f, WAVEFORM_SQUARE);
    }
  }
}

// ---- the celebration ----

void race_celebration(float h) {
  // Runs each firework down its fuse in three stages: placed at 0.95, launched at 0.9 and burst at
  // zero. Testing for the crossing makes a stage happen once whatever the frame length, and the
  // order of the tests keeps placing ahead of launching even if one frame covers both.
  const Racer* p = &race_racers[0];
  for (int32_t i = 0; i < race_firework_count; i++) {
    Firework* f = &race_fireworks[i];
    if (f->fuse <= 0.0f) continue;
    float before = f->fuse;
    f->fuse -= h;
    if (before > 0.95f && f->fuse <= 0.95f) {
      // Placed where the finishing camera looks.
      float ang = race_cam_yaw + 2.45f + 0.55f * math_fmin(race_timer + f->fuse, 2.8f);
      float r1 = rng_next();
      float dist = 18.0f + 12.0f * r1;
      float r2 = rng_next();
      float side = (r2 - 0.5f) * 20.0f;
      f->x = p->x + dist * math_sin(ang) + side * math_cos(ang);
      f->z = p->z + dist * math_cos(ang) - side * math_sin(ang);
    }
    if (before > 0.9f && f->fuse <= 0.9f && !f->launched) {
      f->launched = 1;
      float pos[3] = {f->x + race_origin_x, surface_y(p->progress), f->z + race_origin_z};
      // The fuse has 0.9 seconds left, and 1.11 * 0.9 is about 1, so a rocket holding this speed
      // reaches the burst height as the fuse ends.
      float vel[3] = {0.0f, 1.11f * f->burst_height, 0.0f};
      fx_particle_add(pos, vel, 0.9f, 0.15f, 1.0f, 0.8f, 0.5f, 1.0f, 0.0f);
    }
    if (f->fuse <= 0.0f) {
      race_particle_room(70);
      const float* c = k_firework_colours[f->colour % 5];
      for (int32_t k = 0; k < 64; k++) {
        float a = rng_next() * 6.2831853f;
        // Spreads the sparks evenly over a sphere: a random height between -1 and 1, then the
        // matching horizontal radius. A height of 0.6 leaves a radius of 0.8.
        float e = rng_next() * 2.0f - 1.0f;
        float sp = 6.0f + 3.0f * rng_next();
        float flat = math_sqrt(math_fmax(0.0f, 1.0f - e * e));
        float pos[3] = {f->x + race_origin_x, surface_y(p->progress) + f->burst_height, f->z + race_origin_z};
        float vel[3] = {sp * flat * math_sin(a), sp * e, sp * flat * math_cos(a)};
        fx_particle_add(pos, vel, 1.4f, 0.16f, c[0], c[1], c[2], 1.0f, 2.0f);
      }
      Vec3 lp = vec3_make(f->x + race_origin_x, surface_y(p->progress) + f->burst_height, f->z + race_origin_z);
      fx_light_add(&lp, 0.4f, c[0], c[1], c[2], 2.0f, 30.0f);
      float g = race_sound_falloff(f->x, f->z);
      float keep = snd_gain;
      snd_gain = 0.7f * g;
      snd_blast(1, 0.8f);
      snd_gain = keep;
      snd_delay = 0.0f;
    }
  }
  if (race_win_show > 0.0f) {
    race_win_show -= h;
    // These fountains stop at a full pool instead of pushing older particles out, so they do not
    // eat into the bursts above.
    for (int32_t k = 0; k < 10 && fx_particle_count < FX_PARTICLES; k++) {
      float r1 = rng_next();
      float r2 = rng_next();
      float pos[3] = {p->x + (r1 - 0.5f) * 6.0f + race_origin_x, surface_y(p->progress) + 0.5f,
                      p->z + (r2 - 0.5f) * 6.0f + race_origin_z};
      float vel[3] = {0.0f, 5.0f + 3.0f * r1, 0.0f};
      const float* c = k_firework_colours[k % 5];
      fx_particle_add(pos, vel, 1.5f, 0.08f, c[0], c[1], c[2], 0.5f, 3.0f);
    }
  }
  // Slot 0 is the player, so the rival's fountain needs a slot above it; without a valid one the
  // timer stands still.
  if (race_rival_show > 0.0f && race_rival_slot > 0 && race_rival_slot < RACE_SLOTS) {
    race_rival_show -= h;
    const Racer* w = &race_racers[race_rival_slot];
    for (int32_t k = 0; k < 9 && fx_particle_count < FX_PARTICLES; k++) {
      float r1 = rng_next();
      float r2 = rng_next();
      float pos[3] = {w->x + (r1 - 0.5f) * 4.0f + race_origin_x, surface_y(w->progress) + 0.5f,
                      w->z + (r2 - 0.5f) * 4.0f + race_origin_z};
      float vel[3] = {(r1 - 0.5f) * 2.0f, 6.0f + 2.0f * r2, (r2 - 0.5f) * 2.0f};
      fx_particle_add(pos, vel, 1.2f, 0.1f, 0.85f, 0.92f, 1.0f, 0.0f, 9.0f);
    }
  }
}

// ---- the second half of the frame ----

void race_effects_frame(float h, float dt) {
  // Must come first, since the particles added below use the new origin, and the older ones have
  // been shifted to match it.
  race_update_origin();
  race_camera_values(h, dt);
  for (int32_t i = 0; i < RACE_SLOTS; i++) {
    if (!race_racer_exists(i)) continue;
    Racer* r = &race_racers[i];
    race_body_springs(r, dt);
    foam_jolt(r, i, h);
    hull_particles(r, i, h);
    lay_wake(r, i, h);
    // Stored after the camera and the wake have used the old value; any earlier and the turning
    // rate would be zero.
    s_prev_heading[i] = r->heading;
  }
  course_foam(h);
  age_rings(h);
  // Runs after the loop above, so the wake laid by the racers in this frame is already included.
  race_wake_update(h);
  race_wake_hits(h);
  screen_drops(h, dt);
  race_spray_hit();
  alongside(h);
  shock_rings(h);
  spray_drops(h);
  race_engine_sound(h);
}

// The air combat's guns and ship damage (see weapons.h).
#include "aircombat/weapons.h"

#include "aircombat/aircombat.h"
#include "aircombat/arena.h"
#include "app/update.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "scene/fx.h"
#include "sound/sound.h"

// Texts of the language block (unit positions).
enum {
  // Offsets in char16_t units that are added to data_text; each text ends at a zero unit. They
  // must be changed together with the block's layout.
  TEXT_OWN_DOWN = 36443,
  TEXT_ENEMY_DOWN = 36464,  // the other ship of a two-ship match
  TEXT_ALLY_LOST = 36485,   // followed by the ship's name
  TEXT_SHIP_DOWNED = 36496, // followed by the ship's name
  TEXT_OVERHEAT = 37149,
};

// ---- kinematics ------------------------------------------------------------------------------

Vec3 air_ship_forward(const CombatShip* s) { return vec3_make(math_sin(s->heading), 0.0f, math_cos(s->heading)); }

// Heading 0 looks along +z and a quarter turn along +x. Speed is the horizontal part alone, so a
// climb adds to the total instead of tilting it.
Vec3 air_ship_velocity(const CombatShip* s) {
  return vec3_make(math_sin(s->heading) * s->speed, s->climb_rate, math_cos(s->heading) * s->speed);
}

Vec3 air_ship_nose_dir(const CombatShip* s) {
  Vec3 f = air_ship_forward(s);
  // The floor of 18 keeps a slow or standing ship from pointing its nose straight up and avoids
  // dividing by zero. A climb of 9 at speed 0 gives a slope of 0.5, about 27 degrees.
  f.y = s->climb_rate / math_fmax(s->speed, 18.0f);
  return vec3_normalize(f);
}

// Assumes the present speed, climb and turn rate hold, and walks the curve in short steps of at
// most about 0.05 s. One second ahead takes 1 + 20 = 21 steps; the heading turns before each move.
Vec3 air_predict_pos(const CombatShip* s, float t) {
  Vec3 p = air_ship_pos(s);
  // Twenty seconds ahead is far beyond any shot's flight; a shot speed of 0 in the rules would ask
  // for an endless lead, so the look ahead ends there.
  if (!(t <= 20.0f)) t = 20.0f;
  int32_t k = math_trunc_int(20.0f * t);
  if (t < 0.0f && k <= -1) return p;
  int32_t n = 1 + k;
  if (n < 1) n = 1;
  if (n > 400) n = 400;
  float step = t / (float)n;
  float h = s->heading;
  for (int32_t i = 0; i < n; i++) {
    h += s->turn_rate * step;
    p.x += math_sin(h) * s->speed * step;
    p.y += s->climb_rate * step;
    p.z += math_cos(h) * s->speed * step;
  }
  return p;
}

float air_aim_error(const CombatShip* s, Vec3 d) {
  float yaw = math_fabs(math_wrap_angle(math_atan2(d.x, d.z) - s->heading));
  float pitch = math_fabs(math_atan2(d.y, math_sqrt(d.x * d.x + d.z * d.z) + 0.01f) -
                          math_atan2(s->climb_rate, math_fmax(s->speed, 18.0f)));
  return math_sqrt(yaw * yaw + 0.49f * pitch * pitch);
}

// Returns 1 when clear. It tests points less than 5 units apart and leaves out both ends: a length
// of 23 gives n = 5 and four tests. Points closer than 5 units count as clear untested, and beyond
// 5000 units the cap of 1000 parts widens the spacing.
int32_t air_line_of_sight(Vec3 a, Vec3 b) {
  Vec3 ab = vec3_sub(b, a);
  int32_t n = 1 + math_imin(999, math_trunc_int(vec3_length(ab) / 5.0f));
  for (int32_t k = 1; k < n; k++)
    if (air_collides(vec3_add(a, vec3_scale(ab, (float)k / (float)n)), 1.0f)) return 0;
  return 1;
}

int32_t air_cloud_between(Vec3 a, Vec3 b) {
  Vec3 ab = vec3_sub(b, a);
  float len2 = vec3_dot(ab, ab) + 0.001f;
  for (const AirCloud& c : air_clouds) {
    Vec3 cp = vec3_make(c.x, c.y, c.z);
    // Nearest point of the segment to the cloud's centre; the clamp keeps clouds behind either end
    // from counting. The small term added to len2 covers a and b being the same point.
    float t = math_clamp(vec3_dot(vec3_sub(cp, a), ab) / len2, 0.0f, 1.0f);
    Vec3 q = vec3_add(a, vec3_scale(ab, t));
    if (vec3_length(vec3_sub(cp, q)) < 0.8f * c.size) return 1;
  }
  return 0;
}

// ---- aim assist ------------------------------------------------------------------------------

float air_gun_assist_cone() { return 0.08726647f; }

// Picks the living hostile ship nearest to the aim within the cone, range and sight, and bends the
// aim toward its lead point. A speed of 0 or less returns at once, because the flight time divides
// by it.
Vec3 air_aim_assist(int32_t shooter, Vec3 origin, Vec3 aim, float speed, float inherited, float range, float cone) {
  if (shooter < 0 || shooter >= AIR_SHIPS_MAX || speed <= 0.0f) return aim;
  const CombatShip* s = &air_ships[shooter];
  float best = cone;
  Vec3 best_dir = aim;
  for (int32_t j = 0; j < air_ship_count; j++) {
    if (!air_ships_hostile(shooter, j)) continue;
    const CombatShip* t = &air_ships[j];
    if (t->death_timer > 0.0f) continue;
    Vec3 pj = air_ship_pos(t);
    float d = vec3_length(vec3_sub(pj, origin));
    if (d > range || d < 8.0f) continue;
    // The shot also carries a share of the shooter's own velocity, so that drift is taken off the
    // lead. At distance 100, shot speed 200, share 0.5 and ship speed 40, the flight lasts 0.5 s
    // and the drift is 10 units.
    Vec3 drift = vec3_scale(air_ship_velocity(s), d * inherited / speed);
    Vec3 predicted = air_predict_pos(t, d / speed);
    Vec3 lead = vec3_normalize(vec3_sub(vec3_sub(predicted, origin), drift));
    Vec3 direct = vec3_normalize(vec3_sub(pj, origin));
    // Aiming at the ship itself or at its lead point both count, whichever is closer; the help
    // steers toward the lead point in either case.
    float m = math_fmax(vec3_dot(lead, aim), vec3_dot(direct, aim));
    // The distance between two unit vectors, close to the angle in radians when small. The floor
    // at 0 guards the root against a dot product rounded above 1.
    float angle = math_sqrt(math_fmax(2.0f - 2.0f * m, 0.0f));
    // The costly sight test comes last, so it runs just for ships that would beat the best so far.
    if (angle < best && air_line_of_sight(air_ship_pos(s), pj)) {
      best = angle;
      best_dir = lead;
    }
  }
  // Within 0.6 of the cone (3 of 5 degrees) the shot takes the full lead, then the help fades out
  // toward the edge. With no target found, best is still the cone, the weight is 1 and the aim
  // keeps its direction.
  float w = math_smoothstep(0.6f * cone, cone, best);
  return vec3_normalize(vec3_add(vec3_scale(best_dir, 1.0f - w), vec3_scale(aim, w)));
}

// ---- bullets and flashes ---------------------------------------------------------------------

AirBullet* air_bullet_alloc() {
  // Searches once round the pool from the cursor. The slot is handed out as it was and counts as
  // free until the caller sets a life above 0; null means every bullet is in flight.
  for (int32_t k = 0; k < AIR_BULLETS; k++) {
    int32_t i = (air_bullet_cursor + k) % AIR_BULLETS;
    if (air_bullets[i].life > 0.0f) continue;
    air_bullet_cursor = (i + 1) % AIR_BULLETS;
    return &air_bullets[i];
  }
  return nullptr;
}

// Side 1 or -1 picks the right or left gun and 0 the middle; f is the distance along the nose. A
// big ship has all offsets scaled by 1.6.
Vec3 air_muzzle_pos(const CombatShip* s, float side, float f) {
  float fwd = s->big ? 1.6f : 1.0f, up = s->big ? 0.8f : 0.5f, off = s->big ? 6.56f : 4.1f;
  Vec3 right = vec3_make(math_cos(s->heading), 0.0f, -math_sin(s->heading));
  Vec3 p = vec3_add(air_ship_pos(s), vec3_scale(air_ship_nose_dir(s), fwd * f));
  p = vec3_add(p, vec3_scale(right, off * side));
  p.y += up;
  return p;
}

static float distance_from_own(Vec3 p) { return vec3_length(vec3_sub(p, air_ship_pos(&air_ships[0]))); }

void air_gun_flash(CombatShip* s, int32_t slot, float side, Vec3 aim) {
  float v = math_clamp(1.1f - 0.0025f * distance_from_own(air_ship_pos(s)), 0.08f, 1.0f);
  s->flash_time = game_time - 0.02f;
  // The ring overwrites its slots in turn. The double remainder keeps the index valid for a
  // negative cursor, and the cursor wraps at a multiple of the ring's size so the order carries on
  // unbroken.
  AirGunFlash* f = &air_gun_flashes[((air_gun_flash_cursor % AIR_GUN_FLASHES) + AIR_GUN_FLASHES) % AIR_GUN_FLASHES];
  air_gun_flash_cursor = (air_gun_flash_cursor + 1) % (AIR_GUN_FLASHES * 1024);
  f->pos = air_muzzle_pos(s, side, 5.4f);
  f->vel = vec3_scale(air_ship_velocity(s), 0.9f);
  f->dir = aim;
  f->age = 0.0f;
  f->size = s->big ? 0.992f : 0.62f;
  // Every fourth shot lights the surroundings, the same shots whose bullets are not plain. This
  // relies on gun_shots being raised before the call.
  if (s->gun_shots % 4 == 0) {
    Vec3 q = air_to_scene(air_muzzle_pos(s, 0.0f, 7.0f));
    fx_light_add(&q, 0.1f, 1.0f, 0.66f, 0.3f, 9.0f, 13.0f);
  }
  float volume;
  if (slot == 0) {
    air_cam_kick = math_fmax(air_cam_kick, 0.2f);
    volume = 1.55f;
  } else {
    // Other ships sound on even shots alone and fall silent beyond 360 units, where v drops under
    // 0.2. Returning here skips just the sound, since the flash and light are already placed.
    if (v < 0.2f || (s->gun_shots & 1)) return;
    volume = 0.85f * v;
  }
  snd_gain = volume;
  snd_blast(4, 0.8f);
  snd_gain = 1.0f;
  snd_delay = 0.0f;
  if (slot == 0) {
    snd_voice_start(WAVEFORM_SINE, 130.0f, 46.0f, 0.09f, 0.42f, 0.0f, 0.0f, 0.001f);
    snd_voice_start(WAVEFORM_NOISE, 0.0f, 0.0f, 0.03f, 0.3f, 5200.0f, 1800.0f, 0.001f);
  }
}

// ---- the gun cycle ---------------------------------------------------------------------------

void air_update_weapons(int32_t slot, float dt) {
  if (slot < 0 || slot >= air_ship_count) return;
  CombatShip* s = &air_ships[slot];
  bool trigger = (s->fire_held || game_time < s->fire_until) && s->death_timer <= 0.0f && air_match_result == 0 &&
                 air_countdown <= 0.0f;
  float rate = (float)data_rules[3078];
  if (rate < 0.0f) rate = 0.0f;
  // Once overheated, the gun stays locked until its heat falls from 1 to below 0.35, even with the
  // trigger held; a single threshold would make it stutter at the limit.
  if (s->overheated && s->gun_heat < 0.35f) s->overheated = 0;
  if (!(trigger && !s->overheated)) {
    // An idle gun saves up to two shots of charge, so the next pull of the trigger fires at once.
    s->gun_charge = math_fmin(s->gun_charge + rate * dt, 2.0f);
    s->gun_heat = math_fmax(s->gun_heat - air_param(67) * 0.001f * dt, 0.0f);
    return;
  }
  // The heat rules are in thousandths per second: a value of 250 would fill the gauge in 4 s of
  // fire.
  s->gun_heat += air_param(66) * 0.001f * dt;
  if (s->gun_heat >= 1.0f) {
    s->gun_heat = 1.0f;
    s->overheated = 1;
    s->gun_charge = 0.0f;
    if (slot == 0) {
      air_notice(data_text + TEXT_OVERHEAT, 1.0f, 0.55f, 0.3f);
      air_tone(220.0f, 120.0f, 0.3f, 0.2f, WAVEFORM_SAW);
    }
    return;
  }
  float speed = air_param(44);
  float range = air_type_rule(s->type, 6);
  s->gun_charge += rate * dt;
  // Charge counts shots, and the fraction carries over, so the rate of fire does not depend on the
  // frame rate. At 10 shots a second, a step of 0.25 s adds 2.5: two shots leave and 0.5 stays.
  while (s->gun_charge >= 1.0f) {
    s->gun_shots++;
    s->gun_charge -= 1.0f;
    float side = (s->gun_shots & 1) ? 1.0f : -1.0f;
    Vec3 aim = air_ship_nose_dir(s);
    // The 0.5 must match the share of ship velocity given to the bullet below, or the lead would
    // be off. Remote ships fire along the nose without help.
    if (!s->remote) aim = air_aim_assist(slot, air_ship_pos(s), aim, speed, 0.5f, range, air_gun_assist_cone());
    air_gun_flash(s, slot, side, aim);
    AirBullet* b = air_bullet_alloc();
    if (!b) return;
    *b = AirBullet{};
    b->size = s->big ? 1.1f : (s->type_class == 1 ? 0.95f : 0.65f);
    b->plain = s->gun_shots % 4 != 0;
    b->plain_copy = b->plain;
    b->pos = air_muzzle_pos(s, side, 5.0f);
    // Scatter of up to a thousandth of the rule's value either way per axis: 20 gives 0.02, about
    // 1 degree. Separate statements fix the order of the three random draws, which C++ leaves open
    // among the arguments of one call.
    float sz = (air_rng_next() - 0.5f) * air_param(65) * 0.002f;
    float sy = (air_rng_next() - 0.5f) * air_param(65) * 0.002f;
    float sx = (air_rng_next() - 0.5f) * air_param(65) * 0.002f;
    Vec3 to = vec3_normalize(vec3_sub(vec3_add(air_ship_pos(s), vec3_scale(aim, 170.0f)), b->pos));
    Vec3 dir = vec3_normalize(vec3_add(to, vec3_make(sx, sy, sz)));
    b->vel = vec3_add(vec3_scale(dir, speed), vec3_scale(air_ship_velocity(s), 0.5f));
    b->life = speed > 0.0f ? range / speed : 0.0f;
    b->brightness = 1.0f;
    b->shooter = slot;
    b->hits_here = air_hits_local(slot);
  }
}

// ---- damage and destruction ------------------------------------------------------------------

float air_encounter_other_percent() {
  // The value is a percentage; an unset or negative one would leave enemies unhurt (or turn a
  // strike's division into a non-number), so it counts as 100.
  int32_t v = data_rules[3076];
  return v > 0 ? (float)v : 100.0f;
}

static float encounter_own_percent() {
  int32_t v = data_rules[3075];
  return v > 0 ? (float)v : 100.0f;
}

static void notice_with_name(int32_t text, const CombatShip* s, float r, float g, float b) {
  char16_t line[AIR_NOTICE_UNITS];
  int32_t n = 0;
  // Both loops stop one unit early to leave room for the closing zero. The name is also bounded by
  // its own array, so it needs no terminator when it fills it.
  for (const char16_t* p = data_text + text; *p && n < AIR_NOTICE_UNITS - 1; p++) line[n++] = *p;
  for (int32_t i = 0; i < AIR_NAME_UNITS && s->name[i] && n < AIR_NOTICE_UNITS - 1; i++) line[n++] = s->name[i];
  line[n] = 0;
  air_notice(line, r, g, b);
}

// Scales the damage by the encounter rules, lets armour and then plating take their part, and
// charges the rest to the hit points. Wrecks, amounts not above 0 and online matches are left
// untouched. Direct damage skips scaling, armour and plating.
void air_damage_ship(int32_t slot, float amount, int32_t kind, int32_t attacker) {
  if (slot < 0 || slot >= air_ship_count) return;
  CombatShip* s = &air_ships[slot];
  if (s->death_timer > 0.0f || !(amount > 0.0f) || air_online) return;
  float a = amount;
  if (air_encounter_mode && kind != AIR_DAMAGE_DIRECT)
    a = a * (slot == 0 ? encounter_own_percent() : air_encounter_other_percent()) * 0.01f;
  s->last_damage_time = game_time;
  s->last_hit_time = game_time;
  if (kind != AIR_DAMAGE_DIRECT) {
    // Armour is used up first, and plating weakens what is left of a bullet. 50 damage against
    // armour 20 and plating 5 leaves 30 * 0.8 = 24; from plating 17.5 the factor stays at 0.3.
    float absorbed = math_fmin(math_fmax(s->armour, 0.0f), a);
    s->armour -= absorbed;
    a -= absorbed;
    if (kind == AIR_DAMAGE_BULLET) a *= math_fmax(1.0f - 0.04f * math_fmax(s->plating, 0.0f), 0.3f);
  }
  s->hp -= a;
  bool valid_attacker = attacker >= 0 && attacker < air_ship_count;
  // Credits what reached the hit points, not what the armour took.
  if (valid_attacker) air_ships[attacker].damage_dealt += a;
  if (slot == 0 && a > 0.0f) fx_vignette = math_fmax(fx_vignette, kind == AIR_DAMAGE_BLAST ? 0.6f : 0.25f);
  if (s->hp > 0.0f) return;
  // Must come before the match check, which counts ships by the death timer set here. The same
  // timer stops later hits from counting the kill twice.
  air_ship_destroyed(slot, attacker);
  if (valid_attacker) air_ships[attacker].kills++;
  air_team_kills[(1 - s->team) & 1]++;
  // The own ship and two-ship matches get their notice in air_ship_destroyed, so this avoids a
  // second one.
  if (air_ship_count > 2 && slot != 0) {
    if (s->team == air_ships[0].team) notice_with_name(TEXT_ALLY_LOST, s, 1.0f, 0.5f, 0.4f);
    else notice_with_name(TEXT_SHIP_DOWNED, s, 0.5f, 1.0f, 0.4f);
  }
  air_check_match_end();
}

void air_ship_destroyed(int32_t slot, int32_t killer) {
  if (slot < 0 || slot >= AIR_SHIPS_MAX) return;
  CombatShip* s = &air_ships[slot];
  if (s->death_timer > 0.0f) return;
  s->hp = 0.0f;
  // Any value above 0 marks a wreck for the rest of the code, so the timer starts just over it. A
  // repeated call then returns early without a second explosion.
  s->death_timer = 0.001f;
  s->climb_rate = 1.0f;
  s->turn_rate = slot == 0 ? 0.45f : -0.45f;
  s->lock = 0.0f;
  air_explosion(air_ship_pos(s), 3.0f, 0);
  if (slot == 0) air_notice(data_text + TEXT_OWN_DOWN, 1.0f, 0.4f, 0.3f);
  else if (air_ship_count == 2) air_notice(data_text + TEXT_ENEMY_DOWN, 0.5f, 1.0f, 0.55f);
}

void air_check_match_end() {
  if (air_online || air_match_result != 0) return;
  int32_t live[2] = {0, 0};
  for (int32_t i = 0; i < air_ship_count; i++)
    if (air_ships[i].death_timer <= 0.0f) live[air_ships[i].team & 1]++;
  if (live[0] != 0 && live[1] != 0) return;
  air_match_end_time = game_time;
  // Result 1 means team 0 still has a living ship; 2 covers its defeat and also both teams being
  // gone.
  air_match_result = live[0] > 0 ? 1 : 2;
}

// ---- bursts ----------------------------------------------------------------------------------

void air_explosion(Vec3 p, float size, int32_t fizzle) {
  int32_t slot = -1;
  // Takes a free slot from 1 up. When those are full it replaces the oldest blast, slot 0
  // included.
  for (int32_t i = 1; i < AIR_BLASTS && slot < 0; i++)
    if (air_blasts[i].size == 0.0f) slot = i;
  if (slot < 0) {
    slot = 0;
    for (int32_t i = 1; i < AIR_BLASTS; i++)
      if (air_blasts[i].age > air_blasts[slot].age) slot = i;
  }
  air_blasts[slot] = AirBlast{p, 0.0f, size, fizzle};
  Vec3 q = air_to_scene(p);
  const float pos[3] = {q.x, q.y, q.z};
  if (!fizzle) {
    fx_light_add(&q, 0.5f + 0.15f * size, 1.0f, 0.55f, 0.2f, 18.0f * size, 10.0f * size);
    fx_particles_spawn(pos, (int32_t)(14.0f * size), 9.0f * size, 0.9f, 0.12f * size, 1.0f, 0.5f, 0.12f, 4.0f, 0.0f);
    // Sparks and debris grow with size: a destroyed ship's blast of 3 gives 42 sparks and 18 dark
    // pieces, thrown up to 21 sideways on each axis and up to 27 upward.
    int32_t debris = (int32_t)(6.0f * size);
    for (int32_t i = 0; i < debris; i++) {
      float vz = (air_rng_next() - 0.5f) * 14.0f * size;
      float vy = air_rng_next() * 9.0f * size;
      float vx = (air_rng_next() - 0.5f) * 14.0f * size;
      const float vel[3] = {vx, vy, vz};
      fx_particle_add(pos, vel, 2.5f, 0.07f * size, 0.06f, 0.06f, 0.065f, 0.0f, 9.0f);
    }
  } else {
    fx_particles_spawn(pos, (int32_t)(8.0f * size), 6.0f * size, 0.5f, 0.1f * size, 0.12f, 0.11f, 0.1f, 0.0f, 9.0f);
  }
  float d = distance_from_own(p);
  // Full volume within 100 units of the own ship, falling to a floor of 0.15 at 525, so distant
  // blasts stay faintly audible.
  float v = math_clamp(1.2f - 0.002f * d, 0.15f, 1.0f);
  snd_noise(0.9f * size, 1600.0f, 50.0f, fizzle ? v * 0.225f : v * 0.45f);
  if (fizzle) {
    snd_tone(95.0f, 28.0f, 0.7f * size, 0.4f * v, WAVEFORM_SINE);
  } else {
    snd_gain = math_clamp(0.45f + 0.5f * size, 0.5f, 1.3f) * v;
    snd_blast(1, math_clamp(0.6f + 0.4f * size, 0.7f, 1.8f));
    snd_gain = 1.0f;
  }
  // The larger kick wins, so a weak blast does not cut a strong one short. A size 3 blast kicks
  // fully when near and fades to nothing at 675 units; a fizzle gives 0.4 of that.
  air_cam_kick = math_fmax(air_cam_kick, math_clamp(0.9f * size - 0.004f * d, 0.0f, 1.0f) * (fizzle ? 0.4f : 1.0f));
}

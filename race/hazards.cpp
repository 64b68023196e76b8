// Everything on the course that touches a boat besides the water: boats against boats, boats
// against logs, rocks and islands, the pickup boxes and their shots, traps and boosts,
// explosions and hits, and the bank sentries that fire at passing boats.
#include <cstring>

#include "core/math.h"
#include "core/text.h"
#include "data/datafile.h"
#include "race/course.h"
#include "race/race.h"
#include "scene/fx.h"
#include "sound/sound.h"

// Filled from the front up to race_pickup_count. A box that has been taken stays in its place with
// active cleared, because its index is part of the number that seeds its item draw.
RacePickup race_pickups[RACE_PICKUPS];
int32_t race_pickup_count = 0;
RaceShot race_shots[RACE_SHOTS];
// Indexed by the owner's racer slot, so a racer has one trap at a time and the index also tells
// whose it is.
RaceTrap race_traps[RACE_TRAPS];
// An age of zero or less marks a free entry.
RaceShockRing race_shock_rings[RACE_SHOCK_RINGS];
// Bit k is set when an explosion owned by slot 0 destroys sentry k, so k has to stay below 32.
uint32_t race_sentry_mask = 0;
// From 0 to 1, rising as a racer's shot nears the player; race_update_objects rebuilds it on each
// call.
float race_shot_warning = 0.0f;

// The language block's text after the number when the player destroys a sentry.
enum { RACE_TEXT_SENTRY_DOWN = 34300 };

static int32_t s_trap_point[RACE_TRAPS];  // nearest course point of each trap, for its drift

// Zero bytes mean inactive for boxes, shots and traps and free for shock rings, so clearing the
// arrays empties them. The course objects and the sentries themselves are not touched here.
void race_hazards_reset() {
  memset(race_pickups, 0, sizeof(race_pickups));
  race_pickup_count = 0;
  memset(race_shots, 0, sizeof(race_shots));
  memset(race_traps, 0, sizeof(race_traps));
  memset(race_shock_rings, 0, sizeof(race_shock_rings));
  memset(s_trap_point, 0, sizeof(s_trap_point));
  race_sentry_mask = 0;
  race_shot_warning = 0.0f;
}

// Works by pointer distance, so r must point into race_racers; a copy of a Racer would give a
// meaningless slot.
static int32_t hazards_slot_of(const Racer* r) { return (int32_t)(r - race_racers); }
// The outer maximum comes last, so a course with no segments gives 0 and not -1.
static int32_t clamp_point(int32_t p) { return math_imax(0, math_imin(p, race_seg_count - 1)); }

// ---- boat against boat ----

void race_collide_racers() {
  // The second index starts after the first, so a pair is handled once, and two opponents outside
  // the local slots are not tested against each other. Pushes take effect at once and later pairs
  // see the moved boats.
  for (int32_t ia = 0; ia < RACE_LOCAL_SLOTS; ia++) {
    if (!race_racer_exists(ia)) continue;
    for (int32_t ib = ia + 1; ib < RACE_SLOTS; ib++) {
      if (!race_racer_exists(ib)) continue;
      Racer* a = &race_racers[ia];
      Racer* b = &race_racers[ib];
      bool local_b = ib < RACE_LOCAL_SLOTS;
      // 1. Far apart, or one flies over the other.
      if (math_fabs(a->height - b->height) > 1.2f || math_fabs(a->x - b->x) > 7.0f || math_fabs(a->z - b->z) > 7.0f)
        continue;
      // 2. Three circles along each hull; the deepest overlap wins.
      float sa = math_sin(a->heading), ca = math_cos(a->heading);
      float sb = math_sin(b->heading), cb = math_cos(b->heading);
      // The normal (nx, nz) points from b towards a, and (px, pz) is midway between the two
      // deepest circles. Starting depth at zero lets only a real overlap through.
      float depth = 0.0f, nx = 0.0f, nz = 0.0f, px = 0.0f, pz = 0.0f;
      for (int32_t i = -1; i <= 1; i++) {
        float ax = a->x + 1.7f * (float)i * sa, az = a->z + 1.7f * (float)i * ca;
        for (int32_t j = -1; j <= 1; j++) {
          float bx = b->x + 1.7f * (float)j * sb, bz = b->z + 1.7f * (float)j * cb;
          float dx = ax - bx, dz = az - bz;
          float dist = math_sqrt(dx * dx + dz * dz);
          // The centres sit at -1.7, 0 and 1.7 along the hull and 1.8999 is the sum of two radii:
          // centres 1.5 apart overlap by 0.3999. Centres that coincide are skipped, since they
          // give no direction for the normal.
          float p = 1.8999f - dist;
          if (p <= depth || dist < 1e-5f) continue;
          depth = p;
          nx = dx / dist;
          nz = dz / dist;
          px = 0.5f * (ax + bx);
          pz = 0.5f * (az + bz);
        }
      }
      if (depth <= 0.0f) continue;
      // 3.-4. Inverse masses and separation; a live opponent does not move.
      float ma = 1.0f / (a->speed / 60.0f + 1.0f + (a->boost_time > 0.0f ? 0.5f : 0.0f));
      // At speed 60 the inverse mass is 1 / (1 + 1) = 0.5, and with a boost 1 / 2.5 = 0.4, so a
      // fast or boosting boat gives way less. Zero for a live opponent puts the whole correction
      // on a.
      float mb = local_b ? 1.0f / (b->speed / 60.0f + 1.0f + (b->boost_time > 0.0f ? 0.5f : 0.0f)) : 0.0f;
      // Closes 60% of the overlap beyond 0.03, shared by inverse mass. A depth of 0.53 with both
      // at 0.5 gives a push of 0.3, so each boat moves 0.15; against a live opponent a moves the
      // full 0.3.
      float push = 0.6f * math_fmax(0.0f, depth - 0.03f) / (ma + mb);
      a->x += nx * push * ma;
      a->z += nz * push * ma;
      b->x -= nx * push * mb;
      b->z -= nz * push * mb;
      // 5. The impulse along the normal and friction across it.
      float rvx = a->vx - b->vx, rvz = a->vz - b->vz;
      // Negative while the boats close in on each other. Boats already parting keep the separation
      // above but get no impulse, which would otherwise pull them together.
      float v = nx * rvx + nz * rvz;
      float tx = -nz, tz = nx;
      float vt = tx * rvx + tz * rvz;
      if (v < 0.0f) {
        // Each lever is the cross product of the contact offset and the normal: zero when the push
        // goes through the boat's centre. A larger lever weakens the impulse, since part of the
        // blow goes into turning.
        float lever_a = nx * (pz - a->z) - nz * (px - a->x);
        float lever_b = nx * (pz - b->z) - nz * (px - b->x);
        bool boosting = a->boost_time > 0.0f || b->boost_time > 0.0f;
        // J is negative here because v is. With v = -10, both inverse masses 0.5 and no levers, J
        // = -12.8: each boat changes by 6.4 along the normal and they part at 2.8. A boost raises
        // the factor to 1.4, and they would part at 4.
        float J = v * (1.28f + (boosting ? 0.12f : 0.0f)) /
                  (ma + mb + 0.2f * (ma * lever_a * lever_a + mb * lever_b * lever_b));
        // The full value would stop the sideways sliding altogether; the clamp holds friction to a
        // quarter of the normal impulse, 3.2 for a J of -12.8.
        float F = math_clamp(vt / (ma + mb), -0.25f * math_fabs(J), 0.25f * math_fabs(J));
        float dvx = -(J * nx + F * tx), dvz = -(J * nz + F * tz);
        float speed_a = a->speed, speed_b = b->speed;
        a->vx += dvx * ma;
        a->vz += dvz * ma;
        race_yaw_kick(a, px, pz, dvx * ma, dvz * ma, 1.0f);
        if (local_b) {
          b->vx -= dvx * mb;
          b->vz -= dvz * mb;
          race_yaw_kick(b, px, pz, -dvx * mb, -dvz * mb, 1.0f);
        }
        // 6. Nobody leaves a collision faster than the faster boat came in.
        float cap = math_fmax(speed_a, speed_b) + 0.5f;
        // With entry speeds of 20 and 30 the cap is 30.5. Both components are scaled alike, so the
        // direction survives. The null entry leaves a live opponent's velocity alone.
        Racer* both[2] = {a, local_b ? b : nullptr};
        for (int32_t k = 0; k < 2; k++) {
          Racer* r = both[k];
          if (!r) continue;
          float sp = math_sqrt(r->vx * r->vx + r->vz * r->vz);
          if (sp > cap) {
            r->vx *= cap / sp;
            r->vz *= cap / sp;
          }
        }
        // 7. A live opponent's drawing is nudged instead.
        if (!local_b) {
          // J is negative, so this is a positive distance: 0.77 for a J of -12.8, and 1.2 from -20
          // onwards.
          float e = math_clamp(-0.06f * J, 0.0f, 1.2f);
          int32_t p = clamp_point(b->point);
          // Turns a shift of e away from boat a into course terms: dp along the segment's
          // direction, dl across it on the axis (dir_z, -dir_x).
          float dp = -(nx * race_seg_dir_x[p] + nz * race_seg_dir_z[p]) * e;
          float dl = -(nx * race_seg_dir_z[p] - nz * race_seg_dir_x[p]) * e;
          race_remote_nudge(ib, dp, dl, 0.08f * lever_b * J);
        }
      }
      // 8.-9. Knocks, sparks and scrapes.
      if (ia == 0 && (math_fabs(vt) > 2.5f || v < -1.0f) && race_contact_wait <= 0.0f) {
        // Holds back further knocks until the wait has run out, also for other pairs in this same
        // pass, so a long rub does not sound and spark on each step.
        race_contact_wait = 0.07f;
        float g = race_sound_falloff(px, pz);
        snd_click(snd_delay, 0.6f, 0.35f * g);
        snd_delay = 0.0f;
        race_particle_room(8);
        // Positions in the race are relative to race_origin; the particles take scene positions,
        // so the origin is added back.
        float pos[3] = {px + race_origin_x, 0.4f, pz + race_origin_z};
        fx_particles_spawn(pos, 7, 3.0f, 0.4f, 0.06f, 1.0f, 0.8f, 0.4f, 1.0f, 9.0f);
        race_splash(a, 0.3f, 3);
        race_shake = math_fmin(1.2f, race_shake + 0.06f);
      }
      // The normal is flipped for b so that it points towards the boat being scraped in both
      // calls. The impact is raised once for the pair, through a.
      if (v < -1.0f) {
        race_scrape(a, px, pz, nx, nz, -v);
        if (local_b) race_scrape(b, px, pz, -nx, -nz, -v);
        race_impact(a, px, pz, -1.3f * v, 2);
      }
    }
  }
}

// ---- boat against the objects of the course ----

void race_collide_objects(Racer* r, float px, float pz, float radius) {
  // The circle (px, pz, radius) stands for a part of boat r. It keeps its entry position through
  // the loop while r itself is moved, so the corrections from several objects add up.
  for (int32_t i = 0; i < race_object_count; i++) {
    TrackObject* o = &race_objects[i];
    if (o->removed || o->kind == TOK_SHALLOWS) continue;
    if (math_fabs(o->x - px) > 12.0f || math_fabs(o->z - pz) > 12.0f) continue;
    bool log = o->kind == TOK_LOG || o->kind == TOK_FLOATING_LOG;
    float cx = o->x, cz = o->z, t = 0.0f;
    // length is half the log's extent, since t runs from -1 to 1. With length 2 and the circle 3
    // units along the axis, 1.5 is clamped to 1 and the nearest point is the log's end.
    if (log && o->length > 0.0f) {
      float ax = math_sin(o->yaw), az = math_cos(o->yaw);
      t = math_clamp(((px - o->x) * ax + (pz - o->z) * az) / o->length, -1.0f, 1.0f);
      cx += ax * t * o->length;
      cz += az * t * o->length;
    }
    float dx = px - cx, dz = pz - cz;
    float dist = math_sqrt(dx * dx + dz * dz);
    float reach = o->size + radius;
    if (dist >= reach || dist < 0.0001f) continue;
    float nx = dx / dist, nz = dz / dist;
    float overlap = reach - dist;
    r->x += nx * overlap;
    r->z += nz * overlap;
    float vn = r->vx * nx + r->vz * nz;
    // The boat has been pushed out already; one that is moving away needs no bounce.
    if (vn >= 0.0f) continue;
    bool floating = o->kind == TOK_FLOATING_LOG;
    if (log) {
      float k = floating ? 0.5f : 0.3f;
      o->drift_x -= nx * vn * k;
      o->drift_z -= nz * vn * k;
      o->spin -= 0.4f * vn * t;
    }
    // Centre after the push-out less the radius along the normal, which comes to the point on the
    // object's edge, o->size from its centre line.
    float cxp = px + nx * overlap - nx * radius, czp = pz + nz * overlap - nz * radius;
    race_bank_bounce(r, cxp, czp, nx, nz, floating ? 0.15f : 0.25f, 0.3f);
    // Ploughing into a floating log costs another 15% of the speed left after the bounce.
    if (floating) {
      r->vx *= 0.85f;
      r->vz *= 0.85f;
    }
    // vn was measured before the bounce, so the noise and damage follow the speed of the approach.
    if (vn < -1.2f) {
      race_impact(r, cxp, czp, -vn, 1);
      race_scrape(r, cxp, czp, nx, nz, -vn);
    }
  }
}

// ---- hits and explosions ----

void race_hit(Racer* r, float x, float z, float c, int32_t owner) {
  // c is the strength: 1 from an explosion, 0.35 from a sentry's shot. A hit during the wait is
  // dropped whole, with no slowing, no spin and no score.
  if (r->hit_wait > 0.0f) return;
  r->hit_wait = 2.0f;
  // Strength 1 leaves 30% of the velocity and 0.35 leaves 75.5%.
  r->vx *= 1.0f - 0.7f * c;
  r->vz *= 1.0f - 0.7f * c;
  // The spin goes either way at even odds: 9 at full strength, 4.45 for a sentry's shot.
  float sign = race_rng_play() < 0.5f ? -1.0f : 1.0f;
  r->yaw_rate += sign * (7.0f * c + 2.0f);
  r->smoke_time = 2.5f * c;
  // Only a near-full hit throws the boat up, and one already in the air keeps its own climb.
  if (c >= 0.9f && !r->airborne) {
    r->airborne = 1;
    r->climb = 4.5f;
    r->height = 0.05f;
  }
  race_impact(r, x, z, 12.0f * c, c >= 0.9f ? 3 : 1);
  // Counts the player's hits on others. Sentries pass -1 as the owner, and the player's own blast
  // on his own boat is left out.
  if (owner == 0 && hazards_slot_of(r) != 0) race_hits_scored++;
}

// True when a circle of the given radius reaches an island, taken as round with 0.6 added to its
// size. With a radius of 0 it tests the point alone.
bool race_in_island(float x, float z, float radius) {
  for (int32_t i = 0; i < race_object_count; i++) {
    const TrackObject* o = &race_objects[i];
    if (o->kind != TOK_ISLAND || o->removed) continue;
    float dx = x - o->x, dz = z - o->z, reach = o->size + 0.6f + radius;
    if (dx * dx + dz * dz < reach * reach) return true;
  }
  return false;
}

// Shared end of traps and racers' shots. owner is the slot that gets the credit; it does not
// shield that racer, whose own boat is hit like the others if it is in range.
void race_explosion(float x, float z, int32_t owner) {
  race_particle_room(160);
  float pos[3] = {x + race_origin_x, 0.3f, z + race_origin_z};
  if (race_in_island(x, z, 0.0f)) {
    fx_particles_spawn(pos, 40, 7.0f, 1.2f, 0.12f, 0.35f, 0.26f, 0.16f, 0.0f, 12.0f);
  } else {
    // Takes the first free ring, or the oldest when none is free: ages 0.4, 0.9 and 0.2 pick the
    // second.
    int32_t slot = 0;
    for (int32_t i = 0; i < RACE_SHOCK_RINGS; i++) {
      if (race_shock_rings[i].age <= 0.0f) {
        slot = i;
        break;
      }
      if (race_shock_rings[i].age > race_shock_rings[slot].age) slot = i;
    }
    race_shock_rings[slot].x = x;
    race_shock_rings[slot].z = z;
    // Just above zero, because zero would mark the ring as free again.
    race_shock_rings[slot].age = 0.001f;
    race_ring_add(x, z, 1.5f);
    fx_particles_spawn(pos, 60, 6.0f, 1.4f, 0.14f, 0.85f, 0.92f, 1.0f, 0.0f, 14.0f);
  }
  fx_particles_spawn(pos, 24, 9.0f, 0.5f, 0.1f, 1.0f, 0.6f, 0.2f, 1.0f, 3.0f);
  // A near blast ducks the music; a far one is a distant boom.
  const Racer* p = &race_racers[0];
  float dx = x - p->x, dz = z - p->z, d = math_sqrt(dx * dx + dz * dz);
  if (d < 30.0f) {
    music_volume = 0.25f;
    snd_blast(1, 1.2f);
  } else {
    float g = race_sound_falloff(x, z);
    if (g > 0.02f) {
      // The blast takes its loudness from the shared snd_gain, so the old value is put back for
      // the sounds that follow.
      float keep = snd_gain;
      snd_gain = g;
      snd_blast(0, 1.6f);
      snd_gain = keep;
    }
    snd_delay = 0.0f;
  }
  for (int32_t i = 0; i < race_racer_count; i++) {
    Racer* r = &race_racers[i];
    float rx = r->x - x, rz = r->z - z;
    // Within 4.5 units the strength is 1 whatever the distance; race_hit drops boats still in
    // their wait.
    if (rx * rx + rz * rz < 4.5f * 4.5f) race_hit(r, x, z, 1.0f, owner);
  }
  for (int32_t i = 0; i < race_object_count; i++) {
    TrackObject* o = &race_objects[i];
    if (o->removed || (o->kind != TOK_LOG && o->kind != TOK_FLOATING_LOG)) continue;
    float ox = o->x - x, oz = o->z - z;
    // A longer log is caught from farther away: 12.25 is 3.5 squared, so a length of 2 gives a
    // reach of about 4. The log is only marked removed and the other objects keep their indices.
    if (ox * ox + oz * oz < o->length * o->length + 12.25f) {
      o->removed = 1;
      race_impact_at(o->x, o->z, race_track_height(4.0f * (float)o->point) + race_height_base, 4.0f, 1);
    }
  }
  for (int32_t k = 0; k < race_sentry_count; k++) {
    RaceSentry* s = &race_sentries[k];
    if (!s->active) continue;
    float sx = s->x - x, sz = s->z - z;
    if (sx * sx + sz * sz >= 25.0f) continue;
    // An inactive sentry stops aiming and firing, but shots it has already sent fly on.
    s->active = 0;
    float spos[3] = {s->x + race_origin_x, s->ground_height + 1.0f, s->z + race_origin_z};
    fx_particles_spawn(spos, 30, 6.0f, 1.3f, 0.12f, 0.3f, 0.3f, 0.32f, 0.0f, 12.0f);
    if (owner == 0) {
      race_sentry_mask |= 1u << k;
      race_announce(&data_text[RACE_TEXT_SENTRY_DOWN], race_param(24));
    }
  }
}

// ---- pickups ----

void race_fire_shot(Racer* r, int32_t slot) {
  // Uses the first free entry; when none is free the call ends without a shot.
  for (int32_t i = 0; i < RACE_SHOTS; i++) {
    RaceShot* s = &race_shots[i];
    if (s->active) continue;
    float hs = math_sin(r->heading), hc = math_cos(r->heading);
    s->active = 1;
    s->sentry_shot = 0;
    s->owner = slot;
    s->life = 2.6f;
    // Starts 2.6 units ahead of the boat's centre. Half the boat's velocity is added to 75 along
    // the heading, so a boat running straight at 20 fires at 85.
    s->x = r->x + 2.6f * hs;
    s->z = r->z + 2.6f * hc;
    s->y = r->height + 1.1f;
    s->vx = 0.5f * r->vx + 75.0f * hs;
    s->vz = 0.5f * r->vz + 75.0f * hc;
    s->vy = 0.0f;
    float g = race_sound_falloff(r->x, r->z);
    if (g > 0.02f) snd_tone(900.0f, 300.0f, 0.25f, 0.15f * g, WAVEFORM_SAW);
    snd_delay = 0.0f;
    return;
  }
}

// charge is zero for an item from a box. Otherwise a boost takes its time and power from the racer
// parameters instead of the race rules.
void race_use_item(Racer* r, int32_t item, int32_t charge) {
  int32_t slot = hazards_slot_of(r);
  if (slot == 0 && !charge && (item == RACE_ITEM_SHOT || item == RACE_ITEM_TRAP)) race_note_item_use(item);
  if (item == RACE_ITEM_SHOT) {
    race_fire_shot(r, slot);
  } else if (item == RACE_ITEM_TRAP) {
    if (slot < 0 || slot >= RACE_TRAPS) return;
    RaceTrap* t = &race_traps[slot];
    // Laying a trap while the old one still floats moves it here and starts its 20 seconds again.
    t->active = 1;
    t->time_left = 20.0f;
    t->x = r->x - 3.2f * math_sin(r->heading);
    t->z = r->z - 3.2f * math_cos(r->heading);
    s_trap_point[slot] = r->point;
    float g = race_sound_falloff(t->x, t->z);
    if (g > 0.02f) race_splash_sound(t->x, t->z, 0.6f);
    snd_delay = 0.0f;
  } else if (item == RACE_ITEM_BOOST) {
    // Both parameters hold tenths of a second: 25 gives a boost of 2.5.
    if (charge) {
      r->boost_time = (float)race_racer_param(1) / 10.0f;
      r->boost_power = (float)race_racer_param(2);
    } else {
      r->boost_time = (float)race_param(19) / 10.0f;
      r->boost_power = (float)race_param(8);
    }
    race_particle_room(20);
    float hs = math_sin(r->heading), hc = math_cos(r->heading);
    float pos[3] = {r->x - 2.4f * hs + race_origin_x, r->height + 0.6f, r->z - 2.4f * hc + race_origin_z};
    fx_particles_spawn(pos, 10, 2.0f, 0.35f, 0.12f, 1.0f, 0.55f, 0.15f, 1.0f, -1.0f);
    fx_particles_spawn(pos, 6, 1.0f, 1.0f, 0.25f, 0.3f, 0.3f, 0.3f, 0.0f, -0.6f);
    if (slot == 0) {
      race_shake = math_fmin(1.2f, race_shake + 0.25f);
      race_boost_kick = 1.0f;
      snd_noise(0.9f, 300.0f, 1400.0f, 0.22f);
    }
  }
}

// The item is taken out of the boat's hold before it is used, which also lets the boat collect
// another box.
void race_use_pickup(Racer* r) {
  int32_t item = r->item;
  if (item == RACE_ITEM_NONE) return;
  r->item = RACE_ITEM_NONE;
  race_use_item(r, item, 0);
}

// The generator restarts from race_seed, so the same seed and course give the same layout. Each
// draw shifts those after it, so adding, dropping or reordering one changes the rest. Boxes are
// counted from zero again, but logs are appended to race_objects, so the course's own objects must
// be there first.
void race_place_pickups() {
  race_rng_track_state = race_seed;
  race_pickup_count = 0;
  float length = race_track_length;
  if (race_seg_count < 2 || length <= 0.0f) return;
  // 1. How many groups: the rules value, one less or one more by the first draw; on a seeded
  // course that many per 1500 units of its length, at most ten. Every group holds a box and the
  // course holds 16, so a count past that places no more boxes: it is held at 16 once scaled, so
  // that a large value still gives a short seeded course all the groups its length asks for.
  float r = race_rng_track();
  int64_t g0 = (int64_t)race_param(42) + (r < 1.0f / 3.0f ? -1 : r < 2.0f / 3.0f ? 0 : 1);
  int64_t groups = race_track_seed == 0 ? g0 : math_trunc_int(math_fmin(10.0f, (float)g0 * length / 1500.0f));
  // The count is worked out in 64 bits, so adding one to a large rules value cannot overflow
  // before the clamp. With zero groups the loop below is skipped, and its division by n with it.
  int32_t n = groups < 0 ? 0 : groups > RACE_PICKUPS ? (int32_t)RACE_PICKUPS : (int32_t)groups;
  // 2. The groups of one or two boxes.
  for (int32_t j = 0; j < n; j++) {
    float rp = race_rng_track();
    // Group j lands between 0.3 and 0.8 of its own share of the course, so neighbours keep apart
    // unless the end clamp moves them. With length 2000, four groups and rp = 0.5, group 1 sits at
    // 1.55 * 500 = 775.
    float at = math_clamp(((rp - 0.5f) * 0.5f + (float)j + 0.55f) * length / (float)n, 70.0f, length - 50.0f);
    float rc = race_rng_track();
    // A 45% chance of two boxes, the second 3 units further on.
    int32_t boxes = rc >= 0.45f ? 1 : 2;
    for (int32_t b = 0; b < boxes && race_pickup_count < RACE_PICKUPS; b++) {
      float progress = at + 3.0f * (float)b;
      int32_t p = clamp_point(math_trunc_int(progress / 4.0f));
      float hw = race_seg_half_width[p];
      float rl = race_rng_track();
      // Spreads boxes evenly up to 3 units from the edge: a half width of 10 and rl = 0.75 give
      // 3.5. Among islands the same draw only picks a side, 4 units from the edge, keeping the
      // middle clear.
      float lateral = (hw - 3.0f) * (2.0f * rl - 1.0f);
      if (race_seg_flags[p] & RSF_ISLANDS) lateral = rl < 0.5f ? -(hw - 4.0f) : hw - 4.0f;
      RacePickup* pk = &race_pickups[race_pickup_count++];
      race_track_point(progress, lateral, &pk->x, &pk->z, nullptr);
      pk->phase = 6.0f * race_rng_track();
      pk->active = 1;
      pk->point = p;
      pk->bob = 0.0f;
    }
  }
  // 3. Floating logs, toward the end on a seeded course.
  int32_t attempts = race_cell_count / 16 + 3;
  for (int32_t a = 0; a < attempts; a++) {
    float f = race_rng_track();
    // The root pushes draws towards 1, for instance 0.25 to 0.5. Progress then runs from 110 to 80
    // short of the end.
    if (race_track_seed != 0) f = math_sqrt(f);
    float progress = 110.0f + f * (length - 190.0f);
    int32_t p = clamp_point(math_trunc_int(progress / 4.0f));
    // An attempt given up here has used one draw instead of five, and it is not made up for, so
    // fewer logs than attempts may appear.
    if (race_seg_flags[p] & (RSF_OBSTACLE_RUN | RSF_ISLANDS)) continue;
    if (race_object_count >= RACE_FLOATING_LOG_LIMIT) break;
    float rl = race_rng_track();
    float lateral = (race_seg_half_width[p] - 3.5f) * (2.0f * rl - 1.0f);
    float ra = race_rng_track();
    float rh = race_rng_track();
    float rs = race_rng_track();
    TrackObject* o = &race_objects[race_object_count++];
    // The remaining fields, removed and the drift among them, must start at zero whatever the
    // entry held before.
    memset(o, 0, sizeof(*o));
    race_track_point(progress, lateral, &o->x, &o->z, nullptr);
    o->yaw = 6.3f * ra;
    o->length = 2.2f + rh;
    o->size = 0.34f;
    // Up to 0.25 either way. update_logs does not damp the spin of floating logs, so they keep
    // turning.
    o->spin = (rs - 0.5f) * 0.5f;
    o->point = p;
    o->kind = TOK_FLOATING_LOG;
  }
}

// ---- objects, pickups, traps, shots and sentries over time ----

// Circles a whirl's centre at the given speed and reports whether (x, z) lies inside one.
static bool whirl(float* x, float* z, float speed, float h) {
  for (int32_t i = 0; i < race_spin_zone_count; i++) {
    const RaceSpinZone* zn = &race_spin_zones[i];
    // The offset is read before either coordinate moves, so the step is at right angles to it:
    // with ox = 0 and oz = 5, only x changes. At the very centre there is no direction, and the
    // first zone that matches ends the search.
    float ox = *x - zn->x, oz = *z - zn->z;
    float d = math_sqrt(ox * ox + oz * oz);
    if (d > zn->radius || d < 0.001f) continue;
    *x += -oz / d * speed * h;
    *z += ox / d * speed * h;
    return true;
  }
  return false;
}

static void update_logs(float h) {
  float drift = (float)race_param(9) * 0.06f;
  // The minimum stops a long step from turning the factor negative and reversing the drift; a step
  // of 0.1 keeps 92%.
  float damp = 1.0f - math_fmin(1.0f, 0.8f * h);
  for (int32_t i = 0; i < race_object_count; i++) {
    TrackObject* o = &race_objects[i];
    if (o->removed || (o->kind != TOK_LOG && o->kind != TOK_FLOATING_LOG)) continue;
    o->point = race_nearest_point(o->x, o->z, o->point);
    int32_t p = o->point;
    float ddx = 0.0f, ddz = 0.0f;
    // Only floating logs ride the current; the other kind moves just by what knocks and whirls
    // give it.
    if (o->kind == TOK_FLOATING_LOG) {
      ddx = drift * race_seg_dir_x[p];
      ddz = drift * race_seg_dir_z[p];
    }
    o->x += (ddx + o->drift_x) * h;
    o->z += (ddz + o->drift_z) * h;
    o->yaw += o->spin * h;
    o->drift_x *= damp;
    o->drift_z *= damp;
    if (o->kind == TOK_LOG) o->spin *= damp;
    float prog, lat;
    race_track_coords(o->x, o->z, p, &prog, &lat);
    float limit = race_seg_half_width[p] - 1.0f;
    if (math_fabs(lat) > limit) {
      // The overshoot, with its sign. With a limit of 9, lat = 9.5 gives 0.5 and -9.5 gives -0.5,
      // and the step back along the lateral axis ends on the limit. Clearing the drift stops the
      // log from pressing on into the bank.
      float back = (lat > 0.0f ? lat - limit : lat + limit);
      o->x -= back * race_seg_dir_z[p];
      o->z += back * race_seg_dir_x[p];
      o->drift_x = o->drift_z = 0.0f;
    }
    if (whirl(&o->x, &o->z, 2.5f, h)) o->yaw += 0.8f * h;
  }
}

static void update_pickups(float h) {
  float drift = (float)race_param(9) * 0.035f;
  for (int32_t b = 0; b < race_pickup_count; b++) {
    RacePickup* pk = &race_pickups[b];
    if (!pk->active) continue;
    pk->point = race_nearest_point(pk->x, pk->z, pk->point);
    pk->x += drift * race_seg_dir_x[pk->point] * h;
    pk->z += drift * race_seg_dir_z[pk->point] * h;
    pk->phase += h;
    whirl(&pk->x, &pk->z, 3.0f, h);
    for (int32_t i = 0; i < race_racer_count; i++) {
      Racer* r = &race_racers[i];
      // A boat that already holds an item, or is more than 0.7 up, passes through and leaves the
      // box for others.
      if (r->item != RACE_ITEM_NONE || r->height > 0.7f) continue;
      // Measured from a point 0.9 ahead of the boat's centre, so the bow picks up the box.
      float bx = r->x + 0.9f * math_sin(r->heading) - pk->x, bz = r->z + 0.9f * math_cos(r->heading) - pk->z;
      if (bx * bx + bz * bz > 1.35f * 1.35f) continue;
      // The item depends only on the race's seed, the box and the boat's slot.
      pk->active = 0;
      race_rng_track_state = ((uint32_t)i + 7919u * (uint32_t)b) ^ race_seed;
      // The remainder covers a draw of exactly 1, which would give 3 and run past the three items.
      // Restarting the generator also means that whatever draws from it next continues from here.
      r->item = 1 + math_trunc_int(3.0f * race_rng_track()) % 3;
      r->ai_item_time = 0.0f;
      if (i == 0) {
        snd_tone(660.0f, 990.0f, 0.08f, 0.12f, WAVEFORM_SINE);
        snd_delay = 0.09f;
        snd_tone(990.0f, 1320.0f, 0.1f, 0.12f, WAVEFORM_SINE);
        snd_delay = 0.0f;
      }
      // The box is gone, so when two boats reach it in the same step the lower slot gets it.
      break;
    }
  }
}

static void update_traps(float h) {
  for (int32_t t = 0; t < RACE_TRAPS; t++) {
    RaceTrap* tr = &race_traps[t];
    if (!tr->active) continue;
    tr->time_left -= h;
    if (tr->time_left <= 0.0f) {
      tr->active = 0;
      continue;
    }
    // The trap's last course point is handed to the search and replaced by the result, so it
    // follows the trap as it drifts.
    int32_t p = s_trap_point[t] = race_nearest_point(tr->x, tr->z, s_trap_point[t]);
    tr->x += 0.5f * race_seg_dir_x[p] * h;
    tr->z += 0.5f * race_seg_dir_z[p] * h;
    if (tr->time_left > 19.5f) continue;  // nobody sets off a trap in its first half second
    for (int32_t i = 0; i < RACE_SLOTS; i++) {
      if (!race_racer_exists(i)) continue;
      if (i == t && tr->time_left > 18.5f) continue;  // nor its owner in the first 1.5 s
      const Racer* r = &race_racers[i];
      if (r->height > 0.7f) continue;
      float dx = r->x - tr->x, dz = r->z - tr->z;
      if (dx * dx + dz * dz > 1.7f * 1.7f) continue;
      // Disarmed before the blast, so it goes off once; t is both the trap's index and the slot
      // credited.
      tr->active = 0;
      race_explosion(tr->x, tr->z, t);
      break;
    }
  }
}

// Only answers whether the shot has struck a boat, an object, a sentry or the bank. The caller
// ends the shot and sets off the explosion, which then finds its own victims.
static bool racer_shot_hits(RaceShot* s) {
  for (int32_t i = 0; i < RACE_SLOTS; i++) {
    if (i == s->owner || !race_racer_exists(i)) continue;
    const Racer* r = &race_racers[i];
    float dx = r->x - s->x, dz = r->z - s->z;
    // About 1.48 units across the water, and within 1.6 of a height 1 above the boat, so a shot
    // can pass under a boat in mid-jump.
    if (dx * dx + dz * dz < 2.2f && math_fabs(r->height + 1.0f - s->y) < 1.6f) return true;
  }
  for (int32_t i = 0; i < race_object_count; i++) {
    const TrackObject* o = &race_objects[i];
    if (o->removed || o->kind == TOK_SHALLOWS) continue;
    float dx = s->x - o->x, dz = s->z - o->z;
    // A circle round the whole object as a first test. For a log that is far too wide at its
    // sides, so the distance across its axis must also be below its size plus 0.5.
    float reach = o->size + o->length + 0.4f;
    if (dx * dx + dz * dz >= reach * reach) continue;
    if (o->kind == TOK_LOG || o->kind == TOK_FLOATING_LOG) {
      float across = dx * math_cos(o->yaw) - dz * math_sin(o->yaw);
      if (math_fabs(across) >= o->size + 0.5f) continue;
    }
    return true;
  }
  for (int32_t k = 0; k < race_sentry_count; k++) {
    const RaceSentry* e = &race_sentries[k];
    if (!e->active) continue;
    float dx = s->x - e->x, dz = s->z - e->z;
    if (dx * dx + dz * dz < 2.5f * 2.5f) return true;
  }
  int32_t p = race_find_point(s->x, s->z);
  float prog, lat;
  race_track_coords(s->x, s->z, p, &prog, &lat);
  // The bank stops a shot 3.5 units beyond the water's edge, except at segments flagged as a
  // mouth, where the sides are open.
  return !(race_seg_flags[p] & RSF_MOUTH) && math_fabs(lat) > race_seg_half_width[p] + 3.5f;
}

static bool sentry_shot_hits(RaceShot* s) {
  for (int32_t i = 0; i < race_racer_count; i++) {
    Racer* r = &race_racers[i];
    float dx = r->x - s->x, dz = r->z - s->z;
    // Already a squared distance: 1.6 means about 1.26 units. A boosting boat has its own value,
    // where a parameter of 100 gives the same 1.6.
    float reach2 = r->boost_time > 0.0f ? (float)race_racer_param(9) * 0.016f : 1.6f;
    if (dx * dx + dz * dz >= reach2 || r->height + 2.2f <= s->y) continue;
    s->active = 0;
    // A light hit with no explosion. The shot is spent even if the boat is still in its wait and
    // race_hit does nothing.
    race_hit(r, s->x, s->z, 0.35f, -1);
    return true;
  }
  return false;
}

static void update_shots(float h) {
  const Racer* p = &race_racers[0];
  for (int32_t i = 0; i < RACE_SHOTS; i++) {
    RaceShot* s = &race_shots[i];
    if (!s->active) continue;
    s->life -= h;
    if (s->life <= 0.0f) {
      s->active = 0;
      continue;
    }
    // Moves in thirds so that a fast shot does not skip over a boat between tests: at speed 75 and
    // a step of 1/60 it advances 0.42 at a time instead of 1.25.
    for (int32_t k = 0; k < 3 && s->active; k++) {
      s->x += s->vx * h / 3.0f;
      s->y += s->vy * h / 3.0f;
      s->z += s->vz * h / 3.0f;
      if (s->sentry_shot) {
        sentry_shot_hits(s);
      } else if (racer_shot_hits(s)) {
        s->active = 0;
        race_explosion(s->x, s->z, s->owner);
      }
    }
    // Sentry shots leave no trail and raise no warning.
    if (!s->active || s->sentry_shot) continue;
    if (fx_particle_count < 420) {
      float pos[3] = {s->x + race_origin_x, s->y, s->z + race_origin_z};
      float vel[3] = {0.0f, 0.3f, 0.0f};
      fx_particle_add(pos, vel, 0.3f, 0.12f, 1.0f, 0.7f, 0.3f, 1.0f, 0.0f);
      fx_particle_add(pos, vel, 0.6f, 0.2f, 0.5f, 0.5f, 0.5f, 0.0f, -0.5f);
    }
    if (s->owner != 0) {
      float dx = p->x - s->x, dz = p->z - s->z;
      float d = math_sqrt(dx * dx + dz * dz);
      // The product is positive only while the shot heads towards the player. At 45 units the
      // warning is 0.5, and the nearest such shot sets the value.
      if (d < 90.0f && dx * s->vx + dz * s->vz > 0.0f)
        race_shot_warning = math_fmax(race_shot_warning, 1.0f - d / 90.0f);
    }
  }
}

static void sentry_fire(RaceSentry* e) {
  if (e->target < 0 || e->target >= RACE_SLOTS) return;
  const Racer* t = &race_racers[e->target];
  float dx = t->x - e->x, dz = t->z - e->z;
  float dist = math_sqrt(dx * dx + dz * dz);
  // Leads the target by the time a shot at speed 55 needs to cover the present distance: 27.5
  // units away means half a second, so a boat at 20 is aimed at 10 units ahead.
  float ax = t->x + t->vx * dist / 55.0f, az = t->z + t->vz * dist / 55.0f;
  float lx = ax - e->x, lz = az - e->z, ld = math_sqrt(lx * lx + lz * lz);
  if (ld < 0.001f) ld = 0.001f;
  for (int32_t i = 0; i < RACE_SHOTS; i++) {
    RaceShot* s = &race_shots[i];
    if (s->active) continue;
    s->active = 1;
    s->sentry_shot = 1;
    s->owner = -1;
    s->life = 1.4f;
    s->x = e->x;
    s->y = e->ground_height + 1.8f;
    s->z = e->z;
    s->vx = 55.0f * lx / ld;
    s->vz = 55.0f * lz / ld;
    // Climbs or sinks at a steady rate to be 0.9 above the boat's height after the same flight
    // time. The floor of 0.1 keeps the rate bounded at close range.
    s->vy = (t->height + 0.9f - (e->ground_height + 1.8f)) / math_fmax(0.1f, dist / 55.0f);
    float g = race_sound_falloff(e->x, e->z);
    if (g > 0.02f) snd_gunshot(snd_delay, 0.3f * g, 2400.0f, 1.0f, 0.12f, 0.2f);
    snd_delay = 0.0f;
    break;
  }
  // Course points are 4 units apart, so this is the sentry's share of the way to the finish. The
  // reload falls from 3.8 at the start to 2.9 at the end, and half a second lower on a hard start
  // cell.
  float along = math_clamp(4.0f * (float)e->point / math_fmax(1.0f, race_track_length), 0.0f, 1.0f);
  e->reload = 3.8f - 0.9f * along - (race_start_cell_hard() ? 0.5f : 0.0f);
}

static void update_sentries(float h) {
  for (int32_t k = 0; k < race_sentry_count; k++) {
    RaceSentry* e = &race_sentries[k];
    if (!e->active) continue;
    e->reload -= h;
    // A sentry goes from reloading to a target, then aims for 0.9 and fires. While aiming it looks
    // for no other target, and it fires even if the race stops running meanwhile.
    if (e->aim_timer > 0.0f) {
      e->aim_timer -= h;
      if (e->aim_timer <= 0.0f) sentry_fire(e);
      continue;
    }
    if (e->reload > 0.0f || race_state != RACE_RUNNING) continue;
    int32_t best = -1;
    float best_d2 = 48.0f * 48.0f;
    float hw = race_seg_half_width[clamp_point(e->point)];
    for (int32_t i = 0; i < race_racer_count; i++) {
      const Racer* r = &race_racers[i];
      // A boat is a target only when it is on the sentry's side, beyond a third of the half width:
      // with a half width of 12 and side -1, lateral must be below -4.
      if (r->finished || (float)e->side * r->lateral <= hw / 3.0f) continue;
      float dx = r->x - e->x, dz = r->z - e->z, d2 = dx * dx + dz * dz;
      if (d2 < best_d2) {
        best_d2 = d2;
        best = i;
      }
    }
    if (best < 0) continue;
    // Only the slot is kept. sentry_fire reads the boat's position afresh, so the shot follows
    // where it has gone during the aim.
    e->target = best;
    e->aim_timer = 0.9f;
    float g = race_sound_falloff(e->x, e->z);
    if (g > 0.02f) {
      float keep = snd_gain;
      snd_gain = g;
      snd_tone(1600.0f, 1600.0f, 0.06f, 0.12f, WAVEFORM_SQUARE);
      // Adds to the delay already set, so the second beep follows the first by 0.12.
      snd_delay += 0.12f;
      snd_tone(1600.0f, 1600.0f, 0.06f, 0.12f, WAVEFORM_SQUARE);
      snd_gain = keep;
    }
    snd_delay = 0.0f;
  }
}

void race_update_objects(float h) {
  // Cleared first because update_shots only raises it. Logs move before shots are tested against
  // them, and sentries come last, so a shot they fire first moves on the next call.
  race_shot_warning = 0.0f;
  update_logs(h);
  update_pickups(h);
  update_traps(h);
  update_shots(h);
  update_sentries(h);
}

// The AI drivers of a local race: once per frame each picks the clearest of seven lanes ahead,
// hunts pickups it wants, matches its speed to its skill and to the player (far behind it
// hurries, far ahead it eases off), backs out when stalled, shadows the player's line now and
// then, and decides when to use its pickup and when to release its charge.
#include "core/math.h"
#include "race/course.h"
#include "race/race.h"

// The drivers' timers advance by a fixed step per call, one call per frame: the tuning of the
// drivers is that of 60 frames a second.
static const float k_call_step = 1.0f / 60.0f;

static int32_t clamp_point(int32_t p) { return math_imax(0, math_imin(p, race_seg_count - 1)); }

static float ai_object_size(const TrackObject* o) {
  switch (o->kind) {
    case TOK_LOG:
    case TOK_FLOATING_LOG: return o->length + 0.7f;
    case TOK_SHALLOWS: return o->size + 0.8f;
    default: return o->size + 0.4f;
  }
}

// Course coordinates of a world point near a known course point.
static void coords_near(float x, float z, int32_t guess, float* progress, float* lateral) {
  int32_t p = race_nearest_point(x, z, clamp_point(guess));
  race_track_coords(x, z, p, progress, lateral);
}

static bool shot_aimed_at(const Racer* r, int32_t slot) {
  for (int32_t i = 0; i < RACE_SHOTS; i++) {
    const RaceShot* s = &race_shots[i];
    if (!s->active || s->owner == slot) continue;
    float dx = r->x - s->x, dz = r->z - s->z;
    if (dx * dx + dz * dz >= 30.0f * 30.0f) continue;
    if (dx * s->vx + dz * s->vz > 0.0f) return true;
  }
  return false;
}

void race_ai_drive(Racer* r, float* throttle, float* steer) {
  *throttle = 0.0f;
  *steer = 0.0f;
  if (race_seg_count < 2) return;
  int32_t slot = (int32_t)(r - race_racers);
  const Racer* player = &race_racers[0];
  float g = r->progress, lat = r->lateral;
  float top = (float)race_param(6);
  bool running = race_state == RACE_RUNNING;
  // 1. The look-ahead point.
  int32_t look = math_imin(race_seg_count - 1, math_imax(0, math_trunc_int((0.55f * r->speed + g + 10.0f) / 4.0f)));
  float M = race_seg_half_width[look] - 2.3f;
  // 2. Whirls and traps in course coordinates.
  float zone_p[RACE_MAX_SPIN_ZONES], zone_l[RACE_MAX_SPIN_ZONES];
  for (int32_t i = 0; i < race_spin_zone_count; i++) {
    int32_t p = race_find_point(race_spin_zones[i].x, race_spin_zones[i].z);
    race_track_coords(race_spin_zones[i].x, race_spin_zones[i].z, p, &zone_p[i], &zone_l[i]);
  }
  float trap_p[RACE_TRAPS], trap_l[RACE_TRAPS];
  for (int32_t t = 0; t < RACE_TRAPS; t++) {
    trap_p[t] = trap_l[t] = 0.0f;
    if (race_traps[t].active) coords_near(race_traps[t].x, race_traps[t].z, r->point, &trap_p[t], &trap_l[t]);
  }
  float pick_p[RACE_PICKUPS], pick_l[RACE_PICKUPS];
  for (int32_t b = 0; b < race_pickup_count; b++) {
    pick_p[b] = pick_l[b] = -1e9f;
    const RacePickup* pk = &race_pickups[b];
    if (pk->active && math_fabs(4.0f * (float)pk->point - g) < 60.0f)
      race_track_coords(pk->x, pk->z, clamp_point(pk->point), &pick_p[b], &pick_l[b]);
  }
  // 3. Seven lanes scored by their clearance.
  float score[7];
  int32_t best = 0;
  for (int32_t k = -3; k <= 3; k++) {
    float w = (float)k * M / 3.0f;
    float c = 9.0f;
    for (int32_t i = 0; i < race_object_count; i++) {
      const TrackObject* o = &race_objects[i];
      if (o->removed) continue;
      float near = 4.0f * (float)o->point;
      if (near < g - 20.0f || near > g + 70.0f) continue;
      float op, ol;
      race_track_coords(o->x, o->z, clamp_point(o->point), &op, &ol);
      if (op < g - 3.0f || op > g + 50.0f) continue;
      c = math_fmin(c, math_fabs(ol - w) - ai_object_size(o));
    }
    for (int32_t i = 0; i < race_spin_zone_count; i++)
      if (zone_p[i] > g - 5.0f && zone_p[i] < g + 50.0f)
        c = math_fmin(c, math_fabs(zone_l[i] - w) - race_spin_zones[i].radius);
    for (int32_t t = 0; t < RACE_TRAPS; t++)
      if (race_traps[t].active && trap_p[t] > g && trap_p[t] < g + 40.0f)
        c = math_fmin(c, math_fabs(trap_l[t] - w) - 1.6f);
    for (int32_t j = 0; j < RACE_SLOTS; j++) {
      if (j == slot || !race_racer_exists(j)) continue;
      const Racer* o = &race_racers[j];
      if (o->progress > g + 1.0f && o->progress < g + 18.0f) c = math_fmin(c, math_fabs(o->lateral - w) - 1.8f);
    }
    float s = 3.0f * math_fmin(c, 4.0f) - 0.15f * math_fabs(w - lat) - 0.04f * math_fabs(w);
    if (r->item == RACE_ITEM_NONE) {
      for (int32_t b = 0; b < race_pickup_count; b++)
        if (race_pickups[b].active && pick_p[b] > g + 3.0f && pick_p[b] < g + 45.0f && math_fabs(pick_l[b] - w) < 2.0f)
          s += 2.5f;
    }
    for (int32_t e = 0; e < race_sentry_count; e++) {
      const RaceSentry* se = &race_sentries[e];
      if (!se->active) continue;
      if (math_fabs(4.0f * (float)se->point - g - 20.0f) < 35.0f &&
          (float)se->side * w > race_seg_half_width[clamp_point(se->point)] / 3.0f)
        s -= 2.5f;
    }
    score[k + 3] = s;
    if (s > score[best]) best = k + 3;
  }
  float aim_p = 0.55f * r->speed + g + 10.0f;
  float aim_l = (float)(best - 3) * M / 3.0f;
  // 4. A pickup worth a small detour.
  if (r->item == RACE_ITEM_NONE && race_pickup_count > 0) {
    float limit = race_seg_half_width[look] - 1.5f;
    float nearest = 1e9f;
    for (int32_t b = 0; b < race_pickup_count; b++) {
      if (!race_pickups[b].active) continue;
      float ahead = pick_p[b] - g;
      if (ahead <= 4.0f || ahead >= 38.0f || math_fabs(pick_l[b]) >= limit) continue;
      int32_t lane =
          math_imin(6, math_trunc_int(math_clamp(3.0f * pick_l[b] / math_fmax(M, 1.0f), -3.0f, 3.0f) + 3.5f));
      if (score[lane] <= -1.5f || math_fabs(pick_l[b] - lat) >= 0.35f * ahead) continue;
      if (ahead < nearest) {
        nearest = ahead;
        aim_p = pick_p[b] + 1.0f;
        aim_l = pick_l[b];
      }
    }
  }
  // 5. Now and then it shadows the player's line.
  if (r->ai_side_time <= 0.0f && !player->finished && math_fabs(player->progress - g) < 4.0f &&
      math_fabs(player->lateral - lat) < 5.0f && r->speed > 10.0f) {
    if (race_rng_play() < 0.004f) r->ai_side_time = 2.5f;
  }
  if (r->ai_side_time > 0.0f) {
    // The first 59 calls of the 150 follow the player's line, the call that starts it among them.
    if (r->ai_side_time > 1.5167f) aim_l = player->lateral;
    r->ai_side_time -= k_call_step;
  }
  // 6. Steering toward the aim point.
  float ax, az;
  race_track_point(aim_p, aim_l, &ax, &az, nullptr);
  float A = math_wrap_angle(math_atan2(ax - r->x, az - r->z) - r->heading);
  float st = math_clamp(2.8f * A, -1.0f, 1.0f);
  if (r->ai_reverse_time > 0.0f) st = -st;
  // 7. Rubber band.
  float B = r->skill;
  if (player->progress - g > 50.0f) B = 1.02f;
  else if (g - player->progress > 70.0f) B = 0.8f;
  // 8. Stalls turn into backing out.
  if (running) {
    if (r->speed < 1.0f) {
      r->ai_stall_time += k_call_step;
      if (r->ai_stall_time > 1.1833f) {
        r->ai_reverse_time = 1.2f;
        r->ai_stall_time = 0.0f;
      }
    } else {
      r->ai_stall_time = 0.0f;
    }
  }
  bool reversing = r->ai_reverse_time > 0.0f;
  if (reversing) r->ai_reverse_time -= k_call_step;
  // 9. Throttle toward the target speed.
  float q = r->boost_time > 0.0f ? 0.1f + r->boost_power / 1000.0f : 0.1f;
  float target = B * top * q;
  float th;
  if (reversing) th = -1.0f;
  else if (r->speed < target) th = math_fabs(A) > 0.6f ? 0.6f : 1.0f;
  else th = 0.2f;
  *throttle = th;
  *steer = st;
  if (!running) return;
  bool run_ahead = (race_seg_flags[look] & RSF_OBSTACLE_RUN) != 0;
  // 10. The held pickup.
  if (r->item != RACE_ITEM_NONE) {
    r->ai_item_time += k_call_step;
    bool use = r->ai_item_time > 8.9833f;
    float hs = math_sin(r->heading), hc = math_cos(r->heading);
    for (int32_t j = 0; j < race_racer_count && !use; j++) {
      if (j == slot) continue;
      const Racer* o = &race_racers[j];
      if (r->item == RACE_ITEM_SHOT) {
        if (o->finished) continue;
        float dx = o->x - r->x, dz = o->z - r->z, d = math_sqrt(dx * dx + dz * dz);
        if (d < 10.0f || d > 90.0f) continue;
        float off = math_wrap_angle(math_atan2(dx, dz) - r->heading);
        if (math_fabs(off) < 0.07f && dx * hs + dz * hc > 0.0f) use = true;
      } else if (r->item == RACE_ITEM_TRAP) {
        float behind = g - o->progress;
        if (behind > 0.0f && behind < 30.0f && math_fabs(o->lateral - lat) < 3.0f) use = true;
      }
    }
    if (r->item == RACE_ITEM_BOOST && math_fabs(A) < 0.1f && !run_ahead) use = true;
    if (use) {
      race_use_pickup(r);
      r->ai_item_time = 0.0f;
    }
  }
  // 11. The charge boost.
  if (r->charge >= 0.999f && r->boost_time <= 0.0f && !r->finished && !r->airborne) {
    bool go = false;
    if (math_fabs(A) < 0.1f && r->speed > 0.08f * top && !run_ahead) go = race_rng_play() < 0.03f;
    for (int32_t j = 0; j < RACE_SLOTS && !go; j++) {
      if (j == slot || !race_racer_exists(j)) continue;
      const Racer* o = &race_racers[j];
      float ahead = o->progress - g;
      if (!o->finished && ahead >= 4.0f && ahead <= 28.0f && math_fabs(o->lateral - lat) < 6.0f) go = true;
    }
    if (!go) go = shot_aimed_at(r, slot);
    if (go) race_boost(r);
  }
}

// How a boat moves on the moving water of the course: thrust and drag against the current, grip,
// steering about a pivot ahead of the hull, whirls and shallows, the banks, jumps and drops, the
// stuck rescue, boost and charge; the body springs that bob and roll the hull; and the wakes
// boats leave behind, which jolt the others.
#include "core/math.h"
#include "race/course.h"
#include "race/race.h"
#include "sound/sound.h"

// Moves one racer per race_physics_step call: on the water, velocity is split into forward and
// sideways speed relative to the current, altered and turned back into world velocity; in the air
// the boat coasts and falls. Both paths then meet banks, drops, objects and the stuck check in
// that order, after course_coords has refreshed point, progress and lateral. Wakes are separate:
// race_wake_emit lays points, race_wake_update drifts and trims them, and race_wake_hits tests
// hulls against them. Hits act later through yaw_rate and the spring velocities, and both kinds of
// jolt share jolt_wait.
WakePoint race_wakes[RACE_SLOTS][RACE_WAKE_POINTS];
int32_t race_wake_count[RACE_SLOTS];

static int32_t physics_slot_of(const Racer* r) { return (int32_t)(r - race_racers); }

void race_current_at(int32_t point, float* cx, float* cz) {
  // Clamped at both ends: a point past the end takes the last point's current, and an empty course
  // reads element 0.
  int32_t p = math_imax(0, math_imin(point, race_seg_count - 1));
  // Both parameters count tenths: 30, plus 20 in an obstacle run, makes a current of 5 along the
  // course direction.
  float c = (float)race_param(9);
  if (race_seg_flags[p] & RSF_OBSTACLE_RUN) c += (float)race_param(10);
  *cx = c * 0.1f * race_seg_dir_x[p];
  *cz = c * 0.1f * race_seg_dir_z[p];
}

void race_body_kick(Racer* r, float a, float b, float c) {
  r->spring_a_vel += a;
  r->spring_b_vel += b;
  r->spring_c_vel += c;
}

void race_yaw_kick(Racer* r, float px, float pz, float dvx, float dvz, float k) {
  // The cross product of lever and velocity change, positive toward growing heading. The clamp
  // limits one kick to 2.5 radians per second, but several kicks in a step still add up.
  r->yaw_rate += math_clamp(((pz - r->z) * dvx - (px - r->x) * dvz) * 0.2f * k, -2.5f, 2.5f);
}

float race_bank_bounce(Racer* r, float px, float pz, float nx, float nz, float restitution, float friction) {
  float vn = r->vx * nx + r->vz * nz;
  // The normal points away from the wall, so a boat already leaving it is left alone. Without this
  // a boat still in contact would be pulled back.
  if (vn >= 0.0f) return 0.0f;
  float lever = (px - r->x) * nz - (pz - r->z) * nx;
  // An off-centre contact spends part of the impulse on spin, hence the lever term. At vn = -5 and
  // restitution 0.2, a lever of 0 gives j = -6 and the boat leaves at 1; a lever of 1.8 gives
  // about -3.6.
  float j = (1.0f + restitution) * vn / (1.0f + 0.2f * lever * lever);
  float t = r->vz * nx - r->vx * nz;
  // Friction is capped by the sliding speed itself, so it can stop the slide along the wall but
  // not reverse it.
  float fr = math_fmin(math_fabs(t), friction * math_fabs(j));
  if (t < 0.0f) fr = -fr;
  // The tangent (-nz, nx) has t = v . (-nz, nx); friction takes fr off it.
  float dvx = -j * nx + fr * nz;
  float dvz = -j * nz - fr * nx;
  r->vx += dvx;
  r->vz += dvz;
  race_yaw_kick(r, px, pz, dvx, dvz, 1.0f);
  return -vn;
}

void race_body_springs(Racer* r, float dt) {
  // A long frame is integrated as 0.05 s, which keeps these stiff springs from overshooting more
  // each time. Velocity is updated before position, and the clamps bound the position while
  // leaving the velocity as it is.
  float t = math_fmin(dt, 0.05f);
  r->spring_a_vel += (-55.0f * r->spring_a - 7.0f * r->spring_a_vel) * t;
  r->spring_a = math_clamp(r->spring_a + r->spring_a_vel * t, -0.4f, 0.4f);
  r->spring_b_vel += (-70.0f * r->spring_b - 8.0f * r->spring_b_vel) * t;
  r->spring_b = math_clamp(r->spring_b + r->spring_b_vel * t, -0.35f, 0.35f);
  r->spring_c_vel += (-38.0f * r->spring_c - 5.0f * r->spring_c_vel) * t;
  r->spring_c = math_clamp(r->spring_c + r->spring_c_vel * t, -0.35f, 0.35f);
}

void race_add_charge(Racer* r, float amount) {
  float before = r->charge;
  r->charge = math_fmin(1.0f, r->charge + amount);
  // Comparing the charge before and after makes the sound and flash fire once, on the call that
  // crosses 1, and not on later calls with a full charge.
  if (physics_slot_of(r) == 0 && before < 1.0f && r->charge >= 1.0f) {
    snd_tone(1320.0f, 1760.0f, 0.08f, 0.12f, WAVEFORM_SINE);
    // Puts the second tone 0.14 s after the first; the delay is set back to 0 so that later sounds
    // don't inherit it.
    snd_delay = 0.14f;
    snd_tone(1760.0f, 2200.0f, 0.1f, 0.12f, WAVEFORM_SINE);
    snd_delay = 0.0f;
    race_charge_flash = 1.0f;
  }
}

void race_boost(Racer* r) {
  // A running boost blocks another, and the charge is kept when the call is refused. The limit
  // sits just under 1 to tolerate float rounding.
  if (r->charge < 0.999f || r->boost_time > 0.0f || r->finished || race_state != RACE_RUNNING) return;
  // The charge boost is the boost pickup with its own duration and strength; the held pickup stays.
  race_use_item(r, RACE_ITEM_BOOST, 1);
  r->charge = 0.0f;
  if (physics_slot_of(r) == 0) race_charge_flash = 0.0f;
  // The kick along the heading needs water under the hull; a boat in the air still gets the boost
  // but no jump in speed.
  if (!r->airborne) {
    float k = (float)race_racer_param(10) / 10.0f;
    r->vx += k * math_sin(r->heading);
    r->vz += k * math_cos(r->heading);
  }
}

// ---- the physics step ----

static bool in_shallows(const Racer* r) {
  for (int32_t i = 0; i < race_object_count; i++) {
    const TrackObject* o = &race_objects[i];
    if (o->kind != TOK_SHALLOWS || o->removed) continue;
    float dx = r->x - o->x, dz = r->z - o->z;
    float s = math_sin(o->yaw), c = math_cos(o->yaw);
    // The offset is turned into the object's own frame, where the shallows are an ellipse with
    // length and size as half-axes. With length 10 and size 4, a boat 6 along and 2 across gives
    // 0.36 + 0.25 = 0.61, which is inside.
    float along = dz * c + dx * s;
    float across = dx * c - dz * s;
    if (o->length <= 0.0f || o->size <= 0.0f) continue;
    if (along * along / (o->length * o->length) + across * across / (o->size * o->size) < 1.0f) return true;
  }
  return false;
}

static void start_jump_slowmo(Racer* r) {
  if (physics_slot_of(r) != 0) return;
  // The 20 s wait starts together with the slow motion, so jumps in quick succession trigger it
  // once.
  if (race_jump_slowmo_wait <= 0.0f && race_state == RACE_RUNNING) {
    race_jump_slowmo = 0.95f;
    race_jump_slowmo_wait = 20.0f;
  }
}

static void land(Racer* r) {
  // Taken before climb is cleared below: a fall at 7 units per second gives 1, and anything from
  // 10.5 up gives 1.5.
  float impact = math_fmin(1.5f, -r->climb / 7.0f);
  r->height = 0.0f;
  r->climb = 0.0f;
  r->airborne = 0;
  r->vx *= 0.88f;
  r->vz *= 0.88f;
  r->pitch = 0.08f * impact;
  race_landing_splash(r, impact);
}

// Run entries between the point of the last step and this one launch a fast boat.
static void run_entries(Racer* r, int32_t p0, float f) {
  // p0 is the point of the previous step. A boat that stayed at its point or went back crosses no
  // entry; the loop below walks the points between, so a fast boat can't skip one.
  if (p0 >= r->point) return;
  for (int32_t i = p0 + 1; i <= r->point && i < race_seg_count; i++) {
    if (i < 0 || !(race_seg_flags[i] & RSF_RUN_ENTRY)) continue;
    if (f > (float)race_param(41) / 10.0f) {
      // At f = 20 the climb is 6, which against the fall of 24 per second squared means about half
      // a second in the air over level water.
      r->climb = 0.16f * f + 2.8f;
      r->airborne = 1;
      r->pitch = -0.12f;
      race_splash(r, 0.7f, 3);
      race_body_kick(r, 0.0f, -0.8f, 0.0f);
      race_add_charge(r, (float)race_racer_param(6) / 1000.0f);
      if (physics_slot_of(r) == 0) {
        snd_tone(300.0f, 900.0f, 0.5f, 0.12f, WAVEFORM_SAW);
        start_jump_slowmo(r);
      }
    } else {
      r->pitch = -0.1f;
      r->vx *= 0.8f;
      r->vz *= 0.8f;
      race_impact(r, r->x, r->z, 0.6f, 0);
      race_splash(r, 0.6f, 3);
      if (physics_slot_of(r) == 0) {
        race_shake = math_fmin(1.2f, race_shake + 0.5f);
        race_vignette = math_fmax(race_vignette, 0.3f);
      }
    }
    // The first entry found settles the step, launch or bump, so two entries passed at once don't
    // act twice.
    return;
  }
}

static void course_coords(Racer* r) {
  r->point = race_nearest_point(r->x, r->z, r->point);
  race_track_coords(r->x, r->z, r->point, &r->progress, &r->lateral);
}

static void banks(Racer* r) {
  int32_t p = r->point;
  float dx = race_seg_dir_x[p], dz = race_seg_dir_z[p];
  float hw = race_seg_half_width[p];
  float allowed = (race_seg_flags[p] & RSF_MOUTH) ? hw + 29.0f : hw - 1.1f;
  static const float k_probe[3] = {0.0f, 1.8f, -1.6f};
  static const float k_margin[3] = {0.0f, 0.35f, 0.35f};
  float s = math_sin(r->heading), c = math_cos(r->heading);
  // Lateral grows along (dz, -dx), so a hull pointing straight at that side has across = 1 and its
  // nose probe lies 1.8 further out than its centre.
  float across = s * dz - c * dx;  // lateral change per unit along the heading
  float best = 0.0f, side = 1.0f, bx = r->x, bz = r->z;
  for (int32_t k = 0; k < 3; k++) {
    float lat = r->lateral + k_probe[k] * across;
    // Centre, nose and stern are tested and the deepest one wins. With a half-width of 10 outside
    // a mouth, allowed is 8.9; a boat at lateral 8 facing the bank has its nose at 9.8, which is
    // 0.55 over after the margin.
    float over = math_fabs(lat) - allowed - k_margin[k];
    if (over > best) {
      best = over;
      side = lat > 0.0f ? 1.0f : -1.0f;
      bx = r->x + k_probe[k] * s;
      bz = r->z + k_probe[k] * c;
    }
  }
  if (best <= 0.0f) return;
  // The whole boat shifts inward by the overlap, and lateral and the contact point shift with it
  // so that the bounce and later steps see matching values.
  r->x -= best * side * dz;
  r->z += best * side * dx;
  r->lateral -= side * best;
  bx -= best * side * dz;
  bz += best * side * dx;
  float nx = -side * dz, nz = side * dx;
  float impact = race_bank_bounce(r, bx, bz, nx, nz, 0.2f, 0.22f);
  if (impact > 1.5f) {
    race_impact(r, bx + 0.6f * nx, bz + 0.6f * nz, impact, 0);
    race_scrape(r, bx, bz, nx, nz, impact);
  }
}

static void drops(Racer* r, float old_x, float old_z, float old_progress, int32_t old_point) {
  // So large a change of progress in one step means the nearest point jumped along the course, and
  // comparing the two heights would give a false fall or rise.
  if (math_fabs(r->progress - old_progress) >= 30.0f) return;
  float delta = race_track_height(old_progress) - race_track_height(r->progress);
  if (delta >= -0.02f) {
    if (delta <= 0.001f) return;
    // Adding the fall to height keeps the hull at its old absolute level. Falls too small to pass
    // 0.05 leave the boat on the water.
    r->height += delta;  // the surface fell away
    if (!r->airborne && r->height > 0.05f) {
      float dx = race_seg_dir_x[r->point], dz = race_seg_dir_z[r->point];
      r->airborne = 1;
      // Forward speed along the course lifts the launch: 20 units per second gives 0.05 * 20 + 1.2
      // = 2.2, and a boat moving backward gets the plain 1.2.
      r->climb = 0.05f * math_clamp(dx * r->vx + dz * r->vz, 0.0f, 30.0f) + 1.2f;
      r->pitch = -0.1f;
      race_splash(r, 0.6f, 3);
      race_add_charge(r, (float)race_racer_param(6) / 1000.0f);
      if (physics_slot_of(r) == 0) {
        snd_tone(260.0f, 620.0f, 0.45f, 0.1f, WAVEFORM_SINE);
        start_jump_slowmo(r);
      }
    }
    return;
  }
  // A hull at least 1 unit up clears the rise and keeps its move.
  if (r->height >= 1.0f) return;
  // The surface rises ahead: the move is refused and a boat going upstream is thrown back.
  r->x = old_x;
  r->z = old_z;
  r->point = race_nearest_point(old_x, old_z, old_point);
  race_track_coords(r->x, r->z, r->point, &r->progress, &r->lateral);
  // The exact old progress is put back over the recomputed one, so the next step compares heights
  // from the same place.
  r->progress = old_progress;
  float dx = race_seg_dir_x[r->point], dz = race_seg_dir_z[r->point];
  float j = r->vx * dx + r->vz * dz;
  if (j < 0.0f) {
    // Removing 1.4 times the upstream part reverses it at 0.4 of its size: j = -5 becomes 2
    // downstream. The speed across the course is kept.
    r->vx -= 1.4f * j * dx;
    r->vz -= 1.4f * j * dz;
  }
}

// A log counts by its length whichever way it lies, so rescue keeps well away even from its ends.
static float object_size(const TrackObject* o) {
  return o->kind == TOK_LOG || o->kind == TOK_FLOATING_LOG ? o->length : o->size;
}

// After 5 s stuck the boat goes back on the water 1 unit on, on the clearest of nine lines.
static void rescue(Racer* r) {
  float target = r->progress + 1.0f;
  // Course points are taken as 4 units apart here.
  int32_t p = math_imax(0, math_imin(race_seg_count - 1, math_trunc_int(target / 4.0f)));
  float hw = race_seg_half_width[p] - 1.6f;
  float best_score = -1e30f, best_offset = 0.0f;
  for (int32_t i = -4; i <= 4; i++) {
    float offset = hw * (float)i / 4.0f;
    // Clearance is capped at 9, so lines that are all open enough tie and the offset penalty below
    // picks the one nearest the centre. With hw = 8, open water scores 9 in the middle and 8.6 at
    // the edges.
    float clear = 9.0f;
    for (int32_t k = 0; k < race_object_count; k++) {
      const TrackObject* o = &race_objects[k];
      if (o->removed || o->kind == TOK_SHALLOWS) continue;
      if (math_iabs(o->point - p) > 4) continue;
      float op = 0.0f, ol = 0.0f;
      race_track_coords(o->x, o->z, math_imax(0, math_imin(race_seg_count - 1, o->point)), &op, &ol);
      if (math_fabs(op - r->progress) > 10.0f) continue;
      clear = math_fmin(clear, math_fabs(ol - offset) - object_size(o));
    }
    float score = clear - 0.05f * math_fabs(offset);
    if (score > best_score) {
      best_score = score;
      best_offset = offset;
    }
  }
  // The mark stays at the progress from before the move. The 1 unit gained here thus doesn't count
  // as getting free: the boat has to pass the old place by more than 4 units or the timer runs out
  // again.
  float mark = r->progress;
  race_track_point(target, best_offset, &r->x, &r->z, &r->heading);
  r->vx = r->vz = 0.0f;
  r->yaw_rate = 0.0f;
  r->ai_reverse_time = 0.0f;
  course_coords(r);
  r->stuck_mark = mark;
  r->stuck_time = 0.0f;
}

static void stuck_check(Racer* r, float h) {
  bool eligible = race_state == RACE_RUNNING && !r->finished && !r->airborne;
  // The mark follows the boat while it is ineligible, and otherwise moves after more than 4 units
  // of gain. Creeping below 0.8 units per second, or going backward, therefore counts as stuck
  // after 5 s.
  if (!eligible || r->progress > r->stuck_mark + 4.0f) {
    r->stuck_mark = r->progress;
    r->stuck_time = 0.0f;
    return;
  }
  r->stuck_time += h;
  if (r->stuck_time > 5.0f) {
    rescue(r);
  } else if (r->stuck_time > 2.5f) {
    int32_t p = r->point;
    // Between 2.5 and 5 s the boat is slid toward the centre line at 2 units per second; the
    // minimum stops it from crossing the line and swinging to and fro.
    float push = math_fmin(2.0f * h, math_fabs(r->lateral));
    float side = r->lateral > 0.0f ? 1.0f : -1.0f;
    r->x -= push * side * race_seg_dir_z[p];
    r->z += push * side * race_seg_dir_x[p];
    r->lateral -= side * push;
  }
}

void race_ease_pitch(Racer* r, float f, float h) {
  float top = (float)race_param(6);
  // The parameter is ten times a speed, so 10 * f / top is the share of top speed. The target is
  // -0.075 at top speed and -0.09 at most; going backward aims at level.
  r->pitch -= (r->pitch + 0.075f * math_clamp(10.0f * f / top, 0.0f, 1.2f)) * math_fmin(1.0f, 5.0f * h);
}

void race_physics_step(Racer* r, float h, float throttle_in, float steer_in) {
  if (race_seg_count < 2) return;
  float top = (float)race_param(6);
  bool player = physics_slot_of(r) == 0;
  // 1.-2. Controls and timers.
  float ds = (steer_in - r->steer) * math_fmin(1.0f, 10.0f * h);
  r->steer += ds;
  r->throttle += (throttle_in - r->throttle) * math_fmin(1.0f, 9.0f * h);
  if (r->boost_time > 0.0f) r->boost_time -= h;
  if (r->hit_wait > 0.0f) r->hit_wait -= h;
  if (r->smoke_time > 0.0f) r->smoke_time -= h;
  // 3.-4. Where it starts and the current there.
  float old_x = r->x, old_z = r->z, old_progress = r->progress;
  // Read before the next line overwrites prev_point; run_entries needs the point of the step
  // before.
  int32_t p0 = r->prev_point;
  r->point = r->prev_point = race_nearest_point(r->x, r->z, r->point);
  int32_t old_point = r->point;
  float cx, cz;
  race_current_at(r->point, &cx, &cz);
  float f = 0.0f;
  if (r->airborne) {
    // 5. In the air.
    r->climb -= 24.0f * h;
    r->x += r->vx * h;
    r->z += r->vz * h;
    r->heading += h * (0.3f * r->steer + r->yaw_rate);
    r->height += r->climb * h;
    r->pitch -= (r->pitch + 0.04f * r->climb) * math_fmin(1.0f, 6.0f * h);
    if (r->height <= 0.0f) land(r);
  } else {
    // 6. On the water, relative to the current.
    float s = math_sin(r->heading), k = math_cos(r->heading);
    // Thrust, drag and grip work on the motion through the water, so a boat without throttle
    // settles into drifting with the current. The current is added back when vx and vz are
    // rebuilt.
    float rx = r->vx - cx, rz = r->vz - cz;
    f = rz * k + rx * s;
    float d = rz * s - rx * k;
    bool boosting = r->boost_time > 0.0f;
    float a = (float)race_param(7) * (boosting ? 0.18f : 0.1f);
    float power = r->boost_power > 0.0f ? r->boost_power : (float)race_param(8);
    float w = boosting ? top * (1.0f + power / 100.0f) : top;
    if (r->throttle > 0.0f) f += a * r->throttle * h;
    // Reverse throttle brakes hard while the boat still moves forward, then backs it up at half
    // thrust.
    if (r->throttle < 0.0f) f += a * r->throttle * h * (f > 0.0f ? 1.6f : 0.5f);
    // Quadratic drag equals full thrust at f = w / 10: with top = 200 that is 20, and a boost of
    // 30 percent raises it to 26. The linear drag on the next line holds the real speed a little
    // lower.
    f -= math_fabs(f) * a * (100.0f / (w * w)) * f * h;
    f -= 0.15f * f * h;
    float D = math_clamp(10.0f * f / top, 0.0f, 1.0f);
    // Sideways speed dies at a rate of 5 per second, less when steering hard at speed, which lets
    // the hull slide. The inner minimum keeps a long step from reversing the slide.
    d *= 1.0f - math_fmin(1.0f, h * (5.0f - (float)race_racer_param(7) * math_fabs(r->steer) * D / 10.0f));
    // Steering below a quarter of full effect costs no speed; past that the loss grows with the
    // square.
    float t = math_fmax(0.0f, math_fabs(r->steer * D) - 0.25f);
    f *= 1.0f - math_fmin(1.0f, h * (t * t * 0.022f * (float)race_racer_param(8) + 0.006f * math_fabs(d)));
    r->drift = d;
    // Uses the change of steering in this step, not its position, so turning in or out adds a
    // brief swing that then decays.
    r->yaw_rate += 0.35f * D * ds;
    if (r->finished) f *= 1.0f - math_fmin(1.0f, 2.5f * h);
    if (in_shallows(r)) {
      f *= 1.0f - math_fmin(1.0f, 1.7f * h);
      d *= 1.0f - math_fmin(1.0f, 2.0f * h);
      if (player && math_fabs(f) > 2.0f) {
        // The wait runs down only while the player moves through shallows, giving a rumble about
        // each 0.12 s whatever the step length.
        r->rumble_wait -= h;
        if (r->rumble_wait <= 0.0f) {
          r->rumble_wait = 0.12f;
          snd_noise(0.12f, 220.0f, 80.0f, 0.12f);
          race_shake = math_fmin(1.2f, race_shake + 0.05f);
        }
      }
    }
    r->vx = f * s - d * k + cx;
    r->vz = f * k + d * s + cz;
    // 7. Whirls sweep the boat round their centre and draw it in.
    for (int32_t i = 0; i < race_spin_zone_count; i++) {
      const RaceSpinZone* zn = &race_spin_zones[i];
      float ox = r->x - zn->x, oz = r->z - zn->z;
      // The small addition avoids a division by zero at the exact centre.
      float dist = math_sqrt(ox * ox + oz * oz) + 0.01f;
      if (dist > zn->radius) continue;
      float L = 1.0f - dist / zn->radius;
      float q = math_clamp(r->speed / 15.0f, 0.0f, 1.0f);
      // L is 1 at the centre and 0 at the rim. A slow boat is turned harder: at the centre 4.84
      // radians per second at rest, against 2.2 from speed 15 up. The speed used is that of the
      // last finished step.
      r->heading += h * (2.2f * L + 2.64f * L * (1.0f - q));
      float ux = ox / dist, uz = oz / dist;
      float m = 1.0f + 1.2f * (1.0f - q);
      float keep = 1.0f - math_fmin(1.0f, 0.6f * L * h);
      // Adds a push of 5 round the centre and 3 toward it, up to 2.2 times stronger for a boat at
      // rest, while keep bleeds off speed.
      r->vx = keep * (r->vx - (5.0f * uz + 3.0f * ux) * L * h * m);
      r->vz = keep * (r->vz + (5.0f * ux - 3.0f * uz) * L * h * m);
    }
    // 8. Heading: backing up turns the other way.
    float g = math_clamp(0.25f * math_fabs(f), 0.25f, 1.0f);
    // The limit lies below zero so that small backward motion near standstill doesn't flip the
    // steering.
    float sign = f >= -0.5f ? 1.0f : -1.0f;
    float turn = 1.9f * g * r->steer * sign;
    // Spin from hits is applied first and apart, so the pivot shift below follows the steered turn
    // and not the spin.
    float heading0 = r->heading + h * r->yaw_rate;
    r->heading = heading0 + h * turn / (1.0f + 0.3f * math_clamp(10.0f * f / top, 0.0f, 1.0f));
    // 9. The hull turns about a point 1.1 units ahead of its centre once it planes.
    float b = math_clamp((f - 3.0f) / 10.0f, 0.0f, 1.0f);
    // Moving the centre by this difference holds the point 1.1 ahead in place during the turn. The
    // effect fades in from f = 3 to full at f = 13.
    r->x += h * r->vx + 1.1f * b * (math_sin(heading0) - math_sin(r->heading));
    r->z += h * r->vz + 1.1f * b * (math_cos(heading0) - math_cos(r->heading));
    // 10.-11. Planing angle and run entries.
    race_ease_pitch(r, f, h);
    run_entries(r, p0, f);
  }
  // 12.-13. Spin decays; course coordinates.
  r->yaw_rate *= 1.0f - math_fmin(1.0f, 2.2f * h);
  course_coords(r);
  // 14. Banks.
  if (r->height < 1.5f || race_drop_count > 0) banks(r);
  // 15. Drops of the surface.
  if (race_drop_count > 0) drops(r, old_x, old_z, old_progress, old_point);
  // 16. Objects in the water.
  if (r->height < 0.8f) {
    race_collide_objects(r, r->x, r->z, 0.95f);
    // A second, smaller circle stands for the bow. Position and heading are read again here, after
    // the first call may have changed them.
    race_collide_objects(r, r->x + 1.9f * math_sin(r->heading), r->z + 1.9f * math_cos(r->heading), 0.7f);
  }
  // 17.-18. Stuck rescue and the running values.
  stuck_check(r, h);
  if (r->progress < 0.0f) r->progress = 0.0f;
  // Measured after the bounces, collisions and rescue, so the lean, the charge and the next step's
  // whirls use the speed that is really left.
  r->speed = math_sqrt(r->vx * r->vx + r->vz * r->vz);
  r->wake_phase += h * (0.3f * r->speed + 2.2f);
  r->odometer += 0.25f * h * r->speed;
  // 19. Lean.
  float e = math_clamp(10.0f * r->speed / top, 0.0f, 1.0f);
  // Eases toward a target that scales with speed: drift adds at most 0.12, reached at 10 units per
  // second sideways, and full steering 0.36.
  r->lean += (e * math_clamp(0.012f * r->drift, -0.12f, 0.12f) + 0.36f * e * r->steer - r->lean) *
             math_fmin(1.0f, 4.0f * h);
  // 20. Charge fills while driving, faster through clean hard turns.
  if (race_state == RACE_RUNNING && !r->finished && !r->airborne && r->boost_time <= 0.0f && r->charge < 1.0f) {
    float gain = e * (float)race_racer_param(3) / 1000.0f;
    float turning = e * math_fabs(r->steer);
    // The bonus needs a firm turn at speed with the slide under 30 percent of the speed; the floor
    // of 1 keeps the test meaningful near standstill.
    if (turning > 0.3f && math_fabs(r->drift) < 0.3f * math_fmax(r->speed, 1.0f))
      gain += turning * (float)race_racer_param(4) / 1000.0f;
    race_add_charge(r, gain * h);
  }
}

// ---- the spray of a boat ahead hits the player ----

void race_spray_hit() {
  if (race_state == RACE_COUNTDOWN) return;
  Racer* p = &race_racers[0];
  // jolt_wait is shared with the wake jolts, so one of the two holds off the other; race_wake_hits
  // counts it down.
  if (p->airborne || p->jolt_wait > 0.0f) return;
  float s = math_sin(p->heading), c = math_cos(p->heading);
  for (int32_t k = 1; k < RACE_SLOTS; k++) {
    if (!race_racer_exists(k)) continue;
    const Racer* o = &race_racers[k];
    float dx = o->x - p->x, dz = o->z - p->z;
    float ahead = dx * s + dz * c;
    float side = dx * c - dz * s;
    // The rival has to be 6 to 16 units ahead, within 2.2 to the side and faster than 10. The
    // first slot that fits gives the jolt and ends the search.
    if (ahead < 6.0f || ahead > 16.0f || math_fabs(side) >= 2.2f || o->speed <= 10.0f) continue;
    p->jolt_wait = 1.2f;
    p->pitch = -0.14f;
    p->vx *= 0.93f;
    p->vz *= 0.93f;
    float r = race_rng_fx();
    race_body_kick(p, 0.45f, -1.3f, (r - 0.5f) * 1.2f);
    race_splash(p, 0.8f, 3);
    race_ring_add(p->x + 2.4f * s, p->z + 2.4f * c, 1.0f);
    race_screen_drops(7);
    race_vignette = math_fmax(race_vignette, 0.35f);
    race_shake = math_fmin(1.2f, race_shake + 0.35f);
    race_splash_sound(p->x, p->z, 1.0f);
    return;
  }
}

// ---- wakes ----

float race_wake_life(const WakePoint* w) { return 1.3f + 1.5f * w->strength; }

void race_wake_emit(int32_t slot, float x, float z, float speed, float strength, int32_t point) {
  WakePoint* list = race_wakes[slot];
  int32_t n = race_wake_count[slot];
  if (n > 0) {
    float dx = x - list[0].x, dz = z - list[0].z;
    float d2 = dx * dx + dz * dz;
    // The newest point is at index 0 and has drifted since it was laid, so the spacing is measured
    // from where it is now.
    if (d2 < 0.8f * 0.8f) return;
    if (d2 > 25.0f) n = 0;  // a jump of more than 5 units starts the wake anew
  }
  // A full list drops its oldest point before the shift, which would otherwise write one past the
  // array.
  if (n == RACE_WAKE_POINTS) n--;
  for (int32_t i = n; i > 0; i--) list[i] = list[i - 1];
  WakePoint* w = &list[0];
  w->x = x;
  w->z = z;
  race_current_at(point, &w->vx, &w->vz);
  w->age = 0.0f;
  w->speed = speed;
  w->strength = strength;
  race_wake_count[slot] = n + 1;
}

void race_wake_update(float dt) {
  for (int32_t s = 0; s < RACE_SLOTS; s++) {
    int32_t n = race_wake_count[s];
    // Points drift with the current sampled when they were laid. Trimming below works from the
    // oldest end, so the list stays unbroken and a weak point that has outlived its time waits
    // until those behind it go.
    for (int32_t i = 0; i < n; i++) {
      WakePoint* w = &race_wakes[s][i];
      w->x += w->vx * dt;
      w->z += w->vz * dt;
      w->age += dt;
    }
    while (n > 0 && race_wakes[s][n - 1].age > race_wake_life(&race_wakes[s][n - 1])) n--;
    race_wake_count[s] = n;
  }
}

// The span between points k and k + 1 of a wake: its unit normal and half-width; false when
// the points are too close together or too far apart to form one.
static bool wake_span(const WakePoint* points, int32_t k, float* nx, float* nz, float* half_width) {
  float dx = points[k + 1].x - points[k].x, dz = points[k + 1].z - points[k].z;
  float len = math_sqrt(dx * dx + dz * dz);
  // Too short a span gives no reliable direction, and the division needs a length; too long a one
  // marks a gap in the wake.
  if (len < 0.05f || len > 4.0f) return false;
  *nx = -dz / len;
  *nz = dx / len;
  *half_width = math_fmin(9.0f, 0.36f * points[k].age * points[k].speed + 0.8f);
  return true;
}

void race_wake_hits(float dt) {
  // The waits are lowered in a pass of their own, before hits are tested, so a wait set below
  // lasts its full time.
  for (int32_t i = 0; i < race_racer_count; i++) {
    Racer* r = &race_racers[i];
    r->jolt_wait = math_fmax(0.0f, r->jolt_wait - dt);
  }
  for (int32_t i = 0; i < race_racer_count; i++) {
    Racer* r = &race_racers[i];
    if (r->airborne || r->jolt_wait > 0.0f) continue;
    bool jolted = false;
    for (int32_t o = 0; o < RACE_SLOTS && !jolted; o++) {
      // A boat ignores its own wake, and a wake needs two points because a span takes its
      // direction from the next older one.
      if (o == i || !race_racer_exists(o) || race_wake_count[o] < 2) continue;
      const WakePoint* pts = race_wakes[o];
      for (int32_t k = 0; k + 1 < race_wake_count[o] && !jolted; k++) {
        const WakePoint* w = &pts[k];
        if (w->age < 0.25f || w->age > 2.6f || w->strength < 0.3f) continue;
        float nx, nz, hw;
        if (!wake_span(pts, k, &nx, &nz, &hw)) continue;
        for (int32_t e = -1; e <= 1 && !jolted; e += 2) {
          // The wake is felt at its two edges, not between them. At age 1 and speed 10 the
          // half-width is 4.4, and the hull has to come within about 1.05 units of an edge point.
          float ex = w->x + (float)e * nx * hw, ez = w->z + (float)e * nz * hw;
          float dx = ex - r->x, dz = ez - r->z;
          if (dx * dx + dz * dz > 1.1f) continue;
          // The jolt fades with age: strength 1 at age 1.3 gives q = 0.5, so a heave kick of -0.4
          // and a roll kick of 0.55.
          float a = w->age / 2.6f, S = w->strength, q = (1.0f - a) * S;
          // Which side of the hull the edge lies on decides the roll.
          float side = dx * math_cos(r->heading) - dz * math_sin(r->heading) > 0.0f ? 1.0f : -1.0f;
          r->jolt_wait = 0.7f;
          race_body_kick(r, 0.35f * q, -0.8f * q, side * 1.1f * q);
          // Drawn from the play generator, not the effects one, because it changes yaw_rate and
          // with it the boat's course.
          float rr = race_rng_play();
          r->yaw_rate += (rr - 0.5f) * 1.2f * q;
          race_splash(r, math_fmin(1.0f, q), side > 0.0f ? 2 : 1);
          if (i == 0) {
            race_shake = math_fmin(1.2f, race_shake + 0.18f * q);
            snd_thump(0.0f, 0.25f * math_fmin(1.0f, q), 0.8f);
          }
          jolted = true;
        }
      }
    }
  }
  // Pickups bob on the wakes of the local boats.
  for (int32_t b = 0; b < race_pickup_count; b++) {
    RacePickup* pk = &race_pickups[b];
    pk->bob = math_fmax(0.0f, pk->bob - 0.8f * dt);
    if (!pk->active) continue;
    for (int32_t o = 0; o < race_racer_count; o++) {
      const WakePoint* pts = race_wakes[o];
      for (int32_t k = 0; k + 1 < race_wake_count[o]; k++) {
        const WakePoint* w = &pts[k];
        if (w->age < 0.25f || w->age > 2.6f) continue;
        float nx, nz, hw;
        if (!wake_span(pts, k, &nx, &nz, &hw)) continue;
        for (int32_t e = -1; e <= 1; e += 2) {
          float dx = w->x + (float)e * nx * hw - pk->x, dz = w->z + (float)e * nz * hw - pk->z;
          // The strongest edge in reach sets the bob instead of adding to it, so overlapping wakes
          // don't pile up; it then sinks by 0.8 per second.
          if (dx * dx + dz * dz < 1.0f) pk->bob = math_fmax(pk->bob, (1.0f - w->age / 2.6f) * w->strength);
        }
      }
    }
  }
}

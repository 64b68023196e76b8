// The race's moving water, built in the effects pass after the track scene: foam and mist at
// the drops and the obstacle-run entries, marks on the water at logs, shallows and rocks, the
// shock and water rings, spray, wakes, bow waves and the boats' own foam, haze along the town
// stretch and the weir's fountain. Then, once the whole frame is built, the drape lifts every
// instance that was built at surface height 0 onto the stepped water of a course with drops.
#include "app/update.h"
#include "core/math.h"
#include "core/rng.h"
#include "race/course.h"
#include "race/race.h"
#include "race/scenery.h"
#include "render/model_kit.h"

static const float k_foam[3] = {0.72f, 0.78f, 0.78f};
static const float k_mist[3] = {0.82f, 0.86f, 0.88f};
static const float k_dark_water[3] = {0.02f, 0.03f, 0.03f};

// Counts from the floor, so the result stays in 0..1 for negative input too. Adding a fixed share
// per piece to a multiple of game_time turns it into a looping phase.
static float fract(float x) { return x - (float)math_floor_int(x); }

// One effect box at distance d along the course and lateral l, turned to the course plus yaw.
static void course_box(float d, float l, float y, float yaw, float hx, float hy, float hz, float rounding,
                       const float rgb[3], int32_t material) {
  // The course is measured in units of 4 per course point, so callers pass 4 * index plus an
  // offset. The height goes in relative to a surface at 0, and race_drape_instances adds the real
  // water level later.
  float x, z, heading;
  race_track_point(d, l, &x, &z, &heading);
  race_box(x, y, z, heading + yaw, hx, hy, hz, rounding, rgb, material);
}

// The kit's per-instance values of an effect; put back to their defaults by effects_done.
static void effect(float seed, float alpha, float glow) {
  // These are globals that hold until the next call, so one call can cover several boxes. A
  // function that leaves without effects_done would hand its alpha and glow to whatever is built
  // next.
  mdl_seed = seed;
  mdl_alpha = alpha;
  mdl_glow = glow;
}

static void effects_done() {
  mdl_seed = 0.0f;
  mdl_alpha = 1.0f;
  mdl_glow = 0.0f;
}

static bool over_land(float x, float z, int32_t* hint) { return race_track_distance(x, z, hint) > 0.0f; }

// A circle of n foam pieces about (cx, cz), pieces over land left out.
static void foam_circle(float cx, float cz, float radius, int32_t n, float width, int32_t* hint) {
  float half_len = 3.1415927f * radius / (float)n + 0.05f;
  for (int32_t i = 0; i < n; i++) {
    float a = 6.2831855f * (float)i / (float)n;
    float x = cx + radius * math_sin(a), z = cz + radius * math_cos(a);
    if (over_land(x, z, hint)) continue;
    race_box(x, 0.014f, z, a + 1.5707964f, half_len, 0.006f, width, 0.0f, k_foam, 20);
  }
}

// The index of the next point is clamped, so the last course point is compared with itself and
// gives 0.
static float drop_of(int32_t j) {
  return math_fabs(race_seg_height[j] - race_seg_height[math_imin(race_seg_count - 1, j + 1)]);
}

// ---- the drops and the obstacle-run entries ----

static void drop_foam(int32_t p, int32_t n) {
  // The window runs from 10 course points behind the player to 70 ahead, that is 40 and 280 units.
  // Ending before n - 3 keeps the reads of j + 1 inside the course.
  for (int32_t j = math_imax(1, p - 10); j < math_imin(p + 70, n - 3); j++) {
    if (!(race_seg_flags[j] & RSF_DROP)) continue;
    // The narrower of the two ends, so that the foam does not run past the bank where the river
    // changes width at the drop.
    float w = math_fmin(race_seg_half_width[j], race_seg_half_width[j + 1]);
    float a0 = 4.0f * (float)j;
    for (int32_t k = 0; k < 5; k++) {
      // The band thins out downstream so the pool's water shows through it; each slab is as long
      // as its size, so that neighbours 2.4 apart barely meet and their foam does not stack.
      effect((float)(44 + ((j + k) & 3)), 0.5f - 0.08f * (float)k, 0.0f);
      // The slabs also rise by 0.002 each, from 0.012 to 0.020, so that two that touch do not
      // share one plane.
      float grow = 1.7f + 0.25f * (float)k;
      course_box(a0 + 4.2f + 2.4f * (float)k, 0.0f, 0.012f + 0.002f * (float)k, 0.0f, w, 0.006f, 0.5f * grow, 0.0f,
                 k_foam, 20);
    }
    for (int32_t l = 0; l < 4; l++) {
      // Four bands a quarter of a cycle apart drift 12 units downstream. The alpha reaches 0 as f
      // reaches 1, which hides the jump back to the start.
      float f = fract(0.25f * (float)l + 0.3f * game_time);
      effect((float)(44 + (l & 3)), 0.7f * (1.0f - f), 0.0f);
      course_box(a0 + 4.6f + 12.0f * f, 0.0f, 0.016f, 0.0f, w, 0.006f, 0.6f, 0.0f, k_foam, 20);
    }
    for (int32_t m = 0; m < 7; m++) {
      // The hash depends on the drop, the patch and the track but not on time, so a patch keeps
      // its place and size from frame to frame.
      uint32_t h = hash_cell((uint32_t)(5 * j + m), 79u, race_track_hash);
      // Bits 8 to 10 feed both the distance and the size below, so bigger patches tend to lie
      // farther downstream. The range is 12 to 26.7 units past the drop's point.
      float d = a0 + 12.0f + 0.9f * (float)((h >> 8) & 7u) + 1.2f * (float)((h >> 11) & 7u);
      // The low byte maps to -1..1, and the 1.2 taken off the half-width keeps the patch's centre
      // away from the bank.
      float lat = ((float)(h & 255u) / 127.5f - 1.0f) * (w - 1.2f);
      float size = 3.0f + 0.9f * (float)((h >> 8) & 7u);
      // Drawn out by the stream: the size is the patch's length, its width two thirds of that.
      effect((float)(44 + ((h >> 14) & 3u)), 0.55f, 0.0f);
      course_box(d, lat, 0.013f, 0.15f * ((float)(h & 7u) - 3.5f), 0.33f * size, 0.006f, 0.5f * size, 0.3f * size,
                 k_foam, 20);
    }
    for (int32_t m = 0; m < 6; m++) {
      float g = fract((float)m / 6.0f + 0.16f * game_time);
      // 5 * m % 6 gives 0, 5, 4, 3, 2, 1, so each puff has its own lane, evenly spaced from -0.8
      // to 0.8 of the half-width.
      float lat = ((float)((5 * m) % 6) * 0.32f - 0.8f) * w;
      float across = 0.5f * (1.4f + 2.2f * g), high = 0.5f * (0.84f + 1.32f * g);
      float one_minus = 1.0f - g;
      effect(0.0f, 0.26f * one_minus * one_minus, 1.0f);
      // The rise grows with the fall: for a drop of 2 the puff climbs from 0.4 to 0.4 + 2.7 = 3.1
      // while it swells and fades.
      course_box(a0 + 3.6f + 2.0f * g, lat, (drop_of(j) * 0.6f + 1.5f) * g + 0.4f, 0.0f, across, high, across,
                 high, k_mist, 5);
    }
  }
  effects_done();
}

static void run_entries(int32_t p, int32_t n) {
  for (int32_t i = math_imax(0, p - 10); i < math_imin(n - 1, p + 70); i++) {
    if (!(race_seg_flags[i] & RSF_RUN_ENTRY)) continue;
    effect((float)(44 + (i & 3)), 1.0f, 0.0f);
    race_box(race_seg_x[i], 0.012f, race_seg_z[i], math_atan2(race_seg_dir_x[i], race_seg_dir_z[i]),
             race_seg_half_width[i], 0.006f, 1.4f, 0.0f, k_foam, 20);
  }
  effects_done();
}

static void drop_mist(int32_t p, int32_t n) {
  for (int32_t m = math_imax(1, p - 10); m < math_imin(n - 2, p + 60); m++) {
    if (!(race_seg_flags[m] & RSF_DROP)) continue;
    float w = math_fmin(race_seg_half_width[m], race_seg_half_width[m + 1]);
    for (int32_t h = 0; h < 4; h++) {
      // A slower and fainter set of puffs than the mist in drop_foam. It is built after the boats'
      // water, so it comes later in the blended instances.
      float o = fract(0.25f * (float)h + 0.15f * game_time);
      float across = 0.5f * (1.6f + 2.2f * o), high = 0.5f * (0.96f + 1.32f * o);
      float one_minus = 1.0f - o;
      effect(0.0f, 0.22f * one_minus * one_minus, 0.6f);
      course_box(4.0f * (float)m + 4.7f + 3.0f * o, ((float)h - 1.5f) * 0.4f * w, o * drop_of(m) * 0.6f + 0.8f, 0.0f,
                 across, high, across, high, k_mist, 5);
    }
  }
  effects_done();
}

// ---- marks at the track objects ----

static void object_marks() {
  // Clamped because the point is used as an index into the course arrays.
  int32_t p = math_imax(0, math_imin(race_seg_count - 1, race_view.point));
  float ux = race_seg_dir_x[p], uz = race_seg_dir_z[p];  // the course direction at the player
  for (int32_t k = 0; k < race_object_count; k++) {
    const TrackObject* o = &race_objects[k];
    // The range is tested per axis, so it is a square of 260 units to each side and needs no
    // square root.
    if (o->removed || math_fabs(o->x - race_view.x) > 260.0f || math_fabs(o->z - race_view.z) > 260.0f) continue;
    float sx = math_sin(o->yaw), cz = math_cos(o->yaw);
    if (o->kind == TOK_FLOATING_LOG) {
      // The tip that lies downstream along the object's own course point.
      int32_t q = math_imax(0, math_imin(race_seg_count - 1, o->point));
      // The log's yaw may point up or down the river. The dot product of its axis with the course
      // direction tells which: a negative value flips the offset, so the foam lands at the
      // downstream end.
      float sign = sx * race_seg_dir_x[q] + cz * race_seg_dir_z[q] >= 0.0f ? 1.0f : -1.0f;
      float x = o->x + sign * 0.9f * o->length * sx, z = o->z + sign * 0.9f * o->length * cz;
      effect(45.0f, 0.6f, 0.0f);
      race_box(x, 0.015f, z, o->yaw, 0.9f, 0.006f, 0.9f, 0.85f, k_foam, 20);
    } else if (o->kind == TOK_SHALLOWS) {
      effect(30.0f, 0.25f, 0.0f);
      race_box(o->x, 0.011f, o->z, o->yaw, 1.2f * o->size, 0.006f, 1.2f * o->length, 0.0f, k_dark_water, 20);
    } else if (o->kind == TOK_ROCK) {
      float s = o->size;
      effect(46.0f, 0.65f, 0.0f);
      // Subtracting the course direction puts the foam on the upstream side. A rock of size 2 gets
      // it 1.2 units from its centre, 2.2 to each side across the stream.
      race_box(o->x - 0.6f * s * ux, 0.015f, o->z - 0.6f * s * uz, math_atan2(ux, uz), 1.1f * s, 0.006f, 0.45f * s,
               0.4f * s, k_foam, 20);
    }
  }
  effects_done();
}

// ---- rings and spray ----

static void shock_rings() {
  int32_t hint = race_view.point;
  for (int32_t k = 0; k < RACE_SHOCK_RINGS; k++) {
    const RaceShockRing* g = &race_shock_rings[k];
    // An age of 0 or less marks a slot that has no ring to draw.
    if (g->age <= 0.0f) continue;
    float a = g->age, r = 11.0f * a + 1.5f;
    // At age 1 the outer circle has radius 12.5 and alpha 0.37. Both alphas fall below 0 near age
    // 2.6, and the tests below then drop the circles.
    float alpha0 = 0.6f - 0.23f * a, alpha1 = 0.35f - 0.135f * a;
    if (alpha0 > 0.0f) {
      effect(40.0f, alpha0, 0.0f);
      foam_circle(g->x, g->z, r, 44, 0.45f, &hint);
    }
    // The inner circle trails by 2.4 units, so it has no positive radius until the age passes
    // about 0.08.
    if (alpha1 > 0.0f && r - 2.4f > 0.0f) {
      effect(41.0f, alpha1, 0.0f);
      foam_circle(g->x, g->z, r - 2.4f, 44, 0.3f, &hint);
    }
  }
  effects_done();
}

static void spray_drops() {
  for (int32_t i = 0; i < RACE_SPRAY_DROPS; i++) {
    const RaceSprayDrop* d = &race_spray_drops[i];
    if (d->life <= 0.0f) continue;
    // The box is a thin square, so it is turned about the vertical to show its broad face towards
    // the view.
    float yaw = math_atan2(race_view.x - d->x, race_view.z - d->z);
    // The alpha holds at 0.4 until the last 0.25 of life and then runs down to 0; at life 0.1 it
    // is 0.16.
    effect(12.0f, 0.4f * math_fmin(1.0f, 4.0f * d->life), 0.0f);
    race_box(d->x, d->height, d->z, yaw, 0.09f, 0.09f, 0.01f, 0.0f, k_foam, 20);
  }
  effects_done();
}

static void water_rings() {
  int32_t hint = race_view.point;
  for (int32_t k = 0; k < RACE_RINGS; k++) {
    const RaceRing* g = &race_rings[k];
    if (g->strength <= 0.0f) continue;
    float a = g->age, e = g->strength, fade = 1.0f - a / 1.8f;
    // The fading goes into the seed, while alpha stays at 0.5. With strength 1 the seed is 44.65
    // at age 0 and about 26.2 at age 0.9; the clamp keeps it within 20..49.
    effect(20.0f + 29.0f * math_clamp(fade * fade * (0.5f * e + 0.35f), 0.0f, 1.0f), 0.5f, 0.0f);
    foam_circle(g->x, g->z, (2.2f * e + 2.6f) * a + 0.9f, 18, 0.22f, &hint);
  }
  effects_done();
}

// ---- the boats' water ----

// How much the hull throws to the sides: the speed and the eased left and right spray levels.
static float spray_amount(int32_t slot) {
  const Racer* r = &race_racers[slot];
  float level = 0.5f * (race_spray_level[slot][0] + race_spray_level[slot][1]);
  // The result lies in 0..1.75. At speed 10.5 with levels 1 and 2 it is 0.5 * 1.5 = 0.75, and at
  // speed 3 or below it is 0 whatever the levels.
  return math_smoothstep(3.0f, 18.0f, r->speed) * math_clamp(level, 0.0f, 1.75f);
}

void race_bow_waves() {
  // In the close view of a running race, slot 0's waves shrink to 0.35 of their size.
  int32_t small = race_view.close_view && race_state == RACE_RUNNING;
  for (int32_t k = 0; k < RACE_SLOTS; k++) {
    if (!race_racer_exists(k)) continue;
    const Racer* r = &race_racers[k];
    float amount = spray_amount(k);
    if (amount < 0.05f || r->airborne) continue;
    float scale = k == 0 && small ? 0.35f : 1.0f;
    int32_t layers = k == 0 ? 2 : 1;
    float s = math_sin(r->heading), c = math_cos(r->heading);
    for (int32_t side = -1; side <= 1; side += 2) {
      float t = (float)side, lateral = 0.45f;
      for (int32_t m = 0; m < 5; m++) {
        // The offset adds up with growing steps: at full scale 0.87, 1.49, 2.31, 3.33 and 4.55. As
        // each piece also lies 0.95 farther back, the row curves outwards like a bow wave.
        lateral += (0.2f * (float)m + 0.42f) * scale;
        float along = 2.2f - 0.95f * (float)m;
        // Forward is (s, c) and sideways is (c, -s); t picks the side.
        float x = r->x + along * s + t * lateral * c, z = r->z + along * c - t * lateral * s;
        float fade = 1.0f - 0.18f * (float)m;
        for (int32_t layer = 0; layer < layers; layer++) {
          float lift = (0.1f + 0.05f * (float)layer) * amount * scale;
          // The alpha stops growing at amount 1, while the lift and the height of the pieces keep
          // growing up to 1.75.
          effect((float)(47 + layer), 0.55f * fade * math_fmin(1.0f, amount), 0.0f);
          race_box(x, lift, z, r->heading + t * (0.35f + 0.1f * (float)layer), 0.05f * scale,
                   (0.12f + 0.05f * (float)m) * amount * scale, 0.5f * scale, 0.0f, k_foam, 20);
        }
      }
    }
  }
  effects_done();
}

void race_wake_draw() {
  for (int32_t k = 0; k < RACE_SLOTS; k++) {
    if (!race_racer_exists(k)) continue;
    const WakePoint* pts = race_wakes[k];
    int32_t n = race_wake_count[k];
    for (int32_t i = 0; i + 1 < n; i++) {
      const WakePoint* a = &pts[i];
      if (math_fabs(a->x - race_view.x) > 110.0f || math_fabs(a->z - race_view.z) > 110.0f) continue;
      // Past age 1.2 a segment reaches over the next point to the one after it, if there is one.
      // The loop still steps by one, so old segments overlap.
      int32_t j = a->age > 1.2f && i + 2 < n ? i + 2 : i + 1;
      const WakePoint* b = &pts[j];
      float dx = b->x - a->x, dz = b->z - a->z;
      float len = math_sqrt(dx * dx + dz * dz);
      // A segment this short has no usable direction, and its length is a divisor below. One
      // longer than 8 is taken as a break in the trail and is not bridged.
      if (len < 0.05f || len > 8.0f) continue;
      float life = race_wake_life(a), fade = math_clamp(1.0f - a->age / life, 0.0f, 1.0f);
      float yaw = math_atan2(dx, dz);
      float cx = 0.5f * (a->x + b->x), cz = 0.5f * (a->z + b->z);
      // The seed moves up one step per 0.25 of age, from 10 to 19, and stays there from age 2.25.
      effect(10.0f + math_fmin(9.0f, (float)math_trunc_int(a->age * 4.0f)),
             fade * math_fmin(1.0f, 0.3f + 0.5f * a->strength), 0.0f);
      // The extra 0.12 of half-length laps neighbouring segments over each other, so bends show no
      // gaps.
      race_box(cx, 0.006f, cz, yaw, math_fmin(1.6f, 0.45f + 0.3f * a->age), 0.004f, 0.5f * len + 0.12f, 0.0f, k_foam,
               20);
      // The trail itself is already drawn here; this skips just the spreading side lines for
      // points too fresh, too old or too weak.
      if (a->age < 0.15f || a->age > 2.4f || a->strength < 0.3f) continue;
      // The side lines move out with age and speed: at speed 15 and age 1 they are 6.2 units from
      // the centre line. The cap is 9.
      float hw = math_fmin(9.0f, 0.36f * a->age * a->speed + 0.8f);
      // The segment's direction turned by a right angle, at unit length.
      float nx = dz / len, nz = -dx / len;
      for (int32_t side = -1; side <= 1; side += 2) {
        float t = (float)side;
        for (int32_t line = 0; line < 2; line++) {
          float l = t * hw * (line == 0 ? 1.0f : 0.66f);
          effect(24.0f + (float)line, fade * (line == 0 ? 0.55f : 0.35f) * math_fmin(1.0f, a->strength), 0.0f);
          race_box(cx + l * nx, 0.008f, cz + l * nz, yaw + t * 0.34f, 0.12f, 0.004f, 0.5f * len + 0.12f, 0.0f,
                   k_foam, 20);
        }
      }
    }
  }
  effects_done();
}

static void boat_foam() {
  for (int32_t k = 0; k < RACE_SLOTS; k++) {
    if (!race_racer_exists(k)) continue;
    const Racer* r = &race_racers[k];
    if (r->airborne || r->speed <= 4.0f) continue;
    float h = r->heading, s = math_sin(h), c = math_cos(h);
    // b is 1 during a boost and enlarges the speed-driven part of each patch by half.
    float v = math_smoothstep(2.0f, 22.0f, r->speed), b = r->boost_time > 0.0f ? 1.0f : 0.0f;
    // This one call covers the patches at the bow, both sides and the stern.
    effect((float)(46 + (k & 3)), 1.0f, 0.0f);
    race_box(r->x + 2.15f * s, 0.01f, r->z + 2.15f * c, h, v * (0.225f * b + 0.45f) + 0.4f, 0.006f,
             v * (0.25f * b + 0.5f) + 0.45f, 0.0f, k_foam, 20);
    for (int32_t side = -1; side <= 1; side += 2) {
      float t = (float)side, l = t * (v * (0.06f * b + 0.12f) + 0.72f);
      race_box(r->x + 0.9f * s + l * c, 0.01f, r->z + 0.9f * c - l * s, h + 0.08f * t,
               v * (0.08f * b + 0.16f) + 0.12f, 0.006f, 1.3f, 0.0f, k_foam, 20);
    }
    race_box(r->x - 2.75f * s, 0.012f, r->z - 2.75f * c, h, 0.75f, 0.006f, v * (0.15f * b + 0.3f) + 0.55f, 0.0f,
             k_foam, 20);
  }
  effects_done();
}

// ---- the town haze and the fountain ----

void race_town_haze() {
  int32_t p = math_imax(0, math_imin(race_seg_count - 1, race_view.point)), n = race_seg_count;
  float rgb[3];
  // Somewhat brighter than the fog with a trace more blue, so the haze stands out from the
  // distance behind it.
  for (int32_t c = 0; c < 3; c++) rgb[c] = race_fog_colour[c] * 1.5f + (c == 2 ? 0.11f : 0.1f);
  int32_t end = math_imin(n - 1, p + 60);
  // The start is rounded down to a multiple of 3 so the same course points are chosen as the
  // player advances. At p = 21 and p = 22 it is 15 both times; without the rounding the puffs
  // would jump with each point.
  for (int32_t i = math_imax(0, p - 6) / 3 * 3; i < end; i += 3) {
    // Points with a town value of 25 or less out of 255 get no haze.
    if ((float)race_town_row[i] < 0.1f * 255.0f) continue;
    float heading = math_atan2(race_seg_dir_x[i], race_seg_dir_z[i]);
    for (int32_t side = -1; side <= 1; side += 2) {
      // side + 60 is 59 or 61, which gives each bank its own hash.
      uint32_t h = hash_cell((uint32_t)i, (uint32_t)(side + 60), race_track_hash);
      float lat = (float)side * (((float)(h & 3u) * 0.25f + 0.1f) * race_seg_half_width[i] +
                                 0.8f * (float)((h >> 2) & 7u));
      float along = 3.0f * math_sin((float)(h & 15u) + 0.07f * game_time);
      float x, z;
      race_lateral(race_seg_x[i], race_seg_z[i], race_seg_dir_x[i], race_seg_dir_z[i], lat, along, &x, &z);
      float dx = x - race_view.x, dz = z - race_view.z, d = math_sqrt(dx * dx + dz * dz);
      // No haze close to the view. The smoothstep below starts at the same 30 units, so a puff
      // fades in by 55 instead of popping up.
      if (d < 30.0f) continue;
      effect(0.0f, math_smoothstep(30.0f, 55.0f, d) * (float)race_town_row[i] * 0.2f / 255.0f, 1.0f);
      // Or-ing with 8 gives a half-length of 8 to 15 from three hash bits.
      race_box(x, 0.7f + 0.25f * (float)((h >> 6) & 3u), z, heading + 0.15f * ((float)((h >> 8) & 7u) - 3.5f),
               (float)((h >> 11) & 3u) + 5.0f, 0.9f, (float)(((h >> 13) & 7u) | 8u), 0.9f, rgb, 5);
    }
  }
  effects_done();
}

static void fountain() {
  // A negative spot means there is no such landmark. Otherwise bit 0 holds the side and the rest
  // the course point: 41 is point 20 on the positive side.
  int32_t spot = race_landmark_spot(1);
  if (spot < 0) return;
  int32_t q = spot >> 1;
  if (q >= race_seg_count) return;
  float side = (spot & 1) ? 1.0f : -1.0f;
  float cx, cz;
  race_lateral(race_seg_x[q], race_seg_z[q], race_seg_dir_x[q], race_seg_dir_z[q],
               side * (race_seg_half_width[q] - 1.7f), 0.0f, &cx, &cz);
  if (math_fabs(cx - race_view.x) > 140.0f || math_fabs(cz - race_view.z) > 140.0f) return;
  for (int32_t m = 0; m < 5; m++) {
    float ph = fract(0.2f * (float)m + 0.18f * game_time), one_minus = 1.0f - ph;
    float a = 2.4f * (float)m;
    float across = 0.5f * (1.6f + 2.6f * ph), high = 0.5f * (1.12f + 1.82f * ph);
    effect(0.0f, 0.32f * one_minus * one_minus, 1.0f);
    // The puffs stand 2.4 radians apart around a circle of radius 1.2 and climb from 0.6 to 4.1 as
    // they fade.
    race_box(cx + 1.2f * math_sin(a), 3.5f * ph + 0.6f, cz + 1.2f * math_cos(a), a, across, high, across, high,
             k_mist, 5);
  }
  effects_done();
}

// The blended pieces are built in this order. Apart from the falls' spray, which is already at its
// final height, they are placed for a surface at 0, so race_drape_instances must run afterwards.
void race_scene_dynamic() {
  int32_t n = race_seg_count;
  if (n < 4) return;
  int32_t p = math_imax(0, math_imin(n - 1, race_view.point));
  if (race_drop_count != 0) drop_foam(p, n);
  // The falls' spray and foam jets blend over the pool, so they come with the effects.
  for (int32_t j = math_imax(1, p - 10); race_drop_count != 0 && j < math_imin(p + 70, n - 2); j++)
    if (race_seg_flags[j] & RSF_DROP) race_waterfall_spray(j);
  run_entries(p, n);
  object_marks();
  shock_rings();
  spray_drops();
  race_wake_draw();
  race_bow_waves();
  water_rings();
  boat_foam();
  if (race_drop_count != 0) drop_mist(p, n);
  race_town_haze();
  fountain();
  // Leaves the kit's matrix at identity for whatever is built next.
  mdl_identity();
}

// ---- the drape ----

float race_surface_height_at(float x, float z, int32_t* hint) {
  int32_t n = race_seg_count;
  if (n < 1) return 0.0f;
  int32_t q = *hint;
  if (q < 0 || q >= n) q = race_find_point(x, z);
  // Walks from the hint to ever nearer points until it settles, at most 8 steps. This is cheap
  // when successive queries lie close together.
  for (int32_t k = 0; k < 8; k++) {
    int32_t next = race_nearest_point(x, z, q);
    if (next == q) break;
    q = next;
  }
  float dx = x - race_seg_x[q], dz = z - race_seg_z[q];
  // More than 80 units from the point found, the walk may have stuck on the wrong stretch, so the
  // whole course is searched.
  if (dx * dx + dz * dz > 80.0f * 80.0f) {
    q = race_find_point(x, z);
    dx = x - race_seg_x[q];
    dz = z - race_seg_z[q];
  }
  *hint = q;
  // The offset is projected on the course direction to get a distance between points: 1.5 units
  // past point 10 is 41.5.
  return race_track_height(4.0f * (float)q + dx * race_seg_dir_x[q] + dz * race_seg_dir_z[q]);
}

// count is used as an end index, not as a number of instances from first: the loop runs from first
// up to count.
void race_drape_instances(int32_t first, int32_t count) {
  int32_t n = race_seg_count;
  if (race_drop_count == 0 || n < 1) return;
  first = math_imax(0, first);
  count = math_imin(count, mdl_instance_count);
  int32_t p = math_imax(0, math_imin(n - 1, race_view.point));
  float lo = race_seg_height[math_imax(0, p - 90)], hi = lo;
  for (int32_t i = math_imax(0, p - 90); i <= math_imin(n - 1, p + 170); i++) {
    lo = math_fmin(lo, race_seg_height[i]);
    hi = math_fmax(hi, race_seg_height[i]);
  }
  // If the course is flat from 90 points behind to 170 ahead, the starting lift serves every
  // instance and no lookup is made.
  bool level = hi - lo < 0.001f;
  int32_t hint = p;
  float last_x = 0.0f, last_z = 0.0f, lift = race_height_base + lo;
  bool looked = false;
  for (int32_t i = first; i < count; i++) {
    Instance* in = &mdl_instances[i];
    // r1[3] is the height. Instances already at their final height carry an extra 10000, so 10003
    // becomes 3 again and gets no lift.
    if (in->r1[3] > 5000.0f) {
      in->r1[3] -= 10000.0f;
      continue;
    }
    if (!level) {
      // Instance positions include the race origin, while the course lookup works without it.
      float x = in->r0[3] - race_origin_x, z = in->r2[3] - race_origin_z;
      // Neighbouring instances often stand together, so the last lift is reused until the position
      // has moved 2 units. looked forces the first lookup.
      if (!looked || math_fabs(x - last_x) + math_fabs(z - last_z) >= 2.0f) {
        lift = race_surface_height_at(x, z, &hint) + race_height_base;
        last_x = x;
        last_z = z;
        looked = true;
      }
    }
    if (math_fabs(lift) < 0.002f) continue;
    in->r1[3] += lift;
    // These instances also carry the lift in ie[3], as hundreds of quarter units: a lift of 1.5
    // rounds to 6 and adds 600.
    if (in->ie[1] == 88.0f) in->ie[3] += 100.0f * (float)math_round_int(4.0f * lift);
  }
}

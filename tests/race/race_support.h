// What the race's own tests share: a straight course laid by hand (along +z, 24 units wide, no
// objects), the race numbers at their built-in values, and a racer placed on it.
#pragma once
#include <gtest/gtest.h>

#include <cstring>

#include "core/math.h"
#include "data/rules.h"
#include "race/course.h"
#include "race/race.h"
#include "scene/fx.h"

inline void race_straight_course(int32_t points, float half_width) {
  race_seg_count = points;
  for (int32_t i = 0; i < points; i++) {
    race_seg_x[i] = 0.0f;
    race_seg_z[i] = 4.0f * (float)i;
    race_seg_dir_x[i] = 0.0f;
    race_seg_dir_z[i] = 1.0f;
    race_seg_half_width[i] = half_width;
    race_seg_flags[i] = 0;
    race_seg_height[i] = 0.0f;
  }
  race_track_length = (float)(points - 1) * 4.0f - 12.0f;
  race_track_seed = 1;
  race_drop_count = 0;
  race_object_count = 0;
  race_spin_zone_count = 0;
  race_sentry_count = 0;
  race_bounds_points = -1;  // no circle tree: the point searches scan
}

struct RaceSimTest : ::testing::Test {
  void SetUp() override {
    for (int32_t i = 1202; i < 1246; i++) data_rules[i] = 0;
    for (int32_t i = 1459; i < 1482; i++) data_rules[i] = 0;
    memset(race_racers, 0, sizeof(race_racers));
    race_hazards_reset();
    race_effects_reset();
    race_straight_course(1000, 12.0f);
    race_racer_count = 1;
    race_state = RACE_RUNNING;
    race_jump_slowmo = race_jump_slowmo_wait = 0.0f;
    race_photo_timer = 0.0f;
    race_view_option = 0;
    fx_particle_count = 0;
  }
  void TearDown() override {
    for (int32_t i = 1202; i < 1246; i++) data_rules[i] = 0;
    for (int32_t i = 1459; i < 1482; i++) data_rules[i] = 0;
    race_active = 0;
  }
  // A racer heading down the course at progress p and lateral l, moving at forward speed f
  // relative to the water (the current added).
  Racer* put(int32_t slot, float p, float l, float f) {
    Racer* r = &race_racers[slot];
    r->x = l;  // lateral axis of a course along +z is +x
    r->z = p;
    r->heading = 0.0f;
    r->point = r->prev_point = (int32_t)(p / 4.0f);
    r->progress = p;
    r->lateral = l;
    float cx, cz;
    race_current_at(r->point, &cx, &cz);
    r->vx = cx;
    r->vz = cz + f;
    r->speed = math_sqrt(r->vx * r->vx + r->vz * r->vz);
    r->stuck_mark = p;
    if (slot >= race_racer_count && slot < RACE_LOCAL_SLOTS) race_racer_count = slot + 1;
    return r;
  }
  // Forward speed relative to the water.
  static float forward(const Racer* r) {
    float cx, cz;
    race_current_at(r->point, &cx, &cz);
    return (r->vx - cx) * math_sin(r->heading) + (r->vz - cz) * math_cos(r->heading);
  }
};

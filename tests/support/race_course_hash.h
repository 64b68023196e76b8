// A fingerprint of the whole built race course (points, widths, flags, heights, clearance,
// objects, spin zones, sentries and the surroundings tables), bit for bit: two builds that
// differ in any float give different numbers. The course tests pin these numbers and the course
// tool prints them, so builds of other compilers and optimisation levels can be compared.
#pragma once
#include <cstdint>
#include <cstring>

#include "race/course.h"

inline uint32_t race_course_fingerprint() {
  struct Fnv {
    uint32_t h = 2166136261u;
    void bytes(const void* p, size_t n) {
      const uint8_t* b = (const uint8_t*)p;
      for (size_t i = 0; i < n; i++) {
        h ^= b[i];
        h *= 16777619u;
      }
    }
    void i32(int32_t v) { bytes(&v, 4); }
    void f32(float v) { bytes(&v, 4); }
  } f;
  int32_t n = race_seg_count;
  f.i32(n);
  f.f32(race_track_length);
  f.i32((int32_t)race_track_hash);
  f.i32(race_cell_count);
  f.i32(race_track_end);
  f.i32(race_drop_count);
  f.i32(race_tree_mix_a);
  f.i32(race_tree_mix_b);
  f.bytes(race_land_counts, sizeof race_land_counts);
  f.bytes(race_seg_x, 4 * (size_t)n);
  f.bytes(race_seg_z, 4 * (size_t)n);
  f.bytes(race_seg_dir_x, 4 * (size_t)n);
  f.bytes(race_seg_dir_z, 4 * (size_t)n);
  f.bytes(race_seg_half_width, 4 * (size_t)n);
  f.bytes(race_seg_flags, (size_t)n);
  f.bytes(race_seg_height, 4 * (size_t)n);
  f.bytes(race_seg_clearance, 2 * (size_t)n);
  for (int32_t i = 0; i < race_object_count; i++) {
    const TrackObject* o = &race_objects[i];
    f.f32(o->x);
    f.f32(o->z);
    f.f32(o->yaw);
    f.f32(o->length);
    f.f32(o->size);
    f.i32(o->point);
    f.i32(o->kind);
  }
  for (int32_t i = 0; i < race_spin_zone_count; i++) f.bytes(&race_spin_zones[i], sizeof(RaceSpinZone));
  for (int32_t i = 0; i < race_sentry_count; i++) {
    const RaceSentry* s = &race_sentries[i];
    f.f32(s->x);
    f.f32(s->z);
    f.f32(s->yaw);
    f.f32(s->ground_height);
    f.i32(s->point);
    f.i32(s->side);
    f.i32(s->model);
  }
  f.bytes(race_land_kind, (size_t)n);
  for (int32_t k = 0; k < RACE_LAND_KINDS; k++) f.bytes(race_land_blend[k], (size_t)n);
  f.bytes(race_town_row, (size_t)n);
  f.bytes(race_village_spots, 4 * (size_t)race_village_spot_count);
  for (int32_t i = 0; i < race_far_scatter_count; i++) {
    f.f32(race_far_scatter[i].x);
    f.f32(race_far_scatter[i].z);
    f.i32(race_far_scatter[i].land_kind);
    f.i32((int32_t)race_far_scatter[i].hash);
  }
  return f.h;
}

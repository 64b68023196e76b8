// A 32-bit FNV-1a hash of what the last cull_prepare decided: the bucket of every instance, the
// sorted copy and the occlusion buffer. The culling benchmarks report it, so that a faster
// culling can be shown to decide the same frame to the bit as the one before it.
#pragma once
#include <cstdint>

#include "render/cull.h"
#include "render/model_kit.h"

inline uint32_t bench_cull_hash() {
  uint32_t h = 2166136261u;
  auto mix = [&h](const void* p, int64_t n) {
    const uint8_t* b = (const uint8_t*)p;
    for (int64_t i = 0; i < n; i++) h = (h ^ b[i]) * 16777619u;
  };
  for (int32_t i = 0; i < mdl_instance_count; i++) {
    int32_t b = cull_bucket_of(i);
    mix(&b, sizeof b);
  }
  mix(cull_sorted, (int64_t)sizeof(Instance) * mdl_instance_count);
  mix(cull_occ_buffer, (int64_t)sizeof(float) * 64 * cull_occ_rows);
  return h;
}

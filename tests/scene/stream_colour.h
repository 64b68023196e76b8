// Counting the instances of the frame's stream by their exact colour, for the marker tests.
#pragma once
#include <cstdint>

#include "render/model_kit.h"

inline int32_t stream_colour_count(float r, float g, float b) {
  int32_t n = 0;
  for (int32_t i = 0; i < mdl_instance_count; i++) {
    const Instance& in = mdl_instances[i];
    if (in.ic[0] == r && in.ic[1] == g && in.ic[2] == b) n++;
  }
  return n;
}

// A camera for world interface tests that looks straight down on the airship at scene (11, 11):
// cell (dx, dy) from it projects at the screen's centre + (screen width / 16 x dx, screen height
// x 0.074 x dy) pixels, and a point h units high 0.049 x the screen height higher. w below 0.1
// puts every point behind the camera.
#pragma once
#include <cstring>

#include "render/camera.h"

inline void test_top_down_view(float w = 1.0f) {
  std::memset(cam_viewproj, 0, sizeof cam_viewproj);
  cam_viewproj[0] = 1.0f / 12.0f;
  cam_viewproj[12] = -11.0f / 12.0f;
  cam_viewproj[5] = 1.0f / 10.125f;
  cam_viewproj[9] = -1.0f / 10.125f;
  cam_viewproj[13] = 11.0f / 10.125f;
  cam_viewproj[15] = w;
}

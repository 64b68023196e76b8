// What the world panels' picture tests share: one frame of a panel drawn over a plain
// background, read back and saved under the build folder, and whether a point of it is painted.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/app_main.h"
#include "app/input.h"
#include "render/gfx.h"
#include "support/pictures.h"

// Draws the frame by `draw` with the mouse out of the way and no click, saves it as `file` and
// returns its pixels (RGB rows from the top).
template <typename Draw>
std::vector<uint8_t> panel_picture(const std::string& file, Draw draw) {
  test_pixel_projection();
  gfx_gl11.ClearColor(0.16f, 0.2f, 0.22f, 1.0f);
  gfx_gl11.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  mouse_x = mouse_y = 2;
  input_click = 0;
  draw();
  gfx_gl11.Finish();
  std::vector<uint8_t> image = test_read_screen_rgb();
  EXPECT_TRUE(test_save_png(file, screen_w, screen_h, 3, image.data(), false));
  return image;
}

// Whether the point (in interface units) differs from the plain background.
inline bool painted(const std::vector<uint8_t>& image, float ux, float uy) {
  size_t px = (size_t)(ux * ui_scale), py = (size_t)(uy * ui_scale);
  const uint8_t* p = &image[(py * screen_w + px) * 3];
  return std::abs(p[0] - 41) + std::abs(p[1] - 51) + std::abs(p[2] - 56) > 12;
}

// The head-up displays' shapes and the modes' single-channel texture in a real OpenGL
// compatibility context: a filled polygon, closed outlines, a soft disc fan and a gauge sector,
// and a 64 x 64 luminance image uploaded, uploaded again and drawn; read back, checked pixel by
// pixel where the shape is the point, and saved as ui_hud_shapes.png. The recording backend
// shows what each call hands on and what it refuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "app/app_main.h"
#include "render/gfx.h"
#include "support/pictures.h"
#include "support/ui_fake.h"
#include "support/x_session.h"
#include "ui/backend.h"
#include "ui/hud_shapes.h"
#include "ui/ui.h"

namespace {

const float k_pi = 3.14159265f;

// The 64 x 64 test image: 8 x 8 blocks of 8 x 8 pixels in a checker of 230 and 40, the top left
// block 128 so that a flipped or turned image shows; inverted, the checker swaps.
std::vector<uint8_t> wall_image(bool inverted) {
  std::vector<uint8_t> px(64 * 64);
  for (int32_t y = 0; y < 64; y++)
    for (int32_t x = 0; x < 64; x++) {
      bool light = ((x / 8 + y / 8) & 1) == (inverted ? 1 : 0);
      px[(size_t)y * 64 + (size_t)x] = (x < 8 && y < 8) ? 128 : light ? 230 : 40;
    }
  return px;
}

void draw_texture(uint32_t tex, float x, float y, float side) {
  gfx_gl11.Enable(GL_TEXTURE_2D);
  gfx_gl11.BindTexture(GL_TEXTURE_2D, tex);
  gfx_gl11.Color4f(1, 1, 1, 1);
  gfx_gl11.Begin(GL_QUADS);
  gfx_gl11.TexCoord2f(0, 0);
  gfx_gl11.Vertex2f(x, y);
  gfx_gl11.TexCoord2f(1, 0);
  gfx_gl11.Vertex2f(x + side, y);
  gfx_gl11.TexCoord2f(1, 1);
  gfx_gl11.Vertex2f(x + side, y + side);
  gfx_gl11.TexCoord2f(0, 1);
  gfx_gl11.Vertex2f(x, y + side);
  gfx_gl11.End();
  gfx_gl11.BindTexture(GL_TEXTURE_2D, 0);
  gfx_gl11.Disable(GL_TEXTURE_2D);
}

}  // namespace

TEST(HudShapes, CallsHandTheirPointsToTheBackendAndRefuseBadCounts) {
  ui_backend = &ui_fake_backend_polygons;
  ui_fake_state = UiFake{};
  float ring[2 * 4];
  ui_ring_points(ring, 4, 100.0f, 50.0f, 10.0f, 20.0f, 0.0f, k_pi / 2.0f);
  // Angles grow clockwise on the screen: 0 right, a quarter turn down.
  EXPECT_NEAR(ring[0], 110.0f, 1e-4f);
  EXPECT_NEAR(ring[1], 50.0f, 1e-4f);
  EXPECT_NEAR(ring[2], 100.0f, 1e-4f);
  EXPECT_NEAR(ring[3], 70.0f, 1e-4f);
  ui_line_loop(ring, 4, 0.1f, 0.2f, 0.3f, 0.4f);
  ui_polygon(ring, 4, 1, 0, 0, 1);
  const float centre[4] = {1, 1, 1, 1}, rim[4] = {1, 1, 1, 0};
  ui_fan(100.0f, 50.0f, ring, 4, centre, rim);
  ASSERT_EQ(ui_fake_state.ops.size(), 3u);
  EXPECT_EQ(ui_fake_state.ops[0].filled, 0);
  EXPECT_EQ(ui_fake_state.ops[0].points.size(), 8u);
  EXPECT_EQ(ui_fake_state.ops[1].filled, 1);
  // The fan starts at its centre with the centre's colour; the rim follows with the rim's.
  const UiFakeOp& fan = ui_fake_state.ops[2];
  ASSERT_EQ(fan.points.size(), 10u);
  EXPECT_EQ(fan.points[0], 100.0f);
  EXPECT_EQ(fan.points[1], 50.0f);
  EXPECT_EQ(fan.points[2], ring[0]);
  ASSERT_EQ(fan.point_colours.size(), 20u);
  EXPECT_EQ(fan.point_colours[3], 1.0f);
  EXPECT_EQ(fan.point_colours[7], 0.0f);
  // Too few or too many points draw nothing (no shape is cut short or read past its list).
  static float many[2 * (UI_SHAPE_POINTS_MAX + 1)] = {};
  ui_line_loop(many, 1, 1, 1, 1, 1);
  ui_polygon(many, 2, 1, 1, 1, 1);
  ui_fan(0, 0, many, 1, centre, rim);
  ui_line_loop(many, UI_SHAPE_POINTS_MAX + 1, 1, 1, 1, 1);
  ui_fan(0, 0, many, UI_SHAPE_POINTS_MAX + 1, centre, rim);
  EXPECT_EQ(ui_fake_state.ops.size(), 3u);
  ui_fan(0, 0, many, UI_SHAPE_POINTS_MAX, centre, rim);
  EXPECT_EQ(ui_fake_state.ops.size(), 4u);
  ui_backend = &ui_backend_gl;
}

TEST(HudShapes, PictureOfTheShapesAndTheLuminanceTexture) {
  XDisplay display;
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(test_open_gl_window(display, "head-up display shapes test"), "");
  ASSERT_GE(screen_w, 900);
  ASSERT_GE(screen_h, 600);
  ui_backend = &ui_backend_gl;

  // The wall image, made, then uploaded again into the same texture with the checker swapped.
  uint32_t tex = 0;
  std::vector<uint8_t> first = wall_image(false), second = wall_image(true);
  ASSERT_NE(gfx_luminance_texture(&tex, first.data(), 64, 64), 0u);
  uint32_t made = tex;
  EXPECT_EQ(gfx_luminance_texture(&tex, second.data(), 64, 64), made);
  EXPECT_EQ(gfx_gl11.GetError(), 0u);

  test_pixel_projection();
  gfx_gl11.ClearColor(0, 0, 0, 1);
  gfx_gl11.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  // A red triangle.
  const float tri[6] = {20, 20, 220, 20, 20, 220};
  ui_polygon(tri, 3, 1, 0, 0, 1);
  // A green square outline along pixel centres, its last side the loop's closing one.
  const float square[8] = {300.5f, 20.5f, 400.5f, 20.5f, 400.5f, 120.5f, 300.5f, 120.5f};
  ui_line_loop(square, 4, 0, 1, 0, 1);
  // A white ring of 40 points, as a sight draws it.
  float ring[2 * 40];
  ui_ring_points(ring, 40, 550.0f, 70.0f, 50.0f, 50.0f, 0.0f, 0.15708f);
  ui_line_loop(ring, 40, 1, 1, 1, 1);
  // A soft blob: white at the centre fading to nothing at the rim (33 rim points closing it).
  float rim[2 * 33];
  ui_ring_points(rim, 33, 150.0f, 400.0f, 80.0f, 80.0f, 0.0f, 0.19635f);
  const float white[4] = {1, 1, 1, 1}, clear[4] = {1, 1, 1, 0};
  ui_fan(150.0f, 400.0f, rim, 33, white, clear);
  // A gauge's quarter sector in orange, from angle 0 (right) a quarter turn on (down).
  float arc[2 * 9];
  ui_ring_points(arc, 9, 400.0f, 400.0f, 80.0f, 80.0f, 0.0f, k_pi / 16.0f);
  const float orange[4] = {1.0f, 0.5f, 0.0f, 1.0f};
  ui_fan(400.0f, 400.0f, arc, 9, orange, orange);
  // The wall image four times its size.
  draw_texture(tex, 600.0f, 300.0f, 256.0f);
  gfx_gl11.Finish();
  EXPECT_EQ(gfx_gl11.GetError(), 0u);
  std::vector<uint8_t> image = test_read_screen_rgb();
  EXPECT_TRUE(test_save_png("ui_hud_shapes.png", screen_w, screen_h, 3, image.data(), false));

  auto px = [&](int32_t x, int32_t y) { return &image[((size_t)y * screen_w + (size_t)x) * 3]; };
  // The brightest channel c around (x, y), one pixel either way (a line may fall on either
  // side of a pixel edge).
  auto near_max = [&](int32_t x, int32_t y, int32_t c) {
    int32_t m = 0;
    for (int32_t dy = -1; dy <= 1; dy++)
      for (int32_t dx = -1; dx <= 1; dx++) m = std::max<int32_t>(m, px(x + dx, y + dy)[c]);
    return m;
  };
  // Triangle: inside red, beyond its long side black.
  EXPECT_EQ(px(60, 60)[0], 255);
  EXPECT_EQ(px(60, 60)[1], 0);
  EXPECT_EQ(px(180, 180)[0], 0);
  // Square outline: the top, the right and the closing left side lit, the inside dark.
  EXPECT_EQ(near_max(350, 20, 1), 255);
  EXPECT_EQ(near_max(400, 70, 1), 255);
  EXPECT_EQ(near_max(300, 70, 1), 255);
  EXPECT_EQ(px(350, 70)[1], 0);
  // Ring: lit at its rim right and below the centre, dark inside and outside.
  EXPECT_EQ(near_max(600, 70, 0), 255);
  EXPECT_EQ(near_max(550, 120, 2), 255);
  EXPECT_EQ(px(550, 70)[0], 0);
  EXPECT_EQ(px(610, 70)[0], 0);
  // Soft blob: full at the centre, about half way out half, almost gone near the rim, nothing
  // beyond it.
  EXPECT_GE(px(150, 400)[0], 250);
  EXPECT_NEAR(px(190, 400)[0], 128, 8);
  EXPECT_NEAR(px(150, 360)[1], 128, 8);
  EXPECT_LE(px(226, 400)[0], 16);
  EXPECT_EQ(px(240, 400)[0], 0);
  // Gauge sector: the quarter below right filled in orange, the other quarters dark.
  const uint8_t* in = px(440, 440);
  EXPECT_EQ(in[0], 255);
  EXPECT_NEAR(in[1], 128, 1);
  EXPECT_EQ(in[2], 0);
  EXPECT_EQ(px(440, 360)[0], 0);
  EXPECT_EQ(px(360, 440)[0], 0);
  // The texture: every block shows the second upload's value in all three channels (one
  // channel, nearest filtering), the top left block marked, nothing turned or flipped.
  int32_t wrong = 0;
  for (int32_t by = 0; by < 8; by++)
    for (int32_t bx = 0; bx < 8; bx++) {
      const uint8_t* p = px(600 + bx * 32 + 16, 300 + by * 32 + 16);
      int32_t want = second[(size_t)(by * 8 + 4) * 64 + (size_t)(bx * 8 + 4)];
      for (int32_t c = 0; c < 3; c++) wrong += std::abs((int32_t)p[c] - want) > 1;
    }
  EXPECT_EQ(wrong, 0);
  EXPECT_NEAR(px(616, 316)[0], 128, 1);
  EXPECT_NEAR(px(648, 316)[0], 230, 1);
  EXPECT_NEAR(px(616, 348)[0], 230, 1);
  EXPECT_NEAR(px(648, 348)[0], 40, 1);
}

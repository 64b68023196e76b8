// The main fragment stage in a real OpenGL context: the materials that cut holes into their
// surface. A round inset is cut to its circle with a dark hole in the middle; clutter and
// the leaf cards have holes, but are not all hole. One flat instance faces the camera with
// the view-projection the identity; the sun shines straight at it, every cell is seen and
// the distance fog is off, so what is not drawn shows the blue clear colour.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/app_main.h"
#include "render/frame.h"
#include "render/gfx.h"
#include "render/model_kit.h"
#include "support/pictures.h"
#include "support/x_session.h"

namespace {

struct Shot {
  std::vector<uint8_t> px;
  const uint8_t* at(float nx, float ny) const {  // normalised device coordinates
    int32_t x = (int32_t)((nx * 0.5f + 0.5f) * (float)(screen_w - 1));
    int32_t y = (int32_t)((ny * 0.5f + 0.5f) * (float)(screen_h - 1));
    return &px[((size_t)y * (size_t)screen_w + (size_t)x) * 3];
  }
  static bool background(const uint8_t* p) { return p[2] > 200 && p[0] < 40 && p[1] < 40; }
};

// One flat box of half extents 0.5 x 0.02 x 0.5, its local xz turned to face the camera.
Shot draw_one(float material, float shape, float seed, float alpha) {
  mdl_begin_frame();
  mdl_shape = shape;
  mdl_seed = seed;
  mdl_alpha = alpha;
  mdl_rotate_x(1.5707963f);
  const float white[3] = {0.8f, 0.8f, 0.8f};
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.5f, 0.02f, 0.5f, 0.0f, white, material);
  mdl_shape = 0.0f;
  mdl_seed = 0.0f;
  mdl_alpha = 1.0f;

  GLuint p = gfx_prog_main;
  gfx_gl.BindBuffer(GL_ARRAY_BUFFER, gfx_instance_vbo);
  gfx_gl.BufferData(GL_ARRAY_BUFFER, (GLsizeiptr)sizeof(Instance) * mdl_instance_count, mdl_instances, GL_STREAM_DRAW);
  gfx_gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  gfx_gl11.Viewport(0, 0, screen_w, screen_h);
  gfx_gl11.Disable(GL_DEPTH_TEST);
  gfx_gl11.Disable(GL_BLEND);
  gfx_gl11.ClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  gfx_gl11.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gfx_gl.UseProgram(p);
  gfx_bind_instances(0);
  static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  // The light matrix puts every point beyond the shadow map's far end: nothing is shadowed.
  static const float no_shadow[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 1};
  gfx_gl.UniformMatrix4fv(gfx_gl.GetUniformLocation(p, "V"), 1, 0, identity);
  gfx_gl.UniformMatrix4fv(gfx_gl.GetUniformLocation(p, "W"), 1, 0, no_shadow);
  gfx_gl.Uniform1i(gfx_gl.GetUniformLocation(p, "S"), 0);
  gfx_gl.Uniform1i(gfx_gl.GetUniformLocation(p, "T"), 1);
  gfx_gl.Uniform1i(gfx_gl.GetUniformLocation(p, "Y"), 2);
  gfx_gl.Uniform1i(gfx_gl.GetUniformLocation(p, "Kc"), 3);
  gfx_gl.Uniform1i(gfx_gl.GetUniformLocation(p, "MapC"), 4);
  gfx_gl.Uniform3f(gfx_gl.GetUniformLocation(p, "I"), 0.0f, 0.0f, 5.0f);
  gfx_gl.Uniform3f(gfx_gl.GetUniformLocation(p, "J"), 0.0f, 0.0f, 1.0f);
  gfx_gl.Uniform3f(gfx_gl.GetUniformLocation(p, "Sc"), 3.0f, 3.0f, 3.0f);
  gfx_gl.Uniform3f(gfx_gl.GetUniformLocation(p, "Am"), 1.0f, 1.0f, 1.0f);
  gfx_gl.Uniform1f(gfx_gl.GetUniformLocation(p, "Vz"), 1.0f);
  gfx_gl.Uniform1f(gfx_gl.GetUniformLocation(p, "MN"), 26.0f);
  gfx_gl.Uniform1f(gfx_gl.GetUniformLocation(p, "MapArt"), 1.0f);
  gfx_gl.Uniform1f(gfx_gl.GetUniformLocation(p, "Ps"), 0.0f);
  gfx_gl.Uniform4f(gfx_gl.GetUniformLocation(p, "X"), 0.0f, 0.0f, 0.0f, 0.0f);
  gfx_gl.Uniform1i(gfx_gl.GetUniformLocation(p, "Mc"), 0);
  gfx_gl.DrawElementsInstanced(GL_TRIANGLES, gfx_lod_count[0], GL_UNSIGNED_SHORT,
                               (const void*)(uintptr_t)(gfx_lod_first[0] * 2), mdl_instance_count);
  gfx_gl11.Finish();
  Shot s;
  s.px.resize((size_t)screen_w * (size_t)screen_h * 3);
  gfx_gl11.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gfx_gl11.ReadPixels(0, 0, screen_w, screen_h, GL_RGB, GL_UNSIGNED_BYTE, s.px.data());
  return s;
}

// The share of background pixels on a grid over the square |x|, |y| < r (device units).
float hole_share(const Shot& s, float r) {
  int32_t holes = 0, all = 0;
  for (int32_t j = 0; j < 40; j++) {
    for (int32_t i = 0; i < 40; i++) {
      float x = ((float)i + 0.5f) / 40.0f * 2.0f * r - r, y = ((float)j + 0.5f) / 40.0f * 2.0f * r - r;
      holes += Shot::background(s.at(x, y)) ? 1 : 0;
      all++;
    }
  }
  return (float)holes / (float)all;
}

class MainFragment : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!display_.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
    ASSERT_EQ(test_open_gl_window(display_, "main fragment test"), "");
    ASSERT_EQ(gfx_unpack_shaders(), 1);
    gfx_init();
    ASSERT_EQ(gfx_error_text, nullptr) << gfx_error_text;
  }
  XDisplay display_;
};

}  // namespace

TEST_F(MainFragment, InsetIsCutToItsCircleWithADarkHole) {
  Shot s = draw_one(17.0f, 0.0f, 0.0f, 1.0f);
  EXPECT_TRUE(test_save_png("render_inset.png", screen_w, screen_h, 3, s.px.data(), true));
  // Inside the box's square but outside the circle: not drawn.
  EXPECT_TRUE(Shot::background(s.at(0.45f, 0.45f)));
  EXPECT_TRUE(Shot::background(s.at(-0.42f, -0.42f)));
  // The ring between the hole and the rim is lit; the hole in the middle is dark.
  const uint8_t* ring = s.at(0.3f, 0.0f);
  EXPECT_FALSE(Shot::background(ring));
  EXPECT_GT(ring[0] + ring[1] + ring[2], 3 * 80);
  const uint8_t* hole = s.at(0.0f, 0.0f);
  EXPECT_LT(hole[0] + hole[1] + hole[2], 3 * 25);
  // Outside the box nothing at all.
  EXPECT_TRUE(Shot::background(s.at(0.8f, 0.0f)));
}

TEST_F(MainFragment, ClutterAndLeafCardsHaveHolesButAreNotAllHole) {
  struct Case {
    float material, shape, seed;
    const char* name;
  } cases[] = {
      {9.0f, 0.0f, 3.0f, "clutter"},
      {23.0f, 94.0f, 5.0f, "needle leaves"},
      {23.0f, 95.0f, 5.0f, "broad leaves"},
  };
  for (const Case& c : cases) {
    Shot s = draw_one(c.material, c.shape, c.seed, 1.0f);
    float share = hole_share(s, 0.35f);
    EXPECT_GT(share, 0.08f) << c.name;
    EXPECT_LT(share, 0.85f) << c.name;
  }
  // Clutter with alpha 0.5 is drawn through a screen door: about half of what stood before.
  float solid = 1.0f - hole_share(draw_one(9.0f, 0.0f, 3.0f, 1.0f), 0.35f);
  float half = 1.0f - hole_share(draw_one(9.0f, 0.0f, 3.0f, 0.5f), 0.35f);
  EXPECT_GT(half, solid * 0.3f);
  EXPECT_LT(half, solid * 0.7f);
}

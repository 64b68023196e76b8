// The GPU set-up in a real OpenGL 3.3 compatibility context (Mesa on the test display):
// every program compiles and links, the variant builds, the targets are complete, one box
// instance drawn with the main program lands where its rows put it, and a broken source
// leaves its info log. Also the environment switches of the culling.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "platform/plat.h"
#include "render/frame.h"
#include "render/gfx.h"
#include "render/model_kit.h"
#include "support/x_session.h"

#include "support/pictures.h"

TEST(GfxSwitches, EachVariableSwitchesItsTest) {
  const char* names[] = {"DV_NOLOD", "DV_NOCULL", "DV_NOCULLSH", "DV_NOFR", "DV_NOOCC"};
  struct Case {
    const char* set;  // nullptr: none
    const char* value;
    int32_t want[6];
  } cases[] = {
      {nullptr, nullptr, {1, 1, 1, 1, 1, 1}},
      {"DV_NOLOD", "1", {0, 1, 1, 1, 1, 1}},
      {"DV_NOCULL", "yes", {1, 0, 1, 1, 1, 1}},
      {"DV_NOCULLSH", "1", {1, 1, 0, 1, 1, 1}},
      {"DV_NOFR", "1", {1, 1, 1, 0, 0, 1}},  // no frustum, so no occlusion either
      {"DV_NOOCC", "1", {1, 1, 1, 1, 0, 1}},
      {"DV_NOLOD", "", {1, 1, 1, 1, 1, 1}},  // an empty value does not count
  };
  for (const Case& c : cases) {
    for (const char* n : names) unsetenv(n);
    if (c.set) setenv(c.set, c.value, 1);
    gfx_read_switches();
    for (int32_t i = 0; i < 6; i++) EXPECT_EQ(gfx_switches[i], c.want[i]) << (c.set ? c.set : "none") << " " << i;
  }
  // Everything off but level of detail: [5] still reports a switch on; all three off: none.
  setenv("DV_NOCULL", "1", 1);
  setenv("DV_NOFR", "1", 1);
  gfx_read_switches();
  EXPECT_EQ(gfx_switches[5], 1);
  setenv("DV_NOLOD", "1", 1);
  gfx_read_switches();
  EXPECT_EQ(gfx_switches[5], 0);
  for (const char* n : names) unsetenv(n);
}

TEST(GfxSetup, ProgramsTargetsAndOneBoxInARealContext) {
  XDisplay display;
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(test_open_gl_window(display, "render test"), "");
  ASSERT_EQ(gfx_unpack_shaders(), 1);

  gfx_init();
  ASSERT_EQ(gfx_error_text, nullptr) << gfx_error_text;
  GLuint programs[] = {gfx_prog_main, gfx_prog_depth,    gfx_prog_uf,  gfx_prog_glow,
                       gfx_prog_leaf, gfx_prog_post, gfx_prog_temporal, gfx_prog_copy};
  for (GLuint p : programs) {
    ASSERT_NE(p, 0u);
    EXPECT_EQ(test_program_linked(p), 1) << p;
  }
  EXPECT_EQ(gfx_prog_scene, gfx_prog_main);
  EXPECT_NE(gfx_prog_uf, gfx_prog_main);
  EXPECT_EQ(gfx_prog_ufpk, 0u);
  // The temporal accumulation's targets wait for high graphics; then they are made once.
  EXPECT_EQ(gfx_post_fbo, 0u);
  EXPECT_EQ(gfx_history_fbo[0], 0u);
  gfx_temporal_targets();
  GLuint post = gfx_post_fbo;
  gfx_temporal_targets();
  EXPECT_EQ(gfx_post_fbo, post);
  // The low setting's smaller shadow map waits for its first frame; then it is made once, in
  // this context.
  EXPECT_EQ(gfx_shadow_low_fbo, 0u);
  gfx_shadow_low_target();
  GLuint low = gfx_shadow_low_fbo;
  gfx_shadow_low_target();
  EXPECT_EQ(gfx_shadow_low_fbo, low);
  EXPECT_NE(gfx_shadow_low_tex, gfx_shadow_tex);
  GLuint fbos[] = {gfx_shadow_fbo, gfx_shadow_low_fbo, gfx_msaa_fbo, gfx_resolve_fbo, gfx_post_fbo,
                   gfx_history_fbo[0], gfx_history_fbo[1]};
  for (GLuint f : fbos) {
    ASSERT_NE(f, 0u);
    gfx_gl.BindFramebuffer(GL_FRAMEBUFFER, f);
    EXPECT_EQ(gfx_gl.CheckFramebufferStatus(GL_FRAMEBUFFER), (GLenum)GL_FRAMEBUFFER_COMPLETE) << f;
  }
  gfx_gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
  // The UF+PK variant, built later by the frame, builds as well.
  GLuint ufpk = gfx_build_variant("#define UF\n#define PK\n");
  EXPECT_NE(ufpk, 0u);
  EXPECT_EQ(gfx_error_text, nullptr);

  // One emissive red box of half extents 0.5 at the origin, with the view-projection the
  // identity: it must cover the middle of the screen and nothing near the corners.
  mdl_begin_frame();
  mdl_glow = 1.0f;
  const float red[3] = {1.0f, 0.0f, 0.0f};
  mdl_box_at(0.0f, 0.0f, 0.0f, 0.5f, 0.5f, 0.5f, 0.1f, red, 5);
  gfx_gl.BindBuffer(GL_ARRAY_BUFFER, gfx_instance_vbo);
  gfx_gl.BufferData(GL_ARRAY_BUFFER, (GLsizeiptr)sizeof(Instance) * mdl_instance_count, mdl_instances, GL_STREAM_DRAW);
  gfx_gl11.Viewport(0, 0, screen_w, screen_h);
  gfx_gl11.Disable(GL_DEPTH_TEST);
  gfx_gl11.ClearColor(0.0f, 0.0f, 1.0f, 1.0f);
  gfx_gl11.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  gfx_gl.UseProgram(gfx_prog_main);
  gfx_bind_instances(0);
  static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  gfx_gl.UniformMatrix4fv(gfx_gl.GetUniformLocation(gfx_prog_main, "V"), 1, 0, identity);
  // The shadow sampler and the fog map must sit on units of their own.
  gfx_gl.Uniform1i(gfx_gl.GetUniformLocation(gfx_prog_main, "S"), 0);
  gfx_gl.Uniform1i(gfx_gl.GetUniformLocation(gfx_prog_main, "T"), 1);
  gfx_gl.Uniform1i(gfx_gl.GetUniformLocation(gfx_prog_main, "Y"), 2);
  gfx_gl.Uniform1i(gfx_gl.GetUniformLocation(gfx_prog_main, "Kc"), 3);
  gfx_gl.Uniform1i(gfx_gl.GetUniformLocation(gfx_prog_main, "MapC"), 4);
  gfx_gl.DrawElementsInstanced(GL_TRIANGLES, gfx_lod_count[0], GL_UNSIGNED_SHORT,
                               (const void*)(uintptr_t)(gfx_lod_first[0] * 2), mdl_instance_count);
  gfx_gl11.Finish();
  std::vector<uint8_t> px((size_t)screen_w * screen_h * 3);
  gfx_gl11.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gfx_gl11.ReadPixels(0, 0, screen_w, screen_h, GL_RGB, GL_UNSIGNED_BYTE, px.data());
  auto at = [&](int32_t x, int32_t y) { return &px[((size_t)y * screen_w + x) * 3]; };
  const uint8_t* centre = at(screen_w / 2, screen_h / 2);
  EXPECT_GT(centre[0], 200);
  EXPECT_LT(centre[2], 50);
  const uint8_t* corner = at(screen_w / 10, screen_h / 10);
  EXPECT_LT(corner[0], 50);
  EXPECT_GT(corner[2], 200);
  // The box's edge: the square covers x from 1/4 to 3/4 of the width.
  EXPECT_GT(at(screen_w * 27 / 100, screen_h / 2)[0], 200);
  EXPECT_LT(at(screen_w * 23 / 100, screen_h / 2)[0], 50);
  EXPECT_TRUE(test_save_png("render_one_box.png", screen_w, screen_h, 3, px.data(), true));

  // A shader that does not compile: the info log, and still a program name.
  GLuint broken = gfx_build_program(gfx_source(GFX_SRC_MAIN_VERTEX), "#version 330 compatibility\nvoid main() { x = 1; }\n");
  EXPECT_NE(broken, 0u);
  ASSERT_EQ(gfx_error_text, gfx_log_buffer);
  EXPECT_GT(std::strlen(gfx_log_buffer), 0u);
  EXPECT_LT(std::strlen(gfx_log_buffer), (size_t)GFX_LOG_SIZE);
  std::string first_log = gfx_log_buffer;
  // A failed variant is no failure of its own: the earlier text stays as it was. The fault is
  // in the code, not an #error: Mesa's shader cache looks a source up after the preprocessor,
  // so a text whose only fault is an #error line can be taken for the cached main program.
  EXPECT_EQ(gfx_build_variant("void broken_variant() { no_such_name = 1; }\n"), 0u);
  EXPECT_EQ(gfx_error_text, gfx_log_buffer);
  EXPECT_EQ(first_log, gfx_log_buffer);
  gfx_error_text = nullptr;
  EXPECT_EQ(gfx_build_variant("void broken_variant() { no_such_name = 1; }\n"), 0u);
  EXPECT_EQ(gfx_error_text, nullptr);
}

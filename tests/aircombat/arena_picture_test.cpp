// The arena's terrain and cave roof drawn by the real renderer from the air camera behind the own
// ship at the start of a match, open and with caves, at 1280 x 720. The frames are saved under the
// build folder to be looked at; the check catches a frame without ground.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "aircombat/aircombat.h"
#include "aircombat/match.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/update.h"
#include "data/rules.h"
#include "render/camera.h"
#include "render/frame.h"
#include "support/headless_battle.h"
#include "../scene/scene_pictures.h"

namespace {

void draw_arena(uint8_t caves, const char* name) {
  SCOPED_TRACE(name);
  ASSERT_TRUE(headless_load_rules());
  std::vector<uint8_t> m(16 + 88, 0);
  m[0] = (uint8_t)m.size();
  m[2] = 246, m[3] = 2, m[6] = 2, m[8] = 77, m[12] = 60, m[14] = caves;
  for (int i = 0; i < 2; i++) {
    uint8_t* e = &m[16 + 44 * i];
    e[4] = (uint8_t)i, e[6] = 3, e[10] = 100, e[12] = 100;
  }
  game_state = WORLD;
  game_time = 100.0f;
  ASSERT_EQ(air_start_from_message(m.data(), (int32_t)m.size()), 1);
  ASSERT_EQ(game_state, (uint32_t)FAC);
  air_update(0.05f);
  cam_update();
  gfx_frame();
  gfx_gl11.Finish();
  std::vector<uint8_t> rgb = test_read_screen_rgb();
  test_save_png(name, screen_w, screen_h, 3, rgb.data(), false);
  // The lower half of the picture is ground: it is not one flat colour.
  int64_t varied = 0, n = 0;
  size_t row = (size_t)screen_w * 3;
  for (int32_t y = screen_h / 2; y < screen_h; y++)
    for (int32_t x = 0; x < screen_w; x += 4) {
      const uint8_t* p = &rgb[(size_t)y * row + (size_t)x * 3];
      const uint8_t* q = &rgb[(size_t)y * row + (size_t)(x + 2) * 3];
      varied += p[0] != q[0] || p[1] != q[1] || p[2] != q[2];
      n++;
    }
  EXPECT_GT((float)varied / (float)n, 0.2f) << "the ground shows no relief";
  air_leave();
}

}  // namespace

// The open arena and the caves in one window: the context, its programs and the driver's compiled
// shaders are made once for the two.
TEST(AirArenaPicture, OpenAndCaveArenasFromBehindTheOwnShip) {
  XDisplay display(true, "1280x720x24");
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(scene_test_gl_start(display, "air arena"), "");
  draw_arena(0, "air_arena_open_1280.png");
  if (HasFatalFailure()) return;
  draw_arena(1, "air_arena_caves_1280.png");
}

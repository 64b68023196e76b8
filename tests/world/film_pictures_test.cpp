// The story films as the player sees them: the whole WORLD frame (film camera, scene, overlay)
// drawn in a real compatibility context at three moments of every scene kind, saved as
// film_kind_<kk>_<m>.png, and a subtitle moment in both languages (film_subtitle_<lang>.png).
// Each frame is checked for a lit scene between the bars. The screen is 640 x 360: the same camera,
// scene, bars and subtitles at a third of the full-HD scale, about a third of the software
// renderer's time of 1280 x 720 (the world scene's own pictures are drawn at the full sizes).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/settings.h"
#include "app/update.h"
#include "net/net.h"
#include "render/gfx.h"
#include "render/gl_api.h"
#include "support/pictures.h"
#include "support/x_session.h"
#include "world/film/film.h"
#include "world/film_support.h"
#include "world/world.h"
#include "../scene/scene_pictures.h"
#include "../ui/battle_pictures.h"

namespace {

// Mean brightness of the picture's middle band (between the bars).
double middle_brightness(const std::vector<uint8_t>& rgb) {
  double sum = 0.0;
  int64_t n = 0;
  for (int32_t y = screen_h / 4; y < screen_h * 3 / 4; y += 4)
    for (int32_t x = 0; x < screen_w; x += 4, n++) {
      const uint8_t* p = &rgb[((size_t)y * screen_w + x) * 3];
      sum += p[0] + p[1] + p[2];
    }
  return sum / (3.0 * (double)n);
}

std::vector<uint8_t> frame(const std::string& name) {
  gfx_frame();
  gfx_gl11.Finish();
  std::vector<uint8_t> rgb = test_read_screen_rgb();
  test_save_png(name, screen_w, screen_h, 3, rgb.data(), false);
  return rgb;
}

constexpr const char* kScreen = "640x360x24";

// The frame as the player sees it, in a real compatibility context; false with the reason as a
// test failure when no context can be made.
bool start_pictures(XDisplay& display) {
  if (!display.usable()) return false;
  EXPECT_EQ(scene_test_gl_start(display, "film pictures"), "");
  EXPECT_EQ(battle_picture_prepare(), "");
  ui_scale = (float)screen_h * (1.0f / 1080.0f);
  game_state = WORLD;
  wmode = 1;
  ship_cell_x = 40;
  ship_cell_y = -25;
  game_time = 200.0f;
  input_click = 0;
  return true;
}

// Three moments of each scene kind from first to last, each saved and checked for a lit scene
// between the bars.
void three_moments_of_kinds(int32_t first, int32_t last) {
  for (int32_t kind = first; kind <= last; kind++) {
    ASSERT_TRUE(film_test_seek_kind(kind)) << kind;
    float d = (float)film_shots[film_shot].duration * 0.1f;
    float at[3] = {0.25f * d, 0.55f * d, 0.9f * d};
    float now = film_shot_time;
    for (int32_t m = 0; m < 3; m++) {
      film_test_play(at[m] - now);
      now = at[m];
      char name[48];
      snprintf(name, sizeof name, "film_kind_%02d_%d.png", kind, m);
      std::vector<uint8_t> rgb = frame(name);
      EXPECT_GT(middle_brightness(rgb), 4.0) << name;
      EXPECT_EQ(gfx_gl11.GetError(), 0u) << name;
    }
    film_stop();
  }
}

// Every scene kind in one process: the context, its programs and the driver's compiled shaders
// are made once for all of them.
TEST(FilmPictures, ThreeMomentsOfEverySceneKindAndSubtitlesInBothLanguages) {
  XDisplay display(true, kScreen);
  if (!start_pictures(display)) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  three_moments_of_kinds(1, FILM_SCENE_KINDS);
  // A long spoken line, fully typed, in each language.
  for (int32_t lang : {0, 1}) {
    cfg_language = lang;
    data_apply_language();
    film_start(0, -1);
    film_test_play(3.0f);
    frame(std::string("film_subtitle_") + (lang ? "en" : "ru") + ".png");
    film_stop();
  }
}

}  // namespace

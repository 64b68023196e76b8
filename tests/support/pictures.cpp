#include "support/pictures.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/app_main.h"
#include "platform/plat.h"
#include "render/gfx.h"
#include "support/x_session.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

std::string test_open_gl_window(const XDisplay& display, const char* title) {
  setenv("DISPLAY", display.name.c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  if (!plat_screen_size(&screen_w, &screen_h)) return "no screen size";
  if (!plat_window_create(title, screen_w, screen_h)) return "no window";
  if (!plat_gl_create_context()) return "no OpenGL context";
  if (gfx_load_gl() != 1) return std::string("no OpenGL 3.3 entry points: ") + plat_gl_string(2);
  return "";
}

bool test_save_png(const std::string& name, int32_t w, int32_t h, int32_t channels, const uint8_t* pixels,
                   bool rows_bottom_up) {
  size_t row = (size_t)w * channels;
  std::vector<uint8_t> upright(pixels, pixels + row * h);
  if (rows_bottom_up) {
    for (int32_t y = 0; y < h; y++) std::memcpy(&upright[y * row], pixels + (size_t)(h - 1 - y) * row, row);
  }
  std::string path = std::string(DV_TEST_BUILD_DIR) + "/" + name;
  return stbi_write_png(path.c_str(), w, h, channels, upright.data(), (int)row) != 0;
}

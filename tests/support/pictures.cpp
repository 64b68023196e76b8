#include "support/pictures.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "net/net.h"
#include "platform/plat.h"
#include "render/gfx.h"
#include "support/x_session.h"
#include "ui/backend.h"
#include "ui/ui.h"

#include <zlib.h>

// The pictures are saved for people to look at, and a run saves hundreds of them: zlib's fastest
// level packs a picture several times quicker than the writer's own compressor at its default
// level, and into a file of about the same size.
static unsigned char* picture_deflate(unsigned char* data, int data_len, int* out_len, int /*quality*/) {
  uLongf size = compressBound((uLong)data_len);
  unsigned char* out = (unsigned char*)std::malloc(size);
  if (!out) return nullptr;
  if (compress2(out, &size, data, (uLong)data_len, Z_BEST_SPEED) != Z_OK) {
    std::free(out);
    return nullptr;
  }
  *out_len = (int)size;
  return out;
}

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBIW_ZLIB_COMPRESS picture_deflate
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

std::string test_open_base_interface_window(const XDisplay& display, const char* title) {
  std::string failed = test_open_gl_window(display, title);
  if (!failed.empty()) return failed;
  ui_backend = &ui_backend_gl;
  gfx_font_atlas();
  if (ui_font_texture == 0u) return "no font atlas";
  ui_scale = (float)screen_h * (1.0f / 1080.0f);
  ui_theme = 1;
  wmode = 1;
  online_mode = 1;
  net_state = NET_ONLINE;
  game_state = BASE;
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
  // Each row's difference from its left neighbour (rather than the writer trying every filter on
  // every row): nearly as small a file for a rendered picture, in a fraction of the time.
  stbi_write_force_png_filter = 1;
  return stbi_write_png(path.c_str(), w, h, channels, upright.data(), (int)row) != 0;
}

void test_pixel_projection() {
  gfx_gl11.Viewport(0, 0, screen_w, screen_h);
  gfx_gl11.Disable(GL_DEPTH_TEST);
  gfx_gl11.Disable(GL_CULL_FACE);
  gfx_gl11.MatrixMode(GL_PROJECTION);
  gfx_gl11.LoadIdentity();
  gfx_gl11.Ortho(0, screen_w, screen_h, 0, -1, 1);
  gfx_gl11.MatrixMode(GL_MODELVIEW);
  gfx_gl11.LoadIdentity();
  gfx_gl11.Enable(GL_BLEND);
  gfx_gl11.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

std::vector<uint8_t> test_read_screen_rgb() {
  size_t row = (size_t)screen_w * 3;
  std::vector<uint8_t> px(row * (size_t)screen_h), image(px.size());
  gfx_gl11.PixelStorei(GL_PACK_ALIGNMENT, 1);
  gfx_gl11.ReadPixels(0, 0, screen_w, screen_h, GL_RGB, GL_UNSIGNED_BYTE, px.data());
  for (int32_t y = 0; y < screen_h; y++) std::memcpy(&image[(size_t)y * row], &px[(size_t)(screen_h - 1 - y) * row], row);
  return image;
}

int32_t test_program_linked(uint32_t program) {
  GLint ok = 0;
  gfx_gl.GetProgramiv(program, GL_LINK_STATUS, &ok);
  return ok;
}

bool test_hand_pictures() {
  const char* v = std::getenv("DV_HAND_PICTURES");
  return v && std::string(v) == "1";
}

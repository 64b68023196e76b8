// Helpers shared by the fuzz targets: an input read in pieces, and the recording 2D backend set
// up the way the screens are drawn on a full HD screen.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "app/app_main.h"
#include "app/input.h"
#include "tests/support/ui_fake.h"
#include "ui/ui.h"

// Reads an input piece by piece: each take fills its destination from the next bytes, and with
// zeros where the input has run out.
struct FuzzReader {
  const uint8_t* data;
  size_t size;
  size_t at = 0;
  void take(void* dst, size_t n) {
    size_t k = size - at < n ? size - at : n;
    std::memset(dst, 0, n);
    std::memcpy(dst, data + at, k);
    at += k;
  }
};

// The recording backend on a 1920 x 1080 screen at scale 1, with glyph advances like the real
// font's (8 to 44 pixels, the same every run).
inline void fuzz_ui_install() {
  ui_fake_install();
  for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 8 + (g * 7) % 37;
  screen_w = 1920;
  screen_h = 1080;
  ui_scale = 1.0f;
}

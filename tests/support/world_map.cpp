// The world map picture (see world_map.h).
#include "support/world_map.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include "world/gen.h"
#include "world/world.h"

namespace {

struct Rgb {
  uint8_t r, g, b;
};

// One colour per terrain kind: sea blues, lake blue, sand shores, green lands from dry ochre to
// dark wet forest, brown hills, grey peaks, settlement reds and a pond teal.
const Rgb k_terrain[21] = {
    {18, 42, 96},    // 0 deep sea
    {36, 76, 140},   // 1 sea
    {52, 112, 188},  // 2 lake or inland water
    {222, 206, 150}, // 3 low shore
    {182, 168, 128}, // 4 high shore
    {88, 110, 78},   // 5 swamp
    {120, 168, 84},  // 6
    {88, 150, 64},   // 7
    {40, 100, 44},   // 8 wet forest
    {150, 128, 88},  // 9 hills
    {200, 200, 206}, // 10 peaks
    {160, 170, 92},  // 11
    {214, 190, 120}, // 12 dry
    {130, 180, 120}, // 13 island land
    {196, 120, 96},  // 14 village
    {206, 84, 66},   // 15 town
    {150, 40, 40},   // 16 town core
    {214, 110, 150}, // 17 harbour
    {64, 160, 160},  // 18 pond
    {112, 160, 72},  // 19
    {186, 174, 104}, // 20 steppe
};

}  // namespace

std::vector<uint8_t> world_map_render(int32_t x0, int32_t y0, int32_t w, int32_t h, int32_t scale) {
  int32_t pw = w * scale, ph = h * scale;
  std::vector<uint8_t> rgb((size_t)pw * ph * 3);
  for (int32_t j = 0; j < h; j++) {
    for (int32_t i = 0; i < w; i++) {
      int32_t x = (int32_t)((uint32_t)x0 + (uint32_t)i), y = (int32_t)((uint32_t)y0 + (uint32_t)j);
      int32_t t = wgen_cell_terrain(x, y);
      uint16_t f = wgen_cell_flags(x, y);
      int32_t road = wgen_is_water(t) ? 0 : world_road_value(x, y);
      Rgb c = k_terrain[t < 21 ? t : 0];
      if (f & WGEN_FLAG_RIVER) c = (f & WGEN_FLAG_WIDE) ? Rgb{30, 90, 210} : Rgb{70, 130, 230};
      if (road == 1) c = {176, 150, 110};
      if (road >= 2) c = {220, 150, 120};
      if (f & WGEN_FLAG_ROUTE) c = (f & WGEN_FLAG_MAJOR) ? Rgb{90, 60, 40} : Rgb{130, 96, 64};
      if (f & WGEN_FLAG_BRIDGE) c = {250, 250, 250};
      for (int32_t v = 0; v < scale; v++) {
        uint8_t* p = &rgb[(((size_t)j * scale + v) * pw + (size_t)i * scale) * 3];
        for (int32_t u = 0; u < scale; u++, p += 3) {
          p[0] = c.r;
          p[1] = c.g;
          p[2] = c.b;
        }
      }
    }
  }
  return rgb;
}

bool world_map_save_png(const std::string& path, int32_t w, int32_t h, const std::vector<uint8_t>& rgb) {
  return stbi_write_png(path.c_str(), w, h, 3, rgb.data(), w * 3) != 0;
}

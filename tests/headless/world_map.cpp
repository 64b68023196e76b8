// The world map tool: writes a picture of the generated world (terrain kinds, rivers, lakes,
// settlements, routes and grid roads) of a window of cells to a PNG file. Run by hand:
//   build/tests/dv_world_map seed x0 y0 width height [pixels per cell] out.png
#include <cstdio>
#include <cstdlib>

#include "core/rng.h"
#include "support/world_map.h"

int main(int argc, char** argv) {
  if (argc != 7 && argc != 8) {
    std::fprintf(stderr, "usage: dv_world_map seed x0 y0 width height [pixels per cell] out.png\n");
    return 2;
  }
  world_seed = (uint32_t)std::strtoul(argv[1], nullptr, 0);
  int32_t x0 = (int32_t)std::strtol(argv[2], nullptr, 0), y0 = (int32_t)std::strtol(argv[3], nullptr, 0);
  int32_t w = std::atoi(argv[4]), h = std::atoi(argv[5]);
  int32_t scale = argc == 8 ? std::atoi(argv[6]) : 1;
  if (w < 1 || h < 1 || w > 8192 || h > 8192 || scale < 1 || scale > 16 || (int64_t)w * h * scale * scale > 64 << 20) {
    std::fprintf(stderr, "dv_world_map: the window must be 1..8192 cells a side, 1..16 pixels a cell\n");
    return 2;
  }
  const char* out = argv[argc - 1];
  if (!world_map_save_png(out, w * scale, h * scale, world_map_render(x0, y0, w, h, scale))) {
    std::fprintf(stderr, "dv_world_map: cannot write %s\n", out);
    return 1;
  }
  return 0;
}

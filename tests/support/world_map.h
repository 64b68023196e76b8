// A picture of the generated world: every cell of a window as one square of pixels, coloured by
// its terrain kind, with rivers, lakes, settlements, routes, grid roads and bridges drawn over it.
// For people to look at (tests save it under the build folder; dv_world_map writes one by hand).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// RGB rows from the top for the cells x0 .. x0 + w - 1, y0 .. y0 + h - 1 of the world of the
// current world_seed, each cell scale x scale pixels (north, smaller y, at the top).
std::vector<uint8_t> world_map_render(int32_t x0, int32_t y0, int32_t w, int32_t h, int32_t scale);

// The picture written as a PNG file at path; false when it cannot be written.
bool world_map_save_png(const std::string& path, int32_t w, int32_t h, const std::vector<uint8_t>& rgb);

// Measures for pictures laid out as a grid of equal cells, each showing one object on an empty
// background: what a cell covers, how its colours and its fine detail are spread, and how far
// two cells lie apart; plus the tone curve that turns the scene's linear colour into a
// picture, and small block-letter labels written into the saved picture.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// A read-back page: 8-bit RGB rows from the bottom up (as GL reads them) and the depth of each
// pixel (1 where nothing was drawn).
struct PicturePage {
  int32_t w = 0, h = 0;
  std::vector<uint8_t> rgb;
  std::vector<float> depth;
};

// The scene colour as the game's post pass shapes it, without its screen effects: exposure
// 1.35, the filmic curve c (2.51 c + 0.03) / (c (2.43 c + 0.59) + 0.14) and gamma 1/2.2.
uint8_t picture_tone(float linear);

// What one cell shows. The colour histogram has 6 levels a channel (216 bins), the detail
// histogram 8 bins of the luminance step to the right and upward neighbours where both are
// covered (0..1, 2..3, 4..7, 8..15, 16..31, 32..63, 64..127, 128..255).
enum { CELL_COLOUR_BINS = 216, CELL_DETAIL_BINS = 8 };
struct CellStats {
  int32_t x = 0, y = 0, w = 0, h = 0;  // the cell's rectangle, rows from the bottom
  int32_t covered = 0;                 // pixels something was drawn on
  float coverage = 0.0f;               // covered / all pixels of the cell
  float colour[CELL_COLOUR_BINS] = {};
  float detail[CELL_DETAIL_BINS] = {};
};
CellStats cell_stats(const PicturePage& page, int32_t x, int32_t y, int32_t w, int32_t h);

// How far two cells of the same size lie apart, each part 0..1:
// - pixels: of the pixels covered in either cell, the share where only one of them is
//   covered or the colours differ by more than 24 of 255 in some channel (cell against cell,
//   pixel for pixel: the same object drawn the same way at the same place in its cell gives 0);
// - colour: half the summed absolute difference of the colour histograms (0 for the same mix
//   of colours wherever they lie);
// - detail: the same for the detail histograms.
struct CellDistance {
  float pixels = 0.0f, colour = 0.0f, detail = 0.0f;
};
CellDistance cell_distance(const PicturePage& page, const CellStats& a, const CellStats& b);

// Writes text in 3 x 5 block letters (digits, A-Z, '.', '-', '/', '+', ' ') scaled by two,
// white on a dark box, with its top-left corner at (x, y) counted from the top of the page.
void picture_label(PicturePage& page, int32_t x, int32_t y, const std::string& text);

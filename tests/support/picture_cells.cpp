/*
 * Turns a rendered page into numbers that can be compared. Each cell is first reduced to coverage
 * and two normalised histograms, and a pair of those results is then compared together with the
 * page they came from, because the pixel share is read again from the page itself. Depth decides
 * what counts as the object, so background colour never enters a measure. Block letters can be
 * stamped into the same page; they change colours but not depth. Rows are stored from the bottom
 * up, while labels are placed from the top.
 */
#include "support/picture_cells.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Negative and NaN input both fail the first test and become 0. A linear 1.0 becomes 1.35 after
// exposure, about 0.860 after the curve, about 0.934 after gamma, and so 238.
uint8_t picture_tone(float linear) {
  float c = linear > 0.0f ? linear * 1.35f : 0.0f;
  c = c * (2.51f * c + 0.03f) / (c * (2.43f * c + 0.59f) + 0.14f);
  // The curve levels off near 2.51 / 2.43, slightly above 1, so without the upper clamp very
  // bright input would overflow the byte.
  c = std::pow(std::min(std::max(c, 0.0f), 1.0f), 1.0f / 2.2f);
  return (uint8_t)std::lround(c * 255.0f);
}

namespace {

// Nothing is bounds-checked here or in pixel_at, so cells must lie wholly inside the page.
bool covered_at(const PicturePage& page, int32_t x, int32_t y) { return page.depth[(size_t)y * page.w + x] < 1.0f; }

const uint8_t* pixel_at(const PicturePage& page, int32_t x, int32_t y) {
  return &page.rgb[((size_t)y * page.w + x) * 3];
}

float luma(const uint8_t* p) { return 0.3f * p[0] + 0.59f * p[1] + 0.11f * p[2]; }

// The step is truncated before it is binned: 5.9 becomes 5, passes the edges 2 and 4 but not 8,
// and lands in bin 2. The last bin takes everything from 128 up.
int32_t detail_bin(float step) {
  int32_t s = (int32_t)step, bin = 0;
  for (int32_t edge = 2; bin < CELL_DETAIL_BINS - 1 && s >= edge; edge *= 2) bin++;
  return bin;
}

// Two histograms that each sum to 1 and share no bin differ by 2 in total, so halving keeps the
// result within 0..1. An all-zero histogram against a full one gives 0.5.
float half_l1(const float* a, const float* b, int32_t n) {
  float sum = 0.0f;
  for (int32_t i = 0; i < n; i++) sum += std::fabs(a[i] - b[i]);
  return 0.5f * sum;
}

}  // namespace

CellStats cell_stats(const PicturePage& page, int32_t x, int32_t y, int32_t w, int32_t h) {
  CellStats s;
  s.x = x, s.y = y, s.w = w, s.h = h;
  int32_t steps = 0;
  for (int32_t j = y; j < y + h; j++) {
    for (int32_t i = x; i < x + w; i++) {
      if (!covered_at(page, i, j)) continue;
      const uint8_t* p = pixel_at(page, i, j);
      s.covered++;
      // Each channel falls to a level 0..5, and the three levels form a base-6 number: (255, 128,
      // 0) gives 5 * 36 + 3 * 6 + 0 = 198.
      s.colour[(p[0] * 6 / 256) * 36 + (p[1] * 6 / 256) * 6 + p[2] * 6 / 256] += 1.0f;
      // The step to the right and to the pixel above, inside the cell and on the object.
      if (i + 1 < x + w && covered_at(page, i + 1, j)) {
        s.detail[detail_bin(std::fabs(luma(p) - luma(pixel_at(page, i + 1, j))))] += 1.0f;
        steps++;
      }
      // Looking only right and up visits each neighbouring pair once.
      if (j + 1 < y + h && covered_at(page, i, j + 1)) {
        s.detail[detail_bin(std::fabs(luma(p) - luma(pixel_at(page, i, j + 1))))] += 1.0f;
        steps++;
      }
    }
  }
  s.coverage = (float)s.covered / (float)(w * h > 0 ? w * h : 1);
  // An empty cell divides by 1, which leaves its histograms all zero instead of NaN.
  float n = (float)(s.covered > 0 ? s.covered : 1);
  for (float& c : s.colour) c /= n;
  for (float& d : s.detail) d /= (float)(steps > 0 ? steps : 1);
  return s;
}

// Both stats must have been taken from this same page. Cells of unequal size are compared pixel
// for pixel over their common width and height only, while the histograms still describe the whole
// cells.
CellDistance cell_distance(const PicturePage& page, const CellStats& a, const CellStats& b) {
  CellDistance d;
  int32_t w = std::min(a.w, b.w), h = std::min(a.h, b.h);
  int32_t either = 0, apart = 0;
  for (int32_t j = 0; j < h; j++) {
    for (int32_t i = 0; i < w; i++) {
      bool ca = covered_at(page, a.x + i, a.y + j), cb = covered_at(page, b.x + i, b.y + j);
      // Background shared by both cells is left out, so a small object's differences are not
      // diluted by empty space.
      if (!ca && !cb) continue;
      either++;
      if (ca != cb) {
        apart++;
        continue;
      }
      const uint8_t* pa = pixel_at(page, a.x + i, a.y + j);
      const uint8_t* pb = pixel_at(page, b.x + i, b.y + j);
      for (int32_t k = 0; k < 3; k++) {
        if (std::abs((int32_t)pa[k] - (int32_t)pb[k]) > 24) {
          apart++;
          // One differing channel is enough; stopping here keeps a pixel from being counted up to
          // three times.
          break;
        }
      }
    }
  }
  d.pixels = either > 0 ? (float)apart / (float)either : 0.0f;
  d.colour = half_l1(a.colour, b.colour, CELL_COLOUR_BINS);
  d.detail = half_l1(a.detail, b.detail, CELL_DETAIL_BINS);
  return d;
}

// ---- block letters --------------------------------------------------------------------------

namespace {

struct Glyph {
  char c;
  const char* rows;  // 5 rows of 3, '#' set
};

const Glyph kGlyphs[] = {
    {'0', "####.##.##.####"}, {'1', ".#.##..#..#.###"}, {'2', "##...#.#.#..###"}, {'3', "##...#.#...###."},
    {'4', "#.##.####..#..#"}, {'5', "####..##...###."}, {'6', ".###..####.####"}, {'7', "###..#.#..#..#."},
    {'8', "####.#####.####"}, {'9', "####.####..###."}, {'.', ".............#."}, {'-', "......###......"},
    {'/', "..#..#.#.#..#.."}, {'+', "....#.###.#...."}, {'A', ".#.#.####.##.##"}, {'B', "##.#.###.#.###."},
    {'C', ".###..#..#...##"}, {'D', "##.#.##.##.###."}, {'E', "####..##.#..###"}, {'F', "####..##.#..#.."},
    {'G', ".###..#.##.#.##"}, {'H', "#.##.####.##.##"}, {'I', "###.#..#..#.###"}, {'J', "..#..#..##.#.#."},
    {'K', "#.##.###.#.##.#"}, {'L', "#..#..#..#..###"}, {'M', "#.#####.##.##.#"}, {'N', "##.#.##.##.##.#"},
    {'O', ".#.#.##.##.#.#."}, {'P', "##.#.###.#..#.."}, {'Q', ".#.#.##.###..##"}, {'R', "##.#.###.#.##.#"},
    {'S', ".###...#...###."}, {'T', "###.#..#..#..#."}, {'U', "#.##.##.##.####"}, {'V', "#.##.##.##.#.#."},
    {'W', "#.##.#######.##"}, {'X', "#.##.#.#.#.##.#"}, {'Y', "#.##.#.#..#..#."}, {'Z', "###..#.#.#..###"},
};

const char* glyph_rows(char c) {
  // Lower-case letters share the capital shapes. A character without a glyph, such as the space,
  // gives null.
  if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
  for (const Glyph& g : kGlyphs)
    if (g.c == c) return g.rows;
  return nullptr;
}

// Flips the row to the page's bottom-up order, so y_top 0 on a page 100 high writes row 99. Pixels
// off the page are dropped, which lets a label hang over an edge.
void put(PicturePage& page, int32_t x, int32_t y_top, const uint8_t rgb[3]) {
  int32_t y = page.h - 1 - y_top;
  if (x < 0 || y < 0 || x >= page.w || y >= page.h) return;
  uint8_t* p = &page.rgb[((size_t)y * page.w + x) * 3];
  p[0] = rgb[0], p[1] = rgb[1], p[2] = rgb[2];
}

}  // namespace

void picture_label(PicturePage& page, int32_t x, int32_t y, const std::string& text) {
  // A letter is 6 pixels wide plus a gap of 2. With the margin, two letters need a box 2 * 8 + 2 =
  // 18 wide, and its height is 10 for the letter plus 2 above and below.
  const int32_t scale = 2, advance = 4 * scale;
  const uint8_t dark[3] = {10, 10, 12}, white[3] = {235, 235, 225};
  int32_t width = (int32_t)text.size() * advance + scale;
  for (int32_t j = 0; j < 5 * scale + 2 * scale; j++)
    for (int32_t i = 0; i < width; i++) put(page, x + i, y + j, dark);
  for (size_t n = 0; n < text.size(); n++) {
    const char* rows = glyph_rows(text[n]);
    // The position comes from n, so a skipped character still leaves its blank space.
    if (!rows) continue;
    for (int32_t r = 0; r < 5; r++) {
      for (int32_t col = 0; col < 3; col++) {
        if (rows[r * 3 + col] != '#') continue;
        for (int32_t j = 0; j < scale; j++)
          for (int32_t i = 0; i < scale; i++)
            put(page, x + scale + (int32_t)n * advance + col * scale + i, y + scale + r * scale + j, white);
      }
    }
  }
}

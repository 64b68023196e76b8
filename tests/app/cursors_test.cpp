// The three cursors drawn by code: their strokes, their black outline, the transparent centre
// of the crosses, the enemy cursor's red dot. The pictures are saved under the build folder.
#include <gtest/gtest.h>

#include <string>

#include "app/app_main.h"

#include "support/pictures.h"

namespace {

struct Cursor {
  uint32_t px[APP_CURSOR_SIZE * APP_CURSOR_SIZE];
  explicit Cursor(int32_t i) { app_cursor_pixels(i, px); }
  uint32_t at(int row, int col) const { return px[row * APP_CURSOR_SIZE + col]; }
};

const uint32_t WHITE = 0xFFFFFFFFu, CYAN = 0xFF66F2FFu, RED = 0xFFFF5040u, BLACK = 0xFF000000u, CLEAR = 0u;

}  // namespace

TEST(Cursors, PixelsOfTheThreeShapes) {
  Cursor c0(0), c1(1), c2(2);
  struct Case {
    const Cursor* c;
    int row, col;
    uint32_t want;
  } cases[] = {
      {&c0, 15, 5, WHITE},   // the left arm
      {&c0, 14, 5, BLACK},   // its outline
      {&c0, 15, 15, CLEAR},  // the centre of the cross is open
      {&c0, 16, 12, BLACK},  // the outline runs along the arm
      {&c0, 15, 4, CLEAR},   // past the arm's end
      {&c0, 15, 13, CLEAR},  // the arms start 3 from the centre
      {&c0, 25, 15, WHITE},  // the lower arm reaches row 25
      {&c0, 26, 15, CLEAR},
      {&c0, 0, 0, CLEAR},
      {&c1, 15, 10, CYAN},   // arms from 3 to 7
      {&c1, 15, 8, CYAN},    // arms end 7 from the centre
      {&c1, 15, 7, CLEAR},   // between the arm and the ring
      {&c1, 15, 4, CYAN},    // the ring of radius 11
      {&c1, 15, 5, BLACK},   // its outline inside
      {&c1, 15, 3, BLACK},   // and outside
      {&c1, 15, 15, CLEAR},
      {&c2, 15, 15, RED},    // the centre dot
      {&c2, 15, 1, RED},     // arms reach 14 from the centre
      {&c2, 15, 14, BLACK},  // the dot's outline
      {&c2, 15, 12, CLEAR},  // between the dot and the arm
      {&c2, 4, 15, RED},     // ring and arm meet
  };
  for (const Case& k : cases) {
    EXPECT_EQ(k.c->at(k.row, k.col), k.want) << "cursor " << (k.c - &c0) << " row " << k.row << " col " << k.col;
  }
}

TEST(Cursors, SymmetricAboutTheHotSpotAndOnlyThreeColours) {
  for (int32_t i = 0; i < APP_CURSORS; i++) {
    Cursor c(i);
    int coloured = 0;
    for (int r = 0; r <= 30; r++) {
      for (int k = 0; k <= 30; k++) {
        uint32_t p = c.at(r, k);
        // Mirrored and transposed about (15, 15): the shape has no favoured side.
        EXPECT_EQ(p, c.at(30 - r, k)) << i << " " << r << " " << k;
        EXPECT_EQ(p, c.at(r, 30 - k)) << i << " " << r << " " << k;
        EXPECT_EQ(p, c.at(k, r)) << i << " " << r << " " << k;
        EXPECT_TRUE(p == CLEAR || p == BLACK || p == (i == 0 ? WHITE : i == 1 ? CYAN : RED));
        coloured += p != CLEAR && p != BLACK;
      }
    }
    EXPECT_GT(coloured, 20) << i;
  }
}

TEST(Cursors, SavedForPeopleToLookAt) {
  // Three cursors side by side on grey, scaled four times.
  const int scale = 4, w = 3 * 40 * scale, h = 40 * scale;
  std::string rgb((size_t)w * h * 3, (char)0x60);
  for (int32_t i = 0; i < APP_CURSORS; i++) {
    Cursor c(i);
    for (int y = 0; y < h; y++) {
      for (int x = 0; x < 40 * scale; x++) {
        int r = y / scale - 4, k = x / scale - 4;
        if (r < 0 || k < 0 || r >= APP_CURSOR_SIZE || k >= APP_CURSOR_SIZE) continue;
        uint32_t p = c.at(r, k);
        if ((p >> 24) == 0) continue;
        size_t o = ((size_t)y * w + (size_t)(i * 40 * scale + x)) * 3;
        rgb[o] = (char)(p >> 16);
        rgb[o + 1] = (char)(p >> 8);
        rgb[o + 2] = (char)p;
      }
    }
  }
  EXPECT_TRUE(test_save_png("cursors.png", w, h, 3, (const uint8_t*)rgb.data(), false));
}

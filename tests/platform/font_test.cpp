// The interface font: the substitute found through fontconfig, glyphs drawn into a byte
// image on the cell's baseline with whole-pixel advances and never outside the clip, and a
// system without the fonts failing with a reason instead of crashing.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/plat.h"
#include "support/temp_dir.h"

// fontconfig reads its configuration from this file when the font is opened: one that lists
// only an empty folder leaves the system without fonts.
static void use_empty_font_config(const TempDir& dir) {
  std::string fonts = dir.file("fonts");
  mkdir(fonts.c_str(), 0700);
  std::string conf = dir.file("fonts.conf");
  write_whole_file(conf, "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n<fontconfig><dir>" + fonts +
                             "</dir><cachedir>" + dir.file("cache") + "</cachedir></fontconfig>\n");
  setenv("FONTCONFIG_FILE", conf.c_str(), 1);
}

TEST(PlatFont, OpensTheSubstituteAndDrawsOnTheBaseline) {
  ASSERT_TRUE(plat_font_open(46, 600)) << plat_font_description();
  std::string desc = plat_font_description();
  // Roboto Condensed at a semibold request is its Medium or Bold face; DejaVu only without it.
  EXPECT_TRUE(desc.find("Roboto Condensed") != std::string::npos || desc.find("DejaVu Sans Condensed") != std::string::npos)
      << desc;
  int32_t ascent = plat_font_ascent();
  EXPECT_GE(ascent, 38);
  EXPECT_LE(ascent, 48);

  std::vector<uint8_t> image(128 * 128, 0);
  auto bounds = [&](int32_t* x0, int32_t* y0, int32_t* x1, int32_t* y1) {
    *x0 = *y0 = 1 << 20;
    *x1 = *y1 = -1;
    for (int32_t y = 0; y < 128; y++)
      for (int32_t x = 0; x < 128; x++)
        if (image[y * 128 + x]) {
          *x0 = std::min(*x0, x), *y0 = std::min(*y0, y), *x1 = std::max(*x1, x), *y1 = std::max(*y1, y);
        }
  };
  // 'H' stands on the baseline: its bottom row is the baseline's, its top a cap height above.
  int32_t adv_h = plat_font_draw_char('H', image.data(), 128, 10, 20, 0, 0, 128, 128);
  int32_t x0, y0, x1, y1;
  bounds(&x0, &y0, &x1, &y1);
  EXPECT_GE(adv_h, 20);
  EXPECT_LE(adv_h, 40);
  EXPECT_NEAR(y1, 20 + ascent - 1, 1);
  EXPECT_NEAR(y1 - y0, 32, 4);
  EXPECT_GE(x0, 10);
  EXPECT_LT(x1, 10 + adv_h);

  // Advances are whole pixels of the character's own width; a space draws nothing.
  std::fill(image.begin(), image.end(), 0);
  int32_t adv_space = plat_font_draw_char(' ', image.data(), 128, 10, 20, 0, 0, 128, 128);
  bounds(&x0, &y0, &x1, &y1);
  EXPECT_EQ(x1, -1);
  EXPECT_GT(adv_space, 5);
  EXPECT_LT(adv_space, adv_h);
  EXPECT_GT(plat_font_draw_char('W', nullptr, 0, 0, 0, 0, 0, 0, 0), plat_font_draw_char('i', nullptr, 0, 0, 0, 0, 0, 0, 0));

  // The clip holds: a glyph drawn half outside a small window writes only inside it.
  std::fill(image.begin(), image.end(), 0);
  plat_font_draw_char(0x0416, image.data(), 128, 30, 30, 40, 40, 60, 60);  // Ж
  int32_t outside = 0, inside = 0;
  for (int32_t y = 0; y < 128; y++)
    for (int32_t x = 0; x < 128; x++) {
      bool in = x >= 40 && x < 60 && y >= 40 && y < 60;
      if (image[y * 128 + x]) (in ? inside : outside)++;
    }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(inside, 20);

  // The arrow Roboto lacks comes from the second face; a character no face has draws blank.
  std::fill(image.begin(), image.end(), 0);
  EXPECT_GT(plat_font_draw_char(0x2192, image.data(), 128, 10, 20, 0, 0, 128, 128), 0);
  bounds(&x0, &y0, &x1, &y1);
  EXPECT_GE(x1, 0) << "the arrow has no pixels";
  std::fill(image.begin(), image.end(), 0);
  plat_font_draw_char(0xE000, image.data(), 128, 10, 20, 0, 0, 128, 128);  // private use
  bounds(&x0, &y0, &x1, &y1);
  EXPECT_EQ(x1, -1);

  plat_font_close();
  EXPECT_EQ(plat_font_draw_char('H', image.data(), 128, 10, 20, 0, 0, 128, 128), -1);
  EXPECT_EQ(plat_font_ascent(), 0);
}

TEST(PlatFont, NoFontsIsAClearFailure) {
  TempDir dir;
  use_empty_font_config(dir);
  EXPECT_FALSE(plat_font_open(46, 600));
  std::string why = plat_font_description();
  EXPECT_NE(why.find("fonts-roboto-unhinted"), std::string::npos) << why;
  EXPECT_NE(why.find("fonts-dejavu-extra"), std::string::npos) << why;
  std::vector<uint8_t> image(64 * 64, 0);
  EXPECT_EQ(plat_font_draw_char('A', image.data(), 64, 4, 2, 0, 0, 64, 64), -1);
  EXPECT_FALSE(plat_font_open(0, 600));
  unsetenv("FONTCONFIG_FILE");
}

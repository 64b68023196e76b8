// Interface text: the glyph set, width measuring, one-line text with its shadow and colour
// codes as quads through the recording backend, the theme filter, and the atlas rasterised
// from the real substitute font (and left blank, with a log line, without one).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/input.h"
#include "app/log.h"
#include "support/temp_dir.h"
#include "support/ui_fake.h"
#include "ui/ui.h"

namespace {

// Advances easy to add up: 20 pixels at 46, the space 12, 'i' 8, 'W' 40.
void set_advances() {
  for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 20;
  ui_glyph_advance[0] = 12;
  ui_glyph_advance['i' - 32] = 8;
  ui_glyph_advance['W' - 32] = 40;
}

struct TextTest : ::testing::Test {
  void SetUp() override {
    ui_fake_install();
    set_advances();
    ui_scale = 1.0f;
    ui_y_offset = 0;
    ui_theme = 1;
  }
};

}  // namespace

TEST(UiGlyphs, TheGlyphSetAndItsInverse) {
  struct Case {
    char16_t ch;
    int32_t glyph;
  } cases[] = {
      {u' ', 0},      {u'A', 33},     {0x7F, 95},     {0x0400, 96},   {0x0401, 97},   {0x0410, 112},
      {0x0451, 177},  {0x045F, 191},  {0x00B7, 192},  {0x00D7, 193},  {0x2014, 194},  {0x221E, 195},
      {0x2026, 196},  {0x00AB, 197},  {0x00BB, 198},  {0x2192, 199},  {0x00E9, 0},    {u'\n', 0},
      {0x1F, 0},      {0x0460, 0},    {0x03FF, 0},    {0x2193, 0},    {0, 0},         {1, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(ui_glyph_index(c.ch), c.glyph) << std::hex << (int)c.ch;
  for (int32_t g = 0; g < UI_GLYPHS; g++) EXPECT_EQ(ui_glyph_index(ui_glyph_char(g)), g) << g;
  EXPECT_EQ(ui_glyph_char(-1), 0);
  EXPECT_EQ(ui_glyph_char(200), 0);
}

TEST_F(TextTest, WidthSkipsCodesAndScalesFrom46) {
  struct Case {
    float size;
    const char16_t* text;
    float want;
  } cases[] = {
      {46, u"Hi", 28},
      {23, u"Hi", 14},
      {46, u"\x01\x02\x01", 0},
      {46, u"a\x01" u"b\x02", 40},
      {46, u"\u00e9", 12},   // outside the set: a space's width
      {46, u"a\nb", 52},     // a line feed is a space
      {92, u"W W", 184},
      {46, u"", 0},
      {46, nullptr, 0},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(ui_text_width(c.size, c.text), c.want) << c.size;
}

TEST_F(TextTest, ShadowPassThenColourPassWithHighlightCodes) {
  ui_scale = 2.0f;
  ui_y_offset = 10;
  ui_text(100, 50, 23, u"a\x01" u"b\x02" u"c", 0.2f, 0.7f, 0.85f, 0.5f, 0);
  ASSERT_EQ(ui_fake_state.unbalanced, 0);
  auto texts = ui_fake_state.texts();
  ASSERT_EQ(texts.size(), 2u);
  ASSERT_TRUE(ui_fake_state.rects().empty());
  // Size 23 is half of 46: quads of side 32, the glyph origin 2 and 1 pixels into them, pens
  // stepping by 10. The shadow sits 1.5 x ui_scale right and down, black at 0.8 alpha.
  const UiFakeOp& shadow = *texts[0];
  ASSERT_EQ(shadow.text(), u"abc");
  for (size_t i = 0; i < 3; i++) {
    const UiFakeGlyph& q = shadow.glyphs[i];
    EXPECT_FLOAT_EQ(q.x, 103.0f - 2.0f + 10.0f * i);
    EXPECT_FLOAT_EQ(q.y, 63.0f - 1.0f);
    EXPECT_FLOAT_EQ(q.side, 32.0f);
    EXPECT_FLOAT_EQ(q.r + q.g + q.b, 0.0f);
    EXPECT_FLOAT_EQ(q.a, 0.4f);
  }
  const UiFakeOp& colour = *texts[1];
  ASSERT_EQ(colour.text(), u"abc");
  EXPECT_FLOAT_EQ(colour.glyphs[0].x, 98.0f);
  EXPECT_FLOAT_EQ(colour.glyphs[0].y, 59.0f);
  // The text's own colour passes the amber filter; the highlight does not, and its alpha is
  // at least 0.9.
  const float own[4] = {0.85f, 0.82f * 0.7f, 1.1f * 0.2f, 0.5f};
  const float high[4] = {1.0f, 0.36f, 0.28f, 0.9f};
  const float* want[3] = {own, high, own};
  for (size_t i = 0; i < 3; i++) {
    const UiFakeGlyph& q = colour.glyphs[i];
    EXPECT_FLOAT_EQ(q.r, want[i][0]) << i;
    EXPECT_FLOAT_EQ(q.g, want[i][1]) << i;
    EXPECT_FLOAT_EQ(q.b, want[i][2]) << i;
    EXPECT_FLOAT_EQ(q.a, want[i][3]) << i;
  }
  // Texture coordinates cover the glyph's whole cell.
  ui_fake_clear();
  ui_text(0, 0, 46, u"\u0416", 1, 1, 1, 1, 0);  // Ж, glyph 118: column 6, row 7
  ASSERT_EQ(ui_fake_state.texts().size(), 2u);
  EXPECT_EQ(ui_fake_state.texts()[1]->glyphs[0].glyph, 118);
}

TEST_F(TextTest, AlignmentAndWhatDrawsNothing) {
  struct Case {
    int32_t align;
    float first_x;  // the first glyph quad's left at size 46 (origin 4 pixels in)
  } cases[] = {{0, 500 - 4}, {1, 500 - 14 - 4}, {2, 500 - 28 - 4}, {-1, 500 - 28 - 4}, {7, 500 - 28 - 4}};
  for (const Case& c : cases) {
    ui_fake_clear();
    ui_text(500, 0, 46, u"Hi", 1, 1, 1, 1, c.align);
    ASSERT_EQ(ui_fake_state.texts().size(), 2u);
    EXPECT_FLOAT_EQ(ui_fake_state.texts()[1]->glyphs[0].x, c.first_x) << c.align;
  }
  // Nothing but codes, an empty text and no text at all draw nothing.
  ui_fake_clear();
  ui_text(0, 0, 46, u"\x01\x02", 1, 1, 1, 1, 1);
  ui_text(0, 0, 46, u"", 1, 1, 1, 1, 0);
  ui_text(0, 0, 46, nullptr, 1, 1, 1, 1, 0);
  EXPECT_TRUE(ui_fake_state.ops.empty());
  // A character outside the set draws the space's blank quad and takes its width.
  ui_text(0, 0, 46, u"\u00e9x", 1, 1, 1, 1, 0);
  const UiFakeOp& c = *ui_fake_state.texts()[1];
  EXPECT_EQ(c.text(), u" x");
  EXPECT_FLOAT_EQ(c.glyphs[1].x - c.glyphs[0].x, 12.0f);
}

TEST(UiTheme, FilterTable) {
  struct Case {
    int32_t theme;
    float in[3], out[3];
  } cases[] = {
      {1, {0.2f, 0.7f, 0.85f}, {0.85f, 0.82f * 0.7f, 1.1f * 0.2f}},  // blue turns amber
      {1, {0.3f, 0.95f, 1.0f}, {1.0f, 0.82f * 0.95f, 1.1f * 0.3f}},
      {1, {0.0f, 0.0f, 0.09f}, {0.09f, 0.0f, 0.0f}},
      {1, {1.0f, 1.0f, 1.0f}, {1.0f, 0.96f, 0.86f}},                 // white turns warm
      {1, {0.95f, 0.91f, 0.93f}, {0.95f, 0.91f * 0.96f, 0.93f * 0.86f}},
      {1, {0.1f, 0.9f, 0.5f}, {0.1f, 0.9f, 0.5f}},  // blue above red but far below green
      {1, {0.5f, 0.5f, 0.58f}, {0.5f, 0.5f, 0.58f}},  // exactly 0.08 above red is not enough
      {1, {1.0f, 0.36f, 0.28f}, {1.0f, 0.36f, 0.28f}},
      {0, {0.2f, 0.7f, 0.85f}, {0.2f, 0.7f, 0.85f}},  // theme off: unfiltered
      {0, {1.0f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}},
  };
  for (const Case& c : cases) {
    ui_theme = c.theme;
    float r = c.in[0], g = c.in[1], b = c.in[2];
    ui_theme_color(&r, &g, &b);
    EXPECT_FLOAT_EQ(r, c.out[0]) << c.in[0] << " " << c.in[1] << " " << c.in[2];
    EXPECT_FLOAT_EQ(g, c.out[1]) << c.in[0] << " " << c.in[1] << " " << c.in[2];
    EXPECT_FLOAT_EQ(b, c.out[2]) << c.in[0] << " " << c.in[1] << " " << c.in[2];
  }
}

TEST(UiAtlas, EveryGlyphSitsWholeInItsCell) {
  static uint8_t pixels[UI_ATLAS_SIZE * UI_ATLAS_SIZE];
  ASSERT_EQ(ui_font_rasterise(pixels), 1);
  int32_t empty_cells = 0;
  for (int32_t g = 0; g < UI_GLYPHS; g++) {
    int32_t cx = (g % 16) * 64, cy = (g / 16) * 64;
    int32_t x0 = 64, y0 = 64, x1 = -1, y1 = -1;
    for (int32_t y = 0; y < 64; y++)
      for (int32_t x = 0; x < 64; x++)
        if (pixels[(cy + y) * UI_ATLAS_SIZE + cx + x] > 0) {
          x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
    // The space and DEL are blank; every other glyph, the whole Cyrillic block included, has
    // pixels, all clear of the cell's edges (nothing was clipped).
    if (g == 0 || g == 95) {
      EXPECT_EQ(x1, -1) << g;
      if (x1 < 0) empty_cells++;
      continue;
    }
    ASSERT_GE(x1, 0) << "glyph " << g << " (U+" << std::hex << (int)ui_glyph_char(g) << ") is blank";
    EXPECT_GE(x0, 1) << g;
    EXPECT_GE(y0, 1) << g;
    EXPECT_LE(x1, 62) << g;
    EXPECT_LE(y1, 62) << g;
    EXPECT_GT(ui_glyph_advance[g], 0) << g;
    EXPECT_LE(ui_glyph_advance[g], 56) << g;
  }
  EXPECT_EQ(empty_cells, 2);
  // Rows 13 to 15 of the texture stay empty.
  for (int32_t i = 13 * 64 * UI_ATLAS_SIZE; i < UI_ATLAS_SIZE * UI_ATLAS_SIZE; i++) ASSERT_EQ(pixels[i], 0) << i;
  // Letters stand on one baseline: 'H' and 'Н' end on the same row, 'p' below it.
  auto bottom = [&](int32_t g) {
    int32_t cx = (g % 16) * 64, cy = (g / 16) * 64, last = -1;
    for (int32_t y = 0; y < 64; y++)
      for (int32_t x = 0; x < 64; x++)
        if (pixels[(cy + y) * UI_ATLAS_SIZE + cx + x] > 128) last = y;
    return last;
  };
  EXPECT_EQ(bottom(ui_glyph_index(u'H')), bottom(ui_glyph_index(0x041D)));
  EXPECT_GT(bottom(ui_glyph_index(u'p')), bottom(ui_glyph_index(u'H')) + 5);
  EXPECT_GT(ui_glyph_advance[ui_glyph_index(u'W')], ui_glyph_advance[ui_glyph_index(u'i')]);
  EXPECT_GT(ui_glyph_advance[0], 5);
  // A sentence at size 46 measures what its glyph advances add up to.
  EXPECT_GT(ui_text_width(46, u"Привет, мир"), 150.0f);
}

TEST(UiAtlas, BuiltOnceThroughTheBackend) {
  ui_fake_install();
  gfx_font_atlas();
  EXPECT_EQ(ui_fake_state.uploads, 1);
  EXPECT_EQ(ui_font_texture, 77u);
}

// The glyphs rasterised on their own thread at start give the very atlas and advances that
// rasterising in place gives; a second atlas without the thread rasterises in place again.
static std::vector<uint8_t> g_uploaded;
static uint32_t capture_atlas_upload(const uint8_t* pixels) {
  g_uploaded.assign(pixels, pixels + (size_t)UI_ATLAS_SIZE * UI_ATLAS_SIZE);
  return 78;
}

TEST(UiAtlas, RasterisedOnItsThreadTheSameAsInPlace) {
  std::vector<uint8_t> in_place((size_t)UI_ATLAS_SIZE * UI_ATLAS_SIZE);
  ASSERT_EQ(ui_font_rasterise(in_place.data()), 1);
  std::vector<int32_t> advances(ui_glyph_advance, ui_glyph_advance + UI_GLYPHS);
  UiBackend capture = ui_fake_backend;
  capture.atlas_upload = capture_atlas_upload;
  ui_backend = &capture;
  for (int32_t threaded = 1; threaded >= 0; threaded--) {
    std::memset(ui_glyph_advance, 0, sizeof ui_glyph_advance);
    g_uploaded.clear();
    if (threaded) ui_font_atlas_begin();
    gfx_font_atlas();
    EXPECT_EQ(ui_font_texture, 78u) << threaded;
    EXPECT_TRUE(g_uploaded == in_place) << threaded;
    EXPECT_TRUE(std::vector<int32_t>(ui_glyph_advance, ui_glyph_advance + UI_GLYPHS) == advances) << threaded;
  }
}

TEST(UiAtlas, WithoutFontsTheGlyphsStayBlankAndTheLogSaysWhy) {
  TempDir dir;
  std::string fonts = dir.file("fonts");
  mkdir(fonts.c_str(), 0700);
  write_whole_file(dir.file("fonts.conf"), "<?xml version=\"1.0\"?>\n<fontconfig><dir>" + fonts + "</dir><cachedir>" +
                                               dir.file("cache") + "</cachedir></fontconfig>\n");
  setenv("FONTCONFIG_FILE", dir.file("fonts.conf").c_str(), 1);
  setenv("DV_GLDIR", dir.path.c_str(), 1);
  ui_fake_install();
  for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 9;
  gfx_font_atlas();
  EXPECT_EQ(ui_fake_state.uploads, 1);  // a blank texture: text draws as nothing
  for (int32_t g = 0; g < UI_GLYPHS; g++) ASSERT_EQ(ui_glyph_advance[g], 0) << g;
  std::string log = read_whole_file(log_file_path());
  EXPECT_NE(log.find("FONT interface font: neither Roboto Condensed"), std::string::npos) << log;
  unsetenv("FONTCONFIG_FILE");
}

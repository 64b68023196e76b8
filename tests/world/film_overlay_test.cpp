// The film overlay through the recording interface kit: the fade from black and the letterbox at
// their times, cuts through black where the time of day changes, the typed subtitle, its split
// and shrinking, every spoken line of both languages fitting its box with the real font, and a
// click that ends the film.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/settings.h"
#include "data/datafile.h"
#include "net/net.h"
#include "net/pump.h"
#include "support/temp_dir.h"
#include "support/ui_fake.h"
#include "world/film/film.h"
#include "world/film_support.h"
#include "world/world.h"

namespace {

struct FilmOverlay : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(film_test_install_data(1));
    ui_fake_install();
    for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 20;
    screen_w = 1920, screen_h = 1080, ui_scale = 1.0f;
    game_state = WORLD;
    input_click = 0;
  }
  void TearDown() override {
    film_running = 0;
    game_state = MENU;
  }
  static void play(float seconds) { film_test_play(seconds); }
  // The full-screen black rectangle of the fades (alpha), -1 when none was drawn.
  static float black_fade() {
    for (const UiFakeOp* r : ui_fake_state.rects())
      if (r->w == 1920.0f && r->h == 1080.0f && r->r == 0.0f && r->g == 0.0f && r->b == 0.0f) return r->a;
    return -1.0f;
  }
  // The height of the top bar (the black rectangle at 0, 0 the screen's width and less high).
  static float bar_height() {
    for (const UiFakeOp* r : ui_fake_state.rects())
      if (r->x == 0.0f && r->y == 0.0f && r->w == 1920.0f && r->h < 1080.0f && r->a == 1.0f) return r->h;
    return -1.0f;
  }
  static std::vector<std::u16string> subtitle_texts() {
    std::vector<std::u16string> out;
    for (const UiFakeOp* t : ui_fake_state.colour_passes())
      if (t->r == 1.0f && std::fabs(t->g - 0.96f) < 1e-6f) out.push_back(t->text());
    return out;
  }
};

TEST_F(FilmOverlay, FadeInAndLetterboxAtTheirTimes) {
  film_start(1, -1);
  film_draw_overlay();
  EXPECT_FLOAT_EQ(black_fade(), 1.0f);
  EXPECT_FLOAT_EQ(bar_height(), 0.0f);
  play(0.7f);
  ui_fake_clear();
  film_draw_overlay();
  EXPECT_NEAR(bar_height(), 0.12f * 1080.0f, 0.01f);
  EXPECT_NEAR(black_fade(), 1.0f - math_smoothstep(0.0f, 0.9f, film_time), 1e-5f);
  play(1.0f);
  ui_fake_clear();
  film_draw_overlay();
  EXPECT_EQ(black_fade(), -1.0f);  // faded in: no black at all
  // The last half second closes the bars and fades to black.
  play(14.0f - 1.7f - 0.05f);
  ASSERT_EQ(film_running, 1);
  ui_fake_clear();
  film_draw_overlay();
  EXPECT_LT(bar_height(), 0.12f * 1080.0f * 0.1f);
  EXPECT_GT(black_fade(), 0.9f);
}

TEST_F(FilmOverlay, TimeOfDayChangesCutThroughBlack) {
  struct Case {
    int32_t film, shot;
    bool dip;
  };
  const Case cases[] = {{5, 27, false}, {1, 14, true}};  // 16 -> 16 and 14 -> 8
  for (const Case& c : cases) {
    film_start(c.film, -1);
    while (film_running && film_shot < c.shot) film_update(1.0f / 60.0f);
    ASSERT_EQ(film_shot, c.shot);
    ui_fake_clear();
    film_draw_overlay();
    float fade = black_fade();
    if (c.dip) EXPECT_GT(fade, 0.9f) << c.shot;
    else EXPECT_EQ(fade, -1.0f) << c.shot;
    film_stop();
  }
}

TEST_F(FilmOverlay, SubtitleTypesAtFiftyFiveCharactersASecond) {
  film_start(1, -1);
  const std::u16string line = film_text(9);
  ASSERT_GT(line.size(), 20u);
  film_line_clock = 0.29f;
  ui_fake_clear();
  film_draw_subtitle(line.c_str(), 1.0f, 100.0f);
  EXPECT_TRUE(subtitle_texts().empty());
  film_line_clock = 0.3f + 10.5f / 55.0f;
  ui_fake_clear();
  film_draw_subtitle(line.c_str(), 1.0f, 100.0f);
  ASSERT_EQ(subtitle_texts().size(), 1u);
  EXPECT_EQ(subtitle_texts()[0], line.substr(0, 10));
  film_line_clock = 10.0f;
  ui_fake_clear();
  film_draw_subtitle(line.c_str(), 1.0f, 100.0f);
  EXPECT_EQ(subtitle_texts()[0], line);
}

TEST_F(FilmOverlay, SplitAtTheMiddleBlankAndShrinkWithoutOne) {
  FilmSubtitleLayout l;
  // 40 characters of 20 px at size 46 are 487 px at 28: one line.
  std::u16string forty(40, u'a');
  forty[20] = u' ';
  film_subtitle_layout(forty.c_str(), 1920.0f, 1.0f, &l);
  EXPECT_EQ(l.split, -1);
  EXPECT_EQ(l.size[0], 28.0f);
  // 140 characters (1704 px) are wider than 0.84 W: split at the blank nearest the middle.
  std::u16string long_text(140, u'b');
  long_text[30] = long_text[66] = long_text[75] = u' ';
  film_subtitle_layout(long_text.c_str(), 1920.0f, 1.0f, &l);
  EXPECT_EQ(l.split, 66);  // |132 - 140| = 8 beats |150 - 140| = 10
  EXPECT_EQ(l.size[0], 28.0f);
  // Without a blank the text stays one line, shrunk to 16 at most (128 units kept).
  for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 46;
  std::u16string solid(200, u'c');
  film_subtitle_layout(solid.c_str(), 1920.0f, 1.0f, &l);
  EXPECT_EQ(l.split, -1);
  EXPECT_EQ(l.size[0], 16.0f);
  for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 20;
  // Two lines: the second keeps the first one's size and sits below it.
  film_line_clock = 100.0f;
  ui_fake_clear();
  film_draw_subtitle(long_text.c_str(), 1.0f, 0.0f);
  std::vector<const UiFakeOp*> passes = ui_fake_state.colour_passes();
  std::vector<std::u16string> texts = subtitle_texts();
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], long_text.substr(0, 66));
  EXPECT_EQ(texts[1], long_text.substr(67));
}

TEST_F(FilmOverlay, EverySpokenLineFitsItsBoxInBothLanguages) {
  std::vector<uint8_t> pixels(UI_ATLAS_SIZE * UI_ATLAS_SIZE);
  ASSERT_EQ(ui_font_rasterise(pixels.data()), 1);
  struct Screen {
    int32_t w, h;
  };
  for (int32_t lang : {0, 1}) {
    cfg_language = lang;
    data_apply_language();
    for (Screen sc : {Screen{1920, 1080}, Screen{1280, 720}}) {
      float u = (float)sc.h / 1080.0f;
      for (int32_t line = 1; line <= FILM_LINES; line++) {
        const char16_t* text = film_text(line);
        ASSERT_GT(std::char_traits<char16_t>::length(text), 0u) << lang << " line " << line;
        for (const char16_t* p = text; *p; p++) EXPECT_TRUE(*p == u' ' || ui_glyph_index(*p) != 0) << lang << " line " << line;
        FilmSubtitleLayout l;
        film_subtitle_layout(text, (float)sc.w, u, &l);
        // Full size, and every line inside the box the width leaves.
        EXPECT_EQ(l.size[0], 28.0f) << lang << " line " << line;
        EXPECT_LE(ui_text_width(28.0f * u, text), 0.84f * (float)sc.w) << lang << " line " << line;
      }
      for (int32_t n = 0; n < FILM_COUNT; n++) {
        EXPECT_LE(ui_text_width(64.0f * u, film_text(34 + n)), (float)sc.w - 176.0f * u) << lang << " film " << n;
        EXPECT_LE(ui_text_width(96.0f * u, film_text(34 + n)), (float)sc.w) << lang << " film " << n;
      }
    }
  }
}

TEST_F(FilmOverlay, TitleCardSkipHintAndAClickThatEndsTheFilm) {
  net_test_capture = 1;
  film_start(3, -1);
  play(1.5f);
  ui_fake_clear();
  film_draw_overlay();
  std::vector<std::u16string> seen;
  for (const UiFakeOp* t : ui_fake_state.colour_passes()) seen.push_back(t->text());
  auto has = [&](const std::u16string& s) { return std::find(seen.begin(), seen.end(), s) != seen.end(); };
  EXPECT_TRUE(has(film_text(30)));  // the title
  EXPECT_TRUE(has(film_text(37)));  // the film's subtitle
  EXPECT_TRUE(has(data_text + 21000));
  input_click = 1;
  film_draw_overlay();
  EXPECT_EQ(film_running, 0);
  EXPECT_EQ(input_click, 0);
  net_test_capture = 0;
}

}  // namespace

// Wrapped text through the recording backend: where lines break, where they are drawn, what
// is returned, measuring without drawing, and that no character is ever lost — neither from
// a word longer than a whole line nor from a long line of short words.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/input.h"
#include "support/ui_fake.h"
#include "ui/ui.h"

namespace {

struct WrapTest : ::testing::Test {
  void SetUp() override {
    ui_fake_install();
    // Every glyph 10 pixels wide at size 46: at size 46 and scale 1 a character is 10 units.
    for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 10;
    ui_scale = 1.0f;
    ui_y_offset = 0;
    ui_theme = 0;
    ui_wrap_measure_only = 0;
  }
  std::vector<std::u16string> lines() const {
    std::vector<std::u16string> out;
    for (const UiFakeOp* o : ui_fake_state.colour_passes()) out.push_back(o->text());
    return out;
  }
};

std::u16string without_blanks(const std::u16string& s) {
  std::u16string out;
  for (char16_t c : s)
    if (c != u' ') out.push_back(c);
  return out;
}

}  // namespace

TEST_F(WrapTest, BreaksAtBlanks) {
  std::u16string long_word(200, u'w');
  struct Case {
    const char16_t* text;
    float width;
    std::vector<std::u16string> want;  // non-empty lines as drawn
  } cases[] = {
      {u"aaa bbb ccc", 75, {u"aaa bbb", u"ccc"}},
      {u"aaa bbb ccc", 35, {u"aaa", u"bbb", u"ccc"}},
      {u"aaa bbb ccc", 110, {u"aaa bbb ccc"}},
      // A word wider than the width is not broken: it overflows on a line of its own.
      {u"a verylongword b", 30, {u"a", u"verylongword", u"b"}},
      {u"verylongword", 30, {u"verylongword"}},
      // A blank at the front never ends a line.
      {u" abc def", 35, {u" abc", u"def"}},
      // Two blanks: the first ends the line, the second starts the next.
      {u"abc  def", 35, {u"abc", u" def"}},
      // Colour codes take no width and travel with their word.
      {u"\x01" u"abc\x02 def", 35, {u"abc", u"def"}},
  };
  for (const Case& c : cases) {
    ui_fake_clear();
    ui_text_wrapped(0, 0, c.width, 46, c.text, 1, 1, 1);
    EXPECT_EQ(lines(), c.want) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
  }
  // The highlight code stays with its word on the line it lands on.
  ui_fake_clear();
  ui_text_wrapped(0, 0, 35, 46, u"abc \x01" u"def\x02", 1, 1, 1);
  auto passes = ui_fake_state.colour_passes();
  ASSERT_EQ(passes.size(), 2u);
  EXPECT_FLOAT_EQ(passes[1]->glyphs[0].g, 0.36f);
}

TEST_F(WrapTest, LinesStepBy135TimesTheSizeAndTheResultIsBelowTheLast) {
  ui_scale = 2.0f;
  // Size 23 units at scale 2 is 46 pixels: 10 pixels (5 units) a character.
  float bottom = ui_text_wrapped(100, 200, 40, 23, u"aaaa bbbb cccc", 0.5f, 0.5f, 0.5f);
  auto passes = ui_fake_state.colour_passes();
  ASSERT_EQ(passes.size(), 3u);
  for (size_t i = 0; i < 3; i++) {
    EXPECT_FLOAT_EQ(passes[i]->glyphs[0].x, 200 - 4);
    EXPECT_FLOAT_EQ(passes[i]->glyphs[0].y, (200 + 1.35f * 23 * i) * 2 - 2) << i;
    EXPECT_FLOAT_EQ(passes[i]->glyphs[0].a, 1.0f);
  }
  EXPECT_FLOAT_EQ(bottom, 200 + 1.35f * 23 * 3);
  // Empty text: one empty line (nothing to see) and the y below it.
  ui_fake_clear();
  EXPECT_FLOAT_EQ(ui_text_wrapped(10, 50, 100, 20, u"", 1, 1, 1), 50 + 27.0f);
  EXPECT_TRUE(ui_fake_state.ops.empty());
  EXPECT_FLOAT_EQ(ui_text_wrapped(10, 50, 100, 20, nullptr, 1, 1, 1), 50 + 27.0f);
  // Measuring only: the same result, nothing drawn.
  ui_fake_clear();
  ui_wrap_measure_only = 1;
  EXPECT_FLOAT_EQ(ui_text_wrapped(100, 200, 40, 23, u"aaaa bbbb cccc", 1, 1, 1), bottom);
  EXPECT_TRUE(ui_fake_state.ops.empty());
}

TEST_F(WrapTest, NoCharacterIsLost) {
  // One word of 200 letters: a full line of 158, then the other 42 on the next.
  std::u16string word;
  for (int32_t i = 0; i < 200; i++) word.push_back((char16_t)(u'a' + i % 26));
  float bottom = ui_text_wrapped(0, 0, 100, 46, word.c_str(), 1, 1, 1);
  auto got = lines();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0], word.substr(0, UI_WRAP_LINE_MAX));
  EXPECT_EQ(got[1], word.substr(UI_WRAP_LINE_MAX));
  EXPECT_FLOAT_EQ(bottom, 2 * 1.35f * 46);

  // A wide column with 100 short words (300 characters): every line ends at a blank and
  // nothing beyond the line buffer is dropped.
  ui_fake_clear();
  std::u16string words;
  for (int32_t i = 0; i < 100; i++) words += (i ? u" " : u"") + std::u16string(1, (char16_t)(u'A' + i % 26)) + u"z";
  ui_text_wrapped(0, 0, 100000, 46, words.c_str(), 1, 1, 1);
  got = lines();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_LE(got[0].size(), (size_t)UI_WRAP_LINE_MAX);
  EXPECT_EQ(got[0] + u" " + got[1], words);

  // Many texts of words of every length at several widths: the characters drawn, blanks
  // aside, are the text's own in order.
  uint32_t seed = 12345;
  auto next = [&]() { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7FFF; };
  for (int32_t round = 0; round < 300; round++) {
    std::u16string text;
    int32_t n = (int32_t)(next() % 500);
    for (int32_t i = 0; i < n; i++) {
      uint32_t k = next() % 20;
      text.push_back(k < 4 ? u' ' : k < 5 ? (char16_t)0x0416 : (char16_t)(u'a' + k));
      if (next() % 50 == 0) text += std::u16string(170 + next() % 200, u'x');  // overlong words
    }
    float width = (float)(next() % 3000);
    ui_fake_clear();
    ui_text_wrapped(0, 0, width, 46, text.c_str(), 1, 1, 1);
    std::u16string drawn;
    for (const std::u16string& l : lines()) {
      ASSERT_LE(l.size(), (size_t)UI_WRAP_LINE_MAX);
      drawn += l;
    }
    ASSERT_EQ(without_blanks(drawn), without_blanks(text)) << "round " << round << " width " << width;
  }
}

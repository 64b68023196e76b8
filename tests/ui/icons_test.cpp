// Icon buttons, their badges and hint bubbles, the value bar and the append operations,
// through the recording backend.
#include <gtest/gtest.h>

#include <string>

#include "app/app_main.h"
#include "app/input.h"
#include "support/ui_fake.h"
#include "ui/ui.h"

namespace {

struct IconsTest : ::testing::Test {
  void SetUp() override {
    ui_fake_install();
    for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 23;
    ui_scale = 1.0f;
    ui_y_offset = 0;
    ui_theme = 0;
    ui_hover = 0;
    ui_hint_text = nullptr;
    input_click = 0;
    screen_w = 1920;
    screen_h = 1080;
    mouse_x = mouse_y = -100;
  }
};

}  // namespace

TEST_F(IconsTest, EachIconDrawsItsRectanglesOverTheButton) {
  // Rectangles per icon, in table order.
  const size_t counts[UI_ICONS] = {12, 4, 11, 10, 5, 11, 6, 8, 6, 11, 11, 9, 8};
  ui_scale = 2.0f;
  for (int32_t icon = -1; icon <= UI_ICONS; icon++) {
    ui_fake_clear();
    ui_icon_button(100, 50, icon, nullptr, 0);
    auto r = ui_fake_state.rects();
    size_t want = 2 + (icon >= 0 && icon < UI_ICONS ? counts[icon] : 0);
    ASSERT_EQ(r.size(), want) << icon;
    // Background and bottom line first, in units from the button's corner.
    EXPECT_FLOAT_EQ(r[0]->x, 200);
    EXPECT_FLOAT_EQ(r[0]->w, 112);
    EXPECT_FLOAT_EQ(r[1]->y, 206);
    EXPECT_FLOAT_EQ(r[1]->h, 6);
    for (size_t i = 2; i < r.size(); i++) {
      // Every icon rectangle stays inside the 56-unit square and is opaque.
      EXPECT_GE(r[i]->x, 200) << icon;
      EXPECT_LE(r[i]->x + r[i]->w, 312) << icon;
      EXPECT_GE(r[i]->y, 100) << icon;
      EXPECT_LE(r[i]->y + r[i]->h, 212) << icon;
      EXPECT_FLOAT_EQ(r[i]->a, 1.0f);
    }
  }
  // Spot checks of the table: the airship's first envelope strip, the settings gear's hub.
  ui_fake_clear();
  ui_scale = 1.0f;
  ui_icon_button(0, 0, 0, nullptr, 0);
  const UiFakeOp* a = ui_fake_state.rects()[2];
  EXPECT_FLOAT_EQ(a->x, 14);
  EXPECT_FLOAT_EQ(a->y, 12);
  EXPECT_FLOAT_EQ(a->w, 28);
  EXPECT_FLOAT_EQ(a->h, 3);
  EXPECT_FLOAT_EQ(a->g, 0.86f);
  ui_fake_clear();
  ui_icon_button(0, 0, 12, nullptr, 0);
  const UiFakeOp* hub = ui_fake_state.rects().back();
  EXPECT_FLOAT_EQ(hub->x, 22);
  EXPECT_FLOAT_EQ(hub->w, 12);
  EXPECT_FLOAT_EQ(hub->r, 0.12f);
  // With the theme on, the icons' blues pass the amber filter like everything else.
  ui_theme = 1;
  ui_fake_clear();
  ui_icon_button(0, 0, 0, nullptr, 0);
  EXPECT_FLOAT_EQ(ui_fake_state.rects()[2]->r, 0.9f);
}

TEST_F(IconsTest, BadgeShowsAnyNonZeroCount) {
  struct Case {
    int32_t badge;
    const char16_t* shown;  // nullptr: no badge
  } cases[] = {{0, nullptr}, {5, u"5"}, {-3, u"-3"}, {120, u"120"}};
  for (const Case& c : cases) {
    ui_fake_clear();
    ui_icon_button(100, 100, 99, nullptr, c.badge);
    auto r = ui_fake_state.rects();
    auto t = ui_fake_state.colour_passes();
    if (!c.shown) {
      EXPECT_EQ(r.size(), 2u);
      EXPECT_TRUE(t.empty());
      continue;
    }
    ASSERT_EQ(r.size(), 3u);
    EXPECT_FLOAT_EQ(r[2]->x, 136);
    EXPECT_FLOAT_EQ(r[2]->y, 94);
    EXPECT_FLOAT_EQ(r[2]->w, 22);
    EXPECT_FLOAT_EQ(r[2]->h, 20);
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0]->text(), std::u16string(c.shown));
    // Centred on 147 at size 15.
    float width = 23.0f * 15 / 46 * std::u16string(c.shown).size();
    EXPECT_FLOAT_EQ(t[0]->glyphs[0].x, 147 - width / 2 - 15 * 4 / 46.0f) << c.badge;
    EXPECT_FLOAT_EQ(t[0]->glyphs[0].side, 15 * 64 / 46.0f);
  }
}

TEST_F(IconsTest, HoverSetsTheHintAndTakesTheClick) {
  const char16_t* hint = u"Settings";
  struct Case {
    int32_t mx, my, icon, hovered;
  } cases[] = {{100, 100, 12, 1}, {155, 155, 12, 1}, {156, 120, 12, 0}, {120, 156, 12, 0}, {99, 120, 3, 0},
               {120, 120, 40, 1}};  // an icon number outside the table is still a button
  // One place in the code draws the button in every frame, so that it is one control throughout.
  auto button = [&](int32_t icon) { return ui_icon_button(100, 100, icon, hint, 0); };
  for (const Case& c : cases) {
    mouse_x = c.mx;
    mouse_y = c.my;
    // The frame the player sees before pressing: the button drawn with the pointer where it is.
    ui_fake_clear();
    input_click = 0;
    button(c.icon);
    ui_fake_clear();
    ui_hover = 0;
    ui_hint_text = nullptr;
    input_click = 1;
    EXPECT_EQ(button(c.icon), c.hovered) << c.mx << "," << c.my;
    EXPECT_EQ(ui_hover, c.hovered);
    EXPECT_EQ(input_click, 1 - c.hovered);
    EXPECT_EQ(ui_hint_text, c.hovered ? hint : nullptr);
    // The hover overlay lies over the background.
    EXPECT_EQ(ui_fake_state.rects().size() > 2 && ui_fake_state.rects()[1]->h == 56, c.hovered == 1);
  }
  EXPECT_FLOAT_EQ(ui_hint_x, 100);
  EXPECT_FLOAT_EQ(ui_hint_y, 100);
  // Hovered without a click: the hint, no click.
  ui_fake_clear();
  input_click = 0;
  mouse_x = mouse_y = 120;
  EXPECT_EQ(button(1), 0);
  EXPECT_EQ(ui_hint_text, hint);
}

TEST_F(IconsTest, HintBubbleOnEitherHalfOfTheScreen) {
  ui_scale = 0.5f;  // 1920 pixels are 3840 units across
  ui_theme = 0;
  const char16_t* hint = u"Airship";  // 7 glyphs: 7 x 23 x 8 / 46 = 28 pixels at 16 units
  float f = 28.0f / 0.5f + 20.0f;      // the bubble's width in units
  // Left half: above the button, text left-aligned 10 units in.
  ui_hint_text = hint;
  ui_hint_x = 1000;
  ui_hint_y = 600;
  ui_draw_hint();
  EXPECT_EQ(ui_hint_text, nullptr);
  auto r = ui_fake_state.rects();
  ASSERT_EQ(r.size(), 3u);  // the flat panel
  EXPECT_FLOAT_EQ(r[0]->x, 500);
  EXPECT_FLOAT_EQ(r[0]->y, 282);
  EXPECT_FLOAT_EQ(r[0]->w, f * 0.5f);
  EXPECT_FLOAT_EQ(r[0]->h, 15);
  EXPECT_FLOAT_EQ(r[0]->a, 0.95f);
  auto t = ui_fake_state.colour_passes();
  ASSERT_EQ(t.size(), 1u);
  EXPECT_EQ(t[0]->text(), u"Airship");
  EXPECT_FLOAT_EQ(t[0]->glyphs[0].x, 505 - 8 * 4 / 46.0f);
  EXPECT_FLOAT_EQ(t[0]->glyphs[0].y, 284.5f - 8 * 2 / 46.0f);
  EXPECT_FLOAT_EQ(t[0]->glyphs[0].g, 0.9f);
  // Right half (the button's left edge at or past the middle): below the button, the text
  // ending 10 units inside its right edge.
  ui_fake_clear();
  ui_hint_text = hint;
  ui_hint_x = 1920;  // 960 pixels: exactly the middle is the right half
  ui_hint_y = 600;
  ui_draw_hint();
  r = ui_fake_state.rects();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_FLOAT_EQ(r[0]->x, (1920 + 56 - f) * 0.5f);
  EXPECT_FLOAT_EQ(r[0]->y, 331);
  t = ui_fake_state.colour_passes();
  const UiFakeGlyph& last = t[0]->glyphs.back();
  EXPECT_FLOAT_EQ(last.x + 8 * 4 / 46.0f + 23 * 8 / 46.0f, (1920 + 46) * 0.5f);
  EXPECT_FLOAT_EQ(t[0]->glyphs[0].y, 333.5f - 8 * 2 / 46.0f);
  // Nothing to show: nothing drawn.
  ui_fake_clear();
  ui_draw_hint();
  EXPECT_TRUE(ui_fake_state.ops.empty());
}

TEST_F(IconsTest, ValueBarFillAndText) {
  struct Case {
    float value, max, fill;
    const char16_t* text;
  } cases[] = {
      {7.6f, 10.9f, 7.6f / 10.9f, u"HP  8 / 10"},
      {5, 0, 0, u"HP  5 / 0"},      // an empty maximum: an empty bar
      {5, -2, 0, u"HP  5 / -2"},
      {30, 10, 1, u"HP  30 / 10"},  // full, not beyond
      {-4, 10, 0, u"HP  -3 / 10"},  // -4 + 0.5 truncates to -3
      {2.49f, 4, 2.49f / 4, u"HP  2 / 4"},
  };
  for (const Case& c : cases) {
    ui_fake_clear();
    ui_value_bar(10, 20, 200, c.value, c.max, 0.2f, 0.9f, 0.3f, u"HP");
    auto r = ui_fake_state.rects();
    ASSERT_EQ(r.size(), 2u);
    EXPECT_FLOAT_EQ(r[0]->w, 200);
    EXPECT_FLOAT_EQ(r[0]->h, 16);
    EXPECT_FLOAT_EQ(r[1]->w, 200 * c.fill) << c.value << "/" << c.max;
    EXPECT_FLOAT_EQ(r[1]->a, 0.9f);
    auto t = ui_fake_state.colour_passes();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0]->text(), std::u16string(c.text));
    EXPECT_FLOAT_EQ(t[0]->glyphs[0].x, 16 - 14 * 4 / 46.0f);
    EXPECT_FLOAT_EQ(t[0]->glyphs[0].y, 19 - 14 * 2 / 46.0f);
  }
  // Not a number fills nothing.
  ui_fake_clear();
  ui_value_bar(10, 20, 200, __builtin_nanf(""), 10, 1, 1, 1, u"X");
  EXPECT_FLOAT_EQ(ui_fake_state.rects()[1]->w, 0);
  // A label longer than the line keeps the numbers.
  ui_fake_clear();
  std::u16string long_label(400, u'L');
  ui_value_bar(10, 20, 200, 1, 2, 1, 1, 1, long_label.c_str());
  std::u16string shown = ui_fake_state.colour_passes()[0]->text();
  EXPECT_EQ(shown.substr(shown.size() - 7), u"  1 / 2");
}

TEST(UiAppend, ColourCodesAndCheckedNumbers) {
  char16_t buf[64] = u"Ammo ";
  char16_t* end = buf + 5;
  EXPECT_EQ(ui_append_color_code(end, 0), end);
  EXPECT_EQ(std::u16string(buf), u"Ammo ");
  struct Case {
    int32_t value, limit;
    const char16_t* want;
  } cases[] = {{7, 7, u"7"}, {7, 6, u"\x01" u"7\x02"}, {-12, -20, u"\x01-12\x02"}, {-12, 0, u"-12"},
               {INT32_MIN, INT32_MAX, u"-2147483648"}};
  for (const Case& c : cases) {
    buf[5] = 0;
    char16_t* e = ui_append_checked_number(buf + 5, c.value, c.limit);
    EXPECT_EQ(std::u16string(buf + 5), std::u16string(c.want)) << c.value;
    EXPECT_EQ(*e, 0);
    EXPECT_EQ(e, buf + 5 + std::u16string(c.want).size());
  }
  // Chained: each returns the new end.
  buf[0] = 0;
  end = ui_append_color_code(buf, 1);
  end = ui_append_checked_number(end, 3, 9);
  end = ui_append_color_code(end, 2);
  EXPECT_EQ(std::u16string(buf), u"\x01" u"3\x02");
  EXPECT_EQ(end, buf + 3);
}

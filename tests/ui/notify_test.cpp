// The notification line and its history, and the two banners of the battle screen drawn
// through the recording backend.
#include <gtest/gtest.h>

#include <string>

#include "app/app_main.h"
#include "app/input.h"
#include "support/ui_fake.h"
#include "ui/notify.h"
#include "ui/ui.h"

TEST(UiNotify, LongLinesAreCutTo118AndTheHistoryKeepsTheCutLine) {
  ui_notice_count = 0;
  std::u16string text;
  for (int32_t i = 0; i < 200; i++) text.push_back((char16_t)(u'a' + i % 26));
  ui_notify(text.c_str());
  EXPECT_EQ(std::u16string(ui_notice_text), text.substr(0, 118));
  EXPECT_FLOAT_EQ(ui_notice_time, 4.0f);
  EXPECT_EQ(std::u16string(ui_notice_history[0]), text.substr(0, 118));
  EXPECT_EQ(ui_notice_count, 1);
  // Exactly 118 is kept whole; an empty text (or none) shows an empty line and stores one.
  ui_notice_time = 0.5f;
  ui_notify(text.substr(0, 118).c_str());
  EXPECT_EQ(std::u16string(ui_notice_history[1]), text.substr(0, 118));
  ui_notify(u"");
  EXPECT_EQ(ui_notice_text[0], 0);
  EXPECT_FLOAT_EQ(ui_notice_time, 4.0f);
  EXPECT_EQ(ui_notice_history[2][0], 0);
  ui_notify(nullptr);
  EXPECT_EQ(ui_notice_history[3][0], 0);
  EXPECT_EQ(ui_notice_count, 4);
}

TEST(UiNotify, TheSeventhOverwritesSlotZero) {
  ui_notice_count = 0;
  const char16_t* lines[7] = {u"one", u"two", u"three", u"four", u"five", u"six", u"seven"};
  for (const char16_t* l : lines) ui_notify(l);
  EXPECT_EQ(ui_notice_count, 7);
  EXPECT_EQ(std::u16string(ui_notice_history[0]), u"seven");
  EXPECT_EQ(std::u16string(ui_notice_text), u"seven");
  // Read oldest first from slot count mod 6: two .. seven.
  for (int32_t i = 0; i < 6; i++) {
    EXPECT_EQ(std::u16string(ui_notice_history[ui_notice_slot(ui_notice_count + i)]), std::u16string(lines[i + 1]));
  }
  // A shorter line over a longer one leaves no tail of the old one.
  ui_notify(u"x");
  EXPECT_EQ(std::u16string(ui_notice_history[1]), u"x");
  // The slot of any count is a valid one, past the signed range too.
  EXPECT_EQ(ui_notice_slot(-1), (int32_t)(0xFFFFFFFFu % 6u));
  ui_notice_count = INT32_MAX;
  ui_notify(u"late");
  EXPECT_EQ(std::u16string(ui_notice_history[ui_notice_slot(INT32_MAX)]), u"late");
}

TEST(UiBanners, ShowAndDraw) {
  ui_fake_install();
  for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 23;
  ui_theme = 0;
  ui_scale = 1.0f;
  screen_w = 1920;
  screen_h = 1080;
  static const char16_t* k_alarm = u"\u041a\u043e\u043d\u0442\u0430\u043a\u0442";  // "Контакт"
  static const char16_t* k_quiet = u"\u043a\u043e\u043d\u0442\u0430\u043a\u0442";  // "контакт"
  static const char16_t* k_note = u"Reinforcements";
  ui_show_center_banner(k_alarm);
  ui_show_banner(k_note);
  EXPECT_EQ(ui_center_banner_text, k_alarm);
  EXPECT_FLOAT_EQ(ui_center_banner_time, 2.2f);
  EXPECT_EQ(ui_banner_text, k_note);
  EXPECT_FLOAT_EQ(ui_banner_time, 2.0f);

  ui_center_banner_time = 0.4f;  // fading: a = 0.6
  ui_banner_time = 0.5f;
  ui_draw_banners();
  auto r = ui_fake_state.rects();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_FLOAT_EQ(r[0]->y, 216);
  EXPECT_FLOAT_EQ(r[0]->w, 1920);
  EXPECT_FLOAT_EQ(r[0]->h, 84);
  EXPECT_FLOAT_EQ(r[0]->a, 0.36f);
  EXPECT_FLOAT_EQ(r[1]->h, 2);
  EXPECT_FLOAT_EQ(r[2]->y, 298);
  EXPECT_FLOAT_EQ(r[2]->a, 0.6f);
  auto t = ui_fake_state.colour_passes();
  ASSERT_EQ(t.size(), 2u);
  EXPECT_EQ(t[0]->glyphs.size(), 7u);
  EXPECT_FLOAT_EQ(t[0]->glyphs[0].g, 0.4f);  // a capital Ka: red-orange
  EXPECT_FLOAT_EQ(t[0]->glyphs[0].a, 0.6f);
  EXPECT_FLOAT_EQ(t[0]->glyphs[0].side, 54 * 64 / 46.0f);
  EXPECT_FLOAT_EQ(t[0]->glyphs[0].x, 960 - 7 * 27.0f / 2 - 54 * 4 / 46.0f);
  EXPECT_FLOAT_EQ(t[0]->glyphs[0].y, 228 - 54 * 2 / 46.0f);
  EXPECT_EQ(t[1]->text(), u"Reinforcements");
  EXPECT_FLOAT_EQ(t[1]->glyphs[0].y, 326 - 30 * 2 / 46.0f);
  EXPECT_FLOAT_EQ(t[1]->glyphs[0].r, 1.0f);
  EXPECT_FLOAT_EQ(t[1]->glyphs[0].g, 0.6f);
  EXPECT_FLOAT_EQ(t[1]->glyphs[0].a, 0.5f);

  // Lower-case ka is white; a capital Kha is red-orange again.
  struct Case {
    const char16_t* text;
    float g;
  } cases[] = {{k_quiet, 1.0f}, {u"\u0425\u043e\u0434", 0.4f}, {u"Kontakt", 1.0f}};
  for (const Case& c : cases) {
    ui_fake_clear();
    ui_banner_time = 0;
    ui_show_center_banner(c.text);
    ui_draw_banners();
    ASSERT_EQ(ui_fake_state.colour_passes().size(), 1u);
    EXPECT_FLOAT_EQ(ui_fake_state.colour_passes()[0]->glyphs[0].g, c.g);
    EXPECT_FLOAT_EQ(ui_fake_state.colour_passes()[0]->glyphs[0].a, 1.0f);
  }
  // Times at or below zero draw nothing.
  ui_fake_clear();
  ui_center_banner_time = 0.0f;
  ui_banner_time = -0.3f;
  ui_draw_banners();
  EXPECT_TRUE(ui_fake_state.ops.empty());
}

// A centre banner raised to follow another waits for that one's time to run out, then shows for
// its own 2.2 s; with none showing it shows at once; a new centre banner meanwhile drops it.
TEST(UiBanners, AFollowingCentreBannerWaitsForTheCurrentOne) {
  static const char16_t* k_goal = u"Board them";
  static const char16_t* k_turn = u"Your turn";
  static const char16_t* k_alarm = u"Contact";
  ui_show_center_banner(k_goal);
  ui_show_center_banner_next(k_turn);
  ui_banner_clocks(2.1f);
  EXPECT_EQ(ui_center_banner_text, k_goal);
  ui_banner_clocks(0.2f);
  EXPECT_EQ(ui_center_banner_text, k_turn);
  EXPECT_FLOAT_EQ(ui_center_banner_time, 2.2f);
  EXPECT_EQ(ui_center_banner_next, nullptr);

  ui_banner_clocks(3.0f);
  ui_show_center_banner_next(k_goal);
  EXPECT_EQ(ui_center_banner_text, k_goal) << "none showing: at once";
  EXPECT_FLOAT_EQ(ui_center_banner_time, 2.2f);

  ui_show_center_banner_next(k_turn);
  ui_show_center_banner(k_alarm);
  ui_banner_clocks(2.5f);
  EXPECT_EQ(ui_center_banner_text, k_alarm);
  EXPECT_LE(ui_center_banner_time, 0.0f) << "the alarm replaced both";
}

// The interface kit in a real OpenGL compatibility context: a sheet of every icon, panels in
// both looks, buttons in each state, English and Russian text, the signs, a notification line
// and the banners, read back, checked where the picture is the point, and saved as
// ui_widget_sheet.png (and the glyph atlas as ui_font_atlas.png) in the build folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/input.h"
#include "platform/plat.h"
#include "render/gfx.h"
#include "support/x_session.h"
#include "ui/backend.h"
#include "ui/notify.h"
#include "ui/ui.h"

#include "support/pictures.h"

namespace {

const char16_t k_russian_upper[] = u"АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯ";
const char16_t k_russian_lower[] = u"абвгдеёжзийклмнопрстуфхцчшщъыьэюя";

// The 2D set-up the frame's last pass makes: pixels, origin top-left, alpha blending.

// Draws the sheet in units (1080 high); returns nothing, records where the alphabet lines are.
struct SheetMarks {
  float alphabet_x, upper_y, lower_y, size;  // units
  float icon_line_x, icon_line_y;             // units: the middle of icon 0's bottom line
};

SheetMarks draw_sheet() {
  SheetMarks m{};
  float s = ui_scale;
  const char16_t* hints[UI_ICONS] = {u"Airship",      u"Squad",   u"Treasury",  u"Map",    u"Market",
                                     u"Hall",         u"Events",  u"Targets",   u"Race",   u"Fort",
                                     u"Workshop",     u"Air combat", u"Settings"};
  const int32_t badges[UI_ICONS] = {0, 0, 5, 0, 0, 0, -3, 0, 0, 0, 12, 0, 0};
  ui_hint_text = nullptr;
  ui_hover = 0;
  input_click = 0;
  // Row of icons; the mouse rests on the race button so its hint shows.
  for (int32_t i = 0; i < UI_ICONS; i++) {
    float x = 40.0f + 72.0f * i;
    mouse_x = (int32_t)((40.0f + 72.0f * 8 + 20.0f) * s);
    mouse_y = (int32_t)(60.0f * s);
    ui_icon_button(x, 40.0f, i, hints[i], badges[i]);
  }
  m.icon_line_x = 40.0f + 28.0f;
  m.icon_line_y = 40.0f + 54.5f;

  // The framed panel with text and buttons.
  ui_theme = 1;
  ui_panel(40 * s, 150 * s, 1000 * s, 560 * s, 0.92f);
  ui_text(70 * s, 175 * s, 40 * s, u"Dunvarrowick \u2014 interface kit", 1, 1, 1, 1, 0);
  ui_text(70 * s, 235 * s, 28 * s, u"Съешь же ещё этих мягких французских булок, да выпей чаю.", 0.85f, 0.9f, 0.95f, 1, 0);
  ui_text(70 * s, 280 * s, 28 * s, u"The quick brown fox jumps over the lazy dog 0123456789", 0.85f, 0.9f, 0.95f, 1, 0);
  m.alphabet_x = 70;
  m.upper_y = 325;
  m.lower_y = 375;
  m.size = 34;
  ui_text(70 * s, 325 * s, 34 * s, k_russian_upper, 1, 1, 1, 1, 0);
  ui_text(70 * s, 375 * s, 34 * s, k_russian_lower, 1, 1, 1, 1, 0);
  char16_t ammo[64] = u"Патроны ";
  char16_t* end = ammo + std::char_traits<char16_t>::length(ammo);
  end = ui_append_checked_number(end, 12, 10);
  ui_text(70 * s, 425 * s, 28 * s, u"\u00b7 \u00d7 \u2014 \u221e \u2026 \u00ab \u00bb \u2192   \u00abЛадья\u00bb \u00d7 3 \u2192 ∞", 0.6f,
          0.95f, 1.0f, 1, 0);
  ui_text(1010 * s, 425 * s, 28 * s, ammo, 0.8f, 0.86f, 0.9f, 1, 2);
  mouse_x = (int32_t)(400 * s);
  mouse_y = (int32_t)(500 * s);
  ui_button(70, 480, 280, 56, u"В бой", 1, 26);
  ui_button(380, 480, 280, 56, u"Наведён", 1, 26);
  ui_button(690, 480, 280, 56, u"Недоступно", 0, 26);
  ui_value_bar(70, 580, 430, 62, 100, 0.3f, 0.9f, 0.4f, u"Здоровье");
  ui_value_bar(540, 580, 430, 7.6f, 12, 0.3f, 0.6f, 1.0f, u"Armour");
  ui_text_wrapped(70, 620, 900, 20,
                  u"Длинный текст переносится по словам и не теряет ни одного знака: "
                  u"Сверхдлиннаястрокабезпробеловкотораяшириностолбцанепереноситсявовсе and then some English.",
                  0.8f, 0.86f, 0.9f);

  // The flat look.
  ui_theme = 0;
  ui_panel(1080 * s, 150 * s, 800 * s, 560 * s, 0.9f);
  ui_text(1110 * s, 175 * s, 32 * s, u"Flat look \u2014 плоский вид", 1, 1, 1, 1, 0);
  mouse_x = (int32_t)(1400 * s);
  mouse_y = (int32_t)(260 * s);
  ui_button(1110, 240, 230, 50, u"Enabled", 1, 22);
  ui_button(1360, 240, 230, 50, u"Hovered", 1, 22);
  ui_button(1610, 240, 230, 50, u"Disabled", 0, 22);
  ui_value_bar(1110, 330, 730, 3, 4, 1.0f, 0.8f, 0.3f, u"Fuel");
  ui_text_wrapped(1110, 370, 720, 22,
                  u"Без темы цвета доходят до экрана как есть: голубой остаётся голубым, белый белым.", 0.3f, 0.95f,
                  1.0f);
  ui_theme = 1;

  // A notification line as the world screen shows it: a dark backing sized to the text.
  ui_notify(u"Уведомление: отряд вернулся на базу \u2014 notification line");
  float nw = ui_text_width(20 * s, ui_notice_text);
  float W = (float)screen_w, H = (float)screen_h;
  ui_fill_rect(W / 2 - nw / 2 - 20 * s, H - 100 * s, nw + 40 * s, 36 * s, 0.0f, 0.0f, 0.0f, 0.85f);
  ui_text(W / 2, H - 94 * s, 20 * s, ui_notice_text, 1, 1, 1, 1, 1);

  // The banners of the battle screen, lower down so they do not cover the panels.
  ui_show_center_banner(u"Контакт! Машины подняли тревогу");
  ui_show_banner(u"Reinforcements are landing");
  ui_set_tall_offset(0);
  ui_y_offset = (int32_t)(530 * s);
  ui_draw_banners();
  ui_y_offset = 0;
  ui_draw_hint();
  return m;
}

}  // namespace

TEST(UiSheet, WidgetSheetInARealContext) {
  XDisplay display;
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(test_open_gl_window(display, "interface kit test"), "");
  ui_backend = &ui_backend_gl;
  gfx_font_atlas();
  ASSERT_NE(ui_font_texture, 0u);
  ASSERT_GT(ui_glyph_advance[ui_glyph_index(u'Ж')], 0) << "no interface font";
  ui_scale = (float)screen_h * (1.0f / 1080.0f);

  test_pixel_projection();
  gfx_gl11.ClearColor(0.10f, 0.13f, 0.16f, 1.0f);
  gfx_gl11.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  SheetMarks m = draw_sheet();
  gfx_gl11.Disable(GL_BLEND);
  gfx_gl11.Finish();
  EXPECT_EQ(gfx_gl11.GetError(), 0u);

  std::vector<uint8_t> image = test_read_screen_rgb();
  EXPECT_TRUE(test_save_png("ui_widget_sheet.png", screen_w, screen_h, 3, image.data(), false));
  auto at = [&](float ux, float uy) {
    int32_t x = (int32_t)(ux * ui_scale), y = (int32_t)(uy * ui_scale);
    return &image[((size_t)y * screen_w + x) * 3];
  };

  // The icon button's bottom line: (0.3, 0.95, 1.0) turned amber by the theme, opaque.
  const uint8_t* line = at(m.icon_line_x, m.icon_line_y);
  EXPECT_NEAR(line[0], 255, 3);
  EXPECT_NEAR(line[1], 198, 3);
  EXPECT_NEAR(line[2], 84, 3);

  // Every Cyrillic letter of both alphabet lines left bright pixels where its advance says.
  float size = m.size * ui_scale;
  const char16_t* alphabets[2] = {k_russian_upper, k_russian_lower};
  float ys[2] = {m.upper_y, m.lower_y};
  for (int32_t k = 0; k < 2; k++) {
    float pen = m.alphabet_x * ui_scale;
    int32_t top = (int32_t)(ys[k] * ui_scale), bottom = (int32_t)(ys[k] * ui_scale + 1.2f * size);
    for (const char16_t* p = alphabets[k]; *p; p++) {
      float adv = (float)ui_glyph_advance[ui_glyph_index(*p)] * size / 46.0f;
      int32_t bright = 0;
      for (int32_t y = top; y < bottom; y++)
        for (int32_t x = (int32_t)pen + 1; x < (int32_t)(pen + adv) - 1; x++)
          if (image[((size_t)y * screen_w + x) * 3] > 150) bright++;
      EXPECT_GT(bright, 3) << "letter U+" << std::hex << (int)*p << " left no pixels";
      pen += adv;
    }
  }

  // The atlas itself, for people to look at.
  static uint8_t atlas[UI_ATLAS_SIZE * UI_ATLAS_SIZE];
  ASSERT_EQ(ui_font_rasterise(atlas), 1);
  EXPECT_TRUE(test_save_png("ui_font_atlas.png", UI_ATLAS_SIZE, 13 * UI_ATLAS_CELL, 1, atlas, false));
}

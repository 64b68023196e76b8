// The bug-report form and the card atlas in a real OpenGL compatibility context: the form as
// the modal overlay shows it online, with the Russian catalogue texts of content/, and the
// finished card atlas uploaded as a texture and drawn; read back, checked where the picture
// is the point, and saved as ui_report_form.png and ui_card_atlas_drawn.png.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/input.h"
#include "app/update.h"
#include "core/text.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "render/gfx.h"
#include "support/catalogue_file.h"
#include "support/pictures.h"
#include "support/x_session.h"
#include "ui/backend.h"
#include "ui/cards.h"
#include "ui/report.h"
#include "ui/ui.h"

namespace {


// Fills the catalogue slots from content/catalogue-<lang>.tsv.
void load_catalogue(const char* lang) {
  for (const auto& [slot, text] : test_read_catalogue(std::string("catalogue-") + lang + ".tsv"))
    if (slot >= 0 && slot < CATALOG_SLOTS) wstr_copy(catalog_text[slot], text.c_str());
}


}  // namespace

TEST(ReportPicture, FormAndCardAtlasInARealContext) {
  XDisplay display;
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(test_open_gl_window(display, "bug report test"), "");
  ui_backend = &ui_backend_gl;
  gfx_font_atlas();
  ASSERT_NE(ui_font_texture, 0u);
  ui_scale = (float)screen_h * (1.0f / 1080.0f);
  ui_theme = 1;
  load_catalogue("ru");
  ASSERT_NE(catalog_text[1248][0], 0);

  // The form online, category 0 chosen, a typed text, the mouse resting on the send button.
  online_mode = 1;
  net_state = NET_ONLINE;
  ui_report_visible = 0;
  ui_report_open();
  wstr_copy(ui_report_text, u"После высадки камера ушла под карту, а отряд перестал слушаться приказов.");
  game_time = 0.6f;
  float s = ui_scale, wu = (float)screen_w / s, c = wu / 2;
  mouse_x = (int32_t)((c + 300) * s);
  mouse_y = (int32_t)(710 * s);
  input_click = 0;

  test_pixel_projection();
  gfx_gl11.ClearColor(0.18f, 0.24f, 0.2f, 1.0f);
  gfx_gl11.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  ui_fill_rect(0, 0, (float)screen_w, (float)screen_h, 0.0f, 0.0f, 0.0f, 0.6f);
  ui_report_form(s, wu);
  gfx_gl11.Finish();
  EXPECT_EQ(gfx_gl11.GetError(), 0u);
  std::vector<uint8_t> image = test_read_screen_rgb();
  EXPECT_TRUE(test_save_png("ui_report_form.png", screen_w, screen_h, 3, image.data(), false));
  auto at = [&](float ux, float uy) { return &image[((size_t)(uy * s) * screen_w + (size_t)(ux * s)) * 3]; };
  // The text box is dark; the chosen category's underline is orange.
  const uint8_t* box = at(c + 400, 600);
  EXPECT_LT(box[0] + box[1] + box[2], 60);
  const uint8_t* underline = at(c - 310, 301);
  EXPECT_GT(underline[0], 200);
  EXPECT_LT(underline[2], 100);

  // The card atlas through the real upload: 32 frames, then a texture that draws.
  ui_card_atlas_test_reset();
  int32_t frames = 0;
  while (!ui_card_atlas_build() && frames < 40) {
    game_time += 0.02f;
    frames++;
  }
  ASSERT_NE(ui_card_atlas_texture, 0u);
  EXPECT_EQ(frames, 31);
  EXPECT_EQ(gfx_gl11.GetError(), 0u);
  test_pixel_projection();
  gfx_gl11.ClearColor(0.25f, 0.38f, 0.5f, 1.0f);
  gfx_gl11.Clear(GL_COLOR_BUFFER_BIT);
  gfx_gl11.Enable(GL_TEXTURE_2D);
  gfx_gl11.BindTexture(GL_TEXTURE_2D, ui_card_atlas_texture);
  gfx_gl11.Color4f(1, 1, 1, 1);
  float w = (float)screen_w, h = w / 2;  // the whole atlas, 2:1
  gfx_gl11.Begin(GL_QUADS);
  gfx_gl11.TexCoord2f(0, 0);
  gfx_gl11.Vertex2f(0, 0);
  gfx_gl11.TexCoord2f(1, 0);
  gfx_gl11.Vertex2f(w, 0);
  gfx_gl11.TexCoord2f(1, 1);
  gfx_gl11.Vertex2f(w, h);
  gfx_gl11.TexCoord2f(0, 1);
  gfx_gl11.Vertex2f(0, h);
  gfx_gl11.End();
  gfx_gl11.BindTexture(GL_TEXTURE_2D, 0);
  gfx_gl11.Disable(GL_TEXTURE_2D);
  gfx_gl11.Finish();
  image = test_read_screen_rgb();
  EXPECT_TRUE(test_save_png("ui_card_atlas_drawn.png", screen_w, screen_h, 3, image.data(), false));
  // Card 5's centre at level 3 is gold; band 7 shows the background through.
  float cell = w / 16;
  const uint8_t* gold = &image[((size_t)(3.5f * cell) * screen_w + (size_t)(5.5f * cell)) * 3];
  EXPECT_GT(gold[0], 200);
  EXPECT_GT(gold[1], 160);
  const uint8_t* empty = &image[((size_t)(7.5f * cell) * screen_w + (size_t)(5.5f * cell)) * 3];
  EXPECT_NEAR(empty[0], 64, 3);
  EXPECT_NEAR(empty[2], 128, 3);
  online_mode = 0;
  net_state = NET_OFFLINE;
  game_time = 0.0f;
}

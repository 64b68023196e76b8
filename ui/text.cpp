// Text of the interface: the 200-glyph set, the atlas rasterised once at start, width
// measuring and one-line text with its shadow and the inline highlight codes.
#include <cstring>

#include "app/input.h"
#include "app/log.h"
#include "platform/plat.h"
#include "ui/backend.h"
#include "ui/ui.h"

uint32_t ui_font_texture = 0;
int32_t ui_glyph_advance[UI_GLYPHS];

// Glyphs 192..199: the signs the game's texts use beyond ASCII and Cyrillic.
static const char16_t k_sign_glyphs[8] = {0x00B7, 0x00D7, 0x2014, 0x221E, 0x2026, 0x00AB, 0x00BB, 0x2192};

// The highlight colour of code 1; it is never filtered by the theme.
static const float k_highlight[3] = {1.0f, 0.36f, 0.28f};

// The atlas image, kept for the process (the texture is made from it once).
static uint8_t s_atlas[UI_ATLAS_SIZE * UI_ATLAS_SIZE];
// The thread rasterising it at start; null when none runs. It writes only the image and
// ui_glyph_advance, which nothing reads before gfx_font_atlas has waited for it.
static PlatThread* s_atlas_thread = nullptr;

int32_t ui_field_type(char16_t* field, int32_t max, int32_t ch, int32_t blank) {
  int32_t n = 0;
  while (field[n]) n++;
  if (ch == 8) {
    if (n == 0) return 0;
    field[n - 1] = 0;
    return 1;
  }
  if (ch == ' ') {
    if (blank == 0 || (blank == 2 && (n == 0 || field[n - 1] == u' '))) return 0;
  } else if (ch <= 32 || ch > 0xFFFF || !ui_glyph_index((char16_t)ch)) {
    return 0;
  }
  if (n >= max) return 0;
  field[n] = (char16_t)ch;
  field[n + 1] = 0;
  return 1;
}

int32_t ui_glyph_index(char16_t ch) {
  if (ch >= 0x20 && ch <= 0x7F) return ch - 32;
  if (ch >= 0x400 && ch <= 0x45F) return ch - 928;
  for (int32_t i = 0; i < 8; i++) {
    if (ch == k_sign_glyphs[i]) return 192 + i;
  }
  return 0;
}

char16_t ui_glyph_char(int32_t g) {
  if (g < 0 || g >= UI_GLYPHS) return 0;
  if (g < 96) return (char16_t)(g + 32);
  if (g < 192) return (char16_t)(g + 928);
  return k_sign_glyphs[g - 192];
}

int32_t ui_font_rasterise(uint8_t* pixels) {
  std::memset(pixels, 0, (size_t)UI_ATLAS_SIZE * UI_ATLAS_SIZE);
  std::memset(ui_glyph_advance, 0, sizeof ui_glyph_advance);
  // The font the interface is designed for is "Bahnschrift" semibold at a 46-pixel character
  // height; the platform gives the nearest substitute it has.
  if (!plat_font_open(UI_FONT_PIXELS, 600)) {
    log_printf("FONT %s: interface text stays blank", plat_font_description());
    return 0;
  }
  for (int32_t g = 0; g < UI_GLYPHS; g++) {
    int32_t cx = (g % 16) * UI_ATLAS_CELL;
    int32_t cy = (g / 16) * UI_ATLAS_CELL;
    // Each glyph stays inside its own cell: a wide or overhanging one is clipped rather than
    // bleeding into its neighbour's texels.
    int32_t advance = plat_font_draw_char(ui_glyph_char(g), pixels, UI_ATLAS_SIZE, cx + 4, cy + 2, cx, cy,
                                          cx + UI_ATLAS_CELL, cy + UI_ATLAS_CELL);
    ui_glyph_advance[g] = advance > 0 ? advance : 0;
  }
  plat_font_close();
  return 1;
}

static void atlas_thread_main(void*) { ui_font_rasterise(s_atlas); }

void ui_font_atlas_begin() {
  if (!s_atlas_thread) s_atlas_thread = plat_thread_start(atlas_thread_main, nullptr);
}

void gfx_font_atlas() {
  if (s_atlas_thread) {
    plat_thread_join(s_atlas_thread);
    s_atlas_thread = nullptr;
  } else {
    ui_font_rasterise(s_atlas);
  }
  ui_font_texture = ui_backend->atlas_upload(s_atlas);
}

static const char16_t* or_empty(const char16_t* text) { return text ? text : u""; }

float ui_text_width(float size, const char16_t* text) {
  float w = 0.0f;
  for (const char16_t* p = or_empty(text); *p; p++) {
    if (*p == 1 || *p == 2) continue;
    w += (float)ui_glyph_advance[ui_glyph_index(*p)] * size / 46.0f;
  }
  return w;
}

// One pass over the text as one quad batch, the pen starting at x. The colour pass switches
// colours at the codes; the shadow pass only skips them.
static void glyph_pass(float x, float y, float size, const char16_t* text, const float* own, float a, bool colours) {
  float side = size * 64.0f / 46.0f;
  float lead_x = size * 4.0f / 46.0f;  // the glyph's origin lies (4, 2) inside its cell
  float lead_y = size * 2.0f / 46.0f;
  float pen = x;
  ui_backend->text_begin();
  ui_backend->text_colour(own[0], own[1], own[2], own[3]);
  for (const char16_t* p = text; *p; p++) {
    if (*p == 1 || *p == 2) {
      if (colours && *p == 1) ui_backend->text_colour(k_highlight[0], k_highlight[1], k_highlight[2], a > 0.9f ? a : 0.9f);
      if (colours && *p == 2) ui_backend->text_colour(own[0], own[1], own[2], own[3]);
      continue;
    }
    int32_t g = ui_glyph_index(*p);
    float u = (float)(g % 16) / 16.0f;
    float v = (float)(g / 16) / 16.0f;
    ui_backend->glyph(pen - lead_x, y - lead_y, side, u, v, u + 1.0f / 16.0f, v + 1.0f / 16.0f);
    pen += (float)ui_glyph_advance[g] * size / 46.0f;
  }
  ui_backend->text_end();
}

void ui_text(float x, float y, float size, const char16_t* text, float r, float g, float b, float a, int32_t align) {
  text = or_empty(text);
  y += (float)ui_y_offset;
  ui_theme_color(&r, &g, &b);
  if (align != 0) {
    float w = ui_text_width(size, text);
    x -= align == 1 ? w * 0.5f : w;
  }
  // A text of nothing but colour codes draws nothing at all.
  const char16_t* p = text;
  while (*p == 1 || *p == 2) p++;
  if (!*p) return;
  if (ui_click_recording) ui_click_record_text(x, y, ui_text_width(size, text), size, text);
  float shadow = 1.5f * ui_scale;
  const float black[4] = {0.0f, 0.0f, 0.0f, 0.8f * a};
  const float own[4] = {r, g, b, a};
  glyph_pass(x + shadow, y + shadow, size, text, black, a, false);
  glyph_pass(x, y, size, text, own, a, true);
}

// Fuzz target for interface text from outside (server catalogue texts, names, chat): any
// UTF-16 units, colour codes anywhere, any size, width and scale. Measuring, one-line text in
// every alignment and wrapping must read nothing past the text's zero, draw only glyphs of the
// set in balanced batches, keep wrapped lines within the line buffer, and lose no character
// that is not a blank where a line ends.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/input.h"
#include "tests/support/ui_fake.h"
#include "ui/ui.h"

static std::u16string without_blanks(const std::u16string& s) {
  std::u16string out;
  for (char16_t c : s)
    if (c != u' ') out.push_back(c);
  return out;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  ui_fake_install();
  // Advances like the real font's: 8 to 44 pixels, the same every run.
  for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 8 + (g * 7) % 37;
  float text_size = (float)(data[0] % 64) + 0.5f;
  float width = (float)(data[1] * 8);  // 0 to 2040 units: from every word on its own line to one line
  ui_scale = 0.25f + (float)(data[2] % 16) * 0.25f;
  ui_theme = data[3] & 1;
  ui_y_offset = 0;
  ui_wrap_measure_only = 0;

  // The rest as UTF-16 units in a block of exactly their size plus the zero.
  size_t n = (size - 4) / 2;
  char16_t* text = (char16_t*)malloc((n + 1) * sizeof(char16_t));
  if (!text) return 0;
  for (size_t i = 0; i < n; i++) text[i] = (char16_t)(data[4 + 2 * i] | (data[5 + 2 * i] << 8));
  text[n] = 0;
  size_t len = std::char_traits<char16_t>::length(text);  // an early zero ends the text

  float w = ui_text_width(text_size, text);
  if (!(w >= 0.0f)) abort();
  for (int32_t align = -1; align <= 2; align++) ui_text(100.0f, 100.0f, text_size, text, 1, 1, 1, 1, align);

  ui_fake_clear();
  float bottom = ui_text_wrapped(10.0f, 20.0f, width, text_size, text, 0.5f, 0.7f, 0.9f);
  if (!(bottom >= 20.0f + 1.35f * text_size * 0.999f)) abort();
  if (ui_fake_state.unbalanced != 0 || ui_fake_state.in_batch) abort();
  // What the text should show: each character as its glyph, the codes taking no glyph.
  std::u16string want;
  for (size_t i = 0; i < len; i++) {
    if (text[i] == 1 || text[i] == 2) continue;
    want.push_back(ui_glyph_char(ui_glyph_index(text[i])));
  }
  std::u16string drawn;
  auto passes = ui_fake_state.colour_passes();
  for (const UiFakeOp* line : passes) {
    if (line->glyphs.size() > (size_t)UI_WRAP_LINE_MAX) abort();
    for (const UiFakeGlyph& q : line->glyphs)
      if (q.glyph < 0 || q.glyph >= UI_GLYPHS) abort();
    drawn += line->text();
  }
  if (without_blanks(drawn) != without_blanks(want)) abort();

  // Measuring alone gives the same bottom and draws nothing.
  ui_fake_clear();
  ui_wrap_measure_only = 1;
  if (ui_text_wrapped(10.0f, 20.0f, width, text_size, text, 1, 1, 1) != bottom) abort();
  if (!ui_fake_state.ops.empty()) abort();
  ui_wrap_measure_only = 0;
  free(text);
  return 0;
}

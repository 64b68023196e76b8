// Word-wrapped text and the two append operations that put the highlight codes into texts
// being built.
#include "app/input.h"
#include "core/math.h"
#include "core/text.h"
#include "ui/ui.h"

int32_t ui_wrap_measure_only = 0;
float ui_wrap_widest = 0.0f;

namespace {

// The line being gathered: up to UI_WRAP_LINE_MAX characters and a terminating zero.
struct WrapLine {
  char16_t text[UI_WRAP_LINE_MAX + 1];
  int32_t count;
  float x, y, size, r, g, b;  // where and how lines are drawn (units)
};

// Draws the first n characters as one line at the current y (unless only measuring).
void emit(WrapLine& line, int32_t n) {
  float s = ui_scale;
  char16_t kept = line.text[n];
  line.text[n] = 0;
  if (s > 0.0f) ui_wrap_widest = math_fmax(ui_wrap_widest, ui_text_width(line.size * s, line.text) / s);
  if (!ui_wrap_measure_only) ui_text(line.x * s, line.y * s, line.size * s, line.text, line.r, line.g, line.b, 1.0f, 0);
  line.text[n] = kept;
}

// Draws the characters before the blank at position at, drops that blank, moves the rest to
// the front and steps to the next line. at may equal the count: the blank is the character
// about to be added, and nothing remains.
void cut_at(WrapLine& line, int32_t at) {
  emit(line, at);
  int32_t rest = at < line.count ? line.count - at - 1 : 0;
  for (int32_t i = 0; i < rest; i++) line.text[i] = line.text[at + 1 + i];
  line.count = rest;
  line.y += 1.35f * line.size;
}

}  // namespace

float ui_text_wrapped(float x, float y, float width, float size, const char16_t* text, float r, float g, float b) {
  WrapLine line;
  ui_wrap_widest = 0.0f;
  line.count = 0;
  line.x = x;
  line.y = y;
  line.size = size;
  line.r = r;
  line.g = g;
  line.b = b;
  float px = size * ui_scale;
  float limit = width * ui_scale;
  // The place of the last blank that may end a line (-1: none). A blank at the very front
  // never ends a line: that would only draw an empty one.
  int32_t brk = -1;
  for (const char16_t* p = text ? text : u"";; p++) {
    char16_t c = *p;
    bool blank = c == u' ';
    if (blank || c == 0) {
      line.text[line.count] = 0;
      if (brk > 0 && ui_text_width(px, line.text) > limit) {
        cut_at(line, brk);
      }
      // What is left after a cut is the last word alone, so the line may end here as well.
      brk = line.count;
    }
    if (c == 0) break;
    if (line.count == UI_WRAP_LINE_MAX) {
      // The buffer is full. No character may be lost, so the line ends now: at its last blank
      // when it has one (this blank itself included), else the one word that fills it is
      // broken here and goes on in the next line.
      if (brk > 0) {
        bool this_blank = brk == line.count;
        cut_at(line, brk);
        brk = -1;
        if (this_blank) continue;  // the blank the line ends at is dropped like any other
      } else {
        emit(line, line.count);
        line.count = 0;
        line.y += 1.35f * size;
        brk = -1;
      }
    }
    line.text[line.count++] = c;
  }
  line.text[line.count] = 0;
  emit(line, line.count);
  return line.y + 1.35f * size;
}

char16_t* ui_append_color_code(char16_t* end, int32_t code) {
  if (code == 0) return end;
  end[0] = (char16_t)code;
  end[1] = 0;
  return end + 1;
}

char16_t* ui_append_checked_number(char16_t* end, int32_t value, int32_t limit) {
  bool over = value > limit;
  if (over) end = ui_append_color_code(end, 1);
  end = fmt_int(end, value);
  if (over) end = ui_append_color_code(end, 2);
  return end;
}

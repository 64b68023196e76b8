// The message readers' shared helpers: nicks, durations, the server's texts and the catalogue and
// language texts the notices are built from.
#include "net/msg_read.h"

#include "core/text.h"
#include "data/datafile.h"
#include "net/catalogue.h"
#include "ui/notify.h"
#include "ui/ui.h"

// Turns raw message bytes into bounded text for notices. MsgLine keeps a write cursor, p, which
// each append moves on through the helpers here, so pieces join in call order until show() passes
// the buffer to the interface. The catalogue and language lookups answer a number out of range
// with an empty text.
enum { LANGUAGE_BLOCK_UNITS = 39074 };

void msg_copy_nick(char16_t* dst, const uint8_t* src) {
  for (int32_t i = 0; i < 11; i++) dst[i] = (char16_t)msg_u16(src, 2 * i);
  dst[11] = 0;
}

const char16_t* net_cat(int32_t slot) { return slot >= 0 && slot < CATALOG_SLOTS ? catalog_text[slot] : u""; }

const char16_t* net_lang(int32_t byte_position) {
  // Halving rounds towards zero, so byte position 7 reads from unit 3. It also turns -1 into unit
  // 0, which is why the sign is tested on the byte position itself.
  int32_t unit = byte_position / 2;
  return byte_position >= 0 && unit < LANGUAGE_BLOCK_UNITS ? data_text + unit : u"";
}

char16_t* msg_duration_text(char16_t* out, char16_t* end, uint32_t seconds) {
  if (seconds < 60) return wstr_copy_bounded(out, end, net_cat(1920));
  if (seconds < 3600) return wstr_copy_bounded(fmt_int_bounded(out, end, (int32_t)(seconds / 60)), end, net_cat(1781));
  // Divisions drop the remainder: 7199 s gives 1 hour and 172799 s gives 47 hours, so a day count
  // starts at 2.
  if (seconds > 172799)
    return wstr_copy_bounded(fmt_int_bounded(out, end, (int32_t)(seconds / 86400)), end, net_cat(1921));
  return wstr_copy_bounded(fmt_int_bounded(out, end, (int32_t)(seconds / 3600)), end, net_cat(1782));
}

char16_t* msg_append_server_text(char16_t* out, char16_t* end, const uint8_t* units, int32_t n) {
  if (out >= end) return out;
  // Stopping at end - 1 keeps one unit free for the closing zero.
  for (int32_t i = 0; i < n && out < end - 1; i++) {
    char16_t ch = (char16_t)msg_u16(units, 2 * i);
    if (ch == 0) break;
    // A character the font cannot draw is left out; the space is the font's glyph 0.
    if (ch != u' ' && ui_glyph_index(ch) == 0) continue;
    *out++ = ch;
  }
  *out = 0;
  return out;
}

static_assert(sizeof(MsgLine::text) / sizeof(char16_t) == UI_NOTICE_MAX + 1, "a line is one notice");

MsgLine& MsgLine::add(const char16_t* s) {
  p = wstr_copy_bounded(p, end(), s);
  return *this;
}
MsgLine& MsgLine::num(int32_t v) {
  p = fmt_int_bounded(p, end(), v);
  return *this;
}
MsgLine& MsgLine::server_text(const uint8_t* units, int32_t n) {
  p = msg_append_server_text(p, end(), units, n);
  return *this;
}
void MsgLine::show() { ui_notify(text); }

// UTF-16 text building, number and duration formatting, the radio lines' Windows-1251
// conversion, the little-endian read helper and the clocks in seconds.
#include "core/text.h"

#include "data/datafile.h"
#include "net/catalogue.h"


char16_t* wstr_copy(char16_t* dst, const char16_t* src) {
  while (*src) *dst++ = *src++;
  *dst = 0;
  return dst;
}

char16_t* wstr_copy_bounded(char16_t* dst, char16_t* end, const char16_t* src) {
  if (dst >= end) return dst;
  while (dst < end - 1 && *src) *dst++ = *src++;
  *dst = 0;
  return dst;
}

int32_t wstr_equal(const char16_t* a, const char16_t* b) {
  for (;;) {
    if (*a != *b) return 0;
    if (*a == 0) return 1;
    ++a;
    ++b;
  }
}

// Appends the text at src, stopping at its zero or at src_end, whichever comes first: texts of
// the language block and of catalogue slots come from files and the server, so a missing zero
// must not run the copy into the next area.
static char16_t* append_within(char16_t* dst, const char16_t* src, const char16_t* src_end) {
  while (src < src_end && *src) *dst++ = *src++;
  *dst = 0;
  return dst;
}

static char16_t* append_language_text(char16_t* dst, int32_t unit) {
  const int32_t units = (int32_t)(sizeof(data_text) / sizeof(data_text[0]));
  if (unit < 0 || unit >= units) {
    *dst = 0;
    return dst;
  }
  return append_within(dst, data_text + unit, data_text + units);
}

static char16_t* append_catalog_text(char16_t* dst, int32_t slot) {
  if (slot < 0 || slot >= CATALOG_SLOTS) {
    *dst = 0;
    return dst;
  }
  return append_within(dst, catalog_text[slot], catalog_text[slot] + CATALOG_SLOT_UNITS);
}

char16_t* fmt_int(char16_t* dst, int32_t value) {
  // Digits of the magnitude in unsigned, so that the most negative value has one too.
  uint32_t mag = value < 0 ? 0u - (uint32_t)value : (uint32_t)value;
  char16_t digits[10];
  int32_t n = 0;
  do {
    digits[n++] = (char16_t)(u'0' + mag % 10u);
    mag /= 10u;
  } while (mag != 0);
  if (value < 0) *dst++ = u'-';
  while (n > 0) *dst++ = digits[--n];
  *dst = 0;
  return dst;
}

char16_t* fmt_int_bounded(char16_t* dst, char16_t* end, int32_t value) {
  char16_t text[12];
  fmt_int(text, value);
  return wstr_copy_bounded(dst, end, text);
}

const char16_t* fmt_decimal_mark(int32_t language) { return language == 0 ? u"," : u"."; }

char16_t* fmt_fraction_bounded(char16_t* dst, char16_t* end, int32_t amount, int32_t parts, int32_t language) {
  // The magnitude in 64 bits: the lowest 32-bit amount has none of its own.
  int64_t a = amount < 0 ? -(int64_t)amount : amount;
  if (amount < 0) dst = wstr_copy_bounded(dst, end, u"-");
  dst = fmt_int_bounded(dst, end, (int32_t)(a / parts));
  int64_t rest = a % parts;
  if (rest == 0) return dst;
  dst = wstr_copy_bounded(dst, end, fmt_decimal_mark(language));
  return fmt_int_bounded(dst, end, (int32_t)(rest * 10 / parts));
}

enum { CAT_HOUR_UNIT = 2570, CAT_MINUTE_UNIT = 2571, CAT_SECOND_UNIT = 2572 };

char16_t* fmt_duration(char16_t* dst, int32_t s) {
  if (s >= 3600) {
    dst = fmt_int(dst, s / 3600);
    dst = append_catalog_text(dst, CAT_HOUR_UNIT);
    dst = fmt_int(dst, (s / 60) % 60);
    return append_catalog_text(dst, CAT_MINUTE_UNIT);
  }
  if (s >= 60) {
    dst = fmt_int(dst, s / 60);
    dst = append_catalog_text(dst, CAT_MINUTE_UNIT);
    // Seconds only matter below ten minutes.
    if (s < 600 && s % 60 != 0) {
      dst = wstr_copy(dst, u" ");
      dst = fmt_int(dst, s % 60);
      dst = append_catalog_text(dst, CAT_SECOND_UNIT);
    }
    return dst;
  }
  dst = fmt_int(dst, s);
  return append_catalog_text(dst, CAT_SECOND_UNIT);
}

// Language-block positions of the sixteen campaign bonuses' names and descriptions.
static const int32_t bonus_name_text[16] = {7957, 7970, 7979, 8000, 8012, 8024, 8036, 8045,
                                            8055, 8064, 8072, 8078, 8087, 8095, 8101, 8107};
static const int32_t bonus_desc_text[16] = {8115, 8141, 8168, 8188, 8207, 8226, 8251, 8281,
                                            8300, 8321, 8344, 8365, 8384, 8408, 8433, 8454};
// The text that closes the level after " (" and the number.
enum { TEXT_BONUS_LEVEL_CLOSE = 12953 };

char16_t* fmt_bonus_line(char16_t* dst, int32_t i, int32_t level) {
  if (i < 0 || i >= 16) {
    *dst = 0;
    return dst;
  }
  dst = append_language_text(dst, bonus_name_text[i]);
  dst = wstr_copy(dst, u": ");
  dst = append_language_text(dst, bonus_desc_text[i]);
  // Bonuses 7, 13 and 14 have no levels.
  if (i != 7 && i != 13 && i != 14) {
    dst = wstr_copy(dst, u" (");
    dst = fmt_int(dst, level);
    dst = append_language_text(dst, TEXT_BONUS_LEVEL_CLOSE);
  }
  return dst;
}

char16_t* wstr_from_cp1251(char16_t* dst, const char* src) {
  char16_t* out = dst;
  const unsigned char* p = (const unsigned char*)src;
  for (; *p; ++p) {
    unsigned c = *p;
    char16_t u;
    if (c >= 0xC0) {
      u = (char16_t)(c + 0x350);  // А..я
    } else if (c == 0xA8) {
      u = 0x0401;  // Ё
    } else if (c == 0xB8) {
      u = 0x0451;  // ё
    } else if (c == 0x97) {
      u = 0x2014;  // em dash
    } else if (c == 0x96) {
      u = 0x2013;  // en dash
    } else if (c == 0x85) {
      u = 0x2026;  // ellipsis
    } else {
      u = (char16_t)c;
    }
    *out++ = u;
  }
  *out = 0;
  return dst;
}

uint32_t data_read_u32(const void* p) {
  const unsigned char* b = (const unsigned char*)p;
  return (uint32_t)b[0] | (uint32_t)b[1] << 8 | (uint32_t)b[2] << 16 | (uint32_t)b[3] << 24;
}


// UTF-16 text builders, number and duration formatting, the Windows-1251 conversion, the
// little-endian read and the clocks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/text.h"
#include "data/datafile.h"
#include "net/catalogue.h"

// The builder tests write into a buffer, compare its text up to the zero through str, and mostly
// also check the returned pointer, which must stand on that zero so the next call can go on from
// there. The duration and bonus line tests first plant words in the shared catalog_text and
// data_text, where the formatters look them up. Nothing puts the old contents back, so each of
// these tests sets the entries it reads.
static std::u16string str(const char16_t* s) { return std::u16string(s); }

TEST(Text, CopyChainsAtTheZero) {
  char16_t buf[32];
  char16_t* end = wstr_copy(buf, u"ab");
  EXPECT_EQ(end, buf + 2);
  EXPECT_EQ(*end, 0);
  end = wstr_copy(end, u"");
  end = wstr_copy(end, u"cd");
  EXPECT_EQ(str(buf), u"abcd");
  EXPECT_EQ(end, buf + 4);
}

TEST(Text, BoundedCopyNeverWritesAtOrPastTheEnd) {
  struct Case {
    // The capacity counts the zero: 4 leaves "abc" of "abcdef", and 1 has room for the zero alone.
    int cap;  // end = buf + 1 + cap (buf[0] is left before the destination)
    const char16_t* src;
    const char16_t* out;
  } cases[] = {
      {1, u"abc", u""}, {4, u"abcdef", u"abc"}, {4, u"abc", u"abc"}, {8, u"ab", u"ab"},
  };
  for (const Case& c : cases) {
    char16_t buf[16];
    // The filler makes a stray write visible on either side of the destination.
    for (char16_t& u : buf) u = u'#';
    char16_t* dst = buf + 1;
    char16_t* end = wstr_copy_bounded(dst, dst + c.cap, c.src);
    EXPECT_EQ(str(dst), c.out) << c.cap;
    EXPECT_EQ(end, dst + str(c.out).size());
    EXPECT_EQ(buf[0], u'#');
    for (int k = c.cap; k < 15; ++k) EXPECT_EQ(dst[k], u'#') << "written past the end at " << k;
  }
  // Full buffer (dst at or past end): nothing written, dst returned.
  char16_t buf[4] = {u'x', u'y', u'z', u'w'};
  EXPECT_EQ(wstr_copy_bounded(buf + 2, buf + 2, u"q"), buf + 2);
  // Here dst is already beyond the end, which a check for dst == end alone would let through.
  EXPECT_EQ(wstr_copy_bounded(buf + 3, buf + 2, u"q"), buf + 3);
  EXPECT_EQ(buf[2], u'z');
  EXPECT_EQ(buf[3], u'w');
}

TEST(Text, Equal) {
  struct Case {
    const char16_t *a, *b;
    int32_t out;
  } cases[] = {{u"", u"", 1}, {u"ab", u"ab", 1}, {u"a", u"ab", 0}, {u"ab", u"a", 0}, {u"ab", u"ac", 0}};
  // The prefix pairs run both ways round, so stopping at the zero of just one text would fail.
  for (const Case& c : cases) EXPECT_EQ(wstr_equal(c.a, c.b), c.out);
}

TEST(Text, FormatInt) {
  struct Case {
    int32_t v;
    const char16_t* out;
  } cases[] = {{0, u"0"},        {-7, u"-7"},          {10, u"10"},
               {INT32_MIN, u"-2147483648"}, {INT32_MAX, u"2147483647"}, {-100, u"-100"}};
  for (const Case& c : cases) {
    char16_t buf[16];
    char16_t* end = fmt_int(buf, c.v);
    EXPECT_EQ(str(buf), c.out);
    EXPECT_EQ(end, buf + str(c.out).size());
  }
  char16_t small[3];
  // Three units hold two characters and the zero, so the number is cut after its leading "-2".
  char16_t* end = fmt_int_bounded(small, small + 3, INT32_MIN);
  EXPECT_EQ(str(small), u"-2");
  EXPECT_EQ(end, small + 2);
}

// Amounts in tenths and halves with the language's decimal mark (0 Russian, 1 English): a rest
// shows as its tenth, a whole amount without one, and the sign stays on amounts below one.
TEST(Text, FractionsTakeTheLanguagesDecimalMark) {
  struct Case {
    // A rest is scaled to tenths: 3 in 2 parts is 1 with a rest of 1, and 1 * 10 / 2 gives the 5
    // of "1.5".
    int32_t amount, parts, language;
    const char16_t* out;
  } cases[] = {{15, 10, 0, u"1,5"}, {15, 10, 1, u"1.5"},   {20, 10, 1, u"2"},     {-5, 10, 1, u"-0.5"},
               {3, 2, 0, u"1,5"},   {3, 2, 1, u"1.5"},     {1, 2, 0, u"0,5"},     {-3, 2, 1, u"-1.5"},
               {4, 2, 1, u"2"},     {7, 1, 0, u"7"},       {INT32_MIN, 10, 1, u"-214748364.8"}};
  for (const Case& c : cases) {
    char16_t buf[24];
    fmt_fraction_bounded(buf, buf + 24, c.amount, c.parts, c.language);
    EXPECT_EQ(str(buf), c.out) << c.amount << " in " << c.parts << " parts, language " << c.language;
  }
}

// The copy has no bound, so the text and its zero must fit in CATALOG_SLOT_UNITS.
static void set_slot(int slot, const char16_t* text) { wstr_copy(catalog_text[slot], text); }

TEST(Text, DurationUsesTheCatalogueUnitWords) {
  set_slot(2570, u"h");
  set_slot(2571, u"m");
  set_slot(2572, u"s");
  struct Case {
    // Seconds show only below 600, and a zero rest is dropped: 61 gives "1m 1s", 60 gives "1m".
    // From 3600 on, hours and minutes both show: 7322 is 2 h, 2 min and 2 s, written "2h2m".
    int32_t s;
    const char16_t* out;
  } cases[] = {
      {0, u"0s"},       {59, u"59s"},     {60, u"1m"},      {61, u"1m 1s"},  {120, u"2m"},
      {599, u"9m 59s"}, {600, u"10m"},    {601, u"10m"},    {3599, u"59m"},  {3600, u"1h0m"},
      {3660, u"1h1m"},  {7322, u"2h2m"},  {90000, u"25h0m"},
  };
  for (const Case& c : cases) {
    char16_t buf[64];
    char16_t* end = fmt_duration(buf, c.s);
    EXPECT_EQ(str(buf), c.out) << c.s;
    EXPECT_EQ(end, buf + str(c.out).size());
  }
}

TEST(Text, DurationStopsAtTheEndOfAnUnterminatedSlot) {
  // The seconds word fills its whole slot without a zero, so reading on would bring in the "NEXT"
  // of the following slot.
  for (int k = 0; k < CATALOG_SLOT_UNITS; ++k) catalog_text[2572][k] = u'x';
  set_slot(2573, u"NEXT");
  static char16_t buf[1024];
  char16_t* end = fmt_duration(buf, 5);
  EXPECT_EQ(end, buf + 1 + CATALOG_SLOT_UNITS);
  EXPECT_EQ(buf[0], u'5');
  EXPECT_EQ(buf[CATALOG_SLOT_UNITS], u'x');
  EXPECT_EQ(*end, 0);
}

static const int32_t kNames[16] = {7957, 7970, 7979, 8000, 8012, 8024, 8036, 8045,
                                   8055, 8064, 8072, 8078, 8087, 8095, 8101, 8107};
static const int32_t kDescs[16] = {8115, 8141, 8168, 8188, 8207, 8226, 8251, 8281,
                                   8300, 8321, 8344, 8365, 8384, 8408, 8433, 8454};

// Each fmt_int starts on the zero left by wstr_copy, so entry 6 reads "N6" and "D6". The closest
// offsets are 6 units apart, enough for "N15" and its zero.
static void fill_bonus_texts() {
  for (int i = 0; i < 16; ++i) {
    char16_t* p = wstr_copy(data_text + kNames[i], u"N");
    fmt_int(p, i);
    p = wstr_copy(data_text + kDescs[i], u"D");
    fmt_int(p, i);
  }
  wstr_copy(data_text + 12953, u" lv)");
}

TEST(Text, BonusLineReadsTheLanguageBlock) {
  fill_bonus_texts();
  struct Case {
    int32_t i, level;
    const char16_t* out;
  } cases[] = {
      {0, 3, u"N0: D0 (3 lv)"},  {6, 12, u"N6: D6 (12 lv)"}, {7, 5, u"N7: D7"},
      {13, 5, u"N13: D13"},      {14, 5, u"N14: D14"},       {15, -1, u"N15: D15 (-1 lv)"},
      {16, 1, u""},              {-1, 1, u""},
  };
  for (const Case& c : cases) {
    char16_t buf[64];
    // For 16 and -1 the expected text is empty; the filler shows that a zero is really written.
    buf[0] = u'#';
    char16_t* end = fmt_bonus_line(buf, c.i, c.level);
    EXPECT_EQ(str(buf), c.out) << c.i;
    EXPECT_EQ(end, buf + str(c.out).size());
  }
}

TEST(Text, BonusLineStopsAtTheEndOfTheLanguageBlock) {
  fill_bonus_texts();
  const int units = (int)(sizeof(data_text) / sizeof(data_text[0]));
  // This must follow fill_bonus_texts, which ends the suffix at 12953 with a zero; now none is
  // left from there to the end of the block.
  for (int k = 12953; k < units; ++k) data_text[k] = u'z';
  static char16_t buf[40000];
  char16_t* end = fmt_bonus_line(buf, 0, 3);
  EXPECT_EQ(end, buf + str(u"N0: D0 (3").size() + (units - 12953));
  EXPECT_EQ(*end, 0);
}

TEST(Text, Windows1251Conversion) {
  struct Case {
    // Bytes 0xC0 to 0xFF sit 0x350 below their letters: 0xC0 + 0x350 = 0x0410. 0xA8 and 0xB8 lie
    // outside that run, and 0x80, 0xA0 and 0xB9 are expected to keep their value.
    unsigned char byte;
    char16_t unit;
  } cases[] = {
      {'A', u'A'},      {0x7F, 0x7F},     {0xC0, 0x0410},   {0xFF, 0x044F},   {0xE0, 0x0430},
      {0xA8, 0x0401},   {0xB8, 0x0451},   {0x97, 0x2014},   {0x96, 0x2013},   {0x85, 0x2026},
      {0x80, 0x0080},   {0xA0, 0x00A0},   {0xB9, 0x00B9},
  };
  for (const Case& c : cases) {
    // Where char is signed, bytes from 0x80 up arrive negative, so the conversion has to read them
    // as unsigned.
    char src[3] = {'-', (char)c.byte, 0};
    char16_t dst[4] = {u'#', u'#', u'#', u'#'};
    // The return value is the start of the destination, not its end, so this call does not chain
    // like wstr_copy.
    EXPECT_EQ(wstr_from_cp1251(dst, src), dst);
    EXPECT_EQ(dst[0], u'-');
    EXPECT_EQ(dst[1], c.unit) << (int)c.byte;
    EXPECT_EQ(dst[2], 0);
    EXPECT_EQ(dst[3], u'#');
  }
}

TEST(Text, ReadU32IsLittleEndianAtAnyAddress) {
  const unsigned char bytes[6] = {0xAA, 0x78, 0x56, 0x34, 0x12, 0xFF};
  EXPECT_EQ(data_read_u32(bytes + 1), 0x12345678u);
  // Two neighbouring addresses cannot both be aligned to 4, so at least one read is unaligned.
  // This one also sets the top bit.
  EXPECT_EQ(data_read_u32(bytes + 2), 0xFF123456u);
}


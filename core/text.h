// UTF-16 text building and number formatting. Each builder writes at dst and returns the address
// of the terminating zero it wrote, so the next one continues there; the bounded forms take the
// end of the buffer and never write at or past it. Also the little-endian read helper and the
// two clocks in seconds.
#pragma once
#include <cstdint>

// Copies src with its terminating zero; returns the address of that zero in dst.
char16_t* wstr_copy(char16_t* dst, const char16_t* src);
// dst >= end: writes nothing and returns dst. Otherwise copies while dst < end - 1, always
// terminates, and returns the address of the zero.
char16_t* wstr_copy_bounded(char16_t* dst, char16_t* end, const char16_t* src);
// 1 when both texts have the same units up to and including the terminating zero.
int32_t wstr_equal(const char16_t* a, const char16_t* b);

// Signed decimal, '-' when negative, no padding (at most 12 units with the zero).
char16_t* fmt_int(char16_t* dst, int32_t value);
char16_t* fmt_int_bounded(char16_t* dst, char16_t* end, int32_t value);
// The mark between the whole part of an amount and its fraction in an interface language,
// numbered as the settings number it (0 Russian, 1 English): "," in Russian ("0,3 км"), "." in
// English ("0.3 km") and any other language.
const char16_t* fmt_decimal_mark(int32_t language);
// An amount of a unit split into `parts` (10: tenths, 2: halves): '-' when negative, the whole
// units and, when there is a rest, the language's decimal mark and the rest as tenths ("1.5",
// "0,3"); bounded as fmt_int_bounded.
char16_t* fmt_fraction_bounded(char16_t* dst, char16_t* end, int32_t amount, int32_t parts, int32_t language);
// A duration in whole seconds with the catalogue's hour, minute and second words: hours and
// minutes from an hour up, minutes (plus seconds below ten minutes) from a minute up, else
// seconds.
char16_t* fmt_duration(char16_t* dst, int32_t seconds);
// Campaign bonus i (0..15): its name, ": ", its description and, for all but bonuses 7, 13 and
// 14, " (", the level and the closing text of the language block. Another i writes nothing.
char16_t* fmt_bonus_line(char16_t* dst, int32_t i, int32_t level);
// Converts a zero-terminated Windows-1251 text (the radio lines) to UTF-16; returns dst. The
// caller's buffer holds one unit per byte plus the zero.
char16_t* wstr_from_cp1251(char16_t* dst, const char* src);

// Four bytes at any address, little-endian.
uint32_t data_read_u32(const void* p);


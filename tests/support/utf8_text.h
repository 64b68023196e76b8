// A UTF-16 text as UTF-8, for test messages and comparisons with the content files' lines (the
// interface's texts hold no characters past the basic plane).
#pragma once
#include <string>

inline std::string test_utf8(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) {
    if (c < 0x80) {
      out += (char)c;
    } else if (c < 0x800) {
      out += (char)(0xC0 | c >> 6), out += (char)(0x80 | (c & 0x3F));
    } else {
      out += (char)(0xE0 | c >> 12), out += (char)(0x80 | (c >> 6 & 0x3F)), out += (char)(0x80 | (c & 0x3F));
    }
  }
  return out;
}

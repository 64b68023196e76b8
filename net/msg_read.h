// Reading the server's messages: little-endian values at any offset, nicks, and the notice
// helpers the handlers share. Every caller has checked the message's length before it reads.
#pragma once
#include <cstdint>

inline uint32_t msg_u8(const uint8_t* m, int32_t at) { return m[at]; }
inline uint32_t msg_u16(const uint8_t* m, int32_t at) { return (uint32_t)m[at] | (uint32_t)m[at + 1] << 8; }
inline int32_t msg_i16(const uint8_t* m, int32_t at) { return (int16_t)msg_u16(m, at); }
inline uint32_t msg_read_u32(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}
inline uint32_t msg_u32(const uint8_t* m, int32_t at) { return msg_read_u32(m + at); }
inline int32_t msg_i32(const uint8_t* m, int32_t at) { return (int32_t)msg_u32(m, at); }

// Little-endian writers of the answers the handlers send.
inline void msg_put_u16(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}
inline void msg_put_u32(uint8_t* p, uint32_t v) {
  for (int32_t i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}

// Copies a 12-unit nick out of a message and sets unit 11 to 0.
void msg_copy_nick(char16_t* dst, const uint8_t* src);
// Appends a duration: under 60 s catalogue text 1920; under an hour the minutes and catalogue
// text 1781; above 172799 s the days and catalogue text 1921; otherwise the hours and catalogue
// text 1782. Bounded by end; returns the end of what was written.
char16_t* msg_duration_text(char16_t* out, char16_t* end, uint32_t seconds);
// Appends a text the server sent (n units read from the message), keeping only characters the
// interface font can draw; bounded by end.
char16_t* msg_append_server_text(char16_t* out, char16_t* end, const uint8_t* units, int32_t n);
// A notice line built from pieces (at most a notice's length), then shown.
struct MsgLine {
  char16_t text[119];
  char16_t* p = text;
  MsgLine() { text[0] = 0; }
  char16_t* end() { return text + 119; }
  MsgLine& add(const char16_t* s);
  MsgLine& num(int32_t v);
  // A text the server sent: n units read from the message, the font's characters only.
  MsgLine& server_text(const uint8_t* units, int32_t n);
  void show();
};

// The catalogue text of a slot, empty for any other number.
const char16_t* net_cat(int32_t slot);
// The language text at a byte position of the language block, empty outside it.
const char16_t* net_lang(int32_t byte_position);

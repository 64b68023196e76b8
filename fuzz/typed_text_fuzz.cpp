// Fuzz target for the decoding of typed text: the UTF-8 that text input delivers becomes the
// UTF-16 units the game's text fields take. Any bytes must decode without reading past the
// text's end or writing past the room given, and never leave half a surrogate pair.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/plat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  int32_t cap = data[0] % 40;  // the room, from none to more than a text event holds
  char* text = (char*)malloc(size);  // the rest, zero-terminated, in a block of its own size
  if (!text) return 0;
  memcpy(text, data + 1, size - 1);
  text[size - 1] = 0;
  char16_t* out = (char16_t*)malloc((size_t)(cap ? cap : 1) * sizeof(char16_t));
  if (!out) {
    free(text);
    return 0;
  }
  int32_t n = plat_utf8_to_utf16(text, out, cap);
  if (n < 0 || n > cap) abort();
  for (int32_t i = 0; i < n; i++) {
    bool high = out[i] >= 0xD800 && out[i] <= 0xDBFF;
    bool low = out[i] >= 0xDC00 && out[i] <= 0xDFFF;
    if (high && (i + 1 >= n || out[i + 1] < 0xDC00 || out[i + 1] > 0xDFFF)) abort();
    if (low && (i == 0 || out[i - 1] < 0xD800 || out[i - 1] > 0xDBFF)) abort();
  }
  free(out);
  free(text);
  return 0;
}

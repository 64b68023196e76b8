// The program's LZ unpacker. Its input comes from the network (the text catalogue), so every
// run and every distance is checked before a byte is moved.
#include "core/lz.h"

#include <cstring>

int32_t lz_unpack(uint8_t* dst, size_t dst_len, const uint8_t* src, size_t src_len) {
  size_t i = 0;  // bytes written
  size_t j = 0;  // bytes read
  while (j < src_len) {
    uint8_t c = src[j];
    if (c < 0x80) {
      size_t n = (size_t)c + 1;
      if (n > dst_len - i) return 0;      // would run past the output
      if (n > src_len - j - 1) return 0;  // the run is cut short in the input
      memcpy(dst + i, src + j + 1, n);
      i += n;
      j += n + 1;
    } else {
      size_t n = (size_t)(c & 0x7F) + 3;
      if (src_len - j < 3) return 0;  // the distance bytes are missing
      size_t d = (size_t)src[j + 1] | (size_t)src[j + 2] << 8;
      if (n > dst_len - i) return 0;
      if (d < 1 || d > i) return 0;  // before the start of the output
      // Byte by byte: a distance shorter than the length repeats the last d bytes.
      for (size_t k = 0; k < n; ++k) {
        dst[i] = dst[i - d];
        ++i;
      }
      j += 3;
    }
  }
  return i == dst_len ? 1 : 0;
}

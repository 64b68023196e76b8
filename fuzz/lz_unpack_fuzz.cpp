// Fuzz target for the LZ unpacker, which reads the packed text catalogue from the server.
// Input: two bytes of the expected output length (little-endian), then the packed bytes. The
// output buffer is allocated at exactly that length, so any write past it is caught.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/lz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  size_t dst_len = (size_t)data[0] | (size_t)data[1] << 8;
  const uint8_t* src = data + 2;
  size_t src_len = size - 2;
  // A copy of exactly src_len bytes, so that any read past the packed input is caught too.
  uint8_t* packed = (uint8_t*)malloc(src_len);
  uint8_t* out = (uint8_t*)malloc(dst_len);
  if ((!packed && src_len) || (!out && dst_len)) {
    free(packed);
    free(out);
    return 0;
  }
  if (src_len) memcpy(packed, src, src_len);
  int32_t ok = lz_unpack(out, dst_len, packed, src_len);
  if (ok != 0 && ok != 1) abort();
  // The input is only read.
  if (src_len && memcmp(packed, src, src_len) != 0) abort();
  free(packed);
  free(out);
  return 0;
}

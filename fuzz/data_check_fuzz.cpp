// The static data file check on arbitrary bytes: never reads outside the image, accepts
// nothing of the wrong size and nothing but the one true file.
//
// Inputs of the file's exact size are rare for a fuzzer, so each input is also laid over a
// copy of the real file (dv.dat beside this program): the first four bytes choose where, the
// rest is written there. Such an image has the right size and, past the first bytes, the right
// magic, so the check goes on to the digest; only an image equal to the real file may pass.
// scripts/fuzz gives this target the real
// file as a seed and a length cap that fits it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "data/datafile.h"
#include "platform/plat.h"

static uint8_t* s_real;   // the real file, or null when it was not found
static uint8_t* s_image;  // a copy of the real file, exactly its size, so a read past it is caught

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
  s_image = (uint8_t*)malloc(DATA_FILE_SIZE);
  if (!s_image) abort();
  std::string exe = (*argv)[0];
  size_t slash = exe.rfind('/');
  std::string path = (slash == std::string::npos ? std::string(".") : exe.substr(0, slash)) + "/dv.dat";
  uint8_t* real = (uint8_t*)malloc(DATA_FILE_SIZE + 1);
  if (real && plat_read_file(path.c_str(), real, DATA_FILE_SIZE + 1) == DATA_FILE_SIZE &&
      data_check(real, DATA_FILE_SIZE)) {
    s_real = real;
    std::memcpy(s_image, s_real, DATA_FILE_SIZE);
  } else {
    free(real);
  }
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int32_t ok = data_check(data, size);
  if (ok && size != (size_t)DATA_FILE_SIZE) std::abort();
  if (ok && s_real && std::memcmp(data, s_real, DATA_FILE_SIZE) != 0) std::abort();
  if (!s_real || size < 4) return 0;

  uint32_t at = ((uint32_t)data[0] | (uint32_t)data[1] << 8 | (uint32_t)data[2] << 16 | (uint32_t)data[3] << 24) %
                (uint32_t)DATA_FILE_SIZE;
  size_t n = size - 4;
  if (n > (size_t)DATA_FILE_SIZE - at) n = (size_t)DATA_FILE_SIZE - at;
  std::memcpy(s_image + at, data + 4, n);
  bool same = std::memcmp(s_image + at, s_real + at, n) == 0;
  if (data_check(s_image, DATA_FILE_SIZE) != (same ? 1 : 0)) std::abort();
  std::memcpy(s_image + at, s_real + at, n);  // the copy is the real file again
  return 0;
}

// The static data file check on arbitrary bytes: never reads outside the image, accepts
// nothing of the wrong size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "data/datafile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  int32_t ok = data_check(data, size);
  if (ok && size != (size_t)DATA_FILE_SIZE) std::abort();
  return 0;
}

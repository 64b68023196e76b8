// The server's description of the static data file, "/client/latest.txt", as any bytes the
// network may bring.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "data/datafile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  int32_t r = data_parse_latest((const char*)data, (uint32_t)size);
  if (r != DATA_LATEST_OK && r != DATA_LATEST_BAD && r != DATA_LATEST_OTHER_FILE) std::abort();
  return 0;
}

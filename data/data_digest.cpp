// The SHA-256 of the "dv.dat" that ships with this build. The build's content step writes the
// file beside the executable and the header with its digest; only this file includes that
// header, so a content edit recompiles nothing else.
#include <cstring>

#include "data/datafile.h"
#include "dv_data_digest.h"

uint8_t data_digest[32] = DATA_BUILTIN_DIGEST;

void data_digest_restore() {
  static const uint8_t k_builtin[32] = DATA_BUILTIN_DIGEST;
  std::memcpy(data_digest, k_builtin, sizeof k_builtin);
}

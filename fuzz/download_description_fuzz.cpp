// The server's descriptions of what the game downloads, as any bytes the network may bring: the
// voice and film banks' descriptions and the updater's description of the executable.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "data/bank_download.h"
#include "net/updater.h"

static int32_t fuzz_accept_all(const uint8_t*, uint32_t) { return 1; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  std::vector<char> text(data, data + size);
  const char* p = text.empty() ? nullptr : text.data();
  static const DataBankKind kinds[2] = {
      {"voice.dat", "/client/voice.txt", "/client/voice.dat", {'D', 'V', 'V', 'C'}, 9521u, 50331647u, 50331647u,
       fuzz_accept_all},
      {"film.dat", "/client/film.txt", "/client/film.dat", {'D', 'V', 'F', 'M'}, 17u, 16777215u, 16777215u,
       fuzz_accept_all},
  };
  for (const DataBankKind& kind : kinds) {
    uint32_t length = 0;
    uint8_t digest[32];
    if (data_bank_parse_description(&kind, p, (uint32_t)size, &length, digest) &&
        (length < kind.min_length || length > kind.max_length))
      std::abort();
  }
  uint32_t build = 0, exe_size = 0;
  uint8_t digest[32];
  update_parse_description(p, (uint32_t)size, &build, &exe_size, digest);
  return 0;
}

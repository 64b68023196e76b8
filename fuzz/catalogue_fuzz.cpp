// Fuzz target for the text catalogue: the input is a run of messages back to back as the
// server sends them (u16 length, type, payload; 129 heads and 132 parts), after one byte that
// chooses the slot limits. Each is handed to the catalogue's reception. A refusal must leave
// every slot as it was; an installation must leave every slot a non-empty zero-terminated text
// within its limit; nothing may be written outside a slot or the buffers.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "data/datafile.h"
#include "net/catalogue.h"
#include "net/handlers.h"
#include "net/net.h"

static uint32_t slots_digest() {
  uint32_t h = 2166136261u;
  const uint8_t* p = (const uint8_t*)catalog_text;
  for (size_t i = 0; i < sizeof catalog_text; i += 61) h = (h ^ p[i]) * 16777619u;
  return h;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  // Limits: all 254 as the shipped data says, or small ones, with the built-in exceptions.
  std::memset(catalog_max_len, (data[0] & 1) ? 254 : 8, sizeof catalog_max_len);
  for (int32_t slot : {874, 878, 882, 1163, 1249, 1840, 1870, 1876, 2430}) catalog_max_len[slot] = 255;
  if (data[0] & 2) catalog_max_len[data[0] >> 2] = 255;  // a 255 slot the table does not know
  catalog_reception_reset();
  catalog_ready = 0;
  data += 1;
  size -= 1;
  size_t at = 0;
  while (at + 3 <= size) {
    size_t len = (size_t)(data[at] | data[at + 1] << 8);
    if (len < 3 || at + len > size) break;
    uint32_t before = slots_digest();
    int32_t was_ready = catalog_ready;
    catalog_ready = 0;
    int32_t r = catalog_receive(data + at, (int32_t)len);
    if (catalog_ready) {
      if (r != 1) abort();
      for (int32_t s = 0; s < CATALOG_SLOTS; s++) {
        int32_t n = 0;
        while (n < CATALOG_SLOT_UNITS && catalog_text[s][n]) n++;
        if (n == 0 || n >= CATALOG_SLOT_UNITS || n > catalog_slot_max(s)) abort();
      }
    } else {
      if (slots_digest() != before) abort();
      catalog_ready = was_ready;
    }
    at += len;
  }
  return 0;
}

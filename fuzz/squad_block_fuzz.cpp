// Fuzz target for the squad block reader: the input is taken as a squad block, checked field by
// field and, when accepted, applied to the live squad. An accepted block must survive a build
// byte for byte (apart from negative materials, read as 0, and the memory-only name references), and every
// name reference the apply made must point at one of the 24 names.
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "squad/save_blocks.h"
#include "squad/squad.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t input[SQUAD_BLOCK_BYTES] = {};
  std::memcpy(input, data, size < sizeof input ? size : sizeof input);
  // Most inputs would fail at the magic word; the first byte decides whether it is laid over.
  if (size > 0 && (data[0] & 1)) {
    const uint8_t magic[4] = {0x08, 0x06, 0x47, 0x53};
    std::memcpy(input, magic, 4);
  }
  std::memcpy(squad_block, input, sizeof input);
  if (!squad_block_validate()) return 0;
  squad_block_apply();
  for (int32_t i = 0; i < SQUAD_ROSTER_MAX; i++) {
    const char16_t* name = squad_roster[i].name;
    if (!name) continue;
    bool known = false;
    for (int32_t k = 0; k < SQUAD_NAME_SLOTS; k++) known |= name == squad_name_table[k];
    if (!known) abort();
  }
  squad_block_build();
  // The spare words carry the offline crafting materials, read back as at least 0.
  for (int32_t at : {SQB_MATERIAL0, SQB_MATERIAL1, SQB_MATERIAL2})
    if (input[at + 3] & 0x80) std::memset(input + at, 0, 4);
  for (int32_t i = 0; i < SQUAD_ROSTER_MAX; i++) std::memset(input + SQB_ROSTER + 160 * i + 152, 0, 8);
  if (std::memcmp(input, squad_block, SQUAD_BLOCK_BYTES) != 0) abort();
  return 0;
}

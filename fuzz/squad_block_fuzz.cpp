// Fuzz target for the squad block reader: the input is taken as a squad block, checked field by
// field and, when accepted, applied to the live squad. An accepted block must survive a build
// byte for byte, apart from the numbers the apply holds to their ranges (they come back held)
// and the memory-only name references; what it builds must be accepted again; and every name
// reference the apply made must point at one of the 24 names.
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "core/text.h"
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
  // The numbers the apply holds to their ranges: the amounts and counters, the campaign events,
  // and each member's level, kills and training points.
  auto hold = [&input](int32_t at, int32_t lo, int32_t hi) {
    int32_t v = (int32_t)data_read_u32(input + at);
    v = v < lo ? lo : v > hi ? hi : v;
    for (int32_t k = 0; k < 4; k++) input[at + k] = (uint8_t)((uint32_t)v >> (8 * k));
  };
  for (int32_t at : {SQB_MONEY, SQB_PARTS, SQB_LOSSES, SQB_KILLS, SQB_MATERIAL0, SQB_MATERIAL1, SQB_MATERIAL2})
    hold(at, 0, SQUAD_AMOUNT_MAX);
  hold(SQB_CAMPAIGN_LEVEL, 1, SQUAD_CAMPAIGN_LEVEL_MAX);
  for (int32_t e = 0; e < BASE_EVENTS; e++) hold(SQB_EVENTS + 4 * e, 0, BASE_EVENT_TURNS_MAX);
  for (int32_t i = 0; i < SQUAD_ROSTER_MAX; i++) {
    int32_t r = SQB_ROSTER + 160 * i;
    hold(r + 76, 0, SQUAD_AMOUNT_MAX);
    hold(r + 80, 0, SQUAD_LEVEL_CAP);
    hold(r + 100, 0, SQUAD_TRAINING_MAX);
    std::memset(input + r + 152, 0, 8);
  }
  if (std::memcmp(input, squad_block, SQUAD_BLOCK_BYTES) != 0) abort();
  if (!squad_block_validate()) abort();
  return 0;
}

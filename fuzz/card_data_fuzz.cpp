// Message 248 from the server (deck, player lists, statistics): any bytes are refused or taken
// within the deck's fixed arrays.
#include <cstddef>
#include <cstdint>

#include "squad/cards.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  card_receive(data, (int32_t)size);
  card_owned_count();
  card_free_slots();
  for (int32_t c = 0; c < CARD_COUNT; c++) card_active_value(c);
  uint32_t id = 0;
  for (size_t i = 0; i < 4 && i < size; i++) id |= (uint32_t)data[i] << (8 * i);
  card_select_for_player(id);
  return 0;
}

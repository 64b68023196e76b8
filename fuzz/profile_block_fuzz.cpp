// Fuzz target for the server's profile block (message 15): the input is the kept payload. A
// refused payload must leave the live state as it was; a taken one must leave the owned-cell
// table within its bounds and a squad that passes its own checks, and must upload cleanly.
#include <stdlib.h>

#include <cstdint>
#include <cstring>

#include "app/app_main.h"
#include "net/net.h"
#include "squad/save_blocks.h"
#include "squad/squad.h"
#include "world/cells.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The first byte may lay a valid world block head over the input, so that the checks past
  // the magic words are reached.
  size_t len = size > NET_PROFILE_PAYLOAD_MAX ? (size_t)NET_PROFILE_PAYLOAD_MAX : size;
  std::memset(net_profile_payload, 0, sizeof net_profile_payload);
  std::memcpy(net_profile_payload, data, len);
  if (size > 0 && (data[0] & 1) && len >= 1652) {
    const uint8_t world_magic[4] = {0x70, 0x06, 0x33, 0x57}, squad_magic[4] = {0x08, 0x06, 0x47, 0x53};
    std::memcpy(net_profile_payload, world_magic, 4);
    std::memcpy(net_profile_payload + 8, squad_magic, 4);
  }
  net_profile_payload_len = (int32_t)len;
  int32_t before_count = squad_count, before_money = profile_money, before_wmode = wmode;
  if (!profile_apply_server_block()) {
    if (squad_count != before_count || profile_money != before_money || wmode != before_wmode) abort();
    return 0;
  }
  if (world_cell_count < 0 || world_cell_count > 14746 || wmode != 1 || online_mode != 1) abort();
  if (squad_count < SQUAD_SIZE_MIN || squad_count > SQUAD_ROSTER_MAX) abort();
  net_state = NET_ONLINE;
  profile_upload();
  net_state = NET_OFFLINE;
  online_mode = 0;
  return 0;
}

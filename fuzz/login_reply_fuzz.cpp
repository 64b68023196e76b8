// Fuzz target for the login messages on the account screen: the input is a run of server
// messages back to back (the login reply 10, refusals 14, the profile block 15, a recovery
// code 87, anything else), after one byte that chooses whether the catalogue has arrived, the
// deletion state and the form (its top bit, FUZZ_BUILD_AS_GIVEN, may leave what a message names
// to build as given). Each is dispatched as the pump would. The game must stay in a
// state of the account screen or the online world, or go from the online world into a mode by
// the message that starts that mode (a live race by the race's message, a co-operative level by
// the factory's, an air match by the air combat's or an air encounter's, a duel by the duel's);
// the world is entered only with the catalogue in place; a recovery code is shown only as twelve
// printable characters.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/app_main.h"
#include "app/game_state.h"
#include "battle/battle.h"
#include "fuzz_exe_dir.h"
#include "fuzz_modes.h"
#include "net/account.h"
#include "net/catalogue.h"
#include "net/dispatch.h"
#include "net/net.h"
#include "net/pending.h"
#include "net/pump.h"
#include "net/recovery_code.h"
#include "net/transport.h"
#include "platform/plat.h"

// 1 when the message the dispatcher routed (route) starts the mode the game is now in (state s):
// a live race comes from the race's message, a co-operative level from the factory's (a world
// request), an air match from the air combat's or from an air encounter's, all on the mode screen,
// and a duel (a battle) from the duel's. No message starts a crew fight: the player boards from
// the airship's dialog. A login reply, a refusal, a profile block or a recovery code starts none.
static bool mode_started_by(uint32_t s, int32_t route) {
  if (s == PLAY) return battle_duel != 0 && route == NET_ROUTE_DUEL;
  if (s != FAC) return false;
  switch (route) {
    case NET_ROUTE_RACE: return race_active != 0;
    case NET_ROUTE_WORLD_REQUEST: return fac_coop_on != 0;
    case NET_ROUTE_AIR:
    case NET_ROUTE_AIR_ENCOUNTER: return air_combat_active != 0;
    default: return false;
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool ready = false;
  if (!ready) {
    plat_lock_init(&net_lock);
    net_lock_ready = 1;
    fuzz_exe_dir_appdata(fuzz_exe_dir_setup(".acc"));
    net_test_capture = 1;
    // A live race, an air match or a co-operative level the world's messages start is built
    // once and kept, as the mode targets keep theirs.
    air_test_keep_arena = 1;
    race_test_keep_course = 1;
    fac_test_keep_level = 1;
    ready = true;
  }
  if (size < 1) return 0;
  // A mode the last input's messages started ends by its own way out, so that each input starts
  // on the account screen or in the world, in no duel, and a finding replays from its own file.
  fuzz_modes_reset();
  battle_duel = 0;
  const uint8_t choice = data[0];
  game_state = (data[0] & 1) ? WORLD : WMENU;
  catalog_ready = game_state == WORLD ? 1 : (data[0] >> 1) & 1;  // in the world it came long ago
  acct_delete_state = (data[0] >> 2) & 3;
  acct_new_code_wanted = (data[0] >> 4) & 1;
  net_state = (data[0] & 0x20) ? NET_ONLINE : NET_LOGIN_SENT;
  online_mode = game_state == WORLD;
  wmode = online_mode;
  net_fail_modal = 0;
  acct_code_dialog = 0;
  account_id = 0;
  net_profile_payload_len = 0;
  std::memcpy(acct_nick, u"Fuzz", 10);
  data += 1;
  size -= 1;
  size_t at = 0;
  while (at + 3 <= size) {
    size_t len = (size_t)(data[at] | data[at + 1] << 8);
    if (len < 3 || at + len > size) break;
    // What a message names to build is the kept one's, unless the choice leaves it as given.
    static uint8_t message[NET_MSG_MAX];
    const uint8_t* m = data + at;
    if (len <= sizeof message) {
      std::memcpy(message, m, len);
      fuzz_steer_builds(message, len, choice);
      m = message;
    }
    uint32_t before = game_state;
    net_dispatch(m, (int32_t)len);
    at += len;
    uint32_t s = game_state;
    if (s != WMENU && s != WORLD) {
      // Only the online world's messages start a mode, each only its own, and what follows is
      // the mode's, which the mode targets read.
      if (before != WORLD || !online_mode || !mode_started_by(s, net_dispatch_route)) abort();
      break;
    }
    // The online world is entered only with the catalogue in place.
    if (s == WORLD && online_mode && net_state == NET_ONLINE && !catalog_ready) abort();
    if (acct_code_dialog) {
      for (int32_t i = 0; i < 12; i++)
        if (acct_new_code[i] < 0x21 || acct_new_code[i] > 0x7E) abort();
      if (acct_new_code[12] != 0) abort();
    }
    if (net_pending_count < 0 || net_pending_count > NET_PENDING_MAX) abort();
    if (net_fail_modal) break;  // frozen: nothing more is taken
  }
  net_close(u"");
  return 0;
}

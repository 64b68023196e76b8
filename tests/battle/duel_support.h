// What the duel tests share: a world squad with the content's texts and rules, the messages the
// game sends caught one at a time, the server's duel messages built byte by byte, and a host
// whose battle began from a guest's set-up, with the payloads it sent kept for a guest to read.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "battle/battle.h"
#include "battle/duel.h"
#include "battle/start.h"
#include "battle/unit.h"
#include "core/rng.h"
#include "net/net.h"
#include "net/pump.h"
#include "squad/squad.h"
#include "platform/plat.h"
#include "support/catalogue_file.h"
#include "support/temp_dir.h"

using Bytes = std::vector<uint8_t>;

// The last message the game sent and how many went out since the count was cleared.
inline Bytes duel_last_sent() { return Bytes(net_test_sent, net_test_sent + net_test_sent_length); }
inline void duel_clear_sent() {
  net_test_sent_count = 0;
  net_test_sent_length = 0;
}

// The folder the world file is saved to in a duel test.
inline TempDir& duel_temp_dir() {
  static TempDir dir;
  return dir;
}

// A four-member world squad, offline rules, every send caught.
inline void duel_world_squad(int members = 4) {
  plat_test_set_exe_path(duel_temp_dir().file("dunvarrowick").c_str());
  test_load_content_language("en");
  wmode = 1;
  online_mode = 0;
  net_state = NET_ONLINE;
  net_test_capture = 1;
  duel_clear_sent();
  squad_count = members;
  unit_recruit_counter = 0;
  std::memset(squad_selected, 0, sizeof squad_selected);
  for (int i = 0; i < SQUAD_ROSTER_MAX; i++) profile_words[PROFILE_RECOVERY + i] = 0;
  squad_recovery_bits = 0;
  battle_auto_play = 0;
  duel_stream_reset();
  for (int i = 0; i < members; i++) {
    unit_init_recruit(&squad_roster[i], i % 4);
    squad_selected[i] = 1;
  }
  battle_reply_ok = battle_query_ok = 0;
  game_state = WORLD;
  battle_duel = 0;
  duel_challenge_state = 0;
  duel_stances = 0;
  rng_state = 0x5EED1234u;
}

// The server's messages.
inline Bytes duel_status_msg(int status, int c = 0, int amount = 0) {
  return Bytes{7, 0, MSG_DUEL_STATE, (uint8_t)status, (uint8_t)c, (uint8_t)amount, (uint8_t)(amount >> 8)};
}
inline Bytes duel_data_msg(const Bytes& payload) {
  Bytes m{(uint8_t)(payload.size() + 3), (uint8_t)((payload.size() + 3) >> 8), MSG_DUEL_DATA};
  m.insert(m.end(), payload.begin(), payload.end());
  return m;
}
inline Bytes duel_invite_msg(uint32_t id, const char16_t* nick) {
  Bytes m(DUEL_INVITE_BYTES, 0);
  m[0] = DUEL_INVITE_BYTES;
  m[2] = MSG_DUEL_INVITE;
  for (int i = 0; i < 4; i++) m[3 + i] = (uint8_t)(id >> (8 * i));
  for (int i = 0; nick[i] && i < 12; i++) {
    m[7 + 2 * i] = (uint8_t)nick[i];
    m[8 + 2 * i] = (uint8_t)(nick[i] >> 8);
  }
  return m;
}
inline void duel_deliver(const Bytes& m) { duel_on_message(m.data(), (int32_t)m.size()); }
inline void duel_relay_in(const Bytes& payload) { duel_on_relay(payload.data(), (int32_t)payload.size()); }

// The payload of a relay the game sent (the bytes after the head), empty when the last message
// was no relay.
inline Bytes duel_sent_payload() {
  Bytes m = duel_last_sent();
  if (m.size() < 4 || m[2] != MSG_DUEL_RELAY || (size_t)(m[0] | m[1] << 8) != m.size()) return {};
  return Bytes(m.begin() + 3, m.end());
}

// What a host sent at the start, for a guest to read: the set-up it began from, its map and its
// first state.
struct DuelHostStart {
  Bytes setup, map, state;
};

// The accepter's set-up of the current roster, as it would relay it.
inline Bytes duel_guest_setup() {
  duel_build_setup();
  return Bytes(duel_setup, duel_setup + DUEL_SETUP_BYTES);
}

// The challenger receives a set-up in state 2 and becomes the host; returns what it sent.
inline DuelHostStart duel_become_host(const Bytes& setup) {
  DuelHostStart out;
  out.setup = setup;
  duel_challenge_state = 2;
  duel_clear_sent();
  duel_relay_in(setup);
  out.state = duel_sent_payload();
  duel_send_map();
  out.map = duel_sent_payload();
  return out;
}

// The host's battle ends the landing at once and lets side 1 move.
inline void duel_host_guest_turn() {
  battle_landing_snap();
  battle_intro_timer = 0.0f;
  battle_begin_side_turn(1);
}

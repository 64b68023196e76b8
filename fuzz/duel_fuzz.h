// What the duel payload targets share: the game's texts and rules from the data file beside the
// program, a world squad, every message caught instead of sent, and the two roles of a duel
// made the way the game makes them: a host from its own squad's set-up, a guest from that
// host's map. The checks every unit the peer's bytes reached must pass are here too.
#pragma once
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/log.h"
#include "battle/battle.h"
#include "battle/duel.h"
#include "battle/grid.h"
#include "battle/mapgen.h"
#include "battle/unit.h"
#include "core/rng.h"
#include "data/datafile.h"
#include "fuzz_exe_dir.h"
#include "net/net.h"
#include "net/pump.h"
#include "platform/plat.h"
#include "sound/sound.h"
#include "squad/squad.h"

inline void duel_fuzz_init(char*** argv) {
  fuzz_exe_dir_setup(".wld");
  log_state = -1;
  fuzz_install_data_file(argv);  // the battle needs the game's texts and rules
  snd_mute = 1;
  net_test_capture = 1;
  net_state = NET_ONLINE;
  wmode = 1;
  online_mode = 0;
  squad_count = 4;
  for (int32_t i = 0; i < 4; i++) {
    unit_init_recruit(&squad_roster[i], i);
    squad_selected[i] = 1;
  }
}

// The relayed payload of the last message the game sent.
inline std::vector<uint8_t> duel_fuzz_sent_payload() {
  if (net_test_sent_length < 4 || net_test_sent[2] != MSG_DUEL_RELAY) abort();
  return std::vector<uint8_t>(net_test_sent + 3, net_test_sent + net_test_sent_length);
}

// The challenger becomes the host from its own squad's set-up.
inline void duel_fuzz_become_host() {
  game_state = WORLD;
  battle_duel = 0;
  duel_stances = 0;
  rng_state = 0x5EED1234u;
  duel_build_setup();
  duel_challenge_state = 2;
  uint8_t setup[DUEL_SETUP_BYTES];
  std::memcpy(setup, duel_setup, sizeof setup);
  duel_on_relay(setup, DUEL_SETUP_BYTES);
  if (battle_duel != 1) abort();
  battle_landing_snap();
}

// A host's map, then the same process becomes the guest that reads it and the host's first
// state; the host's map payload is returned.
inline std::vector<uint8_t> duel_fuzz_become_guest() {
  duel_fuzz_become_host();
  duel_send_state();
  std::vector<uint8_t> state = duel_fuzz_sent_payload();
  duel_send_map();
  std::vector<uint8_t> map = duel_fuzz_sent_payload();
  battle_duel = 0;
  game_state = BASE;
  duel_challenge_state = 3;
  duel_on_relay(map.data(), (int32_t)map.size());
  if (battle_duel != 2) abort();
  duel_on_relay(state.data(), (int32_t)state.size());
  return map;
}

inline bool duel_fuzz_finite(float v, float lo, float hi) { return v >= lo && v <= hi; }

// Every unit slot in use holds what a battle unit can hold, whatever the peer sent.
inline void duel_fuzz_check_units() {
  if (battle_unit_count < 0 || battle_unit_count > BATTLE_UNIT_SLOTS) abort();
  for (int32_t i = 0; i < battle_unit_count; i++) {
    const Unit& u = battle_units[i];
    if (u.kind < 0 || u.kind > 32) abort();
    if (u.weapon < 0 || u.weapon >= 54) abort();
    if (u.item2 < -1 || u.item2 >= 54) abort();
    if (u.level < 0 || u.level > 8) abort();
    bool placed = u.cell_x >= 0 && u.cell_x < 26 && u.cell_y >= 0 && u.cell_y < 26;
    if (!placed && !(u.cell_x == -1 && u.cell_y == -1)) abort();
    if (!duel_fuzz_finite(u.pos_x, -100.0f, 100.0f) || !duel_fuzz_finite(u.pos_z, -100.0f, 100.0f)) abort();
    if (!duel_fuzz_finite(duel_target_x[i], -100.0f, 100.0f) || !duel_fuzz_finite(duel_target_z[i], -100.0f, 100.0f))
      abort();
    if (!duel_fuzz_finite(u.facing_target, -1000.0f, 1000.0f) || !duel_fuzz_finite(u.dead_time, 0.0f, 2.0e6f)) abort();
    if (unit_slot_gear_grade[i] > 3) abort();
    if (!u.name) abort();
  }
}

// The map holds only what the map can hold.
inline void duel_fuzz_check_map() {
  for (int32_t c = 0; c < BATTLE_CELLS; c++) {
    if (battle_grid.kind[c] > 2 || battle_grid.object[c] > 60) abort();
  }
  if (bmap_light_count < 0 || bmap_light_count > BMAP_LIGHTS_MAX) abort();
  for (int32_t i = 0; i < bmap_light_count; i++) {
    const MapLight& l = bmap_lights[i];
    const float v[8] = {l.x, l.height, l.z, l.r, l.g, l.b, l.intensity, l.range};
    for (float f : v)
      if (!duel_fuzz_finite(f, -100.0f, 100.0f)) abort();
  }
  for (int32_t c = 0; c < BMAP_CORNERS; c++)
    if (!duel_fuzz_finite(bmap_corner_height[c], -1000.0f, 1000.0f)) abort();
}

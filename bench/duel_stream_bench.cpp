// The duel's stream while it is fought, at both ends of a four against four duel: the host's
// state (sent every 0.08 s: the turn, every unit, the map cells that changed, the effects) and
// the guest's frame that applies a state and eases its units toward it.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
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
#include "platform/plat.h"
#include "squad/squad.h"
#include "support/catalogue_file.h"

namespace {

std::vector<uint8_t> last_relay() {
  const uint8_t* m = net_test_sent;
  int32_t n = net_test_sent_length;
  if (n < 4 || m[2] != MSG_DUEL_RELAY) return {};
  return std::vector<uint8_t>(m + 3, m + n);
}

// A world squad of four against a guest's copy of it: the host's battle begun from the guest's
// set-up, its landing over, the guest's side to move. Every send is caught.
void duel_started() {
  static char dir[] = "/tmp/dv_duel_bench_XXXXXX";
  static int32_t made = 0;
  if (!made) {
    made = mkdtemp(dir) != nullptr;
    test_load_content_language("en");
  }
  std::string exe = std::string(dir) + "/dunvarrowick";
  plat_test_set_exe_path(exe.c_str());
  wmode = 1;
  online_mode = 0;
  net_state = NET_ONLINE;
  net_test_capture = 1;
  squad_count = 4;
  unit_recruit_counter = 0;
  std::memset(squad_selected, 0, sizeof squad_selected);
  for (int32_t i = 0; i < SQUAD_ROSTER_MAX; i++) profile_words[PROFILE_RECOVERY + i] = 0;
  squad_recovery_bits = 0;
  battle_auto_play = 0;
  duel_stream_reset();
  for (int32_t i = 0; i < 4; i++) {
    unit_init_recruit(&squad_roster[i], i % 4);
    squad_selected[i] = 1;
  }
  battle_reply_ok = battle_query_ok = 0;
  game_state = WORLD;
  battle_duel = 0;
  duel_challenge_state = 0;
  duel_stances = 0;
  rng_state = 0x5EED1234u;
  duel_build_setup();
  std::vector<uint8_t> setup(duel_setup, duel_setup + DUEL_SETUP_BYTES);
  duel_challenge_state = 2;
  duel_on_relay(setup.data(), (int32_t)setup.size());
  battle_landing_snap();
  battle_intro_timer = 0.0f;
  battle_begin_side_turn(1);
}

}  // namespace

// The host: one state of the duel, built and sent.
static void BM_DuelStreamHost(benchmark::State& state) {
  duel_started();
  for (auto _ : state) {
    duel_send_state();
    benchmark::ClobberMemory();
  }
  state.counters["units"] = (double)battle_unit_count;
  state.counters["state_bytes"] = (double)last_relay().size();
  state.counters["host_duel"] = (double)battle_duel;
}
BENCHMARK(BM_DuelStreamHost)->Unit(benchmark::kMicrosecond);

// The guest: a state taken in and a frame of easing, the host's units a little further on in
// each state (so that every unit eases).
static void BM_DuelStreamGuest(benchmark::State& state) {
  duel_started();
  std::vector<std::vector<uint8_t>> states;
  for (int32_t k = 0; k < 8; k++) {
    for (int32_t i = 0; i < battle_unit_count; i++) battle_units[i].pos_x += 0.1f;
    duel_send_state();
    states.push_back(last_relay());
  }
  battle_duel = 2;
  duel_role = 2;
  duel_states_received = 0;
  game_state = PLAY;
  size_t k = 0;
  for (auto _ : state) {
    const std::vector<uint8_t>& s = states[k++ % states.size()];
    duel_on_relay(s.data(), (int32_t)s.size());
    duel_update(1.0f / 60.0f);
    benchmark::ClobberMemory();
  }
  state.counters["units"] = (double)battle_unit_count;
  state.counters["state_bytes"] = (double)states[0].size();
  state.counters["states_applied"] = (double)duel_states_received;
}
BENCHMARK(BM_DuelStreamGuest)->Unit(benchmark::kMicrosecond);

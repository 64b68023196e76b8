// Fuzz target for the air encounter's two messages from the server: the volley report (56) and
// the group list (73). The first byte chooses whether the encounter is already shown (it began
// with a report of the enemy airship the world lists) and whether the player has asked for the
// real-time fight; the rest is cut into messages (a kind byte, even for 56 and odd for 73, a
// length byte, then the bytes after the head), each handed to its handler with a head that says
// its length. Every report names the same enemy, whose arena is built once, unless the first
// byte's top bit (FUZZ_BUILD_AS_GIVEN) keeps an enemy a report names (one of the values taken,
// fuzz_steer_builds). After each message
// the WORLD panel and the encounter's ships and volleys on the map are drawn (a real-time fight
// that began is the own ship against the enemy's), and at the end the fight plays a frame.
// Whatever arrives, the list keeps at most 4 entries, the enemy's class stays 0..6, and the
// shown hit points and the ships' poses stay numbers.
#include <stdlib.h>

#include <cstring>
#include <vector>

#include "aircombat/aircombat.h"
#include "aircombat/encounter.h"
#include "aircombat/match.h"
#include "app/game_state.h"
#include "app/update.h"
#include "fuzz_input.h"
#include "fuzz_modes.h"
#include "net/handlers.h"
#include "net/social.h"
#include "net/world_calls.h"
#include "render/camera.h"
#include "render/model_kit.h"
#include "worldui/social_panels.h"

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
  fuzz_modes_setup_with_data(argv);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 4096) return 0;
  fuzz_modes_reset();
  fuzz_online_world();
  fuzz_ui_install();
  uint8_t choice = data[0];
  if (choice & 1) {
    if (!fuzz_encounter_enter(choice & 2)) abort();
  } else {
    fuzz_encounter_enemy_listed();
  }
  size_t at = 1;
  while (at + 2 <= size) {
    int kind = data[at] & 1 ? 73 : 56;
    size_t len = data[at + 1];
    at += 2;
    if (len > size - at) len = size - at;
    std::vector<uint8_t> m = fuzz_message((uint8_t)kind, data + at, len);
    at += len;
    fuzz_steer_builds(m.data(), m.size(), choice);
    if (kind == 56) {
      net_on_air_encounter(m.data(), (int32_t)m.size());
    } else {
      net_on_social_message(m.data(), (int32_t)m.size());
    }
    if (air_enc_list_count < 0 || air_enc_list_count > AIR_GROUP_MAX) abort();
    if (world_enemy_ship_class < 0 || world_enemy_ship_class > 6) abort();
    if (air_enc_active) {
      ui_fake_clear();
      air_enc_panel(1.0f, 1920.0f);
      for (float hp : air_enc_hp_shown)
        if (hp != hp || hp < 0.0f || hp > 65535.0f) abort();
      if (air_enc_participant_count < 0 || air_enc_participant_count > AIR_ENC_PARTICIPANTS_MAX) abort();
      mdl_begin_frame();
      air_enc_draw_effects();
      for (uint32_t id : {0u, air_enc_id}) {
        std::memset(cam_craft_pose, 0, 7 * sizeof(float));
        air_enc_ship_pose(id);
        for (int k = 0; k < 7; k++)
          if (cam_craft_pose[k] != cam_craft_pose[k]) abort();
      }
      air_enc_draw_volleys();
    }
    if (air_combat_active && (air_online || air_ship_count != 2 || game_state != FAC)) abort();
    game_time += 0.5f;
  }
  // The real-time fight against the enemy of the encounter, when one began, plays a frame.
  if (air_combat_active) {
    air_update(1.0f / 30.0f);
    for (int32_t i = 0; i < 2; i++)
      if (air_ships[i].x != air_ships[i].x || air_ships[i].hp != air_ships[i].hp) abort();
  }
  return 0;
}

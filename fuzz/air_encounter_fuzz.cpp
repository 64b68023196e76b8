// Fuzz target for the air encounter's two messages from the server: the volley report (56) and
// the group list (73). The input is cut into messages (a kind byte, even for 56 and odd for 73,
// a length byte, then the bytes after the head); each is handed to its handler with a head that
// says its length, and the WORLD panel and the encounter's ships and volleys on the map are
// drawn after each. Whatever arrives, the list keeps at most 4 entries, the enemy's class stays
// 0..6, and the shown hit points and the ships' poses stay numbers.
#include <stdlib.h>

#include <cstring>
#include <vector>

#include "aircombat/aircombat.h"
#include "aircombat/encounter.h"
#include "app/game_state.h"
#include "app/update.h"
#include "fuzz_input.h"
#include "net/handlers.h"
#include "net/pump.h"
#include "net/social.h"
#include "net/world_calls.h"
#include "render/camera.h"
#include "render/model_kit.h"
#include "worldui/social_panels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096) return 0;
  net_test_capture = 1;
  game_state = WORLD;
  game_time = 100.0f;
  air_enc_end();
  air_enc_list_count = 0;
  fuzz_ui_install();
  size_t at = 0;
  while (at + 2 <= size) {
    int kind = data[at] & 1 ? 73 : 56;
    size_t len = data[at + 1];
    at += 2;
    if (len > size - at) len = size - at;
    std::vector<uint8_t> m(len + 3, 0);
    m[0] = (uint8_t)m.size(), m[1] = 0, m[2] = (uint8_t)kind;
    if (len) std::memcpy(m.data() + 3, data + at, len);
    at += len;
    if (kind == 56) net_on_air_encounter(m.data(), (int32_t)m.size());
    else net_on_social_message(m.data(), (int32_t)m.size());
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
    game_time += 0.5f;
  }
  air_enc_end();
  return 0;
}

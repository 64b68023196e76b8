// Fuzz target for a whole Continue: the input is a save file, loaded the way the main menu's
// Continue loads it. An accepted save enters the base (which saves), the base screen is drawn
// once, the next battle starts (the story battle or one of the contracts), a few seconds of it
// play on auto-play, and the battle is finished won or lost, back to the base. Every save the
// game writes on the way must be one it accepts again, with its amounts in their ranges.
//
// Input: one byte of choices (bit 0 lays the save's magic word over the file, so that the checks
// past it are reached; bit 1 wins the battle; bits 2..3 the contract, 0 the story battle), then
// the save file. The static data file beside this program gives the texts and the rules.
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/log.h"
#include "app/save_files.h"
#include "app/update.h"
#include "battle/battle.h"
#include "core/rng.h"
#include "core/text.h"
#include "data/datafile.h"
#include "fuzz_exe_dir.h"
#include "net/net.h"
#include "platform/plat.h"
#include "sound/sound.h"
#include "squad/goals.h"
#include "squad/save_blocks.h"
#include "squad/squad.h"
#include "fuzz_input.h"
#include "ui/ui.h"

static std::string s_sav;
static uint8_t s_file[4096];

// The save file as it is now must be one the game accepts, with its amounts in range.
static void check_written_save() {
  if (!squad_load_save(0)) abort();
  const uint8_t* b = squad_block;
  auto word = [b](int32_t at) { return (int32_t)data_read_u32(b + at); };
  if (word(SQB_CAMPAIGN_LEVEL) < 1 || word(SQB_CAMPAIGN_LEVEL) > SQUAD_CAMPAIGN_LEVEL_MAX) abort();
  for (int32_t at : {(int32_t)SQB_MONEY, (int32_t)SQB_PARTS, (int32_t)SQB_KILLS, (int32_t)SQB_LOSSES})
    if (word(at) < 0 || word(at) > SQUAD_AMOUNT_MAX) abort();
  for (int32_t i = 0; i < word(SQB_COUNT); i++) {
    int32_t level = word(SQB_ROSTER + 160 * i + 80);
    if (level < 0 || level > SQUAD_LEVEL_CAP) abort();
  }
}

extern "C" int LLVMFuzzerInitialize(int*, char*** argv) {
  s_sav = fuzz_exe_dir_setup(".sav");
  log_state = -1;  // refusals and saves are logged: no log file for a million runs
  fuzz_install_data_file(argv);  // the battle needs the game's texts and rules
  fuzz_ui_install();
  snd_mute = 1;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  uint8_t choice = data[0];
  size_t n = size - 1 > sizeof s_file ? sizeof s_file : size - 1;
  std::memcpy(s_file, data + 1, n);
  if ((choice & 1) && n >= 4) {
    const uint8_t magic[4] = {0x08, 0x06, 0x47, 0x53};
    std::memcpy(s_file, magic, 4);
  }
  if (!plat_write_file_atomic(s_sav.c_str(), s_file, n)) abort();

  game_state = MENU;
  wmode = 0;
  online_mode = 0;
  if (!squad_load_save(1)) return 0;
  battle_enter_base();
  if (game_state != BASE) abort();
  check_written_save();

  // The base as the player meets it, then the next battle.
  ui_fake_clear();
  mouse_x = mouse_y = -100;
  input_click = 0;
  base_campaign_screen();
  base_offer_chosen = (choice >> 2) & 3;
  rng_state = 0x9E3779B1u;
  battle_begin();
  if (game_state != PLAY) {
    if (game_state != BASE) abort();
    return 0;
  }
  battle_auto_play = 1;
  battle_landing_snap();
  for (int32_t f = 0; f < 90 && game_state == PLAY; f++) app_update(1.0f / 30.0f);
  battle_finish((choice >> 1) & 1);
  if (game_state != BASE) abort();
  check_written_save();
  return 0;
}

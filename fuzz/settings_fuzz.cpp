// Fuzz target for the settings reader: the input is the whole settings file. Both reading
// steps must take any bytes and leave every setting a 0 or a 1.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "app/settings.h"
#include "fuzz_exe_dir.h"
#include "platform/plat.h"
#include "scene/effects.h"

static std::string s_cfg;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  s_cfg = fuzz_exe_dir_setup(".cfg");
  setenv("LANG", "ru_RU.UTF-8", 1);
  return 0;
}

static bool is_bit(int32_t v) { return v == 0 || v == 1; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!plat_write_file_atomic(s_cfg.c_str(), data, size)) abort();
  cfg_load_language();
  int32_t graphics = cfg_load();
  if (!is_bit(graphics) || !is_bit(cfg_language) || cfg_applied_language != cfg_language) abort();
  if (!is_bit(cfg_factory_option) || !is_bit(cfg_option_b2) || !is_bit(cfg_rain) || !is_bit(fx_shot_flashes_off) ||
      !is_bit(cfg_no_crit_film) || !is_bit(cfg_no_voice) || !is_bit(cfg_world_option))
    abort();
  // The live block always holds 81 terminated texts.
  for (int32_t i = 0; i < APP_BUILTIN_COUNT; i++) {
    const char16_t* t = app_builtin_text(i);
    if (t < app_builtin_texts || t >= app_builtin_texts + APP_BUILTIN_UNITS) abort();
  }
  // What is read back from a saved file is what was saved.
  cfg_graphics_high = graphics;
  if (!cfg_save()) abort();
  int32_t before[9] = {graphics,          cfg_factory_option, cfg_option_b2,    cfg_rain,       fx_shot_flashes_off,
                       cfg_no_crit_film, cfg_no_voice,       cfg_world_option, cfg_language};
  cfg_load_language();
  int32_t after[9];
  after[0] = cfg_load();
  int32_t rest[8] = {cfg_factory_option, cfg_option_b2,    cfg_rain,     fx_shot_flashes_off,
                     cfg_no_crit_film,   cfg_no_voice,     cfg_world_option, cfg_language};
  std::memcpy(after + 1, rest, sizeof rest);
  if (std::memcmp(before, after, sizeof before) != 0) abort();
  return 0;
}

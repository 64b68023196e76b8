// The player's settings file and the language of the built-in texts. The file is read in two
// steps at start (the language before the window exists, the flags once the sound is open)
// and rewritten whole after every change.
#include "app/settings.h"

#include "platform/plat.h"
#include "scene/effects.h"

int32_t cfg_graphics_high = 1;
int32_t cfg_factory_option = 0;
int32_t cfg_option_b2 = 0;
int32_t cfg_rain = 0;
int32_t cfg_no_crit_film = 0;
int32_t cfg_no_voice = 0;
int32_t cfg_world_option = 0;
int32_t cfg_language = 0;
int32_t cfg_applied_language = 0;

enum { CFG_FILE_BYTES = 3 };

char* cfg_path(char* buf, size_t cap) {
  if (!plat_user_file_path(buf, cap, ".cfg")) return nullptr;
  char* end = buf;
  while (*end) end++;
  return end;
}

// The user's interface language from the locale: Russian for Russian, Ukrainian, Belarusian
// and Kazakh, English for everything else. The first of LC_ALL, LC_MESSAGES and LANG that is
// set decides.
static int32_t cfg_system_language() {
  static const char* const vars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  static const char* const russian_side[] = {"ru", "uk", "be", "kk"};
  char value[256];
  for (const char* var : vars) {
    if (!plat_getenv(var, value, sizeof value)) continue;
    // A locale is "ll", "ll_CC", "ll.codeset" or "ll@modifier": the language code is the
    // letters before the first other character ("bem_ZM" is Bemba, not Belarusian).
    char next = value[1] ? value[2] : 0;
    bool code_ends = !((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z'));
    for (const char* code : russian_side) {
      if (value[0] == code[0] && value[1] == code[1] && code_ends) return 0;
    }
    return 1;
  }
  return 1;
}

void cfg_load_language() {
  char path[PLAT_PATH_MAX];
  unsigned char bytes[CFG_FILE_BYTES];
  int64_t n = cfg_path(path, sizeof path) ? plat_read_file(path, bytes, sizeof bytes) : -1;
  if (n == CFG_FILE_BYTES && (bytes[2] == '0' || bytes[2] == '1')) cfg_language = bytes[2] - '0';
  else cfg_language = cfg_system_language();
  cfg_swap_texts();
}

int32_t cfg_load() {
  cfg_world_option = 0;
  cfg_no_voice = 0;
  cfg_no_crit_film = 0;
  fx_shot_flashes_off = 0;
  char path[PLAT_PATH_MAX];
  if (!cfg_path(path, sizeof path)) return 1;
  // A file of zero bytes reads as graphics high, world option off.
  unsigned char bytes[2] = {'1', '0'};
  int64_t n = plat_read_file(path, bytes, sizeof bytes);
  if (n < 0) return 1;
  cfg_world_option = (n == 2 && bytes[1] == '1') ? 1 : 0;
  // Decoded bitwise from the difference to '0', whatever the byte: a blank reads as -16.
  int32_t v = (int32_t)bytes[0] - '0';
  cfg_factory_option = (v >> 1) & 1;
  cfg_option_b2 = (v >> 2) & 1;
  cfg_rain = (v >> 3) & 1;
  fx_shot_flashes_off = (v >> 4) & 1;
  cfg_no_crit_film = (v >> 5) & 1;
  cfg_no_voice = (v >> 6) & 1;
  return v & 1;
}

bool cfg_save() {
  char path[PLAT_PATH_MAX];
  if (!cfg_path(path, sizeof path)) return false;
  int32_t flags = (cfg_graphics_high != 0) + 2 * (cfg_factory_option != 0) + 4 * (cfg_option_b2 != 0) +
                  8 * (cfg_rain != 0) + 16 * (fx_shot_flashes_off != 0) + 32 * (cfg_no_crit_film != 0) +
                  64 * (cfg_no_voice != 0);
  char bytes[CFG_FILE_BYTES] = {(char)('0' + flags), (char)('0' + (cfg_world_option != 0)),
                                (char)('0' + (cfg_language == 1))};
  return plat_write_file_atomic(path, bytes, sizeof bytes);
}

void cfg_reset() {
  cfg_graphics_high = 1;
  cfg_factory_option = cfg_option_b2 = cfg_rain = cfg_no_crit_film = cfg_no_voice = cfg_world_option = 0;
  fx_shot_flashes_off = 0;
  cfg_language = 0;
  cfg_swap_texts();  // the built-in texts back in Russian
}

void cfg_swap_texts() {
  int32_t want = cfg_language == 1 ? 1 : 0;
  if (want == cfg_applied_language) return;
  for (int32_t i = 0; i < APP_BUILTIN_UNITS; i++) {
    char16_t t = app_builtin_texts[i];
    app_builtin_texts[i] = app_builtin_texts_spare[i];
    app_builtin_texts_spare[i] = t;
  }
  cfg_applied_language = want;
  // The window's title speaks the language too.
  char title[64];
  app_window_title(title, sizeof title);
  plat_window_set_title(title);
}

void app_window_title(char* out, size_t cap) {
  if (!out || cap == 0) return;
  size_t n = 0;
  for (const char16_t* p = app_builtin_text(0); *p; p++) {
    uint32_t c = *p;
    char bytes[3];
    size_t k;
    if (c < 0x80) {
      bytes[0] = (char)c, k = 1;
    } else if (c < 0x800) {
      bytes[0] = (char)(0xC0 | c >> 6), bytes[1] = (char)(0x80 | (c & 0x3F)), k = 2;
    } else {
      // The title has no surrogate pairs; a lone one would be written as it stands.
      bytes[0] = (char)(0xE0 | c >> 12), bytes[1] = (char)(0x80 | ((c >> 6) & 0x3F)), bytes[2] = (char)(0x80 | (c & 0x3F));
      k = 3;
    }
    if (n + k + 1 > cap) break;
    for (size_t i = 0; i < k; i++) out[n++] = bytes[i];
  }
  out[n] = 0;
}

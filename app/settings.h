// The player's settings: the three-byte settings file beside the executable, and the
// built-in texts whose live block follows the interface language.
//
// The file holds three characters, each '0' plus a value: the seven flags of byte 0 (graphics,
// factory option, auto-play leaves loot, rain, shot flashes off, no crit film, no radio voice),
// the world option, and the language.
#pragma once
#include <cstddef>
#include <cstdint>

extern int32_t cfg_graphics_high;   // bit 0: high graphics (on when there is no file)
extern int32_t cfg_factory_option;  // bit 1: the factory mode's option (H)
extern int32_t cfg_option_b2;       // bit 2: auto-play leaves ground items alone
extern int32_t cfg_rain;            // bit 3: rain shown
                                    // bit 4: fx_shot_flashes_off (scene/effects.h)
extern int32_t cfg_no_crit_film;    // bit 5: no slow-motion film of a killing hit
extern int32_t cfg_no_voice;        // bit 6: no radio voice
extern int32_t cfg_world_option;    // byte 1: routes and exploration prefer the other way
extern int32_t cfg_language;        // byte 2: 0 Russian, 1 English
extern int32_t cfg_applied_language;  // the language the live built-in block holds

// The settings path: the executable's path with ".cfg" for its extension. Returns the end
// of the written path, or nullptr when it does not fit or the executable is unknown.
char* cfg_path(char* buf, size_t cap);
// At start, before the window: the language from the file's third byte, else from the
// user's locale (LC_ALL, LC_MESSAGES, LANG); then the built-in block follows it.
void cfg_load_language();
// At start, after the sound output: the flags of byte 0 (all but graphics) and the world
// option; returns the graphics bit for the caller to store in cfg_graphics_high.
int32_t cfg_load();
// Rewrites the whole file from the globals, through the atomic write: a failed or interrupted
// write keeps the old file. False when it could not be written.
bool cfg_save();
// When cfg_language differs from the language of the live block, exchanges the live and the
// spare block and records the new language.
void cfg_swap_texts();
// The settings as at start-up before the file is read: graphics high, every option off, the
// built-in block in Russian (for tests that run one after another).
void cfg_reset();

// ---- built-in texts ---------------------------------------------------------------------

enum { APP_BUILTIN_UNITS = 2107, APP_BUILTIN_COUNT = 81 };

// The live block (the current language) and its spare (the other language). Each language
// keeps its texts at its own positions; ask for them by number.
extern char16_t app_builtin_texts[APP_BUILTIN_UNITS];
extern char16_t app_builtin_texts_spare[APP_BUILTIN_UNITS];

// Built-in text numbers that screens outside the menu use.
enum { APP_TEXT_BACK = 23 };  // the back button of the settings panel and the skill view

// Built-in text i (0..80) of the live block; "" for any other number.
const char16_t* app_builtin_text(int32_t i);
// The window's title in the live block's language (built-in text 0) as UTF-8, cut to fit cap.
void app_window_title(char* out, size_t cap);
// Where text i starts in the block of the given language (0 Russian, 1 English); -1 for a
// bad number.
int32_t app_builtin_position(int32_t language, int32_t i);

// Further built-in texts, kept apart from the block so that its 81 texts keep their places:
// what the main menu says before (or without) the data file about the data and the saves. One
// copy per language; the language of the live block chooses.
enum {
  APP_TEXT_DATA_CERTIFICATE = 0,  // the server's certificate did not pass the check
  APP_TEXT_DATA_SERVER_FILE = 1,  // the server holds another data file than this build's
  APP_TEXT_DATA_LOCAL_FILE = 2,   // the local data file is damaged and no server answers
  APP_TEXT_SAVES_OFF = 3,         // another copy owns the save folder: this one saves nothing
  APP_EXTRA_TEXTS = 4
};
// Further built-in text i; "" for any other number.
const char16_t* app_builtin_extra_text(int32_t i);

// The self-updater: at every start a thread asks the game server which build it publishes,
// downloads a newer executable and checks its size and SHA-256. On the main menu or the account
// screen, with no connection open, the new executable takes the running one's place (the old
// one is kept beside it as ".old") and starts in this process's place.
//
// This build installs only its own artefact: the Linux executable, described on the server in
// the same form as the Windows one. Updates come only over verified TLS; a server reached over
// plain HTTP gets no self-update.
#pragma once
#include <atomic>
#include <cstdint>

#include "app/app_main.h"

enum : uint32_t { UPDATE_BUILD = APP_BUILD };

// update_state values (declared in net/net.h for the menus).
enum {
  UPDATE_IDLE = 0,
  UPDATE_CHECKING = 1,
  UPDATE_DOWNLOADING = 2,
  UPDATE_READY = 3,
  UPDATE_FAILED = 4,
  UPDATE_CURRENT = 5,
  UPDATE_APPLIED = 6,
};

// Why an update failed, shown by the banner in the current language.
enum {
  UPDATE_REASON_NONE = 0,
  UPDATE_REASON_NO_SERVER,     // "нет связи с сервером обновлений"
  UPDATE_REASON_DESCRIPTION,   // "неверное описание сборки"
  UPDATE_REASON_SIZE,          // "неверный размер сборки"
  UPDATE_REASON_BROKE_OFF,     // "загрузка прервалась"
  UPDATE_REASON_HASH,          // "файл повреждён: хэш не сошёлся"
  UPDATE_REASON_WRITE,         // "нельзя записать в папку игры"
  UPDATE_REASON_REPLACE,       // "нельзя заменить файл игры"
  UPDATE_REASON_PLAIN_HTTP,    // the server is not reached over TLS
};

enum {
  UPDATE_DESCRIPTION_CAP = 256,  // at most 255 bytes of the description are read
  UPDATE_SIZE_MIN = 50000,
  UPDATE_SIZE_MAX = 8000000,
  // The language text that says a server without TLS gets no self-update.
  UPDATE_TEXT_PLAIN_HTTP = 23800,
};

// What each build downloads: the server's description of the executable and the executable.
// The Windows build's pair stands beside this one's so that both are named in one place.
struct UpdateArtefact {
  const char* description;
  const char* executable;
};
extern const UpdateArtefact UPDATE_ARTEFACT_WINDOWS;
extern const UpdateArtefact UPDATE_ARTEFACT_LINUX;

// ---- state ------------------------------------------------------------------------------
// The thread writes the reason, the image and the build, then the state (release); the main
// thread touches the image only once it sees UPDATE_READY.
extern std::atomic<int32_t> update_state;
extern std::atomic<int32_t> update_reason;  // UPDATE_REASON_*
extern uint8_t* update_image;               // the verified executable (size + 4096 bytes, kept)
extern uint32_t update_image_size;
extern uint32_t update_server_build;

// This program's own build as the updater sees it: UPDATE_BUILD, read from a stamp in the
// executable that a test may rewrite in a copy of the game to make it another build.
uint32_t update_own_build();

// Reads "/client/latest.txt"'s form: "DVUP", the server's build, one number that is skipped,
// the executable's size, blanks and 64 hexadecimal digits of its SHA-256. 1 on success.
int32_t update_parse_description(const char* text, uint32_t len, uint32_t* build, uint32_t* size,
                                 uint8_t digest[32]);

// At start-up: removes the ".old" file a finished update left, then starts the thread.
void update_init();
// Starts the check again unless one is running or an update waits (states 1, 2, 3).
void update_start();
// The check and download (the thread's body; tests call it directly).
void update_thread();
// Writes the new executable beside the running one, verifies it and swaps it in; 1 on
// success (the reason is set on failure).
int32_t update_apply();
// Every frame after the interface: applies a ready update on the menu screens while offline
// (then asks the program to quit) and draws the banner in MENU and WMENU.
void update_banner();
// At the very end of a run whose update was applied: the new executable starts in this
// process's place. Returns only when it could not be started.
void update_restart();
// The banner's text for the current state ("" when none): the failure with its reason, or the
// download's percent.
void update_banner_text(char16_t* out, int32_t capacity);

// ---- test seam --------------------------------------------------------------------------
// The updater as the program starts it: no check run, no image, no restart waiting. The game
// never calls it (the check outlives every session); a test calls it only once no check runs.
void update_test_reset();

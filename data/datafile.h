// The static data file "dv.dat" and the areas installed from it: the language texts, the rules
// table, the radio lines and the catalogue length limits. A valid copy next to the executable
// or in the game's application-data folder is installed at start; otherwise a background thread
// downloads it from the game server and the main loop installs it on the next frame.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

// The file's layout (bytes). Every text position the game reads is an offset into a language
// block, so the layout is part of the format.
enum {
  DATA_FILE_SIZE = 188078,
  DATA_OFS_MAGIC = 0,
  DATA_MAGIC_BYTES = 4,
  DATA_OFS_TEXT_RU = 8,  // bytes 4..7 are not read
  DATA_TEXT_BYTES = 78148,
  DATA_TEXT_UNITS = DATA_TEXT_BYTES / 2,
  DATA_OFS_TEXT_EN = DATA_OFS_TEXT_RU + DATA_TEXT_BYTES,
  DATA_OFS_RULES = DATA_OFS_TEXT_EN + DATA_TEXT_BYTES,
  DATA_RULES_BYTES = 3079 * 4,
  DATA_OFS_RADIO_RU = DATA_OFS_RULES + DATA_RULES_BYTES,
  DATA_RADIO_TEXT_BYTES = 7938,
  DATA_OFS_RADIO_EN = DATA_OFS_RADIO_RU + DATA_RADIO_TEXT_BYTES,
  DATA_OFS_RADIO_INDEX = DATA_OFS_RADIO_EN + DATA_RADIO_TEXT_BYTES,
  DATA_RADIO_INDEX_COUNT = 448,  // (event × 4 + voice) × 8 + variant
  DATA_RADIO_INDEX_BYTES = DATA_RADIO_INDEX_COUNT * 2,
  DATA_OFS_CATALOG_LIMITS = DATA_OFS_RADIO_INDEX + DATA_RADIO_INDEX_BYTES,
  DATA_CATALOG_LIMITS_BYTES = 2686,
  // The download buffer holds the file and 4096 spare bytes, so a file that is too long is
  // noticed instead of cut.
  DATA_BUFFER_SIZE = DATA_FILE_SIZE + 4096,
  // The server's description "/client/latest.txt" must be shorter than this.
  DATA_LATEST_CAP = 255,
  // Milliseconds between a failed download and the next try on the menu screens.
  DATA_RETRY_MS = 15000,
};

// data_state values.
enum { DATA_NONE = 0, DATA_DOWNLOADING = 1, DATA_FAILED = 2, DATA_DOWNLOADED = 3, DATA_INSTALLED = 4 };

// data_parse_latest results.
enum {
  DATA_LATEST_OK = 0,
  DATA_LATEST_BAD = 1,         // not a description: try again later, nothing logged
  DATA_LATEST_OTHER_FILE = 2,  // the server holds another file than this build expects
};

// The language block of the current language: 78148 bytes of zero-terminated UTF-16 texts at
// fixed positions. Language text N starts at unit N.
extern char16_t data_text[39074];
extern char data_radio_text[DATA_RADIO_TEXT_BYTES];  // radio lines, Windows-1251, zero-terminated
extern uint16_t data_radio_index[DATA_RADIO_INDEX_COUNT];  // byte offsets into data_radio_text
// The greatest length of each server catalogue text (255: see the built-in exception table).
extern uint8_t catalog_max_len[DATA_CATALOG_LIMITS_BYTES];

// The SHA-256 a file must have to be accepted; starts as the digest of the file built with
// this program.
extern uint8_t data_digest[32];
// Puts back the digest of the file built with this program.
void data_digest_restore();

extern uint8_t data_buffer[DATA_BUFFER_SIZE];  // the kept image; language blocks are re-copied from it
extern uint8_t* data_image;
extern char data_latest[DATA_LATEST_CAP];
// 0 none, 1 downloading, 2 failed (retry later), 3 downloaded (install pending), 4 installed.
// The download thread writes it last (release); the main thread reads it (acquire).
extern std::atomic<int32_t> data_state;
extern int32_t data_ready;     // 1 once installed
extern int32_t data_no_retry;  // the server holds another file: do not ask again this run
extern uint32_t data_fail_tick;
// Why the last download failed, for the menu's line: the download thread writes it before it
// sets data_state to failed, so a reader that saw the failed state sees the reason.
enum {
  DATA_FAIL_NONE = 0,
  DATA_FAIL_NO_CONNECTION = 1,  // no answer from the server at all
  DATA_FAIL_CERTIFICATE = 2,    // the secure connection failed: the server's certificate
  DATA_FAIL_SERVER_FILE = 3,    // the server answered, but not with this build's data file
};
extern std::atomic<int32_t> data_fail_reason;
// A copy of "dv.dat" was found at start (beside the executable or in the app-data folder) but
// was not this build's file (wrong size, damaged, not a regular file).
extern int32_t data_local_refused;
extern std::atomic<int32_t> dl_progress;  // percent of a download whose total is known

// At start: installs a valid local copy (the executable's folder, then the app-data folder),
// or starts the download.
void data_load_startup();
// Once per frame: installs a finished download; on the menu screens, retries a failed one.
void data_poll();
// Starts the download thread unless the data is installed, a download is running or done, or
// the server was found to hold another file.
void data_start_download();
// Copies the areas out of the image (main thread only).
void data_install();
// After an online session: the rules as the installed data file has them (all zero without one;
// no entry received from a server), and the item rows built in with that file's overrides applied.
void data_restore_offline_rules();
// Test seam: no data file installed, downloaded or refused, no texts or rules, and the built-in
// digest, as at start-up (the caller has no download running).
void data_test_forget_install();
// After a language switch: re-copies the language's texts when the data is installed.
void data_apply_language();
// 1 when the image is exactly the expected file.
int32_t data_check(const void* image, size_t size);
// 1 when "dv.dat" in folder 0 (the executable's) or 1 (the app-data folder) is valid; it is then
// in the image.
int32_t data_load_file(int32_t which);
// 1 when the image was stored in the app-data folder.
int32_t data_save_file();
// The folder (with a trailing '/') of which 0 or 1; the end of the path, or nullptr.
char* data_dir_path(char* buf, size_t cap, int32_t which);
// The game's app-data folder (created when missing) + name; the end of the path, or nullptr.
char* data_appdata_path(char* buf, size_t cap, const char* name);
// GET from the game server into buffer; 1 on success. got is the count received, also after a
// failure; expected_total > 0 reports progress in dl_progress.
int32_t data_http_get(const char* path, void* buffer, uint32_t capacity, uint32_t* got, uint32_t expected_total);
// The download thread's body (runs on its own thread; tests may call it directly).
void data_download_thread();
// Checks a description "/client/latest.txt" (len bytes) against this build's file.
int32_t data_parse_latest(const char* text, uint32_t len);
// 0..15 for a hex digit, else -1.
int32_t data_hex_digit(int32_t ch);
// Skips blanks and reads an unsigned decimal number at the cursor (0 when none); saturates at
// 0xFFFFFFFF instead of wrapping.
uint32_t data_parse_uint(const char** cursor);

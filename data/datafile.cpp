// The static data file "dv.dat": its check, the local copies, the download from the game server
// and the install of its areas. The download thread writes only the image, the description, the
// failure tick, the no-retry flag, the progress and finally data_state; the installed areas are
// written on the main thread alone.
#include "data/datafile.h"

#include <cstring>

#include "app/game_state.h"
#include "app/log.h"
#include "app/settings.h"
#include "core/sha256.h"
#include "core/text.h"
#include "data/rules.h"
#include "data/tables.h"
#include "net/server_address.h"
#include "platform/plat.h"

static_assert(DATA_OFS_TEXT_RU == 8 && DATA_OFS_TEXT_EN == 78156 && DATA_OFS_RULES == 156304, "layout");
static_assert(DATA_OFS_RADIO_RU == 168620 && DATA_OFS_RADIO_EN == 176558, "layout");
static_assert(DATA_OFS_RADIO_INDEX == 184496 && DATA_OFS_CATALOG_LIMITS == 185392, "layout");
static_assert(DATA_OFS_CATALOG_LIMITS + DATA_CATALOG_LIMITS_BYTES == DATA_FILE_SIZE, "the areas fill the file");
static_assert(DATA_RULES_BYTES == RULES_COUNT * 4, "the rules area holds the whole rules table");
static_assert(sizeof data_text == DATA_TEXT_BYTES, "a language block is copied whole into data_text");
static_assert(DATA_BUFFER_SIZE == 192174, "the file plus 4096 spare bytes");

static const char DATA_FILE_NAME[] = "dv.dat";
static const char DATA_FOLDER_NAME[] = "Dunvarrowick";

char16_t data_text[39074];
char data_radio_text[DATA_RADIO_TEXT_BYTES];
uint16_t data_radio_index[DATA_RADIO_INDEX_COUNT];
uint8_t catalog_max_len[DATA_CATALOG_LIMITS_BYTES];

uint8_t data_buffer[DATA_BUFFER_SIZE];
uint8_t* data_image = data_buffer;
char data_latest[DATA_LATEST_CAP];
std::atomic<int32_t> data_state{DATA_NONE};
int32_t data_ready = 0;
int32_t data_no_retry = 0;
uint32_t data_fail_tick = 0;
std::atomic<int32_t> data_fail_reason{DATA_FAIL_NONE};
int32_t data_local_refused = 0;
std::atomic<int32_t> dl_progress{0};

// ---- small parsers ----------------------------------------------------------------------

int32_t data_hex_digit(int32_t ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}

// Blanks between the fields of a description: a file written line by line parses the same.
static bool data_is_blank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n'; }

uint32_t data_parse_uint(const char** cursor) {
  const char* c = *cursor;
  while (data_is_blank(*c)) c++;
  uint32_t value = 0;
  while (*c >= '0' && *c <= '9') {
    uint32_t d = (uint32_t)(*c - '0');
    // A number too large for 32 bits must not wrap round into an expected value.
    value = value > (0xFFFFFFFFu - d) / 10u ? 0xFFFFFFFFu : value * 10u + d;
    c++;
  }
  *cursor = c;
  return value;
}

int32_t data_parse_latest(const char* text, uint32_t len) {
  if (!text || len >= DATA_LATEST_CAP) return DATA_LATEST_BAD;
  char s[DATA_LATEST_CAP];
  std::memcpy(s, text, len);
  s[len] = 0;
  if (len < 4 || std::memcmp(s, "DVUP", 4) != 0) return DATA_LATEST_BAD;
  const char* c = s + 4;
  // The build number and two more numbers describe the executable (the updater's business).
  for (int32_t i = 0; i < 3; i++) data_parse_uint(&c);
  while (data_is_blank(*c)) c++;
  // So does the first digest, but it must still be exactly 64 hex digits.
  int32_t digits = 0;
  while (data_hex_digit(*c) >= 0) {
    digits++;
    c++;
  }
  if (digits != 64) return DATA_LATEST_OTHER_FILE;
  if (data_parse_uint(&c) != (uint32_t)DATA_FILE_SIZE) return DATA_LATEST_OTHER_FILE;
  while (data_is_blank(*c)) c++;
  uint8_t digest[32];
  for (int32_t i = 0; i < 32; i++) {
    int32_t hi = data_hex_digit(c[0]);
    if (hi < 0) return DATA_LATEST_BAD;
    int32_t lo = data_hex_digit(c[1]);  // c[0] was a digit, so c[1] is inside the text
    if (lo < 0) return DATA_LATEST_BAD;
    digest[i] = (uint8_t)(hi << 4 | lo);
    c += 2;
  }
  return std::memcmp(digest, data_digest, 32) == 0 ? DATA_LATEST_OK : DATA_LATEST_OTHER_FILE;
}

// ---- the file ---------------------------------------------------------------------------

int32_t data_check(const void* image, size_t size) {
  if (!image || size != (size_t)DATA_FILE_SIZE) return 0;
  if (std::memcmp(image, "DVDT", DATA_MAGIC_BYTES) != 0) return 0;
  uint8_t digest[32];
  sha256(image, DATA_FILE_SIZE, digest);
  return std::memcmp(digest, data_digest, 32) == 0 ? 1 : 0;
}

// Creates every missing level of a folder path (no trailing '/').
static bool data_make_dirs(char* path) {
  for (char* p = path + 1; *p; p++) {
    if (*p != '/') continue;
    *p = 0;
    bool ok = plat_make_dir(path, nullptr);
    *p = '/';
    if (!ok) return false;
  }
  return plat_make_dir(path, nullptr);
}

char* data_dir_path(char* buf, size_t cap, int32_t which) {
  if (!buf || cap == 0) return nullptr;
  if (which == 0) {
    if (!plat_exe_dir(buf, cap)) return nullptr;
    size_t n = std::strlen(buf);
    if (n < 3) return nullptr;
    return buf + n;
  }
  if (which != 1) return nullptr;
  char root[PLAT_PATH_MAX];
  if (!plat_appdata_root(root, sizeof root)) return nullptr;
  size_t n = std::strlen(root);
  while (n > 1 && root[n - 1] == '/') root[--n] = 0;
  if (n < 1 || n > 219) return nullptr;
  size_t need = n + 1 + sizeof DATA_FOLDER_NAME - 1 + 1;  // root '/' name '/'
  if (need + 1 > cap) return nullptr;
  std::memcpy(buf, root, n);
  buf[n] = '/';
  std::memcpy(buf + n + 1, DATA_FOLDER_NAME, sizeof DATA_FOLDER_NAME);  // with its zero
  // The root itself may be missing on a fresh system (~/.local/share): create every level.
  if (!data_make_dirs(buf)) return nullptr;
  buf[need - 1] = '/';
  buf[need] = 0;
  return buf + need;
}

char* data_appdata_path(char* buf, size_t cap, const char* name) {
  char* end = data_dir_path(buf, cap, 1);
  if (!end || !name) return nullptr;
  size_t used = (size_t)(end - buf), n = std::strlen(name);
  if (used + n + 1 > cap) return nullptr;
  std::memcpy(end, name, n + 1);
  return end + n;
}

int32_t data_load_file(int32_t which) {
  if (which != 0 && which != 1) return 0;
  // The image belongs to a running download, or holds the installed data that the language
  // switch copies from: a local file must not overwrite it.
  int32_t state = data_state.load(std::memory_order_acquire);
  if (state == DATA_DOWNLOADING || state == DATA_DOWNLOADED || state == DATA_INSTALLED) return 0;
  char path[PLAT_PATH_MAX];
  char* end = data_dir_path(path, sizeof path - sizeof DATA_FILE_NAME, which);
  uint32_t got = 0;
  int32_t ok = 0;
  if (end) {
    std::memcpy(end, DATA_FILE_NAME, sizeof DATA_FILE_NAME);
    // One byte more than the file, so that a longer file is told from the right one.
    int64_t n = plat_read_file(path, data_buffer, DATA_FILE_SIZE + 1);
    if (n > 0) got = (uint32_t)n;
    ok = data_check(data_buffer, got);
    if (!ok && plat_file_exists(path)) data_local_refused = 1;
  }
  log_printf("DATA file ok=%d app=%d size=%u", ok, which, got);
  return ok;
}

int32_t data_save_file() {
  char path[PLAT_PATH_MAX];
  if (!data_appdata_path(path, sizeof path, DATA_FILE_NAME)) return 0;
  return plat_write_file_atomic(path, data_buffer, DATA_FILE_SIZE) ? 1 : 0;
}

// ---- install ----------------------------------------------------------------------------

static void data_copy_language() {
  int32_t ofs_text = cfg_language == 1 ? DATA_OFS_TEXT_EN : DATA_OFS_TEXT_RU;
  int32_t ofs_radio = cfg_language == 1 ? DATA_OFS_RADIO_EN : DATA_OFS_RADIO_RU;
  const uint8_t* t = data_image + ofs_text;
  for (int32_t i = 0; i < DATA_TEXT_UNITS; i++) data_text[i] = (char16_t)(t[2 * i] | t[2 * i + 1] << 8);
  std::memcpy(data_radio_text, data_image + ofs_radio, DATA_RADIO_TEXT_BYTES);
}

static void data_copy_rules() {
  for (int32_t i = 0; i < RULES_COUNT; i++) data_rules[i] = (int32_t)data_read_u32(data_image + DATA_OFS_RULES + 4 * i);
}

void data_install() {
  data_copy_language();
  data_copy_rules();
  const uint8_t* x = data_image + DATA_OFS_RADIO_INDEX;
  for (int32_t i = 0; i < DATA_RADIO_INDEX_COUNT; i++) data_radio_index[i] = (uint16_t)(x[2 * i] | x[2 * i + 1] << 8);
  std::memcpy(catalog_max_len, data_image + DATA_OFS_CATALOG_LIMITS, DATA_CATALOG_LIMITS_BYTES);
  data_apply_item_overrides();
  data_ready = 1;
  data_state.store(DATA_INSTALLED, std::memory_order_release);
  log_line("DATA ready");
}

void data_restore_offline_rules() {
  data_rules_clear_received();
  if (data_ready) data_copy_rules();
  else std::memset(data_rules, 0, sizeof data_rules);  // no data file, no rules: none of the server's stay
  data_item_types_restore();
  data_apply_item_overrides();
}

void data_test_forget_install() {
  data_state.store(DATA_NONE, std::memory_order_release);
  data_fail_reason.store(DATA_FAIL_NONE, std::memory_order_release);
  dl_progress.store(0, std::memory_order_release);
  data_ready = 0;
  data_no_retry = 0;
  data_fail_tick = 0;
  data_local_refused = 0;
  std::memset(data_text, 0, sizeof data_text);
  std::memset(data_radio_text, 0, sizeof data_radio_text);
  std::memset(data_radio_index, 0, sizeof data_radio_index);
  std::memset(catalog_max_len, 0, sizeof catalog_max_len);
  data_restore_offline_rules();
  data_digest_restore();
}

void data_apply_language() {
  if (data_ready) data_copy_language();
}

void data_load_startup() {
  if (data_load_file(0) || data_load_file(1)) data_install();
  else data_start_download();
}

// ---- download ---------------------------------------------------------------------------

// The server's host as ASCII; false when it holds anything else (no address).
static bool data_server_host(char* host) {
  int32_t i = 0;
  for (; i < SERVER_HOST_MAX && server_host[i]; i++) {
    if (server_host[i] >= 0x80) return false;
    host[i] = (char)server_host[i];
  }
  host[i] = 0;
  return true;
}

int32_t data_http_get(const char* path, void* buffer, uint32_t capacity, uint32_t* got, uint32_t expected_total) {
  *got = 0;
  // The host is ASCII by the rule of the server file; anything else is no address.
  char host[SERVER_HOST_MAX + 1];
  if (!data_server_host(host)) return 0;
  size_t n = 0;
  bool ok = plat_http_get(host, server_port, server_tls != 0, path, buffer, capacity, &n, expected_total,
                          expected_total > 0 ? &dl_progress : nullptr);
  *got = (uint32_t)n;
  return ok ? 1 : 0;
}

static void data_download_failed(int32_t reason) {
  data_fail_reason.store(reason, std::memory_order_relaxed);
  data_fail_tick = plat_tick_count();
  data_state.store(DATA_FAILED, std::memory_order_release);
}

// The reason a failed GET gives the player: the connection, the certificate, or an answer that
// was not the file.
static int32_t data_http_failure_reason() {
  int32_t kind = plat_http_last_failure();
  if (kind == PLAT_HTTP_TLS) return DATA_FAIL_CERTIFICATE;
  if (kind == PLAT_HTTP_ANSWER) return DATA_FAIL_SERVER_FILE;
  return DATA_FAIL_NO_CONNECTION;
}

void data_download_thread() {
  uint32_t got = 0;
  if (!data_http_get("/client/latest.txt", data_latest, DATA_LATEST_CAP, &got, 0)) {
    // Which server was tried and why it failed, so that a player's log says what to fix.
    char host[SERVER_HOST_MAX + 1];
    if (!data_server_host(host)) {
      log_line("DATA no server: the server file names no plain host");
      data_download_failed(DATA_FAIL_NO_CONNECTION);
      return;
    }
    log_printf("DATA no server %s:%d%s: %s", host, (int)server_port, server_tls ? " (TLS)" : "",
               plat_http_last_error());
    data_download_failed(data_http_failure_reason());
    return;
  }
  data_latest[got] = 0;  // a successful read always leaves room for the zero
  int32_t latest = data_parse_latest(data_latest, got);
  if (latest != DATA_LATEST_OK) {
    if (latest == DATA_LATEST_OTHER_FILE) {
      log_line("DATA server has other file");
      data_no_retry = 1;
    }
    data_download_failed(DATA_FAIL_SERVER_FILE);
    return;
  }
  int32_t fetched = data_http_get("/client/dv.dat", data_buffer, DATA_BUFFER_SIZE, &got, 0);
  if (!fetched || !data_check(data_buffer, got)) {
    log_printf("DATA download bad size=%u", got);
    data_download_failed(fetched ? DATA_FAIL_SERVER_FILE : data_http_failure_reason());
    return;
  }
  // A failed save only means the next start downloads again; the install goes ahead.
  int32_t saved = data_save_file();
  log_printf("DATA downloaded %u bytes, hash ok, saved=%d", got, saved);
  data_state.store(DATA_DOWNLOADED, std::memory_order_release);
}

static void data_download_entry(void*) { data_download_thread(); }

void data_start_download() {
  if (data_ready) return;
  int32_t state = data_state.load(std::memory_order_acquire);
  if (state == DATA_DOWNLOADING || state == DATA_DOWNLOADED || state == DATA_INSTALLED) return;
  // A server that holds another file is not asked again during this run, whoever asks.
  if (data_no_retry) return;
  data_state.store(DATA_DOWNLOADING, std::memory_order_release);
  net_read_server_txt();
  PlatThread* thread = plat_thread_start(data_download_entry, nullptr);
  if (!thread) {
    data_download_failed(DATA_FAIL_NO_CONNECTION);
    return;
  }
  plat_thread_detach(thread);
}

void data_poll() {
  int32_t state = data_state.load(std::memory_order_acquire);
  if (state == DATA_DOWNLOADED) {
    data_install();
    return;
  }
  if (state != DATA_FAILED || data_no_retry) return;
  if (game_state != MENU && game_state != WMENU) return;
  // Unsigned difference: right across the wrap of the 32-bit tick count.
  if ((uint32_t)(plat_tick_count() - data_fail_tick) > (uint32_t)DATA_RETRY_MS) data_start_download();
}

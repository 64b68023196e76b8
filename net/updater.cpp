// The self-updater: the check and download thread, the swap of the executable, the restart in
// this process's place and the banner of the menu screens.
#include "net/updater.h"

#include <cstdlib>
#include <cstring>

#include "app/game_state.h"
#include "app/input.h"
#include "app/log.h"
#include "app/settings.h"
#include "core/sha256.h"
#include "core/text.h"
#include "data/bank_download.h"
#include "data/datafile.h"
#include "net/net.h"
#include "net/server_address.h"
#include "platform/plat.h"
#include "ui/ui.h"

const UpdateArtefact UPDATE_ARTEFACT_WINDOWS = {"/client/latest.txt", "/client/Dunvarrowick.exe"};
const UpdateArtefact UPDATE_ARTEFACT_LINUX = {"/client/latest-linux.txt", "/client/dunvarrowick-linux"};

std::atomic<int32_t> update_state{UPDATE_IDLE};
std::atomic<int32_t> update_reason{UPDATE_REASON_NONE};
uint8_t* update_image = nullptr;
uint32_t update_image_size = 0;
uint32_t update_server_build = 0;

// The build the updater compares with the server's. It is read from the executable's own bytes
// (volatile: never folded into the code), behind a marker a test finds in a copy of the game
// to give that copy another build number.
struct UpdateBuildStamp {
  char marker[16];
  uint32_t build;
};
extern const volatile UpdateBuildStamp update_build_stamp;
const volatile UpdateBuildStamp update_build_stamp = {"DV-UPDATE-BUILD", UPDATE_BUILD};

uint32_t update_own_build() { return update_build_stamp.build; }

// The path the new executable is started from once it has taken the old one's place.
static char s_restart_path[PLAT_PATH_MAX];
// The bytes update_image can hold.
static uint32_t s_image_capacity = 0;

// ---- the description --------------------------------------------------------------------

int32_t update_parse_description(const char* text, uint32_t len, uint32_t* build, uint32_t* size,
                                 uint8_t digest[32]) {
  if (!text || len < 4 || len >= (uint32_t)UPDATE_DESCRIPTION_CAP) return 0;
  char s[UPDATE_DESCRIPTION_CAP];
  std::memcpy(s, text, len);
  s[len] = 0;
  if (std::memcmp(s, "DVUP", 4) != 0) return 0;
  const char* c = s + 4;
  *build = data_parse_uint(&c);
  data_parse_uint(&c);
  *size = data_parse_uint(&c);
  while (*c == ' ' || *c == '\t' || *c == '\r' || *c == '\n') c++;
  return data_parse_hex_digest(c, digest);
}

// ---- the thread -------------------------------------------------------------------------

// The reasons as the log writes them.
static const char* const k_reason_names[] = {
    "",
    "no connection to the update server",
    "bad build description",
    "bad build size",
    "the download broke off",
    "hash mismatch",
    "cannot write to the game folder",
    "cannot replace the game file",
    "the server is not reached over TLS",
};
static_assert(sizeof k_reason_names / sizeof k_reason_names[0] == UPDATE_REASON_PLAIN_HTTP + 1, "one name per reason");

static void update_fail(int32_t reason) {
  log_printf("UPDATE failed: %s", k_reason_names[reason]);
  update_reason.store(reason, std::memory_order_relaxed);
  update_state.store(UPDATE_FAILED, std::memory_order_release);
}

void update_thread() {
  update_state.store(UPDATE_CHECKING, std::memory_order_release);
  net_read_server_txt();
  // An executable is code: it is taken only from a server whose identity TLS has verified.
  if (!server_tls) {
    update_fail(UPDATE_REASON_PLAIN_HTTP);
    return;
  }
  const UpdateArtefact* artefact = &UPDATE_ARTEFACT_LINUX;
  char text[UPDATE_DESCRIPTION_CAP];
  uint32_t got = 0;
  if (!data_http_get(artefact->description, text, sizeof text, &got, 0)) {
    update_fail(UPDATE_REASON_NO_SERVER);
    return;
  }
  uint32_t build = 0, size = 0;
  uint8_t digest[32];
  if (!update_parse_description(text, got, &build, &size, digest)) {
    update_fail(UPDATE_REASON_DESCRIPTION);
    return;
  }
  uint32_t mine = update_own_build();
  log_printf("UPDATE check mine=%u server=%u size=%u", mine, build, size);
  if (build <= mine) {
    update_state.store(UPDATE_CURRENT, std::memory_order_release);
    return;
  }
  if (size < (uint32_t)UPDATE_SIZE_MIN || size > (uint32_t)UPDATE_SIZE_MAX) {
    update_fail(UPDATE_REASON_SIZE);
    return;
  }
  update_server_build = build;
  dl_progress.store(0, std::memory_order_release);
  update_state.store(UPDATE_DOWNLOADING, std::memory_order_release);
  // One buffer for the run: a later check that finds a newer build again reuses it when it fits.
  update_image_size = 0;
  if (update_image && s_image_capacity < size + 4096u) {
    std::free(update_image);
    update_image = nullptr;
    s_image_capacity = 0;
  }
  if (!update_image) {
    update_image = (uint8_t*)std::malloc((size_t)size + 4096);
    s_image_capacity = update_image ? size + 4096u : 0;
  }
  if (!update_image || !data_http_get(artefact->executable, update_image, size + 4096, &got, size) || got != size) {
    update_fail(UPDATE_REASON_BROKE_OFF);
    return;
  }
  uint8_t d[32];
  sha256(update_image, size, d);
  if (std::memcmp(d, digest, 32) != 0) {
    log_line("UPDATE bad hash");
    update_fail(UPDATE_REASON_HASH);
    return;
  }
  update_image_size = size;
  log_printf("UPDATE downloaded %u bytes, hash ok", size);
  update_state.store(UPDATE_READY, std::memory_order_release);
}

static void update_entry(void*) { update_thread(); }

void update_start() {
  int32_t s = update_state.load(std::memory_order_acquire);
  if (s == UPDATE_CHECKING || s == UPDATE_DOWNLOADING || s == UPDATE_READY || s == UPDATE_APPLIED) return;
  // Marked running before the thread exists, so that a second call cannot start another.
  update_state.store(UPDATE_CHECKING, std::memory_order_release);
  PlatThread* thread = plat_thread_start(update_entry, nullptr);
  if (!thread) {
    update_fail(UPDATE_REASON_NO_SERVER);
    return;
  }
  plat_thread_detach(thread);
}

// The executable's path with a suffix appended; false when it does not fit.
static bool update_path_with(char* out, size_t cap, const char* exe, const char* suffix) {
  size_t n = std::strlen(exe), k = std::strlen(suffix);
  if (n + k + 1 > cap) return false;
  std::memcpy(out, exe, n);
  std::memcpy(out + n, suffix, k + 1);
  return true;
}

void update_init() {
  char exe[PLAT_PATH_MAX], old[PLAT_PATH_MAX];
  if (plat_exe_path(exe, sizeof exe) && std::strlen(exe) >= 5 && update_path_with(old, sizeof old, exe, ".old") &&
      plat_file_exists(old))
    plat_delete_file(old);
  update_start();
}

// ---- applying ---------------------------------------------------------------------------

// 1 when the file holds exactly the verified image.
static bool update_file_is_image(const char* path) {
  uint8_t* back = (uint8_t*)std::malloc((size_t)update_image_size + 1);
  if (!back) return false;
  int64_t n = plat_read_file(path, back, (size_t)update_image_size + 1);
  bool same = n == (int64_t)update_image_size && std::memcmp(back, update_image, update_image_size) == 0;
  std::free(back);
  return same;
}

int32_t update_apply() {
  if (!update_image || update_image_size == 0) return 0;
  char exe[PLAT_PATH_MAX], fresh[PLAT_PATH_MAX], old[PLAT_PATH_MAX];
  if (!plat_exe_path(exe, sizeof exe) || std::strlen(exe) <= 4 || !update_path_with(fresh, sizeof fresh, exe, ".new") ||
      !update_path_with(old, sizeof old, exe, ".old"))
    return 0;
  // The new program lands beside the running one and is read back: nothing takes the game's
  // place unless it is complete and the verified image.
  if (!plat_write_executable(fresh, update_image, update_image_size) || !update_file_is_image(fresh)) {
    if (plat_file_exists(fresh)) plat_delete_file(fresh);
    update_reason.store(UPDATE_REASON_WRITE, std::memory_order_relaxed);
    return 0;
  }
  if (!plat_replace_keeping_old(exe, fresh, old)) {
    plat_delete_file(fresh);
    update_reason.store(UPDATE_REASON_REPLACE, std::memory_order_relaxed);
    return 0;
  }
  std::memcpy(s_restart_path, exe, std::strlen(exe) + 1);
  log_printf("UPDATE applied build %u", update_server_build);
  return 1;
}

void update_restart() {
  if (update_state.load(std::memory_order_acquire) != UPDATE_APPLIED || !s_restart_path[0]) return;
  log_line("UPDATE restart");
  plat_exec(s_restart_path);
  log_line("UPDATE restart failed: the new build starts next time");
}

// ---- the banner -------------------------------------------------------------------------

static const char16_t* update_reason_text(int32_t reason) {
  switch (reason) {
    case UPDATE_REASON_NO_SERVER: return app_builtin_text(72);
    case UPDATE_REASON_DESCRIPTION: return app_builtin_text(73);
    case UPDATE_REASON_SIZE: return app_builtin_text(74);
    case UPDATE_REASON_BROKE_OFF: return app_builtin_text(75);
    case UPDATE_REASON_HASH: return app_builtin_text(76);
    case UPDATE_REASON_WRITE: return app_builtin_text(77);
    case UPDATE_REASON_REPLACE: return app_builtin_text(78);
    // Not a built-in text: the data file says it once it is installed.
    case UPDATE_REASON_PLAIN_HTTP: return data_ready ? data_text + UPDATE_TEXT_PLAIN_HTTP : u"";
    default: return u"";
  }
}

void update_banner_text(char16_t* out, int32_t capacity) {
  if (!out || capacity <= 0) return;
  char16_t* end = out + capacity;
  out[0] = 0;
  int32_t s = update_state.load(std::memory_order_acquire);
  if (s == UPDATE_FAILED) {
    char16_t* p = wstr_copy_bounded(out, end, app_builtin_text(79));
    wstr_copy_bounded(p, end, update_reason_text(update_reason.load(std::memory_order_relaxed)));
  } else if (s == UPDATE_DOWNLOADING || s == UPDATE_READY) {
    int32_t percent = s == UPDATE_READY ? 100 : dl_progress.load(std::memory_order_acquire);
    char16_t* p = wstr_copy_bounded(out, end, app_builtin_text(80));
    p = fmt_int_bounded(p, end, percent);
    wstr_copy_bounded(p, end, u"%");
  }
}

// One line of the banner, centred in its panel: a text wider than the panel is drawn smaller
// until it fits, and one that would have to become too small to read is wrapped instead.
static void banner_line(float c, float y, float size, const char16_t* text, float r, float g, float b) {
  const float room = 596.0f, smallest = 12.0f;
  float u = ui_scale;
  float width = ui_text_width(size * u, text) / u;
  if (width <= room) {
    ui_text(c * u, y * u, size * u, text, r, g, b, 1.0f, 1);
    return;
  }
  float fitted = size * room / width;
  if (fitted >= smallest) {
    ui_text(c * u, y * u, fitted * u, text, r, g, b, 1.0f, 1);
    return;
  }
  ui_text_wrapped(c - room / 2.0f, y - 8.0f, room, smallest, text, r, g, b);
}

void update_banner() {
  bool menus = game_state == MENU || game_state == WMENU;
  int32_t s = update_state.load(std::memory_order_acquire);
  if (s == UPDATE_READY && menus && net_state == NET_OFFLINE) {
    if (update_apply()) {
      update_state.store(UPDATE_APPLIED, std::memory_order_release);
      app_quit = 1;
    } else {
      log_printf("UPDATE failed: %s", k_reason_names[update_reason.load(std::memory_order_relaxed)]);
      update_state.store(UPDATE_FAILED, std::memory_order_release);
    }
    s = update_state.load(std::memory_order_acquire);
  }
  if (!menus || (s != UPDATE_DOWNLOADING && s != UPDATE_READY && s != UPDATE_FAILED)) return;
  float u = ui_scale, c = (float)screen_w * 0.5f / u, h = (float)screen_h / u;
  char16_t text[160];
  update_banner_text(text, 160);
  ui_panel((c - 310.0f) * u, (h - 150.0f) * u, 620.0f * u, 74.0f * u, 0.92f);
  if (s == UPDATE_FAILED) {
    banner_line(c, h - 126.0f, 18.0f, text, 1.0f, 0.55f, 0.45f);
    return;
  }
  int32_t percent = s == UPDATE_READY ? 100 : dl_progress.load(std::memory_order_acquire);
  percent = percent < 0 ? 0 : percent > 100 ? 100 : percent;
  banner_line(c, h - 140.0f, 20.0f, text, 0.9f, 0.95f, 1.0f);
  ui_fill_rect((c - 290.0f) * u, (h - 106.0f) * u, 580.0f * u, 12.0f * u, 1.0f, 1.0f, 1.0f, 0.12f);
  ui_fill_rect((c - 290.0f) * u, (h - 106.0f) * u, 5.8f * (float)percent * u, 12.0f * u, 0.35f, 0.8f, 1.0f, 0.9f);
}

// ---- test seam --------------------------------------------------------------------------

void update_test_reset() {
  std::free(update_image);
  update_image = nullptr;
  update_image_size = 0;
  s_image_capacity = 0;
  update_server_build = 0;
  s_restart_path[0] = 0;
  update_reason.store(UPDATE_REASON_NONE, std::memory_order_relaxed);
  update_state.store(UPDATE_IDLE, std::memory_order_release);
}

// The diagnostic log: "log.txt" with the local time on every line, a size cap with one backup
// generation, the last 32 lines kept in memory, the start-up log beside the executable, and the
// crash report that repeats those lines when the game goes down.
#include "app/log.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "app/settings.h"
#include "platform/plat.h"

int32_t log_state = 0;
uint32_t log_count = 0;
char log_ring[LOG_RING_SLOTS][LOG_RING_BYTES];
std::atomic<int32_t> log_crashed{0};

enum {
  LOG_FOLDER_MAX = 236,     // a folder variable of 236 characters or more is not used
  LOG_TEXT_MAX = 360,       // characters of text per line
  LOG_STAMP_LEN = 24,       // "2024-01-02 03:04:05.678 "
  LOG_PRINTF_BYTES = 408,
  LOG_WIDE_PREFIX_MAX = 60,
  LOG_WIDE_TEXT_MAX = 300,
  LOG_STARTUP_PART_MAX = 1900,
  LOG_CRASH_REPEAT = 30,    // ring lines repeated by the crash report
  LOG_BOX_TEXT_MAX = PLAT_PATH_MAX + 512,
};

static char s_folder[PLAT_PATH_MAX];
static char s_log_path[PLAT_PATH_MAX];
static char s_old_path[PLAT_PATH_MAX];

// The lock that serialises the ring and the file. Start-up writes the first line before any
// other thread exists, but the first use is made safe anyway: one caller builds the lock while
// any other waits for it.
static PlatLock s_lock;
static std::atomic<int32_t> s_lock_state{0};  // 0 none, 1 being built, 2 ready

// The crash message box texts (Russian, English), prepared when the handler is installed.
static char s_box_text[2][LOG_BOX_TEXT_MAX];
static const char* const k_box_title[2] = {"Дунварровик", "Dunvarrowick"};

static const unsigned char k_bom[3] = {0xEF, 0xBB, 0xBF};

static void log_lock_ready() {
  if (s_lock_state.load(std::memory_order_acquire) == 2) return;
  int32_t expected = 0;
  if (s_lock_state.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) {
    plat_lock_init(&s_lock);
    s_lock_state.store(2, std::memory_order_release);
    return;
  }
  while (s_lock_state.load(std::memory_order_acquire) != 2) plat_sleep(0);
}

// ---- text helpers -----------------------------------------------------------------------

// How many of the first n bytes of UTF-8 text s fit in max bytes without cutting a character.
static size_t log_utf8_fit(const char* s, size_t n, size_t max) {
  if (n <= max) return n;
  size_t k = max;
  while (k > 0 && ((unsigned char)s[k] & 0xC0) == 0x80) k--;
  return k;
}

static size_t log_strnlen(const char* s, size_t max) {
  size_t n = 0;
  while (n < max && s[n]) n++;
  return n;
}

// Unsigned decimal or upper-case hexadecimal, zero-padded to at least `width` digits; returns
// the end. Used by the crash report, which may not call the C library's formatting.
static char* log_put_uint(char* p, uint64_t v, uint32_t base, int width) {
  char tmp[24];
  int n = 0;
  do {
    uint32_t d = (uint32_t)(v % base);
    tmp[n++] = (char)(d < 10 ? '0' + d : 'A' + d - 10);
    v /= base;
  } while (v && n < 24);
  while (n < width && n < 24) tmp[n++] = '0';
  while (n > 0) *p++ = tmp[--n];
  return p;
}

static char* log_put_str(char* p, char* end, const char* s) {
  while (*s && p < end) *p++ = *s++;
  return p;
}

// "%04d-%02d-%02d %02d:%02d:%02d.%03d " of the local time; 24 bytes, no terminator.
static char* log_put_stamp(char* p, const PlatLocalTime* t) {
  p = log_put_uint(p, (uint32_t)t->year, 10, 4);
  *p++ = '-';
  p = log_put_uint(p, (uint32_t)t->month, 10, 2);
  *p++ = '-';
  p = log_put_uint(p, (uint32_t)t->day, 10, 2);
  *p++ = ' ';
  p = log_put_uint(p, (uint32_t)t->hour, 10, 2);
  *p++ = ':';
  p = log_put_uint(p, (uint32_t)t->minute, 10, 2);
  *p++ = ':';
  p = log_put_uint(p, (uint32_t)t->second, 10, 2);
  *p++ = '.';
  p = log_put_uint(p, (uint32_t)t->millisecond, 10, 3);
  *p++ = ' ';
  return p;
}

// ---- paths and the file -----------------------------------------------------------------

static bool log_join(char* out, const char* a, const char* b) {
  size_t na = std::strlen(a), nb = std::strlen(b);
  if (na + nb + 1 > PLAT_PATH_MAX) return false;
  std::memcpy(out, a, na);
  std::memcpy(out + na, b, nb + 1);
  return true;
}

// Creates the folder and any missing folder above it (a fresh system may lack ~/.local/share).
static void log_make_dirs(const char* path) {
  char buf[PLAT_PATH_MAX];
  size_t n = std::strlen(path);
  if (n + 1 > sizeof buf) return;
  std::memcpy(buf, path, n + 1);
  for (size_t i = 1; i <= n; i++) {
    if (buf[i] == '/' || buf[i] == 0) {
      char c = buf[i];
      buf[i] = 0;
      plat_make_dir(buf, nullptr);
      buf[i] = c;
    }
  }
}

void log_init_paths() {
  if (log_state != 0) return;
  char dir[PLAT_PATH_MAX];
  if (plat_getenv("DV_GLDIR", dir, LOG_FOLDER_MAX)) {
    // The switch names the folder itself, without the product's sub-folder.
  } else {
    bool in_temp = false;
    if (!plat_appdata_root(dir, LOG_FOLDER_MAX)) {
      if (!plat_temp_dir(dir, LOG_FOLDER_MAX)) {
        log_state = -1;
        return;
      }
      in_temp = true;
    }
    size_t n = std::strlen(dir);
    if (n > 1 && dir[n - 1] == '/') dir[n - 1] = 0;
    std::strcat(dir, "/Dunvarrowick");
    // Every user shares the temporary folder: the log folder there must be this user's own
    // and closed to others, or there is no log.
    if (in_temp && !plat_make_private_dir(dir)) {
      log_state = -1;
      return;
    }
  }
  log_make_dirs(dir);
  if (!log_join(s_folder, dir, "") || !log_join(s_log_path, dir, "/log.txt") ||
      !log_join(s_old_path, dir, "/log-old.txt")) {
    s_folder[0] = s_log_path[0] = s_old_path[0] = 0;
    log_state = -1;
    return;
  }
  log_state = 1;
}

void log_reset() {
  s_folder[0] = s_log_path[0] = s_old_path[0] = 0;
  log_state = 0;
  log_count = 0;
  std::memset(log_ring, 0, sizeof log_ring);
}

// The append itself; the crash report uses the platform's async-signal-safe form.
static void log_write_file(const void* bytes, uint32_t count, bool crash) {
  if (log_state == 0 && !crash) log_init_paths();
  if (log_state != 1) return;
  bool (*append)(const char*, const void*, size_t) = crash ? plat_crash_append : plat_append_file;
  int64_t size = plat_file_size(s_log_path);
  if (size > 0 && size + (int64_t)count > LOG_SIZE_CAP) {
    // One generation of backup: the full log replaces the old one and a new log begins.
    if (plat_rename_file(s_log_path, s_old_path)) size = 0;
  }
  if (size <= 0) append(s_log_path, k_bom, sizeof k_bom);
  append(s_log_path, bytes, count);
}

void log_write(const void* bytes, uint32_t count) { log_write_file(bytes, count, false); }

const char* log_folder() {
  log_lock_ready();
  plat_lock_enter(&s_lock);
  log_init_paths();
  plat_lock_leave(&s_lock);
  return log_state == 1 ? s_folder : "";
}

const char* log_file_path() {
  log_folder();
  return log_state == 1 ? s_log_path : "";
}

// ---- lines ------------------------------------------------------------------------------

// Stamp and text into line (CR and LF become blanks); returns the length.
static size_t log_compose(char* line, const PlatLocalTime* t, const char* text) {
  char* p = log_put_stamp(line, t);
  if (!text) text = "";
  size_t n = log_utf8_fit(text, log_strnlen(text, LOG_TEXT_MAX + 4), LOG_TEXT_MAX);
  for (size_t i = 0; i < n; i++) {
    char c = text[i];
    *p++ = (c == '\r' || c == '\n') ? ' ' : c;
  }
  *p = 0;
  return (size_t)(p - line);
}

// Keeps the line in the ring, ends it and appends it to the file. The caller holds the lock,
// or is the crash report.
static void log_commit(char* line, size_t len, bool crash) {
  uint32_t n = log_count++;
  size_t keep = log_utf8_fit(line, len, LOG_RING_BYTES - 1);
  std::memcpy(log_ring[n & (LOG_RING_SLOTS - 1)], line, keep);
  log_ring[n & (LOG_RING_SLOTS - 1)][keep] = 0;
  line[len] = '\r';
  line[len + 1] = '\n';
  log_write_file(line, (uint32_t)(len + 2), crash);
}

void log_line(const char* text) {
  log_lock_ready();
  char line[LOG_STAMP_LEN + LOG_TEXT_MAX + 3];
  PlatLocalTime t;
  plat_local_time(&t);
  size_t len = log_compose(line, &t, text);
  plat_lock_enter(&s_lock);
  log_commit(line, len, false);
  plat_lock_leave(&s_lock);
}

void log_printf(const char* format, ...) {
  char buf[LOG_PRINTF_BYTES];
  va_list ap;
  va_start(ap, format);
  int n = vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  if (n < 0) buf[0] = 0;
  log_line(buf);
}

// UTF-16 to UTF-8, at most max bytes, never cutting a character; a lone surrogate becomes
// U+FFFD. Returns the byte count.
static size_t log_utf16_to_utf8(char* out, size_t max, const char16_t* s) {
  size_t n = 0;
  for (size_t i = 0; s[i]; i++) {
    uint32_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
      i++;
    } else if (c >= 0xD800 && c <= 0xDFFF) {
      c = 0xFFFD;
    }
    unsigned char b[4];
    size_t k;
    if (c < 0x80) {
      b[0] = (unsigned char)c;
      k = 1;
    } else if (c < 0x800) {
      b[0] = (unsigned char)(0xC0 | (c >> 6));
      b[1] = (unsigned char)(0x80 | (c & 0x3F));
      k = 2;
    } else if (c < 0x10000) {
      b[0] = (unsigned char)(0xE0 | (c >> 12));
      b[1] = (unsigned char)(0x80 | ((c >> 6) & 0x3F));
      b[2] = (unsigned char)(0x80 | (c & 0x3F));
      k = 3;
    } else {
      b[0] = (unsigned char)(0xF0 | (c >> 18));
      b[1] = (unsigned char)(0x80 | ((c >> 12) & 0x3F));
      b[2] = (unsigned char)(0x80 | ((c >> 6) & 0x3F));
      b[3] = (unsigned char)(0x80 | (c & 0x3F));
      k = 4;
    }
    if (n + k > max) break;
    std::memcpy(out + n, b, k);
    n += k;
  }
  return n;
}

void log_text_w(const char* prefix, const char16_t* text) {
  char buf[LOG_WIDE_PREFIX_MAX + LOG_WIDE_TEXT_MAX + 1];
  size_t n = prefix ? log_strnlen(prefix, LOG_WIDE_PREFIX_MAX) : 0;
  if (n) std::memcpy(buf, prefix, n);
  if (text) n += log_utf16_to_utf8(buf + n, LOG_WIDE_TEXT_MAX, text);
  buf[n] = 0;
  log_line(buf);
}

void log_startup(const char* prefix, const char* text) {
  char path[PLAT_PATH_MAX];
  if (!plat_user_file_path(path, sizeof path, ".log")) return;
  // A log, not a kept file: a call without a prefix starts it anew, the others append.
  if (!prefix) plat_delete_file(path);
  char buf[2 * LOG_STARTUP_PART_MAX + 2];
  size_t n = 0;
  if (prefix) {
    size_t k = log_strnlen(prefix, LOG_STARTUP_PART_MAX);
    std::memcpy(buf, prefix, k);
    n = k;
  }
  if (text) {
    size_t k = log_strnlen(text, LOG_STARTUP_PART_MAX);
    std::memcpy(buf + n, text, k);
    n += k;
  }
  buf[n++] = '\r';
  buf[n++] = '\n';
  plat_append_file(path, buf, n);
}

// ---- crash report -----------------------------------------------------------------------

static void log_build_box_text(char* out, const char* head, const char* tail) {
  char* end = out + LOG_BOX_TEXT_MAX - 1;
  char* p = log_put_str(out, end, head);
  p = log_put_str(p, end, log_state == 1 ? s_log_path : "");
  p = log_put_str(p, end, tail);
  *p = 0;
}

void log_install_crash_handler() {
  log_folder();  // the paths are fixed now, so the report only has to write
  log_build_box_text(s_box_text[0],
                     "Игра неожиданно закрылась.\r\n\r\nЖурнал для автора лежит здесь:\r\n",
                     "\r\n\r\nПришлите этот файл (log.txt), и мы найдём причину.");
  log_build_box_text(s_box_text[1],
                     "The game closed unexpectedly.\r\n\r\nThe log for its makers is here:\r\n",
                     "\r\n\r\nPlease send us this file (log.txt), and we will find the cause.");
  plat_crash_install(log_crash_filter);
}

// A line written by the crash report: the clock without the C library, no lock.
static void log_crash_line(const char* text) {
  char line[LOG_STAMP_LEN + LOG_TEXT_MAX + 3];
  PlatLocalTime t;
  plat_crash_local_time(&t);
  size_t len = log_compose(line, &t, text);
  log_commit(line, len, true);
}

void log_crash_filter(const PlatCrashInfo* info) {
  if (log_crashed.exchange(1) == 1) return;  // a crash inside the report is not reported again

  char line[LOG_TEXT_MAX + 1];
  char* end = line + LOG_TEXT_MAX;
  char* p = log_put_str(line, end, "!!! CRASH code=");
  p = log_put_uint(p, (uint32_t)info->signal, 16, 8);
  p = log_put_str(p, end, " at ");
  p = log_put_str(p, end, info->module);
  p = log_put_str(p, end, "+");
  p = log_put_uint(p, (uint32_t)info->module_offset, 16, 8);
  p = log_put_str(p, end, " (exe base+");
  p = log_put_uint(p, (uint32_t)info->exe_offset, 16, 8);
  p = log_put_str(p, end, ") thread ");
  p = log_put_uint(p, info->thread_id, 10, 1);
  *p = 0;
  log_crash_line(line);

  if (info->access_kind >= 0) {
    const char* kind = info->access_kind == 1 ? "write" : info->access_kind == 8 ? "exec" : "read";
    p = log_put_str(line, end, "access violation: ");
    p = log_put_str(p, end, kind);
    p = log_put_str(p, end, " address ");
    p = log_put_uint(p, (uint32_t)(info->access_address >> 32), 16, 8);
    p = log_put_uint(p, (uint32_t)info->access_address, 16, 8);
    *p = 0;
    log_crash_line(line);
  }

  p = log_put_str(line, end, "stack:");
  for (uint32_t i = 0; i < info->stack_count && i < PLAT_CRASH_STACK_MAX && p + 20 < end; i++) {
    p = log_put_str(p, end, " +");
    p = log_put_uint(p, info->stack_offsets[i], 16, 1);
  }
  *p = 0;
  log_crash_line(line);

  // A thread that crashed while holding the lock must not block the report: try, never wait.
  if (s_lock_state.load(std::memory_order_acquire) == 2) plat_lock_try_enter(&s_lock);

  log_crash_line("--- last log lines ---");
  uint32_t count = log_count;
  uint32_t first = count > LOG_CRASH_REPEAT ? count - LOG_CRASH_REPEAT : 0;
  for (uint32_t n = first; n < count; n++) {
    char rep[LOG_RING_BYTES + 4];
    const char* src = log_ring[n & (LOG_RING_SLOTS - 1)];
    size_t k = log_strnlen(src, LOG_RING_BYTES - 1);
    rep[0] = ' ';
    rep[1] = ' ';
    std::memcpy(rep + 2, src, k);
    rep[k + 2] = '\r';
    rep[k + 3] = '\n';
    log_write_file(rep, (uint32_t)(k + 4), true);
  }
  log_write_file("--- end ---\r\n", 13, true);

  int32_t lang = cfg_language == 1 ? 1 : 0;
  if (!s_box_text[lang][0]) lang = 0;
  plat_crash_message_box(k_box_title[lang], s_box_text[lang]);
}

// The fatal-signal handler behind the crash report. It runs on an alternate stack, finds the
// faulting place, the kind of bad access and the return addresses on the stack, hands them to
// the report, and then ends the process with the same signal. The message box comes from a
// fresh copy of the game started for that alone, never from the handler.
#include "platform/plat.h"

#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <link.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <ucontext.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

extern char** environ;

static const int k_crash_signals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
static const char k_box_var[] = "DV_CRASH_BOX";
static const char k_box_title_var[] = "DV_CRASH_BOX_TITLE";

static PlatCrashReportFn s_report;
static std::atomic<uint32_t> s_owner{0};  // thread id of the thread running the report
static uintptr_t s_exe_base, s_exe_end;
static char s_exe_name[PLAT_CRASH_MODULE_MAX];
static int s_probe[2] = {-1, -1};  // a pipe: writing from an address tells whether it is readable
static long s_utc_offset;           // seconds east of UTC, taken at install
static bool s_no_box;
alignas(16) static unsigned char s_alt_stack[128 * 1024];

// Room for the crash box's environment: the inherited variables plus its two own.
enum { BOX_ENV_MAX = 512, BOX_TEXT_MAX = 4096, BOX_TITLE_MAX = 256 };
static char* s_box_env[BOX_ENV_MAX];
static char s_box_text[BOX_TEXT_MAX];
static char s_box_title[BOX_TITLE_MAX];

// ---- small async-signal-safe string helpers -----------------------------------------------

static size_t crash_strlen(const char* s) {
  size_t n = 0;
  while (s[n]) n++;
  return n;
}

// Appends src to dst (capacity cap, zero-terminated); cuts when full.
static void crash_append(char* dst, size_t cap, const char* src) {
  size_t n = crash_strlen(dst);
  while (*src && n + 1 < cap) dst[n++] = *src++;
  dst[n] = 0;
}

static bool crash_starts_with(const char* s, const char* prefix) {
  while (*prefix) {
    if (*s++ != *prefix++) return false;
  }
  return true;
}

// ---- install ------------------------------------------------------------------------------

static int crash_find_exe(struct dl_phdr_info* info, size_t, void*) {
  // The first object listed is the executable itself.
  uintptr_t lo = UINTPTR_MAX, hi = 0;
  for (int i = 0; i < info->dlpi_phnum; i++) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_LOAD) continue;
    uintptr_t a = (uintptr_t)info->dlpi_addr + (uintptr_t)ph.p_vaddr;
    if (a < lo) lo = a;
    if (a + ph.p_memsz > hi) hi = a + ph.p_memsz;
  }
  if (lo < hi) {
    s_exe_base = lo;
    s_exe_end = hi;
  }
  return 1;
}

static void crash_file_name(char* out, const char* path) {
  const char* name = path;
  for (const char* p = path; *p; p++) {
    if (*p == '/') name = p + 1;
  }
  out[0] = 0;
  crash_append(out, PLAT_CRASH_MODULE_MAX, name);
}

static void crash_handler(int sig, siginfo_t* si, void* uctx);

bool plat_crash_install(PlatCrashReportFn report) {
  s_report = report;
  dl_iterate_phdr(crash_find_exe, nullptr);
  char exe[PLAT_PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  exe[n > 0 ? n : 0] = 0;
  crash_file_name(s_exe_name, n > 0 ? exe : "?");
  if (s_probe[0] < 0 && pipe2(s_probe, O_CLOEXEC | O_NONBLOCK) != 0) s_probe[0] = s_probe[1] = -1;
  time_t now = time(nullptr);
  tm lt;
  if (localtime_r(&now, &lt)) s_utc_offset = lt.tm_gmtoff;
  const char* no_box = std::getenv("DV_NO_CRASH_BOX");
  s_no_box = no_box && no_box[0] && !(no_box[0] == '0' && no_box[1] == 0);

  stack_t ss;
  std::memset(&ss, 0, sizeof ss);
  ss.ss_sp = s_alt_stack;
  ss.ss_size = sizeof s_alt_stack;
  bool ok = sigaltstack(&ss, nullptr) == 0;
  for (int sig : k_crash_signals) {
    struct sigaction sa;
    std::memset(&sa, 0, sizeof sa);
    sa.sa_sigaction = crash_handler;
    sa.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&sa.sa_mask);
    if (sigaction(sig, &sa, nullptr) != 0) ok = false;
  }
  return ok;
}

// ---- the handler --------------------------------------------------------------------------

// Restores the default action and raises the signal again: it is delivered as soon as the
// handler returns, and ends the process the way the crash would have without us.
static void crash_die(int sig) {
  struct sigaction sa;
  std::memset(&sa, 0, sizeof sa);
  sa.sa_handler = SIG_DFL;
  sigemptyset(&sa.sa_mask);
  sigaction(sig, &sa, nullptr);
  raise(sig);
}

// The probe is the system call itself, not the C library's write: a sanitizer build checks the
// bytes handed to write() against its own map of the stack and would report the probe.
static bool crash_readable(uintptr_t addr) {
  if (s_probe[1] < 0) return false;
  ssize_t w = (ssize_t)syscall(SYS_write, s_probe[1], (const void*)addr, (size_t)1);
  if (w != 1) return false;  // EFAULT: nothing mapped there, or not readable
  char c;
  ssize_t r = read(s_probe[0], &c, 1);
  (void)r;
  return true;
}

// Reads the crashed thread's stack word by word, across the guard zones an address checker
// puts between local variables; in a sanitizer build that is not a fault of the scan, so the
// scan is left unchecked.
__attribute__((no_sanitize_address)) static void crash_scan_stack(uintptr_t sp, PlatCrashInfo* info) {
  const uintptr_t page = 4096;
  sp &= ~(uintptr_t)7;
  uintptr_t checked_to = 0;  // the end of the last page known to be readable
  for (int i = 0; i < 400 && info->stack_count < PLAT_CRASH_STACK_MAX; i++) {
    uintptr_t a = sp + (uintptr_t)i * 8;
    if (a + 8 > checked_to) {
      uintptr_t pg = a & ~(page - 1);
      if (!crash_readable(pg)) break;
      checked_to = pg + page;
    }
    uint64_t v = *(const volatile uint64_t*)a;
    if (v >= s_exe_base && v < s_exe_end) info->stack_offsets[info->stack_count++] = v - s_exe_base;
  }
}

static void crash_handler(int sig, siginfo_t* si, void* uctx) {
  uint32_t tid = (uint32_t)syscall(SYS_gettid);
  uint32_t expected = 0;
  if (!s_owner.compare_exchange_strong(expected, tid)) {
    if (expected == tid) {  // the report itself crashed: it is not reported again
      crash_die(sig);
      return;
    }
    // Another thread is writing the report; it ends the process when done.
    for (;;) pause();
  }

  PlatCrashInfo info;
  std::memset(&info, 0, sizeof info);
  info.signal = sig;
  info.thread_id = tid;
  info.access_kind = -1;
  uintptr_t pc = 0, sp = 0;
  const ucontext_t* uc = (const ucontext_t*)uctx;
#if defined(__x86_64__)
  pc = (uintptr_t)uc->uc_mcontext.gregs[REG_RIP];
  sp = (uintptr_t)uc->uc_mcontext.gregs[REG_RSP];
  // A page fault carries the processor's error code: bit 1 a write, bit 4 an instruction fetch.
  if (sig == SIGSEGV && (si->si_code == SEGV_MAPERR || si->si_code == SEGV_ACCERR) &&
      uc->uc_mcontext.gregs[REG_TRAPNO] == 14) {
    uint64_t err = (uint64_t)uc->uc_mcontext.gregs[REG_ERR];
    info.access_kind = (err & 16) ? 8 : (err & 2) ? 1 : 0;
    info.access_address = (uint64_t)(uintptr_t)si->si_addr;
  }
#elif defined(__aarch64__)
  pc = (uintptr_t)uc->uc_mcontext.pc;
  sp = (uintptr_t)uc->uc_mcontext.sp;
#else
  (void)uc;
#endif
  info.pc = pc;
  info.exe_offset = pc - s_exe_base;

  // dladdr is not on the async-signal-safe list, but it only reads the loader's tables.
  Dl_info dl;
  if (pc && dladdr((void*)pc, &dl) != 0 && dl.dli_fbase) {
    if (dl.dli_fname && dl.dli_fname[0]) crash_file_name(info.module, dl.dli_fname);
    else crash_file_name(info.module, s_exe_name);
    info.module_offset = pc - (uintptr_t)dl.dli_fbase;
  } else {
    info.module[0] = '?';
    info.module[1] = 0;
    info.module_offset = pc - s_exe_base;
  }
  if (sp) crash_scan_stack(sp, &info);

  if (s_report) s_report(&info);
  crash_die(sig);
}

// ---- helpers for the report -------------------------------------------------------------

bool plat_crash_append(const char* path, const void* data, size_t len) {
  // Only into a regular file, and an open that never waits (a FIFO put in the log's place
  // would hold the report); open and fstat are safe in a signal handler.
  int fd = open(path, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return false;
  }
  const unsigned char* p = (const unsigned char*)data;
  bool ok = true;
  while (len > 0) {
    ssize_t w = write(fd, p, len);
    if (w < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    p += w;
    len -= (size_t)w;
  }
  if (close(fd) != 0) ok = false;
  return ok;
}

void plat_crash_local_time(PlatLocalTime* out) {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  int64_t secs = (int64_t)ts.tv_sec + s_utc_offset;
  int64_t days = secs >= 0 ? secs / 86400 : (secs - 86399) / 86400;
  int64_t rem = secs - days * 86400;
  // Civil date from days since 1970-01-01 (proleptic Gregorian calendar).
  int64_t z = days + 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  int64_t doe = z - era * 146097;
  int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  int64_t mp = (5 * doy + 2) / 153;
  int64_t d = doy - (153 * mp + 2) / 5 + 1;
  int64_t m = mp < 10 ? mp + 3 : mp - 9;
  int64_t y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  out->year = (int32_t)y;
  out->month = (int32_t)m;
  out->day = (int32_t)d;
  out->hour = (int32_t)(rem / 3600);
  out->minute = (int32_t)(rem / 60 % 60);
  out->second = (int32_t)(rem % 60);
  out->millisecond = (int32_t)(ts.tv_nsec / 1000000);
}

static pid_t crash_fork() {
#if defined(__GLIBC__) && (__GLIBC__ > 2 || (__GLIBC__ == 2 && __GLIBC_MINOR__ >= 34))
  return _Fork();  // unlike fork(), runs no at-fork handlers and takes no locks
#else
  return (pid_t)syscall(SYS_clone, SIGCHLD, 0, 0, 0, 0);
#endif
}

void plat_crash_message_box(const char* title, const char* text) {
  if (s_no_box) return;
  s_box_title[0] = 0;
  crash_append(s_box_title, sizeof s_box_title, k_box_title_var);
  crash_append(s_box_title, sizeof s_box_title, "=");
  crash_append(s_box_title, sizeof s_box_title, title);
  s_box_text[0] = 0;
  crash_append(s_box_text, sizeof s_box_text, k_box_var);
  crash_append(s_box_text, sizeof s_box_text, "=");
  crash_append(s_box_text, sizeof s_box_text, text);
  // The box needs the display variables of the session, so the environment is passed on,
  // without any crash-box variables it may already hold.
  int n = 0;
  for (char** e = environ; e && *e && n < BOX_ENV_MAX - 3; e++) {
    if (crash_starts_with(*e, "DV_CRASH_BOX")) continue;
    s_box_env[n++] = *e;
  }
  s_box_env[n++] = s_box_title;
  s_box_env[n++] = s_box_text;
  s_box_env[n] = nullptr;
  static char arg0[] = "dunvarrowick";
  static char* argv[] = {arg0, nullptr};

  pid_t pid = crash_fork();
  if (pid == 0) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    execve("/proc/self/exe", argv, s_box_env);
    _exit(127);
  }
  if (pid < 0) return;
  int status;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

bool plat_crash_box_run() {
  const char* text = std::getenv(k_box_var);
  if (!text) return false;
  const char* title = std::getenv(k_box_title_var);
  plat_message_box(title ? title : "Dunvarrowick", text);
  return true;
}

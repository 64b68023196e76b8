// Clocks, threads, locks, environment and system facts on POSIX, with the test seams that
// let tests freeze the tick count and the clock.
#include "platform/plat.h"

#include <pthread.h>
#include <signal.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <new>

static std::atomic<bool> s_tick_frozen{false};
static std::atomic<uint32_t> s_tick_value{0};
static std::atomic<bool> s_time_frozen{false};
static std::atomic<uint64_t> s_time_value{0};

uint32_t plat_tick_count() {
  if (s_tick_frozen.load(std::memory_order_acquire)) return s_tick_value.load(std::memory_order_acquire);
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  uint64_t ms = (uint64_t)ts.tv_sec * 1000u + (uint64_t)ts.tv_nsec / 1000000u;
  return (uint32_t)ms;
}

uint64_t plat_perf_counter() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return (uint64_t)ts.tv_sec * 1000000000u + (uint64_t)ts.tv_nsec;
}

uint64_t plat_perf_frequency() { return 1000000000u; }

void plat_local_time(PlatLocalTime* out) {
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  time_t secs = ts.tv_sec;
  int32_t ms = (int32_t)(ts.tv_nsec / 1000000);
  if (s_time_frozen.load(std::memory_order_acquire)) {
    // The frozen clock is in file-time units; take the local calendar from it.
    uint64_t ft = s_time_value.load(std::memory_order_acquire);
    uint64_t unix100ns = ft - 116444736000000000ull;
    secs = (time_t)(unix100ns / 10000000ull);
    ms = (int32_t)((unix100ns / 10000ull) % 1000ull);
  }
  tm lt;
  localtime_r(&secs, &lt);
  out->year = lt.tm_year + 1900;
  out->month = lt.tm_mon + 1;
  out->day = lt.tm_mday;
  out->hour = lt.tm_hour;
  out->minute = lt.tm_min;
  out->second = lt.tm_sec;
  out->millisecond = ms;
}

uint64_t plat_file_time_utc() {
  if (s_time_frozen.load(std::memory_order_acquire)) return s_time_value.load(std::memory_order_acquire);
  timespec ts;
  clock_gettime(CLOCK_REALTIME, &ts);
  // 11644473600 seconds lie between 1601-01-01 and 1970-01-01.
  return ((uint64_t)ts.tv_sec + 11644473600ull) * 10000000ull + (uint64_t)ts.tv_nsec / 100u;
}

void plat_sleep(uint32_t ms) {
  timespec ts;
  ts.tv_sec = ms / 1000u;
  ts.tv_nsec = (long)(ms % 1000u) * 1000000L;
  while (nanosleep(&ts, &ts) != 0) {
  }
}

void plat_test_set_tick(bool frozen, uint32_t value) {
  s_tick_value.store(value, std::memory_order_release);
  s_tick_frozen.store(frozen, std::memory_order_release);
}

void plat_test_advance_tick(uint32_t ms) { s_tick_value.fetch_add(ms, std::memory_order_acq_rel); }

void plat_test_set_file_time(bool frozen, uint64_t value) {
  s_time_value.store(value, std::memory_order_release);
  s_time_frozen.store(frozen, std::memory_order_release);
}

// ---- threads ----------------------------------------------------------------------------

// The handle is shared by the starter and the thread: whichever lets go of it last frees it,
// so a detached thread never reads freed memory and never leaks its handle.
struct PlatThread {
  pthread_t id;
  PlatThreadFn fn;
  void* arg;
  std::atomic<int32_t> refs;
};

static void plat_thread_release(PlatThread* t) {
  if (t->refs.fetch_sub(1, std::memory_order_acq_rel) == 1) {
    t->~PlatThread();
    std::free(t);
  }
}

// Each thread gets its own alternate signal stack, so that the crash report can run even when
// the thread dies of a stack overflow (the alternate stack of the main thread covers only it).
enum { PLAT_THREAD_ALT_STACK = 64 * 1024 };

static void* plat_thread_entry(void* p) {
  PlatThread* t = (PlatThread*)p;
  void* alt = std::malloc(PLAT_THREAD_ALT_STACK);
  if (alt) {
    stack_t ss;
    std::memset(&ss, 0, sizeof ss);
    ss.ss_sp = alt;
    ss.ss_size = PLAT_THREAD_ALT_STACK;
    if (sigaltstack(&ss, nullptr) != 0) {
      std::free(alt);
      alt = nullptr;
    }
  }
  t->fn(t->arg);
  plat_thread_release(t);
  if (alt) {
    stack_t off;
    std::memset(&off, 0, sizeof off);
    off.ss_flags = SS_DISABLE;
    sigaltstack(&off, nullptr);
    std::free(alt);
  }
  return nullptr;
}

PlatThread* plat_thread_start(PlatThreadFn fn, void* arg) {
  void* mem = std::malloc(sizeof(PlatThread));
  if (!mem) return nullptr;
  PlatThread* t = new (mem) PlatThread;
  t->fn = fn;
  t->arg = arg;
  t->refs.store(2, std::memory_order_relaxed);
  if (pthread_create(&t->id, nullptr, plat_thread_entry, t) != 0) {
    t->~PlatThread();
    std::free(t);
    return nullptr;
  }
  return t;
}

void plat_thread_join(PlatThread* t) {
  if (!t) return;
  pthread_join(t->id, nullptr);
  plat_thread_release(t);
}

void plat_thread_detach(PlatThread* t) {
  if (!t) return;
  pthread_detach(t->id);
  plat_thread_release(t);
}

// ---- recursive lock ---------------------------------------------------------------------

static_assert(sizeof(pthread_mutex_t) <= sizeof(PlatLock::storage), "lock storage too small");

static pthread_mutex_t* plat_lock_mutex(PlatLock* l) { return (pthread_mutex_t*)(void*)l->storage; }

void plat_lock_init(PlatLock* l) {
  pthread_mutexattr_t attr;
  pthread_mutexattr_init(&attr);
  pthread_mutexattr_settype(&attr, PTHREAD_MUTEX_RECURSIVE);
  pthread_mutex_init(plat_lock_mutex(l), &attr);
  pthread_mutexattr_destroy(&attr);
}

void plat_lock_destroy(PlatLock* l) { pthread_mutex_destroy(plat_lock_mutex(l)); }
void plat_lock_enter(PlatLock* l) { pthread_mutex_lock(plat_lock_mutex(l)); }
bool plat_lock_try_enter(PlatLock* l) { return pthread_mutex_trylock(plat_lock_mutex(l)) == 0; }
void plat_lock_leave(PlatLock* l) { pthread_mutex_unlock(plat_lock_mutex(l)); }

// ---- environment and system -------------------------------------------------------------

bool plat_getenv(const char* name, char* buf, size_t cap) {
  const char* v = std::getenv(name);
  if (!v || !v[0]) return false;
  size_t n = std::strlen(v);
  if (n + 1 > cap) return false;
  std::memcpy(buf, v, n + 1);
  return true;
}

uint64_t plat_memory_total_bytes() {
  struct sysinfo si;
  if (sysinfo(&si) != 0) return 0;
  return (uint64_t)si.totalram * (uint64_t)si.mem_unit;
}

uint32_t plat_cpu_count() {
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? (uint32_t)n : 1u;
}

void plat_system_version(uint32_t* major, uint32_t* minor, uint32_t* build) {
  *major = *minor = *build = 0;
  struct utsname u;
  if (uname(&u) != 0) return;
  // "6.1.0-18-amd64": the first two numbers; the build stays 0.
  const char* p = u.release;
  uint32_t v[2] = {0, 0};
  for (int i = 0; i < 2; i++) {
    while (*p >= '0' && *p <= '9') v[i] = v[i] * 10u + (uint32_t)(*p++ - '0');
    if (*p == '.') p++;
    else break;
  }
  *major = v[0];
  *minor = v[1];
}

const char* plat_system_name() { return "Linux"; }

// The platform layer: the few operating-system services the game asks for, on Linux.
// Game code calls only these plat_* functions; SDL, curl, FreeType, fontconfig and OpenSSL
// headers are included by platform/*.cpp and nowhere else. Paths cross this boundary as UTF-8.
#pragma once
#include <cstddef>
#include <cstdint>

// ---- clocks -----------------------------------------------------------------------------

// Milliseconds since some start, wrapping at 2^32 like the Windows tick count.
uint32_t plat_tick_count();
// High-resolution counter and its ticks per second.
uint64_t plat_perf_counter();
uint64_t plat_perf_frequency();

struct PlatLocalTime {
  int32_t year, month, day, hour, minute, second, millisecond;
};
void plat_local_time(PlatLocalTime* out);
// UTC in 100-nanosecond steps since 1601-01-01 (the Windows file time).
uint64_t plat_file_time_utc();
void plat_sleep(uint32_t ms);

// ---- files and places -------------------------------------------------------------------

enum { PLAT_PATH_MAX = 1024 };

// The executable's full path and its folder (with a trailing '/'); false when unknown or
// the buffer is too small.
bool plat_exe_path(char* buf, size_t cap);
bool plat_exe_dir(char* buf, size_t cap);
// A per-user file next to the executable: the executable's path without its extension plus
// the suffix (".cfg", ".sav", ".wld", ".acc", ".log").
bool plat_user_file_path(char* buf, size_t cap, const char* suffix);
// The application-data root: LOCALAPPDATA, else $XDG_DATA_HOME, else ~/.local/share.
bool plat_appdata_root(char* buf, size_t cap);
// The system's temporary folder (TMPDIR, else /tmp), without a trailing '/'.
bool plat_temp_dir(char* buf, size_t cap);

// Writes the whole file through a temporary "<path>.tmp": write, flush to disk, rename over
// the target. On any failure the temporary file is removed and the old file is untouched.
bool plat_write_file_atomic(const char* path, const void* data, size_t len);
// Reads at most cap bytes of the file into buf; the count read, or -1 when it cannot be
// opened or read. Reading cap = expected + 1 tells a too-long file from a right one.
int64_t plat_read_file(const char* path, void* buf, size_t cap);
// Appends bytes to a file, creating it when missing (logs only: they are never atomic).
bool plat_append_file(const char* path, const void* data, size_t len);
// The size of a file, or -1 when it does not exist.
int64_t plat_file_size(const char* path);
bool plat_file_exists(const char* path);
bool plat_delete_file(const char* path);
bool plat_rename_file(const char* from, const char* to);
// Creates one folder level; true when it exists afterwards. *created tells whether it is new.
bool plat_make_dir(const char* path, bool* created);

// ---- threads and locks ------------------------------------------------------------------

typedef void (*PlatThreadFn)(void* arg);
struct PlatThread;  // opaque
// Starts a thread; nullptr when it cannot start.
PlatThread* plat_thread_start(PlatThreadFn fn, void* arg);
// Waits for the thread to end and frees its handle.
void plat_thread_join(PlatThread* t);
// Lets the thread run on alone; its handle is freed.
void plat_thread_detach(PlatThread* t);

// A recursive lock (the Windows critical section): the owner may enter again.
struct PlatLock {
  alignas(16) unsigned char storage[64];
};
void plat_lock_init(PlatLock* l);
void plat_lock_destroy(PlatLock* l);
void plat_lock_enter(PlatLock* l);
bool plat_lock_try_enter(PlatLock* l);
void plat_lock_leave(PlatLock* l);

// ---- environment and system -------------------------------------------------------------

// Copies the variable's value; false when it is unset, empty or does not fit.
bool plat_getenv(const char* name, char* buf, size_t cap);
uint64_t plat_memory_total_bytes();
uint32_t plat_cpu_count();
// The kernel's version (major, minor, build) for the start line.
void plat_system_version(uint32_t* major, uint32_t* minor, uint32_t* build);
// This system's name for the start line ("Linux").
const char* plat_system_name();

// ---- test seams -------------------------------------------------------------------------
// Tests run side by side in their own temporary folders, and time-driven rules run without
// waiting. None of these is called by the game itself.

void plat_test_set_exe_path(const char* path);     // nullptr: the real one again
void plat_test_set_appdata_root(const char* path); // nullptr: from the environment again
void plat_test_set_tick(bool frozen, uint32_t value);
void plat_test_advance_tick(uint32_t ms);
void plat_test_set_file_time(bool frozen, uint64_t value);
// The next n atomic writes fail after writing part of the temporary file.
void plat_test_fail_writes(int32_t n);

// Files and places: the executable's path, the per-user files beside it, the
// application-data root, whole-file reads with a size cap and the atomic write.
#include "platform/plat.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

static char s_test_exe_path[PLAT_PATH_MAX];
static char s_test_appdata[PLAT_PATH_MAX];
static std::atomic<int32_t> s_fail_writes{0};
// Numbers this process's temporary files, so that no two writes share one.
static std::atomic<uint32_t> s_temp_counter{0};
// The save folder's lock: the open lock file (kept for the process's life) and whether another
// copy of the game holds it, in which case no kept file is written.
static int s_save_lock_fd = -1;
static std::atomic<int32_t> s_save_folder_taken{0};

static bool plat_copy_str(char* buf, size_t cap, const char* src) {
  size_t n = std::strlen(src);
  if (n + 1 > cap) return false;
  std::memcpy(buf, src, n + 1);
  return true;
}

static bool plat_join(char* buf, size_t cap, const char* a, const char* b) {
  size_t na = std::strlen(a), nb = std::strlen(b);
  if (na + nb + 1 > cap) return false;
  std::memcpy(buf, a, na);
  std::memcpy(buf + na, b, nb + 1);
  return true;
}

void plat_test_set_exe_path(const char* path) {
  if (!path || !plat_copy_str(s_test_exe_path, sizeof s_test_exe_path, path)) s_test_exe_path[0] = 0;
}

void plat_test_set_appdata_root(const char* path) {
  if (!path || !plat_copy_str(s_test_appdata, sizeof s_test_appdata, path)) s_test_appdata[0] = 0;
}

void plat_test_fail_writes(int32_t n) { s_fail_writes.store(n, std::memory_order_release); }

bool plat_exe_path(char* buf, size_t cap) {
  if (s_test_exe_path[0]) return plat_copy_str(buf, cap, s_test_exe_path);
  if (cap < 2) return false;
  ssize_t n = readlink("/proc/self/exe", buf, cap - 1);
  if (n <= 0 || (size_t)n >= cap - 1) return false;
  buf[n] = 0;
  return true;
}

bool plat_exe_dir(char* buf, size_t cap) {
  if (!plat_exe_path(buf, cap)) return false;
  char* slash = std::strrchr(buf, '/');
  if (!slash) return false;
  slash[1] = 0;
  return true;
}

bool plat_user_file_path(char* buf, size_t cap, const char* suffix) {
  char exe[PLAT_PATH_MAX];
  if (!plat_exe_path(exe, sizeof exe)) return false;
  // Drop an extension of the file name, if it has one (never a dot in a folder name).
  char* slash = std::strrchr(exe, '/');
  char* dot = std::strrchr(exe, '.');
  if (dot && (!slash || dot > slash + 1)) *dot = 0;
  return plat_join(buf, cap, exe, suffix);
}

bool plat_appdata_root(char* buf, size_t cap) {
  if (s_test_appdata[0]) return plat_copy_str(buf, cap, s_test_appdata);
  if (plat_getenv("LOCALAPPDATA", buf, cap)) return true;
  if (plat_getenv("XDG_DATA_HOME", buf, cap)) return true;
  char home[PLAT_PATH_MAX];
  if (!plat_getenv("HOME", home, sizeof home)) return false;
  return plat_join(buf, cap, home, "/.local/share");
}

bool plat_temp_dir(char* buf, size_t cap) {
  if (plat_getenv("TMPDIR", buf, cap)) {
    size_t n = std::strlen(buf);
    while (n > 1 && buf[n - 1] == '/') buf[--n] = 0;
    return true;
  }
  return plat_copy_str(buf, cap, "/tmp");
}

static bool plat_write_all(int fd, const void* data, size_t len) {
  const unsigned char* p = (const unsigned char*)data;
  while (len > 0) {
    ssize_t w = write(fd, p, len);
    if (w < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += w;
    len -= (size_t)w;
  }
  return true;
}

// "<path>.<pid>-<n>.tmp": the process id and a per-process count make the name unique among
// every writer of the folder, so two copies of the game (or two threads) never write into one
// temporary file and rename the other's half-written bytes into place.
static bool plat_temp_name(char* buf, size_t cap, const char* path) {
  uint32_t n = s_temp_counter.fetch_add(1, std::memory_order_relaxed);
  int k = std::snprintf(buf, cap, "%s.%ld-%u.tmp", path, (long)getpid(), n);
  return k > 0 && (size_t)k < cap;
}

bool plat_write_file_atomic(const char* path, const void* data, size_t len) {
  if (s_save_folder_taken.load(std::memory_order_acquire)) return false;
  // The temporary file is always a new one (O_EXCL): a file or a hard link planted under its
  // name is never opened, so the write cannot run through it into another of the user's
  // files. A name that is taken is passed over for the next number.
  char tmp[PLAT_PATH_MAX];
  int fd = -1;
  for (int attempt = 0; attempt < 16 && fd < 0; attempt++) {
    if (!plat_temp_name(tmp, sizeof tmp, path)) return false;
    fd = open(tmp, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  bool ok;
  if (s_fail_writes.load(std::memory_order_acquire) > 0) {
    // An injected failure behaves like a full disk: half the bytes land, then the write fails.
    s_fail_writes.fetch_sub(1, std::memory_order_acq_rel);
    plat_write_all(fd, data, len / 2);
    ok = false;
  } else {
    ok = plat_write_all(fd, data, len) && fsync(fd) == 0;
  }
  if (close(fd) != 0) ok = false;
  if (ok && rename(tmp, path) != 0) ok = false;
  if (!ok) {
    unlink(tmp);
    return false;
  }
  // Make the rename itself durable: sync the folder that holds the file.
  char dir[PLAT_PATH_MAX];
  if (plat_copy_str(dir, sizeof dir, path)) {
    char* slash = std::strrchr(dir, '/');
    if (slash) {
      if (slash == dir) slash[1] = 0;
      else *slash = 0;
      int dfd = open(slash ? dir : ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
      }
    }
  }
  return true;
}

// Opens a path only when it names a regular file. The open itself never waits: a FIFO or a
// device given the name of one of the game's files would otherwise hold the game before its
// menu (opening a FIFO waits for a writer), where not even SIGTERM reaches it. Such a file is
// treated like a missing one. The descriptor is switched back to blocking for the reads.
static int plat_open_regular(const char* path, int flags, mode_t mode) {
  int fd = open(path, flags | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    errno = EINVAL;
    return -1;
  }
  int fl = fcntl(fd, F_GETFL);
  if (fl >= 0) fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
  return fd;
}

// Reads at most cap bytes from an open file and closes it; the count read, or -1.
static int64_t plat_read_and_close(int fd, void* buf, size_t cap) {
  size_t got = 0;
  unsigned char* p = (unsigned char*)buf;
  while (got < cap) {
    ssize_t r = read(fd, p + got, cap - got);
    if (r < 0) {
      if (errno == EINTR) continue;
      close(fd);
      return -1;
    }
    if (r == 0) break;
    got += (size_t)r;
  }
  close(fd);
  return (int64_t)got;
}

int64_t plat_read_file(const char* path, void* buf, size_t cap) {
  int fd = plat_open_regular(path, O_RDONLY, 0);
  if (fd < 0) return -1;
  return plat_read_and_close(fd, buf, cap);
}

bool plat_append_file(const char* path, const void* data, size_t len) {
  // Never through a symbolic link: a link planted where a log goes must not redirect the
  // game's writes into another of the user's files.
  // Nor into a FIFO or a device: those are not logs, and a FIFO without a reader would block.
  int fd = plat_open_regular(path, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW, 0600);
  if (fd < 0) return false;
  bool ok = plat_write_all(fd, data, len);
  if (close(fd) != 0) ok = false;
  return ok;
}

int64_t plat_file_size(const char* path) {
  struct stat st;
  if (stat(path, &st) != 0) return -1;
  return (int64_t)st.st_size;
}

bool plat_file_exists(const char* path) {
  struct stat st;
  return stat(path, &st) == 0;
}

bool plat_delete_file(const char* path) { return unlink(path) == 0; }

bool plat_rename_file(const char* from, const char* to) { return rename(from, to) == 0; }

bool plat_make_private_dir(const char* path) {
  if (mkdir(path, 0700) != 0 && errno != EEXIST) return false;
  struct stat st;
  if (lstat(path, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) return false;
  // A folder of ours that others may enter or write is closed to them.
  if ((st.st_mode & 077) != 0 && chmod(path, st.st_mode & 0700) != 0) return false;
  return true;
}

bool plat_make_dir(const char* path, bool* created) {
  if (created) *created = false;
  if (mkdir(path, 0700) == 0) {
    if (created) *created = true;
    return true;
  }
  if (errno != EEXIST) return false;
  struct stat st;
  return stat(path, &st) == 0 && S_ISDIR(st.st_mode);
}

// Tells "<anything>.<pid>-<n>.tmp" and gives the pid; false for any other name.
static bool plat_temp_pid(const char* name, long* pid) {
  size_t n = std::strlen(name);
  if (n < 8 || std::strcmp(name + n - 4, ".tmp") != 0) return false;
  size_t end = n - 4, i = end;
  while (i > 0 && name[i - 1] >= '0' && name[i - 1] <= '9') i--;
  if (i == end || i == 0 || name[i - 1] != '-') return false;
  size_t pid_end = i - 1;
  i = pid_end;
  while (i > 0 && name[i - 1] >= '0' && name[i - 1] <= '9') i--;
  if (i == pid_end || i == 0 || name[i - 1] != '.' || pid_end - i > 9) return false;
  long v = 0;
  for (size_t k = i; k < pid_end; k++) v = v * 10 + (name[k] - '0');
  *pid = v;
  return true;
}

int32_t plat_remove_stale_temps(const char* dir) {
  DIR* d = opendir(dir);
  if (!d) return 0;
  int32_t removed = 0;
  long self = (long)getpid();
  while (struct dirent* e = readdir(d)) {
    long pid = 0;
    if (!plat_temp_pid(e->d_name, &pid) || pid == self) continue;
    // A writer that still runs may be mid-write; only a process that is gone left it for good.
    if (pid > 0 && (kill((pid_t)pid, 0) == 0 || errno != ESRCH)) continue;
    char path[PLAT_PATH_MAX];
    size_t nd = std::strlen(dir);
    bool slash = nd > 0 && dir[nd - 1] == '/';
    int k = std::snprintf(path, sizeof path, "%s%s%s", dir, slash ? "" : "/", e->d_name);
    if (k <= 0 || (size_t)k >= sizeof path) continue;
    struct stat st;
    if (lstat(path, &st) != 0 || !S_ISREG(st.st_mode)) continue;
    if (unlink(path) == 0) removed++;
  }
  closedir(d);
  return removed;
}

int32_t plat_claim_save_folder() {
  if (s_save_lock_fd >= 0) return PLAT_SAVE_OWNED;
  char path[PLAT_PATH_MAX];
  if (!plat_user_file_path(path, sizeof path, ".lock")) return PLAT_SAVE_NO_LOCK;
  int fd = plat_open_regular(path, O_RDWR | O_CREAT | O_NOFOLLOW, 0600);
  if (fd < 0) return PLAT_SAVE_NO_LOCK;
  // An advisory lock on an open file: the system drops it when the process ends, however it
  // ends, so a killed copy never leaves the folder locked.
  while (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    int err = errno;
    close(fd);
    if (err != EWOULDBLOCK) return PLAT_SAVE_NO_LOCK;
    s_save_folder_taken.store(1, std::memory_order_release);
    return PLAT_SAVE_IN_USE;
  }
  s_save_lock_fd = fd;
  s_save_folder_taken.store(0, std::memory_order_release);
  return PLAT_SAVE_OWNED;
}

bool plat_saves_allowed() { return !s_save_folder_taken.load(std::memory_order_acquire); }

void plat_test_release_save_folder() {
  if (s_save_lock_fd >= 0) close(s_save_lock_fd);
  s_save_lock_fd = -1;
  s_save_folder_taken.store(0, std::memory_order_release);
}

int64_t plat_read_user_file(const char* path, void* buf, size_t cap) {
  // O_NONBLOCK: a pipe planted in the file's place must not hang the game before fstat says so.
  int fd = open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != geteuid()) {
    close(fd);
    return -1;
  }
  return plat_read_and_close(fd, buf, cap);
}

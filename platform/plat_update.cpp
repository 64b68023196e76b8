// The self-update's file and process services: writing the new executable with its run bit,
// swapping it in so that the game's path always names a whole program, and starting it in this
// process's place.
#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

#include "platform/plat.h"

// The step of the next update that fails on purpose (PLAT_UPDATE_STEP_*), 0 none.
static std::atomic<int32_t> s_fail_step{0};

void plat_test_fail_update_step(int32_t step) { s_fail_step.store(step, std::memory_order_release); }

// True once when the test asked this step to fail.
static bool plat_update_step_fails(int32_t step) {
  int32_t want = step;
  return s_fail_step.compare_exchange_strong(want, 0, std::memory_order_acq_rel);
}

static bool plat_update_write_all(int fd, const void* data, size_t len) {
  const char* p = (const char*)data;
  while (len > 0) {
    ssize_t n = write(fd, p, len);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    len -= (size_t)n;
  }
  return true;
}

// Makes a rename durable: syncs the folder that holds path.
static void plat_update_sync_folder(const char* path) {
  char dir[PLAT_PATH_MAX];
  size_t n = std::strlen(path);
  if (n + 1 > sizeof dir) return;
  std::memcpy(dir, path, n + 1);
  char* slash = std::strrchr(dir, '/');
  if (!slash) return;
  if (slash == dir) slash[1] = 0;
  else *slash = 0;
  int dfd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd < 0) return;
  fsync(dfd);
  close(dfd);
}

bool plat_write_executable(const char* path, const void* data, size_t len) {
  if (!path || !data) return false;
  // A file left by an earlier attempt goes first; the new one is then made by this process
  // alone (O_EXCL), never through a link someone placed there.
  if (unlink(path) != 0 && errno != ENOENT) return false;
  int fd = open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0700);
  if (fd < 0) return false;
  bool ok;
  if (plat_update_step_fails(PLAT_UPDATE_STEP_WRITE)) {
    plat_update_write_all(fd, data, len / 2);  // a full disk: half the bytes land
    ok = false;
  } else {
    // The run bit for everyone who may read the game, whatever the umask left.
    ok = plat_update_write_all(fd, data, len) && fchmod(fd, 0755) == 0 && fsync(fd) == 0;
  }
  if (close(fd) != 0) ok = false;
  if (!ok) unlink(path);
  return ok;
}

bool plat_replace_keeping_old(const char* path, const char* fresh, const char* old) {
  if (!path || !fresh || !old) return false;
  if (unlink(old) != 0 && errno != ENOENT) return false;
  // Preferred: the old program gets its second name first, then the new one takes the path in
  // one rename, so the path names a whole program at every moment.
  bool linked = false;
  if (plat_update_step_fails(PLAT_UPDATE_STEP_KEEP_OLD)) errno = EACCES;
  else linked = link(path, old) == 0;
  if (linked) {
    if (plat_update_step_fails(PLAT_UPDATE_STEP_MOVE_IN) || rename(fresh, path) != 0) {
      unlink(old);
      return false;
    }
    plat_update_sync_folder(path);
    return true;
  }
  // A file system without hard links: move the old one aside, the new one in, and the old one
  // back when the second move fails.
  if (errno != EPERM && errno != EXDEV && errno != ENOTSUP && errno != EOPNOTSUPP && errno != EMLINK) return false;
  if (rename(path, old) != 0) return false;
  if (rename(fresh, path) != 0) {
    rename(old, path);
    return false;
  }
  plat_update_sync_folder(path);
  return true;
}

void plat_exec(const char* path) {
  if (!path) return;
  // The new program inherits nothing of this one but its environment: every descriptor above
  // the standard three (the window's connection, the sound device, the save folder's lock) is
  // closed as it starts.
  long max = sysconf(_SC_OPEN_MAX);
  if (max < 0 || max > 65536) max = 65536;
  for (int fd = 3; fd < (int)max; fd++) {
    int flags = fcntl(fd, F_GETFD);
    if (flags >= 0 && !(flags & FD_CLOEXEC)) fcntl(fd, F_SETFD, flags | FD_CLOEXEC);
  }
  char* const argv[] = {const_cast<char*>(path), nullptr};
  execv(path, argv);
}

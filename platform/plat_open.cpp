// Showing a folder in the desktop's file manager and a web address in the default browser.
#include <errno.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/plat.h"

// xdg-open is started from a short-lived intermediate process, so it is never left behind as
// a zombie of the game: the intermediate forks, the grandchild execs xdg-open, the
// intermediate exits at once and the game reaps it. The path reaches xdg-open as its one
// argument; no shell sees it. Only fork, open, dup2, exec and _exit run after the fork.
static bool open_with_desktop(const char* path) {
  if (!path || !path[0]) return false;
  char prog[] = "xdg-open";
  char* argv[] = {prog, const_cast<char*>(path), nullptr};
  pid_t mid = fork();
  if (mid < 0) return false;
  if (mid == 0) {
    pid_t child = fork();
    if (child == 0) {
      int devnull = open("/dev/null", O_RDWR);
      if (devnull >= 0) {
        dup2(devnull, 0);
        dup2(devnull, 1);
        dup2(devnull, 2);
      }
      execvp(prog, argv);
      _exit(127);
    }
    _exit(child < 0 ? 1 : 0);
  }
  int status = 0;
  pid_t r;
  do r = waitpid(mid, &status, 0);
  while (r < 0 && errno == EINTR);
  return r == mid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The test seam: while capturing, the address or the folder is recorded instead of opened.
static bool s_capture_opens = false;
static char s_last_open[1024];
static int32_t s_open_count = 0;

static void capture_open(const char* what) {
  size_t n = 0;
  for (; what[n] && n + 1 < sizeof s_last_open; n++) s_last_open[n] = what[n];
  s_last_open[n] = 0;
  s_open_count++;
}

bool plat_open_folder(const char* path) {
  if (s_capture_opens && path && path[0]) {
    capture_open(path);
    return true;
  }
  return open_with_desktop(path);
}

void plat_test_capture_opens(bool on) {
  s_capture_opens = on;
  s_last_open[0] = 0;
  s_open_count = 0;
}
const char* plat_test_last_open() { return s_last_open; }
int32_t plat_test_open_count() { return s_open_count; }

bool plat_open_url(const char* url) {
  if (!url || !url[0] || url[0] == '-') return false;  // never an option of xdg-open
  if (s_capture_opens) {
    capture_open(url);
    return true;
  }
  return open_with_desktop(url);
}

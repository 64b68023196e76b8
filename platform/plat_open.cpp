// Showing a folder in the desktop's file manager.
#include <errno.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/plat.h"

// xdg-open is started from a short-lived intermediate process, so it is never left behind as
// a zombie of the game: the intermediate forks, the grandchild execs xdg-open, the
// intermediate exits at once and the game reaps it. The path reaches xdg-open as its one
// argument; no shell sees it. Only fork, open, dup2, exec and _exit run after the fork.
bool plat_open_folder(const char* path) {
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

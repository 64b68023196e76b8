#include "support/x_session.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/plat.h"

using XClock = std::chrono::steady_clock;

bool x_program_exists(const char* name) {
  const char* path = std::getenv("PATH");
  std::string all = path ? path : "/usr/bin:/bin";
  size_t at = 0;
  while (at <= all.size()) {
    size_t end = all.find(':', at);
    if (end == std::string::npos) end = all.size();
    std::string file = all.substr(at, end - at) + "/" + name;
    if (access(file.c_str(), X_OK) == 0) return true;
    at = end + 1;
  }
  return false;
}

pid_t x_spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& dir,
              const std::string& out) {
  // Everything the child needs is prepared before the fork.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  std::vector<std::string> env_copy = env;
  pid_t pid = fork();
  if (pid != 0) return pid;
  for (std::string& e : env_copy) putenv(e.data());
  if (!dir.empty() && chdir(dir.c_str()) != 0) _exit(126);
  if (!out.empty()) {
    int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd >= 0) {
      dup2(fd, 1);
      dup2(fd, 2);
      close(fd);
    }
  }
  execvp(args[0], args.data());
  _exit(127);
}

int x_wait_exit(pid_t pid, double seconds) {
  if (pid <= 0) return -2;
  auto end = XClock::now() + std::chrono::milliseconds((int)(seconds * 1000));
  for (;;) {
    int status = 0;
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    if (r < 0) return -2;
    if (XClock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
}

bool x_xdotool(const std::string& display, const std::vector<std::string>& args, double seconds) {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  return x_wait_exit(x_spawn(argv, {"DISPLAY=" + display}, "", ""), seconds) == 0;
}

XDisplay::XDisplay(bool wanted, const char* screen) {
  const char* d = std::getenv("DISPLAY");
  if (!wanted || !d || !*d) return;
  name = outer = d;
  if (!x_program_exists("Xvfb")) return;
  int fds[2];
  if (pipe(fds) != 0) return;
  std::string fd = std::to_string(fds[1]);
  pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    dup2(null, 2);
    // No key repeat ("-r"): on a busy machine xdotool can be held up between a key's press and
    // its release past the repeat delay, and the server's repeats typed a password twice over.
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", "-r",
           (char*)nullptr);
    _exit(127);
  }
  close(fds[1]);
  // Xvfb writes the display number it took, then a line end. On a busy machine its start can
  // take many seconds: the bound only catches a server that hangs (one that fails closes the pipe),
  // since a screen not had here skips the case that needs it.
  std::string num;
  fcntl(fds[0], F_SETFL, O_NONBLOCK);
  auto end = XClock::now() + std::chrono::seconds(90);
  while (XClock::now() < end) {
    char c;
    ssize_t n = read(fds[0], &c, 1);
    if (n == 1) {
      if (c == '\n') break;
      num += c;
    } else if (n == 0) {
      break;
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
  close(fds[0]);
  if (num.empty()) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return;
  }
  xvfb = pid;
  name = ":" + num;
}

XDisplay::~XDisplay() {
  if (xvfb > 0) {
    // A window the test opened on this screen goes with it, and the process's DISPLAY is put
    // back: the next test in the same process opens its own on its own screen.
    plat_window_close();
    if (outer.empty()) unsetenv("DISPLAY");
    else setenv("DISPLAY", outer.c_str(), 1);
    kill(xvfb, SIGTERM);
    waitpid(xvfb, nullptr, 0);
  }
}

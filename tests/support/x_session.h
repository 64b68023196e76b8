// Helpers for tests that need X: starting programs with extra environment, waiting for them
// with a time limit, and a private Xvfb so that keys a test sends cannot land in another
// test's window.
#pragma once
#include <sys/types.h>

#include <string>
#include <vector>

// An executable of that name is on the PATH.
bool x_program_exists(const char* name);
// Starts argv (looked up on the PATH) with extra "NAME=value" entries in its environment, in
// dir (when given), with stdout and stderr into the file out (when given).
pid_t x_spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& dir,
              const std::string& out);
// The exit code, 128 + the signal for a killed process, or -1 when it did not end in time (it
// is then killed).
int x_wait_exit(pid_t pid, double seconds);
// Runs xdotool with the arguments on the display; true when it succeeded within the time.
bool x_xdotool(const std::string& display, const std::vector<std::string>& args, double seconds = 10);

// A private Xvfb (1280 x 720 unless another screen is asked for) on a free display when the test has a DISPLAY and Xvfb is
// installed; the test's own DISPLAY when Xvfb is missing; none without a DISPLAY, or when not
// wanted.
struct XDisplay {
  pid_t xvfb = -1;
  std::string name;  // ":n", empty when there is no display
  std::string outer;  // the process's DISPLAY when this one was made
  explicit XDisplay(bool wanted = true, const char* screen = "1280x720x24");
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;
  bool usable() const { return !name.empty(); }
  bool private_screen() const { return xvfb > 0; }
};

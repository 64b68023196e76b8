// The window layer: key positions to the virtual-key codes the game indexes, typed UTF-8 to
// UTF-16 units, reading the OpenGL version, and real keys, text, buttons and the wheel sent to
// a real window on a private X server.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/plat.h"
#include "support/x_session.h"

TEST(WindowKeys, KeyPositionsGiveTheGamesVirtualKeys) {
  // USB usage codes of the key positions, as SDL numbers them.
  struct Case {
    int32_t scancode;
    int32_t vk;
  } cases[] = {
      {4, 'A'},    {26, 'W'},   {29, 'Z'},   {30, '1'},   {38, '9'},   {39, '0'},   {40, 0x0D},
      {41, 0x1B},  {42, 0x08},  {43, 0x09},  {44, 0x20},  {58, 0x70},  {61, 0x73},  {69, 0x7B},
      {79, 0x27},  {80, 0x25},  {81, 0x28},  {82, 0x26},  {88, 0x0D},  {89, 0x61},  {98, 0x60},
      {225, 0x10}, {229, 0x10}, {224, 0x11}, {226, 0x12}, {76, 0x2E},  {45, 0xBD},  {53, 0xC0},
      {0, 0},      {-1, 0},     {511, 0},    {100000, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(plat_vk_from_scancode(c.scancode), c.vk) << c.scancode;
}

TEST(WindowText, Utf8BecomesUtf16UnitsAndBadBytesAreSkipped) {
  struct Case {
    const char* utf8;
    std::u16string want;
  } cases[] = {
      {"abc", u"abc"},
      {"\xD0\x94\xD0\xB2\xD1\x91", u"Двё"},               // Cyrillic
      {"\xF0\x9F\x98\x80", u"\U0001F600"},                // beyond the basic plane: a pair
      {"a\x80z", u"az"},                                  // a stray continuation byte
      {"a\xC3", u"a"},                                    // cut short at the end
      {"a\xE2\x82z", u"az"},                              // cut short in the middle
      {"\xC0\xAF", u""},                                  // over-long slash
      {"\xED\xA0\x80x", u"x"},                            // an encoded surrogate
      {"\xF4\x90\x80\x80y", u"y"},                        // beyond Unicode
      {"\xE2\x82\xAC", u"€"},
  };
  for (const Case& c : cases) {
    char16_t out[16];
    int32_t n = plat_utf8_to_utf16(c.utf8, out, 16);
    EXPECT_EQ(std::u16string(out, (size_t)n), c.want) << c.utf8;
  }
  // Never more than the room given, and a pair is never split.
  char16_t out[3];
  EXPECT_EQ(plat_utf8_to_utf16("ab\xF0\x9F\x98\x80", out, 3), 2);
  EXPECT_EQ(plat_utf8_to_utf16("abcdef", out, 3), 3);
}

TEST(WindowGl, VersionStringsAreReadFromTheFront) {
  struct Case {
    const char* text;
    bool ok;
    int32_t major, minor;
  } cases[] = {
      {"4.5 (Compatibility Profile) Mesa 22.3.6", true, 4, 5},
      {"3.3.0 NVIDIA 535.54", true, 3, 3},
      {"3.0 Mesa 22.3.6", true, 3, 0},
      {"OpenGL ES 3.2 Mesa", true, 3, 2},
      {"12.10", true, 12, 10},
      {"", false, 0, 0},
      {"four", false, 0, 0},
      {"3", false, 0, 0},
      {"3.", false, 0, 0},
      {nullptr, false, 0, 0},
  };
  for (const Case& c : cases) {
    int32_t major = -1, minor = -1;
    EXPECT_EQ(plat_gl_parse_version(c.text, &major, &minor), c.ok) << (c.text ? c.text : "null");
    EXPECT_EQ(major, c.major);
    EXPECT_EQ(minor, c.minor);
  }
  // Without a context nothing is at least 3.3.
  EXPECT_FALSE(plat_gl_version_at_least(3, 3));
}

// ---- the real window on a private X server ----

namespace {

std::vector<PlatEvent> pump_for(int ms) {
  std::vector<PlatEvent> got;
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (std::chrono::steady_clock::now() < end) {
    PlatEvent e;
    while (plat_next_event(&e)) got.push_back(e);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return got;
}

// Runs xdotool while the window keeps taking its events: xdotool types a character the keymap
// lacks by mapping a spare key for a moment, so the key must be read while it is mapped.
bool xdotool_pumping(const std::string& display, const std::vector<std::string>& args, std::vector<PlatEvent>* got) {
  std::vector<std::string> argv = {"xdotool"};
  argv.insert(argv.end(), args.begin(), args.end());
  pid_t pid = x_spawn(argv, {"DISPLAY=" + display}, "", "");
  if (pid <= 0) return false;
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  int status = 0;
  for (;;) {
    PlatEvent e;
    while (plat_next_event(&e)) got->push_back(e);
    pid_t r = waitpid(pid, &status, WNOHANG);
    if (r == pid) break;
    if (r < 0 || std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return false;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  std::vector<PlatEvent> rest = pump_for(200);
  got->insert(got->end(), rest.begin(), rest.end());
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

TEST(WindowInput, RealKeysTextButtonsAndWheelArriveAsTheGameExpectsThem) {
  XDisplay display;
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: the window cannot open";
  if (!x_program_exists("xdotool")) GTEST_SKIP() << "xdotool is not installed";
  setenv("DISPLAY", display.name.c_str(), 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  int32_t w = 0, h = 0;
  ASSERT_TRUE(plat_screen_size(&w, &h));
  if (display.private_screen()) {
    EXPECT_EQ(w, 1280);
    EXPECT_EQ(h, 720);
  }
  ASSERT_TRUE(plat_window_create("window test", w, h));
  ASSERT_TRUE(plat_gl_create_context());
  EXPECT_TRUE(plat_gl_version_at_least(3, 3)) << plat_gl_string(2);
  EXPECT_NE(plat_gl_proc("glClear"), nullptr);
  uint32_t px[32 * 32] = {};
  px[15 * 32 + 15] = 0xFFFFFFFFu;
  PlatCursor* cursor = plat_cursor_create(px, 32, 32, 15, 15);
  EXPECT_NE(cursor, nullptr);
  plat_cursor_show(cursor);
  plat_gl_swap();
  pump_for(300);
  if (!display.private_screen()) GTEST_SKIP() << "keys on a shared display could reach another window";
  EXPECT_TRUE(plat_window_foreground());

  std::vector<PlatEvent> got;
  ASSERT_TRUE(xdotool_pumping(display.name, {"key", "w", "Return", "BackSpace", "Tab", "Escape", "shift+a"}, &got));
  // A character the keymap lacks exists only while xdotool keeps its spare key mapped; on a
  // busy machine the window may read the key after that, so a lost one is typed again (on a machine
  // loaded forty times over, three tries were once not enough).
  for (const char* letter : {"Д", "в"}) {
    for (int attempt = 0; attempt < 6; attempt++) {
      std::vector<PlatEvent> typed;
      ASSERT_TRUE(xdotool_pumping(display.name, {"type", "--delay", "250", letter}, &typed));
      bool arrived = false;
      for (const PlatEvent& e : typed) arrived = arrived || (e.kind == PLAT_EVENT_CHAR && e.ch > 0x400);
      got.insert(got.end(), typed.begin(), typed.end());
      if (arrived) break;
    }
  }
  ASSERT_TRUE(xdotool_pumping(display.name, {"mousemove", "100", "200", "click", "1", "click", "3", "click", "2"}, &got));
  ASSERT_TRUE(xdotool_pumping(display.name, {"click", "4", "click", "5"}, &got));

  std::u16string chars;
  std::vector<int32_t> downs, ups;
  int32_t wheel_sum = 0, wheel_events = 0, left = 0, right = 0, middle = 0, raw = 0;
  bool moved = false;
  for (const PlatEvent& e : got) {
    if (e.kind == PLAT_EVENT_CHAR) chars += (char16_t)e.ch;
    if (e.kind == PLAT_EVENT_KEY_DOWN) {
      downs.push_back(e.key);
      EXPECT_EQ(e.repeat, 0);
    }
    if (e.kind == PLAT_EVENT_KEY_UP) ups.push_back(e.key);
    if (e.kind == PLAT_EVENT_WHEEL) {
      wheel_sum += e.wheel;
      wheel_events++;
      EXPECT_EQ(e.wheel == 120 || e.wheel == -120, true) << e.wheel;
    }
    if (e.kind == PLAT_EVENT_BUTTON_DOWN) {
      EXPECT_EQ(e.x, 100);
      EXPECT_EQ(e.y, 200);
      left += e.button == PLAT_BUTTON_LEFT;
      right += e.button == PLAT_BUTTON_RIGHT;
      middle += e.button == PLAT_BUTTON_MIDDLE;
    }
    if (e.kind == PLAT_EVENT_MOUSE_MOVE && e.x == 100 && e.y == 200) moved = true;
    if (e.kind == PLAT_EVENT_RAW_MOTION) raw++;
  }
  // Letters as text, the control characters from their keys, Cyrillic as UTF-16.
  EXPECT_EQ(chars, u"w\r\b\t\x1b" u"AДв");
  std::vector<int32_t> want_downs = {'W', 0x0D, 0x08, 0x09, 0x1B, 0x10, 'A'};
  ASSERT_GE(downs.size(), want_downs.size());
  EXPECT_EQ(std::vector<int32_t>(downs.begin(), downs.begin() + (long)want_downs.size()), want_downs);
  EXPECT_GE(ups.size(), want_downs.size());
  EXPECT_EQ(left, 1);
  EXPECT_EQ(right, 1);
  EXPECT_EQ(middle, 1);
  EXPECT_EQ(wheel_events, 2);
  EXPECT_EQ(wheel_sum, 0);
  EXPECT_TRUE(moved);
  EXPECT_GE(raw, 1);

  // The first-person modes' relative mode: granted, the motion arrives as raw deltas the way
  // the mouse went, and it is let go again; then the cursor can be put to a window pixel.
  ASSERT_TRUE(plat_mouse_relative(true));
  pump_for(100);
  std::vector<PlatEvent> rel;
  ASSERT_TRUE(xdotool_pumping(display.name, {"mousemove_relative", "--", "40", "-30"}, &rel));
  int32_t sum_dx = 0, sum_dy = 0;
  for (const PlatEvent& e : rel)
    if (e.kind == PLAT_EVENT_RAW_MOTION) sum_dx += e.dx, sum_dy += e.dy;
  EXPECT_GT(sum_dx, 0);
  EXPECT_LT(sum_dy, 0);
  EXPECT_TRUE(plat_mouse_relative(false));
  plat_cursor_warp(300, 250);
  bool warped = false;
  for (const PlatEvent& e : pump_for(200)) warped = warped || (e.kind == PLAT_EVENT_MOUSE_MOVE && e.x == 300 && e.y == 250);
  EXPECT_TRUE(warped);
}

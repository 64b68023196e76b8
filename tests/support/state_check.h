// The check of every state a screen can show: a screen's generator draws a state from a seeded
// random source (which windows, panels, pop-ups and dialogs are open, list lengths, what is selected,
// the server's banners, the language and a screen shape from 5:4 to 32:9 and 1024 x 768 to
// 5120 x 1440), the screen is laid out through its real frame and every layout fault is asked of it;
// then the state is played: clicks at random points and random keys through the game's input, and
// for each the kit says what took it. A click's taker must be what the last frame drawn showed on top
// at that point (no control under it, and the scene only where nothing of the interface was), a key's
// a window that frame drew, and nothing a frame did not draw stays open after it.
//
// A failure prints the seed of its state and what the state drew; DV_STATE_SEED=<seed> replays that
// one state; DV_STATES=<n> runs n states per screen (CI runs the count each check gives, from a new
// seed each run, which it prints). Under the address checker, where a state costs several times as
// much, the run takes a tenth of the count (support/sanitized.h: DV_TEST_ALL_REPEATS=1 runs it whole
// there too): a check file includes support/sanitized.h, so that CI runs it whole in the plain build.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "support/click_areas.h"

// The generator's random source: its draws are the state, so the seed replays it.
struct StateRng {
  uint64_t s;
  explicit StateRng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
  uint32_t next() {
    s ^= s >> 12, s ^= s << 25, s ^= s >> 27;
    return (uint32_t)((s * 0x2545F4914F6CDD1Dull) >> 32);
  }
  // 0..n-1 (0 for n <= 1).
  int32_t below(int32_t n) { return n <= 1 ? 0 : (int32_t)(next() % (uint32_t)n); }
  // lo..hi inclusive.
  int32_t range(int32_t lo, int32_t hi) { return lo + below(hi - lo + 1); }
  // true with the chance in per cent.
  bool chance(int32_t per_cent) { return below(100) < per_cent; }
};

// What a generator says of the state it drew, printed with a failure.
struct StateNotes {
  std::string text;
  void add(const std::string& what) { text += (text.empty() ? "" : ", ") + what; }
};

// A way the screen stops drawing what it shows: another screen entered, a battle's end.
struct StateLeave {
  const char* name;
  std::function<void()> leave;
};

// One screen's generator and frame.
struct StateScreen {
  const char* name;
  // Puts the game into a state drawn from rng, from the game's start-up state of the screen (the
  // check resets the game before each state), saying what it drew in notes. It returns false when
  // the state could not be reached (a fault of its own).
  std::function<bool(StateRng& rng, StateNotes& notes)> generate;
  // One interface frame of the screen as the game draws it, after the update (with the pick).
  std::function<void()> frame;
  // Whether the last click reached the scene behind the interface (a cell chosen, a soldier
  // opened): compared with what the last frame showed under the pointer. Null: not checked.
  std::function<bool()> scene_took_click;
  // Remembered before a click, so that scene_took_click can tell what changed.
  std::function<void()> scene_before_click;
  // The keys its state is played with besides the common ones (Esc, Enter, Space, Tab, digits,
  // letters): the screen's own.
  std::vector<int32_t> keys;
  // A fault of the screen's own state after the state's first frame, empty for none (what that
  // frame should have done: a panel it should have opened). Null: none asked.
  std::function<std::string()> first_frame_check;
  // The ways its screen stops drawing what it shows besides the session's end, which every state may
  // end with: after one, a frame of what comes instead closes every window it does not draw (those
  // kept on purpose take no key), and after the session's end none stays open.
  std::vector<StateLeave> leaves;
};

// Runs `count` states of the screen (DV_STATES, DV_STATE_SEED), each at a shape and language of its
// own and played with `actions` clicks and keys; adds a test failure for every fault, named with the
// seed and the state's notes. Returns the number of states run.
int32_t state_check_run(const StateScreen& screen, int32_t count, int32_t actions);

// The pointer's rule over one state at one shape, in English: `set_up` puts the game into the state
// from the game's reset; the frame of the screen lays it out, and every panel and control it shows on
// top somewhere is clicked at a point where it is on top, each from the state set up anew: the click
// goes to it and to nothing under it (see the rules of a click above). Adds a failure for each fault,
// named with `what`; returns the number of clicks made.
int32_t state_check_every_top(const StateScreen& screen, const std::string& what, const std::function<bool()>& set_up,
                              const ScreenShape& shape);

// The faults of the last recorded frame that a generated state must not show, beyond the layout's
// own (click_area_faults): a text of the frame that reaches past the screen.
std::vector<std::string> state_check_frame_faults(int32_t screen_w, int32_t screen_h);

// A screen shape drawn from rng: an aspect from 5:4 to 32:9 and a height such that the size lies in
// 1024 x 768 .. 5120 x 1440.
ScreenShape state_check_shape(StateRng& rng);

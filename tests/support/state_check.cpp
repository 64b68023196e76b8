// The generated states' check: a state per seed, laid out through the screen's real frame and
// checked, then played through the game's input with the kit saying what took each click and key.
#include "support/state_check.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "net/net.h"
#include "platform/plat.h"
#include "support/catalogue_file.h"
#include "support/game_reset.h"
#include "support/sanitized.h"
#include "support/temp_dir.h"
#include "support/ui_fake.h"
#include "support/utf8_text.h"
#include "ui/ui.h"
#include "world/gen.h"

namespace {

// A number from the environment, or fallback.
uint64_t env_number(const char* name, uint64_t fallback, bool* given = nullptr) {
  const char* v = std::getenv(name);
  if (given) *given = v && *v;
  if (!v || !*v) return fallback;
  return std::strtoull(v, nullptr, 10);
}

const char* kind_name(int32_t kind) {
  switch (kind) {
    case UI_CLICK_PANEL: return "panel";
    case UI_CLICK_HOLDER: return "row";
    case UI_CLICK_SCENE: return "marker";
    case UI_CLICK_COVER: return "cover";
    case UI_CLICK_OVER: return "region";
    default: return "control";
  }
}

// An area as the code writes it: its kind, rectangle in units and the place in the code.
std::string area_name(const UiClickArea& a) {
  float s = ui_scale > 0.0f ? ui_scale : 1.0f;
  char line[200];
  const char* file = a.site.file ? a.site.file : "?";
  const char* slash = std::strrchr(file, '/');
  if (slash) {
    const char* folder = slash;
    while (folder > file && folder[-1] != '/') folder--;
    file = folder > file ? folder : slash + 1;
  }
  std::snprintf(line, sizeof line, "%s (%.0f, %.0f, %.0f x %.0f units) at %s:%d in %s", kind_name(a.kind), a.x / s,
                a.y / s, a.w / s, a.h / s, file, (int)a.site.line, a.site.function ? a.site.function : "?");
  return line;
}

bool same_site(const UiSite& a, const UiSite& b) {
  auto eq = [](const char* p, const char* q) { return p == q || (p && q && !std::strcmp(p, q)); };
  return a.line == b.line && eq(a.file, b.file) && eq(a.function, b.function);
}

// One control in two frames, as the kit knows it: the area `seen` of the frame `shown` and the area
// `now` of a later frame are one when they have the same place, label and order; or when `seen` was
// the one area of its place in its frame and `now` the first of that place in its own (a toggle
// whose label changes, a countdown).
bool same_control(const UiClickArea& seen, const std::vector<UiClickArea>& shown, const UiClickArea& now) {
  if (seen.kind != now.kind || !same_site(seen.site, now.site)) return false;
  if (seen.label == now.label && seen.occurrence == now.occurrence) return true;
  if (seen.site_occurrence != 0 || now.site_occurrence != 0) return false;
  for (const UiClickArea& a : shown)
    if (a.kind == seen.kind && same_site(a.site, seen.site) && a.site_occurrence != 0) return false;
  return true;
}

// The areas of the last frame drawn.
std::vector<UiClickArea> shown_areas() {
  int32_t n = 0;
  const UiClickArea* areas = ui_shown_areas(&n);
  return std::vector<UiClickArea>(areas, areas + n);
}

void send(PlatEventKind kind, int32_t x, int32_t y, int32_t key, int32_t ch) {
  PlatEvent e;
  std::memset(&e, 0, sizeof e);
  e.kind = kind, e.button = PLAT_BUTTON_LEFT, e.x = x, e.y = y, e.key = key, e.ch = ch;
  app_wndproc(&e);
}

// The keys every state is played with.
const int32_t k_common_keys[] = {0x1B, 0x0D, 0x20, 0x09, '1', '2', '3', 'A', 'E', 'Q', 'F', 'G', 'R', 'B', 'M', 0x25, 0x27};
// The characters typed into whatever field a state shows.
const char16_t k_chars[] = u"az09 Zя-_.";

struct StateRun {
  const StateScreen& screen;
  uint64_t seed;
  const char* lang;
  ScreenShape shape;
  StateNotes notes;
  int32_t faults = 0;
  std::string action;  // the action being played
  bool screen_changed = false;  // the last frame drawn changed the screen (its state or world mode)

  // One frame of the screen; notes whether it left the screen it began on (a button that opens
  // another screen): what it showed is then gone before the next click can reach it.
  void frame() {
    uint32_t state = game_state;
    int32_t world = wmode;
    screen.frame();
    screen_changed = game_state != state || wmode != world;
  }

  void fault(const std::string& what) {
    if (++faults > 6) return;
    ADD_FAILURE() << screen.name << " state " << seed << " (DV_STATE_SEED=" << seed << "), " << lang << ", "
                  << shape.name << ": " << notes.text << (action.empty() ? "" : "; " + action) << ":\n  " << what;
  }

  void layout() {
    ui_click_area_count = ui_click_text_count = 0;
    ui_click_recording = 1;
    frame();
    ui_click_recording = 0;
    for (const std::string& f : click_area_faults(shape.w, shape.h)) fault(f);
    for (const std::string& f : state_check_frame_faults(shape.w, shape.h)) fault(f);
    if (screen.first_frame_check) {
      const std::string f = screen.first_frame_check();
      if (!f.empty()) fault(f);
    }
  }

  // A point to click: inside an area the last frame showed (most of the time), else anywhere.
  void point(StateRng& rng, int32_t* x, int32_t* y) {
    int32_t n = 0;
    const UiClickArea* areas = ui_shown_areas(&n);
    if (n > 0 && rng.chance(75)) {
      const UiClickArea& a = areas[rng.below(n)];
      if (a.w >= 1.0f && a.h >= 1.0f) {
        *x = (int32_t)(a.x + (float)rng.below((int32_t)a.w));
        *y = (int32_t)(a.y + (float)rng.below((int32_t)a.h));
        if (*x >= 0 && *x < shape.w && *y >= 0 && *y < shape.h) return;
      }
    }
    *x = rng.below(shape.w), *y = rng.below(shape.h);
  }

  // The areas the last frame drew under the point, the topmost last, for a fault's message.
  static std::string stack_at(int32_t x, int32_t y) {
    int32_t n = 0;
    const UiClickArea* areas = ui_shown_areas(&n);
    std::string out;
    for (int32_t i = 0; i < n; i++) {
      const UiClickArea& a = areas[i];
      if (a.x <= (float)x && (float)x < a.x + a.w && a.y <= (float)y && (float)y < a.y + a.h)
        out += "\n    " + area_name(a) + (a.takes ? " (a button)" : "");
    }
    return out.empty() ? "\n    nothing" : out;
  }

  void click(StateRng& rng) {
    int32_t x, y;
    point(rng, &x, &y);
    click_at(x, y);
  }

  void click_at(int32_t x, int32_t y) {
    send(PLAT_EVENT_MOUSE_MOVE, x, y, 0, 0);
    const std::vector<UiClickArea> seen = shown_areas();
    const std::string under = stack_at(x, y);
    const UiClickArea* top = ui_pointer_top();
    UiClickArea expected = top ? *top : UiClickArea{};
    bool on_interface = ui_pointer_on_interface() != 0;
    char what[120];
    std::snprintf(what, sizeof what, "a click at (%d, %d) on %s", x, y, top ? area_name(expected).c_str() : "nothing");
    action = what;
    if (screen.scene_before_click) screen.scene_before_click();
    ui_click_taker = {};
    ui_click_swallow = {};
    uint32_t state = game_state;
    bool shown_gone = screen_changed;
    send(PLAT_EVENT_BUTTON_DOWN, x, y, 0, 0);
    send(PLAT_EVENT_BUTTON_UP, x, y, 0, 0);
    frame();
    const UiClickTaker taker = ui_click_taker;
    bool scene_taker = taker.taken && taker.area.kind == UI_CLICK_SCENE && !on_interface;
    if (taker.taken && !scene_taker && !(top && same_control(expected, seen, taker.area)))
      fault("it was taken by " + area_name(taker.area) + ", not what the last frame showed on top there; under it:" + under);
    // A button shown on top takes the click when the frame of the click draws it again, enabled, as
    // the same control: a click swallowed before it, or a control known by another place or label
    // from one frame to the next, is a fault. (One the frame of the click no longer draws was closed
    // or left by the frame before, which the player still saw: the click has nothing to go to.)
    if (top && expected.kind == UI_CLICK_CONTROL && expected.takes && !taker.taken && game_state == state && !shown_gone) {
      bool again = false;
      for (const UiClickArea& a : shown_areas()) again = again || (a.takes && same_control(expected, seen, a));
      std::string where;
      if (ui_click_swallow.swallowed)
        where = "; the click went after " + (ui_click_swallow.before.kind < 0 ? std::string("the frame's start") : area_name(ui_click_swallow.before)) +
                " and before " + (ui_click_swallow.after.kind < 0 ? std::string("the frame's end") : area_name(ui_click_swallow.after));
      if (again) fault("the button shown on top there did not take it" + where + "; under it:" + under);
    }
    if (on_interface && screen.scene_took_click && screen.scene_took_click())
      fault("the scene behind the interface took it; under it:" + under);
  }

  void key(StateRng& rng) {
    int32_t n_common = (int32_t)(sizeof k_common_keys / sizeof k_common_keys[0]);
    int32_t n = n_common + (int32_t)screen.keys.size();
    int32_t k = rng.below(n);
    int32_t vk = k < n_common ? k_common_keys[k] : screen.keys[(size_t)(k - n_common)];
    char what[64];
    std::snprintf(what, sizeof what, "the key 0x%02X", (unsigned)vk);
    action = what;
    int32_t count = 0;
    UiWindow* const* shown = ui_shown_windows(&count);
    std::vector<UiWindow*> drawn(shown, shown + count);
    send(PLAT_EVENT_KEY_DOWN, 0, 0, vk, 0);
    // The characters a key types come with it (Backspace, Tab, Enter and Esc too).
    int32_t ch = vk >= 'A' && vk <= 'Z' ? vk + 32 : vk == 0x20 || (vk >= '0' && vk <= '9') || vk == 0x0D || vk == 0x09 || vk == 0x1B ? vk : 0;
    if (ch) send(PLAT_EVENT_CHAR, 0, 0, 0, ch);
    check_key_taker(drawn);
    send(PLAT_EVENT_KEY_UP, 0, 0, vk, 0);
    frame();
  }

  void type(StateRng& rng) {
    int32_t n = (int32_t)(sizeof k_chars / sizeof k_chars[0]) - 1;
    char16_t ch = k_chars[rng.below(n)];
    action = "the character " + test_utf8(std::u16string(1, ch));
    int32_t count = 0;
    UiWindow* const* shown = ui_shown_windows(&count);
    std::vector<UiWindow*> drawn(shown, shown + count);
    send(PLAT_EVENT_CHAR, 0, 0, 0, ch);
    check_key_taker(drawn);
    frame();
  }

  void check_key_taker(const std::vector<UiWindow*>& drawn) {
    if (!ui_key_taker) return;
    for (UiWindow* w : drawn)
      if (w == ui_key_taker) return;
    fault(std::string("it went to the ") + ui_key_taker->name + ", which the last frame did not draw");
  }

  // Nothing a frame did not draw stays open after it, but what is kept on purpose; after the
  // session's end, nothing at all.
  void closed_check(bool session_ended = false) {
    if (action.empty()) action = "two frames with no input";
    // The second frame closes what opened during the first (a view whose dialog another screen
    // cleared): it was open when that frame began.
    frame();
    frame();
    UiWindow* const* all = nullptr;
    int32_t n = ui_windows_installed(&all);
    uint32_t frame = ui_frame_number();
    for (int32_t i = 0; i < n; i++) {
      const UiWindow* w = all[i];
      if (!w->open || !w->open() || w->drawn_frame == frame) continue;
      if (session_ended) {
        fault(std::string("the ") + w->name + " stays open after the session's end");
        continue;
      }
      if (!w->close || (w->flags & UI_WINDOW_KEPT) || (w->kept && w->kept())) continue;
      fault(std::string("the ") + w->name + " stays open while the frame does not draw it");
    }
  }

  // How the state ends: a frame with no input; the screen left one of its ways, after which the
  // windows it drew close or take no key; or the main menu, which online is the session's end (the
  // player logs out), after which none stays open.
  void end(StateRng& rng) {
    int32_t way = rng.below(2 + (int32_t)screen.leaves.size());
    if (way == 0) {
      action.clear();
      closed_check();
      return;
    }
    if (way == 1) {
      // Online, the logout ends the session; offline, the main menu is another screen, to which
      // what is kept on purpose may come back.
      bool session = online_mode != 0;
      action = session ? "the session's end" : "the main menu";
      net_shutdown();
      wmode = 0;
      game_state = MENU;
      closed_check(session);
      for (int32_t i = 0; i < 4 && faults == 0 && !session; i++) key(rng);
      return;
    }
    const StateLeave& l = screen.leaves[(size_t)(way - 2)];
    action = l.name;
    l.leave();
    closed_check();
    for (int32_t i = 0; i < 4 && faults == 0; i++) key(rng);
  }
};

}  // namespace

ScreenShape state_check_shape(StateRng& rng) {
  // An aspect from 5:4 to 32:9 (spread evenly in its logarithm), then a height that keeps the size
  // within 1024 x 768 .. 5120 x 1440.
  double lo = std::log(5.0 / 4.0), hi = std::log(32.0 / 9.0);
  double aspect = std::exp(lo + (hi - lo) * (double)rng.below(10001) / 10000.0);
  int32_t h_lo = (int32_t)std::ceil(std::fmax(768.0, 1024.0 / aspect));
  int32_t h_hi = (int32_t)std::floor(std::fmin(1440.0, 5120.0 / aspect));
  int32_t h = rng.range(h_lo, h_hi < h_lo ? h_lo : h_hi);
  int32_t w = 2 * (int32_t)std::lround(aspect * h / 2.0);
  w = w < 1024 ? 1024 : w > 5120 ? 5120 : w;
  ScreenShape s{w, h, {}};
  std::snprintf(s.name, sizeof s.name, "%dx%d", (int)w, (int)h);
  return s;
}

std::vector<std::string> state_check_frame_faults(int32_t screen_w, int32_t screen_h) {
  std::vector<std::string> faults;
  const float slack = 0.5f;
  // A line the interface draws on one of its panels or controls: a label of the scene (a cell's or a
  // ship's name over the map) may stand half off the screen as its point does.
  auto on_interface = [](const UiClickText& t) {
    float cx = t.x + t.w / 2.0f, cy = t.y + 0.6f * t.size;
    for (int32_t k = 0; k < t.areas && k < ui_click_area_count; k++) {
      const UiClickArea& a = ui_click_areas[k];
      if (a.kind != UI_CLICK_PANEL && a.kind != UI_CLICK_CONTROL && a.kind != UI_CLICK_HOLDER) continue;
      if (a.x <= cx && cx < a.x + a.w && a.y <= cy && cy < a.y + a.h) return true;
    }
    return false;
  };
  for (int32_t i = 0; i < ui_click_text_count && i < UI_CLICK_TEXTS_MAX; i++) {
    const UiClickText& t = ui_click_texts[i];
    if (t.w <= 0.0f || !on_interface(t)) continue;
    if (t.x < -slack || t.x + t.w > (float)screen_w + slack || t.ink_top < -slack || t.ink_bottom > (float)screen_h + slack) {
      std::u16string text;
      for (int32_t k = 0; k < UI_CLICK_TEXT_UNITS && t.text[k]; k++) text.push_back(t.text[k]);
      char where[96];
      std::snprintf(where, sizeof where, " (%.0f, %.0f, %.0f wide) reaches past the screen", t.x, t.y, t.w);
      faults.push_back("\"" + test_utf8(text) + "\"" + where);
    }
  }
  return faults;
}

namespace {

// The game as a state's check begins it: reset, its files in the check's own folder (the reset puts
// the real executable's path back), the language's content, the real font's advances, the recording
// kit and the screen's shape.
void begin_state(const TempDir& dir, const char* lang, const ScreenShape& shape) {
  game_reset_for_test();
  plat_test_set_exe_path(dir.file("dunvarrowick").c_str());
  test_load_content_language(lang);
  click_areas_real_font();
  ui_fake_install();
  ui_click_frame_end();
  click_areas_set_shape(shape);
}

}  // namespace

int32_t state_check_every_top(const StateScreen& screen, const std::string& what, const std::function<bool()>& set_up,
                              const ScreenShape& shape) {
  wgen_test_keep_caches = 1;
  TempDir dir;
  StateRun run{screen, 0, "en", shape, {}, 0, {}};
  run.notes.add(what);
  // The state laid out once: each area it shows on top somewhere, with a point where it is.
  begin_state(dir, "en", shape);
  std::vector<std::pair<int32_t, int32_t>> points;
  if (!set_up()) {
    run.fault("the state could not be reached");
  } else {
    run.frame();
    int32_t n = 0;
    const UiClickArea* shown = ui_shown_areas(&n);
    const std::vector<UiClickArea> areas(shown, shown + n);
    for (const UiClickArea& a : areas) {
      if (a.kind != UI_CLICK_CONTROL && a.kind != UI_CLICK_PANEL) continue;
      // The middle first, then a grid over the area: the first point where it is on top.
      bool found = false;
      for (int32_t k = -1; k < 25 && !found; k++) {
        float fx = k < 0 ? 0.5f : 0.1f + 0.2f * (float)(k % 5), fy = k < 0 ? 0.5f : 0.1f + 0.2f * (float)(k / 5);
        int32_t x = (int32_t)(a.x + fx * a.w), y = (int32_t)(a.y + fy * a.h);
        if (x < 0 || y < 0 || x >= shape.w || y >= shape.h) continue;
        send(PLAT_EVENT_MOUSE_MOVE, x, y, 0, 0);
        const UiClickArea* top = ui_pointer_top();
        if (top && top->kind == a.kind && top->x == a.x && top->y == a.y && top->w == a.w && top->h == a.h &&
            same_control(a, areas, *top))
          points.push_back({x, y}), found = true;
      }
    }
  }
  // Each from the state set up anew, so that what one click does leaves the next its state.
  for (const auto& p : points) {
    if (run.faults > 0) break;
    begin_state(dir, "en", shape);
    if (!set_up()) break;
    run.frame();
    game_time += 0.6f;  // a moment after it shows, as a player clicks
    run.click_at(p.first, p.second);
  }
  wgen_test_keep_caches = 0;
  ui_backend = &ui_backend_gl;
  plat_test_set_exe_path(nullptr);
  return (int32_t)points.size();
}

int32_t state_check_run(const StateScreen& screen, int32_t count, int32_t actions) {
  bool replay = false;
  uint64_t one = env_number("DV_STATE_SEED", 0, &replay);
  // A share under the address checker (see the header); DV_STATES is the count asked, as it stands.
  if (test_fewer_repeats()) count = count / 10 > 8 ? count / 10 : 8;
  int32_t states = replay ? 1 : (int32_t)env_number("DV_STATES", (uint64_t)count);
  uint64_t base = replay ? one
                         : (uint64_t)std::chrono::steady_clock::now().time_since_epoch().count() % 1000000000ull * 1000ull;
  if (!replay) std::printf("state check %s: %d states from seed %llu\n", screen.name, (int)states, (unsigned long long)base);
  int32_t failing = 0;
  // DV_STATE_TRACE=1 prints each action played (with DV_STATE_SEED, to follow a failure).
  const bool trace = env_number("DV_STATE_TRACE", 0) != 0;
  // The states share their worlds' generation: it follows the seed, so keeping it changes no state.
  wgen_test_keep_caches = 1;
  TempDir dir;
  for (int32_t i = 0; i < states && failing < 12; i++) {
    uint64_t seed = base + (uint64_t)i;
    StateRng rng(seed);
    StateRun run{screen, seed, rng.chance(50) ? "ru" : "en", {}, {}, 0, {}};
    run.shape = state_check_shape(rng);
    begin_state(dir, run.lang, run.shape);
    if (!screen.generate(rng, run.notes)) {
      run.fault("the state could not be reached");
    } else {
      run.layout();
      for (int32_t a = 0; a < actions && run.faults == 0; a++) {
        // A player's clicks and keys come a moment apart: what holds a click for a moment after
        // it shows (the world's click guard) has let go.
        game_time += 0.6f;
        int32_t pick = rng.below(10);
        if (pick < 6) run.click(rng);
        else if (pick < 9) run.key(rng);
        else run.type(rng);
        if (trace) std::printf("  %s\n", run.action.c_str());
      }
      if (run.faults == 0) run.end(rng);
    }
    if (run.faults > 0) failing++;
  }
  wgen_test_keep_caches = 0;
  ui_backend = &ui_backend_gl;
  plat_test_set_exe_path(nullptr);
  return states;
}

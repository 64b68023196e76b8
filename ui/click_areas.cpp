// Where the interface takes clicks and keys: every frame's stacking of the areas it lays out, the
// one decision of what the last frame drawn showed on top under the pointer, the windows each
// frame draws and the keys they take, the closing of what a frame no longer draws, and the record
// a test reads to see every area a screen lays out and every text drawn on them.
#include <cstring>

#include "app/app_main.h"
#include "app/input.h"
#include "ui/ui.h"

int32_t ui_click_recording = 0;
UiClickArea ui_click_areas[UI_CLICK_AREAS_MAX];
int32_t ui_click_area_count = 0;
UiClickText ui_click_texts[UI_CLICK_TEXTS_MAX];
int32_t ui_click_text_count = 0;
int8_t ui_click_glyph_ink[UI_GLYPHS][2];
UiClickTaker ui_click_taker = {};
UiClickSwallow ui_click_swallow = {};
// The area laid out last in the frame under way.
static UiClickArea s_last_laid = {};
int32_t ui_click_takes_next = 0;
const UiWindow* ui_key_taker = nullptr;

// ---- the frames' stacking ------------------------------------------------------------------

// One interface frame as laid out: its areas in the order laid out (a later one lies over an
// earlier one), whether a dialog in it held the whole screen, and the windows it drew in the order
// drawn. A frame with more areas or windows than it holds keeps its first ones and says so.
struct Frame {
  UiClickArea areas[UI_CLICK_AREAS_MAX];
  int32_t count;
  int32_t dropped;
  int32_t screen_held;
  UiWindow* windows[UI_FRAME_WINDOWS_MAX];
  int32_t window_count;
  uint32_t number;
};
static Frame s_frames[2];
// The frame being laid out (-1 between frames) and the last frame drawn (-1 before the first).
static int32_t s_drawing = -1;
static int32_t s_shown = -1;
// Where areas go while no frame is under way (a pick's or a test's hit test between frames): a
// frame of its own that nothing reads, started anew at each frame's start.
static int32_t s_loose = 0;
static uint32_t s_frame_serial = 0;
// A page laid out unseen: nothing is laid out or answered.
static int32_t s_unseen = 0;

static Frame& drawing() { return s_frames[s_drawing >= 0 ? s_drawing : s_loose]; }

// ---- which control is which, from one frame to the next -------------------------------------

static bool same_text(const char* a, const char* b) { return a == b || (a && b && !std::strcmp(a, b)); }

static bool same_site(const UiSite& a, const UiSite& b) {
  return a.line == b.line && same_text(a.file, b.file) && same_text(a.function, b.function);
}

static bool same_control(const UiClickArea& a, const UiClickArea& b) {
  return a.kind == b.kind && a.label == b.label && a.occurrence == b.occurrence && same_site(a.site, b.site);
}

static bool same_rect(const UiClickArea& a, float x, float y, float w, float h) {
  auto near = [](float p, float q) { return p - q < 0.01f && q - p < 0.01f; };
  return near(a.x, x) && near(a.y, y) && near(a.w, w) && near(a.h, h);
}

// The frame's areas of each place in the code and label so far: how many on other rectangles, and
// the last one's rectangle (a control asked for its hover and then its click is one control). An
// open-addressed table keyed by line and label; a slot counts only in the frame that stamped it.
struct Occurrences {
  uint32_t stamp;
  UiSite site;
  uint32_t label;
  int32_t kind;
  int32_t count;
  float x, y, w, h;
};
enum { OCCURRENCE_SLOTS = 4096, SITE_ONLY = 16 };
static Occurrences s_occurrences[OCCURRENCE_SLOTS];
static uint32_t s_occurrence_stamp = 1;

static int32_t occurrence_of(int32_t kind, const UiSite& site, uint32_t label, float x, float y, float w, float h) {
  uint32_t key = ((uint32_t)site.line * 2654435761u) ^ (label * 40503u) ^ (uint32_t)kind;
  for (uint32_t probe = 0; probe < OCCURRENCE_SLOTS; probe++) {
    Occurrences& o = s_occurrences[(key + probe) & (OCCURRENCE_SLOTS - 1)];
    if (o.stamp != s_occurrence_stamp) {
      o = {s_occurrence_stamp, site, label, kind, 0, x, y, w, h};
      return 0;
    }
    if (o.kind != kind || o.label != label || !same_site(o.site, site)) continue;
    UiClickArea last = {o.x, o.y, o.w, o.h, kind, site, label};
    if (!same_rect(last, x, y, w, h)) o.count++, o.x = x, o.y = y, o.w = w, o.h = h;
    return o.count;
  }
  return 0;  // a full table: every later place counts as its first
}

// ---- the pointer over the last frame drawn ----------------------------------------------------

// The areas of the last frame drawn under the pointer, in the order laid out, computed once for
// each pointer position and each frame drawn: what the pointer is over, topmost last.
enum { POINTER_STACK_MAX = 64 };
static int32_t s_stack[POINTER_STACK_MAX];
static int32_t s_stack_count = 0;
static int32_t s_stack_interface = 0;  // an area of the interface lies under the pointer
static int32_t s_stack_frame = -2;
static uint32_t s_stack_number = 0;
static float s_stack_x = -1e30f, s_stack_y = -1e30f;

static bool area_holds(const UiClickArea& a, float x, float y) {
  return a.w > 0.0f && a.h > 0.0f && a.x <= x && x < a.x + a.w && a.y <= y && y < a.y + a.h;
}

static bool area_inside(const UiClickArea& in, const UiClickArea& out) {
  const float slack = 0.5f;
  return in.x >= out.x - slack && in.y >= out.y - slack && in.x + in.w <= out.x + out.w + slack &&
         in.y + in.h <= out.y + out.h + slack;
}

static bool of_interface(int32_t kind) {
  return kind == UI_CLICK_CONTROL || kind == UI_CLICK_PANEL || kind == UI_CLICK_HOLDER;
}

static const Frame* shown() { return s_shown >= 0 ? &s_frames[s_shown] : nullptr; }

static void pointer_stack() {
  // While a tall layout is shifted, mouse_y is held in its coordinates.
  float px = (float)mouse_x, py = (float)mouse_y + (float)ui_y_offset;
  const Frame* f = shown();
  uint32_t number = f ? f->number : 0;
  if (s_stack_frame == s_shown && s_stack_number == number && s_stack_x == px && s_stack_y == py) return;
  s_stack_frame = s_shown, s_stack_number = number, s_stack_x = px, s_stack_y = py;
  s_stack_count = 0;
  s_stack_interface = 0;
  if (!f) return;
  for (int32_t i = 0; i < f->count; i++) {
    const UiClickArea& a = f->areas[i];
    if (!area_holds(a, px, py)) continue;
    if (of_interface(a.kind)) s_stack_interface = 1;
    if (s_stack_count == POINTER_STACK_MAX) {
      // The topmost areas decide: the lowest goes.
      std::memmove(s_stack, s_stack + 1, sizeof s_stack[0] * (POINTER_STACK_MAX - 1));
      s_stack_count--;
    }
    s_stack[s_stack_count++] = i;
  }
}

// Whether the area b, laid out after a and under the pointer, lies over a there: a band that takes
// no click, a region without a click of its own and the scene's markers lie over nothing; a row
// that holds a lies over it no more than a panel holds what is drawn on it; an area drawn inside a
// region a holds (a panel's, a row's) is a part of a.
static bool lies_over(const UiClickArea& b, const UiClickArea& a) {
  if (!of_interface(b.kind)) return false;
  if (b.kind == UI_CLICK_HOLDER && area_inside(a, b)) return false;
  bool holds_parts = a.kind == UI_CLICK_PANEL || a.kind == UI_CLICK_HOLDER || a.kind == UI_CLICK_OVER;
  return !(holds_parts && area_inside(b, a));
}

// Whether the area a (this frame's) is what the last frame showed under the pointer with nothing
// over it.
static int32_t seen_on_top(const UiClickArea& a) {
  pointer_stack();
  const Frame* f = shown();
  if (!f) return 0;
  if (a.kind == UI_CLICK_SCENE) return !s_stack_interface && !f->screen_held;
  int32_t found = -1;
  for (int32_t k = s_stack_count - 1; k >= 0 && found < 0; k--)
    if (same_control(f->areas[s_stack[k]], a)) found = k;
  // A place that laid out one area in the last frame is one control whatever its label says now
  // (a toggle's text, a countdown): the first area of the same place in this frame is it.
  for (int32_t k = s_stack_count - 1; k >= 0 && found < 0 && a.site_occurrence == 0; k--) {
    const UiClickArea& seen = f->areas[s_stack[k]];
    if (seen.kind != a.kind || !same_site(seen.site, a.site) || seen.site_occurrence != 0) continue;
    bool alone = true;
    for (int32_t i = 0; i < f->count && alone; i++)
      alone = &f->areas[i] == &seen || f->areas[i].kind != a.kind || !same_site(f->areas[i].site, a.site) ||
              f->areas[i].site_occurrence == 0;
    if (alone) found = k;
  }
  if (found < 0) return 0;
  for (int32_t j = found + 1; j < s_stack_count; j++)
    if (lies_over(f->areas[s_stack[j]], f->areas[s_stack[found]])) return 0;
  return 1;
}

int32_t ui_pointer_on_interface() {
  pointer_stack();
  const Frame* f = shown();
  return f && (s_stack_interface || f->screen_held);
}

const UiClickArea* ui_pointer_top() {
  pointer_stack();
  const Frame* f = shown();
  if (!f) return nullptr;
  for (int32_t k = s_stack_count - 1; k >= 0; k--) {
    const UiClickArea& a = f->areas[s_stack[k]];
    if (!of_interface(a.kind)) continue;
    if (a.kind != UI_CLICK_HOLDER) return &a;
    // A row's own controls were asked before it: the topmost of them under the pointer with
    // nothing over it is on top.
    for (int32_t j = k - 1; j >= 0; j--) {
      const UiClickArea& c = f->areas[s_stack[j]];
      if (c.kind != UI_CLICK_CONTROL || !area_inside(c, a)) continue;
      bool covered = false;
      for (int32_t i = j + 1; i < s_stack_count && !covered; i++) covered = lies_over(f->areas[s_stack[i]], c);
      if (!covered) return &c;
    }
    return &a;
  }
  if (f->screen_held) return nullptr;
  for (int32_t k = s_stack_count - 1; k >= 0; k--)
    if (f->areas[s_stack[k]].kind == UI_CLICK_SCENE) return &f->areas[s_stack[k]];
  return nullptr;
}

int32_t ui_pointer_on_control_px(float x, float y, float w, float h) {
  const UiClickArea* top = ui_pointer_top();
  return top && top->kind == UI_CLICK_CONTROL && same_rect(*top, x, y + (float)ui_y_offset, w, h);
}

// ---- what took the click ----------------------------------------------------------------------

// The control that answered 1 last while the click waited, and whether the click waited at the
// kit's last look: once it no longer waits, that control took it.
static UiClickArea s_click_answer;
static int32_t s_click_answered = 0;
static int32_t s_click_waited = 0;
// Whether a click waited as the frame under way began or as it laid an area out: it is that
// frame's, and ends with it (one that comes after the frame's last area waits for the next frame).
static int32_t s_click_of_frame = 0;

static void watch_click(const UiClickArea* next = nullptr) {
  if (s_click_waited && !input_click && s_click_answered) ui_click_taker = {1, s_click_answer};
  if (s_click_waited && !input_click && !s_click_answered) {
    ui_click_swallow = {1, s_last_laid, next ? *next : UiClickArea{}};
    if (!next) ui_click_swallow.after.kind = -1;
  }
  if (!input_click) s_click_answered = 0;
  s_click_waited = input_click != 0;
}

// ---- laying out ------------------------------------------------------------------------------

// The label as recorded: FNV-1a over its units, 0 for none.
static uint32_t label_hash(const char16_t* label) {
  if (!label) return 0;
  uint32_t h = 2166136261u;
  for (const char16_t* p = label; *p; p++) h = (h ^ (uint32_t)*p) * 16777619u;
  return h;
}

// Lays the area out in the frame's stacking (and in a test's record) and says whether the last
// frame showed it on top under the pointer. x, y, w, h are window pixels before the tall shift.
static int32_t lay(float x, float y, float w, float h, int32_t kind, UiSite site, uint32_t label, int32_t framed = 0) {
  {
    UiClickArea next = {x, y + (float)ui_y_offset, w, h, kind, site, label};
    watch_click(&next);
  }
  // A click the frame's layout met is the frame's: it ends with it.
  if (input_click && s_drawing >= 0) s_click_of_frame = 1;
  if (s_unseen) return 0;
  float shown_y = y + (float)ui_y_offset;
  UiClickArea a = {x, shown_y, w, h, kind, site, label, framed, 0};
  a.occurrence = occurrence_of(kind, site, label, x, shown_y, w, h);
  a.site_occurrence = occurrence_of(kind + SITE_ONLY, site, 0, x, shown_y, w, h);
  a.takes = ui_click_takes_next;
  ui_click_takes_next = 0;
  Frame& f = drawing();
  s_last_laid = a;
  if (f.count < UI_CLICK_AREAS_MAX) f.areas[f.count++] = a;
  else f.dropped = 1;
  if (ui_click_recording && ui_click_area_count < UI_CLICK_AREAS_MAX) ui_click_areas[ui_click_area_count++] = a;
  if (kind == UI_CLICK_PANEL || kind == UI_CLICK_COVER) return 0;
  int32_t on = seen_on_top(a);
  if (on && input_click && kind != UI_CLICK_OVER) s_click_answer = a, s_click_answered = 1;
  return on;
}

void ui_click_record_text(float x, float y, float w, float size, const char16_t* text) {
  if (!ui_click_recording || s_unseen || ui_click_text_count >= UI_CLICK_TEXTS_MAX) return;
  UiClickText& t = ui_click_texts[ui_click_text_count++];
  t = {x, y, w, size, ui_click_area_count, {}, y, y};
  // How high and how low its glyphs reach; without the glyphs' ink, its whole line.
  bool known = ui_click_glyph_ink[ui_glyph_index(u'H')][1] > 0;
  int32_t n = 0, top = known ? UI_FONT_PIXELS : 0, bottom = known ? 0 : UI_FONT_PIXELS * 6 / 5;
  for (const char16_t* p = text; *p; p++) {
    if (*p == 1 || *p == 2) continue;  // the colour codes draw nothing
    if (n < UI_CLICK_TEXT_UNITS - 1) t.text[n++] = *p;
    const int8_t* ink = ui_click_glyph_ink[ui_glyph_index(*p)];
    if (known && ink[1] > ink[0]) top = ink[0] < top ? ink[0] : top, bottom = ink[1] > bottom ? ink[1] : bottom;
  }
  const float cell = (float)UI_FONT_PIXELS;
  if (bottom > top) t.ink_top = y + (float)top * size / cell, t.ink_bottom = y + (float)bottom * size / cell;
}

int32_t ui_mouse_in_px(float x, float y, float w, float h, UiSite site) {
  return lay(x, y, w, h, UI_CLICK_CONTROL, site, 0);
}

int32_t ui_mouse_in(float x, float y, float w, float h, UiSite site) {
  float s = ui_scale;
  return lay(x * s, y * s, w * s, h * s, UI_CLICK_CONTROL, site, 0);
}

int32_t ui_mouse_in_labelled(float x, float y, float w, float h, const char16_t* label, UiSite site) {
  float s = ui_scale;
  return lay(x * s, y * s, w * s, h * s, UI_CLICK_CONTROL, site, label_hash(label));
}

int32_t ui_mouse_in_one_of(float x, float y, float w, float h, uint32_t which, UiSite site) {
  float s = ui_scale;
  return lay(x * s, y * s, w * s, h * s, UI_CLICK_CONTROL, site, which);
}

int32_t ui_mouse_in_one_of_px(float x, float y, float w, float h, uint32_t which, UiSite site) {
  return lay(x, y, w, h, UI_CLICK_CONTROL, site, which);
}

int32_t ui_mouse_over(float x, float y, float w, float h, UiSite site) {
  float s = ui_scale;
  return lay(x * s, y * s, w * s, h * s, UI_CLICK_OVER, site, 0);
}

int32_t ui_mouse_in_holder(float x, float y, float w, float h, UiSite site) {
  float s = ui_scale;
  return lay(x * s, y * s, w * s, h * s, UI_CLICK_HOLDER, site, 0);
}

int32_t ui_mouse_on_marker_px(float x, float y, float radius, UiSite site) {
  if (!lay(x - radius, y - radius, 2.0f * radius, 2.0f * radius, UI_CLICK_SCENE, site, 0)) return 0;
  float dx = (float)mouse_x - x, dy = (float)mouse_y - y;
  return dx * dx + dy * dy <= radius * radius;
}

int32_t ui_mouse_on_scene_px(float x, float y, float w, float h, UiSite site) {
  if (!lay(x, y, w, h, UI_CLICK_SCENE, site, 0)) return 0;
  float mx = (float)mouse_x, my = (float)mouse_y;
  return x <= mx && mx < x + w && y <= my && my < y + h;
}

int32_t ui_mouse_on_scene(float x, float y, float w, float h, UiSite site) {
  float s = ui_scale;
  return ui_mouse_on_scene_px(x * s, y * s, w * s, h * s, site);
}

void ui_click_modal_layer(UiSite site) {
  // What the layer covers takes no click while it shows: a test's record starts anew.
  if (ui_click_recording) ui_click_area_count = ui_click_text_count = 0;
  int32_t recording = ui_click_recording;
  ui_click_recording = 0;
  lay(0.0f, -(float)ui_y_offset, (float)screen_w, (float)screen_h, UI_CLICK_PANEL, site, 0);
  ui_click_recording = recording;
  // Whatever under the layer asked for a cursor or a hint without the kit's hit tests gives it up.
  ui_hover = 0;
  ui_hint_text = nullptr;
}

void ui_claim_screen(UiSite) {
  if (!s_unseen) drawing().screen_held = 1;
}

void ui_mark_cover(float x, float y, float w, float h, UiSite site) { lay(x, y, w, h, UI_CLICK_COVER, site, 0); }

void ui_claim_clicks(float x, float y, float w, float h, UiSite site) { lay(x, y, w, h, UI_CLICK_PANEL, site, 0); }

void ui_claim_framed_clicks(float x, float y, float w, float h, UiSite site) {
  lay(x, y, w, h, UI_CLICK_PANEL, site, 0, 1);
}

void ui_claim_row_clicks(float x, float y, float w, float h, UiSite site) {
  lay(x, y, w, h, UI_CLICK_HOLDER, site, 0);
}

// ---- the areas laid out in this frame, for a line that takes no click ---------------------------

// Whether the area counts among the laid-out ones (the scene's markers and regions without a click
// of their own do not), and whether it claims what lies under it (a panel, a row).
static bool laid(const UiClickArea& a) { return a.kind != UI_CLICK_SCENE && a.kind != UI_CLICK_OVER; }
static bool laid_claimed(const UiClickArea& a) { return a.kind == UI_CLICK_PANEL || a.kind == UI_CLICK_HOLDER; }

int32_t ui_laid_mark() { return drawing().count; }

// Whether the laid area a meets the rectangle (pixels before the tall shift).
static bool laid_meets(const UiClickArea& a, float x, float y, float w, float h) {
  float top = a.y - (float)ui_y_offset;
  return x < a.x + a.w && a.x < x + w && y < top + a.h && top < y + h;
}

float ui_laid_clear_below(int32_t from, int32_t to, float x, float y, float w, float h, float gap) {
  const Frame& f = drawing();
  const int32_t end = to < f.count ? to : f.count;
  // Each panel met moves the rectangle below it, so the walk ends after at most one pass per panel.
  for (int32_t pass = 0; pass <= UI_CLICK_AREAS_MAX; pass++) {
    bool moved = false;
    for (int32_t i = from < 0 ? 0 : from; i < end; i++) {
      const UiClickArea& a = f.areas[i];
      if (laid_claimed(a) && laid_meets(a, x, y, w, h)) y = a.y - (float)ui_y_offset + a.h + gap, moved = true;
    }
    if (!moved) break;
  }
  return y;
}

int32_t ui_laid_clear(int32_t from, float x, float y, float w, float h) {
  const Frame& f = drawing();
  if (f.dropped) return 0;
  for (int32_t i = from < 0 ? 0 : from; i < f.count; i++)
    if (laid(f.areas[i]) && laid_meets(f.areas[i], x, y, w, h)) return 0;
  return 1;
}

float ui_laid_room_beside(int32_t from, float x, float y, float w, float h, float gap, float lo, float hi) {
  const Frame& f = drawing();
  if (f.dropped) return -1.0f;
  if (x >= lo && x + w <= hi && ui_laid_clear(from, x, y, w, h)) return x;
  // The places beside each area the rectangle's row meets, gap clear of it and of every other
  // area in the row, nearest first (the margin half a pixel short of the gap, so that the area it
  // stands beside, which the margin touches exactly, is not met by a rounding).
  float best = -1.0f, best_d = 0.0f;
  for (int32_t i = from < 0 ? 0 : from; i < f.count; i++) {
    const UiClickArea& a = f.areas[i];
    if (!laid(a) || !laid_meets(a, a.x, y, a.w, h)) continue;
    const float beside[2] = {a.x + a.w + gap, a.x - gap - w};
    for (float c : beside) {
      float d = c > x ? c - x : x - c;
      if (c < lo || c + w > hi || (best >= 0.0f && d >= best_d) || !ui_laid_clear(from, c - gap + 0.5f, y, w + 2 * gap - 1.0f, h))
        continue;
      best = c, best_d = d;
    }
  }
  return best;
}

int32_t ui_laid_room_near(int32_t from, float x, float y, float w, float h, float gap_x, float gap_y, float lo_x,
                          float hi_x, float lo_y, float hi_y, float* at_x, float* at_y) {
  const Frame& f = drawing();
  if (f.dropped) return 0;
  // The rows to try: y itself, the bounds, and each row that stands gap_y below or above an area.
  static float rows[2 * UI_CLICK_AREAS_MAX + 3];
  int32_t n = 0;
  rows[n++] = y, rows[n++] = lo_y, rows[n++] = hi_y - h;
  for (int32_t i = from < 0 ? 0 : from; i < f.count; i++) {
    if (!laid(f.areas[i])) continue;
    float top = f.areas[i].y - (float)ui_y_offset;
    rows[n++] = top + f.areas[i].h + gap_y;
    rows[n++] = top - gap_y - h;
  }
  const float tried = -3.0e38f;
  // Where x would take the rectangle past a bound, its place nearest to x is at that bound.
  if (x + w > hi_x) x = hi_x - w;
  if (x < lo_x) x = lo_x;
  for (;;) {
    // The nearest row to y not yet tried inside the bounds, the lower of two as near.
    int32_t best = -1;
    float best_d = 0.0f;
    for (int32_t k = 0; k < n; k++) {
      float r = rows[k];
      if (r < lo_y || r + h > hi_y) continue;
      float d = r > y ? r - y : y - r;
      if (best < 0 || d < best_d || (d == best_d && r > rows[best])) best = k, best_d = d;
    }
    if (best < 0) return 0;
    float row = rows[best];
    for (int32_t k = 0; k < n; k++)
      if (rows[k] == row) rows[k] = tried;
    float left = ui_laid_room_beside(from, x, row, w, h, gap_x, lo_x, hi_x);
    if (left >= 0.0f) {
      *at_x = left, *at_y = row;
      return 1;
    }
  }
}

// ---- windows and keys ---------------------------------------------------------------------------

static UiWindow* const* s_all_windows = nullptr;
static int32_t s_all_window_count = 0;
// Which windows of the table were open as the frame under way began: one opened in the frame (a
// button's, after the window's place in the frame) is drawn by the next frame, not closed by this.
enum { WINDOWS_TABLE_MAX = 256 };
static uint8_t s_open_at_begin[WINDOWS_TABLE_MAX];

void ui_windows_install(UiWindow* const* all, int32_t count) {
  s_all_windows = all;
  s_all_window_count = count < 0 ? 0 : count > WINDOWS_TABLE_MAX ? WINDOWS_TABLE_MAX : count;
}

int32_t ui_windows_installed(UiWindow* const** all) {
  *all = s_all_windows;
  return s_all_window_count;
}

void ui_window_drawn(UiWindow* w) {
  if (s_unseen || !w) return;
  Frame& f = drawing();
  w->drawn_frame = f.number;
  // Drawn again later in the frame, it lies over what was drawn since its first drawing.
  for (int32_t i = 0; i < f.window_count; i++)
    if (f.windows[i] == w) {
      std::memmove(f.windows + i, f.windows + i + 1, sizeof f.windows[0] * (size_t)(f.window_count - i - 1));
      f.window_count--;
      break;
    }
  if (f.window_count < UI_FRAME_WINDOWS_MAX) f.windows[f.window_count++] = w;
}

int32_t ui_window_shown(const UiWindow* w) {
  const Frame* f = shown();
  for (int32_t i = 0; f && i < f->window_count; i++)
    if (f->windows[i] == w) return 1;
  return 0;
}

int32_t ui_window_click(const UiWindow* w) { return input_click && ui_window_shown(w) ? 1 : 0; }

UiWindow* const* ui_shown_windows(int32_t* count) {
  const Frame* f = shown();
  *count = f ? f->window_count : 0;
  return f ? f->windows : nullptr;
}

static bool still_open(const UiWindow* w) { return !w->open || w->open(); }

int32_t ui_windows_key(int32_t vk) {
  ui_key_taker = nullptr;
  const Frame* f = shown();
  if (!f) return 0;
  // A copy: a handler may open or close windows, and a frame may begin inside it (a test's).
  UiWindow* list[UI_FRAME_WINDOWS_MAX];
  int32_t n = f->window_count;
  std::memcpy(list, f->windows, sizeof list[0] * (size_t)n);
  for (int32_t i = n - 1; i >= 0; i--) {
    UiWindow* w = list[i];
    if (!still_open(w)) continue;  // closed since the frame drew it
    ui_key_taker = w;
    if (w->key && w->key(vk)) return 1;
    // Esc stops at the topmost window open: it closes it when it can be closed, and never reaches
    // what lies under it.
    if (vk == 0x1B) {
      if (w->close) w->close();
      return 1;
    }
    if (w->flags & UI_WINDOW_MODAL) return 1;
  }
  ui_key_taker = nullptr;
  return 0;
}

int32_t ui_windows_char(int32_t ch) {
  ui_key_taker = nullptr;
  const Frame* f = shown();
  if (!f) return 0;
  UiWindow* list[UI_FRAME_WINDOWS_MAX];
  int32_t n = f->window_count;
  std::memcpy(list, f->windows, sizeof list[0] * (size_t)n);
  for (int32_t i = n - 1; i >= 0; i--) {
    UiWindow* w = list[i];
    if (!still_open(w)) continue;
    ui_key_taker = w;
    if (w->chr && w->chr(ch)) return 1;
    if (w->flags & UI_WINDOW_MODAL) return 1;
  }
  ui_key_taker = nullptr;
  return 0;
}

// ---- frames ------------------------------------------------------------------------------------

static void start_frame(int32_t index) {
  Frame& f = s_frames[index];
  f.count = f.dropped = f.screen_held = f.window_count = 0;
  f.number = ++s_frame_serial;
  s_occurrence_stamp++;
}

void ui_click_frame_begin() {
  // A frame under way that was never ended (a test's) is the last frame drawn all the same, unless
  // it laid out nothing yet: then it begins anew.
  const Frame* under_way = s_drawing >= 0 ? &s_frames[s_drawing] : nullptr;
  if (under_way && (under_way->count || under_way->window_count || under_way->screen_held)) s_shown = s_drawing;
  s_drawing = s_shown == 0 ? 1 : 0;
  start_frame(s_drawing);
  s_loose = s_drawing;  // nothing is laid out between frames until this one ends
  for (int32_t i = 0; i < s_all_window_count; i++) {
    const UiWindow* w = s_all_windows[i];
    s_open_at_begin[i] = w->open && w->open() ? 1 : 0;
  }
  s_click_answered = 0;
  s_click_waited = s_click_of_frame = input_click != 0;
  s_last_laid = UiClickArea{};
  s_last_laid.kind = -1;
  if (input_click) ui_click_taker = {}, ui_click_swallow = {};
}

void ui_click_frame_end() {
  if (s_drawing < 0) return;
  watch_click();
  // A click that nothing took in its frame ends with it: a panel shown on top took it, or nothing
  // was there to take it. One that came after the frame began is the next frame's.
  if (s_click_of_frame) input_click = 0;
  s_click_waited = s_click_answered = s_click_of_frame = 0;
  Frame& f = s_frames[s_drawing];
  // What the frame did not draw is closed, unless it is kept on purpose or opened during the frame.
  for (int32_t i = 0; i < s_all_window_count; i++) {
    UiWindow* w = s_all_windows[i];
    if ((w->flags & UI_WINDOW_KEPT) || (w->kept && w->kept()) || !s_open_at_begin[i] || !w->close ||
        w->drawn_frame == f.number)
      continue;
    if (still_open(w)) w->close();
  }
  s_shown = s_drawing;
  s_drawing = -1;
  // Hit tests between frames (a pick's) lay out in a frame that nothing reads.
  s_loose = s_shown ^ 1;
  start_frame(s_loose);
}

void ui_unseen_begin() { s_unseen++; }

void ui_unseen_end() {
  if (s_unseen > 0) s_unseen--;
}

uint32_t ui_frame_number() {
  const Frame* f = s_drawing >= 0 ? &s_frames[s_drawing] : shown();
  return f ? f->number : 0;
}

const UiClickArea* ui_shown_areas(int32_t* count) {
  const Frame* f = shown();
  *count = f ? f->count : 0;
  return f ? f->areas : nullptr;
}

int32_t ui_shown_screen_held() {
  const Frame* f = shown();
  return f ? f->screen_held : 0;
}

void ui_click_areas_reset() {
  s_frames[0].count = s_frames[1].count = 0;
  s_frames[0].window_count = s_frames[1].window_count = 0;
  s_frames[0].screen_held = s_frames[1].screen_held = 0;
  s_frames[0].dropped = s_frames[1].dropped = 0;
  s_drawing = s_shown = -1;
  s_loose = 0;
  s_unseen = 0;
  s_stack_frame = -2;
  s_stack_count = s_stack_interface = 0;
  s_occurrence_stamp++;
  s_click_answered = s_click_waited = s_click_of_frame = 0;
  ui_click_taker = {};
  ui_click_takes_next = 0;
  ui_key_taker = nullptr;
  ui_click_swallow = {};
  ui_click_recording = 0;
  ui_click_area_count = 0;
  ui_click_text_count = 0;
}

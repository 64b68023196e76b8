// Where the interface takes clicks: the one hit test every control asks, the areas panels own
// (a click there never reaches the scene behind them), and the record a test reads to see
// every click area a screen lays out and every text drawn on them.
#include "app/app_main.h"
#include "app/input.h"
#include "ui/ui.h"

int32_t ui_click_recording = 0;
UiClickArea ui_click_areas[UI_CLICK_AREAS_MAX];
int32_t ui_click_area_count = 0;
UiClickText ui_click_texts[UI_CLICK_TEXTS_MAX];
int32_t ui_click_text_count = 0;
int8_t ui_click_glyph_ink[UI_GLYPHS][2];

// The panels' areas of this frame so far and of the last frame drawn, in window pixels as
// shown; a dialog's hold of the whole screen counts while the dialog says it is open. A frame
// with more panels than the list holds keeps its first ones.
struct Claim {
  float x, y, w, h;
  bool (*open)();  // for a dialog's hold; null for a panel or a modal layer
};
static Claim s_claims[2][UI_CLAIMS_MAX];
static int32_t s_claim_count[2] = {0, 0};
static int32_t s_current = 0;

static void add_claim(float x, float y, float w, float h, bool (*open)()) {
  if (s_claim_count[s_current] < UI_CLAIMS_MAX) s_claims[s_current][s_claim_count[s_current]++] = {x, y, w, h, open};
}

// The modal layers said to be due this frame that have not begun yet: while one is, what is laid
// out lies under it and no hit test or hover test finds the mouse on it. And whether a modal
// layer began this frame, so that what lies under the mouse raises no cursor after it.
static int32_t s_modal_due = 0;
static int32_t s_modal_shown = 0;

// The panels said to be due this frame that have not been drawn yet (ui_panel_due), in window
// pixels as shown: the mouse inside one lies under a panel still to come.
struct DuePanel {
  float x, y, w, h;
};
static DuePanel s_panels_due[UI_PANELS_DUE_MAX];
static int32_t s_panel_due_count = 0;

static int32_t under_panel_due() {
  float mx = (float)mouse_x, my = (float)mouse_y + (float)ui_y_offset;
  for (int32_t i = 0; i < s_panel_due_count; i++) {
    const DuePanel& d = s_panels_due[i];
    if (d.x <= mx && mx < d.x + d.w && d.y <= my && my < d.y + d.h) return 1;
  }
  return 0;
}

// The label as recorded: FNV-1a over its units, 0 for none.
static uint32_t label_hash(const char16_t* label) {
  if (!label) return 0;
  uint32_t h = 2166136261u;
  for (const char16_t* p = label; *p; p++) h = (h ^ (uint32_t)*p) * 16777619u;
  return h;
}

// The areas laid out in this frame, for placing a line that takes no click where it hides none
// of them (ui_laid_mark): each control's, row's, panel's and cover's rectangle in window pixels as
// shown, and whether it claims the clicks on it (a panel, a row). Unlike the claims, none is taken back
// when its panel closes in the frame: what the panel drew stays on the screen until the next
// frame. A frame with more areas than the record holds keeps its first ones and says so.
struct LaidArea {
  float x, y, w, h;
  int32_t claimed;
};
enum { LAID_MAX = 1024 };
static LaidArea s_laid[LAID_MAX];
static int32_t s_laid_count = 0;
static int32_t s_laid_dropped = 0;

static void lay(float x, float y, float w, float h, int32_t claimed) {
  if (s_laid_count < LAID_MAX) s_laid[s_laid_count++] = {x, y + (float)ui_y_offset, w, h, claimed};
  else s_laid_dropped = 1;
}

static void record_area(float x, float y, float w, float h, int32_t kind, UiSite site, uint32_t label,
                        int32_t framed = 0) {
  if (!ui_click_recording || ui_click_area_count >= UI_CLICK_AREAS_MAX) return;
  ui_click_areas[ui_click_area_count++] = {x, y + (float)ui_y_offset, w, h, kind, site, label, framed};
}

static void record(float x, float y, float w, float h, int32_t kind, UiSite site, const char16_t* label) {
  if (kind != UI_CLICK_SCENE) lay(x, y, w, h, 0);
  if (ui_click_recording) record_area(x, y, w, h, kind, site, label_hash(label));
}

void ui_click_record_text(float x, float y, float w, float size, const char16_t* text) {
  if (!ui_click_recording || ui_click_text_count >= UI_CLICK_TEXTS_MAX) return;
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

static int32_t mouse_in_px(float x, float y, float w, float h) {
  if (s_modal_due > 0 || under_panel_due()) return 0;
  float mx = (float)mouse_x, my = (float)mouse_y;
  return x <= mx && mx < x + w && y <= my && my < y + h;
}

int32_t ui_mouse_in_px(float x, float y, float w, float h, UiSite site) {
  record(x, y, w, h, UI_CLICK_CONTROL, site, nullptr);
  return mouse_in_px(x, y, w, h);
}

int32_t ui_mouse_over(float x, float y, float w, float h) {
  float s = ui_scale;
  return mouse_in_px(x * s, y * s, w * s, h * s);
}

int32_t ui_mouse_in(float x, float y, float w, float h, UiSite site) {
  float s = ui_scale;
  return ui_mouse_in_px(x * s, y * s, w * s, h * s, site);
}

int32_t ui_mouse_in_labelled(float x, float y, float w, float h, const char16_t* label, UiSite site) {
  float s = ui_scale;
  record(x * s, y * s, w * s, h * s, UI_CLICK_CONTROL, site, label);
  return mouse_in_px(x * s, y * s, w * s, h * s);
}

int32_t ui_mouse_in_one_of(float x, float y, float w, float h, uint32_t which, UiSite site) {
  float s = ui_scale;
  lay(x * s, y * s, w * s, h * s, 0);
  record_area(x * s, y * s, w * s, h * s, UI_CLICK_CONTROL, site, which);
  return mouse_in_px(x * s, y * s, w * s, h * s);
}

int32_t ui_mouse_on_marker_px(float x, float y, float radius, UiSite site) {
  record(x - radius, y - radius, 2.0f * radius, 2.0f * radius, UI_CLICK_SCENE, site, nullptr);
  if (s_modal_due > 0 || under_panel_due()) return 0;
  float dx = (float)mouse_x - x, dy = (float)mouse_y - y;
  return dx * dx + dy * dy <= radius * radius;
}

int32_t ui_mouse_in_holder(float x, float y, float w, float h, UiSite site) {
  float s = ui_scale;
  record(x * s, y * s, w * s, h * s, UI_CLICK_HOLDER, site, nullptr);
  return ui_mouse_over(x, y, w, h);
}

// Where the record stood when the first modal layer still due this frame was said to be due: what
// was laid out before that answered the mouse.
static int32_t s_modal_due_from = 0;

void ui_modal_layer_due() {
  if (s_modal_due++ == 0) s_modal_due_from = ui_click_area_count;
}

void ui_click_modal_layer(bool (*open)()) {
  if (ui_click_recording) {
    // What the layer covers took no click while it was due, so the record starts anew; what was
    // laid out before it was said to be due (or all, for a layer that was not) answered the mouse
    // under the layer, and stays in the record under an area over the whole screen, which the
    // check finds it under.
    int32_t kept = s_modal_due > 0 ? s_modal_due_from : ui_click_area_count;
    if (kept > ui_click_area_count) kept = ui_click_area_count;
    int32_t texts = 0;
    while (kept > 0 && texts < ui_click_text_count && ui_click_texts[texts].areas <= kept) texts++;
    ui_click_area_count = kept, ui_click_text_count = kept > 0 ? texts : 0;
    if (kept > 0) record_area(0.0f, -(float)ui_y_offset, (float)screen_w, (float)screen_h, UI_CLICK_PANEL, UI_HERE, 0);
  }
  if (s_modal_due > 0) s_modal_due--;
  s_modal_shown = 1;
  // Whatever under the layer asked for a cursor or a hint without the kit's hit tests gives it up.
  ui_hover = 0;
  ui_hint_text = nullptr;
  // The layer holds the whole screen: the picks of the scene behind it (a cell of the map or the
  // battle, a soldier of the base) find the mouse on the interface while it shows, so nothing
  // there lights up under it. Not recorded: the record holds the layer's own areas.
  add_claim(-1e9f, -1e9f, 2e9f, 2e9f, open);
}

void ui_claim_screen(bool (*open)()) {
  // Not recorded: the record holds the dialog's own areas, which the check holds to the screen.
  add_claim(-1e9f, -1e9f, 2e9f, 2e9f, open);
}

int32_t ui_modal_layer_shown() { return s_modal_shown; }

void ui_panel_due(float x, float y, float w, float h, UiSite site) {
  record_area(x, y, w, h, UI_CLICK_DUE, site, 0);
  if (s_panel_due_count < UI_PANELS_DUE_MAX) s_panels_due[s_panel_due_count++] = {x, y + (float)ui_y_offset, w, h};
}

// Marks a panel's or a row's area for the scene's picks and records it (a panel as framed or not).
// A panel drawn where one was said to be due is no longer to come.
static void claim(float x, float y, float w, float h, int32_t kind, UiSite site, int32_t framed) {
  lay(x, y, w, h, 1);
  record_area(x, y, w, h, kind, site, 0, framed);
  add_claim(x, y + (float)ui_y_offset, w, h, nullptr);
  auto near = [](float a, float b) { return a - b < 0.01f && b - a < 0.01f; };
  for (int32_t i = 0; kind == UI_CLICK_PANEL && i < s_panel_due_count; i++) {
    const DuePanel& d = s_panels_due[i];
    if (!near(d.x, x) || !near(d.y, y + (float)ui_y_offset) || !near(d.w, w) || !near(d.h, h)) continue;
    s_panels_due[i--] = s_panels_due[--s_panel_due_count];
  }
}

void ui_mark_cover(float x, float y, float w, float h, UiSite site) {
  record(x, y, w, h, UI_CLICK_COVER, site, nullptr);
}

void ui_claim_clicks(float x, float y, float w, float h, UiSite site) { claim(x, y, w, h, UI_CLICK_PANEL, site, 0); }

void ui_claim_framed_clicks(float x, float y, float w, float h, UiSite site) {
  claim(x, y, w, h, UI_CLICK_PANEL, site, 1);
}

void ui_claim_row_clicks(float x, float y, float w, float h, UiSite site) {
  claim(x, y, w, h, UI_CLICK_HOLDER, site, 0);
}

// 1 when the mouse as shown lies on a panel marked in frame f (0 or 1 of s_claims).
static int32_t on_claim_of(int32_t f) {
  // While a tall layout is shifted, mouse_y is held in its coordinates.
  float mx = (float)mouse_x, my = (float)mouse_y + (float)ui_y_offset;
  for (int32_t i = 0; i < s_claim_count[f]; i++) {
    const Claim& a = s_claims[f][i];
    if (a.open && !a.open()) continue;  // the dialog holding the screen has closed since
    if (a.x <= mx && mx < a.x + a.w && a.y <= my && my < a.y + a.h) return 1;
  }
  return 0;
}

int32_t ui_mouse_on_drawn_panel() { return on_claim_of(s_current); }

int32_t ui_mouse_on_panel_before_drawing() { return on_claim_of(s_current) || on_claim_of(s_current ^ 1); }

int32_t ui_claims_mark() { return s_claim_count[s_current]; }

void ui_claims_withdraw(int32_t mark) {
  if (mark >= 0 && mark < s_claim_count[s_current]) s_claim_count[s_current] = mark;
}

int32_t ui_laid_mark() { return s_laid_count; }

// Whether the laid area a meets the rectangle (pixels before the tall shift).
static bool laid_meets(const LaidArea& a, float x, float y, float w, float h) {
  float top = a.y - (float)ui_y_offset;
  return x < a.x + a.w && a.x < x + w && y < top + a.h && top < y + h;
}

float ui_laid_clear_below(int32_t from, int32_t to, float x, float y, float w, float h, float gap) {
  const int32_t end = to < s_laid_count ? to : s_laid_count;
  // Each panel met moves the rectangle below it, so the walk ends after at most one pass per panel.
  for (int32_t pass = 0; pass <= LAID_MAX; pass++) {
    bool moved = false;
    for (int32_t i = from < 0 ? 0 : from; i < end; i++) {
      const LaidArea& a = s_laid[i];
      if (a.claimed && laid_meets(a, x, y, w, h)) y = a.y - (float)ui_y_offset + a.h + gap, moved = true;
    }
    if (!moved) break;
  }
  return y;
}

int32_t ui_laid_clear(int32_t from, float x, float y, float w, float h) {
  if (s_laid_dropped) return 0;
  for (int32_t i = from < 0 ? 0 : from; i < s_laid_count; i++)
    if (laid_meets(s_laid[i], x, y, w, h)) return 0;
  return 1;
}

float ui_laid_room_beside(int32_t from, float x, float y, float w, float h, float gap, float lo, float hi) {
  if (s_laid_dropped) return -1.0f;
  if (x >= lo && x + w <= hi && ui_laid_clear(from, x, y, w, h)) return x;
  // The places beside each area the rectangle's row meets, gap clear of it and of every other
  // area in the row, nearest first (the margin half a pixel short of the gap, so that the area it
  // stands beside, which the margin touches exactly, is not met by a rounding).
  float best = -1.0f, best_d = 0.0f;
  for (int32_t i = from < 0 ? 0 : from; i < s_laid_count; i++) {
    const LaidArea& a = s_laid[i];
    if (!laid_meets(a, a.x, y, a.w, h)) continue;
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
  if (s_laid_dropped) return 0;
  // The rows to try: y itself, the bounds, and each row that stands gap_y below or above an area.
  static float rows[2 * LAID_MAX + 3];
  int32_t n = 0;
  rows[n++] = y, rows[n++] = lo_y, rows[n++] = hi_y - h;
  for (int32_t i = from < 0 ? 0 : from; i < s_laid_count; i++) {
    float top = s_laid[i].y - (float)ui_y_offset;
    rows[n++] = top + s_laid[i].h + gap_y;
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

void ui_click_frame_begin() {
  s_current ^= 1;
  s_claim_count[s_current] = 0;
  s_laid_count = s_laid_dropped = 0;
  s_modal_due = s_modal_shown = s_modal_due_from = 0;
  s_panel_due_count = 0;
}

void ui_click_areas_reset() {
  s_claim_count[0] = s_claim_count[1] = 0;
  s_current = 0;
  s_laid_count = s_laid_dropped = 0;
  s_modal_due = s_modal_shown = s_modal_due_from = 0;
  s_panel_due_count = 0;
  ui_click_recording = 0;
  ui_click_area_count = 0;
  ui_click_text_count = 0;
}

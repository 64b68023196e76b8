// The click-area check: faults among the areas the kit recorded while a screen was laid out.
#include "support/click_areas.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>

#include "app/app_main.h"
#include "app/input.h"
#include "support/catalogue_file.h"
#include "support/ui_fake.h"
#include "support/utf8_text.h"

namespace {

// Less than half a pixel of shared edge is the rounding of two neighbours, not an overlap.
constexpr float k_slack = 0.5f;
// A panel's frame as the kit draws it, in units: its rim on every side, and along the top and the
// bottom of a panel more than 60 x 30 units the bevelled line inside it, which ends 7 units in.
constexpr float k_panel_rim = 2.5f, k_panel_bevel = 7.0f, k_bevel_least_w = 60.0f, k_bevel_least_h = 30.0f;

// One area asked twice: the same rectangle from the same place in the code with the same label
// (a hover test and a click test of one control, a layout measured and then drawn). From two
// places, or with two labels, it is two controls stacked on each other.
bool same(const UiClickArea& a, const UiClickArea& b) {
  bool same_file = a.site.file == b.site.file || (a.site.file && b.site.file && !std::strcmp(a.site.file, b.site.file));
  bool same_site = same_file && a.site.line == b.site.line;
  return a.kind == b.kind && same_site && a.label == b.label && std::fabs(a.x - b.x) < 0.01f &&
         std::fabs(a.y - b.y) < 0.01f && std::fabs(a.w - b.w) < 0.01f && std::fabs(a.h - b.h) < 0.01f;
}
bool overlap(const UiClickArea& a, const UiClickArea& b) {
  float w = std::fmin(a.x + a.w, b.x + b.w) - std::fmax(a.x, b.x);
  float h = std::fmin(a.y + a.h, b.y + b.h) - std::fmax(a.y, b.y);
  return w > k_slack && h > k_slack;
}
bool inside(const UiClickArea& in, const UiClickArea& out) {
  return in.x >= out.x - k_slack && in.y >= out.y - k_slack && in.x + in.w <= out.x + out.w + k_slack &&
         in.y + in.h <= out.y + out.h + k_slack;
}
// An area as the code writes it: in units, with its order of recording.
std::string name(const UiClickArea& a, int32_t index) {
  float s = ui_scale > 0.0f ? ui_scale : 1.0f;
  char line[160];
  const char* kind = a.kind == UI_CLICK_PANEL    ? "panel"
                     : a.kind == UI_CLICK_HOLDER ? "row"
                     : a.kind == UI_CLICK_SCENE  ? "marker"
                     : a.kind == UI_CLICK_COVER  ? "cover"
                     : a.kind == UI_CLICK_OVER   ? "region"
                                                 : "control";
  std::snprintf(line, sizeof line, "%s #%d (%.0f, %.0f, %.0f x %.0f units)", kind, index, a.x / s, a.y / s, a.w / s, a.h / s);
  std::string named = line;
  if (a.site.file) {
    // The place in the code, from its folder on: "worldui/placement.cpp:301".
    const char* file = a.site.file;
    const char* last = std::strrchr(file, '/');
    for (const char* p = last; p && p > file; p--)
      if (p[-1] == '/') {
        file = p;
        break;
      }
    named += std::string(" at ") + file + ":" + std::to_string(a.site.line);
    if (a.site.function) named += std::string(" in ") + a.site.function;
  }
  return named;
}

// A recorded text as the code wrote it, for a fault's line.
std::string quoted(const UiClickText& t) {
  std::u16string text;
  for (int32_t k = 0; k < UI_CLICK_TEXT_UNITS && t.text[k]; k++) text.push_back(t.text[k]);
  return "\"" + test_utf8(text) + "\"";
}

// The control whose text t is: the smallest control or row its line's centre lies in, laid out
// in the same layer as it, with no panel or cover recorded between the two (a map label drawn
// under the interface is no button's label, nor is a text that a marker of the scene lies under,
// nor a notice's line over it); -1 for none.
int32_t text_owner(const UiClickText& t) {
  float cx = t.x + t.w / 2.0f, cy = t.y + 0.6f * t.size;
  int32_t best = -1;
  for (int32_t i = 0; i < ui_click_area_count; i++) {
    const UiClickArea& a = ui_click_areas[i];
    if (a.kind == UI_CLICK_PANEL || a.kind == UI_CLICK_SCENE || a.kind == UI_CLICK_COVER || a.kind == UI_CLICK_OVER)
      continue;
    if (!(a.x <= cx && cx < a.x + a.w && a.y <= cy && cy < a.y + a.h)) continue;
    bool apart = false;
    for (int32_t k = std::min(i + 1, t.areas); k < std::max(i, t.areas) && !apart; k++)
      apart = ui_click_areas[k].kind == UI_CLICK_PANEL || ui_click_areas[k].kind == UI_CLICK_COVER;
    if (apart) continue;
    if (best < 0 || a.w * a.h < ui_click_areas[best].w * ui_click_areas[best].h) best = i;
  }
  return best;
}

// The panel a text is drawn on: of the panels laid out before it, the last one its line's middle
// lies in (a panel drawn in another holds its own texts); -1 for none. A text drawn before every
// panel under it belongs to the screen behind them (a label of the map).
int32_t text_panel(const UiClickText& t, const std::vector<int32_t>& panels) {
  float cx = t.x + t.w / 2.0f, cy = t.y + 0.6f * t.size;
  for (size_t k = panels.size(); k-- > 0;) {
    int32_t i = panels[k];
    if (i >= t.areas) continue;
    const UiClickArea& p = ui_click_areas[i];
    if (p.x <= cx && cx < p.x + p.w && p.y <= cy && cy < p.y + p.h) return i;
  }
  return -1;
}

}  // namespace

std::vector<std::string> click_area_faults(int32_t screen_w, int32_t screen_h) {
  std::vector<std::string> faults;
  std::vector<UiClickArea> areas;
  std::vector<int32_t> index;
  // Where each area was laid out last: a panel drawn again later (a pop-up drawn once more over
  // the window it stands on) covers what was laid out before that, and a control asked again after
  // a panel is drawn over it; which of two was asked first, for the click, is their first ask.
  std::vector<int32_t> last;
  for (int32_t i = 0; i < ui_click_area_count; i++) {
    const UiClickArea& a = ui_click_areas[i];
    // A region that takes no click of its own (ui_mouse_over) is no click area.
    if (a.kind == UI_CLICK_OVER) continue;
    bool seen = false;
    for (size_t k = 0; k < areas.size(); k++)
      if (same(a, areas[k])) seen = true, last[k] = i;
    if (seen) continue;
    areas.push_back(a);
    index.push_back(i);
    last.push_back(i);
  }
  if (ui_click_area_count >= UI_CLICK_AREAS_MAX) faults.push_back("more areas than the record holds");
  if (ui_click_text_count >= UI_CLICK_TEXTS_MAX) faults.push_back("more texts than the record holds");
  for (size_t i = 0; i < areas.size(); i++) {
    const UiClickArea& a = areas[i];
    if (!(a.w > 0.0f && a.h > 0.0f)) {
      faults.push_back(name(a, index[i]) + " has no size");
      continue;
    }
    // A marker of the scene goes where the camera takes it, half off the screen as well.
    if (a.kind != UI_CLICK_SCENE && (a.x < -k_slack || a.y < -k_slack || a.x + a.w > (float)screen_w + k_slack ||
                                     a.y + a.h > (float)screen_h + k_slack))
      faults.push_back(name(a, index[i]) + " reaches past the screen's edge");
  }
  // Whether an area lies in a panel: a marker of the scene under it is hidden by it.
  auto in_a_panel = [&](const UiClickArea& c) {
    for (const UiClickArea& p : areas)
      if (p.kind == UI_CLICK_PANEL && inside(c, p)) return true;
    return false;
  };
  for (size_t i = 0; i < areas.size(); i++)
    for (size_t j = i + 1; j < areas.size(); j++) {
      const UiClickArea &a = areas[i], &b = areas[j];  // a was laid out before b
      if (!(a.w > 0.0f && a.h > 0.0f && b.w > 0.0f && b.h > 0.0f) || !overlap(a, b)) continue;
      std::string pair = name(a, index[i]) + " and " + name(b, index[j]);
      // A line drawn over the screen that takes no click hides what was laid out under it, the
      // scene behind the interface aside; what is laid out after it stands over it.
      if (b.kind == UI_CLICK_COVER) {
        if (a.kind != UI_CLICK_SCENE) faults.push_back(pair + ": the area lies under a cover drawn over it");
        continue;
      }
      if (a.kind == UI_CLICK_COVER) continue;
      if (a.kind == UI_CLICK_SCENE || b.kind == UI_CLICK_SCENE) {
        // The scene lies behind the whole interface: a panel over a marker hides it, and markers
        // may crowd each other. A control that stands in no panel would answer the mouse with it.
        const UiClickArea& other = a.kind == UI_CLICK_SCENE ? b : a;
        if (other.kind != UI_CLICK_SCENE && other.kind != UI_CLICK_PANEL && !in_a_panel(other))
          faults.push_back(pair + ": a control in no panel lies on a marker of the scene");
        continue;
      }
      bool a_panel = a.kind == UI_CLICK_PANEL, b_panel = b.kind == UI_CLICK_PANEL;
      bool a_holder = a.kind == UI_CLICK_HOLDER, b_holder = b.kind == UI_CLICK_HOLDER;
      if (!a_panel && !b_panel) {
        // A row that holds controls asks them first, whichever was laid out first.
        if ((a_holder && inside(b, a)) || (b_holder && inside(a, b))) continue;
        if (a_holder || b_holder) faults.push_back(pair + ": a control crosses the border of a row that holds controls");
        else faults.push_back(pair + ": two controls share pixels");
      } else if (a_panel && b_panel) {
        // A panel inside another is drawn on it, so it must be drawn last after the one that holds it.
        const UiClickArea &under = last[i] < last[j] ? a : b, &over = last[i] < last[j] ? b : a;
        if (inside(over, under)) continue;
        faults.push_back(pair + (inside(under, over) ? ": the later panel covers the first" : ": panels overlap"));
      } else {
        // The control stands on the panel when it is laid out after the panel's last drawing;
        // before it, the panel is drawn over it.
        const UiClickArea& panel = a_panel ? a : b;
        const UiClickArea& control = a_panel ? b : a;
        const bool after = a_panel ? last[j] > last[i] : last[i] > last[j];
        if (after && inside(control, panel)) continue;
        faults.push_back(pair + (!after && inside(control, panel) ? ": the control lies under a panel drawn over it"
                                                                  : ": the control crosses the panel's border"));
      }
    }
  // The texts of the controls: readable, and inside the control they name. And no text reaches
  // onto a control laid out before it that it is not drawn on (its line's middle lies off it): a
  // line of another part of the screen drawn over the control hides it.
  float s = ui_scale > 0.0f ? ui_scale : 1.0f;
  for (int32_t i = 0; i < ui_click_text_count && i < UI_CLICK_TEXTS_MAX; i++) {
    const UiClickText& t = ui_click_texts[i];
    float cx = t.x + t.w / 2.0f, cy = t.y + 0.6f * t.size;
    for (int32_t k = 0; k < t.areas && k < ui_click_area_count; k++) {
      const UiClickArea& a = ui_click_areas[k];
      if (a.kind != UI_CLICK_CONTROL || (a.x <= cx && cx < a.x + a.w && a.y <= cy && cy < a.y + a.h)) continue;
      float w = std::fmin(a.x + a.w, t.x + t.w) - std::fmax(a.x, t.x);
      float h = std::fmin(a.y + a.h, t.ink_bottom) - std::fmax(a.y, t.ink_top);
      if (!(w > k_slack && h > k_slack)) continue;
      faults.push_back(quoted(t) + " is drawn over " + name(a, k));
    }
    int32_t owner = text_owner(t);
    if (owner < 0) continue;
    const UiClickArea& a = ui_click_areas[owner];
    char units[64];
    if (t.size / s < UI_LABEL_LEAST - 0.01f) {
      std::snprintf(units, sizeof units, " is %.1f units high", t.size / s);
      faults.push_back(quoted(t) + " on " + name(a, owner) + units);
    }
    if (t.x < a.x - k_slack || t.x + t.w > a.x + a.w + k_slack) {
      std::snprintf(units, sizeof units, " (%.0f units wide) runs past the control's sides", t.w / s);
      faults.push_back(quoted(t) + units + " on " + name(a, owner));
    }
  }
  // The texts of the panels: the glyphs of a line drawn on a panel stay inside its frame.
  std::vector<int32_t> panels;
  for (int32_t i = 0; i < ui_click_area_count; i++)
    if (ui_click_areas[i].kind == UI_CLICK_PANEL) panels.push_back(i);
  for (int32_t i = 0; i < ui_click_text_count && i < UI_CLICK_TEXTS_MAX; i++) {
    const UiClickText& t = ui_click_texts[i];
    int32_t on = text_panel(t, panels);
    if (on < 0 || !ui_click_areas[on].framed) continue;
    const UiClickArea& p = ui_click_areas[on];
    // A panel's frame: its rim, and along its top and its bottom the bevelled line inside the rim
    // where the panel is large enough to draw one.
    bool bevel = p.w > k_bevel_least_w * s && p.h > k_bevel_least_h * s;
    float side = k_panel_rim * s, frame = (bevel ? k_panel_bevel : k_panel_rim) * s;
    if (t.x >= p.x + side - k_slack && t.x + t.w <= p.x + p.w - side + k_slack && t.ink_top >= p.y + frame - k_slack &&
        t.ink_bottom <= p.y + p.h - frame + k_slack)
      continue;
    char units[96];
    std::snprintf(units, sizeof units, " (%.0f, %.0f, %.0f units wide, its glyphs from %.1f to %.1f)", t.x / s, t.y / s,
                  t.w / s, t.ink_top / s, t.ink_bottom / s);
    faults.push_back(quoted(t) + units + " runs onto the frame of " + name(p, on));
  }
  return faults;
}

bool click_areas_recorded_panel(const char* function) {
  for (int32_t i = 0; i < ui_click_area_count; i++) {
    const UiClickArea& a = ui_click_areas[i];
    if (a.kind == UI_CLICK_PANEL && a.site.function && !std::strcmp(a.site.function, function)) return true;
  }
  return false;
}

bool click_areas_recorded_by(const char* function) {
  for (int32_t i = 0; i < ui_click_area_count; i++) {
    const UiClickArea& a = ui_click_areas[i];
    if (a.site.function && !std::strcmp(a.site.function, function)) return true;
  }
  return false;
}

bool click_areas_recorded_text(const char16_t* text) {
  std::u16string wanted;
  for (const char16_t* p = text; p && *p && wanted.size() < UI_CLICK_TEXT_UNITS - 1; p++)
    if (*p != 1 && *p != 2) wanted.push_back(*p);
  if (wanted.empty()) return false;
  for (int32_t i = 0; i < ui_click_text_count; i++)
    if (std::u16string(ui_click_texts[i].text) == wanted) return true;
  return false;
}

std::vector<UiClickArea> click_areas_recorded_from(const char* function) {
  std::vector<UiClickArea> found;
  for (int32_t i = 0; i < ui_click_area_count; i++) {
    const UiClickArea& a = ui_click_areas[i];
    if (a.site.function && !std::strcmp(a.site.function, function)) found.push_back(a);
  }
  return found;
}

bool click_areas_recorded_again(const UiClickArea& b) {
  for (int32_t i = 0; i < ui_click_area_count; i++) {
    const UiClickArea& a = ui_click_areas[i];
    if (a.site.line == b.site.line && a.site.function && b.site.function && !std::strcmp(a.site.function, b.site.function) &&
        std::fabs(a.x - b.x) < 0.5f && std::fabs(a.y - b.y) < 0.5f && std::fabs(a.w - b.w) < 0.5f &&
        std::fabs(a.h - b.h) < 0.5f)
      return true;
  }
  return false;
}

bool click_areas_recorded_control_at(float x, float y) {
  for (int32_t i = 0; i < ui_click_area_count; i++) {
    const UiClickArea& a = ui_click_areas[i];
    if (a.kind == UI_CLICK_PANEL || a.kind == UI_CLICK_COVER || a.kind == UI_CLICK_OVER) continue;
    if (a.x <= x && x < a.x + a.w && a.y <= y && y < a.y + a.h) return true;
  }
  return false;
}

namespace {

// The sweep: aspect ratios from 5:4 to 32:9 in equal steps of ratio (about 2 % apart, some 25 units
// of width at 5:4 and 70 at 32:9), each at the next height of this list in turn, so that every
// height meets narrow and wide screens alike.
constexpr int32_t k_sweep_steps = 60;
constexpr int32_t k_sweep_heights[] = {768, 900, 1050, 1200, 800, 1440, 960, 1600, 864, 2160, 1024, 1080, 1152};
// Russian takes every third shape of the sweep.
constexpr int32_t k_sweep_russian_every = 3;

ScreenShape shape_of(int32_t w, int32_t h) {
  ScreenShape s{w, h, {}};
  std::snprintf(s.name, sizeof s.name, "%dx%d", (int)w, (int)h);
  return s;
}

std::vector<ScreenShape> sweep() {
  std::vector<ScreenShape> shapes;
  const double first = 5.0 / 4.0, last = 32.0 / 9.0;
  const int32_t heights = (int32_t)(sizeof k_sweep_heights / sizeof k_sweep_heights[0]);
  for (int32_t i = 0; i < k_sweep_steps; i++) {
    double aspect = first * std::pow(last / first, (double)i / (double)(k_sweep_steps - 1));
    int32_t h = k_sweep_heights[i % heights];
    shapes.push_back(shape_of(2 * (int32_t)std::lround(aspect * h / 2.0), h));
  }
  return shapes;
}

// The shapes DV_SCREEN_SHAPES names, or stops the program when it names them wrongly.
const std::vector<ScreenShape>* environment_shapes() {
  static std::vector<ScreenShape> shapes;
  static bool read = false;
  if (!read) {
    read = true;
    std::string error;
    shapes = screen_shapes_parse(getenv("DV_SCREEN_SHAPES"), &error);
    if (!error.empty()) {
      std::fprintf(stderr, "DV_SCREEN_SHAPES: %s\n", error.c_str());
      std::exit(2);
    }
  }
  return shapes.empty() ? nullptr : &shapes;
}

// The number the digits at p spell (at most five of them), p moved past them; -1 where no digit
// stands (a blank, a sign) or more follow.
long digits(const char*& p) {
  long n = 0;
  int32_t count = 0;
  for (; *p >= '0' && *p <= '9'; p++)
    if (++count <= 5) n = 10 * n + (*p - '0');
  return count > 0 && count <= 5 ? n : -1;
}

}  // namespace

std::vector<ScreenShape> screen_shapes_parse(const char* list, std::string* error) {
  std::vector<ScreenShape> shapes;
  error->clear();
  if (!list || !*list) return shapes;
  // Sizes parted by single commas and nothing else: no blank, sign or empty size, none after the
  // last.
  for (const char* p = list;; p++) {
    long w = digits(p), h = -1;
    if (*p == 'x' || *p == 'X') h = digits(++p);
    if (w < 640 || w > 16384 || h < 480 || h > 8640 || (*p != ',' && *p != 0) || (*p == ',' && !p[1])) {
      *error = std::string("not a list of sizes such as 1600x900,2880x1800: \"") + list + "\"";
      shapes.clear();
      return shapes;
    }
    shapes.push_back(shape_of((int32_t)w, (int32_t)h));
    if (!*p) break;
  }
  return shapes;
}

std::vector<ScreenShape> screen_shapes_or_given(const std::vector<ScreenShape>& own) {
  const std::vector<ScreenShape>* given = environment_shapes();
  return given ? *given : own;
}

const std::vector<ScreenShape>& screen_shapes(const char* lang) {
  static std::vector<ScreenShape> english, russian;
  if (const std::vector<ScreenShape>* given = environment_shapes()) return *given;
  if (english.empty()) {
    english.assign(std::begin(k_screen_shapes), std::end(k_screen_shapes));
    russian = english;
    std::vector<ScreenShape> s = sweep();
    for (size_t i = 0; i < s.size(); i++) {
      english.push_back(s[i]);
      if (i % k_sweep_russian_every == 0) russian.push_back(s[i]);
    }
  }
  return std::strcmp(lang, "en") == 0 ? english : russian;
}

const std::vector<ScreenShape>& screen_shapes_all() { return screen_shapes("en"); }

void click_areas_set_shape(const ScreenShape& shape) {
  screen_w = shape.w, screen_h = shape.h;
  ui_scale = (float)shape.h / 1080.0f;
  mouse_x = mouse_y = -10000;
  input_click = 0;
}

void click_areas_begin() {
  ui_click_areas_reset();
  ui_click_recording = 1;
}

void click_areas_real_font() {
  static int32_t advances[UI_GLYPHS];
  static int8_t ink[UI_GLYPHS][2];
  static bool ready = false;
  if (!ready) {
    std::vector<uint8_t> atlas(UI_ATLAS_SIZE * UI_ATLAS_SIZE);
    ASSERT_EQ(ui_font_rasterise(atlas.data()), 1) << "no interface font";
    std::memcpy(advances, ui_glyph_advance, sizeof advances);
    // Each glyph's ink: the rows of its cell with coverage that shows, from the line's top (the
    // glyph's origin lies 2 rows inside its cell).
    for (int32_t g = 0; g < UI_GLYPHS; g++) {
      int32_t top = UI_ATLAS_CELL, bottom = 0, cx = (g % 16) * UI_ATLAS_CELL, cy = (g / 16) * UI_ATLAS_CELL;
      for (int32_t y = 0; y < UI_ATLAS_CELL; y++)
        for (int32_t x = 0; x < UI_ATLAS_CELL; x++)
          if (atlas[(size_t)(cy + y) * UI_ATLAS_SIZE + cx + x] > 64) top = std::min(top, y), bottom = y + 1;
      ink[g][0] = (int8_t)(bottom > top ? top - 2 : 0), ink[g][1] = (int8_t)(bottom > top ? bottom - 2 : 0);
    }
    ready = true;
  }
  std::memcpy(ui_glyph_advance, advances, sizeof advances);
  std::memcpy(ui_click_glyph_ink, ink, sizeof ink);
}

void for_each_language_and_shape(const std::string& what,
                                 const std::function<void(const char* lang, const ScreenShape& shape)>& fn) {
  for (const char* lang : {"ru", "en"}) {
    test_load_content_language(lang);
    click_areas_real_font();
    for (const ScreenShape& shape : screen_shapes(lang)) {
      SCOPED_TRACE((what.empty() ? "" : what + ", ") + lang + ", " + shape.name);
      ui_fake_install();
      click_areas_set_shape(shape);
      fn(lang, shape);
    }
  }
  ui_backend = &ui_backend_gl;
}

void check_click_areas_every_shape(const std::string& what, const std::function<bool()>& draw) {
  for_each_language_and_shape(what, [&](const char* lang, const ScreenShape& shape) {
    click_areas_begin();
    if (!draw()) {
      ADD_FAILURE() << "the screen was not reached";
      return;
    }
    ui_click_recording = 0;
    if (getenv("DV_CLICK_AREAS_DUMP"))
      for (int32_t i = 0; i < ui_click_area_count; i++) {
        const UiClickArea& a = ui_click_areas[i];
        std::printf("%s %s %s\n", lang, shape.name, name(a, i).c_str());
      }
    if (getenv("DV_CLICK_AREAS_DUMP"))
      for (int32_t i = 0; i < ui_click_text_count; i++) {
        const UiClickText& t = ui_click_texts[i];
        float s = ui_scale;
        std::printf("%s %s text after area #%d (%.0f, %.0f, %.0f units wide, size %.1f) %s\n", lang, shape.name,
                    t.areas - 1, t.x / s, t.y / s, t.w / s, t.size / s, quoted(t).c_str());
      }
    for (const std::string& f : click_area_faults(shape.w, shape.h)) ADD_FAILURE() << f;
  });
  ui_click_areas_reset();
}

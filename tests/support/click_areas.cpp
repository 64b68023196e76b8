// The click-area check: faults among the areas the kit recorded while a screen was laid out.
#include "support/click_areas.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "app/app_main.h"
#include "app/input.h"
#include "support/catalogue_file.h"
#include "support/ui_fake.h"

namespace {

// Less than half a pixel of shared edge is the rounding of two neighbours, not an overlap.
constexpr float k_slack = 0.5f;

bool same(const UiClickArea& a, const UiClickArea& b) {
  return a.kind == b.kind && std::fabs(a.x - b.x) < 0.01f && std::fabs(a.y - b.y) < 0.01f &&
         std::fabs(a.w - b.w) < 0.01f && std::fabs(a.h - b.h) < 0.01f;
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
  const char* kind = a.kind == UI_CLICK_PANEL ? "panel" : a.kind == UI_CLICK_HOLDER ? "row" : "control";
  std::snprintf(line, sizeof line, "%s #%d (%.0f, %.0f, %.0f x %.0f units)", kind, index, a.x / s, a.y / s, a.w / s, a.h / s);
  return line;
}

}  // namespace

std::vector<std::string> click_area_faults(int32_t screen_w, int32_t screen_h) {
  std::vector<std::string> faults;
  std::vector<UiClickArea> areas;
  std::vector<int32_t> index;
  for (int32_t i = 0; i < ui_click_area_count; i++) {
    const UiClickArea& a = ui_click_areas[i];
    bool seen = false;
    for (const UiClickArea& b : areas) seen = seen || same(a, b);
    if (seen) continue;
    areas.push_back(a);
    index.push_back(i);
  }
  if (ui_click_area_count >= UI_CLICK_AREAS_MAX) faults.push_back("more areas than the record holds");
  for (size_t i = 0; i < areas.size(); i++) {
    const UiClickArea& a = areas[i];
    if (!(a.w > 0.0f && a.h > 0.0f)) {
      faults.push_back(name(a, index[i]) + " has no size");
      continue;
    }
    if (a.x < -k_slack || a.y < -k_slack || a.x + a.w > (float)screen_w + k_slack || a.y + a.h > (float)screen_h + k_slack)
      faults.push_back(name(a, index[i]) + " reaches past the screen's edge");
  }
  for (size_t i = 0; i < areas.size(); i++)
    for (size_t j = i + 1; j < areas.size(); j++) {
      const UiClickArea &a = areas[i], &b = areas[j];  // a was laid out before b
      if (!(a.w > 0.0f && a.h > 0.0f && b.w > 0.0f && b.h > 0.0f) || !overlap(a, b)) continue;
      std::string pair = name(a, index[i]) + " and " + name(b, index[j]);
      bool a_panel = a.kind == UI_CLICK_PANEL, b_panel = b.kind == UI_CLICK_PANEL;
      bool a_holder = a.kind == UI_CLICK_HOLDER, b_holder = b.kind == UI_CLICK_HOLDER;
      if (!a_panel && !b_panel) {
        // A row that holds controls asks them first, whichever was laid out first.
        if ((a_holder && inside(b, a)) || (b_holder && inside(a, b))) continue;
        if (a_holder || b_holder) faults.push_back(pair + ": a control crosses the border of a row that holds controls");
        else faults.push_back(pair + ": two controls share pixels");
      } else if (a_panel && b_panel) {
        // A panel inside another is drawn on it, so it must come after the one that holds it.
        if (inside(b, a)) continue;
        faults.push_back(pair + (inside(a, b) ? ": the later panel covers the first" : ": panels overlap"));
      } else if (a_panel) {
        if (!inside(b, a)) faults.push_back(pair + ": the control crosses the panel's border");
      } else {
        faults.push_back(pair + (inside(a, b) ? ": the control lies under a panel drawn over it"
                                              : ": the control crosses the panel's border"));
      }
    }
  return faults;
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

}  // namespace

std::vector<ScreenShape> screen_shapes_parse(const char* list, std::string* error) {
  std::vector<ScreenShape> shapes;
  error->clear();
  if (!list || !*list) return shapes;
  const char* p = list;
  while (*p) {
    char* end = nullptr;
    long w = std::strtol(p, &end, 10);
    long h = 0;
    bool ok = end != p && (*end == 'x' || *end == 'X');
    if (ok) {
      const char* q = end + 1;
      h = std::strtol(q, &end, 10);
      ok = end != q && (*end == ',' || *end == 0);
    }
    if (!ok || w < 640 || w > 16384 || h < 480 || h > 8640) {
      *error = std::string("not a list of sizes such as 1600x900,2880x1800: \"") + list + "\"";
      shapes.clear();
      return shapes;
    }
    shapes.push_back(shape_of((int32_t)w, (int32_t)h));
    p = *end == ',' ? end + 1 : end;
  }
  if (shapes.empty()) *error = "an empty list of sizes";
  return shapes;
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
  static bool ready = false;
  if (!ready) {
    std::vector<uint8_t> atlas(UI_ATLAS_SIZE * UI_ATLAS_SIZE);
    ASSERT_EQ(ui_font_rasterise(atlas.data()), 1) << "no interface font";
    std::memcpy(advances, ui_glyph_advance, sizeof advances);
    ready = true;
  }
  std::memcpy(ui_glyph_advance, advances, sizeof advances);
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
    for (const std::string& f : click_area_faults(shape.w, shape.h)) ADD_FAILURE() << f;
  });
  ui_click_areas_reset();
}

// Where the interface takes clicks: the panels' marks that keep a click from the scene behind
// them (the panels on the screen, and the last frame's for a pick before the panels are drawn;
// the tall shift, hints that follow the mouse), and the check of recorded click areas on small
// layouts, one case per rule.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "app/app_main.h"
#include "app/input.h"
#include "support/click_areas.h"
#include "support/ui_fake.h"
#include "ui/ui.h"

namespace {

struct ClickAreas : ::testing::Test {
  void SetUp() override {
    ui_fake_install();
    ui_scale = 1.0f;
    screen_w = 1920, screen_h = 1080;
    mouse_x = mouse_y = -100;
    input_click = 0;
  }
  void TearDown() override {
    ui_click_areas_reset();
    ui_set_tall_offset(0);
    ui_backend = &ui_backend_gl;
  }
  // One interface frame of draw, with the pointer at (x, y) and a click when asked; what the
  // draw returns.
  template <typename Draw>
  static int32_t frame(int32_t x, int32_t y, bool click, Draw draw) {
    mouse_x = x, mouse_y = y;
    input_click = click ? 1 : 0;
    ui_click_frame_begin();
    int32_t r = draw();
    ui_click_frame_end();
    return r;
  }
};

// A window of the test: its open flag, the keys and characters it took.
struct TestWindow {
  int32_t open = 0;
  std::string keys;
};
TestWindow s_w[3];
bool w0_open() { return s_w[0].open != 0; }
bool w1_open() { return s_w[1].open != 0; }
bool w2_open() { return s_w[2].open != 0; }
void w0_close() { s_w[0].open = 0; }
void w1_close() { s_w[1].open = 0; }
void w2_close() { s_w[2].open = 0; }
int32_t w0_key(int32_t vk) { return vk == 'A' ? (s_w[0].keys += 'A', 1) : 0; }
int32_t w1_key(int32_t vk) { return vk == 'A' || vk == 'B' ? (s_w[1].keys += (char)vk, 1) : 0; }
int32_t w1_char(int32_t ch) { return s_w[1].keys += (char)ch, 1; }
UiWindow k_w0 = {"w0", w0_open, w0_close, w0_key, nullptr, 0, 0};
UiWindow k_w1 = {"w1", w1_open, w1_close, w1_key, w1_char, 0, 0};
UiWindow k_w2 = {"w2", w2_open, w2_close, nullptr, nullptr, UI_WINDOW_KEPT | UI_WINDOW_MODAL, 0};
UiWindow* const k_ws[] = {&k_w0, &k_w1, &k_w2};

}  // namespace

// What the last frame drawn showed on top under the pointer takes the click, and nothing under it:
// a window's button under a panel drawn later over it takes none, the later panel's body keeps the
// click, the part of the button beside it takes it; the scene is picked only where nothing was.
TEST_F(ClickAreas, TheLastFrameDrawnDecidesWhatTakesTheClick) {
  // A window with two buttons, a pop-up drawn after it over the first one's right half, and a
  // hint that follows the mouse (it takes nothing).
  int32_t pressed = 0;
  auto screen = [&] {
    ui_panel(100, 100, 600, 300, 0.9f);
    if (ui_button(120, 120, 200, 40, u"Under", 1, 16)) pressed = 1;
    if (ui_button(120, 300, 200, 40, u"Beside", 1, 16)) pressed = 2;
    ui_panel(220, 100, 300, 150, 0.9f);
    if (ui_button(400, 200, 100, 40, u"Pop", 1, 16)) pressed = 3;
    ui_tip_panel(600, 500, 200, 100, 0.9f);
    return 0;
  };
  struct Case {
    const char* what;
    int32_t x, y;
    int32_t pressed;       // 0: none
    bool on_interface;     // the scene is not picked there
  } cases[] = {
      {"the left half of the button under the pop-up", 150, 130, 1, true},
      {"its right half, under the pop-up", 250, 130, 0, true},
      {"the pop-up's button", 420, 210, 3, true},
      {"the window's body", 150, 250, 0, true},
      {"the window's other button", 150, 310, 2, true},
      {"the hint that follows the mouse", 650, 550, 0, false},
      {"beside everything", 900, 900, 0, false},
      {"the left and top edges are the window's", 100, 100, 0, true},
      {"the right edge is not", 700, 150, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    frame(c.x, c.y, false, screen);
    EXPECT_EQ(ui_pointer_on_interface(), c.on_interface ? 1 : 0) << "between the frames";
    pressed = 0;
    frame(c.x, c.y, true, screen);
    EXPECT_EQ(pressed, c.pressed);
    EXPECT_EQ(input_click, 0) << "a click ends with its frame";
    EXPECT_EQ(ui_click_taker.taken, c.pressed ? 1 : 0);
  }
  // A control in the first frame it is drawn takes no click: the click stays with what was on the
  // screen there.
  ui_click_areas_reset();
  pressed = 0;
  frame(150, 130, true, screen);
  EXPECT_EQ(pressed, 0) << "nothing was drawn before";
  frame(150, 130, false, [] { return 0; });
  pressed = 0;
  frame(150, 130, true, screen);
  EXPECT_EQ(pressed, 0) << "the frame before drew nothing there";
  // The pointer is compared with the frame as shown while a tall layout is shifted up (by 120
  // pixels here): the first button is shown from y 0 to 40.
  frame(0, 0, false, [&] {
    ui_set_tall_offset(1200);
    screen();
    ui_set_tall_offset(0);
    return 0;
  });
  mouse_x = 150, mouse_y = 20;
  const UiClickArea* top = ui_pointer_top();
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(top->kind, UI_CLICK_CONTROL);
  EXPECT_FLOAT_EQ(top->y, 0.0f);
}

// A control is known from one frame to the next by the place in the code that asks for it, its
// label or number and how many of the same came before it: a list that moves between frames gives
// the click to the row the player saw, not to the one that moved under the pointer.
TEST_F(ClickAreas, AControlIsKnownFromOneFrameToTheNext) {
  std::vector<std::u16string> rows = {u"Ann", u"Bob", u"Cid"};
  std::u16string pressed;
  int32_t first = 0;  // how many rows the list has scrolled by
  auto list = [&] {
    ui_panel(0, 0, 400, 400, 0.9f);
    for (size_t i = first; i < rows.size(); i++)
      if (ui_button(10, 10 + 50 * (float)(i - first), 200, 40, rows[i].c_str(), 1, 16)) pressed = rows[i];
    // Three buttons of one label, one place in the code: told apart by their order.
    for (int32_t k = 0; k < 3; k++)
      if (ui_button(250, 10 + 50 * (float)k, 100, 40, u"Remove", 1, 16)) pressed = u"Remove " + rows[k];
    return 0;
  };
  frame(20, 70, false, list);  // the pointer on Bob
  first = 1;                   // the list scrolls: Cid moves under the pointer
  frame(20, 70, true, list);
  EXPECT_EQ(pressed, u"Bob");
  first = 0;
  frame(260, 120, false, list);
  frame(260, 120, true, list);
  EXPECT_EQ(pressed, u"Remove Cid");
  // Asked twice on one rectangle in a frame from one place (its hover, then its click), a control
  // is one.
  int32_t hovered = 0, clicked = 0;
  auto ask = [] { return ui_mouse_in(10, 10, 100, 40); };
  auto twice = [&] {
    hovered = ask();
    clicked = ask() && input_click;
    return 0;
  };
  frame(20, 20, false, twice);
  frame(20, 20, true, twice);
  EXPECT_TRUE(hovered);
  EXPECT_TRUE(clicked);
}

// The kinds of area: a row's buttons asked before it lie on it; a region without a click of its own
// covers nothing and is over only where nothing but its parts lies on it; a modal layer lies over
// everything before it; a dialog that holds the screen keeps the scene from the pointer; the
// scene's markers lie under the whole interface.
TEST_F(ClickAreas, RowsRegionsLayersAndTheScene) {
  int32_t row = 0, button = 0, over = 0, marker = 0;
  bool layer = false, hold = false;
  auto screen = [&] {
    marker = ui_mouse_on_marker_px(650, 150, 40);
    over = ui_mouse_over(0, 0, 300, 200);  // the left panel's whole area, for its hint
    ui_panel(0, 0, 300, 200, 0.9f);
    button = ui_button(20, 20, 100, 40, u"Go", 1, 16) ? 1 : ui_mouse_in(20, 20, 100, 40) ? 2 : 0;
    row = ui_mouse_in_holder(10, 10, 280, 60);
    ui_panel(200, 100, 300, 200, 0.9f);  // over the left panel's lower right corner
    if (layer) ui_click_modal_layer();
    if (hold) ui_claim_screen();
    return 0;
  };
  struct Case {
    const char* what;
    int32_t x, y;
    bool layer, hold;
    int32_t button, row, over, marker;
  } cases[] = {
      {"the button on its row", 30, 30, false, false, 2, 1, 1, 0},
      {"the row beside the button", 200, 30, false, false, 0, 1, 1, 0},
      {"the panel's body: its region", 50, 150, false, false, 0, 0, 1, 0},
      {"under the panel over the corner", 250, 150, false, false, 0, 0, 0, 0},
      {"the marker beside the panels", 650, 150, false, false, 0, 0, 0, 1},
      {"the marker under a dialog that holds the screen", 650, 150, false, true, 0, 0, 0, 0},
      {"the button under a modal layer", 30, 30, true, false, 0, 0, 0, 0},
      {"the marker under a modal layer", 650, 150, true, false, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    layer = c.layer, hold = c.hold;
    frame(c.x, c.y, false, screen);
    frame(c.x, c.y, false, screen);
    EXPECT_EQ(button, c.button);
    EXPECT_EQ(row, c.row);
    EXPECT_EQ(over, c.over);
    EXPECT_EQ(marker, c.marker);
  }
  // The top under the pointer, as a click there goes: the row's button, not the row.
  layer = hold = false;
  frame(30, 30, false, screen);
  ASSERT_NE(ui_pointer_top(), nullptr);
  EXPECT_EQ(ui_pointer_top()->kind, UI_CLICK_CONTROL);
  frame(650, 150, false, screen);
  ASSERT_NE(ui_pointer_top(), nullptr);
  EXPECT_EQ(ui_pointer_top()->kind, UI_CLICK_SCENE);
}

// Keys go to the windows the last frame drew, the topmost first; Esc that none takes closes the
// topmost; a window the frame does not draw takes no key and is closed at the frame's end, unless
// it is kept, and one opened during a frame is left for the next frame to draw.
TEST_F(ClickAreas, KeysGoToTheWindowsTheLastFrameDrewAndAnUndrawnOneCloses) {
  for (TestWindow& w : s_w) w = {};
  ui_windows_install(k_ws, 3);
  bool draw0 = true, draw1 = true;
  auto screen = [&] {
    if (s_w[0].open && draw0) ui_window_drawn(&k_w0);
    if (s_w[1].open && draw1) ui_window_drawn(&k_w1);
    return 0;
  };
  s_w[0].open = s_w[1].open = 1;
  frame(0, 0, false, screen);
  EXPECT_TRUE(ui_windows_key('A'));
  EXPECT_EQ(s_w[1].keys, "A") << "the topmost first";
  EXPECT_EQ(s_w[0].keys, "");
  EXPECT_TRUE(ui_windows_char('x'));
  EXPECT_FALSE(ui_windows_key('C')) << "a key no window takes goes to the screen";
  EXPECT_TRUE(ui_windows_key(0x1B));
  EXPECT_FALSE(s_w[1].open) << "Esc closes the topmost";
  EXPECT_TRUE(s_w[0].open);
  EXPECT_TRUE(ui_windows_key('A')) << "the closed window is passed over";
  EXPECT_EQ(s_w[0].keys, "A");
  // The next frame does not draw the first window: no key reaches it, and it is closed.
  s_w[1].open = 1, s_w[0].keys.clear(), s_w[1].keys.clear();
  draw0 = false;
  frame(0, 0, false, screen);
  EXPECT_FALSE(s_w[0].open);
  EXPECT_TRUE(s_w[1].open);
  // One opened during a frame, after its place in it, is drawn by the next frame: not closed.
  frame(0, 0, false, [&] {
    screen();
    s_w[0].open = 1;
    return 0;
  });
  EXPECT_TRUE(s_w[0].open);
  frame(0, 0, false, [] { return 0; });
  EXPECT_FALSE(s_w[0].open) << "not drawn by the next frame either";
  EXPECT_FALSE(s_w[1].open);
  // A kept window stays open undrawn, and takes nothing until a frame draws it; drawn, a modal one
  // takes every key and character.
  s_w[2].open = 1;
  frame(0, 0, false, [] { return 0; });
  EXPECT_TRUE(s_w[2].open);
  EXPECT_FALSE(ui_windows_key('Z'));
  frame(0, 0, false, [] {
    ui_window_drawn(&k_w2);
    return 0;
  });
  EXPECT_TRUE(ui_windows_key('Z'));
  EXPECT_TRUE(ui_windows_char('z'));
  EXPECT_TRUE(ui_windows_key(0x1B));
  EXPECT_FALSE(s_w[2].open);
  ui_windows_install(nullptr, 0);
}

TEST_F(ClickAreas, TheKitsControlsRecordWhereTheyTakeTheClick) {
  ui_scale = 0.5f;
  click_areas_begin();
  const int32_t line = __LINE__ + 1;
  ui_button(100, 200, 300, 40, u"A", 1, 16);
  ui_icon_button(10, 20, 0, nullptr, 0);
  ui_panel(1, 2, 3, 4, 1.0f);
  ui_mouse_on_marker_px(500, 500, 30);
  ASSERT_EQ(ui_click_area_count, 4);
  const UiClickArea& b = ui_click_areas[0];
  EXPECT_EQ(b.kind, UI_CLICK_CONTROL);
  EXPECT_FLOAT_EQ(b.x, 50);
  EXPECT_FLOAT_EQ(b.y, 100);
  EXPECT_FLOAT_EQ(b.w, 150);
  EXPECT_FLOAT_EQ(b.h, 20);
  // Each control is named by where the screen asks for it, not by the kit's own code.
  ASSERT_NE(b.site.file, nullptr);
  EXPECT_NE(std::string(b.site.file).find("click_areas_test.cpp"), std::string::npos) << b.site.file;
  EXPECT_EQ(b.site.line, line);
  EXPECT_EQ(ui_click_areas[1].site.line, line + 1);
  EXPECT_NE(b.label, 0u);
  EXPECT_FLOAT_EQ(ui_click_areas[1].w, 28);
  EXPECT_EQ(ui_click_areas[2].kind, UI_CLICK_PANEL);
  // A marker of the scene records the square around it.
  const UiClickArea& r = ui_click_areas[3];
  EXPECT_EQ(r.kind, UI_CLICK_SCENE);
  EXPECT_FLOAT_EQ(r.x, 470);
  EXPECT_FLOAT_EQ(r.w, 60);
  // A modal layer leaves only what is laid out after it: what it covers takes no click.
  ui_button(100, 200, 300, 40, u"A", 1, 16);
  ui_click_modal_layer();
  ui_button(100, 200, 300, 40, u"A", 1, 16);
  EXPECT_EQ(ui_click_area_count, 1);
}

TEST_F(ClickAreas, TheCheckNamesEachLayoutFault) {
  struct Area {
    char kind;  // 'c' control, 'p' panel, 'h' a row that holds controls, 's' a marker of the scene,
                // 'v' a cover (a notice's band that takes no click)
    float x, y, w, h;
    int32_t line = 1;     // where in the code it was asked
    uint32_t label = 0;   // its label's hash
  };
  struct Case {
    const char* what;
    std::vector<Area> areas;  // in the order laid out
    const char* fault;        // in the one line expected, or null for none
  } cases[] = {
      {"side by side", {{'c', 0, 0, 100, 40}, {'c', 100, 0, 100, 40}}, nullptr},
      {"a shared strip", {{'c', 0, 0, 100, 40}, {'c', 90, 0, 100, 40}}, "two controls share pixels"},
      {"within half a pixel", {{'c', 0, 0, 100.4f, 40}, {'c', 100, 0, 100, 40}}, nullptr},
      {"the same control asked twice", {{'c', 0, 0, 100, 40}, {'c', 0, 0, 100, 40}}, nullptr},
      {"two controls stacked exactly", {{'c', 0, 0, 100, 40, 1}, {'c', 0, 0, 100, 40, 2}}, "two controls share pixels"},
      {"two buttons of one helper stacked", {{'c', 0, 0, 100, 40, 1, 7}, {'c', 0, 0, 100, 40, 1, 8}},
       "two controls share pixels"},
      {"one panel drawn twice", {{'p', 0, 0, 400, 300, 1}, {'p', 0, 0, 400, 300, 2}}, nullptr},
      {"a button in its panel", {{'p', 0, 0, 400, 300}, {'c', 10, 10, 100, 40}}, nullptr},
      {"over the border", {{'p', 0, 0, 400, 300}, {'c', 350, 10, 100, 40}}, "crosses the panel's border"},
      {"under a later panel", {{'c', 10, 10, 100, 40}, {'p', 0, 0, 400, 300}}, "lies under a panel drawn over it"},
      {"a panel in a panel", {{'p', 0, 0, 400, 300}, {'p', 10, 10, 100, 40}}, nullptr},
      {"a panel over a panel", {{'p', 10, 10, 100, 40}, {'p', 0, 0, 400, 300}}, "the later panel covers the first"},
      {"two panels crossing", {{'p', 0, 0, 400, 300}, {'p', 300, 200, 400, 300}}, "panels overlap"},
      {"a button on its row", {{'h', 0, 0, 400, 40}, {'c', 300, 5, 90, 30}}, nullptr},
      {"a row after its button", {{'c', 300, 5, 90, 30}, {'h', 0, 0, 400, 40}}, nullptr},
      {"a button off its row's end", {{'h', 0, 0, 400, 40}, {'c', 350, 5, 90, 30}}, "crosses the border of a row"},
      {"past the right edge", {{'c', 1900, 0, 100, 40}}, "reaches past the screen's edge"},
      {"above the top", {{'c', 10, -20, 100, 40}}, "reaches past the screen's edge"},
      {"no width", {{'p', 10, 10, -40, 40}}, "has no size"},
      {"a marker under a panel and its button",
       {{'s', 80, 80, 56, 56}, {'p', 0, 0, 400, 300}, {'c', 90, 90, 100, 40}, {'s', 100, 100, 56, 56}}, nullptr},
      {"a marker half off the screen", {{'s', -28, 500, 56, 56}}, nullptr},
      {"a marker on a button in no panel", {{'c', 500, 500, 100, 40}, {'s', 540, 500, 56, 56}},
       "a control in no panel lies on a marker"},
      {"a notice's band over a panel's edge", {{'p', 0, 0, 400, 300}, {'v', 350, 100, 300, 46}}, "lies under a cover"},
      {"a notice's band over a button in no panel", {{'c', 500, 500, 100, 40}, {'v', 300, 530, 300, 46}},
       "lies under a cover"},
      {"a dialog over the band", {{'v', 300, 100, 300, 46}, {'p', 0, 0, 800, 600}, {'c', 310, 110, 100, 40}}, nullptr},
      {"a band over a marker of the map", {{'s', 400, 100, 56, 56}, {'v', 300, 100, 300, 46}}, nullptr},
      {"a band beside a panel", {{'p', 0, 0, 400, 300}, {'v', 400, 100, 300, 46}}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui_click_area_count = 0;
    for (const Area& a : c.areas) {
      int32_t kind = a.kind == 'p'   ? UI_CLICK_PANEL
                     : a.kind == 'h' ? UI_CLICK_HOLDER
                     : a.kind == 's' ? UI_CLICK_SCENE
                     : a.kind == 'v' ? UI_CLICK_COVER
                                     : UI_CLICK_CONTROL;
      ui_click_areas[ui_click_area_count++] = {a.x, a.y, a.w, a.h, kind, {"ui/screen.cpp", "screen", a.line}, a.label};
    }
    std::vector<std::string> faults = click_area_faults(1920, 1080);
    if (!c.fault) {
      EXPECT_TRUE(faults.empty()) << faults[0];
      continue;
    }
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find(c.fault), std::string::npos) << faults[0];
  }
}

// A control's text: what lies on a control and was drawn with it is its label, held to 10 units
// and to the control's sides; a map label drawn under a panel laid out before the control is not.
// A line whose middle lies off a control laid out before it but whose glyphs reach onto it is
// drawn over it.
TEST_F(ClickAreas, TheCheckNamesAControlsTextPastReadingOrPastItsSides) {
  struct Text {
    float x, y, w, size;
    int32_t areas;  // areas recorded before it
  };
  struct Case {
    const char* what;
    std::vector<Text> texts;
    const char* fault;  // in the one line expected, or null for none
  } cases[] = {
      {"a label inside its button", {{40, 200, 100, 16, 2}}, nullptr},
      {"a label past reading", {{40, 200, 100, 9.5f, 2}}, "is 9.5 units high"},
      {"a label wider than its button", {{15, 200, 170, 16, 2}}, "runs past the control's sides"},
      {"a label drawn before its button's hit test", {{40, 200, 100, 9, 1}}, "is 9.0 units high"},
      {"a caption beside the button", {{210, 200, 100, 9, 2}}, nullptr},
      {"a map label under the panel", {{10, 200, 60, 9, 0}}, nullptr},
      {"a line over the button's right end", {{140, 214, 200, 16, 2}}, "is drawn over control #1"},
      {"a line over the button's foot", {{60, 222, 100, 16, 2}}, "is drawn over control #1"},
      {"a line touching the button's foot", {{60, 229.8f, 100, 16, 2}}, nullptr},
      {"a line the button is drawn over", {{140, 214, 200, 16, 1}}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui_click_area_count = 0;
    ui_click_areas[ui_click_area_count++] = {0, 150, 400, 300, UI_CLICK_PANEL, {"ui/screen.cpp", "screen", 1}, 0};
    ui_click_areas[ui_click_area_count++] = {30, 190, 120, 40, UI_CLICK_CONTROL, {"ui/screen.cpp", "screen", 2}, 0};
    ui_click_text_count = 0;
    for (const Text& t : c.texts)
      ui_click_texts[ui_click_text_count++] = {t.x, t.y, t.w, t.size, t.areas, {u'O', u'K'}, t.y, t.y + t.size};
    std::vector<std::string> faults = click_area_faults(1920, 1080);
    if (!c.fault) {
      EXPECT_TRUE(faults.empty()) << faults[0];
      continue;
    }
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find(c.fault), std::string::npos) << faults[0];
    EXPECT_NE(faults[0].find("\"OK\" "), std::string::npos) << faults[0];
  }
}

// A panel's texts, laid out with the interface font: a line drawn on a framed panel keeps its
// glyphs inside the frame (the rim at the sides, the bevelled line 7 units in along the top and the
// bottom, the rim alone on a panel too small for that line), each glyph as high and as low as it
// reaches; a label of the map drawn before the panel, or a line on a bare claim, is not the panel's.
TEST_F(ClickAreas, TheCheckHoldsAPanelsTextsInsideItsFrame) {
  click_areas_real_font();
  struct Case {
    const char* what;
    const char16_t* text;
    float x, y;       // pixels (the scale is 1); x is the line's right end where right is set
    char on;          // 'p' the framed panel (0, 0, 400 x 100), 'b' a bare claim there, 'm' a map
                      // label drawn before the panel, 's' a small panel (10, 70, 200 x 28) on it
    bool right, fault;
  } cases[] = {
      {"a line clear of the frame", u"Height", 20, 40, 'p', false, false},
      {"descenders on the bevelled bottom line", u"Height", 20, 70, 'p', false, true},
      {"capitals alone as low", u"HEIGHT", 20, 70, 'p', false, false},
      {"a breve on the bevelled top line", u"Йод", 20, 3, 'p', false, true},
      {"capitals alone as high", u"Код", 20, 3, 'p', false, false},
      {"past the right rim", u"Height", 399, 40, 'p', true, true},
      {"a map label under the panel", u"Height", 20, 70, 'm', false, false},
      {"a line on a bare claim", u"Height", 20, 70, 'b', false, false},
      {"a line on a small panel, held to its own rim", u"HEIGHT", 20, 74, 's', false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    click_areas_begin();
    if (c.on == 'm') ui_text(c.x, c.y, 20, c.text, 1, 1, 1, 1, 0);
    if (c.on == 'b') ui_claim_clicks(0, 0, 400, 100);
    else ui_panel(0, 0, 400, 100, 1.0f);
    if (c.on == 's') ui_panel(10, 70, 200, 28, 1.0f);
    if (c.on != 'm') ui_text(c.x, c.y, c.on == 's' ? 16 : 20, c.text, 1, 1, 1, 1, c.right ? 2 : 0);
    ui_click_recording = 0;
    std::vector<std::string> faults = click_area_faults(1920, 1080);
    if (!c.fault) {
      EXPECT_TRUE(faults.empty()) << faults[0];
      continue;
    }
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("runs onto the frame of panel #0"), std::string::npos) << faults[0];
  }
}

// The shapes the screens are laid out at: the sweep reaches from 5:4 to 32:9 in small steps over
// the heights of real screens, and a player's own list replaces them all; a list written wrongly
// (a blank, a sign, an empty size, a comma after the last) stops the test program with exit code 2
// rather than leave the checks on shapes it does not name.
TEST_F(ClickAreas, TheShapesSweepEveryAspectAndTakeAPlayersOwnList) {
  // In a fresh process of its own, which has not read the list yet.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("DV_SCREEN_SHAPES", "1600x900,", 1);
        screen_shapes("en");
      },
      ::testing::ExitedWithCode(2), "DV_SCREEN_SHAPES: not a list of sizes");
  struct Case {
    const char* list;
    std::vector<std::pair<int32_t, int32_t>> sizes;  // none and no error: no list
    bool error;
  } cases[] = {
      {nullptr, {}, false},
      {"", {}, false},
      {"1600x900", {{1600, 900}}, false},
      {"1600x900,2880x1800", {{1600, 900}, {2880, 1800}}, false},
      {"1366X768", {{1366, 768}}, false},
      {"1600*900", {}, true},
      {"1600x", {}, true},
      {"1600x900,abc", {}, true},
      {"1600x900;1280x720", {}, true},
      {"320x200", {}, true},
      {"99999x900", {}, true},
      {"1600x9000000000000000000", {}, true},
      {",", {}, true},
      {"1366x768,", {}, true},
      {"1600x900,,1280x720", {}, true},
      {" 1600x900", {}, true},
      {"1600x900 ", {}, true},
      {"1600x 900", {}, true},
      {"1600x900, 1280x720", {}, true},
      {"+1600x+900", {}, true},
      {"1600x-900", {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list ? c.list : "(no list)");
    std::string error;
    std::vector<ScreenShape> got = screen_shapes_parse(c.list, &error);
    EXPECT_EQ(!error.empty(), c.error) << error;
    ASSERT_EQ(got.size(), c.sizes.size());
    for (size_t i = 0; i < got.size(); i++) {
      EXPECT_EQ(got[i].w, c.sizes[i].first);
      EXPECT_EQ(got[i].h, c.sizes[i].second);
      EXPECT_EQ(std::string(got[i].name), std::to_string(c.sizes[i].first) + "x" + std::to_string(c.sizes[i].second));
    }
  }

  // The built-in shapes (a player's own list in DV_SCREEN_SHAPES stands in their place).
  const char* given = getenv("DV_SCREEN_SHAPES");
  if (given && *given) return;
  const std::vector<ScreenShape>& en = screen_shapes("en");
  const std::vector<ScreenShape>& ru = screen_shapes("ru");
  ASSERT_GT(en.size(), 50u);
  EXPECT_GT(ru.size(), 6u + 10u);
  EXPECT_LT(ru.size(), en.size());
  double low = 9.0, high = 0.0, widest_step = 0.0, previous = 0.0;
  int32_t shortest = 9999, tallest = 0;
  for (size_t i = 6; i < en.size(); i++) {
    double aspect = (double)en[i].w / en[i].h;
    low = std::min(low, aspect), high = std::max(high, aspect);
    if (i > 6) widest_step = std::max(widest_step, aspect / previous);
    previous = aspect;
    shortest = std::min(shortest, en[i].h), tallest = std::max(tallest, en[i].h);
  }
  EXPECT_NEAR(low, 5.0 / 4.0, 0.005);
  EXPECT_NEAR(high, 32.0 / 9.0, 0.005);
  EXPECT_LT(widest_step, 1.025) << "neighbouring aspect ratios at most 2.5 % apart";
  EXPECT_EQ(shortest, 768);
  EXPECT_EQ(tallest, 2160);
  for (const ScreenShape& s : k_screen_shapes) {
    bool in_both = false;
    for (const ScreenShape& r : ru) in_both = in_both || (r.w == s.w && r.h == s.h);
    EXPECT_TRUE(in_both) << s.name;
  }
}

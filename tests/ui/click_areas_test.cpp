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
  static bool on(int32_t x, int32_t y) {
    mouse_x = x, mouse_y = y;
    return ui_mouse_on_drawn_panel() != 0;
  }
};

}  // namespace

TEST_F(ClickAreas, APanelKeepsTheClicksFromTheSceneWhileItIsOnTheScreen) {
  ui_click_frame_begin();
  ui_panel(100, 100, 200, 100, 0.9f);
  ui_tip_panel(600, 100, 200, 100, 0.9f);
  EXPECT_TRUE(on(100, 100)) << "the left and top edges are the panel's";
  EXPECT_TRUE(on(299, 199));
  EXPECT_FALSE(on(300, 150)) << "the right edge is not";
  EXPECT_FALSE(on(700, 150)) << "a hint that follows the mouse leaves the click to what it covers";
  // Between frames the panel is on the screen for both questions.
  mouse_x = mouse_y = 150;
  EXPECT_TRUE(ui_mouse_on_drawn_panel());
  EXPECT_TRUE(ui_mouse_on_panel_before_drawing());
  // The next frame has no panel there (it closed). A pick made after the frame's panels are
  // drawn sees it gone, so the first click after it reaches the scene; a pick made before them
  // keeps the last frame's panel for the one it cannot see yet.
  ui_click_frame_begin();
  EXPECT_FALSE(ui_mouse_on_drawn_panel());
  EXPECT_TRUE(ui_mouse_on_panel_before_drawing());
  ui_click_frame_begin();
  EXPECT_FALSE(ui_mouse_on_panel_before_drawing()) << "two frames without the panel";
  // A panel that its code closed in the frame that drew it is off the screen after that frame,
  // for both questions; one drawn before it stays.
  ui_click_frame_begin();
  ui_panel(100, 100, 200, 100, 0.9f);
  int32_t mark = ui_claims_mark();
  ui_panel(400, 100, 200, 100, 0.9f);
  ui_claims_withdraw(mark);
  EXPECT_TRUE(on(150, 150));
  EXPECT_FALSE(on(450, 150)) << "the closed panel, between the frames";
  ui_click_frame_begin();
  EXPECT_FALSE(ui_mouse_on_panel_before_drawing()) << "the closed panel, before the next frame's panels";
  mouse_x = mouse_y = 150;
  EXPECT_TRUE(ui_mouse_on_panel_before_drawing());
  // A tall layout shifted up: the panel and the mouse are compared as shown.
  ui_set_tall_offset(1200);
  mouse_x = mouse_y = 150;
  ui_click_frame_begin();
  ui_panel(100, 100, 200, 100, 0.9f);
  EXPECT_TRUE(ui_mouse_on_drawn_panel());
  ui_click_areas_reset();
  EXPECT_FALSE(ui_mouse_on_panel_before_drawing());
}

TEST_F(ClickAreas, TheKitsControlsRecordWhereTheyTakeTheClick) {
  ui_scale = 0.5f;
  click_areas_begin();
  const int32_t line = __LINE__ + 1;
  ui_button(100, 200, 300, 40, u"A", 1, 16);
  ui_icon_button(10, 20, 0, nullptr, 0);
  ui_mouse_over(0, 0, 4000, 4000);  // a hover that takes no click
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
  // A marker of the scene records the square around it and takes the click inside the circle.
  const UiClickArea& r = ui_click_areas[3];
  EXPECT_EQ(r.kind, UI_CLICK_SCENE);
  EXPECT_FLOAT_EQ(r.x, 470);
  EXPECT_FLOAT_EQ(r.w, 60);
  mouse_x = mouse_y = 475;
  EXPECT_FALSE(ui_mouse_on_marker_px(500, 500, 30)) << "the square's corner";
  mouse_x = 500, mouse_y = 529;
  EXPECT_TRUE(ui_mouse_on_marker_px(500, 500, 30));
  // A modal layer said to be due leaves only what is laid out after it, and what was laid out
  // before it was said to be due, which answered the mouse under it, under an area over the
  // whole screen; so does a layer that was not said to be due.
  ui_modal_layer_due();
  ui_button(100, 200, 300, 40, u"A", 1, 16);
  ui_click_modal_layer();
  ui_button(100, 200, 300, 40, u"A", 1, 16);
  ASSERT_EQ(ui_click_area_count, 8);  // the four above, the marker asked twice more, the screen, the button
  EXPECT_EQ(ui_click_areas[5].kind, UI_CLICK_SCENE);
  const UiClickArea& screen = ui_click_areas[6];
  EXPECT_EQ(screen.kind, UI_CLICK_PANEL);
  EXPECT_FLOAT_EQ(screen.w, 1920);
  EXPECT_FLOAT_EQ(screen.h, 1080);
  click_areas_begin();
  ui_modal_layer_due();
  ui_button(100, 200, 300, 40, u"A", 1, 16);
  ui_click_modal_layer();
  ui_button(100, 200, 300, 40, u"A", 1, 16);
  EXPECT_EQ(ui_click_area_count, 1);
  click_areas_begin();
  ui_button(100, 200, 300, 40, u"A", 1, 16);
  ui_click_modal_layer();
  EXPECT_EQ(ui_click_area_count, 2);
  EXPECT_FALSE(click_area_faults(1920, 1080).empty()) << "the button under the layer";
}

// A pop-up said to be due over a window: until it is drawn on its rectangle, nothing laid out
// under it finds the mouse there (a button, a hover, a marker of the scene), while beside it the
// window's controls answer as ever; drawn, it stands over the window, and the next frame forgets it.
TEST_F(ClickAreas, APanelDueKeepsTheMouseFromWhatLiesUnderItUntilItIsDrawn) {
  click_areas_begin();
  ui_click_frame_begin();
  mouse_x = 150, mouse_y = 150;
  ui_panel_due(100, 100, 200, 100);
  EXPECT_EQ(ui_click_areas[0].kind, UI_CLICK_DUE);
  ui_panel(0, 0, 800, 600, 0.9f);
  input_click = 1;
  EXPECT_FALSE(ui_button(120, 120, 100, 40, u"Add", 1, 16));
  EXPECT_FALSE(ui_mouse_over(0, 0, 800, 600));
  EXPECT_FALSE(ui_mouse_on_marker_px(150, 150, 30));
  EXPECT_EQ(input_click, 1) << "the click is left for the pop-up";
  mouse_x = 350;
  EXPECT_TRUE(ui_button(320, 120, 100, 40, u"Block", 1, 16)) << "beside the pop-up";
  mouse_x = 150, input_click = 1;
  ui_panel(100, 110, 200, 100, 0.9f);
  EXPECT_FALSE(ui_mouse_over(0, 0, 800, 600)) << "another rectangle is not the pop-up";
  ui_panel(100, 100, 200, 100, 0.9f);
  EXPECT_TRUE(ui_button(110, 150, 90, 40, u"Yes", 1, 16)) << "the pop-up's own answer";
  ui_panel_due(100, 100, 200, 100);
  ui_click_frame_begin();
  EXPECT_TRUE(ui_mouse_over(0, 0, 800, 600)) << "the next frame";
}

TEST_F(ClickAreas, TheCheckNamesEachLayoutFault) {
  struct Area {
    char kind;  // 'c' control, 'p' panel, 'h' a row that holds controls, 's' a marker of the scene,
                // 'v' a cover (a notice's band that takes no click), 'd' a panel said to be due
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
      // A pop-up whose answer is asked before the window under it, drawn again over the window:
      // the window's button under it takes the click there unless the pop-up was said to be due.
      {"a pop-up drawn again over a window's button",
       {{'p', 100, 100, 300, 100, 1}, {'c', 110, 150, 100, 40, 2}, {'p', 0, 0, 800, 600, 3}, {'c', 250, 110, 100, 40, 4},
        {'p', 100, 100, 300, 100, 1}, {'c', 110, 150, 100, 40, 2}},
       "lies under a panel drawn over it"},
      {"a pop-up due over a window's buttons",
       {{'p', 100, 100, 300, 100, 1}, {'c', 110, 150, 100, 40, 2}, {'d', 100, 100, 300, 100, 5}, {'p', 0, 0, 800, 600, 3},
        {'c', 250, 110, 200, 40, 4}, {'c', 120, 140, 60, 20, 6}, {'p', 100, 100, 300, 100, 1}, {'c', 110, 150, 100, 40, 2}},
       nullptr},
      {"a window's button beside the due pop-up",
       {{'d', 100, 100, 300, 100, 5}, {'p', 0, 0, 800, 600, 3}, {'c', 450, 110, 200, 40, 4}, {'c', 420, 120, 60, 20, 6},
        {'p', 100, 100, 300, 100, 1}},
       "two controls share pixels"},
      {"a pop-up due and never drawn", {{'d', 100, 100, 300, 100, 5}, {'p', 0, 0, 800, 600, 3}},
       "the panel said to be due is never drawn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui_click_area_count = 0;
    for (const Area& a : c.areas) {
      int32_t kind = a.kind == 'p'   ? UI_CLICK_PANEL
                     : a.kind == 'h' ? UI_CLICK_HOLDER
                     : a.kind == 's' ? UI_CLICK_SCENE
                     : a.kind == 'v' ? UI_CLICK_COVER
                     : a.kind == 'd' ? UI_CLICK_DUE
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

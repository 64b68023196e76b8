// The widget kit through the recording backend: rectangles with the offset and the filter,
// panels in both looks, buttons' hit test, looks, label room and click latch, and the shift of tall
// layouts with the mouse moved to match.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/app_main.h"
#include "app/input.h"
#include "support/ui_fake.h"
#include "ui/ui.h"

namespace {

struct KitTest : ::testing::Test {
  void SetUp() override {
    ui_fake_install();
    for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 23;
    ui_scale = 1.0f;
    ui_y_offset = 0;
    ui_theme = 1;
    ui_hover = 0;
    input_click = 0;
    screen_w = 1920;
    screen_h = 1080;
    mouse_x = mouse_y = -100;
  }
};

void expect_rect(const UiFakeOp* o, float x, float y, float w, float h, const char* what) {
  EXPECT_FLOAT_EQ(o->x, x) << what;
  EXPECT_FLOAT_EQ(o->y, y) << what;
  EXPECT_FLOAT_EQ(o->w, w) << what;
  EXPECT_FLOAT_EQ(o->h, h) << what;
}

}  // namespace

TEST_F(KitTest, RectangleTakesTheOffsetAndTheFilter) {
  ui_y_offset = -120;
  ui_fill_rect(10, 200, 30, 40, 0.2f, 0.7f, 0.85f, 0.3f);
  ui_theme = 0;
  ui_fill_rect(10, 200, 30, 40, 0.2f, 0.7f, 0.85f, 0.3f);
  auto r = ui_fake_state.rects();
  ASSERT_EQ(r.size(), 2u);
  expect_rect(r[0], 10, 80, 30, 40, "shifted");
  EXPECT_FLOAT_EQ(r[0]->r, 0.85f);  // amber
  EXPECT_FLOAT_EQ(r[0]->a, 0.3f);   // alpha untouched
  EXPECT_FLOAT_EQ(r[1]->r, 0.2f);   // theme off: as given
}

TEST_F(KitTest, PanelLooks) {
  ui_scale = 2.0f;
  // Flat: background and two lines.
  ui_theme = 0;
  ui_panel(100, 100, 400, 200, 0.7f);
  auto r = ui_fake_state.rects();
  ASSERT_EQ(r.size(), 3u);
  expect_rect(r[0], 100, 100, 400, 200, "flat background");
  EXPECT_FLOAT_EQ(r[0]->a, 0.7f);
  expect_rect(r[1], 100, 100, 400, 4, "flat top line");
  expect_rect(r[2], 100, 298, 400, 2, "flat bottom line");
  // Framed, 200 x 100 units at scale 2: background, stripes at 8, 17, ... 89 units below the
  // top (while below h - 6), four 2.5-unit borders, two inner lines and four rivets.
  ui_theme = 1;
  ui_fake_clear();
  ui_panel(100, 100, 400, 200, 1.0f);
  r = ui_fake_state.rects();
  ASSERT_EQ(r.size(), 1u + 10u + 4u + 2u + 8u);
  expect_rect(r[1], 108, 116, 384, 2, "first stripe");
  expect_rect(r[10], 108, 100 + 89 * 2, 384, 2, "last stripe");
  EXPECT_FLOAT_EQ(r[10]->a, 0.45f);
  expect_rect(r[11], 100, 100, 400, 5, "top border");
  expect_rect(r[12], 100, 295, 400, 5, "bottom border");
  expect_rect(r[13], 100, 100, 5, 200, "left border");
  expect_rect(r[14], 495, 100, 5, 200, "right border");
  expect_rect(r[15], 112, 112, 376, 2, "upper inner line");
  expect_rect(r[16], 112, 286, 376, 2, "lower inner line");
  // A rivet: the dark 6-unit square, then the light 3-unit one towards its upper left.
  expect_rect(r[17], 116 - 6, 116 - 6, 12, 12, "rivet");
  expect_rect(r[18], 116 - 4, 116 - 4, 6, 6, "rivet light");
  expect_rect(r[23], 484 - 6, 284 - 6, 12, 12, "last rivet");
  // Too small for the inner lines and rivets: 60 units wide exactly.
  ui_fake_clear();
  ui_panel(0, 0, 120, 200, 1.0f);
  EXPECT_EQ(ui_fake_state.rects().size(), 1u + 10u + 4u);
}

TEST_F(KitTest, ButtonHitTestEdges) {
  ui_scale = 0.5f;  // the button covers pixels [50, 150) x [50, 75)
  struct Case {
    int32_t mx, my, hovered;
  } cases[] = {{50, 50, 1}, {149, 74, 1}, {150, 60, 0}, {100, 75, 0}, {49, 60, 0}, {100, 49, 0}};
  // One button, drawn from one place in the code every frame.
  auto button = [] { return ui_button(100, 100, 200, 50, u"OK", 1, 20); };
  for (const Case& c : cases) {
    ui_fake_clear();
    button();  // the frame the player sees
    mouse_x = c.mx;
    mouse_y = c.my;
    ui_hover = 0;
    input_click = 1;
    ui_fake_clear();
    EXPECT_EQ(button(), c.hovered) << c.mx << "," << c.my;
    EXPECT_EQ(ui_hover, c.hovered);
    EXPECT_EQ(input_click, 1 - c.hovered);
  }
}

// The click goes to the enabled button the last frame showed on top under the mouse: of two that
// overlap, the one drawn later; a disabled one on top takes it from none and shows no pointer.
TEST_F(KitTest, TheClickGoesToTheButtonShownOnTopUnderTheMouse) {
  int32_t a = 0, b = 0, c = 0;
  auto frame = [&](int32_t enabled_c) {
    a = ui_button(100, 100, 200, 50, u"A", 1, 20);
    b = ui_button(120, 110, 200, 50, u"B", 1, 20);
    c = ui_button(500, 500, 100, 40, u"C", enabled_c, 20);
  };
  frame(1);
  mouse_x = 150, mouse_y = 120;
  input_click = 1;
  ui_fake_clear();
  frame(1);
  EXPECT_EQ(a, 0) << "under the later button";
  EXPECT_EQ(b, 1);
  EXPECT_EQ(input_click, 0);
  // Without a click, hovering sets the cursor kind.
  ui_hover = 0;
  ui_fake_clear();
  frame(1);
  EXPECT_EQ(ui_hover, 1);
  // A disabled button neither takes the click nor shows the pointer.
  mouse_x = 520, mouse_y = 520;
  input_click = 1;
  ui_hover = 0;
  ui_fake_clear();
  frame(0);
  EXPECT_EQ(c, 0);
  EXPECT_EQ(ui_hover, 0);
  EXPECT_EQ(input_click, 1) << "it waits for the frame's end";
  ui_fake_clear();
  EXPECT_EQ(input_click, 0) << "and ends with its frame";
}

TEST_F(KitTest, ButtonLooks) {
  struct Case {
    int32_t theme, enabled, hovered;
    size_t rects;
    float background[4];
    float label[4];  // the label colour as drawn (after the filter)
  } cases[] = {
      // Framed: background, overlay when hovered, four edges, two rivets of two squares.
      {1, 1, 1, 1 + 1 + 4 + 4, {0.2f, 0.13f, 0.06f, 0.95f}, {1.0f, 0.9f, 0.66f, 1.0f}},
      {1, 1, 0, 1 + 4 + 4, {0.2f, 0.13f, 0.06f, 0.95f}, {1.0f, 0.9f, 0.66f, 1.0f}},
      {1, 0, 1, 1 + 4 + 4, {0.09f, 0.07f, 0.045f, 0.95f}, {1.0f, 0.9f, 0.66f, 0.45f}},
      // Flat: background, overlay when hovered, the accent bar; white label.
      {0, 1, 1, 1 + 1 + 1, {0.04f, 0.16f, 0.2f, 0.9f}, {1.0f, 1.0f, 1.0f, 1.0f}},
      {0, 0, 0, 1 + 1, {0.03f, 0.05f, 0.06f, 0.9f}, {1.0f, 1.0f, 1.0f, 0.4f}},
  };
  for (const Case& c : cases) {
    ui_theme = c.theme;
    ui_scale = 2.0f;
    mouse_x = c.hovered ? 250 : 10;
    mouse_y = c.hovered ? 220 : 10;
    auto button = [&] { ui_button(100, 100, 200, 40, u"Go", c.enabled, 20); };
    ui_fake_clear();
    button();  // the frame before, which shows it
    ui_fake_clear();
    button();
    auto r = ui_fake_state.rects();
    ASSERT_EQ(r.size(), c.rects) << c.theme << c.enabled << c.hovered;
    expect_rect(r[0], 200, 200, 400, 80, "background");
    EXPECT_FLOAT_EQ(r[0]->r, c.background[0]);
    EXPECT_FLOAT_EQ(r[0]->a, c.background[3]);
    // The label: centred on the button, its 1.2 x size cell centred vertically.
    auto t = ui_fake_state.colour_passes();
    ASSERT_EQ(t.size(), 1u);
    EXPECT_EQ(t[0]->text(), u"Go");
    const UiFakeGlyph& q = t[0]->glyphs[0];
    float size = 40.0f, width = 2 * 23 * size / 46;
    EXPECT_FLOAT_EQ(q.x, 400 - width / 2 - size * 4 / 46);
    EXPECT_FLOAT_EQ(q.y, 200 + (80 - 1.2f * size) / 2 - size * 2 / 46);
    EXPECT_FLOAT_EQ(q.r, c.label[0]);
    EXPECT_FLOAT_EQ(q.g, c.label[1]);
    EXPECT_FLOAT_EQ(q.b, c.label[2]);
    EXPECT_FLOAT_EQ(q.a, c.label[3]);
  }
  // Framed rivets sit 7 units in from each end on the middle line; a button 26 units high or
  // less, or 60 wide or less, has none.
  ui_fake_clear();
  ui_theme = 1;
  ui_scale = 1.0f;
  mouse_x = mouse_y = -100;
  ui_button(100, 100, 200, 40, u"", 1, 20);
  auto r = ui_fake_state.rects();
  ASSERT_EQ(r.size(), 9u);
  expect_rect(r[5], 107 - 3, 120 - 3, 6, 6, "left rivet");
  expect_rect(r[7], 293 - 3, 120 - 3, 6, 6, "right rivet");
  ui_fake_clear();
  ui_button(100, 100, 200, 26, u"", 1, 20);
  ui_button(100, 100, 60, 40, u"", 1, 20);
  EXPECT_EQ(ui_fake_state.rects().size(), 10u);
}

// A label wider than the room inside its button's rivets (10 units in from each end, with 6 more
// clear), or inside the edges of a button without them, is drawn smaller, centred as before; a
// label that fits keeps its size. It never shrinks under 10 units (or the size asked, where that
// is less): there it runs past its room, and the kit says the button does not hold it. Each
// glyph advances half the size here.
TEST_F(KitTest, AButtonsLabelKeepsClearOfItsRivets) {
  struct Case {
    const char* name;
    int32_t theme;
    float w, h;
    const char16_t* label;
    float given, drawn;  // the size asked for and the size the label is drawn at
    float left, right;   // where the label's ink may run, in units from the button's left edge
    int32_t holds;       // ui_button_holds
  } cases[] = {
      {"fits: its own size", 1, 200, 40, u"Fits the room", 20, 20, 16, 184, 1},
      {"too wide for the rivets", 1, 150, 36, u"Keep the distance now", 15, 15 * 118.0f / 157.5f, 16, 134, 1},
      {"too wide, a low button without rivets", 1, 116, 26, u"Upgrade the module", 14, 14 * 104.0f / 126.0f, 6, 110, 1},
      {"too wide, the flat look", 0, 150, 36, u"Keep the distance now", 15, 15 * 138.0f / 157.5f, 6, 144, 1},
      // 15 glyphs: 120 units at 16 in a room of 48 would need 6.4; at 10 the label is 75 wide.
      {"past reading: held at 10", 1, 60, 34, u"Bastion Bastion", 16, 10, -7.5f, 67.5f, 0},
      {"asked smaller than 10: held at its size", 1, 60, 34, u"Bastion Bastion", 8, 8, 0, 60, 0},
  };
  for (const Case& c : cases) {
    ui_fake_clear();
    ui_theme = c.theme;
    ui_scale = 2.0f;
    ui_button(100, 100, c.w, c.h, c.label, 1, c.given);
    auto t = ui_fake_state.colour_passes();
    ASSERT_EQ(t.size(), 1u) << c.name;
    float ink_left = 1e9f, ink_right = -1e9f;
    for (const UiFakeGlyph& q : t[0]->glyphs) {
      // The quad is 64/46 of the size and starts 4/46 of it before the pen.
      float px = q.side * 46.0f / 64.0f, pen = q.x + px * 4.0f / 46.0f;
      EXPECT_NEAR(px, 2 * c.drawn, 0.01f) << c.name;
      ink_left = std::min(ink_left, pen);
      ink_right = std::max(ink_right, pen + (float)ui_glyph_advance[q.glyph] * px / 46.0f);
    }
    EXPECT_GE(ink_left, 2 * (100 + c.left) - 0.01f) << c.name;
    EXPECT_LE(ink_right, 2 * (100 + c.right) + 0.01f) << c.name;
    EXPECT_NEAR(ink_left + ink_right, 2 * (200 + c.w), 0.01f) << c.name << ": centred";
    // The 1.2 x size cell of the label stays centred on the button's height.
    EXPECT_NEAR(t[0]->glyphs[0].y, 2 * (100 + (c.h - 1.2f * c.drawn) / 2 - c.drawn * 2 / 46), 0.01f) << c.name;
    EXPECT_FLOAT_EQ(ui_button_label_size(c.w, c.h, c.label, c.given), c.drawn) << c.name;
    EXPECT_EQ(ui_button_holds(c.w, c.h, c.label, c.given), c.holds) << c.name;
  }
}

TEST_F(KitTest, TallOffsetShiftsDrawingUpAndTheMouseDown) {
  struct Case {
    int32_t screen_h;
    float design;
    int32_t offset;
  } cases[] = {{1080, 1200, -120}, {1080, 1080, 0}, {1080, 900, 0}, {720, 1440, -240}, {1080, 0, 0}, {1440, 1081, -1}};
  for (const Case& c : cases) {
    screen_h = c.screen_h;
    ui_y_offset = 0;
    mouse_y = 500;
    ui_set_tall_offset(c.design);
    EXPECT_EQ(ui_y_offset, c.offset) << c.screen_h << " " << c.design;
    EXPECT_EQ(mouse_y, 500 - c.offset) << c.screen_h << " " << c.design;
    ui_set_tall_offset(0);
    EXPECT_EQ(ui_y_offset, 0);
    EXPECT_EQ(mouse_y, 500);
  }
  // A button at 1150 units of a 1200-unit layout on a 1080-pixel screen is drawn at 1030
  // pixels, and the real mouse there hits it.
  screen_h = 1080;
  mouse_x = 150;
  mouse_y = 1040;
  auto bottom = [] { return ui_button(100, 1150, 200, 40, u"Bottom", 1, 20); };
  ui_set_tall_offset(1200);
  bottom();  // the frame before, which shows it
  ui_set_tall_offset(0);
  input_click = 1;
  ui_fake_clear();
  ui_set_tall_offset(1200);
  EXPECT_EQ(mouse_y, 1040 + 120);
  EXPECT_EQ(bottom(), 1);
  EXPECT_FLOAT_EQ(ui_fake_state.rects()[0]->y, 1030.0f);
  // Text is shifted too.
  EXPECT_FLOAT_EQ(ui_fake_state.colour_passes()[0]->glyphs[0].y, 1150 + (40 - 24) / 2.0f - 120 - 20 * 2 / 46.0f);
  ui_set_tall_offset(0);
  EXPECT_EQ(mouse_y, 1040);
}

// The check that a screen works at every shape of screen: it lays the screen out on the
// recording kit at each size below, collects every area that takes a click (each control's own
// hit test and each panel), and names each pair that shares pixels and each area that leaves
// the screen. No GL: the recording backend and the real font's advances.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "ui/ui.h"

struct ScreenShape {
  int32_t w, h;
  char name[16];  // "1280x1024"
};
// The six named shapes: 5:4, 4:3, 16:10, 16:9, 21:9 and 32:9.
inline constexpr ScreenShape k_screen_shapes[] = {{1280, 1024, "1280x1024"}, {1024, 768, "1024x768"},
                                                  {1280, 800, "1280x800"},   {1920, 1080, "1920x1080"},
                                                  {2560, 1080, "2560x1080"}, {3840, 1080, "3840x1080"}};

// The shapes a screen is laid out at in one language. English takes the six named shapes and a
// sweep of aspect ratios from 5:4 to 32:9 in small steps, each at another height from 768 to
// 2160 (a layout tuned to six shapes passes there and fails between them; the pixels per unit
// change where rounding puts an edge); Russian, whose texts run longest, takes the six and every
// third shape of the sweep. DV_SCREEN_SHAPES ("1600x900,2880x1800") puts its sizes in place of
// all of them, in both languages, so that a player's reported screen is checked as it is.
const std::vector<ScreenShape>& screen_shapes(const char* lang);
// Every shape of either language, each once: for a check that does not depend on the language.
const std::vector<ScreenShape>& screen_shapes_all();
// The shapes of a check that sweeps sizes of its own (finer than the shapes above, where a
// layout depends on the width alone): own, or DV_SCREEN_SHAPES's sizes in their place.
std::vector<ScreenShape> screen_shapes_or_given(const std::vector<ScreenShape>& own);
// The sizes a list such as DV_SCREEN_SHAPES names ("WxH,WxH,...": digits, an x, digits, the sizes
// parted by single commas), each from 640 x 480 to 16384 x 8640; none for no list or an empty one,
// and none with the error set for a malformed one (a blank, a sign, an empty size or a comma after
// the last). A malformed list stops the test program with exit code 2 and a message: a check that
// quietly fell back to the built-in shapes would claim a screen it never laid out.
std::vector<ScreenShape> screen_shapes_parse(const char* list, std::string* error);

// The faults among the recorded areas (ui_click_areas), one line each:
// - two controls share pixels (a click on one lands on whichever is asked first), unless one is
//   a row that holds the other (ui_mouse_in_holder);
// - a control crosses a panel's border, or lies under a panel laid out after it (drawn over it);
// - two panels overlap where neither holds the other;
// - an area lies under a cover laid out after it (ui_mark_cover: a notice line that takes no
//   click), the scene's markers aside;
// - a control in no panel lies on a marker of the scene (ui_mouse_on_marker_px), which panels
//   hide and other markers may crowd;
// - an area reaches past the screen's edges (a marker may), or has no size;
// - a control's text (a line recorded in ui_click_texts whose middle lies on the control, drawn
//   with it rather than under a panel laid out between them) is under UI_LABEL_LEAST (10 units)
//   high, or runs past the control's left or right side;
// - a text's glyphs reach onto a control laid out before it whose area its line's middle lies off
//   (a line of another part of the screen drawn over the control);
// - a panel's text (a line whose middle lies on a framed panel laid out before it, the last such
//   one: a panel drawn on another holds its own lines) runs onto the panel's frame: past its rim
//   (2.5 units) at a side, or, up or down, past the bevelled line 7 units in (the rim alone on a
//   panel of 60 x 30 units or less), each glyph as high and as low as its ink reaches in the
//   interface font (a descender's foot, a breve).
// An area recorded twice from one place in the code with one label (a control asked for its
// hover and its click, a layout measured and then drawn) counts once; the same rectangle from
// two places, or with two labels, is two controls stacked on each other.
std::vector<std::string> click_area_faults(int32_t screen_w, int32_t screen_h);

// Whether the record holds a panel drawn by the function of that name ("update_banner"). A draw
// given to the check returns it to say that its screen was reached: a dialog that stopped
// opening leaves a bare screen, whose areas pass the check all the same.
bool click_areas_recorded_panel(const char* function);
// The same for a screen without a panel of its own (the main menu) or one that shares its panel
// (the skill tree on the soldier panel): whether the record holds any area that function laid out.
bool click_areas_recorded_by(const char* function);
// Whether the record holds a line of text that begins as `text` does (as far as the record keeps a
// line's first units, colour codes left out): for a screen whose last draw is a line (a page of
// two lines, a menu whose last button is its own), what only that screen draws.
bool click_areas_recorded_text(const char16_t* text);
// The areas in the record that the function of that name laid out, in the order laid out.
std::vector<UiClickArea> click_areas_recorded_from(const char* function);
// Whether the record holds an area from the same place in the code on the same rectangle as b
// (from a frame recorded before): what the frame of a click still draws where it stood.
bool click_areas_recorded_again(const UiClickArea& b);
// Whether a recorded control or row holds the pixel (x, y) (as shown): a control that reacts to
// the mouse there asked the kit for its area.
bool click_areas_recorded_control_at(float x, float y);

// Sets the screen to the shape (screen_w, screen_h, ui_scale) and the mouse far off it.
void click_areas_set_shape(const ScreenShape& shape);
// Starts a recording: nothing recorded, recording on, the marks of both frames gone.
void click_areas_begin();
// Installs the real font's advances (rasterised once for the whole program), so that controls
// sized by their text are as wide as on the screen.
void click_areas_real_font();

// For each language ("ru", "en") and each of its shapes (screen_shapes): installs the language's
// content, the real font and a fresh recording kit, sets the shape and calls fn, under a trace that
// names both (and `what` when given). The GL backend is back in place afterwards.
void for_each_language_and_shape(const std::string& what,
                                 const std::function<void(const char* lang, const ScreenShape& shape)>& fn);

// For each language ("ru", "en") and each of its shapes (screen_shapes): installs the language's
// content, the real font and the recording kit, calls draw (which lays the screen out once, with
// no click), and adds a test failure for every fault, named with the language, the shape and what.
// draw returns false when it could not reach the screen (a failure of its own): whether the
// screen's own panel was recorded (click_areas_recorded_panel, click_areas_recorded_by), not just
// true. With DV_CLICK_AREAS_DUMP set, every recorded area is printed, in units, with its number.

void check_click_areas_every_shape(const std::string& what, const std::function<bool()>& draw);

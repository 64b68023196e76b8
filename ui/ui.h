// The interface kit and the interface frame: immediate-mode drawing of rectangles, text from
// the glyph atlas, panels, buttons, icon buttons, value bars and wrapped text, and what the
// window procedure and the main loop ask of the interface.
//
// Layouts are made for a screen 1080 units high; ui_scale (app/input.h) is the pixels per
// unit. Pixel operations (ui_fill_rect, ui_text, ui_text_width, ui_panel, ui_rivet) take
// window pixels, origin top-left, y down; unit operations (ui_button, ui_icon_button,
// ui_value_bar, ui_text_wrapped) take units and scale themselves. Hit tests include the left
// and top edges and exclude the right and bottom ones.
#pragma once
#include <cstdint>
#include <type_traits>

enum {
  UI_GLYPHS = 200,        // the glyph set: printable ASCII, the Cyrillic block, eight signs
  UI_ATLAS_SIZE = 1024,   // the atlas is one square single-channel texture
  UI_ATLAS_CELL = 64,     // each glyph in its own 64 x 64 cell, 16 cells a row
  UI_FONT_PIXELS = 46,    // the character height the atlas is rasterised at
  UI_ICONS = 13,          // icon numbers 0..12
  UI_ICON_SIZE = 56,      // an icon button is 56 x 56 units
  UI_WRAP_LINE_MAX = 158, // characters one wrapped line holds
};

// ---- kit state ----------------------------------------------------------------------------

// The cursor kind the interface wants this frame: 0 normal, 1 over something usable, 2 over
// an enemy. The frame resets it before the interface is drawn.
extern int32_t ui_hover;
// Pixels added to the y of everything drawn (not to hit tests) while a tall layout is shifted.
extern int32_t ui_y_offset;
// 1: the framed look and the amber colour filter; 0: the flat look, colours as given.
extern int32_t ui_theme;
// 1: ui_panel draws opaque whatever alpha it is given. The interface frame sets it while the
// WORLD map lies under the interface, so that no map label or airship name reads through a
// panel; it holds until the next frame.
extern int32_t ui_panel_solid;
// The kit as at start-up: the window's own drawing, the amber theme, no shift, hover, hint, item
// previews or settings panel, and wrapped text drawn, not only measured.
void ui_kit_reset();
// The glyph atlas texture (a GL texture name) and each glyph's advance in pixels at 46.
extern uint32_t ui_font_texture;
extern int32_t ui_glyph_advance[UI_GLYPHS];

// ---- text ---------------------------------------------------------------------------------

// The glyph number of a character in the interface font; 0 (the space) when the font has none.
int32_t ui_glyph_index(char16_t ch);
// The character glyph g stands for (g in 0..199; 0 for another number).
char16_t ui_glyph_char(int32_t g);
// Builds the glyph atlas of the interface font (once, at start, with the GL context current).
// A missing font leaves blank glyphs and says so in the log.
void gfx_font_atlas();
// Starts rasterising the glyphs on a thread of their own (they need no GL), so that it runs
// while the window and the driver come up; gfx_font_atlas waits for it and makes the
// texture. Without this call (or when no thread can start) gfx_font_atlas rasterises itself.
void ui_font_atlas_begin();
// Rasterises the 200 glyphs into a 1024 x 1024 byte image (zeroed first) and fills
// ui_glyph_advance; 0 (blank image, zero advances, a log line) when no font could be opened.
int32_t ui_font_rasterise(uint8_t* pixels);
// The width in pixels of a text at the size (pixels): the advances of its characters other
// than the colour codes 1 and 2, scaled from 46.
float ui_text_width(float size, const char16_t* text);
// One line of text with its shadow at (x, y) in pixels. align 0: x is the left edge; 1: x is
// the centre; any other value: x is the right edge. Character 1 switches to the highlight
// colour, character 2 back to the text's own colour.
void ui_text(float x, float y, float size, const char16_t* text, float r, float g, float b, float a, int32_t align);

// ---- rectangles, panels and buttons -------------------------------------------------------

// Where in the code a control asks for the click, or a panel is drawn: its file, function and
// line. Every hit test, control and panel of the kit takes it as its last argument, filled in at
// the call by default (UI_HERE), so that the record tells one control asked twice (one place)
// from two controls laid out on the same rectangle (two places), and names the code of each area.
struct UiSite {
  const char* file;
  const char* function;
  int32_t line;
};
#define UI_HERE {__builtin_FILE(), __builtin_FUNCTION(), __builtin_LINE()}

// Turns the blue palette amber and warms near-white, while ui_theme is on.
void ui_theme_color(float* r, float* g, float* b);
void ui_fill_rect(float x, float y, float w, float h, float r, float g, float b, float a);
// The same rectangle in the colour as given, past the theme's filter: a colour the player picks
// (an emblem's) shows as it will be worn.
void ui_fill_rect_as_is(float x, float y, float w, float h, float r, float g, float b, float a);
// A panel background in pixels: framed (stripes, bevelled borders, rivets) or flat; alpha is
// its opacity (1 while ui_panel_solid is set). It owns the clicks inside it (ui_claim_clicks).
void ui_panel(float x, float y, float w, float h, float alpha, UiSite site = UI_HERE);
// The same panel for a hint or a card that follows the mouse: the clicks under it stay with
// what it covers.
void ui_tip_panel(float x, float y, float w, float h, float alpha);
// One decorative rivet centred on the pixel (x, y).
void ui_rivet(float x, float y, float alpha);
// A button in units with its label at size units; 1 on the frame it takes the click.
int32_t ui_button(float x, float y, float w, float h, const char16_t* label, int32_t enabled, float size,
                  UiSite site = UI_HERE);
// The least size in units a control's label is drawn at, so that it stays readable on every
// screen: a label that would need less runs past its button instead, and its layout gives it
// room (a second row of buttons, a taller dialog).
constexpr float UI_LABEL_LEAST = 10.0f;
// The width in units a button w x h leaves its label (clear of its rivets or its edges), the
// size it draws the label at (the size, or smaller to fit that room, never under UI_LABEL_LEAST
// or the size where that is less), and 1 when the label fits at that size.
float ui_button_label_room(float w, float h);
float ui_button_label_size(float w, float h, const char16_t* label, float size);
int32_t ui_button_holds(float w, float h, const char16_t* label, float size);
// Shifts a layout taller than 1080 units up so its bottom fits, and the mouse with it; 0 (or
// any height up to 1080) undoes the shift.
void ui_set_tall_offset(float design_height);

// ---- click areas ----------------------------------------------------------------------------
//
// Every control asks the kit whether the mouse is on it, so that the areas that take clicks are
// known in one place. A panel owns the clicks inside it: a click there that no control of the
// panel takes never reaches the soldier, cell or ship drawn behind it. A test can collect every
// area a screen lays out and check that no two controls share a pixel.

// 1 when the mouse lies in the control's click area: a rectangle in units (ui_mouse_in) or in
// pixels before the tall shift (ui_mouse_in_px).
int32_t ui_mouse_in(float x, float y, float w, float h, UiSite site = UI_HERE);
int32_t ui_mouse_in_px(float x, float y, float w, float h, UiSite site = UI_HERE);
// The same for a kit control that shows a label (a button's text, an icon button's hint): the
// label is recorded with the area, so that two buttons one helper lays out on one rectangle
// count as two.
int32_t ui_mouse_in_labelled(float x, float y, float w, float h, const char16_t* label, UiSite site);
// The same for one of a row of controls without a label that one helper lays out from one place
// (an emblem's shapes and colours): which (not 0) tells each from the others, so that two of them
// on one rectangle count as two.
int32_t ui_mouse_in_one_of(float x, float y, float w, float h, uint32_t which, UiSite site);
// 1 when the mouse lies within radius of a marker of the scene at (x, y), all in pixels before the
// tall shift: a round click area of the scene behind the interface (a squad's label on the map),
// which its pick asks for only where no panel lies (ui_mouse_on_drawn_panel). The square around
// the circle is recorded as UI_CLICK_SCENE.
int32_t ui_mouse_on_marker_px(float x, float y, float radius, UiSite site = UI_HERE);
// 1 when the mouse lies in a rectangle in units that takes no click of its own (a card whose
// hover shows something, a panel's whole area): not a click area.
int32_t ui_mouse_over(float x, float y, float w, float h);
// A click area that holds controls of its own (a row with its buttons on it): those are asked
// for the click before it. Units, as ui_mouse_in.
int32_t ui_mouse_in_holder(float x, float y, float w, float h, UiSite site = UI_HERE);
// A modal layer will be drawn this frame over what is laid out before it (its owner knows at the
// frame's start, before the screen behind is drawn): until the layer begins, every hit test and
// hover test (ui_mouse_in, ui_mouse_in_px, ui_mouse_over, ui_mouse_in_holder and the others above)
// answers "not under the mouse", so that nothing the layer covers lights up, raises a cursor, a
// hint or a card. Each call asks for one ui_click_modal_layer of the same frame;
// ui_click_frame_begin forgets them.
void ui_modal_layer_due();
// A modal layer begins (a dialog over a screen that holds the click back from it): what was laid
// out before it takes no click while it shows, so the record starts anew; a layer said to be due
// has begun, and the cursor and the hint asked for under it are dropped. The layer holds the
// whole screen for the scene's picks (ui_mouse_on_drawn_panel and the rest answer 1 everywhere),
// so no cell, soldier or ship behind it is hovered; with open given, only while open() says so,
// as ui_claim_screen's dialog (a layer that can end between two frames, its time run out).
void ui_click_modal_layer(bool (*open)() = nullptr);
// 1 when a modal layer began this frame: what lies under the mouse behind it raises no cursor.
int32_t ui_modal_layer_shown();
// A panel will be drawn later in this frame on this rectangle (pixels before the tall shift), over
// what is laid out until then: a pop-up whose answers took their click before the window it
// stands over, drawn again on top of the window. Until a panel is drawn on that very rectangle, no
// hit test or hover test (as for a modal layer) finds the mouse inside it, so that nothing of the
// window under the pop-up's body takes the click there or lights up. Recorded, so that a check
// knows what the panel hides; ui_click_frame_begin forgets it.
void ui_panel_due(float x, float y, float w, float h, UiSite site = UI_HERE);
// A dialog that holds every click of the screen while it shows (a click beside it does nothing)
// says so as it is drawn, each frame it shows, with the test of whether it is open: while open()
// says so, the whole screen is marked as owning the clicks, so the scene's picks
// (ui_mouse_on_drawn_panel and ui_mouse_on_panel_before_drawing answer 1 everywhere) find nothing
// behind or beside it, no cell of the map or the battle, no soldier of the base: where a click
// would do nothing, nothing lights up or is described. The mark is one of the frame's; once the
// dialog has closed, in its frame or between two frames (a key, its time run out), it no longer
// counts, as the next frame, which no longer draws the dialog, would have it. The dialog's own
// controls take the click as ever. Not recorded.
void ui_claim_screen(bool (*open)());
// A band drawn over the screen that takes no click (a notice line), in pixels before the tall
// shift: nothing is claimed, the click there is what lies behind it; the record holds it as an
// area that hides whatever was laid out under it before it, and a line placed after it among the
// laid-out areas (ui_laid_mark) keeps off it.
void ui_mark_cover(float x, float y, float w, float h, UiSite site = UI_HERE);
// Marks a drawn area (pixels before the tall shift) as owning the clicks inside it; ui_panel
// marks its own rectangle, ui_tip_panel (a hint that follows the mouse) does not.
void ui_claim_clicks(float x, float y, float w, float h, UiSite site = UI_HERE);
// The same for the panel ui_panel draws with its frame (the framed look, ui_theme): recorded as
// framed, so that a test can hold the texts drawn on it inside its frame.
void ui_claim_framed_clicks(float x, float y, float w, float h, UiSite site);
// The same for a row of controls drawn without a panel under them (pixels before the tall shift):
// a click in a gap between them stays with the row. It is recorded as a row that holds controls,
// which may have been asked before it.
void ui_claim_row_clicks(float x, float y, float w, float h, UiSite site = UI_HERE);
// Whether a click at the mouse is the interface's, asked by a pick of the scene behind the
// panels. Two questions, for two moments of the frame:
// - ui_mouse_on_drawn_panel: on a panel drawn so far in this frame; between two frames, on a
//   panel of the frame on the screen. Right for a pick made after the panels over it are drawn
//   (the WORLD map's click at the end of its frame, the battle's pick at the click and before
//   each frame): a panel that has just closed no longer takes the click.
// - ui_mouse_on_panel_before_drawing: on a panel drawn so far in this frame or in the last frame
//   drawn. Right only for a pick made inside a frame before the panels over it are drawn (the
//   base's soldier pick, the airship model, the crew fight's target), where the last frame's
//   panels stand for those still to come; anywhere else the first click after a panel closes
//   would be lost to it.
int32_t ui_mouse_on_drawn_panel();
int32_t ui_mouse_on_panel_before_drawing();
// A panel that the code drawing it closes in the same frame (its close button, the row that
// ends it, the click that dismisses a layer) owns no click after that frame: the picks between
// this frame and the next find what lies behind it there, the map or the battle field, as the
// next frame, which no longer draws it, does. ui_claims_mark says where the panels about to be
// drawn begin among the frame's marks; ui_claims_withdraw takes back every mark laid since then,
// once the code that drew them has closed what it drew.
int32_t ui_claims_mark();
void ui_claims_withdraw(int32_t mark);
// The areas laid out in this frame: every control's hit area, every row, every panel and every
// cover (a band that takes no click), kept for a line drawn over the screen that takes no click (a
// notice), so that it stands where it hides none of them. A panel that closes in the frame stays
// among them though its claim is taken back (ui_claims_withdraw): what it drew shows until the
// next frame. ui_laid_mark says where the areas about to be laid out begin; a query reads those
// from mark `from` on. All in pixels before the tall shift.
int32_t ui_laid_mark();
// The top (y or lower) at which a w x h rectangle at x meets none of the panels and rows laid out
// from mark `from` up to mark `to`: below each one it would meet, gap pixels clear. For a line
// that stands below the panels it would hide.
float ui_laid_clear_below(int32_t from, int32_t to, float x, float y, float w, float h, float gap);
// 1 when the rectangle meets none of the areas laid out since mark `from` (0 too when the frame
// laid out more areas than the record keeps, so that some went unseen).
int32_t ui_laid_clear(int32_t from, float x, float y, float w, float h);
// The left edge nearest to x at which a w x h rectangle in the row at y meets none of the areas
// laid out since mark `from` and lies between lo and hi: x itself where it is clear, else beside
// one of the areas the row meets, gap pixels clear of each area in the row; -1 where there is
// no such place.
float ui_laid_room_beside(int32_t from, float x, float y, float w, float h, float gap, float lo, float hi);
// The place nearest to (x, y) for a w x h rectangle that meets none of the areas laid out since
// mark `from` and lies between lo_x and hi_x, lo_y and hi_y: in the row at y as ui_laid_room_beside
// finds it from x, or from the bound that x lies past (gap_x clear beside the areas); else in the
// nearest row that has such a place, of the rows that stand gap_y below or above an area or on a
// bound. 1 with its top-left in at_x, at_y; 0 where there is none.
int32_t ui_laid_room_near(int32_t from, float x, float y, float w, float h, float gap_x, float gap_y, float lo_x,
                          float hi_x, float lo_y, float hi_y, float* at_x, float* at_y);
// Draws a panel or a dialog that its own controls can close (draw lays it out, open says whether
// it shows) and gives back its place when they closed it in this frame: every mark laid since it
// began is withdrawn. Returns what draw returns.
template <typename Open, typename Draw>
inline auto ui_closing_panel(Open open, Draw draw) -> decltype(draw()) {
  int32_t mark = ui_claims_mark();
  bool was_open = open();
  if constexpr (std::is_void_v<decltype(draw())>) {
    draw();
    if (was_open && !open()) ui_claims_withdraw(mark);
  } else {
    auto r = draw();
    if (was_open && !open()) ui_claims_withdraw(mark);
    return r;
  }
}
// Starts a frame's areas: the marks of the frame before become the last frame's; no modal layer
// is due or shown yet.
void ui_click_frame_begin();
// The kit as at start-up: no marks in either frame, nothing recorded, recording off.
void ui_click_areas_reset();

// What a test collects while ui_click_recording is set: every control's area and every panel's,
// in window pixels as shown on the screen, in the order they were laid out.
enum {
  UI_CLICK_CONTROL = 0, UI_CLICK_PANEL = 1, UI_CLICK_HOLDER = 2, UI_CLICK_SCENE = 3, UI_CLICK_COVER = 4,
  UI_CLICK_DUE = 5,  // a panel said to be due (ui_panel_due), until one is drawn on its rectangle
};
enum { UI_CLICK_AREAS_MAX = 2048, UI_CLAIMS_MAX = 128, UI_PANELS_DUE_MAX = 4 };
struct UiClickArea {
  float x, y, w, h;  // window pixels, the tall shift applied
  int32_t kind;      // UI_CLICK_CONTROL, UI_CLICK_PANEL, UI_CLICK_HOLDER, UI_CLICK_SCENE, UI_CLICK_COVER or
                     // UI_CLICK_DUE
  UiSite site;       // where the code asked for it or drew it
  uint32_t label;    // a hash of the kit control's label, or the number that tells it from the others
                     // of its row (ui_mouse_in_one_of); 0 for none
  int32_t framed = 0;  // 1 for a panel the kit drew with its frame (ui_panel), 0 for a bare claim
};
extern int32_t ui_click_recording;
extern UiClickArea ui_click_areas[UI_CLICK_AREAS_MAX];
extern int32_t ui_click_area_count;
// And every line of text drawn while recording, so that a test can tell which control a text is
// the label of and whether it stays readable inside it. A modal layer starts both records anew.
enum { UI_CLICK_TEXTS_MAX = 2048, UI_CLICK_TEXT_UNITS = 32 };
struct UiClickText {
  float x, y;     // window pixels as shown: where its first advance starts, the top of its line
  float w;        // the width of its advances in pixels
  float size;     // its size in pixels; its line is 1.2 of that high
  int32_t areas;  // how many click areas were recorded before it, to tell what it was drawn with
  char16_t text[UI_CLICK_TEXT_UNITS];  // its first characters, to name it by
  float ink_top, ink_bottom;  // pixels as shown: how high and how low its glyphs reach (ui_click_glyph_ink)
};
extern UiClickText ui_click_texts[UI_CLICK_TEXTS_MAX];
extern int32_t ui_click_text_count;
// For the texts' record: how far below a line's top each glyph's ink reaches, its first and one
// past its last row, in 46ths of the text's size (a capital's top, a descender's foot); a blank
// has none. Set by a test that installs the real font; without it a text's ink is its whole line.
extern int8_t ui_click_glyph_ink[UI_GLYPHS][2];
// Records a line of text as ui_text draws it (pixels, the tall shift applied) while recording.
void ui_click_record_text(float x, float y, float w, float size, const char16_t* text);

// ---- icon buttons, hint, bars and wrapped text ----------------------------------------------

// The hint of the icon button under the mouse (not copied: it must live through the frame)
// and that button's top-left in units. The frame clears the text before the interface.
extern const char16_t* ui_hint_text;
extern float ui_hint_x, ui_hint_y;
// While non-zero, ui_text_wrapped only measures.
extern int32_t ui_wrap_measure_only;

// A 56 x 56-unit icon button at (x, y) units with icon 0..12 (another number: an empty
// button), its hint and a count badge (0: none); 1 on the frame it takes the click.
int32_t ui_icon_button(float x, float y, int32_t icon, const char16_t* hint, int32_t badge, UiSite site = UI_HERE);
// Draws the hint bubble of the hovered icon button, if any, and clears it.
void ui_draw_hint();
// A labelled bar at (x, y) units, w wide, filled to value / max.
void ui_value_bar(float x, float y, float w, float value, float max, float r, float g, float b,
                  const char16_t* label);
// Text broken at blanks into lines at most width units wide; returns the y in units below
// the last line. A word wider than the width overflows; a word longer than a whole line
// buffer continues on the next line, so no character is lost.
float ui_text_wrapped(float x, float y, float width, float size, const char16_t* text, float r, float g, float b);
// Appends colour code 1 or 2 (nothing for 0) at the text's terminating zero; returns the new
// end. The buffer must have room for one more unit.
char16_t* ui_append_color_code(char16_t* end, int32_t code);
// Appends the value in decimal, wrapped in the highlight codes when it exceeds the limit;
// returns the new end. Needs room for 14 more units.
char16_t* ui_append_checked_number(char16_t* end, int32_t value, int32_t limit);

// ---- the interface frame ------------------------------------------------------------------

// The battle's pause overlay is open.
extern int32_t ui_menu_open;
// The main menu's settings panel is open.
extern int32_t ui_settings_open;
// 1 when the window pixel lies on the WORLD toolbar's autopilot slot.
int32_t ui_world_tool_hit(int32_t x, int32_t y);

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
// One typed character into a zero-terminated field of at most max units: Backspace (8) removes the
// last one; a blank only where allowed (blank 0 never, 1 always, 2 only right after a character that
// is not a blank); anything else must be above 32 and have a glyph. Returns 1 when the field changed.
int32_t ui_field_type(char16_t* field, int32_t max, int32_t ch, int32_t blank);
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
// A text field drawn as a button that shows its text (and its caret): known from one frame to the
// next by which (not 0) rather than by the text, which changes as it is typed and as the caret
// blinks. 1 on the frame it takes the click (the field takes the focus).
int32_t ui_field(float x, float y, float w, float h, const char16_t* shown, uint32_t which, int32_t enabled, float size,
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

// ---- what the player saw: the frame's stacking, the pointer and the keys ---------------------
//
// The interface follows three rules, kept here so that no screen has to declare them:
// 1. The pointer. Every frame keeps, in the order drawn, every area it lays out: each control's
//    hit area, each panel, each row that holds controls, each band that takes no click, each
//    marker of the scene. What lies later lies on top. A control takes the click, and shows its
//    hover, only when the last frame drawn showed it on top under the pointer; a panel shown on
//    top takes every click on its body that none of its own controls takes; the scene behind the
//    interface (a cell, a soldier, a ship) is picked only where the last frame showed nothing of
//    the interface. A control is known from one frame to the next by the place in the code that
//    asks for it (its UiSite), its label or number, and how many of the same came before it in its
//    frame, so a list that moves between frames does not misplace it; a place that laid out one
//    area is one control whatever its label says (a toggle's text, a countdown); a control in the
//    first frame it is drawn takes no click. A click not taken in its frame ends with it.
// 2. The keys. A window, form, pop-up or pending choice gives the kit its keys as it is drawn
//    (ui_window_drawn); a key or a typed character goes only to those the last frame drew, the
//    topmost first, and Esc closes the topmost of them before it reaches the screen under it.
// 3. What a frame no longer draws is closed: at the end of each interface frame every window of
//    the game's table (ui_windows_install) that is open and was not drawn in that frame is
//    closed, unless it is kept on purpose (UI_WINDOW_KEPT), and then rule 2 holds it.

// 1 when the control is the one the last frame drawn showed on top under the pointer: a rectangle
// in units (ui_mouse_in) or in pixels before the tall shift (ui_mouse_in_px). The control's area
// is laid out in this frame's stacking.
int32_t ui_mouse_in(float x, float y, float w, float h, UiSite site = UI_HERE);
int32_t ui_mouse_in_px(float x, float y, float w, float h, UiSite site = UI_HERE);
// The same for a kit control that shows a label (a button's text, an icon button's hint): the
// label tells it from another control of the same place in the code.
int32_t ui_mouse_in_labelled(float x, float y, float w, float h, const char16_t* label, UiSite site);
// The same for one of a row of controls without a label that one helper lays out from one place
// (an emblem's shapes and colours): which (not 0) tells each from the others.
int32_t ui_mouse_in_one_of(float x, float y, float w, float h, uint32_t which, UiSite site);
int32_t ui_mouse_in_one_of_px(float x, float y, float w, float h, uint32_t which, UiSite site);
// 1 when the pointer lies within radius of a marker of the scene at (x, y), all in pixels before
// the tall shift, and the last frame showed nothing of the interface there: a round click area of
// the scene behind the interface (a squad's label on the map). The square around the circle is
// laid out as UI_CLICK_SCENE, under every area of the interface.
int32_t ui_mouse_on_marker_px(float x, float y, float radius, UiSite site = UI_HERE);
// The same for a rectangle of the scene (a soldier of the hangar, the airship's model): 1 when the
// pointer lies in it and the last frame showed nothing of the interface there. Units, or pixels
// before the tall shift.
int32_t ui_mouse_on_scene(float x, float y, float w, float h, UiSite site = UI_HERE);
int32_t ui_mouse_on_scene_px(float x, float y, float w, float h, UiSite site = UI_HERE);
// 1 when the pointer lies on a region in units that takes no click of its own (a card whose hover
// shows something, a panel's whole area) and the last frame showed it there with nothing over it
// but what lies inside it. Laid out as UI_CLICK_OVER, which covers nothing. Like a control, it is
// known from the last frame by where the code asks for it: ask it every frame the region shows,
// not only in the frame of a click.
int32_t ui_mouse_over(float x, float y, float w, float h, UiSite site = UI_HERE);
// A row that holds controls of its own (a row with its buttons on it), in units: its controls,
// asked before it, take the click before it; the row is not over them.
int32_t ui_mouse_in_holder(float x, float y, float w, float h, UiSite site = UI_HERE);
// A modal layer begins: it lies over the whole screen, so nothing laid out before it takes a
// click or shows a hover while it shows, and no cell, soldier or ship behind it is picked. The
// cursor and the hint asked for under it are dropped.
void ui_click_modal_layer(UiSite site = UI_HERE);
// A dialog that holds every click of the screen while it shows says so as it is drawn: the scene
// behind and beside it is not picked (no cell of the map, no soldier of the base lights up or is
// described where a click would do nothing); the interface drawn with it answers as ever.
void ui_claim_screen(UiSite site = UI_HERE);
// A band drawn over the screen that takes no click (a notice line), in pixels before the tall
// shift: the click there is what lies behind it; a line placed later among the laid-out areas
// (ui_laid_mark) keeps off it.
void ui_mark_cover(float x, float y, float w, float h, UiSite site = UI_HERE);
// Marks a drawn area (pixels before the tall shift) as a panel: it lies over what was laid out
// before it and takes the clicks on it; ui_panel marks its own rectangle, ui_tip_panel (a hint
// that follows the mouse) does not.
void ui_claim_clicks(float x, float y, float w, float h, UiSite site = UI_HERE);
// The same for the panel ui_panel draws with its frame (the framed look, ui_theme): recorded as
// framed, so that a test can hold the texts drawn on it inside its frame.
void ui_claim_framed_clicks(float x, float y, float w, float h, UiSite site);
// The same for a row of controls drawn without a panel under them (pixels before the tall shift):
// a click in a gap between them stays with the row; its controls may have been asked before it.
void ui_claim_row_clicks(float x, float y, float w, float h, UiSite site = UI_HERE);
// 1 when the last frame drawn showed the interface under the pointer (a panel, a control, a row,
// a modal layer, a dialog holding the screen): the scene behind it is not picked there. The one
// question every pick of the scene asks, between frames and inside one alike.
int32_t ui_pointer_on_interface();
// 1 when the last frame drawn showed on top under the pointer a control laid out on that very
// rectangle (pixels before the tall shift): for a pick made between frames of a control the frame
// draws (the battle's action bar).
int32_t ui_pointer_on_control_px(float x, float y, float w, float h);

// The areas laid out in this frame, for a line drawn over the screen that takes no click (a
// notice), so that it stands where it hides none of them: every control's hit area, every row,
// every panel and every cover. ui_laid_mark says where the areas about to be laid out begin; a
// query reads those from mark `from` on. All in pixels before the tall shift.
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

// A window, pop-up, form, field or pending choice, as the kit routes keys to it and closes it. One
// static record each, drawn with ui_window_drawn.
enum {
  UI_WINDOW_KEPT = 1,   // stays open when a frame does not draw it (nothing reaches it until one does)
  UI_WINDOW_MODAL = 2,  // while it is the topmost drawn, it takes every key and character
};
struct UiWindow {
  const char* name;             // for the checks and the log
  bool (*open)();               // it is open
  void (*close)();              // closes it: its Esc (unless key takes Esc), the end of a frame that did not draw it
  int32_t (*key)(int32_t vk);   // a key press while it is drawn: 1 when it took the key; null takes none
  int32_t (*chr)(int32_t ch);   // a typed character (one UTF-16 unit, or 8 for Backspace): 1 when taken
  int32_t flags;                // UI_WINDOW_KEPT, UI_WINDOW_MODAL
  uint32_t drawn_frame;         // the kit's: the interface frame that last drew it
  bool (*kept)() = nullptr;     // while it says so, the window is kept open undrawn (a dialog that cannot
                                // be left yet); null: as its flags say
};
// The window is drawn in this frame, over the windows drawn before it: the next keys go to it.
void ui_window_drawn(UiWindow* w);
// The windows the last frame drew, topmost first: the key goes to each until one takes it (a
// modal one takes every key); Esc that the topmost open one does not take itself closes it (when it
// can be closed) and goes no further. 1 when taken.
int32_t ui_windows_key(int32_t vk);
// The same for a typed character (no Esc rule). 1 when taken.
int32_t ui_windows_char(int32_t ch);
// 1 when the last frame drew the window.
int32_t ui_window_shown(const UiWindow* w);
// The frame's click for a window's own reading of a click beside or on its body (a click beside a
// pop-up closes it): 0 in the first frame the window is drawn, where the click is what the player
// saw there, which took it or let it end with the frame.
int32_t ui_window_click(const UiWindow* w);
// The game's table of every window (app/ installs it at start): what a frame that does not draw
// one closes.
void ui_windows_install(UiWindow* const* all, int32_t count);
int32_t ui_windows_installed(UiWindow* const** all);

// Starts an interface frame: the frame before is the last frame drawn, whose stacking decides
// where the pointer is and whose windows take the keys until this one ends; this frame's areas
// start empty.
void ui_click_frame_begin();
// Ends the interface frame: it is the last frame drawn from now on; a click no control took ends
// with it; every window of the table it did not draw is closed (rule 3).
void ui_click_frame_end();
// A page laid out unseen (the next page's item pictures, asked for before it shows): between the
// two calls nothing is laid out, no control takes a click or hover and no window counts as drawn.
void ui_unseen_begin();
void ui_unseen_end();
// The number of the interface frame under way (or last ended), counting from 1.
uint32_t ui_frame_number();
// The kit as at start-up: no frame drawn, nothing recorded, recording off, no window drawn.
void ui_click_areas_reset();

// The stacking of a frame, as the kit keeps it for every frame (and a test reads): every area in
// window pixels as shown, in the order laid out.
enum {
  UI_CLICK_CONTROL = 0, UI_CLICK_PANEL = 1, UI_CLICK_HOLDER = 2, UI_CLICK_SCENE = 3, UI_CLICK_COVER = 4,
  UI_CLICK_OVER = 5,  // a region that takes no click of its own (ui_mouse_over): it covers nothing
};
enum { UI_CLICK_AREAS_MAX = 2048, UI_FRAME_WINDOWS_MAX = 64 };
struct UiClickArea {
  float x, y, w, h;  // window pixels, the tall shift applied
  int32_t kind;      // UI_CLICK_CONTROL, UI_CLICK_PANEL, UI_CLICK_HOLDER, UI_CLICK_SCENE, UI_CLICK_COVER, UI_CLICK_OVER
  UiSite site;       // where the code asked for it or drew it
  uint32_t label;    // a hash of the kit control's label, or the number that tells it from the others
                     // of its row (ui_mouse_in_one_of); 0 for none
  int32_t framed = 0;      // 1 for a panel the kit drew with its frame (ui_panel), 0 for a bare claim
  int32_t occurrence = 0;  // how many areas of the same place and label on other rectangles came before it
  int32_t takes = 0;       // 1 for an enabled button of the kit (ui_button, ui_icon_button): it takes every
                           // click it is shown on top for
  int32_t site_occurrence = 0;  // how many areas of the same place, whatever their label, on other rectangles
                                // came before it: a place with one area is one control whose label may change
};
// The last frame drawn, as the pointer and the keys read it: its areas, whether a dialog in it held
// the whole screen, and the windows it drew in the order drawn.
const UiClickArea* ui_shown_areas(int32_t* count);
int32_t ui_shown_screen_held();
UiWindow* const* ui_shown_windows(int32_t* count);
// The area the last frame drawn showed on top under the pointer (a covering band and a region that
// takes no click left out; a marker of the scene only where no area of the interface is), null
// where it showed nothing: what a click there goes to.
const UiClickArea* ui_pointer_top();
// What took the last click, as the kit saw it: the area whose hit test answered 1 while the click
// waited, and after which the click no longer waited; null when none did (a panel's body or the
// scene took it, or it ended with its frame untaken).
struct UiClickTaker {
  int32_t taken;       // 1 when a control of the kit took it
  UiClickArea area;    // that control's area in the frame that took it
};
extern UiClickTaker ui_click_taker;
// Where the click waiting at the frame's start went without a control of the kit taking it (code
// that swallowed it: a panel's body, a view's end): the areas laid out last before and first after
// it went (kind -1 for none), for a check to name the place.
struct UiClickSwallow {
  int32_t swallowed;
  UiClickArea before, after;
};
extern UiClickSwallow ui_click_swallow;
// Set by the kit's buttons right before they ask for their area: the area takes every click it gets
// (an enabled button). Reset by each area laid out.
extern int32_t ui_click_takes_next;
// The window that took the last key or character through ui_windows_key or ui_windows_char, null when
// none did (the screen's own keys had it).
extern const UiWindow* ui_key_taker;

// What a test collects while ui_click_recording is set: every area in window pixels as shown, in
// the order laid out, from the last modal layer on (what a layer covers takes no click).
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
// The widest line (units) the last ui_text_wrapped drew or measured.
extern float ui_wrap_widest;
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

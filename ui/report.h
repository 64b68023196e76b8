// The bug-report form: a free-text report with a category, sent to the game server with a
// generated header that says where the player was and what the game was doing.
#pragma once
#include <cstdint>
#include "net/outgoing.h"

enum {
  UI_REPORT_TEXT_MAX = 500,      // characters the player may type
  UI_REPORT_HEADER_UNITS = 800,  // the header buffer
  UI_REPORT_NOTICE_BEFORE = 660, // a notification is added only while the header is shorter
  UI_REPORT_NOTICE_MAX = 118,    // characters of one notification in the header
  // The 6-byte head, the typed text and the header at its longest.
  UI_REPORT_MESSAGE_BYTES = 6 + 2 * (UI_REPORT_TEXT_MAX + UI_REPORT_HEADER_UNITS),
};

// The form is open: typed characters go to its text and held keys read as released.
extern int32_t ui_report_visible;
// The form as a window of the interface: while drawn it takes every key and character (Esc closes
// it); a frame that does not draw it closes it, and the text stays for its next opening.
struct UiWindow;
extern UiWindow ui_report_window;
// The typed text, zero-terminated, at most 500 units; kept after sending while the form stays
// open, and between openings until a report goes out (the next opening then starts empty).
extern char16_t ui_report_text[UI_REPORT_TEXT_MAX + 1];
// The chosen category 0 or 1, and whether the text the form holds is the report that went out:
// an edit after the send makes it the next report, which Send sends again.
extern int32_t ui_report_category;
extern int32_t ui_report_sent;
// The report button's rectangle in window pixels (x, y, w, h) and the game time at which it
// appeared, for the world click guard.
extern float ui_report_button_rect[4];
extern float ui_report_button_time;
// The form as at start-up: closed, nothing typed, no button shown yet.
void ui_report_reset();

// The report button at (x, y) units, shown only online while the form is closed; 1 on the
// frame it takes the click (the form is open by then).
int32_t ui_report_button(float x, float y);
// Opens the form when online and closed; a new opening may send again, and after a report went
// out it opens empty.
void ui_report_open();
// Draws the open form and handles its clicks; scale is pixels per unit, width_units the
// screen width in units.
void ui_report_form(float scale, float width_units);
// Builds the message (head, typed text, header), sends it and marks the report sent.
void ui_report_send();

// ---- the parts of the report, also used by the tests ----
// The catalogue slot of the state's name (any state not named: the slot of "other").
int32_t ui_report_state_slot(uint32_t state);
// The state's name in the catalogue.
const char16_t* ui_report_state_text(uint32_t state);
// Appends the line of the running mode (nothing in most states) within [dst, end); returns
// the new terminating zero.
char16_t* ui_report_mode_line(char16_t* dst, char16_t* end);
// Builds the header into out (UI_REPORT_HEADER_UNITS units, zero-terminated); returns its
// length in units.
int32_t ui_report_header(char16_t* out);
// Builds the whole message into out (UI_REPORT_MESSAGE_BYTES bytes); returns its length.
int32_t ui_report_message(uint8_t* out);

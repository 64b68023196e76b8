// The notification line with its six-line history, the result line, and the two banners of
// the battle screen: raised by any module with one call, drawn by the screens while their
// time lasts.
#pragma once
#include <cstdint>

enum {
  UI_NOTICE_MAX = 118,         // characters a notification keeps
  UI_NOTICE_HISTORY = 6,       // lines the history keeps
  UI_NOTICE_HISTORY_UNITS = 120,
  UI_RESULT_MAX = 118,         // characters of the result line
};

// The current notification line and its seconds left (4 when raised; drawn while above 0
// with alpha min(1, time)).
extern char16_t ui_notice_text[UI_NOTICE_MAX + 1];
extern float ui_notice_time;
// The ring of the last six lines: the line of raise number n sits in slot n mod 6.
extern char16_t ui_notice_history[UI_NOTICE_HISTORY][UI_NOTICE_HISTORY_UNITS];
// Lines raised since start.
extern int32_t ui_notice_count;
// The result line, written directly by the battle report and the encounter replies (at most
// UI_RESULT_MAX characters and the zero), and its seconds left. It has no history.
extern char16_t ui_result_text[UI_RESULT_MAX + 1];
extern float ui_result_time;

// The banner and the big centre banner of the battle screen. The texts are not copied: they
// must stay valid while shown. Seconds left; shown while positive.
extern const char16_t* ui_banner_text;
extern float ui_banner_time;
extern const char16_t* ui_center_banner_text;
extern float ui_center_banner_time;
// The centre banner that takes the current one's place once that has run out (null: none). A
// new centre banner drops it.
extern const char16_t* ui_center_banner_next;

// Shows a notification line for four seconds (at most 118 characters are kept) and keeps it
// in the history.
void ui_notify(const char16_t* text);
// Shows the banner for 2 s, the centre banner for 2.2 s.
void ui_show_banner(const char16_t* text);
void ui_show_center_banner(const char16_t* text);
// Shows the text as the centre banner once the current one has run out, at once when none shows.
void ui_show_center_banner_next(const char16_t* text);
// Counts both banners' times down by dt; a waiting centre banner follows the one that ran out.
void ui_banner_clocks(float dt);
// The history slot the line of raise number n sits in.
int32_t ui_notice_slot(int32_t n);
// Draws the centre banner and the banner while their times last (the battle frame, in PLAY).
void ui_draw_banners();

// No notice, result line or banner, and an empty history, as at start-up: logging out calls it,
// so that the next session shows nothing of the last one.
void ui_notify_reset();

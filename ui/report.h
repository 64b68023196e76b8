// The bug-report form.
#pragma once
#include <cstdint>

enum { UI_REPORT_TEXT_MAX = 500 };

// The form is open: typed characters go to its text and held keys read as released.
extern int32_t ui_report_visible;
// The typed text, zero-terminated, at most 500 units; kept between openings.
extern char16_t ui_report_text[UI_REPORT_TEXT_MAX + 1];
// Opens the form.
void ui_report_open();

// The notification line and the two banners.
#pragma once
#include <cstdint>

// Shows a notification line for four seconds (at most 118 characters are kept).
void ui_notify(const char16_t* text);
// Seconds left for the banner and the centre banner; shown while positive.
extern float ui_banner_time;
extern float ui_center_banner_time;

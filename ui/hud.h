// The battle's action bar: the pixel rectangles of its buttons, shared by the drawing and the
// cursor picking.
#pragma once
#include <cstdint>

enum { UI_HUD_BUTTONS = 14 };

// The rectangle of action-bar button id 0..13 in window pixels.
void ui_hud_button_rect(int32_t id, float* x, float* y, float* w, float* h);

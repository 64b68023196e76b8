// The battle's action bar: the pixel rectangles of its buttons, shared by the drawing and the
// cursor picking; and the small pieces of the head-up display the battle frame places.
#pragma once
#include <cstdint>

enum { UI_HUD_BUTTONS = 14 };

// The rectangle of action-bar button id 0..13 in window pixels; any other id gets the row
// slot formula with slot = id.
void ui_hud_button_rect(int32_t id, float* x, float* y, float* w, float* h);
// The slot pitch and the left edge of the card row, in interface units.
float ui_hud_pitch();
float ui_hud_row_left();
// The background of a card (pixels): a hovered card moves 2s toward its shadow.
void battle_hud_card_frame(float x, float y, float w, float h, int32_t flag, int32_t hover, int32_t lit);
// A row of count pips (pixels), the first `filled` bright: red variant for the machines.
void battle_hud_pips(float x, float y, int32_t filled, int32_t count, float step, float h, int32_t red);
// The largest size from `size` down to `floor` (0.5 steps) at which the text fits `width`.
float ui_fit_size(const char16_t* text, float size, float width, float floor);
// Bounded text building: append a text or a decimal number at p (end is one past the buffer);
// the result stays terminated; returns the new end of the text.
char16_t* ui_put_text(char16_t* p, char16_t* end, const char16_t* t);
char16_t* ui_put_int(char16_t* p, char16_t* end, int32_t v);

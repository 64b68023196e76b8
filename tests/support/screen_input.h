// A player at the screen, for the tests that drive the game as it runs: each interface frame drawn
// as the game draws it (the pick, the interface, the hint, the frame's end, with the camera at rest),
// and the pointer, the buttons and the keys through the window procedure between frames.
#pragma once
#include <cstdint>
#include <string>

// One interface frame of whatever screen the game state shows.
void screen_frame();
// The pointer moves to the pixel and a frame is drawn there; then the left button is pressed and
// let go, and the next frame takes the click.
void screen_click(int32_t x, int32_t y);
// The same without the frame before the press: the click lands on what the last frame showed.
void screen_press(int32_t x, int32_t y);
// A key pressed and let go with the character it types (letters in lower case, digits, Space, Enter,
// Tab, Esc, Backspace), then a frame.
void screen_key(int32_t vk);
// Each character typed as its own key (a frame after each).
void screen_type(const std::u16string& text);

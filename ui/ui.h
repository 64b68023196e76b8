// The interface kit and the interface frame: what the window procedure and the main loop ask
// of them.
#pragma once
#include <cstdint>

// The cursor kind the interface wants this frame: 0 normal, 1 over something usable, 2 over
// an enemy.
extern int32_t ui_hover;
// The glyph number of a character in the interface font; 0 when the font has none.
int32_t ui_glyph_index(char16_t ch);
// The battle's pause overlay is open.
extern int32_t ui_menu_open;
// The main menu's settings panel is open.
extern int32_t ui_settings_open;
// 1 when the window pixel lies on the WORLD toolbar's autopilot slot.
int32_t ui_world_tool_hit(int32_t x, int32_t y);
// Builds the glyph atlas of the interface font (once, at start, with the GL context current).
void gfx_font_atlas();

// What the picture tests share: a real window with an OpenGL context on a test's display, and
// PNG files saved under the build folder for people to look at.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct XDisplay;

// Opens the game's window on the display with a compatibility context and the renderer's
// entry points loaded; "" when all is well, else what failed.
std::string test_open_gl_window(const XDisplay& display, const char* title);

// Opens the window for a picture of the base's interface: the GL interface backend with its font
// atlas, the 1080-line interface scale, the airship world's theme and an online base. "" when all
// is well, else what failed.
std::string test_open_base_interface_window(const XDisplay& display, const char* title);

// Saves the pixels as <build folder>/<name>; rows_bottom_up turns a GL read-back upright.
// False when the file cannot be written.
bool test_save_png(const std::string& name, int32_t w, int32_t h, int32_t channels, const uint8_t* pixels,
                   bool rows_bottom_up);

// Pixel coordinates for the interface drawing: the whole window, y down, no depth test,
// alpha blending on.
void test_pixel_projection();

// The window's pixels as RGB rows from the top.
std::vector<uint8_t> test_read_screen_rgb();

// Whether the program linked (its link status), for checking built programs.
int32_t test_program_linked(uint32_t program);

// Pictures kept for looking at by hand rather than for CI (larger screens of a scene CI already
// draws small): they run when DV_HAND_PICTURES=1 is set, and skip otherwise.
bool test_hand_pictures();

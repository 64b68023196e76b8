// The player at the screen: frames as the game draws them and input through the window procedure.
#include "support/screen_input.h"

#include <cstring>

#include "app/app_main.h"
#include "app/input.h"
#include "platform/plat.h"
#include "render/camera.h"
#include "support/ui_fake.h"
#include "ui/frame.h"
#include "ui/ui.h"

namespace {

// Fields not set here stay zero. The left button is filled in for every kind of event, including
// keys and moves.
void send(int32_t kind, int32_t x, int32_t y, int32_t key, int32_t ch) {
  PlatEvent e;
  std::memset(&e, 0, sizeof e);
  e.kind = kind, e.button = PLAT_BUTTON_LEFT, e.x = x, e.y = y, e.key = key, e.ch = ch;
  app_wndproc(&e);
}

// The character a key types, as the platform sends it after the key.
int32_t typed(int32_t vk) {
  if (vk >= 'A' && vk <= 'Z') return vk + 32;
  if ((vk >= '0' && vk <= '9') || vk == 0x20 || vk == 0x0D || vk == 0x09 || vk == 0x1B || vk == 0x08) return vk;
  return 0;
}

}  // namespace

// The camera is settled before the pick, so the pick works with the view of this frame. The
// recorded drawing is cleared before the interface runs, so a test reads this frame's operations
// afterwards and not a pile of older ones.
void screen_frame() {
  cam_focus_eased_x = cam_focus_x, cam_focus_eased_z = cam_focus_z;
  cam_update();
  input_pick();
  ui_fake_state.ops.clear();
  ui_frame_and_event_panel();
  ui_draw_hint();
  ui_set_tall_offset(0.0f);
  ui_click_frame_end();
}

// Press and release both arrive before the single frame, which therefore has to handle a complete
// click.
void screen_press(int32_t x, int32_t y) {
  send(PLAT_EVENT_MOUSE_MOVE, x, y, 0, 0);
  send(PLAT_EVENT_BUTTON_DOWN, x, y, 0, 0);
  send(PLAT_EVENT_BUTTON_UP, x, y, 0, 0);
  screen_frame();
}

void screen_click(int32_t x, int32_t y) {
  send(PLAT_EVENT_MOUSE_MOVE, x, y, 0, 0);
  screen_frame();
  screen_press(x, y);
}

void screen_key(int32_t vk) {
  send(PLAT_EVENT_KEY_DOWN, 0, 0, vk, 0);
  // Keys that type nothing, such as the arrows, send no character event.
  if (int32_t ch = typed(vk)) send(PLAT_EVENT_CHAR, 0, 0, 0, ch);
  send(PLAT_EVENT_KEY_UP, 0, 0, vk, 0);
  screen_frame();
}

void screen_type(const std::u16string& text) {
  for (char16_t c : text) {
    // Only lower-case letters and digits get key events around the character: 'a' (97) becomes key
    // 65. Capitals, spaces and punctuation arrive as a character alone.
    int32_t vk = c >= u'a' && c <= u'z' ? c - 32 : c >= u'0' && c <= u'9' ? c : 0;
    if (vk) send(PLAT_EVENT_KEY_DOWN, 0, 0, vk, 0);
    send(PLAT_EVENT_CHAR, 0, 0, 0, c);
    if (vk) send(PLAT_EVENT_KEY_UP, 0, 0, vk, 0);
    screen_frame();
  }
}

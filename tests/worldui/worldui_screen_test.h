// What the world interface's tests through the recording backend share: the content of one
// language, a 1920 x 1080 screen at scale 1 with glyphs 10 pixels wide, the mouse off the
// screen, no click, outgoing messages kept instead of sent, and the queries of what a frame drew
// and sent. A test names its frame (the screen or popup it draws) in frame().
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/input.h"
#include "net/pump.h"
#include "support/catalogue_file.h"
#include "support/ui_fake.h"
#include "ui/ui.h"

struct WorldUiScreenTest : ::testing::Test {
  using Bytes = std::vector<uint8_t>;

  void SetUp() override {
    test_load_content_language("en");
    ui_fake_install();
    for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 10;
    screen_w = 1920, screen_h = 1080, ui_scale = 1.0f;
    mouse_x = mouse_y = -100;
    input_click = 0;
    net_test_capture = 1;
    net_test_sent_count = 0;
  }

  // One frame of what the test looks at, from an empty recording; its result. The frame drawn
  // before it ends as it begins: that one is the last frame drawn, whose stacking the pointer and
  // whose windows the keys read until this one ends.
  virtual int32_t draw() = 0;
  int32_t frame() {
    ui_fake_clear();
    ui_click_frame_begin();
    return draw();
  }
  // A click at the pixel as the player makes it: the frame drawn so far is what the player sees
  // (a click comes between frames), the pointer moves there and a frame shows what lies under it
  // now, and the frame after the press takes the click.
  int32_t click_at(float x, float y) {
    mouse_x = (int32_t)x, mouse_y = (int32_t)y;
    frame();
    return press();
  }
  // The press alone, on what the frame drawn last showed under the pointer (for a control the
  // player has not seen yet: a click in the frame that first draws it does nothing).
  int32_t press_at(float x, float y) {
    mouse_x = (int32_t)x, mouse_y = (int32_t)y;
    return press();
  }
  int32_t press() {
    ui_click_frame_end();
    input_click = 1;
    return frame();
  }
  // A key pressed, or a character typed, as the player does it: on a frame that shows the state as
  // it stands (the windows it draws take the key first), through the game's input.
  void key_down(int32_t vk) {
    frame();
    ui_click_frame_end();
    input_key_down(vk);
  }
  void typed(int32_t ch) {
    frame();
    ui_click_frame_end();
    input_char(ch);
  }
  // The first text drawn that starts with t (exactly t when whole is set).
  const UiFakeOp* drawn(const std::u16string& t, bool whole = false) const {
    for (const UiFakeOp* o : ui_fake_state.colour_passes())
      if (whole ? o->text() == t : o->text().rfind(t, 0) == 0) return o;
    return nullptr;
  }
  // The last message sent.
  Bytes sent() const { return Bytes(net_test_sent, net_test_sent + net_test_sent_length); }
};

// Fuzz target for the chat: server lines and channel lines of any bytes and length, typed lines
// of any characters sent with Enter, links put in at any cell, tab switches, and the panel drawn
// open and closed with the mouse and a click anywhere. The history keeps its 40 records with
// terminated nicks and texts, the input its 80 characters, every link found lies inside its
// text, and every message sent has the length its head says.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "net/handlers.h"
#include "net/net.h"
#include "net/pump.h"
#include "tests/support/ui_fake.h"
#include "ui/ui.h"
#include "worldui/chat.h"
#include "worldui/world_screen.h"
#include "worldui/worldui.h"

static bool terminated(const char16_t* s, int32_t cap) {
  for (int32_t i = 0; i < cap; i++)
    if (!s[i]) return true;
  return false;
}

static void check() {
  if (chat_history_count < 0 || chat_history_count > CHAT_HISTORY_MAX) abort();
  for (int32_t i = 0; i < chat_history_count; i++) {
    const ChatLine& l = chat_history[i];
    if (!terminated(l.nick, CHAT_NICK_UNITS) || !terminated(l.text, CHAT_TEXT_UNITS)) abort();
    if (l.tab < 0 || l.tab >= CHAT_TABS || l.kind < 0 || l.kind > 4) abort();
    int32_t start, end, x, y, n = 0;
    while (l.text[n]) n++;
    if (chat_find_link(l.text, &start, &end, &x, &y) && (start < 0 || end <= start || end > n)) abort();
  }
  if (!terminated(chat_input, CHAT_INPUT_MAX + 1) || !terminated(chat_reply_nick, CHAT_NICK_UNITS)) abort();
  if (chat_tab < 0 || chat_tab >= CHAT_TABS) abort();
  for (int32_t i = 0; i < CHAT_MUTES_MAX; i++)
    if (!terminated(chat_mutes[i], CHAT_NICK_UNITS)) abort();
  if (net_test_sent_count > 0 && (net_test_sent_length < 3 || (net_test_sent[0] | net_test_sent[1] << 8) != net_test_sent_length))
    abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool once = false;
  if (!once) {
    once = true;
    ui_fake_install();
    for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 8 + (g * 7) % 37;
    screen_w = 1920, screen_h = 1080, ui_scale = 1.0f;
    net_test_capture = 1;
    game_state = WORLD;
  }
  std::memset(chat_history, 0, sizeof chat_history);
  chat_history_count = 0;
  std::memset(chat_mutes, 0, sizeof chat_mutes);
  std::memset(chat_input, 0, sizeof chat_input);
  chat_reply_nick[0] = 0;
  chat_open = chat_tab = chat_unseen = 0;
  chat_ready = 1;
  net_test_sent_count = 0;
  game_time = 100.0f;

  size_t at = 0;
  while (at + 2 <= size) {
    int32_t op = data[at] % 7, n = data[at + 1];
    at += 2;
    size_t take = (size_t)n < size - at ? (size_t)n : size - at;
    const uint8_t* p = data + at;
    uint8_t m[256];
    switch (op) {
      case 0:  // a general line; the length as given, the head too
      case 1: {  // a channel line
        std::memset(m, 0, sizeof m);
        std::memcpy(m, p, take);
        m[2] = op == 0 ? 22 : 43;
        if (op == 0) chat_on_line(m, n);
        else chat_on_notice(m, n);
        break;
      }
      case 2: {  // a typed line sent with Enter
        std::memset(chat_input, 0, sizeof chat_input);
        for (size_t i = 0; i + 1 < take && i / 2 < CHAT_INPUT_MAX; i += 2)
          chat_input[i / 2] = (char16_t)(p[i] | p[i + 1] << 8);
        chat_open = 1;
        chat_on_key(0x0D);
        break;
      }
      case 3:  // a link at a cell
        if (take >= 8) {
          int32_t x, y;
          std::memcpy(&x, p, 4);
          std::memcpy(&y, p + 4, 4);
          chat_insert_link(x, y);
        }
        break;
      case 4: {  // keys: Enter, Esc, Tab, to the closed chat as the screen gives them or to the open one
        int32_t key = n % 3 == 0 ? 0x0D : n % 3 == 1 ? 0x1B : 0x09;
        if (!chat_open_key(key)) chat_on_key(key);
        break;
      }
      case 5:  // the panel with the mouse somewhere and maybe a click
        mouse_x = (int32_t)(take >= 2 ? (p[0] | p[1] << 8) % 1920 : 0);
        mouse_y = (int32_t)(take >= 4 ? (p[2] | p[3] << 8) % 1080 : 0);
        input_click = n & 1;
        ui_fake_clear();
        chat_panel(1.0f, 1080.0f);
        if (ui_fake_state.unbalanced) abort();
        break;
      default:  // time passes
        game_time += (float)n * 0.25f;
        break;
    }
    at += take;
    check();
  }
  return 0;
}

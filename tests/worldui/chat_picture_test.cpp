// The chat drawn in a real OpenGL context with the texts of content/ in both languages: closed,
// with its button, the count of unseen lines and the last lines fading; open, with its tabs and
// unread badges, lines of every kind (a cell link, a private line, a notice, a long wrapped line)
// and a typed line; read back, checked where the chat stands, and saved as chat_*.png.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "render/gfx.h"
#include "support/catalogue_file.h"
#include "support/pictures.h"
#include "worldui/panel_picture.h"
#include "support/x_session.h"
#include "worldui/chat.h"
#include "worldui/world_screen.h"
#include "worldui/worldui.h"

namespace {

void add(float age, int32_t sender, const std::u16string& nick, const std::u16string& text, int kind) {
  float now = game_time;
  game_time = now - age;
  chat_line_kind = kind;
  chat_add_line(sender, nick.c_str(), text.c_str());
  game_time = now;
}

void set_up_chat(bool ru) {
  std::memset(chat_history, 0, sizeof chat_history);
  chat_history_count = 0;
  std::memset(chat_unread, 0, sizeof chat_unread);
  chat_unseen = 0;
  chat_open = 0;
  chat_tab = 0;
  chat_ready = 1;
  account_id = 1000;
  game_time = 500.75f;  // the caret shows
  add(40.0f, 1001, u"Heron", ru ? u"кто летит к реке?" : u"anyone flying to the river?", CHAT_KIND_GENERAL);
  add(30.0f, 1000, u"Kestrel", ru ? u"я, встречаемся у [12,-7]" : u"me, meet at [12,-7]", CHAT_KIND_GENERAL);
  add(20.0f, 1002, u"Gull", ru ? u"держите строй" : u"hold the line", CHAT_KIND_GROUP);
  add(12.0f, 1001, u"Heron", ru ? u"только тебе: форпост у [3, 4]" : u"just you: outpost at [3, 4]", CHAT_KIND_PRIVATE);
  add(8.0f, 1003, u"Rook",
      ru ? u"длинная строка, которая не помещается в одну строку панели и переносится по словам дальше"
         : u"a long line that does not fit one row of the panel and wraps at its blanks onto the next rows",
      CHAT_KIND_4);
  add(1.0f, 0, u"", std::u16string(catalog_text[2155]) + u"Crane", CHAT_KIND_GENERAL);
}

std::vector<uint8_t> draw(const std::string& file) {
  return panel_picture(file, [&] {
    chat_panel(ui_scale, (float)screen_h / ui_scale);
  });
}

}  // namespace

TEST(ChatPicture, ClosedAndOpenInBothLanguages) {
  XDisplay display;
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(test_open_base_interface_window(display, "chat test"), "");
  game_state = WORLD;
  for (const char* lang : {"ru", "en"}) {
    test_load_content_language(lang);
    set_up_chat(std::string(lang) == "ru");
    float H = (float)screen_h / ui_scale;
    // Closed: the button and the lines of the last 25 seconds.
    std::vector<uint8_t> closed = draw(std::string("chat_closed_") + lang + ".png");
    EXPECT_TRUE(painted(closed, 30.0f, H - 80.0f)) << "the button";
    EXPECT_FALSE(painted(closed, 30.0f, H - 480.0f)) << "no panel";
    EXPECT_FALSE(painted(closed, 700.0f, H - 150.0f)) << "nothing beside the lines";
    // Open on the all tab, a line typed.
    chat_open = 1;
    std::memset(chat_input, 0, sizeof chat_input);
    std::memcpy(chat_input, u"/w Heron [5,9]", 28);
    std::vector<uint8_t> open = draw(std::string("chat_open_") + lang + ".png");
    EXPECT_TRUE(painted(open, 24.0f, H - 440.0f)) << "the panel";
    EXPECT_TRUE(painted(open, 450.0f, H - 480.0f)) << "the close button";
    EXPECT_FALSE(painted(open, 560.0f, H - 300.0f)) << "nothing right of the panel";
    // Open on the private tab with a reply nick and nothing typed: the hint, and the group tab's
    // unread badge.
    chat_input[0] = 0;
    chat_tab = 4;
    std::memcpy(chat_reply_nick, u"Heron", 12);
    for (int i = 0; i < 3; i++) add(0.0f, 1002, u"Gull", u"+", CHAT_KIND_GROUP);  // a badge on the group tab
    draw(std::string("chat_private_") + lang + ".png");
  }
  chat_ready = 0;
  chat_open = 0;
  online_mode = 0;
  net_state = NET_OFFLINE;
  game_state = MENU;
}

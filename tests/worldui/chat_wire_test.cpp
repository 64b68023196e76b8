// The chat over the wire with two players on the loopback server: the game client (driven by its
// keys and typed characters) and a second player on a WebSocket of its own that speaks the
// messages byte by byte. The server's chat relay checks every message against its layout and
// passes general lines to both and private lines to the player of the nick: lines go both ways,
// whispers too, and a malformed message from the other player is refused and never reaches the
// game.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "net/net.h"
#include "net/pump.h"
#include "platform/plat.h"
#include "support/catalogue_file.h"
#include "support/net_wire.h"
#include "support/test_chat_relay.h"
#include "support/ui_fake.h"
#include "ui/notify.h"
#include "world/world.h"
#include "worldui/chat.h"
#include "worldui/world_screen.h"
#include "worldui/worldui.h"

namespace {

using Clock = std::chrono::steady_clock;

// The second player: its own WebSocket to the server, read on a thread of its own into whole
// messages.
class ChatPeer {
 public:
  ~ChatPeer() { stop(); }
  bool start(int port) {
    thread_ = std::thread([this, port] {
      uint32_t error = 0;
      PlatWs* ws = plat_ws_open("127.0.0.1", port, false, nullptr, nullptr, &error);
      ws_.store(ws);
      opened_.store(ws ? 1 : -1);
      if (!ws) return;
      uint8_t buf[4096];
      for (;;) {
        size_t got = 0;
        if (plat_ws_receive(ws, buf, sizeof buf, &got) != PLAT_WS_DATA) break;
        std::lock_guard<std::mutex> lock(mutex_);
        stream_.append((const char*)buf, got);
        while (stream_.size() >= 3) {
          size_t len = (uint8_t)stream_[0] | (size_t)(uint8_t)stream_[1] << 8;
          if (len < 3 || stream_.size() < len) break;
          messages_.push_back(stream_.substr(0, len));
          stream_.erase(0, len);
        }
      }
      // The socket stays open until stop() has joined this thread: the owner may still be
      // sending or shutting it down when the server ends the connection.
    });
    auto until = Clock::now() + std::chrono::seconds(5);
    while (opened_.load() == 0 && Clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    return opened_.load() == 1;
  }
  void stop() {
    if (!thread_.joinable()) return;
    PlatWs* ws = ws_.load();
    if (ws) plat_ws_shutdown(ws, 1000);
    thread_.join();
    ws_.store(nullptr);
    if (ws) plat_ws_close(ws);
  }
  bool send(const std::string& m) {
    PlatWs* ws = ws_.load();
    return ws && plat_ws_send(ws, m.data(), m.size());
  }
  // The first message of the type after the first `skip` of them, waiting up to 5 s ("" none).
  std::string wait(int type, int skip = 0) {
    auto until = Clock::now() + std::chrono::seconds(5);
    for (;;) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        int seen = 0;
        for (const std::string& m : messages_)
          if ((uint8_t)m[2] == type && seen++ == skip) return m;
      }
      if (Clock::now() > until) return "";
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  int count(int type) {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const std::string& m : messages_) n += (uint8_t)m[2] == type;
    return n;
  }

 private:
  std::thread thread_;
  std::atomic<PlatWs*> ws_{nullptr};
  std::atomic<int> opened_{0};
  std::mutex mutex_;
  std::string stream_;
  std::vector<std::string> messages_;
};

std::string login(const std::u16string& nick) {
  TestWire w;
  w.u32(1).u32(0x1234).u32(0x5678);
  for (size_t i = 0; i < 11; i++) w.u16(i < nick.size() ? nick[i] : 0);
  w.u8(0).u8(0).u8(0);  // [37], the language, the register flag
  return w.msg(1);
}
std::string say(const std::u16string& text) {
  TestWire w;
  for (char16_t c : text) w.u16(c);
  return w.msg(21);
}
std::string whisper(const std::u16string& nick, const std::u16string& text) {
  TestWire w;
  w.u8(1).nick(nick);
  for (char16_t c : text) w.u16(c);
  return w.msg(42);
}
std::u16string units(const std::string& m, size_t at) {
  std::u16string s;
  for (size_t i = at; i + 1 < m.size(); i += 2) {
    char16_t c = (char16_t)test_read_u16(m, i);
    if (!c) break;
    s += c;
  }
  return s;
}

class ChatWire : public NetWire {
 protected:
  TestChatRelay relay;
  ChatPeer peer;

  void SetUp() override {
    std::memset(acct_nick, 0, sizeof acct_nick);
    std::memcpy(acct_nick, u"Kestrel", 14);
    net_test_capture = 0;  // the messages go to the server
    NetWire::SetUp();
    test_load_content_language("en");  // the private tab's command
    account_id = 1000;  // the relay's id of the first session
    game_state = WORLD;
    world_substate = 0;
    chat_ready = 0;
    chat_open = 0;
    chat_history_count = 0;
    chat_input[0] = 0;
    chat_unseen = 0;
    chat_tab = 0;
    chat_reply_nick[0] = 0;
    std::memset(chat_unread, 0, sizeof chat_unread);
    std::memset(chat_mutes, 0, sizeof chat_mutes);
    ui_fake_install();
    screen_w = 1920, screen_h = 1080, ui_scale = 1.0f;
    mouse_x = mouse_y = -100;
    test_chat_relay_install(server, relay);
    ASSERT_TRUE(peer.start(server.port()));
    ASSERT_TRUE(server.wait_sessions(2, 5000));
    ASSERT_TRUE(peer.send(login(u"Heron")));
    ASSERT_TRUE(server.wait_received(1, 2, 5000));
  }
  void TearDown() override {
    peer.stop();
    NetWire::TearDown();
  }
  // A frame of the chat as the WORLD screen draws it, which the player sees before the next key:
  // the open chat takes the keys and the typed characters only as a frame has drawn it.
  static void chat_frame() {
    ui_fake_clear();
    chat_panel(1.0f, 1080.0f);
    ui_click_frame_end();
  }
  // The player opens the chat with Enter, types the line and sends it with Enter, a frame
  // before each key.
  void type_line(const std::u16string& line) {
    chat_frame();
    input_key_down(0x0D);
    ASSERT_EQ(chat_is_open(), 1);
    for (char16_t c : line) {
      chat_frame();
      input_char(c);
    }
    ASSERT_EQ(std::u16string(chat_input), line);
    chat_frame();
    input_key_down(0x0D);
    EXPECT_EQ(chat_is_open(), 0);
  }
  const ChatLine& last() const { return chat_history[chat_history_count - 1]; }
};

TEST_F(ChatWire, LinesAndWhispersGoBothWaysThroughTheServer) {
  // The other player's general line reaches the game and makes the chat ready.
  ASSERT_TRUE(peer.send(say(u"meet at [4,-5]")));
  ASSERT_TRUE(pump_until([] { return chat_history_count == 1; }));
  EXPECT_EQ(chat_ready, 1);
  EXPECT_EQ(last().sender, 1001);
  EXPECT_EQ(std::u16string(last().nick), u"Heron");
  EXPECT_EQ(std::u16string(last().text), u"meet at [4,-5]");
  EXPECT_EQ(chat_unseen, 1);
  int32_t s, e, x, y;
  ASSERT_EQ(chat_find_link(last().text, &s, &e, &x, &y), 1);
  EXPECT_EQ(x, 4);
  EXPECT_EQ(y, -5);

  // The game's line, typed by the player, reaches the other player as the server relays it.
  type_line(u"on my way");
  std::string line = peer.wait(22, 1);  // after its own line
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(line.size(), 31u + 2u * 9u);
  EXPECT_EQ(test_read_u32(line, 3), 1000u);
  EXPECT_EQ(units(line, 7), u"Kestrel");
  EXPECT_EQ(units(line, 31), u"on my way");
  // ... and comes back to the game as its own line: nothing unseen (Enter cleared the count).
  EXPECT_EQ(chat_unseen, 0);
  ASSERT_TRUE(pump_until([] { return chat_history_count == 2; }));
  EXPECT_EQ(last().sender, 1000);
  EXPECT_EQ(chat_unseen, 0);

  // A whisper from the game to the other player, by the private command.
  type_line(u"/w Heron   just you");
  std::string notice = peer.wait(43);
  ASSERT_FALSE(notice.empty());
  EXPECT_EQ((uint8_t)notice[3], 1);
  EXPECT_EQ(test_read_u32(notice, 4), 1000u);
  EXPECT_EQ(units(notice, 8), u"Kestrel");
  EXPECT_EQ(units(notice, 32), u"just you");

  // The other player whispers back: a private line, its reply nick and the notice.
  ASSERT_TRUE(peer.send(whisper(u"Kestrel", u"got it")));
  ASSERT_TRUE(pump_until([] { return chat_history_count == 3; }));
  EXPECT_EQ(last().kind, CHAT_KIND_PRIVATE);
  EXPECT_EQ(last().tab, 4);
  EXPECT_EQ(std::u16string(chat_reply_nick), u"Heron");
  EXPECT_NE(std::u16string(ui_notice_text).find(u"Heron"), std::u16string::npos);
  // The answer from the private tab goes to the reply nick.
  chat_tab = 4;
  type_line(u"see you");
  notice = peer.wait(43, 1);
  ASSERT_FALSE(notice.empty());
  EXPECT_EQ(units(notice, 32), u"see you");
  EXPECT_EQ(relay.refused(), 0) << (relay.refusals().empty() ? "" : relay.refusals()[0]);
  EXPECT_EQ(relay.relayed(), 5);
}

TEST_F(ChatWire, TheServerRefusesMalformedChatMessages) {
  std::string bad_padding = whisper(u"Kestrel", u"x");
  bad_padding[26] = 'Z';  // the nick's last unit must be zero
  std::string odd = whisper(u"Kestrel", u"xy");
  odd = test_msg_shorter(odd);
  std::string long_say = say(std::u16string(81, u'a'));
  for (const std::string& m : {bad_padding, odd, long_say, whisper(u"Nobody", u"hi"), say(u"")})
    ASSERT_TRUE(peer.send(m));
  ASSERT_TRUE(server.wait_received(21, 2, 5000));
  ASSERT_TRUE(server.wait_received(42, 3, 5000));
  // A well-formed line after them is the only one the game gets.
  ASSERT_TRUE(peer.send(say(u"fine")));
  ASSERT_TRUE(pump_until([] { return chat_history_count >= 1; }));
  for (int i = 0; i < 30; i++) net_pump(1.0f / 60.0f);
  EXPECT_EQ(chat_history_count, 1);
  EXPECT_EQ(std::u16string(last().text), u"fine");
  EXPECT_EQ(relay.refused(), 5);
  EXPECT_EQ(relay.relayed(), 1);
}

}  // namespace

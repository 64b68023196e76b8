// The world chat through the recording backend: the history's limit and mutes, the two incoming
// messages as bytes (text only, strict lengths), the typed line turned into commands and messages,
// the cell links that are and are not links, the keys, and the panel's fading lines, tabs,
// counters, wrapping and clicks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/game_state.h"
#include "app/update.h"
#include "battle/duel.h"
#include "core/text.h"
#include "data/datafile.h"
#include "net/catalogue.h"
#include "net/handlers.h"
#include "net/net.h"
#include "net/world_calls.h"
#include "render/camera.h"
#include "ui/notify.h"
#include "world/server_lists.h"
#include "world/world.h"
#include "worldui/chat.h"
#include "worldui/world_screen.h"
#include "worldui/worldui.h"
#include "worldui/worldui_screen_test.h"

namespace {

const float H = 1080.0f;

using Bytes = std::vector<uint8_t>;

void put_units(Bytes& m, const std::u16string& s) {
  for (char16_t c : s) m.push_back((uint8_t)c), m.push_back((uint8_t)(c >> 8));
}
void put_u32(Bytes& m, uint32_t v) {
  for (int i = 0; i < 4; i++) m.push_back((uint8_t)(v >> (8 * i)));
}
void put_nick(Bytes& m, const std::u16string& nick, char16_t unit11 = 0) {
  std::u16string n = nick;
  n.resize(11, 0);
  n.push_back(unit11);
  put_units(m, n);
}
void put_head(Bytes& m, int type) {
  uint16_t len = (uint16_t)m.size();
  m[0] = (uint8_t)len, m[1] = (uint8_t)(len >> 8), m[2] = (uint8_t)type;
}
// MSG_CHAT_LINE: [3] sender, [7] nick, [31] text.
Bytes chat_line(uint32_t sender, const std::u16string& nick, const std::u16string& text) {
  Bytes m(3, 0);
  put_u32(m, sender);
  put_nick(m, nick);
  put_units(m, text);
  put_head(m, 22);
  return m;
}
// MSG_CHAT_NOTICE: [3] channel, [4] sender, [8] nick, [32] text.
Bytes chat_notice(int channel, uint32_t sender, const std::u16string& nick, const std::u16string& text) {
  Bytes m(3, 0);
  m.push_back((uint8_t)channel);
  put_u32(m, sender);
  put_nick(m, nick);
  put_units(m, text);
  put_head(m, 43);
  return m;
}

std::u16string hist_text(int i) { return chat_history[i].text; }
std::u16string cat(int n) { return catalog_text[n]; }
std::u16string lang(int byte_at) { return data_text + byte_at / 2; }

struct Chat : WorldUiScreenTest {
  void SetUp() override {
    WorldUiScreenTest::SetUp();
    game_state = WORLD;
    game_time = 1000.0f;
    account_id = 77;
    std::memset(chat_history, 0, sizeof chat_history);
    chat_history_count = 0;
    chat_tab = 0;
    chat_open = 0;
    chat_ready = 1;
    std::memset(chat_unread, 0, sizeof chat_unread);
    chat_unseen = 0;
    chat_line_kind = 0;
    chat_input[0] = 0;
    chat_reply_nick[0] = 0;
    std::memset(chat_mutes, 0, sizeof chat_mutes);
    world_party_count = 0;
    world_substate = 0;
    duel_invite_time = 0.0f;
    duel_challenge_state = 0;
    wui_focus_flag = 0;
  }
  // The chat, and after it the dialog of what the airship met where a test opens one, as the
  // WORLD screen draws them: a frame without the dialog would close it.
  int32_t draw() override {
    int32_t used = chat_panel(1.0f, H);
    if (world_substate != 0) wui_object_dialog(1.0f, 1920.0f);
    return used;
  }

  void type(const std::u16string& s) {
    std::memset(chat_input, 0, sizeof chat_input);
    for (size_t i = 0; i < s.size(); i++) chat_input[i] = s[i];
  }
  // Types the line into the open chat and presses Enter.
  void send(const std::u16string& s) {
    chat_open = 1;
    type(s);
    net_test_sent_count = 0;
    chat_on_key(0x0D);
  }
  void add(int32_t sender, const std::u16string& nick, const std::u16string& text, int kind = 0) {
    chat_line_kind = kind;
    chat_add_line(sender, nick.c_str(), text.c_str());
  }
};

// ---- the history and the incoming lines ----

TEST_F(Chat, TheFortyFirstLineDropsTheFirstAndMutedPlayersAreDropped) {
  for (int i = 0; i < 41; i++) add(5, u"Heron", u"line " + std::u16string(1, (char16_t)(u'A' + i % 26)) + (i >= 26 ? u"2" : u""));
  ASSERT_EQ(chat_history_count, 40);
  EXPECT_EQ(hist_text(0), u"line B");
  EXPECT_EQ(hist_text(39), u"line O2");
  // While closed every player line from someone else is unread and unseen.
  EXPECT_EQ(chat_unread[1], 41);
  EXPECT_EQ(chat_unseen, 41);
  std::memcpy(chat_mutes[3], u"Heron", 12);
  add(5, u"Heron", u"muted");
  EXPECT_EQ(hist_text(39), u"line O2");
  // A local notice with the same nick is the client's own and stays.
  chat_tab = 2;
  add(0, u"Heron", u"notice");
  EXPECT_EQ(hist_text(39), u"notice");
  EXPECT_EQ(chat_history[39].tab, 2);
  EXPECT_EQ(chat_unseen, 41);
}

TEST_F(Chat, UnreadCountsFollowTheOpenTabAndSkipOwnLinesAndChannelThree) {
  chat_open = 1;
  chat_tab = 1;
  add(5, u"Heron", u"general");            // the open tab: read
  add(5, u"Heron", u"group", CHAT_KIND_GROUP);  // tab 2: unread
  add(77, u"Me", u"mine", CHAT_KIND_GROUP);     // own line
  add(5, u"Heron", u"three", CHAT_KIND_3);      // channel 3 never counts
  add(5, u"Heron", u"four", CHAT_KIND_4);       // tab 3
  EXPECT_EQ(std::vector<int>(chat_unread, chat_unread + 5), (std::vector<int>{0, 0, 1, 1, 0}));
  EXPECT_EQ(chat_unseen, 0);
  EXPECT_EQ(chat_history[3].tab, 4);
  EXPECT_EQ(chat_history[4].tab, 3);
}

TEST_F(Chat, AGeneralLineIsTextOnlyAndSetsTheChatReady) {
  chat_ready = 0;
  Bytes m = chat_line(9, u"Gu\x0001ll", u"hi \x0001[1,2]\x0002 \x4E00!");
  EXPECT_EQ(chat_on_line(m.data(), (int32_t)m.size()), 1);
  EXPECT_EQ(chat_ready, 1);
  ASSERT_EQ(chat_history_count, 1);
  EXPECT_EQ(std::u16string(chat_history[0].nick), u"Gu?ll");
  EXPECT_EQ(hist_text(0), u"hi [1,2] !");
  EXPECT_EQ(chat_history[0].sender, 9);
  EXPECT_EQ(chat_history[0].kind, 0);
  EXPECT_EQ(chat_history[0].game_time, 1000.0f);
  // Only characters without a glyph: nothing added, but the chat becomes ready.
  chat_ready = 0;
  m = chat_line(9, u"Gull", u"\x4E00\x4E01");
  EXPECT_EQ(chat_on_line(m.data(), (int32_t)m.size()), 1);
  EXPECT_EQ(chat_ready, 1);
  EXPECT_EQ(chat_history_count, 1);
  // A nick's unit 11 is forced to 0; a text of more than 80 units keeps 80.
  m = Bytes(3, 0);
  put_u32(m, 9);
  put_nick(m, u"ElevenChars", u'X');
  put_units(m, std::u16string(82, u'z'));
  put_head(m, 22);
  ASSERT_EQ(m.size(), 195u);
  chat_on_line(m.data(), (int32_t)m.size());
  EXPECT_EQ(std::u16string(chat_history[1].nick), u"ElevenChars");
  EXPECT_EQ(hist_text(1), std::u16string(80, u'z'));
  // Even lengths and lengths out of range are refused.
  Bytes even = chat_line(9, u"Gull", u"hi");
  even.push_back(0);
  put_head(even, 22);
  EXPECT_EQ(chat_on_line(even.data(), (int32_t)even.size()), 0);
  EXPECT_EQ(chat_on_line(m.data(), 29), 0);
  EXPECT_EQ(chat_history_count, 2);
}

TEST_F(Chat, ChannelLinesTakeTheirKindAndPrivateOnesTheReplyNick) {
  Bytes m = chat_notice(1, 9, u"Heron", u"psst");
  EXPECT_EQ(chat_on_notice(m.data(), (int32_t)m.size()), 1);
  ASSERT_EQ(chat_history_count, 1);
  EXPECT_EQ(chat_history[0].kind, 1);
  EXPECT_EQ(chat_history[0].tab, 4);
  EXPECT_EQ(std::u16string(chat_reply_nick), u"Heron");
  EXPECT_EQ(std::u16string(ui_notice_text), cat(1579) + u"Heron");
  const int channels[4][3] = {{2, 2, 2}, {3, 3, 4}, {4, 4, 3}, {6, 2, 2}};  // channel, kind, tab
  for (const auto& c : channels) {
    m = chat_notice(c[0], 9, u"Gull", u"x");
    chat_on_notice(m.data(), (int32_t)m.size());
    EXPECT_EQ(chat_history[chat_history_count - 1].kind, c[1]) << c[0];
    EXPECT_EQ(chat_history[chat_history_count - 1].tab, c[2]) << c[0];
  }
  EXPECT_EQ(std::u16string(chat_reply_nick), u"Gull");  // channel 3 also answers
  // A muted sender, an empty text and a bad length add nothing.
  int before = chat_history_count;
  std::memcpy(chat_mutes[0], u"Crane", 12);
  m = chat_notice(1, 9, u"Crane", u"hi");
  chat_on_notice(m.data(), (int32_t)m.size());
  EXPECT_EQ(std::u16string(chat_reply_nick), u"Gull");
  m = chat_notice(1, 9, u"Rook", u"");
  EXPECT_EQ(chat_on_notice(m.data(), 32), 1);
  m = chat_notice(1, 9, u"Rook", u"hi");
  chat_on_notice(m.data(), 33);
  chat_on_notice(m.data(), 30);
  m = chat_notice(1, 9, u"Rook", std::u16string(85, u'z'));  // 202 bytes
  chat_on_notice(m.data(), (int32_t)m.size());
  EXPECT_EQ(chat_history_count, before);
}

TEST_F(Chat, TheConnectionsCloseMakesTheChatWaitForTheNextGeneralLine) {
  chat_open = 1;
  add(5, u"Heron", u"kept");
  chat_on_close();
  EXPECT_EQ(chat_ready, 0);
  EXPECT_EQ(chat_open, 0);
  EXPECT_EQ(chat_on_key(0x0D), 0);
  EXPECT_EQ(chat_history_count, 1);
}

// ---- sending ----

Bytes say(const std::u16string& text) {
  Bytes m(3, 0);
  put_units(m, text);
  put_head(m, 21);
  return m;
}
Bytes to(int channel, const std::u16string& nick, const std::u16string& text) {
  Bytes m(3, 0);
  m.push_back((uint8_t)channel);
  std::u16string n = nick;
  n.resize(12, 0);
  put_units(m, n);
  put_units(m, text);
  put_head(m, 42);
  return m;
}

TEST_F(Chat, TypedLinesBecomeTheirMessages) {
  struct Case {
    int tab;
    int group;
    const char16_t* reply;
    std::u16string typed;
    Bytes sent;
  };
  const std::vector<Case> cases = {
      {0, 0, u"", u"hello [3,4]", say(u"hello [3,4]")},
      {0, 0, u"", u"/x nothing", say(u"/x nothing")},
      {0, 0, u"", u"/a all of you", to(3, u"", u"all of you")},
      {0, 0, u"", u"/а все", to(3, u"", u"все")},
      {1, 1, u"", u"/g hold", to(2, u"", u"hold")},
      {0, 1, u"", u"/г держим", to(2, u"", u"держим")},
      {0, 0, u"", u"/w Heron   over here", to(1, u"Heron", u"over here")},
      {0, 0, u"", u"/л Цапля привет", to(1, u"Цапля", u"привет")},
      {2, 1, u"", u"on the group tab", to(2, u"", u"on the group tab")},
      {3, 0, u"", u"on the third tab", to(3, u"", u"on the third tab")},
      {4, 0, u"Heron", u"on the private tab", to(1, u"Heron", u"on the private tab")},
      {4, 0, u"Heron", u"/a slash lines stay", to(3, u"", u"slash lines stay")},
  };
  for (const Case& c : cases) {
    chat_tab = c.tab;
    world_party_count = c.group;
    wstr_copy_bounded(chat_reply_nick, chat_reply_nick + 12, c.reply);
    send(c.typed);
    EXPECT_EQ(net_test_sent_count, 1) << std::string(c.typed.begin(), c.typed.end());
    EXPECT_EQ(sent(), c.sent) << c.tab;
    EXPECT_EQ(chat_input[0], 0);
    EXPECT_EQ(chat_open, 0);
  }
  // The longest line: 80 characters in a 163-byte message.
  chat_tab = 0;
  send(std::u16string(80, u'w'));
  EXPECT_EQ(sent().size(), 163u);
}

TEST_F(Chat, CommandsWithoutWhatTheyNeedLeaveANoticeAndSendNothing) {
  struct Case {
    int tab;
    std::u16string typed;
    std::u16string notice;
  };
  const std::vector<Case> cases = {
      {0, u"/g anyone?", cat(1651)},
      {2, u"anyone?", cat(1651)},
      {0, u"/w Heron", cat(1652)},
      {0, u"/w Heron   ", cat(1652)},
      {0, u"/л ", cat(1652)},
  };
  for (const Case& c : cases) {
    chat_tab = c.tab;
    send(c.typed);
    EXPECT_EQ(net_test_sent_count, 0);
    ASSERT_GT(chat_history_count, 0);
    EXPECT_EQ(hist_text(chat_history_count - 1), c.notice);
    EXPECT_EQ(chat_history[chat_history_count - 1].sender, 0);
    EXPECT_EQ(chat_history[chat_history_count - 1].tab, c.tab);
  }
  // An empty line only closes the chat.
  int before = chat_history_count;
  send(u"");
  EXPECT_EQ(chat_open, 0);
  EXPECT_EQ(chat_history_count, before);
}

TEST_F(Chat, ThePrivateTabWithoutAReceiverKeepsTheChatOpenAndTheLine) {
  chat_tab = 4;
  send(u"where are you");
  EXPECT_EQ(net_test_sent_count, 0);
  EXPECT_EQ(chat_open, 1);
  EXPECT_EQ(std::u16string(chat_input), u"where are you");
  EXPECT_EQ(hist_text(0), cat(1136));
  // Opening a private line to a player keeps what was typed too.
  wui_players_open = 1;
  chat_open = 0;
  chat_open_private(u"Heron");
  EXPECT_EQ(chat_open, 1);
  EXPECT_EQ(chat_tab, 4);
  EXPECT_EQ(wui_players_open, 0);
  EXPECT_EQ(std::u16string(chat_input), u"where are you");
  net_test_sent_count = 0;
  chat_on_key(0x0D);
  EXPECT_EQ(sent(), to(1, u"Heron", u"where are you"));
}

TEST_F(Chat, TheMuteCommandInEitherSpellingTogglesTheSameNick) {
  send(u"/mute Heron");
  EXPECT_EQ(chat_mute_index(u"Heron"), 1);
  EXPECT_EQ(hist_text(0), cat(2155) + u"Heron");
  send(u"/мут Heron");
  EXPECT_EQ(chat_mute_index(u"Heron"), 0);
  EXPECT_EQ(hist_text(1), cat(2154) + u"Heron");
  EXPECT_EQ(net_test_sent_count, 0);
  // Sixteen characters at most: the command and an 11-character nick.
  send(u"/mute ElevenChars");
  EXPECT_EQ(chat_mute_index(u"ElevenChars"), 1);
  send(u"/mute TwelveCharss");
  EXPECT_EQ(chat_mute_index(u"TwelveCharss"), 0);
  EXPECT_EQ(hist_text(chat_history_count - 1), lang(32980));
  // A full list says so instead of claiming the mute.
  for (int i = 1; i < 8; i++) send(u"/mute N" + std::u16string(1, (char16_t)(u'0' + i)));
  send(u"/mute Extra");
  EXPECT_EQ(chat_mute_index(u"Extra"), 0);
  EXPECT_EQ(hist_text(chat_history_count - 1), lang(67994));
  EXPECT_FALSE(lang(67994).empty());
}

// ---- links ----

TEST_F(Chat, LinksAreTwoWholeNumbersInBracketsAndNothingElse) {
  struct Case {
    std::u16string text;
    int found, start = 0, end = 0, x = 0, y = 0;
  };
  const std::vector<Case> cases = {
      {u"[12,-7]", 1, 0, 7, 12, -7},
      {u"go [12, -7] now", 1, 3, 11, 12, -7},
      {u"[-3,4]", 1, 0, 6, -3, 4},
      {u"[[1,2]", 1, 1, 6, 1, 2},
      {u"[12,] then [1,x] then [5,6]", 1, 22, 27, 5, 6},
      {u"[12,]", 0},
      {u"[,7]", 0},
      {u"[a,b]", 0},
      {u"[12 ,7]", 0},
      {u"[12,  7]", 0},
      {u"[1,2", 0},
      {u"[-,2]", 0},
      {u"[99999999,1]", 1, 0, 12, 99999999, 1},
      {u"[100000000,1]", 0},
      {u"[1,-123456789012]", 0},
  };
  for (const Case& c : cases) {
    int32_t s = -1, e = -1, x = 0, y = 0;
    int32_t found = chat_find_link(c.text.c_str(), &s, &e, &x, &y);
    std::string what(c.text.begin(), c.text.end());
    ASSERT_EQ(found, c.found) << what;
    if (!found) continue;
    EXPECT_EQ(s, c.start) << what;
    EXPECT_EQ(e, c.end) << what;
    EXPECT_EQ(x, c.x) << what;
    EXPECT_EQ(y, c.y) << what;
  }
}

TEST_F(Chat, ALinkIsPutIntoTheInputWhenItFitsWhole) {
  struct Case {
    std::u16string before;
    int x, y;
    std::u16string after;
  };
  const std::vector<Case> cases = {
      {u"meet", 5, 9, u"meet [5,9] "},
      {u"", -5, 9, u"[-5,9] "},
      {u"at ", 5, 9, u"at [5,9] "},
      {std::u16string(58, u'a'), 5, 9, std::u16string(58, u'a') + u" [5,9] "},
      {std::u16string(59, u'a'), 5, 9, std::u16string(59, u'a')},
      {std::u16string(58, u'a'), -2000000000, -2000000000, std::u16string(58, u'a')},
  };
  for (const Case& c : cases) {
    type(c.before);
    chat_open = 0;
    chat_unseen = 3;
    chat_insert_link(c.x, c.y);
    EXPECT_EQ(std::u16string(chat_input), c.after);
    bool put = c.after != c.before;
    EXPECT_EQ(chat_open, put ? 1 : 0);
    EXPECT_EQ(chat_unseen, put ? 0 : 3);
  }
}

// ---- keys ----

TEST_F(Chat, EnterOpensTheClosedChatOnlyWhenNothingElseIsRunning) {
  struct Case {
    int ready, substate, challenge;
    float countdown;
    int opens;
  };
  const Case cases[] = {{1, 0, 0, 0.0f, 1}, {0, 0, 0, 0.0f, 0}, {1, 3, 0, 0.0f, 0}, {1, 0, 1, 0.0f, 0}, {1, 0, 0, 5.0f, 0}};
  // The keys go through the game's input, each after a frame that shows the chat as it stands:
  // the closed chat leaves Enter to the WORLD screen's keys, the open one is a window of its own.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ready * 1000 + c.substate * 100 + c.challenge * 10 + (int)c.countdown);
    chat_open = 0;
    chat_unseen = 4;
    chat_ready = c.ready;
    world_substate = c.substate;
    duel_challenge_state = c.challenge;
    duel_invite_time = c.countdown;
    key_down(0x0D);
    EXPECT_EQ(chat_is_open(), c.opens);
    EXPECT_EQ(chat_unseen, c.opens ? 0 : 4);
    // Closed, other keys go to the map (Q turns it); the open chat takes them.
    float yaw = cam_yaw_target;
    key_down('Q');
    EXPECT_EQ(cam_yaw_target == yaw, c.opens == 1);
    cam_yaw_target = yaw;
  }
  // Open, every key is taken: Tab steps round the five tabs, Esc closes.
  world_substate = 0;
  duel_challenge_state = 0;
  duel_invite_time = 0.0f;
  chat_ready = 1;
  chat_open = 0;
  key_down(0x0D);
  ASSERT_EQ(chat_is_open(), 1);
  for (int i = 0; i < 5; i++) key_down(0x09);
  EXPECT_EQ(chat_tab, 0);
  key_down(0x09);
  EXPECT_EQ(chat_tab, 1);
  key_down(0x1B);
  EXPECT_EQ(chat_is_open(), 0);
  EXPECT_EQ(game_state, (uint32_t)WORLD);  // Esc closed the chat and went no further
}

// ---- the panel ----

TEST_F(Chat, ClosedLinesShowFor22SecondsAndFadeOutBy25) {
  game_time = 100.0f;
  add(5, u"Old", u"older than the gone one");
  game_time = 104.0f;
  add(5, u"Gone", u"twenty-six seconds ago");
  game_time = 107.0f;
  add(5, u"Fading", u"twenty-three seconds ago");
  game_time = 130.0f;
  add(0, u"", u"just now");
  frame();
  const UiFakeOp* now = drawn(u"just now");
  const UiFakeOp* fading = drawn(u"Fading: ");
  ASSERT_NE(now, nullptr);
  ASSERT_NE(fading, nullptr);
  EXPECT_FLOAT_EQ(now->a, 1.0f);
  EXPECT_NEAR(fading->a, 2.0f / 3.0f, 1e-5f);
  EXPECT_EQ(drawn(u"Gone"), nullptr);
  EXPECT_EQ(drawn(u"Old"), nullptr);
  // Newest lowest, stacked upwards from above the button; the notice is dimmer.
  EXPECT_LT(fading->glyphs[0].y, now->glyphs[0].y);
  EXPECT_NEAR(now->r, 0.45f, 1e-5f);
  // The button counts the lines that came while closed.
  EXPECT_NE(drawn(cat(1143) + lang(35958) + u"3", true), nullptr);
}

TEST_F(Chat, TheOpenPanelShowsTheSelectedTabAndClearsItsUnreadCount) {
  add(5, u"Heron", u"general line");
  add(5, u"Heron", u"group line", CHAT_KIND_GROUP);
  add(5, u"Heron", u"private line", CHAT_KIND_PRIVATE);
  chat_open = 1;
  chat_tab = 2;
  frame();
  EXPECT_NE(drawn(u"Heron: group line"), nullptr);  // no group prefix on its own tab
  EXPECT_EQ(drawn(u"Heron: general"), nullptr);
  EXPECT_EQ(chat_unread[2], 0);
  EXPECT_EQ(chat_unread[1], 1);
  // The unread badges of the other tabs, and the hint of the group tab.
  EXPECT_NE(drawn(u"1", true), nullptr);
  EXPECT_NE(drawn(cat(1134)), nullptr);
  // The all tab shows every line with its kind's prefix and clears every count.
  click_at(26.0f + 10.0f, H - 452.0f + 10.0f);
  EXPECT_EQ(chat_tab, 0);
  frame();
  EXPECT_NE(drawn(cat(1145) + u"Heron: group line"), nullptr);
  EXPECT_NE(drawn(cat(1144) + u"Heron: private line"), nullptr);
  EXPECT_NE(drawn(u"Heron: general line"), nullptr);
  EXPECT_EQ(std::vector<int>(chat_unread, chat_unread + 5), std::vector<int>(5, 0));
  // The close button.
  EXPECT_EQ(click_at(398.0f + 20.0f, H - 490.0f + 10.0f), 1);
  EXPECT_EQ(chat_open, 0);
}

TEST_F(Chat, ALongLineIsCutAfterItsFifthRow) {
  std::u16string words;
  for (int i = 0; i < 40; i++) words += u"word ";
  words.resize(83);
  add(5, u"Heron", words);
  // 10-unit glyphs: 47 characters fill a row of 470 units; force five rows with a larger size.
  for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 100;
  frame();
  std::vector<std::u16string> rows;
  for (const UiFakeOp* o : ui_fake_state.colour_passes())
    if (o->r > 0.9f && o->r < 0.99f && o->glyphs[0].x < 60.0f) rows.push_back(o->text());
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows[0].rfind(u"Heron:", 0), 0u);
  std::u16string joined;
  for (const auto& r : rows) joined += r + u" ";
  EXPECT_LT(joined.size(), words.size() + 7);  // the end of the line is left out
  for (const auto& r : rows) EXPECT_NE(r.back(), u' ');
}

TEST_F(Chat, AClickOnALinkMovesTheCameraAndOnANickStartsAPrivateLine) {
  add(5, u"Heron", u"come to [7,-3] fast");
  chat_open = 1;
  frame();
  const UiFakeOp* link = drawn(u"[7,-3]", true);
  ASSERT_NE(link, nullptr);
  float lx = link->glyphs[0].x + 5.0f, ly = link->glyphs[0].y + 8.0f;
  EXPECT_EQ(click_at(lx, ly), 1);
  EXPECT_EQ(wui_focus_flag, 1);
  EXPECT_EQ(wui_selected_x, 7);
  EXPECT_EQ(wui_selected_y, -3);
  EXPECT_EQ(chat_open, 0);
  // The nick of another player's line: the reply nick and the private tab.
  const UiFakeOp* nick = drawn(u"Heron: ", true);
  ASSERT_NE(nick, nullptr);
  EXPECT_EQ(click_at(nick->glyphs[0].x + 5.0f, nick->glyphs[0].y + 8.0f), 1);
  EXPECT_EQ(std::u16string(chat_reply_nick), u"Heron");
  EXPECT_EQ(chat_tab, 4);
  EXPECT_EQ(chat_open, 1);
  // The open panel keeps a click on its empty part from the map.
  EXPECT_EQ(click_at(300.0f, H - 70.0f), 1);
  EXPECT_EQ(input_click, 0);
  // Without a ready chat nothing is drawn and the chat is closed.
  chat_ready = 0;
  EXPECT_EQ(click_at(300.0f, H - 70.0f), 0);
  EXPECT_EQ(chat_open, 0);
  EXPECT_TRUE(ui_fake_state.ops.empty());
}

TEST_F(Chat, EnterOnlineBeforeTheFirstLineSaysWhyTheChatStaysShut) {
  ui_notice_text[0] = 0;
  chat_ready = 0;
  online_mode = 1;
  input_key_down(0x0D);  // Enter
  EXPECT_EQ(chat_open, 0);
  EXPECT_EQ(std::u16string(ui_notice_text), std::u16string(data_text + CHAT_TEXT_NOT_READY));
  EXPECT_FALSE(std::u16string(ui_notice_text).empty());
  // Offline there is no chat to wait for: Enter says nothing.
  ui_notice_text[0] = 0;
  online_mode = 0;
  input_key_down(0x0D);
  EXPECT_EQ(ui_notice_text[0], 0);
  // The first line has come: Enter opens the chat.
  online_mode = 1;
  chat_ready = 1;
  input_key_down(0x0D);
  EXPECT_EQ(chat_open, 1);
  online_mode = 0;
  chat_open = 0;
}

}  // namespace

// The account screen's logic without a screen: the login key (and the server's own derivation of
// it), Tab and Enter through the forms, starting a login, the login reply in its cases, every
// refusal code, and the status line across a language switch.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <string>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/settings.h"
#include "core/rng.h"
#include "core/text.h"
#include "data/datafile.h"
#include "net/account.h"
#include "net/catalogue.h"
#include "net/dispatch.h"
#include "net/handlers.h"
#include "net/net.h"
#include "net/pending.h"
#include "net/pump.h"
#include "net/server_address.h"
#include "net/transport.h"
#include "platform/plat.h"
#include "support/temp_dir.h"
#include "support/test_account_server.h"
#include "support/test_game_server.h"
#include "world/world.h"

namespace {

enum { TAB = 9, ENTER = 13 };

void set(char16_t* field, int cap, const char16_t* text) {
  std::memset(field, 0, sizeof(char16_t) * (size_t)cap);
  for (int i = 0; text[i] && i < cap - 1; i++) field[i] = text[i];
}

struct Account : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    plat_test_set_exe_path((dir.path + "/dunvarrowick").c_str());
    plat_test_set_appdata_root(dir.file("appdata").c_str());
    net_test_forget_server_address();
    // No server: a connect that a test starts fails on its own thread, unseen.
    write_whole_file(dir.file("server.txt"), "127.0.0.1:1");
    game_state = WMENU;
    data_ready = 1;
    acct_focus = 0;
    acct_register = acct_recovery_form = acct_code_login = acct_new_code_wanted = acct_delete_state = 0;
    acct_remembered = 0;
    set(acct_nick, ACCT_NICK_UNITS, u"");
    set(acct_password, ACCT_PASSWORD_UNITS, u"");
    set(acct_password2, ACCT_PASSWORD_UNITS, u"");
    set(acct_code, ACCT_CODE_UNITS, u"");
    net_status_text = u"";
    net_fail_modal = 0;
    net_test_capture = 1;
    net_test_sent_count = 0;
  }
  void TearDown() override {
    net_test_capture = 0;
    net_close(u"");
    // A socket thread a test started ends before the process does.
    for (int i = 0; i < 500 && net_socket_threads_running.load() > 0; i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    plat_test_set_appdata_root(nullptr);
  }
  static void reply(uint32_t id, uint32_t seed, int32_t x, int32_t y) {
    std::string m = test_msg(10, test_u32(id) + test_u32(seed) + test_u32((uint32_t)x) + test_u32((uint32_t)y) +
                                     std::string(1, '\0') + test_u32(11) + test_u32((uint32_t)-12));
    net_dispatch((const uint8_t*)m.data(), (int32_t)m.size());
  }
  static void refuse(int code) {
    std::string m = test_msg(14, std::string(1, (char)code));
    net_dispatch((const uint8_t*)m.data(), (int32_t)m.size());
  }
};

TEST_F(Account, TheKeyFoldsTheNickButNotThePasswordAndMatchesTheServers) {
  uint32_t a[2], b[2], c[2], d[2];
  acct_key_for(u"Стрелок", u"Secret-1", a);
  acct_key_for(u"сТРЕЛОК", u"Secret-1", b);
  acct_key_for(u"Стрелок", u"secret-1", c);
  acct_key_for(u"ЀЏстрелок", u"Secret-1", d);
  EXPECT_EQ(a[0], b[0]);
  EXPECT_EQ(a[1], b[1]);
  EXPECT_NE(a[0], c[0]);
  EXPECT_EQ(a[0] & 1u, 1u);
  uint32_t e[2];
  acct_key_for(u"ѐџстрелок", u"Secret-1", e);
  EXPECT_EQ(d[0], e[0]);
  // The loopback server's own derivation gives the same key.
  uint32_t s[2];
  test_login_key(u"СТРЕЛОК", u"Secret-1", s);
  EXPECT_EQ(s[0], a[0]);
  EXPECT_EQ(s[1], a[1]);
  acct_key_for(u"Abc", u"", a);
  test_login_key(u"aBC", u"", s);
  EXPECT_EQ(s[0], a[0]);
}

TEST_F(Account, TabAndEnterWalkTheForms) {
  const struct {
    int reg, recovery, from, key, to;
  } cases[] = {
      {0, 0, ACCT_FIELD_NICK, TAB, ACCT_FIELD_PASSWORD},  {0, 0, ACCT_FIELD_PASSWORD, TAB, ACCT_FIELD_NICK},
      {1, 0, ACCT_FIELD_PASSWORD, TAB, ACCT_FIELD_PASSWORD2}, {1, 0, ACCT_FIELD_PASSWORD2, TAB, ACCT_FIELD_NICK},
      {0, 0, ACCT_FIELD_NONE, TAB, ACCT_FIELD_NICK},      {0, 1, ACCT_FIELD_NICK, TAB, ACCT_FIELD_CODE},
      {0, 1, ACCT_FIELD_CODE, TAB, ACCT_FIELD_PASSWORD},  {0, 1, ACCT_FIELD_PASSWORD2, TAB, ACCT_FIELD_NICK},
      {0, 1, ACCT_FIELD_NONE, TAB, ACCT_FIELD_NICK},      {0, 1, ACCT_FIELD_CODE, ENTER, ACCT_FIELD_PASSWORD},
      {0, 1, ACCT_FIELD_PASSWORD2, ENTER, ACCT_FIELD_PASSWORD2}, {0, 1, ACCT_FIELD_NONE, ENTER, ACCT_FIELD_NONE},
      // Enter on the nick with no password and nothing remembered moves on instead of submitting.
      {0, 0, ACCT_FIELD_NICK, ENTER, ACCT_FIELD_PASSWORD},
      // Registration with the repeat still empty: Enter on the password moves to it.
      {1, 0, ACCT_FIELD_PASSWORD, ENTER, ACCT_FIELD_PASSWORD2},
  };
  for (const auto& c : cases) {
    acct_register = c.reg;
    acct_recovery_form = c.recovery;
    acct_focus = c.from;
    acct_form_key(c.key);
    EXPECT_EQ(acct_focus, c.to) << "form " << c.reg << c.recovery << " from " << c.from << " key " << c.key;
  }
  EXPECT_EQ(net_state, NET_OFFLINE);
}

TEST_F(Account, StartingALoginChecksTheFormFirst) {
  set(acct_nick, ACCT_NICK_UNITS, u"Стрелок");
  // No data file yet: its status and its download instead.
  data_ready = 0;
  acct_start_login();
  EXPECT_EQ(net_state, NET_OFFLINE);
  EXPECT_NE(net_status_text[0], 0);
  data_ready = 1;
  // Registration with seven characters: the status says why and nothing goes.
  acct_register = 1;
  set(acct_password, ACCT_PASSWORD_UNITS, u"1234567");
  set(acct_password2, ACCT_PASSWORD_UNITS, u"1234567");
  acct_focus = ACCT_FIELD_PASSWORD2;
  acct_form_key(ENTER);  // the form's own rule refuses it
  EXPECT_EQ(net_state, NET_OFFLINE);
  acct_start_login();
  EXPECT_EQ(net_state, NET_OFFLINE);
  EXPECT_EQ(std::u16string(net_status_text), std::u16string(app_builtin_text(ACCT_TXT_PASSWORD_SHORT)));
  // An empty password with a remembered key: registration does nothing, the login goes.
  set(acct_password, ACCT_PASSWORD_UNITS, u"");
  password_key[0] = 0x1111u;
  ASSERT_EQ(acct_save(), 1);
  acct_remembered = 1;
  acct_start_login();
  EXPECT_EQ(net_state, NET_OFFLINE);
  acct_register = 0;
  // A refused login with a typed password left its own key behind: the remembered one is used.
  password_key[0] = 0x2222u;
  acct_start_login();
  EXPECT_EQ(net_state, NET_CONNECTING);
  EXPECT_EQ(password_key[0], 0x1111u);
  net_close(u"");
  // A typed password derives the key.
  set(acct_password, ACCT_PASSWORD_UNITS, u"пароль123");
  acct_focus = ACCT_FIELD_PASSWORD;
  acct_form_key(ENTER);
  EXPECT_EQ(net_state, NET_CONNECTING);
  uint32_t want[2];
  acct_key_for(u"Стрелок", u"пароль123", want);
  EXPECT_EQ(password_key[0], want[0]);
  EXPECT_EQ(password_key[1], want[1]);
  EXPECT_EQ(acct_focus, ACCT_FIELD_NONE);
}

TEST_F(Account, TheLoginReplyWaitsForTheCatalogueAndThenEntersTheWorld) {
  net_state = NET_LOGIN_SENT;
  catalog_ready = 0;
  reply(5, 0x1234, 7, 8);
  EXPECT_EQ(net_fail_modal, 2);
  EXPECT_EQ(net_status_text, app_builtin_text(NET_BUILTIN_NO_CATALOGUE));
  EXPECT_EQ(game_state, (uint32_t)WMENU);

  net_fail_modal = 0;
  net_state = NET_LOGIN_SENT;
  catalog_ready = 1;
  set(acct_nick, ACCT_NICK_UNITS, u"Стрелок");
  set(acct_password, ACCT_PASSWORD_UNITS, u"пароль123");
  acct_new_code_wanted = 1;
  net_profile_payload_len = 0;
  reply(5, 0x1234, 7, 8);
  EXPECT_EQ(game_state, (uint32_t)WORLD);
  EXPECT_EQ(net_state, NET_ONLINE);
  EXPECT_EQ(account_id, 5u);
  EXPECT_EQ(world_seed, 0x1234u);
  EXPECT_EQ(ship_cell_x, 7);
  EXPECT_EQ(ship_cell_y, 8);
  EXPECT_EQ(world_home_x, 11);
  EXPECT_EQ(world_home_y, -12);
  EXPECT_EQ(online_mode, 1);
  EXPECT_EQ(wmode, 1);
  EXPECT_EQ(acct_password[0], 0);  // the password does not outlive the login
  EXPECT_EQ(acct_new_code_wanted, 0);
  EXPECT_EQ(net_cells_cursor, 0);
  EXPECT_EQ(net_upload_timer, 3.0f);
  EXPECT_EQ(std::u16string(net_status_text), std::u16string(app_builtin_text(ACCT_TXT_ONLINE)));
  // The new-code request went out, then the airship's state.
  ASSERT_GE(net_test_sent_count, 2);
  EXPECT_EQ(net_test_sent[2], MSG_SHIP_STATE);
  // The account is remembered.
  char path[PLAT_PATH_MAX];
  ASSERT_TRUE(acct_path(path, sizeof path));
  EXPECT_TRUE(plat_file_exists(path));

  // A repeated reply in the world moves the airship and sends nothing more.
  int sent = net_test_sent_count;
  ship_offset_x = 0.4f;
  reply(5, 0x1234, -3, 4);
  EXPECT_EQ(ship_cell_x, -3);
  EXPECT_EQ(ship_offset_x, 0.0f);
  EXPECT_EQ(net_test_sent_count, sent);
  online_mode = 0;
  wmode = 0;
}

TEST_F(Account, ALoginMadeToDeleteSendsTheDeletionOnly) {
  net_state = NET_LOGIN_SENT;
  catalog_ready = 1;
  acct_delete_state = 2;
  set(acct_nick, ACCT_NICK_UNITS, u"Стрелок");
  reply(5, 0x1234, 7, 8);
  EXPECT_EQ(acct_delete_state, 3);
  EXPECT_EQ(net_state, NET_ONLINE);
  EXPECT_EQ(game_state, (uint32_t)WMENU);
  ASSERT_EQ(net_test_sent_count, 1);
  EXPECT_EQ(net_test_sent_length, 27);
  EXPECT_EQ(net_test_sent[2], MSG_DELETE_ACCOUNT);
  reply(5, 0x1234, 7, 8);  // ignored in state 3
  EXPECT_EQ(net_test_sent_count, 1);
  // The server confirms: the account is forgotten on this computer.
  char path[PLAT_PATH_MAX];
  ASSERT_TRUE(acct_path(path, sizeof path));
  write_whole_file(path, "KVA2 whatever");
  acct_remembered = 1;
  refuse(REJECT_ACCOUNT_DELETED);
  EXPECT_EQ(acct_delete_state, 0);
  EXPECT_FALSE(plat_file_exists(path));
  EXPECT_EQ(acct_remembered, 0);
  EXPECT_EQ(acct_nick[0], 0);
  EXPECT_EQ(password_key[0], 0u);
  EXPECT_EQ(acct_focus, ACCT_FIELD_NICK);
  EXPECT_EQ(net_state, NET_OFFLINE);
  EXPECT_EQ(std::u16string(net_status_text), std::u16string(app_builtin_text(ACCT_TXT_DELETED)));
}

// While the deletion awaits the server's answer the pump sends nothing else: no presence, no
// keep-alive, no airship state, no battle result, pending record or queued world action. The same
// frame without a deletion sends each of them.
TEST_F(Account, WhileTheDeletionAwaitsItsAnswerNothingElseGoesOut) {
  if (!net_lock_ready) {
    plat_lock_init(&net_lock);
    net_lock_ready = 1;
  }
  plat_test_set_tick(true, 100000);
  auto due_frame = [](int32_t delete_state) {
    net_state = NET_ONLINE;
    acct_delete_state = delete_state;
    net_test_sent_count = 0;
    net_presence_sent = -1;
    net_last_rx = net_last_ping = plat_tick_count() - 3500;  // quiet long enough for a keep-alive
    net_pump_tick = 0;
    net_ship_timer = 0.0f;
    ship_path_active = 0;
    net_battle_result_ready = 1;
    net_battle_result[0] = 43, net_battle_result[2] = MSG_WORLD_BATTLE_RESULT;
    net_pending_count = 1;
    std::memset(net_pending[0], 0, NET_PENDING_BYTES);
    net_pending[0][0] = NET_PENDING_BYTES, net_pending[0][2] = 25;  // a pending record as kept
    net_ack_wait = 0;
    net_ack_tick = plat_tick_count() - 10000;
    net_hold_until = 0;
    net_sync_block = 0;
    net_world_actions_owner = account_id;
    net_send_world_action(3, 1, 2, 0, 0, 0);  // queued
    net_pump(0.1f);
    int32_t sent = net_test_sent_count;
    net_world_action_count = 0;
    net_pending_count = 0;
    net_ack_wait = 0;
    net_battle_result_ready = 0;
    return sent;
  };
  EXPECT_EQ(due_frame(0), 6);  // presence, keep-alive, world action, battle result, record, airship
  EXPECT_EQ(due_frame(3), 0);
  EXPECT_EQ(acct_delete_state, 3);
  EXPECT_EQ(net_state, NET_ONLINE);
  acct_delete_state = 0;
  net_state = NET_OFFLINE;
  plat_test_set_tick(false, 0);
}

// The frame in which the login reply of a deletion arrives: the pump's dispatch sends the
// deletion, and the rest of that frame sends nothing though the airship's state (its timer starts
// at 0), a keep-alive, a pending record and a queued action are all due.
TEST_F(Account, TheFrameOfTheDeletionsLoginReplySendsOnlyTheDeletion) {
  if (!net_lock_ready) {
    plat_lock_init(&net_lock);
    net_lock_ready = 1;
  }
  plat_test_set_tick(true, 100000);
  net_state = NET_LOGIN_SENT;
  net_budget = 20.0f;
  catalog_ready = 1;
  acct_delete_state = 2;
  set(acct_nick, ACCT_NICK_UNITS, u"Стрелок");
  net_last_rx = net_last_ping = plat_tick_count() - 3500;
  net_pump_tick = 0;
  net_ship_timer = 0.0f;
  net_sync_block = 0;
  net_pending_count = 1;
  std::memset(net_pending[0], 0, NET_PENDING_BYTES);
  net_pending[0][0] = NET_PENDING_BYTES, net_pending[0][2] = 25;
  net_ack_wait = 0;
  net_ack_tick = plat_tick_count() - 10000;
  net_hold_until = 0;
  net_world_actions_owner = account_id;
  net_send_world_action(3, 1, 2, 0, 0, 0);
  std::string m = test_msg(10, test_u32(5) + test_u32(0x1234) + test_u32(7) + test_u32(8) + std::string(1, '\0') +
                                   test_u32(11) + test_u32(12));
  net_lock_enter();
  std::memcpy(net_rx_stream, m.data(), m.size());
  net_rx_len = (int32_t)m.size();
  net_lock_leave();
  net_pump(0.1f);
  EXPECT_EQ(acct_delete_state, 3);
  EXPECT_EQ(net_test_sent_count, 1);
  EXPECT_EQ(net_test_sent[2], MSG_DELETE_ACCOUNT);
  net_world_action_count = 0;
  net_pending_count = 0;
  acct_delete_state = 0;
  net_state = NET_OFFLINE;
  plat_test_set_tick(false, 0);
}

TEST_F(Account, EveryRefusalClosesWithItsText) {
  const struct {
    int code, text;
    bool leaves_world;
  } cases[] = {
      {1, ACCT_TXT_REJECT_PASSWORD, false},  {2, ACCT_TXT_REJECT_FULL, false},
      {3, ACCT_TXT_REJECT_VERSION, false},   {5, ACCT_TXT_REJECT_TOO_OFTEN, false},
      {6, ACCT_TXT_REJECT_NICK_TAKEN, false}, {8, ACCT_TXT_REJECT_CODE, false},
      {9, ACCT_TXT_REJECT_BLOCKED, true},    {10, ACCT_TXT_REJECT_PROGRESS, true},
      {4, ACCT_TXT_REJECT_NICK, false},      {200, ACCT_TXT_REJECT_NICK, false},
  };
  for (const auto& c : cases) {
    game_state = WORLD;
    online_mode = wmode = 1;
    net_state = NET_ONLINE;
    acct_delete_state = 3;
    refuse(c.code);
    EXPECT_EQ(net_state, NET_OFFLINE) << c.code;
    EXPECT_EQ(std::u16string(net_status_text), std::u16string(app_builtin_text(c.text))) << c.code;
    EXPECT_EQ(acct_delete_state, 0) << c.code;  // a running deletion is reset
    EXPECT_EQ(game_state, c.leaves_world ? (uint32_t)WMENU : (uint32_t)WORLD) << c.code;
    EXPECT_EQ(online_mode, c.leaves_world ? 0 : 1) << c.code;
  }
  online_mode = wmode = 0;
  // A refusal of another length is dropped.
  net_state = NET_LOGIN_SENT;
  std::string m = test_msg(14, "\x01\x02");
  net_dispatch((const uint8_t*)m.data(), (int32_t)m.size());
  EXPECT_EQ(net_state, NET_LOGIN_SENT);
}

// A refusal on the account screen ends the session there, and the reset that clears it runs in
// the refusal's own handler: the message the dispatcher took from the stream and still reads, its
// route and the sign of life it gave stay as the handler found them.
TEST_F(Account, ARefusalsResetLeavesTheDispatcherTheMessageItReads) {
  const uint32_t now = 4242;
  for (int code : {1, 9, 7}) {
    game_state = WMENU;
    net_state = NET_LOGIN_SENT;
    plat_test_set_tick(true, now);
    net_last_rx = 0;
    const std::string m = test_msg(14, std::string(1, (char)code));
    std::memcpy(net_rx_stream, m.data(), m.size());
    net_rx_len = (int32_t)m.size();
    ASSERT_EQ(net_take_message(), 1);
    net_dispatch(net_msg_buf, net_msg_len);
    EXPECT_EQ(net_state, NET_OFFLINE) << code;
    EXPECT_EQ(net_dispatch_route, NET_ROUTE_LOGIN_REJECT) << code;
    EXPECT_EQ(std::string((const char*)net_msg_buf, (size_t)net_msg_len), m) << code;
    EXPECT_EQ(net_last_rx, now) << code;
  }
  plat_test_set_tick(false, 0);
}

TEST_F(Account, TheStatusLineFollowsALanguageSwitch) {
  ASSERT_EQ(cfg_applied_language, 0);
  net_status_text = app_builtin_text(ACCT_TXT_REJECT_PASSWORD);
  cfg_language = 1;
  cfg_swap_texts();
  net_status_text_language_changed(0);
  EXPECT_EQ(std::u16string(net_status_text), u"wrong nick or password");
  cfg_language = 0;
  cfg_swap_texts();
  net_status_text_language_changed(1);
  EXPECT_EQ(std::u16string(net_status_text), u"неверный ник или пароль");
  // A text from elsewhere is left alone.
  net_status_text = u"x";
  net_status_text_language_changed(0);
  EXPECT_EQ(std::u16string(net_status_text), u"x");
}

TEST_F(Account, EscapeClosesTheDeletionThenLeavesClosingTheConnection) {
  acct_delete_state = 1;
  set(acct_confirm_nick, ACCT_NICK_UNITS, u"abc");
  acct_escape();
  EXPECT_EQ(acct_delete_state, 0);
  EXPECT_EQ(acct_confirm_nick[0], 0);
  EXPECT_EQ(game_state, (uint32_t)WMENU);
  net_state = NET_CONNECTING;
  acct_escape();
  EXPECT_EQ(game_state, (uint32_t)MENU);
  EXPECT_EQ(net_state, NET_OFFLINE);
}

}  // namespace

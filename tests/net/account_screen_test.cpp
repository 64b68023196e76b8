// The account screen through the recording interface: the fixed layout of each form, the
// buttons' enabling rules, the status hints, clicks that move between the forms, both languages;
// and the recovery code dialog with its message.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <string>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/settings.h"
#include "app/update.h"
#include "core/text.h"
#include "data/datafile.h"
#include "net/account.h"
#include "net/catalogue.h"
#include "net/dispatch.h"
#include "net/recovery_code.h"
#include "net/transport.h"
#include "net/updater.h"
#include "platform/plat.h"
#include "support/click_areas.h"
#include "support/temp_dir.h"
#include "support/test_game_server.h"
#include "support/ui_fake.h"
#include "ui/ui.h"

namespace {

void set(char16_t* field, int cap, const char16_t* text) {
  std::memset(field, 0, sizeof(char16_t) * (size_t)cap);
  for (int i = 0; text[i] && i < cap - 1; i++) field[i] = text[i];
}
std::u16string builtin(int i) { return app_builtin_text(i); }

struct AccountScreen : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    plat_test_set_exe_path((dir.path + "/dunvarrowick").c_str());
    write_whole_file(dir.file("server.txt"), "127.0.0.1:1");
    ui_fake_install();
    for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 10;
    screen_w = 1920, screen_h = 1080, ui_scale = 1.0f;
    ui_theme = 0;
    mouse_x = mouse_y = -100;
    input_click = 0;
    game_state = WMENU;
    data_ready = 1;
    acct_focus = acct_register = acct_recovery_form = acct_delete_state = acct_remembered = 0;
    set(acct_nick, ACCT_NICK_UNITS, u"");
    set(acct_password, ACCT_PASSWORD_UNITS, u"");
    set(acct_password2, ACCT_PASSWORD_UNITS, u"");
    set(acct_code, ACCT_CODE_UNITS, u"");
    net_status_text = u"";
  }
  void TearDown() override {
    net_close(u"");
    // A socket thread a test started ends before the process does.
    for (int i = 0; i < 500 && net_socket_threads_running.load() > 0; i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (cfg_applied_language != 0) {
      cfg_language = 0;
      cfg_swap_texts();
    }
  }
  void frame() {
    ui_fake_clear();
    acct_screen();
  }
  // A press as the player makes it on what draw() shows: a frame of it as it stands with the
  // pointer there, then the frame that takes the press.
  template <typename Draw>
  static void click_on(Draw draw, float x, float y) {
    mouse_x = (int32_t)x, mouse_y = (int32_t)y;
    input_click = 0;
    ui_fake_clear();
    draw();
    input_click = 1;
    ui_fake_clear();
    draw();
    mouse_x = mouse_y = -100;
  }
  void click(float x, float y) {
    click_on([] { acct_screen(); }, x, y);
  }
  // The colour pass of a text equal to t, or null.
  const UiFakeOp* drawn(const std::u16string& t) const {
    for (const UiFakeOp* o : ui_fake_state.colour_passes())
      if (o->text() == t) return o;
    return nullptr;
  }
  // A button's label is drawn dimmed when the button is disabled.
  bool enabled(const std::u16string& label) const {
    const UiFakeOp* o = drawn(label);
    return o && o->a > 0.9f;
  }
  // The panel's height: the tallest rectangle that starts at (c - 250, 290), 500 wide.
  float panel_height() const {
    float h = 0;
    for (const UiFakeOp* r : ui_fake_state.rects())
      if (r->x == 960 - 250 && r->y == 290 && r->w == 500 && r->h > h) h = r->h;
    return h;
  }
};

TEST_F(AccountScreen, TheLoginFormAndItsRules) {
  frame();
  EXPECT_EQ(panel_height(), 450.0f);
  EXPECT_NE(drawn(builtin(ACCT_TXT_LOGIN_TITLE)), nullptr);
  EXPECT_NE(drawn(builtin(ACCT_TXT_TITLE)), nullptr);
  EXPECT_FALSE(enabled(builtin(ACCT_TXT_PLAY)));
  EXPECT_FALSE(enabled(builtin(ACCT_TXT_DELETE_ACCOUNT)));
  EXPECT_TRUE(enabled(builtin(ACCT_TXT_REGISTRATION)));
  // A nick and a remembered login: play, and the hint that the password is remembered.
  set(acct_nick, ACCT_NICK_UNITS, u"ab");
  acct_remembered = 1;
  frame();
  EXPECT_TRUE(enabled(builtin(ACCT_TXT_PLAY)));
  EXPECT_TRUE(enabled(builtin(ACCT_TXT_NEW_CODE)));
  EXPECT_NE(drawn(builtin(ACCT_TXT_REMEMBERED)), nullptr);
  // A click on the nick's box gives it the focus and the caret blinks there.
  click(960 - 230 + 10, 345 + 28 + 10);
  EXPECT_EQ(acct_focus, ACCT_FIELD_NICK);
  game_time = 0.1f;  // sin(0.6) > 0: the caret shows
  frame();
  EXPECT_NE(drawn(u"ab_"), nullptr);
  // The password shows stars only.
  set(acct_password, ACCT_PASSWORD_UNITS, u"secret");
  acct_focus = 0;
  frame();
  EXPECT_NE(drawn(u"******"), nullptr);
  EXPECT_EQ(drawn(builtin(ACCT_TXT_REMEMBERED)), nullptr);
  // While connecting the buttons say so and stay disabled.
  net_state = NET_CONNECTING;
  frame();
  EXPECT_FALSE(enabled(builtin(ACCT_TXT_CONNECTING)));
  EXPECT_FALSE(enabled(builtin(ACCT_TXT_REGISTRATION)));
  net_state = NET_OFFLINE;
}

TEST_F(AccountScreen, RegistrationHintsAndTheSwitchBack) {
  click(960 - 230 + 10, 606 + 10);  // "registration"
  EXPECT_EQ(acct_register, 1);
  frame();
  EXPECT_NE(drawn(builtin(ACCT_TXT_REGISTER_TITLE)), nullptr);
  EXPECT_NE(drawn(builtin(ACCT_TXT_PASSWORD_AGAIN)), nullptr);
  set(acct_nick, ACCT_NICK_UNITS, u"ab");
  set(acct_password, ACCT_PASSWORD_UNITS, u"1234567");
  frame();
  EXPECT_NE(drawn(builtin(ACCT_TXT_PASSWORD_SHORT)), nullptr);
  EXPECT_FALSE(enabled(builtin(ACCT_TXT_REGISTER)));
  set(acct_password, ACCT_PASSWORD_UNITS, u"12345678");
  set(acct_password2, ACCT_PASSWORD_UNITS, u"12345679");
  frame();
  EXPECT_NE(drawn(builtin(ACCT_TXT_MISMATCH)), nullptr);
  EXPECT_FALSE(enabled(builtin(ACCT_TXT_REGISTER)));
  set(acct_password2, ACCT_PASSWORD_UNITS, u"12345678");
  frame();
  EXPECT_TRUE(enabled(builtin(ACCT_TXT_REGISTER)));
  EXPECT_EQ(drawn(builtin(ACCT_TXT_NEW_CODE)), nullptr);  // the login form's extras are gone
  // A status text stands before any hint.
  net_status_text = u"занято";
  frame();
  EXPECT_NE(drawn(u"занято"), nullptr);
  click(960 - 230 + 10, 606 + 10);  // "I already have a nick"
  EXPECT_EQ(acct_register, 0);
  EXPECT_EQ(net_status_text[0], 0);
}

TEST_F(AccountScreen, TheRecoveryFormCountsTheCodeWithoutSeparators) {
  set(acct_nick, ACCT_NICK_UNITS, u"ab");
  set(acct_password, ACCT_PASSWORD_UNITS, u"old");
  click(960 + 4 + 10, 606 + 10);  // "forgot the password?"
  EXPECT_EQ(acct_recovery_form, 1);
  EXPECT_EQ(acct_focus, ACCT_FIELD_CODE);  // a nick is typed: the code is next
  EXPECT_EQ(acct_password[0], 0);
  frame();
  EXPECT_EQ(panel_height(), 470.0f);
  EXPECT_NE(drawn(builtin(ACCT_TXT_RECOVERY_TITLE)), nullptr);
  set(acct_code, ACCT_CODE_UNITS, u"abcd efgh-ij");
  frame();
  EXPECT_NE(drawn(builtin(ACCT_TXT_CODE_LENGTH)), nullptr);
  set(acct_code, ACCT_CODE_UNITS, u"abcd efgh-ijkl");
  set(acct_password, ACCT_PASSWORD_UNITS, u"newpass1");
  set(acct_password2, ACCT_PASSWORD_UNITS, u"newpass1");
  frame();
  EXPECT_EQ(acct_code_chars(), 12);
  EXPECT_TRUE(enabled(builtin(ACCT_TXT_SET_PASSWORD)));
  click(960, 540 + 20);
  EXPECT_EQ(net_state, NET_CONNECTING);
  EXPECT_EQ(acct_code_login, 1);
  net_close(u"");
  click(960, 606 + 10);  // back to the login form
  EXPECT_EQ(acct_recovery_form, 0);
  EXPECT_EQ(acct_focus, ACCT_FIELD_NICK);
}

TEST_F(AccountScreen, DeletionNeedsTheExactNickAndAKey) {
  set(acct_nick, ACCT_NICK_UNITS, u"Стрелок");
  acct_remembered = 1;
  password_key[0] = 3;
  click(960 - 230 + 10, 824 + 10);  // "delete account"
  EXPECT_EQ(acct_delete_state, 1);
  EXPECT_EQ(acct_focus, ACCT_FIELD_CONFIRM_NICK);
  frame();
  EXPECT_EQ(panel_height(), 420.0f);
  EXPECT_FALSE(enabled(builtin(ACCT_TXT_DELETE_FOREVER)));
  set(acct_confirm_nick, ACCT_NICK_UNITS, u"стрелок");  // not exactly the nick
  frame();
  EXPECT_FALSE(enabled(builtin(ACCT_TXT_DELETE_FOREVER)));
  set(acct_confirm_nick, ACCT_NICK_UNITS, u"Стрелок");
  frame();
  EXPECT_TRUE(enabled(builtin(ACCT_TXT_DELETE_FOREVER)));
  // Without any key to log in with, the confirmation stays open instead of waiting for nothing.
  acct_remembered = 0;
  click(960, 540 + 20);
  EXPECT_EQ(acct_delete_state, 1);
  EXPECT_EQ(net_state, NET_OFFLINE);
  acct_remembered = 1;
  click(960, 540 + 20);
  EXPECT_EQ(acct_delete_state, 2);
  EXPECT_EQ(net_state, NET_CONNECTING);
  frame();
  EXPECT_FALSE(enabled(builtin(ACCT_TXT_DELETING)));
  EXPECT_FALSE(enabled(builtin(ACCT_TXT_CANCEL)));
  net_close(u"");
  acct_delete_state = 1;
  click(960, 604 + 10);  // cancel
  EXPECT_EQ(acct_delete_state, 0);
  EXPECT_EQ(acct_confirm_nick[0], 0);
}

TEST_F(AccountScreen, BothLanguagesAndTheWayBack) {
  frame();
  EXPECT_NE(drawn(u"Онлайн  ·  вход"), nullptr);
  click(1920 - 180 + 10, 24 + 10);  // the language button
  EXPECT_EQ(cfg_language, 1);
  frame();
  EXPECT_NE(drawn(u"Online  ·  login"), nullptr);
  EXPECT_NE(drawn(u"BACK"), nullptr);
  click(960, 760 + 20);
  EXPECT_EQ(game_state, (uint32_t)MENU);
  EXPECT_EQ(input_click, 0);
}

TEST_F(AccountScreen, TheRecoveryCodeDialogShowsTheCodeOnceAndWipesIt) {
  for (int len : {14, 16}) {
    std::string m = test_msg(87, std::string((size_t)len - 3, 'A'));
    net_dispatch((const uint8_t*)m.data(), (int32_t)m.size());
    EXPECT_EQ(acct_code_dialog, 0) << len;
  }
  std::string bad = test_msg(87, std::string("ABCDEFGH\x01JKL", 12));
  net_dispatch((const uint8_t*)bad.data(), (int32_t)bad.size());
  EXPECT_EQ(acct_code_dialog, 0);
  std::string m = test_msg(87, "ABCDEFGHIJKL");
  net_dispatch((const uint8_t*)m.data(), (int32_t)m.size());
  EXPECT_EQ(net_dispatch_route, NET_ROUTE_RECOVERY_CODE);
  ASSERT_EQ(acct_code_dialog, 1);
  char16_t text[ACCT_CODE_TEXT_UNITS];
  acct_code_text(text);
  EXPECT_EQ(std::u16string(text), u"ABCD-EFGH-IJKL");
  wstr_copy(catalog_text[1164], u"COPY");
  wstr_copy(catalog_text[1165], u"GO ON");
  ui_fake_clear();
  acct_new_code_dialog(1.0f, 1920.0f);
  EXPECT_NE(drawn(u"ABCD-EFGH-IJKL"), nullptr);
  // Copying keeps the code (there is no clipboard here: nothing happens); continuing wipes it.
  auto dialog = [] { acct_new_code_dialog(1.0f, 1920.0f); };
  click_on(dialog, 960 - 320 + 10, 546 + 10);
  EXPECT_EQ(acct_code_dialog, 1);
  EXPECT_EQ(input_click, 0);
  click_on(dialog, 960 + 20 + 10, 546 + 10);
  EXPECT_EQ(acct_code_dialog, 0);
  for (char16_t c : acct_new_code) EXPECT_EQ(c, 0);
}

}  // namespace

namespace {

// Every form of the account screen with the update banner under it, and the recovery code dialog,
// at every shape of screen in both languages: each field and button takes its own click, inside
// its panel, and the banner lies on no control.
TEST_F(AccountScreen, EveryFormsControlsTakeTheirOwnClickAtEveryShape) {
  set(acct_nick, ACCT_NICK_UNITS, u"Штурмовик1");
  set(acct_password, ACCT_PASSWORD_UNITS, u"secret12");
  update_state.store(UPDATE_DOWNLOADING);
  struct Form {
    const char* what;
    int32_t reg, recovery, deletion;
  } forms[] = {{"login", 0, 0, 0}, {"registration", 1, 0, 0}, {"recovery", 0, 1, 0}, {"deletion", 0, 0, 1}};
  for (const Form& f : forms) {
    acct_register = f.reg, acct_recovery_form = f.recovery, acct_delete_state = f.deletion;
    check_click_areas_every_shape(f.what, [] {
      cfg_swap_texts();
      ui_set_tall_offset(acct_form_top());
      acct_screen();
      ui_set_tall_offset(0.0f);
      update_banner();
      return game_state == WMENU && click_areas_recorded_panel("acct_screen");
    });
  }
  update_state.store(UPDATE_IDLE);
  acct_register = acct_recovery_form = acct_delete_state = 0;
  std::string m = test_msg(87, "ABCDEFGHIJKL");
  net_dispatch((const uint8_t*)m.data(), (int32_t)m.size());
  check_click_areas_every_shape("the recovery code", [] {
    acct_new_code_dialog(ui_scale, (float)screen_w / ui_scale);
    return acct_code_dialog == 1 && click_areas_recorded_panel("acct_new_code_dialog");
  });
  acct_code_dialog_close();
}

}  // namespace

// The account screen (WMENU) drawn with the interface kit: one panel of fixed layout holding the
// login, registration, recovery or deletion form. Positions are design units (x ui_scale);
// every control column starts at c - 230 and is 460 wide unless it says otherwise.
#include <cstring>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/settings.h"
#include "app/update.h"
#include "core/math.h"
#include "core/text.h"
#include "net/account.h"
#include "net/transport.h"
#include "ui/screens.h"
#include "ui/ui.h"

enum { FIELD_SHOWN_UNITS = 24 };

static const char16_t* account_screen_builtin(int32_t i) { return app_builtin_text(i); }

static int32_t account_screen_text_len(const char16_t* s, int32_t cap) {
  int32_t n = 0;
  while (n < cap && s[n]) n++;
  return n;
}

// Text in units: one line at (x, y), aligned 0 left, 1 centre.
static void text_at(float x, float y, float size, const char16_t* text, float r, float g, float b, int32_t align) {
  float s = ui_scale;
  ui_text(x * s, y * s, size * s, text, r, g, b, 1.0f, align);
}

float acct_form_top() {
  float h = ui_scale > 0.0f ? (float)screen_h / ui_scale : 1080.0f;
  return h >= 880.0f ? 868.0f : (h - 570.0f) / 2.0f + 860.0f;
}

void acct_draw_field(float x, float y, float width, const char16_t* label, const char16_t* text, int32_t field,
                     UiSite site) {
  text_at(x, y, 19.0f, label, 0.72f, 0.82f, 0.88f, 0);
  // What the box shows: the text, a star per character of a password, and the caret blinking
  // on the focused field.
  char16_t shown[FIELD_SHOWN_UNITS];
  int32_t n = 0;
  bool hidden = field == ACCT_FIELD_PASSWORD || field == ACCT_FIELD_PASSWORD2;
  for (int32_t i = 0; text[i] && n < FIELD_SHOWN_UNITS - 2; i++) shown[n++] = hidden ? u'*' : text[i];
  bool focused = acct_focus == field;
  if (focused && math_sin(6.0f * game_time) > 0.0f) shown[n++] = u'_';
  shown[n] = 0;
  if (ui_field(x, y + 28.0f, width, 46.0f, shown, (uint32_t)field + 1, 1, 23.0f, site)) acct_focus = field;
  if (focused) {
    float s = ui_scale;
    ui_fill_rect(x * s, (y + 72.0f) * s, width * s, 2.0f * s, 1.0f, 0.72f, 0.3f, 1.0f);
  }
}

// The status line: the status text when there is one, else the hint the form gives.
static void status_line(float c, float y, float size, const char16_t* hint) {
  const char16_t* t = net_status_text && net_status_text[0] ? net_status_text : hint;
  if (t && t[0]) text_at(c, y, size, t, 1.0f, 0.78f, 0.45f, 1);
}

// The password hint of the registration and recovery forms: nothing for an empty password.
static const char16_t* password_hint() {
  int32_t n = account_screen_text_len(acct_password, ACCT_PASSWORD_UNITS);
  if (n == 0) return nullptr;
  if (n < ACCT_PASSWORD_MIN) return account_screen_builtin(ACCT_TXT_PASSWORD_SHORT);
  if (!wstr_equal(acct_password, acct_password2)) return account_screen_builtin(ACCT_TXT_MISMATCH);
  return nullptr;
}

static bool password_ready() {
  return account_screen_text_len(acct_password, ACCT_PASSWORD_UNITS) >= ACCT_PASSWORD_MIN && wstr_equal(acct_password, acct_password2);
}

static bool nick_ready() { return account_screen_text_len(acct_nick, ACCT_NICK_UNITS) >= ACCT_NICK_MIN; }

static void back_to_menu() {
  acct_back_to_menu();
  net_status_text = u"";  // the button leaves no status line behind, whether a login ran or not
}

static void deletion_form(float c) {
  float s = ui_scale;
  bool offline = net_state == NET_OFFLINE;
  ui_fill_rect((c - 250.0f) * s, 290.0f * s, 500.0f * s, 4.0f * s, 0.85f, 0.25f, 0.18f, 1.0f);
  text_at(c, 304.0f, 28.0f, account_screen_builtin(ACCT_TXT_DELETE_TITLE), 1.0f, 0.86f, 0.8f, 1);
  ui_text_wrapped(c - 230.0f, 348.0f, 460.0f, 18.0f, account_screen_builtin(ACCT_TXT_DELETE_WARNING), 0.85f, 0.8f, 0.78f);
  acct_draw_field(c - 230.0f, 440.0f, 460.0f, account_screen_builtin(ACCT_TXT_DELETE_CONFIRM), acct_confirm_nick,
                  ACCT_FIELD_CONFIRM_NICK);
  bool can = acct_delete_state == 1 && acct_confirm_nick[0] && wstr_equal(acct_confirm_nick, acct_nick) && offline;
  const char16_t* label = account_screen_builtin(acct_delete_state > 1 ? ACCT_TXT_DELETING : ACCT_TXT_DELETE_FOREVER);
  if (ui_button(c - 230.0f, 540.0f, 460.0f, 54.0f, label, can, 24.0f)) {
    acct_delete_state = 2;
    acct_register = 0;
    acct_start_login();
    // No key to log in with (or no data file yet): the confirmation stays open instead of
    // waiting for a deletion that never goes out.
    if (net_state == NET_OFFLINE) acct_delete_state = 1;
  }
  if (ui_button(c - 230.0f, 604.0f, 460.0f, 36.0f, account_screen_builtin(ACCT_TXT_CANCEL), acct_delete_state == 1, 18.0f)) {
    acct_delete_state = 0;
    acct_confirm_nick[0] = 0;
    acct_focus = ACCT_FIELD_NONE;
  }
  status_line(c, 662.0f, 18.0f, nullptr);
}

static void recovery_form(float c) {
  bool offline = net_state == NET_OFFLINE;
  text_at(c, 300.0f, 28.0f, account_screen_builtin(ACCT_TXT_RECOVERY_TITLE), 1.0f, 1.0f, 1.0f, 1);
  acct_draw_field(c - 230.0f, 345.0f, 220.0f, account_screen_builtin(ACCT_TXT_NICK), acct_nick, ACCT_FIELD_NICK);
  acct_draw_field(c + 10.0f, 345.0f, 220.0f, account_screen_builtin(ACCT_TXT_CODE), acct_code, ACCT_FIELD_CODE);
  acct_draw_field(c - 230.0f, 435.0f, 224.0f, account_screen_builtin(ACCT_TXT_NEW_PASSWORD), acct_password, ACCT_FIELD_PASSWORD);
  acct_draw_field(c + 6.0f, 435.0f, 224.0f, account_screen_builtin(ACCT_TXT_ONCE_MORE), acct_password2, ACCT_FIELD_PASSWORD2);
  int32_t code = acct_code_chars();
  bool can = offline && nick_ready() && code == ACCT_CODE_CHARS && password_ready();
  if (ui_button(c - 230.0f, 540.0f, 460.0f, 58.0f, account_screen_builtin(offline ? ACCT_TXT_SET_PASSWORD : ACCT_TXT_CONNECTING), can,
                24.0f)) {
    acct_code_login = 1;
    acct_register = 0;
    acct_start_login();
  }
  if (ui_button(c - 230.0f, 606.0f, 460.0f, 36.0f, account_screen_builtin(ACCT_TXT_BACK_TO_LOGIN), offline, 18.0f)) {
    acct_recovery_form = 0;
    net_status_text = u"";
    acct_focus = ACCT_FIELD_NICK;
  }
  const char16_t* hint = code > 0 && code != ACCT_CODE_CHARS ? account_screen_builtin(ACCT_TXT_CODE_LENGTH) : password_hint();
  status_line(c, 652.0f, 20.0f, hint);
  ui_text_wrapped(c - 230.0f, 682.0f, 460.0f, 16.0f, account_screen_builtin(ACCT_TXT_RECOVERY_NOTE), 0.6f, 0.68f, 0.74f);
  if (ui_button(c - 120.0f, 790.0f, 240.0f, 54.0f, account_screen_builtin(ACCT_TXT_BACK), 1, 22.0f)) back_to_menu();
}

// The forms below draw whole in the frame of a click on one of their buttons, as the frame began
// (the form a button turns to shows from the next frame on); only the way back to the menu leaves
// the screen at once.
static void login_form(float c) {
  bool offline = net_state == NET_OFFLINE;
  bool reg = acct_register != 0;
  text_at(c, 300.0f, 28.0f, account_screen_builtin(reg ? ACCT_TXT_REGISTER_TITLE : ACCT_TXT_LOGIN_TITLE), 1.0f, 1.0f, 1.0f, 1);
  acct_draw_field(c - 230.0f, 345.0f, 460.0f, account_screen_builtin(ACCT_TXT_NICK), acct_nick, ACCT_FIELD_NICK);
  acct_draw_field(c - 230.0f, 435.0f, reg ? 224.0f : 460.0f, account_screen_builtin(ACCT_TXT_PASSWORD), acct_password,
                  ACCT_FIELD_PASSWORD);
  if (reg)
    acct_draw_field(c + 6.0f, 435.0f, 224.0f, account_screen_builtin(ACCT_TXT_PASSWORD_AGAIN), acct_password2, ACCT_FIELD_PASSWORD2);
  const char16_t* busy = account_screen_builtin(ACCT_TXT_CONNECTING);
  bool can_play = offline && nick_ready() && (acct_password[0] != 0 || acct_remembered);
  const char16_t* hint = nullptr;
  if (reg) {
    bool can = offline && nick_ready() && password_ready();
    if (ui_button(c - 230.0f, 540.0f, 460.0f, 58.0f, offline ? account_screen_builtin(ACCT_TXT_REGISTER) : busy, can, 24.0f))
      acct_start_login();
    if (ui_button(c - 230.0f, 606.0f, 460.0f, 36.0f, account_screen_builtin(ACCT_TXT_HAVE_NICK), offline, 18.0f)) {
      acct_register = 0;
      net_status_text = u"";
    }
    hint = password_hint();
  } else {
    if (ui_button(c - 230.0f, 540.0f, 460.0f, 58.0f, offline ? account_screen_builtin(ACCT_TXT_PLAY) : busy, can_play, 26.0f))
      acct_start_login();
    if (ui_button(c - 230.0f, 606.0f, 226.0f, 36.0f, account_screen_builtin(ACCT_TXT_REGISTRATION), offline, 18.0f)) {
      acct_register = 1;
      net_status_text = u"";
      acct_password2[0] = 0;
    }
    if (ui_button(c + 4.0f, 606.0f, 226.0f, 36.0f, account_screen_builtin(ACCT_TXT_FORGOT), offline, 18.0f)) {
      acct_recovery_form = 1;
      net_status_text = u"";
      std::memset(acct_password, 0, sizeof acct_password);
      std::memset(acct_password2, 0, sizeof acct_password2);
      std::memset(acct_code, 0, sizeof acct_code);
      acct_focus = acct_nick[0] ? ACCT_FIELD_CODE : ACCT_FIELD_NICK;
    }
    if (acct_remembered && acct_password[0] == 0) hint = account_screen_builtin(ACCT_TXT_REMEMBERED);
  }
  status_line(c, 652.0f, 20.0f, hint);
  ui_text_wrapped(c - 230.0f, 682.0f, 460.0f, 16.0f, account_screen_builtin(ACCT_TXT_NO_MAIL), 0.6f, 0.68f, 0.74f);
  if (ui_button(c - 120.0f, 760.0f, 240.0f, 54.0f, account_screen_builtin(ACCT_TXT_BACK), 1, 22.0f)) {
    back_to_menu();
    return;
  }
  if (reg) return;
  if (ui_button(c + 4.0f, 824.0f, 226.0f, 36.0f, account_screen_builtin(ACCT_TXT_NEW_CODE), can_play, 16.0f)) {
    acct_new_code_wanted = 1;
    acct_start_login();
    // A login that could not start (no data file yet) asks for nothing later.
    if (net_state == NET_OFFLINE) acct_new_code_wanted = 0;
  }
  if (ui_button(c - 230.0f, 824.0f, 226.0f, 36.0f, account_screen_builtin(ACCT_TXT_DELETE_ACCOUNT), can_play, 16.0f)) {
    acct_delete_state = 1;
    acct_confirm_nick[0] = 0;
    acct_focus = ACCT_FIELD_CONFIRM_NICK;
    net_status_text = u"";
  }
}

static int32_t form_key(int32_t vk) {
  if (vk == 0x1B) acct_escape();
  else acct_form_key(vk);
  return 1;
}

static int32_t form_char(int32_t ch) {
  int32_t max = 0;
  char16_t* field = acct_focus_field(&max);
  if (field) ui_field_type(field, max, ch, 0);
  return 1;
}

UiWindow acct_form_window = {"account form", nullptr, nullptr, form_key, form_char, 0, 0};

void acct_screen() {
  float s = ui_scale;
  if (s <= 0.0f) return;
  ui_window_drawn(&acct_form_window);
  float width = (float)screen_w / s, height = (float)screen_h / s;
  float c = width / 2.0f;
  // 1.
  ui_fill_rect(0.0f, 0.0f, (float)screen_w, (float)screen_h, 0.015f, 0.02f, 0.03f, 0.86f);
  // 2.
  if (height >= 880.0f) {
    text_at(c, 104.0f, 72.0f, account_screen_builtin(ACCT_TXT_TITLE), 0.75f, 0.97f, 1.0f, 1);
    text_at(c, 184.0f, 26.0f, account_screen_builtin(ACCT_TXT_SUBTITLE), 1.0f, 0.7f, 0.45f, 1);
    text_at(c, 222.0f, 20.0f, account_screen_builtin(ACCT_TXT_TAGLINE), 0.7f, 0.8f, 0.86f, 1);
  }
  // 3. The switch takes the click; the screen is drawn on, in the language chosen.
  if (net_state == NET_OFFLINE) ui_language_button(width - 180.0f, 24.0f);
  // 4.
  float panel_h = acct_delete_state >= 1 ? 420.0f : acct_recovery_form ? 470.0f : 450.0f;
  ui_panel((c - 250.0f) * s, 290.0f * s, 500.0f * s, panel_h * s, 0.94f);
  // 5-7.
  if (acct_delete_state >= 1) deletion_form(c);
  else if (acct_recovery_form) recovery_form(c);
  else login_form(c);
  // 8. Nothing under the screen takes the click.
  input_click = 0;
}

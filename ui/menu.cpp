// The main menu (MENU): the title over the dimmed backdrop battle, the settings gear and the
// language switch, up to three large buttons, and the size of the game at the bottom.
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/save_files.h"
#include "app/settings.h"
#include "app/update.h"
#include "battle/battle.h"
#include "core/text.h"
#include "data/datafile.h"
#include "net/net.h"
#include "platform/plat.h"
#include "squad/squad.h"
#include "ui/screens.h"
#include "ui/ui.h"

constexpr float MENU_TITLE_Y = 216;  // 0.2 x 1080 units: the title line
constexpr float MENU_BUTTON_W = 360;
constexpr float MENU_BUTTON_H = 64;
constexpr float MENU_BUTTON_STEP = 76;
constexpr float MENU_NOTE_GAP = 36;   // from the last button's foot to the first notice
constexpr float MENU_NOTE_STEP = 34;  // between the notices below the buttons
// Language-block text: the save file was refused when it was read.
constexpr int32_t MENU_TEXT_SAVE_REFUSED = 6200;
// Language-block texts of the question New game asks over a saved campaign: its title, what a new
// game does to the save, and its two answers.
constexpr int32_t MENU_TEXT_NEW_GAME_TITLE = 6420;
constexpr int32_t MENU_TEXT_NEW_GAME_LOSES = 6450;
constexpr int32_t MENU_TEXT_NEW_GAME_YES = 6530;
constexpr int32_t MENU_TEXT_NEW_GAME_NO = 6560;
constexpr float MENU_QUESTION_W = 640;  // the question's panel, around its lines and its two buttons

int32_t ui_new_game_question = 0;

const char16_t* ui_menu_data_status() {
  int32_t ds = data_state.load(std::memory_order_acquire);
  if (ds == DATA_DOWNLOADING || ds == DATA_DOWNLOADED || (update_state >= 1 && update_state <= 3))
    return app_builtin_text(6);
  // What kept the data away: the server's certificate, the server's file, a damaged local copy
  // with no server to replace it, or no connection at all.
  int32_t why = ds == DATA_FAILED ? data_fail_reason.load(std::memory_order_relaxed) : DATA_FAIL_NONE;
  if (why == DATA_FAIL_CERTIFICATE) return app_builtin_extra_text(APP_TEXT_DATA_CERTIFICATE);
  if (why == DATA_FAIL_SERVER_FILE) return app_builtin_extra_text(APP_TEXT_DATA_SERVER_FILE);
  if (data_local_refused) return app_builtin_extra_text(APP_TEXT_DATA_LOCAL_FILE);
  return app_builtin_text(7);
}

// Appends the decimal digits of v at p; returns the new end.
static char16_t* menu_put_number(char16_t* p, uint32_t v) {
  char16_t digits[10];
  int32_t n = 0;
  do {
    digits[n++] = (char16_t)(u'0' + v % 10);
    v /= 10;
  } while (v);
  while (n) *p++ = digits[--n];
  return p;
}

// Copies at most room units of text to p; returns the new end.
static char16_t* menu_put_text(char16_t* p, const char16_t* text, int32_t room) {
  while (*text && room-- > 0) *p++ = *text++;
  return p;
}

void ui_menu_size_text(uint32_t size, char16_t* out) {
  // The built-in pieces are short; each is clipped so the line never passes 64 units.
  char16_t* p = menu_put_text(out, app_builtin_text(37), 24);
  p = menu_put_number(p, size / 1024);
  *p++ = *fmt_decimal_mark(cfg_applied_language);
  p = menu_put_number(p, (uint32_t)(((uint64_t)(size % 1024) * 10) / 1024));
  p = menu_put_text(p, app_builtin_text(38), 8);
  *p = 0;
}

// The low 32 bits of the executable's size; 0 when it cannot be read. The file does not change
// while the game runs, so it is asked once, not on every frame of the menu.
static int32_t s_exe_size_known = 0;
static uint32_t s_exe_size = 0;

void ui_menu_reset() { s_exe_size_known = 0, s_exe_size = 0, ui_new_game_question = 0; }

static uint32_t menu_exe_size() {
  if (s_exe_size_known) return s_exe_size;
  s_exe_size_known = 1;
  char path[PLAT_PATH_MAX];
  if (!plat_exe_path(path, sizeof path)) return 0;
  int64_t size = plat_file_size(path);
  s_exe_size = size < 0 ? 0 : (uint32_t)size;
  return s_exe_size;
}

// The question New game asks while a campaign is saved, in place of the menu's buttons from by
// (units) down: a new game writes its own save over the campaign, so the player says so first.
// Its panel owns the clicks beside its answers. The answers stand side by side below the places of
// all three menu buttons, so that a second click on New game, or one where the online button
// stood, lands on the question's body and does nothing. "Keep the save" answers no and leaves the
// file as it was; only "Start anew" begins the new game.
static float menu_question_bottom(float by) { return by + 3 * MENU_BUTTON_STEP + MENU_BUTTON_H + 20; }

UiWindow ui_new_game_window = {"new game question", [] { return ui_new_game_question != 0; },
                               [] { ui_new_game_question = 0; }, nullptr, nullptr, 0, 0};

static void menu_new_game_question(float by) {
  ui_window_drawn(&ui_new_game_window);
  float s = ui_scale, W = (float)screen_w, c = W / s / 2;
  ui_panel((c - MENU_QUESTION_W / 2) * s, (by - 20) * s, MENU_QUESTION_W * s, (menu_question_bottom(by) - by + 20) * s,
           0.95f);
  ui_text(W / 2, by * s, 34 * s, data_text + MENU_TEXT_NEW_GAME_TITLE, 1.0f, 0.9f, 0.75f, 1.0f, 1);
  ui_text(W / 2, (by + 50) * s, 22 * s, data_text + MENU_TEXT_NEW_GAME_LOSES, 1.0f, 0.7f, 0.5f, 1.0f, 1);
  const float top = by + 3 * MENU_BUTTON_STEP, w = MENU_QUESTION_W / 2 - 30;
  if (ui_button(c - w - 10, top, w, MENU_BUTTON_H, data_text + MENU_TEXT_NEW_GAME_NO, 1, 26)) ui_new_game_question = 0;
  if (ui_button(c + 10, top, w, MENU_BUTTON_H, data_text + MENU_TEXT_NEW_GAME_YES, 1, 26)) {
    ui_new_game_question = 0;
    squad_reset_new_game();
  }
}

void ui_main_menu() {
  float s = ui_scale, W = (float)screen_w, H = (float)screen_h;
  float wu = W / s;
  // The switch takes the click; the menu is drawn on, in the language chosen. Where the language
  // stays (the server does not follow), the button opens or closes the settings, as the icon
  // beside it does: the frame of the click draws the menu or the settings it began with, and the
  // other shows from the next frame on.
  int32_t lang = cfg_language;
  bool toggle = ui_language_button(wu - 180, 24) && cfg_language == lang;
  if (ui_icon_button(wu - 250, 18, 12, app_builtin_text(8), 0)) toggle = true;
  if (ui_settings_open) {
    ui_settings_panel();
    if (toggle) ui_settings_open = 0;
    return;
  }

  ui_text(W / 2, 0.2f * H, 120 * s, app_builtin_text(0), 0.75f, 0.97f, 1.0f, 1.0f, 1);
  ui_fill_rect(W / 2 - 330 * s, 0.2f * H + 150 * s, 660 * s, 3 * s, 1.0f, 0.5f, 0.2f, 1.0f);
  ui_text(W / 2, (MENU_TITLE_Y + 168) * s, 30 * s, app_builtin_text(35), 1.0f, 0.7f, 0.45f, 1.0f, 1);

  float bx = wu / 2 - MENU_BUTTON_W / 2;
  float by = MENU_TITLE_Y + 260;
  // The question of a new game stands in place of the buttons, until it is answered.
  bool asking = data_ready && ui_new_game_question && squad_save_exists;
  if (!data_ready) {
    ui_text(W / 2, (MENU_TITLE_Y + 278) * s, 26 * s, ui_menu_data_status(), 1.0f, 0.75f, 0.45f, 1.0f, 1);
    by = MENU_TITLE_Y + 336;
  } else if (asking) {
    menu_new_game_question(by);
    if (game_state != MENU) return;
  } else {
    ui_new_game_question = 0;  // nothing saved is left to lose
    if (squad_save_exists) {
      if (ui_button(bx, by, MENU_BUTTON_W, MENU_BUTTON_H, data_text + 22239, 1, 30)) {
        // A save that changed since the start and is refused now takes Continue away.
        if (squad_load_save(1)) battle_enter_base();
        else squad_save_exists = 0;
        return;
      }
      by += MENU_BUTTON_STEP;
    }
    if (ui_button(bx, by, MENU_BUTTON_W, MENU_BUTTON_H, data_text + 22250, 1, 30)) {
      if (!squad_save_exists) {
        squad_reset_new_game();
        return;
      }
      // Over a saved campaign the menu asks first: the frame of the click draws the menu whole, as
      // it began, and the question shows from the next frame on.
      ui_new_game_question = 1;
      input_click = 0;
    }
    by += MENU_BUTTON_STEP;
  }
  if (!asking && ui_button(bx, by, MENU_BUTTON_W, MENU_BUTTON_H, app_builtin_text(36), 1, 28)) {
    game_state = WMENU;
    acct_focus = 0;
    acct_register = 0;
    net_status_text = u"";
    acct_remembered = acct_load();
    return;
  }
  input_click = 0;

  // Below the buttons, what the player must know before playing: the save could not be read
  // (the log says why), or another copy of the game owns the saves and this one keeps nothing.
  float note_y = asking ? menu_question_bottom(by) + MENU_NOTE_GAP : by + MENU_BUTTON_H + MENU_NOTE_GAP;
  if (data_ready && save_squad_refused) {
    ui_text(W / 2, note_y * s, 22 * s, data_text + MENU_TEXT_SAVE_REFUSED, 1.0f, 0.6f, 0.4f, 1.0f, 1);
    note_y += MENU_NOTE_STEP;
  }
  if (!plat_saves_allowed())
    ui_text(W / 2, note_y * s, 22 * s, app_builtin_extra_text(APP_TEXT_SAVES_OFF), 1.0f, 0.6f, 0.4f, 1.0f, 1);

  char16_t line[64];
  ui_menu_size_text(menu_exe_size(), line);
  ui_text(W / 2, H - 60 * s, 22 * s, line, 0.5f, 0.75f, 0.85f, 1.0f, 1);
  // The buttons above that leave the menu took the click themselves: no toggle waits then.
  if (toggle) ui_settings_open = 1;
}

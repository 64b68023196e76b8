// The account screen's logic: the form's state and keys, the login key, starting a login, the
// server's login reply and its refusals. The drawing is net/account_screen.cpp; the remembered
// account file net/account_file.cpp.
#include "net/account.h"

#include <cstring>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/log.h"
#include "app/settings.h"
#include "battle/battle.h"
#include "core/rng.h"
#include "core/text.h"
#include "data/datafile.h"
#include "net/catalogue.h"
#include "net/handlers.h"
#include "net/login_key.h"
#include "net/pending.h"
#include "net/pump.h"
#include "net/transport.h"
#include "platform/plat.h"
#include "squad/save_blocks.h"
#include "ui/screens.h"
#include "world/world.h"
#include "worldui/worldui.h"

char16_t acct_nick[ACCT_NICK_UNITS];
char16_t acct_password[ACCT_PASSWORD_UNITS];
char16_t acct_password2[ACCT_PASSWORD_UNITS];
char16_t acct_code[ACCT_CODE_UNITS];
char16_t acct_confirm_nick[ACCT_NICK_UNITS];
int32_t acct_focus = ACCT_FIELD_NONE;
int32_t acct_register = 0;
int32_t acct_recovery_form = 0;
int32_t acct_code_login = 0;
int32_t acct_new_code_wanted = 0;
int32_t acct_delete_state = 0;
int32_t acct_remembered = 0;
uint32_t password_key[2] = {0, 0};
uint32_t account_id = 0;
uint8_t net_profile_payload[NET_PROFILE_PAYLOAD_MAX];
int32_t net_profile_payload_len = 0;

enum { KEY_TAB = 9, KEY_RETURN = 13 };

static int32_t text_len(const char16_t* s, int32_t cap) {
  int32_t n = 0;
  while (n < cap && s[n]) n++;
  return n;
}
static const char16_t* builtin(int32_t i) { return app_builtin_text(i); }

// ---- the login key ----

static uint32_t key_mix(uint32_t x, uint32_t v) {
  x ^= v;
  x *= LOGIN_KEY_M;
  return x ^ (x >> 15);
}

// A nick unit folded to lower case: Latin A..Z, Cyrillic А..Я, and Ѐ..Џ to ѐ..џ.
static uint32_t key_fold(uint32_t d) {
  if (d >= u'A' && d <= u'Z') d += 32;
  if (d >= 0x0410 && d <= 0x042F) d += 32;
  if (d >= 0x0400 && d <= 0x040F) d += 80;
  return d;
}

void acct_key_for(const char16_t* nick, const char16_t* password, uint32_t key[2]) {
  uint32_t a = LOGIN_KEY_K1, b = LOGIN_KEY_K2;
  int32_t np = text_len(password, ACCT_PASSWORD_UNITS);
  int32_t nn = text_len(nick, ACCT_NICK_UNITS);
  for (uint32_t r = 0; r < (uint32_t)ACCT_KEY_ROUNDS; r++) {
    for (int32_t j = 0; j < np; j++) {
      uint32_t c = password[j];
      a = key_mix(a + (uint32_t)j, c);
      b = key_mix(b ^ a, r + LOGIN_KEY_F * c);
    }
    for (int32_t j = 0; j < nn; j++) a = key_mix(b ^ a, key_fold(nick[j]));
  }
  key[0] = a | 1u;
  key[1] = b;
}

void acct_derive_key() { acct_key_for(acct_nick, acct_password, password_key); }

// ---- the form ----

int32_t acct_code_chars() {
  int32_t n = 0;
  for (int32_t i = 0; i < ACCT_CODE_UNITS && acct_code[i]; i++)
    if (acct_code[i] != u'-' && acct_code[i] != u' ') n++;
  return n;
}

char16_t* acct_focus_field(int32_t* max_typed) {
  int32_t max = 0;
  char16_t* f = nullptr;
  switch (acct_focus) {
    case ACCT_FIELD_CONFIRM_NICK: f = acct_confirm_nick, max = ACCT_NICK_TYPED; break;
    case ACCT_FIELD_NICK: f = acct_nick, max = ACCT_NICK_TYPED; break;
    case ACCT_FIELD_CODE: f = acct_code, max = ACCT_CODE_TYPED; break;
    case ACCT_FIELD_PASSWORD: f = acct_password, max = ACCT_PASSWORD_TYPED; break;
    case ACCT_FIELD_PASSWORD2: f = acct_password2, max = ACCT_PASSWORD_TYPED; break;
    default: break;
  }
  if (max_typed) *max_typed = max;
  return f;
}

void acct_start_login() {
  // 1. The data file first: without it there is nothing to play.
  if (!data_ready) {
    net_status_text = ui_menu_data_status();
    data_start_download();
    return;
  }
  // 2.
  int32_t typed = text_len(acct_password, ACCT_PASSWORD_UNITS);
  if ((acct_register || acct_code_login) && typed < ACCT_PASSWORD_MIN) {
    net_status_text = builtin(ACCT_TXT_PASSWORD_SHORT);
    acct_code_login = 0;
    return;
  }
  // 3. An empty password logs in with the remembered key, never registers with it.
  if (typed > 0) acct_derive_key();
  else if (!acct_remembered || acct_register) return;
  else acct_use_remembered_key();
  // 4.
  wmode = 0;
  acct_focus = ACCT_FIELD_NONE;
  net_connect();
}

// Where Tab goes from the focused field.
static int32_t next_field() {
  int32_t f = acct_focus;
  if (acct_delete_state >= 1) return ACCT_FIELD_CONFIRM_NICK;
  if (acct_recovery_form) {
    switch (f) {
      case ACCT_FIELD_NICK: return ACCT_FIELD_CODE;
      case ACCT_FIELD_CODE: return ACCT_FIELD_PASSWORD;
      case ACCT_FIELD_PASSWORD: return ACCT_FIELD_PASSWORD2;
      default: return ACCT_FIELD_NICK;
    }
  }
  if (f == ACCT_FIELD_NICK) return ACCT_FIELD_PASSWORD;
  if (f == ACCT_FIELD_PASSWORD) return acct_register ? ACCT_FIELD_PASSWORD2 : ACCT_FIELD_NICK;
  return ACCT_FIELD_NICK;
}

static void submit() {
  if (net_state != NET_OFFLINE || text_len(acct_nick, ACCT_NICK_UNITS) < ACCT_NICK_MIN) return;
  if (acct_register) {
    if (text_len(acct_password, ACCT_PASSWORD_UNITS) < ACCT_PASSWORD_MIN) return;
    if (!wstr_equal(acct_password, acct_password2)) return;
  }
  acct_start_login();
}

void acct_form_key(int32_t vk) {
  if (vk == KEY_TAB) {
    acct_focus = next_field();
    return;
  }
  if (vk != KEY_RETURN) return;
  // The deletion goes out only by its button.
  if (acct_delete_state >= 1) return;
  if (acct_recovery_form) {
    if (acct_focus == ACCT_FIELD_NICK || acct_focus == ACCT_FIELD_CODE || acct_focus == ACCT_FIELD_PASSWORD)
      acct_focus = next_field();
    return;
  }
  bool empty_password = acct_password[0] == 0;
  if ((acct_focus == ACCT_FIELD_NICK && empty_password && !acct_remembered) ||
      (acct_register && acct_focus == ACCT_FIELD_PASSWORD && acct_password2[0] == 0)) {
    acct_focus = next_field();
    return;
  }
  submit();
}

void acct_escape() {
  if (acct_delete_state == 1) {
    acct_delete_state = 0;
    acct_confirm_nick[0] = 0;
    acct_focus = ACCT_FIELD_NONE;
    return;
  }
  acct_back_to_menu();
}

void acct_back_to_menu() {
  // A login the screen started does not run on unseen behind the menu, and what it brought
  // before its answer (the catalogue, a profile block, the server's figures) does not stay for
  // the offline game.
  if (net_state != NET_OFFLINE) {
    net_close(u"");
    net_reset_to_account_screen();
  }
  acct_recovery_form = 0;
  // A deletion whose login is left goes with it: the screen opens again on its login form, not
  // on a deletion that waits for an answer no connection will bring.
  acct_delete_state = 0;
  plat_wipe(acct_confirm_nick, sizeof acct_confirm_nick);
  game_state = MENU;
}

// ---- the server's profile block: kept whole for the login reply ----

int32_t net_on_profile_block(const uint8_t* m, int32_t len) {
  if (len < 3 || len - 3 > NET_PROFILE_PAYLOAD_MAX) return 1;
  net_profile_payload_len = len - 3;
  std::memcpy(net_profile_payload, m + 3, (size_t)net_profile_payload_len);
  return 1;
}

// ---- the login reply ----

static uint32_t get_u32(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

static void send_delete_account() {
  uint8_t m[27];
  int32_t n = msg_delete_account(m, acct_nick);
  net_send(m, n);
}

int32_t acct_on_login_reply(const uint8_t* m, int32_t len) {
  if (len != 28) return 1;
  // The catalogue comes first: every text of the world is in it.
  if (!catalog_ready) {
    net_fail(app_builtin_text(NET_BUILTIN_NO_CATALOGUE));
    return 1;
  }
  // A login made to delete the account: the deletion goes out and nothing else happens.
  if (acct_delete_state == 2) {
    send_delete_account();
    net_state = NET_ONLINE;
    acct_delete_state = 3;
    return 1;
  }
  if (acct_delete_state == 3) return 1;

  uint32_t id = get_u32(m + 3);
  uint32_t seed = get_u32(m + 7);
  int32_t cell_x = (int32_t)get_u32(m + 11), cell_y = (int32_t)get_u32(m + 15);
  int32_t home_x = (int32_t)get_u32(m + 20), home_y = (int32_t)get_u32(m + 24);
  bool on_screen = game_state == WMENU;
  bool in_world = game_state == WORLD;

  // A new session from the account screen meets nothing of an earlier one, whoever played it.
  if (on_screen) {
    net_session_reset();
    world_reset();
    wui_reset();
  }
  account_id = id;
  // World actions another account left queued (it was blocked while a factory run went on) are
  // never sent for this one, nor do they stand in the way of its own.
  if (net_world_action_count > 0 && net_world_actions_owner != id) net_world_actions_clear();
  net_online_list_clear();
  int32_t repeated = net_state == NET_ONLINE ? 1 : 0;
  net_state = NET_ONLINE;
  log_printf("NET online id=%u re=%d", id, repeated);
  net_upload_timer = 3.0f;
  net_status_text = builtin(ACCT_TXT_ONLINE);

  if (on_screen) {
    net_grids_clear();
    acct_save();
    acct_recovery_form = 0;
    plat_wipe(acct_code, sizeof acct_code);
    if (acct_new_code_wanted) {
      uint8_t q[3];
      net_send(q, msg_new_code_request(q));
      acct_new_code_wanted = 0;
    }
    // The server's block is taken only when it is sound and made for the reply's world.
    bool kept = net_profile_payload_len > 0 && profile_apply_server_block() && world_seed == seed;
    net_profile_payload_len = 0;
    if (!kept) profile_reset_session(seed);
    plat_wipe(acct_password, sizeof acct_password);
    plat_wipe(acct_password2, sizeof acct_password2);
    ship_cell_x = cell_x;
    ship_cell_y = cell_y;
    online_mode = 1;
    world_home_x = home_x;
    world_home_y = home_y;
    acct_register = 0;
    battle_enter_world();
    net_pending_load();
    if (!net_sync_block) net_send_ship_state();
  } else if (in_world) {
    ship_cell_x = cell_x;
    ship_cell_y = cell_y;
    ship_dest_set = 0;
    world_arrival_clear();
    world_restore_destination();
    ship_offset_x = ship_offset_y = 0.0f;
    world_encounter_restart_wait();
    if (!repeated) net_send_ship_state();
  }
  if (on_screen || in_world) net_cells_cursor = 0;
  return 1;
}

// ---- refusals ----

// A refusal that takes the account out of online play (deleted, blocked, progress reset) may
// come while a battle, the race, the crew fight, air combat or a factory level runs: it ends the
// way its own leave ends it, as after a lost connection (the battle's counts come back, the
// mode's flag goes, its result is kept for the server once).
static void end_online_play() {
  if (online_mode && wmode) app_end_running_mode();
}

// The account may not play on (blocked, its progress reset, deleted): back to the account screen
// from wherever the player was.
static void leave_for_account_screen() {
  end_online_play();
  online_mode = 0;
  wmode = 0;
  input_mouse_release();
  game_state = WMENU;
}

void acct_deleted() {
  net_close(builtin(ACCT_TXT_DELETED));
  // A deletion that comes while the player plays ends the game in the world too: the world of a
  // deleted account is not played on offline (nor saved as the offline world's).
  leave_for_account_screen();
  // What the account's last run left queued for the server has no account to go to.
  net_world_actions_clear();
  acct_delete_state = 0;
  acct_forget();
  acct_remembered = 0;
  plat_wipe(acct_confirm_nick, sizeof acct_confirm_nick);
  plat_wipe(acct_password, sizeof acct_password);
  plat_wipe(acct_password2, sizeof acct_password2);
  std::memset(acct_nick, 0, sizeof acct_nick);
  acct_focus = ACCT_FIELD_NICK;
}

int32_t acct_on_login_reject(const uint8_t* m, int32_t len) {
  if (len != 4) return 1;
  int32_t code = m[3];
  if (code != REJECT_ACCOUNT_DELETED && acct_delete_state > 1) acct_delete_state = 0;
  switch (code) {
    case REJECT_BAD_PASSWORD: net_close(builtin(ACCT_TXT_REJECT_PASSWORD)); break;
    case REJECT_SERVER_FULL: net_close(builtin(ACCT_TXT_REJECT_FULL)); break;
    case REJECT_OTHER_VERSION:
      if (update_state < 1 || update_state > 3) update_start();
      net_close(builtin(ACCT_TXT_REJECT_VERSION));
      break;
    case REJECT_TOO_OFTEN: net_close(builtin(ACCT_TXT_REJECT_TOO_OFTEN)); break;
    case REJECT_NICK_TAKEN: net_close(builtin(ACCT_TXT_REJECT_NICK_TAKEN)); break;
    case REJECT_ACCOUNT_DELETED: acct_deleted(); break;
    case REJECT_BAD_CODE: net_close(builtin(ACCT_TXT_REJECT_CODE)); break;
    case REJECT_BLOCKED:
      net_close(builtin(ACCT_TXT_REJECT_BLOCKED));
      leave_for_account_screen();
      break;
    case REJECT_PROGRESS_RESET:
      net_close(builtin(ACCT_TXT_REJECT_PROGRESS));
      leave_for_account_screen();
      // The progress those results were won in is gone: the next login starts from the reset.
      net_world_actions_clear();
      break;
    default: net_close(builtin(ACCT_TXT_REJECT_NICK)); break;
  }
  log_printf("NET login refused, code %d", code);
  // On the account screen the session is over: nothing of it (the catalogue, a profile block,
  // the server's figures, the world played) stays for the next login or the offline game, only
  // the form as the player typed it and the reason in its status line.
  if (game_state == WMENU) net_reset_to_account_screen();
  return 1;
}

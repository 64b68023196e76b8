// The main menu's and the account screen's states: each piece a player can meet there set up as
// the game sets it (the start-up's reading of the save, the toggles' flags, the server's refusals
// through the texts the game puts in the status line), and the generators that draw whole states
// from a seeded source.
#include "support/menu_states.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/save_files.h"
#include "app/settings.h"
#include "app/update.h"
#include "battle/unit.h"
#include "data/datafile.h"
#include "net/account.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "net/transport.h"
#include "net/updater.h"
#include "platform/plat.h"
#include "scene/effects.h"
#include "squad/squad.h"
#include "support/temp_dir.h"
#include "support/ui_fake.h"
#include "ui/frame.h"
#include "ui/screens.h"
#include "ui/ui.h"

namespace menu_states {

namespace {

// The updater's state the state shows. The updater's own thread is what moves a check or a
// download on, and the reset before each state waits for one that runs; no thread runs here, so
// the state's frames show the state as drawn and, between frames, the updater reads as idle.
int32_t s_update_state = UPDATE_IDLE;

// Characters a player types into the account form's fields: Latin and Cyrillic, wide and narrow.
const char16_t k_typed[] = u"aWmШщЖil1.Яq_0zЮ";

// Types n characters into the field as the form's characters do.
void type_into(char16_t* field, int32_t max, int32_t n, StateRng& r) {
  field[0] = 0;
  int32_t kinds = (int32_t)(sizeof k_typed / sizeof k_typed[0]) - 1;
  // A run of one wide letter now and then: the longest text the field shows.
  bool wide = r.chance(25);
  for (int32_t i = 0; i < n; i++) ui_field_type(field, max, wide ? u'Ш' : k_typed[r.below(kinds)], 0);
}

// A text of the field's length from empty to the most it takes, or none.
int32_t typed_length(StateRng& r, int32_t max) {
  int32_t pick = r.below(4);
  return pick == 0 ? 0 : pick == 1 ? max : r.range(1, max);
}

// The data file: installed, or what kept it away (a download under way, one finished and not yet
// installed, one that failed and why, a damaged local copy).
void data_file(StateRng& r, StateNotes& n) {
  if (r.chance(70)) {
    data_ready = 1;
    data_state.store(DATA_INSTALLED);
    return;
  }
  data_ready = 0;
  // No download starts from a state's clicks (the Online button's login asks for one): its
  // thread would end in a later state.
  data_no_retry = 1;
  data_local_refused = r.chance(25);
  switch (r.below(4)) {
    case 0:
      data_state.store(DATA_DOWNLOADING);
      dl_progress.store(r.range(0, 100));
      n.add("the data downloading");
      break;
    case 1:
      data_state.store(DATA_DOWNLOADED);
      n.add("the data downloaded");
      break;
    default:
      data_state.store(DATA_FAILED);
      data_fail_reason.store(r.range(DATA_FAIL_NO_CONNECTION, DATA_FAIL_SERVER_FILE));
      n.add("the data's download failed (" + std::to_string(data_fail_reason.load()) + ")");
      break;
  }
  if (data_local_refused) n.add("a damaged local copy");
}

// The updater's banner: a download with its progress, a ready update (shown only while a login
// runs: offline the menus apply it at once), or a failure and its reason.
void update_banner_state(StateRng& r, StateNotes& n, bool connecting) {
  int32_t pick = r.below(connecting ? 6 : 5);
  if (pick < 3) return;
  if (pick == 3) {
    s_update_state = UPDATE_DOWNLOADING;
    dl_progress.store(r.range(0, 100));
    n.add("the update downloading");
  } else if (pick == 4) {
    s_update_state = UPDATE_FAILED;
    update_reason.store(r.range(UPDATE_REASON_NO_SERVER, UPDATE_REASON_PLAIN_HTTP));
    n.add("the update failed (" + std::to_string(update_reason.load()) + ")");
  } else {
    s_update_state = UPDATE_READY;
    n.add("an update ready");
  }
}

// The settings' toggles as the player left them.
void settings(StateRng& r) {
  cfg_graphics_high = r.chance(50);
  cfg_rain = r.chance(50);
  fx_shot_flashes_off = r.chance(30);
  cfg_no_crit_film = r.chance(30);
  cfg_no_voice = r.chance(30);
}

void common(StateRng& r, StateNotes& n, const std::string& folder) {
  use_folder(folder);
  // The language the check chose, applied as the game applies the settings' language at start.
  cfg_swap_texts();
  s_update_state = UPDATE_IDLE;
  settings(r);
  data_file(r, n);
}

}  // namespace

void write_server_address(const std::string& folder) { write_whole_file(folder + "/server.txt", "127.0.0.1:1"); }

void use_folder(const std::string& folder) {
  plat_test_set_exe_path((folder + "/dunvarrowick").c_str());
  plat_test_set_appdata_root(folder.c_str());
  plat_test_capture_opens(true);
}

void menu_frame() {
  if (s_update_state != UPDATE_IDLE) update_state.store(s_update_state);
  input_pick();
  ui_fake_state.ops.clear();
  ui_frame_and_event_panel();
  ui_draw_hint();
  update_banner();
  ui_set_tall_offset(0.0f);
  ui_click_frame_end();
  // The banner applies a ready update in the menus once offline (the state's Back button ends a
  // login): what it leaves is the state from now on.
  s_update_state = update_state.load();
  if (s_update_state == UPDATE_CHECKING || s_update_state == UPDATE_DOWNLOADING) update_state.store(UPDATE_IDLE);
}

bool generate_menu(StateRng& r, StateNotes& n, const std::string& folder) {
  common(r, n, folder);
  game_state = MENU;
  // The save as the start-up reads it: none, a campaign, a file that is no save; or a campaign
  // that was there at the start and is gone or damaged since.
  std::string save = folder + "/dunvarrowick.sav";
  save_squad_refused = 0;
  int32_t kind = r.below(5);
  if (kind == 0) {
    std::remove(save.c_str());
  } else if (kind == 2) {
    write_whole_file(save, std::string(100, 'x'));
  } else {
    // A campaign of four recruits, as a new game starts it: written by the game once, and its
    // bytes put back when a state's clicks or another state's save left another file there.
    static std::string s_campaign;
    if (s_campaign.empty()) {
      squad_count = 4;
      for (int32_t i = 0; i < 4; i++) unit_init_recruit(&squad_roster[i], i);
      if (!save_squad_file_write()) return false;
      s_campaign = read_whole_file(save);
    } else if (read_whole_file(save) != s_campaign) {
      write_whole_file(save, s_campaign);
    }
  }
  squad_save_exists = squad_load_save(0);
  if (kind == 3) std::remove(save.c_str());
  if (kind == 4) write_whole_file(save, std::string(300, 'y'));
  const char* saves[5] = {"no save", "a save", "a refused save", "a save gone since the start",
                          "a save damaged since the start"};
  n.add(saves[kind]);
  if (data_ready && squad_save_exists && r.chance(30)) {
    ui_new_game_question = 1;
    n.add("the question of a new game");
  }
  if (r.chance(25)) {
    ui_settings_open = 1;
    n.add("the settings");
  }
  update_banner_state(r, n, false);
  return true;
}

bool generate_account(StateRng& r, StateNotes& n, const std::string& folder) {
  common(r, n, folder);
  // Entered as the menu's Online button enters it.
  game_state = WMENU;
  acct_focus = 0;
  acct_register = 0;
  net_status_text = u"";
  acct_remembered = acct_load();
  // The remembered login: a nick and its key from the account file.
  if (r.chance(35)) {
    acct_remembered = 1;
    n.add("a remembered login");
  }
  type_into(acct_nick, ACCT_NICK_TYPED, typed_length(r, ACCT_NICK_TYPED), r);
  type_into(acct_password, ACCT_PASSWORD_TYPED, typed_length(r, ACCT_PASSWORD_TYPED), r);
  int32_t form = r.below(6);
  if (form == 1 || form == 2) {
    acct_register = 1;
    if (r.chance(40)) std::memcpy(acct_password2, acct_password, sizeof acct_password);
    else type_into(acct_password2, ACCT_PASSWORD_TYPED, typed_length(r, ACCT_PASSWORD_TYPED), r);
    n.add("the registration");
  } else if (form == 3) {
    acct_recovery_form = 1;
    type_into(acct_code, ACCT_CODE_TYPED, typed_length(r, ACCT_CODE_TYPED), r);
    if (r.chance(40)) {
      const char16_t code[] = u"AB12-CD34-EF56";
      std::memset(acct_code, 0, sizeof acct_code);
      std::memcpy(acct_code, code, sizeof code);
    }
    type_into(acct_password2, ACCT_PASSWORD_TYPED, typed_length(r, ACCT_PASSWORD_TYPED), r);
    n.add("the recovery");
  } else if (form == 4) {
    acct_delete_state = 1;
    if (r.chance(40)) std::memcpy(acct_confirm_nick, acct_nick, sizeof acct_nick);
    else type_into(acct_confirm_nick, ACCT_NICK_TYPED, typed_length(r, ACCT_NICK_TYPED), r);
    n.add("the deletion");
  } else {
    n.add("the login");
  }
  // The focus: a field of the form, none, or a field an earlier form focused.
  static const int32_t fields[] = {ACCT_FIELD_NONE, ACCT_FIELD_CONFIRM_NICK, ACCT_FIELD_NICK, ACCT_FIELD_CODE,
                                   ACCT_FIELD_PASSWORD, ACCT_FIELD_PASSWORD2};
  acct_focus = fields[r.below(6)];
  if (acct_focus) n.add("field " + std::to_string(acct_focus) + " focused");
  // The status line: the server's refusals, a finished deletion, a lost connection.
  static const int32_t statuses[] = {ACCT_TXT_REJECT_PASSWORD, ACCT_TXT_REJECT_BLOCKED, ACCT_TXT_REJECT_PROGRESS,
                                     ACCT_TXT_REJECT_CODE,     ACCT_TXT_REJECT_TOO_OFTEN, ACCT_TXT_REJECT_NICK_TAKEN,
                                     ACCT_TXT_REJECT_FULL,     ACCT_TXT_REJECT_VERSION,  ACCT_TXT_REJECT_NICK,
                                     ACCT_TXT_DELETED,         ACCT_TXT_PASSWORD_SHORT};
  if (r.chance(40)) {
    net_status_text = app_builtin_text(statuses[r.below((int32_t)(sizeof statuses / sizeof statuses[0]))]);
    n.add("a status line");
  } else if (r.chance(15)) {
    net_status_text = data_text + NET_TEXT_NO_CONNECTION;
    n.add("no connection");
  }
  // A login under way: connecting, its message sent and the catalogue awaited (the failure
  // dialog stands in the form's place), or the catalogue in and the reply awaited; or the login
  // failed and the game waits to be closed.
  bool connecting = false;
  int32_t login = data_ready ? r.below(8) : 0;
  if (login == 5) {
    net_state = NET_CONNECTING;
    net_status_text = app_builtin_text(NET_BUILTIN_CONNECTING);
    connecting = true;
    n.add("connecting");
  } else if (login == 6) {
    net_state = NET_LOGIN_SENT;
    catalog_ready = r.chance(50);
    connecting = true;
    n.add(catalog_ready ? "the login's reply awaited" : "the login wait");
  } else if (login == 7) {
    static const int32_t reasons[] = {NET_TEXT_NO_CONNECTION, NET_TEXT_LOGIN_TIMEOUT, NET_TEXT_LINK_LOST};
    net_fail(data_text + reasons[r.below(3)]);
    n.add("the login failed");
  }
  if (connecting && acct_delete_state == 1 && r.chance(70)) {
    acct_delete_state = net_state == NET_LOGIN_SENT && catalog_ready && r.chance(50) ? 3 : 2;
    if (acct_delete_state == 3) net_state = NET_ONLINE;
    n.add("the deletion under way");
  }
  update_banner_state(r, n, connecting);
  return true;
}

}  // namespace menu_states

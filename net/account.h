// The account screen (WMENU) between the main menu and the online world: login, registration,
// a new password by recovery code, a new recovery code and account deletion in one panel; the
// key derived from the nick and the password (the password itself never leaves the screen);
// the login reply and the server's refusals; the remembered account file.
#pragma once
#include <cstdint>

#include "net/net.h"
#include "net/outgoing.h"
#include "ui/ui.h"

enum {
  ACCT_PASSWORD_UNITS = 16,  // a password: at most 14 typed characters and the zero
  ACCT_CODE_UNITS = 17,      // the recovery code as typed: at most 16 characters and the zero
  ACCT_NICK_TYPED = 10,      // characters a nick field takes
  ACCT_PASSWORD_TYPED = 14,
  ACCT_CODE_TYPED = 16,
  ACCT_PASSWORD_MIN = 8,     // registration and a new password need at least this many
  ACCT_NICK_MIN = 2,
  ACCT_CODE_CHARS = 12,      // a recovery code's characters, separators not counted
  ACCT_FILE_MAX = 4096,      // the remembered account file is never longer
  ACCT_PLAIN_BYTES = 32,     // nick (24 bytes), key low word, key high word
  MSG_LOGIN_OK = 10,
  MSG_LOGIN_REJECT = 14,
  ACCT_KEY_ROUNDS = 60000,   // rounds of the key derivation
};

// The account form's fields (acct_focus).
enum AcctField : int32_t {
  ACCT_FIELD_NONE = 0,
  ACCT_FIELD_CONFIRM_NICK = 1,  // the nick typed to confirm a deletion
  ACCT_FIELD_NICK = 2,
  ACCT_FIELD_CODE = 3,
  ACCT_FIELD_PASSWORD = 4,
  ACCT_FIELD_PASSWORD2 = 5,     // the password repeated
};

// The server's refusal codes (MSG_LOGIN_REJECT [3]); any other code is a bad nick.
enum AcctReject : int32_t {
  REJECT_BAD_PASSWORD = 1,
  REJECT_SERVER_FULL = 2,
  REJECT_OTHER_VERSION = 3,
  REJECT_TOO_OFTEN = 5,
  REJECT_NICK_TAKEN = 6,
  REJECT_ACCOUNT_DELETED = 7,
  REJECT_BAD_CODE = 8,
  REJECT_BLOCKED = 9,
  REJECT_PROGRESS_RESET = 10,
};

// Numbers of the built-in texts the account screen shows (app_builtin_text).
enum AcctText : int32_t {
  ACCT_TXT_TITLE = 0,
  ACCT_TXT_PASSWORD_SHORT = 5,
  ACCT_TXT_ONLINE = 13,
  ACCT_TXT_REJECT_PASSWORD = 14,
  ACCT_TXT_REJECT_BLOCKED = 15,
  ACCT_TXT_REJECT_PROGRESS = 16,
  ACCT_TXT_REJECT_CODE = 17,
  ACCT_TXT_REJECT_TOO_OFTEN = 18,
  ACCT_TXT_REJECT_NICK_TAKEN = 19,
  ACCT_TXT_REJECT_FULL = 20,
  ACCT_TXT_REJECT_VERSION = 21,
  ACCT_TXT_REJECT_NICK = 22,
  ACCT_TXT_BACK = 23,
  ACCT_TXT_DELETED = 39,
  ACCT_TXT_SUBTITLE = 40,
  ACCT_TXT_TAGLINE = 41,
  ACCT_TXT_DELETE_TITLE = 42,
  ACCT_TXT_DELETE_WARNING = 43,
  ACCT_TXT_DELETE_CONFIRM = 44,
  ACCT_TXT_DELETING = 45,
  ACCT_TXT_DELETE_FOREVER = 46,
  ACCT_TXT_CANCEL = 47,
  ACCT_TXT_RECOVERY_TITLE = 48,
  ACCT_TXT_NICK = 49,
  ACCT_TXT_CODE = 50,
  ACCT_TXT_NEW_PASSWORD = 51,
  ACCT_TXT_ONCE_MORE = 52,
  ACCT_TXT_CONNECTING = 53,
  ACCT_TXT_SET_PASSWORD = 54,
  ACCT_TXT_BACK_TO_LOGIN = 55,
  ACCT_TXT_CODE_LENGTH = 56,
  ACCT_TXT_MISMATCH = 57,
  ACCT_TXT_RECOVERY_NOTE = 58,
  ACCT_TXT_REGISTER_TITLE = 59,
  ACCT_TXT_LOGIN_TITLE = 60,
  ACCT_TXT_PASSWORD = 61,
  ACCT_TXT_PASSWORD_AGAIN = 62,
  ACCT_TXT_REGISTER = 63,
  ACCT_TXT_HAVE_NICK = 64,
  ACCT_TXT_PLAY = 65,
  ACCT_TXT_REGISTRATION = 66,
  ACCT_TXT_FORGOT = 67,
  ACCT_TXT_REMEMBERED = 68,
  ACCT_TXT_NO_MAIL = 69,
  ACCT_TXT_NEW_CODE = 70,
  ACCT_TXT_DELETE_ACCOUNT = 71,
};

// ---- the form ----
extern char16_t acct_password[ACCT_PASSWORD_UNITS];   // as typed (fields 4 and 5 show '*')
extern char16_t acct_password2[ACCT_PASSWORD_UNITS];  // the repeat
extern char16_t acct_code[ACCT_CODE_UNITS];           // the recovery code as typed
extern char16_t acct_confirm_nick[ACCT_NICK_UNITS];   // typed to confirm a deletion
extern int32_t acct_recovery_form;     // the new-password-by-code form is shown
extern int32_t acct_code_login;        // the next login message sets a new password by code
extern int32_t acct_new_code_wanted;   // ask for a new recovery code after the login
extern int32_t acct_delete_state;      // 0 none, 1 confirming, 2 logging in to delete, 3 deletion sent
// The login key: low word (always odd) and high word. Derived here, sent in the login messages
// and kept in the remembered account file.
extern uint32_t password_key[2];

// Fills password_key from acct_password and acct_nick (nick letters fold to lower case, Latin
// and Cyrillic; the password keeps its case).
void acct_derive_key();
// The same derivation for any nick and password (zero-terminated; the key's low word is odd).
void acct_key_for(const char16_t* nick, const char16_t* password, uint32_t key[2]);
// Validates and starts a connection (the pump sends the login when it stands).
void acct_start_login();
// The focused field's text and how many characters it takes; nullptr when no field has the
// focus. The window procedure types into it.
char16_t* acct_focus_field(int32_t* max_typed);
// The account screen's form as a window of the interface: while it is drawn it takes every key (Esc
// leaves or cancels, Tab and Enter move or log in; letters type, they never toggle the music) and
// the focused field takes the characters (no blanks). It is the screen, so nothing closes it.
struct UiWindow;
extern UiWindow acct_form_window;
// Esc on the account screen: closes the deletion confirmation while it shows, else leaves for
// the main menu (acct_back_to_menu).
void acct_escape();
// Back to the main menu: a login the screen started closes, and what it brought goes with it,
// a deletion under way too.
void acct_back_to_menu();
// The recovery code's characters other than '-' and blank.
int32_t acct_code_chars();
// The server deleted the account: the connection closes with its text, the player goes to the
// account screen from wherever the game was, the remembered account goes, and the form is emptied.
void acct_deleted();

// ---- the screen ----
// One labelled field: the label, the box that takes the focus on a click, the caret and the
// underline of the focused field. Units. The box is known from one frame to the next by the place
// in its form that draws it (site) and by its field.
void acct_draw_field(float x, float y, float width, const char16_t* label, const char16_t* text, int32_t field,
                     UiSite site = UI_HERE);

// ---- the remembered account file (".acc" beside the executable) ----
// Its path (UTF-8); false when it cannot be made.
bool acct_path(char* out, int32_t cap);
// Writes the nick and the key sealed for this user; 1 written.
int32_t acct_save();
// Deletes the file and forgets the key.
void acct_forget();
// Forgets the account of the session, the key it logged in with, its profile block and the
// login's requests (a new password by code, a new recovery code); the form stays as the player
// typed it (a session that ends on the account screen).
void acct_reset_session();
// That and the account form emptied, the remembered key with it (log-out; start-up state). The
// file stays: the account screen reads it again when it opens.
void acct_reset();
// Puts the remembered key (as last read or written) back into password_key.
void acct_use_remembered_key();
// Reads a file's bytes: the plain 32-byte form, or the magic "KVA2" and a sealed blob. 1 when a
// login was found (acct_nick and password_key set). For the tests and the fuzz target; acct_load
// reads the file itself.
int32_t acct_parse_file(const uint8_t* bytes, int64_t size);

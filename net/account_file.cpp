// The remembered account: the nick and the login key (never the password) beside the
// executable in ".acc", sealed for this user on this machine. The file keeps the magic "KVA2"
// followed by the sealed blob; an older plain file of exactly the 32 bytes is still read, and is
// replaced by the sealed form at the next login.
#include <cstring>

#include "data/datafile.h"
#include "net/account.h"
#include "net/net.h"
#include "platform/plat.h"

static const uint8_t k_magic[4] = {'K', 'V', 'A', '2'};
static const char k_key_folder[] = "private";  // inside the product folder, closed to others
// The key as the file holds it. A login with a typed password replaces password_key; should that
// login be refused, an empty password must still log in with the remembered key, not the typed one.
static uint32_t s_remembered_key[2];

bool acct_path(char* out, int32_t cap) { return out && cap > 0 && plat_user_file_path(out, (size_t)cap, ".acc"); }

// The folder that holds this user's sealing key.
static bool key_folder(char* out, size_t cap) { return data_appdata_path(out, cap, k_key_folder) != nullptr; }

static void put_u32(uint8_t* p, uint32_t v) {
  for (int32_t i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}
static uint32_t account_file_get_u32(const uint8_t* p) {
  return (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16 | (uint32_t)p[3] << 24;
}

// The 32 plain bytes: accepted only with a key whose low word is not 0.
static int32_t take_plain(const uint8_t* plain) {
  uint32_t low = account_file_get_u32(plain + 24), high = account_file_get_u32(plain + 28);
  if (low == 0) return 0;
  for (int32_t i = 0; i < ACCT_NICK_UNITS; i++) acct_nick[i] = (char16_t)(plain[2 * i] | plain[2 * i + 1] << 8);
  acct_nick[ACCT_NICK_UNITS - 1] = 0;
  password_key[0] = s_remembered_key[0] = low;
  password_key[1] = s_remembered_key[1] = high;
  return 1;
}

int32_t acct_parse_file(const uint8_t* bytes, int64_t size) {
  if (!bytes || size <= 0 || size > ACCT_FILE_MAX) return 0;
  bool sealed = size > 4 && std::memcmp(bytes, k_magic, 4) == 0;
  if (!sealed) return size == ACCT_PLAIN_BYTES ? take_plain(bytes) : 0;
  char folder[PLAT_PATH_MAX];
  if (!key_folder(folder, sizeof folder)) return 0;
  uint8_t plain[ACCT_FILE_MAX];
  int64_t n = plat_unseal(folder, bytes + 4, (size_t)(size - 4), plain, sizeof plain);
  int32_t ok = n == ACCT_PLAIN_BYTES ? take_plain(plain) : 0;
  plat_wipe(plain, sizeof plain);
  return ok;
}

int32_t acct_load() {
  char path[PLAT_PATH_MAX];
  if (!acct_path(path, sizeof path)) return 0;
  // One byte more than the longest file, so that a longer one is told apart; only a regular
  // file of this user's is read (no link, no device).
  uint8_t bytes[ACCT_FILE_MAX + 1];
  int64_t n = plat_read_user_file(path, bytes, sizeof bytes);
  int32_t ok = n > 0 && n <= ACCT_FILE_MAX ? acct_parse_file(bytes, n) : 0;
  plat_wipe(bytes, sizeof bytes);
  return ok;
}

int32_t acct_save() {
  char path[PLAT_PATH_MAX], folder[PLAT_PATH_MAX];
  if (!acct_path(path, sizeof path) || !key_folder(folder, sizeof folder)) return 0;
  uint8_t plain[ACCT_PLAIN_BYTES];
  for (int32_t i = 0; i < ACCT_NICK_UNITS; i++) {
    char16_t c = i == ACCT_NICK_UNITS - 1 ? 0 : acct_nick[i];
    plain[2 * i] = (uint8_t)c;
    plain[2 * i + 1] = (uint8_t)(c >> 8);
  }
  put_u32(plain + 24, password_key[0]);
  put_u32(plain + 28, password_key[1]);
  uint8_t file[4 + ACCT_PLAIN_BYTES + PLAT_SEAL_OVERHEAD];
  std::memcpy(file, k_magic, 4);
  int64_t sealed = plat_seal(folder, plain, sizeof plain, file + 4, sizeof file - 4);
  plat_wipe(plain, sizeof plain);
  // Nothing is written unsealed: a failed seal keeps the old file.
  if (sealed < 0) return 0;
  if (!plat_write_file_atomic(path, file, (size_t)(4 + sealed))) return 0;
  s_remembered_key[0] = password_key[0];
  s_remembered_key[1] = password_key[1];
  return 1;
}

void acct_use_remembered_key() {
  password_key[0] = s_remembered_key[0];
  password_key[1] = s_remembered_key[1];
}

void acct_reset_session() {
  // The key is wiped, not merely dropped.
  plat_wipe(password_key, sizeof password_key);
  account_id = 0;
  // The login's requests end with it: a later login sets a new password by code, or asks for a
  // new recovery code, only when the player asks for it again.
  acct_code_login = 0;
  acct_new_code_wanted = 0;
  std::memset(net_profile_payload, 0, sizeof net_profile_payload);
  net_profile_payload_len = 0;
}

void acct_reset() {
  acct_reset_session();
  // The typed secrets are wiped, not merely dropped.
  plat_wipe(acct_password, sizeof acct_password);
  plat_wipe(acct_password2, sizeof acct_password2);
  plat_wipe(acct_code, sizeof acct_code);
  plat_wipe(s_remembered_key, sizeof s_remembered_key);
  std::memset(acct_nick, 0, sizeof acct_nick);
  std::memset(acct_confirm_nick, 0, sizeof acct_confirm_nick);
  acct_delete_state = 0;
  acct_focus = ACCT_FIELD_NONE;
  acct_new_code_wanted = 0;
  acct_recovery_form = 0;
  acct_register = 0;
  acct_remembered = 0;
}

void acct_forget() {
  char path[PLAT_PATH_MAX];
  if (acct_path(path, sizeof path)) plat_delete_file(path);
  password_key[0] = password_key[1] = 0;
  s_remembered_key[0] = s_remembered_key[1] = 0;
}

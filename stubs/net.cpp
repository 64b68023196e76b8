// Stand-ins for the online client until it is built: the game stays offline and the account
// form takes no keys.
#include "net/catalogue.h"
#include "net/net.h"
#include "core/text.h"

int32_t online_mode = 0;
int32_t net_state = NET_OFFLINE;
int32_t net_fail_modal = 0;
int32_t net_fail_leaving = 0;
int32_t net_sync_block = 0;
int32_t acct_field = 0;
char16_t acct_field_text[ACCT_FIELDS][17];

int32_t net_pump_allowed() { return 0; }
void net_pump(float dt) {}
void net_pending_save() {}
void net_shutdown() { online_mode = 0; }
void net_send_world_flag(int32_t value) {}
int32_t acct_delete_confirm_open() { return 0; }
void acct_delete_confirm_close() {}
void acct_form_key(int32_t vk) {}
uint32_t net_roster_lock_mask = 0;

// ---- what the interface reads and calls: nothing is sent, the sends are only counted ----
// The last message asked for, kept so tests can see what would have gone out.
uint8_t net_stub_sent[64];
int32_t net_stub_sent_length = 0;
int32_t net_stub_sent_count = 0;
// The whole of the last message, for messages longer than 64 bytes.
uint8_t net_stub_sent_whole[65536];
void net_send(const uint8_t* bytes, int32_t length) {
  net_stub_sent_count++;
  net_stub_sent_length = length;
  for (int32_t i = 0; i < length && i < 64; i++) net_stub_sent[i] = bytes[i];
  for (int32_t i = 0; i < length && i < 65536; i++) net_stub_sent_whole[i] = bytes[i];
}
const char16_t* net_status_text = u"";
int32_t catalog_ready = 0;
int32_t catalog_rerequest = 0;
int32_t acct_page = 0;
int32_t acct_request = 0;
int32_t acct_loaded = 0;
int32_t acct_load() { return 0; }
void acct_screen() {}
float acct_form_top() { return 0.0f; }

// ---- nobody is logged in ----
char16_t acct_nick[ACCT_NICK_UNITS];

// ---- the profile's messages: no id, no block kept, nothing pending ----
uint32_t account_id = 0;
uint8_t net_profile_payload[NET_PROFILE_PAYLOAD_MAX];
int32_t net_profile_payload_len = 0;
float net_upload_timer = 0.0f;
int32_t net_pending_count = 0;
int32_t net_veteran_stat_changes(int32_t row, int32_t* kind, double* changes) { return 0; }
int32_t net_special_contracts = 0;
int32_t net_goal_choice = 0;
float net_action_wait = 0.0f;
void net_send_action(int32_t action, int32_t a, int32_t b) {
  if (net_state != NET_ONLINE || net_action_wait > 0.0f) return;
  uint8_t m[6] = {6, 0, MSG_PLAYER_ACTION, (uint8_t)action, (uint8_t)a, (uint8_t)b};
  net_send(m, 6);
  net_action_wait = 2.0f;
}

// The ship state goes to the server with the world's messages (not built): nothing is sent.
void net_send_ship_state() {}

// The amounts line of the server's messages, written as the online client writes it.
char16_t* msg_amounts_text(char16_t* dst, char16_t* end, const int32_t* amounts) {
  static const int32_t k_names[7] = {1169, 1170, 2194, 1171, 1172, 1391, 2220};
  bool first = true;
  for (int32_t i = 0; i < 7; i++) {
    if (amounts[i] == 0) continue;
    if (!first) dst = wstr_copy_bounded(dst, end, u", ");
    first = false;
    dst = wstr_copy_bounded(dst, end, catalog_text[k_names[i]]);
    dst = wstr_copy_bounded(dst, end, u" ");
    dst = fmt_int_bounded(dst, end, amounts[i]);
  }
  return dst;
}
// ---- the server's values the airship screens read: none sent ----
int32_t net_server_flags = 0;
int32_t net_value_115 = -1;
int32_t net_admin = 0;
int32_t net_battle_report_number = 0;

// Stand-ins for the online client until it is built: the game stays offline and the account
// form takes no keys.
#include "net/catalogue.h"
#include "net/handlers.h"
#include "net/net.h"
#include "net/pump.h"
#include "net/profile_msgs.h"
#include "world/server_lists.h"

#include <cstring>

int32_t net_sync_block = 0;
int32_t acct_field = 0;
char16_t acct_field_text[ACCT_FIELDS][17];

void net_pending_save() {}
int32_t acct_delete_confirm_open() { return 0; }
void acct_delete_confirm_close() {}
void acct_form_key(int32_t vk) {}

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
int32_t net_pending_count = 0;
// The server's acknowledgement of the pending record sent: the first record goes.
void net_pending_acknowledge() {
  if (!net_ack_wait || net_pending_count <= 0) return;
  net_ack_wait = 0;
  net_pending_count--;
  for (int32_t i = 0; i < net_pending_count; i++) std::memcpy(net_pending[i], net_pending[i + 1], NET_PENDING_BYTES);
  if (net_pending_count == 0) net_sync_block = 0;
}
int32_t acct_on_login_reply(const uint8_t* m, int32_t len) { return 1; }
int32_t acct_on_login_reject(const uint8_t* m, int32_t len) { return 1; }
// The server's profile block is kept whole for the login reply.
int32_t net_on_profile_block(const uint8_t* m, int32_t len) {
  net_profile_payload_len = len - 3;
  std::memcpy(net_profile_payload, m + 3, (size_t)net_profile_payload_len);
  return 1;
}
// Every piece of a catalogue is taken and none is installed.
int32_t catalog_receive(const uint8_t* m, int32_t len) { return 1; }
int32_t catalog_outstanding() { return 0; }
int32_t acct_delete_state = 0;

// ---- pending records: none kept yet ----
uint8_t net_pending[NET_PENDING_MAX][NET_PENDING_BYTES];
int32_t net_ack_wait = 0;
uint32_t net_ack_tick = 0;

// ---- the login message's inputs: no key, no form ----
uint32_t password_key[2] = {0, 0};
int32_t acct_register = 0;
int32_t acct_code_login = 0;
char16_t acct_code[17];

// ---- the server's world lists no handler fills yet: empty ----
ServerCell world_cell_list_b[WORLD_CELL_LIST_MAX];
int32_t world_cell_list_b_count = 0;
WorldBaseCell world_base_cells[WORLD_BASE_CELLS_MAX];
int32_t world_base_cell_count = 0;
WorldMembership world_membership;
int32_t world_points_fatigue = 0;
int32_t world_points_status = 0;
WorldStatus world_status;

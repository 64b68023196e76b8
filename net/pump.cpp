// The network pump and the send helpers: framing outgoing messages, taking whole messages out of
// the receive stream, and the clocks of the connection (connect budget, silence, keep-alive,
// pending-record resends, the periodic sends of the online session).
#include "net/pump.h"

#include <cstring>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/log.h"
#include "app/settings.h"
#include "app/update.h"
#include "data/datafile.h"
#include "net/catalogue.h"
#include "net/dispatch.h"
#include "net/handlers.h"
#include "net/net.h"
#include "net/pending.h"
#include "net/transport.h"
#include "platform/plat.h"
#include "squad/save_blocks.h"
#include "squad/squad.h"
#include "ui/notify.h"
#include "world/cells.h"
#include "world/world.h"
#include "worldui/worldui.h"

uint32_t net_last_rx = 0;
uint32_t net_last_ping = 0;
uint32_t net_pump_tick = 0;
int32_t net_presence_sent = -1;
float net_ship_timer = 0.0f;
float net_upload_timer = 0.0f;
int32_t net_cells_cursor = -1;
uint8_t net_msg_buf[NET_MSG_MAX];
int32_t net_msg_len = 0;

float net_request_cooldown = 0.0f;
uint8_t net_world_actions[NET_WORLD_ACTION_QUEUE][20];
int32_t net_world_action_count = 0;
uint32_t net_world_actions_owner = 0;
uint8_t net_battle_result[43];
int32_t net_battle_result_ready = 0;
uint32_t net_hold_until = 0;
int32_t net_status_squad = 0;
uint32_t net_ship_sent_tick = 0;
int32_t net_ship_sent_x = 0, net_ship_sent_y = 0;
int32_t net_event_request_sub = 0;
float net_event_request_time = 0.0f;
int32_t net_event_panel_refresh = 0;

int32_t net_test_capture = 0;
uint8_t net_test_sent[NET_MSG_MAX];
int32_t net_test_sent_length = 0;
int32_t net_test_sent_count = 0;

// A tick deadline passed (or none set): wrap-around safe.
static bool tick_reached(uint32_t now, uint32_t until) { return until == 0 || (int32_t)(now - until) >= 0; }

// ---- sending ----

int32_t net_send(const uint8_t* bytes, int32_t length) {
  if (!bytes || length < 3 || length > NET_MSG_MAX) return 0;
  // Only messages the outgoing table knows, in a length their form allows, go on the wire.
  if (!net_out_allowed(bytes, length)) {
    log_printf("NET not sent: type %d of %d bytes fits no outgoing form", bytes[2], (int)length);
    return 0;
  }
  if (net_test_capture) {
    std::memcpy(net_test_sent, bytes, (size_t)length);
    net_test_sent_length = length;
    net_test_sent_count++;
    return 1;
  }
  return net_ws_send(bytes, length);
}

void net_send_byte(int32_t type, int32_t value) {
  uint8_t m[4];
  net_send(m, msg_byte(m, type, value));
}

int32_t net_send_action(int32_t action, int32_t a, int32_t b) {
  if (net_state != NET_ONLINE || net_request_cooldown > 0.0f) return 0;
  uint8_t m[6];
  int32_t sent = net_send(m, msg_three_bytes(m, MSG_PLAYER_ACTION, action, a, b));
  net_request_cooldown = 2.0f;
  return sent;
}

void net_send_feature_unlock(int32_t bit) {
  if (net_state != NET_ONLINE) return;
  uint8_t m[6];
  net_send(m, msg_three_bytes(m, MSG_PLAYER_ACTION, PA_FEATURE_UNLOCKED, bit, 0));
}

void net_send_status(int32_t kind, uint32_t first, uint32_t second, uint32_t third) {
  int32_t squad = squad_count < 1 ? 1 : squad_count > 8 ? 8 : squad_count;
  uint8_t m[18];
  msg_status(m, kind, first, second, third, squad);
  net_status_squad = squad_count;
  net_send(m, 18);
}

void net_send_ship_state() {
  if (net_state != NET_ONLINE || ship_path_active) return;
  uint8_t summary[32];
  world_squad_summary(summary);
  uint8_t m[43];
  msg_ship_state(m, ship_cell_x, ship_cell_y, summary);
  uint8_t bits = 0x80;
  for (int32_t i = 0; i < 7; i++)
    if (squad_selected[i]) bits |= (uint8_t)(1u << i);
  m[40] = bits;
  if (world_boost_active()) m[41] |= 0x40;
  if (world_step_pass_through) m[41] |= 0x20;
  if (ship_cell_x != net_ship_sent_x || ship_cell_y != net_ship_sent_y) {
    net_ship_sent_tick = plat_tick_count();
    net_ship_sent_x = ship_cell_x;
    net_ship_sent_y = ship_cell_y;
  }
  net_send(m, 43);
  net_ship_timer = 10.0f;
}

void net_send_world_action(int32_t sub, int32_t x, int32_t y, int32_t b12, int32_t w13, int32_t b15) {
  uint8_t m[20];
  msg_world_action(m, sub, x, y, b12, w13, b15, net_site_session_value());
  bool queued = sub == 2 || sub == 3 || sub == 5 || sub == 6 || sub == 7;
  if (!queued) {
    net_send(m, 20);
    return;
  }
  // A full queue drops the new action; the queue belongs to the account it was made for.
  if (net_world_action_count < NET_WORLD_ACTION_QUEUE) {
    if (net_world_action_count == 0) net_world_actions_owner = account_id;
    if (net_world_actions_owner == account_id) {
      std::memcpy(net_world_actions[net_world_action_count], m, 20);
      net_world_action_count++;
    }
  }
  if (sub == 6 || sub == 7) net_flush_world_actions();
}

void net_flush_world_actions() {
  if (net_state != NET_ONLINE || account_id != net_world_actions_owner) return;
  while (net_world_action_count > 0) {
    if (!net_send(net_world_actions[0], 20)) break;
    net_world_action_count--;
    std::memmove(net_world_actions[0], net_world_actions[1], (size_t)net_world_action_count * 20);
  }
  // Once: a site entered after the run keeps the session value it is handed.
  if (fac_run_ended) {
    net_factory_session_clear();
    fac_run_ended = 0;
  }
}

void net_world_actions_clear() {
  net_world_action_count = 0;
  std::memset(net_world_actions, 0, sizeof net_world_actions);
  net_world_actions_owner = 0;
}

void net_send_event_request(int32_t sub, uint32_t first, uint32_t second) {
  uint8_t m[12];
  msg_event_panel(m, sub, first, second);
  net_event_request_sub = sub;
  net_event_request_time = game_time;
  net_send(m, 12);
}

void net_set_event_panel(int32_t open) {
  wui_event_panel_open = open;
  net_event_panel_refresh = 0;
  if (open && online_mode && net_state == NET_ONLINE) net_send_event_request(0, 1, 0);
}

void net_send_world_flag(int32_t value) {
  if (value && world_server_managed()) {
    ui_notify(catalog_text[1020]);
    return;
  }
  net_send_byte(MSG_SET_WORLD_FLAG, value);
}

void net_send_event_reply(int32_t answer) {
  uint8_t m[8];
  net_send(m, msg_world_event_reply(m, answer, net_world_event_id));
  net_world_event_answered();
}

int32_t net_is_idle() {
  return net_pending_count == 0 && !world_battle_deferred && !net_encounter_pending() ? 1 : 0;
}

int32_t net_pump_allowed() { return net_lock_ready && (wmode || game_state == WMENU) ? 1 : 0; }

// ---- the login ----

int32_t net_build_login(uint8_t* out) {
  if (acct_code_login) {
    // The code's characters in order, without separators, letters upper-cased, each as its low
    // byte; the rest stays 0.
    uint8_t code[12] = {0};
    int32_t n = 0;
    for (int32_t i = 0; i < ACCT_CODE_UNITS - 1 && acct_code[i] && n < 12; i++) {
      char16_t c = acct_code[i];
      if (c == u'-' || c == u' ') continue;
      if (c >= u'a' && c <= u'z') c = (char16_t)(c - 32);
      code[n++] = (uint8_t)c;
    }
    return msg_set_password_by_code(out, password_key, acct_nick, cfg_language, code);
  }
  return msg_login(out, password_key, acct_nick, cfg_language, acct_register && game_state == WMENU);
}

static void net_send_login() {
  uint8_t m[51];
  int32_t n = net_build_login(m);
  if (acct_code_login) acct_code_login = 0;
  net_send(m, n);
}

// ---- the receive stream ----

int32_t net_take_message() {
  int32_t result = 0;
  net_lock_enter();
  if (net_rx_len >= 3) {
    int32_t length = net_rx_stream[0] | (net_rx_stream[1] << 8);
    if (length <= 2) {
      result = -1;
    } else if (net_rx_len >= length) {
      std::memcpy(net_msg_buf, net_rx_stream, (size_t)length);
      net_msg_len = length;
      net_rx_len -= length;
      std::memmove(net_rx_stream, net_rx_stream + length, (size_t)net_rx_len);
      result = 1;
    }
  }
  net_lock_leave();
  return result;
}

int32_t net_whole_message_waits() {
  net_lock_enter();
  int32_t length = net_rx_len >= 3 ? net_rx_stream[0] | (net_rx_stream[1] << 8) : 0;
  int32_t waits = length > 2 && net_rx_len >= length;
  net_lock_leave();
  return waits;
}

// ---- the periodic sends of the online session ----

static void net_send_owned_cells() {
  static uint8_t m[5 + 4 * NET_CELLS_PER_MSG];
  for (int32_t sent = 0; sent < NET_CELL_MSGS_PER_FRAME && net_cells_cursor >= 0; sent++) {
    int32_t j = 0;
    int32_t i = net_cells_cursor;
    for (; i < WORLD_CELL_SLOTS && j < NET_CELLS_PER_MSG; i++) {
      const OwnedCell& c = world_cells[i];
      if (!c.in_use || !c.explored) continue;
      if (c.x < -32767 || c.x > 32767 || c.y < -32767 || c.y > 32767) continue;
      m[5 + 4 * j] = (uint8_t)c.x;
      m[6 + 4 * j] = (uint8_t)((uint32_t)c.x >> 8);
      m[7 + 4 * j] = (uint8_t)c.y;
      m[8 + 4 * j] = (uint8_t)((uint32_t)c.y >> 8);
      j++;
    }
    net_cells_cursor = i >= WORLD_CELL_SLOTS ? -1 : i;
    if (j == 0) continue;
    net_send(m, msg_owned_cells_close(m, j));
    if (net_state != NET_ONLINE) return;
  }
}

// ---- the pump ----

void net_pump(float dt) {
  // 1.
  if (net_fail_modal) return;

  // 2. Presence: whether the player is in a battle or mode of the world. A login made to delete
  // the account sends nothing but the deletion until the server has answered it (the account
  // being deleted has no airship, presence or records to report).
  bool deleting = acct_delete_state == 3;
  uint32_t s = game_state;
  int32_t in_battle = online_mode && wmode && (s == PLAY || s == WIN || s == LOSE || s == FAC) ? 1 : 0;
  if (net_state != NET_ONLINE) {
    net_presence_sent = -1;
    if (net_state == NET_OFFLINE) return;
  } else if (!deleting && in_battle != net_presence_sent) {
    net_send_byte(MSG_IN_BATTLE, in_battle);
    net_presence_sent = in_battle;
    if (net_state == NET_OFFLINE) return;
  }

  // 3. The socket thread's flags, copied under the lock and acted on outside it.
  net_lock_enter();
  int32_t connected = net_connected;
  int32_t closed = net_closed;
  net_lock_leave();

  // 4. Connecting.
  if (net_state == NET_CONNECTING) {
    if (!connected) {
      if (closed) {
        net_fail(data_text + NET_TEXT_NO_CONNECTION);
        return;
      }
      net_budget -= dt;
      if (net_budget < 0.0f) net_fail(data_text + NET_TEXT_NO_CONNECTION);
      return;
    }
    // 5. The socket stands: the login message.
    net_state = NET_LOGIN_SENT;
    net_send_login();
    return;
  }

  // 6. At most 20 messages this frame. A stream that still holds a whole message after them is
  // not silence: a slow frame lets more arrive than one frame takes, and the sign of life may
  // wait behind the rest.
  int32_t taken = 0;
  for (; taken < NET_MSGS_PER_FRAME; taken++) {
    int32_t r = net_take_message();
    if (r == 0) break;
    if (r < 0) {
      net_fail(data_text + NET_TEXT_BAD_STREAM);
      return;
    }
    net_dispatch(net_msg_buf, net_msg_len);
    if (net_state == NET_OFFLINE) return;
  }
  bool unread = taken == NET_MSGS_PER_FRAME && net_whole_message_waits();
  // The login reply of this frame may have sent the deletion: from then on nothing else goes.
  deleting = acct_delete_state == 3;

  // 7. The connection ended: after the messages that were already in the stream.
  if (closed) {
    net_fail(data_text + (net_state == NET_ONLINE ? NET_TEXT_LINK_LOST : NET_TEXT_NO_CONNECTION));
    return;
  }

  // 8. Waiting for the login reply.
  if (net_state == NET_LOGIN_SENT) {
    net_budget -= dt;
    if (net_budget < 0.0f) {
      net_fail(data_text + NET_TEXT_LOGIN_TIMEOUT);
      return;
    }
  }

  // 9. A long stall of the main loop does not count as silence.
  uint32_t now = plat_tick_count();
  if (net_pump_tick != 0 && now - net_pump_tick > NET_FRAME_GAP_MS) {
    net_last_rx = now;
    net_last_ping = now;
  }
  net_pump_tick = now;

  // 10. Online: silence, keep-alive, pending records, queued actions, the battle result.
  if (net_state == NET_ONLINE) {
    if (now - net_last_rx > NET_SILENCE_FAIL_MS && !unread) {
      net_fail(data_text + NET_TEXT_LINK_LOST);
      return;
    }
    if (deleting) return;
    if (now - net_last_rx > NET_KEEPALIVE_AFTER_MS && now - net_last_ping > NET_KEEPALIVE_EVERY_MS) {
      uint8_t m[18];
      net_send(m, msg_status(m, 0, 0, 0, 0, 0));
      net_last_ping = now;
    }
  }
  if (net_state == NET_ONLINE && net_ack_wait && now - net_ack_tick > NET_ACK_WAIT_MS) {
    net_fail(data_text + NET_TEXT_NO_ACK);
    return;
  }
  if (net_state == NET_ONLINE) net_flush_world_actions();
  if (net_state == NET_ONLINE && net_battle_result_ready && tick_reached(now, net_hold_until)) {
    net_battle_result_ready = 0;
    net_send(net_battle_result, 43);
  }
  if (net_state == NET_ONLINE && net_pending_count > 0 && !net_ack_wait && now - net_ack_tick >= NET_RESEND_GAP_MS &&
      tick_reached(now, net_hold_until)) {
    net_hold_until = 0;
    net_ack_wait = 1;
    net_ack_tick = now;
    net_send(net_pending[0], 44);
  }

  // 11.
  if (net_fail_modal || net_sync_block || net_state != NET_ONLINE) return;

  // 12. The airship's state every 10 s.
  net_ship_timer -= dt;
  if (net_ship_timer < 0.0f) net_send_ship_state();
  if (net_state != NET_ONLINE) return;

  // 13. The profile upload when the world block waits for it.
  net_upload_timer -= dt;
  if (net_upload_timer < 0.0f && world_block_upload_pending) profile_upload();
  if (net_state != NET_ONLINE) return;

  // 14. The explored owned cells, a little each frame.
  net_send_owned_cells();
  if (net_state != NET_ONLINE) return;

  // 15. The squad size, while the action-point feature is on.
  if (net_action_points_on && squad_count != net_status_squad) net_send_status(0, 0, 0, 0);
}

// The connection to the game server: starting it, the socket thread that receives into the
// stream, closing, failing and the shutdown at exit.
//
// The lock. Every path here takes net_lock at most once and releases it before calling anything
// that may take it again: a send that fails, for one, closes the connection only after it has
// let the lock go. The socket thread never holds it while it waits for the server, and the main
// thread holds it during a send, which never waits longer than the platform's send time-out.
#include "net/transport.h"

#include <cstring>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/log.h"
#include "app/settings.h"
#include "battle/battle.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "net/catalogue.h"
#include "net/handlers.h"
#include "net/net.h"
#include "net/pending.h"
#include "net/pump.h"
#include "net/server_address.h"
#include "squad/save_blocks.h"
#include "ui/notify.h"
#include "worldui/world_hud.h"

PlatLock net_lock;
int32_t net_lock_ready = 0;
PlatWs* net_socket = nullptr;
int32_t net_connected = 0;
int32_t net_closed = 0;
std::atomic<int32_t> net_generation{0};
uint8_t net_rx_stream[NET_RX_STREAM_BYTES];
int32_t net_rx_len = 0;
float net_budget = 0.0f;
int32_t net_state = NET_OFFLINE;
int32_t online_mode = 0;
int32_t net_fail_modal = 0;
int32_t net_fail_leaving = 0;
const char16_t* net_status_text = u"";

std::atomic<int32_t> net_lock_reentries{0};
std::atomic<int32_t> net_socket_threads_running{0};

// ---- the lock ----

static thread_local int32_t s_lock_depth = 0;

void net_lock_enter() {
  if (s_lock_depth > 0) {
    net_lock_reentries.fetch_add(1);
    s_lock_depth++;
    return;
  }
  plat_lock_enter(&net_lock);
  s_lock_depth = 1;
}

void net_lock_leave() {
  if (s_lock_depth > 1) {
    s_lock_depth--;
    return;
  }
  s_lock_depth = 0;
  plat_lock_leave(&net_lock);
}

// ---- the socket thread ----

// The server's host as ASCII (the server file allows nothing else); false when it holds more.
static bool net_host_ascii(char* out) {
  int32_t i = 0;
  for (; i < SERVER_HOST_MAX && server_host[i]; i++) {
    if (server_host[i] >= 0x80) return false;
    out[i] = (char)server_host[i];
  }
  out[i] = 0;
  return i > 0;
}

// A connect in progress is abandoned once its generation has been retired.
static bool net_thread_retired(void* arg) { return net_generation.load() != (int32_t)(intptr_t)arg; }

void net_socket_thread(int32_t generation) {
  // 1-8. Connect and upgrade.
  char host[SERVER_HOST_MAX + 1];
  uint32_t error = 0;
  PlatWs* ws = nullptr;
  const char* why = "the server file names no plain host";
  if (net_host_ascii(host)) {
    ws = plat_ws_open(host, server_port, server_tls != 0, net_thread_retired, (void*)(intptr_t)generation, &error);
    why = plat_ws_last_error();
  } else {
    error = 1000;
  }

  // 9. Publish the socket, or that there is none, unless this thread has been retired.
  bool published = false, no_socket = false;
  net_lock_enter();
  if (net_generation.load() == generation) {
    if (ws) {
      net_socket = ws;
      net_connected = 1;
      published = true;
    } else {
      net_closed = 1;
      no_socket = true;
    }
  }
  net_lock_leave();
  if (no_socket) log_printf("NET no socket, error %u: %s", error, why);

  if (published) {
    // 10. Receive into this thread's own buffer, append under the lock. A full stream makes the
    // thread wait, lock released, until the main thread has taken enough.
    uint8_t buffer[NET_RX_BUFFER_BYTES];
    for (;;) {
      size_t got = 0;
      if (plat_ws_receive(ws, buffer, sizeof buffer, &got) != PLAT_WS_DATA) break;
      bool current;
      net_lock_enter();
      while ((current = net_generation.load() == generation) && net_rx_len + (int32_t)got > NET_RX_STREAM_BYTES) {
        net_lock_leave();
        plat_sleep(NET_BACKPRESSURE_SLEEP_MS);
        net_lock_enter();
      }
      if (current) {
        std::memcpy(net_rx_stream + net_rx_len, buffer, got);
        net_rx_len += (int32_t)got;
      }
      net_lock_leave();
      if (!current) break;
    }
    // 11. The connection has ended.
    net_lock_enter();
    if (net_generation.load() == generation) {
      net_closed = 1;
      net_socket = nullptr;
    }
    net_lock_leave();
  }
  // 12. Nobody else can reach the socket any more: it was never published, the close forgot it,
  // or step 11 did.
  plat_ws_close(ws);
  net_socket_threads_running.fetch_sub(1);
}

static void net_socket_thread_entry(void* arg) { net_socket_thread((int32_t)(intptr_t)arg); }

// ---- connecting ----

void net_connect() {
  if (net_fail_modal) return;
  log_line("NET connect");
  net_server_flags_on_connect();
  net_read_server_txt();
  if (!net_lock_ready) {
    plat_lock_init(&net_lock);
    net_lock_ready = 1;
  }
  net_close(app_builtin_text(NET_BUILTIN_CONNECTING));
  // What the server sends again on this connection.
  net_snapshots_clear();
  net_requests_clear();
  data_rules_clear_received();
  net_profile_payload_len = 0;
  catalog_ready = 0;
  catalog_reception_reset();

  int32_t generation = net_generation.load();
  net_state = NET_CONNECTING;
  net_budget = (float)NET_CONNECT_BUDGET_S;
  // A thread that cannot start leaves NET_CONNECTING to run out of its budget.
  // Counted from before its start, so that a thread about to start is never missed.
  net_socket_threads_running.fetch_add(1);
  PlatThread* thread = plat_thread_start(net_socket_thread_entry, (void*)(intptr_t)generation);
  if (thread) plat_thread_detach(thread);
  else net_socket_threads_running.fetch_sub(1);
}

// ---- closing and failing ----

void net_drop_duel() {
  duel_leave_air_modes();
  duel_challenge_state = 0;
  duel_invite_time = 0.0f;
  if (battle_duel == 1) battle_special_mode = 0;
  if (battle_duel == 1 || battle_duel == 2) {
    battle_duel = 0;
    if (game_state == PLAY) {
      battle_enter_world();
      ui_notify(catalog_text[2384]);
    }
  } else if (battle_duel == 4 || battle_duel == 5) {
    duel_outcome = 2;
  }
}

void net_close(const char16_t* text) {
  // 1. What the server's lists and requests of this connection leave behind.
  net_world_lists_on_close();
  net_requests_on_close();
  net_admin_on_close();
  // 2.
  if (net_state == NET_ONLINE) net_drop_duel();
  // 3. Retire the socket thread: the new generation makes it touch nothing shared again, the
  // shutdown wakes it from its receive, and it closes the socket itself.
  if (net_lock_ready) {
    net_lock_enter();
    net_generation.fetch_add(1);
    if (net_socket) {
      plat_ws_shutdown(net_socket, 1000);
      net_socket = nullptr;
    }
    net_rx_len = 0;
    net_closed = 0;
    net_connected = 0;
    net_lock_leave();
  }
  // 4.
  net_status_text = text ? text : u"";
  chat_on_close();
  wui_energy_on_close();
  net_state = NET_OFFLINE;
  net_ack_wait = 0;
}

void net_status_text_language_changed(int32_t previous_language) {
  // A built-in status text sits at its own place in each language's block: the same place now
  // holds part of another text, so the status follows its text to its new place.
  const char16_t* t = net_status_text;
  if (!t || t < app_builtin_texts || t >= app_builtin_texts + APP_BUILTIN_UNITS) return;
  int32_t at = (int32_t)(t - app_builtin_texts);
  for (int32_t i = 0; i < APP_BUILTIN_COUNT; i++)
    if (app_builtin_position(previous_language, i) == at) {
      net_status_text = app_builtin_text(i);
      return;
    }
  net_status_text = u"";
}

void net_fail(const char16_t* reason) {
  log_printf("NET fail state=%d silence=%u ms", (int)game_state, plat_tick_count() - net_last_rx);
  log_text_w("NET fail reason: ", reason ? reason : u"");
  net_close(reason);
  if (net_fail_modal) return;
  net_fail_modal = 2;
  input_click = 0;
  input_drag = 0;
  std::memset(input_keys, 0, sizeof input_keys);
}

int32_t net_ws_send(const uint8_t* bytes, int32_t length) {
  if (!net_lock_ready || length < 1) return 0;
  int32_t sent = 0, failed = 0;
  net_lock_enter();
  if (net_socket && (net_state == NET_LOGIN_SENT || net_state == NET_ONLINE)) {
    if (plat_ws_send(net_socket, bytes, (size_t)length)) sent = 1;
    else failed = 1;
  }
  net_lock_leave();
  // Failing closes the connection, which takes the lock: only now that it is free.
  if (failed) net_fail(app_builtin_text(NET_BUILTIN_SEND_FAILED));
  return sent;
}

void net_shutdown() {
  if (!online_mode) return;
  if (net_pending_count > 0) net_pending_save();
  profile_upload();
  net_close(u"");
  // Logging out leaves nothing of the session behind for the next login or the offline game.
  net_reset();
}

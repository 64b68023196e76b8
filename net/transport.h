// The connection to the game server: one WebSocket opened and read by a socket thread into a
// byte stream, written by the main thread; closing, and the failure that freezes the game.
//
// Two threads meet here. Everything marked "under net_lock" is touched only while holding it;
// no path takes the lock twice, and the lock is never held while waiting for the server
// (the socket thread waits in its receive with the lock released). A generation counter, bumped
// by every close, retires an old socket thread instead of joining it.
#pragma once
#include <atomic>
#include <cstdint>

#include "platform/plat.h"

enum {
  NET_RX_STREAM_BYTES = 0x40000,  // 256 KiB of received bytes not yet taken
  NET_RX_BUFFER_BYTES = 16384,    // one receive of the socket thread
  NET_BACKPRESSURE_SLEEP_MS = 5,  // a full stream makes the socket thread wait in these steps
};

// ---- shared with the socket thread ----
extern PlatLock net_lock;                   // the one lock of the online client
extern int32_t net_lock_ready;              // net_lock exists (made by the first connect)
extern PlatWs* net_socket;                  // under net_lock: the current generation's socket, or none
extern int32_t net_connected;               // under net_lock: the upgrade succeeded
extern int32_t net_closed;                  // under net_lock: the connection failed to open or has ended
extern std::atomic<int32_t> net_generation; // bumped by every net_close; read under net_lock
extern uint8_t net_rx_stream[NET_RX_STREAM_BYTES];  // under net_lock: received, not yet taken
extern int32_t net_rx_len;                  // under net_lock: bytes held in net_rx_stream

// ---- main thread ----
extern float net_budget;  // seconds left to reach NET_ONLINE; 20 at connect

// Starts a connection (nothing while the failure modal stands): retires any older socket
// thread, clears what the server sends again, and starts a socket thread.
void net_connect();
// Ends the current generation's connection and sets the status text; safe with nothing
// connected. Never called with net_lock held.
void net_close(const char16_t* status_text);
// A transport failure: logs it with the silence, closes with the reason and raises the failure
// modal, which freezes the game.
void net_fail(const char16_t* reason_text);
// After a language switch: a status text taken from the built-in texts is pointed at the same
// text in the new language (the two languages keep their texts at different places).
void net_status_text_language_changed(int32_t previous_language);
// Sends one message as one binary frame while a socket stands and the state is NET_LOGIN_SENT
// or NET_ONLINE; 1 when sent. A failed send fails the connection ("связь потеряна") after the
// lock is released.
int32_t net_ws_send(const uint8_t* bytes, int32_t length);
// An air combat, air encounter or duel running on the connection ends with it.
void net_drop_duel();

// The socket thread's routine, with the generation it serves.
void net_socket_thread(int32_t generation);

// Takes net_lock / lets it go. A second entry by the same thread is a fault: it is counted in
// net_lock_reentries (tests check it stays 0) and the lock is not entered again.
void net_lock_enter();
void net_lock_leave();
extern std::atomic<int32_t> net_lock_reentries;

// ---- failure texts: language-block positions (units) of the transport's failures ----
enum {
  NET_TEXT_NO_CONNECTION = 16591,  // the connection did not open, or closed before the login
  NET_TEXT_BAD_STREAM = 16609,     // a message head announced a length of 2 or less
  NET_TEXT_LINK_LOST = 16626,      // the connection ended or went silent while online
  NET_TEXT_LOGIN_TIMEOUT = 16641,  // no login reply in time
  NET_TEXT_NO_ACK = 16659,         // a pending record was not acknowledged in time
};
// Built-in texts (their numbers among the built-in texts).
enum {
  NET_BUILTIN_SEND_FAILED = 9,    // "связь потеряна"
  NET_BUILTIN_CONNECTING = 10,    // "соединение…"
  NET_BUILTIN_BAD_CATALOGUE = 11, // the catalogue came at the wrong time or was refused
  NET_BUILTIN_NO_CATALOGUE = 12,  // a login reply before the catalogue
};

// ---- test seams ----
// The socket threads still running (started and not yet ended), so that tests can wait for a
// retired thread to end.
extern std::atomic<int32_t> net_socket_threads_running;

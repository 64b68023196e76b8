// Pending records: results of world events that must reach the server exactly once, kept as
// complete outgoing messages in memory and in a small file beside the executable, and resent
// one at a time until the server acknowledges each. The file is named from the server's
// address, the world seed and the account, so records never go to another server or account.
#pragma once
#include <cstdint>

#include "net/outgoing.h"

enum {
  NET_PENDING_MAX = 8,       // records kept at most; a ninth drops the oldest
  NET_PENDING_BYTES = 44,    // one record: a whole MSG_PENDING_RECORD message
  NET_PENDING_FILE_MAX = NET_PENDING_MAX * NET_PENDING_BYTES,  // 352
};

// The records in order of creation (net_pending_count of them, net/net.h).
extern uint8_t net_pending[NET_PENDING_MAX][NET_PENDING_BYTES];
extern int32_t net_pending_file_known;  // the file was read at this login or written since
extern int32_t net_ack_wait;            // the first record was sent and its acknowledgement is awaited
extern uint32_t net_ack_tick;           // when it was sent (also set when the file is read)

// The file's full path (UTF-8): "pending-%08x-%08x.eq" beside the executable, with
// (world_seed ^ server_tls ^ h) and account_id, where h = server_port, then h * 33 + unit for
// each unit of the server's host. False when the path cannot be made.
bool net_pending_path(char* out, int32_t cap);
// At a login from the account screen: clears the list and the wait, reads the file when it
// exists and is sound, and blocks the game while records read from it await acknowledgement.
void net_pending_load();
// Adds a record (a whole 44-byte message; the world event report fills bytes 3..43): with 8
// held the oldest goes. False when the bytes are not a pending-record message.
bool net_pending_add(const uint8_t record[NET_PENDING_BYTES]);
// The server acknowledged the record sent (the battle report handler calls it): the first record
// goes, the file is rewritten when known, and the block lifts once none remains. Ignored when
// nothing was sent.
void net_pending_acknowledge();
// Reads a file's bytes into the list: 1 when sound (size at most 352, a multiple of 44, every
// record of length 44 and type 25), else the list is left empty and 0. For the fuzz target.
int32_t net_pending_parse(const uint8_t* bytes, int64_t size);

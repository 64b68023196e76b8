// Pending records: the list in memory, its file beside the executable, and the acknowledgement
// that removes the first record. The pump resends the first record (net/pump.cpp).
#include "net/pending.h"

#include <cstdio>
#include <cstring>

#include "app/log.h"
#include "core/rng.h"
#include "net/net.h"
#include "net/server_address.h"
#include "platform/plat.h"

uint8_t net_pending[NET_PENDING_MAX][NET_PENDING_BYTES];
int32_t net_pending_count = 0;
int32_t net_pending_file_known = 0;
int32_t net_ack_wait = 0;
uint32_t net_ack_tick = 0;
int32_t net_sync_block = 0;

static bool record_sound(const uint8_t* r) {
  return (r[0] | (r[1] << 8)) == NET_PENDING_BYTES && r[2] == MSG_PENDING_RECORD;
}

bool net_pending_path(char* out, int32_t cap) {
  if (!out || cap <= 0) return false;
  out[0] = 0;
  char dir[PLAT_PATH_MAX];
  if (!plat_exe_dir(dir, sizeof dir)) return false;
  uint32_t h = (uint32_t)server_port;
  for (int32_t i = 0; i < SERVER_HOST_MAX && server_host[i]; i++) h = h * 33u + server_host[i];
  uint32_t a = world_seed ^ (uint32_t)server_tls ^ h;
  int n = std::snprintf(out, (size_t)cap, "%spending-%08x-%08x.eq", dir, a, account_id);
  if (n <= 0 || n >= cap) {
    out[0] = 0;
    return false;
  }
  return true;
}

int32_t net_pending_parse(const uint8_t* bytes, int64_t size) {
  net_pending_count = 0;
  if (!bytes || size < 0 || size > NET_PENDING_FILE_MAX || size % NET_PENDING_BYTES != 0) return 0;
  int32_t count = (int32_t)(size / NET_PENDING_BYTES);
  // One foreign record makes the whole file foreign.
  for (int32_t i = 0; i < count; i++)
    if (!record_sound(bytes + i * NET_PENDING_BYTES)) return 0;
  std::memcpy(net_pending, bytes, (size_t)size);
  net_pending_count = count;
  return 1;
}

void net_pending_load() {
  net_pending_file_known = 0;
  net_sync_block = 0;
  net_ack_wait = 0;
  net_pending_count = 0;
  char path[PLAT_PATH_MAX];
  if (!net_pending_path(path, sizeof path)) return;
  // One byte more than the largest sound file, so that a longer file is told apart.
  uint8_t bytes[NET_PENDING_FILE_MAX + 1];
  int64_t n = plat_read_user_file(path, bytes, sizeof bytes);
  if (n < 0) return;  // no file (or not a plain file of ours): nothing waits
  if (!net_pending_parse(bytes, n))
    log_printf("NET pending file of %lld bytes ignored", (long long)n);
  net_pending_file_known = 1;
  net_sync_block = net_pending_count > 0 ? 1 : 0;
  net_ack_tick = plat_tick_count();
}

int32_t net_pending_save() {
  if (account_id == 0) return 1;
  if (net_pending_count == 0 && !net_pending_file_known) return 1;
  char path[PLAT_PATH_MAX];
  if (!net_pending_path(path, sizeof path)) return 0;
  int32_t count = net_pending_count < 0 ? 0 : net_pending_count > NET_PENDING_MAX ? NET_PENDING_MAX : net_pending_count;
  // A failed write leaves the previous file; the records stay in memory.
  if (!plat_write_file_atomic(path, net_pending, (size_t)count * NET_PENDING_BYTES)) return 0;
  net_pending_file_known = 1;
  return 1;
}

bool net_pending_add(const uint8_t record[NET_PENDING_BYTES]) {
  if (!record || !record_sound(record)) return false;
  if (net_pending_count >= NET_PENDING_MAX) {
    std::memmove(net_pending[0], net_pending[1], (size_t)(NET_PENDING_MAX - 1) * NET_PENDING_BYTES);
    net_pending_count = NET_PENDING_MAX - 1;
    // The oldest record was the one awaiting its acknowledgement: a late answer must not take
    // the record that moved into its place.
    net_ack_wait = 0;
  }
  std::memcpy(net_pending[net_pending_count], record, NET_PENDING_BYTES);
  net_pending_count++;
  return true;
}

void net_pending_acknowledge() {
  if (!net_ack_wait || net_pending_count <= 0) return;
  net_ack_wait = 0;
  net_pending_count--;
  std::memmove(net_pending[0], net_pending[1], (size_t)net_pending_count * NET_PENDING_BYTES);
  if (net_pending_file_known) net_pending_save();
  if (net_pending_count == 0) net_sync_block = 0;
}

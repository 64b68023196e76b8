// Fuzz target for the pending-records file: the input is the file's bytes. A file that is cut,
// too long or holds a foreign record is ignored (no records, no block) and replaced by the next
// save; a sound one is read whole, blocks the game, is written back unchanged and goes record by
// record with each acknowledgement.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz_exe_dir.h"
#include "net/net.h"
#include "net/pending.h"
#include "platform/plat.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static std::string s_path;
  if (s_path.empty()) {
    fuzz_exe_dir_setup(".eq");
    account_id = 5;
    char path[PLAT_PATH_MAX];
    if (!net_pending_path(path, sizeof path)) abort();
    s_path = path;
  }
  if (!plat_write_file_atomic(s_path.c_str(), data, size)) abort();
  net_pending_load();
  bool sound = size <= 352 && size % 44 == 0;
  for (size_t i = 0; sound && i < size; i += 44)
    if (data[i] != 44 || data[i + 1] != 0 || data[i + 2] != 25) sound = false;
  int32_t want = sound ? (int32_t)(size / 44) : 0;
  if (net_pending_count != want || net_sync_block != (want > 0) || net_pending_file_known != 1) abort();
  if (sound && std::memcmp(net_pending, data, size) != 0) abort();
  if (!net_pending_save()) abort();
  std::string back(352 + 1, '\0');
  int64_t n = plat_read_file(s_path.c_str(), &back[0], back.size());
  if (n != (int64_t)want * 44 || (want && std::memcmp(back.data(), data, (size_t)n) != 0)) abort();
  // Acknowledged one by one, the file follows each time and the block lifts at the end.
  for (int32_t left = want; left > 0; left--) {
    net_ack_wait = 1;
    net_pending_acknowledge();
    if (net_pending_count != left - 1 || plat_file_size(s_path.c_str()) != (int64_t)(left - 1) * 44) abort();
  }
  if (net_sync_block) abort();
  return 0;
}

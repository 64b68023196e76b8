// Fuzz target for the second dispatcher (the world's requests, lists, social and profile
// messages) called directly with whole messages of every type, from any of the states the
// handlers read. It must take only the types it knows, and every table must keep its bounds.
#include "fuzz/net_messages_fuzz.h"
#include "net/dispatch.h"

// The types the second dispatcher hands to a handler, as its order lists them.
static bool world_type(int32_t t, int32_t n) {
  if (t >= 116 && t <= 119) return true;
  if ((t >= 81 && t <= 87) || t == 113 || t == 123 || t == 161 || t == 162 || (t >= 167 && t <= 169) || t == 189)
    return true;
  if ((t == 150 && n == 11) || t == 41 || (t == 170 && n >= 36) || (t == 171 && n >= 14) || (t == 186 && n >= 16) ||
      (t == 199 && n == 16))
    return true;
  switch (t) {
    case 43: case 45: case 47: case 52: case 56: case 65: case 67: case 68: case 70: case 71: case 72: case 73:
    case 74: case 76: case 77: case 78: case 138: case 58: case 63: case 64: case 66: case 114: case 127:
    case 100: case 103: case 55: case 59: case 90: case 110: case 215: case 91: case 112: case 206: case 111:
    case 92: case 175: case 194: case 101: case 106: case 107: case 108: case 109:
      return true;
    default:
      return false;
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < FUZZ_NET_HEAD) return 0;
  fuzz_net_state(data[0], data[1]);
  fuzz_net_messages(data + FUZZ_NET_HEAD, size - FUZZ_NET_HEAD, data[0], [](const uint8_t* m, int32_t len) {
    int32_t taken = net_dispatch_world(m, len);
    if (taken && !world_type(m[2], len)) abort();
    fuzz_net_check_tables();
  });
  return 0;
}

// New inputs are libFuzzer's mutations with the cells of site events steered near built terrain.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned int seed) {
  return fuzz_net_mutate(data, size, max_size, seed);
}

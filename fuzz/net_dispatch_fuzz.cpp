// Fuzz target for the first dispatcher and every handler behind it: whole messages of every
// type, one after another, from any of the connection and game states the handlers read. Every
// table must keep its bounds; the sanitizers catch any read or write outside a buffer.
#include "fuzz/net_messages_fuzz.h"
#include "net/dispatch.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < FUZZ_NET_HEAD) return 0;
  fuzz_net_state(data[0], data[1]);
  fuzz_net_messages(data + FUZZ_NET_HEAD, size - FUZZ_NET_HEAD, data[0], [](const uint8_t* m, int32_t len) {
    net_dispatch(m, len);
    fuzz_net_check_tables();
  });
  return 0;
}

// New inputs are libFuzzer's mutations with the cells of site events steered near built terrain.
extern "C" size_t LLVMFuzzerCustomMutator(uint8_t* data, size_t size, size_t max_size, unsigned int seed) {
  return fuzz_net_mutate(data, size, max_size, seed);
}

// One program for the fuzz targets that use libFuzzer's own mutations: each target's entry points
// are compiled under names of their own (cmake/fuzz.cmake), and the name the program is started by
// (a link named after the target, "chat_fuzz") chooses which runs. One link of the game library
// instead of one per target; each target runs as its own program did.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

using FuzzOne = int (*)(const uint8_t*, size_t);
using FuzzInit = int (*)(int*, char***);

#define DV_FUZZ_TARGET(name) extern "C" int dv_fuzz_one_##name(const uint8_t*, size_t);
#define DV_FUZZ_TARGET_INIT(name) \
  extern "C" int dv_fuzz_one_##name(const uint8_t*, size_t); \
  extern "C" int dv_fuzz_init_##name(int*, char***);
#include "dv_fuzz_targets.inc"
#undef DV_FUZZ_TARGET
#undef DV_FUZZ_TARGET_INIT

namespace {

struct FuzzTarget {
  const char* name;
  FuzzOne one;
  FuzzInit init;  // null when the target has none
};

#define DV_FUZZ_TARGET(name) {#name "_fuzz", dv_fuzz_one_##name, nullptr},
#define DV_FUZZ_TARGET_INIT(name) {#name "_fuzz", dv_fuzz_one_##name, dv_fuzz_init_##name},
const FuzzTarget k_targets[] = {
#include "dv_fuzz_targets.inc"
};
#undef DV_FUZZ_TARGET
#undef DV_FUZZ_TARGET_INIT

FuzzOne s_one = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
  const char* exe = (*argv)[0];
  const char* slash = std::strrchr(exe, '/');
  const char* name = slash ? slash + 1 : exe;
  for (const FuzzTarget& t : k_targets) {
    if (std::strcmp(t.name, name) != 0) continue;
    s_one = t.one;
    return t.init ? t.init(argc, argv) : 0;
  }
  std::fprintf(stderr, "fuzz: no target is named %s; start this program by a target's name\n", name);
  std::abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return s_one(data, size); }

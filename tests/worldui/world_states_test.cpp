// Every state of the WORLD screen, online and offline, generated and checked at every shape: laid
// out through its real frame with no layout fault, and played by clicks and keys through the
// game's input, each taken by what the last frame showed on top (see tests/support/state_check.h).
#include <gtest/gtest.h>

#include "support/sanitized.h"  // a share of the states under the address checker, all of them here
#include "support/state_check.h"
#include "support/temp_dir.h"
#include "platform/plat.h"
#include "support/world_states.h"

namespace {

struct WorldStates : ::testing::Test {
  TempDir dir;
  void SetUp() override { plat_test_set_exe_path(dir.file("dunvarrowick").c_str()); }
  void TearDown() override { plat_test_set_exe_path(nullptr); }
};

}  // namespace

TEST_F(WorldStates, EveryStateOfTheOnlineWorld) { state_check_run(world_states::screen(true), 120, 12); }

TEST_F(WorldStates, EveryStateOfTheOfflineWorld) { state_check_run(world_states::screen(false), 40, 12); }

// The reset before each case and a radio voice bank loader left running by the case before: the
// loader reads the application-data root while it runs, so the reset waits for it before it puts
// the root back, and fails the next case, naming it, when it never ends.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include "platform/plat.h"
#include "sound/voice_bank.h"
#include "support/game_reset.h"
#include "support/temp_dir.h"

TEST(GameResetWait, ALoaderStillRunningReadsItsOwnFoldersUntilItEnds) {
  TempDir dir;
  plat_test_set_appdata_root(dir.path.c_str());
  voice_bank_state.store(VOICE_BANK_LOADING);
  // Stands in for the loader thread: it reads the root at its end, as the real one does when it
  // opens or writes the bank, and then says it has found none.
  std::string seen;
  std::thread loader([&seen] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    char root[512] = {};
    plat_appdata_root(root, sizeof root);
    seen = root;
    voice_bank_state.store(VOICE_BANK_NONE);
  });
  game_reset_for_test();
  loader.join();
  EXPECT_EQ(seen, dir.path) << "the reset put the folders back while the loader still read them";
  EXPECT_EQ(voice_bank_state.load(), VOICE_BANK_IDLE) << "the ended loader's bank is released";
}

TEST(GameResetWait, ALoaderThatNeverEndsFailsTheNextCaseByName) {
  const int32_t limit = game_reset_loader_wait_ms;
  game_reset_loader_wait_ms = 20;
  voice_bank_state.store(VOICE_BANK_LOADING);
  EXPECT_NONFATAL_FAILURE(game_reset_for_test(), "radio voice bank loader");
  EXPECT_EQ(voice_bank_state.load(), VOICE_BANK_LOADING) << "a loader still running keeps its state";
  voice_bank_state.store(VOICE_BANK_IDLE);
  game_reset_loader_wait_ms = limit;
}

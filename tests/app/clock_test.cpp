// The wall clock in whole seconds and the server's clock derived from it.
#include <gtest/gtest.h>

#include "app/clock.h"
#include "platform/plat.h"

TEST(Clock, ClocksInSeconds) {
  // 2019-04-15 in 100 ns steps since 1601, plus 0.9 s that the whole seconds drop.
  plat_test_set_file_time(true, 132000000009000000ull);
  EXPECT_EQ(app_time_now(), 13200000000);
  // Low 32 bits 315098112, minus 335098112, wraps below zero.
  app_clock_offset = 0;
  EXPECT_EQ(app_server_clock(), 4274967296u);
  app_clock_offset = 20000005;
  EXPECT_EQ(app_server_clock(), 5u);
  app_clock_offset = -((int64_t)1 << 32) + 20000005;  // only the low 32 bits count
  EXPECT_EQ(app_server_clock(), 5u);
  plat_test_set_file_time(false, 0);
  EXPECT_GT(app_time_now(), 13200000000);
}

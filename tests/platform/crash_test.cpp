// The crash handler's helpers: the lock-free clock the report stamps its lines with, and the
// start of a copy of the game that only shows the crash message box.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/plat.h"

static void ignore_crash(const PlatCrashInfo*) {}

TEST(PlatCrash, ReportClockAgreesWithTheLocalTime) {
  for (const char* tz : {"UTC", "Asia/Kathmandu", "America/St_Johns"}) {
    setenv("TZ", tz, 1);
    tzset();
    ASSERT_TRUE(plat_crash_install(ignore_crash));  // takes the zone's offset
    PlatLocalTime a, b;
    for (int tries = 0; tries < 3; tries++) {
      plat_local_time(&a);
      plat_crash_local_time(&b);
      if (a.second == b.second) break;  // not across a second boundary
    }
    EXPECT_EQ(a.year, b.year) << tz;
    EXPECT_EQ(a.month, b.month) << tz;
    EXPECT_EQ(a.day, b.day) << tz;
    EXPECT_EQ(a.hour, b.hour) << tz;
    EXPECT_EQ(a.minute, b.minute) << tz;
    EXPECT_EQ(a.second, b.second) << tz;
  }
  unsetenv("TZ");
  tzset();
}

TEST(PlatCrash, BoxCopyRunsOnlyWhenAsked) {
  unsetenv("DV_CRASH_BOX");
  EXPECT_FALSE(plat_crash_box_run());
  // Without a display no box can show; the copy still knows it was started for the box. The
  // display is put back for the cases that run after this one in the same process.
  const char* names[] = {"DISPLAY", "WAYLAND_DISPLAY"};
  std::string kept[2];
  bool had[2];
  for (int i = 0; i < 2; i++) {
    const char* v = getenv(names[i]);
    had[i] = v != nullptr;
    if (v) kept[i] = v;
    unsetenv(names[i]);
  }
  setenv("DV_CRASH_BOX", "The game closed unexpectedly.\r\n", 1);
  EXPECT_TRUE(plat_crash_box_run());
  unsetenv("DV_CRASH_BOX");
  for (int i = 0; i < 2; i++)
    if (had[i]) setenv(names[i], kept[i].c_str(), 1);
}

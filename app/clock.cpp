// The wall clock in whole seconds and the server's clock derived from it.
#include "app/clock.h"

#include "platform/plat.h"

int64_t app_clock_offset;

int64_t app_time_now() { return (int64_t)(plat_file_time_utc() / 10000000u); }

uint32_t app_server_clock() {
  return (uint32_t)app_time_now() + (uint32_t)app_clock_offset - 335098112u;
}

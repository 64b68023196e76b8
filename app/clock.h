// The wall clock the game reads, in whole seconds, and the clock it shares with the server.
// It comes from the platform layer here, so that core/ stays free of the operating system.
#pragma once
#include <cstdint>

// The offset the server sends for its clock (the world events add to it as a 64-bit value).
extern int64_t app_clock_offset;
// Whole seconds since 1601-01-01 UTC.
int64_t app_time_now();
// The clock shared with the server: (u32) app_time_now() + app_clock_offset - 335098112,
// modulo 2^32.
uint32_t app_server_clock();

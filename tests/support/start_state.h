// The game's globals as they stood when the test program started, to prove that a subsystem's
// reset returns it to that state: every writable global of the game library (its own and its
// files' static ones, found by name in the program's symbol table) is copied once before the
// first test, and compared on request.
#pragma once
#include <string>
#include <vector>

// Under AddressSanitizer a global's symbol also covers the poisoned padding after it, so the
// globals cannot be copied whole: the comparison is made in the plain build only.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool k_start_state_readable = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool k_start_state_readable = false;
#else
inline constexpr bool k_start_state_readable = true;
#endif
#else
inline constexpr bool k_start_state_readable = true;
#endif

// Copies the globals (once; later calls do nothing). With DV_TEST_START_STATE=1 the copy is
// taken before the first test; otherwise by the first test that asks, right after the resets
// every test starts with. False when the symbol table or the game library could not be read.
bool start_state_capture();

// The globals whose bytes differ from the copy now, as "file:name" with the base name of the
// source file that defines it ("update.cpp:world_flag").
std::vector<std::string> start_state_differences();

// The globals of the copy whose names start with prefix (their count), for the test of the reader.
int start_state_count(const char* prefix);

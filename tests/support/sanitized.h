// Whether this test program was built with the address checker, for the cases that repeat the
// same work many times (whole seeded matches, sweeps over every n-th float). Under the checker
// each step costs several times as much, so there such a case runs a fixed share of its
// repetitions, pinned by values that the plain build checks as well; the plain build runs them
// all. DV_TEST_ALL_REPEATS=1 in the environment runs them all under the checker too.
#pragma once
#include <cstdlib>
#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool k_test_sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool k_test_sanitized = true;
#else
inline constexpr bool k_test_sanitized = false;
#endif
#else
inline constexpr bool k_test_sanitized = false;
#endif

// True where a repeating case runs only its share (under the address checker, unless
// DV_TEST_ALL_REPEATS=1).
inline bool test_fewer_repeats() {
  if (!k_test_sanitized) return false;
  const char* all = std::getenv("DV_TEST_ALL_REPEATS");
  return !(all && std::strcmp(all, "1") == 0);
}

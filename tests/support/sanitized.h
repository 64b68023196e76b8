// Whether this test program was built with the address checker, for the cases that repeat the
// same work many times (whole seeded matches, sweeps over every n-th float). Under the checker
// each step costs several times as much, so there such a case runs a fixed share of its
// repetitions, pinned by values that the plain build checks as well; the plain build runs them
// all. DV_TEST_ALL_REPEATS=1 in the environment runs them all under the checker too, and
// DV_TEST_FEWER_REPEATS=1 runs only the share in the plain build (to check or re-pin its values).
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

// True where a repeating case runs only its share (under the address checker unless
// DV_TEST_ALL_REPEATS=1; elsewhere with DV_TEST_FEWER_REPEATS=1).
inline bool test_fewer_repeats() {
  const char* v = std::getenv(k_test_sanitized ? "DV_TEST_ALL_REPEATS" : "DV_TEST_FEWER_REPEATS");
  const bool set = v && std::strcmp(v, "1") == 0;
  return k_test_sanitized ? !set : set;
}

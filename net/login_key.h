// The four constants of the login key. The client derives a 64-bit key from the nick and the
// password and sends only the key; the game server derives the same key from the same nick and
// password, so these values are settings the server shares. They stand here alone so that every
// side that needs them (the game, the loopback test server) reads one copy.
#pragma once
#include <cstdint>

constexpr uint32_t LOGIN_KEY_K1 = 0x6A09E667u;  // first initial word
constexpr uint32_t LOGIN_KEY_K2 = 0xBB67AE85u;  // second initial word
constexpr uint32_t LOGIN_KEY_M = 0x9E3779B1u;   // the mixing multiplier (odd)
constexpr uint32_t LOGIN_KEY_F = 37u;           // the small factor of the password units
static_assert((LOGIN_KEY_M & 1u) == 1u, "the multiplier must be odd");

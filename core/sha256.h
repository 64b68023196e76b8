// SHA-256 (FIPS 180-4) of a whole buffer in one call: the check of the static data file.
#pragma once
#include <cstddef>
#include <cstdint>

void sha256(const void* data, size_t length, uint8_t digest[32]);

// The program's byte-oriented LZ format (the packed shader text and the server's text
// catalogue). A control byte below 0x80 starts a literal run of (byte + 1) bytes; from 0x80 up
// it is a match of (byte & 0x7F) + 3 bytes copied from a 16-bit little-endian distance back.
#pragma once
#include <cstddef>
#include <cstdint>

// Unpacks src into dst; 1 only when the input is well formed and fills dst exactly, else 0.
// Never reads outside src or writes outside dst.
int32_t lz_unpack(uint8_t* dst, size_t dst_len, const uint8_t* src, size_t src_len);

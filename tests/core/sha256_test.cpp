// SHA-256 against the standard's test vectors and the block-boundary lengths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/sha256.h"

// Every test passes its bytes and their length to hex_digest, which has sha256 fill a 32-byte
// array and spells it out as lowercase hex, so a mismatch prints as readable text. The length
// travels apart from the pointer, so no terminating zero is needed or hashed.
static std::string hex_digest(const void* data, size_t len) {
  uint8_t d[32];
  sha256(data, len, d);
  static const char* digits = "0123456789abcdef";
  std::string s;
  for (uint8_t b : d) {
    // The high half goes first: 0xba gives "b", then "a".
    s += digits[b >> 4];
    s += digits[b & 15];
  }
  return s;
}

TEST(Sha256, StandardVectors) {
  struct Case {
    std::string msg, digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
  };
  for (const Case& c : cases) EXPECT_EQ(hex_digest(c.msg.data(), c.msg.size()), c.digest) << c.msg;
}

TEST(Sha256, AMillionAs) {
  // 1,000,000 is exactly 15,625 blocks of 64 bytes, so the padding falls in a block of its own.
  std::vector<uint8_t> a(1000000, 'a');
  EXPECT_EQ(hex_digest(a.data(), a.size()),
            "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

// Padding adds one marker byte and an 8-byte length: 55 + 1 + 8 = 64, while 56 + 1 + 8 = 65 spills
// over.
TEST(Sha256, LengthsAroundTheBlockEdge) {
  // 55 bytes still fit the length in the last block, 56 need another one; 64 is a whole block.
  struct Case {
    size_t len;
    const char* digest;
  } cases[] = {
      {55, "9f4390f8d30c2dd92ec9f095b65e2b9ae9b0a925a5258e241c9f1e910f734318"},
      {56, "b35439a4ac6f0948b6d6f9e3c6af0f5f590ce20f1bde7090ef7970686ec6738a"},
      {64, "ffe054fe7ae0cb6dc65c3af9b61d5209f439851db43d0ba5997337df154668eb"},
  };
  for (const Case& c : cases) {
    std::string msg(c.len, 'a');
    EXPECT_EQ(hex_digest(msg.data(), msg.size()), c.digest) << c.len;
  }
}

// The program's LZ unpacker: well-formed streams fill the output exactly; every malformed one
// is refused without touching memory outside the output.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/lz.h"

// Checks lz_unpack through one helper, which runs a stream into a guarded buffer and returns the
// status with the bytes produced. The first test expects status 1 and exact output, the second
// status 0 for each broken stream. In the streams, a control byte below 0x80 starts a literal run
// of that value plus one; from 0x80 up it starts a match of the low seven bits plus three,
// followed by a two-byte distance, low byte first.
struct Unpacked {
  int32_t ok;
  std::string out;
};

// Unpacks into an output of dst_len bytes framed by guard bytes that must stay untouched.
static Unpacked unpack(const std::vector<uint8_t>& src, size_t dst_len) {
  std::vector<uint8_t> buf(dst_len + 8, 0xEE);
  Unpacked r;
  r.ok = lz_unpack(buf.data() + 4, dst_len, src.data(), src.size());
  for (int k = 0; k < 4; ++k) {
    EXPECT_EQ(buf[k], 0xEE) << "written before the output";
    EXPECT_EQ(buf[dst_len + 4 + k], 0xEE) << "written past the output";
  }
  // This copies dst_len bytes even after a refusal, when some may still be 0xEE, so out means
  // something only if ok is 1.
  r.out.assign((const char*)buf.data() + 4, dst_len);
  return r;
}

TEST(Lz, WellFormedStreams) {
  struct Case {
    const char* name;
    std::vector<uint8_t> src;
    // Its size is also the output length handed to the unpacker: 0x87 after one literal gives 1 +
    // (7 + 3) = 11 bytes.
    std::string out;
  } cases[] = {
      {"nothing", {}, ""},
      {"one literal run", {0x02, 'a', 'b', 'c'}, "abc"},
      {"distance 1, length 10 repeats the last byte", {0x00, 'x', 0x87, 0x01, 0x00}, "xxxxxxxxxxx"},
      {"overlapping distance 2", {0x01, 'a', 'b', 0x81, 0x02, 0x00}, "ababab"},
      {"match then literal", {0x03, 'a', 'b', 'c', 'd', 0x83, 0x04, 0x00, 0x00, '!'}, "abcdabcdab!"},
      {"longest match from far back",
       {0x00, 'q', 0x80, 0x01, 0x00, 0xFF, 0x04, 0x00},
       std::string(4 + 130, 'q')},
  };
  for (const Case& c : cases) {
    Unpacked r = unpack(c.src, c.out.size());
    EXPECT_EQ(r.ok, 1) << c.name;
    EXPECT_EQ(r.out, c.out) << c.name;
  }
  // A literal run of the full 128 bytes.
  std::vector<uint8_t> src(129);
  // 0x7F announces 127 + 1 literals, hence 129 source bytes with the control byte.
  src[0] = 0x7F;
  for (int k = 1; k < 129; ++k) src[k] = (uint8_t)k;
  Unpacked r = unpack(src, 128);
  EXPECT_EQ(r.ok, 1);
  // The cast is needed because a signed char would read back 128 as -128.
  EXPECT_EQ((uint8_t)r.out[127], 128);
}

TEST(Lz, MalformedStreamsAreRefused) {
  struct Case {
    const char* name;
    std::vector<uint8_t> src;
    // Outside the cases about length, this equals what the control bytes announce, so only the
    // named defect can cause the refusal: distance 0 has 1 + 3 = 4.
    size_t dst_len;
  } cases[] = {
      {"distance 0", {0x00, 'x', 0x80, 0x00, 0x00}, 4},
      {"distance beyond what is written", {0x01, 'a', 'b', 0x80, 0x03, 0x00}, 5},
      {"match before any output", {0x80, 0x01, 0x00}, 3},
      {"output short of its length", {0x02, 'a', 'b', 'c'}, 4},
      {"output short after a match", {0x00, 'x', 0x80, 0x01, 0x00}, 5},
      {"literal run not present in the input", {0x03, 'a', 'b', 'c'}, 4},
      {"literal run with no bytes", {0x00}, 1},
      {"literal run longer than the output", {0x02, 'a', 'b', 'c'}, 2},
      {"match longer than the output", {0x00, 'x', 0x81, 0x01, 0x00}, 4},
      {"match missing both distance bytes", {0x00, 'x', 0x80}, 4},
      {"match missing one distance byte", {0x00, 'x', 0x80, 0x01}, 4},
      {"empty input for a non-empty output", {}, 1},
      {"input left over after the output is full", {0x00, 'a', 0x00, 'b'}, 1},
  };
  for (const Case& c : cases) {
    Unpacked r = unpack(c.src, c.dst_len);
    EXPECT_EQ(r.ok, 0) << c.name;
  }
}

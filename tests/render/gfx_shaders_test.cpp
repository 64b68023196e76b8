// The built-in shader text: it unpacks to exactly its size with every source whole, a packed
// text one byte short or long is refused, and defines land on the second line.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "render/gfx.h"

namespace {

// The text as a stream of literal runs only (the simplest valid packing).
std::vector<uint8_t> literal_stream(const std::string& text) {
  std::vector<uint8_t> out;
  for (size_t at = 0; at < text.size(); at += 128) {
    size_t n = text.size() - at < 128 ? text.size() - at : 128;
    out.push_back((uint8_t)(n - 1));
    out.insert(out.end(), text.begin() + (ptrdiff_t)at, text.begin() + (ptrdiff_t)(at + n));
  }
  return out;
}

std::string whole_text() {
  const char* first = gfx_source(GFX_SRC_MAIN_VERTEX);
  return first ? std::string(first, gfx_shader_text_size) : std::string();
}

}  // namespace

TEST(ShaderText, UnpacksWholeWithSevenVersionedSources) {
  ASSERT_EQ(gfx_unpack_shaders(), 1);
  for (int32_t s = 0; s < GFX_SRC_COUNT; s++) {
    const char* src = gfx_source(s);
    ASSERT_NE(src, nullptr) << s;
    EXPECT_EQ(std::strncmp(src, "#version 330 compatibility\n", 27), 0) << s;
  }
  EXPECT_EQ(gfx_source(GFX_SRC_COUNT), nullptr);
  EXPECT_EQ(gfx_source(-1), nullptr);
  std::string text = whole_text();
  ASSERT_EQ(text.size(), gfx_shader_text_size);
  EXPECT_EQ(text.back(), '\0');
}

TEST(ShaderText, OneByteShortOrLongIsRefused) {
  ASSERT_EQ(gfx_unpack_shaders(), 1);
  std::string text = whole_text();
  std::vector<uint8_t> exact = literal_stream(text);
  EXPECT_EQ(gfx_unpack_shader_text(exact.data(), exact.size()), 1);

  std::vector<uint8_t> shorter = literal_stream(text.substr(0, text.size() - 1));
  EXPECT_EQ(gfx_unpack_shader_text(shorter.data(), shorter.size()), 0);
  EXPECT_EQ(gfx_source(GFX_SRC_MAIN_FRAGMENT), nullptr);  // nothing half-unpacked is handed out

  std::vector<uint8_t> longer = literal_stream(text + std::string(1, '\0'));
  EXPECT_EQ(gfx_unpack_shader_text(longer.data(), longer.size()), 0);

  // A source whose terminating zero is gone would run into the next one.
  std::string joined = text;
  size_t cut = std::strlen(joined.c_str());
  joined[cut] = '\n';
  std::vector<uint8_t> unterminated = literal_stream(joined);
  EXPECT_EQ(gfx_unpack_shader_text(unterminated.data(), unterminated.size()), 0);

  EXPECT_EQ(gfx_unpack_shader_text(nullptr, 0), 0);
  EXPECT_EQ(gfx_unpack_shaders(), 1);
}

TEST(ShaderText, DefinesLandOnTheSecondLine) {
  struct Case {
    const char* source;
    const char* defines;
    size_t cap;
    const char* want;  // nullptr: does not fit
  } cases[] = {
      {"#version 330 compatibility\nvoid main(){}\n", "#define UF\n", 100,
       "#version 330 compatibility\n#define UF\nvoid main(){}\n"},
      {"#version 330 compatibility\nx\n", "#define UF\n#define PK\n", 100,
       "#version 330 compatibility\n#define UF\n#define PK\nx\n"},
      {"#version 330 compatibility", "#define UF\n", 100, "#version 330 compatibility#define UF\n"},
      {"a\nb", "", 100, "a\nb"},
      {"a\nb", "D\n", 6, "a\nD\nb"},  // exactly fits with its zero
      {"a\nb", "D\n", 5, nullptr},
  };
  for (const Case& c : cases) {
    char out[100];
    int32_t n = gfx_insert_defines(c.source, c.defines, out, c.cap);
    if (!c.want) {
      EXPECT_EQ(n, -1) << c.source;
      continue;
    }
    ASSERT_EQ(n, (int32_t)std::strlen(c.want)) << c.source;
    EXPECT_STREQ(out, c.want);
  }
}

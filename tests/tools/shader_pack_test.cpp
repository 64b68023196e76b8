// The shader packer, run as the build runs it: what it packs comes back byte for byte through
// the game's own unpacker (long repeats, far and near distances, bytes that do not pack), and
// a shader folder with a bad source is refused without writing the header.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/lz.h"
#include "support/temp_dir.h"

namespace {

const char* const PACKER = DV_TEST_BUILD_DIR "/tools/shader_pack";

int run(const std::string& args, std::string* output) {
  std::string cmd = std::string(PACKER) + " " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return -1;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) output->append(buf, n);
  return pclose(p);
}

std::string pattern_input(const char* kind) {
  std::string s;
  std::string k = kind;
  uint32_t x = 2463534242u;
  auto next = [&]() {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
  };
  if (k == "empty") return s;
  if (k == "one") return "A";
  if (k == "runs") return std::string(70000, 'z') + std::string(300, 'y') + std::string(5000, 'z');
  if (k == "noise")
    for (int i = 0; i < 100000; i++) s.push_back((char)(next() & 0xFF));
  if (k == "far") {
    // A block of noise repeated exactly 65535 bytes later (the farthest distance) and once
    // more 65536 bytes later (one too far: it must be sent as literals or nearer matches).
    std::string block;
    for (int i = 0; i < 200; i++) block.push_back((char)(next() & 0xFF));
    std::string filler;
    for (int i = 0; i < 65535 - 200; i++) filler.push_back((char)(next() & 0xFF));
    s = block + filler + block;
    std::string filler2;
    for (int i = 0; i < 65536 - 200; i++) filler2.push_back((char)(next() & 0xFF));
    s += filler2 + block;
  }
  if (k == "text")
    for (int i = 0; i < 3000; i++) s += "uniform vec4 K" + std::to_string(i % 37) + ";\nfloat v = dot(n, g) * 0.5;\n";
  return s;
}

}  // namespace

TEST(ShaderPacker, RawPackingRoundTripsThroughTheGamesUnpacker) {
  TempDir dir;
  for (const char* kind : {"empty", "one", "runs", "noise", "far", "text"}) {
    std::string in = pattern_input(kind);
    write_whole_file(dir.file("in"), in);
    std::string out;
    ASSERT_EQ(run("--raw " + dir.file("in") + " " + dir.file("out"), &out), 0) << kind << out;
    std::string packed = read_whole_file(dir.file("out"));
    std::vector<uint8_t> back(in.size() + 1);
    ASSERT_EQ(lz_unpack(back.data(), in.size(), (const uint8_t*)packed.data(), packed.size()), 1) << kind;
    EXPECT_EQ(std::string((const char*)back.data(), in.size()), in) << kind;
    // Repeats pack small; noise grows by at most one control byte per 128.
    std::string k = kind;
    if (k == "runs") {
      EXPECT_LT(packed.size(), in.size() / 40);
    } else if (k == "text") {
      EXPECT_LT(packed.size(), in.size() / 10);
    } else if (k == "noise") {
      EXPECT_LE(packed.size(), in.size() + in.size() / 128 + 8);
    }
  }
}

TEST(ShaderPacker, RefusesASourceWithoutTheVersionLine) {
  TempDir dir;
  const char* names[] = {"main_vertex.glsl",   "shadow_fragment.glsl",   "main_fragment.glsl",
                         "fullscreen_vertex.glsl", "post_fragment.glsl", "temporal_fragment.glsl",
                         "copy_fragment.glsl"};
  for (const char* n : names) write_whole_file(dir.file(n), "#version 330 compatibility\nvoid main() {}\n");
  std::string out;
  ASSERT_EQ(run(dir.path + " " + dir.file("ok.h"), &out), 0) << out;
  std::string header = read_whole_file(dir.file("ok.h"));
  EXPECT_NE(header.find("DV_SHADER_TEXT_SIZE = 301u"), std::string::npos) << header.substr(0, 400);
  EXPECT_NE(header.find("dv_shader_offsets[7] = {0u, 43u, 86u, 129u, 172u, 215u, 258u}"), std::string::npos);

  write_whole_file(dir.file("post_fragment.glsl"), "#version 330 core\nvoid main() {}\n");
  out.clear();
  EXPECT_NE(run(dir.path + " " + dir.file("bad.h"), &out), 0);
  EXPECT_NE(out.find("post_fragment.glsl"), std::string::npos) << out;
  EXPECT_EQ(read_whole_file(dir.file("bad.h")), "");
}

TEST(ShaderPacker, SharedPiecesAreIncludedAndBadIncludesRefused) {
  TempDir dir;
  const char* names[] = {"main_vertex.glsl",   "shadow_fragment.glsl",   "main_fragment.glsl",
                         "fullscreen_vertex.glsl", "post_fragment.glsl", "temporal_fragment.glsl",
                         "copy_fragment.glsl"};
  for (const char* n : names) write_whole_file(dir.file(n), "#version 330 compatibility\nvoid main() {}\n");
  write_whole_file(dir.file("piece.glsl"), "float shared_rule() { return 1.0; }");  // no final newline
  write_whole_file(dir.file("main_fragment.glsl"),
                   "#version 330 compatibility\n#include \"piece.glsl\"\nvoid main() {}\n");
  std::string out;
  ASSERT_EQ(run(dir.path + " " + dir.file("ok.h"), &out), 0) << out;
  // 43 bytes per plain source; the main fragment is the version line, the piece with its added
  // newline and main: 27 + 36 + 15 bytes and its NUL.
  std::string header = read_whole_file(dir.file("ok.h"));
  EXPECT_NE(header.find("DV_SHADER_TEXT_SIZE = 337u"), std::string::npos) << header.substr(0, 400);

  struct Case {
    const char* include_line;
    const char* piece;  // written as bad.glsl when not null
  } cases[] = {
      {"#include \"missing.glsl\"\n", nullptr},
      {"#include \"../piece.glsl\"\n", nullptr},
      {"#include \"bad.glsl\"\n", "#include \"piece.glsl\"\n"},
      {"#include \"bad.glsl\"\n", "#version 330 compatibility\n"},
  };
  for (const Case& c : cases) {
    if (c.piece) write_whole_file(dir.file("bad.glsl"), c.piece);
    write_whole_file(dir.file("main_fragment.glsl"),
                     std::string("#version 330 compatibility\n") + c.include_line + "void main() {}\n");
    out.clear();
    EXPECT_NE(run(dir.path + " " + dir.file("bad.h"), &out), 0) << c.include_line;
    EXPECT_EQ(read_whole_file(dir.file("bad.h")), "") << c.include_line;
  }
}

// The shader packer, run by the build: reads the seven GLSL sources of render/shaders in the
// game's fixed order, puts the text of a shared piece where a source has a line
// #include "name.glsl" (a file of the same folder, one level deep), joins them into one buffer of NUL-terminated texts, packs that buffer in
// the game's LZ format, checks that the game's own unpacker gives it back, and writes a header
// with the packed bytes, both sizes and where each source starts.
//
// The LZ format: a control byte below 0x80 starts a literal run of (byte + 1) bytes; from 0x80
// up it is a match of (byte & 0x7F) + 3 bytes copied from a 16-bit little-endian distance back.
//
//   shader_pack <shader folder> <header>     the build's use
//   shader_pack --raw <input> <output>       packs one file as it is (for tests)
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/lz.h"

namespace {

// The sources in buffer order; the renderer addresses them by this position.
const char* const SOURCES[7] = {
    "main_vertex.glsl",     "shadow_fragment.glsl",   "main_fragment.glsl", "fullscreen_vertex.glsl",
    "post_fragment.glsl",   "temporal_fragment.glsl", "copy_fragment.glsl",
};
const char* const VERSION_LINE = "#version 330 compatibility";

const size_t MAX_LITERAL = 128;  // control bytes 0x00..0x7F
const size_t MIN_MATCH = 3;
// A match costs three bytes and may split a literal run, so one of three bytes gains nothing.
const size_t MIN_USEFUL_MATCH = 4;
const size_t MAX_MATCH = 130;  // control bytes 0x80..0xFF
const size_t MAX_DISTANCE = 65535;
const int HASH_BITS = 15;
const int CHAIN_DEPTH = 512;

bool read_file(const std::string& path, std::vector<uint8_t>& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  out.clear();
  uint8_t buf[65536];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool write_file(const std::string& path, const void* data, size_t len) {
  std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data, 1, len, f) == len;
  ok = std::fclose(f) == 0 && ok;
  if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(tmp.c_str());
  return ok;
}

bool has_line_starting(const std::vector<uint8_t>& text, const char* start) {
  size_t n = std::strlen(start);
  for (size_t at = 0; at < text.size();) {
    if (text.size() - at >= n && std::memcmp(text.data() + at, start, n) == 0) return true;
    while (at < text.size() && text[at] != '\n') at++;
    at++;
  }
  return false;
}

// Replaces each line #include "name.glsl" by that file of the folder. Names are plain file
// names; an included piece must not include again or carry a version line.
bool expand_includes(const std::string& dir, const std::string& from, const std::vector<uint8_t>& src,
                     std::vector<uint8_t>& out) {
  const std::string key = "#include \"";
  out.clear();
  size_t at = 0;
  bool ok = true;
  while (at < src.size()) {
    size_t end = at;
    while (end < src.size() && src[end] != '\n') end++;
    std::string line(src.begin() + (ptrdiff_t)at, src.begin() + (ptrdiff_t)end);
    size_t next = end < src.size() ? end + 1 : end;
    if (line.compare(0, key.size(), key) != 0) {
      out.insert(out.end(), src.begin() + (ptrdiff_t)at, src.begin() + (ptrdiff_t)next);
      at = next;
      continue;
    }
    size_t close = line.find('"', key.size());
    std::string name = close == std::string::npos ? "" : line.substr(key.size(), close - key.size());
    std::vector<uint8_t> piece;
    if (name.empty() || name.find('/') != std::string::npos || name.find("..") != std::string::npos ||
        !read_file(dir + "/" + name, piece)) {
      std::fprintf(stderr, "shader_pack: %s: cannot include \"%s\"\n", from.c_str(), name.c_str());
      ok = false;
    } else if (has_line_starting(piece, "#include") || has_line_starting(piece, "#version")) {
      std::fprintf(stderr, "shader_pack: %s must not include again or hold a version line\n", name.c_str());
      ok = false;
    } else {
      out.insert(out.end(), piece.begin(), piece.end());
      if (!piece.empty() && piece.back() != '\n') out.push_back('\n');
    }
    at = next;
  }
  return ok;
}

uint32_t hash3(const uint8_t* p) {
  uint32_t v = (uint32_t)p[0] | (uint32_t)p[1] << 8 | (uint32_t)p[2] << 16;
  return (v * 2654435761u) >> (32 - HASH_BITS);
}

void flush_literals(const std::vector<uint8_t>& in, size_t from, size_t to, std::vector<uint8_t>& out) {
  while (from < to) {
    size_t n = to - from < MAX_LITERAL ? to - from : MAX_LITERAL;
    out.push_back((uint8_t)(n - 1));
    out.insert(out.end(), in.begin() + (ptrdiff_t)from, in.begin() + (ptrdiff_t)(from + n));
    from += n;
  }
}

// Greedy packing with hash chains over the last 64 KB, taking the longest match at each
// position (the nearest one among equals).
std::vector<uint8_t> lz_pack(const std::vector<uint8_t>& in) {
  std::vector<uint8_t> out;
  std::vector<int64_t> head((size_t)1 << HASH_BITS, -1);
  std::vector<int64_t> prev(in.size(), -1);
  size_t n = in.size();
  size_t literal_start = 0;
  size_t i = 0;
  auto insert = [&](size_t at) {
    if (at + MIN_MATCH > n) return;
    uint32_t h = hash3(&in[at]);
    prev[at] = head[h];
    head[h] = (int64_t)at;
  };
  while (i < n) {
    size_t best_len = 0, best_dist = 0;
    if (i + MIN_MATCH <= n) {
      int64_t cand = head[hash3(&in[i])];
      size_t limit = n - i < MAX_MATCH ? n - i : MAX_MATCH;
      for (int depth = 0; cand >= 0 && depth < CHAIN_DEPTH; depth++) {
        size_t c = (size_t)cand;
        size_t dist = i - c;
        if (dist > MAX_DISTANCE) break;
        size_t len = 0;
        while (len < limit && in[c + len] == in[i + len]) len++;
        if (len > best_len) {
          best_len = len;
          best_dist = dist;
          if (len == limit) break;
        }
        cand = prev[c];
      }
    }
    if (best_len >= MIN_USEFUL_MATCH) {
      flush_literals(in, literal_start, i, out);
      out.push_back((uint8_t)(0x80 | (best_len - MIN_MATCH)));
      out.push_back((uint8_t)(best_dist & 0xFF));
      out.push_back((uint8_t)(best_dist >> 8));
      for (size_t k = 0; k < best_len; k++) insert(i + k);
      i += best_len;
      literal_start = i;
    } else {
      insert(i);
      i++;
    }
  }
  flush_literals(in, literal_start, n, out);
  return out;
}

// The packed bytes must come back exactly through the game's own unpacker.
bool round_trip_ok(const std::vector<uint8_t>& plain, const std::vector<uint8_t>& packed) {
  std::vector<uint8_t> back(plain.size() + 1);
  if (!lz_unpack(back.data(), plain.size(), packed.data(), packed.size())) return plain.empty() && packed.empty();
  return std::memcmp(back.data(), plain.data(), plain.size()) == 0;
}

int pack_raw(const char* in_path, const char* out_path) {
  std::vector<uint8_t> in;
  if (!read_file(in_path, in)) {
    std::fprintf(stderr, "shader_pack: cannot read %s\n", in_path);
    return 1;
  }
  std::vector<uint8_t> packed = lz_pack(in);
  if (!round_trip_ok(in, packed)) {
    std::fprintf(stderr, "shader_pack: packing %s did not round-trip\n", in_path);
    return 1;
  }
  if (!write_file(out_path, packed.data(), packed.size())) {
    std::fprintf(stderr, "shader_pack: cannot write %s\n", out_path);
    return 1;
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], "--raw") == 0) return pack_raw(argv[2], argv[3]);
  if (argc != 3) {
    std::fprintf(stderr, "usage: shader_pack <shader folder> <header>\n       shader_pack --raw <input> <output>\n");
    return 2;
  }
  std::string dir = argv[1];
  std::vector<uint8_t> text;
  uint32_t offsets[7];
  int problems = 0;
  for (int s = 0; s < 7; s++) {
    std::string path = dir + "/" + SOURCES[s];
    std::vector<uint8_t> raw, src;
    if (!read_file(path, raw)) {
      std::fprintf(stderr, "shader_pack: cannot read %s\n", path.c_str());
      problems++;
      continue;
    }
    if (!expand_includes(dir, SOURCES[s], raw, src)) problems++;
    size_t vl = std::strlen(VERSION_LINE);
    if (src.size() < vl + 1 || std::memcmp(src.data(), VERSION_LINE, vl) != 0 || src[vl] != '\n') {
      std::fprintf(stderr, "shader_pack: %s must begin with the line \"%s\"\n", path.c_str(), VERSION_LINE);
      problems++;
    }
    if (std::memchr(src.data(), 0, src.size())) {
      std::fprintf(stderr, "shader_pack: %s holds a NUL byte\n", path.c_str());
      problems++;
    }
    offsets[s] = (uint32_t)text.size();
    text.insert(text.end(), src.begin(), src.end());
    text.push_back(0);
  }
  if (problems) return 1;
  std::vector<uint8_t> packed = lz_pack(text);
  if (!round_trip_ok(text, packed)) {
    std::fprintf(stderr, "shader_pack: the packed shader text did not round-trip\n");
    return 1;
  }

  std::string h;
  h += "// Generated by tools/shader_pack from render/shaders; do not edit.\n";
  h += "// The seven GLSL sources as one buffer of NUL-terminated texts, LZ-packed.\n";
  h += "#pragma once\n#include <cstdint>\n\n";
  h += "enum : uint32_t { DV_SHADER_TEXT_SIZE = " + std::to_string(text.size()) +
       "u, DV_SHADER_PACKED_SIZE = " + std::to_string(packed.size()) + "u };\n";
  h += "static const uint32_t dv_shader_offsets[7] = {";
  for (int s = 0; s < 7; s++) h += (s ? ", " : "") + std::to_string(offsets[s]) + "u";
  h += "};\n";
  h += "static const uint8_t dv_shader_packed[DV_SHADER_PACKED_SIZE] = {";
  char num[8];
  for (size_t i = 0; i < packed.size(); i++) {
    if (i % 24 == 0) h += "\n ";
    std::snprintf(num, sizeof num, " %u,", (unsigned)packed[i]);
    h += num;
  }
  h += "\n};\n";
  if (!write_file(argv[2], h.data(), h.size())) {
    std::fprintf(stderr, "shader_pack: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}

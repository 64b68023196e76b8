// Builds the static data file "dv.dat" from the authored sources in content/, and the header
// that carries its SHA-256 into the program. Run by the build:
//   dvdat_build <content folder> <dv.dat to write> <digest header to write>
// Every text is placed at its position in the language block; a text that overlaps another or
// whose end mark would land on the next one is refused, naming both. Nothing is written unless
// every source is sound.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "core/sha256.h"

namespace {

// ---- the file's layout -----------------------------------------------------------------

constexpr size_t FILE_SIZE = 188078;
constexpr size_t TEXT_RU_AT = 8;
constexpr size_t TEXT_EN_AT = 78156;
constexpr size_t TEXT_BLOCK_BYTES = 78148;
constexpr int32_t TEXT_UNITS = TEXT_BLOCK_BYTES / 2;  // 39074
constexpr size_t RULES_AT = 156304;
constexpr int32_t RULES_COUNT = 3079;
constexpr size_t RADIO_RU_AT = 168620;
constexpr size_t RADIO_EN_AT = 176558;
constexpr size_t RADIO_BYTES = 7938;
constexpr size_t RADIO_INDEX_AT = 184496;
constexpr int32_t RADIO_EVENTS = 14, RADIO_VOICES = 4, RADIO_VARIANTS = 8;
constexpr int32_t RADIO_LINES = RADIO_EVENTS * RADIO_VOICES * RADIO_VARIANTS;  // 448
constexpr size_t CATALOGUE_AT = 185392;
constexpr int32_t CATALOGUE_SLOTS = 2686;
static_assert(CATALOGUE_AT + CATALOGUE_SLOTS == FILE_SIZE, "the catalogue limits end the file");
static_assert(RADIO_INDEX_AT + 2 * RADIO_LINES == CATALOGUE_AT, "radio index before the limits");

// ---- errors ------------------------------------------------------------------------------

int error_count = 0;

void fail(const std::string& where, const std::string& what) {
  std::fprintf(stderr, "%s: %s\n", where.c_str(), what.c_str());
  error_count++;
}

std::string at(const std::string& file, int line) { return file + ":" + std::to_string(line); }

// ---- reading the sources ------------------------------------------------------------------

bool read_file(const std::string& path, std::string& out) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  char buf[65536];
  size_t n;
  out.clear();
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

struct Row {
  int line;
  std::vector<std::string> cells;
};

// Tab-separated lines; blank lines and lines starting with '#' are comments.
bool read_rows(const std::string& path, std::vector<Row>& rows) {
  std::string data;
  if (!read_file(path, data)) {
    fail(path, "cannot be read");
    return false;
  }
  if (data.size() >= 3 && (uint8_t)data[0] == 0xEF && (uint8_t)data[1] == 0xBB &&
      (uint8_t)data[2] == 0xBF)
    data.erase(0, 3);
  size_t pos = 0;
  int line = 0;
  while (pos < data.size()) {
    size_t end = data.find('\n', pos);
    if (end == std::string::npos) end = data.size();
    std::string text = data.substr(pos, end - pos);
    pos = end + 1;
    line++;
    if (!text.empty() && text.back() == '\r') text.pop_back();
    if (text.empty() || text[0] == '#') continue;
    Row row{line, {}};
    size_t c = 0;
    for (;;) {
      size_t tab = text.find('\t', c);
      row.cells.push_back(text.substr(c, tab == std::string::npos ? std::string::npos : tab - c));
      if (tab == std::string::npos) break;
      c = tab + 1;
    }
    rows.push_back(std::move(row));
  }
  return true;
}

bool parse_int(std::string_view s, int64_t& out) {
  if (s.empty()) return false;
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// UTF-8 to code points; false on a malformed sequence.
bool utf8_decode(const std::string& s, std::vector<uint32_t>& out) {
  out.clear();
  for (size_t i = 0; i < s.size();) {
    uint8_t c = (uint8_t)s[i];
    uint32_t cp;
    int n;
    if (c < 0x80) { cp = c; n = 0; }
    else if ((c & 0xE0) == 0xC0) { cp = c & 0x1F; n = 1; }
    else if ((c & 0xF0) == 0xE0) { cp = c & 0x0F; n = 2; }
    else if ((c & 0xF8) == 0xF0) { cp = c & 0x07; n = 3; }
    else return false;
    for (int k = 1; k <= n; k++) {
      if (i + k >= s.size() || ((uint8_t)s[i + k] & 0xC0) != 0x80) return false;
      cp = cp << 6 | ((uint8_t)s[i + k] & 0x3F);
    }
    static const uint32_t min_cp[4] = {0, 0x80, 0x800, 0x10000};
    if (cp < min_cp[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    out.push_back(cp);
    i += n + 1;
  }
  return true;
}

// A text cell: optional double quotes around it (needed when it starts or ends with a blank,
// so that an editor that trims lines cannot change it), and the escapes \n, \\ and the two
// colour codes \1 and \2.
bool unescape_text(const std::string& cell, std::string& out, std::string& why) {
  std::string s = cell;
  bool quoted = s.size() >= 2 && s.front() == '"' && s.back() == '"';
  if (quoted) s = s.substr(1, s.size() - 2);
  else if (!s.empty() && (s.front() == ' ' || s.back() == ' ')) {
    why = "a text that starts or ends with a blank must be written in double quotes";
    return false;
  }
  out.clear();
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] != '\\') {
      out.push_back(s[i]);
      continue;
    }
    if (i + 1 >= s.size()) {
      why = "a lone backslash ends the text (write \\\\ for a backslash)";
      return false;
    }
    char e = s[++i];
    if (e == 'n') out.push_back('\n');
    else if (e == '\\') out.push_back('\\');
    else if (e == '1' || e == '2') out.push_back((char)(e - '0'));
    else {
      why = std::string("unknown escape \\") + e + " (only \\n, \\\\, \\1 and \\2)";
      return false;
    }
  }
  return true;
}

// ---- the characters the game can draw -----------------------------------------------------

// The interface draws ASCII, the Cyrillic block and eight signs; any other character shows as a
// blank, so the builder refuses it. Line feeds and the colour codes 1 and 2 pass.
bool drawable(uint32_t cp) {
  if (cp == '\n' || cp == 1 || cp == 2) return true;
  if (cp >= 0x20 && cp < 0x7F) return true;
  if (cp >= 0x400 && cp <= 0x45F) return true;
  static const uint32_t signs[8] = {0xB7, 0xD7, 0x2014, 0x221E, 0x2026, 0xAB, 0xBB, 0x2192};
  for (uint32_t s : signs)
    if (cp == s) return true;
  return false;
}

std::string code_point_name(uint32_t cp) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "U+%04X", cp);
  return hex;
}

// ---- texts of the language blocks ---------------------------------------------------------

struct Text {
  int32_t pos;              // UTF-16 unit offset in the block
  std::u16string units;     // without the end mark
  std::string shown;        // the text as written, for messages
  std::string note;
  int line;
};

std::string quote_for_message(const Text& t) {
  std::string s = t.shown;
  if (s.size() > 60) {
    size_t cut = 57;
    while (cut > 0 && ((uint8_t)s[cut] & 0xC0) == 0x80) cut--;
    s = s.substr(0, cut) + "...";
  }
  std::string out = "text " + std::to_string(t.pos) + " \"" + s + "\"";
  if (!t.note.empty()) out += " (" + t.note + ")";
  return out + " at line " + std::to_string(t.line);
}

bool read_texts(const std::string& dir, const std::string& name, std::vector<Text>& texts) {
  std::vector<Row> rows;
  std::string path = dir + "/" + name;
  if (!read_rows(path, rows)) return false;
  int before = error_count;
  for (const Row& r : rows) {
    std::string where = at(name, r.line);
    if (r.cells.size() < 2 || r.cells.size() > 3) {
      fail(where, "expected: position <tab> text [<tab> what it is]");
      continue;
    }
    // A position in UTF-16 units, or in bytes when written "b<number>".
    std::string p = r.cells[0];
    bool bytes = !p.empty() && p[0] == 'b';
    int64_t v;
    if (!parse_int(bytes ? std::string_view(p).substr(1) : std::string_view(p), v) || v < 0) {
      fail(where, "position \"" + p + "\" is not a number of units or b<number of bytes>");
      continue;
    }
    if (bytes) {
      if (v % 2 != 0) {
        fail(where, "byte position " + std::to_string(v) +
                        " is odd: texts start on whole UTF-16 units");
        continue;
      }
      v /= 2;
    }
    if (v >= TEXT_UNITS) {
      fail(where, "position " + std::to_string(v) + " is outside the language block (" +
                      std::to_string(TEXT_UNITS) + " units)");
      continue;
    }
    std::string raw, why;
    if (!unescape_text(r.cells[1], raw, why)) {
      fail(where, why);
      continue;
    }
    std::vector<uint32_t> cps;
    if (!utf8_decode(raw, cps)) {
      fail(where, "the text is not valid UTF-8");
      continue;
    }
    Text t{(int32_t)v, u"", raw, r.cells.size() > 2 ? r.cells[2] : std::string(), r.line};
    bool zero = false;
    uint32_t undrawable = 0;
    for (uint32_t cp : cps) {
      if (cp == 0) zero = true;
      if (cp != 0 && !drawable(cp) && undrawable == 0) undrawable = cp;
      if (cp >= 0x10000) {
        cp -= 0x10000;
        t.units.push_back((char16_t)(0xD800 + (cp >> 10)));
        t.units.push_back((char16_t)(0xDC00 + (cp & 0x3FF)));
      } else {
        t.units.push_back((char16_t)cp);
      }
    }
    if (zero) {
      fail(where, "the text holds a zero character");
      continue;
    }
    if (undrawable != 0) {
      fail(where, "character " + code_point_name(undrawable) +
                      " cannot be drawn by the game (it would show as a blank)");
      continue;
    }
    texts.push_back(std::move(t));
  }
  if (error_count != before) return false;

  // Each text needs its units and the end mark before the next text begins.
  std::stable_sort(texts.begin(), texts.end(),
                   [](const Text& a, const Text& b) { return a.pos < b.pos; });
  for (size_t i = 0; i < texts.size(); i++) {
    const Text& t = texts[i];
    int64_t end = (int64_t)t.pos + (int64_t)t.units.size() + 1;
    if (end > TEXT_UNITS) {
      fail(at(name, t.line), quote_for_message(t) + " runs past the end of the language block");
    }
    if (i + 1 < texts.size()) {
      const Text& n = texts[i + 1];
      if (n.pos == t.pos) {
        fail(at(name, n.line),
             "two texts at the same position: " + quote_for_message(t) + " and " +
                 quote_for_message(n));
      } else if (n.pos < end) {
        bool overlap = n.pos < (int64_t)t.pos + (int64_t)t.units.size();
        fail(at(name, t.line),
             quote_for_message(t) + (overlap ? " overlaps " : " runs into ") +
                 quote_for_message(n) + ": it needs " + std::to_string(t.units.size() + 1) +
                 " units with its end mark, the room is " + std::to_string(n.pos - t.pos));
      }
    }
  }
  return error_count == before;
}

// Every position must hold a text in both languages, so that a language switch never shows
// a hole.
void check_same_positions(const std::vector<Text>& ru, const std::vector<Text>& en) {
  size_t i = 0, j = 0;
  while (i < ru.size() || j < en.size()) {
    if (j >= en.size() || (i < ru.size() && ru[i].pos < en[j].pos)) {
      fail("texts-en.tsv", "no English text at " + std::to_string(ru[i].pos) +
                                      " where Russian has " + quote_for_message(ru[i]));
      i++;
    } else if (i >= ru.size() || en[j].pos < ru[i].pos) {
      fail("texts-ru.tsv", "no Russian text at " + std::to_string(en[j].pos) +
                                      " where English has " + quote_for_message(en[j]));
      j++;
    } else {
      i++;
      j++;
    }
  }
}

void place_texts(std::vector<uint8_t>& image, size_t block_at, const std::vector<Text>& texts) {
  for (const Text& t : texts) {
    size_t p = block_at + 2 * (size_t)t.pos;
    for (char16_t u : t.units) {
      image[p++] = (uint8_t)(u & 0xFF);
      image[p++] = (uint8_t)(u >> 8);
    }
  }
}

// ---- rules values -------------------------------------------------------------------------

bool read_rules(const std::string& dir, std::vector<int32_t>& rules) {
  std::vector<Row> rows;
  if (!read_rows(dir + "/rules.tsv", rows)) return false;
  int before = error_count;
  std::vector<int> seen(RULES_COUNT, 0);
  rules.assign(RULES_COUNT, 0);
  for (const Row& r : rows) {
    std::string where = at("rules.tsv", r.line);
    if (r.cells.size() != 4) {
      fail(where, "expected: index <tab> value <tab> what it does <tab> given|chosen");
      continue;
    }
    int64_t index, value;
    if (!parse_int(r.cells[0], index) || index < 0 || index >= RULES_COUNT) {
      fail(where, "index \"" + r.cells[0] + "\" is not 0.." + std::to_string(RULES_COUNT - 1));
      continue;
    }
    if (!parse_int(r.cells[1], value) || value < INT32_MIN || value > INT32_MAX) {
      fail(where, "value \"" + r.cells[1] + "\" is not a 32-bit signed number");
      continue;
    }
    if (r.cells[2].empty()) fail(where, "say what the value does in the game");
    if (r.cells[3] != "given" && r.cells[3] != "chosen")
      fail(where, "the last column is \"given\" or \"chosen\", not \"" + r.cells[3] + "\"");
    if (seen[index]) {
      fail(where, "index " + std::to_string(index) + " was already set at line " +
                      std::to_string(seen[index]));
      continue;
    }
    seen[index] = r.line;
    rules[index] = (int32_t)value;
  }
  return error_count == before;
}

// ---- radio lines --------------------------------------------------------------------------

// Windows-1251 for the code points above 0x7F that it holds; 0 when it has none.
uint8_t cp1251_byte(uint32_t cp) {
  if (cp >= 0x410 && cp <= 0x44F) return (uint8_t)(0xC0 + (cp - 0x410));
  static const uint16_t high[64] = {
      0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
      0x20AC, 0x2030, 0x0409, 0x2039, 0x040A, 0x040C, 0x040B, 0x040F,  // 88
      0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
      0x0000, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F,  // 98
      0x00A0, 0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7,  // A0
      0x0401, 0x00A9, 0x0404, 0x00AB, 0x00AC, 0x00AD, 0x00AE, 0x0407,  // A8
      0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6, 0x00B7,  // B0
      0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457,  // B8
  };
  for (int i = 0; i < 64; i++)
    if (high[i] != 0 && high[i] == cp) return (uint8_t)(0x80 + i);
  return 0;
}

struct RadioLine {
  std::string bytes;  // Windows-1251, without the end mark
  int line = 0;
};

bool read_radio(const std::string& dir, const std::string& name, std::vector<RadioLine>& lines) {
  std::vector<Row> rows;
  if (!read_rows(dir + "/" + name, rows)) return false;
  int before = error_count;
  lines.assign(RADIO_LINES, RadioLine{});
  for (const Row& r : rows) {
    std::string where = at(name, r.line);
    if (r.cells.size() != 4) {
      fail(where, "expected: event <tab> voice <tab> variant <tab> text");
      continue;
    }
    int64_t e, v, k;
    if (!parse_int(r.cells[0], e) || e < 0 || e >= RADIO_EVENTS || !parse_int(r.cells[1], v) ||
        v < 0 || v >= RADIO_VOICES || !parse_int(r.cells[2], k) || k < 0 || k >= RADIO_VARIANTS) {
      fail(where, "event 0..13, voice 0..3 and variant 0..7 expected");
      continue;
    }
    std::string raw, why;
    std::vector<uint32_t> cps;
    if (!unescape_text(r.cells[3], raw, why)) {
      fail(where, why);
      continue;
    }
    if (!utf8_decode(raw, cps)) {
      fail(where, "the text is not valid UTF-8");
      continue;
    }
    RadioLine out;
    out.line = r.line;
    for (uint32_t cp : cps) {
      uint8_t b = cp < 0x80 ? (uint8_t)cp : cp1251_byte(cp);
      if (cp == 0 || (cp >= 0x80 && b == 0)) {
        fail(where, "character " + code_point_name(cp) + " cannot be written in Windows-1251");
        break;
      }
      if (!drawable(cp)) {
        fail(where, "character " + code_point_name(cp) +
                        " cannot be drawn by the game (it would show as a blank)");
        break;
      }
      out.bytes.push_back((char)b);
    }
    if (raw.empty()) fail(where, "an empty radio line: leave the line out instead");
    int32_t slot = (int32_t)((e * RADIO_VOICES + v) * RADIO_VARIANTS + k);
    if (lines[slot].line != 0) {
      fail(where, "this radio line was already given at line " + std::to_string(lines[slot].line));
      continue;
    }
    lines[slot] = out;
  }
  return error_count == before;
}

// One index serves both languages, so each line gets the room of its longer wording. Offset 0
// holds an empty text for the lines that are not written.
bool place_radio(std::vector<uint8_t>& image, const std::vector<RadioLine>& ru,
                 const std::vector<RadioLine>& en) {
  int before = error_count;
  size_t cursor = 1;
  for (int32_t s = 0; s < RADIO_LINES; s++) {
    std::string name = "radio line (event " + std::to_string(s / 32) + ", voice " +
                       std::to_string(s / 8 % 4) + ", variant " + std::to_string(s % 8) + ")";
    if ((ru[s].line != 0) != (en[s].line != 0)) {
      fail(ru[s].line ? at("radio-ru.tsv", ru[s].line) : at("radio-en.tsv", en[s].line),
           name + " is written in one language only");
      continue;
    }
    size_t offset = 0;
    if (ru[s].line != 0) {
      size_t room = std::max(ru[s].bytes.size(), en[s].bytes.size()) + 1;
      if (cursor + room > RADIO_BYTES) {
        fail(at("radio-ru.tsv", ru[s].line), "the radio lines need more than " +
                                                 std::to_string(RADIO_BYTES) + " bytes");
        return false;
      }
      offset = cursor;
      std::memcpy(&image[RADIO_RU_AT + offset], ru[s].bytes.data(), ru[s].bytes.size());
      std::memcpy(&image[RADIO_EN_AT + offset], en[s].bytes.data(), en[s].bytes.size());
      cursor += room;
    }
    image[RADIO_INDEX_AT + 2 * s] = (uint8_t)(offset & 0xFF);
    image[RADIO_INDEX_AT + 2 * s + 1] = (uint8_t)(offset >> 8);
  }
  return error_count == before;
}

// ---- catalogue length limits --------------------------------------------------------------

bool read_catalogue_limits(const std::string& dir, std::vector<uint8_t>& limits) {
  std::vector<Row> rows;
  if (!read_rows(dir + "/catalogue-limits.tsv", rows)) return false;
  int before = error_count;
  std::vector<int> set_at(CATALOGUE_SLOTS, 0);
  int64_t fallback = -1;
  limits.assign(CATALOGUE_SLOTS, 0);
  for (const Row& r : rows) {
    std::string where = at("catalogue-limits.tsv", r.line);
    if (r.cells.size() != 3) {
      fail(where, "expected: slot, first..last or * <tab> longest text <tab> why");
      continue;
    }
    int64_t limit;
    if (!parse_int(r.cells[1], limit) || limit < 0 || limit > 255) {
      fail(where, "the limit is 0..255 (255: the program's own list of long texts)");
      continue;
    }
    const std::string& s = r.cells[0];
    if (s == "*") {
      if (fallback >= 0) fail(where, "a second line for all other slots");
      fallback = limit;
      continue;
    }
    int64_t lo, hi;
    size_t dots = s.find("..");
    if (dots == std::string::npos ? !parse_int(s, lo)
                                  : !parse_int(std::string_view(s).substr(0, dots), lo) ||
                                        !parse_int(std::string_view(s).substr(dots + 2), hi)) {
      fail(where, "slot \"" + s + "\" is not a number, a range first..last or *");
      continue;
    }
    if (dots == std::string::npos) hi = lo;
    if (lo < 0 || hi >= CATALOGUE_SLOTS || lo > hi) {
      fail(where, "slots 0.." + std::to_string(CATALOGUE_SLOTS - 1) + " expected");
      continue;
    }
    for (int64_t i = lo; i <= hi; i++) {
      if (set_at[i]) {
        fail(where, "slot " + std::to_string(i) + " was already given at line " +
                        std::to_string(set_at[i]));
        break;
      }
      set_at[i] = r.line;
      limits[i] = (uint8_t)limit;
    }
  }
  for (int32_t i = 0; i < CATALOGUE_SLOTS; i++) {
    if (set_at[i]) continue;
    if (fallback < 0) {
      fail("catalogue-limits.tsv", "slot " + std::to_string(i) +
                                       " has no limit (add a line \"*\" for all other slots)");
      break;
    }
    limits[i] = (uint8_t)fallback;
  }
  return error_count == before;
}

// ---- output -------------------------------------------------------------------------------

bool write_atomic(const std::string& path, const void* data, size_t size) {
  std::string tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(data, 1, size, f) == size;
  ok = std::fflush(f) == 0 && ok;
  ok = std::fclose(f) == 0 && ok;
  if (ok) ok = std::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) std::remove(tmp.c_str());
  return ok;
}

std::string digest_header(const uint8_t digest[32]) {
  std::string h =
      "// Generated by the data file builder from content/: do not edit.\n"
      "// The SHA-256 of the dv.dat built beside the program; the game accepts only that file.\n"
      "#pragma once\n"
      "#define DATA_BUILTIN_DIGEST \\\n  {";
  for (int i = 0; i < 32; i++) {
    char b[8];
    std::snprintf(b, sizeof b, "0x%02x", digest[i]);
    if (i) h += (i % 8 == 0) ? ", \\\n   " : ", ";
    h += b;
  }
  h += "}\n";
  return h;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: dvdat_build <content folder> <dv.dat> <digest header>\n");
    return 2;
  }
  std::string dir = argv[1];
  std::vector<Text> ru, en;
  std::vector<int32_t> rules;
  std::vector<RadioLine> radio_ru, radio_en;
  std::vector<uint8_t> limits;
  bool texts_ok = read_texts(dir, "texts-ru.tsv", ru);
  texts_ok = read_texts(dir, "texts-en.tsv", en) && texts_ok;
  if (texts_ok) check_same_positions(ru, en);
  read_rules(dir, rules);
  bool radio_ok = read_radio(dir, "radio-ru.tsv", radio_ru);
  radio_ok = read_radio(dir, "radio-en.tsv", radio_en) && radio_ok;
  read_catalogue_limits(dir, limits);
  if (error_count != 0) {
    std::fprintf(stderr, "dvdat_build: %d problem(s) in %s; nothing written\n", error_count,
                 dir.c_str());
    return 1;
  }

  std::vector<uint8_t> image(FILE_SIZE, 0);
  std::memcpy(&image[0], "DVDT", 4);
  place_texts(image, TEXT_RU_AT, ru);
  place_texts(image, TEXT_EN_AT, en);
  for (int32_t i = 0; i < RULES_COUNT; i++) {
    uint32_t v = (uint32_t)rules[i];
    for (int b = 0; b < 4; b++) image[RULES_AT + 4 * i + b] = (uint8_t)(v >> (8 * b));
  }
  if (!place_radio(image, radio_ru, radio_en)) return 1;
  std::memcpy(&image[CATALOGUE_AT], limits.data(), CATALOGUE_SLOTS);

  uint8_t digest[32];
  sha256(image.data(), image.size(), digest);
  std::string header = digest_header(digest);
  if (!write_atomic(argv[2], image.data(), image.size())) {
    std::fprintf(stderr, "dvdat_build: cannot write %s\n", argv[2]);
    return 1;
  }
  if (!write_atomic(argv[3], header.data(), header.size())) {
    std::fprintf(stderr, "dvdat_build: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}

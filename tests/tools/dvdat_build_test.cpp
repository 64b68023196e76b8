// The data file builder, run as the build runs it, on small content folders: where texts,
// rules, radio lines and catalogue limits land, and what it refuses (naming what clashed).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/stat.h>

#include "core/sha256.h"
#include "data/datafile.h"
#include "support/temp_dir.h"

namespace {

// Runs the builder as a child process on a temporary folder and checks its exit, its printed
// message and the files it leaves. Content holds six input files that build as they stand: the
// first test writes them unchanged and reads the result at the DATA_OFS_ offsets, while the second
// replaces one file per case and expects a refusal. Each run gets a folder of its own, so no
// output can carry over from another.
const char* const BUILDER = DV_TEST_BUILD_DIR "/tools/dvdat_build";

struct BuilderRun {
  // The wait status from pclose, not the bare exit code: an exit with 1 reads as 256 on Linux. It
  // is -1 when the builder could not be started.
  int status;
  std::string output;
};

// A content folder that builds: two texts, three rules values, one radio line, the limits.
struct Content {
  // Both languages must fill the same positions, here 0, 8 and 12, though they write them
  // differently. The double quotes keep the blanks at the ends of " / ".
  std::string texts_ru = "0\tЩит\n8\t\" / \"\tseparator\nb24\tХод\n";
  std::string texts_en = "0\tShield\nb16\t\" / \"\tseparator\n12\tTurn\n";
  std::string rules = "# comment\n303\t1\tbattle constants present\tgiven\n"
                      "304\t-2\tsomething\tchosen\n3078\t2147483647\tlast\tchosen\n";
  std::string radio_ru = "1\t2\t3\tКонтакт! Ёж\n";
  std::string radio_en = "1\t2\t3\tContact\n";
  // The star line covers every slot and the later lines override it; ranges include both ends, so
  // 10..12 sets three slots.
  std::string limits = "*\t254\tany\n878\t255\tlong\n10..12\t7\tshort\n";

  void write(const TempDir& dir) const {
    write_whole_file(dir.file("texts-ru.tsv"), texts_ru);
    write_whole_file(dir.file("texts-en.tsv"), texts_en);
    write_whole_file(dir.file("rules.tsv"), rules);
    write_whole_file(dir.file("radio-ru.tsv"), radio_ru);
    write_whole_file(dir.file("radio-en.tsv"), radio_en);
    write_whole_file(dir.file("catalogue-limits.tsv"), limits);
  }
};

BuilderRun run_builder(const TempDir& dir) {
  std::string cmd = std::string(BUILDER) + " " + dir.path + " " + dir.file("dv.dat") + " " +
                    dir.file("digest.h") + " 2>&1";
  BuilderRun r{-1, ""};
  FILE* p = popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.output.append(buf, n);
  // The output has been read to its end by now, so the builder cannot block on a full pipe while
  // pclose waits for it.
  r.status = pclose(p);
  return r;
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The uint8_t casts stop bytes from 0x80 up turning negative where char is signed. Bytes 29 04
// give 0x0429, the letter Щ.
uint32_t u16_at(const std::string& f, size_t at) {
  return (uint8_t)f[at] | (uint32_t)(uint8_t)f[at + 1] << 8;
}

// The block offset counts bytes and pos 16-bit units, so position 12 is read 24 bytes into the
// block.
std::u16string text_at(const std::string& f, size_t block, int32_t pos) {
  std::u16string s;
  for (size_t p = block + 2 * pos; u16_at(f, p) != 0; p += 2) s.push_back((char16_t)u16_at(f, p));
  return s;
}

}  // namespace

TEST(DataBuilder, LaysOutEveryPartAndWritesItsDigest) {
  TempDir dir;
  Content c;
  c.write(dir);
  BuilderRun r = run_builder(dir);
  ASSERT_EQ(r.status, 0) << r.output;
  std::string f = read_whole_file(dir.file("dv.dat"));
  // Stops the test on a wrong size, since the reads below index fixed offsets without a bounds
  // check.
  ASSERT_EQ(f.size(), 188078u);
  EXPECT_EQ(f.substr(0, 4), "DVDT");

  // Texts at their unit positions; "b24" and "b16" are byte positions 12 and 8.
  EXPECT_EQ(text_at(f, DATA_OFS_TEXT_RU, 0), u"Щит");
  EXPECT_EQ(text_at(f, DATA_OFS_TEXT_RU, 8), u" / ");
  EXPECT_EQ(text_at(f, DATA_OFS_TEXT_RU, 12), u"Ход");
  EXPECT_EQ(text_at(f, DATA_OFS_TEXT_EN, 0), u"Shield");
  EXPECT_EQ(text_at(f, DATA_OFS_TEXT_EN, 8), u" / ");
  EXPECT_EQ(text_at(f, DATA_OFS_TEXT_EN, 12), u"Turn");

  // Rules, little-endian; an index not listed is 0.
  auto rule = [&](int i) {
    size_t at = DATA_OFS_RULES + 4 * i;
    return (int32_t)(u16_at(f, at) | u16_at(f, at + 2) << 16);
  };
  EXPECT_EQ(rule(303), 1);
  EXPECT_EQ(rule(304), -2);
  EXPECT_EQ(rule(305), 0);
  EXPECT_EQ(rule(3078), 2147483647);

  // One radio index for both languages: the line has the room of its longer wording, in
  // Windows-1251; unwritten lines point at an empty text.
  int slot = (1 * 4 + 2) * 8 + 3;
  // The slot works out as 51, so its 16-bit entry lies 102 bytes into the index.
  uint32_t off = u16_at(f, DATA_OFS_RADIO_INDEX + 2 * slot);
  EXPECT_NE(off, 0u);
  // Eleven characters of one byte each and the end mark; the explicit length keeps that zero in
  // the expected string.
  EXPECT_EQ(f.substr(DATA_OFS_RADIO_RU + off, 12), std::string("\xCA\xEE\xED\xF2\xE0\xEA\xF2!\x20\xA8\xE6\0", 12));
  EXPECT_EQ(f.substr(DATA_OFS_RADIO_EN + off, 8), std::string("Contact\0", 8));
  uint32_t other = u16_at(f, DATA_OFS_RADIO_INDEX + 2 * 0);
  EXPECT_EQ(f[DATA_OFS_RADIO_RU + other], 0);

  // Slots 0 and 2685 take the star line's 254, slot 11 the range's 7, and slot 878 its own 255.
  EXPECT_EQ((uint8_t)f[DATA_OFS_CATALOG_LIMITS + 0], 254);
  EXPECT_EQ((uint8_t)f[DATA_OFS_CATALOG_LIMITS + 11], 7);
  EXPECT_EQ((uint8_t)f[DATA_OFS_CATALOG_LIMITS + 878], 255);
  EXPECT_EQ((uint8_t)f[DATA_OFS_CATALOG_LIMITS + 2685], 254);

  // The header carries the file's SHA-256.
  uint8_t digest[32];
  sha256(f.data(), f.size(), digest);
  char hex[8];
  std::string header = read_whole_file(dir.file("digest.h"));
  for (int i = 0; i < 32; i++) {
    snprintf(hex, sizeof hex, "0x%02x", digest[i]);
    EXPECT_NE(header.find(hex), std::string::npos) << i;
  }
  EXPECT_NE(header.find("#define DATA_BUILTIN_DIGEST"), std::string::npos);
}

TEST(DataBuilder, RefusesBadContentNamingWhatClashesAndWritesNothing) {
  struct Case {
    const char* what;
    // The one Content member the case replaces; the other five stay as in the folder that builds,
    // so the refusal comes from this change.
    std::string Content::*file;
    std::string text;
    std::vector<std::string> message;  // every piece must appear in the builder's message
  };
  // Sizes count the end mark: "abcdef" at 4 needs 7 units, but the text at 10 leaves 6. The value
  // 2147483648 is one more than a signed 32-bit number can hold.
  const Case cases[] = {
      {"overlap", &Content::texts_ru, "0\tЩит\n2\tДлинный текст\tkind name\n1\tОй\n",
       {"text 1 \"Ой\"", "overlaps", "text 2 \"Длинный текст\" (kind name)"}},
      {"end mark on the next text", &Content::texts_en, "0\tShield\n4\tabcdef\n10\tTurn\n",
       {"text 4 \"abcdef\"", "runs into", "text 10 \"Turn\"", "needs 7 units", "room is 6"}},
      {"same position", &Content::texts_en, "0\tShield\nb0\tOther\n4\tx\n10\tTurn\n",
       {"same position", "\"Shield\"", "\"Other\""}},
      {"odd byte position", &Content::texts_ru, "0\tЩит\nb9\tx\nb20\tХод\n", {"odd"}},
      {"past the block", &Content::texts_ru, "39073\tab\n", {"runs past the end"}},
      {"one language only", &Content::texts_en, "0\tShield\n10\tTurn\n",
       {"no English text at 8"}},
      {"unquoted blank", &Content::texts_ru, "0\tЩит \n4\tx\nb20\tХод\n", {"double quotes"}},
      {"character the game cannot draw", &Content::texts_ru, "0\tЩит\n4\t№1\nb20\tХод\n",
       {"texts-ru.tsv:2", "U+2116", "cannot be drawn"}},
      {"rules index twice", &Content::rules, "5\t1\ta\tgiven\n5\t2\tb\tgiven\n",
       {"rules.tsv:2", "already set at line 1"}},
      {"rules source word", &Content::rules, "5\t1\ta\tguessed\n", {"given", "chosen"}},
      {"rules value too big", &Content::rules, "5\t2147483648\ta\tgiven\n", {"32-bit"}},
      {"radio not in 1251", &Content::radio_en, "1\t2\t3\tContact ✓\n", {"U+2713"}},
      {"radio one language", &Content::radio_en, "1\t2\t4\tContact\n", {"one language only"}},
      {"catalogue slot without a limit", &Content::limits, "0..2684\t254\tall but one\n",
       {"slot 2685 has no limit"}},
  };
  for (const Case& k : cases) {
    TempDir dir;
    Content c;
    c.*(k.file) = k.text;
    c.write(dir);
    BuilderRun r = run_builder(dir);
    EXPECT_NE(r.status, 0) << k.what;
    for (const std::string& piece : k.message)
      EXPECT_NE(r.output.find(piece), std::string::npos) << k.what << ": " << r.output;
    // Neither output may exist after a refusal, not even a partly written one.
    EXPECT_FALSE(exists(dir.file("dv.dat"))) << k.what;
    EXPECT_FALSE(exists(dir.file("digest.h"))) << k.what;
  }
}

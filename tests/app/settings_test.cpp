// The settings file: decoding its bytes into the flags and the language, the locale fallback,
// saving through the atomic write, and the built-in text blocks and their language swap.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "app/settings.h"
#include "platform/plat.h"
#include "scene/effects.h"
#include "support/temp_dir.h"

namespace {

// The tests here run the settings code against real files in a temporary directory and against the
// text block held in memory. SettingsDir makes the program believe its executable lives in that
// directory, so loading and saving meet a private file, and its destructor drops that path again.
// Flags, language and text block are globals that outlive a test, so a test first sets the ones it
// relies on. Locale cases go through set_locale, and restore_locale must follow at the end of such
// a test.
struct SettingsDir {
  TempDir dir;
  SettingsDir() { plat_test_set_exe_path(dir.file("dunvarrowick").c_str()); }
  ~SettingsDir() { plat_test_set_exe_path(nullptr); }
  std::string cfg() const { return dir.file("dunvarrowick.cfg"); }
};

// The order must match the values array in set_locale, which pairs name i with value i.
const char* const k_locale_names[3] = {"LC_ALL", "LC_MESSAGES", "LANG"};
// The process's own locale variables, as before the first change (a later test in the same
// process gets them back).
std::string s_saved_locale[3];
// The set flags are kept apart from the saved strings because an unset variable and an empty one
// both save as "" but must be restored differently.
bool s_saved_set[3], s_locale_saved = false;

// A null argument removes the variable, while "" sets it to an empty value; the locale cases need
// both.
void set_locale(const char* lc_all, const char* lc_messages, const char* lang) {
  const char* const* names = k_locale_names;
  const char* values[3] = {lc_all, lc_messages, lang};
  // The snapshot is taken on the first call alone. Taking it again would record values set by a
  // test as the process's own.
  for (int i = 0; i < 3 && !s_locale_saved; i++) {
    const char* v = std::getenv(names[i]);
    s_saved_set[i] = v != nullptr;
    // The value is copied because the pointer from getenv may not survive the setenv calls below.
    s_saved_locale[i] = v ? v : "";
  }
  s_locale_saved = true;
  for (int i = 0; i < 3; i++) {
    if (values[i]) setenv(names[i], values[i], 1);
    else unsetenv(names[i]);
  }
}

// Does nothing if set_locale never ran. The snapshot stays valid afterwards, so a later test can
// change and restore the locale again.
void restore_locale() {
  for (int i = 0; i < 3 && s_locale_saved; i++) {
    if (s_saved_set[i]) setenv(k_locale_names[i], s_saved_locale[i].c_str(), 1);
    else unsetenv(k_locale_names[i]);
  }
}

// Copies the text up to its zero, so that comparisons look at characters rather than addresses.
std::u16string text(int32_t i) { return app_builtin_text(i); }

}  // namespace

TEST(Settings, PathIsBesideTheExecutable) {
  SettingsDir d;
  char buf[PLAT_PATH_MAX];
  // The returned pointer is the place of the closing zero, which lets a caller append a suffix.
  char* end = cfg_path(buf, sizeof buf);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(std::string(buf), d.cfg());
  EXPECT_EQ(*end, 0);
  EXPECT_EQ(end, buf + d.cfg().size());
}

// The first byte less '0' is a set of bits, from graphics at bit 0 to no voice at bit 6. A blank
// gives 0x20 - 0x30 = -16, whose low seven bits are 0x70: flashes off, no crit film and no voice.
// 0xFF gives 0xCF, which sets bits 0 to 3 and bit 6. The second byte turns the world option on
// when it is '1', and the third is the language when it is '0' or '1'.
TEST(Settings, FileBytesGiveTheFlagsAndTheLanguage) {
  struct Case {
    const char* name;
    bool exists;
    std::string bytes;
    // graphics (returned), factory, b2, rain, flashes off, no crit film, no voice, world option
    int32_t want[8];
    int32_t language;  // -1: from the locale (Russian here)
  } cases[] = {
      {"no file", false, "", {1, 0, 0, 0, 0, 0, 0, 0}, -1},
      {"empty", true, "", {1, 0, 0, 0, 0, 0, 0, 0}, -1},
      {"one byte 1", true, "1", {1, 0, 0, 0, 0, 0, 0, 0}, -1},
      {"two bytes", true, "21", {0, 1, 0, 0, 0, 0, 0, 1}, -1},
      {"all clear", true, "000", {0, 0, 0, 0, 0, 0, 0, 0}, 0},
      {"english", true, "011", {0, 0, 0, 0, 0, 0, 0, 1}, 1},
      {"all seven", true, std::string(1, (char)('0' + 127)) + "01", {1, 1, 1, 1, 1, 1, 1, 0}, 1},
      {"flashes and voice", true, std::string(1, (char)('0' + 80)) + "10", {0, 0, 0, 0, 1, 0, 1, 1}, 0},
      {"blank first byte", true, " 01", {0, 0, 0, 0, 1, 1, 1, 0}, 1},
      {"third byte 2", true, "112", {1, 0, 0, 0, 0, 0, 0, 1}, -1},
      {"third byte blank", true, "11 ", {1, 0, 0, 0, 0, 0, 0, 1}, -1},
      {"long file", true, "1011xyz", {1, 0, 0, 0, 0, 0, 0, 0}, 1},
      {"garbage", true, std::string("\xFF\xFE\x00\x01", 4), {1, 1, 1, 1, 0, 0, 1, 0}, -1},
  };
  for (const Case& c : cases) {
    SettingsDir d;
    if (c.exists) write_whole_file(d.cfg(), c.bytes);
    // With a Russian locale an English result can come only from the file's third byte.
    set_locale(nullptr, nullptr, "ru_RU.UTF-8");
    // 7 is no language, so a load that leaves the variable alone fails the check.
    cfg_language = 7;
    cfg_load_language();
    EXPECT_EQ(cfg_language, c.language < 0 ? 0 : c.language) << c.name;
    // Flags that the file can leave alone start from a value the load must overwrite.
    cfg_world_option = cfg_no_voice = cfg_no_crit_film = fx_shot_flashes_off = 1;
    cfg_factory_option = cfg_option_b2 = cfg_rain = 0;
    int32_t got[8];
    got[0] = cfg_load();
    got[1] = cfg_factory_option;
    got[2] = cfg_option_b2;
    got[3] = cfg_rain;
    got[4] = fx_shot_flashes_off;
    got[5] = cfg_no_crit_film;
    got[6] = cfg_no_voice;
    got[7] = cfg_world_option;
    for (int i = 0; i < 8; i++) EXPECT_EQ(got[i], c.want[i]) << c.name << " value " << i;
  }
  restore_locale();
}

TEST(Settings, LanguageFromTheLocaleWhenTheFileHasNone) {
  struct Case {
    const char *lc_all, *lc_messages, *lang;
    int32_t want;
  } cases[] = {
      {nullptr, nullptr, "ru_RU.UTF-8", 0},
      {nullptr, nullptr, "uk_UA.UTF-8", 0},
      {nullptr, nullptr, "be_BY", 0},
      {nullptr, nullptr, "kk_KZ@latin", 0},
      {nullptr, nullptr, "ru", 0},
      {nullptr, nullptr, "en_GB.UTF-8", 1},
      {nullptr, nullptr, "bem_ZM", 1},  // Bemba, not Belarusian
      {nullptr, nullptr, "C", 1},
      {nullptr, nullptr, nullptr, 1},
      {"en_US.UTF-8", "ru_RU.UTF-8", "ru_RU.UTF-8", 1},  // LC_ALL first
      {nullptr, "ru_RU.UTF-8", "en_US.UTF-8", 0},         // then LC_MESSAGES
      {"", "", "uk_UA", 0},                               // empty values do not count
  };
  for (const Case& c : cases) {
    // The new directory holds no settings file, so the locale decides.
    SettingsDir d;
    set_locale(c.lc_all, c.lc_messages, c.lang);
    cfg_load_language();
    // A null pointer must not be streamed as a string, hence the "-".
    EXPECT_EQ(cfg_language, c.want) << (c.lang ? c.lang : "-") << " " << (c.lc_all ? c.lc_all : "-");
    EXPECT_EQ(cfg_applied_language, c.want);
  }
  restore_locale();
}

TEST(Settings, SaveWritesThreeCharactersAndLoadReadsThemBack) {
  SettingsDir d;
  cfg_graphics_high = 1;
  cfg_factory_option = 0;
  cfg_option_b2 = 1;
  cfg_rain = 1;
  fx_shot_flashes_off = 0;
  cfg_no_crit_film = 1;
  cfg_no_voice = 0;
  cfg_world_option = 1;
  cfg_language = 1;
  ASSERT_TRUE(cfg_save());
  // 48 + 45 = 93, so the file reads "]11": flags, world option, language.
  EXPECT_EQ(read_whole_file(d.cfg()), std::string(1, (char)('0' + 1 + 4 + 8 + 32)) + "11");
  EXPECT_FALSE(plat_file_exists((d.cfg() + ".tmp").c_str()));

  // The saved ones are cleared so that the load itself has to bring them back.
  cfg_option_b2 = cfg_rain = cfg_no_crit_film = cfg_world_option = 0;
  cfg_language = 0;
  cfg_load_language();
  EXPECT_EQ(cfg_load(), 1);
  EXPECT_EQ(cfg_language, 1);
  EXPECT_EQ(cfg_option_b2 + cfg_rain + cfg_no_crit_film + cfg_world_option, 4);
  EXPECT_EQ(cfg_factory_option + fx_shot_flashes_off + cfg_no_voice, 0);
}

TEST(Settings, FailedSaveKeepsTheOldFile) {
  SettingsDir d;
  // The save below would end in '0' for Russian, so finding "701" again proves that the old file
  // was not replaced.
  write_whole_file(d.cfg(), "701");
  cfg_graphics_high = 0;
  cfg_language = 0;
  // Armed only after the old file is in place.
  plat_test_fail_writes(1);
  EXPECT_FALSE(cfg_save());
  EXPECT_EQ(read_whole_file(d.cfg()), "701");
  EXPECT_FALSE(plat_file_exists((d.cfg() + ".tmp").c_str()));
}

TEST(Settings, RussianBuiltInBlockHoldsTheTextsAtTheirPositions) {
  // Where each of the 81 texts starts; together they fill 2106 units, and the block's last
  // unit is a spare zero.
  static const int32_t positions[APP_BUILTIN_COUNT] = {
      0,    12,   72,   115,  285,  329,  355,  377,  412,  422,  437,  449,  493,  527,  534,  558,  595,
      644,  680,  712,  731,  751,  783,  807,  813,  830,  847,  858,  870,  894,  917,  935,  952,  970,
      987,  1009, 1037, 1052, 1063, 1067, 1082, 1093, 1146, 1163, 1262, 1297, 1306, 1323, 1330, 1351, 1355,
      1374, 1387, 1395, 1407, 1429, 1444, 1461, 1481, 1586, 1609, 1625, 1632, 1647, 1666, 1686, 1693, 1705,
      1720, 1755, 1825, 1850, 1866, 1898, 1923, 1946, 1966, 1997, 2026, 2052, 2074};
  // An earlier test may have left the English block in place; the swap brings the Russian one
  // back.
  cfg_language = 0;
  cfg_swap_texts();
  EXPECT_EQ(sizeof app_builtin_texts / sizeof app_builtin_texts[0], 2107u);
  for (int32_t i = 0; i < APP_BUILTIN_COUNT; i++) {
    EXPECT_EQ(app_builtin_position(0, i), positions[i]) << i;
    // Both sides are pointers, so this checks the address of the text, not its characters.
    EXPECT_EQ(app_builtin_text(i), app_builtin_texts + positions[i]) << i;
  }
  // Text 80 has 31 units and a closing zero: 2074 + 31 + 1 = 2106.
  size_t last_end = 2074 + std::u16string(app_builtin_text(80)).size() + 1;
  EXPECT_EQ(last_end, 2106u);
  EXPECT_EQ(app_builtin_texts[2106], 0);
  EXPECT_EQ(text(0), u"ДУНВАРРОВИК");
  EXPECT_EQ(text(36), u"МИР  ·  ОНЛАЙН");
  EXPECT_EQ(text(38), u" КБ");
  EXPECT_EQ(text(80), u"Обновление до новой версии  ·  ");
  EXPECT_NE(text(3).find(u"dunvarrowick.log"), std::u16string::npos);
  // An index outside 0 to 80 gives an empty text instead of reading past the table.
  EXPECT_EQ(text(-1), u"");
  EXPECT_EQ(text(81), u"");
}

TEST(Settings, LanguageSwapIsItsOwnInverse) {
  cfg_language = 0;
  cfg_swap_texts();
  char16_t original[APP_BUILTIN_UNITS];
  // This copy of the Russian block is the reference for both the spare block and the swap back.
  std::memcpy(original, app_builtin_texts, sizeof original);
  cfg_language = 1;
  cfg_swap_texts();
  EXPECT_EQ(cfg_applied_language, 1);
  EXPECT_EQ(text(0), u"DUNVARROWICK");
  EXPECT_EQ(text(23), u"BACK");
  EXPECT_EQ(text(80), u"Updating to the new version  ·  ");
  EXPECT_NE(text(3).find(u"dunvarrowick.log"), std::u16string::npos);
  for (int32_t i = 0; i < APP_BUILTIN_COUNT; i++) EXPECT_FALSE(text(i).empty()) << i;
  // The swap exchanges the two blocks, so the Russian one must now lie in the spare block
  // unchanged.
  EXPECT_EQ(std::memcmp(app_builtin_texts_spare, original, sizeof original), 0);
  cfg_swap_texts();  // same language: nothing changes
  EXPECT_EQ(text(0), u"DUNVARROWICK");
  cfg_language = 0;
  cfg_swap_texts();
  EXPECT_EQ(cfg_applied_language, 0);
  EXPECT_EQ(std::memcmp(app_builtin_texts, original, sizeof original), 0);
}

TEST(Settings, TheWindowTitleFollowsTheLanguage) {
  char title[64];
  cfg_language = 1;
  cfg_swap_texts();
  app_window_title(title, sizeof title);
  EXPECT_STREQ(title, "DUNVARROWICK");
  cfg_language = 0;
  cfg_swap_texts();
  app_window_title(title, sizeof title);
  EXPECT_STREQ(title, "ДУНВАРРОВИК");
  // Cut to the room given, never inside a letter: each Cyrillic letter takes two bytes.
  app_window_title(title, 6);
  // Six bytes leave five for letters after the closing zero. Two letters take four, and a third
  // would need six.
  EXPECT_STREQ(title, "ДУ");
}

// Lines the screens put together from several texts, built by the screens' own builders from the
// content as the game ships it, in both languages: each must read as one phrase, with no word
// said twice, no unit glued to its number and no unit of something else after a count.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "net/net.h"
#include "race/race_world.h"
#include "squad/airship.h"
#include "support/catalogue_file.h"
#include "worldui/toolbar_panels.h"

namespace {

using Builder = std::function<char16_t*(char16_t*, char16_t*)>;

std::string utf8(const std::u16string& s) {
  std::string out;
  for (char16_t c : s) {
    if (c < 0x80) {
      out += (char)c;
    } else if (c < 0x800) {
      out += (char)(0xC0 | c >> 6), out += (char)(0x80 | (c & 0x3F));
    } else {
      out += (char)(0xE0 | c >> 12), out += (char)(0x80 | (c >> 6 & 0x3F)), out += (char)(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

TEST(ComposedLines, ReadAsOnePhraseInBothLanguages) {
  const int32_t fuel_and_gold[7] = {5, 0, 0, 0, 3, 0, 0};
  const int32_t supplies_parts_points[7] = {0, 2, 4, 0, 0, 0, 7};
  struct Case {
    const char* what;
    Builder build;
    std::u16string en, ru;
  } cases[] = {
      {"shipyard card: step time and fuel per step",
       [](char16_t* p, char16_t* e) { return base_airship_step_text(p, e, 30, 8); }, u"Step 3 s · 0,8 fuel",
       u"Шаг 3 с · 0,8 топлива"},
      {"shipyard card: tenths of both",
       [](char16_t* p, char16_t* e) { return base_airship_step_text(p, e, 25, 12); }, u"Step 2,5 s · 1,2 fuel",
       u"Шаг 2,5 с · 1,2 топлива"},
      {"amounts line", [&](char16_t* p, char16_t* e) { return msg_amounts_text(p, e, fuel_and_gold); },
       u"5 fuel, 3 gold", u"5 топлива, 3 золота"},
      {"amounts line: counted kinds",
       [&](char16_t* p, char16_t* e) { return msg_amounts_text(p, e, supplies_parts_points); },
       u"2 supplies, 4 parts, 7 points", u"2 припасов, 4 дет., 7 оч."},
      {"live race form: one racer", [](char16_t* p, char16_t* e) { return race_create_count_text(p, e, 1); },
       u"Up to 1 racer", u"До 1 чел."},
      {"live race form: racers", [](char16_t* p, char16_t* e) { return race_create_count_text(p, e, 15); },
       u"Up to 15 racers", u"До 15 чел."},
      {"airship pop-up: a machine's power", [](char16_t* p, char16_t* e) { return wui_ship_power_text(p, e, 40, 3); },
       u"Power 40 · your power 3", u"Сила 40 · ваша сила 3"},
  };
  for (const char* lang : {"en", "ru"}) {
    test_load_content_language(lang);
    for (const Case& c : cases) {
      char16_t line[128];
      char16_t* end = c.build(line, line + 128);
      EXPECT_EQ(utf8(std::u16string(line, end)), utf8(lang[0] == 'e' ? c.en : c.ru)) << lang << ": " << c.what;
    }
  }
}

// Lines the screens put together from several texts, built by the screens' own builders from the
// content as the game ships it, in both languages: each must read as one phrase, with no word
// said twice, no unit glued to its number, no unit of something else after a count, and each
// unit in the form its count asks for.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/text.h"
#include "data/rules.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "race/race_world.h"
#include "squad/airship.h"
#include "support/catalogue_file.h"
#include "support/utf8_text.h"
#include "ui/screens.h"
#include "worldui/toolbar_panels.h"
#include "worldui/world_panels.h"

namespace {

using Builder = std::function<char16_t*(char16_t*, char16_t*)>;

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
       [](char16_t* p, char16_t* e) { return base_airship_step_text(p, e, 30, 8); }, u"Step 3 s · 0.8 fuel",
       u"Шаг 3 с · 0,8 ед. топлива"},
      {"shipyard card: tenths of both",
       [](char16_t* p, char16_t* e) { return base_airship_step_text(p, e, 25, 12); }, u"Step 2.5 s · 1.2 fuel",
       u"Шаг 2,5 с · 1,2 ед. топлива"},
      {"amounts line", [&](char16_t* p, char16_t* e) { return msg_amounts_text(p, e, fuel_and_gold); },
       u"5 fuel, 3 gold", u"5 ед. топлива, 3 ед. золота"},
      {"amounts line: counted kinds",
       [&](char16_t* p, char16_t* e) { return msg_amounts_text(p, e, supplies_parts_points); },
       u"2 supplies, 4 parts, 7 points", u"2 припаса, 4 детали, 7 очков"},
      {"shipyard card: a whole unit of fuel",
       [](char16_t* p, char16_t* e) { return base_airship_step_text(p, e, 30, 10); }, u"Step 3 s · 1 fuel",
       u"Шаг 3 с · 1 ед. топлива"},
      {"income line: one unit", [](char16_t* p, char16_t* e) { return wui_income_text(p, 1, 1); },
       u"+1 supply every 240 min", u"+1 припас каждые 240 мин"},
      {"income line: a fraction", [](char16_t* p, char16_t* e) { return wui_income_text(p, 1, 3); },
       u"+1.5 supplies every 192 min", u"+1,5 припаса каждые 192 мин"},
      {"live race form: one racer", [](char16_t* p, char16_t* e) { return race_create_count_text(p, e, 1); },
       u"Up to 1 racer", u"До 1 гонщика"},
      {"live race form: racers", [](char16_t* p, char16_t* e) { return race_create_count_text(p, e, 15); },
       u"Up to 15 racers", u"До 15 гонщиков"},
      {"infirmary: where supplies come from, one supply a conversion",
       [](char16_t* p, char16_t* e) { return base_infirmary_supply_text(p, e, 1); },
       u"Supplies come from the depot: it turns 4 fuel into 1 supply. Raise the depot for more.",
       u"Припасы даёт склад: он превращает 4 топлива в 1 припас. Улучшите склад, чтобы получать больше."},
      {"infirmary: a few supplies a conversion",
       [](char16_t* p, char16_t* e) { return base_infirmary_supply_text(p, e, 4); },
       u"Supplies come from the depot: it turns 5 fuel into 4 supplies. Raise the depot for more.",
       u"Припасы даёт склад: он превращает 5 топлива в 4 припаса. Улучшите склад, чтобы получать больше."},
      {"airship pop-up: a machine's power", [](char16_t* p, char16_t* e) { return wui_ship_power_text(p, e, 40, 3); },
       u"Power 40 · your power 3", u"Сила 40 · ваша сила 3"},
  };
  for (const char* lang : {"en", "ru"}) {
    test_load_content_language(lang);
    for (const Case& c : cases) {
      // The income line asks for room for three catalogue texts.
      char16_t line[3 * CATALOG_SLOT_UNITS + 40];
      char16_t* end = c.build(line, line + 3 * CATALOG_SLOT_UNITS + 40);
      EXPECT_EQ(test_utf8(std::u16string(line, end)), test_utf8(lang[0] == 'e' ? c.en : c.ru))
          << lang << ": " << c.what;
    }
  }
}

// Every unit that follows a count, after the counts whose forms differ: English says one after 1
// only; Russian takes one, few or many by the last two digits (1 and 21 one, 2 and 22 few, 5, 11,
// 12, 25 and 111 many).
TEST(ComposedLines, CountedUnitsTakeTheFormTheirCountAsks) {
  const int32_t counts[9] = {1, 2, 5, 11, 12, 21, 22, 25, 111};
  const char en_forms[10] = "ommmmmmmm", ru_forms[10] = "ofmmmofmm";
  struct Unit {
    const char* what;
    std::function<char16_t*(char16_t*, char16_t*, int32_t)> build;
    std::u16string en_before, en_one, en_many, ru_before, ru_one, ru_few, ru_many;
    // What a sentence says after the unit, when it goes on.
    std::u16string en_after = u"", ru_after = u"";
  };
  // An amounts line of one kind: that kind's amount alone.
  auto amount_of = [](int32_t kind) {
    return [kind](char16_t* p, char16_t* e, int32_t n) {
      int32_t amounts[7] = {};
      amounts[kind] = n;
      return msg_amounts_text(p, e, amounts);
    };
  };
  const Unit units[] = {
      // Fuel, gold and scrap do not count in Russian ("1 лом" is a crowbar): they are counted in units.
      {"fuel", amount_of(0), u"", u" fuel", u" fuel", u"", u" ед. топлива", u" ед. топлива", u" ед. топлива"},
      {"supplies", amount_of(1), u"", u" supply", u" supplies", u"", u" припас", u" припаса", u" припасов"},
      {"parts", amount_of(2), u"", u" part", u" parts", u"", u" деталь", u" детали", u" деталей"},
      // Money counts in the unit the loot and the prices show ("30 cr").
      {"money", amount_of(3), u"", u" cr", u" cr", u"", u" кр", u" кр", u" кр"},
      {"gold", amount_of(4), u"", u" gold", u" gold", u"", u" ед. золота", u" ед. золота", u" ед. золота"},
      {"scrap", amount_of(5), u"", u" scrap", u" scrap", u"", u" ед. лома", u" ед. лома", u" ед. лома"},
      {"points", amount_of(6), u"", u" point", u" points", u"", u" очко", u" очка", u" очков"},
      {"income line's pieces",
       [](char16_t* p, char16_t* e, int32_t n) {
         return wstr_copy_bounded(fmt_int_bounded(p, e, n), e, ui_amount_kind_text(5, n * 100));
       },
       u"", u" pc", u" pcs", u"", u" штука", u" штуки", u" штук"},
      // A money building's income as its world cell and the base's building list say it, the pay
      // being a tunable number.
      {"money building's income",
       [](char16_t* p, char16_t* e, int32_t n) {
         data_rules[182] = n;
         return wstr_copy_bounded(p, e, base_stats_text(0));
       },
       u"+", u" cr", u" cr", u"+", u" кр", u" кр", u" кр", u" per cell every 360 min",
       u" с клетки каждые 360 мин"},
      // "До" asks for the genitive: "до 1 гонщика", "до 2 гонщиков".
      {"racers", [](char16_t* p, char16_t* e, int32_t n) { return race_create_count_text(p, e, n); }, u"Up to ",
       u" racer", u" racers", u"До ", u" гонщика", u" гонщиков", u" гонщиков"},
  };
  for (const char* lang : {"en", "ru"}) {
    test_load_content_language(lang);
    bool en = lang[0] == 'e';
    for (const Unit& u : units) {
      for (int32_t i = 0; i < 9; i++) {
        char form = (en ? en_forms : ru_forms)[i];
        const std::u16string& unit = en ? (form == 'o' ? u.en_one : u.en_many)
                                        : (form == 'o' ? u.ru_one : form == 'f' ? u.ru_few : u.ru_many);
        std::u16string count;
        for (char c : std::to_string(counts[i])) count += (char16_t)c;
        char16_t line[128];
        char16_t* end = u.build(line, line + 128, counts[i]);
        EXPECT_EQ(test_utf8(std::u16string(line, end)), test_utf8((en ? u.en_before : u.ru_before) + count + unit + (en ? u.en_after : u.ru_after)))
            << lang << ": " << u.what << " after " << counts[i];
      }
    }
  }
}

// A slot whose sentence goes on after the counted unit takes the unit's form only while it says the
// unit as the game's own catalogue does, as a whole word; a server's own wording stays as it is.
TEST(ComposedLines, ASentenceAfterACountTakesItsUnitsFormOnlyFromTheGamesOwnWord) {
  test_load_content_language("en");
  const struct {
    const char16_t* slot;
    const char16_t* end;
  } cases[] = {
      {u" supplies. Raise the depot for more.", u"into 1 supply. Raise the depot for more."},
      {u" supplies", u"into 1 supply"},
      {u" suppliesmen wait.", u"into 1 suppliesmen wait."},
      {u" crates of supplies.", u"into 1 crates of supplies."},
      {u"", u"into 1"},
  };
  for (const auto& c : cases) {
    wstr_copy_bounded(catalog_text[1469], catalog_text[1469] + CATALOG_SLOT_UNITS, c.slot);
    char16_t line[3 * CATALOG_SLOT_UNITS];
    char16_t* end = base_infirmary_supply_text(line, line + 3 * CATALOG_SLOT_UNITS, 1);
    std::u16string got(line, end), want(c.end);
    EXPECT_TRUE(got.size() >= want.size() && got.compare(got.size() - want.size(), want.size(), want) == 0)
        << test_utf8(c.slot) << " gave " << test_utf8(got);
  }
}

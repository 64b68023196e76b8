// Texts that different places show about the same thing, from the content as the game ships it,
// in both languages: every text about an airship type names the weight of its class and no
// other, every level goal's title names what its sentence asks, the money counts in one unit and
// the campaign level has one name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_main.h"
#include "data/datafile.h"
#include "net/catalogue.h"
#include "squad/airship.h"
#include "squad/goals.h"
#include "support/catalogue_file.h"
#include "support/utf8_text.h"
#include "ui/screens.h"
#include "world/world.h"
#include "worldui/toolbar_panels.h"

namespace {

std::u16string lower(std::u16string s) {
  for (char16_t& c : s) {
    if (c >= u'A' && c <= u'Z') c = (char16_t)(c + 32);
    else if (c >= u'А' && c <= u'Я') c = (char16_t)(c + 32);
    else if (c == u'Ё') c = u'ё';
  }
  return s;
}

bool names(const char16_t* text, const char16_t* stem) { return lower(text).find(stem) != std::u16string::npos; }

}  // namespace

// The class decides how an airship flies in air combat: class 0 turns and climbs slowest and
// fires heavy missiles, class 1 is the nimblest, class 2 lies between. Its word stands after the
// type's name on the shipyard card, the airship page and the blueprint crate, and the type's
// description, blurb and role line stand beside it; the queue panel says the class's status.
// None of them uses the words of another class: a medium ship is not nimble.
TEST(AgreeingTexts, EveryAirshipTypeNamesTheWeightOfItsClassOnly) {
  struct Weight {
    const char16_t *en, *ru;
    std::vector<std::u16string> en_also, ru_also;
  } weight[3] = {{u"heavy", u"тяжёл", {u"slow"}, {u"неповорот", u"медлен"}},
                 {u"light", u"лёгк", {u"nimble", u"swift", u"quick"}, {u"вёртк", u"юрк", u"быстр", u"шустр"}},
                 {u"medium", u"средн", {}, {}}};
  const int32_t descriptions[AIRSHIP_TYPES] = {12149, 12506, 12539, 12564, 12604, 12641, 12674};
  const int32_t roles[AIRSHIP_TYPES] = {12149, 12166, 12212, 12252, 12285, 12326, 0};
  for (const char* lang : {"en", "ru"}) {
    test_load_content_language(lang);
    bool en = lang[0] == 'e';
    for (int32_t t = 0; t < AIRSHIP_TYPES; t++) {
      int32_t cls = ship_type_class(t);
      std::string who = std::string(lang) + " " + test_utf8(base_airship_name(t));
      const char16_t* word = base_airship_status_word(cls);
      EXPECT_TRUE(names(word, en ? weight[cls].en : weight[cls].ru)) << who << ": " << test_utf8(word);
      const char16_t* texts[5] = {word, data_text + descriptions[t], catalog_text[1969 + t],
                                  roles[t] ? data_text + roles[t] : u"", base_airship_status_text(t)};
      for (const char16_t* text : texts) {
        for (int32_t other = 0; other < 3; other++) {
          if (other == cls) continue;
          EXPECT_FALSE(names(text, en ? weight[other].en : weight[other].ru))
              << who << " is " << test_utf8(word) << ": " << test_utf8(text);
          for (const std::u16string& also : en ? weight[other].en_also : weight[other].ru_also)
            EXPECT_FALSE(names(text, also.c_str()))
                << who << " is " << test_utf8(word) << " but says " << test_utf8(also) << ": " << test_utf8(text);
        }
      }
    }
  }
}

// The goal panel's first line is the chapter and the goal's title, the second what the goal
// counts (the site goals, without a site reported, say that none is).
TEST(AgreeingTexts, EveryGoalsTitleNamesWhatItsSentenceAsks) {
  struct Case {
    int32_t level;
    std::u16string en_title, en_asks, ru_title, ru_asks;
  } cases[] = {
      {1, u"Look around", u"Explore new cells of the world", u"Осмотреться", u"Откройте новые клетки мира"},
      {2, u"Fuel", u"Take and hold: Fuel stations", u"Топливо", u"Захватите и удержите: Заправки"},
      {3, u"Supplies", u"Take and hold: Supply depots", u"Припасы", u"Захватите и удержите: Склады припасов"},
      {4, u"Site fight", u"Join a site fight: Ruins", u"Бой у объекта", u"Примите участие в битве: Руины"},
      {5, u"Food", u"Take and hold: Farms", u"Провизия", u"Захватите и удержите: Фермы"},
      {6, u"Landmark", u"Take and hold: Landmarks", u"Ориентир", u"Захватите и удержите: Ориентиры"},
      {11, u"Factory run", u"Clear a factory site", u"Заход на завод", u"Пройдите заводской объект"},
      {13, u"World event", u"Win battles of world events", u"Событие мира", u"Выиграйте бои мировых событий"},
      {21, u"Mine network", u"Take and hold: Mines", u"Сеть шахт", u"Захватите и удержите: Шахты"},
      {26, u"Own contract", u"Win this goal's own operation", u"Свой контракт", u"Выиграйте операцию этой цели"},
      {27, u"Open skies", u"Claim the reward and fly on", u"Открытое небо", u"Заберите награду и летите дальше"},
  };
  // The site goals name the site by its record; what they ask shows in their descriptions.
  struct Site {
    int32_t level;
    std::u16string en_title, en_description, ru_title, ru_description;
  } sites[] = {
      {7, u"Close a site", u"Clear the site the world marks for you and close it.", u"Закрыть объект",
       u"Зачистите отмеченный для вас объект и закройте его."},
      {8, u"Capture a site", u"Capture one of the sites the world marks for you.", u"Захватить объект",
       u"Захватите один из объектов, отмеченных для вас в мире."},
      {9, u"Scout a site", u"Scout the site the world marks for you.", u"Разведать объект",
       u"Разведайте отмеченный для вас объект."},
      {10, u"Defend a site", u"Defend the site the world marks for you.", u"Защитить объект",
       u"Защитите отмеченный для вас объект."},
  };
  // The generated goals from level 28 on, by the type they count: the machine kind of type 15
  // follows its name.
  struct Generated {
    int32_t type;
    std::u16string en_title, en_asks, ru_title, ru_asks;
  } generated[] = {
      {15, u"Hunt the machines", u"Destroy: ", u"Охота на машины", u"Уничтожьте: "},
      {2, u"Win battles", u"Win battles in the world", u"Победы в боях", u"Побеждайте в боях мира"},
      {5, u"World events", u"Win battles of world events", u"События мира", u"Выиграйте бои мировых событий"},
      {3, u"Take buildings", u"Capture buildings of other players", u"Захват зданий", u"Захватите здания других игроков"},
      {6, u"Expedition", u"Clear sites in the wild", u"Экспедиция", u"Зачистите объекты в диких землях"},
      {14, u"Own contract", u"Win this goal's own operation", u"Свой контракт", u"Выиграйте операцию этой цели"},
  };
  auto asks = [](const LevelGoal& g) {
    char16_t line[160];
    return std::u16string(line, wui_goal_text(line, line + 160, &g));
  };
  for (const char* lang : {"en", "ru"}) {
    test_load_content_language(lang);
    bool en = lang[0] == 'e';
    LevelGoal g;
    for (const Case& c : cases) {
      profile_goal_for(c.level, &g);
      EXPECT_EQ(test_utf8(goal_text(g.title)), test_utf8(en ? c.en_title : c.ru_title)) << lang << " level " << c.level;
      EXPECT_EQ(test_utf8(asks(g)), test_utf8(en ? c.en_asks : c.ru_asks)) << lang << " level " << c.level;
    }
    for (const Site& c : sites) {
      profile_goal_for(c.level, &g);
      EXPECT_EQ(test_utf8(goal_text(g.title)), test_utf8(en ? c.en_title : c.ru_title)) << lang << " level " << c.level;
      EXPECT_EQ(test_utf8(goal_text(g.description)), test_utf8(en ? c.en_description : c.ru_description))
          << lang << " level " << c.level;
    }
    for (const Generated& c : generated) {
      int32_t level = GOAL_TABLE_LEVELS;
      for (profile_goal_for(level, &g); g.type != c.type && level < 2000; profile_goal_for(++level, &g)) {
      }
      ASSERT_EQ(g.type, c.type) << "a generated goal of type " << c.type;
      EXPECT_EQ(test_utf8(goal_text(g.title)), test_utf8(en ? c.en_title : c.ru_title)) << lang << " type " << c.type;
      const std::u16string& want = en ? c.en_asks : c.ru_asks;
      EXPECT_EQ(test_utf8(asks(g).substr(0, want.size())), test_utf8(want)) << lang << " type " << c.type;
    }
  }
}

// The money has one unit: the amounts lines, the income line and the rewards count it in the
// unit the loot picked up in battle and the prices show, after every count.
TEST(AgreeingTexts, TheMoneyCountsInOneUnit) {
  for (const char* lang : {"en", "ru"}) {
    test_load_content_language(lang);
    for (int32_t count : {1, 2, 5, 21}) {
      EXPECT_EQ(test_utf8(catalog_count_unit(1171, count)), test_utf8(data_text + 12959)) << lang << " after " << count;
      EXPECT_EQ(test_utf8(ui_amount_kind_text(2, count * 100)), test_utf8(data_text + 12959)) << lang << " after " << count;
    }
  }
}

// The campaign level is one thing wherever it shows: the campaign base's level line (also beyond
// the last story level), the battle's mission panel and the bug report's header name it with the
// one word the language has for it, written out or cut short where the line has little room
// ("Ур. 4" over the briefing, "Уровень 4" over the battle). A stage of an operation is another
// thing and keeps its own word: the base said "Этап 4" where the battle said "Уровень 4".
TEST(AgreeingTexts, TheCampaignLevelHasOneName) {
  struct Lang {
    const char* lang;
    const char16_t *word, *short_word, *stage;
  } langs[] = {{"en", u"level", u"lvl", u"stage"}, {"ru", u"уровень", u"ур.", u"этап"}};
  for (const Lang& l : langs) {
    test_load_content_language(l.lang);
    const char16_t* texts[4] = {data_text + 18372, data_text + 18352, data_text + 18892, catalog_text[1938]};
    for (const char16_t* text : texts) {
      EXPECT_TRUE(names(text, l.word) || names(text, l.short_word)) << l.lang << ": " << test_utf8(text);
      EXPECT_FALSE(names(text, l.stage)) << l.lang << ": " << test_utf8(text);
    }
    EXPECT_FALSE(names(data_text + 5250, l.word)) << l.lang << ": " << test_utf8(data_text + 5250);
  }
}

// The guild's founding panel has a short label right before its two emblem colours, beside the
// name field (whose hint asks for the name): the label names the colours, in the word the
// founding explanation uses for them, not the name.
TEST(AgreeingTexts, TheLabelBeforeTheGuildsColoursNamesThem) {
  for (const char* lang : {"en", "ru"}) {
    SCOPED_TRACE(lang);
    test_load_content_language(lang);
    const char16_t* stem = std::string(lang) == "en" ? u"emblem" : u"герб";
    EXPECT_TRUE(names(catalog_text[1840], stem)) << "the explanation's word for the colours";
    EXPECT_TRUE(names(catalog_text[1842], stem)) << "the label before the colours";
    EXPECT_TRUE(names(catalog_text[1659], std::string(lang) == "en" ? u"name" : u"имя")) << "the field's hint";
  }
}

// The recovery code's dialog shows a new account's first code as well as a code asked for
// later: its explanation speaks of no code before this one.
TEST(AgreeingTexts, TheRecoveryCodesExplanationServesTheFirstCodeToo) {
  for (const char* lang : {"en", "ru"}) {
    SCOPED_TRACE(lang);
    test_load_content_language(lang);
    for (const char16_t* earlier : {u"previous", u"old code", u"прежн", u"старый код"})
      EXPECT_FALSE(names(catalog_text[1163], earlier));
  }
}

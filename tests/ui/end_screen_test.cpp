// The end screen of a won or lost battle: the title by the result, the counters, the squad lines
// (compact for five or more members, red for the fallen) and the hint when the screen offers no
// leave button.
#include <gtest/gtest.h>

#include <string>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "battle/battle.h"
#include "battle/loot.h"
#include "battle/unit.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/tables.h"
#include "net/catalogue.h"
#include "squad/goals.h"
#include "squad/workshop.h"
#include "support/catalogue_file.h"
#include "world/world.h"
#include "support/ui_fake.h"
#include "support/utf8_text.h"
#include "ui/screens.h"
#include "ui/ui.h"

namespace {

void put_text(int32_t at, const char16_t* text) {
  for (int32_t i = 0; text[i]; i++) data_text[at + i] = text[i];
  data_text[at + std::char_traits<char16_t>::length(text)] = 0;
}

const char16_t* k_names[5] = {u"Крот", u"Лис", u"Сыч", u"Рысь", u"Ёж"};

struct EndScreenTest : ::testing::Test {
  void SetUp() override {
    ui_fake_install();
    for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 10;
    screen_w = 1920, screen_h = 1080, ui_scale = 1.0f;
    put_text(22274, u"Победа");
    put_text(22293, u"Поражение");
    put_text(22310, u"Ходов: ");
    put_text(22317, u" деньги ");
    put_text(22338, u" детали ");
    put_text(22349, u" вещи ");
    put_text(22363, u" ");
    put_text(17594, u" ур.");
    put_text(22369, u" уб.");
    put_text(22399, u" пал");
    put_text(22576, u"Щёлкните");
    battle_turn = 7, battle_money = 120, battle_parts = 3, battle_loot_taken = 2;
    wmode = 0;
  }
  void squad(int32_t n) {
    battle_squad_count = battle_unit_count = n;
    for (int32_t i = 0; i < n; i++) {
      battle_units[i] = Unit{};
      battle_units[i].alive = 1, battle_units[i].name = k_names[i], battle_units[i].kills = i;
    }
  }
  // The colour pass whose text starts with the given text.
  const UiFakeOp* starting(const std::u16string& t) const {
    for (const UiFakeOp* o : ui_fake_state.colour_passes())
      if (o->text().rfind(t, 0) == 0) return o;
    return nullptr;
  }
};

}  // namespace

TEST_F(EndScreenTest, WinShowsTitleCountersAndRoomySquadLines) {
  game_state = WIN;
  squad(4);
  ui_end_screen();
  ASSERT_NE(starting(u"Победа"), nullptr);
  const UiFakeOp* counters = starting(u"Ходов:");
  ASSERT_NE(counters, nullptr);
  std::u16string c = counters->text();
  for (const char16_t* part : {u"7", u"120", u"3", u"2"}) EXPECT_NE(c.find(part), std::u16string::npos);
  const UiFakeOp* first = starting(u"Крот");
  const UiFakeOp* second = starting(u"Лис");
  ASSERT_TRUE(first && second);
  EXPECT_NEAR(second->glyphs[0].y - first->glyphs[0].y, 44.0f, 0.01f);
  // No leave button offered: the hint at 0.2 of the height + 490.
  const UiFakeOp* hint = starting(u"Щёлкните");
  ASSERT_NE(hint, nullptr);
}

// The counter line with the game's own texts: after the turn, one list of what the squad found,
// which online is not the battle's pay.
TEST_F(EndScreenTest, TheCountersListWhatTheSquadFoundInBothLanguages) {
  game_state = WIN;
  squad(1);
  for (const char* lang : {"en", "ru"}) {
    test_load_content_language(lang);
    ui_fake_clear();
    ui_end_screen();
    bool en = lang[0] == 'e';
    const UiFakeOp* counters = starting(en ? u"Turn " : u"Ход ");
    ASSERT_NE(counters, nullptr) << lang;
    EXPECT_EQ(test_utf8(counters->text()), en ? "Turn 7 · found: money 120, parts 3, items 2"
                                               : "Ход 7 · найдено: деньги 120, детали 3, трофеи 2");
  }
}

TEST_F(EndScreenTest, FiveMembersAreCompactAndTheFallenAreRedOnLose) {
  game_state = LOSE;
  squad(5);
  battle_units[2].alive = 0;
  ui_end_screen();
  ASSERT_NE(starting(u"Поражение"), nullptr);
  const UiFakeOp* a = starting(u"Крот");
  const UiFakeOp* b = starting(u"Лис");
  const UiFakeOp* dead = starting(u"Сыч");
  ASSERT_TRUE(a && b && dead);
  EXPECT_NEAR(b->glyphs[0].y - a->glyphs[0].y, 32.0f, 0.01f);
  EXPECT_LT(b->glyphs[0].side, a->glyphs[0].side + 0.01f);
  EXPECT_NE(dead->text().find(u"пал"), std::u16string::npos);
  EXPECT_LT(dead->g, a->g * 0.5f) << "a fallen member's line is red";
}

TEST_F(EndScreenTest, RewardsBlockMovesTheHintDownAndComesOnlyWithAReport) {
  game_state = WIN;
  squad(2);
  base_offer_chosen = 0;
  // Without a report the hint sits at 0.2 of the height + 490 and there is no reward line.
  ui_end_screen();
  ASSERT_NE(starting(u"Щёлкните"), nullptr);
  float plain = starting(u"Щёлкните")->glyphs[0].y;
  EXPECT_EQ(starting(u"+50"), nullptr);

  ui_fake_state.ops.clear();
  for (int32_t n : {2190, 2191, 2192, 2194}) catalog_text[n][0] = 0;
  const char16_t* gold = u" gold";
  for (int32_t i = 0; gold[i]; i++) catalog_text[2191][i] = gold[i], catalog_text[2191][i + 1] = 0;
  world_battle_report = WorldBattleReport{};
  world_battle_report.shown = 1, world_battle_report.kind = 1;
  world_battle_report.rewards[0] = 50, world_battle_report.rewards[1] = 4, world_battle_report.rewards[2] = 2;
  ui_end_screen();
  const UiFakeOp* first = starting(u"+50 gold");
  ASSERT_NE(first, nullptr);
  EXPECT_NE(starting(u"+4"), nullptr);
  ASSERT_NE(starting(u"Щёлкните"), nullptr);
  EXPECT_NEAR(starting(u"Щёлкните")->glyphs[0].y - plain, 124.0f, 0.5f) << "the hint moves to + 614";
  world_battle_report = WorldBattleReport{};
}

TEST_F(EndScreenTest, ContractLineUsesTheLossTableAndColourOnLose) {
  put_text(22417, u"Contract: ");
  squad(2);
  base_offer_chosen = 1;
  base_offers[0] = CampaignOffer{};
  base_offers[0].mission_kind = 3;  // survive: win event 3, loss event 13
  for (int32_t won : {1, 0}) {
    ui_fake_state.ops.clear();
    game_state = won ? WIN : LOSE;
    ui_end_screen();
    const UiFakeOp* line = starting(u"Contract: ");
    ASSERT_NE(line, nullptr);
    char16_t want[512];
    fmt_bonus_line(want, won ? 3 : 13, 2);
    size_t n = 0;
    while (want[n]) n++;
    EXPECT_EQ(line->text().size(), 10 + n) << "the contract text, then the bonus line of the event";
    EXPECT_FLOAT_EQ(line->r, won ? 0.5f : 1.0f);
    EXPECT_FLOAT_EQ(line->g, won ? 1.0f : 0.5f);
  }
  base_offer_chosen = 0;
}

TEST_F(EndScreenTest, AContractShowsTheEventItBringsOrTheRecruit) {
  put_text(22417, u"Контракт: ");
  put_text(22432, u"в отряде ");
  put_text(22450, u"потерян ");
  put_text(7979, u"Дрон");     // event 2's name
  put_text(8168, u"в бою");    // and its description
  put_text(8087, u"Дефицит");  // event 12
  put_text(8384, u"-1 граната");
  put_text(12953, u" боя)");
  squad(4);
  base_offer_chosen = 1;
  base_offers[0] = CampaignOffer{11, 0, 1, 0, 0};  // hold points, hard: events 2 and 11 for 4 battles
  game_state = WIN;
  ui_end_screen();
  const UiFakeOp* line = starting(u"Контракт: ");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text(), u"Контракт: Дрон: в бою (4 боя)");
  EXPECT_GT(line->g, 0.9f) << "green on a win";
  // A lost contract of kind 6 risks event 12 for 2 battles.
  base_offers[0] = CampaignOffer{6, 0, 0, 0, 0};
  game_state = LOSE;
  ui_fake_clear();
  ui_end_screen();
  line = starting(u"Контракт: ");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text(), u"Контракт: Дефицит: -1 граната (2 боя)");
  // A recruit offer names the person instead.
  base_offers[0] = CampaignOffer{2, 0, 0, 0, 19};
  ui_fake_clear();
  ui_end_screen();
  line = starting(u"Контракт: ");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text(), u"Контракт: потерян " + std::u16string(data_unit_types[19].name));
  // Without a contract there is no such line.
  base_offer_chosen = 0;
  ui_fake_clear();
  ui_end_screen();
  EXPECT_EQ(starting(u"Контракт: "), nullptr);
}

// The rewards block's counts with the game's own catalogue: each unit in the form its count asks
// for. A server that words the parts otherwise keeps its words, its own unit after one part.
TEST_F(EndScreenTest, RewardUnitsTakeTheFormTheirCountAsks) {
  test_load_content_language("ru");
  game_state = WIN;
  squad(1);
  base_offer_chosen = 0;
  auto shown = [](const std::u16string& t) {
    for (const UiFakeOp* o : ui_fake_state.colour_passes())
      if (o->text() == t) return true;
    return false;
  };
  world_battle_report = WorldBattleReport{};
  world_battle_report.shown = 1, world_battle_report.kind = 1;
  world_battle_report.rewards[0] = 1, world_battle_report.rewards[1] = 2, world_battle_report.rewards[2] = 21;
  base_stocks_at_start[0] = 10, base_stocks[0] = 32, base_stocks_at_start[1] = 4, base_stocks[1] = 5;
  ui_end_screen();
  EXPECT_TRUE(shown(u"+1 ед. топлива"));
  EXPECT_TRUE(shown(u"+2 припаса"));
  EXPECT_TRUE(shown(u"+21 деталь"));
  EXPECT_TRUE(shown(u"На склад: 22 ед. топлива, 1 припас")) << "the stock's gain";

  ui_fake_state.ops.clear();
  world_battle_report.has_table = 1;
  const int32_t table[6] = {1, 5, 0, 0, 12, 22};
  for (int32_t i = 0; i < 6; i++) world_battle_report.table[i] = table[i];
  ui_end_screen();
  EXPECT_TRUE(shown(u"1 ед. топлива"));
  EXPECT_TRUE(shown(u"5 припасов"));
  EXPECT_TRUE(shown(u"12 деталей"));
  EXPECT_TRUE(shown(u"22 очка"));

  ui_fake_state.ops.clear();
  world_battle_report.has_table = 0;
  wstr_copy(catalog_text[2193], u" шестерня");
  wstr_copy(catalog_text[2194], u" шест.");
  for (int32_t parts : {1, 21}) {
    world_battle_report.rewards[2] = parts;
    ui_end_screen();
  }
  EXPECT_TRUE(shown(u"+1 шестерня"));
  EXPECT_TRUE(shown(u"+21 шест."));
  world_battle_report = WorldBattleReport{};
}

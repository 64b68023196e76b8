// The campaign base screen over the shipped data file: upgrade and weapon prices and purchases
// (refusals change nothing), the contract cards' promises and their lines kept between the
// card's rivets, the briefing beyond the story levels, the expected machines, the event chips,
// the click latch, and the whole round of the offline campaign: a contract starts the battle,
// its end brings the report, the money and the next offers back to the base, and Continue
// restores all of it from the save.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/settings.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/result.h"
#include "battle/setup.h"
#include "battle/loot.h"
#include "battle/mapgen.h"
#include "battle/unit.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/tables.h"
#include "platform/plat.h"
#include "squad/base.h"
#include "squad/campaign_base.h"
#include "squad/goals.h"
#include "squad/roster.h"
#include "squad/squad.h"
#include "support/temp_dir.h"
#include "support/ui_fake.h"

namespace {

std::u16string str(const char16_t* t) { return t ? std::u16string(t) : std::u16string(); }

struct CampaignBase : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    std::string file = read_whole_file(DV_TEST_BUILD_DIR "/dv.dat");
    ASSERT_EQ(file.size(), (size_t)DATA_FILE_SIZE);
    std::memcpy(data_buffer, file.data(), file.size());
    cfg_language = 1;
    data_install();
    plat_test_set_exe_path(dir.file("dunvarrowick").c_str());
    ui_fake_install();
    for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 10;
    screen_w = 1920, screen_h = 1080, ui_scale = 1.0f;
    ui_theme = 0;
    mouse_x = mouse_y = -100;
    input_click = 0;
    squad_reset_new_game();
    ASSERT_EQ(game_state, (uint32_t)BASE);
  }
  void TearDown() override {
    plat_test_set_exe_path(nullptr);
    game_state = MENU;
  }
  // The colour pass of a drawn text that starts with t, or null.
  const UiFakeOp* drawn(const std::u16string& t) const {
    for (const UiFakeOp* o : ui_fake_state.colour_passes())
      if (o->text().rfind(t, 0) == 0) return o;
    return nullptr;
  }
  void frame() {
    ui_fake_clear();
    base_campaign_screen();
  }
  // A press as the player makes it: a frame of the screen as it stands with the pointer there,
  // then the frame that takes the press.
  void click(float x, float y) {
    mouse_x = (int32_t)x, mouse_y = (int32_t)y;
    input_click = 0;
    frame();
    input_click = 1;
    frame();
  }
};

TEST_F(CampaignBase, UpgradePricesAndTheDiscountEvent) {
  struct Case {
    int32_t level, discount, money, parts;
  } cases[] = {{0, 0, 40, 0}, {1, 0, 85, 1}, {2, 0, 130, 2}, {0, 1, 30, 0}, {1, 1, 63, 1}, {2, 1, 97, 2}};
  for (const Case& c : cases) {
    base_upgrade_levels[2] = c.level;
    base_event_counters[6] = c.discount ? 3 : 0;
    EXPECT_EQ(base_upgrade_money_cost(2), c.money) << c.level << " " << c.discount;
    EXPECT_EQ(base_upgrade_parts_cost(2), c.parts) << c.level;
  }
}

TEST_F(CampaignBase, BuyingAnUpgradePaysRaisesAndSaves) {
  profile_money = 100, profile_parts = 0;
  base_upgrade_levels[0] = 1;
  EXPECT_EQ(base_buy_upgrade(0), 0) << "one part short";
  EXPECT_EQ(profile_money, 100);
  EXPECT_EQ(base_upgrade_levels[0], 1);
  profile_parts = 1;
  ASSERT_EQ(base_buy_upgrade(0), 1);
  EXPECT_EQ(profile_money, 15);
  EXPECT_EQ(profile_parts, 0);
  EXPECT_EQ(base_upgrade_levels[0], 2);
  EXPECT_EQ(squad_max_size(), 6);
  ASSERT_EQ(squad_load_save(1), 1);
  EXPECT_EQ(base_upgrade_levels[0], 2) << "saved at once";
  EXPECT_EQ(profile_money, 15);
  base_upgrade_levels[0] = 3, profile_money = 1000, profile_parts = 10;
  EXPECT_EQ(base_buy_upgrade(0), 0) << "at the top level";
  EXPECT_EQ(profile_money, 1000);
}

TEST_F(CampaignBase, UpgradeRowsShowTheFirstLabelTheCostAndTheFinishedLevel) {
  base_upgrade_levels[3] = 3;
  base_upgrade_levels[1] = 1;
  profile_money = 60;
  frame();
  std::u16string build = str(data_text + 18256) + u"40";
  EXPECT_NE(drawn(build), nullptr) << "level 0 reads the build label and costs 40 without parts";
  std::u16string upgrade = str(data_text + 18245) + u"85" + str(data_text + 18268) + u"1";
  EXPECT_NE(drawn(upgrade), nullptr);
  EXPECT_NE(drawn(str(data_text + 18224)), nullptr) << "the finished label of the sickbay";
  // The finished row has no button: clicking where it would be buys nothing.
  click(60, 134 + 108 * 3 + 70);
  EXPECT_EQ(base_upgrade_levels[3], 3);
  EXPECT_EQ(profile_money, 60);
  // The barracks button buys.
  click(100, 134 + 70);
  EXPECT_EQ(base_upgrade_levels[0], 1);
  EXPECT_EQ(profile_money, 20);
}

TEST_F(CampaignBase, WeaponsNeedTheArmouryAndRoomInTheStash) {
  profile_money = 1000, profile_parts = 10;
  base_upgrade_levels[1] = 1;
  frame();
  std::u16string needs = str(data_text + 18287) + u"2";
  EXPECT_NE(drawn(needs), nullptr) << "the rail gun needs armoury level 2";
  click(100, 777 + 92 * 2 + 10);
  EXPECT_EQ(squad_stash_len, 0) << "no button under the requirement line";
  click(100, 777 + 10);
  ASSERT_EQ(squad_stash_len, 1);
  EXPECT_EQ(squad_stash[0], 4);
  EXPECT_EQ(profile_money, 1000 - item_price(4));
  ASSERT_EQ(squad_load_save(1), 1);
  EXPECT_EQ(squad_stash_len, 1) << "saved at once";
  squad_stash_len = SQUAD_STASH_OFFLINE;
  profile_money = 1000;
  EXPECT_EQ(base_buy_weapon(5), 0) << "a full stash";
  EXPECT_EQ(profile_money, 1000);
  EXPECT_EQ(squad_stash_len, SQUAD_STASH_OFFLINE);
}

TEST_F(CampaignBase, AHardContractPromisesDoubleAndFourBattles) {
  base_campaign_level = 5;  // enemy level 3
  base_offers[0] = CampaignOffer{8, 2, 1, 0, 0};  // both events count battles
  base_offers[1] = CampaignOffer{0, 0, 0, 1, 0};
  base_offers[2] = CampaignOffer{0, 0, 0, 0, 19};
  char16_t reward[BASE_LINE_UNITS], gain[BASE_LINE_UNITS], risk[BASE_LINE_UNITS];
  base_offer_lines(0, reward, gain, risk);
  EXPECT_NE(str(reward).find(u"86"), std::u16string::npos) << "(18 + 25) x 2";
  EXPECT_NE(str(reward).find(str(data_text + 18508)), std::u16string::npos);
  EXPECT_NE(str(gain).find(u"(4"), std::u16string::npos);
  EXPECT_NE(str(risk).find(u"(4"), std::u16string::npos);
  base_offer_lines(1, reward, gain, risk);
  EXPECT_NE(str(reward).find(u"43"), std::u16string::npos);
  EXPECT_EQ(str(risk).rfind(str(data_text + 18540), 0), 0u) << "an urgent contract's risk line";
  EXPECT_NE(str(gain).find(u"(2"), std::u16string::npos);
  base_offer_lines(2, reward, gain, risk);
  EXPECT_EQ(str(base_offer_title(2)), str(data_text + 8491));
  EXPECT_EQ(str(gain), str(data_text + 18624) + str(data_unit_types[19].name));
  EXPECT_EQ(str(risk), str(data_text + 18581));
  frame();
  const UiFakeOp* hard_title = drawn(str(base_offer_title(0)));
  ASSERT_NE(hard_title, nullptr);
  EXPECT_FLOAT_EQ(hard_title->g, 0.5f) << "a hard contract's title is reddish";
  EXPECT_NE(drawn(str(data_text + 18501)), nullptr) << "the urgent mark";
}

// Every contract kind, urgent or not, hard or not, on every map, and the recruit offers, in both
// languages at 1920 x 1080 and 1280 x 720 with the interface font's own advances, in a story level
// and deep in the endless war (a hard reward of 998): each line of a card stays inside the room
// between the card's rivets (which reach 11 units in from its sides) with 6 units to spare, also
// on the last line, which stands beside the lower rivets ("Отказ или провал: Элита: чаще элитные
// машины (2 боя)" ran onto the right one); a line beside the card's button ends 6 units before
// it. And no line is shrunk below 15 units, 10 pixels at 1280 x 720, the size of the battle's hint
// lines, the smallest text the game gives a player to read: the hard reward line "Закрытый
// комплекс · тяжело · награда 74 + дет." fell to 13 units, a blur beside the lines under it.
TEST_F(CampaignBase, ContractCardLinesStayReadableBetweenTheRivetsAndClearOfTheButton) {
  static std::vector<uint8_t> atlas(1024 * 1024);
  ASSERT_EQ(ui_font_rasterise(atlas.data()), 1);
  ui_theme = 1;
  std::vector<CampaignOffer> offers;
  int32_t map = 0;
  for (int32_t kind = 0; kind < 15; kind++)
    for (int32_t flags = 0; flags < 4 && kind != 4; flags++)
      offers.push_back(CampaignOffer{kind, map++ % MAPGEN_KIND_COUNT, flags & 1, flags >> 1, 0});
  // The reward line is longest on a hard contract: one on every map.
  for (int32_t m = 0; m < MAPGEN_KIND_COUNT; m++) offers.push_back(CampaignOffer{0, m, 1, 0, 0});
  for (int32_t recruit = 18; recruit <= 20; recruit++) offers.push_back(CampaignOffer{0, 7, 0, 0, recruit});
  const float k_readable = 15.0f;
  // The ink of a drawn line in pixels: the quad is 64/46 of the size and starts 4/46 of it
  // before the pen.
  auto ink = [](const UiFakeOp* o, float* left, float* right) {
    *left = 1e9f, *right = -1e9f;
    for (const UiFakeGlyph& g : o->glyphs) {
      float size = g.side * 46.0f / 64.0f, pen = g.x + size * 4.0f / 46.0f;
      *left = std::min(*left, pen);
      *right = std::max(*right, pen + (float)ui_glyph_advance[g.glyph] * size / 46.0f);
    }
  };
  for (int32_t lang : {0, 1}) {
    cfg_language = lang;
    data_apply_language();
    for (int32_t h : {1080, 720})
    for (int32_t level : {4, 87}) {
      base_campaign_level = level;
      screen_w = h * 16 / 9, screen_h = h, ui_scale = (float)h / 1080.0f;
      float sc = ui_scale;
      int32_t lines_seen = 0;
      for (size_t first = 0; first < offers.size(); first += BASE_OFFERS) {
        for (int32_t k = 0; k < BASE_OFFERS; k++) base_offers[k] = offers[std::min(first + k, offers.size() - 1)];
        frame();
        std::vector<const UiFakeOp*> cards, buttons;
        for (const UiFakeOp* r : ui_fake_state.rects()) {
          if (std::fabs(r->w - 410 * sc) < 0.01f && std::fabs(r->h - 101 * sc) < 0.01f) cards.push_back(r);
          if (std::fabs(r->w - 100 * sc) < 0.01f && std::fabs(r->h - 38 * sc) < 0.01f) buttons.push_back(r);
        }
        ASSERT_EQ(cards.size(), (size_t)BASE_OFFERS) << lang << " " << h;
        ASSERT_EQ(buttons.size(), (size_t)BASE_OFFERS) << lang << " " << h;
        for (int32_t k = 0; k < BASE_OFFERS; k++) {
          const UiFakeOp *card = cards[k], *button = buttons[k];
          for (const UiFakeOp* o : ui_fake_state.colour_passes()) {
            if (o->glyphs.empty()) continue;
            float top = o->glyphs[0].y, start = o->glyphs[0].x, left, right;
            if (top < card->y || top >= card->y + card->h || start < card->x || start >= button->x) continue;
            ink(o, &left, &right);
            std::string at = std::to_string(lang) + " " + std::to_string(h) + " level " + std::to_string(level) +
                             " offer " + std::to_string(std::min(first + k, offers.size() - 1));
            EXPECT_GE(left, card->x + 17 * sc - 0.01f) << at;
            EXPECT_LE(right, card->x + card->w - 17 * sc + 0.01f) << at;
            if (top < button->y + button->h) { EXPECT_LE(right, button->x - 6 * sc + 0.01f) << at; }
            EXPECT_GE(o->glyphs[0].side * 46.0f / 64.0f, k_readable * sc - 0.01f) << at;
            lines_seen++;
          }
        }
      }
      // A title, the reward line and two more lines on every card; an urgent mark on some.
      EXPECT_GE(lines_seen, 4 * (int32_t)offers.size()) << lang << " " << h << " " << level;
    }
  }
}

TEST_F(CampaignBase, BeyondTheStoryTheLevelAndAreaLinesChange) {
  for (int32_t level : {17, 18, 25}) {
    base_campaign_level = level;
    frame();
    bool endless = level > 17;
    std::u16string head = str(data_text + (endless ? 18352 : 18372));
    char16_t n[12];
    fmt_int(n, level);
    EXPECT_NE(drawn(head + n), nullptr) << level;
    EXPECT_EQ(drawn(str(data_text + 18388) + str(data_text + 18396)) != nullptr, endless) << level;
  }
}

TEST_F(CampaignBase, ExpectedMachinesNameAtMostSixFromTheTop) {
  base_campaign_level = 40;
  char16_t line[BASE_LINE_UNITS];
  base_expected_machines(line);
  std::u16string want;
  int32_t named = 0, D = battle_difficulty_level();
  for (int32_t k = 29; k >= 4 && named < 6; k--) {
    if (k >= 25 && k <= 27) continue;
    if (!unit_kind_cost(k) || unit_kind_min_level(k) > D) continue;
    if (unit_kind_max_level(k) && unit_kind_max_level(k) < D) continue;
    if (named++) want += u", ";
    want += str(data_unit_types[k].name);
  }
  ASSERT_EQ(named, 6) << "the shipped rules field more than six kinds at level 40";
  EXPECT_EQ(str(line), want + str(data_text + 18418));
  base_campaign_level = 1;
  base_expected_machines(line);
  EXPECT_EQ(str(line).find(str(data_text + 18418)), std::u16string::npos) << "no \"and more\" at difficulty 1";
  EXPECT_FALSE(str(line).empty());
}

TEST_F(CampaignBase, EventChipsColourWrapAndStack) {
  base_event_chips(490, 16, 1430);
  EXPECT_TRUE(ui_fake_state.ops.empty()) << "no running event, no chip";
  base_event_counters[1] = 2;
  base_event_counters[12] = 4;
  ui_fake_clear();
  base_event_chips(490, 16, 0);
  auto rects = ui_fake_state.rects();
  ASSERT_EQ(rects.size(), 4u);
  EXPECT_FLOAT_EQ(rects[1]->g, 1.0f) << "event 1 is good: green bar";
  EXPECT_FLOAT_EQ(rects[3]->r, 1.0f) << "event 12 is bad: red bar";
  EXPECT_FLOAT_EQ(rects[2]->y, 16 + 32) << "wrap 0 stacks downward";
  std::u16string chip = str(data_text + 7970) + str(data_text + 16743) + u"2";
  EXPECT_NE(drawn(chip), nullptr);
  // A narrow wrap puts the second chip on a new row; a wide one beside the first.
  ui_fake_clear();
  base_event_chips(490, 16, 600);
  EXPECT_FLOAT_EQ(ui_fake_state.rects()[2]->x, 490);
  EXPECT_FLOAT_EQ(ui_fake_state.rects()[2]->y, 48);
  ui_fake_clear();
  base_event_chips(490, 16, 1430);
  EXPECT_GT(ui_fake_state.rects()[2]->x, 490);
  EXPECT_FLOAT_EQ(ui_fake_state.rects()[2]->y, 16);
}

TEST_F(CampaignBase, AClickOnNothingIsDroppedAndTheScreenKeepsNoState) {
  int32_t money = profile_money;
  click(1000, 40);  // above the squad, below nothing
  EXPECT_EQ(input_click, 0) << "the latch is cleared at the end of the frame";
  EXPECT_EQ(game_state, (uint32_t)BASE);
  EXPECT_EQ(profile_money, money);
  EXPECT_EQ(base_offer_chosen, 0);
}

TEST_F(CampaignBase, AContractRoundTripReturnsWithTheReportAndContinueRestoresIt) {
  // No offer is urgent, so that passing one over costs nothing.
  base_offers[0] = CampaignOffer{0, 3, 0, 0, 0};
  base_offers[1].second_flag = base_offers[2].second_flag = 0;
  int32_t money = profile_money, level = base_campaign_level;
  click(1920 - 140 + 50, 609 + 19);  // the first card's button
  ASSERT_EQ(game_state, (uint32_t)PLAY);
  EXPECT_EQ(base_offer_chosen, 1);
  EXPECT_EQ(battle_obj, 0);
  EXPECT_EQ(battle_bio, 3) << "the contract's map";
  int32_t E = battle_enemy_level();
  // The battle is won; the result screen's click finishes it. A raised platform of the battle
  // map does not follow the squad into the hangar.
  bmap_elev_count = 1;
  game_state = WIN;
  battle_finish(1);
  ASSERT_EQ(game_state, (uint32_t)BASE);
  EXPECT_EQ(bmap_elev_count, 0);
  EXPECT_EQ(base_offer_chosen, 0);
  EXPECT_EQ(profile_money, money + (6 * E + 25) + battle_money);
  EXPECT_EQ(base_campaign_level, level) << "a contract does not advance the story";
  EXPECT_FALSE(str(base_note_text).empty()) << "the report shows above the briefing";
  EXPECT_EQ(base_note_text, battle_result_text);
  frame();
  EXPECT_NE(drawn(str(data_text + 13802)), nullptr);
  // The level's own mission advances the story.
  int32_t after = profile_money;
  for (CampaignOffer& o : base_offers) o.second_flag = 0;
  click(1920 - 440 + 100, 960 + 40);
  ASSERT_EQ(game_state, (uint32_t)PLAY);
  game_state = WIN;
  battle_finish(1);
  EXPECT_EQ(base_campaign_level, level + 1);
  EXPECT_GT(profile_money, after);
  std::u16string report = str(base_note_text);
  // Quit and Continue: the campaign comes back from the save with its story note.
  int32_t saved_money = profile_money;
  CampaignOffer offers[BASE_OFFERS];
  std::memcpy(offers, base_offers, sizeof offers);
  // A fresh start of the program: nothing of the campaign is in memory.
  base_campaign_level = 1, profile_money = 0, base_note_text = u"";
  std::memset(base_offers, 0, sizeof base_offers);
  std::memset(squad_roster, 0, sizeof squad_roster);
  ASSERT_EQ(squad_load_save(1), 1);
  battle_enter_base();
  EXPECT_EQ(base_campaign_level, level + 1);
  EXPECT_EQ(profile_money, saved_money);
  EXPECT_EQ(report.rfind(str(base_note_text), 0), 0u) << "the finished level's story note";
  EXPECT_FALSE(str(base_note_text).empty());
  EXPECT_EQ(std::memcmp(offers, base_offers, sizeof offers), 0) << "the same counters give the same offers";
}

// The contract kinds are the objective types: each name must tell the battle it starts, and the
// story levels of those objectives say the same.
TEST_F(CampaignBase, ContractNamesTellTheBattleTheyStart) {
  struct Case {
    int32_t kind, level;
    const char16_t *ru, *en, *ru_level, *en_level;
  } cases[] = {
      {5, 7, u"Разминирование", u"Bomb disposal", u"Три бомбы", u"Three Bombs"},
      {8, 9, u"Подрыв", u"Sabotage", u"Блоки машин", u"Machine Blocks"},
      {12, 10, u"Груз", u"Haul", u"За грузом", u"Supply Run"},
  };
  for (int32_t lang : {0, 1}) {
    cfg_language = lang;
    data_apply_language();
    for (const Case& c : cases) {
      EXPECT_EQ(str(base_objective_name(c.kind)), lang ? c.en : c.ru) << c.kind;
      EXPECT_EQ(str(battle_campaign_levels[c.level - 1].name), lang ? c.en_level : c.ru_level) << c.level;
      EXPECT_EQ(battle_campaign_levels[c.level - 1].objective, c.kind) << c.level;
    }
  }
}

// The roster's status line under the squad ends each of its sentences, in both languages.
TEST_F(CampaignBase, TheStatusLineEndsItsSentences) {
  for (int32_t lang : {0, 1}) {
    cfg_language = lang;
    data_apply_language();
    frame();
    frame();
    const UiFakeOp* line = drawn(str(data_text + 18112));
    ASSERT_NE(line, nullptr) << lang;
    std::u16string t = line->text();
    EXPECT_NE(t.find(lang ? u"upgrades. Click a soldier." : u"казармы. Выберите бойца."), std::u16string::npos)
        << lang;
  }
}

// The battle's loot switch reads like the autoplay switch above it: what it is, then on or off
// (no "do not pick up: no").
TEST_F(CampaignBase, TheLootSwitchNamesItsStateLikeTheAutoplaySwitch) {
  auto after_colon = [](int32_t at) {
    std::u16string t = str(data_text + at);
    size_t c = t.rfind(u": ");
    return c == std::u16string::npos ? std::u16string() : t.substr(c + 2);
  };
  auto before_colon = [](int32_t at) {
    std::u16string t = str(data_text + at);
    return t.substr(0, t.rfind(u": "));
  };
  for (int32_t lang : {0, 1}) {
    cfg_language = lang;
    data_apply_language();
    // 19670 is shown while the squad picks loot up, 19644 while it leaves it.
    EXPECT_EQ(after_colon(19670), after_colon(19611)) << lang;
    EXPECT_EQ(after_colon(19644), after_colon(19630)) << lang;
    EXPECT_EQ(before_colon(19644), before_colon(19670)) << lang;
  }
}

// The skill view's back button is the built-in text of the interface's language.
TEST_F(CampaignBase, TheSkillViewsBackButtonFollowsTheLanguage) {
  squad_panel_open = 1;
  roster_skill_view_open = 1;
  for (int32_t lang : {0, 1}) {
    cfg_language = lang;
    cfg_swap_texts();
    data_apply_language();
    frame();
    frame();
    EXPECT_NE(drawn(lang ? u"BACK" : u"НАЗАД"), nullptr) << lang;
    EXPECT_EQ(drawn(lang ? u"НАЗАД" : u"BACK"), nullptr) << lang;
  }
  roster_skill_view_open = 0;
}

// The campaign has no workshop: a soldier's item page offers no upgrade (which would lead to a
// building the campaign base does not show), and labels its lines and buttons without the
// server's catalogue.
TEST_F(CampaignBase, TheItemPagesNeedNoWorkshopAndNoCatalogue) {
  int32_t second = -1;  // an item the soldier may carry as the second item
  for (int32_t id = 0; id <= ITEM_ID_MAX && second < 0; id++)
    if (item_is_stockable(id) && unit_item_usable(squad_roster[1].kind, 1, id)) second = id;
  ASSERT_GE(second, 0);
  for (int32_t slot : {0, 1}) {
    squad_current_member = 1;
    squad_roster[1].item2 = slot ? second : -1;
    squad_detail_page = slot ? SQUAD_PAGE_ITEM2 : SQUAD_PAGE_WEAPON;
    frame();
    EXPECT_NE(drawn(str(data_text + 6000)), nullptr) << "the stash line is labelled";
    EXPECT_NE(drawn(str(data_text + (slot ? 6020 : 6012))), nullptr) << "the slot button is labelled";
    EXPECT_EQ(drawn(str(data_text + 30552)), nullptr) << "no way to the workshop building";
    for (const UiFakeOp* t : ui_fake_state.colour_passes())
      EXPECT_EQ(t->text().find(str(data_text + 28578)), std::u16string::npos) << "no upgrade line";
  }
  // Taking the second item off works from its labelled button: it goes back into the stash.
  int32_t stash = squad_stash_len;
  bool clicked = false;
  for (const UiFakeOp* t : ui_fake_state.colour_passes())
    if (t->text().rfind(str(data_text + 6020), 0) == 0 && !clicked) {
      click(t->glyphs[0].x + 2, t->glyphs[0].y + 2);
      clicked = true;
    }
  ASSERT_TRUE(clicked);
  EXPECT_EQ(squad_roster[1].item2, -1);
  EXPECT_EQ(squad_stash_len, stash + 1);
  EXPECT_EQ(base_tab, BASE_TAB_HANGAR);
  squad_detail_page = SQUAD_PAGE_NONE;
}

TEST_F(CampaignBase, EveryTextOfTheScreenIsAuthoredInBothLanguages) {
  const int32_t at[] = {18191, 18203, 18210, 18224, 18245, 18256, 18268, 18277, 18287, 18324, 18333, 18352,
                        18372, 18379, 18388, 18396, 18407, 18418, 18436, 18454, 18467, 18501, 18508, 18520,
                        18532, 18540, 18562, 18572, 18581, 18624, 18658, 18664, 18671, 18679, 18695, 16743,
                        1847,  1890,  1924,  1947,  1990,  7067,  255,   7076,  7085,  7093,  7108,  7127,
                        7134,  7143,  7149,  7159,  7172,  7177,  7184,  8478,  8491,  8508,  19113,
                        6000,  6012,  6020,  6030};
  for (int32_t lang : {0, 1}) {
    cfg_language = lang;
    data_apply_language();
    for (int32_t p : at) EXPECT_NE(data_text[p], 0) << "language " << lang << " text " << p;
    for (int32_t row = 0; row < BATTLE_CAMPAIGN_ROWS; row++) {
      EXPECT_NE(battle_campaign_levels[row].name[0], 0) << row;
      EXPECT_NE(battle_campaign_levels[row].text1[0], 0) << "briefing of row " << row;
      EXPECT_NE(battle_campaign_levels[row].text2[0], 0) << "report of row " << row;
    }
  }
}

}  // namespace

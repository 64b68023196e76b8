// The card deck: the slot count limits the active cards, the active list as it is stored and
// sent, the values the effects read, the bounded slot requirement, message 248 both ways, and
// the card screen's tiles at every shape of screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/input.h"
#include "app/settings.h"
#include "data/rules.h"
#include "net/net.h"
#include "net/pump.h"
#include "squad/cards.h"
#include "support/catalogue_file.h"
#include "support/click_areas.h"
#include "support/ui_fake.h"
#include "support/utf8_text.h"
#include "ui/ui.h"


namespace {

std::vector<uint8_t> deck_message(int32_t slots, std::vector<uint8_t> active, std::vector<uint8_t> levels) {
  std::vector<uint8_t> m(94, 0);
  m[0] = 94, m[1] = 0, m[2] = 248, m[3] = 1, m[4] = (uint8_t)slots, m[5] = 255;
  for (int32_t i = 0; i < 6; i++) m[8 + i] = i < (int32_t)active.size() ? active[i] : 255;
  for (int32_t c = 0; c < 16; c++) {
    m[14 + c] = c < (int32_t)levels.size() ? levels[c] : 0;
    m[30 + 4 * c] = (uint8_t)(c + 1), m[33 + 4 * c] = c == 15 ? 0x01 : 0;
  }
  return m;
}

void go_online() {
  net_test_capture = 1;
  online_mode = 1;
  net_state = NET_ONLINE;
}

}  // namespace

TEST(Cards, DeckMessageIsTakenWithCompactedActiveListAndClampedFields) {
  // Ids 20 and 255 are empty entries; a level above 3 counts as not owned; the slot count caps at 6.
  auto m = deck_message(9, {20, 3, 255, 7, 200, 1}, {1, 2, 0, 3, 9, 1, 0, 2});
  ASSERT_EQ(card_receive(m.data(), (int32_t)m.size()), 1);
  EXPECT_EQ(card_deck_received, 1);
  EXPECT_EQ(card_slot_count, 6);
  const uint8_t want_active[6] = {3, 7, 1, 255, 255, 255};
  EXPECT_EQ(std::memcmp(card_deck + 16, want_active, 6), 0);
  EXPECT_EQ(card_level(4), 0);
  EXPECT_EQ(card_level(3), 3);
  EXPECT_EQ(card_progress[0], 1);
  EXPECT_EQ(card_progress[15], 16 + (1 << 24));
}

TEST(Cards, WrongLengthsAndUnknownSubsAreRefusedWithoutChange) {
  auto m = deck_message(4, {1, 2}, {1, 1, 1});
  ASSERT_EQ(card_receive(m.data(), 94), 1);
  std::vector<uint8_t> before(card_deck, card_deck + 22);
  auto shorter = deck_message(2, {}, {});
  EXPECT_EQ(card_receive(shorter.data(), 93), 0);             // stated 94, given 93
  shorter[0] = 93;
  EXPECT_EQ(card_receive(shorter.data(), 93), 0);             // sub 1 must be 94
  uint8_t stats[39] = {39, 0, 248, 3};
  EXPECT_EQ(card_receive(stats, 39), 0);
  uint8_t lists[16] = {16, 0, 248, 2, 1};                     // one entry needs 15 bytes
  EXPECT_EQ(card_receive(lists, 16), 0);
  uint8_t unknown[4] = {4, 0, 248, 9};
  EXPECT_EQ(card_receive(unknown, 4), 0);
  uint8_t other_type[4] = {4, 0, 247, 1};
  EXPECT_EQ(card_receive(other_type, 4), 0);
  EXPECT_EQ(card_receive(nullptr, 0), 0);
  EXPECT_EQ(std::vector<uint8_t>(card_deck, card_deck + 22), before);
  EXPECT_EQ(card_slot_count, 4);
}

TEST(Cards, PlayerListsKeepValidCodesOnlyAndAtMost24Entries) {
  std::vector<uint8_t> m(5 + 10 * 30, 0);
  int32_t len = (int32_t)m.size();
  m[0] = (uint8_t)len, m[1] = (uint8_t)(len >> 8), m[2] = 248, m[3] = 2, m[4] = 30;
  // Entry 0: player 77 with codes 49 (too high), 0, 1, 48 | 64 (complete group), 0x80 | 5, 0x3F.
  const uint8_t codes[6] = {49, 0, 1, 48 | 64, 0x80 | 5, 0x3F};
  m[5] = 77;
  std::memcpy(&m[9], codes, 6);
  ASSERT_EQ(card_receive(m.data(), len), 1);
  EXPECT_EQ(card_player_list_count, 24);
  const uint8_t want[6] = {0, 0, 1, 48 | 64, 5, 0};
  EXPECT_EQ(std::memcmp(card_player_lists[0].codes, want, 6), 0);
  card_select_for_player(77);
  EXPECT_EQ(card_emblem_selection_set, 1);
  EXPECT_EQ(std::memcmp(card_emblem_selection, want, 6), 0);
  card_select_for_player(78);
  EXPECT_EQ(card_emblem_selection_set, 0);
  EXPECT_EQ(card_emblem_selection[3], 0);
}

TEST(Cards, StatisticsCapSharesAndDecideRarity) {
  uint8_t m[40] = {40, 0, 248, 3, 0xE8, 0x03};  // 1000 players
  m[8] = 0x10, m[9] = 0x27;                     // card 0: 10000 -> 1000
  m[10] = 4;                                    // card 1: 0.4 %
  m[12] = 30;                                   // card 2: 3 %
  m[14] = 200;                                  // card 3: 20 %
  ASSERT_EQ(card_receive(m, 40), 1);
  EXPECT_EQ(card_stats_total, 1000u);
  EXPECT_EQ(card_stats_permille[0], 1000);
  data_rules[2799] = 50, data_rules[2800] = 10, data_rules[2801] = 500;
  EXPECT_EQ(card_rarity(1), 2);
  EXPECT_EQ(card_rarity(2), 1);
  EXPECT_EQ(card_rarity(3), 0);
  data_rules[2801] = 1001;  // too few players counted: no rarity shown
  EXPECT_EQ(card_rarity(1), 0);
}

TEST(Cards, SlotCountLimitsActiveCardsAndRemovalKeepsOrder) {
  go_online();
  auto m = deck_message(4, {0, 1, 2, 3}, {1, 1, 1, 1, 2});
  ASSERT_EQ(card_receive(m.data(), 94), 1);
  EXPECT_EQ(card_free_slots(), 0);
  EXPECT_EQ(card_toggle_active(4), 0);  // no free slot
  EXPECT_EQ(card_is_active(4), 0);
  EXPECT_EQ(card_toggle_active(9), 0);  // not owned
  int32_t sent = net_test_sent_count;
  EXPECT_EQ(card_toggle_active(1), 1);  // off: the others keep their order
  const uint8_t after_off[6] = {0, 2, 3, 255, 255, 255};
  EXPECT_EQ(std::memcmp(card_deck + 16, after_off, 6), 0);
  EXPECT_EQ(net_test_sent_count, sent + 1);
  const uint8_t wire_off[10] = {10, 0, 248, 1, 0, 2, 3, 255, 255, 255};
  EXPECT_EQ(net_test_sent_length, 10);
  EXPECT_EQ(std::memcmp(net_test_sent, wire_off, 10), 0);
  EXPECT_EQ(card_free_slots(), 1);
  EXPECT_EQ(card_toggle_active(4), 1);  // appended after the others
  const uint8_t after_on[6] = {0, 2, 3, 4, 255, 255};
  EXPECT_EQ(std::memcmp(card_deck + 16, after_on, 6), 0);
}

TEST(Cards, IdsBeyondTheSlotCountAreNotActiveAndAreSentEmpty) {
  go_online();
  auto m = deck_message(2, {5, 6, 7}, {0, 0, 0, 0, 0, 1, 1, 1});
  ASSERT_EQ(card_receive(m.data(), 94), 1);
  EXPECT_EQ(card_is_active(7), 0);
  card_send_active();
  const uint8_t wire[10] = {10, 0, 248, 1, 5, 6, 255, 255, 255, 255};
  EXPECT_EQ(std::memcmp(net_test_sent, wire, 10), 0);
  card_request_deck();
  const uint8_t ask[4] = {4, 0, 248, 0};
  EXPECT_EQ(net_test_sent_length, 4);
  EXPECT_EQ(std::memcmp(net_test_sent, ask, 4), 0);
}

TEST(Cards, RequestsStayHomeWhileOffline) {
  net_test_capture = 1;
  online_mode = 0;
  net_state = NET_OFFLINE;
  int32_t sent = net_test_sent_count;
  card_request_deck();
  card_send_active();
  EXPECT_EQ(net_test_sent_count, sent);
}

TEST(Cards, EffectValuesNeedTheDeckTheSwitchAndAnActiveCard) {
  for (int32_t c = 0; c < 16; c++)
    for (int32_t l = 1; l <= 3; l++) data_rules[2706 + 6 * c + l - 1] = 100 * c + l;
  EXPECT_EQ(card_value(13, 2), 1302);
  EXPECT_EQ(card_value(13, 0), 0);
  EXPECT_EQ(card_value(16, 1), 0);
  auto m = deck_message(3, {13, 9}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 2});
  ASSERT_EQ(card_receive(m.data(), 94), 1);
  data_rules[2697] = 0;
  EXPECT_EQ(card_active_value(13), 0);  // cards switched off
  data_rules[2697] = 1;
  EXPECT_EQ(card_active_value(13), 1302);
  EXPECT_EQ(card_active_value(9), 903);
  EXPECT_EQ(card_active_value(7), 0);   // not active
}

TEST(Cards, GroupsFromRulesAndCompleteness) {
  // Cards 0..3 in group 1, card 4 an out-of-range group (counts as 0), the rest group 0.
  for (int32_t c = 0; c < 16; c++) data_rules[2802 + c] = c < 4 ? 1 : c == 4 ? 9 : 0;
  EXPECT_EQ(card_group(4), 0);
  EXPECT_EQ(card_group_complete(1), 0);  // deck not received
  auto m = deck_message(1, {}, {1, 2, 3, 1});
  ASSERT_EQ(card_receive(m.data(), 94), 1);
  int32_t size = 0;
  EXPECT_EQ(card_group_owned(1, &size), 4);
  EXPECT_EQ(size, 4);
  EXPECT_EQ(card_group_complete(1), 1);
  EXPECT_EQ(card_group_complete(3), 0);  // no card belongs to it
  EXPECT_EQ(card_style(2), 3 + 8);
  EXPECT_EQ(card_style(5), 0);
}

TEST(Cards, SlotRequirementStaysInsideTheRequirementEntries) {
  data_rules[2700] = 11, data_rules[2701] = 22, data_rules[2702] = 33;
  // The strip asks for slot i - rules[2698]; whatever the server sends, only 2700..2702 are read.
  const int32_t shifts[] = {0, 3, -2147483647 - 1, 2147483647, 1000000, -5};
  for (int32_t shift : shifts)
    for (int32_t slot = 0; slot < 6; slot++) {
      int32_t i = (int32_t)((uint32_t)slot - (uint32_t)shift);
      int32_t r = card_slot_requirement(i);
      EXPECT_TRUE(r == 11 || r == 22 || r == 33) << shift << " " << slot;
    }
  EXPECT_EQ(card_slot_requirement(1), 22);
}

TEST(Cards, FormatsShareAndMinutes) {
  struct Case {
    int32_t v;
    const char16_t* want;
  } cases[] = {{1000, u"100%"}, {125, u"12%"}, {95, u"9,5%"}, {90, u"9%"}, {3, u"0,3%"}};
  cfg_language = 0;
  for (const Case& c : cases) {
    char16_t buf[16];
    card_fmt_permille(buf, buf + 16, c.v);
    EXPECT_EQ(std::u16string(buf), std::u16string(c.want));
  }
  char16_t buf[16];
  cfg_language = 1;
  card_fmt_permille(buf, buf + 16, 95);
  EXPECT_EQ(std::u16string(buf), u"9.5%");
  card_fmt_min_sec(buf, buf + 16, 605);
  EXPECT_EQ(std::u16string(buf), u"10:05");
  card_fmt_min_sec(buf, buf + 16, 59);
  EXPECT_EQ(std::u16string(buf), u"0:59");
}

namespace {

// Lays the card screen out at the shape on the recording kit and names each fault of its tiles:
// a line of text that leaves its tile, runs under the tile's button, or lies over another line.
// A tile is a panel (its first fill, alpha 0.92) below the filter tabs; its button the 136 x 31
// fill drawn in it, with its label.
std::vector<std::string> card_tile_faults(const ScreenShape& shape, int32_t* tiles, int32_t* buttons) {
  using Box = UiFakeBox;
  auto inside = [](const Box& in, const Box& out) { return in.l >= out.l && in.r <= out.r && in.t >= out.t && in.b <= out.b; };
  auto apart = [](const Box& a, const Box& b) { return a.r <= b.l || b.r <= a.l || a.b <= b.t || b.b <= a.t; };
  ui_fake_install();
  click_areas_set_shape(shape);
  float s = ui_scale;
  card_screen(290, (float)shape.w / s - 310);
  const std::vector<UiFakeOp>& ops = ui_fake_state.ops;
  auto is_tile = [&](const UiFakeOp& o) {
    return o.kind == UiFakeOp::RECT && o.a == 0.92f && o.y > 250 * s && o.w > 200 * s && o.h > 80 * s;
  };
  std::vector<std::string> faults;
  *tiles = *buttons = 0;
  for (size_t i = 0; i < ops.size(); i++) {
    if (!is_tile(ops[i])) continue;
    int32_t tile_number = ++*tiles;
    Box tile{ops[i].x + 2.5f * s, ops[i].y + 2.5f * s, ops[i].x + ops[i].w - 2.5f * s, ops[i].y + ops[i].h - 2.5f * s};
    size_t end = i + 1;
    while (end < ops.size() && !is_tile(ops[end])) end++;
    Box button{0, 0, 0, 0};
    for (size_t k = i + 1; k < end; k++)
      if (ops[k].kind == UiFakeOp::RECT && std::fabs(ops[k].w - 136 * s) < 0.01f && std::fabs(ops[k].h - 31 * s) < 0.01f)
        button = {ops[k].x, ops[k].y, ops[k].x + ops[k].w, ops[k].y + ops[k].h};
    if (button.r > 0) ++*buttons;
    // Each line is drawn twice, its shadow first: both stay inside and clear of the button, the
    // lines themselves (their colour passes) clear of each other.
    std::vector<std::pair<Box, std::string>> lines;
    int32_t pass = 0;
    for (size_t k = i + 1; k < end; k++) {
      if (ops[k].kind != UiFakeOp::TEXT || ops[k].glyphs.empty()) continue;
      Box t = ui_fake_ink(ops[k]);
      bool label = button.r > 0 && inside(t, button);
      std::string what = "tile " + std::to_string(tile_number) + " \"" + test_utf8(ops[k].text()) + "\" at " +
                         std::to_string((int)std::lround(t.l / s)) + ", " + std::to_string((int)std::lround(t.t / s));
      if (!inside(t, tile)) faults.push_back(what + " leaves the tile by " +
                                             std::to_string(std::fmax(std::fmax(tile.l - t.l, t.r - tile.r),
                                                                      std::fmax(tile.t - t.t, t.b - tile.b)) / s));
      if (!label && button.r > 0 && !apart(t, button))
        faults.push_back(what + " runs " + std::to_string((t.r - button.l) / s) + " under the button");
      // Against each other the lines count one size high (their letters), not a whole line: two
      // lines set closer than 1.2 of their size apart still read apart.
      if (pass++ % 2 == 1 && !label) lines.push_back({{t.l, t.t, t.r, t.t + (t.b - t.t) / 1.2f}, what});
    }
    for (size_t a = 0; a < lines.size(); a++)
      for (size_t b = a + 1; b < lines.size(); b++)
        if (!apart(lines[a].first, lines[b].first)) faults.push_back(lines[a].second + " lies over " + lines[b].second);
  }
  return faults;
}

}  // namespace

// The card screen's sixteen tiles at every shape and in both languages with the interface
// font's own advances: every line of a tile stays inside it, clear of its button and of the
// other lines. The deck holds every level (a card not owned has no button), the widest counters
// and shares of every form (none, a fraction, all players). A tile's size follows the width of
// the screen in units alone (the screen is 1080 units high at every height), so the check lays
// the screen out at every ten units of width from 5:4 to 32:9 as well as at the named shapes:
// a layout tuned to a few widths holds there and fails between them (at 1280 x 768 the share
// line ran 11 units under the button, at 1366 x 768 in Russian 2). DV_SCREEN_SHAPES puts its
// sizes in place of all of these.
TEST(Cards, TheCardScreensTilesKeepEachLineInsideAndClearOfTheButton) {
  go_online();
  for (const char* lang : {"ru", "en"}) {
    test_load_content_language(lang);
    click_areas_real_font();
    data_rules[2697] = 1;
    std::vector<uint8_t> levels(16);
    for (int32_t c = 0; c < 16; c++) levels[c] = (uint8_t)(c % 4 == 3 ? 0 : 1 + c % 3);
    auto m = deck_message(6, {0, 5}, levels);
    for (int32_t c = 0; c < 16; c++)
      if (c % 3 == 1) m[30 + 4 * c] = 0xFF, m[31 + 4 * c] = 0x93, m[32 + 4 * c] = 0x35, m[33 + 4 * c] = 0x77;
    ASSERT_EQ(card_receive(m.data(), 94), 1);
    uint8_t stats[40] = {40, 0, 248, 3, 0x10, 0x27};
    for (int32_t c = 0; c < 16; c++) {
      int32_t share = c % 5 == 1 ? 1000 : c % 5 == 3 ? 0 : c * 9 % 60 + 1;
      stats[8 + 2 * c] = (uint8_t)share, stats[9 + 2 * c] = (uint8_t)(share >> 8);
    }
    ASSERT_EQ(card_receive(stats, 40), 1);
    std::vector<ScreenShape> shapes = {{1280, 768, "1280x768"}, {1366, 768, "1366x768"}};
    for (const ScreenShape& shape : screen_shapes(lang)) shapes.push_back(shape);
    const int32_t heights[] = {768, 900, 1050, 1200, 1440, 1600, 2160};
    for (int32_t units = 1350, k = 0; units <= 3840; units += 10, k++) {
      int32_t h = heights[k % 7];
      ScreenShape shape{(int32_t)std::lround((double)units * h / 1080.0), h, {}};
      std::snprintf(shape.name, sizeof shape.name, "%dx%d", (int)shape.w, (int)h);
      shapes.push_back(shape);
    }
    int32_t failing = 0;
    for (const ScreenShape& shape : screen_shapes_or_given(shapes)) {
      int32_t tiles = 0, buttons = 0;
      std::vector<std::string> faults = card_tile_faults(shape, &tiles, &buttons);
      EXPECT_EQ(tiles, 16) << lang << " " << shape.name;
      EXPECT_EQ(buttons, 12) << lang << " " << shape.name << ": a button on each card owned";
      if (faults.empty()) continue;
      // The first few shapes that fail, each with its first faults: one fault shows at many widths.
      if (++failing > 6) continue;
      std::string list;
      for (size_t f = 0; f < faults.size() && f < 4; f++) list += "\n  " + faults[f];
      ADD_FAILURE() << lang << " " << shape.name << ": " << faults.size() << " faults" << list;
    }
    EXPECT_EQ(failing, 0) << lang << ": shapes with a fault";
  }
  ui_backend = &ui_backend_gl;
}

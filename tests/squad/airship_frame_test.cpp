// The airship base frame and the airship page through the recording kit: healing costs and the
// infirmary's buttons, the sites list's order and pages, the tab column (a switch shows the new
// page from the next frame, its item pictures too; a short screen keeps every button above the
// airship button), and the airship page's stats lines, module costs, unusable module, level panel
// and tactics panel.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/clock.h"
#include "app/game_state.h"
#include "app/input.h"
#include "battle/abilities.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "net/catalogue.h"
#include "net/dispatch.h"
#include "net/net.h"
#include "net/pump.h"
#include "platform/plat.h"
#include "render/camera.h"
#include "squad/airship.h"
#include "squad/airship_draw.h"
#include "squad/base.h"
#include "squad/cards.h"
#include "squad/squad.h"
#include "squad/workshop.h"
#include "support/catalogue_file.h"
#include "support/click_areas.h"
#include "support/temp_dir.h"
#include "support/utf8_text.h"
#include "support/ui_fake.h"
#include "ui/frame.h"
#include "ui/item_preview.h"
#include "ui/notify.h"
#include "world/events.h"
#include "world/server_lists.h"
#include "world/world.h"


namespace {

struct AirshipFrame : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    net_test_capture = 1;
    plat_test_set_exe_path(dir.file("dunvarrowick").c_str());
    plat_test_set_file_time(true, 132000000000000000ull);
    app_clock_offset = 1000000 + 20000000;  // the game clock reads 1000000
    ui_fake_install();
    screen_w = 1920, screen_h = 1080, ui_scale = 1.0f;
    wmode = 1;
    online_mode = 0;
    net_state = NET_OFFLINE;
    net_request_cooldown = 0.0f;
    game_state = BASE;
    std::memset(profile_words, 0, sizeof profile_words);
    std::memset(squad_roster, 0, sizeof squad_roster);
    squad_count = 4;
    for (int32_t i = 0; i < 4; i++) squad_roster[i].name = u"X";
    data_rules[116] = 3600, data_rules[117] = 0;  // a wound takes an hour
    // Every catalogue text reads "C<slot>|" so the recorded lines show which texts were drawn.
    for (int32_t i = 0; i < CATALOG_SLOTS; i++) {
      char16_t* p = wstr_copy(catalog_text[i], u"C");
      wstr_copy(fmt_int(p, i), u"|");
    }
    mouse_x = mouse_y = 1;
    input_click = 0;
    // A card an earlier frame registered and never drew is dropped, as the end of a frame does.
    ui_draw_item_tooltips();
    ui_fake_clear();
  }
  void TearDown() override {
    plat_test_set_exe_path(nullptr);
    plat_test_set_file_time(false, 0);
    ui_backend = &ui_backend_gl;
  }
  static void wound(int32_t i, int32_t seconds_left) { profile_words[PROFILE_RECOVERY + i] = 1000000 + seconds_left; }
  static std::u16string drawn() {
    std::u16string all;
    for (const UiFakeOp* t : ui_fake_state.colour_passes()) all += t->text() + u"\n";
    return all;
  }
  static bool has(const std::u16string& s, const char* text) {
    return s.find(std::u16string(text, text + std::strlen(text))) != std::u16string::npos;
  }
  // The notice the world gives as a convoy comes into view ("World event nearby: Convoy"), in the
  // language of the content loaded: the base's frame shows it at the bottom.
  static void world_event_nearby() {
    const WorldEvent convoy{3, -2, 6, 1, 900};
    char16_t line[UI_NOTICE_MAX + 1];
    char16_t* end = line + UI_NOTICE_MAX + 1;
    wstr_copy_bounded(wstr_copy_bounded(line, end, catalog_text[1011]), end, world_event_title(&convoy));
    ui_notify(line);
  }
  // The item pictures the interface asked for so far, which the next frame's scene draws: each
  // one's item and its box in window pixels.
  static std::string pictures_asked() {
    std::string all;
    for (int32_t i = 0; i < ui_item_preview_count && i < UI_ITEM_PREVIEWS; i++) {
      const ItemPreview& p = ui_item_previews[i];
      char line[96];
      std::snprintf(line, sizeof line, "%d at %.2f,%.2f %.2fx%.2f; ", p.id, p.x, p.y, p.w, p.h);
      all += line;
    }
    return all;
  }
  // One frame of the base with every click area and text it lays out recorded.
  static void recorded_frame() {
    ui_fake_clear();
    ui_click_frame_begin();
    ui_click_area_count = ui_click_text_count = 0;
    ui_click_recording = 1;
    base_airship_frame();
    ui_click_recording = 0;
  }
  // The control of that place among those the function of that name laid out in the recorded
  // frame (null: none).
  static const UiClickArea* recorded_control(const char* function, int32_t index) {
    int32_t seen = 0;
    for (int32_t i = 0; i < ui_click_area_count; i++) {
      const UiClickArea& a = ui_click_areas[i];
      if (a.kind == UI_CLICK_CONTROL && a.site.function && !std::strcmp(a.site.function, function) && seen++ == index)
        return &a;
    }
    return nullptr;
  }
  // One frame of the base with the pointer at (x, y) units (off every control when x < 0), the
  // button pressed when click is set.
  static void frame_with(float x, float y, int32_t click) {
    ui_fake_clear();
    if (x >= 0) mouse_x = (int32_t)x, mouse_y = (int32_t)y;
    else mouse_x = mouse_y = 1;
    input_click = click;
    base_airship_frame();
  }
  // One frame with a click at (x, y) units (no click when x < 0). The click comes as the player
  // makes it: a frame of the base as it stands with the pointer there first, then the frame that
  // takes the press.
  static void frame(float x = -1, float y = -1) {
    if (x >= 0) frame_with(x, y, 0);
    frame_with(x, y, x >= 0);
  }
  // The notices the server's offers raise through the dispatcher, each added to the one still
  // shown, in the language loaded: from one amount up to the 118 characters a notice holds, the
  // longest line the game writes on the result line.
  static std::vector<std::u16string> grown_notices() {
    std::vector<std::u16string> notices;
    ui_notice_time = 0.0f;
    for (int32_t k = 0; k < 24; k++) {
      const int32_t amount = 12345 + 1111 * k;
      uint8_t m[16] = {16, 0, 194, 0, 0, (uint8_t)(k % 7)};
      m[14] = (uint8_t)amount, m[15] = (uint8_t)(amount >> 8);
      net_dispatch(m, 16);
      if (!notices.empty() && notices.back() == ui_notice_text) break;
      notices.push_back(ui_notice_text);
    }
    EXPECT_EQ(notices.back().size(), (size_t)UI_NOTICE_MAX) << "the notice grows to its full length";
    ui_notice_time = 0.0f;
    return notices;
  }
  // The next frame drawn (frame(), which begins the kit's frame) is one of its own, as the game
  // begins one: counted past the last, so that the result line takes its place afresh, with
  // nothing recorded yet. The kit's frame is not begun here: a frame begun and ended with nothing
  // drawn would be the one the player saw, and would close every window it did not draw.
  static void begin_frame() {
    app_frame_count += 2;
    ui_click_area_count = ui_click_text_count = 0;
  }
  // The banner of a world the server manages, drawn before the page, stands where nothing of the
  // page lies over its text: a control or a panel laid out after it there would hide what it says.
  static void expect_banner_in_view() {
    std::u16string head(catalog_text[1446]);
    head = head.substr(0, std::min<size_t>(head.size(), UI_CLICK_TEXT_UNITS - 1));
    for (int32_t i = 0; i < ui_click_text_count; i++) {
      const UiClickText& t = ui_click_texts[i];
      if (std::u16string(t.text) != head) continue;
      for (int32_t k = t.areas; k < ui_click_area_count; k++) {
        const UiClickArea& a = ui_click_areas[k];
        if (a.kind == UI_CLICK_COVER) continue;  // the result line, held off the banner above
        bool meet = std::fmin(t.x + t.w, a.x + a.w) - std::fmax(t.x, a.x) > 0.5f &&
                    std::fmin(t.ink_bottom, a.y + a.h) - std::fmax(t.ink_top, a.y) > 0.5f;
        EXPECT_FALSE(meet) << "the banner's text lies under " << (a.site.function ? a.site.function : "?") << " at "
                           << a.x / ui_scale << ", " << a.y / ui_scale;
      }
      return;
    }
    ADD_FAILURE() << "the banner's text is not drawn";
  }
  // Draws the frame with the line as the notice and holds the result line off every control and
  // the server's banner (click_area_faults: no area under a cover drawn after it) and off every
  // text drawn before it, the top bar's names and figures too; the line shows whole inside its
  // band. Before it the long notice beside the emblem picker at 5:4 stood in the top bar's band
  // over the figures the purchase had just changed, and the line below the card screen's tiles
  // stood on the banner.
  static void expect_line_hides_nothing(const std::u16string& line) {
    SCOPED_TRACE(std::to_string(line.size()) + " characters: " + test_utf8(line));
    begin_frame();
    wstr_copy(ui_notice_text, line.c_str());
    ui_notice_time = 4.0f, ui_result_time = 0.0f;
    frame();
    for (const std::string& fault : click_area_faults(screen_w, screen_h)) ADD_FAILURE() << fault;
    int32_t cover = -1;
    for (int32_t i = 0; i < ui_click_area_count; i++)
      if (ui_click_areas[i].kind == UI_CLICK_COVER && ui_click_areas[i].site.function &&
          !std::strcmp(ui_click_areas[i].site.function, "result_line"))
        cover = i;
    ASSERT_GE(cover, 0) << "no result line";
    const UiClickArea& c = ui_click_areas[cover];
    auto meets = [&](float l, float t, float r, float b) {
      return std::fmin(r, c.x + c.w) - std::fmax(l, c.x) > 0.5f && std::fmin(b, c.y + c.h) - std::fmax(t, c.y) > 0.5f;
    };
    for (int32_t i = 0; i < ui_click_text_count; i++) {
      const UiClickText& t = ui_click_texts[i];
      if (t.areas <= cover && meets(t.x, t.ink_top, t.x + t.w, t.ink_bottom))
        ADD_FAILURE() << "the line hides \"" << test_utf8(std::u16string(t.text)) << "\" at " << t.x / ui_scale << ", "
                      << t.y / ui_scale;
    }
    // The banner of a world the server manages: the fill its text stands on.
    const std::vector<UiFakeOp>& ops = ui_fake_state.ops;
    bool banner = false;
    for (size_t j = 0; j < ops.size() && !banner; j++) {
      if (ops[j].kind != UiFakeOp::TEXT || ops[j].text() != catalog_text[1446]) continue;
      UiFakeBox ink = ui_fake_ink(ops[j]);
      for (size_t k = j; k-- > 0 && !banner;) {
        const UiFakeOp& r = ops[k];
        if (r.kind != UiFakeOp::RECT || r.x > ink.l || r.x + r.w < ink.r || r.y > ink.t || r.y + r.h < ink.b) continue;
        banner = true;
        EXPECT_FALSE(meets(r.x, r.y, r.x + r.w, r.y + r.h)) << "the line stands on the banner";
      }
    }
    EXPECT_EQ(banner, world_server_managed() != 0) << "the banner shows while the server manages the world";
    if (world_server_managed()) expect_banner_in_view();
    std::u16string shown;
    for (const UiFakeOp* o : ui_fake_state.colour_passes()) {
      UiFakeBox ink = ui_fake_ink(*o);
      if (o->glyphs.empty() || ink.l < c.x || ink.r > c.x + c.w || ink.t < c.y || ink.b > c.y + c.h) continue;
      shown += (shown.empty() ? u"" : u" ") + o->text();
    }
    EXPECT_EQ(test_utf8(shown), test_utf8(line)) << "the whole line inside its band";
  }
};

}  // namespace

TEST_F(AirshipFrame, HealCostFollowsHealthAndHalvesOnTheHospitalShip) {
  struct Case {
    int32_t left, health, cost, cost_type4;
  } cases[] = {{0, 100, 0, 0}, {3600, 10, 9, 5}, {1800, 55, 5, 3}, {36, 99, 1, 1}};
  for (const Case& c : cases) {
    wound(0, c.left);
    profile_words[PROFILE_AIRSHIP] = 0;
    EXPECT_EQ(squad_health_percent(0), c.health) << c.left;
    EXPECT_EQ(squad_heal_cost(0), c.cost) << c.left;
    profile_words[PROFILE_AIRSHIP] = (1 << 4) | (4 << 8);
    EXPECT_EQ(squad_heal_cost(0), c.cost_type4) << c.left;
  }
  EXPECT_EQ(squad_heal_cost(-1), 0);
  EXPECT_EQ(squad_heal_cost(7), 0);
}

TEST_F(AirshipFrame, HealingPaysOfflineAndAsksOnline) {
  wound(1, 1800);
  profile_words[PROFILE_CURRENCY3] = 4;
  EXPECT_EQ(squad_heal(1), 0);  // costs 5
  EXPECT_EQ(squad_recovery_left(1), 1800);
  profile_words[PROFILE_CURRENCY3] = 7;
  EXPECT_EQ(squad_heal(1), 1);
  EXPECT_EQ(profile_words[PROFILE_CURRENCY3], 2);
  EXPECT_EQ(squad_recovery_left(1), 0);
  EXPECT_EQ(squad_heal(1), 0);  // healthy: nothing to pay
  wound(2, 3600);
  profile_words[PROFILE_CURRENCY3] = 9;
  online_mode = 1, net_state = NET_ONLINE;
  EXPECT_EQ(squad_heal(2), 1);
  const uint8_t want[6] = {6, 0, 27, PA_HEAL_SOLDIER, 2, 0};
  EXPECT_EQ(std::memcmp(net_test_sent, want, 6), 0);
  EXPECT_EQ(profile_words[PROFILE_CURRENCY3], 9);  // the server decides
}

TEST_F(AirshipFrame, InfirmaryWithSuppliesForOneWoundOnly) {
  base_tab = BASE_TAB_INFIRMARY;
  wound(0, 1800);  // costs 5
  wound(2, 3600);  // costs 9
  profile_words[PROFILE_CURRENCY3] = 6;
  frame();
  std::u16string s = drawn();
  EXPECT_TRUE(has(s, "C1467|")) << "where supplies come from";
  EXPECT_TRUE(has(s, "C1474|14"));
  // Rows start at 268 with the explanation; four rows of 76: heal-all at 268 + 304 + 4.
  frame(300, 268 + 304 + 20);
  EXPECT_EQ(profile_words[PROFILE_CURRENCY3], 6) << "heal-all is disabled";
  frame(640 + 158 + 10, 268 + 2 * 76 + 20);  // member 2's own button: 9 > 6, disabled
  EXPECT_GT(squad_recovery_left(2), 0);
  frame(640 + 158 + 10, 268 + 20);  // member 0: 5 <= 6
  EXPECT_EQ(squad_recovery_left(0), 0);
  EXPECT_EQ(profile_words[PROFILE_CURRENCY3], 1);
  profile_words[PROFILE_CURRENCY3] = 0;
  wound(0, 0), wound(2, 0);
  frame();
  EXPECT_TRUE(has(drawn(), "C1476|")) << "everyone is healthy";
}

TEST_F(AirshipFrame, SitesGroupByFlagThenCategoryAndPageThrough) {
  base_site_count = 13;
  for (int32_t i = 0; i < 13; i++) {
    std::memset(base_site_records[i], 0, BASE_SITE_RECORD_BYTES);
    base_site_records[i][SITE_CELL_X] = (uint8_t)i;
    base_site_records[i][SITE_KIND] = (uint8_t)(3 - i % 4);
    base_site_records[i][SITE_FLAGS] = i == 0 ? 1 : 0;
  }
  int32_t order[BASE_SITES_MAX];
  ASSERT_EQ(base_sites_order(order), 13);
  // Category 0 first (records 3, 7, 11), flag-bit-0 record 0 last.
  EXPECT_EQ(order[0], 3);
  EXPECT_EQ(order[1], 7);
  EXPECT_EQ(order[2], 11);
  EXPECT_EQ(order[12], 0);
  base_tab = BASE_TAB_SITES;
  base_sites_page = 0;
  frame();
  std::u16string s = drawn();
  EXPECT_TRUE(has(s, "C1487|"));
  EXPECT_FALSE(has(s, "C1483|0, 0]")) << "record 0 is on the second page";
  frame(320, 250 + 46 * 12 + 10);
  EXPECT_EQ(base_sites_page, 1);
  frame();
  EXPECT_TRUE(has(drawn(), "C1483|0, 0]"));
  frame(320, 250 + 46 * 1 + 10);  // one row on the last page
  EXPECT_EQ(base_sites_page, 0) << "wraps to the first page";
  base_sites_page = 9;  // beyond the last page
  frame();
  EXPECT_EQ(base_sites_page, 1);
}

TEST_F(AirshipFrame, ATabSwitchShowsTheNewPageFromTheNextFrame) {
  base_tab = BASE_TAB_HANGAR;
  frame(100, 84 + 64 * 7 + 20);  // Statistics
  EXPECT_EQ(base_tab, BASE_TAB_STATS);
  EXPECT_FALSE(has(drawn(), "C1477|"));
  frame();
  EXPECT_TRUE(has(drawn(), "C1477|"));
  frame(100, 960 + 40);  // the airship button resets the sub-tab
  base_airship_subtab = 2;
  frame(100, 960 + 40);
  EXPECT_EQ(base_tab, BASE_TAB_AIRSHIP);
  EXPECT_EQ(base_airship_subtab, 0);
}

TEST_F(AirshipFrame, ShortScreenKeepsEveryTabAboveTheAirshipButton) {
  screen_h = 700;  // 700 units high
  base_tab = BASE_TAB_HANGAR;
  float step = (700 - 72 - 72) * 0.1f;  // 55.6
  frame(100, 76 + step * 9 + 10);       // Outposts, the last tab
  EXPECT_EQ(base_tab, BASE_TAB_OUTPOSTS);
  EXPECT_LT(76 + step * 9 + step - 8, 700 - 72);
  frame(100, 700 - 72 + 10);
  EXPECT_EQ(base_tab, BASE_TAB_AIRSHIP);
}

TEST_F(AirshipFrame, ModuleCostsFollowTheRules) {
  data_rules[49] = 150, data_rules[50] = 5, data_rules[127] = 1, data_rules[128] = 2;
  EXPECT_EQ(base_airship_module_parts_cost(4), 0);
  EXPECT_EQ(base_airship_module_parts_cost(5), 1);
  EXPECT_EQ(base_airship_module_parts_cost(9), 5);
  EXPECT_EQ(base_airship_module_money_cost(0), 150);
  EXPECT_EQ(base_airship_module_money_cost(4), 750);
  EXPECT_EQ(base_airship_module_gate(0), 1);
  EXPECT_EQ(base_airship_module_gate(5), 3);
  data_rules[128] = 0;  // no division by zero
  EXPECT_EQ(base_airship_module_gate(5), 6);
}

TEST_F(AirshipFrame, AirshipPageModulesLevelPanelAndTactics) {
  online_mode = 1, net_state = NET_ONLINE;
  base_tab = BASE_TAB_AIRSHIP;
  base_airship_subtab = 0;
  data_rules[8 * 0 + 1 + 6] = 0;  // type 0 carries no bombs
  std::memset(base_airship_modules, 0, sizeof base_airship_modules);
  base_airship_modules[0][3] = 10;
  frame();
  std::u16string s = drawn();
  EXPECT_TRUE(has(s, "C2092|")) << "module 2 unusable";
  EXPECT_FALSE(has(s, "C2085|")) << "no button for module 2";
  EXPECT_FALSE(has(s, "C2086|")) << "no button at level 10";
  EXPECT_TRUE(has(s, "C2088|"));
  EXPECT_TRUE(has(s, "C2094|")) << "1920 units leave room for the tactics panel";
  screen_w = 1260;
  frame();
  EXPECT_FALSE(has(drawn(), "C2094|"));
  screen_w = 1920;
  base_airship_subtab = 2;
  base_airship_level = 9;
  frame();
  s = drawn();
  EXPECT_TRUE(has(s, "C1441|"));
  EXPECT_FALSE(has(s, "C1440|"));
  base_airship_level = 3;
  frame();
  EXPECT_TRUE(has(drawn(), "C1440|"));
}

// The airship model beside the airship page takes a click that launches the airship: wherever
// the mouse shows the model's hint, the kit knows the click area it lies in.
TEST_F(AirshipFrame, TheAirshipModelTakesItsClickInARecordedArea) {
  online_mode = 1, net_state = NET_ONLINE;
  base_tab = BASE_TAB_AIRSHIP;
  cam_update();
  int32_t hovered = 0;
  // Down the middle of the room right of the page, where the model stands.
  for (int32_t y = 100; y < 1000; y += 20) {
    mouse_x = 1120, mouse_y = y, input_click = 0;
    // The frame the player sees with the pointer there, and the next one, recorded, which answers it.
    ui_fake_clear();
    base_airship_frame();
    recorded_frame();
    if (!base_airship_hover) continue;
    hovered++;
    EXPECT_TRUE(click_areas_recorded_control_at(1120.0f, (float)y)) << "the model's hint at y " << y;
  }
  ui_click_areas_reset();
  EXPECT_GT(hovered, 0) << "the model shows its hint down the room";
}

// Each module row in both languages, at 1920 x 1080 and 1280 x 720, with the interface font's own
// advances: the level ("Уровень 9 / 10") ends before the row's button and starts after the name,
// and the cost line ends clear of the row's right-hand rivets with figures of five digits.
TEST_F(AirshipFrame, ModuleRowsKeepTheLevelOffTheButtonAndTheCostInsideTheRow) {
  static std::vector<uint8_t> atlas(1024 * 1024);
  ASSERT_EQ(ui_font_rasterise(atlas.data()), 1);
  online_mode = 1, net_state = NET_ONLINE;
  base_tab = BASE_TAB_AIRSHIP;
  base_airship_subtab = 0;
  profile_money = 2000000000, profile_parts = 0;
  const uint8_t levels[AIRSHIP_MODULES] = {0, 9, 9, 10, 5, 9};
  for (int32_t s = 0; s < AIRSHIP_MODULES; s++) base_stock_counters[s] = 99999;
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
  for (const char* lang : {"ru", "en"}) {
    test_load_content_language(lang);
    data_rules[49] = 1500;  // money costs of five digits
    for (int32_t t = 0; t < AIRSHIP_TYPES; t++) std::memcpy(base_airship_modules[t], levels, sizeof levels);
    std::u16string level_word = catalog_text[1727], cost_word = catalog_text[1012];
    for (int32_t h : {1080, 720}) {
      screen_w = h * 16 / 9, screen_h = h, ui_scale = (float)h / 1080.0f;
      float sc = ui_scale;
      frame();
      std::vector<const UiFakeOp*> buttons, rows;
      for (const UiFakeOp* r : ui_fake_state.rects()) {
        if (std::fabs(r->w - 116 * sc) < 0.01f && std::fabs(r->h - 26 * sc) < 0.01f) buttons.push_back(r);
        if (std::fabs(r->w - 532 * sc) < 0.01f && r->h > 60 * sc) rows.push_back(r);
      }
      ASSERT_EQ(rows.size(), (size_t)AIRSHIP_MODULES) << lang << " " << h;
      int32_t levels_seen = 0, costs_seen = 0;
      for (const UiFakeOp* o : ui_fake_state.colour_passes()) {
        std::u16string text = o->text();
        float y = o->glyphs.empty() ? 0 : o->glyphs[0].y, left, right;
        ink(o, &left, &right);
        const UiFakeOp* row = nullptr;
        for (const UiFakeOp* r : rows)
          if (y >= r->y && y < r->y + r->h) row = r;
        if (!row) continue;
        if (text.rfind(level_word, 0) == 0) {
          levels_seen++;
          // The level's line holds the name before it and the button after it.
          for (const UiFakeOp* b : buttons)
            if (b->y >= row->y && b->y < row->y + row->h) {
              EXPECT_LE(right, b->x - 4 * sc) << lang << " " << h;
            }
          for (int32_t s = 0; s < AIRSHIP_MODULES; s++)
            for (const UiFakeOp* n : ui_fake_state.colour_passes())
              if (n->text() == catalog_text[2072 + s] && n->glyphs[0].y >= row->y && n->glyphs[0].y < row->y + row->h) {
                float name_left, name_right;
                ink(n, &name_left, &name_right);
                EXPECT_LE(name_right + 8 * sc, left) << lang << " " << h << " module " << s;
              }
        } else if (text.rfind(cost_word, 0) == 0) {
          costs_seen++;
          // The row's rivets reach 11 units in from its right edge.
          EXPECT_LE(right, row->x + row->w - 11 * sc) << lang << " " << h;
        }
      }
      EXPECT_EQ(levels_seen, AIRSHIP_MODULES) << lang << " " << h;
      EXPECT_GE(costs_seen, 4) << lang << " " << h;
    }
  }
}

// The airship page's two stats lines in both languages, for every type: the first shows the
// airship's handling (the rating its rudders raise), the second the dodge chance in air combat it
// gives (ten more for the escort, at most 75), and only that one is called the dodge: both said
// "dodge", "… crew 6, dodge 15" over "… volley 6, dodge 25%" for the escort.
TEST_F(AirshipFrame, TheStatsLinesSayTheDodgeOnce) {
  base_tab = BASE_TAB_AIRSHIP;
  base_airship_subtab = 0;
  for (const char* lang : {"en", "ru"}) {
    test_load_content_language(lang);
    std::u16string dodge = lang[0] == 'e' ? u"dodge" : u"уклон";
    for (int32_t t = 0; t < AIRSHIP_TYPES; t++) {
      profile_words[PROFILE_AIRSHIP] = t << 8;
      int32_t s[AIRSHIP_STATS];
      base_airship_stats(t, s);
      frame();
      std::u16string first, second;
      for (const UiFakeOp* o : ui_fake_state.colour_passes()) {
        if (o->text().rfind(data_text + 28257, 0) == 0) first = o->text();
        if (o->text().rfind(catalog_text[2033], 0) == 0) second = o->text();
      }
      std::string at = std::string(lang) + " type " + std::to_string(t) + ": " + test_utf8(first) + " / " +
                       test_utf8(second);
      char16_t n[12];
      fmt_int(n, s[3]);
      EXPECT_NE(first.find(std::u16string(catalog_text[2066]) + n), std::u16string::npos) << at;
      fmt_int(n, std::min(s[3] + (t == 1 ? 10 : 0), 75));
      EXPECT_NE(second.find(std::u16string(data_text + 28227) + n + u"%"), std::u16string::npos) << at;
      size_t said = 0;
      for (const std::u16string& line : {first, second})
        for (size_t at_ = line.find(dodge); at_ != std::u16string::npos; at_ = line.find(dodge, at_ + 1)) said++;
      EXPECT_EQ(said, 1u) << at;
    }
  }
}

TEST_F(AirshipFrame, TacticsClickStoresTheOptionAndAsksTheServer) {
  online_mode = 1, net_state = NET_ONLINE;
  base_tab = BASE_TAB_AIRSHIP;
  float m = 500, px = 1920 - m - 24, bw = (m - 48) / 3;
  // Row 1, second group, option 2: byte 3.
  frame(px + 16 + (bw + 8) * 2 + 10, 132 + 280 + 182 + 10);
  EXPECT_EQ(base_air_tactics[3], 2);
  const uint8_t want[6] = {6, 0, 27, PA_SET_AIR_TACTIC, 3, 2};
  EXPECT_EQ(std::memcmp(net_test_sent, want, 6), 0);
  // Offline the buttons are disabled.
  online_mode = 0, net_state = NET_OFFLINE;
  frame(px + 16 + 10, 132 + 280 + 182 + 10);
  EXPECT_EQ(base_air_tactics[3], 2);
}

TEST_F(AirshipFrame, DeckBarOpensTheCardScreenAndAClickOutsideClosesIt) {
  online_mode = 1, net_state = NET_ONLINE;
  data_rules[2697] = 1;
  uint8_t m[94] = {94, 0, 248, 1, 2, 255};
  for (int32_t i = 8; i < 14; i++) m[i] = 255;
  m[14 + 5] = 2;
  ASSERT_EQ(card_receive(m, 94), 1);
  base_tab = BASE_TAB_SHIPYARD;
  frame(290 + 510 + 20, 1080 - 236 + 30);  // the deck bar's button
  EXPECT_EQ(card_screen_open, 1);
  const uint8_t ask[4] = {4, 0, 248, 0};
  EXPECT_EQ(net_test_sent_length, 4);
  EXPECT_EQ(std::memcmp(net_test_sent, ask, 4), 0);
  frame();
  frame(600, 70);  // right of 270, below 66, above 78: no control there
  EXPECT_EQ(card_screen_open, 0);
  card_screen_open = 1;
  base_tab = BASE_TAB_STATS;
  frame();
  EXPECT_EQ(card_screen_open, 0) << "leaving the shipyard closes the deck";
}

// Card 13 speeds the airship's steps; the world's step time already carries it, so the
// shipyard's cards show that time as it is.
TEST_F(AirshipFrame, TheShipyardShowsTheStepTimeWithCard13Once) {
  for (int32_t c = 0; c < 16; c++) data_rules[2706 + 6 * c] = 20;
  data_rules[2697] = 1;
  uint8_t m[94] = {94, 0, 248, 1, 2, 255};
  m[8] = 13, m[9] = 255, m[10] = 255, m[11] = 255, m[12] = 255, m[13] = 255;
  m[14 + 13] = 1;
  ASSERT_EQ(card_receive(m, 94), 1);
  ASSERT_EQ(card_active_value(13), 20);
  base_tab = BASE_TAB_SHIPYARD;
  frame();
  // Each card shows the world's step time (card 13 already in it) in tenths, as it is.
  for (int32_t t : {0, 5}) {
    int32_t tenths = (int32_t)(ship_step_seconds(t) * 10.0f + 0.5f);
    std::string want = "C1306|" + std::to_string(tenths / 10);
    if (tenths % 10) want += "," + std::to_string(tenths % 10);
    want += "C1307|";
    EXPECT_TRUE(has(drawn(), want.c_str())) << want;
  }
}

// The emblem picker below the shipyard's cards, with a shape chosen (so the colours' row shows)
// that differs from the saved emblem (so the undo button shows), with the interface font's own
// advances. On 16:9 screens the panel is 666 units wide, and it keeps that width on the narrower
// 16:10, 4:3 and 5:4 screens: the cells, the save button, the note under it and the undo button
// stand inside it, clear of its border, the rivets and the cells, each label inside its button,
// in both languages and at every shape. A panel at its full 820 units keeps the column beside the
// first row at x + 648. A click on each button still does what it says (on 16:10 a click on Undo
// picked the fifth colour that stood under it), and the colours show as the emblem wears them,
// not turned amber by the interface's theme.
TEST_F(AirshipFrame, EmblemPickerKeepsItsButtonsAndNoteInsideThePanel) {
  static std::vector<uint8_t> atlas(1024 * 1024);
  ASSERT_EQ(ui_font_rasterise(atlas.data()), 1);
  ui_theme = 1;
  base_tab = BASE_TAB_SHIPYARD;
  const int32_t saved = 1 + 7 * 2 + 4, chosen = 1 + 7 * 5 + 1;
  using Box = UiFakeBox;
  auto inside = [](const Box& in, const Box& out) { return in.l >= out.l && in.r <= out.r && in.t >= out.t && in.b <= out.b; };
  auto apart = [](const Box& a, const Box& b) { return a.r <= b.l || b.r <= a.l || a.b <= b.t || b.b <= a.t; };
  struct Case {
    int32_t w, h;
    float panel_w;  // min(820, W - 1254) in units
  } cases[] = {{1920, 1080, 666}, {1280, 720, 666}, {1680, 1050, 666}, {1280, 800, 666}, {1024, 768, 666},
               {1280, 1024, 666}, {2560, 1080, 820}, {3440, 1440, 820}, {3840, 1080, 820}};
  for (const char* lang : {"ru", "en"}) {
    test_load_content_language(lang);
    const std::u16string save = data_text + 30792, note = data_text + 30802, undo = data_text + 30812;
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(lang) + " " + std::to_string(c.w) + "x" + std::to_string(c.h));
      screen_w = c.w, screen_h = c.h, ui_scale = (float)c.h / 1080.0f;
      float sc = ui_scale, px = 290 * sc, py = (1080 - 156) * sc;
      base_emblem = saved, base_emblem_choice = chosen;
      frame();
      const std::vector<UiFakeOp>& ops = ui_fake_state.ops;
      // The panel's fill, then everything drawn in it up to the next panel.
      size_t first = ops.size();
      for (size_t i = 0; i < ops.size() && first == ops.size(); i++)
        if (ops[i].kind == UiFakeOp::RECT && std::fabs(ops[i].x - px) < 0.01f && std::fabs(ops[i].y - py) < 0.01f &&
            std::fabs(ops[i].h - 140 * sc) < 0.01f && ops[i].w > 100 * sc)
          first = i;
      ASSERT_LT(first, ops.size()) << "no picker panel";
      EXPECT_NEAR(ops[first].w, c.panel_w * sc, 0.01f);
      // Inside the border (2.5 units) and clear of the corner rivets (3 units around 8 in).
      Box panel{px + 2.5f * sc, py + 2.5f * sc, px + (c.panel_w - 2.5f) * sc, py + 137.5f * sc};
      std::vector<Box> rivets, cells;
      for (float rx : {8.0f, c.panel_w - 8.0f})
        for (float ry : {8.0f, 132.0f}) rivets.push_back({px + (rx - 3) * sc, py + (ry - 3) * sc, px + (rx + 3) * sc, py + (ry + 3) * sc});
      for (int32_t j = 0; j <= 8; j++) cells.push_back({px + (120 + 58 * j) * sc, py + 14 * sc, px + (166 + 58 * j) * sc, py + 60 * sc});
      for (int32_t j = 0; j < 7; j++) cells.push_back({px + (178 + 58 * j) * sc, py + 80 * sc, px + (224 + 58 * j) * sc, py + 126 * sc});
      for (const Box& cell : cells) EXPECT_TRUE(inside(cell, panel)) << "a cell in the panel: " << cell.l / sc - 290;
      // Each colour's cell shows the chosen shape in that colour as given.
      static const float k_worn[7][3] = {{0.9f, 0.25f, 0.2f},   {0.95f, 0.6f, 0.15f}, {0.95f, 0.9f, 0.3f}, {0.35f, 0.8f, 0.35f},
                                         {0.3f, 0.6f, 0.95f},   {0.65f, 0.4f, 0.9f},  {0.92f, 0.92f, 0.92f}};
      for (int32_t j = 0; j < 7; j++) {
        const Box& cell = cells[9 + j];
        bool worn = false;
        for (size_t i = first; i < ops.size(); i++) {
          const UiFakeOp& o = ops[i];
          worn = worn || (o.kind == UiFakeOp::RECT && o.x > cell.l && o.x + o.w < cell.r && o.y > cell.t && o.y + o.h < cell.b &&
                          o.r == k_worn[j][0] && o.g == k_worn[j][1] && o.b == k_worn[j][2]);
        }
        EXPECT_TRUE(worn) << "colour " << j << " as the emblem wears it";
      }
      // A button's fill (alpha 0.95) is the last such rectangle before its label's shadow pass.
      auto button = [&](const std::u16string& label, Box* body, Box* text) {
        for (size_t i = first; i + 1 < ops.size(); i++) {
          if (ops[i + 1].kind != UiFakeOp::TEXT || ops[i + 1].text() != label) continue;
          *text = ui_fake_ink(ops[i + 1]);
          for (size_t k = i; k > first; k--)
            if (ops[k].kind == UiFakeOp::RECT && std::fabs(ops[k].a - 0.95f) < 0.001f) {
              *body = {ops[k].x, ops[k].y, ops[k].x + ops[k].w, ops[k].y + ops[k].h};
              return true;
            }
        }
        return false;
      };
      Box save_box, save_text, undo_box, undo_text;
      ASSERT_TRUE(button(save, &save_box, &save_text));
      ASSERT_TRUE(button(undo, &undo_box, &undo_text));
      const UiFakeOp* note_op = nullptr;
      for (const UiFakeOp* o : ui_fake_state.colour_passes())
        if (o->text() == note) note_op = o;
      ASSERT_NE(note_op, nullptr);
      Box note_box = ui_fake_ink(*note_op);
      for (const Box* b : {&save_box, &undo_box, &note_box}) {
        EXPECT_TRUE(inside(*b, panel)) << "in the panel: " << b->l / sc - 290 << ".." << b->r / sc - 290 << " of " << c.panel_w;
        for (const Box& r : rivets) EXPECT_TRUE(apart(*b, r)) << "off the rivets";
        for (const Box& cell : cells) EXPECT_TRUE(apart(*b, cell)) << "off the cells";
      }
      EXPECT_TRUE(inside(save_text, save_box)) << "the save label in its button";
      EXPECT_TRUE(inside(undo_text, undo_box)) << "the undo label in its button";
      // The note stands under the save button, centred on it, above the undo button.
      EXPECT_GE(note_box.t, save_box.b);
      EXPECT_LE(note_box.b, undo_box.t);
      EXPECT_NEAR((note_box.l + note_box.r) / 2, (save_box.l + save_box.r) / 2, 0.5f * sc);
      if (c.panel_w == 820) {
        EXPECT_NEAR(save_box.l, px + 648 * sc, 0.01f) << "the column beside the first row";
        EXPECT_NEAR(save_box.t, py + 14 * sc, 0.01f);
      }
      // Undo drops the choice; Save keeps it as the emblem.
      frame((undo_box.l + undo_box.r) / 2, (undo_box.t + undo_box.b) / 2);
      EXPECT_EQ(base_emblem_choice, -1);
      EXPECT_EQ(base_emblem, saved);
      base_emblem_choice = chosen;
      frame((save_box.l + save_box.r) / 2, (save_box.t + save_box.b) / 2);
      EXPECT_EQ(base_emblem, chosen);
      EXPECT_EQ(base_emblem_choice, -1);
    }
  }
  base_emblem = 0;
  base_emblem_choice = -1;
}

// Resting the mouse on an infirmary row opens that soldier's card after the frame's widgets.
TEST_F(AirshipFrame, AnInfirmaryRowShowsItsSoldiersCard) {
  base_tab = BASE_TAB_INFIRMARY;
  // The cards are drawn in the frame of the widgets, after them, as the game's frame does: only
  // what they draw is kept to look at.
  auto cards_of_the_frame = [] {
    ui_fake_state.ops.clear();
    ui_draw_item_tooltips();
  };
  frame();
  cards_of_the_frame();
  EXPECT_TRUE(ui_fake_state.ops.empty()) << "the mouse rests on no row";
  ui_fake_clear();
  mouse_x = 400, mouse_y = 152 + 20, input_click = 0;  // row 0: everyone healthy, rows from 152
  base_airship_frame();
  cards_of_the_frame();
  EXPECT_FALSE(ui_fake_state.rects().empty()) << "the card is drawn";
}

// The shipyard offline, with a shape chosen and not saved, at every shape of screen: each cell
// and button of the emblem picker takes its own click. On 16:10 the Save, note and Undo column
// stood on the fifth colour, which took the click first; on 4:3 the cells stood past the panel.
// The result line shows the notice of an event nearby: centred, it stood over the picker.
TEST_F(AirshipFrame, TheShipyardTakesEachClickOnOneControlAtEveryShape) {
  ui_theme = 1;
  base_tab = BASE_TAB_SHIPYARD;
  base_emblem = 1 + 7 * 2 + 4, base_emblem_choice = 1 + 7 * 5 + 1;
  check_click_areas_every_shape("shipyard", [] {
    // Each length of notice the server's offers write, up to the longest.
    for (const std::u16string& notice : grown_notices()) expect_line_hides_nothing(notice);
    begin_frame();
    world_event_nearby();
    frame();
    return click_areas_recorded_panel("base_emblem_picker") && click_areas_recorded_by("result_line");
  });
  base_emblem = 0;
  base_emblem_choice = -1;
  ui_notice_time = 0.0f;
}

// The result line keeps its place while it shows, run the way the game runs: each frame begins
// the kit's frame. With the notice of an event nearby it stands right of the emblem picker. A
// click on the first airship's select button takes the click and leaves the rest of the page
// drawn in its frame, the deck bar and the picker too: the line stays where it stood there and in
// the frame after, hiding no control in any of the three.
TEST_F(AirshipFrame, TheResultLineHoldsItsPlaceThroughTheFrameOfAClick) {
  test_load_content_language("en");
  click_areas_real_font();
  click_areas_set_shape(k_screen_shapes[3]);  // 16:9
  click_areas_begin();
  base_tab = BASE_TAB_SHIPYARD;
  profile_words[PROFILE_AIRSHIP] = 1 << 2 | 2 << 8;  // the third type owned and flown
  world_event_nearby();
  const int32_t frames_before = app_frame_count;
  // One frame, recorded; with a press at (x, y) on what the frame before showed.
  auto recorded_frame = [](float x, float y) {
    app_frame_count++;
    ui_click_area_count = ui_click_text_count = 0;
    ui_click_recording = 1;
    frame_with(x, y, x >= 0);
    ui_click_recording = 0;
    for (const std::string& fault : click_area_faults(screen_w, screen_h))
      EXPECT_EQ(fault.find("cover"), std::string::npos) << fault;
    for (int32_t i = 0; i < ui_click_area_count; i++)
      if (ui_click_areas[i].kind == UI_CLICK_COVER) return ui_click_areas[i];
    ADD_FAILURE() << "no result line";
    return UiClickArea{};
  };
  const UiClickArea first = recorded_frame(-1, -1);
  EXPECT_GE(first.x, (290.0f + 666.0f) * ui_scale) << "right of the picker";
  const UiClickArea* select = nullptr;
  for (int32_t i = 0; i < ui_click_area_count && !select; i++)
    if (ui_click_areas[i].kind == UI_CLICK_CONTROL && !std::strcmp(ui_click_areas[i].site.function, "card_controls"))
      select = &ui_click_areas[i];
  ASSERT_NE(select, nullptr);
  const float sx = (select->x + select->w / 2) / ui_scale, sy = (select->y + select->h / 2) / ui_scale;
  const UiClickArea during = recorded_frame(sx, sy);
  ASSERT_EQ(profile_airship_type(), 0) << "the click selected the first airship";
  ASSERT_TRUE(click_areas_recorded_panel("base_emblem_picker")) << "the frame of the click drew the picker";
  const UiClickArea after = recorded_frame(-1, -1);
  ASSERT_TRUE(click_areas_recorded_panel("base_emblem_picker"));
  for (const UiClickArea& a : {during, after}) {
    EXPECT_EQ(a.x, first.x);
    EXPECT_EQ(a.y, first.y);
  }
  app_frame_count = frames_before;
  ui_click_areas_reset();
  ui_notice_time = 0.0f;
}

// A page switch, driven as the game runs: a notice of some 60 characters on the shipyard at 5:4
// stands where the page leaves it room (it stood in the top bar's band, over the figures), holds
// that place through the frame of the click on a tab, and from the next frame on stands where the
// new page puts it, at the bottom centre of the statistics: it stayed in the top bar's band.
TEST_F(AirshipFrame, TheResultLineTakesThePlaceOfEachPageItIsShownOn) {
  click_areas_real_font();
  const int32_t frames_before = app_frame_count;
  // One frame as the game runs it: the frame drawn before is the one the player sees, the pick runs
  // between the two with the pointer where the press is (at (x, y), none for x < 0), and the frame
  // is laid out, recorded.
  auto recorded_frame = [](float x, float y, bool afresh) {
    app_frame_count += afresh ? 2 : 1;
    ui_click_frame_end();
    if (x >= 0) {
      mouse_x = (int32_t)(x * ui_scale), mouse_y = (int32_t)(y * ui_scale);
      input_pick();
    }
    ui_fake_clear();
    ui_click_area_count = ui_click_text_count = 0;
    ui_click_recording = 1;
    input_click = x >= 0;
    if (x < 0) mouse_x = mouse_y = 1;
    base_airship_frame();
    ui_click_recording = 0;
    for (int32_t i = 0; i < ui_click_area_count; i++)
      if (ui_click_areas[i].kind == UI_CLICK_COVER && ui_click_areas[i].site.function &&
          !std::strcmp(ui_click_areas[i].site.function, "result_line"))
        return ui_click_areas[i];
    ADD_FAILURE() << "no result line";
    return UiClickArea{};
  };
  for (const char* lang : {"en", "ru"}) {
    SCOPED_TRACE(lang);
    test_load_content_language(lang);
    click_areas_set_shape(k_screen_shapes[0]);  // 5:4
    click_areas_begin();
    std::u16string notice;
    for (const std::u16string& n : grown_notices())
      if (notice.empty() && n.size() >= 60) notice = n;
    wstr_copy(ui_notice_text, notice.c_str());
    ui_notice_time = 4.0f;
    base_tab = BASE_TAB_SHIPYARD;
    const float sc = ui_scale, top_bar = 66 * sc;
    const UiClickArea shipyard = recorded_frame(-1, -1, true);
    EXPECT_GE(shipyard.y, top_bar) << "below the top bar";
    const UiClickArea click = recorded_frame(100, 84 + 64 * 7 + 20, false);  // Statistics
    ASSERT_EQ(base_tab, BASE_TAB_STATS);
    EXPECT_EQ(click.x, shipyard.x);
    EXPECT_EQ(click.y, shipyard.y);
    const UiClickArea stats = recorded_frame(-1, -1, false);
    const UiClickArea afresh = recorded_frame(-1, -1, true);
    EXPECT_EQ(afresh.y, (1080 - 100) * sc) << "the statistics leave the bottom centre free";
    EXPECT_NEAR(afresh.x + afresh.w / 2, (float)screen_w / 2, 0.5f);
    EXPECT_EQ(stats.x, afresh.x);
    EXPECT_EQ(stats.y, afresh.y);
  }
  app_frame_count = frames_before;
  ui_click_areas_reset();
  ui_notice_time = 0.0f;
}

// Two cells of the emblem picker on one rectangle are two controls stacked, whether two places
// lay them out or one row does (a step of nothing); one cell asked twice (its hover and its click)
// is one.
TEST_F(AirshipFrame, TwoEmblemCellsOnOneRectangleAreTwoControls) {
  struct Case {
    const char* what;
    void (*lay)();
    bool stacked;
  } cases[] = {
      {"two places",
       [] {
         base_emblem_cell(100, 100, false, 2, 0, nullptr);
         base_emblem_cell(100, 100, false, 3, 0, nullptr);
       },
       true},
      {"one row of shapes", [] { for (int32_t shape : {2, 3}) base_emblem_cell(100, 100, false, shape, 0, nullptr); }, true},
      {"one row of colours", [] { for (int32_t colour : {0, 4}) base_emblem_cell(100, 100, true, 2, colour, nullptr); }, true},
      {"no emblem and a shape",
       [] { for (int32_t j : {0, 1}) base_emblem_cell(100, 100, false, j - 1, 0, j ? nullptr : u"No"); }, true},
      {"one cell asked twice",
       [] { for (int32_t k = 0; k < 2; k++) base_emblem_cell(100, 100, false, 2, 0, nullptr); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    click_areas_begin();
    c.lay();
    std::vector<std::string> faults = click_area_faults(screen_w, screen_h);
    ui_click_areas_reset();
    if (!c.stacked) {
      EXPECT_TRUE(faults.empty()) << faults[0];
      continue;
    }
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_NE(faults[0].find("two controls share pixels"), std::string::npos) << faults[0];
  }
}

// Every page of the airship base online, with something in each list, and the shipyard's card
// deck bar and card screen: each control takes its own click at every shape.
// A squad with no card slot unlocked has only the deck bar's button into the deck: it stands
// beside the slots at every shape, the narrow bar of a 5:4 screen included, and opens the deck.
TEST_F(AirshipFrame, TheDeckBarOffersItsButtonAtEveryShape) {
  online_mode = 1, net_state = NET_ONLINE;
  uint8_t deck[94] = {94, 0, 248, 1, 0, 255};
  std::memset(deck + 8, 255, 6);
  ASSERT_EQ(card_receive(deck, 94), 1);
  ASSERT_EQ(card_slot_count, 0);
  data_rules[2697] = 1;
  base_tab = BASE_TAB_SHIPYARD;
  for_each_language_and_shape("", [](const char*, const ScreenShape&) {
    card_screen_open = 0;
    frame();
    const UiFakeOp* label = nullptr;
    for (const UiFakeOp* o : ui_fake_state.colour_passes())
      if (o->text() == std::u16string(data_text + 27105)) label = o;
    ASSERT_NE(label, nullptr) << "no button into the deck";
    const UiFakeGlyph& g = label->glyphs[label->glyphs.size() / 2];
    frame(g.x + g.side / 2, g.y + g.side / 2);
    EXPECT_EQ(card_screen_open, 1);
  });
  card_screen_open = 0;
}

TEST_F(AirshipFrame, EachPageTakesEachClickOnOneControlAtEveryShape) {
  online_mode = 1, net_state = NET_ONLINE;
  uint8_t deck[94] = {94, 0, 248, 1, 4, 255};
  const uint8_t active[6] = {0, 5, 9, 255, 255, 255};
  std::memcpy(deck + 8, active, 6);
  for (int32_t c = 0; c < CARD_COUNT; c++) deck[14 + c] = (uint8_t)(c % 4);
  ASSERT_EQ(card_receive(deck, 94), 1);
  {
    // The players' shares of each card, so that the card screen's tiles show their share lines:
    // nobody, all players, and fractions.
    uint8_t stats[40] = {40, 0, 248, 3, 0x10, 0x27};
    for (int32_t c = 0; c < 16; c++) {
      int32_t share = c % 5 == 1 ? 1000 : c % 5 == 3 ? 0 : c * 9 % 60 + 1;
      stats[8 + 2 * c] = (uint8_t)share, stats[9 + 2 * c] = (uint8_t)(share >> 8);
    }
    ASSERT_EQ(card_receive(stats, 40), 1);
  }
  for (int32_t id : {4, 5, 7, 40, 41}) squad_stash_add(id);
  wound(0, 1800), wound(2, 3600);
  base_site_count = 13;
  for (int32_t i = 0; i < 13; i++) {
    std::memset(base_site_records[i], 0, BASE_SITE_RECORD_BYTES);
    base_site_records[i][SITE_CELL_X] = (uint8_t)i;
    base_site_records[i][SITE_KIND] = (uint8_t)(i % 4);
  }
  base_blueprint_counts[2] = 1, base_crate_count = 2;
  // Each page's check holds it to what the page itself lays out (its panel, or its controls where
  // its panel is one it shares with other pages); the hangar's page lays out no area of its own,
  // only its two lines, so its check is its second line.
  struct Page {
    const char* name;
    int32_t tab, sub, popup;  // popup: 1 a blueprint's, 2 a crate's
    const char* drawn_by;     // the function that lays the page's own areas out (none: the hangar)
  } pages[] = {{"hangar", BASE_TAB_HANGAR, 0, 0, nullptr},
               {"upgrades", BASE_TAB_UPGRADES, 0, 0, "base_building_row"},
               {"buildings", BASE_TAB_BUILDINGS, 0, 0, "base_building_row"},
               {"weapon shop", BASE_TAB_SHOP, 0, 0, "weapon_shop"},
               {"recipes", BASE_TAB_SHOP, 1, 0, "item_details"},
               {"module workshop", BASE_TAB_SHOP, 2, 0, "base_module_workshop_screen"},
               {"perk workshop", BASE_TAB_SHOP, 3, 0, "base_perk_workshop_screen"},
               {"infirmary", BASE_TAB_INFIRMARY, 0, 0, "infirmary_page"},
               {"stats", BASE_TAB_STATS, 0, 0, "stats_page"},
               {"sites", BASE_TAB_SITES, 0, 0, "sites_page"},
               {"airship modules", BASE_TAB_AIRSHIP, 0, 0, "module_row"},
               {"airship buildings", BASE_TAB_AIRSHIP, 1, 0, "base_building_row"},
               {"airship level", BASE_TAB_AIRSHIP, 2, 0, "level_panel"},
               {"workshop items", BASE_TAB_WORKSHOP, WORKSHOP_TAB_ITEMS, 0, "item_details"},
               {"blueprints", BASE_TAB_WORKSHOP, WORKSHOP_TAB_BLUEPRINTS, 0, "base_blueprints_page"},
               {"resources", BASE_TAB_WORKSHOP, WORKSHOP_TAB_RESOURCES, 0, "base_resources_page"},
               {"equipment", BASE_TAB_WORKSHOP, WORKSHOP_TAB_EQUIPMENT, 0, "squad_card_button"},
               {"stocks", BASE_TAB_WORKSHOP, WORKSHOP_TAB_STOCKS, 0, "base_stocks_page"},
               {"blueprint", BASE_TAB_WORKSHOP, WORKSHOP_TAB_BLUEPRINTS, 1, "base_blueprint_popup_draw"},
               {"crate", BASE_TAB_WORKSHOP, WORKSHOP_TAB_BLUEPRINTS, 2, "base_crate_popup_draw"},
               {"shipyard", BASE_TAB_SHIPYARD, 0, 0, "base_shipyard_page"},
               {"card screen", BASE_TAB_SHIPYARD, 1, 0, "card_tile"}};
  for (const Page& page : pages) {
    check_click_areas_every_shape(page.name, [&] {
      data_rules[2697] = 1;
      data_rules[RULE_PERKS_ON] = 1;
      base_tab = page.tab;
      base_shop_subtab = page.sub;
      base_airship_subtab = page.sub;
      base_workshop_tab = page.sub;
      card_screen_open = page.tab == BASE_TAB_SHIPYARD && page.sub == 1;
      base_blueprint_popup = page.popup == 1 ? 2 : 0;
      base_crate_popup = page.popup == 2 ? 1 : 0;
      cam_update();  // the base's view, where the airship tab places its model
      // The longest line the game writes there, with the banner of a world the server manages
      // and without it.
      const std::u16string longest = grown_notices().back();
      world_status.received = 1;
      for (int32_t managed : {1, 0}) {
        world_status.managed = managed;
        expect_line_hides_nothing(longest);
      }
      world_status.received = 0;
      // Each page with the notice of an event nearby in the result line, which takes no click:
      // it hid the emblem picker, the card screen's tiles and the item cards where they fill
      // the bottom centre.
      begin_frame();
      world_event_nearby();
      frame();
      bool own = page.drawn_by ? click_areas_recorded_by(page.drawn_by) : click_areas_recorded_text(base_cat(1491));
      return base_tab == page.tab && own && click_areas_recorded_by("result_line");
    });
  }
  card_screen_open = 0;
  base_blueprint_popup = base_crate_popup = 0;
  ui_notice_time = 0.0f;
}

// A click that a control of the airship base takes ends there, not the frame: a tab of the column
// left a frame with no page and no report button, a shop sub-tab, a sub-tab of the airship page or
// a workshop tab one with no page under the bar, a card's button one without the other cards, the deck bar and the emblem
// picker, a shape of the picker one without its colours, its save button and its note, an arrow
// of a soldier's page one without the page's cards, a heal one without the rows under it, the
// fuel conversion one without its second button, a filter of the card screen one without the
// tiles; the next frame had them again. The frame of each click below, after the pick the game
// runs between frames, draws the rest of what the control's function drew, and what stands
// beside it where it stood; the frame after it draws the item pictures of the page it draws (it
// drew those of the page before the click: the weapons over the recipes' cards).
TEST_F(AirshipFrame, AClickKeepsTheRestOfTheBaseInItsFrame) {
  online_mode = 1, net_state = NET_ONLINE;
  data_rules[2697] = 1;
  uint8_t deck[94] = {94, 0, 248, 1, 4, 255};
  const uint8_t active[6] = {0, 5, 9, 255, 255, 255};
  std::memcpy(deck + 8, active, 6);
  for (int32_t c = 0; c < CARD_COUNT; c++) deck[14 + c] = (uint8_t)(c % 4);
  ASSERT_EQ(card_receive(deck, 94), 1);
  for (int32_t id : {4, 5, 7, 40, 41}) squad_stash_add(id);
  profile_money = 100000;
  profile_words[PROFILE_CURRENCY2] = 100000;
  world_fuel = 1000;
  world_module_levels_hi[16 - 12] = 1;  // the fuel conversion's building
  struct Click {
    const char* name;
    void (*set_up)();
    const char* function;  // the control: the one of that index this function asks for
    int32_t index;
    const char* beside;    // a function whose areas stay where they were (none: null)
    int32_t page_line = 0; // the catalogue's line that only the page under the click draws, drawn
                           // again in the frame of the click (0: none; the page lays out areas)
  } clicks[] = {
      // The hangar's page lays out no area: its second line stands for it.
      {"the column's first tab", [] { base_tab = BASE_TAB_HANGAR; }, "tab_column", 0, "base_side_buttons", 1491},
      // The result line stands right of the airship page's buttons, centred on the other pages
      // (at 1280 wide the two places differ). The camera is the base's, as the pick between
      // frames leaves it, so that the airship's model stands where it stands in the frame after.
      {"a tab under the airship page's result line",
       [] {
         base_tab = BASE_TAB_AIRSHIP, ui_result_time = 5.0f, screen_w = 1280;
         cam_update();
         wstr_copy(ui_result_text, u"Supplies delivered to the airship base: 40 crates");
       },
       "tab_column", 0, "result_line"},
      {"the shop's second sub-tab", [] { base_tab = BASE_TAB_SHOP, base_shop_subtab = 0; }, "base_sub_tabs", 1,
       "weapon_shop"},
      // The airship page: the veterans' button, the modules' sub-tab (current), then the next.
      {"the airship page's second sub-tab", [] { base_tab = BASE_TAB_AIRSHIP; }, "base_airship_page", 2, "module_row"},
      // The current airship's disabled button, then the owned one's choice and its production.
      {"an airship card's production", [] { base_tab = BASE_TAB_SHIPYARD, profile_words[PROFILE_AIRSHIP] = 1 << 1; },
       "card_controls", 2, "base_emblem_picker"},
      // The emblem picker: no emblem, then the first shape.
      {"the emblem picker's first shape", [] { base_tab = BASE_TAB_SHIPYARD; }, "base_emblem_picker", 1, nullptr},
      {"the workshop's second tab", [] { base_tab = BASE_TAB_WORKSHOP, base_workshop_tab = WORKSHOP_TAB_ITEMS; },
       "tab_bar", 1, "item_details"},
      {"a soldier's page's arrow", [] { base_tab = BASE_TAB_ROSTER, squad_detail_page = SQUAD_PAGE_WEAPON; },
       "squad_page_frame", 0, "card"},
      {"the infirmary's first heal",
       [] {
         base_tab = BASE_TAB_INFIRMARY, profile_words[PROFILE_CURRENCY3] = 100;
         wound(0, 1800), wound(2, 3600);
       },
       "infirmary_page", 0, nullptr},
      {"the fuel conversion", [] { base_tab = BASE_TAB_BUILDINGS; }, "conversion_controls", 0, nullptr},
      // The card screen: its close button, then the filters.
      {"the card screen's second filter", [] { base_tab = BASE_TAB_SHIPYARD, card_screen_open = 1; }, "card_screen", 2,
       "card_tile"},
  };
  for (const Click& k : clicks) {
    SCOPED_TRACE(k.name);
    click_areas_begin();
    base_tab = BASE_TAB_HANGAR, base_shop_subtab = 0, base_workshop_tab = WORKSHOP_TAB_ITEMS, base_airship_subtab = 0;
    squad_detail_page = SQUAD_PAGE_NONE, card_screen_open = 0, card_group_filter = 0;
    base_emblem = 0, base_emblem_choice = -1, profile_words[PROFILE_AIRSHIP] = 0;
    wound(0, 0), wound(2, 0), net_request_cooldown = 0.0f, ui_result_time = 0.0f, screen_w = 1920;
    k.set_up();
    mouse_x = mouse_y = 1, input_click = 0, ui_item_preview_count = 0;
    recorded_frame();
    const UiClickArea* control = recorded_control(k.function, k.index);
    ASSERT_NE(control, nullptr) << "the control is drawn";
    const std::vector<UiClickArea> own = click_areas_recorded_from(k.function);
    const std::vector<UiClickArea> beside = k.beside ? click_areas_recorded_from(k.beside) : std::vector<UiClickArea>{};
    if (k.beside) {
      EXPECT_FALSE(beside.empty()) << k.beside << " drawn before the click";
    }
    if (k.page_line) {
      EXPECT_TRUE(click_areas_recorded_text(base_cat(k.page_line))) << "the page drawn before the click";
    }
    mouse_x = (int32_t)(control->x + control->w / 2.0f), mouse_y = (int32_t)(control->y + control->h / 2.0f);
    input_pick();
    input_click = 1, ui_item_preview_count = 0;  // the scene of the click's frame drew them
    recorded_frame();
    EXPECT_EQ(input_click, 0) << "the control took the click";
    if (k.page_line) {
      EXPECT_TRUE(click_areas_recorded_text(base_cat(k.page_line))) << "the page drawn in the frame of the click";
    }
    int32_t gone = 0;
    for (const UiClickArea& b : own) gone += !click_areas_recorded_again(b);
    for (const UiClickArea& b : beside) gone += !click_areas_recorded_again(b);
    EXPECT_EQ(gone, 0) << "areas of " << k.function << (k.beside ? " and " : "") << (k.beside ? k.beside : "")
                       << " gone or moved in the frame of the click";
    // The next frame's scene draws the item pictures asked for in the frame of the click, before
    // the next frame's interface draws its page: they are that page's own.
    const std::string drawn_next = pictures_asked();
    ui_item_preview_count = 0;
    input_pick();
    input_click = 0;
    recorded_frame();
    EXPECT_EQ(drawn_next, pictures_asked())
        << "the pictures the frame after the click draws, then those its page asked for";
  }
  card_screen_open = 0, squad_detail_page = SQUAD_PAGE_NONE;
  profile_words[PROFILE_AIRSHIP] = 0, ui_result_time = 0.0f, screen_w = 1920, base_airship_subtab = 0;
}

// The item pictures of the shop's and the workshop's cards are asked for as the interface lays
// the page out and drawn by the scene of the next frame, which is built before the interface. A
// tab pressed switches the page from the frame after the press: that frame drew the new page's
// cards over the pictures of the page before (the weapons on the armour cards, a helmet in the
// rifle's large preview, the shop's weapons over the empty stash), or over none. Each tab of
// the shop's sub-tabs and of the workshop's tabs is pressed from each other one, a few of the
// column's and an item card of the workshop (its details show from the next frame on, their large
// picture too), at three shapes: the pictures the scene draws in the first frame of the new page
// are those the new page asks for.
TEST_F(AirshipFrame, TheFirstFrameOfANewPageDrawsItsOwnItemPictures) {
  data_rules[2697] = 1;
  data_rules[RULE_PERKS_ON] = 1;
  for (int32_t id : {4, 5, 7, 40, 41}) squad_stash_add(id);
  squad_module_stock[2] = 1, squad_module_stock[5] = 2;  // the equipment page's cards
  profile_money = 100000;
  profile_words[PROFILE_CURRENCY2] = 100000;
  // One frame as the game runs it after its pick: the scene draws the pictures asked for in the
  // frame before and empties the list, then the interface lays the frame out (recorded).
  auto run = [](int32_t click) {
    std::string drawn = pictures_asked();
    ui_item_preview_count = 0;
    input_pick();
    input_click = click;
    recorded_frame();
    return drawn;
  };
  struct Press {
    int32_t tab, page;   // where the page is: the base's tab and the shop's sub-tab or the workshop's tab
    const char* by;      // the function that lays the control out
    int32_t index;       // the control's place among that function's
    const int32_t* what;  // what the press switches, and to what
    int32_t to;
  };
  std::vector<Press> presses;
  for (int32_t a = 0; a < 4; a++)
    for (int32_t b = 0; b < 4; b++)
      if (a != b) presses.push_back({BASE_TAB_SHOP, a, "base_sub_tabs", b, &base_shop_subtab, b});
  const int32_t k_workshop[5] = {WORKSHOP_TAB_ITEMS, WORKSHOP_TAB_BLUEPRINTS, WORKSHOP_TAB_RESOURCES,
                                 WORKSHOP_TAB_EQUIPMENT, WORKSHOP_TAB_STOCKS};
  for (int32_t a = 0; a < 5; a++)
    for (int32_t b = 0; b < 5; b++)
      if (a != b)
        presses.push_back({BASE_TAB_WORKSHOP, k_workshop[a], "tab_bar", b, &base_workshop_tab, k_workshop[b]});
  // The column: the roster, the workshop and the shop are its first three tabs, the infirmary
  // its seventh. Then the workshop's second item card.
  presses.push_back({BASE_TAB_SHOP, 0, "tab_column", 1, &base_tab, BASE_TAB_WORKSHOP});
  presses.push_back({BASE_TAB_WORKSHOP, WORKSHOP_TAB_ITEMS, "tab_column", 2, &base_tab, BASE_TAB_SHOP});
  presses.push_back({BASE_TAB_SHOP, 2, "tab_column", 0, &base_tab, BASE_TAB_ROSTER});
  presses.push_back({BASE_TAB_WORKSHOP, WORKSHOP_TAB_EQUIPMENT, "tab_column", 6, &base_tab, BASE_TAB_INFIRMARY});
  presses.push_back({BASE_TAB_WORKSHOP, WORKSHOP_TAB_ITEMS, "item_page", 1, &base_workshop_selected_item, 5});
  const int32_t k_shapes[3][2] = {{1920, 1080}, {1024, 768}, {2560, 1600}};
  for (const auto& shape : k_shapes) {
    screen_w = shape[0], screen_h = shape[1];
    for (const Press& k : presses) {
      SCOPED_TRACE(std::to_string(screen_w) + "x" + std::to_string(screen_h) + " " + k.by + " " +
                   std::to_string(k.tab) + "/" + std::to_string(k.page) + " control " + std::to_string(k.index));
      base_tab = k.tab, squad_detail_page = SQUAD_PAGE_NONE, base_blueprint_popup = base_crate_popup = 0;
      base_shop_subtab = k.tab == BASE_TAB_SHOP ? k.page : 0;
      base_workshop_tab = k.tab == BASE_TAB_WORKSHOP ? k.page : WORKSHOP_TAB_ITEMS;
      base_workshop_selected_item = 4;
      mouse_x = mouse_y = 1;
      run(0), run(0);
      const UiClickArea* control = recorded_control(k.by, k.index);
      ASSERT_NE(control, nullptr) << "the control is drawn";
      mouse_x = (int32_t)(control->x + control->w / 2.0f), mouse_y = (int32_t)(control->y + control->h / 2.0f);
      run(1);
      ASSERT_EQ(*k.what, k.to) << "the press switched the page";
      std::string drawn = run(0);
      EXPECT_EQ(drawn, pictures_asked()) << "the pictures drawn, then those the page asked for";
    }
  }
  screen_w = 1920, screen_h = 1080, ui_scale = 1.0f, mouse_x = mouse_y = 1;
  base_tab = BASE_TAB_HANGAR, base_shop_subtab = 0, base_workshop_tab = WORKSHOP_TAB_ITEMS;
  squad_module_stock[2] = squad_module_stock[5] = 0;
}

// The battle frame's action bar: the card row's pitch and left edge on wide and narrow screens,
// the cursor picking finding each drawn card, the cards drawn where the picking looks, and the
// target panel while aiming; the mission panel's objective line, its fit inside the frame and the
// description under it; the units' labels and speech bubbles kept off the panels, the cursor tips
// shown whole and laid apart, and the rising texts drawn only while they live.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "../battle/duel_support.h"
#include "../battle/mapgen_support.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/orders.h"
#include "battle/setup.h"
#include "battle/start.h"
#include "battle/turns.h"
#include "battle/unit.h"
#include "data/datafile.h"
#include "net/net.h"
#include "render/camera.h"
#include "scene/fx.h"
#include "sound/sound.h"
#include "squad/squad.h"
#include "support/catalogue_file.h"
#include "support/ui_fake.h"
#include "support/utf8_text.h"
#include "ui/frame.h"
#include "ui/hud.h"
#include "ui/screens.h"
#include "ui/ui.h"

namespace {

void put_text(int32_t at, const char16_t* text) {
  for (int32_t i = 0; text[i]; i++) data_text[at + i] = text[i];
}

void set_screen(int32_t w, int32_t h) {
  screen_w = w;
  screen_h = h;
  ui_scale = (float)h * 0.0009259259f;
}

struct BattleFrameTest : ::testing::Test {
  void SetUp() override {
    ui_fake_install();
    for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 10;
    set_screen(1920, 1080);
    game_state = PLAY;
    ui_menu_open = 0;
    battle_intro_timer = 0;
    battle_side_to_move = 0;
    battle_action_count = 0;
    battle_auto_play = 0;
    battle_result_countdown = 0;
    battle_deploy_phase = 0;
    battle_duel = 0;
    battle_order_mode = 0;
    battle_target_unit = -1;
    battle_hover_slot = -1;
    battle_unit_count = 2;
    battle_squad_count = 1;
    battle_selected_unit = 0;
    Unit& a = battle_units[0];
    a = Unit{};
    a.side = 0, a.kind = 0, a.alive = 1, a.hp = a.max_hp = 30, a.ap = 2, a.ammo = 3, a.cell_x = 3, a.cell_y = 3;
    a.name = u"Ворон";
    Unit& b = battle_units[1];
    b = Unit{};
    b.side = 1, b.kind = 20, b.alive = 1, b.hp = b.max_hp = 6, b.cell_x = 8, b.cell_y = 3, b.name = u"Дрон";
    put_text(19910, u"Огонь");
    put_text(21239, u"Пли!");
    put_text(17979, u" · ");
  }
  const UiFakeOp* text_op(const std::u16string& t) const {
    for (const UiFakeOp* o : ui_fake_state.colour_passes())
      if (o->text() == t) return o;
    return nullptr;
  }
};

}  // namespace

TEST_F(BattleFrameTest, RowPitchAndFirstCardFollowTheScreen) {
  struct Case {
    int32_t w, h;
    float pitch, left;
  } cases[] = {{1920, 1080, 158.0f, 407.0f}, {1280, 1024, 103.714f, 326.0f}, {1280, 720, 158.0f, 407.0f}};
  for (const Case& c : cases) {
    set_screen(c.w, c.h);
    float s = ui_scale, x, y, w, h;
    EXPECT_NEAR(ui_hud_pitch(), c.pitch, 0.05f) << c.w << "x" << c.h;
    EXPECT_NEAR(ui_hud_row_left(), c.left, 0.01f) << c.w << "x" << c.h;
    ui_hud_button_rect(0, &x, &y, &w, &h);
    EXPECT_NEAR(x / s, c.left + 4.0f, 0.01f);
    EXPECT_NEAR(y, c.h - 92.0f * s, 0.01f);
    EXPECT_NEAR(w / s, c.pitch - 8.0f, 0.05f);
    // The end-turn card takes the seventh place; the wide strip starts right of the row.
    float x9, x6;
    ui_hud_button_rect(9, &x9, &y, &w, &h);
    EXPECT_NEAR(x9 / s, 6.0f * c.pitch + c.left + 4.0f, 0.05f);
    ui_hud_button_rect(6, &x6, &y, &w, &h);
    EXPECT_GE(x6 / s, 7.0f * c.pitch + c.left + 2.0f - 0.01f);
    EXPECT_LE((x6 + w) / s, c.w / s - 20.0f + 0.01f);
  }
  set_screen(1920, 1080);
  float x, y, w, h;
  ui_hud_button_rect(7, &x, &y, &w, &h);
  EXPECT_FLOAT_EQ(x, 830.0f);
  EXPECT_FLOAT_EQ(y, 908.0f);
  ui_hud_button_rect(11, &x, &y, &w, &h);
  EXPECT_FLOAT_EQ(x, 494.0f);
  EXPECT_FLOAT_EQ(y, 1080.0f - 224.0f);
}

// The pick between frames finds the card the last frame drew under the cursor.
TEST_F(BattleFrameTest, TheHoveredCardMapsBackToItsOrder) {
  for (auto [w, h] : {std::pair{1920, 1080}, std::pair{1280, 1024}, std::pair{1280, 720}}) {
    set_screen(w, h);
    ui_fake_clear();
    ui_battle_frame();
    ui_fake_clear();  // the frame the player sees
    for (int32_t id : {0, 1, 2, 3, 4, 5, 9}) {
      float x, y, cw, ch;
      ui_hud_button_rect(id, &x, &y, &cw, &ch);
      mouse_x = (int32_t)(x + cw / 2);
      mouse_y = (int32_t)(y + ch / 2);
      input_pick();
      EXPECT_EQ(battle_hover_slot, id) << w << "x" << h;
    }
    // The gap between two cards belongs to no card.
    float x, y, cw, ch;
    ui_hud_button_rect(2, &x, &y, &cw, &ch);
    mouse_x = (int32_t)(x + cw + 3 * ui_scale);
    input_pick();
    EXPECT_EQ(battle_hover_slot, -1);
  }
}

TEST_F(BattleFrameTest, CardsAreDrawnWhereThePickingLooksOnlyWhileOrdersAreAllowed) {
  ui_battle_frame();
  const UiFakeOp* fire = text_op(u"Огонь");
  ASSERT_NE(fire, nullptr);
  float x, y, w, h;
  ui_hud_button_rect(0, &x, &y, &w, &h);
  EXPECT_GE(fire->glyphs.front().x, x);
  EXPECT_LE(fire->glyphs.back().x, x + w);
  bool body = false;
  for (const UiFakeOp* r : ui_fake_state.rects())
    if (r->x == x && r->y == y && r->w == w && r->h == h && r->a == 0.92f) body = true;
  EXPECT_TRUE(body) << "the card body lies in the picked rectangle";
  EXPECT_NE(text_op(u"1 · 3/" + std::u16string(1, u'0' + unit_ammo_max(&battle_units[0]))), nullptr)
      << "key and rounds under the label";

  // The pause overlay stops the orders: no cards.
  ui_fake_clear();
  ui_menu_open = 1;
  ui_battle_frame();
  EXPECT_EQ(text_op(u"Огонь"), nullptr);
  // Nor during the machines' turn.
  ui_fake_clear();
  ui_menu_open = 0;
  battle_side_to_move = 1;
  ui_battle_frame();
  EXPECT_EQ(text_op(u"Огонь"), nullptr);
}

TEST_F(BattleFrameTest, AimingShowsTheTargetPanelWithTheChance) {
  battle_order_mode = 1;
  battle_target_unit = 1;
  ui_battle_frame();
  ASSERT_NE(text_op(u"Дрон"), nullptr);
  EXPECT_NE(text_op(u"Пли!"), nullptr);
  bool chance = false;
  for (const UiFakeOp* o : ui_fake_state.colour_passes()) {
    std::u16string t = o->text();
    if (!t.empty() && t.back() == u'%') chance = true;
  }
  EXPECT_TRUE(chance);
}

// The mission panel widens with a long objective line and keeps the frame's lower right rivet (6
// units wide, its centre 8 units in from the corner) 9 units clear of the line's end: a line the
// screen has room for keeps its size, a longer one shrinks to what the widest panel leaves, on a
// small screen as on a large one.
TEST_F(BattleFrameTest, ALongObjectiveLineStaysClearOfTheFramesCornerRivets) {
  put_text(18902, u"Ход ");
  data_text[18902 + 4] = 0;
  const char16_t* flare = u"Подойдите к сигнальной ракете, пока рядом нет машин";
  put_text(18951, flare);
  data_text[18951 + std::char_traits<char16_t>::length(flare)] = 0;
  battle_obj = 4, battle_flare = 1, battle_turn = 1;
  struct Case {
    int32_t w, h, advance;  // the line measures 513 units at size 20 with advance 20, 1796 with 70
    bool keeps_size;
  };
  for (const Case& c : {Case{1280, 720, 20, true}, Case{1920, 1080, 20, true}, Case{1024, 768, 20, true},
                        Case{1280, 720, 70, false}, Case{1920, 1080, 70, false}}) {
    for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = c.advance;
    set_screen(c.w, c.h);
    ui_fake_clear();
    ui_battle_frame();
    float s = ui_scale;
    const UiFakeOp* line = text_op(u"Ход 1 · " + std::u16string(flare));
    ASSERT_NE(line, nullptr) << c.w;
    const UiFakeOp* panel = nullptr;
    for (const UiFakeOp* r : ui_fake_state.rects())
      if (!panel && r->x == 20 * s && r->y == 20 * s && r->h == 70 * s) panel = r;
    ASSERT_NE(panel, nullptr) << c.w;
    float size = line->glyphs[0].side * 46.0f / 64.0f / s;
    float line_end = 34.0f + ui_text_width(size * s, line->text().c_str()) / s;
    float rivet_left = (panel->x + panel->w) / s - 8.0f - 3.0f;
    if (c.keeps_size) EXPECT_NEAR(size, 20.0f, 0.01f) << c.w << " advance " << c.advance;
    else EXPECT_LT(size, 20.0f) << c.w << " advance " << c.advance;
    EXPECT_GE(size, 13.0f) << c.w;
    EXPECT_LE(line_end, rivet_left - 9.0f + 0.01f) << c.w << " advance " << c.advance << ": clear of the rivet";
  }
  battle_obj = 0, battle_flare = 0;
}

TEST_F(BattleFrameTest, ALongLabelShrinksButNotBelowTheFloor) {
  float s = ui_scale;
  EXPECT_FLOAT_EQ(ui_fit_size(u"Огонь", 18, 200, 11), 18.0f);
  float fitted = ui_fit_size(u"Очень длинная надпись на карточке", 18, 100, 11);
  EXPECT_GE(fitted, 11.0f);
  EXPECT_LE(ui_text_width(fitted * s, u"Очень длинная надпись на карточке"), 100 * s + 0.01f);
  EXPECT_FLOAT_EQ(ui_fit_size(std::u16string(200, u'Ж').c_str(), 18, 50, 11), 11.0f);
}

TEST_F(BattleFrameTest, PipsOfAThirtyPointSoldier) {
  ui_fake_clear();
  float pw = 170.0f / 30.0f;
  battle_hud_pips(0, 0, 20, 30, pw, 8, 0);
  auto rects = ui_fake_state.rects();
  ASSERT_EQ(rects.size(), 30u);
  EXPECT_NEAR(rects[1]->x, 5.667f, 0.001f);
  EXPECT_EQ(rects[19]->b, rects[0]->b);
  EXPECT_LT(rects[20]->b, rects[19]->b) << "the lost points are dark";
}

TEST_F(BattleFrameTest, MissionPanelObjectivePartByObjectiveType) {
  put_text(18902, u"Turn ");
  put_text(16109, u" left ");
  put_text(19134, u"Terminal ");
  put_text(19091, u"Destroy");
  put_text(19457, u"Quietly");
  put_text(19451, u"Held ");
  put_text(19359, u"Wait ");
  put_text(18951, u"Flare");
  data_text[19134 + 9] = data_text[19091 + 7] = data_text[19457 + 7] = data_text[19451 + 5] = 0;
  data_text[19359 + 5] = data_text[18951 + 5] = data_text[16109 + 6] = data_text[18902 + 5] = 0;
  data_text[17979 + 3] = 0;
  battle_turn = 3, battle_turn_limit = 8, battle_point_count = 2;
  battle_points[0].taken = 1, battle_points[1].taken = 0;
  battle_alarm = 0, battle_held_turns = 2;
  struct Case {
    int32_t obj, flare, alerted;
    std::u16string tail;
  } cases[] = {
      {1, 0, 0, u"Terminal 1/2 left 6"}, {13, 0, 0, u"Quietly"}, {13, 0, 1, u"Destroy"},
      {11, 0, 0, u"Held 2/6 left 6"},    {10, 0, 0, u"Wait 2"},  {4, 1, 0, u"Flare"},
  };
  for (const Case& c : cases) {
    ui_fake_state.ops.clear();
    battle_obj = c.obj, battle_flare = c.flare, battle_units[1].alerted = c.alerted;
    ui_battle_frame();
    const UiFakeOp* line = nullptr;
    for (const UiFakeOp* o : ui_fake_state.colour_passes())
      if (o->text().rfind(u"Turn 3", 0) == 0) line = o;
    ASSERT_NE(line, nullptr) << c.obj;
    std::u16string t = line->text();
    EXPECT_EQ(t.substr(t.size() - std::min(t.size(), c.tail.size())), c.tail) << c.obj;
  }
  battle_obj = 0, battle_flare = 0, battle_units[1].alerted = 0;
}

// A duel's mission panel, host and guest, with the arena's point and without it (a duel that
// starts without one), in both languages: the objective line names the arena's point where there
// is one, and nothing under the panel speaks of machines (a duel is objective 0, whose line and
// description serve every battle of that objective, and the enemies here are the other player's
// soldiers).
TEST_F(BattleFrameTest, ADuelsMissionPanelNamesTheArenaAndNoMachine) {
  duel_world_squad();
  DuelHostStart host = duel_become_host(duel_guest_setup());
  ASSERT_EQ(battle_duel, 1);
  ASSERT_EQ(battle_score_mode, 1);
  std::vector<Unit> host_units(battle_units, battle_units + BATTLE_UNIT_SLOTS);
  int32_t host_count = battle_unit_count;
  // Each role's battle begins offline, which needs no word from the server; it is drawn online.
  // The guest is the same process: its battle cleared, the host's map and first state in.
  auto as_host = [&] {
    std::copy(host_units.begin(), host_units.end(), battle_units);
    battle_unit_count = host_count, battle_duel = 1, battle_score_mode = 1;
  };
  auto as_guest = [&] {
    std::memset(battle_units, 0, sizeof battle_units);
    battle_unit_count = 0, battle_duel = 0, game_state = BASE, duel_challenge_state = 3, online_mode = 0;
    duel_relay_in(host.map);
    duel_relay_in(host.state);
  };
  const std::u16string machine[2] = {u"machine", u"машин"};
  for (int32_t guest : {0, 1}) {
    for (int32_t arena : {1, 0}) {
      guest ? as_guest() : as_host();
      online_mode = 1;
      ASSERT_EQ(battle_duel, guest ? 2 : 1);
      ASSERT_EQ(battle_score_mode, 1) << "guest " << guest;
      battle_score_mode = arena;
      for (int32_t ru : {0, 1}) {
        test_load_content_language(ru ? "ru" : "en");
        ui_fake_clear();
        ui_battle_frame();
        std::u16string panel;  // the panel's lines and those under it, all at its left margin
        const UiFakeOp* objective = nullptr;
        float s = ui_scale;
        for (const UiFakeOp* o : ui_fake_state.colour_passes()) {
          UiFakeBox ink = ui_fake_ink(*o);
          if (o->glyphs.empty() || std::fabs(ink.l / s - 34.0f) > 6.0f || ink.t / s > 200.0f) continue;
          panel += o->text() + u"\n";
          if (o->text().rfind(data_text + 18902, 0) == 0) objective = o;
        }
        SCOPED_TRACE(std::string(guest ? "guest" : "host") + (arena ? ", arena" : ", no arena") + (ru ? ", ru" : ", en"));
        ASSERT_NE(objective, nullptr) << "no mission panel";
        std::u16string line = objective->text();
        if (arena) {
          std::u16string point = data_text + (guest ? 19024 : 19057);
          EXPECT_EQ(line.substr(line.size() - std::min(line.size(), point.size())), point);
        }
        std::u16string lower = panel;  // in lower case, Latin and Cyrillic
        for (char16_t& c : lower)
          if ((c >= u'A' && c <= u'Z') || (c >= u'А' && c <= u'Я')) c = (char16_t)(c + 32);
        EXPECT_EQ(lower.find(machine[ru]), std::u16string::npos) << test_utf8(panel);
      }
    }
  }
}

// While the signal flare is on (the boarding of another airship), the objective line names the
// flare, and the description under the panel names the same goal instead of its objective's.
TEST_F(BattleFrameTest, TheDescriptionNamesTheFlareAsTheObjectiveLineDoes) {
  for (const char* lang : {"en", "ru"}) {
    test_load_content_language(lang);
    const std::u16string flare = lang[0] == 'e' ? u"flare" : u"ракет";
    for (int32_t on : {1, 0}) {
      battle_obj = 0, battle_flare = on, battle_turn = 1;
      ui_fake_clear();
      ui_battle_frame();
      int32_t naming = 0;  // the objective line and one line of the description
      for (const UiFakeOp* o : ui_fake_state.colour_passes()) naming += o->text().find(flare) != std::u16string::npos;
      EXPECT_EQ(naming, on ? 2 : 0) << lang << " flare " << on;
    }
  }
  battle_obj = 0, battle_flare = 0;
}

// A unit's label (its name and pips) meeting the mission panel (with the lines under it) or a row
// of the squad list is left out, as the panel over it would hide it, and a speech bubble there too; in the open a bubble is
// drawn after its speaker's label, over the name and pips its anchor stands on.
TEST_F(BattleFrameTest, LabelsKeepOffThePanelsAndABubbleCoversItsSpeakersLabel) {
  wmode = 1, online_mode = 1;
  battle_units[1].alive = 0;  // the soldier alone, so that every label is hers
  put_text(6600 + 20 * battle_bio, u"Каменная долина");  // the map's name, 34 to 96 units
  data_text[6600 + 20 * battle_bio + 15] = 0;
  std::memset(cam_viewproj, 0, sizeof cam_viewproj);
  cam_viewproj[15] = 1.0f;  // every point lands where the offsets put it
  const std::u16string said = u"Иду вперёд!";
  struct Case {
    float x, y;  // the label's anchor in units from the top left
    bool drawn;
  };
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
    set_screen(w, h);
    float s = ui_scale, wu = (float)w / s;
    // In the squad's one row, under it, in the mission panel, on the map's name under it, under
    // the lines and the report button below it, in the open.
    for (const Case& c : {Case{wu - 150, 60, false}, Case{wu - 150, 150, true}, Case{200, 70, false},
                          Case{150, 120, false}, Case{200, 230, true}, Case{wu / 2, 540, true}}) {
      cam_viewproj[12] = 2.0f * c.x * s / (float)w - 1.0f;
      cam_viewproj[13] = 1.0f - 2.0f * c.y * s / (float)h;
      game_state = MENU;
      battle_radio_lines(s);
      game_state = PLAY;
      battle_radio_lines(s);  // into the battle: its start clears the bubbles
      voice_subtitles[0].slot = 0, voice_subtitles[0].start = game_time - 1.0f;
      std::copy(said.begin(), said.end() + 1, voice_subtitles[0].text);
      ui_fake_clear();
      ui_frame();
      int32_t name = -1, bubble = -1, k = 0;
      for (const UiFakeOp& o : ui_fake_state.ops) {
        // The label's name is drawn at size 16, the squad list's at 21.
        bool label_size = !o.glyphs.empty() && std::abs(o.glyphs[0].side - 16 * s * 64.0f / 46.0f) < 0.01f;
        if (o.kind == UiFakeOp::TEXT && label_size && o.text() == u"Ворон") name = k;
        if (o.kind == UiFakeOp::TEXT && o.text() == said) bubble = k;
        k++;
      }
      EXPECT_EQ(name >= 0, c.drawn) << w << " " << c.x << "," << c.y;
      EXPECT_EQ(bubble >= 0, c.drawn) << w << " " << c.x << "," << c.y;
      if (c.drawn) {
        EXPECT_GT(bubble, name) << w << ": the bubble over the name";
      }
    }
  }
  for (VoiceSubtitle& v : voice_subtitles) v.slot = -1;
  wmode = 0, online_mode = 0, game_state = PLAY;
}

namespace {

// A text with its end mark.
void put_line(int32_t at, const char16_t* text) {
  int32_t i = 0;
  for (; text[i]; i++) data_text[at + i] = text[i];
  data_text[at + i] = 0;
}

// Every point of the battle lands on the screen at (pos_x, pos_z) x 100 pixels.
void project_in_hundreds() {
  std::memset(cam_viewproj, 0, sizeof cam_viewproj);
  cam_viewproj[0] = 200.0f / (float)screen_w, cam_viewproj[12] = -1.0f;
  cam_viewproj[9] = -200.0f / (float)screen_h, cam_viewproj[13] = 1.0f;
  cam_viewproj[15] = 1.0f;
}

// Puts a unit's label point at (x, y) units on the screen.
void label_at(Unit& u, float x, float y) {
  u.pos_x = x * ui_scale / 100.0f;
  u.pos_z = y * ui_scale / 100.0f;
}

struct TextBox {
  float x0, y0, x1, y1;  // pixels
  bool meets(const TextBox& b) const { return x0 < b.x1 && b.x0 < x1 && y0 < b.y1 && b.y0 < y1; }
};

// Where a drawn text stands: from its pen start and size, the glyphs of this test each 10 of 46
// wide; as tall as its size.
TextBox text_box(const UiFakeOp& o) {
  float size = o.glyphs[0].side * 46.0f / 64.0f;
  float x = o.glyphs[0].x + size * 4.0f / 46.0f, y = o.glyphs[0].y + size * 2.0f / 46.0f;
  return {x, y, x + (float)o.glyphs.size() * 10.0f * size / 46.0f, y + size};
}

std::vector<TextBox> drawn(const std::u16string& text) {
  std::vector<TextBox> out;
  for (const UiFakeOp* o : ui_fake_state.colour_passes())
    if (o->text() == text) out.push_back(text_box(*o));
  return out;
}

const std::u16string k_no_points = u"Не хватит очков действий";
const std::u16string k_unseen = u"Не видно цели";

// The soldier (slot 0) at cell (12, 12) with one action point, the cursor on cell (8, 12): a
// move there leaves no point to fire, so every machine she can see from there shows
// k_no_points; one she sees only from where she stands shows k_unseen. The machines take the
// slots from 1 on, their cells in `cells` (x, y pairs), and see nothing of their own.
void tips_battle(std::initializer_list<std::pair<int32_t, int32_t>> cells) {
  put_line(607, k_unseen.c_str());
  put_line(624, k_no_points.c_str());
  battle_rule_const[1] = 8;  // how far a unit sees on flat ground
  Unit& a = battle_units[0];
  a.cell_x = a.cell_y = 12, a.ap = 1;
  battle_unit_count = 1;
  for (auto [x, y] : cells) {
    Unit& m = battle_units[battle_unit_count];
    m = Unit{};
    m.side = 1, m.kind = 5, m.alive = 1, m.alerted = 1, m.hp = m.max_hp = 6, m.cell_x = x, m.cell_y = y;
    battle_visibility[0][battle_unit_count++] = 1;
  }
  battle_hover_x = 8, battle_hover_y = 12;
  bmap_reach_cost[12 * BATTLE_GRID + 8] = 1;
  project_in_hundreds();
}

}  // namespace

// The cursor's tip over a machine is the player's answer to where the cursor points: a machine
// whose label the mission panel or the squad list leaves out still shows it, whole, inside the
// screen and clear of the panels and of the squad list's two toggles ("Автобой: выкл" at the
// right edge); in the open it stands where the label puts it, 48 units over the label's point.
TEST_F(BattleFrameTest, ACursorTipShowsWholeWhereTheLabelIsLeftOut) {
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
    set_screen(w, h);
    float s = ui_scale, wu = (float)w / s;
    struct Case {
      const char* where;
      float x, y;  // the label's point in units
      bool in_place;
    };
    for (const Case& c : {Case{"under the mission panel", 200, 70, false},
                          Case{"at the right edge by the auto-battle toggle", wu - 10, 160, false},
                          Case{"in the open", wu / 2, 540, true}}) {
      tips_battle({{9, 12}});
      label_at(battle_units[1], c.x, c.y);
      ui_fake_clear();
      ui_battle_frame();
      std::vector<TextBox> tips = drawn(k_no_points);
      ASSERT_EQ(tips.size(), 1u) << w << " " << c.where;
      const TextBox& t = tips[0];
      EXPECT_GE(t.x0, 0.0f) << w << " " << c.where;
      EXPECT_LE(t.x1, (float)w) << w << " " << c.where;
      EXPECT_GE(t.y0, 0.0f) << w << " " << c.where;
      EXPECT_FALSE(ui_battle_panels_cover(t.x0, t.y0, t.x1, t.y1)) << w << " " << c.where;
      // The two toggles under the squad's one row: 250 units wide from 92 down to 166.
      TextBox toggles{(wu - 270) * s, 92 * s, (wu - 20) * s, 166 * s};
      EXPECT_FALSE(t.meets(toggles)) << w << " " << c.where;
      if (c.in_place) {
        EXPECT_NEAR((t.x0 + t.x1) / 2, c.x * s, 0.01f) << w;
        EXPECT_NEAR(t.y0, (c.y - 48) * s, 0.01f) << w;
      }
    }
  }
}

// A row of the squad list hides the labels and the speech bubbles it would stand over, and only
// its own rows do: the box that hid them was the rectangle around every column from y 20 down to
// 12 units under the lowest row, so that at 1920 x 1080 with 12 rows a machine's pips and status
// word and a soldier's radio line vanished across the strip x 1390-1640 down to 772, where one row
// stands (with 30 rows from x 870), and just under the first column's last row. A machine not yet
// alerted ("?" over its pips) and a speaking soldier at one point, through the frame.
TEST_F(BattleFrameTest, OnlyTheSquadListsOwnRowsHideTheLabelsAndBubblesUnderThem) {
  set_screen(1920, 1080);
  const float wu = 1920.0f;
  std::memset(cam_viewproj, 0, sizeof cam_viewproj);
  cam_viewproj[15] = 1.0f;  // every point lands where the offsets put it
  const std::u16string said = u"Иду вперёд!";
  const Unit soldier = battle_units[0], machine = battle_units[1];
  battle_selected_unit = -1;  // no soldier aims: the machine shows its label, not a reason it cannot be shot
  struct Case {
    int32_t rows;
    float x, y;  // the point in units
    bool label, bubble;  // the machine's label and the soldier's bubble show
    const char* where;
  } cases[] = {
      {11, wu - 145, 745, false, false, "on the first column's last row (700 to 760)"},
      {11, wu - 145, 790, true, false, "the label 6 units under the last row, the bubble on it"},
      {11, wu - 145, 805, true, true, "both under the last row"},
      {12, wu - 405, 230, false, false, "on the second column's one row"},
      {12, wu - 405, 420, true, true, "in the second column under its one row"},
      {30, wu - 405, 300, false, false, "on a row of the second column"},
      {30, 1000, 700, true, true, "below the third column's rows, clear of the bottom's panels"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.rows) + " rows, " + c.where);
    for (int32_t i = 0; i < c.rows; i++) battle_units[i] = soldier;
    battle_units[c.rows] = machine;
    battle_unit_count = c.rows + 1;
    battle_visibility[0][c.rows] = 1;  // the squad sees it
    cam_viewproj[12] = 2.0f * c.x / wu - 1.0f;
    cam_viewproj[13] = 1.0f - 2.0f * c.y / 1080.0f;
    game_state = MENU;
    battle_radio_lines(ui_scale);
    game_state = PLAY;
    battle_radio_lines(ui_scale);  // into the battle: its start clears the bubbles
    voice_subtitles[0].slot = 0, voice_subtitles[0].start = game_time - 1.0f;
    std::copy(said.begin(), said.end() + 1, voice_subtitles[0].text);
    ui_fake_clear();
    ui_click_area_count = ui_click_text_count = 0;
    ui_click_recording = 1;
    ui_frame();
    ui_click_recording = 0;
    int32_t listed = 0;
    for (int32_t i = 0; i < ui_click_area_count; i++)
      listed += ui_click_areas[i].kind == UI_CLICK_PANEL && !std::strcmp(ui_click_areas[i].site.function, "squad_list");
    EXPECT_EQ(listed, c.rows);
    bool status = false;  // the "?" over the machine's pips, 24 units over its point
    for (const TextBox& b : drawn(u"?"))
      status = status || (std::fabs((b.x0 + b.x1) / 2 - c.x) < 10.0f && std::fabs(b.y0 - (c.y - 24)) < 10.0f);
    EXPECT_EQ(status, c.label) << "the machine's status word";
    EXPECT_EQ(!drawn(said).empty(), c.bubble) << "the soldier's radio line";
  }
  for (VoiceSubtitle& v : voice_subtitles) v.slot = -1;
  std::memset(battle_visibility, 0, sizeof battle_visibility);
  battle_units[0] = soldier, battle_units[1] = machine, battle_unit_count = 2, battle_selected_unit = 0;
}

// The mission panel's block hides the labels only under its own pieces: the panel, the map's
// line, the description's lines and, online, the report button. The box that hid them was the
// rectangle around the block, from the panel's right edge down to the report button's foot, so a
// machine's pips and status word vanished where nothing stands: right of a short map line under
// the panel, and online right of the report button and between it and the lines above.
TEST_F(BattleFrameTest, OnlyTheMissionBlocksOwnPiecesHideTheLabelsUnderThem) {
  set_screen(1920, 1080);
  std::memset(cam_viewproj, 0, sizeof cam_viewproj);
  cam_viewproj[15] = 1.0f;  // every point lands where the offsets put it
  battle_selected_unit = -1;  // no soldier aims: the machine shows its label
  battle_obj = 0, battle_flare = 0;
  put_line(6600 + 20 * battle_bio, u"Каменная долина");  // the map's name, 34 to 96 units
  battle_visibility[0][1] = 1;
  struct Case {
    int32_t online;
    float x, y;  // the machine's point in units: its label from 24 over it to 12 under, 30 a side
    bool label;
    const char* where;
  } cases[] = {
      {0, 300, 60, false, "on the panel"},
      {0, 420, 120, true, "under the panel, right of the map's line"},
      {1, 150, 170, false, "on the report button"},
      {1, 400, 170, true, "right of the report button"},
      {1, 150, 138, true, "between the map's line and the report button, clear of both"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.where);
    online_mode = c.online;
    cam_viewproj[12] = 2.0f * c.x / 1920.0f - 1.0f;
    cam_viewproj[13] = 1.0f - 2.0f * c.y / 1080.0f;
    ui_fake_clear();
    ui_battle_frame();
    bool status = false;  // the "?" over the machine's pips, 24 units over its point
    for (const TextBox& b : drawn(u"?"))
      status = status || (std::fabs((b.x0 + b.x1) / 2 - c.x) < 10.0f && std::fabs(b.y0 - (c.y - 24)) < 10.0f);
    EXPECT_EQ(status, c.label) << "the machine's status word";
  }
  online_mode = 0;
  std::memset(battle_visibility, 0, sizeof battle_visibility);
  battle_selected_unit = 0;
}

// Machines side by side whose tips say the same ("Не хватит очков действий", which speaks of the
// move, not of the machine) show it once instead of stacking the lines into one unreadable
// smear; tips that differ are laid apart, the first where its label puts it.
TEST_F(BattleFrameTest, TheTipsOfMachinesSideBySideStayReadable) {
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{1920, 1080}}) {
    set_screen(w, h);
    float s = ui_scale, wu = (float)w / s;
    tips_battle({{9, 12}, {10, 12}, {11, 12}});
    for (int32_t i = 1; i <= 3; i++) label_at(battle_units[i], wu / 2 + 30.0f * (float)(i - 2), 540);
    ui_fake_clear();
    ui_battle_frame();
    EXPECT_EQ(drawn(k_no_points).size(), 1u) << w << ": one line for the three";

    // The second machine stands where the soldier sees it from her own cell only.
    tips_battle({{9, 12}, {19, 12}});
    label_at(battle_units[1], wu / 2, 540);
    label_at(battle_units[2], wu / 2 + 40, 540);
    ui_fake_clear();
    ui_battle_frame();
    std::vector<TextBox> a = drawn(k_no_points), b = drawn(k_unseen);
    ASSERT_EQ(a.size(), 1u) << w;
    ASSERT_EQ(b.size(), 1u) << w;
    EXPECT_FALSE(a[0].meets(b[0])) << w << ": laid apart";
    EXPECT_NEAR((a[0].x0 + a[0].x1) / 2, wu / 2 * s, 0.01f) << w << ": the first keeps its place";
  }
}

// The rising texts drawn are the live ones, the first fx_text_count of the pool: a retried
// battle starts without the damage number ("-3") that hung over the battle it replaces on the end
// screen, and a text the ageing moved down a slot leaves no frozen copy in the slot it left.
TEST_F(BattleFrameTest, OnlyTheLiveRisingTextsAreDrawn) {
  std::memset(cam_viewproj, 0, sizeof cam_viewproj);
  cam_viewproj[15] = 1.0f;  // every point lands in the middle of the screen
  ASSERT_TRUE(mapgen_load_content_rules());
  wmode = 1, online_mode = 0;
  squad_count = 4;
  for (int32_t i = 0; i < 4; i++) unit_init_recruit(&squad_roster[i], i), squad_selected[i] = 1;
  game_state = WORLD;
  std::memset(&battle_retry_save, 0, sizeof battle_retry_save);
  battle_start(1, 0);
  ASSERT_EQ(game_state, (uint32_t)PLAY);
  fx_text_add(Vec3{battle_units[0].pos_x, 1.0f, battle_units[0].pos_z}, u"-3", 1.0f, 0.3f, 0.2f);
  game_state = LOSE;
  battle_retry();
  ASSERT_EQ(game_state, (uint32_t)PLAY);
  ui_fake_clear();
  ui_battle_frame();
  EXPECT_TRUE(drawn(u"-3").empty()) << "the retried battle's start";

  // Two texts, the older gone: the younger moved to slot 0, its old slot still holds it.
  fx_text_add(Vec3{0.0f, 1.0f, 0.0f}, u"-5", 1.0f, 0.3f, 0.2f);
  fx_text_pool[1] = fx_text_pool[0];
  fx_text_count = 1;
  ui_fake_clear();
  ui_battle_frame();
  EXPECT_EQ(drawn(u"-5").size(), 1u);
  wmode = 0;
}

// The air encounter in the world: the reports that start, step and end it over the wire, the
// leave and fight requests the client sends, and what the WORLD panel shows of the record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "aircombat/aircombat.h"
#include "aircombat/encounter.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/settings.h"
#include "app/update.h"
#include "core/text.h"
#include "data/rules.h"
#include "net/catalogue.h"
#include "net/dispatch.h"
#include "net/msg_read.h"
#include "net/net.h"
#include "net/social.h"
#include "net/world_calls.h"
#include "sound/mixer.h"
#include "support/catalogue_file.h"
#include "support/click_areas.h"
#include "support/net_wire.h"
#include "support/test_encounter_server.h"
#include "support/ui_fake.h"
#include "support/utf8_text.h"
#include "ui/notify.h"
#include "ui/ui.h"
#include "world/world.h"
#include "worldui/social_panels.h"

extern int32_t air_start_wounds_mode;

namespace {

// A report: volley counter, result, own and enemy hit points, the enemy's id; speeds 35 and 30.
std::string report(int counter, int result, int own_hp, int enemy_hp, uint32_t enemy = 0xF0000007u) {
  TestWire w;
  w.u8((uint32_t)counter).u8((uint32_t)result).u8(0).u8(1).u8(1);
  w.u16((uint32_t)own_hp).u16(200).u8(5).u8(10).u8(3).u8(2);
  w.u16((uint32_t)enemy_hp).u16(150).u8(4).u8(8).u8(2).u8(9);  // class 9 shows as 2
  w.u16(25).u16(30).u8(0).u8(1).u8(0).u8(0).zeros(24);
  w.u8(4).u8(6).u8(1).u8(7).u8(8).u8(2).u8(0).u8(0).u8(2).u8(2).u8(0).u8(0);
  w.u8(35).u8(30).u8(0).u8(0).u8(0).u8(0).u32(enemy);
  return w.msg(56);
}

std::string bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s.push_back((char)b);
  return s;
}

}  // namespace

// A speed drops a zero decimal, a retreat value keeps it; the decimal mark is the language's.
TEST(AirEncounterText, TenthsAsThePanelWritesThem) {
  struct Case {
    int32_t language, tenths, always;
    const char16_t* text;
  } cases[] = {{0, 35, 0, u"3,5"}, {0, 30, 0, u"3"},   {0, 0, 0, u"0"},   {0, 7, 0, u"0,7"}, {0, 255, 0, u"25,5"},
               {0, 30, 1, u"3,0"}, {0, 0, 1, u"0,0"},  {0, 35, 1, u"3,5"}, {1, 35, 0, u"3.5"}, {1, 30, 1, u"3.0"},
               {1, 30, 0, u"3"}};
  for (const Case& c : cases) {
    cfg_language = c.language;
    char16_t b[16];
    *air_enc_fmt_tenths(b, b + 15, c.tenths, c.always) = 0;
    EXPECT_EQ(std::u16string(b), std::u16string(c.text)) << c.tenths << " " << c.always << " in language " << c.language;
  }
  cfg_language = 0;
}

TEST(AirEncounterPanelValues, RetreatChargesAndTheEasedHitPoints) {
  int32_t limit = data_rules[241], cost = data_rules[243];
  data_rules[241] = 3, data_rules[243] = 20;
  struct Case {
    int32_t fuel, charges;
  } cases[] = {{0, 0}, {19, 0}, {20, 1}, {59, 2}, {1000, 3}, {-5, 0}};
  for (const Case& c : cases) EXPECT_EQ(air_enc_retreat_charges(c.fuel), c.charges) << c.fuel;
  data_rules[243] = 0;  // a cost of 0 counts as 1
  EXPECT_EQ(air_enc_retreat_charges(2), 2);
  data_rules[241] = limit, data_rules[243] = cost;

  float shown = 100.0f;
  shown = air_enc_ease(shown, 0.0f);
  EXPECT_FLOAT_EQ(shown, 85.0f);
  shown = air_enc_ease(shown, 0.0f);
  EXPECT_FLOAT_EQ(shown, 72.25f) << "15 % of what is left each frame, no jump";
}

class AirEncounterWire : public NetWire {
 protected:
  void TearDown() override {
    air_enc_end();
    air_start_wounds_mode = 0;
    NetWire::TearDown();
  }
};

TEST_F(AirEncounterWire, ReportsStartStepAndEndTheEncounter) {
  game_state = WORLD;
  air_start_wounds_mode = 2;
  int notices = ui_notice_count;
  game_time = 50.0f;
  deliver(report(1, 0, 180, 140));
  ASSERT_EQ(air_enc_active, 1);
  EXPECT_EQ(air_enc_id, 0xF0000007u);
  EXPECT_EQ(air_start_wounds_mode, 0) << "a new encounter forgets the last one's wounds";
  EXPECT_EQ(air_enc_hp_shown[0], 180.0f);
  EXPECT_EQ(air_enc_hp_shown[1], 140.0f);
  EXPECT_EQ(world_enemy_ship_class, 2);
  EXPECT_EQ(air_enc_start_time, 50.0f);
  EXPECT_EQ(air_enc_volley_time, -100.0f) << "the first report plays no volley";
  EXPECT_EQ(ui_notice_count, notices + 1) << "a ship of no player attacked";

  // A later report with another id keeps the encounter's enemy; a new counter is a new step.
  game_time = 52.0f;
  deliver(report(2, 0, 150, 120, 0xF0000099u));
  EXPECT_EQ(air_enc_id, 0xF0000007u);
  EXPECT_EQ(air_enc_volley_time, 52.0f);
  EXPECT_EQ(air_enc_pulse, 0.75f);
  EXPECT_EQ(air_enc_u16(8), 150);
  EXPECT_EQ(air_enc_u16(77), 0) << "outside the record";
  game_time = 53.0f;
  deliver(report(2, 0, 150, 120));
  EXPECT_EQ(air_enc_volley_time, 52.0f) << "the same step is not played twice";

  // The first result is applied once, even within the same step.
  game_time = 54.0f;
  notices = ui_notice_count;
  deliver(report(2, 1, 150, 0));
  EXPECT_EQ(air_start_wounds_mode, 1);
  EXPECT_EQ(air_enc_result_time, 54.0f);
  EXPECT_EQ(air_enc_sink_time, 54.0f);
  EXPECT_EQ(air_enc_volley_time, 54.0f);
  EXPECT_EQ(ui_notice_count, notices + 1);
  game_time = 55.0f;
  deliver(report(3, 2, 0, 0));
  EXPECT_EQ(air_start_wounds_mode, 1);
  EXPECT_EQ(air_enc_result_time, 54.0f);
}

// Logging out forgets the ship met, and with it the extra crew of a big airship of no player: a
// boarding in the next session does not meet them.
TEST(AirEncounterSession, LoggingOutForgetsTheShipMetAndItsExtraCrew) {
  air_enc_active = 1;
  air_enc_id = 0xF0000007u;
  air_enc_extra_crew = 1;
  net_reset();
  EXPECT_EQ(air_enc_active, 0);
  EXPECT_EQ(air_enc_id, 0u);
  EXPECT_EQ(air_enc_extra_crew, 0);
}

TEST_F(AirEncounterWire, LeaveAndFightRequestsOnTheWire) {
  game_state = WORLD;
  deliver(report(1, 0, 180, 140));
  air_enc_send_leave();
  ASSERT_TRUE(pump_until([&] { return !last_received(57).empty(); }));
  EXPECT_EQ(last_received(57), bytes({4, 0, 57, 4}));

  game_time = 10.0f;
  air_enc_request_combat();
  air_enc_request_combat();  // pending: not sent again
  ASSERT_TRUE(pump_until([&] { return last_received(57).size() == 5; }));
  EXPECT_EQ(last_received(57), bytes({5, 0, 57, 5, 3}));
  int fights = 0;
  for (const std::string& m : server.received()) fights += m == bytes({5, 0, 57, 5, 3});
  EXPECT_EQ(fights, 1);
  EXPECT_EQ(air_enc_combat_requested, 1);
  EXPECT_EQ(air_enc_request_time, 10.0f);

  air_enc_combat_requested = 0;
  online_mode = 0;
  air_enc_request_combat();
  EXPECT_EQ(air_enc_combat_requested, 0) << "offline nothing is asked";
  online_mode = 1;
}

TEST_F(AirEncounterWire, PanelShowsTheRecordAndDropsAStaleRequest) {
  game_state = WORLD;
  deliver(report(2, 0, 180, 140));
  ui_fake_install();
  for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 10;
  screen_w = 1920, screen_h = 1080, ui_scale = 1.0f;
  world_fuel = 0;
  input_click = 1;
  game_time = 20.0f;
  air_enc_combat_requested = 1, air_enc_request_time = 13.0f;
  int notices = ui_notice_count;
  // The panel ends the WORLD screen's frame (nothing drawn after it takes the click), and the
  // click of its frame ends with the frame.
  EXPECT_EQ(air_enc_panel(1.0f, 1920.0f), 1);
  EXPECT_EQ(air_enc_combat_requested, 0) << "unanswered for more than 6 s";
  ui_click_frame_end();
  EXPECT_EQ(input_click, 0) << "the click ends with the panel's frame";
  EXPECT_EQ(ui_notice_count, notices + 1);
  bool own_speed = false, enemy_whole = false;
  for (const UiFakeOp* t : ui_fake_state.colour_passes()) {
    std::u16string s = t->text();
    if (s.find(u"3,5") != std::u16string::npos) own_speed = true;
    // The enemy's stats line (upgrades 7 and 8): its speed of 30 tenths is a whole 3.
    if (s.find(u"7") != std::u16string::npos && s.find(u"8") != std::u16string::npos)
      enemy_whole = s.find(u"30") == std::u16string::npos && s.find(u"3,0") == std::u16string::npos &&
                    s.find(u"3") != std::u16string::npos;
  }
  EXPECT_TRUE(own_speed) << "35 tenths show as 3,5";
  EXPECT_TRUE(enemy_whole) << "30 tenths show as 3";

  // The own airship retreats with a value of 30 tenths: the status line writes it "3,0".
  std::string r = report(3, 0, 180, 140);
  r[70] = 20, r[71] = 30, r[73] = 1;
  deliver(r);
  ui_fake_clear();
  air_enc_panel(1.0f, 1920.0f);
  bool retreat_value = false;
  for (const UiFakeOp* t : ui_fake_state.colour_passes())
    retreat_value |= t->text().find(u"3,0") != std::u16string::npos;
  EXPECT_TRUE(retreat_value) << "a retreat value keeps its tenths";
}

// The verdict shows over the hulls its result states from the first frame it is drawn: a result
// away from the last volley's hulls (a fight flown in real time, or volleys the bars had few
// frames to ease after) moves the bars there at once, and the armour and crew bars with them.
// The step report under it tells the volley of the result's step, and is left out when nothing
// was fired in it.
TEST_F(AirEncounterWire, TheVerdictShowsTheHullsTheResultStates) {
  game_state = WORLD;
  test_load_content_language("en");
  ui_fake_install();
  for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 10;
  screen_w = 1920, screen_h = 1080, ui_scale = 1.0f;
  // The value bars of a frame of the panel, in the order drawn (own hull, armour, crew, then the
  // enemy's): "value / maximum" at the end of each label, and the hull bars' filled widths.
  struct Frame {
    std::vector<std::u16string> bars;
    std::vector<float> hull_fill;
    bool own_step = false;  // the step report's own line
  };
  auto frame = [] {
    ui_fake_clear();
    air_enc_panel(1.0f, 1920.0f);
    Frame f;
    for (const UiFakeOp* t : ui_fake_state.colour_passes()) {
      std::u16string s = t->text();
      size_t at = s.rfind(u"  ");
      if (at != std::u16string::npos && s.find(u" / ", at) != std::u16string::npos) f.bars.push_back(s.substr(at + 2));
      f.own_step |= s.rfind(net_cat(2036), 0) == 0;
    }
    // A bar's fill is drawn at 0.9 over its dark ground; the hull bars stand on the row 232 units
    // above the bottom.
    for (const UiFakeOp* r : ui_fake_state.rects())
      if (r->h == 16.0f && r->a == 0.9f && r->y == 1080.0f - 232.0f) f.hull_fill.push_back(r->w);
    return f;
  };
  // Won and lost by the result's own volley; an ending of a fight flown in real time, whose step
  // fired nothing.
  struct Case {
    int result, own_hp, enemy_hp;
    bool volley;
  } cases[] = {{1, 12, 0, true}, {2, 0, 95, true}, {4, 130, 60, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    air_enc_end();
    deliver(report(1, 0, 180, 140));
    frame();
    deliver(report(2, 0, 150, 120));
    Frame volley = frame();
    ASSERT_EQ(volley.bars.size(), 6u);
    EXPECT_NE(volley.bars[0], u"150 / 200") << "while the fight runs the bar eases after the volley";
    // The result, with the armour and crew it leaves.
    std::string r = report(3, c.result, c.own_hp, c.enemy_hp);
    r[12] = 2, r[14] = 1, r[20] = 0, r[22] = 0;
    if (!c.volley) r[6] = r[7] = 0;
    deliver(r);
    Frame verdict = frame();
    auto digits = [](int v) {
      std::string d = std::to_string(v);
      return std::u16string(d.begin(), d.end());
    };
    std::u16string own = digits(c.own_hp) + u" / 200", enemy = digits(c.enemy_hp) + u" / 150";
    std::vector<std::u16string> bars = {own, u"2 / 10", u"1 / 3", enemy, u"0 / 8", u"0 / 3"};
    EXPECT_EQ(verdict.bars, bars);
    EXPECT_EQ(verdict.own_step, c.volley);
    ASSERT_EQ(verdict.hull_fill.size(), 2u);
    EXPECT_FLOAT_EQ(verdict.hull_fill[0], 310.0f * (float)c.own_hp / 200.0f);
    EXPECT_FLOAT_EQ(verdict.hull_fill[1], 310.0f * (float)c.enemy_hp / 150.0f);
    EXPECT_EQ(frame().bars, bars) << "and stays there";
  }
}

// The real-time fight is offered while the rules value switches it on: the raw value, so that a
// server's 0 switches it off (the air parameter would fall back to its built-in 1).
TEST_F(AirEncounterWire, TheRealTimeFightIsOfferedOnlyWhileTheServerSwitchesItOn) {
  game_state = WORLD;
  deliver(report(2, 0, 180, 140));
  ui_fake_install();
  for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 10;
  screen_w = 1920, screen_h = 1080, ui_scale = 1.0f;
  int32_t kept = data_rules[2818];
  for (int32_t on : {0, 1}) {
    data_rules[2818] = on;
    air_enc_combat_requested = 0;
    mouse_x = 960 - 430 + 130, mouse_y = 1080 - 92 + 18;  // on the fight button, where it is offered
    // The frame the player sees with the pointer there, then the press and the frame that takes it.
    ui_fake_clear();
    air_enc_panel(1.0f, 1920.0f);
    ui_click_frame_end();
    input_click = 1;
    ui_fake_clear();
    air_enc_panel(1.0f, 1920.0f);
    EXPECT_EQ(air_enc_combat_requested, on) << on;
  }
  data_rules[2818] = kept;
  air_enc_combat_requested = 0;
}

TEST_F(AirEncounterWire, EachGunOfAVolleySoundsInTurn) {
  game_state = WORLD;
  auto sounds_at = [](float seconds) {
    int n = 0;
    for (const SoundVoice& v : snd_voices)
      if (v.active && std::abs(v.start_delay - (int)(seconds * (float)SND_RATE)) <= 2) n++;
    return n;
  };
  // The first report starts the encounter where the fight stands: its volleys are not played.
  std::memset(snd_voices, 0, sizeof snd_voices);
  deliver(report(1, 0, 180, 140));
  for (int k = 1; k < 6; k++) EXPECT_EQ(sounds_at(0.08f * (float)k), 0) << "gun " << k;
  EXPECT_EQ(sounds_at(0.3f), 0);
  std::memset(snd_voices, 0, sizeof snd_voices);
  // Both sides fire a strong volley of a heavy cannon: six guns 0.08 s apart, then the impacts.
  deliver(report(2, 0, 150, 120));
  for (int k = 0; k < 6; k++) EXPECT_EQ(sounds_at(0.08f * (float)k), 6) << "gun " << k << " of each side";
  EXPECT_EQ(sounds_at(0.3f), 6) << "both volleys strike";
  EXPECT_EQ(sounds_at(0.48f), 0) << "no seventh gun";
}

// ---- the panel's layout -----------------------------------------------------------------------

namespace {

// A rectangle in window pixels.
struct LayoutBox {
  float x0, y0, x1, y1;
  bool meets(const LayoutBox& o, float slack) const {
    return x0 < o.x1 - slack && o.x0 < x1 - slack && y0 < o.y1 - slack && o.y0 < y1 - slack;
  }
  bool holds(const LayoutBox& o) const { return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1; }
  bool holds_point(float x, float y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};
LayoutBox box_of(const UiFakeOp* r) { return {r->x, r->y, r->x + r->w, r->y + r->h}; }
bool colour_is(const UiFakeOp* r, float red, float green, float blue) {
  return r->r == red && r->g == green && r->b == blue;
}

// The interface font as the game draws it: each glyph's advance and the box of its inked pixels
// in its 64 x 64 atlas cell, so that a drawn text's box is the ink its glyphs lay down.
struct InkedFont {
  bool ok = false;
  int32_t advance[UI_GLYPHS];
  LayoutBox ink[UI_GLYPHS];  // in cell pixels; x1 < x0 for a blank glyph
};
const InkedFont& inked_font() {
  static InkedFont f = [] {
    InkedFont out;
    std::vector<uint8_t> atlas((size_t)UI_ATLAS_SIZE * UI_ATLAS_SIZE);
    out.ok = ui_font_rasterise(atlas.data()) == 1;
    std::memcpy(out.advance, ui_glyph_advance, sizeof out.advance);
    for (int32_t g = 0; g < UI_GLYPHS; g++) {
      int32_t cx = (g % 16) * UI_ATLAS_CELL, cy = (g / 16) * UI_ATLAS_CELL;
      LayoutBox b{64, 64, -1, -1};
      for (int32_t y = 0; y < UI_ATLAS_CELL; y++)
        for (int32_t x = 0; x < UI_ATLAS_CELL; x++)
          if (atlas[(size_t)(cy + y) * UI_ATLAS_SIZE + (size_t)(cx + x)] > 64) {
            b.x0 = std::min(b.x0, (float)x), b.y0 = std::min(b.y0, (float)y);
            b.x1 = std::max(b.x1, (float)x + 1), b.y1 = std::max(b.y1, (float)y + 1);
          }
      out.ink[g] = b;
    }
    return out;
  }();
  return f;
}

// The ink of a drawn text (its colour pass; the shadow lies 1.5 units to the lower right).
LayoutBox ink_of(const UiFakeOp* t, float s) {
  const InkedFont& f = inked_font();
  LayoutBox b{1e9f, 1e9f, -1e9f, -1e9f};
  for (const UiFakeGlyph& q : t->glyphs) {
    const LayoutBox& k = f.ink[q.glyph];
    if (k.x1 < k.x0) continue;
    float u = q.side / 64.0f;
    b.x0 = std::min(b.x0, q.x + k.x0 * u), b.y0 = std::min(b.y0, q.y + k.y0 * u);
    b.x1 = std::max(b.x1, q.x + k.x1 * u + 1.5f * s), b.y1 = std::max(b.y1, q.y + k.y1 * u + 1.5f * s);
  }
  return b;
}

// The frame just drawn: every text lies inside its panel's frame, on no bar or button but its
// own label's, and on no other text; the bars and buttons lie inside the panel and apart.
void expect_clear_layout(float s, const std::string& what) {
  SCOPED_TRACE(what);
  std::vector<LayoutBox> panels, bars, buttons;
  for (const UiFakeOp* r : ui_fake_state.rects()) {
    if (colour_is(r, 0.075f, 0.052f, 0.035f)) panels.push_back(box_of(r));
    else if (colour_is(r, 0.05f, 0.07f, 0.08f) && r->h == 16.0f * s) bars.push_back(box_of(r));
    else if (r->a == 0.95f && (colour_is(r, 0.2f, 0.13f, 0.06f) || colour_is(r, 0.09f, 0.07f, 0.045f)))
      buttons.push_back(box_of(r));
  }
  ASSERT_FALSE(panels.empty());
  // Inside the frame: the borders are 2.5 units thick.
  float border = 2.5f * s;
  auto inner = [&](LayoutBox p) { return LayoutBox{p.x0 + border, p.y0 + border, p.x1 - border, p.y1 - border}; };
  auto panel_of = [&](const LayoutBox& b) -> const LayoutBox* {
    for (const LayoutBox& p : panels)
      if (p.holds_point((b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2)) return &p;
    return nullptr;
  };
  for (const std::vector<LayoutBox>* kind : {&bars, &buttons})
    for (const LayoutBox& b : *kind) {
      const LayoutBox* p = panel_of(b);
      EXPECT_TRUE(p && inner(*p).holds(b)) << "a bar or button at " << b.x0 << ", " << b.y0 << " outside its panel";
    }
  for (const LayoutBox& b : bars)
    for (const LayoutBox& o : buttons) EXPECT_FALSE(b.meets(o, 0.0f)) << "a bar on a button";
  std::vector<const UiFakeOp*> texts = ui_fake_state.colour_passes();
  std::vector<LayoutBox> inks;
  for (const UiFakeOp* t : texts) inks.push_back(ink_of(t, s));
  for (size_t i = 0; i < texts.size(); i++) {
    const LayoutBox& b = inks[i];
    std::string name = "\"" + test_utf8(texts[i]->text()) + "\"";
    const LayoutBox* p = panel_of(b);
    EXPECT_TRUE(p && inner(*p).holds(b)) << name << " leaves its panel: " << b.x0 << ".." << b.x1 << ", " << b.y0
                                         << ".." << b.y1;
    // A label is drawn on its own bar or button (its first glyph starts on it).
    float gx = texts[i]->glyphs.empty() ? b.x0 : texts[i]->glyphs[0].x + 0.2f * texts[i]->glyphs[0].side;
    float gy = texts[i]->glyphs.empty() ? b.y0 : texts[i]->glyphs[0].y + 0.5f * texts[i]->glyphs[0].side;
    for (const std::vector<LayoutBox>* kind : {&bars, &buttons})
      for (const LayoutBox& o : *kind) {
        if (!o.holds_point(gx, gy)) {
          EXPECT_FALSE(b.meets(o, 0.0f)) << name << " lies on a bar or button at " << o.x0 << ", " << o.y0;
        }
      }
    for (size_t k = i + 1; k < texts.size(); k++)
      EXPECT_FALSE(b.meets(inks[k], 0.0f)) << name << " on \"" << test_utf8(texts[k]->text()) << "\"";
  }
}

}  // namespace

// The panel at both screen sizes the game is played at and in both languages, in every state it
// shows: the fight button offered or not, retreat charges or none, the step report, a result, a
// retreat under way and a group. Every text keeps inside the panel, off the bars and buttons and
// off the other texts, with the real font's widths and glyph shapes.
TEST(AirEncounterLayout, NoTextLeavesThePanelOrLiesOnAnother) {
  const InkedFont& font = inked_font();
  ASSERT_TRUE(font.ok) << "the interface font could not be opened";
  struct State {
    const char* what;
    bool fight, fuel, requested, group;
    uint8_t counter, result, retreats;
    bool asked;        // the own retreat is the player's
    int32_t buttons;   // the buttons the panel shows
  } states[] = {
      {"fight offered, fuel, first volley", true, true, false, false, 1, 0, 0, false, 2},
      {"fight offered, fuel, step report", true, true, false, false, 3, 0, 0, false, 2},
      {"fight offered, no fuel, step report", true, false, false, false, 3, 0, 0, false, 2},
      {"fight asked, step report", true, true, true, false, 3, 0, 0, false, 2},
      {"no fight, fuel, first volley", false, true, false, false, 1, 0, 0, false, 1},
      {"no fight, fuel, step report", false, true, false, false, 3, 0, 0, false, 1},
      {"no fight, no fuel, step report", false, false, false, false, 3, 0, 0, false, 1},
      {"won, step report", true, true, false, false, 4, 1, 0, false, 0},
      {"beaten, step report", true, true, false, false, 4, 2, 0, false, 0},
      {"own retreat asked, step report", true, true, false, false, 4, 0, 1, true, 0},
      {"own retreat, step report", true, true, false, false, 4, 0, 1, false, 0},
      {"enemy retreat, step report", true, true, false, false, 4, 0, 2, false, 0},
      {"group, step report", false, true, false, true, 3, 0, 0, false, 1},
  };
  struct Screen {
    int32_t w, h;
  } screens[] = {{1280, 720}, {1920, 1080}};
  for (const char* lang : {"en", "ru"})
    for (const Screen& sc : screens)
      for (const State& st : states) {
        std::string what = std::string(lang) + " " + std::to_string(sc.w) + "x" + std::to_string(sc.h) + ", " + st.what;
        test_load_content_language(lang);
        ui_fake_install();
        std::memcpy(ui_glyph_advance, font.advance, sizeof ui_glyph_advance);
        screen_w = sc.w, screen_h = sc.h;
        ui_scale = (float)screen_h * 0.0009259259f;
        mouse_x = mouse_y = -100;
        online_mode = 1;
        wstr_copy(acct_nick, u"Штурмовик1");  // the longest nick a player can type
        data_rules[2818] = st.fight ? 1 : 0;
        world_fuel = st.fuel ? 100000 : 0;
        air_enc_end();
        // Long names and every part of a step line: a heavy volley with a special shot that hit
        // and wounded.
        TestAirReport r;
        r.enemy_id = 0xF0000010u;
        r.enemy_nick = u"Громовержец7";
        r.side[0] = TestAirSide{1200, 1450, 12, 14, 3, 6};
        r.side[1] = TestAirSide{980, 1500, 11, 15, 2, 4};
        r.realtime = 1;
        r.upgrades[0][0] = 12, r.upgrades[0][1] = 14, r.upgrades[1][0] = 11, r.upgrades[1][1] = 15;
        r.charges[0] = r.charges[1] = 3;
        r.speed[0] = 35, r.speed[1] = 25;
        std::string first = test_air_report(r);
        net_dispatch((const uint8_t*)first.data(), (int32_t)first.size());
        ASSERT_EQ(air_enc_active, 1) << what;
        if (st.group) {
          // The own airship, a wingman in the fight and one out of it.
          std::string g =
              test_air_group({{0x5150, 1200, 1450, 1, 8}, {0x5151, 700, 1300, 1, 16}, {0x5152, 0, 1300, 0, 0}});
          net_dispatch((const uint8_t*)g.data(), (int32_t)g.size());
        }
        r.counter = st.counter;
        r.result = st.result;
        r.action[0] = r.action[1] = 1;
        r.damage[0] = 125, r.damage[1] = 118;
        r.strength[0] = r.strength[1] = 3;
        r.special[0] = 2, r.special[1] = 1;
        r.extra[0] = r.extra[1] = 2;
        r.retreats = st.retreats;
        r.progress = 35;
        r.retreat_value[0] = r.retreat_value[1] = 120;
        std::string step = test_air_report(r);
        net_dispatch((const uint8_t*)step.data(), (int32_t)step.size());
        air_enc_retreat_asked = st.asked ? 1 : 0;
        air_enc_combat_requested = st.requested ? 1 : 0;
        air_enc_request_time = game_time;
        ui_fake_clear();
        air_enc_panel(ui_scale, (float)screen_w / ui_scale);
        int32_t buttons = 0;
        for (const UiFakeOp* b : ui_fake_state.rects()) buttons += b->a == 0.95f && b->h == 36.0f * ui_scale;
        EXPECT_EQ(buttons, st.buttons) << what;
        expect_clear_layout(ui_scale, what);
      }
  air_enc_end();
  online_mode = 0;
}

// The panel's controls at every shape of screen, in both languages: the fight and retreat buttons
// of a single encounter and the leave button of a group, each inside the panel and the group list
// apart from it.
TEST(AirEncounterLayout, EveryControlTakesItsOwnClickAtEveryShape) {
  for (bool group : {false, true}) {
    check_click_areas_every_shape(group ? "a group" : "a single encounter", [&] {
      online_mode = 1;
      data_rules[2818] = 1;
      world_fuel = 100000;
      air_enc_end();
      TestAirReport r;
      r.enemy_id = 0xF0000010u;
      r.enemy_nick = u"Громовержец7";
      r.realtime = 1;
      r.charges[0] = r.charges[1] = 3;
      std::string first = test_air_report(r);
      net_dispatch((const uint8_t*)first.data(), (int32_t)first.size());
      if (group) {
        std::string g = test_air_group({{0x5150, 1200, 1450, 1, 8}, {0x5151, 700, 1300, 1, 16}, {0x5152, 0, 1300, 0, 0}});
        net_dispatch((const uint8_t*)g.data(), (int32_t)g.size());
      }
      r.counter = 3, r.action[0] = r.action[1] = 1, r.damage[0] = 125, r.damage[1] = 118;
      std::string step = test_air_report(r);
      net_dispatch((const uint8_t*)step.data(), (int32_t)step.size());
      air_enc_panel(ui_scale, (float)screen_w / ui_scale);
      return air_enc_active == 1 && click_areas_recorded_panel("air_enc_panel") &&
             (!group || click_areas_recorded_panel("group_list"));
    });
  }
  air_enc_end();
  online_mode = 0;
}

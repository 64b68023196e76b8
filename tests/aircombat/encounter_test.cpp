// The air encounter in the world: the reports that start, step and end it over the wire, the
// leave and fight requests the client sends, and what the WORLD panel shows of the record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "aircombat/aircombat.h"
#include "aircombat/encounter.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "data/rules.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "net/social.h"
#include "net/world_calls.h"
#include "sound/mixer.h"
#include "support/net_wire.h"
#include "support/ui_fake.h"
#include "ui/notify.h"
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

// A speed drops a zero decimal, a retreat value keeps it.
TEST(AirEncounterText, TenthsAsThePanelWritesThem) {
  struct Case {
    int32_t tenths, always;
    const char16_t* text;
  } cases[] = {{35, 0, u"3,5"}, {30, 0, u"3"}, {0, 0, u"0"}, {7, 0, u"0,7"}, {255, 0, u"25,5"},
               {30, 1, u"3,0"}, {0, 1, u"0,0"}, {35, 1, u"3,5"}};
  for (const Case& c : cases) {
    char16_t b[16];
    *air_enc_fmt_tenths(b, b + 15, c.tenths, c.always) = 0;
    EXPECT_EQ(std::u16string(b), std::u16string(c.text)) << c.tenths << " " << c.always;
  }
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
  EXPECT_EQ(air_enc_panel(1.0f, 1920.0f), 1);
  EXPECT_EQ(input_click, 0) << "the panel takes the frame's click";
  EXPECT_EQ(air_enc_combat_requested, 0) << "unanswered for more than 6 s";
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
    input_click = 1;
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
      if (v.active && std::abs(v.start_delay - (int)(seconds * SND_RATE)) <= 2) n++;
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

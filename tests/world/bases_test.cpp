// Bases, module levels and the world's guards: building 10 stops at level 7, tiers follow the
// levels, a base index beyond the list selects base 0, the bases' flags lock roster rows, the
// squad summary carries only the selected members, the popup and click guards, the world-event
// reply sent once its time ran out, the scene's danger level by state, and world_fmod.
#include <gtest/gtest.h>

#include <cstring>

#include "aircombat/aircombat.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/unit.h"
#include "factory/factory.h"
#include "net/dispatch.h"
#include "net/encounters.h"
#include "net/handlers.h"
#include "net/net.h"
#include "net/pump.h"
#include "squad/squad.h"
#include "ui/report.h"
#include "world/cell_model.h"
#include "world/server_lists.h"
#include "world/world.h"
#include "support/test_world_server.h"

TEST(WorldBases, ModuleLevelsAndTiers) {
  EXPECT_EQ(world_module_max_level(10), 7);
  EXPECT_EQ(world_module_max_level(11), 10);
  EXPECT_EQ(world_module_max_level(0), 10);
  const int32_t levels[10] = {0, 2, 3, 5, 6, 9, 10, 1, 4, 7};
  const int32_t tiers[10] = {0, 0, 1, 1, 2, 2, 3, 0, 1, 2};
  // The table puts levels 0 to 2 in tier 0, 3 to 5 in tier 1, 6 to 9 in tier 2 and 10 in tier 3,
  // so level 9 still counts as tier 2.
  for (int32_t b = 0; b < 10; b++) world_set_module_level(b, levels[b]);
  world_set_module_level(20, 4);
  world_set_module_level(24, 9);  // no such building: nothing changes
  // The tiers are checked after this call, which derives them from the levels just set.
  world_update_module_tiers();
  for (int32_t b = 0; b < 10; b++) {
    EXPECT_EQ(base_building_level(b), levels[b]);
    // Tiers live in two arrays: buildings 0 to 4 in the first, 5 to 9 in the second from index 0,
    // so building 7 is read at index 2.
    EXPECT_EQ(b < 5 ? base_upgrade_levels[b] : world_building_tiers[b - 5], tiers[b]) << "building " << b;
  }
  EXPECT_EQ(base_building_level(20), 4);
  // Levels and tiers are globals shared with other tests, so both go back to zero, the tiers by
  // deriving them again.
  for (int32_t b = 0; b < 24; b++) world_set_module_level(b, 0);
  world_update_module_tiers();
}

TEST(WorldBases, ShipClassAndTraining) {
  const int32_t want[9] = {2, 1, 0, 0, 2, 2, 1, 2, 1};
  for (int32_t t = 0; t < 9; t++) EXPECT_EQ(ship_type_class(t), want[t]) << t;
  EXPECT_EQ(ship_type_class(-1), 1) << "type -1 is type 6";
  Unit u{};
  // burning holds the training total here. 95 + 8 stops at 100, a unit at level 8 gains nothing,
  // and a negative total counts as 0 before the gain, so -20 + 8 gives 8.
  struct Case { int32_t level, before, add, after; } cases[] = {
      {0, 50, 8, 58}, {7, 95, 8, 100}, {8, 10, 8, 10}, {3, -20, 8, 8}, {2, 99, 1000000, 100},
  };
  for (const Case& c : cases) {
    u.level = c.level, u.burning = c.before;
    world_add_training(&u, c.add);
    EXPECT_EQ(u.burning, c.after) << c.level << " " << c.before;
  }
}

// The market's record of one base (sub-command 4): its slot, the roster rows stationed there
// ([6]) and one log row whose first byte is mark.
static void deliver_base(int32_t slot, uint8_t stationed, uint8_t mark) {
  // The record goes through the network dispatcher, so the test covers the parsing into outposts
  // as well as the selection. The log row is 20 bytes: mark and 19 zeros.
  TestWire w;
  w.u8(4).u8(1).u8(0).u8(stationed).zeros(6).u8(0).u8(0).u8(1).i32(slot).i32(0).u32(600).zeros(7).u8(0);
  w.u8(mark).zeros(19);
  w.u8((uint32_t)slot).u8(1).u8(1).u8(1).u8(0).u8(0).u8(0).u8(0);
  std::string m = w.msg(196);
  net_dispatch((const uint8_t*)m.data(), (int32_t)m.size());
}

TEST(WorldBases, SelectingBasesAndTheirFlags) {
  for (Outpost& o : outposts) o = Outpost{};
  deliver_base(0, 0x01, 0);
  deliver_base(1, 0x00, 0x5A);
  ASSERT_TRUE(outposts[0].present && outposts[1].present);
  EXPECT_EQ(net_roster_lock_mask, 0x01u);
  world_select_base(1);
  EXPECT_EQ(world_base_selected, 1);
  // The mark was sent for base 1 alone, so finding it shows that the view was filled from that
  // base.
  EXPECT_EQ(world_base_view.log[0][0], 0x5A);
  world_select_base(2);
  EXPECT_EQ(world_base_selected, 0) << "beyond the list: base 0";
  world_select_base(-1);
  EXPECT_EQ(world_base_selected, 0);
  // The flags below go to the selected base, so base 1 has to be selected again after the fallback
  // to base 0.
  world_select_base(1);
  world_set_base_flags(0x0C);
  EXPECT_EQ(world_base_view.bytes[1], 0x0C);
  // Base 0 gives 0x01 and base 1 gives 0x0C, together 0x0D: rows 0, 2 and 3 are locked and row 1
  // stays free.
  EXPECT_EQ(net_roster_lock_mask, 0x0Du) << "the union over both bases";
  EXPECT_TRUE(battle_roster_row_locked(3));
  EXPECT_FALSE(battle_roster_row_locked(1));

  // Selected members stationed in a base are unselected.
  squad_count = 5;
  for (int32_t i = 0; i < 8; i++) squad_selected[i] = i < 5;
  world_unselect_busy_members();
  EXPECT_EQ(squad_selected[0], 0);
  EXPECT_EQ(squad_selected[2], 0);
  EXPECT_EQ(squad_selected[3], 0);
  EXPECT_EQ(squad_selected[1], 1);
  // Base 0's 0x01 flag is not cleared here, so the empty mask below shows that a base no longer
  // present adds no locks.
  for (Outpost& o : outposts) o.present = 0;
  world_set_base_flags(0);
  EXPECT_EQ(net_roster_lock_mask, 0u);
}

TEST(WorldBases, SquadSummaryOfTheSelectedMembers) {
  squad_count = 5;
  for (int32_t i = 0; i < 7; i++) {
    squad_roster[i] = Unit{};
    squad_roster[i].kind = 10 + i, squad_roster[i].level = i, squad_roster[i].weapon = 20 + i;
    squad_roster[i].look = 0x300 + i;
  }
  for (int32_t i = 0; i < 8; i++) squad_selected[i] = i == 1 || i == 3 || i == 6;  // 6 is beyond the squad
  uint8_t out[32];
  world_squad_summary(out);
  // Each selected member takes four bytes: kind, level, weapon and the low byte of look (0x301
  // gives 1). They are packed without gaps, so row 3 follows row 1 directly.
  const uint8_t members[8] = {11, 1, 21, 1, 13, 3, 23, 3};
  EXPECT_EQ(std::memcmp(out, members, 8), 0);
  for (int32_t i = 8; i < 28; i++) EXPECT_EQ(out[i], 0) << i;
  // After seven member slots of four bytes comes the number of members written: two, as row 6 is
  // not counted.
  EXPECT_EQ(out[28], 2);
  EXPECT_EQ(out[30], 0) << "no leader";
  EXPECT_EQ(out[31], 0);
  // Bit 28 of look marks the leader. Row 4 is not selected and still leads: byte 30 holds its row
  // plus one, 5, so that 0 can mean none, and byte 31 holds its kind, 14.
  squad_roster[4].look |= 1 << 28;  // the marked member leads
  world_squad_summary(out);
  EXPECT_EQ(out[30], 5);
  EXPECT_EQ(out[31], 14);
  squad_roster[4].look = 0;
}

TEST(WorldBases, PopupsWaitForEverythingElse) {
  game_state = WORLD;
  game_time = 10.0f;
  EXPECT_FALSE(world_popup_blocked());
  struct Case {
    const char* name;
    void (*set)(int32_t on);
  } cases[] = {
      {"another state", [](int32_t on) { game_state = on ? BASE : WORLD; }},
      {"a dialog", [](int32_t on) { world_substate = on ? 2 : 0; }},
      {"a server route", [](int32_t on) { ship_path_active = on; }},
      {"an air encounter", [](int32_t on) { air_enc_active = on; }},
      {"the ambush", [](int32_t on) { world_ambush_timer = on ? 1.5f : 0.0f; }},
      {"a crew fight", [](int32_t on) { crew_fight_active = on; }},
      {"the cool-down", [](int32_t on) { world_popup_cooldown_end = on ? 10.5f : 10.0f; }},
      {"the bug report", [](int32_t on) { ui_report_visible = on; }},
  };
  // Each condition is switched on alone and then off again, so a block can come only from the one
  // named. The cool-down case also shows that an end time equal to the current 10.0 no longer
  // blocks.
  for (const Case& c : cases) {
    c.set(1);
    EXPECT_TRUE(world_popup_blocked()) << c.name;
    c.set(0);
    EXPECT_FALSE(world_popup_blocked()) << c.name;
  }
}

TEST(WorldBases, ClicksIntoAFreshPopupAreSwallowed) {
  online_mode = 1;
  game_time = 20.0f;
  // The popup is 0.2 s old at time 20.0, still inside the guard's time.
  world_popup_time = 19.8f;
  world_popup_rect[0] = 100, world_popup_rect[1] = 50, world_popup_rect[2] = 200, world_popup_rect[3] = 80;
  mouse_x = 150, mouse_y = 60;
  EXPECT_TRUE(world_click_guard());
  mouse_x = 320;
  EXPECT_FALSE(world_click_guard()) << "outside the popup";
  // The mouse goes back inside and the time is later restored, so each refusal below has a single
  // cause.
  mouse_x = 150;
  game_time = 20.1f;
  EXPECT_FALSE(world_click_guard()) << "0.3 s have passed";
  game_time = 20.0f;
  input_drag = 1;
  EXPECT_FALSE(world_click_guard()) << "the mouse is captured by a drag";
  input_drag = 0;
  online_mode = 0;
  EXPECT_FALSE(world_click_guard()) << "offline";
  world_popup_time = -1.0f;
}

TEST(WorldBases, TheWorldEventReplyGoesByItself) {
  net_test_capture = 1;
  net_test_sent_count = 0;
  game_time = 100.0f;
  WorldEventPrompt& p = world_event_prompt;
  p = WorldEventPrompt{};
  // The prompt started at 95 and lasts 10 s, so at 100 it still waits and at 105 it has run out.
  // The notice set at 97 is likewise still due at 100.
  p.active = 1, p.duration = 10, p.default_option = 2, p.start_time = 95.0f;
  p.notice = 1, p.notice_time = 97.0f;
  EXPECT_TRUE(world_event_reply_wait());
  EXPECT_EQ(net_test_sent_count, 0);
  EXPECT_EQ(p.notice, 1);
  game_time = 105.0f;
  EXPECT_FALSE(world_event_reply_wait());
  EXPECT_EQ(p.active, 0);
  EXPECT_EQ(p.notice, 0) << "cleared 5 s after it was set";
  ASSERT_EQ(net_test_sent_count, 1);
  EXPECT_EQ(net_test_sent[2], MSG_WORLD_EVENT_REPLY);
  EXPECT_EQ(net_test_sent[3], 2) << "the default answer";
  // The hold outlasts the prompt: travel waits at 105 and goes on at exactly 107, with no second
  // reply sent.
  p.hold_until = 107.0f;
  EXPECT_TRUE(world_event_reply_wait()) << "travel waits for the hold time";
  game_time = 107.0f;
  EXPECT_FALSE(world_event_reply_wait());
  EXPECT_EQ(net_test_sent_count, 1);
  net_test_capture = 0;
  // p refers to the global prompt, so this clears the hold time for later tests too.
  p = WorldEventPrompt{};
}

TEST(WorldBases, SceneDangerByState) {
  game_state = WORLD;
  world_scene_danger = 12;
  EXPECT_EQ(world_scene_danger_level(), 12);
  game_state = FAC;
  fac_variant = 2;
  EXPECT_EQ(world_scene_danger_level(), 1) << "an offline factory";
  fac_variant = 1;
  fac_site_session.x = 0, fac_site_session.y = 0;
  EXPECT_EQ(world_scene_danger_level(), world_cell_danger(0, 0));
  // The home cell's danger is 1, the same as the offline factory's, so a distant cell is needed to
  // show that the session's coordinates are used.
  fac_site_session.x = -90, fac_site_session.y = 300;
  EXPECT_EQ(world_scene_danger_level(), world_cell_danger(-90, 300));
  game_state = PLAY;
  wmode = 0;  // a campaign battle: its difficulty comes from the campaign level
  base_campaign_level = 9;
  EXPECT_EQ(world_scene_danger_level(), 9) << "the battle's difficulty";
  base_campaign_level = 0;
  fac_variant = 0;
  world_scene_danger = 0;
  game_state = MENU;
}

TEST(WorldBases, FmodTruncatesTowardZero) {
  // The result takes the sign of the first operand: -7.5 / 2 is -3.75, cut to -3, which leaves
  // -1.5 where flooring would give 0.5. A zero divisor gives back the first operand, unlike the C
  // library's fmod, which yields NaN.
  struct Case { float a, b, want; } cases[] = {
      {7.5f, 2.0f, 1.5f}, {-7.5f, 2.0f, -1.5f}, {7.5f, -2.0f, 1.5f}, {1.0f, 0.0f, 1.0f}, {0.25f, 1.0f, 0.25f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(world_fmod(c.a, c.b), c.want) << c.a << " " << c.b;
}

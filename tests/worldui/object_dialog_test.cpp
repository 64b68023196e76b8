// The object dialog through the recording backend: the title of each sub-state, the fight buttons
// and the encounter each starts, the leave rules, the airship challenge with its refusals, the
// scout ability, and a fight on a site that runs its approach into the battle.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "app/game_state.h"
#include "battle/duel.h"
#include "battle/mapgen.h"
#include "core/math.h"
#include "data/rules.h"
#include "net/encounters.h"
#include "net/net.h"
#include "net/profile_msgs.h"
#include "net/social.h"
#include "squad/squad.h"
#include "squad/workshop.h"
#include "support/world_sim.h"
#include "world/cell_model.h"
#include "world/server_lists.h"
#include "worldui/panel_probe.h"
#include "worldui/world_panels.h"

namespace {

const float X = 960.0f;  // the dialog's centre on a 1920-unit screen

// The dialog keeps its state in globals that outlive a test, so SetUp clears them and each test
// builds its own case on top. The usual path is open() to choose a sub-state, frame() to draw it,
// then click() to press a button; the checks read the recorded texts, the globals and the bytes
// sent.
class ObjectDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here keeps the test body from running on a world that was not reset.
    ASSERT_TRUE(world_sim_reset(1));
    panel_probe_setup();
    data_rules[2890] = 0;
    world_event_prompt = WorldEventPrompt{};
    world_ship_count = world_site_count = world_named_site_count = world_party_count = 0;
    net_world_status_received = 0;
    duel_challenge_state = 0;
    wui_ambush_flag = 0;
    wui_ability_cooldown = 0.0f;
    net_request_cooldown = 0.0f;
  }
  // The online state and the sub-state are put back because they are globals: the next test would
  // otherwise begin online or with a dialog open.
  void TearDown() override {
    online_mode = 0;
    net_state = NET_OFFLINE;
    world_substate = 0;
    plat_test_set_file_time(false, 0);
  }
  // Clears the recorded drawing first, so panel_text() finds just what this frame drew. Returns 1
  // while a dialog stands and 0 for a sub-state that has none.
  int32_t frame() {
    ui_fake_clear();
    return wui_object_dialog(1.0f, 1920.0f);
  }
  // A click as the player makes it: the frame on the screen with the pointer there (the dialog as
  // it stands now), the press once that frame has ended, and the frame that takes it.
  int32_t click(float x, float y) {
    mouse_x = (int32_t)x, mouse_y = (int32_t)y;
    frame();
    ui_click_frame_end();
    panel_press(x, y);
    // The recording left behind is that of the frame that took the click, so a panel_text() right
    // after click() looks at that frame.
    return frame();
  }
  // Sets the sub-state and its cell directly, without moving the airship; the last test is the one
  // that reaches the dialog by a real step.
  void open(int32_t sub, int32_t x, int32_t y) {
    world_substate = sub;
    world_target_x = x, world_target_y = y;
  }
  // Sets the state variables alone and connects to nothing; what would go out is read back with
  // sent_message() and net_test_sent_count.
  void go_online() {
    online_mode = 1;
    net_state = NET_ONLINE;
    account_id = 0x5150;
  }
  // Another airship of the id at (x, y) in the world list; flags byte 36.
  void ship_at(uint32_t id, int32_t x, int32_t y, uint8_t flags, uint8_t kind = 0) {
    // Entry 0 is rewritten on each call, so a second ship_at() replaces the first airship instead
    // of adding one.
    uint8_t* r = world_ships[0];
    std::memset(r, 0, WORLD_SHIP_BYTES);
    std::memcpy(r, &id, 4);
    std::memcpy(r + 4, &x, 4);
    std::memcpy(r + 8, &y, 4);
    const char16_t nick[] = u"Heron";
    // UTF-16 with two bytes a letter: the low byte is written and the high byte stays zero from
    // the memset, which suits ASCII names. The five letters take bytes 12 to 21, clear of the
    // flags at 36.
    for (int i = 0; nick[i]; i++) r[12 + 2 * i] = (uint8_t)nick[i];
    r[36] = flags;
    // The three numbers differ so that the detail line shows which byte it was built from: a
    // player's airship prints 6 and 4 (bytes 67 and 37), a server's prints 9 (byte 69).
    r[37] = 4;
    r[67] = 6;
    r[69] = 9;
    r[70] = kind;
    world_ship_count = 1;
  }
};

// The ground class alone does not prove that a site stands on the cell, hence the second
// condition; cells within a poi radius are left out.
bool site_cell(int32_t x, int32_t y) {
  return world_cell_class(x, y) == CELL_SITE_GROUND && world_site_exists(x, y) && !world_in_poi_radius(x, y);
}

TEST_F(ObjectDialog, EachSubStateNamesWhatTheAirshipMetAndItsFightStartsItsEncounter) {
  int32_t sx, sy, bx, by;
  ASSERT_TRUE(panel_find_cell(200, site_cell, &sx, &sy));
  ASSERT_TRUE(panel_find_cell(200, [](int32_t x, int32_t y) { return world_cell_class(x, y) == CELL_BUILDING; }, &bx, &by));
  world_engage_target = WorldEvent{5, 5, 0x3001u, 2, 900};
  // The encounter type mostly equals the sub-state, but not for the last two cases: 8 starts type
  // 12 and 11 starts type 15.
  struct Case {
    int32_t sub, x, y;
    std::u16string title;
    int32_t kind;  // the encounter its fight starts
  } cases[] = {
      {1, sx, sy, cat16(1253), 1},
      {2, bx, by, cat16(837 + world_building_kind(bx, by)), 2},
      {4, 1, 1, cat16(1256), 4},
      {6, 5, 5, world_event_title(&world_engage_target), 6},
      {8, 2, 2, cat16(1050), 12},
      {11, 2, 2, cat16(1049), 15},
  };
  for (const Case& c : cases) {
    // The mode is the fight button pressed, the left one at x = 960 - 310 + 5 = 655 or the next at
    // 865, and it must arrive as the encounter's value. The dialog is reopened each round because
    // a fight closes it.
    for (int32_t mode = 0; mode < 2; mode++) {
      open(c.sub, c.x, c.y);
      // Emptied each round, so that a pending encounter found below can come from this click
      // alone.
      world_encounter_pending = ENC_NONE;
      EXPECT_EQ(frame(), 1) << c.sub;
      auto title = panel_text(c.title);
      ASSERT_TRUE(title) << c.sub;
      EXPECT_FLOAT_EQ(title->y, 652.0f);
      EXPECT_FLOAT_EQ(title->size, 32.0f);
      // The frame that takes the click still returns 1, although it has already set the sub-state
      // to 0.
      EXPECT_EQ(click(mode == 0 ? X - 310.0f + 5.0f : X - 100.0f + 5.0f, 750.0f + 5.0f), 1);
      EXPECT_EQ(world_substate, 0) << c.sub;
      EXPECT_NE(world_encounter_pending, ENC_NONE) << c.sub;
      EXPECT_EQ(world_encounter.type, c.kind) << c.sub;
      EXPECT_EQ(world_encounter.value, mode) << c.sub;
    }
  }
  // A site's experience line; no dialog for the sub-states drawn elsewhere.
  open(1, sx, sy);
  frame();
  auto xp = panel_text(cat16(1274));
  ASSERT_TRUE(xp);
  EXPECT_FLOAT_EQ(xp->y, 722.0f);
  for (int32_t sub : {0, 10, 12}) {
    world_substate = sub;
    EXPECT_EQ(frame(), 0) << sub;
  }
}

TEST_F(ObjectDialog, TheDialogSwallowsClicksAndTheRaidCannotBeLeftWithoutItsFlag) {
  open(4, 1, 1);
  // A press far outside the box: the dialog takes it, so input_click is 0 afterwards and nothing
  // behind can act on it, yet the dialog stays open.
  EXPECT_EQ(click(100.0f, 100.0f), 1);
  EXPECT_EQ(input_click, 0);
  EXPECT_EQ(world_substate, 4);
  auto leave = panel_text(lang16(230));
  ASSERT_TRUE(leave) << "the leave button shows the raid's empty label";
  EXPECT_EQ(click(X + 110.0f + 5.0f, 750.0f + 5.0f), 1);
  EXPECT_EQ(world_substate, 4);
  // The flag both changes the button's label and lets it work; leaving uses the flag up, as the
  // check for 0 below shows.
  world_event_prompt.raid = 1;
  frame();
  ASSERT_TRUE(panel_text(lang16(34482)));
  click(X + 110.0f + 5.0f, 750.0f + 5.0f);
  EXPECT_EQ(world_substate, 0);
  EXPECT_EQ(world_event_prompt.raid, 0);
  // The server's forced site fight cannot be left either.
  int32_t sx, sy;
  ASSERT_TRUE(panel_find_cell(200, site_cell, &sx, &sy));
  open(1, sx, sy);
  // The same press at the same place is refused while the flag is set and accepted once it is
  // cleared, so the flag alone decides.
  wui_ambush_flag = 1;
  frame();
  ASSERT_TRUE(panel_text(lang16(51040)));
  EXPECT_FALSE(panel_text(cat16(1274))) << "the forced fight's line takes the experience line's place";
  click(X + 110.0f + 5.0f, 750.0f + 5.0f);
  EXPECT_EQ(world_substate, 1);
  wui_ambush_flag = 0;
  click(X + 110.0f + 5.0f, 750.0f + 5.0f);
  EXPECT_EQ(world_substate, 0);
}

// With nobody selected a site fight is refused and the dialog stays, while the raid starts its
// encounter all the same. The site comes first, while no encounter is pending yet.
TEST_F(ObjectDialog, WithoutAReadyMemberOnlyTheRaidCanBeFought) {
  for (int32_t i = 0; i < SQUAD_SELECT_FLAGS; i++) squad_selected[i] = 0;
  int32_t sx, sy;
  ASSERT_TRUE(panel_find_cell(200, site_cell, &sx, &sy));
  open(1, sx, sy);
  click(X - 310.0f + 5.0f, 750.0f + 5.0f);
  EXPECT_EQ(world_substate, 1);
  EXPECT_EQ(world_encounter_pending, ENC_NONE);
  open(4, 1, 1);
  click(X - 310.0f + 5.0f, 750.0f + 5.0f);
  EXPECT_EQ(world_substate, 0);
  EXPECT_EQ(world_encounter.type, 4);
}

// Three rules in order of strength: the protection flag refuses a challenge, being the designated
// airship overrides that flag, and being in the player's group overrides both.
TEST_F(ObjectDialog, AGroupMembersAirshipCannotBeAttackedButTheDesignatedOneCan) {
  go_online();
  const uint32_t id = 0x00A1B2C3u;
  ship_at(id, 1, 0, 1);  // protected
  open(3, 1, 0);
  frame();
  ASSERT_TRUE(panel_text(cat16(2188))) << "a real player: the warning box";
  auto title = panel_text(cat16(1259));
  ASSERT_TRUE(title);
  auto detail = panel_text(u"Heron");
  ASSERT_TRUE(detail);
  EXPECT_EQ(detail->text, u"Heron" + cat16(1261) + u"6" + cat16(1262) + cat16(1263) + u"4" + cat16(1264));
  click(X - 310.0f + 5.0f, 750.0f + 5.0f);
  EXPECT_EQ(net_test_sent_count, 0) << "a protected airship cannot be challenged";
  EXPECT_EQ(world_substate, 3);
  // The designated airship of the world status can, protection or not.
  net_world_status_received = 1;
  // Byte 3 set to 1 and the id from byte 4 on name the designated airship; its id has to match the
  // one in the world list.
  net_world_status[3] = 1;
  std::memcpy(net_world_status + 4, &id, 4);
  frame();
  ASSERT_TRUE(panel_text(cat16(1258)));
  click(X - 310.0f + 5.0f, 750.0f + 5.0f);
  // The first two bytes are the message's own length, 8, low byte first; then type 6, the id
  // 0x00A1B2C3 as C3 B2 A1 00, and a closing zero.
  EXPECT_EQ(sent_message(), (std::vector<uint8_t>{8, 0, 6, 0xC3, 0xB2, 0xA1, 0x00, 0}));
  EXPECT_EQ(world_substate, 0);
  EXPECT_EQ(duel_challenge_state, 1);
  // A group member's airship never, whatever else holds.
  duel_challenge_state = 0;
  // Cleared so that the refusal below comes from the group and not from the challenge already
  // under way.
  std::memset(world_party[0], 0, WORLD_PARTY_MEMBER_BYTES);
  std::memcpy(world_party[0], &id, 4);
  world_party_count = 1;
  open(3, 1, 0);
  // One challenge has already gone out in this test, so the count is compared with its value here
  // and not with zero.
  int32_t before = net_test_sent_count;
  frame();
  ASSERT_TRUE(panel_text(cat16(1276)));
  click(X - 310.0f + 5.0f, 750.0f + 5.0f);
  EXPECT_EQ(net_test_sent_count, before);
  EXPECT_EQ(world_substate, 3);
}

TEST_F(ObjectDialog, AServerAirshipCanBeChallengedOrBoarded) {
  go_online();
  const uint32_t id = 0xF0000010u;
  ship_at(id, 0, 1, 0);
  open(3, 0, 1);
  frame();
  EXPECT_FALSE(panel_text(cat16(2188))) << "no player on the other side";
  ASSERT_TRUE(panel_text(cat16(1257)));
  auto detail = panel_text(u"Heron");
  ASSERT_TRUE(detail);
  // The line ends with the own airship's power, computed at run time; its digits are widened one
  // by one because std::to_string gives narrow characters.
  EXPECT_EQ(detail->text, u"Heron" + cat16(1265) + u"9" + cat16(1266) + [] {
    std::u16string s;
    for (char c : std::to_string(wui_own_ship_power())) s.push_back((char16_t)c);
    return s;
  }());
  ASSERT_TRUE(panel_text(lang16(50840)));
  ASSERT_TRUE(panel_text(lang16(51024)));
  // The challenge button is pressed at 960 - 320 + 5 = 645 here, not at the 655 used for a
  // player's airship.
  click(X - 320.0f + 5.0f, 750.0f + 5.0f);
  EXPECT_EQ(sent_message(), (std::vector<uint8_t>{8, 0, 6, 0x10, 0, 0, 0xF0, 0}));
  // The id is kept after the dialog has closed.
  EXPECT_EQ(wui_dialog_ship_id, id);
  EXPECT_EQ(world_substate, 0);
  // A large server airship (kind byte 1) offers only the plain challenge.
  ship_at(id, 0, 1, 0, 1);
  open(3, 0, 1);
  frame();
  EXPECT_FALSE(panel_text(lang16(51024)));
  ASSERT_TRUE(panel_text(cat16(1278)));
  click(X + 10.0f + 5.0f, 750.0f + 5.0f);
  EXPECT_EQ(world_substate, 0) << "leave";
}

TEST_F(ObjectDialog, TheScoutAbilitySpendsAChargeAndRecharges) {
  go_online();
  // Packs two fields into one word: 5 in the bits from 8 up and 1 at bit 5, 1280 + 32 = 1312.
  profile_words[PROFILE_AIRSHIP] = 5 << 8 | 1 << 5;
  base_workshop_tier = 2;
  int32_t sx, sy;
  ASSERT_TRUE(panel_find_cell(200, site_cell, &sx, &sy));
  open(1, sx, sy);
  frame();
  auto label = panel_text(cat16(1283));
  ASSERT_TRUE(label);
  // The charges left are base_workshop_tier, printed after the label: 2 here, 1 after the use.
  EXPECT_EQ(label->text, cat16(1283) + u"2");
  EXPECT_EQ(click(X + 140.0f + 5.0f, 682.0f + 5.0f), 1);
  EXPECT_EQ(sent_message(), (std::vector<uint8_t>{6, 0, 27, 18, 0, 0}));
  EXPECT_EQ(base_workshop_tier, 1);
  EXPECT_FLOAT_EQ(wui_ability_cooldown, 2.6f);
  EXPECT_EQ(world_substate, 1) << "the dialog stays";
  frame();
  ASSERT_TRUE(panel_text(cat16(1282)));
  // The cool-down also holds the fight back; the world update counts it down.
  click(X - 310.0f + 5.0f, 750.0f + 5.0f);
  EXPECT_EQ(world_substate, 1);
  online_mode = 0;
  // 60 frames of 0.05 s make 3 s, more than the 2.6 s to wait, so the exact 0 below also shows
  // that the count stops there and does not go negative.
  world_sim_frames(60, 0.05f);
  EXPECT_EQ(wui_ability_cooldown, 0.0f);
  online_mode = 1;
  base_workshop_tier = 0;
  frame();
  ASSERT_TRUE(panel_text(cat16(1284)));
}

TEST_F(ObjectDialog, AFightOnASiteRunsTheApproachIntoTheBattle) {
  int32_t sx, sy;
  if (!panel_find_cell(1, site_cell, &sx, &sy)) {
    // No site next to the airship at the origin: the airship moves beside one.
    ASSERT_TRUE(panel_find_cell(200, site_cell, &sx, &sy));
    // One cell to the west of the site, so that the step below goes to a neighbouring cell.
    ship_cell_x = sx - 1, ship_cell_y = sy;
    world_explore_mark(ship_cell_x, ship_cell_y);
  }
  world_step(sx, sy);
  ASSERT_EQ(world_substate, 1) << "the step onto an uncleared site opens the dialog";
  frame();
  click(X - 310.0f + 5.0f, 750.0f + 5.0f);
  ASSERT_NE(world_encounter_pending, ENC_NONE);
  // At most 400 frames of 0.05 s, 20 s of world time; the loop ends as soon as the state leaves
  // WORLD, and a stuck approach fails the check below instead of hanging.
  for (int32_t i = 0; i < 400 && game_state == WORLD; i++) world_sim_frames(1, 0.05f);
  EXPECT_EQ(game_state, (uint32_t)PLAY);
  EXPECT_EQ(world_encounter_kind, 1);
  EXPECT_EQ(battle_cell_x, sx);
  EXPECT_EQ(battle_cell_y, sy);
}

}  // namespace

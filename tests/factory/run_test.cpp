// A factory run from the site record to the leave: the start resets the run and enters FAC, a
// walk by the player's own keys reaches the exit room, Esc returns to the state the run started
// from; an offline site never reports, an online one reports once, and the result notice names
// what happened (nobody lost, or the lost soldier and the new recruit).
#include <gtest/gtest.h>

#include <cstring>
#include <queue>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/start.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "factory/level.h"
#include "factory/modes.h"
#include "factory/player.h"
#include "factory/run.h"
#include "net/catalogue.h"
#include "net/pump.h"
#include "platform/plat.h"
#include "squad/squad.h"
#include "support/temp_dir.h"
#include "ui/notify.h"
#include "world/world.h"
#include "worldui/poi_dialog.h"

namespace {

struct FacRun : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    plat_test_set_exe_path(dir.file("dunvarrowick").c_str());
    data_rules[266] = 4;
    game_state = WORLD;
    wmode = 0;
    fac_reported = 0;
    world_site_member = -1;
    net_world_action_count = 0;
    std::memset(input_keys, 0, sizeof(int32_t) * 256);
    wstr_copy(catalog_text[2451], u"Nobody was lost.");
    wstr_copy(catalog_text[2449], u" was lost. ");
    wstr_copy(catalog_text[2450], u" New: ");
    fac_site_session = SiteSession{12, 34, 0, 0, 4242u, 0};
  }
  void TearDown() override {
    plat_test_set_exe_path(nullptr);
    data_rules[266] = 0;
    game_state = MENU;
    wmode = 0;
    net_world_action_count = 0;
    world_site_member = -1;
    std::memset(input_keys, 0, sizeof(int32_t) * 256);
  }
};

// The cells from the player's cell to the exit room over cells no box covers.
std::vector<int32_t> path_to_exit() {
  int32_t from = fac_walk_cell(fac_player_z) * FAC_GRID + fac_walk_cell(fac_player_x);
  std::vector<int32_t> prev(FAC_GRID_CELLS, -2);
  std::queue<int32_t> q;
  q.push(from);
  prev[from] = -1;
  int32_t goal = -1;
  while (!q.empty() && goal < 0) {
    int32_t c = q.front();
    q.pop();
    if (fac_room_grid[c] == fac_exit_room + 1) goal = c;
    const int32_t dx[4] = {1, -1, 0, 0}, dz[4] = {0, 0, 1, -1};
    for (int32_t d = 0; d < 4; d++) {
      int32_t x = c % FAC_GRID + dx[d], z = c / FAC_GRID + dz[d];
      if (!fac_cell_walkable(x, z) || fac_obstacle_grid[z * FAC_GRID + x]) continue;
      int32_t n = z * FAC_GRID + x;
      if (prev[n] != -2) continue;
      prev[n] = c;
      q.push(n);
    }
  }
  std::vector<int32_t> path;
  for (int32_t c = goal; c >= 0; c = prev[c]) path.insert(path.begin(), c);
  return path;
}

TEST_F(FacRun, OfflineSiteRunsToTheExitAndLeavesWithoutAReport) {
  world_substate = 12;
  battle_start(14, 0);  // the world's start of a factory site
  EXPECT_EQ(world_substate, 0);
  ASSERT_EQ(game_state, FAC);
  EXPECT_EQ(fac_return_state, WORLD);
  EXPECT_EQ(fac_variant, 2);
  EXPECT_EQ(fac_difficulty, 1);
  EXPECT_EQ(fac_seed, 4242u);
  EXPECT_EQ(fac_health, 100.0f);
  EXPECT_EQ(fac_armour, 0.0f);  // no armour offline
  EXPECT_EQ(fac_carried_count, 1);
  EXPECT_EQ(fac_state, 0);
  EXPECT_EQ(fac_walk_cell(fac_player_x), fac_rooms[fac_start_room].cx);
  // Walk by the keys: turn toward the next cell's centre and hold W.
  std::vector<int32_t> path = path_to_exit();
  ASSERT_GT(path.size(), 10u);
  size_t next = 1;
  input_keys[0x57] = 1;
  for (int32_t frame = 0; frame < 20000 && !fac_exit_found && next < path.size(); frame++) {
    float tx = fac_cell_to_world(path[next] % FAC_GRID), tz = fac_cell_to_world(path[next] / FAC_GRID);
    float dx = tx - fac_player_x, dz = tz - fac_player_z;
    if (dx * dx + dz * dz < 0.05f) {
      next++;
      continue;
    }
    fac_player_yaw = math_atan2(dx, dz);
    game_time += 1.0f / 60.0f;
    fac_update(1.0f / 60.0f);
  }
  input_keys[0x57] = 0;
  EXPECT_EQ(fac_exit_found, 1);
  EXPECT_EQ(fac_state, 0);  // the stand-in machines leave the player alone
  EXPECT_GT(fac_explored_grid[path[path.size() / 2]], 0);
  input_fac_key(0x1B);  // Esc
  EXPECT_EQ(game_state, WORLD);
  EXPECT_EQ(net_world_action_count, 0);
  EXPECT_EQ(fac_reported, 0);
  EXPECT_EQ(poi_factory_run, 0);
  // Leaving on foot without a soldier has nothing to tell.
  EXPECT_EQ(std::u16string(fac_result_text), u"");
}

TEST_F(FacRun, OfflineKindsNeverReport) {
  for (int32_t kind : {1, 2}) {
    fac_site_session = SiteSession{1, 2, 0, 0x60, 9u, kind};
    fac_start_from_lobby();
    EXPECT_EQ(fac_difficulty, 1);
    EXPECT_EQ(fac_surv, kind == 2 ? 1 : 0);
    fac_leave_level();
    EXPECT_EQ(net_world_action_count, 0) << kind;
    EXPECT_EQ(game_state, WORLD);
  }
}

TEST_F(FacRun, OnlineSiteReportsOnceAndSurvivalHidesTheKeys) {
  fac_site_session = SiteSession{5, 6, 1, 3 << 5, 77u, 1};
  fac_start_from_lobby();
  EXPECT_EQ(fac_variant, 1);
  EXPECT_EQ(fac_difficulty, 3);
  fac_kills = 7;
  fac_waves_cleared = 2;
  fac_leave_level();
  ASSERT_EQ(net_world_action_count, 1);
  EXPECT_EQ(net_world_actions[0][3], 2);  // action 2
  EXPECT_EQ(fac_reported, 1);
  // A second entry into the same site before a new record: no second report.
  fac_start_from_lobby();
  fac_leave_level();
  EXPECT_EQ(net_world_action_count, 1);
  // Survival: every key is taken at the start.
  fac_reported = 0;
  net_world_action_count = 0;
  fac_site_session = SiteSession{5, 6, 1, 0, 77u, 2};
  fac_start_from_lobby();
  EXPECT_EQ(fac_surv, 1);
  EXPECT_EQ(fac_key_count, 0);
  for (int32_t i = 0; i < fac_pickup_count; i++) {
    if (fac_pickups[i].kind == FAC_PICKUP_KEY) {
      EXPECT_EQ(fac_pickups[i].taken, 1);
    }
  }
  fac_leave_level();
  ASSERT_EQ(net_world_action_count, 1);
  EXPECT_EQ(net_world_actions[0][3], 5);
}

TEST_F(FacRun, DownOnlineLosesTheSentSoldierUnlessTheSiteSparesHim) {
  for (int32_t i = 0; i < SQUAD_ROSTER_MAX; i++) unit_init_recruit(&squad_roster[i], i % 4);
  squad_count = 4;
  world_site_member = 1;
  squad_selected[1] = 1;
  squad_roster[1].level = 3;
  int32_t old_index = squad_roster[1].name_index;
  std::u16string old_name(squad_roster[1].name ? squad_roster[1].name : u"");
  fac_site_session = SiteSession{5, 6, 1, 8, 77u, 1};  // bit 3: nobody is lost
  fac_start_from_lobby();
  fac_damage_player(500.0f, 0.0f, 0.0f);
  fac_leave_level();
  EXPECT_EQ(squad_roster[1].name_index, old_index);
  EXPECT_EQ(std::u16string(fac_result_text), u"Nobody was lost.");
  fac_reported = 0;
  fac_site_session = SiteSession{5, 6, 1, 0, 77u, 1};
  fac_start_from_lobby();
  fac_damage_player(500.0f, 0.0f, 0.0f);
  fac_leave_level();
  EXPECT_NE(squad_roster[1].name_index, old_index);
  EXPECT_EQ(squad_roster[1].level, 0);
  EXPECT_EQ(squad_selected[1], 0);
  std::u16string text(fac_result_text);
  EXPECT_EQ(text.rfind(old_name + u" was lost. ", 0), 0u) << std::string(text.begin(), text.end());
  EXPECT_NE(text.find(u" New: "), std::u16string::npos);
}

TEST_F(FacRun, TheSentSoldiersWeaponComesAlongWhenItCanBeCarried) {
  for (int32_t i = 0; i < SQUAD_ROSTER_MAX; i++) unit_init_recruit(&squad_roster[i], i % 4);
  squad_count = 4;
  world_site_member = 2;
  struct Case {
    int32_t held, carried;
  };
  const Case cases[] = {{-1, 4}, {9999, 4}, {4, 4}};
  for (const Case& c : cases) {
    squad_roster[2].weapon = c.held;
    fac_start_from_lobby();
    EXPECT_EQ(fac_weapon_slot, c.carried) << c.held;
    EXPECT_EQ(fac_carried_count, 1);
    EXPECT_GT(fac_ammo[c.carried], 0);
    fac_leave_level();
  }
  // A roster index out of range sends nobody.
  world_site_member = 77;
  fac_start_from_lobby();
  EXPECT_EQ(fac_weapon_slot, 4);
  fac_leave_level();
  EXPECT_EQ(std::u16string(fac_result_text), u"");
}

TEST_F(FacRun, NobodyLostSaysSoOnlyWhenThePlayerWentDown) {
  for (int32_t i = 0; i < SQUAD_ROSTER_MAX; i++) unit_init_recruit(&squad_roster[i], i % 4);
  squad_count = 4;
  struct Case {
    bool down;
    int32_t member;
    uint8_t online;
    const char16_t* text;
  } cases[] = {
      {false, -1, 0, u""},  // left by Esc with no soldier sent: an empty notification
      {false, -1, 1, u""},
      {true, -1, 1, u"Nobody was lost."},
      {true, 1, 0, u"Nobody was lost."},  // offline nobody is lost
  };
  for (const Case& c : cases) {
    world_site_member = c.member;
    fac_reported = 0;
    fac_site_session = SiteSession{5, 6, c.online, 0, 77u, 1};
    fac_start_from_lobby();
    if (c.down) fac_damage_player(500.0f, 0.0f, 0.0f);
    fac_leave_level();
    EXPECT_EQ(std::u16string(fac_result_text), c.text) << c.down << " " << c.member << " " << (int)c.online;
  }
}

// Before a login the server's texts are empty: the notice of a soldier coming back names him
// without quoting an empty remark, and gives no count with no words before it. With the texts
// the remark stands in its marks and the count after its words.
TEST_F(FacRun, WithoutTheServersTextsTheNoticeNamesTheSoldierAlone) {
  for (int32_t i = 0; i < SQUAD_ROSTER_MAX; i++) unit_init_recruit(&squad_roster[i], i % 4);
  squad_count = 4;
  world_site_member = 1;
  squad_roster[1].name = u"Raven";
  const std::u16string name = u"Raven";
  // The language block's marks around a remark, as the English data file has them.
  wstr_copy(data_text + 67590 / 2, u": \"");
  wstr_copy(data_text + 22860 / 2, u"\"");
  auto remarks = [](const char16_t* t) {
    for (int32_t slot = 2575 + 3 * 4 * 3; slot < 2575 + 3 * 4 * 4; slot++) wstr_copy(catalog_text[slot], t);
  };
  struct Case {
    const char* what;
    const char16_t *remark, *left, *cleared;
    bool won;
    std::u16string text;
  } cases[] = {
      {"no texts, left", u"", u"", u"", false, name},
      {"no texts, won", u"", u"", u"", true, name},
      {"texts, left", u"Home.", u" Left. Waves: ", u" Cleared!", false, name + u": \"Home.\" Left. Waves: 2"},
      {"texts, won", u"Home.", u" Left. Waves: ", u" Cleared!", true, name + u": \"Home.\" Cleared!"},
      {"a remark, no count's words", u"Home.", u"", u"", false, name + u": \"Home.\""},
  };
  for (const Case& c : cases) {
    remarks(c.remark);
    wstr_copy(catalog_text[2454], c.left);
    wstr_copy(catalog_text[2453], c.cleared);
    fac_site_session = SiteSession{5, 6, 0, 0, 77u, 1};
    fac_start_from_lobby();
    fac_waves_cleared = 2;
    if (c.won) fac_state = 1;
    fac_leave_level();
    EXPECT_EQ(std::u16string(fac_result_text), c.text) << c.what;
  }
  remarks(u"");
  catalog_text[2453][0] = catalog_text[2454][0] = 0;
}

}  // namespace

// The test entry: off unless the environment asks for it with a seed of up to nine digits; on,
// it waits for the base, starts that level offline once with the first soldier, and the leave
// returns to the base without starting it again. The auto-aim seam is on only for "1".
TEST_F(FacRun, TheTestEntryWaitsForTheBaseAndEntersOnceOffline) {
  struct Case {
    const char* value;
    bool armed;
  } cases[] = {{nullptr, false}, {"", false}, {"12a", false}, {"-5", false}, {"1234567890", false}, {"4242", true}};
  const int32_t saved_count = squad_count;
  squad_count = 2;
  for (int32_t i = 0; i < 2; i++) unit_init_recruit(&squad_roster[i], i);
  for (const Case& c : cases) {
    if (c.value) setenv("DV_TEST_FACTORY", c.value, 1);
    else unsetenv("DV_TEST_FACTORY");
    fac_test_entry_from_env();
    game_state = BASE;
    fac_test_entry_step();
    EXPECT_EQ(game_state, c.armed ? (uint32_t)FAC : (uint32_t)BASE) << (c.value ? c.value : "unset");
    if (game_state == FAC) fac_leave_level();
  }
  // Armed, it waits for the base.
  setenv("DV_TEST_FACTORY", "987654321", 1);
  fac_test_entry_from_env();
  unsetenv("DV_TEST_FACTORY");
  game_state = WORLD;
  fac_test_entry_step();
  EXPECT_EQ(game_state, WORLD);
  game_state = BASE;
  fac_test_entry_step();
  ASSERT_EQ(game_state, FAC);
  EXPECT_EQ(fac_seed, 987654321u);
  EXPECT_EQ(fac_variant, 2) << "offline";
  EXPECT_EQ(world_site_member, 0);
  input_fac_key(0x1B);  // Esc
  EXPECT_EQ(game_state, BASE);
  EXPECT_EQ(net_world_action_count, 0);
  fac_test_entry_step();
  EXPECT_EQ(game_state, BASE) << "entered once";

  for (const char* v : {"1", "", "0", "11"}) {
    setenv("DV_TEST_AUTO_AIM", v, 1);
    fac_test_entry_from_env();
    EXPECT_EQ(fac_test_auto_aim, std::string(v) == "1" ? 1 : 0) << v;
  }
  unsetenv("DV_TEST_AUTO_AIM");
  fac_test_entry_from_env();
  EXPECT_EQ(fac_test_auto_aim, 0);
  squad_count = saved_count;
}

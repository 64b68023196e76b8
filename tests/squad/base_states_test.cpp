// Every state of the bases, generated and checked at every shape: the airship base of the world
// mode online and offline (each tab with its pages, pop-ups and the soldier's panel, views and
// pages, the server's banner, the result line, the joint events panel, a duel's pop-up, the report
// form and the admin list over it) and the campaign base, laid out through the real frame with no
// layout fault and played by clicks and keys through the game's input, each taken by what the last
// frame showed on top (see tests/support/state_check.h).
#include <gtest/gtest.h>

#include "app/game_state.h"
#include "platform/plat.h"
#include "squad/airship.h"
#include "squad/base.h"
#include "squad/roster.h"
#include "squad/squad.h"
#include "support/base_states.h"
#include "support/sanitized.h"  // a share of the states under the address checker, all of them here
#include "support/state_check.h"
#include "support/temp_dir.h"
#include "ui/ui.h"

namespace {

// What the scene behind the interface changes when it takes a click: a soldier of the hangar
// opens his panel (on the hangar page, the roster tab with it), the airship's model launches.
struct ScenePick {
  int32_t panel, member, tab;
  uint32_t state;
};
ScenePick s_before;

ScenePick scene_pick() { return ScenePick{squad_panel_open, squad_current_member, base_tab, game_state}; }

StateScreen base_screen(const char* name, bool (*generate)(StateRng&, StateNotes&)) {
  StateScreen s;
  s.name = name;
  s.generate = generate;
  s.frame = base_states::base_frame;
  s.scene_before_click = [] { s_before = scene_pick(); };
  s.scene_took_click = [] {
    ScenePick now = scene_pick();
    // The roster closes the panel of a soldier who is recovering and chooses another by itself.
    bool roster_own = squad_recovery_left(s_before.member) > 0;
    return !ui_click_taker.taken && (((now.panel != s_before.panel || now.member != s_before.member) && !roster_own) ||
                                     now.tab != s_before.tab || now.state != s_before.state);
  };
  s.keys = {0x25, 0x27};
  return s;
}

struct BaseStates : ::testing::Test {
  TempDir dir;
  void SetUp() override { plat_test_set_exe_path(dir.file("dunvarrowick").c_str()); }
  void TearDown() override { plat_test_set_exe_path(nullptr); }
};

}  // namespace

TEST_F(BaseStates, EveryStateOfTheOnlineAirshipBase) {
  state_check_run(base_screen("airship base online",
                              [](StateRng& r, StateNotes& n) { return base_states::generate_airship_base(r, n, true); }),
                  350, 12);
}

TEST_F(BaseStates, EveryStateOfTheOfflineAirshipBase) {
  state_check_run(base_screen("airship base offline",
                              [](StateRng& r, StateNotes& n) { return base_states::generate_airship_base(r, n, false); }),
                  160, 12);
}

TEST_F(BaseStates, EveryStateOfTheCampaignBase) {
  state_check_run(base_screen("campaign base", base_states::generate_campaign_base), 380, 12);
}

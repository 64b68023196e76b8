// Every state of the battle screen and its end screens, generated and checked at every shape:
// laid out through its real frame with no layout fault, and played by clicks and keys through the
// game's input, each taken by what the last frame showed on top, and no click on the interface
// reaching the battle field behind it (see tests/support/state_check.h).
#include <gtest/gtest.h>

#include <cstdint>

#include "app/game_state.h"
#include "app/input.h"
#include "battle/battle.h"
#include "platform/plat.h"
#include "support/battle_states.h"
#include "support/sanitized.h"  // a share of the states under the address checker, all of them here
#include "support/state_check.h"
#include "support/temp_dir.h"

namespace {

// The field before a click: what its click changes (battle_states::field_hash), the screen, and
// whether the pick finds under the pointer a card of the action bar or the deployment's done
// button, which the press hands their orders as the field's clicks are (they change the same).
struct FieldPick {
  uint32_t state;
  uint64_t hash;
  bool card;
};
FieldPick s_before;
// The field as the frame after a click finds it. The press gives the field's orders at once (a
// cell's, a soldier's, the deployment's); what the interface does with the click happens in that
// frame, as does the closing of what it no longer draws (an armed order under the report form).
uint64_t s_frame_start = 0;

StateScreen battle_screen() {
  StateScreen s;
  s.name = "PLAY";
  s.generate = battle_states::generate;
  s.frame = [] {
    s_frame_start = battle_states::field_hash();
    battle_states::battle_frame();
  };
  s.scene_before_click = [] {
    input_pick();
    s_before = FieldPick{game_state, battle_states::field_hash(),
                         battle_hover_slot >= 0 || (battle_deploy_phase && battle_deploy_done_under_pointer())};
  };
  s.scene_took_click = [] {
    return s_before.state == PLAY && game_state == PLAY && !s_before.card && s_frame_start != s_before.hash;
  };
  s.keys = {'4', '5', '6', '7', '8', 'P', 0x70};
  s.first_frame_check = battle_states::hidden_label_fault;
  return s;
}

struct BattleStates : ::testing::Test {
  TempDir dir;
  void SetUp() override { plat_test_set_exe_path(dir.file("dunvarrowick").c_str()); }
  void TearDown() override { plat_test_set_exe_path(nullptr); }
};

}  // namespace

TEST_F(BattleStates, EveryStateOfTheBattleAndItsEnd) { state_check_run(battle_screen(), 380, 12); }

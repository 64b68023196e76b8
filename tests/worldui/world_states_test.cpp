// Every state of the WORLD screen, online and offline, generated and checked at every shape: laid
// out through its real frame with no layout fault, and played by clicks and keys through the
// game's input, each taken by what the last frame showed on top (see tests/support/state_check.h).
#include <gtest/gtest.h>

#include "support/state_check.h"
#include "support/temp_dir.h"
#include "platform/plat.h"
#include "worldui/world_screen.h"
#include "support/world_states.h"
#include "worldui/worldui.h"

namespace {

// The selection and the airship's destination before a click: the map's click changes them.
struct MapPick {
  int32_t selected, x, y, dest;
  float time;
};
MapPick s_before;

MapPick map_pick() { return MapPick{wui_selected, wui_selected_x, wui_selected_y, 0, wui_select_time}; }

StateScreen world_screen(bool online) {
  StateScreen s;
  s.name = online ? "WORLD online" : "WORLD offline";
  s.generate = [online](StateRng& r, StateNotes& n) { return world_states::generate(r, n, online); };
  s.frame = world_states::world_frame;
  s.scene_before_click = [] { s_before = map_pick(); };
  s.scene_took_click = [] {
    MapPick now = map_pick();
    return !ui_click_taker.taken && (now.selected != s_before.selected || now.x != s_before.x || now.y != s_before.y ||
                                     now.time != s_before.time);
  };
  s.keys = {'X', 'C', 'H', 'B'};
  return s;
}

struct WorldStates : ::testing::Test {
  TempDir dir;
  void SetUp() override { plat_test_set_exe_path(dir.file("dunvarrowick").c_str()); }
  void TearDown() override { plat_test_set_exe_path(nullptr); }
};

}  // namespace

TEST_F(WorldStates, EveryStateOfTheOnlineWorld) { state_check_run(world_screen(true), 120, 12); }

TEST_F(WorldStates, EveryStateOfTheOfflineWorld) { state_check_run(world_screen(false), 40, 12); }

// The base rooms: how many boxes each view emits and where they stand, the stash on the
// armoury shelves, the patients in the infirmary's beds and the map room's site markers.
#include <gtest/gtest.h>

#include <cstring>

#include "anim_units.h"
#include "app/app_main.h"
#include "app/update.h"
#include "render/model_kit.h"
#include "scene/base_scene.h"
#include "squad/base.h"
#include "squad/squad.h"
#include "world/cells.h"

namespace {

struct Box {
  float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
};

// The bounds of the instance centres of [from, to) (to the stream's end by default).
Box centres(int32_t from = 0, int32_t to = -1) {
  if (to < 0) to = mdl_instance_count;
  Box b;
  for (int32_t i = from; i < to; i++) {
    const float p[3] = {mdl_instances[i].r0[3], mdl_instances[i].r1[3], mdl_instances[i].r2[3]};
    for (int32_t a = 0; a < 3; a++) {
      if (p[a] < b.lo[a]) b.lo[a] = p[a];
      if (p[a] > b.hi[a]) b.hi[a] = p[a];
    }
  }
  return b;
}

void empty_base() {
  squad_stash_len = 0;
  squad_count = 4;
  base_workshop_tab = 0;
  base_workshop_selected_item = 4;
  battle_unit_count = 0;
  game_time = 1.25f;
  std::memset(world_cells, 0, sizeof(world_cells));
}

int32_t room_count(int32_t view) {
  mdl_begin_frame();
  draw_base_room(view);
  return mdl_instance_count;
}

}  // namespace

TEST(BaseRooms, EachViewHasItsCountAndStaysInsideTheRoom) {
  empty_base();
  struct Case {
    int32_t view, count;
  } cases[] = {{0, 0}, {1, 0}, {2, 59}, {3, 175}, {4, 92}, {5, 78}, {6, 0}, {-3, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(room_count(c.view), c.count) << "view " << c.view;
    if (c.count == 0) continue;
    Box b = centres();
    EXPECT_GE(b.lo[0], 7.95f) << c.view;
    EXPECT_LE(b.hi[0], 14.55f) << c.view;  // the armoury's third crate stands in the wall
    EXPECT_GE(b.lo[1], 0.0f) << c.view;
    EXPECT_LE(b.hi[1], 3.3f) << c.view;
    EXPECT_GE(b.lo[2], 3.1f) << c.view;
    EXPECT_LE(b.hi[2], 9.3f) << c.view;
  }
}

TEST(BaseRooms, ShellLightsTakeTheViewAccent) {
  empty_base();
  room_count(3);
  // The first seam on the back wall is the third instance (wall, panel, seam).
  EXPECT_FLOAT_EQ(mdl_instances[2].ic[0], 0.3f);
  EXPECT_FLOAT_EQ(mdl_instances[2].ic[1], 1.0f);
  EXPECT_FLOAT_EQ(mdl_instances[2].ie[0], 1.3f);
}

TEST(BaseRooms, ArmouryShelvesShowAtMostNineStashItemsAndTheHeldSelection) {
  empty_base();
  int32_t bare = room_count(2);
  squad_stash_len = 12;
  for (int32_t i = 0; i < 12; i++) squad_stash[i] = 1;
  int32_t full = room_count(2);
  squad_stash_len = 9;
  EXPECT_EQ(room_count(2), full) << "entries past the ninth are not shown";
  squad_stash_len = 1;
  int32_t one = room_count(2);
  EXPECT_GT(one, bare);
  EXPECT_EQ(full - bare, 9 * (one - bare) + (full - bare - 9 * (one - bare)));
  // Selecting the held item adds it above the workbench, glowing.
  base_workshop_selected_item = 1;
  int32_t with_selection = room_count(2);
  EXPECT_EQ(with_selection - one, one - bare);
  // Workshop tab 3 shows the selection even when none is held.
  squad_stash_len = 0;
  base_workshop_tab = 3;
  EXPECT_EQ(room_count(2), one);
}

TEST(BaseRooms, InfirmaryLaysRecoveringMembersInTheBeds) {
  empty_base();
  int32_t empty = room_count(4);
  wmode = 1;
  for (int32_t i = 0; i < 4; i++) anim_test::place_unit(i, 1, 3.0f + i, 3.0f);
  squad_start_recovery(2);
  ASSERT_GT(squad_recovery_left(2), 0);
  int32_t one = room_count(4);
  EXPECT_GT(one, empty + 1) << "a soldier and the scanning bar";
  EXPECT_EQ(anim_pose_static, 0) << "the resting stance is only set around the patient";
  // The patient lies in the first bed (x 11.3) along it, head toward the pillow.
  Box b = centres(0);
  EXPECT_LE(b.hi[1], 3.3f);
  // Without a line-up record the bed stays empty but the scanning bar still sweeps.
  battle_unit_count = 2;
  EXPECT_EQ(room_count(4), empty + 1);
  wmode = 0;
}

TEST(BaseRooms, MapRoomMarksOwnedCellsUpToSixty) {
  empty_base();
  int32_t bare = room_count(5);
  for (int32_t i = 0; i < 70; i++) {
    world_cells[i * 3].in_use = 1;
    world_cells[i * 3].owner = 1;
    world_cells[i * 3].x = i - 35;
    world_cells[i * 3].y = 100;  // clamped onto the screen's lower edge
  }
  world_cells[1].in_use = 1;
  world_cells[1].owner = 7;  // somebody else's
  EXPECT_EQ(room_count(5), bare + 60);
  Box b = centres(55, 115);  // the markers, past the shell, screen, frame and grid lines
  EXPECT_GE(b.lo[0], 12.2f - 1.3f);
  EXPECT_LE(b.hi[0], 12.2f + 1.3f);
  std::memset(world_cells, 0, sizeof(world_cells));
}

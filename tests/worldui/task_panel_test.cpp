// The server task panel through the recording backend: when it is drawn, the task texts, the
// claim buttons and their bytes, the claims that stay sent until the server's next block, and
// the row that turns the camera to the nearest place for its task.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "net/dispatch.h"
#include "net/net.h"
#include "net/social.h"
#include "render/camera.h"
#include "support/world_sim.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/events.h"
#include "world/ship.h"
#include "worldui/panel_probe.h"
#include "worldui/task_panel.h"
#include "worldui/world_panels.h"
#include "worldui/world_screen.h"

namespace {

const float Y0 = 346.0f;

struct Task {
  uint8_t kind;
  uint16_t progress, target, reward_a, reward_b;
};

// MSG_LIST171 as the server writes it: flags, count, a byte, seconds to the next set, the bonus
// and the grade, then 12 bytes a task.
std::vector<uint8_t> task_block(uint8_t flags, const std::vector<Task>& tasks, uint16_t bonus = 50, uint16_t grade = 2,
                                uint32_t seconds = 3600) {
  std::vector<uint8_t> m(14 + 12 * tasks.size(), 0);
  m[0] = (uint8_t)m.size(), m[1] = 0, m[2] = 171, m[3] = flags, m[4] = (uint8_t)tasks.size();
  for (int i = 0; i < 4; i++) m[6 + i] = (uint8_t)(seconds >> (8 * i));
  m[10] = (uint8_t)bonus, m[11] = (uint8_t)(bonus >> 8), m[12] = (uint8_t)grade, m[13] = (uint8_t)(grade >> 8);
  for (size_t i = 0; i < tasks.size(); i++) {
    uint8_t* e = &m[14 + 12 * i];
    e[0] = tasks[i].kind;
    const uint16_t v[4] = {tasks[i].progress, tasks[i].target, tasks[i].reward_a, tasks[i].reward_b};
    for (int k = 0; k < 4; k++) e[2 + 2 * k] = (uint8_t)v[k], e[3 + 2 * k] = (uint8_t)(v[k] >> 8);
  }
  return m;
}

class TaskPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world_sim_reset(1));
    panel_probe_setup();
    online_mode = 1;
    net_state = NET_ONLINE;
    ship_cell_x = ship_cell_y = 0;
    world_event_count = 0;
    world_poi_count = 0;
    wui_focus_flag = 0;
  }
  void TearDown() override {
    net_test_capture = 0;  // the next test may talk to the loopback server
    online_mode = 0;
    net_state = NET_OFFLINE;
    net_task_panel = NetTaskPanel{};
    wui_camera_focus_release();
  }
  void receive(const std::vector<uint8_t>& m) { net_dispatch(m.data(), (int32_t)m.size()); }
  int32_t frame() {
    ui_fake_clear();
    return wui_task_panel(1.0f, Y0);
  }
  // A click as the player makes it: the frame on the screen with the pointer there (the panel as
  // it stands now), the press once that frame has ended, and the frame that takes it.
  int32_t click(float x, float y) {
    mouse_x = (int32_t)x, mouse_y = (int32_t)y;
    frame();
    ui_click_frame_end();
    panel_press(x, y);
    return frame();
  }
  std::u16string text(int32_t i, int32_t with_count) {
    char16_t b[256];
    wui_task_text(b, b + 256, i, with_count);
    return b;
  }
};

TEST_F(TaskPanel, NothingIsDrawnOfflineOrWithoutTasks) {
  receive(task_block(0, {}));
  EXPECT_EQ(frame(), 0);
  EXPECT_TRUE(ui_fake_state.ops.empty());
  receive(task_block(0, {{0, 1, 5, 10, 20}}));
  online_mode = 0;
  EXPECT_EQ(frame(), 0);
  EXPECT_TRUE(ui_fake_state.ops.empty());
  online_mode = 1;
  frame();
  EXPECT_TRUE(panel_text(cat16(2266)));
}

TEST_F(TaskPanel, TaskTextsNameTheGradeTheTargetAndStayWithinTheirLimit) {
  receive(task_block(0, {{3, 0, 1, 0, 0}, {4, 0, 6, 0, 0}, {1, 0, 5, 0, 0}}, 50, 0));
  EXPECT_EQ(text(0, 1), cat16(2270) + u"I+") << "a grade of 0 reads as the first";
  EXPECT_EQ(text(1, 0), cat16(2271) + u" 6");
  EXPECT_EQ(text(2, 1), cat16(2268) + u": 5");
  EXPECT_EQ(text(2, 0), cat16(2268));
  receive(task_block(0, {{3, 0, 1, 0, 0}}, 50, 9));
  EXPECT_EQ(text(0, 1), cat16(2270) + u"IV+");
  char16_t small[5];
  char16_t* end = wui_task_text(small, small + 5, 0, 1);
  EXPECT_EQ(end - small, 4);
  EXPECT_EQ(small[4], 0);
}

TEST_F(TaskPanel, AClaimIsSentOnceAndTheButtonWaitsForTheNextBlock) {
  // Task 0 open, task 1 reached, task 2 done.
  receive(task_block(4, {{0, 1, 5, 10, 20}, {1, 3, 3, 10, 20}, {6, 2, 2, 10, 20}}));
  frame();
  auto count = panel_text(u"1 / 5");
  ASSERT_TRUE(count);
  EXPECT_FALSE(panel_text(u"3 / 3")) << "a reached task shows its button instead";
  EXPECT_TRUE(panel_text(cat16(1129) + u"20" + cat16(1130) + u"10"));
  const float row1 = Y0 + 60.0f;
  EXPECT_EQ(click(314.0f + 10.0f, row1 + 5.0f), 1);
  ASSERT_EQ(net_test_sent_count, 1);
  EXPECT_EQ(sent_message(), (std::vector<uint8_t>{4, 0, 172, 1}));
  EXPECT_EQ(click(314.0f + 10.0f, row1 + 5.0f), 0) << "the sent claim leaves its button disabled";
  EXPECT_EQ(net_test_sent_count, 1);
  // The server's next block: the task is done, its row shows the check mark and no button.
  receive(task_block(6, {{0, 1, 5, 10, 20}, {1, 3, 3, 10, 20}, {6, 2, 2, 10, 20}}));
  EXPECT_EQ(net_task_panel.claimed, 0);
  EXPECT_EQ(click(314.0f + 10.0f, row1 + 5.0f), 0);
  EXPECT_EQ(net_test_sent_count, 1);
}

TEST_F(TaskPanel, AllThreeDoneOfferTheBonusAndAFinishedSetCountsDown) {
  receive(task_block(7, {{0, 5, 5, 10, 20}, {1, 3, 3, 10, 20}, {6, 2, 2, 10, 20}}, 75));
  frame();
  auto bonus = panel_text(cat16(2275) + u"75" + cat16(2276));
  ASSERT_TRUE(bonus);
  EXPECT_GT(bonus->r, bonus->b) << "gold once all three are done";
  const float y = Y0 + 30.0f + 90.0f;
  EXPECT_EQ(click(314.0f + 10.0f, y + 20.0f + 5.0f), 1);
  EXPECT_EQ(sent_message(), (std::vector<uint8_t>{4, 0, 172, 3}));
  EXPECT_EQ(net_task_panel.claimed, 8);

  receive(task_block(15, {{0, 5, 5, 10, 20}, {1, 3, 3, 10, 20}, {6, 2, 2, 10, 20}}, 75, 2, 90));
  frame();
  EXPECT_FALSE(panel_text(cat16(2275)));
  auto next = panel_text(cat16(2277));
  ASSERT_TRUE(next);
  EXPECT_FLOAT_EQ(next->y, y + 8.0f);
}

TEST_F(TaskPanel, ARowWithAPlaceTurnsTheCameraAndOneWithoutDoesNothing) {
  world_events[0] = WorldEvent{4, 2, 1, 0, 100};
  world_events[1] = WorldEvent{-2, 1, 3, 0, 100};
  world_event_count = 2;
  receive(task_block(0, {{2, 0, 3, 0, 0}, {7, 0, 3, 0, 0}}));
  int32_t x = 0, y = 0;
  ASSERT_TRUE(wui_task_target(0, &x, &y));
  EXPECT_EQ(x, -2);
  EXPECT_EQ(y, 1);
  EXPECT_FALSE(wui_task_target(1, &x, &y)) << "kind 7 has no place";

  // Kind 0 looks for an explored, uncleared site ground on the rings 1..14 around the airship:
  // far out in a land nobody explored there is none; one explored on ring 15 is too far, on
  // ring 3 it is found.
  const int32_t fx = 50000, fy = -50000;
  ship_cell_x = fx, ship_cell_y = fy;
  receive(task_block(0, {{0, 0, 3, 0, 0}}));
  EXPECT_FALSE(wui_task_target(0, &x, &y));
  int32_t dx = 0, dy = 0;
  ASSERT_TRUE(panel_find_cell(200, [&](int32_t ox, int32_t oy) {
    return world_cell_class(fx + ox, fy + oy) == CELL_SITE_GROUND && !world_cell_cleared(fx + ox, fy + oy);
  }, &dx, &dy));
  world_explore_mark(fx + dx, fy + dy);
  ship_cell_x = fx + dx - 15, ship_cell_y = fy + dy;
  EXPECT_FALSE(wui_task_target(0, &x, &y));
  ship_cell_x = fx + dx - 3;
  ASSERT_TRUE(wui_task_target(0, &x, &y));
  EXPECT_EQ(x, fx + dx);
  EXPECT_EQ(y, fy + dy);
  ship_cell_x = ship_cell_y = 0;
  receive(task_block(0, {{2, 0, 3, 0, 0}, {7, 0, 3, 0, 0}}));

  // The row shows its hover from the frame after the one that first drew it there.
  mouse_x = 100, mouse_y = (int32_t)(Y0 + 30.0f + 5.0f);
  frame();
  ui_hover = 0;
  frame();
  EXPECT_EQ(ui_hover, 1);
  EXPECT_EQ(click(100.0f, Y0 + 30.0f + 5.0f), 1);
  EXPECT_EQ(input_click, 0);
  EXPECT_EQ(wui_focus_flag, 1);
  EXPECT_EQ(wui_selected_x, -2);
  wui_camera_focus_release();

  EXPECT_EQ(click(100.0f, Y0 + 60.0f + 5.0f), 0);
  // The panel's body holds the click from the map behind it; the row leaves it untaken.
  EXPECT_EQ(input_click, 1) << "the row without a place takes no click";
  EXPECT_EQ(wui_focus_flag, 0);
  input_click = 0;
}

}  // namespace

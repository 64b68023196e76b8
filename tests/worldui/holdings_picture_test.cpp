// The panels of what the player holds drawn in a real OpenGL context with the texts of content/ in
// both languages: the own objects list with the alert list, the squad target panel and a squad's
// label; the kind selection with the outpost row; the remove confirmation; and the away summary.
// Saved as holdings_*.png, and checked where each panel stands.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "data/rules.h"
#include "net/net.h"
#include "net/server_tables.h"
#include "net/social.h"
#include "render/gfx.h"
#include "support/catalogue_file.h"
#include "support/pictures.h"
#include "worldui/panel_picture.h"
#include "support/x_session.h"
#include "world/scene/overlays.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "world/world.h"
#include "worldui/holdings.h"
#include "worldui/world_screen.h"
#include "worldui/worldui.h"

namespace {

// Fills slot i of the raw object table: owner at byte 0, x at 4, y at 8, then kind and level as
// single bytes at 12 and 13. The owner is copied from account_id as it stands, so account_id has
// to be set before the call. The caller sets world_object_count itself.
void put_object(int32_t i, int32_t x, int32_t y, int32_t kind, int32_t level) {
  uint8_t* r = world_objects[i];
  std::memset(r, 0, WORLD_OBJECT_BYTES);
  std::memcpy(r, &account_id, 4);
  std::memcpy(r + 4, &x, 4);
  std::memcpy(r + 8, &y, 4);
  r[12] = (uint8_t)kind;
  r[13] = (uint8_t)level;
}

// Builds the whole state the five scenes draw from by writing the globals directly, with no server
// involved. It runs once per language, and draw later changes some of it, such as rule 1364 and
// the dialog flags.
void set_up_world() {
  online_mode = 1;
  net_state = NET_ONLINE;
  account_id = 0x5150;
  ship_cell_x = ship_cell_y = 0;
  for (Outpost& o : outposts) o = Outpost{};
  outposts[0].present = 1, outposts[0].x = -6, outposts[0].y = 2, outposts[0].level = 2, outposts[0].limit = 2;
  outposts[1].present = 1, outposts[1].x = 8, outposts[1].y = -1, outposts[1].level = 1, outposts[1].bytes[3] = 2;
  // Nine objects in a row at y 5, from x -4 to 4. Object 7, for example, stands at x 3 with kind 1
  // and level 2.
  for (int32_t i = 0; i < 9; i++) put_object(i, i - 4, 5, i % 6, 1 + i % 3);
  world_object_count = 9;
  data_rules[1380] = 1;
  data_rules[509] = 12;
  data_rules[1496] = 1;
  data_rules[1364] = 60;  // kinds need unlocking
  data_rules[2651] = 5, data_rules[2652] = 2, data_rules[2653] = 10;
  goal_panel_right = 560.0f;
  // Five sites that can be attacked and three alerts, one with a running scan.
  net_grow_sites(8);
  // The sites stand at x 12, 15, 18, 21 and 24; the kinds run 0 to 3 and then start again at 0.
  for (int32_t i = 0; i < 5; i++) {
    ServerSite& s = server_sites[i];
    s = ServerSite{};
    s.x = 12 + 3 * i, s.y = -4, s.kind = (uint8_t)(i & 3), s.part_count = 1;
    s.parts[0][0] = 1, s.part_state[0] = 1;
    if (i == 1) s.part_state[0] = 0, s.flags = 8;  // marked, no active part
  }
  server_site_count = 5;
  server_pending_items[0] = ServerPendingItem{3, 3, 2 + 4};
  server_pending_items[1] = ServerPendingItem{-2, 7, 1 + 8};
  server_pending_items[2] = ServerPendingItem{9, 9, 0};
  server_pending_item_count = 3;
  // Scan records go with alerts by cell: (-2, 7) has a scan with 83 s to go, (9, 9) an idle one,
  // and the alert at (3, 3) has no record.
  wui_scan_records[0] = WuiScanRecord{-2, 7, 35, 1, 0, game_time + 83.0f};
  wui_scan_records[1] = WuiScanRecord{9, 9, 60, 1, WUI_SCAN_IDLE, 0.0f};
  wui_scan_record_count = 2;
  alerts_open = 1;
  // The same cell that scene 0 focuses and hands to the squad target panel.
  world_marked_cells[0] = WorldCellXY{14, 1};
  world_marked_cell_count = 1;
  wui_outpost_home = 2;
  world_squad_labels[0] = SquadLabel{700.0f, 700.0f, 1, 0, 134};
  world_squad_label_count = 1;
  // The away summary: 2 h 5 min away, three changes and seven events (six shown).
  NetList170& l = net_list170;
  l = NetList170{};
  // 7505 s = 2 * 3600 + 5 * 60 + 5.
  l.value = 7505;
  const int32_t changes[7] = {12500, 0, -40, 7, 0, 0, -3};
  std::memcpy(l.bytes, changes, sizeof changes);
  const int32_t kinds[7] = {3, 2, 19, 8, 14, 23, 5};
  for (int32_t i = 0; i < 7; i++) {
    List170Entry& e = l.entries[i];
    e = List170Entry{};
    e.a = (uint8_t)kinds[i], e.b = (uint8_t)(i == 3 ? 4 : 1), e.flag = (uint8_t)(i % 2);
    // v2 is unsigned, so the first two entries, -5 and -2, are stored as their wrapped bit
    // patterns.
    e.v1 = 350, e.v2 = (uint32_t)(i * 3 - 5), e.v3 = 4;
  }
  l.count = 7;
}

// Draws one scene on a cleared screen, saves it as a PNG and returns its pixels for the checks.
// Scenes: 0 the lists, 1 the kind selection, 2 the remove confirmation, 3 the away summary, 4 the
// kind selection unlocked.
std::vector<uint8_t> draw(const std::string& file, int32_t scene) {
  test_pixel_projection();
  gfx_gl11.ClearColor(0.16f, 0.2f, 0.22f, 1.0f);
  gfx_gl11.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  input_click = 0;
  // W is the screen width in interface units. A panel at W - 420 that is 396 wide ends 24 units
  // short of the right edge.
  float s = ui_scale, W = (float)screen_w / s;
  mouse_x = mouse_y = 2;
  if (scene == 0) {
    objects_open = 1;
    wui_own_objects_panel(s, W);
    // The returned y places the squad target panel 8 units further down, so the two stack whatever
    // the list's length.
    float y = wui_alert_list(W - 420.0f, 92.0f, 396.0f, 1080.0f);
    wui_focus_cell(14, 1);
    wui_squad_target_panel(W - 420.0f, y + 8.0f, 396.0f, 14, 1);
    // Puts the pointer beside the label's anchor at (700, 700) before the labels are drawn.
    mouse_x = (int32_t)(700.0f), mouse_y = (int32_t)(705.0f);
    wui_squad_labels(s);
  } else if (scene == 1 || scene == 2 || scene == 4) {
    wui_focus_cell(3, -2);
    object_dialog = scene == 2 ? 2 : 1;
    // Locked kinds first; then every kind unlocked, with the server's answer for the cell.
    data_rules[1364] = scene == 4 ? 0 : 60;
    if (scene == 4) {
      // The answer names cell (3, -2), the one focused above and passed to wui_object_buttons. Its
      // bytes go in groups of four per kind.
      site_flag_answer = SiteFlagAnswer{1, 3, -2, 1, 1, 0, {}};
      for (int32_t k = 0; k < 6; k++) site_flag_answer.bytes[4 * k] = k & 1, site_flag_answer.bytes[4 * k + 3] = 4;
      site_flag_answer.bytes[2] = 3;
    }
    wui_object_buttons(W - 420.0f, 92.0f, 396.0f, 3, -2);
    // Closed again so that the dialog does not carry over into the next scene.
    object_dialog = 0;
  } else if (scene == 3) {
    wui_events_summary_open = 1;
    wui_events_summary();
  }
  wui_focus_flag = 0;
  gfx_gl11.Finish();
  std::vector<uint8_t> image = test_read_screen_rgb();
  EXPECT_TRUE(test_save_png(file, screen_w, screen_h, 3, image.data(), false));
  return image;
}

}  // namespace

// Draws each scene in Russian and English and probes one or two points where its panels should
// stand. The look itself is left to the saved pictures.
TEST(HoldingsPicture, ListsDialogsAndTheAwaySummaryInBothLanguages) {
  XDisplay display;
  if (!display.usable()) GTEST_SKIP() << "no DISPLAY: no OpenGL context can be made";
  ASSERT_EQ(test_open_base_interface_window(display, "holdings test"), "");
  game_state = WORLD;
  // Copied before set_up_world overwrites rules; no ASSERT follows in this body, so a failed check
  // still reaches the restore at the end.
  std::vector<int32_t> saved(data_rules, data_rules + RULES_COUNT);
  const char* names[5] = {"lists", "kinds", "remove", "summary", "kinds_unlocked"};
  for (const char* lang : {"ru", "en"}) {
    test_load_content_language(lang);
    set_up_world();
    for (int32_t scene = 0; scene < 5; scene++) {
      std::vector<uint8_t> image = draw(std::string("holdings_") + names[scene] + "_" + lang + ".png", scene);
      float W = (float)screen_w / ui_scale;
      switch (scene) {
        case 0:
          EXPECT_TRUE(painted(image, 580.0f, 100.0f)) << "the own objects list";
          // The point lies 10 units inside the panel's left edge at W - 420 and 8 below its top at
          // 92.
          EXPECT_TRUE(painted(image, W - 410.0f, 100.0f)) << "the alert list";
          break;
        case 1:
        case 4: EXPECT_TRUE(painted(image, W / 2.0f - 330.0f, 700.0f)) << "the kind selection"; break;
        case 2: EXPECT_TRUE(painted(image, W / 2.0f - 290.0f, 400.0f)) << "the remove confirmation"; break;
        default: EXPECT_TRUE(painted(image, W / 2.0f - 440.0f, 300.0f)) << "the away summary"; break;
      }
    }
  }
  std::copy(saved.begin(), saved.end(), data_rules);
  // These globals outlive the test, so the panels are closed and the lists emptied for whatever
  // runs next in the same process.
  wui_events_summary_open = 0;
  objects_open = 0;
  alerts_open = 0;
  wui_outpost_home = 0;
  world_squad_label_count = 0;
  server_pending_item_count = 0;
  wui_scan_record_count = 0;
  online_mode = 0;
  net_state = NET_OFFLINE;
  game_state = MENU;
}

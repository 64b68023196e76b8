// The offline base at every shape of screen: the squad framed between the side columns (its
// click areas, selection buttons and name tags as drawn clear of both in either language and at
// either end of the view's sway, the view as it always was at 16:9), the base opening on that
// view from its first frame each way in, every click area of the base, the open soldier panel
// and the soldier pages apart and on the screen, and the click rule: a click on a column, a card
// or the soldier panel never opens the soldier who stands behind it, while a click on a soldier
// in the open still does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "core/text.h"
#include "battle/battle.h"
#include "battle/result.h"
#include "battle/unit.h"
#include "data/datafile.h"
#include "data/tables.h"
#include "net/catalogue.h"
#include "platform/plat.h"
#include "render/camera.h"
#include "squad/base.h"
#include "squad/campaign_base.h"
#include "squad/roster.h"
#include "squad/squad.h"
#include "support/catalogue_file.h"
#include "support/click_areas.h"
#include "support/temp_dir.h"
#include "support/ui_fake.h"
#include "ui/frame.h"
#include "ui/notify.h"
#include "ui/ui.h"
#include "world/events.h"

namespace {

struct BaseShapes : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    std::string file = read_whole_file(DV_TEST_BUILD_DIR "/dv.dat");
    ASSERT_EQ(file.size(), (size_t)DATA_FILE_SIZE);
    std::memcpy(data_buffer, file.data(), file.size());
    data_install();
    plat_test_set_exe_path(dir.file("dunvarrowick").c_str());
    test_load_content_language("en");
    click_areas_real_font();
    ui_fake_install();
    // A new campaign: four soldiers in the hangar, three contracts.
    squad_reset_new_game();
    ASSERT_EQ(game_state, (uint32_t)BASE);
    ASSERT_EQ(squad_count, 4);
  }
  void TearDown() override {
    ui_click_areas_reset();
    plat_test_set_exe_path(nullptr);
    game_state = MENU;
  }
  // The view as the base opens it, at rest, at a time of its sway (by default its start, the
  // middle of the sway).
  static void camera(float time = 0.0f) {
    cam_focus_eased_x = cam_focus_x, cam_focus_eased_z = cam_focus_z;
    cam_yaw = cam_yaw_target, cam_dist = cam_dist_target;
    game_time = time;
    cam_update();
  }
  // The times the view has swayed furthest to the right and to the left (a period of 8 pi).
  static constexpr float k_sway_right = 2.0f * 3.14159265f, k_sway_left = 6.0f * 3.14159265f;
  // The pointer at the pixel (x, y) over the view as it stands: a frame of the interface that the
  // player sees there, then the frame that answers the pointer, with a click when click is set.
  static void frame(float x, float y, bool click) {
    camera();
    mouse_x = (int32_t)x, mouse_y = (int32_t)y;
    input_click = 0;
    ui_fake_clear();
    base_campaign_screen();
    input_click = click ? 1 : 0;
    ui_fake_clear();
    base_campaign_screen();
  }
  // What stands beside each soldier as the frame draws it, in units: his name tag (its fill
  // centred over his head, 52 units above it, and the badge on its right edge) and his
  // selection button (among the frame's click areas, 12 units under his feet, or up to his feet
  // in the back row of a line-up whose rows stand close).
  struct Box {
    float l, t, r, b;
  };
  struct Lineup {
    std::vector<Box> tags, toggles;
  };
  static Lineup lineup(float time) {
    camera(time);
    return lineup_as_drawn();
  }
  // The same with the view as it stands (cam_update called).
  static Lineup lineup_as_drawn() {
    click_areas_begin();
    ui_fake_clear();
    base_campaign_screen();
    ui_click_recording = 0;
    Lineup at;
    float s = ui_scale;
    for (int32_t i = 0; i < squad_count; i++) {
      float x, hy, fy;
      Box tag{0, 0, 0, 0}, toggle{0, 0, 0, 0};
      EXPECT_TRUE(squad_member_screen_pos(i, &x, &hy, &fy)) << "soldier " << i;
      for (const UiFakeOp* o : ui_fake_state.rects())
        if (std::fabs(o->y / s - (hy - 52.0f)) < 0.5f && std::fabs((o->x + o->w / 2) / s - x) < 0.5f && o->h / s > 40.0f)
          tag = {o->x / s, o->y / s, (o->x + o->w) / s, (o->y + o->h) / s};
      // The badge starts 2 to 7 units inside the fill's right edge.
      const float fill_right = tag.r;
      for (const UiFakeOp* o : ui_fake_state.rects())
        if (fill_right > 0.0f && std::fabs(o->y / s - tag.t) < 0.5f && o->x / s > fill_right - 7.5f && o->x / s < fill_right - 1.5f)
          tag.r = (o->x + o->w) / s;
      EXPECT_GT(tag.r, 0.0f) << "soldier " << i << "'s name tag";
      for (int32_t k = 0; k < ui_click_area_count; k++) {
        const UiClickArea& a = ui_click_areas[k];
        if (a.kind == UI_CLICK_CONTROL && a.y / s > fy - 0.5f && a.y / s < fy + 12.5f && std::fabs((a.x + a.w / 2) / s - x) < 0.5f)
          toggle = {a.x / s, a.y / s, (a.x + a.w) / s, (a.y + a.h) / s};
      }
      EXPECT_GT(toggle.r, 0.0f) << "soldier " << i << "'s selection button";
      at.tags.push_back(tag), at.toggles.push_back(toggle);
    }
    return at;
  }
  // Every soldier takes one of the names whose tags are widest in this language, and a skill
  // level still to choose, which puts a badge on his tag's right.
  static void give_widest_tags() {
    int32_t slots[SQUAD_NAME_SLOTS];
    for (int32_t k = 0; k < SQUAD_NAME_SLOTS; k++) slots[k] = k;
    std::sort(slots, slots + SQUAD_NAME_SLOTS, [](int32_t a, int32_t b) {
      return ui_text_width(20.0f, squad_name_table[a]) > ui_text_width(20.0f, squad_name_table[b]);
    });
    for (int32_t i = 0; i < squad_count; i++) {
      Unit& u = squad_roster[i];
      u.name_index = slots[i], u.name = squad_name_table[slots[i]];
      u.level = 1, u.look &= ~(3 << 12);
      ASSERT_GT(squad_skill_points(&u), 0);
    }
  }
  // The middle of soldier i's body in pixels.
  static void body(int32_t i, float* x, float* y) {
    float hy, fy;
    ASSERT_TRUE(squad_member_screen_pos(i, x, &hy, &fy));
    *x *= ui_scale, *y = (hy + fy) / 2.0f * ui_scale;
  }
};

}  // namespace

TEST_F(BaseShapes, TheSquadStandsBetweenTheColumnsAndAt16To9AsItAlwaysStood) {
  for (const char* lang : {"ru", "en"}) {
    test_load_content_language(lang);
    click_areas_real_font();
    for (int32_t members : {4, 7})
      for (bool widest : {false, true}) {
        squad_reset_new_game();
        if (members == 7) {
          // A full roster: three recruits more, everyone in the line-up.
          for (int32_t k = 4; k < 7; k++) squad_roster[k] = squad_roster[k - 4], squad_selected[k] = 1;
          squad_count = 7;
        }
        if (widest) give_widest_tags();
        battle_reset_for_base();
        for (const ScreenShape& shape : screen_shapes(lang)) {
          SCOPED_TRACE(std::string(lang) + ", " + std::to_string(members) + " soldiers" +
                       (widest ? " with the widest names and badges, " : ", ") + shape.name);
          click_areas_set_shape(shape);
          float W = (float)shape.w / ui_scale, left = (float)BASE_COLUMN_WIDTH, right = W - (float)BASE_COLUMN_WIDTH;
          // The view sways: the line-up holds at either end of the sway.
          for (float time : {k_sway_right, k_sway_left}) {
            Lineup at = lineup(time);
            if (members == 4 && !widest && shape.w * 9 >= shape.h * 16) {
              EXPECT_EQ(cam_tan_y, 0.36f) << "the view of 16:9 and wider";
            }
            for (int32_t i = 0; i < squad_count; i++) {
              float x, hy, fy;
              ASSERT_TRUE(squad_member_screen_pos(i, &x, &hy, &fy));
              float half = (fy - hy) / 4.0f;
              EXPECT_GE(x - half, left + 20.0f) << "soldier " << i << "'s click area";
              EXPECT_LE(x + half, right - 20.0f) << "soldier " << i << "'s click area";
              EXPECT_GE(at.tags[i].l, left) << "soldier " << i << "'s name tag";
              EXPECT_LE(at.tags[i].r, right) << "soldier " << i << "'s name tag";
              EXPECT_GE(at.toggles[i].l, left) << "soldier " << i << "'s selection button";
              EXPECT_LE(at.toggles[i].r, right) << "soldier " << i << "'s selection button";
            }
          }
        }
      }
  }
  // The four at 1920 x 1080 stand where they always stood.
  squad_reset_new_game();
  click_areas_set_shape({1920, 1080, "1920x1080"});
  camera();
  const float want[4] = {616.0f, 845.0f, 1075.0f, 1304.0f};
  for (int32_t i = 0; i < 4; i++) {
    float x, hy, fy;
    ASSERT_TRUE(squad_member_screen_pos(i, &x, &hy, &fy));
    EXPECT_NEAR(x, want[i], 1.0f) << i;
    EXPECT_NEAR(hy, 439.0f, 1.0f) << i;
    EXPECT_NEAR(fy, 757.0f, 1.0f) << i;
  }
}

// The base opens on the view it keeps, each way in: after New game and after Continue from the
// menu, whose orbit leaves the camera over the backdrop battle, and back from a battle, whose
// view and last blasts' shake the camera still holds. The first frame (after the one step of the
// loop before it) shows every name tag and selection button where the view at rest shows them,
// at the same moment of its sway, clear of the side columns (at six shapes of its own, or at
// DV_SCREEN_SHAPES's).
TEST_F(BaseShapes, TheBaseOpensOnTheViewItKeepsEachWayIn) {
  const std::vector<ScreenShape> shapes = screen_shapes_or_given(
      {{1440, 900, "1440x900"}, {2560, 1600, "2560x1600"}, {1280, 1024, "1280x1024"},
       {1024, 768, "1024x768"}, {1920, 1080, "1920x1080"}, {3440, 1440, "3440x1440"}});
  const float dt = 1.0f / 60.0f;
  for (const char* way : {"new game", "continue", "back from a battle"}) {
    SCOPED_TRACE(way);
    if (std::string(way) == "back from a battle") {
      // The squad lands, the battle runs under its own view, a last blast shakes it and the
      // end screen's Next brings the squad home.
      battle_begin();
      ASSERT_EQ(game_state, (uint32_t)PLAY);
      for (int32_t f = 0; f < 30; f++) app_update(dt);
      battle_end_intro();
      for (int32_t f = 0; f < 30; f++) app_update(dt);
      cam_shake = 1.0f;
      battle_finish(1);
    } else {
      game_state = MENU;
      for (int32_t f = 0; f < 30; f++) app_update(dt);
      if (std::string(way) == "new game") {
        squad_reset_new_game();
      } else {
        ASSERT_TRUE(squad_load_save(1));
        battle_enter_base();
      }
    }
    ASSERT_EQ(game_state, (uint32_t)BASE);
    app_update(dt);
    const float focus[2] = {cam_focus_eased_x, cam_focus_eased_z}, yaw = cam_yaw, dist = cam_dist, shake = cam_shake;
    for (const ScreenShape& shape : shapes) {
      SCOPED_TRACE(shape.name);
      click_areas_set_shape(shape);
      cam_focus_eased_x = focus[0], cam_focus_eased_z = focus[1], cam_yaw = yaw, cam_dist = dist, cam_shake = shake;
      cam_update();
      Lineup first = lineup_as_drawn();
      Lineup settled = lineup(game_time);
      float W = (float)shape.w / ui_scale, left = (float)BASE_COLUMN_WIDTH, right = W - (float)BASE_COLUMN_WIDTH;
      for (int32_t i = 0; i < squad_count; i++) {
        const Box *a[2] = {&first.tags[i], &first.toggles[i]}, *b[2] = {&settled.tags[i], &settled.toggles[i]};
        for (int32_t k = 0; k < 2; k++) {
          std::string what = "soldier " + std::to_string(i) + (k == 0 ? "'s name tag" : "'s selection button");
          EXPECT_NEAR(a[k]->l, b[k]->l, 0.5f) << what << " in the first frame against the view at rest";
          EXPECT_NEAR(a[k]->t, b[k]->t, 0.5f) << what << " in the first frame against the view at rest";
          EXPECT_GE(a[k]->l, left) << what << " in the first frame";
          EXPECT_LE(a[k]->r, right) << what << " in the first frame";
        }
      }
    }
  }
}

TEST_F(BaseShapes, EveryClickAreaOfTheBaseStandsApartAtEveryShape) {
  // Each check holds the base to what its screen draws: the contracts' panels, the soldier panel,
  // the skill tree's cards or the page's panel.
  auto base_with = [](bool (*drawn)(const char*), const char* function) {
    return [=] {
      camera();
      base_campaign_screen();
      return game_state == BASE && drawn(function);
    };
  };
  check_click_areas_every_shape("the base of a new campaign", base_with(click_areas_recorded_panel, "contract_card"));
  squad_panel_open = 1;
  for (int32_t m : {0, 3}) {
    squad_current_member = m;
    check_click_areas_every_shape("the soldier panel of soldier " + std::to_string(m),
                                  base_with(click_areas_recorded_panel, "soldier_panel"));
  }
  squad_skills_open = 1;
  check_click_areas_every_shape("the skill tree", base_with(click_areas_recorded_by, "squad_skills_view"));
  squad_skills_open = 0;
  squad_current_member = 1;
  // Two weapons and two items soldier 1 can take, in the stash: the weapon and item pages offer
  // their cards. A card takes a click on its face that its button does not, so the face of
  // each (its title) lies in a click area.
  const Unit& u = squad_roster[1];
  std::vector<int32_t> offered[2];
  for (int32_t slot = 0; slot < 2; slot++)
    for (int32_t id = 0; id <= ITEM_ID_MAX && offered[slot].size() < 2; id++)
      if (item_is_stockable(id) && unit_item_usable(u.kind, slot, id) && id != u.weapon && id != u.item2 &&
          squad_stash_add(id))
        offered[slot].push_back(id);
  ASSERT_EQ(offered[0].size() + offered[1].size(), 4u);
  auto page_drawn = base_with(click_areas_recorded_panel, "squad_page_frame");
  for (int32_t page = SQUAD_PAGE_WEAPON; page <= SQUAD_PAGE_PERK; page++) {
    squad_detail_page = page;
    check_click_areas_every_shape("soldier page " + std::to_string(page), [&] {
      const bool drawn = page_drawn();
      if (!drawn || (page != SQUAD_PAGE_WEAPON && page != SQUAD_PAGE_ITEM2)) return drawn;
      for (int32_t id : offered[page == SQUAD_PAGE_ITEM2 ? 1 : 0]) {
        const UiFakeOp* title = nullptr;
        for (const UiFakeOp* o : ui_fake_state.colour_passes())
          if (!title && o->text() == std::u16string(data_item_types[id].name)) title = o;
        if (!title) {
          ADD_FAILURE() << "no card of item " << id;
          continue;
        }
        const UiFakeGlyph& g = title->glyphs[0];
        EXPECT_TRUE(click_areas_recorded_control_at(g.x + g.side / 2, g.y + g.side / 2)) << "the card of item " << id;
      }
      return drawn;
    });
  }
}

TEST_F(BaseShapes, AClickOnAPanelNeverOpensTheSoldierBehindIt) {
  click_areas_set_shape({1024, 768, "1024x768"});
  float W = (float)screen_w / ui_scale;
  // The player drags the view aside until soldier 0 stands behind the left column, over the
  // Munitions card, and then the other way until soldier 3 stands behind the contracts.
  float x = 0.0f, y = 0.0f;
  for (cam_focus_x = 11.1f; cam_focus_x < 16.0f; cam_focus_x += 0.1f) {
    camera();
    body(0, &x, &y);
    if (x < 400.0f * ui_scale) break;
  }
  ASSERT_LT(x, 400.0f * ui_scale) << "soldier 0 behind the left column";
  ASSERT_GT(x, 0.0f);
  frame(x, y, false);
  EXPECT_EQ(squad_hover_member, -1) << "the soldier behind the column shows as hovered";
  frame(x, y, true);
  EXPECT_EQ(squad_panel_open, 0) << "a click on the column's card opened the soldier behind it";
  frame(x, 562.0f * ui_scale, true);  // between the Sickbay and Munitions cards
  EXPECT_EQ(squad_panel_open, 0) << "a click on the column opened the soldier behind it";
  for (cam_focus_x = 11.1f; cam_focus_x > 6.0f; cam_focus_x -= 0.1f) {
    camera();
    body(3, &x, &y);
    if (x > (W - 440.0f) * ui_scale) break;
  }
  ASSERT_GT(x, (W - 440.0f) * ui_scale) << "soldier 3 behind the right column";
  ASSERT_LT(x, (float)screen_w);
  frame(x, 640.0f * ui_scale, true);  // the first contract's reward line
  EXPECT_EQ(squad_panel_open, 0) << "a click on a contract's text opened the soldier behind it";
  // In the open, a click on a soldier opens the panel, and a click on another chooses that one.
  cam_focus_x = 11.1f;
  camera();
  body(1, &x, &y);
  frame(x, y, true);
  EXPECT_EQ(squad_panel_open, 1);
  EXPECT_EQ(squad_current_member, 1);
  body(2, &x, &y);
  frame(x, y, true);
  EXPECT_EQ(squad_panel_open, 1);
  EXPECT_EQ(squad_current_member, 2);
}

TEST_F(BaseShapes, TheAirshipBasesRosterTabStandsApartAtEveryShape) {
  // The same squad in the world mode's airship base, on its roster tab, with the notice of an
  // event nearby in the base's result line.
  wmode = 1;
  base_tab = BASE_TAB_ROSTER;
  battle_enter_base();
  auto base_with = [](const char* drawn_by) {
    return [=] {
      camera();
      const WorldEvent convoy{3, -2, 6, 1, 900};
      char16_t line[UI_NOTICE_MAX + 1];
      char16_t* end = line + UI_NOTICE_MAX + 1;
      wstr_copy_bounded(wstr_copy_bounded(line, end, catalog_text[1011]), end, world_event_title(&convoy));
      ui_notify(line);
      base_campaign_screen();
      return game_state == BASE && click_areas_recorded_by(drawn_by) && click_areas_recorded_by("result_line");
    };
  };
  check_click_areas_every_shape("the roster tab", base_with("squad_roster_panel"));
  squad_panel_open = 1;
  check_click_areas_every_shape("the roster tab's soldier panel", base_with("soldier_panel"));
  squad_detail_page = SQUAD_PAGE_WEAPON;
  check_click_areas_every_shape("the roster tab's weapon page", base_with("squad_page_frame"));
  wmode = 0;
  ui_notice_time = 0.0f;
}

// The view holds still as a soldier spends his last skill pick, run the way the game runs it:
// frames of uneven length, each with its update, the pick and then the frame itself, and the
// click on the skill arriving between two of them. The soldier standing furthest right has one
// pick left; his badge leaves his tag, and neither the field of view nor any soldier on the
// screen moves by more than the view's slow sway between two frames. With the pick left the
// selection buttons stand apart as they do without it. At 16:9 the view is the one it always
// was, with the badge and without.
TEST_F(BaseShapes, TheViewHoldsStillAsTheLastSkillPickIsSpent) {
  const ScreenShape shapes[] = {{1280, 1024, "1280x1024"}, {1024, 768, "1024x768"}, {1920, 1080, "1920x1080"}};
  const float lengths[] = {0.0170f, 0.0165f, 0.0334f, 0.0121f, 0.0250f, 0.0168f, 0.0402f, 0.0159f};
  constexpr int32_t n = 8, click_after = 3;
  for (const ScreenShape& shape : shapes) {
    SCOPED_TRACE(shape.name);
    squad_reset_new_game();
    squad_panel_open = squad_skills_open = 0;
    Unit& u = squad_roster[3];
    u.level = 1, u.look &= ~(3 << 12);
    battle_reset_for_base();
    click_areas_set_shape(shape);
    // While the pick is left, the selection buttons stand apart and the badge clear of the right
    // column, with the view swayed furthest right.
    Lineup at = lineup(k_sway_right);
    for (int32_t i = 1; i < 4; i++) EXPECT_LE(at.toggles[i - 1].r, at.toggles[i].l) << "selection buttons " << i - 1 << " and " << i;
    EXPECT_LE(at.tags[3].r, (float)shape.w / ui_scale - (float)BASE_COLUMN_WIDTH) << "the badge";
    squad_current_member = 3, squad_panel_open = 1, squad_skills_open = 1;
    const SkillEntry* skill = squad_skill_entry(unit_kind_class_index(u.kind), 1, 1);
    ASSERT_NE(skill, nullptr);
    const std::u16string card = data_text + skill->name_at;
    float tan_y[n], xs[n][4];
    for (int32_t f = 0; f < n; f++) {
      if (f == click_after) {
        // The player clicks the first skill's card as the last frame drew it.
        const UiFakeOp* title = nullptr;
        for (const UiFakeOp* o : ui_fake_state.colour_passes())
          if (!title && o->text() == card) title = o;
        ASSERT_NE(title, nullptr) << "the skill tree shows no card of the first skill";
        const UiFakeGlyph& g = title->glyphs[0];
        PlatEvent e;
        std::memset(&e, 0, sizeof e);
        e.kind = PLAT_EVENT_BUTTON_DOWN, e.button = PLAT_BUTTON_LEFT;
        e.x = (int32_t)(g.x + g.side / 2), e.y = (int32_t)(g.y + g.side / 2);
        app_wndproc(&e);
        e.kind = PLAT_EVENT_BUTTON_UP;
        app_wndproc(&e);
      }
      app_update(lengths[f]);
      input_pick();
      cam_update();
      ui_fake_clear();
      ui_frame_and_event_panel();
      tan_y[f] = cam_tan_y;
      for (int32_t i = 0; i < 4; i++) {
        float hy, fy;
        ASSERT_TRUE(squad_member_screen_pos(i, &xs[f][i], &hy, &fy));
      }
      EXPECT_EQ(squad_skill_points(&u), f < click_after ? 1 : 0) << "frame " << f;
    }
    for (int32_t f = 1; f < n; f++) {
      EXPECT_EQ(tan_y[f], tan_y[f - 1]) << "the field of view in frame " << f;
      for (int32_t i = 0; i < 4; i++)
        EXPECT_NEAR(xs[f][i], xs[f - 1][i], 0.5f) << "soldier " << i << " on the screen in frame " << f;
    }
    if (shape.w == 1920) {
      EXPECT_EQ(tan_y[0], 0.36f) << "the view of 16:9";
    }
  }
}

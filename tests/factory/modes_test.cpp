// The state FAC: which sub-mode every entry point runs for every combination of the three
// flags, which one the close-down path ends, the start and end bookkeeping of each sub-mode
// (return state, the battle's saved counts, the emptied pools, the camera values, the mouse let
// go), and the raw mouse motion that a paused mode must not let pile up.
#include <gtest/gtest.h>

#include <cstring>

#include "aircombat/aircombat.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/mapgen.h"
#include "battle/unit.h"
#include "factory/factory.h"
#include "factory/run.h"
#include "net/account.h"
#include "net/dispatch.h"
#include "net/net.h"
#include "net/pump.h"
#include "net/transport.h"
#include "platform/plat.h"
#include "race/race.h"
#include "render/camera.h"
#include "render/frame.h"
#include "scene/fx.h"
#include "support/temp_dir.h"
#include "support/test_game_server.h"
#include "support/ui_fake.h"
#include "ui/report.h"
#include "ui/ui.h"
#include "worldui/poi_dialog.h"

namespace {

struct FacModes : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    plat_test_set_exe_path(dir.file("dunvarrowick").c_str());
    ui_backend = &ui_fake_backend_polygons;
    ui_fake_state = UiFake{};
    screen_w = 1920;
    screen_h = 1080;
    ui_scale = 1.0f;
    air_combat_active = crew_fight_active = race_active = 0;
    ui_report_visible = 0;
    poi_factory_run = 0;
    fac_state = 0;
    fac_end_time = 0.0f;
    input_raw_dx = input_raw_dy = input_raw_seen = 0;
    input_raw_registered = input_cursor_clipped = 0;
  }
  void TearDown() override {
    plat_test_set_exe_path(nullptr);
    air_combat_active = crew_fight_active = race_active = 0;
    game_state = MENU;
  }
};

const char* mode_name(int32_t m) {
  static const char* k_names[4] = {"factory", "air combat", "crew fight", "race"};
  return m >= 0 && m < 4 ? k_names[m] : "?";
}

void raw_motion(int32_t dx, int32_t dy) {
  PlatEvent e;
  std::memset(&e, 0, sizeof e);
  e.kind = PLAT_EVENT_RAW_MOTION;
  e.dx = dx;
  e.dy = dy;
  app_wndproc(&e);
}

}  // namespace

// Every combination of the three flags: the entry points agree on one sub-mode (air combat
// before the crew fight before the race, else the factory), and the close-down path ends the
// race first, then the crew fight, then air combat, and only with no flag the factory.
TEST_F(FacModes, FlagOrderOfTheEntryPointsAndTheCloseDown) {
  struct Case {
    int32_t air, crew, race;
    int32_t runs;    // the sub-mode of update, scene, head-up display, camera and keys
    int32_t closes;  // the sub-mode the close-down path ends
    int32_t gfx;     // what the renderer draws
  } cases[] = {
      {0, 0, 0, FAC_MODE_FACTORY, FAC_MODE_FACTORY, GFX_MODE_FACTORY},
      {1, 0, 0, FAC_MODE_AIR, FAC_MODE_AIR, GFX_MODE_AIR},
      {0, 1, 0, FAC_MODE_CREW, FAC_MODE_CREW, GFX_MODE_CREW},
      {0, 0, 1, FAC_MODE_RACE, FAC_MODE_RACE, GFX_MODE_RACE},
      {1, 1, 0, FAC_MODE_AIR, FAC_MODE_CREW, GFX_MODE_AIR},
      {1, 0, 1, FAC_MODE_AIR, FAC_MODE_RACE, GFX_MODE_AIR},
      {0, 1, 1, FAC_MODE_CREW, FAC_MODE_RACE, GFX_MODE_CREW},
      {1, 1, 1, FAC_MODE_AIR, FAC_MODE_RACE, GFX_MODE_AIR},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "air " << c.air << " crew " << c.crew << " race " << c.race);
    game_state = FAC;
    air_combat_active = c.air;
    crew_fight_active = c.crew;
    race_active = c.race;
    EXPECT_EQ(fac_sub_mode(), c.runs);
    EXPECT_EQ(fac_closing_mode(), c.closes);
    EXPECT_EQ(gfx_mode(), c.gfx);
    bool factory = c.runs == FAC_MODE_FACTORY;

    // The factory's frame and display run only when no flag is set (its level is over: the
    // frame counts the time since the end and the display shows the notice line).
    poi_factory_run = 1;
    fac_end_time = 0.0f;
    fac_state = 1;
    fac_notice_time = 2.0f;
    fac_notice_text[0] = u'!';
    fac_notice_text[1] = 0;
    ui_fake_state = UiFake{};
    fac_update(0.5f);
    fac_draw_hud();
    EXPECT_FLOAT_EQ(fac_end_time, factory ? 0.5f : 0.0f);
    // The other sub-modes draw their own displays; the factory's notice shows only in the factory.
    bool notice_drawn = false;
    for (const UiFakeOp* t : ui_fake_state.texts()) notice_drawn |= t->text() == u"!";
    EXPECT_EQ(notice_drawn, factory);
    // The factory's keys act only when no flag is set.
    fac_state = 0;
    fac_map = 0;
    input_fac_key(0x09);  // Tab
    EXPECT_EQ(fac_map, factory ? 1 : 0);
    // The camera: the factory looks from the player's eye along the view direction; the other
    // sub-modes' cameras have no ship, racer or fighter to follow yet.
    fac_player_x = 17.0f;
    fac_player_z = 23.0f;
    Vec3 eye = vec3_make(-1.0f, -1.0f, -1.0f), target = eye;
    cam_mode_fac(&eye, &target);
    EXPECT_EQ(eye.x == 17.0f && eye.z == 23.0f, factory);

    // The close-down ends exactly one sub-mode through its own leave routine: the others keep
    // their flags; the factory leaves its level and returns to where it was started.
    fac_return_state = BASE;
    app_end_running_mode();
    EXPECT_EQ(air_combat_active, c.air && c.closes != FAC_MODE_AIR);
    EXPECT_EQ(crew_fight_active, c.crew && c.closes != FAC_MODE_CREW);
    EXPECT_EQ(race_active, c.race && c.closes != FAC_MODE_RACE);
    EXPECT_EQ(game_state, BASE);
    EXPECT_EQ(poi_factory_run, c.closes == FAC_MODE_FACTORY ? 0 : 1);
  }
}

// Each sub-mode's start saves the battle's unit and light counts and empties the effect pools;
// its end restores the counts, empties the pools again, lets the mouse go, puts the camera
// values back and returns to the state it came from.
TEST_F(FacModes, StartAndEndBookkeepingOfEachMode) {
  struct Case {
    int32_t mode;
    uint32_t from;      // the state the mode is started from
    uint32_t back;      // the state its end returns to
    int32_t fresh;      // the start clears the factory result and the camera kicks
  } cases[] = {
      {FAC_MODE_FACTORY, BASE, BASE, 0},
      {FAC_MODE_FACTORY, WORLD, WORLD, 0},
      {FAC_MODE_AIR, WORLD, WORLD, 1},
      {FAC_MODE_CREW, WORLD, WORLD, 1},
      {FAC_MODE_RACE, WORLD, WORLD, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(mode_name(c.mode));
    game_state = c.from;
    battle_unit_count = 7;
    bmap_light_count = 3;
    fx_particle_count = fx_text_count = fx_tracer_count = fx_light_count = 4;
    fx_muzzle_slots[40].shots = 3;
    fac_state = 2;
    fac_recoil_kick = 0.3f;
    fac_cam_zoom = 2.5f;
    cam_shake = 0.4f;
    // The start: the factory through the level start of a site, the others through the
    // bookkeeping their start routines call before they set their flag.
    if (c.mode == FAC_MODE_FACTORY) {
      fac_start_from_lobby();
    } else {
      fac_mode_begin(c.mode);
      if (c.mode == FAC_MODE_AIR) air_combat_active = 1;
      if (c.mode == FAC_MODE_CREW) crew_fight_active = 1;
      if (c.mode == FAC_MODE_RACE) race_active = 1;
    }
    EXPECT_EQ(game_state, FAC);
    EXPECT_EQ(fac_sub_mode(), c.mode);
    EXPECT_EQ(fac_return_state, c.back);
    EXPECT_EQ(fac_saved_unit_count, 7);
    EXPECT_EQ(fac_saved_light_count, 3);
    EXPECT_EQ(battle_unit_count, 0);
    EXPECT_EQ(bmap_light_count, 0);
    EXPECT_EQ(fx_particle_count + fx_text_count + fx_tracer_count + fx_light_count, 0);
    EXPECT_EQ(fx_muzzle_slots[40].shots, 0);
    if (c.fresh) {
      EXPECT_EQ(fac_state, 0);
      EXPECT_EQ(fac_recoil_kick, 0.0f);
      EXPECT_EQ(fac_cam_zoom, 1.0f);
      EXPECT_EQ(cam_shake, 0.0f);
    }

    // The mode runs: its figures take battle slots, its effects fill the pools, the mouse is
    // held, the view zoomed.
    input_raw_register();
    input_cursor_clip(1);
    battle_unit_count = 12;
    bmap_light_count = 2;
    fx_particle_count = fx_tracer_count = fx_light_count = 6;
    fac_light_count = 5;
    fx_vignette = 0.7f;
    fac_cam_zoom = 3.0f;

    // The end: Esc in the factory, the leave routines of the others.
    if (c.mode == FAC_MODE_FACTORY) input_fac_key(0x1B);
    else if (c.mode == FAC_MODE_AIR) air_leave();
    else if (c.mode == FAC_MODE_CREW) crew_leave();
    else race_leave();
    EXPECT_EQ(game_state, c.back);
    EXPECT_EQ(air_combat_active + crew_fight_active + race_active, 0);
    EXPECT_EQ(battle_unit_count, 7);
    EXPECT_EQ(bmap_light_count, 3);
    EXPECT_EQ(fx_particle_count + fx_text_count + fx_tracer_count + fx_light_count, 0);
    EXPECT_EQ(fac_light_count, 0);
    EXPECT_EQ(fx_vignette, 0.0f);
    EXPECT_EQ(fac_cam_zoom, 1.0f);
    EXPECT_EQ(input_cursor_clipped, 0);
    EXPECT_EQ(input_raw_registered, 0);
  }
}

// Every way out of online play ends the running sub-mode as its own leave does: a refusal that
// blocks the account, resets its progress or deletes it (back to the account screen), a lost
// connection (the failure dialog over the world) and quitting. The battle behind
// gets its counts back, no flag stays set, and the factory's result is reported once, also when
// the program then quits.
TEST_F(FacModes, EveryWayOutOfOnlinePlayEndsTheRunningMode) {
  enum Way { REFUSED_BLOCKED, REFUSED_RESET, ACCOUNT_DELETED, LINK_LOST, QUIT };
  const struct {
    Way way;
    const char* name;
    uint32_t state;  // where the player is afterwards
  } ways[] = {{REFUSED_BLOCKED, "blocked", WMENU},
              {REFUSED_RESET, "progress reset", WMENU},
              {ACCOUNT_DELETED, "account deleted", WMENU},
              {LINK_LOST, "link lost", WORLD},
              {QUIT, "quit", WORLD}};
  plat_test_set_appdata_root(dir.file("appdata").c_str());
  net_test_capture = 1;
  for (const auto& w : ways) {
    for (int32_t mode : {FAC_MODE_FACTORY, FAC_MODE_AIR, FAC_MODE_CREW, FAC_MODE_RACE}) {
      SCOPED_TRACE(testing::Message() << w.name << ", " << mode_name(mode));
      game_state = WORLD;
      online_mode = wmode = 1;
      net_state = NET_ONLINE;
      net_fail_modal = 0;
      battle_unit_count = 7;
      bmap_light_count = 3;
      net_world_action_count = 0;
      net_world_actions_owner = account_id;
      net_test_sent_count = 0;
      if (mode == FAC_MODE_FACTORY) {
        fac_site_session = SiteSession{4, 5, 1, 0x20, 77u, 1};
        fac_reported = 0;
        world_site_member = -1;
        fac_start_from_lobby();
      } else {
        fac_mode_begin(mode);
        air_combat_active = mode == FAC_MODE_AIR;
        crew_fight_active = mode == FAC_MODE_CREW;
        race_active = mode == FAC_MODE_RACE;
      }
      ASSERT_EQ(game_state, FAC);
      input_raw_register();
      input_cursor_clip(1);
      battle_unit_count = 12;

      if (w.way == LINK_LOST) {
        net_fail(u"gone");
        app_update(1.0f / 60.0f);
        EXPECT_EQ(net_fail_modal, 1);
      } else if (w.way == QUIT) {
        app_end_running_mode();
      } else {
        int32_t code = w.way == REFUSED_BLOCKED ? REJECT_BLOCKED
                       : w.way == REFUSED_RESET ? REJECT_PROGRESS_RESET
                                                : REJECT_ACCOUNT_DELETED;
        std::string m = test_msg(14, std::string(1, (char)code));
        net_dispatch((const uint8_t*)m.data(), (int32_t)m.size());
      }
      EXPECT_EQ(game_state, w.state);
      EXPECT_EQ(air_combat_active + crew_fight_active + race_active, 0);
      EXPECT_EQ(poi_factory_run, 0);
      EXPECT_EQ(battle_unit_count, 7);
      EXPECT_EQ(bmap_light_count, 3);
      EXPECT_EQ(input_cursor_clipped, 0);
      EXPECT_EQ(input_raw_registered, 0);
      // The factory's result goes to the server once (at once while the connection stands, else
      // kept for it), but never for an account deleted or reset, whose progress it was; the
      // program closing after the way out (the failure dialog's button, the window closed on the
      // account screen) adds nothing.
      bool gone = w.way == REFUSED_RESET || w.way == ACCOUNT_DELETED;
      int32_t reports = mode == FAC_MODE_FACTORY && !gone ? 1 : 0;
      EXPECT_EQ(net_world_action_count + net_test_sent_count, reports);
      app_end_running_mode();
      EXPECT_EQ(game_state, w.state);
      EXPECT_EQ(net_world_action_count + net_test_sent_count, reports);
    }
  }
  net_test_capture = 0;
  net_fail_modal = 0;
  net_state = NET_OFFLINE;
  online_mode = wmode = 0;
  net_world_action_count = 0;
  plat_test_set_appdata_root(nullptr);
}

// The raw motion of a frame is the running sub-mode's to take: a mode paused by the bug report
// form takes none, and none of it may wait for the frame the mode goes on again (the view
// would jump by everything moved meanwhile).
TEST_F(FacModes, RawMotionDoesNotPileUpWhileAModeIsPaused) {
  for (int32_t mode : {FAC_MODE_FACTORY, FAC_MODE_AIR, FAC_MODE_CREW, FAC_MODE_RACE}) {
    SCOPED_TRACE(mode_name(mode));
    game_state = FAC;
    air_combat_active = mode == FAC_MODE_AIR;
    crew_fight_active = mode == FAC_MODE_CREW;
    race_active = mode == FAC_MODE_RACE;
    ui_report_visible = 1;
    for (int32_t frame = 0; frame < 5; frame++) {
      raw_motion(40, -25);
      raw_motion(3, 2);
      EXPECT_EQ(input_raw_dx, 43);  // the frame's motion arrives as ever
      fac_update(1.0f / 60.0f);
      EXPECT_EQ(input_raw_dx, 0);
      EXPECT_EQ(input_raw_dy, 0);
    }
    // The form closes: the first frame sees its own motion only.
    ui_report_visible = 0;
    raw_motion(-2, 1);
    EXPECT_EQ(input_raw_dx, -2);
    EXPECT_EQ(input_raw_dy, 1);
    EXPECT_EQ(input_raw_seen, 1);
    fac_update(1.0f / 60.0f);
    EXPECT_EQ(input_raw_dx, 0);
  }
}

// The window going to the background lets go of the mouse buttons the factory holds and of the
// cursor clip; the raw mode's answer is kept (the platform stops the mode while the window is
// behind and takes it up again) so that the mode goes on without asking again.
TEST_F(FacModes, FocusLossLetsGoOfFireAimAndTheClip) {
  game_state = FAC;
  // Without a window the raw mode is refused, and asked again only after a release.
  EXPECT_EQ(input_raw_register(), -1);
  input_cursor_clip(1);
  PlatEvent e;
  std::memset(&e, 0, sizeof e);
  // The mouse buttons read as held keys, as the modes read them.
  for (int32_t b : {PLAT_BUTTON_LEFT, PLAT_BUTTON_RIGHT}) {
    e.kind = PLAT_EVENT_BUTTON_DOWN;
    e.button = b;
    app_wndproc(&e);
  }
  EXPECT_EQ(input_keys[1], 1);
  EXPECT_EQ(input_keys[2], 1);
  e.kind = PLAT_EVENT_BUTTON_UP;
  e.button = PLAT_BUTTON_RIGHT;
  app_wndproc(&e);
  EXPECT_EQ(input_keys[2], 0);
  fac_fire_held = fac_aim_held = 1;
  e.kind = PLAT_EVENT_FOCUS_LOST;
  app_wndproc(&e);
  EXPECT_EQ(fac_fire_held, 0);
  EXPECT_EQ(fac_aim_held, 0);
  EXPECT_EQ(input_keys[1], 0);
  EXPECT_EQ(input_cursor_clipped, 0);
  EXPECT_EQ(input_raw_registered, -1);
  input_mouse_release();
  EXPECT_EQ(input_raw_registered, 0);
}

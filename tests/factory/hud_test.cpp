// The factory's head-up display through the recording backend at every shape of screen: the
// armour, health and weapon panels, the report button, the large map and the boss bar during the
// fight, and the overlay once the level is won.
#include <gtest/gtest.h>

#include "app/app_main.h"
#include "app/game_state.h"
#include "factory/factory.h"
#include "factory/fight_fixture.h"
#include "net/net.h"
#include "squad/squad.h"
#include "support/click_areas.h"

namespace {

TEST(FacHud, ThePanelsAndTheReportButtonStandApartAtEveryShape) {
  fac_test_open_hall();
  game_state = FAC;
  wmode = 1, online_mode = 1;
  fac_gear_grade = 3;
  int32_t rifle = fac_test_item(0), other = fac_test_item(1);
  ASSERT_GE(rifle, 0);
  fac_carried[0] = rifle, fac_carried[1] = other, fac_carried_count = 2;
  fac_weapon_slot = rifle;
  fac_ammo[rifle] = 30;
  fac_boss_slot = fac_test_machine(FAC_BOSS_KIND, 44.0f, 44.0f);
  fac_wave = 3, fac_wave_count = 5, fac_waves_cleared = 2;
  for (int32_t map : {1, 2}) {
    fac_map = map;
    check_click_areas_every_shape(map == 1 ? "the fight" : "the large map", [] {
      fac_level_draw_hud();
      return click_areas_recorded_panel("draw_panels");
    });
  }
  fac_state = 1, fac_end_time = 3.0f;
  check_click_areas_every_shape("the level won", [] {
    fac_level_draw_hud();
    return click_areas_recorded_panel("draw_panels");
  });
  fac_state = 0;
  wmode = online_mode = 0;
}

}  // namespace

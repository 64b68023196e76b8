// The modes' states under FAC: each mode entered as a player arrives there from the world (a site's
// lobby, the server's start messages), its arena, course or level the one the fuzz targets keep
// built, and moved to a moment of it as the mode's own code moves it (a countdown run down, a
// finish, a result, a turn's state from the server).
#include "support/mode_states.h"

#include <cstring>
#include <string>

#include "aircombat/aircombat.h"
#include "aircombat/crew_fight.h"
#include "aircombat/match.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/settings.h"
#include "battle/unit.h"
#include "core/text.h"
#include "data/tables.h"
#include "factory/coop.h"
#include "factory/factory.h"
#include "factory/fight.h"
#include "factory/modes.h"
#include "factory/player.h"
#include "factory/run.h"
#include "fuzz/fuzz_modes.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "net/pump.h"
#include "race/race.h"
#include "race/race_world.h"
#include "squad/squad.h"
#include "support/test_crew_server.h"
#include "support/ui_fake.h"
#include "support/world_sim.h"
#include "ui/frame.h"
#include "ui/report.h"
#include "ui/ui.h"

namespace mode_states {

bool enter_world(bool online) {
  if (!world_sim_reset(FUZZ_WORLD)) return false;
  fuzz_modes_setup();
  cfg_swap_texts();
  game_time = 100.0f;
  for (int32_t i = 0; i < 4; i++) unit_init_recruit(&squad_roster[i], i);
  if (online) {
    fuzz_online_world();
    account_id = 0x5150;
    wstr_copy(acct_nick, u"Aster");
  }
  return true;
}

namespace {

const char16_t* const k_names[6] = {u"Brakka", u"Громовержец7", u"Elowen", u"Kellagher", u"Шереметьев", u"Nessa"};

// The report form over the mode, opened as F1 opens it, with a text typed or none.
void report_form(StateRng& r, StateNotes& n) {
  if (!online_mode || !r.chance(25)) return;
  ui_report_open();
  if (r.chance(60)) {
    int32_t k = r.below(3);
    const char16_t* texts[3] = {u"The boss stuck in the wall", u"Ш", u""};
    if (k == 2) {
      for (int32_t i = 0; i < UI_REPORT_TEXT_MAX; i++) ui_report_text[i] = (char16_t)(u'a' + i % 26);
      ui_report_text[UI_REPORT_TEXT_MAX] = 0;
    } else {
      wstr_copy(ui_report_text, texts[k]);
    }
  }
  n.add("the report form");
}

}  // namespace

void mode_frame() {
  input_pick();
  ui_fake_state.ops.clear();
  ui_frame_and_event_panel();
  ui_draw_hint();
  ui_set_tall_offset(0.0f);
  ui_click_frame_end();
}

// ---- the factory ------------------------------------------------------------------------------

bool generate_factory(StateRng& r, StateNotes& n) {
  bool online = r.chance(70);
  if (!enter_world(online)) return false;
  int32_t kind = online ? r.below(4) : 0;
  if (kind == 3) {
    // A co-operative level: two to four players, this one a guest or the host.
    int32_t players = r.range(2, 4), own = r.below(players);
    bool host = r.chance(50);
    if (!fuzz_factory_enter(players, own, host)) return false;
    n.add("a co-operative level of " + std::to_string(players) + (host ? ", hosting" : ""));
  } else {
    // A site's level (kind 1), the survival of an online site (kind 2), from the site's lobby.
    int32_t site = kind == 2 ? 2 : 1;
    uint8_t bits = (uint8_t)(r.below(8) << 5 | (r.chance(30) ? 8 : 0));  // the difficulty, a site of a group
    fac_site_session = SiteSession{FUZZ_SITE_X, FUZZ_SITE_Y, (uint8_t)(online ? 1 : 0), bits, FUZZ_LEVEL_SEED, site};
    world_site_member = r.below(4);
    if (site == 2) fac_surv_start_wave = r.range(1, 40);
    fac_start_from_lobby();
    if (game_state != FAC) return false;
    n.add(std::string(online ? "online" : "offline") + (site == 2 ? " survival" : " site level"));
  }
  fac_map = r.below(3);
  if (fac_map) n.add("the map " + std::to_string(fac_map));
  // A second weapon picked up, the health and armour the fight left.
  for (int32_t k = 0, first = r.below(FAC_ITEMS); k < FAC_ITEMS && fac_carried_count < 2 && r.chance(50); k++) {
    int32_t i = (first + k) % FAC_ITEMS;
    if (i == fac_carried[0] || data_item_types[i].item_class == 0 || data_item_types[i].damage_max <= 0) continue;
    fac_carried[fac_carried_count++] = i;
    fac_ammo[i] = r.range(0, 200);
  }
  fac_health = (float)r.range(1, 100);
  fac_armour = (float)r.range(0, (int32_t)fac_armour_capacity);
  fac_ammo[fac_weapon_slot] = r.range(0, 300);
  if (r.chance(40)) fac_notice_time = 0.0f;
  if (r.chance(30)) fac_hit_dir = 0.7f * (float)r.below(9), fac_hit_dir_time = 1.0f;
  if (r.chance(40)) {
    fac_wave = r.range(1, fac_wave_count), fac_waves_cleared = r.range(0, fac_wave);
    fac_kills = r.range(0, 400);
    n.add("wave " + std::to_string(fac_wave));
  }
  if (r.chance(30) && !fac_coop_on) {
    fac_boss_slot = fac_spawn_enemy(FAC_BOSS_KIND, fac_player_x + 3.0f, fac_player_z, 1);
    if (fac_boss_slot >= 0) n.add("the boss up");
  }
  fac_keys_found = r.below(16);
  // Won (the boss down or the exit reached) or down, some time after the end.
  int32_t end = r.below(5);
  if (end >= 3) {
    fac_state = end == 3 ? 1 : 2;
    if (fac_state == 2) fac_health = 0.0f;
    static const float times[4] = {0.4f, 1.2f, 1.7f, 6.0f};
    fac_end_time = times[r.below(4)];
    n.add(std::string(fac_state == 1 ? "won" : "down") + " " + std::to_string(fac_end_time) + " s ago");
  }
  report_form(r, n);
  return true;
}

// ---- the race ---------------------------------------------------------------------------------

bool generate_race(StateRng& r, StateNotes& n) {
  bool online = r.chance(60);
  if (!enter_world(online)) return false;
  if (online) {
    // The scheduled live race starts for the player: the course the fuzz targets keep.
    if (!fuzz_race_enter()) return false;
    n.add("a live race");
  } else {
    // Offline the race at the same start cell, against the machines' boats, on a course of its own
    // seed.
    race_start(FUZZ_RACE_X, FUZZ_RACE_Y);
    if (!race_active || game_state != FAC) return false;
    n.add("an offline race of " + std::to_string(race_racer_count));
  }
  int32_t moment = r.below(3);
  if (moment == 0) {
    race_timer = 0.1f * (float)r.range(0, 32);
    n.add("the countdown at " + std::to_string(race_timer));
  } else {
    // The countdown run down by the race's own frames, then the clock of the race.
    for (int32_t i = 0; i < 40 && race_state == RACE_COUNTDOWN; i++) race_update(0.1f);
    if (race_state != RACE_RUNNING) return false;
    race_clock = 0.25f * (float)r.range(0, 400);
    if (r.chance(30)) race_announce(k_names[r.below(6)], r.range(1, 4));
    if (r.chance(20)) race_overtake_flash = 1.0f;
    if (moment == 1) {
      n.add("running at " + std::to_string(race_clock));
    } else {
      // The boats over the line in an order of their own, the player's place among them.
      int32_t place = r.range(1, race_racer_count);
      for (int32_t i = 0; i < race_racer_count; i++) {
        Racer* b = &race_racers[i];
        b->place = i == 0 ? place : i < place ? i : i + 1;
        b->finished = i == 0 || r.chance(70);
        b->finish_time = b->finished ? race_clock + 0.7f * (float)(b->place - place) : 0.0f;
        b->progress = 400.0f - (float)b->place;
      }
      race_finish();
      race_timer = 0.2f * (float)r.range(0, 30);
      if (online) race_result_state = r.range(1, 3);
      if (online && race_result_state == 3) {
        race_result_reward = r.chance(50) ? r.range(1, 99999) : 0;
        race_result_mark_a = r.chance(40), race_result_mark_b = r.chance(40);
        race_result_grade = r.below(8), race_result_grade_value = r.range(0, 999);
      }
      // The server's live list of the race's results.
      if (race_live && r.chance(60)) {
        race_results_count = r.range(1, RACE_RESULT_ROWS);
        for (int32_t i = 0; i < race_results_count; i++) {
          race_results[i] = RaceResultRow{i % 5 == 4 ? 0 : 65000 + 1000 * i, 40 * i, i + 1, {}};
          wstr_copy_bounded(race_results[i].name, race_results[i].name + RACE_NAME_UNITS, k_names[i % 6]);
        }
        race_results_own = r.range(0, race_results_count);
        race_results_x = race_start_cell_x, race_results_y = race_start_cell_y;
        race_results_time = game_time;
        n.add("the live list of " + std::to_string(race_results_count));
      }
      n.add("finished " + std::to_string(race_timer) + " s ago, result " + std::to_string(race_result_state));
    }
  }
  report_form(r, n);
  return true;
}

// ---- air combat -------------------------------------------------------------------------------

bool generate_air(StateRng& r, StateNotes& n) {
  if (!enter_world(true)) return false;
  int32_t ships = r.range(2, 10), own = r.below(ships), host = r.below(ships), caves = r.below(2);
  uint32_t bots = (uint32_t)r.below(8) * 0x49u;
  if (!fuzz_air_enter(ships, own, host, caves, bots)) return false;
  n.add("a match of " + std::to_string(ships) + (caves ? " in the caves" : ""));
  int32_t moment = r.below(4);
  if (moment == 0) {
    air_countdown = 0.1f * (float)r.range(1, 50);
    n.add("the countdown");
  } else {
    air_countdown = 0.0f;
    air_go_time = game_time - 0.1f * (float)r.range(0, 30);
    if (r.chance(40)) air_target_next(), n.add("a target");
    if (r.chance(30)) {
      wstr_copy_bounded(air_notice_text, air_notice_text + AIR_NOTICE_UNITS, k_names[r.below(6)]);
      air_notice_time = 2.0f;
    }
    if (moment == 3) {
      air_match_result = r.range(1, 3);
      air_match_end_time = game_time - 0.3f * (float)r.range(0, 6);
      air_team_kills[0] = r.range(0, 9), air_team_kills[1] = r.range(0, 9);
      n.add("the result " + std::to_string(air_match_result));
    }
  }
  report_form(r, n);
  return true;
}

// ---- the crew fight ---------------------------------------------------------------------------

namespace {
int32_t s_sent_before = 0;
}

bool generate_crew(StateRng& r, StateNotes& n) {
  if (!enter_world(true)) return false;
  if (!fuzz_crew_enter()) return false;
  int32_t moment = r.below(5);
  if (moment == 0) {
    n.add("waiting for the first state");
  } else {
    // A turn's state from the server: up to fourteen fighters, the own crew first, the one to act.
    TestCrewState s;
    int32_t own = r.range(1, 7), enemies = r.range(1, 7);
    for (int32_t i = 0; i < own + enemies; i++) {
      uint8_t side = (uint8_t)(i >= own), hp = (uint8_t)(r.chance(15) ? 0 : r.range(1, 40));
      s.fighters.push_back({side, (uint8_t)r.range(0, 6), hp, 40, (uint8_t)(r.chance(20) ? 4 : 0),
                            (uint8_t)(r.chance(30) ? 2 : 0), (uint8_t)(side ? 0 : i), 0});
      s.order.push_back((uint8_t)i);
    }
    s.acting = (uint8_t)(r.chance(70) ? r.below(own) : own + r.below(enemies));
    s.token = (uint8_t)r.range(1, 200), s.turn = (uint8_t)r.range(1, 30);
    s.special_kind = (uint8_t)r.range(0, 3);
    // What led there: hits (now and then a critical one), misses, heals, guards, a kill, a banner.
    for (int32_t e = 0, events = r.range(0, 6); e < events; e++)
      s.events.push_back({(uint8_t)r.below(own + enemies), (uint8_t)r.below(own + enemies), (uint8_t)r.range(1, 7),
                          (uint8_t)(r.chance(20) ? 1 : 0), (uint16_t)r.range(0, 999)});
    if (moment == 4) {
      s.result = (uint8_t)r.range(1, 3);
      s.reward = s.result == 1;
      s.reward1 = (uint32_t)r.range(0, 100000), s.reward2 = (uint16_t)r.range(0, 999), s.reward3 = 4;
      s.reward4 = (uint8_t)r.range(0, 9), s.reward5 = (uint8_t)(r.chance(50) ? 255 : 3);
      s.reward6 = 6, s.reward7 = 1;
    }
    std::string m = test_crew_state(s);
    crew_on_message((const uint8_t*)m.data(), (int32_t)m.size());
    if (crew_fighter_count != own + enemies) return false;
    // The turn played out by the fight's frames, now and then caught while it still plays.
    bool catch_playing = r.chance(15);
    for (int32_t k = 0; k < 400 && crew_playing && !catch_playing; k++) {
      game_time += 0.05f;
      crew_update(0.05f);
    }
    n.add(std::to_string(own) + " against " + std::to_string(enemies) + (crew_playing ? ", playing" : ""));
    if (moment == 4) {
      game_time += r.chance(80) ? 1.0f : 0.3f;
      n.add("the result " + std::to_string(crew_result));
    } else if (moment >= 2 && !crew_playing) {
      // The player chose the attack or the special: the target is to be pointed at.
      crew_on_key(moment == 2 ? '1' : '2');
      if (crew_target_mode) n.add("the target choice " + std::to_string(crew_target_mode));
    }
  }
  report_form(r, n);
  return true;
}

void crew_before_click() { s_sent_before = net_test_sent_count; }

bool crew_scene_took_click() {
  return !ui_click_taker.taken && net_test_sent_count != s_sent_before && crew_fight_active;
}

}  // namespace mode_states

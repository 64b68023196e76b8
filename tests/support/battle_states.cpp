// The battle's states: a battle begun as the game begins it (the campaign's, the world's, a duel's),
// then each piece of the battle screen brought up through the game's own orders, keys and
// messages, and the end screens the battle goes on to; and the generator of whole states.
#include "support/battle_states.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/abilities.h"
#include "battle/actions.h"
#include "battle/battle.h"
#include "battle/combat.h"
#include "battle/duel.h"
#include "battle/grid.h"
#include "battle/mapgen.h"
#include "battle/mapgen_support.h"
#include "battle/operation.h"
#include "battle/orders.h"
#include "battle/start.h"
#include "battle/turns.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/rng.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "net/catalogue.h"
#include "net/dispatch.h"
#include "net/encounters.h"
#include "net/msg_read.h"
#include "net/net.h"
#include "net/pump.h"
#include "net/updater.h"
#include "render/camera.h"
#include "render/gfx.h"
#include "scene/fx.h"
#include "scene/scene.h"
#include "sound/sound.h"
#include "sound/voice_lines.h"
#include "squad/goals.h"
#include "squad/squad.h"
#include "support/click_areas.h"
#include "support/ui_fake.h"
#include "support/world_sim.h"
#include "ui/frame.h"
#include "ui/hud.h"
#include "ui/notify.h"
#include "ui/report.h"
#include "ui/ui.h"
#include "world/encounter.h"
#include "world/server_lists.h"
#include "world/world.h"

namespace battle_states {

namespace {

// The soldiers' kinds: the four recruits, the three recruit offers' kinds and the hacker.
const int32_t k_soldier_kinds[8] = {0, 1, 2, 3, 18, 19, 20, 25};
// The world battles' kinds that the world starts (the airship's cell, a building, another
// airship's engagement, an event, the rescue, the group's site, the server's site).
const int32_t k_world_kinds[7] = {1, 2, 4, 6, 9, 12, 15};

// The roster of n soldiers of random kinds and levels, with perks where the rules give them, all
// selected for the battle (the squad's size upgraded to hold them).
void roster(StateRng& r, StateNotes& n, int32_t members) {
  squad_count = members;
  unit_recruit_counter = r.below(40);
  base_upgrade_levels[0] = math_imax(0, members - 4);
  std::memset(squad_selected, 0, sizeof squad_selected);
  bool perks = r.chance(60);
  data_rules[RULE_PERKS_ON] = perks ? 1 : 0;
  for (int32_t i = 0; i < members; i++) {
    unit_init_recruit(&squad_roster[i], k_soldier_kinds[r.below(8)]);
    squad_roster[i].level = r.range(0, 9);
    squad_roster[i].alive = 1;
    squad_selected[i] = 1;
    // Half the perks chosen are those with an order of their own on the bar (2..7).
    squad_perks[i] = (uint8_t)(perks && r.chance(60) ? (r.chance(50) ? r.range(2, 7) : r.range(1, PERK_COUNT)) : 0);
  }
  n.add(std::to_string(members) + " soldiers" + (perks ? " with perks" : ""));
}

// A battle of the offline campaign at a level, its own or a contract's.
bool campaign_battle(StateRng& r, StateNotes& n) {
  wmode = 0, online_mode = 0;
  game_state = BASE;
  base_campaign_level = r.range(1, 45);
  roster(r, n, r.range(1, SQUAD_ROSTER_MAX));
  base_offer_chosen = 0;
  if (r.chance(40)) {
    base_offers_generate();
    base_offer_chosen = r.range(1, BASE_OFFERS);
  }
  rng_state = r.next() | 1u;
  battle_begin();
  n.add("the campaign's level " + std::to_string(base_campaign_level) + (base_offer_chosen ? ", a contract" : ""));
  return game_state == PLAY;
}

// Another player's airship on the cell with a squad of four, for a battle against it.
void airship_on_cell(int32_t x, int32_t y) {
  uint8_t* s = world_ships[0];
  std::memset(s, 0, WORLD_SHIP_BYTES);
  uint32_t id = 0x7101u;
  std::memcpy(s, &id, 4);
  std::memcpy(s + 4, &x, 4);
  std::memcpy(s + 8, &y, 4);
  const char16_t* nick = u"Rustclaw";
  for (int32_t i = 0; nick[i]; i++) msg_put_u16(s + 12 + 2 * i, nick[i]);
  uint8_t* squad = s + WORLD_SHIP_SUMMARY;
  for (int32_t i = 0; i < 4; i++) squad[4 * i] = (uint8_t)i, squad[4 * i + 1] = 3, squad[4 * i + 2] = (uint8_t)i;
  squad[28] = 4;
  world_ship_count = 1;
}

// The world around the airship as the battle's start reads it, offline or online (the server
// connected, what the game sends caught).
bool world_around(StateRng& r, StateNotes& n, bool online) {
  if (!world_sim_reset(7)) return false;
  roster(r, n, r.range(1, SQUAD_ROSTER_MAX));
  if (online) {
    online_mode = 1, net_state = NET_ONLINE, net_test_capture = 1;
    account_id = 0x5150;
    wstr_copy(acct_nick, u"Aster");
    // The login brought the server's battle rules whole.
    data_switch_flags[RULES_SECTION_BATTLE_CONST] = data_switch_flags[RULES_SECTION_COMBAT_CONST] =
        data_switch_flags[RULES_SECTION_BATTLE_OPTIONS] = 1;
  }
  world_sim_set_time(WORLD_SIM_EPOCH + r.below(100000));
  // The airship's type, which gives a world battle its condition and the start's banner.
  int32_t type = r.below(7);
  profile_words[PROFILE_AIRSHIP] = type << 8 | 1 << type;
  return true;
}

// A battle of the world as the world starts it: a kind the airship meets on its cell, started by
// the player or played by itself (the hold screen until the world resolves it).
bool world_started_battle(StateRng& r, StateNotes& n, bool online) {
  if (!world_around(r, n, online)) return false;
  int32_t kind = r.chance(12) ? 3 : k_world_kinds[r.below(7)];
  int32_t flag = kind != 3 && r.chance(15) ? 1 : 0;
  battle_cell_x = r.range(-3, 3), battle_cell_y = r.range(-3, 3);
  if (kind == 3) airship_on_cell(battle_cell_x, battle_cell_y);
  // Online the server's permission for this start and its answer to the query have come.
  if (online) {
    net_encounter_request = NetEncounterRequest{kind, flag, battle_cell_x, battle_cell_y};
    battle_reply_ok = battle_query_ok = 1;
  }
  rng_state = r.next() | 1u;
  battle_start(kind, flag);
  n.add(std::string(online ? "online " : "") + "the world's battle of kind " + std::to_string(kind) +
        (flag ? " played by itself" : ""));
  return game_state == PLAY;
}

// A battle of the world set up with any objective, map and level, as the world's kinds fill them
// in (the scripted operation with a contract).
bool world_battle(StateRng& r, StateNotes& n, bool online) {
  if (!world_around(r, n, online)) return false;
  game_state = WORLD;
  world_encounter_kind = k_world_kinds[r.below(7)];
  world_battle_flag = 1;
  battle_world_obj = r.below(16);
  battle_world_map = r.below(21);
  battle_world_level = r.range(0, 40);
  battle_site_kind = -1;
  battle_world_mission = r.chance(20) ? 18 + r.below(3) : 0;
  battle_op_contract = battle_world_obj == 15 ? (uint32_t)r.range(1, 5000) : 0;
  battle_special_mode = battle_duel = 0;
  battle_retry_save.valid = r.chance(70) ? 1 : 0;
  battle_retry_save.kind = world_encounter_kind;
  rng_state = r.next() | 1u;
  battle_begin();
  n.add(std::string(online ? "online " : "") + "a world battle of objective " + std::to_string(battle_world_obj) +
        ", map " + std::to_string(battle_world_map) + ", kind " + std::to_string(world_encounter_kind));
  return game_state == PLAY;
}

// A duel: its host (the challenger who received the set-up), its guest (who received the map and
// the host's state), the guest whose host left, or the duel against the machines.
bool duel_battle(StateRng& r, StateNotes& n) {
  if (!world_around(r, n, true)) return false;
  duel_stream_reset();
  duel_stances = (uint8_t)r.below(16);
  int32_t role = r.below(4);
  if (role == 3) {
    // The server pairs the challenger with the machines: a duel against the airship on its cell.
    battle_cell_x = 1, battle_cell_y = 0;
    airship_on_cell(1, 0);
    duel_challenge_state = 1;
    const uint8_t m[DUEL_STATE_MSG_BYTES] = {DUEL_STATE_MSG_BYTES, 0, MSG_DUEL_STATE, DUEL_ST_MACHINES,
                                             (uint8_t)(duel_stances & 15), 0, 0};
    duel_on_message(m, DUEL_STATE_MSG_BYTES);
    n.add("a duel against the machines");
    return game_state == PLAY && battle_duel == 4;
  }
  // The accepter's set-up of this roster, as it relays it; the challenger takes it and hosts.
  duel_build_setup();
  uint8_t setup[DUEL_SETUP_BYTES];
  std::memcpy(setup, duel_setup, sizeof setup);
  duel_challenge_state = 2;
  rng_state = r.next() | 1u;
  duel_on_relay(setup, DUEL_SETUP_BYTES);
  if (game_state != PLAY || battle_duel != 1) return false;
  if (role == 0) {
    n.add("a duel's host");
    return true;
  }
  // What the host sends its guest: the map and its state at the guest's turn.
  battle_landing_snap();
  battle_begin_side_turn(1);
  // A relay's payload is the message after its head of three bytes.
  auto payload = [](void (*send)()) {
    net_test_sent_count = 0, net_test_sent_length = 0;
    send();
    return net_test_sent_length > 3 ? std::string((const char*)net_test_sent + 3, (size_t)net_test_sent_length - 3)
                                    : std::string();
  };
  std::string map = payload(duel_send_map), state = payload(duel_send_state);
  battle_duel = 0;
  game_state = BASE;
  duel_challenge_state = 3;
  duel_on_relay((const uint8_t*)map.data(), (int32_t)map.size());
  if (battle_duel != 2) return false;
  duel_on_relay((const uint8_t*)state.data(), (int32_t)state.size());
  battle_end_intro();
  for (int32_t f = 0; f < 30; f++) duel_update(1.0f / 60.0f);  // the units eased in, the selection
  if (role == 2) {
    // The host left: the guest plays on against the machines.
    const uint8_t m[DUEL_STATE_MSG_BYTES] = {DUEL_STATE_MSG_BYTES, 0, MSG_DUEL_STATE, DUEL_ST_TAKE_OVER, 0, 0, 0};
    duel_on_message(m, DUEL_STATE_MSG_BYTES);
    n.add("a duel's guest whose host left");
    return battle_duel == 5;
  }
  n.add("a duel's guest");
  return true;
}

// A free cell drawn from those d_lo to d_hi cells around (x, y); false when the draws find none.
bool free_cell_near(StateRng& r, int32_t x, int32_t y, int32_t d_lo, int32_t d_hi, int32_t* ox, int32_t* oy) {
  for (int32_t tries = 0; tries < 60; tries++) {
    int32_t d = r.range(d_lo, d_hi);
    int32_t cx = x + r.range(-d, d), cy = y + r.range(-d, d);
    if (bmap_in_bounds(cx, cy) && bmap_cell_free(cx, cy)) {
      *ox = cx, *oy = cy;
      return true;
    }
  }
  return false;
}

// The squad list's rows: every unit of the player's side, fallen or not.
int32_t squad_rows() {
  int32_t k = 0;
  for (int32_t i = 0; i < battle_unit_count; i++) k += battle_units[i].side == 0;
  return k;
}

// The squad list made longer by what joins the player's side in a battle: machines hacked over
// and, once no machine is left to take, drones and turrets the soldiers put down.
void longer_list(StateRng& r, StateNotes& n, int32_t rows) {
  int32_t have = squad_rows();
  for (int32_t i = 0; i < battle_unit_count && have < rows; i++) {
    Unit& t = battle_units[i];
    if (t.side == 0 || !t.alive || r.chance(30)) continue;
    // As the hack leaves it: the machine is the squad's for some turns.
    t.side = 0;
    t.overwatch = t.hunker = 0;
    t.alerted = 1;
    t.ap = r.below(2);
    unit_hacked[i] = 1;
    unit_hacked_turns[i] = (uint8_t)r.range(1, 3);
    have++;
  }
  const Unit& owner = battle_units[0];
  for (int32_t tries = 0; have < rows && battle_unit_count < BATTLE_UNIT_SLOTS && tries < 200; tries++) {
    int32_t x, y;
    if (!free_cell_near(r, owner.cell_x, owner.cell_y, 1, 8, &x, &y)) continue;
    if (unit_spawn_deployable(r.chance(50) ? 21 : 22, x, y, 0)) have++;
  }
  n.add("the squad list of " + std::to_string(squad_rows()) + " rows");
}

// Some soldiers hurt, spent or fallen, with what they carry used up in part.
void wear(StateRng& r) {
  for (int32_t i = 0; i < battle_unit_count; i++) {
    Unit& u = battle_units[i];
    if (u.side != 0 || !u.alive) continue;
    if (r.chance(30)) u.hp = r.range(1, math_imax(1, u.max_hp));
    if (r.chance(25)) u.ap = r.below(3);
    if (r.chance(20)) u.ammo = r.below(math_imax(1, unit_ammo_max(&u) + 1));
    if (r.chance(20)) u.grenades = r.below(3), u.charges = r.below(3);
    if (r.chance(15)) u.cooldown = r.range(1, 3);
    if (r.chance(10)) u.overwatch = 1;
    else if (r.chance(8)) u.hunker = 1;
    if (i > 0 && r.chance(8)) u.alive = 0, u.hp = 0, u.dead_time = 1.0f;
  }
}

// Machines the selected soldier sees near him: come out of their cover, awake or not.
void machines_in_view(StateRng& r, int32_t sel, int32_t count) {
  const Unit& s = battle_units[sel];
  int32_t moved = 0;
  for (int32_t i = 0; i < battle_unit_count && moved < count; i++) {
    Unit& m = battle_units[i];
    if (m.side == 0 || !m.alive || unit_kind_is_vehicle(m.kind)) continue;
    int32_t x, y;
    if (!free_cell_near(r, s.cell_x, s.cell_y, 2, 7, &x, &y)) continue;
    battle_place_unit(i, x, y);
    m.alerted = r.chance(70) ? 1 : 0;
    moved++;
  }
  battle_update_vision();
}

// The soldier next to an objective point of the battle, where one is free beside it.
bool beside_a_point(StateRng& r, int32_t sel) {
  for (int32_t p = 0; p < battle_point_count && p < BATTLE_POINTS_MAX; p++) {
    const ObjectivePoint& op = battle_points[p];
    if (op.taken) continue;
    for (int32_t k = 0; k < 8; k++) {
      int32_t x = op.cell_x + r.range(-1, 1), y = op.cell_y + r.range(-1, 1);
      if ((x != op.cell_x || y != op.cell_y) && bmap_in_bounds(x, y) && bmap_cell_free(x, y)) {
        battle_place_unit(sel, x, y);
        battle_update_vision();
        return mission_point_next_to(sel) >= 0;
      }
    }
  }
  return false;
}

// The order the player has up for the selected soldier, given as the keys and cards give it.
void order(StateRng& r, StateNotes& n, int32_t sel) {
  int32_t pick = r.below(100);
  if (pick < 20) return;
  if (pick < 35) {
    battle_order_key(ORDER_OVERWATCH);
    if (battle_overwatch_menu) n.add("the overwatch choice");
    return;
  }
  if (pick < 60) {
    battle_order_key(ORDER_FIRE);
    if (battle_order_mode == MODE_AIM && r.chance(40)) {
      int32_t targets[BATTLE_UNIT_SLOTS];
      int32_t k = unit_targets(sel, targets);
      if (k > 1) battle_target_unit = targets[r.below(k)];  // as Tab goes through them
    }
    if (battle_order_mode == MODE_AIM) n.add(battle_target_unit >= 0 ? "aiming at a machine" : "aiming, no target");
    // The overwatch choice opened again while aiming.
    if (battle_order_mode == MODE_AIM && r.chance(20)) {
      battle_order_key(ORDER_OVERWATCH);
      if (battle_overwatch_menu) n.add("the overwatch choice");
    }
    return;
  }
  int32_t slot = pick < 68 ? ORDER_GRENADE : pick < 80 ? ORDER_ABILITY : pick < 88 ? ORDER_BARRAGE : ORDER_PERK;
  // A barrage is called where the airship, the base's event or a perk gave the calls.
  if (slot == ORDER_BARRAGE && battle_barrage_calls == 0) battle_barrage_calls = r.range(1, 2);
  battle_order_key(slot);
  if (battle_order_mode != MODE_NONE) n.add("the armed order of mode " + std::to_string(battle_order_mode));
  if (battle_order_mode != MODE_NONE && r.chance(15)) {
    battle_order_key(ORDER_OVERWATCH);
    if (battle_overwatch_menu) n.add("the overwatch choice");
  }
}

// A soldier's words over his head, one speaker a little after the other.
void radio_lines(StateRng& r, StateNotes& n) {
  int32_t lines = r.range(1, 3);
  for (int32_t k = 0; k < lines; k++) {
    game_time += 1.25f;
    voice_line_next_time = 0.0f;
    int32_t speaker = battle_radio_pick();
    if (speaker >= 0) voice_unit_line(speaker, r.chance(50) ? 11 : 13);
  }
  n.add("radio lines");
}

// Damage numbers rising over some units.
void floating_texts(StateRng& r) {
  for (int32_t k = r.range(1, 6); k > 0; k--) {
    const Unit& u = battle_units[r.below(battle_unit_count)];
    fx_text_add(bmap_ground_point(u.pos_x, u.pos_z, 2.2f), r.chance(50) ? u"-12" : data_text + 967, 1.0f, 0.4f, 0.3f);
  }
}

// The battle decided: its last machine or its last soldier falls, and the turn machine goes on
// to the end screen.
void decided(StateRng& r, StateNotes& n, bool won) {
  for (int32_t i = 0; i < battle_unit_count; i++) {
    Unit& u = battle_units[i];
    if ((won ? u.side != 0 : u.side == 0) && u.alive) u.alive = 0, u.hp = 0, u.dead_time = 0.001f;
  }
  act_clear();
  battle_order_mode = 0;
  battle_intro_timer = 0.0f;
  battle_hold = 0;
  int32_t steps = r.range(0, 3) == 0 ? r.range(1, 40) : 80;
  for (int32_t s = 0; s < steps && game_state == PLAY; s++) {
    game_time += 1.0f / 30.0f;
    app_update(1.0f / 30.0f);
  }
  n.add(game_state == PLAY ? "the battle decided, its end counted down" : won ? "won" : "lost");
}

// The server's report of an online world battle's end: what it paid (MSG_COUNTERS).
void counters(StateRng& r) {
  uint8_t m[24] = {24, 0, 131, (uint8_t)r.range(1, 2)};
  for (int32_t i = 0; i < 3; i++) msg_put_u32(m + 4 + 4 * i, (uint32_t)r.range(0, 99999));
  for (int32_t i = 0; i < 3; i++) msg_put_u16(m + 16 + 2 * i, (uint16_t)(r.chance(50) ? r.range(0, 500) : 0));
  net_dispatch(m, 24);
}

// The duel's result as the server gives it.
void duel_result(StateRng& r, StateNotes& n) {
  bool won = r.chance(50);
  uint8_t m[DUEL_STATE_MSG_BYTES] = {DUEL_STATE_MSG_BYTES, 0, MSG_DUEL_STATE, DUEL_ST_RESULT, (uint8_t)won, 40, 0};
  duel_on_message(m, DUEL_STATE_MSG_BYTES);
  n.add(std::string("the duel's result: ") + (won ? "won" : "lost"));
}

// The camera as the player leaves it: turned in eighths, nearer or farther, over the squad.
void camera(StateRng& r, int32_t sel) {
  cam_yaw = cam_yaw_target = (float)r.below(8) * MATH_PI / 4.0f;
  cam_dist = cam_dist_target = 9.0f + 11.0f * (float)r.below(101) / 100.0f;
  if (sel >= 0) {
    cam_focus_x = battle_units[sel].pos_x + (float)r.range(-3, 3);
    cam_focus_z = battle_units[sel].pos_z + (float)r.range(-3, 3);
  }
  cam_focus_eased_x = cam_focus_x, cam_focus_eased_z = cam_focus_z;
  cam_shake = 0.0f;
}

// What the player has up over a battle under way.
void battle_pieces(StateRng& r, StateNotes& n) {
  bool hold = battle_hold != 0;
  // The landing: most often over (a click or a key ends it), else under way.
  if (battle_intro_timer > 0.0f) {
    if (!hold && r.chance(8)) {
      battle_intro_timer = 0.001f + 11.0f * (float)r.below(1001) / 1000.0f;
      n.add("the landing intro");
    } else {
      battle_end_intro();
    }
  }
  bool intro = battle_intro_timer > 0.0f;
  if (battle_deploy_phase && r.chance(70)) battle_deploy_finish();
  if (battle_deploy_phase) {
    n.add("the deployment");
    if (r.chance(40)) battle_deploy_pick = r.below(math_imax(1, battle_squad_count));
  }
  if (!battle_duel && !intro && !hold && r.chance(35)) longer_list(r, n, r.range(squad_rows(), BATTLE_UNIT_SLOTS));
  if (!battle_duel) wear(r);
  // The soldier selected: one of the squad, a machine the squad took over, or none.
  int32_t sel = battle_selected_unit;
  if (battle_duel != 2 && r.chance(30)) {
    int32_t pick = r.below(battle_unit_count);
    if (battle_units[pick].side == 0 && battle_units[pick].alive) sel = battle_selected_unit = pick;
  }
  bool soldier = sel >= 0 && sel < battle_unit_count && battle_units[sel].alive && battle_units[sel].side == 0;
  if (soldier && r.chance(60)) machines_in_view(r, sel, r.range(1, 4));
  if (soldier && r.chance(12)) battle_barrage_calls = r.range(1, 2);
  if (soldier && r.chance(20) && beside_a_point(r, sel)) n.add("beside an objective point");
  camera(r, sel);
  if (!battle_duel && r.chance(6)) battle_auto_play = 1, n.add("auto-play");
  if (soldier && !intro && !battle_deploy_phase) order(r, n, sel);
  if (!intro && r.chance(8)) {
    battle_order_key(ORDER_END_TURN);
    if (battle_side_to_move != 0) n.add("the machines' turn");
  }
  if (r.chance(25)) radio_lines(r, n);
  if (r.chance(20)) floating_texts(r);
  // The banners of a battle: the world's word on the airship's help, the opponent gone, the
  // airship's stores.
  if (r.chance(30)) {
    static const int32_t k_banner[5] = {1055, 1056, 1057, 2372, 2377};
    ui_show_banner(catalog_text[k_banner[r.below(5)]]);
    ui_banner_time = (float)r.range(1, 7);
  }
  if (r.chance(15)) ui_show_center_banner(data_text + (r.chance(50) ? 13531 : 21668));
  // A killing hit replayed: the selected soldier's on a machine he sees.
  if (soldier && !intro && r.chance(5)) {
    for (int32_t i = 0; i < battle_unit_count; i++)
      if (battle_units[i].side != 0 && battle_units[i].alive && unit_visible_to_player(&battle_units[i])) {
        battle_hit_feedback(sel, i, 1, 0);
        break;
      }
    if (battle_crit_film_active()) n.add("the killing hit's replay");
  }
  // Over the battle: the give-up prompt of a duel, or the pause; the report form online.
  if (battle_duel && r.chance(25)) {
    duel_toggle_surrender_prompt();
    if (duel_surrender_prompt) n.add("the give-up prompt");
  } else if (!battle_duel && r.chance(12)) {
    // Esc: the first ends a replay under way, the next pauses.
    battle_crit_film = 0;
    ui_menu_open = 1;
    n.add("the pause");
  }
  if (online_mode && r.chance(8)) {
    ui_report_open();
    if (r.chance(50)) wstr_copy(ui_report_text, u"The squad froze on the landing field");
    n.add("the report form");
  }
}

// Whether the point lies where the last frame asks for a soldier's card (his row, the unit panel).
// The card is a tip that follows the pointer, over whatever lies under it, which the kit does not
// lay out as an area (ui_tip_panel): the layout's check would take its lines for texts of the
// panels under it. The clicks of the check go there all the same.
bool on_a_card_region(int32_t x, int32_t y) {
  int32_t count = 0;
  const UiClickArea* areas = ui_shown_areas(&count);
  for (int32_t i = 0; i < count; i++) {
    const UiClickArea& a = areas[i];
    if (a.kind == UI_CLICK_OVER && a.site.function && !std::strcmp(a.site.function, "ui_hover_tooltip") &&
        a.x <= (float)x && (float)x < a.x + a.w && a.y <= (float)y && (float)y < a.y + a.h)
      return true;
  }
  return false;
}

// The pointer where the player rests it, after a frame of the state: on one of the frame's areas
// (a card's description, a button's hover), on a machine (the cursor's tip) or anywhere.
void pointer(StateRng& r, StateNotes& n) {
  mouse_x = r.below(screen_w), mouse_y = r.below(screen_h);
  battle_frame();
  int32_t count = 0;
  const UiClickArea* areas = ui_shown_areas(&count);
  int32_t pick = r.below(10);
  if (pick < 6 && count > 0) {
    const UiClickArea& a = areas[r.below(count)];
    if (a.w >= 1.0f && a.h >= 1.0f) {
      mouse_x = math_imin(screen_w - 1, math_imax(0, (int32_t)(a.x + (float)r.below((int32_t)a.w))));
      mouse_y = math_imin(screen_h - 1, math_imax(0, (int32_t)(a.y + (float)r.below((int32_t)a.h))));
    }
  } else if (pick < 8 && game_state == PLAY) {
    for (int32_t i = 0, start = r.below(math_imax(1, battle_unit_count)); i < battle_unit_count; i++) {
      const Unit& u = battle_units[(start + i) % battle_unit_count];
      float x, y;
      if (!u.alive || u.side == 0 || !unit_visible_to_player(&u)) continue;
      if (!gfx_project(bmap_ground_point(u.pos_x, u.pos_z, 1.0f), &x, &y)) continue;
      mouse_x = (int32_t)x, mouse_y = (int32_t)y;
      n.add("the pointer on a machine");
      break;
    }
  }
  for (int32_t tries = 0; tries < 40 && on_a_card_region(mouse_x, mouse_y); tries++)
    mouse_x = r.below(screen_w), mouse_y = r.below(screen_h);
}

}  // namespace

std::vector<LabelBox> hidden_label_boxes(int32_t most) {
  std::vector<LabelBox> found;
  if (!click_areas_recorded_panel("mission_panel")) return found;
  // What the frame drew: its panels, controls, rows and bands, and its lines of text, the lines
  // of a wrapped paragraph (one under the other from one left edge) as one piece.
  std::vector<LabelBox> drawn;
  for (int32_t i = 0; i < ui_click_area_count && i < UI_CLICK_AREAS_MAX; i++) {
    const UiClickArea& a = ui_click_areas[i];
    if (a.kind == UI_CLICK_PANEL || a.kind == UI_CLICK_CONTROL || a.kind == UI_CLICK_HOLDER || a.kind == UI_CLICK_COVER)
      drawn.push_back(LabelBox{a.x, a.y, a.x + a.w, a.y + a.h});
  }
  const UiClickText* last = nullptr;
  for (int32_t i = 0; i < ui_click_text_count && i < UI_CLICK_TEXTS_MAX; i++) {
    const UiClickText& t = ui_click_texts[i];
    if (t.w <= 0.0f) continue;
    LabelBox line{t.x, t.y, t.x + t.w, t.y + 1.2f * t.size};
    if (last && std::fabs(t.x - last->x) < 0.5f && t.size == last->size && t.y > last->y && t.y - last->y < 1.5f * t.size) {
      LabelBox& p = drawn.back();
      p = LabelBox{p.x0, p.y0, math_fmax(p.x1, line.x1), line.y1};
    } else {
      drawn.push_back(line);
    }
    last = &t;
  }
  // The top left corners of the boxes of side L on the screen that meet nothing drawn: in each
  // band of corners between the heights where a drawn piece's reach begins or ends, the spans
  // between the reaches of the pieces across it. The boxes of a span fill one box together: the
  // frame hides a text in one of them when that box meets its panels by more than a pixel (asked
  // once for the span, then piece by piece to say where).
  const float L = 15.0f * ui_scale, W = (float)screen_w - L, H = (float)screen_h - L, step = L / 2;
  auto hides = [L](float x0, float y0, float x1, float y1) {
    return ui_battle_panels_cover(x0 + 1.0f, y0 + 1.0f, x1 + L - 1.0f, y1 + L - 1.0f) != 0;
  };
  std::vector<float> ys{0.0f, H};
  for (const LabelBox& d : drawn)
    for (float y : {d.y0 - L, d.y1})
      if (y > 0.0f && y < H) ys.push_back(y);
  std::sort(ys.begin(), ys.end());
  std::vector<std::pair<float, float>> reach;
  for (size_t j = 0; j + 1 < ys.size() && (int32_t)found.size() < most; j++) {
    float y0 = ys[j], y1 = ys[j + 1], mid = (y0 + y1) / 2;
    if (y1 - y0 < 0.5f || !hides(0.0f, y0, W, y1)) continue;
    reach.clear();
    for (const LabelBox& d : drawn)
      if (d.y0 - L < mid && mid < d.y1) reach.push_back({d.x0 - L, d.x1});
    std::sort(reach.begin(), reach.end());
    float x = 0.0f;
    for (size_t k = 0; k <= reach.size() && x < W && (int32_t)found.size() < most; k++) {
      float x1 = k < reach.size() ? math_fmin(reach[k].first, W) : W;
      if (x1 - x >= 0.5f && hides(x, y0, x1, y1)) {
        // The first piece of the span, half a box a side, that hides one.
        bool placed = false;
        for (float py = y0; py < y1 && !placed; py += step)
          for (float px = x; px < x1 && !placed; px += step)
            if (hides(px, py, math_fmin(px + step, x1), math_fmin(py + step, y1)))
              found.push_back(LabelBox{px, py, math_fmin(px + step, x1) + L, math_fmin(py + step, y1) + L}), placed = true;
      }
      if (k < reach.size()) x = math_fmax(x, reach[k].second);
    }
  }
  return found;
}

std::string hidden_label_fault() {
  const std::vector<LabelBox> boxes = hidden_label_boxes(1);
  if (boxes.empty()) return {};
  const LabelBox& b = boxes[0];
  float s = ui_scale;
  char line[240];
  std::snprintf(line, sizeof line,
                "a unit's label within (%.0f, %.0f) .. (%.0f, %.0f) units is left out as under a panel of the battle, "
                "where the frame drew nothing",
                b.x0 / s, b.y0 / s, b.x1 / s, b.y1 / s);
  return line;
}

uint64_t field_hash() {
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](const void* p, size_t k) {
    const uint8_t* b = (const uint8_t*)p;
    for (size_t i = 0; i < k; i++) h = (h ^ b[i]) * 1099511628211ull;
  };
  int32_t n = math_imax(0, math_imin(battle_unit_count, BATTLE_UNIT_SLOTS));
  mix(&n, sizeof n);
  for (int32_t i = 0; i < n; i++) mix(&battle_units[i], offsetof(Unit, pos_x));
  const int32_t state[] = {battle_selected_unit, battle_order_mode, battle_order_sub, battle_target_unit,
                           battle_overwatch_menu, battle_action_count, battle_deploy_pick, battle_deploy_grab,
                           battle_deploy_phase, battle_side_to_move};
  mix(state, sizeof state);
  mix(&cam_focus_x, sizeof cam_focus_x);
  mix(&cam_focus_z, sizeof cam_focus_z);
  return h;
}

void battle_frame() {
  cam_focus_eased_x = cam_focus_x, cam_focus_eased_z = cam_focus_z;
  cam_dist = cam_dist_target, cam_yaw = cam_yaw_target;
  input_pick();
  // The drawn frame's camera and scene (the reach of the selected soldier that the cursor's tips
  // read is worked out with the order markers), then the interface pass.
  cam_update();
  scene_build();
  ui_fake_state.ops.clear();
  ui_hover = 0;
  ui_hint_text = nullptr;
  ui_frame_and_event_panel();
  ui_draw_hint();
  ui_draw_item_tooltips();
  update_banner();
  ui_hover_cursor_kind();
  ui_set_tall_offset(0.0f);
  ui_click_frame_end();
}

bool generate(StateRng& r, StateNotes& n) {
  if (!mapgen_load_content_rules()) return false;
  game_time = 100.0f;
  snd_mute = 0;
  int32_t origin = r.below(100);
  bool started = origin < 25   ? campaign_battle(r, n)
                 : origin < 50 ? world_battle(r, n, r.chance(50))
                 : origin < 80 ? world_started_battle(r, n, r.chance(50))
                               : duel_battle(r, n);
  if (!started) return false;
  battle_pieces(r, n);
  // The end screens: the battle decided and counted down, the duel's result, the battle played
  // by itself resolved by the world.
  if (r.chance(18)) {
    if (battle_duel) {
      duel_result(r, n);
    } else if (battle_hold) {
      world_update(1.0f / 30.0f);
      world_update(1.0f / 30.0f);
      n.add(game_state == WIN ? "resolved: won" : "resolved: lost");
    } else {
      ui_menu_open = 0;
      ui_report_visible = 0;
      decided(r, n, r.chance(60));
    }
    if ((game_state == WIN || game_state == LOSE) && online_mode && wmode && r.chance(60)) {
      counters(r);
      n.add("the server's report");
    }
  }
  pointer(r, n);
  return true;
}

}  // namespace battle_states

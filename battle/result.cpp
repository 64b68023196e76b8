// Result check, finish and leaving the battle.
#include "battle/result.h"

#include <cstring>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/save_files.h"
#include "battle/actions.h"
#include "battle/battle.h"
#include "battle/combat.h"
#include "battle/duel.h"
#include "battle/grid.h"
#include "battle/loot.h"
#include "battle/mapgen.h"
#include "battle/operation.h"
#include "battle/setup.h"
#include "battle/turns.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/rng.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "data/tables.h"
#include "render/camera.h"
#include "scene/fx.h"
#include "squad/goals.h"
#include "squad/squad.h"
#include "world/encounter.h"
#include "world/cells.h"
#include "world/cell_model.h"
#include "world/events.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "world/world.h"
#include "battle/start.h"
#include "net/catalogue.h"
#include "net/handlers.h"
#include "net/net.h"
#include "net/pump.h"
#include "ui/notify.h"

// Decides when a battle is won or lost, pays out the outcome and leads back to the base or the
// world. battle_check_result only judges; battle_finish copies the squad back into the roster,
// adds a rescued person, and then either pays the campaign reward or hands over to
// battle_world_report. The order matters, because the rewards and texts still read the battle's
// units, offers and cell, which battle_enter_base and battle_enter_world clear. An engagement
// reported from its end screen passes through battle_finish twice, guided by
// world_engagement_report, and the second pass only leaves.
char16_t battle_result_text[BATTLE_RESULT_TEXT_UNITS];
int32_t battle_result_countdown = 0;
uint32_t battle_prev_state = MENU;
// Indexed by roster row and not by battle unit. battle_finish fills it for world battles, and
// copy_back turns it into training.
int32_t battle_kills_gained[7];
// Set when the battle was won with its flare secured. It is sent as the extra value when a retried
// ship battle is reported.
int32_t battle_report_result = 0;
int32_t battle_loot_recorded = 0;
// Offline and online wins both count, and base_campaign_level is derived from it.
int32_t battle_world_wins = 0;

// The unit count held within the array's size. The loops and index checks below use it in place of
// the raw count.
static int32_t result_slot_count() { return math_imax(0, math_imin(battle_unit_count, BATTLE_UNIT_SLOTS)); }
static const char16_t* result_text_at(int32_t pos) { return data_text + pos; }
// Distance in king's moves: 1 covers the eight neighbouring cells, diagonals included.
static int32_t chebyshev(const Unit* a, int32_t x, int32_t y) {
  return math_imax(math_iabs(a->cell_x - x), math_iabs(a->cell_y - y));
}
static int32_t result_is_person(const Unit* u) { return unit_kind_is_soldier(u->kind); }

// ---- the result check ----

static int32_t vip_alive() {
  return battle_vip_unit >= 0 && battle_vip_unit < result_slot_count() && battle_units[battle_vip_unit].alive;
}
// Not the opposite of vip_alive: with no valid VIP unit both are false, so a battle without one is
// neither lost nor won through it.
static int32_t vip_dead() {
  return battle_vip_unit >= 0 && battle_vip_unit < result_slot_count() && !battle_units[battle_vip_unit].alive;
}

// Returns 1 for won, -1 for lost and 0 while undecided. The checks are ranked: a reached goal
// counts before a wiped-out squad, then come the VIP, flare and arena rules, and the objective's
// own rule is last.
int32_t battle_check_result() {
  int32_t enemies = 0, boss = 0, soldiers = 0, outside = 0, taken = 0;
  for (int32_t i = 0; i < result_slot_count(); i++) {
    const Unit* u = &battle_units[i];
    if (!u->alive) continue;
    // A hacked unit counts as an enemy whatever its side, so a soldier in that state is missing
    // from the squad's count.
    int32_t enemy = u->side != 0 || unit_hacked[i];
    if (enemy) {
      // In a duel only soldiers keep a side in the fight; machines left standing do not.
      if (!battle_duel || result_is_person(u)) enemies++;
      if (u->kind == 9) boss = 1;
    } else if (result_is_person(u)) {
      soldiers++;
      // Counts the squad's living soldiers who are not in the exit zone. Objectives that need
      // everyone out compare it with 0.
      if (!battle_in_exit_zone(u->cell_x, u->cell_y)) outside++;
    }
  }
  int32_t np = math_imin(battle_point_count, BATTLE_POINTS_MAX);
  for (int32_t k = 0; k < np; k++) taken += battle_points[k].taken != 0;
  if (battle_achieved) return 1;
  if (soldiers == 0 || battle_failed) return -1;
  if (battle_vip_rule && battle_vip_unit >= 0 && battle_vip_unit < result_slot_count()) {
    const Unit* v = &battle_units[battle_vip_unit];
    if (!v->alive) return -1;
    int32_t machine = 0, person = 0;
    for (int32_t i = 0; i < result_slot_count(); i++) {
      const Unit* u = &battle_units[i];
      if (!u->alive || i == battle_vip_unit) continue;
      // The VIP is lost when an enemy machine stands next to them and no soldier of the squad is
      // within two cells. One close soldier is enough to prevent it.
      if (u->side != 0 && !result_is_person(u) && chebyshev(u, v->cell_x, v->cell_y) <= 1) machine = 1;
      if (u->side == 0 && result_is_person(u) && chebyshev(u, v->cell_x, v->cell_y) <= 2) person = 1;
    }
    if (machine && !person) return -1;
  }
  if (battle_flare) {
    int32_t person = 0, machine = 0;
    for (int32_t i = 0; i < result_slot_count(); i++) {
      const Unit* u = &battle_units[i];
      if (!u->alive) continue;
      // The flare needs a soldier within one cell and no enemy machine within two. If either
      // condition fails, the check goes on to the rules below.
      if (u->side == 0 && result_is_person(u) && chebyshev(u, battle_flare_x, battle_flare_y) <= 1) person = 1;
      if (u->side != 0 && !result_is_person(u) && chebyshev(u, battle_flare_x, battle_flare_y) <= 2) machine = 1;
    }
    if (person && !machine) return 1;
  }
  if (battle_score_mode && battle_duel) {
    // The result is from this side's view, and battle_duel 5 flips the sign. A hold count above 1
    // favours the owner; a reached target score or more than 14 turns since the start favours the
    // other side.
    int32_t owner_wins = battle_duel == 5 ? -1 : 1, arena = 0;
    if (battle_score_hold_count > 1) arena = owner_wins;
    else if (battle_score >= battle_score_target || battle_turn > battle_score_start_turn + 14) arena = -owner_wins;
    // The squad of a player who left never wins the arena from the side left alone.
    if (arena == 1 || (arena == -1 && !duel_side1_left())) return arena;
  }
  int32_t limit = battle_turn_limit, turn = battle_turn;
  // With no points on the map this holds at once, since 0 >= 0.
  int32_t all_taken = taken >= np;
  switch (battle_obj) {
    case 0:
    case 13: return enemies == 0 ? 1 : 0;
    case 1:
    case 5:
      if (all_taken) return 1;
      return turn > limit ? -1 : 0;
    // The VIP has to be alive and have reached row 0 or 1.
    case 2:
      if (vip_dead()) return -1;
      return vip_alive() && battle_units[battle_vip_unit].cell_y <= 1 ? 1 : 0;
    case 4: return boss ? 0 : 1;
    // Here time works for the squad: the VIP only has to be alive once the turn limit has passed.
    case 6:
      if (vip_dead()) return -1;
      return turn > limit && vip_alive() ? 1 : 0;
    case 7:
      if (vip_dead()) return -1;
      return vip_alive() && battle_in_exit_zone(battle_units[battle_vip_unit].cell_x, battle_units[battle_vip_unit].cell_y)
                 ? 1 : 0;
    case 8: return all_taken && outside == 0 ? 1 : 0;
    // The one objective in this list that is won by the death of the marked unit.
    case 9:
      return battle_vip_unit >= 0 && battle_vip_unit < result_slot_count() && !battle_units[battle_vip_unit].alive ? 1 : 0;
    // Gathering everyone in the exit zone counts from turn 5 on, so a squad that starts there does
    // not win at once.
    case 10:
      if (turn >= 5 && outside == 0) return 1;
      return turn > limit ? -1 : 0;
    case 11:
      if (battle_held_turns >= 6) return 1;
      return turn > limit ? -1 : 0;
    case 12:
      return battle_exit_unit >= 0 && battle_exit_unit < result_slot_count() && battle_units[battle_exit_unit].alive &&
                     battle_in_exit_zone(battle_units[battle_exit_unit].cell_x, battle_units[battle_exit_unit].cell_y)
                 ? 1 : 0;
    case 14:
      if (vip_dead()) return -1;
      // Won by outlasting the limit or by clearing the enemies, but the latter only after turn 2,
      // so an empty field in the first turns does not end the battle.
      return vip_alive() && (turn > limit || (enemies == 0 && turn > 2)) ? 1 : 0;
    case 15: return mission_check_result(outside);
    // An objective without its own rule is won by surviving past the turn limit.
    default: return turn > limit ? 1 : 0;
  }
}

// ---- campaign events ----

int32_t battle_result_variant(int32_t tier) { return tier != 0 ? 4 : 2; }

// Campaign event by objective, indexed with a value held within 0 to 15.
static const int8_t k_win_events[16] = {0, 0, 7, 3, 0, 6, 1, 7, 8, 8, 4, 2, 5, 5, 0, 0};
// The same for a lost contract. Contracts left unchosen also use it, indexed by their mission
// kind.
static const int8_t k_loss_events[16] = {9, 11, 15, 13, 0, 13, 12, 14, 10, 10, 15, 11, 14, 9, 0, 0};

// Applies the event, appends its line to the report and returns the new end of the text. Events 7,
// 13 and 14 act once, while the others run on a counter that cannot pass 9. An event outside 0 to
// 15 changes nothing and adds no text.
char16_t* battle_apply_campaign_event(char16_t* text, char16_t* end, int32_t event, int32_t duration) {
  if (event < 0 || event > 15) return text;
  int32_t* profile = profile_get();
  if (event == 7) {
    // A soldier below level 8 gains a level (searching on from a random one).
    int32_t n = math_imax(1, squad_count);
    // A random start followed by one full round finds a soldier who can still gain, if there is
    // one. When all have reached level 8 nothing changes.
    int32_t start = rng_int(n);
    for (int32_t k = 0; k < n; k++) {
      Unit* r = &squad_roster[(start + k) % n];
      if (r->level < 8) {
        r->level++;
        break;
      }
    }
  } else if (event == 13) {
    int32_t any = 0;
    for (int32_t u = 0; u < 5; u++) any |= base_upgrade_levels[u] > 0;
    // Without this test the search below would never end when all five upgrades are at level 0.
    if (any) {
      int32_t u = rng_int(5);
      while (base_upgrade_levels[u] == 0) u = (u + 1) % 5;
      base_upgrade_levels[u]--;
    }
  } else if (event == 14) {
    // Takes two fifths, rounded down: from 101 it removes 40 and leaves 61.
    profile[42] -= profile[42] * 2 / 5;
  } else if (event == 15) {
    // A random soldier is struck: its name slot is remembered, and while the event runs the
    // soldier with that slot is weaker.
    int32_t n = math_imax(1, math_imin(squad_count, SQUAD_ROSTER_MAX));
    base_event_member_slot = squad_roster[rng_int(n)].name_index;
    base_event_counters[15] = math_imin(9, base_event_counters[15] + duration);
  } else {
    base_event_counters[event] = math_imin(9, base_event_counters[event] + duration);
  }
  // The effect above has already happened; a full buffer costs only the text.
  if (text >= end) return text;
  char16_t line[160];
  char16_t* e = fmt_bonus_line(line, event, duration);
  (void)e;
  text = wstr_copy_bounded(text, end, u" ");
  return wstr_copy_bounded(text, end, line);
}

// ---- the finish ----

static void copy_back(int32_t won) {
  // Brings each fielded soldier back to their roster row. battle_kills_gained must be filled
  // before this, because the copy overwrites the roster's kill counts that it is measured against.
  for (int32_t i = 0; i < battle_squad_count && i < 7; i++) {
    Unit* u = &battle_units[i];
    int32_t row = battle_squad_rows[i];
    if (u->side != 0 || row < 0 || row >= SQUAD_ROSTER_MAX) continue;
    Unit* r = &squad_roster[row];
    if (!u->alive) {
      // In a world battle a fallen soldier keeps the old roster entry and starts to recover, so
      // nothing from the battle is copied. Encounter kind 7 costs nothing at all.
      if (wmode) {
        if (world_encounter_kind != 7) squad_start_recovery(row);
        continue;
      }
      // Each level of upgrade 3 adds 30 percent to the chance that a fallen soldier survives, so
      // level 2 gives 60 percent. A survivor is taken off the losses again and continues below
      // with at least 1 hit point.
      if (rng_next() < 0.3f * (float)base_upgrade_levels[3]) {
        base_losses_total = squad_add_capped(base_losses_total, -1, SQUAD_AMOUNT_MAX);
      } else {
        if (won) {
          // The gear of the dead is recovered only after a win, and only for item numbers 4 to 28.
          if (u->weapon >= 4 && u->weapon <= 28) squad_stash_add(u->weapon);
          if (u->item2 >= 4 && u->item2 <= 28) squad_stash_add(u->item2);
        }
        // A recruit takes over the row, and only the low 12 bits of the look survive. The level
        // follows the campaign: at campaign level 7 it is 7 / 3 = 2, and it never exceeds 4.
        int32_t look = r->look & 0xFFF;
        unit_init_recruit(r, u->kind);
        r->look = (r->look & ~0xFFF) | look;
        r->level = math_imin(4, base_campaign_level / 3);
        continue;
      }
    }
    // On the roster of a world game this field holds training, while in battle it belongs to the
    // unit. It is saved here because the copy would overwrite it.
    int32_t training = r->burning;
    *r = *u;
    r->alive = 1;
    if (r->hp < 1) r->hp = 1;
    r->burning = wmode ? training : 0;
    // Kills and campaign progress set the ceiling. With 5 kills at campaign level 4 it is 9 / 2 =
    // 4, so a level 3 soldier rises to 4 and a level 4 soldier stays.
    if (!wmode && won && r->level < math_imin(8, (r->kills + base_campaign_level) / 2)) r->level++;
    if (wmode && !online_mode && world_encounter_kind != 7) {
      static const int32_t T[8] = {25, 12, 8, 6, 5, 4, 3, 3};
      int32_t t = r->level < 8 ? T[math_imax(0, r->level)] : 0;
      // Training per kill shrinks with the level, and a win adds half a kill's worth. A level 2
      // soldier with 3 kills in a won battle gains 4 + 24 = 28.
      r->burning += (won ? t / 2 : 0) + t * battle_kills_gained[row];
    }
  }
}

static void rescue(int32_t won) {
  // Needs a won mission, a living VIP and a free place, since the roster holds no more than seven
  // here.
  if (!battle_has_mission() || !won || !vip_alive() || squad_count >= 7) return;
  Unit* r = &squad_roster[squad_count];
  *r = battle_units[battle_vip_unit];
  // Keeps the low 12 bits and the top three bits of the look and clears those between.
  r->look &= 0xFFF | (7 << 29);
  r->burning = 0;
  r->side = 0;
  r->alive = 1;
  if (wmode) r->level = 0;
  int32_t selected = 0;
  for (int32_t i = 0; i < squad_count; i++) selected += squad_selected[i] != 0;
  // The newcomer is selected only if the current selection leaves room under the squad limit.
  squad_selected[squad_count] = selected < squad_max_size();
  squad_count++;
}

// Returns 1 when the battle had already been reported and only the way back was left, otherwise 0.
int32_t battle_finish(int32_t won) {
  // An engagement already reported from its end screen: the finish only returns to the world.
  if (world_engagement_report == ENGAGEMENT_REPORTED) {
    world_engagement_report = ENGAGEMENT_NONE;
    world_ship_battle_retry = 0;
    battle_enter_world();
    return 1;
  }
  // Kills gained are the battle's count minus the roster's. They have to be taken now, before
  // copy_back makes the two equal.
  if (wmode && world_encounter_kind != 7) {
    for (int32_t i = 0; i < battle_squad_count && i < 7; i++) {
      int32_t row = battle_squad_rows[i];
      if (row >= 0 && row < 7) battle_kills_gained[row] = battle_units[i].kills - squad_roster[row].kills;
    }
  }
  // Running events are counted down before this battle adds its own, so a new event keeps its full
  // duration.
  for (int32_t e = 0; e < 16; e++)
    if (base_event_counters[e] > 0) base_event_counters[e]--;
  copy_back(won);
  int32_t* profile = profile_get();
  // The counter is lowered first, so a mission lost now starts at a full 3.
  if (profile[40] > 0) profile[40]--;
  rescue(won);
  if (battle_has_mission() && !won) profile[40] = 3;
  if (wmode) {
    battle_world_report(won);
    return 0;
  }
  // A null offer means the standard campaign battle. base_offer_chosen counts from 1, and 0 stands
  // for no choice.
  const CampaignOffer* offer =
      base_offer_chosen >= 1 && base_offer_chosen <= 3 ? &base_offers[base_offer_chosen - 1] : nullptr;
  int32_t h = offer ? offer->tier_flag : 0;
  int32_t E = battle_enemy_level();
  int32_t obj = math_imax(0, math_imin(15, battle_obj));
  char16_t* p = battle_result_text;
  char16_t* end = battle_result_text + BATTLE_RESULT_TEXT_UNITS;
  *p = 0;
  if (won) {
    if (offer) {
      // The tier lowers the base sum but doubles it: at enemy level 5, tier 0 pays 55 and tier 1
      // pays 43 * 2 = 86, plus the money found. The sum is widened to 64 bits before it is capped.
      profile[42] = squad_add_capped(profile[42], (int64_t)(6 * E - 12 * h + 25) * (h + 1) + battle_money, SQUAD_AMOUNT_MAX);
      profile[43] = squad_add_capped(profile[43], (int64_t)h + battle_parts, SQUAD_AMOUNT_MAX);
      p = wstr_copy_bounded(p, end, result_text_at(13802));
      // A successful rescue reports the person's name and type in place of a campaign event. The
      // battle units are still in place here; battle_enter_base overwrites them later.
      if (battle_has_mission() && vip_alive()) {
        const Unit* v = &battle_units[battle_vip_unit];
        p = wstr_copy_bounded(p, end, v->name ? v->name : u"");
        p = wstr_copy_bounded(p, end, result_text_at(13780));
        p = wstr_copy_bounded(p, end, data_unit_types[math_imax(0, math_imin(32, v->kind))].name);
        p = wstr_copy_bounded(p, end, result_text_at(13784));
      } else {
        p = battle_apply_campaign_event(p, end, k_win_events[obj], battle_result_variant(h));
      }
    } else {
      const CampaignLevel* row = battle_campaign_row();
      // The standard reward at enemy level 5 is 40 + 35 = 75 plus the money found.
      profile[42] = squad_add_capped(profile[42], 8 * (int64_t)E + battle_money + 35, SQUAD_AMOUNT_MAX);
      profile[43] = squad_add_capped(profile[43], (int64_t)(battle_obj == 4 ? 5 : 1) + battle_parts, SQUAD_AMOUNT_MAX);
      base_campaign_level = squad_add_capped(base_campaign_level, 1, SQUAD_CAMPAIGN_LEVEL_MAX);
      p = wstr_copy_bounded(p, end, row->text2);
    }
    battle_loot_recorded = battle_loot_taken;
    battle_loot_count = 0;
  } else if (offer) {
    // A lost contract still pays the money the squad picked up, but no parts.
    profile[42] = squad_add_capped(profile[42], battle_money, SQUAD_AMOUNT_MAX);
    if (battle_has_mission()) {
      p = wstr_copy_bounded(p, end, result_text_at(13821));
    } else {
      p = wstr_copy_bounded(p, end, result_text_at(13881));
      p = battle_apply_campaign_event(p, end, k_loss_events[obj], battle_result_variant(h));
    }
  } else {
    profile[42] = squad_add_capped(profile[42], (int64_t)battle_money + 20, SQUAD_AMOUNT_MAX);
    p = wstr_copy_bounded(p, end, result_text_at(13900));
  }
  // Contracts that were passed over take effect too: each one with second_flag set brings its loss
  // event for the short duration. This must run before battle_enter_base, which generates new
  // offers.
  for (int32_t k = 0; k < 3; k++) {
    if (k + 1 == base_offer_chosen || !base_offers[k].second_flag) continue;
    p = wstr_copy_bounded(p, end, result_text_at(13981));
    p = battle_apply_campaign_event(p, end, k_loss_events[math_imax(0, math_imin(15, base_offers[k].mission_kind))], 2);
  }
  base_offer_chosen = 0;
  // The base shows the report above the next briefing.
  base_note_text = battle_result_text;
  battle_enter_base();
  return 0;
}

// ---- the world battle's report: rewards, the cell and the airship, the server's record, and the
// way back to the world ----

static const char16_t* cat(int32_t n) { return n >= 0 && n < CATALOG_SLOTS ? catalog_text[n] : u""; }

// The won battle's hold on the world: the cell record, fuel, a captured building, an event's
// rewards, the marked cell, and the airship moving onto the cell.
static void world_battle_won(int32_t kind, int32_t x, int32_t y) {
  // The record can be missing, so each use tests it first. Encounter kinds 3 and 5 leave the cell
  // neither visited nor cleared.
  OwnedCell* r = world_cell_record(x, y, 1);
  if (r && kind != 3 && kind != 5) {
    r->visited = 1;
    r->cleared = 1;
  }
  if (!online_mode && (kind == 1 || kind == 4 || kind == 15)) {
    // Added in 64 bits, then held to both the general amount limit and the airship's capacity.
    int64_t fuel = (int64_t)world_fuel + rng_reward_of(2, 5);
    world_fuel = (int32_t)math_imin(world_fuel_capacity(), (int32_t)math_imin(SQUAD_AMOUNT_MAX, (int32_t)fuel));
  }
  if (kind == 2) {
    // Offline, owner 1 stands for the player; online it is the account's id.
    if (r) r->owner = online_mode ? account_id : 1u;
    if (online_mode) {
      uint8_t summary[32];
      world_squad_summary(summary);
      msg_world_battle_result(net_battle_result, x, y, summary);
      // The result message stays in its buffer, and this flag marks it as ready.
      net_battle_result_ready = 1;
    } else {
      squad_stash_add(7 + rng_int(3));
    }
  }
  if (kind == 6) {
    const WorldEvent& e = world_engage_target;
    // Offline the event's rewards are paid right here. Online only the event's id is noted as
    // done, below the block.
    if (!online_mode) {
      static const int32_t k_items[6] = {7, 8, 9, 4, 5, 10};
      int32_t* profile = profile_get();
      profile_parts = squad_add_capped(profile_parts, world_event_reward(&e, 1), SQUAD_AMOUNT_MAX);
      profile[PROFILE_CURRENCY2] = squad_add_capped(profile[PROFILE_CURRENCY2], world_event_reward(&e, 2), PROFILE_CURRENCY2_MAX);
      int64_t fuel = (int64_t)world_fuel + world_event_reward(&e, 3);
      world_fuel = (int32_t)math_imin(world_fuel_capacity(), (int32_t)math_imin(SQUAD_AMOUNT_MAX, (int32_t)fuel));
      int32_t items = math_imin(SQUAD_STASH_MAX, world_event_reward(&e, 4));
      for (int32_t i = 0; i < items; i++) squad_stash_add(k_items[rng_int(6)]);
      if (world_event_reward(&e, 5) != 0) {
        int32_t n = math_imin(squad_count, SQUAD_ROSTER_MAX);
        if (n > 0) {
          // As with the campaign's level event, the search starts at a random soldier and takes
          // the first below level 8, so the reward is not lost on a veteran.
          int32_t start = rng_int(n);
          for (int32_t k = 0; k < n; k++) {
            Unit* u = &squad_roster[(start + k) % n];
            if (u->level < 8) {
              world_add_training(u, 20);
              break;
            }
          }
        }
      }
      profile_money = squad_add_capped(profile_money, world_event_money(&e), SQUAD_AMOUNT_MAX);
      profile[PROFILE_CURRENCY3] = squad_add_capped(profile[PROFILE_CURRENCY3], world_event_extra_reward(&e), PROFILE_CURRENCY3_MAX);
    }
    world_push_done_event(e.id);
  }
  if (kind == 15) world_unmark_server_cell(x, y);
  if (kind == 1 || kind == 2 || kind == 6 || kind == 15) {
    // The airship moves onto the battle cell; the easing offset it had is kept.
    int32_t dx = (int32_t)((uint32_t)x - (uint32_t)ship_cell_x), dy = (int32_t)((uint32_t)y - (uint32_t)ship_cell_y);
    // Without a move there is no direction, and the old heading stays.
    if (dx != 0 || dy != 0) ship_heading = math_atan2((float)dx, (float)dy);
    ship_cell_x = x;
    ship_cell_y = y;
    // Runs after the airship's cell is set, so the pickup belongs to the cell it now stands on.
    world_arrival_pickup(world_cell_record(x, y, 0));
  }
}

// Settles a finished world battle: points, goals, money, text, the report to the server and the
// return. Facts about the cell and the airship are read first, because world_battle_won changes
// both.
void battle_world_report(int32_t won) {
  int32_t* profile = profile_get();
  int32_t kind = world_encounter_kind;
  int32_t x = battle_cell_x, y = battle_cell_y;
  // The retry flag is read before it is cleared on the next line, and it only counts for encounter
  // kind 4.
  bool retry_engagement = world_ship_battle_retry && kind == 4;
  world_ship_battle_retry = 0;
  battle_report_result = won && battle_flare_secured();
  int32_t was_auto = battle_is_auto;
  battle_is_auto = 0;
  battle_auto_play = 0;
  // Kills in this battle, held within 0 to 40, which also bounds the points and the random draws
  // below.
  int32_t k = math_imax(0, math_imin(40, base_kills_total - battle_kills_at_start));
  int32_t c = 0;
  for (int32_t i = 0; i < k; i++) c += rng_next() < 0.12f;
  // At world level 5 each kill is worth 5 / 2 + 4 = 6 points, so 10 kills give 60. A defeat halves
  // the total further down.
  int64_t X = (int64_t)k * (battle_world_level / 2 + 4);
  if (won && kind == 5) X += 40;
  if (won && kind == 6) X += world_event_xp(&world_engage_target);
  // Must be asked before world_battle_won marks the cell as cleared, after which it would no
  // longer count as a fresh site.
  bool site = kind == 1 && world_site_exists(x, y) && !world_cell_cleared(x, y);
  // A level 3 site adds 3 * 40 + 150 = 270 points.
  if (won && site) X += (int64_t)world_site_level(x, y) * 40 + 150;
  if (!won) X /= 2;
  if (online_mode) {
    battle_loot_recorded = battle_loot_taken;
    // The server gets its own type number for a retried ship battle and for encounter kind 9;
    // other kinds are sent unchanged.
    int32_t type = retry_engagement ? 11 : kind == 9 ? 17 : kind;
    // Encounter kinds 3 and 5 are reported at the airship's cell, the others at the battle's cell.
    int32_t rx = kind == 3 || kind == 5 ? ship_cell_x : x, ry = kind == 3 || kind == 5 ? ship_cell_y : y;
    int32_t extra = kind == 6 ? (int32_t)world_engage_target.id : retry_engagement ? battle_report_result : 0;
    world_report_event(type, won, k, rx, ry, extra);
    // The server grants what the battle brings and answers with the player's new figures: the
    // client adds nothing of its own, neither the points nor the money and parts the squad found
    // (offline these are paid within the won battle's reward below). Credited here, they would
    // vanish with the server's next figures, or become money the client gave itself with a
    // server that builds on the figures the game reports.
    X = c = 0;
  }
  profile[PROFILE_CURRENCY2] = squad_add_capped(profile[PROFILE_CURRENCY2], X, PROFILE_CURRENCY2_MAX);
  profile[PROFILE_CURRENCY3] = squad_add_capped(profile[PROFILE_CURRENCY3], c, PROFILE_CURRENCY3_MAX);
  // Goals advance online as well, and the kill goal does so even after a defeat.
  profile_goal_advance(1, k, 0);
  if (won) {
    if (kind == 1 || kind == 4 || kind == 15) profile_goal_advance(2, 1, 0);
    if (kind == 2) profile_goal_advance(3, 1, 0);
    if (kind == 6) {
      profile_goal_advance(5, 1, 0);
      if (world_engage_target.id == (uint32_t)profile_level_id()) profile_goal_advance(14, 1, 0);
    }
    if (site) profile_goal_advance(6, 1, 0);
    profile_goal_advance(12, 1, battle_world_level);
  }
  char16_t* p = battle_result_text;
  char16_t* end = battle_result_text + BATTLE_RESULT_TEXT_UNITS;
  *p = 0;
  int32_t money = 0;
  if (won) {
    if (!online_mode) {
      // A base sum times a percentage raised by buildings and airship type. At world level 5 with
      // nothing found, B is 20 + 12 = 32; building 8 at level 3 makes F 121, which gives 3872 /
      // 100 = 38.
      int64_t B = (kind == 3 || kind == 5 ? 40 : 0) + 4 * (int64_t)battle_world_level + battle_money + 12;
      int32_t F = 7 * base_building_level(8) + (profile_airship_type() == 2 ? 30 : 0) + 2 * base_building_level(4) + 100;
      money = rng_reward_of((int32_t)math_clamp_count((double)(B * F / 100)), 1);
      profile_money = squad_add_capped(profile_money, money, SQUAD_AMOUNT_MAX);
      int32_t second = rng_reward_of((battle_world_level > 4) + (kind == 2) + 1, 3);
      profile[PROFILE_CURRENCY2] = squad_add_capped(profile[PROFILE_CURRENCY2], second, PROFILE_CURRENCY2_MAX);
      // The random number is drawn only from world level 5 on, because the level test comes first.
      int32_t lucky = battle_world_level >= 5 && rng_next() < 0.35f;
      profile_parts = squad_add_capped(profile_parts, rng_reward_of((kind == 2) + lucky + battle_parts, 2), SQUAD_AMOUNT_MAX);
    }
    battle_world_wins++;
    // One campaign level for every three wins: 7 wins give 7 / 3 + 1 = 3, and 17 is the top.
    base_campaign_level = math_imin(17, battle_world_wins / 3 + 1);
    world_battle_won(kind, x, y);
    // The first matching case wins, so a fresh site is named before the general texts.
    int32_t text = kind == 15 ? 1063 : site ? 1064 : kind == 6 ? 1065 : kind == 2 ? 1066 : kind == 5 ? 1067 : kind == 3 ? 1068 : 1069;
    p = wstr_copy_bounded(p, end, cat(text));
    p = wstr_copy_bounded(p, end, cat(1070));
    p = fmt_int_bounded(p, end, money);
  } else {
    int32_t lost = 0;
    if (!online_mode) {
      int32_t b5 = base_building_level(5);
      // Building 5 softens the loss. At level 2 it is 126 per thousand for kinds 3 and 5 and 86
      // otherwise, so 1000 money loses 126 or 86.
      int32_t per_mille = (kind == 3 || kind == 5) ? 150 - 12 * b5 : 100 - 7 * b5;
      lost = (int32_t)((int64_t)per_mille * profile_money / 1000);
      // Airship type 3 halves the loss, rounding the remainder up: 63 becomes 32.
      if (profile_airship_type() == 3) lost -= lost / 2;
      profile_money -= lost;
    }
    p = wstr_copy_bounded(p, end, cat(1071));
    p = fmt_int_bounded(p, end, -lost);
  }
  // Online both figures were set to zero above, so these two lines appear only offline.
  if (X > 0) p = fmt_int_bounded(wstr_copy_bounded(p, end, cat(1018)), end, (int32_t)X);
  if (c > 0) p = fmt_int_bounded(wstr_copy_bounded(p, end, cat(1019)), end, c);
  if (won && was_auto) p = wstr_copy_bounded(p, end, cat(1072));
  else if (battle_loot_taken > 0) p = fmt_int_bounded(wstr_copy_bounded(p, end, cat(1073)), end, battle_loot_taken);
  if (online_mode) {
    // Online the server's report says the rest: only the first sentence stays.
    for (char16_t* q = battle_result_text; q + 1 < p; q++) {
      if (q[0] == u'.' && q[1] == u' ') {
        // Ends the text right after the first full stop that is followed by a space.
        q[1] = 0;
        break;
      }
    }
  }
  world_delay_arrival_notice(was_auto);
  world_battle_flag = 0;
  world_local_ship_battle = 0;
  // A reported engagement keeps its end screen up for the server's answer.
  if (world_engagement_report == ENGAGEMENT_REPORTING) world_engagement_report = ENGAGEMENT_REPORTED;
  else battle_enter_world();
  // These are the kinds that moved the airship, so its new position is sent after the move and
  // after the victory is counted.
  if (won && (kind == 1 || kind == 2 || kind == 6 || kind == 15)) {
    world_victories = squad_add_capped(world_victories, 1, SQUAD_AMOUNT_MAX);
    net_send_ship_state();
  }
  ui_notify(battle_result_text);
  battle_world_mission = 0;
  // Saved last, so the rewards, the new position and the cleared flags go into one consistent
  // state.
  save_world();
}

// Leaves the end screen by way of battle_finish. For an online ship battle it first sets the state
// to REPORTING, which battle_world_report turns into REPORTED while the screen stays open. The
// next battle_finish then returns to the world without paying again.
int32_t battle_leave_end_screen(int32_t won) {
  if (online_mode && wmode && world_engagement_report == ENGAGEMENT_NONE && world_encounter_kind == 4 &&
      world_battle_can_leave()) {
    // The retry the screen may have asked for is dropped first: its late answer must not start
    // the battle again once this one is reported.
    battle_retry_abandon();
    world_engagement_report = ENGAGEMENT_REPORTING;
  }
  return battle_finish(won);
}

// ---- leaving the battle ----

static void clear_battle() {
  // Shared by both ways out. It empties the actions, effects, loot, objectives and the cell layers
  // for kind, object and zone, but leaves the units and their counts to the callers.
  act_clear();
  fx_particle_count = fx_text_count = fx_tracer_count = fx_light_count = 0;
  battle_loot_count = 0;
  battle_point_count = 0;
  battle_obj = 0;
  battle_exit_mode = 0;
  battle_craft_mode = 0;
  // -1 marks no unit, since 0 is a valid slot.
  battle_exit_unit = -1;
  battle_vip_unit = -1;
  std::memset(battle_grid.kind, 0, sizeof battle_grid.kind);
  std::memset(battle_grid.object, 0, sizeof battle_grid.object);
  std::memset(battle_grid.zone, 0, sizeof battle_grid.zone);
  for (int32_t c = 0; c < BATTLE_CELLS; c++) {
    // Each cell is left as seen with full visibility, so no fog of the last battle remains.
    battle_fog[c] = 1.0f;
    battle_seen[c] = 1;
  }
}

// Turns the battle grid into the hangar and lines up the roster as units. The clearing comes
// first, as the floor is then written into the emptied cells.
void battle_reset_for_base() {
  clear_battle();
  battle_bio = 0;
  mapgen_ground_rect(4, 0, 18, 25, 7);
  // The last map's raised platforms go with its cells, or they would stand in the hangar.
  bmap_find_platforms();
  squad_trim_selection();
  int32_t healthy = 0;
  for (int32_t k = 0; k < squad_count && k < SQUAD_ROSTER_MAX; k++) healthy += squad_recovery_left(k) == 0;
  // The line is at most 4.9 wide: four soldiers stand 1.25 apart, five stand 4.9 / 4 = 1.225
  // apart. The lower bound of 1 avoids dividing by zero or less with one soldier or none.
  float spacing = math_fmin(1.25f, 4.9f / (float)math_imax(1, healthy - 1));
  // Centres the line on 11.1. Five soldiers start at 11.1 - 2.45 = 8.65 and end at 13.55.
  float x0 = 11.1f - spacing * (float)(healthy - 1) * 0.5f;
  int32_t placed = 0;
  battle_unit_count = 0;
  for (int32_t k = 0; k < squad_count && k < SQUAD_ROSTER_MAX; k++) {
    // In the base the unit slot equals the roster row, unlike in battle, where battle_squad_rows
    // maps one to the other.
    Unit* u = &battle_units[k];
    *u = squad_roster[k];
    u->cell_x = u->dest_x = k + 7;
    u->cell_y = u->dest_y = 11;
    u->side = 0;
    u->alive = 1;
    battle_slot_from_roster(k, k);
    if (squad_recovery_left(k) > 0) {
      // Recovering soldiers keep their slot but are placed far outside the hangar. They do not
      // advance placed, so the line shows no gap.
      u->pos_x = -60.0f;
    } else {
      u->pos_x = x0 + spacing * (float)placed;
      placed++;
    }
    // Selected soldiers stand 1.5 in front of the others along z.
    u->pos_z = squad_selected[k] ? 11.5f : 10.0f;
    // Turns the line into a slight fan: row 0 faces 0.18, row 3 faces -0.18. Current and target
    // facing are set together, so nobody turns on arrival.
    u->facing = u->facing_target = (1.5f - (float)k) * 0.12f;
    battle_unit_count = k + 1;
  }
  battle_squad_count = battle_unit_count;
}

void battle_enter_base() {
  // The base opens on the tab, the workshop's tab and the soldier's pages the player left it on
  // in this session (a session's end puts them back to the hangar); only what was chosen for the
  // last visit's contracts goes.
  battle_prev_state = game_state;
  // The previous state was noted just before, as this assignment overwrites it.
  game_state = BASE;
  base_offer_chosen = 0;
  base_offers_generate();
  battle_order_mode = 0;
  battle_reset_for_base();
  // The base opens on its own view from the first frame: the focus eased from where the menu,
  // the battle or the world left it would slide the line-up sideways for the first seconds,
  // under a side column, and a battle's shake would carry into the hangar.
  cam_focus_x = cam_focus_eased_x = wmode ? 10.4f : CAM_HANGAR_FOCUS_X;
  cam_focus_z = cam_focus_eased_z = CAM_HANGAR_FOCUS_Z;
  // Value and target are set alike here and for the distance, which leaves the camera nothing to
  // ease.
  cam_yaw = cam_yaw_target = 0.0f;
  cam_dist = cam_dist_target = wmode ? 10.2f : CAM_HANGAR_DIST;
  cam_shake = 0.0f;
  save_game();
}

// The counterpart of battle_enter_base for world games. A pending retry is dropped first, then the
// state changes, and only then are the battle's contents cleared.
void battle_enter_world() {
  battle_retry_abandon();
  battle_landing_snap();
  game_state = WORLD;
  battle_order_mode = 0;
  base_offer_chosen = 0;
  battle_score_mode = 0;
  clear_battle();
  // clear_battle leaves the units alone, so both counts are reset here to take the old squad out
  // of play.
  battle_unit_count = 0;
  battle_squad_count = 0;
  // The world opens on the airship from its first frame, as the player left it for the battle:
  // the focus eased from where the battle's camera stood would glide in over the battle map's
  // coordinates, the fog over half the screen and the airship off its edge.
  cam_focus_x = cam_focus_z = cam_focus_eased_x = cam_focus_eased_z = 11.0f;
  cam_dist = cam_dist_target = 15.0f;
  cam_yaw = cam_yaw_target = 0.5f;
  // The land around the airship is seen at once, before the first step.
  world_reveal_around();
  // Comes after the land is revealed, so the save includes it.
  save_world();
}

// The summary over the dimmed battle once it is won or lost: the server's report number, the
// title, the battle's counters, one line per squad member, the world battle's rewards, the
// contract's bonus line, and either the leave and retry buttons or the line that says how to
// go on.
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "battle/battle.h"
#include "battle/loot.h"
#include "battle/result.h"
#include "battle/start.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/tables.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "squad/campaign_base.h"
#include "squad/goals.h"
#include "squad/workshop.h"
#include "ui/hud.h"
#include "ui/screens.h"
#include "ui/ui.h"
#include "world/world.h"

static const char16_t* catalogue(int32_t n) { return n >= 0 && n < CATALOG_SLOTS ? catalog_text[n] : u""; }

// The campaign events a contract's result brings, by objective type 0..15.

// The rewards of a world battle as the server's report gives them.
static void rewards_block(float top) {
  const WorldBattleReport& r = world_battle_report;
  float s = ui_scale, W = (float)screen_w;
  int32_t heading = r.has_table ? 2217 : r.kind == 1 ? 2190 : r.kind == 2 ? 2199 : 2198;
  ui_text(W / 2, top + 432 * s, 22 * s, catalogue(heading), 0.65f, 1.0f, 0.8f, 1, 1);
  char16_t line[160], *e = line + 160;
  if (r.has_table) {
    static const int32_t k_table_text[6] = {2191, 2192, 2218, 2219, 2194, 2220};
    for (int32_t i = 0; i < 6; i++) {
      ui_put_text(ui_put_int(line, e, r.table[i]), e, catalog_count_unit(k_table_text[i], r.table[i]));
      float x = W / 2 + (280.0f * (float)(i % 3) - 280.0f) * s, y = top + 432 * s + (34.0f + 30.0f * (float)(i / 3)) * s;
      ui_text(x, y, 22 * s, line, 1.0f, 0.65f, 0.45f, 1, 1);
    }
    return;
  }
  if (r.kind != 1) return;
  for (int32_t i = 0; i < 3; i++) {
    char16_t reward[32];
    const char16_t* unit = catalog_count_unit(i == 0 ? 2191 : i == 1 ? 2192 : 2194, r.rewards[i]);
    // A server that words the parts otherwise gives its own unit after one part.
    if (i == 2 && r.rewards[2] == 1 && unit == catalogue(2194)) unit = catalogue(2193);
    ui_put_text(ui_put_int(ui_put_text(reward, reward + 32, u"+"), reward + 32, r.rewards[i]), reward + 32, unit);
    ui_text(W / 2 + (240.0f * (float)i - 240.0f) * s, top + 464 * s, 24 * s, reward, 0.75f, 1.0f, 0.8f, 1, 1);
  }
  int32_t gain0 = math_imax(0, base_stocks[0] - base_stocks_at_start[0]);
  int32_t gain1 = math_imax(0, base_stocks[1] - base_stocks_at_start[1]);
  if (gain0 || gain1) {
    char16_t* p = ui_put_text(line, e, catalogue(2223));
    p = ui_put_int(p, e, gain0);
    p = ui_put_text(p, e, catalog_count_unit(2191, gain0));
    p = ui_put_text(p, e, u", ");
    p = ui_put_int(p, e, gain1);
    ui_put_text(p, e, catalog_count_unit(2192, gain1));
    ui_text(W / 2, top + 496 * s, 18 * s, line, 0.7f, 1.0f, 0.8f, 1, 1);
  }
  int32_t k = 0;
  for (int32_t i = 0; i < 3; i++) {
    if (!r.further[i]) continue;
    ui_put_int(ui_put_text(line, e, catalogue(2195 + i)), e, r.further[i]);
    ui_text(W / 2, top + 432 * s + (90.0f + 24.0f * (float)k++) * s, 20 * s, line, 1.0f, 0.8f, 0.5f, 1, 1);
  }
}

// The contract's line: what this result brought to the campaign.
static void bonus_line(float top, bool won) {
  if (base_offer_chosen < 1 || base_offer_chosen > BASE_OFFERS) return;
  const CampaignOffer& offer = base_offers[base_offer_chosen - 1];
  float s = ui_scale, W = (float)screen_w;
  static char16_t line[1024];
  char16_t* e = line + 1024;
  char16_t* p = ui_put_text(line, e, data_text + 22417);
  int32_t mission = battle_mission_type();
  if (mission != 0) {
    p = ui_put_text(p, e, data_text + (won ? 22432 : 22450));
    ui_put_text(p, e, data_unit_types[mission > 0 && mission < UNIT_KIND_COUNT ? mission : 0].name);
  } else {
    // The bonus line is at most a name, a description and a count: well inside what is left.
    if (e - p > 600) fmt_bonus_line(p, base_offer_event(offer.mission_kind, won), battle_result_variant(offer.tier_flag));
  }
  if (won) ui_text(W / 2, top + 420 * s, 25 * s, line, 0.5f, 1.0f, 0.7f, 1, 1);
  else ui_text(W / 2, top + 420 * s, 25 * s, line, 1.0f, 0.5f, 0.4f, 1, 1);
}

void ui_end_screen() {
  float s = ui_scale, W = (float)screen_w, top = 0.2f * (float)screen_h;
  bool won = game_state == WIN;
  if (net_battle_report_number != 0) {
    char16_t number[48];
    ui_put_int(ui_put_text(number, number + 48, data_text + 22261), number + 48, net_battle_report_number);
    ui_text(W / 2, top - 40 * s, 28 * s, number, 0.5f, 1.0f, 0.75f, 1, 1);
  }
  if (won) ui_text(W / 2, top, 92 * s, data_text + 22274, 0.6f, 1.0f, 0.8f, 1, 1);
  else ui_text(W / 2, top, 92 * s, data_text + 22293, 1.0f, 0.35f, 0.3f, 1, 1);
  // The counters: the last turn, then what the squad found. The line says found, not earned:
  // online the server pays the battle (the rewards block) and the finds are not credited.
  char16_t line[160], *e = line + 160;
  char16_t* p = ui_put_text(line, e, data_text + 22310);
  p = ui_put_int(p, e, battle_turn);
  p = ui_put_text(p, e, data_text + 22317);
  p = ui_put_int(p, e, battle_money);
  p = ui_put_text(p, e, data_text + 22338);
  p = ui_put_int(p, e, battle_parts);
  p = ui_put_text(p, e, data_text + 22349);
  ui_put_int(p, e, battle_loot_taken);
  ui_text(W / 2, top + 130 * s, 28 * s, line, 0.85f, 0.92f, 1.0f, 1, 1);
  bool compact = battle_squad_count > 4;
  for (int32_t i = 0; i < battle_squad_count; i++) {
    const Unit& u = battle_units[i];
    const UnitType& type = data_unit_types[u.kind < 0 || u.kind >= UNIT_KIND_COUNT ? 0 : u.kind];
    p = ui_put_text(line, e, u.name);
    p = ui_put_text(p, e, data_text + 22363);
    p = ui_put_text(p, e, type.name);
    p = ui_put_text(p, e, data_text + 17594);
    p = ui_put_int(p, e, u.level + 1);
    p = ui_put_text(p, e, data_text + 22369);
    p = ui_put_int(p, e, u.kills);
    if (!u.alive) ui_put_text(p, e, data_text + (wmode ? 22380 : 22399));
    float y = top + (compact ? 200.0f + 32.0f * i : 200.0f + 44.0f * i) * s, size = (compact ? 22.0f : 26.0f) * s;
    if (u.alive) ui_text(W / 2, y, size, line, 0.9f, 0.95f, 1.0f, 1, 1);
    else ui_text(W / 2, y, size, line, 0.8f, 0.35f, 0.3f, 1, 1);
  }
  if (world_battle_report.shown) rewards_block(top);
  bonus_line(top, won);
  if (world_battle_can_leave()) {
    float wu = W / s, y = (float)screen_h / s - 130.0f;
    if (y > 860.0f) y = 860.0f;
    if (ui_button(wu / 2 - 390, y, 360, 64, data_text + 22465, 1, 28)) {
      battle_leave_end_screen(won ? 1 : 0);
      return;
    }
    // The retry, where it can be made; while the server's answer to it is awaited it stays
    // pressed in, and a second click does not ask again.
    // A retry that waits for the server's answer leaves the screen whole in the frame of the click.
    if (battle_retry_offered() && ui_button(wu / 2 + 30, y, 360, 64, data_text + 22473, !battle_retry_waiting, 28)) {
      battle_retry();
      if (game_state == PLAY) return;
    }
    ui_text(W / 2, (y + 76) * s, 20 * s, data_text + 22492, 0.7f, 0.78f, 0.85f, 1, 1);
    return;
  }
  float hint_y = world_battle_report.shown ? 614.0f : 490.0f;
  ui_text(W / 2, top + hint_y * s, 34 * s, data_text + (wmode ? 22550 : 22576), 1, 1, 1, 1, 1);
}

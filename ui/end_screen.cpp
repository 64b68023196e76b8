// The summary over the dimmed battle once it is won or lost: the title, the battle's counters,
// one line per squad member, what a campaign contract brings, and either the leave button or the
// line that says how to go on.
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "battle/battle.h"
#include "battle/loot.h"
#include "battle/result.h"
#include "battle/unit.h"
#include "data/datafile.h"
#include "core/math.h"
#include "core/text.h"
#include "data/tables.h"
#include "squad/campaign_base.h"
#include "squad/goals.h"
#include "ui/hud.h"
#include "ui/screens.h"
#include "ui/ui.h"
#include "world/world.h"

void ui_end_screen() {
  float s = ui_scale, W = (float)screen_w, top = 0.2f * (float)screen_h;
  bool won = game_state == WIN;
  if (won) ui_text(W / 2, top, 92 * s, data_text + 22274, 0.6f, 1.0f, 0.8f, 1, 1);
  else ui_text(W / 2, top, 92 * s, data_text + 22293, 1.0f, 0.35f, 0.3f, 1, 1);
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
  if (base_offer_chosen >= 1 && base_offer_chosen <= BASE_OFFERS) {
    // The contract's outcome: the recruit it brought or lost, or the campaign event it brings.
    const CampaignOffer& offer = base_offers[base_offer_chosen - 1];
    p = ui_put_text(line, e, data_text + 22417);
    int32_t person = battle_mission_type();
    if (person != 0) {
      p = ui_put_text(p, e, data_text + (won ? 22432 : 22450));
      ui_put_text(p, e, data_unit_types[math_imax(0, math_imin(UNIT_KIND_COUNT - 1, person))].name);
    } else {
      char16_t bonus[BASE_LINE_UNITS];
      fmt_bonus_line(bonus, base_offer_event(offer.mission_kind, won), battle_result_variant(offer.tier_flag));
      ui_put_text(p, e, bonus);
    }
    if (won) ui_text(W / 2, top + 420 * s, 25 * s, line, 0.5f, 1.0f, 0.7f, 1, 1);
    else ui_text(W / 2, top + 420 * s, 25 * s, line, 1.0f, 0.5f, 0.4f, 1, 1);
  }
  if (world_battle_can_leave()) {
    float wu = W / s, y = (float)screen_h / s - 130.0f;
    if (y > 860.0f) y = 860.0f;
    if (ui_button(wu / 2 - 390, y, 360, 64, data_text + 22465, 1, 28)) {
      battle_finish(won ? 1 : 0);
      return;
    }
    ui_text(W / 2, (y + 76) * s, 20 * s, data_text + 22492, 0.7f, 0.78f, 0.85f, 1, 1);
    return;
  }
  ui_text(W / 2, top + 490 * s, 34 * s, data_text + (wmode ? 22550 : 22576), 1, 1, 1, 1, 1);
}

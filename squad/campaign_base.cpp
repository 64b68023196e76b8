// The offline campaign's base screen, drawn every frame of BASE over the hangar: the upgrades and
// weapons on the left, the briefing and the contracts on the right, the running events on top,
// the squad in between. Every click takes effect in the frame it happens; buying saves at once
// and choosing a contract or the level's own mission starts the battle.
#include "squad/campaign_base.h"

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/save_files.h"
#include "battle/battle.h"
#include "battle/mapgen.h"
#include "battle/result.h"
#include "battle/setup.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/tables.h"
#include "squad/base.h"
#include "squad/goals.h"
#include "squad/roster.h"
#include "squad/roster_draw.h"
#include "squad/squad.h"
#include "ui/ui.h"
#include "worldui/worldui.h"

namespace {

const char16_t* txt(int32_t at) { return data_text + at; }

// Language-block texts of the screen.
enum {
  T_TITLE = 18191, T_MONEY = 18203, T_PARTS = 18210, T_UPGRADE_DONE = 18224, T_UPGRADE = 18245,
  T_BUILD = 18256, T_AND_PARTS = 18268, T_WEAPONS = 18277, T_NEEDS_ARMOURY = 18287, T_BUY = 18324,
  T_STASH = 18333, T_LEVEL_ENDLESS = 18352, T_LEVEL = 18372, T_OBJECTIVE = 18379, T_AREA = 18388,
  T_AREA_RANDOM = 18396, T_MACHINES = 18407, T_AND_MORE = 18418, T_KILLS = 18436, T_LOSSES = 18454,
  T_CONTRACTS = 18467, T_URGENT = 18501, T_HARD = 18508, T_REWARD = 18520, T_HARD_PARTS = 18532,
  T_RISK_URGENT = 18540, T_RISK = 18562, T_GAIN = 18572, T_RECRUIT_JOINS = 18581, T_RECRUIT = 18624,
  T_START = 18679, T_FOOTER = 18695, T_CHIP_COUNT = 16743,
};

const int32_t k_upgrade_name[BASE_UPGRADES] = {1797, 1805, 1815, 1827, 1836};
const int32_t k_upgrade_text[BASE_UPGRADES] = {1847, 1890, 1924, 1947, 1990};
const int32_t k_event_name[BASE_EVENTS] = {7957, 7970, 7979, 8000, 8012, 8024, 8036, 8045,
                                           8055, 8064, 8072, 8078, 8087, 8095, 8101, 8107};
// Contract kind names by mission kind 0..14; kind 4 is never offered and has none.
const int32_t k_kind_name[15] = {7067, 255, 7076, 7085, -1, 7093, 7108, 7127, 7134, 7143, 7149, 7159, 7172, 7177, 7184};
const int32_t k_recruit_title[3] = {8478, 8491, 8508};
const int32_t k_contract_button[BASE_OFFERS] = {18658, 18664, 18671};
// The event a contract grants and the one it risks, by mission kind.
const uint8_t k_event_granted[16] = {0, 0, 7, 3, 0, 6, 1, 7, 8, 8, 4, 2, 5, 5, 0, 0};
const uint8_t k_event_risked[16] = {9, 11, 15, 13, 0, 13, 12, 14, 10, 10, 15, 11, 14, 9, 0, 0};
// The objective without a contract name (the leader hunt) and the scripted operation's.
enum { T_OBJECTIVE_LEADER = 19113, T_OBJECTIVE_OPERATION = 15573 };

int32_t upgrade_level(int32_t i) {
  return i >= 0 && i < BASE_UPGRADES ? math_imax(0, math_imin(BASE_UPGRADE_TOP_LEVEL, base_upgrade_levels[i])) : 0;
}

const CampaignOffer* offer(int32_t k) { return k >= 0 && k < BASE_OFFERS ? &base_offers[k] : nullptr; }

int32_t offer_kind(const CampaignOffer* o) { return math_imax(0, math_imin(15, o->mission_kind)); }
int32_t offer_tier(const CampaignOffer* o) { return o->tier_flag ? 1 : 0; }
int32_t offer_is_recruit(const CampaignOffer* o) { return o->recruit_kind >= 18 && o->recruit_kind <= 20; }

const char16_t* map_name(int32_t kind) {
  return kind >= 0 && kind < MAPGEN_KIND_COUNT ? mapgen_kind_table[kind].name : data_no_text;
}

const char16_t* unit_type_name(int32_t kind) {
  return kind >= 0 && kind < UNIT_KIND_COUNT ? data_unit_types[kind].name : data_no_text;
}

// Text in interface units with the colour given as three numbers.
void text_at(float x, float y, float size, const char16_t* t, float r, float g, float b) {
  float c[3] = {r, g, b};
  roster_text(x, y, size, t, c, 1.0f, 0);
}

void fill_units(float x, float y, float w, float h, float r, float g, float b, float a) {
  float s = ui_scale;
  ui_fill_rect(x * s, y * s, w * s, h * s, r, g, b, a);
}

// A panel in units, recorded as drawn where its caller draws it.
void panel_units(float x, float y, float w, float h, UiSite site = UI_HERE) {
  float s = ui_scale;
  ui_panel(x * s, y * s, w * s, h * s, 0.85f, site);
}

// "label money[, parts-label parts]" of a buy button.
void cost_label(char16_t* out, int32_t label, int32_t money, int32_t parts) {
  char16_t* end = out + BASE_LINE_UNITS;
  char16_t* p = wstr_copy_bounded(out, end, txt(label));
  p = fmt_int_bounded(p, end, money);
  if (parts > 0) {
    p = wstr_copy_bounded(p, end, txt(T_AND_PARTS));
    fmt_int_bounded(p, end, parts);
  }
}

// The largest size from 16 down in half steps at which the text fits; 9 when even 9.5 does not.
float card_line_size(const char16_t* t, float width) { return roster_fit(t, 16.0f, 9.0f, width); }

// A contract card's text column: its rivets reach 11 units in from each side, and the text keeps
// 6 units clear of them (as a button's label does of its own), at the bottom rivets' height too.
constexpr float CARD_W = 410.0f, CARD_TEXT_IN = 17.0f, CARD_TEXT_ROOM = CARD_W - 2.0f * CARD_TEXT_IN;
// The reward line shares its height with the card's button and ends 6 units before it.
constexpr float CARD_BUTTON_IN = 300.0f, CARD_REWARD_ROOM = CARD_BUTTON_IN - 6.0f - CARD_TEXT_IN;

// ---- the left column ----

void money_line() {
  char16_t line[BASE_LINE_UNITS], *end = line + BASE_LINE_UNITS;
  text_at(30, 24, 46, txt(T_TITLE), 0.75f, 0.97f, 1.0f);
  fmt_int_bounded(wstr_copy_bounded(line, end, txt(T_MONEY)), end, profile_money);
  text_at(30, 84, 26, line, 1.0f, 0.75f, 0.3f);
  fmt_int_bounded(wstr_copy_bounded(line, end, txt(T_PARTS)), end, profile_parts);
  text_at(210, 84, 26, line, 0.3f, 0.85f, 1.0f);
}

void upgrade_row(int32_t i) {
  float y = 108.0f * (float)i;
  int32_t level = upgrade_level(i);
  panel_units(24, 134 + y, 424, 100);
  text_at(38, 142 + y, 24, txt(k_upgrade_name[i]), 1, 1, 1);
  for (int32_t p = 0; p < BASE_UPGRADE_TOP_LEVEL; p++) {
    if (p < level) fill_units(200 + 24.0f * (float)p, 151 + y, 18, 9, 0.25f, 0.9f, 1.0f, 1.0f);
    else fill_units(200 + 24.0f * (float)p, 151 + y, 18, 9, 0.1f, 0.12f, 0.14f, 1.0f);
  }
  text_at(38, 172 + y, 17, txt(k_upgrade_text[i]), 0.7f, 0.8f, 0.85f);
  if (level >= BASE_UPGRADE_TOP_LEVEL) {
    text_at(38, 200 + y, 20, txt(T_UPGRADE_DONE), 0.4f, 1.0f, 0.7f);
    return;
  }
  int32_t money = base_upgrade_money_cost(i), parts = base_upgrade_parts_cost(i);
  char16_t label[BASE_LINE_UNITS];
  cost_label(label, level == 0 ? T_BUILD : T_UPGRADE, money, parts);
  int32_t enabled = profile_money >= money && profile_parts >= parts;
  // Known by its row, not by its label, which a purchase changes: the frame of the purchase still
  // shows the old price, and a second click there buys the next level.
  if (ui_field(38, 196 + y, 300, 32, label, (uint32_t)i + 1, enabled, 19)) base_buy_upgrade(i);
}

void weapon_row(int32_t j) {
  float y = 92.0f * (float)(j - 4);
  const ItemType& item = data_item_types[j];
  panel_units(24, 724 + y, 424, 84);
  text_at(38, 730 + y, 21, item.name, 1.0f, 0.85f, 0.5f);
  static_assert((int)BASE_LINE_UNITS >= (int)SQUAD_LINE_UNITS, "the stats line fits the line buffer");
  char16_t line[BASE_LINE_UNITS];
  item_stats_line(line, j);
  text_at(38, 755 + y, 17, line, 0.7f, 0.8f, 0.85f);
  if (upgrade_level(1) < item.tier) {
    char16_t* end = line + BASE_LINE_UNITS;
    fmt_int_bounded(wstr_copy_bounded(line, end, txt(T_NEEDS_ARMOURY)), end, item.tier);
    text_at(38, 778 + y, 18, line, 0.8f, 0.5f, 0.4f);
    return;
  }
  cost_label(line, T_BUY, item_price(j), item.parts_cost);
  if (ui_button(38, 777 + y, 260, 27, line, base_can_buy_item(j), 17)) base_buy_weapon(j);
}

void left_column() {
  money_line();
  for (int32_t i = 0; i < BASE_UPGRADES; i++) upgrade_row(i);
  text_at(30, 688, 24, txt(T_WEAPONS), 0.75f, 0.97f, 1.0f);
  for (int32_t j = 4; j <= 6; j++) weapon_row(j);
  char16_t line[BASE_LINE_UNITS], *end = line + BASE_LINE_UNITS;
  fmt_int_bounded(wstr_copy_bounded(line, end, txt(T_STASH)), end, squad_stash_len);
  text_at(30, 1014, 22, line, 0.8f, 0.85f, 0.9f);
}

// ---- the right column ----

// Text after a label, wrapped to the column; returns the y below it.
float labelled_wrapped(float x, float y, float size, int32_t label, const char16_t* value, float r, float g,
                       float b) {
  char16_t line[BASE_LINE_UNITS], *end = line + BASE_LINE_UNITS;
  wstr_copy_bounded(wstr_copy_bounded(line, end, txt(label)), end, value);
  return ui_text_wrapped(x, y, 410, size, line, r, g, b);
}

void briefing(float x0) {
  char16_t line[BASE_LINE_UNITS], *end = line + BASE_LINE_UNITS;
  int32_t level = base_campaign_level;
  fmt_int_bounded(wstr_copy_bounded(line, end, txt(level > 17 ? T_LEVEL_ENDLESS : T_LEVEL)), end, level);
  text_at(x0, 24, 24, line, 1.0f, 0.6f, 0.3f);
  const CampaignLevel* row = battle_campaign_row();
  text_at(x0, 54, 42, row->name, 1, 1, 1);
  float y = 112;
  if (base_note_text && base_note_text[0]) {
    float below = ui_text_wrapped(x0, y, 410, 18, base_note_text, 0.6f, 0.78f, 0.86f);
    // The wrapper returns the top of the line after the last one; the last line ends 18 units
    // below its own top.
    float last_bottom = below - 1.35f * 18.0f + 18.0f;
    fill_units(x0, last_bottom + 10, 410, 2, 1.0f, 0.5f, 0.2f, 0.6f);
    y = last_bottom + 28;
  }
  y = ui_text_wrapped(x0, y, 410, 19, row->text1, 0.95f, 0.96f, 0.97f) + 16;
  y = labelled_wrapped(x0, y, 20, T_OBJECTIVE, base_objective_name(battle_next_objective()), 0.4f, 1.0f, 0.75f) + 6;
  y = labelled_wrapped(x0, y, 18, T_AREA, level > 17 ? txt(T_AREA_RANDOM) : map_name(row->map_kind), 0.8f, 0.86f,
                       0.9f) + 4;
  base_expected_machines(line);
  labelled_wrapped(x0, y, 18, T_MACHINES, line, 1.0f, 0.62f, 0.45f);
}

// Contract card k; 1 when its button started the battle.
int32_t contract_card(int32_t k, float x0) {
  const CampaignOffer* o = offer(k);
  float y = 106.0f * (float)k, tx = x0 + CARD_TEXT_IN;
  panel_units(x0, 602 + y, CARD_W, 101);
  int32_t recruit = offer_is_recruit(o), hard = offer_tier(o);
  const char16_t* title = base_offer_title(k);
  text_at(tx, 607 + y, 23, title, recruit ? 0.4f : 1.0f, hard ? 0.5f : 1.0f, hard ? 0.4f : 1.0f);
  if (o->second_flag) {
    float after = ui_text_width(23.0f * ui_scale, title) / ui_scale;
    text_at(tx + after + 10, 611 + y, 17, txt(T_URGENT), 1.0f, 0.75f, 0.2f);
  }
  char16_t reward[BASE_LINE_UNITS], gain[BASE_LINE_UNITS], risk[BASE_LINE_UNITS];
  base_offer_lines(k, reward, gain, risk);
  text_at(tx, 634 + y, card_line_size(reward, CARD_REWARD_ROOM), reward, 0.8f, 0.75f, 0.55f);
  text_at(tx, 656 + y, card_line_size(gain, CARD_TEXT_ROOM), gain, 0.45f, 1.0f, 0.65f);
  // The last line's descenders stay above the card's bevelled bottom line.
  text_at(tx, 676 + y, card_line_size(risk, CARD_TEXT_ROOM), risk, 1.0f, 0.5f, 0.42f);
  if (!ui_button(x0 + CARD_BUTTON_IN, 609 + y, 100, 38, txt(k_contract_button[k]), 1, 20)) return 0;
  base_offer_chosen = k + 1;
  battle_begin();
  // A battle that could not begin (the rules are incomplete) leaves the base as it was.
  if (game_state == BASE) base_offer_chosen = 0;
  return 1;
}

// The contracts and the level's own mission; 1 when the battle started.
int32_t contracts(float x0) {
  text_at(x0, 572, 22, txt(T_CONTRACTS), 0.75f, 0.97f, 1.0f);
  for (int32_t k = 0; k < BASE_OFFERS; k++)
    if (contract_card(k, x0)) return 1;
  if (!ui_button(x0, 960, 410, 84, txt(T_START), 1, 36)) return 0;
  base_offer_chosen = 0;
  battle_begin();
  return 1;
}

void right_column(float W) {
  float x0 = W - 440;
  briefing(x0);
  char16_t line[BASE_LINE_UNITS], *end = line + BASE_LINE_UNITS;
  char16_t* p = fmt_int_bounded(wstr_copy_bounded(line, end, txt(T_KILLS)), end, base_kills_total);
  fmt_int_bounded(wstr_copy_bounded(p, end, txt(T_LOSSES)), end, base_losses_total);
  text_at(x0, 924, 19, line, 0.6f, 0.65f, 0.7f);
}

}  // namespace

// ---- prices and purchases ----

int32_t base_upgrade_money_cost(int32_t i) {
  int32_t level = upgrade_level(i);
  if (base_event_active(6)) return (120 + 135 * level) / 4;
  return 40 + 45 * level;
}

int32_t base_upgrade_parts_cost(int32_t i) { return upgrade_level(i); }

int32_t base_buy_upgrade(int32_t i) {
  if (i < 0 || i >= BASE_UPGRADES) return 0;
  if (wmode) return base_upgrade_building(i);
  int32_t level = base_upgrade_levels[i];
  if (level < 0 || level >= BASE_UPGRADE_TOP_LEVEL) return 0;
  int32_t money = base_upgrade_money_cost(i), parts = base_upgrade_parts_cost(i);
  if (profile_money < money || profile_parts < parts) return 0;
  profile_money -= money;
  profile_parts -= parts;
  base_upgrade_levels[i] = level + 1;
  battle_reset_for_base();
  save_game();
  return 1;
}

int32_t base_buy_weapon(int32_t j) {
  if (j < 4 || j > 6 || !base_can_buy_item(j)) return 0;
  if (!squad_stash_add(j)) return 0;
  profile_money -= item_price(j);
  profile_parts -= data_item_types[j].parts_cost;
  save_game();
  return 1;
}

// ---- texts ----

int32_t base_offer_event(int32_t mission_kind, int32_t won) {
  int32_t kind = math_imax(0, math_imin(15, mission_kind));
  return won ? k_event_granted[kind] : k_event_risked[kind];
}

const char16_t* base_objective_name(int32_t obj) {
  if (obj == 4) return txt(T_OBJECTIVE_LEADER);
  if (obj >= 0 && obj < 15) return txt(k_kind_name[obj]);
  return txt(T_OBJECTIVE_OPERATION);
}

const char16_t* base_offer_title(int32_t k) {
  const CampaignOffer* o = offer(k);
  if (!o) return data_no_text;
  if (offer_is_recruit(o)) return txt(k_recruit_title[o->recruit_kind - 18]);
  int32_t kind = offer_kind(o);
  return kind < 15 && k_kind_name[kind] >= 0 ? txt(k_kind_name[kind]) : data_no_text;
}

void base_offer_lines(int32_t k, char16_t* reward, char16_t* gain, char16_t* risk) {
  reward[0] = gain[0] = risk[0] = 0;
  const CampaignOffer* o = offer(k);
  if (!o) return;
  int32_t hard = offer_tier(o), kind = offer_kind(o);
  // The promise leaves the contract's own tier out: the battle adds it to the enemy level and
  // takes it off the pay again.
  int32_t saved = base_offer_chosen;
  base_offer_chosen = 0;
  int32_t E = battle_enemy_level();
  base_offer_chosen = saved;
  char16_t* end = reward + BASE_LINE_UNITS;
  char16_t* p = wstr_copy_bounded(reward, end, map_name(o->map_variant));
  if (hard) p = wstr_copy_bounded(p, end, txt(T_HARD));
  p = wstr_copy_bounded(p, end, txt(T_REWARD));
  p = fmt_int_bounded(p, end, (6 * E + 25) * (hard + 1));
  if (hard) wstr_copy_bounded(p, end, txt(T_HARD_PARTS));
  if (offer_is_recruit(o)) {
    end = gain + BASE_LINE_UNITS;
    wstr_copy_bounded(wstr_copy_bounded(gain, end, txt(T_RECRUIT)), end, unit_type_name(o->recruit_kind));
    wstr_copy_bounded(risk, risk + BASE_LINE_UNITS, txt(T_RECRUIT_JOINS));
    return;
  }
  // A bonus line is a name, a description and a count: far below the room given here.
  char16_t bonus[BASE_LINE_UNITS];
  int32_t n = battle_result_variant(hard);
  fmt_bonus_line(bonus, base_offer_event(kind, 1), n);
  end = gain + BASE_LINE_UNITS;
  wstr_copy_bounded(wstr_copy_bounded(gain, end, txt(T_GAIN)), end, bonus);
  fmt_bonus_line(bonus, base_offer_event(kind, 0), n);
  end = risk + BASE_LINE_UNITS;
  wstr_copy_bounded(wstr_copy_bounded(risk, end, txt(o->second_flag ? T_RISK_URGENT : T_RISK)), end, bonus);
}

void base_expected_machines(char16_t* out) {
  char16_t* end = out + BASE_LINE_UNITS;
  char16_t* p = out;
  *p = 0;
  int32_t D = battle_difficulty_level(), named = 0;
  for (int32_t n = 29; n >= 4 && named < BASE_EXPECTED_KINDS; n--) {
    if (n >= 25 && n <= 27) continue;
    if (unit_kind_cost(n) == 0 || unit_kind_min_level(n) > D) continue;
    int32_t highest = unit_kind_max_level(n);
    if (highest != 0 && highest < D) continue;
    if (named++ > 0) p = wstr_copy_bounded(p, end, u", ");
    p = wstr_copy_bounded(p, end, unit_type_name(n));
  }
  if (D > 4) wstr_copy_bounded(p, end, txt(T_AND_MORE));
}

// ---- event chips ----

void base_event_chips(float x, float y, int32_t wrap) {
  float s = ui_scale, cx = x, cy = y;
  for (int32_t i = 0; i < BASE_EVENTS; i++) {
    if (base_event_counters[i] <= 0) continue;
    char16_t line[BASE_LINE_UNITS], *end = line + BASE_LINE_UNITS;
    char16_t* p = wstr_copy_bounded(line, end, txt(k_event_name[i]));
    fmt_int_bounded(wstr_copy_bounded(p, end, txt(T_CHIP_COUNT)), end, base_event_counters[i]);
    float tw = ui_text_width(17.0f * s, line) / s, w = tw + 22.0f;
    if (wrap > 0 && cx > x && cx + w > (float)wrap) {
      cx = x;
      cy += 32.0f;
    }
    bool good = i <= 8;
    fill_units(cx, cy, w, 27, 0.0f, 0.02f, 0.03f, 0.7f);
    if (good) fill_units(cx, cy, 4, 27, 0.3f, 1.0f, 0.6f, 1.0f);
    else fill_units(cx, cy, 4, 27, 1.0f, 0.3f, 0.2f, 1.0f);
    if (good) text_at(cx + 12, cy + 3, 17, line, 0.7f, 1.0f, 0.8f);
    else text_at(cx + 12, cy + 3, 17, line, 1.0f, 0.65f, 0.55f);
    if (wrap > 0) cx += tw + 30.0f;
    else cy += 32.0f;
  }
}

// ---- the screen ----

void base_campaign_screen() {
  if (wmode) {
    if (!wui_modal_overlay()) base_airship_frame();
    return;
  }
  float s = ui_scale, W = (float)screen_w / s;
  if (squad_detail_page != SQUAD_PAGE_NONE) {
    ui_fill_rect(0, 0, (float)screen_w, (float)screen_h, 0.0f, 0.01f, 0.02f, 0.5f);
    squad_detail_dispatch(290, W - 30);
    input_click = 0;
    return;
  }
  // The hangar shows through the two side columns, but a click on a column is the column's: it
  // never opens a soldier who stands behind it.
  const float column = (float)BASE_COLUMN_WIDTH;
  fill_units(0, 0, column, (float)screen_h / s, 0.015f, 0.015f, 0.025f, 0.72f);
  fill_units(W - column, 0, column, (float)screen_h / s, 0.015f, 0.015f, 0.025f, 0.72f);
  ui_claim_clicks(0, 0, column * s, (float)screen_h);
  ui_claim_clicks((W - column) * s, 0, column * s, (float)screen_h);
  left_column();
  right_column(W);
  base_event_chips(490, 16, math_trunc_int(W - 490));
  if (contracts(W - 440)) return;
  squad_roster_panel(490, W - 980);
  // The footer keeps between the columns: on a narrow screen it is drawn smaller.
  const char16_t* footer = txt(T_FOOTER);
  ui_text((float)screen_w / 2, 1054 * s, roster_fit(footer, 16.0f, 10.0f, W - 980.0f) * s, footer, 0.6f, 0.7f, 0.75f,
          1.0f, 1);
  input_click = 0;
}

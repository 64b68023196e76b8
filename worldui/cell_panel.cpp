// The cell information panel in the WORLD screen's right-hand column: what the selected cell (or,
// without a selection, the cell under the cursor) holds, who owns it, what it yields and what can
// be done there, chosen by what lies on the cell; under it, with a selection, the landing, route
// and travel buttons. The upgrade buttons of captured buildings and wreck fields are requests to
// the server; the panel raises the shown value at once so that one click is never sent twice.
#include "worldui/world_panels.h"

#include "app/app_main.h"
#include "app/input.h"
#include "app/save_files.h"
#include "app/update.h"
#include "battle/mapgen.h"
#include "core/math.h"
#include "data/rules.h"
#include "data/tables.h"
#include "net/encounters.h"
#include "net/net.h"
#include "net/outgoing.h"
#include "net/server_tables.h"
#include "race/race.h"
#include "render/camera.h"
#include "sound/sound.h"
#include "squad/airship.h"
#include "squad/goals.h"
#include "squad/squad.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/events.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "world/world.h"
#include "worldui/event_panel.h"
#include "worldui/panel_text.h"

using namespace wpanel;

namespace {

// Language-block texts of the panel (byte positions).
enum {
  L_HERO_HERE = 50464, L_HERO_NEEDED = 50522, L_MARKER_OTHERS = 50556, L_MARKER_WAITS = 50614,
  L_UNCLAIMED = 50712, L_CLAIM_HINT = 50766,
  L_TIER_NEXT = 50018, L_TIER_TOP = 50028, L_TIER_MONEY = 50066, L_TIER_GOLD = 50098,
  L_REWARD_W1 = 60582, L_REWARD_W2 = 60600, L_REWARD_W3 = 60632, L_REWARD_ITEMS = 60650,
  L_REWARD_ITEMS_LINE = 60720, L_REWARD_W7 = 60672, L_REWARD_W8 = 60698, L_EVENT_PAUSED = 60736,
  L_EVENT_TIME = 60784, L_SEPARATOR = 35958, L_SEPARATOR2 = 33486, L_TO_EVENT = 50822,
};
// The eight heroes' names (byte positions of the soldier name slots 16..23) and unit kinds.
const int32_t k_hero_name[8] = {842, 858, 870, 884, 896, 910, 918, 464};
const int32_t k_hero_kind[8] = {0, 1, 2, 3, 18, 19, 20, 25};
// The unit kind a site's next level adds, by its current level 0..9.
const int32_t k_garrison_kind[10] = {5, 5, 11, 5, 7, 11, 15, 10, 16, 24};

enum { SITE_LEVEL_TOP = 10, PARTICIPANTS_MAX = 16 };

// The panel's geometry for this frame.
struct Frame {
  float s, W;
  float x0;  // the panel's left edge, W - 420
  float tx;  // texts start at W - 404
};

Frame frame_of(float scale, float W) {
  return Frame{scale, W, W - (float)WUI_PANEL_X_FROM_RIGHT, W - 404.0f};
}

void panel_box(const Frame& F, float height) {
  ui_panel(F.x0 * F.s, (float)WUI_PANEL_TOP * F.s, (float)WUI_PANEL_WIDTH * F.s, height * F.s, 0.9f);
}

void title(const Frame& F, const char16_t* t, float size) { text_at(F.tx, 98.0f + (25.0f - size) / 2.0f, size, t, TITLE, 1.0f, 0); }
void line_at(const Frame& F, float y, float size, const char16_t* t, const float* c) { text_at(F.tx, y, size, t, c, 1.0f, 0); }

int32_t second_currency() { return profile_get()[PROFILE_CURRENCY2]; }
int32_t money() { return profile_get()[PROFILE_MONEY]; }
bool connected() { return net_state == NET_ONLINE; }

int32_t dx_of(int32_t x) { return axis_delta(x, ship_cell_x); }
int32_t dy_of(int32_t y) { return axis_delta(y, ship_cell_y); }
bool ship_cell(int32_t x, int32_t y) { return x == ship_cell_x && y == ship_cell_y; }

const char16_t* terrain_name(int32_t terrain) { return cat(1082 + math_imax(0, math_imin(20, terrain))); }
const char16_t* visual_name(int32_t kind) {
  return kind >= 0 && kind < MAPGEN_KIND_COUNT && mapgen_kind_table[kind].name ? mapgen_kind_table[kind].name : u"";
}
const char16_t* unit_name(int32_t kind) {
  return kind >= 0 && kind < UNIT_KIND_COUNT && data_unit_types[kind].name ? data_unit_types[kind].name : u"";
}

// The nick of captured site i (unit 11 is always 0 in the record).
void site_nick(int32_t i, char16_t out[12]) {
  const uint8_t* r = world_sites[i] + 12;
  for (int32_t k = 0; k < 11; k++) out[k] = (char16_t)(r[2 * k] | r[2 * k + 1] << 8);
  out[11] = 0;
}

// The engaged event while it runs, and its eight reward figures as the server sent them: [24]
// the amount, [28], [30], the bytes [32..35] and the percent [36].
const NetEngagedEvent* running_engaged_event() {
  const NetEngagedEvent& g = net_engaged_event;
  return g.state == 1 && world_engaged_event_seconds_left() > 0 ? &g : nullptr;
}
void engaged_figures(const NetEngagedEvent& g, int64_t w[9]) {
  w[1] = (uint32_t)g.amount;
  w[2] = g.byte28;
  w[3] = g.value30;
  for (int32_t k = 0; k < 4; k++) w[4 + k] = g.bytes32[k];
  w[8] = g.percent;
}
int32_t clamp_int(int64_t v) { return v > INT32_MAX ? INT32_MAX : v < INT32_MIN ? INT32_MIN : (int32_t)v; }

bool is_engaged_cell(int32_t x, int32_t y) {
  const NetEngagedEvent* g = running_engaged_event();
  return g && g->x == x && g->y == y;
}

// ---- the level-up button of wreck fields and the player's own captured buildings ----------------

// What a level-up raises: a server site's level byte, or a captured site's level (the low byte
// of its garrison word).
struct LevelTarget {
  ServerSite* site;
  int32_t captured;  // index of the captured-site record, -1 none
};

int32_t target_level(const LevelTarget& t) {
  if (t.site) return t.site->level;
  return t.captured >= 0 ? world_site_garrison[t.captured] & 0xFF : 0;
}

// Draws the button, and raises the garrison by a level when it is clicked.
void level_up_button(const Frame& F, int32_t x, int32_t y, const LevelTarget& t) {
  int32_t level = math_imax(0, math_imin(SITE_LEVEL_TOP - 1, target_level(t)));
  int32_t price = wui_site_level_cost(level);
  Line label;
  label.add(cat(1182)).add(unit_name(k_garrison_kind[level])).add(cat(1130)).checked(price, second_currency());
  int32_t enabled = price <= second_currency() && connected();
  if (!ui_button(F.tx, 250.0f, 364.0f, 38.0f, label.text(), enabled, 18.0f)) return;
  int32_t* profile = profile_get();
  if (t.captured >= 0 && !online_mode) profile[PROFILE_CURRENCY2] = math_imax(0, profile[PROFILE_CURRENCY2] - price);
  uint8_t m[13];
  net_send(m, msg_site_level_up(m, x, y, level + 1, base_building_level(0)));
  if (t.site) {
    t.site->level = (uint8_t)(level + 1);
  } else {
    uint16_t& g = world_site_garrison[t.captured];
    g = (uint16_t)((g & 0xFF00u) | (uint16_t)(level + 1));
  }
  profile_goal_advance(11, 1, 0);
  if (t.captured >= 0) save_world();
  snd_tone(700.0f, 1000.0f, 0.15f, 0.2f, WAVEFORM_SQUARE);
}

// ---- the engaged event --------------------------------------------------------------------------

float engaged_event_panel(const Frame& F, int32_t x, int32_t y) {
  const NetEngagedEvent& g = net_engaged_event;
  panel_box(F, 196.0f);
  title(F, g.name, 25.0f);
  Line t;
  wui_engaged_event_title(t.b);
  line_at(F, 130.0f, 16.0f, t.text(), DIM);
  line_at(F, 152.0f, 16.0f, cat(2684), NORMAL);
  int64_t w[9];
  engaged_figures(g, w);
  Line a;
  a.add(lang(L_REWARD_W1)).num(clamp_int(w[1])).add(lang(L_REWARD_W2)).num(clamp_int(w[2]));
  a.add(lang(L_REWARD_W3)).num(clamp_int(w[3]));
  line_at(F, 180.0f, 17.0f, a.text(), GOOD);
  Line b;
  b.add(lang(L_REWARD_ITEMS_LINE)).num(clamp_int(w[4] + w[5] + w[6]));
  if (w[7] != 0) b.add(lang(L_REWARD_W7)).num(clamp_int(w[7]));
  if (w[8] != 0) b.add(lang(L_REWARD_W8)).num(clamp_int(w[8])).add(u"%");
  line_at(F, 202.0f, 17.0f, b.text(), GOOD);
  bool paused = g.byte4 & 1;
  Line c;
  if (paused) c.add(lang(L_EVENT_PAUSED));
  else c.add(lang(L_EVENT_TIME)).duration(world_engaged_event_seconds_left());
  line_at(F, 228.0f, 18.0f, c.text(), paused ? DIM : INFO);
  Line d;
  d.direction(dx_of(x), dy_of(y));
  line_at(F, 252.0f, 16.0f, d.text(), DIM);
  const WorldEvent* e = world_event_at(x, y);
  if (ship_cell(x, y) && !paused && e) {
    // The engagement's dialog opens over the map; the buttons under the panel stay.
    if (ui_button(F.x0, 296.0f, (float)WUI_PANEL_WIDTH, 44.0f, cat(1279), 1, 21.0f)) world_engage_event(e);
    return 348.0f;
  }
  return 296.0f;
}

// ---- a world event ------------------------------------------------------------------------------

float event_panel(const Frame& F, const WorldEvent* e) {
  int32_t n = 0, joined = 0, bright = 0;
  if (online_mode && data_rules[618] > 0) {
    n = math_imax(0, math_imin(PARTICIPANTS_MAX, wui_event_participants(e, &joined, &bright)));
    joined = math_imax(0, math_imin(n, joined));
  }
  bool special = contract_is_special(e->id, e->kind);
  Line desc;
  float b = 0.0f, title_size = 25.0f;
  const char16_t* name = world_event_title(e);
  if (special) {
    desc.p = contract_description_text(desc.b, desc.end, e->id);
    ui_wrap_measure_only = 1;
    float h = ui_text_wrapped(F.tx, 0.0f, 364.0f, 17.0f, desc.text(), 1.0f, 1.0f, 1.0f);
    ui_wrap_measure_only = 0;
    b = math_fmax(0.0f, h - 23.0f);
    title_size = fit_size(name, 25.0f, 15.0f, 364.0f);
  }
  float c = n > 0 ? b + 25.0f * (float)n + 9.0f : b;
  panel_box(F, c + 154.0f);
  title(F, name, title_size);
  if (special) ui_text_wrapped(F.tx, 130.0f, 364.0f, 17.0f, desc.text(), NORMAL[0], NORMAL[1], NORMAL[2]);
  else line_at(F, 130.0f, 18.0f, cat(1000 + math_imax(0, math_imin(10, e->kind))), NORMAL);
  Line site;
  site.add(visual_name(world_site_type(e))).add(cat(1217)).num(world_event_level(e));
  line_at(F, b + 156.0f, 18.0f, site.text(), NORMAL);
  Line reward;
  reward.p = world_event_reward_text(reward.b, reward.end, e);
  line_at(F, b + 182.0f, fit_size(reward.text(), 18.0f, 12.0f, 364.0f), reward.text(), GOOD);
  Line when;
  if (e->id == (uint32_t)profile_level_id()) when.add(cat(2208));
  else when.add(cat(1218)).num(math_imax(0, e->seconds_left) / 60 + 1);
  int32_t cost = world_event_point_cost(e);
  if (online_mode && world_points_enabled && cost > 0) when.add(cat(1219)).num(cost);
  line_at(F, b + 208.0f, 18.0f, when.text(), INFO);
  for (int32_t i = 0; i < n; i++) {
    const char16_t* row = wui_event_participant_line(e, i);
    const float* colour = i < joined ? (bright ? GOOD : DIM) : GREY;
    line_at(F, b + 238.0f + 25.0f * (float)i, fit_size(row, 18.0f, 12.0f, 364.0f), row, colour);
  }
  return c + 254.0f;
}

// ---- the unexplored panel -----------------------------------------------------------------------

float unexplored_panel(const Frame& F, int32_t x, int32_t y) {
  panel_box(F, 70.0f);
  title(F, cat(1245), 25.0f);
  Line d;
  d.direction(dx_of(x), dy_of(y));
  line_at(F, 130.0f, 18.0f, d.text(), DIM);
  return 170.0f;
}

// ---- an explored cell ---------------------------------------------------------------------------

// The facts the description is chosen by.
struct CellFacts {
  int32_t cls, building, marked, water;
  uint32_t owner;
  bool own, kind2, occupied, free_building, site_here, uncleared;
  int32_t captured;  // captured-site record, -1 none
  int32_t marker;    // cell bonus entry, -1 none
  int32_t income_kind, tier, top_tier;
  ServerSite* site;  // the server's site record on the cell, null none
};

// The income tier the client keeps for the cell: the byte of the server's site record there.
int32_t tier_byte(const ServerSite* s) { return s ? s->client_byte : 0; }

CellFacts facts_of(int32_t x, int32_t y) {
  CellFacts f{};
  f.cls = world_cell_class(x, y);
  f.building = world_building_kind(x, y);
  f.marked = world_is_server_marked_cell(x, y);
  f.water = world_cell_is_water(x, y);
  f.owner = world_cell_owner(x, y);
  f.own = f.owner != 0 && world_is_own_id(f.owner);
  f.site = const_cast<ServerSite*>(world_server_site_at(x, y));
  f.kind2 = f.site && f.site->kind == 2 && !f.marked;
  f.captured = world_captured_site_at(x, y);
  f.site_here = world_site_exists(x, y);
  f.uncleared = f.cls == CELL_SITE_GROUND && !world_cell_cleared(x, y);
  f.occupied = (f.cls == CELL_BUILDING && f.owner != 0 && f.captured >= 0) || f.kind2 ||
               (f.uncleared && world_enemy_site_at(x, y));
  f.marker = online_mode && f.cls == CELL_BUILDING && f.own && f.captured >= 0 ? world_marker_index_at(x, y) : -1;
  f.free_building = f.cls == CELL_BUILDING && f.owner == 0 && !f.marked;
  static const int8_t k_income[8] = {4, 7, 5, 6, 7, 7, 7, 7};
  f.income_kind = k_income[f.building & 7];
  f.top_tier = data_rules[1427];
  bool tiered = f.building == 0 || f.building == 2 || f.building == 3 || f.building == 4;
  if (online_mode && f.cls == CELL_BUILDING && f.own && f.top_tier >= 1 && tiered)
    f.tier = math_imax(0, math_imin(f.top_tier, tier_byte(f.site)));
  return f;
}

bool taken(int32_t x, int32_t y) {
  const OwnedCell* r = world_cell_record(x, y, 0);
  return r && r->visited;
}

// The status text of a class-3 special building (kind 5); false when it has none.
bool status_text(const CellFacts& f, int32_t x, int32_t y, Line& out) {
  if (f.cls != CELL_BUILDING || f.building != BUILDING_SPECIAL) return false;
  if (world_is_special_site(x, y)) {
    int32_t n = world_cell_gear_need(x, y) & 7;
    if (wui_hero_available(n)) out.add(lang(L_HERO_HERE));
    else out.add(lang(L_HERO_NEEDED)).add(lang(k_hero_name[n])).add(u", ").add(unit_name(k_hero_kind[n]));
    return true;
  }
  if (!wui_marker5_at(x, y)) return false;
  // No message tells how many wait at the marker, so the player's own marker shows the text for
  // an unknown count.
  out.add(lang(f.own ? L_MARKER_WAITS : L_MARKER_OTHERS));
  return true;
}

void cell_title(const CellFacts& f, int32_t x, int32_t y, Line& t) {
  int32_t amount;
  if (f.water) t.add(terrain_name(world_cell_terrain_roads(x, y)));
  else if (f.cls == CELL_OBSTACLE) t.add(cat(1220));
  else if (f.marked) t.add(cat(1049));
  else if (f.kind2) t.add(cat(1191));
  else if (f.uncleared) t.add(cat(f.site_here ? 1047 : 1221));
  else if (f.cls == CELL_BUILDING) t.add(cat(837 + (f.building & 7)));
  else if (world_supply_pickup_at(x, y) > 0 && !taken(x, y)) t.add(cat(1222));
  else if (world_fuel_pickup_at(x, y) > 0 && !taken(x, y)) t.add(cat(1223));
  else if (world_find_at(x, y) && !taken(x, y)) t.add(cat(1224));
  else if ((amount = world_point_cache_at(x, y)) > 0) t.p = wui_point_cache_text(t.p, t.end, amount);
  else t.add(cat(1225));
  if (f.tier > 0) t.add(cat(2129)).num(f.tier);
}

void cell_subtitle(const CellFacts& f, int32_t x, int32_t y, Line& s) {
  s.add(terrain_name(world_cell_terrain_roads(x, y)));
  uint32_t flags = world_cell_flags_roads(x, y);
  if (flags & 8u) {
    s.add(cat(1226));
  } else if (flags & 1u) {
    s.add(cat((flags & 0x600u) ? 1227 : 1228));
    if (race_is_start_cell(x, y)) {
      char16_t label[CATALOG_SLOT_UNITS + 32];
      label[0] = 0;
      race_cell_label(label, x, y);
      s.add(lang(L_SEPARATOR)).add(label);
    }
  } else if (flags & 4u) {
    s.add(cat(1229));
  } else if (flags & 2u) {
    s.add(cat(1230));
  }
  if (f.water) {
    s.add(cat(1231));
    return;
  }
  // The battlefield's name only while the whole subtitle stays below 40 characters.
  Line more;
  more.add(s.text()).add(cat(1232)).add(visual_name(world_cell_visual_type(x, y)));
  if (more.p - more.b < 40) s.add(cat(1232)).add(visual_name(world_cell_visual_type(x, y)));
}

// A level line "... level / 10" at y.
void level_line(const Frame& F, float y, int32_t level) {
  Line l;
  l.add(cat(1238)).num(level).add(u" / 10");
  line_at(F, y, 19.0f, l.text(), NORMAL);
}

// The building's lines, with the buttons that raise its garrison and order its bonus.
void building_lines(const Frame& F, const CellFacts& f, int32_t x, int32_t y) {
  Line status;
  if (status_text(f, x, y, status)) {
    line_at(F, 154.0f, 17.0f, status.text(), INFO);
  } else if (f.tier < 2) {
    line_at(F, 154.0f, 17.0f, base_stats_text(f.building & 7), GOOD);
  } else {
    char16_t income[3 * CATALOG_SLOT_UNITS + 64];
    income[0] = 0;
    wui_income_text(income, f.income_kind, f.tier);
    line_at(F, 154.0f, 17.0f, income, GOOD);
  }
  Line owner;
  if (f.owner != 0) {
    owner.add(cat(1239));
    char16_t nick[12];
    if (f.own) owner.add(cat(1240));
    else if (f.captured >= 0) site_nick(f.captured, nick), owner.add(nick);
    else owner.add(cat(1241));
    line_at(F, 180.0f, 18.0f, owner.text(), NORMAL);
  } else {
    owner.add(lang(L_UNCLAIMED)).num(world_cell_danger(x, y));
    line_at(F, 180.0f, 18.0f, owner.text(), WARN);
    line_at(F, 208.0f, 16.0f, lang(L_CLAIM_HINT), DIM);
  }
  if (f.owner != 0 && f.captured >= 0) {
    int32_t level = world_site_garrison[f.captured] & 0xFF;
    level_line(F, 222.0f, level);
    if (f.own && level < SITE_LEVEL_TOP) level_up_button(F, x, y, LevelTarget{nullptr, f.captured});
  }
  if (f.marker >= 0 && cell_bonus_level) {
    int32_t b = cell_bonus_level[f.marker];
    int32_t top = data_rules[236];
    Line bonus;
    bonus.add(cat(1184)).num(b).add(u" / ").num(top);
    line_at(F, 300.0f, 18.0f, bonus.text(), NORMAL);
    if (b < top) {
      int32_t next = b + 1;
      int32_t gold = clamp_int((int64_t)data_rules[237] * next);
      int32_t material = clamp_int((int64_t)data_rules[238] * next);
      int32_t have = math_imin(base_materials[0], base_materials[1]);
      Line label;
      label.add(cat(1186)).checked(gold, second_currency()).add(cat(1187)).checked(material, have);
      int32_t enabled = gold <= second_currency() && material <= have && connected() && net_request_cooldown <= 0.0f;
      if (ui_button(F.tx, 328.0f, 364.0f, 38.0f, label.text(), enabled, 16.0f)) {
        wui_send_production_order(x, y, next);
        cell_bonus_level[f.marker] = next;
      }
    } else {
      line_at(F, 334.0f, 16.0f, cat(1183), DIM);
    }
  }
}

// The income level block of the player's building: the next level's income and its button, or
// the text of the highest level.
void tier_lines(const Frame& F, const CellFacts& f, int32_t x, int32_t y) {
  if (f.tier <= 0) return;
  float ty = f.marker >= 0 ? 376.0f : f.occupied ? 296.0f : 212.0f;
  if (f.tier < f.top_tier) {
    char16_t income[3 * CATALOG_SLOT_UNITS + 64];
    income[0] = 0;
    wui_income_text(income, f.income_kind, f.tier + 1);
    Line next;
    next.add(lang(L_TIER_NEXT)).num(f.tier + 1).add(u": ").add(income);
    line_at(F, ty, 17.0f, next.text(), INFO);
    int32_t cost_money = clamp_int((int64_t)f.tier * data_rules[1428]);
    int32_t cost_gold = clamp_int((int64_t)f.tier * data_rules[1429]);
    Line label;
    label.add(lang(L_TIER_MONEY)).checked(cost_money, money()).add(lang(L_TIER_GOLD)).checked(cost_gold, second_currency());
    int32_t enabled = cost_money <= money() && cost_gold <= second_currency() && connected() && net_request_cooldown <= 0.0f;
    if (ui_button(F.tx, ty + 26.0f, 364.0f, 38.0f, label.text(), enabled, 18.0f)) {
      wui_send_building_upgrade(x, y, f.tier + 1);
      if (f.site) f.site->client_byte = (uint8_t)(f.tier + 1);
      snd_tone(500.0f, 1100.0f, 0.15f, 0.2f, WAVEFORM_SQUARE);
    }
  } else {
    line_at(F, ty, 17.0f, lang(L_TIER_TOP), INFO);
  }
}

// The description of an explored cell; returns where its buttons start (0: none), and sets
// bottom to the y just below the panel. A click on one of its buttons leaves the panel whole in
// that frame, and what the screen draws after it.
float cell_description(const Frame& F, int32_t x, int32_t y, float* bottom) {
  CellFacts f = facts_of(x, y);
  float a = f.tier == 0 ? 0.0f : f.tier < f.top_tier ? 92.0f : 40.0f;
  float height = a + (f.marker >= 0 ? 300.0f : f.occupied ? 208.0f : f.free_building ? 150.0f : 124.0f);
  *bottom = (float)WUI_PANEL_TOP + height + 8.0f;
  float buttons = a + (f.marker >= 0 ? 400.0f : f.occupied ? 308.0f : f.free_building ? 250.0f : 224.0f);
  if (f.cls == CELL_OBSTACLE && world_is_class1_highland(x, y)) buttons = a;
  panel_box(F, height);
  Line t;
  cell_title(f, x, y, t);
  title(F, t.text(), fit_size(t.text(), 25.0f, 15.0f, 364.0f));
  Line s;
  cell_subtitle(f, x, y, s);
  line_at(F, 130.0f, fit_size(s.text(), 18.0f, 12.0f, 364.0f), s.text(), DIM);
  if (f.marked) {
    Line l;
    l.add(cat(1233)).num(world_site_level(x, y)).add(cat(1234));
    line_at(F, 158.0f, 18.0f, l.text(), WARN);
  } else if (f.kind2) {
    Line l;
    l.add(cat(1235)).num(data_rules[197]).add(cat(1236));
    int64_t factor = (int64_t)math_imin(40, world_poi_kind_near(x, y) + world_cell_danger(x, y)) * data_rules[202] + data_rules[201];
    l.num(clamp_int(factor));
    if (f.site->flags & 2) l.add(u" x2");
    line_at(F, 154.0f, 17.0f, l.text(), GOOD);
    line_at(F, 180.0f, 17.0f, cat(1237), DIM);
    level_line(F, 222.0f, f.site->level);
    if (f.site->level < SITE_LEVEL_TOP) level_up_button(F, x, y, LevelTarget{f.site, -1});
  } else if (f.cls == CELL_BUILDING) {
    building_lines(F, f, x, y);
  } else if (f.uncleared) {
    int32_t level = world_site_level(x, y);
    Line l;
    l.add(cat(1233)).num(level).add(cat(1243)).num(math_imin((level + 1) / 3, 5) + 4);
    line_at(F, 158.0f, 18.0f, l.text(), WARN);
    if (f.site_here) {
      Line xp;
      xp.add(cat(1244)).num(wui_label_height(x, y));
      line_at(F, 184.0f, 18.0f, xp.text(), GOOD);
    }
    if (world_enemy_site_at(x, y) && f.captured >= 0) {
      char16_t nick[12];
      site_nick(f.captured, nick);
      Line o;
      o.add(cat(1239)).add(nick);
      line_at(F, 222.0f, 18.0f, o.text(), NORMAL);
      Line l2;
      l2.add(cat(1238)).num(world_site_garrison[f.captured] & 0xFF).add(u" / 10");
      line_at(F, 252.0f, 19.0f, l2.text(), NORMAL);
    }
  }
  tier_lines(F, f, x, y);
  return buttons;
}

// ---- the buttons under the panel ----------------------------------------------------------------

float buttons_under(const Frame& F, int32_t x, int32_t y, float at) {
  bool free = world_substate == 0;
  if (free && ship_cell(x, y) && wui_can_land_here()) {
    if (ui_button(F.x0, at, (float)WUI_PANEL_WIDTH, 44.0f, cat(1279), 1, 21.0f)) wui_open_landing_dialog();
    at += (float)WUI_BUTTON_STEP;
  }
  if (free) at = wui_route_panel(F.x0, at, (float)WUI_PANEL_WIDTH, x, y);
  if (free && !ship_cell(x, y)) {
    bool going_there = ship_dest_set && ship_dest_x == x && ship_dest_y == y;
    const char16_t* label = going_there ? cat(1246) : is_engaged_cell(x, y) ? lang(L_TO_EVENT) : cat(1247);
    if (ui_button(F.x0, at, (float)WUI_PANEL_WIDTH, 44.0f, label, 1, 21.0f)) {
      if (going_there) {
        ship_dest_x = ship_cell_x;
        ship_dest_y = ship_cell_y;
      } else {
        ship_dest_x = x;
        ship_dest_y = y;
        ship_dest_set = 1;
        cam_focus_x = cam_focus_z = 11.0f;
      }
    }
    at += (float)WUI_BUTTON_STEP;
  }
  return at;
}

}  // namespace

// The participants the server lists (MSG_EVENT_PARTICIPANTS: a score and a nick each) are those
// of the joint event the player's party was called to: they show in the panel of that event, by
// its id or its cell, while the call runs. A participant has joined when its nick is among the
// called event's; the joined ones come first, in the server's order.
static bool called_event_is(const WorldEvent* e) {
  const CoopCalledEvent& c = coop_called_event;
  return e && wui_event_active() && (c.id == e->id || (c.x == e->x && c.y == e->y));
}

static bool in_called_event(const char16_t* nick) {
  const CoopCalledEvent& c = coop_called_event;
  for (int32_t k = 0; k < c.count && k < 4; k++)
    if (nick[0] && wstr_equal(c.nicks[k], nick)) return true;
  return false;
}

static int32_t participant_count() {
  return math_imax(0, math_imin(EVENT_LEADERS_MAX, event_leaderboard.count));
}

int32_t wui_event_participants(const WorldEvent* e, int32_t* joined, int32_t* bright) {
  *joined = *bright = 0;
  if (!called_event_is(e)) return 0;
  int32_t n = participant_count();
  for (int32_t i = 0; i < n; i++) *joined += in_called_event(event_leaderboard.nicks[i]);
  *bright = wui_event_joined || in_called_event(acct_nick);
  return n;
}

const char16_t* wui_event_participant_line(const WorldEvent* e, int32_t i) {
  static char16_t s_line[64];
  s_line[0] = 0;
  int32_t n = called_event_is(e) ? participant_count() : 0;
  if (i < 0 || i >= n) return s_line;
  // The i-th line: the joined participants first, then the others, each group in list order.
  int32_t order[EVENT_LEADERS_MAX];
  int32_t m = 0;
  for (int32_t pass = 0; pass < 2; pass++)
    for (int32_t k = 0; k < n; k++)
      if (in_called_event(event_leaderboard.nicks[k]) == (pass == 0)) order[m++] = k;
  int32_t pick = order[i];
  char16_t* end = s_line + 64;
  char16_t* p = wstr_copy_bounded(s_line, end, event_leaderboard.nicks[pick]);
  p = wstr_copy_bounded(p, end, cat(2507));
  fmt_int_bounded(p, end, event_leaderboard.scores[pick]);
  return s_line;
}

// A cell's route panel belongs to a panel no message of the server describes: a cell has none.
float wui_route_panel(float, float y, float, int32_t, int32_t) { return y; }

// ---- text builders ----------------------------------------------------------------------------------

char16_t* wui_engaged_event_title(char16_t* dst) {
  char16_t* end = dst + WUI_TEXT_UNITS;
  const NetEngagedEvent& g = net_engaged_event;
  WorldEvent e{g.x, g.y, g.id, 10, 0};
  char16_t* p = wstr_copy_bounded(dst, end, cat(2683));
  p = wstr_copy_bounded(p, end, lang(L_SEPARATOR2));
  p = wstr_copy_bounded(p, end, cat(2685));
  return fmt_int_bounded(p, end, world_event_level(&e));
}

char16_t* wui_engaged_event_reward_text(char16_t* dst) {
  char16_t* end = dst + WUI_TEXT_UNITS;
  int64_t w[9];
  engaged_figures(net_engaged_event, w);
  char16_t* p = wstr_copy_bounded(dst, end, lang(L_REWARD_W1));
  p = fmt_int_bounded(p, end, clamp_int(w[1]));
  p = fmt_int_bounded(wstr_copy_bounded(p, end, lang(L_REWARD_W2)), end, clamp_int(w[2]));
  p = fmt_int_bounded(wstr_copy_bounded(p, end, lang(L_REWARD_W3)), end, clamp_int(w[3]));
  p = fmt_int_bounded(wstr_copy_bounded(p, end, lang(L_REWARD_ITEMS)), end, clamp_int(w[4] + w[5] + w[6]));
  if (w[7] != 0) p = fmt_int_bounded(wstr_copy_bounded(p, end, lang(L_REWARD_W7)), end, clamp_int(w[7]));
  if (w[8] != 0) p = wstr_copy_bounded(fmt_int_bounded(wstr_copy_bounded(p, end, lang(L_REWARD_W8)), end, clamp_int(w[8])), end, u"%");
  return p;
}

int32_t wui_label_height(int32_t x, int32_t y) { return world_site_level(x, y) * 40 + 150; }

bool wui_hero_available(int32_t n) {
  if (n < 0 || n > 7) return false;
  int32_t item = 16 + n;
  if (squad_item_holders(item) > 0 || squad_stash_count_item(item) > 0) return true;
  int32_t count = math_imin(math_imax(0, squad_count), SQUAD_ROSTER_MAX);
  for (int32_t i = 0; i < count; i++)
    if (squad_roster[i].name_index == SQUAD_HERO_FIRST_SLOT + n && squad_is_hero(&squad_roster[i])) return true;
  return false;
}

bool wui_marker5_at(int32_t x, int32_t y) {
  int32_t n = math_imin(math_imax(0, world_site_marker_count), SERVER_MARKERS_MAX);
  for (int32_t i = 0; i < n; i++)
    if (world_site_markers[i].x == x && world_site_markers[i].y == y && world_site_markers[i].kind == 5) return true;
  return false;
}

char16_t* wui_point_cache_text(char16_t* dst, char16_t* end, int32_t amount) {
  return fmt_int_bounded(wstr_copy_bounded(dst, end, cat(984)), end, amount);
}

// ---- the panel ----------------------------------------------------------------------------------------

float wui_engaged_event_panel(int32_t x, int32_t y) {
  float s = ui_scale > 0.0f ? ui_scale : 1.0f;
  return engaged_event_panel(frame_of(s, (float)screen_w / s), x, y);
}

float wui_cell_panel(float scale, float W) {
  int32_t x, y;
  if (wui_selected) {
    x = wui_selected_x, y = wui_selected_y;
  } else if (!wui_column_hovered_cell(&x, &y)) {
    return (float)WUI_PANEL_TOP;
  }
  Frame F = frame_of(scale, W);
  float start;
  float bottom;  // where the WORLD screen goes on when no buttons follow
  const WorldEvent* e;
  int32_t poi, base, object;
  const ServerSite* site;
  if (is_engaged_cell(x, y)) {
    start = engaged_event_panel(F, x, y);
    bottom = 296.0f;
  } else if ((poi = world_poi_at(x, y)) >= 0) {
    wui_poi_info(poi, scale, W);
    start = bottom = 254.0f;
  } else if ((e = world_event_at(x, y)) != nullptr) {
    start = bottom = event_panel(F, e);
  } else if (wui_selected && (base = world_base_index_at(x, y)) >= 0) {
    start = bottom = wui_outpost_panel(F.x0, (float)WUI_PANEL_TOP, (float)WUI_PANEL_WIDTH, base, x, y, 0);
  } else if (wui_selected && (object = world_object_index_at(x, y)) >= 0) {
    int32_t h = wui_object_panel(F.x0, (float)WUI_PANEL_TOP, (float)WUI_PANEL_WIDTH, object, 0);
    start = bottom = (float)(WUI_PANEL_TOP + math_imax(0, h) + 8);
  } else if ((site = world_server_site_at(x, y)) != nullptr && site->kind != 2) {
    start = bottom = wui_site_dialog(site, scale, W);
  } else if (world_cell_explored(x, y)) {
    start = cell_description(F, x, y, &bottom);
  } else {
    start = bottom = unexplored_panel(F, x, y);
  }
  if (!wui_selected || start <= 0.0f) return bottom;
  return buttons_under(F, x, y, start);
}

// The object dialog at the bottom centre of the WORLD screen: when the airship meets something at
// its target cell (a site, another player's building, another airship, a raid, an engaged event, a
// marked cell, a block cell), it names what it met, warns when a real
// player stands on the other side, and offers to fight by hand or automatically, to challenge or
// board another airship, or to leave. While it is open it takes every click its buttons leave.
#include "worldui/world_panels.h"

#include "aircombat/aircombat.h"
#include "app/input.h"
#include "app/update.h"
#include "battle/mapgen.h"
#include "battle/unit.h"
#include "core/math.h"
#include "data/rules.h"
#include "data/tables.h"
#include "net/encounters.h"
#include "net/net.h"
#include "net/profile_msgs.h"
#include "net/server_tables.h"
#include "net/social.h"
#include "sound/sound.h"
#include "squad/goals.h"
#include "squad/squad.h"
#include "squad/workshop.h"
#include "world/cell_model.h"
#include "world/cells.h"
#include "world/encounter.h"
#include "world/events.h"
#include "world/server_lists.h"
#include "world/ship.h"
#include "world/world.h"
#include "worldui/panel_text.h"
#include "worldui/worldui.h"

using namespace wpanel;

int32_t wui_ability_used = 0, wui_ability_x = 0, wui_ability_y = 0;
float wui_ability_cooldown = 0.0f;
int32_t wui_ambush_flag = 0;
uint32_t wui_dialog_ship_id = 0;

namespace {

// Language-block texts of the dialog (byte positions).
enum {
  L_RAID = 34482, L_CLOSE_QUOTE = 22860, L_TYPE_MARK = 33058, L_SEPARATOR = 35958,
  L_SERVER_SHIP = 50840, L_DUEL = 50996, L_BOARD = 51024, L_FORCED = 51040, L_NO_LEAVE = 230,
};

enum {
  ABILITY_SHIP_TYPE = 5,
  ABILITY_ACTION = 18,        // MSG_PLAYER_ACTION's action for the ability
};
constexpr float ABILITY_COOLDOWN_S = 2.6f;

// Where the dialog stands this frame: its centre X and width w (660 where the screen has the
// room); k scales the offsets and widths of the buttons of a narrowed dialog (1 at full width).
struct Frame {
  float s, W, X, w, k;
};

// A centred line; a narrowed dialog shrinks it to its width.
void centred(const Frame& F, float y, float size, const char16_t* t, const float* c) {
  if (F.w < 660.0f) size = fit_size(t, size, 10.0f, F.w - 24.0f);
  text_at(F.X, y, size, t, c, 1.0f, 1);
}

bool connected() { return net_state == NET_ONLINE; }
int32_t ready_members() { return unit_squad_ready_count(); }

const char16_t* visual_name(int32_t kind) {
  return kind >= 0 && kind < MAPGEN_KIND_COUNT && mapgen_kind_table[kind].name ? mapgen_kind_table[kind].name : u"";
}

// The nick of an airship or captured-site record (12 units from the offset, unit 11 forced 0).
void record_nick(const uint8_t* r, char16_t out[12]) {
  for (int32_t k = 0; k < 11; k++) out[k] = (char16_t)(r[2 * k] | r[2 * k + 1] << 8);
  out[11] = 0;
}

// The airship the world status names while its state byte is on (its id right before the name).
bool is_designated(uint32_t id) {
  return net_world_status_received && net_world_status[3] != 0 && data_read_u32(net_world_status + 4) == id;
}

// A captured site carries no protection flag of its own (its flags byte keeps only the visible
// bit), so its owner's protection cannot be seen here and never refuses a fight.
bool site_protected(int32_t captured) { return false; }

// The event being engaged, and whether it is the player's engaged server event.
const WorldEvent& target_event() { return world_engage_target; }
bool special_event(int32_t sub) {
  return sub == 6 && contract_is_special(target_event().id, target_event().kind);
}

// An engaged event costs more action points than the player has.
bool points_short(int32_t sub) {
  return sub == 6 && online_mode && world_points_enabled && world_event_point_cost(&target_event()) > world_action_points;
}

// ---- the parts drawn for every sub-state --------------------------------------------------------

void warning_box(const Frame& F, int32_t sub, int32_t x, int32_t y, const uint8_t* ship) {
  if (!online_mode) return;
  bool player = false;
  if (sub == 3) {
    player = ship && !wui_is_npc_id(data_read_u32(ship));
  } else if (sub == 2) {
    uint32_t owner = world_cell_owner(x, y);
    player = owner != 0 && !world_is_own_id(owner) && !wui_is_npc_id(owner);
  } else if (sub == 1) {
    int32_t i = world_captured_site_at(x, y);
    player = world_visible_site_at(x, y) && i >= 0 && !site_protected(i) &&
             !wui_is_npc_id(data_read_u32(world_sites[i] + 8));
  }
  if (!player) return;
  ui_panel((F.X - F.w / 2.0f) * F.s, 596.0f * F.s, F.w * F.s, 44.0f * F.s, 0.95f);
  centred(F, 600.0f, 17.0f, cat(2188), WARN);
  centred(F, 622.0f, 14.0f, cat(2189), DIM);
}

void title_of(int32_t sub, int32_t x, int32_t y, const uint8_t* ship, Line& t) {
  switch (sub) {
    case 6: t.add(world_event_title(&target_event())); break;
    case 1: t.add(cat(world_site_exists(x, y) ? 1253 : 1254)); break;
    case 11: t.add(cat(1049)); break;
    case 8: t.add(cat(1050)); break;
    case 4: t.add(world_event_prompt.raid ? lang(L_RAID) : cat(1256)); break;
    case 3: {
      uint32_t id = ship ? data_read_u32(ship) : 0;
      if (ship && world_is_reserved_id(id)) t.add(cat(2644));
      else if (ship && wui_is_npc_id(id)) t.add(cat(1257));
      else if (ship && is_designated(id)) t.add(cat(1258));
      else t.add(cat(1259));
      break;
    }
    case 2: t.add(cat(837 + (world_building_kind(x, y) & 7))); break;
    default: break;
  }
}

void detail_line(const Frame& F, int32_t sub, int32_t x, int32_t y, const uint8_t* ship, bool special) {
  Line d;
  if (sub == 6) {
    const WorldEvent& e = target_event();
    if (special) {
      Line desc;
      desc.p = contract_description_text(desc.b, desc.end, e.id);
      float room = F.w - 40.0f;
      if (width_of(18.0f, desc.text()) > room) ui_text_wrapped(F.X - room / 2.0f, 646.0f, room, 18.0f, desc.text(), NORMAL[0], NORMAL[1], NORMAL[2]);
      else centred(F, 664.0f, 18.0f, desc.text(), NORMAL);
      d.add(visual_name(world_site_type(&e)));
    } else {
      d.add(cat(1000 + math_imax(0, math_imin(10, e.kind))));
    }
    d.add(cat(1217)).num(world_event_level(&e));
    if (!special) d.add(lang(L_SEPARATOR)).add(visual_name(world_site_type(&e)));
  } else if (sub == 3) {
    if (!ship) {
      d.add(cat(1260));
    } else {
      char16_t nick[12];
      record_nick(ship + 12, nick);
      if (wui_is_npc_id(data_read_u32(ship))) {
        d.add(nick).add(cat(1265)).num(ship[69]).add(cat(1266)).num(wui_own_ship_power());
      } else {
        d.add(nick).add(cat(1261)).num(ship[67]).add(cat(1262));
        int32_t level = ship[37] | ship[38] << 8;
        if (level != 0) d.add(cat(1263)).num(level);
        if (ship[36] & 1) d.add(cat(1264));
      }
    }
  } else {
    int32_t i = world_captured_site_at(x, y);
    uint32_t owner = world_cell_owner(x, y);
    bool foreign_building = sub == 2 && i >= 0 && owner != 0 && !world_is_own_id(owner);
    bool enemy_site = sub == 1 && i >= 0 && world_enemy_site_at(x, y);
    if (foreign_building || enemy_site) {
      char16_t nick[12];
      record_nick(world_sites[i] + 12, nick);
      d.add(cat(1267)).add(nick);
      int32_t level = world_site_garrison[i] & 0xFF;
      if (level != 0) d.add(cat(1268)).num(level);
      if (site_protected(i)) d.add(cat(1269));
    } else {
      int32_t value = sub == 1 || sub == 11 ? world_site_level(x, y) : world_cell_danger(x, y);
      // The type's name stands in the quotation marks the language text opens.
      d.add(cat(1270)).num(value).add(lang(L_TYPE_MARK)).add(visual_name(world_cell_visual_type(x, y))).add(lang(L_CLOSE_QUOTE));
    }
  }
  centred(F, 696.0f, special ? 18.0f : 21.0f, d.text(), NORMAL);
}

// Whether the other side may be fought at all.
bool fight_allowed(int32_t sub, int32_t x, int32_t y, const uint8_t* ship) {
  if (sub == 1 || sub == 2) {
    int32_t i = world_captured_site_at(x, y);
    if (i >= 0) {
      uint32_t owner = data_read_u32(world_sites[i] + 8);
      if (owner != 0 && !world_is_own_id(owner) && site_protected(i)) return false;
    }
    return true;
  }
  if (sub == 3) {
    if (!ship) return false;
    uint32_t id = data_read_u32(ship);
    bool f = !(ship[36] & 1);
    if (is_designated(id)) f = true;
    if (world_is_group_member(id)) f = false;
    return f;
  }
  return true;
}

// Whether the dialog can be left: a raid the player must fight and an ambush cannot.
static bool dialog_leavable() {
  int32_t sub = world_substate;
  return !((sub == 4 && !world_event_prompt.raid) || (sub == 1 && wui_ambush_flag));
}

// The dialog's Leave, where it is offered.
static void dialog_leave() {
  if (!dialog_leavable()) return;
  world_substate = 0;
  world_event_prompt.raid = 0;
}

static int32_t dialog_key(int32_t vk) {
  if (vk != 0x1B) return 0;
  dialog_leave();
  return 1;
}

// ---- another airship --------------------------------------------------------------------------------

int32_t ship_dialog(const Frame& F, int32_t x, int32_t y, const uint8_t* ship, bool f) {
  uint32_t id = ship ? data_read_u32(ship) : 0;
  bool member = ship && world_is_group_member(id);
  bool line_taken = false;
  if (member) {
    centred(F, 724.0f, 16.0f, cat(1276), WARN);
    line_taken = true;
  } else if (ship && world_is_friend(id)) {
    centred(F, 724.0f, 16.0f, cat(1277), GOOD);
    line_taken = true;
  }
  bool clicked = false;
  bool server_ship = data_rules[2656] != 0 && ship && wui_is_npc_id(id) && !world_is_reserved_id(id) && ship[70] != 1;
  if (server_ship) {
    if (!line_taken) centred(F, 724.0f, 14.0f, lang(L_SERVER_SHIP), DIM);
    if (ui_button(F.X - 320.0f * F.k, 750.0f, 210.0f * F.k, 50.0f, lang(L_DUEL), f && connected(), 19.0f)) {
      battle_cell_x = x, battle_cell_y = y;
      wui_dialog_ship_id = id;
      wui_send_challenge(id, 0);
      clicked = true;
    }
    if (ui_button(F.X - 105.0f * F.k, 750.0f, 210.0f * F.k, 50.0f, lang(L_BOARD), f && connected() && ready_members() > 0, 19.0f)) {
      wui_dialog_ship_id = id;
      battle_cell_x = x, battle_cell_y = y;
      crew_start(ship);
      clicked = true;
    }
    if (ui_button(F.X + 110.0f * F.k, 750.0f, 210.0f * F.k, 50.0f, cat(1280), 1, 19.0f)) clicked = true;
  } else {
    if (!line_taken) centred(F, 724.0f, 16.0f, cat(1278), DIM);
    if (wui_dialog_button(F.X - 310.0f * F.k, 750.0f, 300.0f * F.k, cat(1279), f && connected())) {
      wui_send_challenge(id, 0);
      clicked = true;
    }
    if (wui_dialog_button(F.X + 10.0f * F.k, 750.0f, 300.0f * F.k, cat(1280), 1)) clicked = true;
  }
  if (clicked) world_substate = 0;
  else input_click = 0;
  return 1;
}

// ---- every other sub-state ----------------------------------------------------------------------------

// The scout ability of airship type 5; the dialog stays whole in the frame its button is used in.
void ability_button(const Frame& F, int32_t x, int32_t y) {
  int32_t charges = base_workshop_tier;
  bool used_here = wui_ability_used && wui_ability_x == x && wui_ability_y == y;
  Line label;
  if (used_here) label.add(cat(1281));
  else if (wui_ability_cooldown > 0.0f) label.add(cat(1282));
  else label.add(cat(1283)).num(charges);
  int32_t enabled = charges >= 1 && !used_here && wui_ability_cooldown <= 0.0f && net_request_cooldown <= 0.0f;
  if (ui_button(F.X + 140.0f * F.k, 682.0f, 180.0f * F.k, 40.0f, label.text(), enabled, 16.0f)) {
    net_send_action(ABILITY_ACTION, 0, 0);
    base_workshop_tier = math_imax(0, charges - 1);
    wui_ability_x = x, wui_ability_y = y;
    wui_ability_used = 0;
    wui_ability_cooldown = ABILITY_COOLDOWN_S;
    snd_tone(300.0f, 120.0f, 0.3f, 0.3f, WAVEFORM_SAW);
    return;
  }
  if (charges <= 0 && !used_here) text_at(F.X + 230.0f * F.k, 726.0f, 12.0f, cat(1284), DIM, 1.0f, 1);
}

int32_t other_dialog(const Frame& F, int32_t sub, int32_t x, int32_t y, bool f) {
  if (online_mode && profile_airship_type() == ABILITY_SHIP_TYPE && sub == 1) ability_button(F, x, y);
  bool e = f && wui_ability_cooldown <= 0.0f && (sub == 4 || ready_members() > 0);
  if (points_short(sub)) {
    Line l;
    l.add(cat(1285)).num(world_event_point_cost(&target_event())).add(cat(1286)).num(world_action_points);
    centred(F, 806.0f, 18.0f, l.text(), WARN);
    e = false;
  }
  if (sub == 11) centred(F, 722.0f, 18.0f, cat(1292), NORMAL);
  else if (sub == 8) centred(F, 722.0f, 18.0f, cat(1293), NORMAL);
  int32_t kind = sub == 8 ? 12 : sub == 11 ? 15 : sub;
  // The three buttons stay drawn in the frame of a click on one of them (the click goes to one
  // only), also when it closes the dialog.
  for (int32_t mode = 0; mode < 2; mode++) {
    float bx = F.X + (mode == 0 ? -310.0f : -100.0f) * F.k;
    if (wui_dialog_button(bx, 750.0f, 200.0f * F.k, cat(mode == 0 ? 1295 : 1296), e)) world_begin_encounter(kind, mode);
  }
  if (sub == 1 && wui_ambush_flag) centred(F, 722.0f, 19.0f, lang(L_FORCED), WARN);
  bool held = !dialog_leavable();
  if (wui_dialog_button(F.X + 110.0f * F.k, 750.0f, 200.0f * F.k, held ? lang(L_NO_LEAVE) : cat(1280), !held)) {
    dialog_leave();
    return 1;
  }
  input_click = 0;
  return 1;
}

}  // namespace

bool wui_dialog_button(float x, float y, float w, const char16_t* label, int32_t enabled) {
  return ui_button(x, y, w, 50.0f, label, enabled, 23.0f) != 0;
}

bool wui_is_npc_id(uint32_t id) { return id >= WORLD_NON_PLAYER_ID; }

int32_t wui_own_ship_power() {
  int32_t k = ((profile_airship_type() % 7) + 7) % 7;
  const uint8_t* row = k < 6 ? net_ship_stats + 6 * k : net_ship_stats2;
  int32_t sum = 0;
  for (int32_t i = 0; i < 6; i++) sum += row[i];
  // Each type's built-in share is its class number and one.
  return sum / 5 + ship_type_class(k) + 1;
}

// The dialog's panel ends 830 units down, whether it is the usual one (190 high from 640) or a
// special event's (230 from 600).
static const float DIALOG_BOTTOM = 830.0f;

bool wui_object_dialog_box(float W, float box[4]) {
  int32_t sub = world_substate;
  if (sub == 0 || sub == 10 || sub == 12) return false;
  const BottomDialog place = bottom_dialog_place(W, 660.0f);
  box[0] = place.X - place.w / 2.0f, box[2] = place.X + place.w / 2.0f;
  box[1] = special_event(sub) ? 600.0f : 640.0f, box[3] = DIALOG_BOTTOM;
  return true;
}

// A dialog that cannot be left (the raid the player must fight, an ambush) stays open while a frame
// does not draw it: the player comes back to it.
UiWindow wui_object_dialog_window = {"dialog of what the airship met",
                                     [] { return world_substate != 0 && world_substate != 10 && world_substate != 12; },
                                     dialog_leave, dialog_key, nullptr, 0, 0, [] { return !dialog_leavable(); }};

int32_t wui_object_dialog(float scale, float W) {
  int32_t sub = world_substate;
  if (sub == 0 || sub == 10 || sub == 12) return 0;
  ui_window_drawn(&wui_object_dialog_window);
  ui_set_tall_offset(844.0f);
  // Between the chat and the right-hand column; narrowed where they leave less than 660 units.
  BottomDialog place = bottom_dialog_place(W, 660.0f);
  Frame F{scale, W, place.X, place.w, (place.w - 40.0f) / 620.0f};
  int32_t x = world_target_x, y = world_target_y;
  const uint8_t* ship = sub == 3 ? world_ship_at(x, y) : nullptr;
  bool special = special_event(sub);
  warning_box(F, sub, x, y, ship);
  float top = special ? 600.0f : 640.0f;
  ui_panel((F.X - F.w / 2.0f) * scale, top * scale, F.w * scale, (DIALOG_BOTTOM - top) * scale, 0.95f);
  // It takes every click while it is open.
  ui_claim_screen();
  Line t;
  title_of(sub, x, y, ship, t);
  float size = special || F.w < 660.0f ? fit_size(t.text(), 32.0f, 18.0f, F.w - 30.0f) : 32.0f;
  centred(F, special ? 608.0f : 652.0f, size, t.text(), TITLE);
  detail_line(F, sub, x, y, ship, special);
  // The action points short of an event's cost take the wounded line's place (the fight is
  // refused anyway); the forced fight's line takes the experience line's.
  int32_t wounded = squad_count_wounded(1);
  if (wounded > 0 && !points_short(sub)) {
    Line w;
    w.add(cat(1271)).num(wounded).add(cat(ready_members() > 0 ? 1272 : 1273));
    centred(F, 806.0f, 16.0f, w.text(), WARN);
  }
  if (sub == 1 && world_site_exists(x, y) && !wui_ambush_flag) {
    Line xp;
    xp.add(cat(1274)).num(wui_label_height(x, y));
    centred(F, 722.0f, 19.0f, xp.text(), GOOD);
  }
  if (sub == 6) {
    Line r;
    if (world_is_engaged_event(&target_event())) r.p = wui_engaged_event_reward_text(r.b);
    else r.p = world_event_reward_text(r.b, r.end, &target_event());
    int32_t cost = world_event_point_cost(&target_event());
    if (online_mode && world_points_enabled && cost > 0) r.add(cat(1275)).num(cost);
    centred(F, special ? 720.0f : 722.0f, fit_size(r.text(), 19.0f, 13.0f, F.w - 20.0f), r.text(), GOOD);
  }
  bool f = fight_allowed(sub, x, y, ship);
  if (sub == 3) return ship_dialog(F, x, y, ship, f);
  return other_dialog(F, sub, x, y, f);
}

// Duels between players: the server's duel messages and statuses, the challenge and its waits,
// the rules fingerprint both clients must agree on, the accepter's squad set-up, the host's
// battle with the guest's members as its opponents, the map the host sends and the guest's
// battle built from it, and the stances of the pairing. What runs while the battle is fought is
// battle/duel_stream.cpp. Every payload from the peer is checked for its exact length and role
// before a byte of it is used.
#include "battle/duel.h"

#include <cstring>

#include "aircombat/aircombat.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/log.h"
#include "app/save_files.h"
#include "battle/actions.h"
#include "battle/battle.h"
#include "battle/combat.h"
#include "battle/grid.h"
#include "battle/loot.h"
#include "battle/mapgen.h"
#include "battle/setup.h"
#include "battle/start.h"
#include "battle/turns.h"
#include "core/math.h"
#include "core/rng.h"
#include "core/text.h"
#include "data/rules.h"
#include "data/tables.h"
#include "net/catalogue.h"
#include "net/handlers.h"
#include "net/net.h"
#include "net/pump.h"
#include "render/camera.h"
#include "scene/fx.h"
#include "sound/sound.h"
#include "squad/base.h"
#include "squad/goals.h"
#include "platform/plat.h"
#include "squad/squad.h"
#include "ui/notify.h"
#include "world/encounter.h"
#include "world/world.h"

int32_t battle_duel = 0;
float battle_arena_column = 12.0f;

int32_t duel_challenge_state = 0;
float duel_wait_time = 0.0f;
float duel_invite_time = 0.0f;
uint32_t duel_invite_id = 0;
char16_t duel_invite_nick[DUEL_NICK_UNITS];
char16_t duel_opponent_name[DUEL_NICK_UNITS];
uint8_t duel_stances = 0;
uint8_t duel_setup[DUEL_SETUP_BYTES];
int32_t duel_setup_count = 0;
int32_t duel_setup_rows[DUEL_MEMBERS_MAX];
int32_t duel_host_count = 0, duel_guest_count = 0;
int32_t duel_outcome = 0;
int32_t duel_role = 0;

void duel_reset() {
  duel_leave_air_modes();
  battle_duel = 0;
  battle_arena_column = 12.0f;
  duel_challenge_state = 0;
  duel_wait_time = duel_invite_time = 0.0f;
  duel_invite_id = 0;
  std::memset(duel_invite_nick, 0, sizeof duel_invite_nick);
  std::memset(duel_opponent_name, 0, sizeof duel_opponent_name);
  duel_stances = 0;
  std::memset(duel_setup, 0, sizeof duel_setup);
  duel_setup_count = 0;
  std::memset(duel_setup_rows, 0, sizeof duel_setup_rows);
  duel_host_count = duel_guest_count = 0;
  duel_outcome = 0;
  duel_role = 0;
  duel_stream_reset();
  duel_turn_clock = 0.0f;
  duel_surrender_prompt = 0;
  std::memset(duel_target_x, 0, sizeof duel_target_x);
  std::memset(duel_target_z, 0, sizeof duel_target_z);
  std::memset(duel_sent_grid_a, 0, sizeof duel_sent_grid_a);
  std::memset(duel_sent_grid_b, 0, sizeof duel_sent_grid_b);
}

// The waits of the challenge, in seconds.
static const float WAIT_CHALLENGE = 24.0f, WAIT_PAIRED = 8.0f, WAIT_SETUP_SENT = 10.0f, INVITE_SECONDS = 20.0f;

static const char16_t* catalogue(int32_t n) { return n >= 0 && n < CATALOG_SLOTS ? catalog_text[n] : u""; }

void duel_put_u32(uint8_t* p, uint32_t v) {
  for (int32_t i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}
void duel_put_f32(uint8_t* p, float v) {
  uint32_t bits;
  std::memcpy(&bits, &v, 4);
  duel_put_u32(p, bits);
}
float duel_get_f32(const uint8_t* p) {
  uint32_t bits = data_read_u32(p);
  float v;
  std::memcpy(&v, &bits, 4);
  return v;
}
static int32_t get_i32(const uint8_t* p) { return (int32_t)data_read_u32(p); }

// A nick from a message: 12 units, the last one always 0.
static void copy_nick(char16_t* dst, const uint8_t* src) {
  for (int32_t i = 0; i < DUEL_NICK_UNITS; i++) dst[i] = (char16_t)(src[2 * i] | src[2 * i + 1] << 8);
  dst[DUEL_NICK_UNITS - 1] = 0;
}

// ---- the index mapping ----

int32_t duel_index_from_host(int32_t k) {
  if (k >= 0 && k < duel_host_count) return k + duel_guest_count;
  if (k >= duel_host_count && k < duel_host_count + duel_guest_count) return k - duel_host_count;
  return k;
}

int32_t duel_index_to_host(int32_t k) {
  if (k >= 0 && k < duel_guest_count) return k + duel_host_count;
  if (k >= duel_guest_count && k < duel_guest_count + duel_host_count) return k - duel_guest_count;
  return k;
}

// ---- sending ----

void duel_send_relay(const uint8_t* payload, int32_t len) {
  static uint8_t message[3 + DUEL_RELAY_MAX_PAYLOAD];
  if (!payload || len < 1 || len > DUEL_RELAY_MAX_PAYLOAD) return;
  int32_t total = len + 3;
  message[0] = (uint8_t)total;
  message[1] = (uint8_t)(total >> 8);
  message[2] = MSG_DUEL_RELAY;
  std::memcpy(message + 3, payload, (size_t)len);
  net_send(message, total);
}

static void send_status(int32_t status) { net_send_byte(MSG_DUEL_STATUS, status); }

// ---- the rules fingerprint ----

namespace {
struct Fnv {
  uint32_t h = 2166136261u;
  void add(uint32_t v) { h = (h ^ v) * 16777619u; }
  void rules(int32_t first, int32_t last) {
    for (int32_t i = first; i <= last; i++) add((uint32_t)data_rules[i]);
  }
  void consts(int32_t first, int32_t last) {
    for (int32_t i = first; i <= last; i++) add((uint32_t)battle_rule_const[i]);
  }
};
}  // namespace

uint32_t duel_rules_fingerprint() {
  Fnv f;
  f.rules(1543, 1823);
  f.rules(1939, 2467);
  f.consts(0, 198);     // the battle rule constants
  f.consts(208, 270);   // the 63 combat constants
  f.add(10);
  f.consts(200, 205);   // the 6 battle option values
  f.rules(633, 1021);
  f.add(11);
  f.rules(1060, 1088);  // sight parameters 0..28
  f.rules(1089, 1092);  // item rule values 0..3
  f.rules(1093, 1095);  // world rule values 0..2
  f.rules(1096, 1107);  // terrain parameters 0..11
  f.rules(1190, 1200);  // level parameters 0..10
  f.rules(1396, 1426);
  f.rules(1451, 1470);
  return f.h;
}

// ---- the accepter's set-up ----

// The roster rows that go into the duel: the selected members in roster order, at most 7; a
// member still recovering from wounds only when no selected member is ready.
static int32_t pick_rows(int32_t* rows) {
  squad_trim_selection();
  int32_t n = 0;
  for (int32_t pass = 0; pass < 2 && n == 0; pass++) {
    for (int32_t r = 0; r < squad_count && r < SQUAD_ROSTER_MAX && n < DUEL_MEMBERS_MAX; r++) {
      if (!squad_selected[r]) continue;
      if (pass == 0 && squad_recovery_left(r) > 0) continue;
      rows[n++] = r;
    }
  }
  return n;
}

void duel_build_setup() {
  std::memset(duel_setup, 0, sizeof duel_setup);
  duel_setup_count = pick_rows(duel_setup_rows);
  duel_setup[0] = DUEL_PAY_SETUP;
  duel_setup[1] = (uint8_t)duel_setup_count;
  duel_put_u32(duel_setup + 2, duel_rules_load() ? duel_rules_fingerprint() : 0u);
  int32_t u4 = base_upgrade_levels[4], u3 = base_upgrade_levels[3];
  for (int32_t k = 0; k < duel_setup_count; k++) {
    int32_t row = duel_setup_rows[k];
    Unit c = squad_roster[row];
    squad_unit_stats(&c, squad_gear_grades[row]);
    uint8_t* m = duel_setup + 6 + DUEL_MEMBER_BYTES * k;
    int32_t health = math_imax(1, math_imin(15, (squad_health_percent(row) + 5) / 10));
    m[0] = (uint8_t)c.kind;
    m[1] = (uint8_t)(health << 4 | (c.level & 15));
    m[2] = (uint8_t)c.weapon;
    m[3] = (uint8_t)(c.item2 < 0 ? 255 : c.item2);
    m[4] = (uint8_t)(c.look & 0xFF);
    m[5] = (uint8_t)(((c.look >> 8) & 15) << 4 | (c.name_index & 15));
    duel_put_u32(m + 6, (uint32_t)c.max_hp);
    duel_put_u32(m + 10, (uint32_t)c.accuracy);
    duel_put_u32(m + 14, (uint32_t)c.mobility);
    m[18] = (uint8_t)math_imin(7, squad_skill_bonus(&c, 7) + u4 + 1);
    int32_t v;
    if (c.kind == 18) v = 2 + (u4 > 1);
    else if (c.kind == 20) v = 1 + (u4 > 1);
    else if (c.kind == 19) v = 1;
    else v = u3 + 2 + (profile_airship_type() == 4 ? 1 : 0);
    m[19] = (uint8_t)math_imax(0, math_imin(7, squad_skill_bonus(&c, 8) + v));
    m[20] = squad_gear_grades[row];
    m[21] = (uint8_t)row;
    duel_put_u32(m + 22, (uint32_t)c.look);
  }
}

// ---- the host's opponents from the set-up ----

// The opponent's numbers are taken within what a soldier can have, so that no value from the
// peer can overflow the battle's arithmetic.
static int32_t clamp_word(const uint8_t* p, int32_t lo, int32_t hi) { return math_imax(lo, math_imin(hi, get_i32(p))); }

// A free cell scored for the next opponent: cover, a row before the last four, near the arena's
// point and close to those already placed.
static float placement_score(int32_t x, int32_t y) {
  float s = 3.0f * (float)bmap_cell_best_cover(x, y) + (y < 21 ? 1.0f : 0.0f);
  if (battle_score_mode) {
    s -= (float)(math_iabs(y - battle_score_y) + math_iabs(x - battle_score_x)) / 2.0f;
    if (y < battle_score_y - 1) s -= 2.0f;
  }
  int32_t n = math_imax(0, math_imin(battle_unit_count, BATTLE_UNIT_SLOTS));
  for (int32_t j = 0; j < n; j++) {
    const Unit* o = &battle_units[j];
    if (o->side == 1 && math_iabs(o->cell_x - x) + math_iabs(o->cell_y - y) > 7) s -= 1.0f;
  }
  return s;
}

void battle_place_duel_squad() {
  int32_t count = math_imin(duel_setup_count, DUEL_MEMBERS_MAX);
  int32_t placed = 0;
  for (int32_t i = 0; i < count; i++) {
    int32_t bx = -1, by = -1;
    float best = 0.0f;
    for (int32_t t = 0; t < 260; t++) {
      int32_t x = 4 + rng_int(16);
      int32_t y = 16 + rng_int(7);
      if (!bmap_cell_free(x, y)) continue;
      float s = placement_score(x, y);
      if (bx < 0 || s > best) {
        bx = x, by = y;
        best = s;
      }
    }
    if (bx < 0) break;
    Unit* u = unit_spawn(5, bx, by, 70, 1);
    if (!u) break;
    int32_t slot = unit_index_of(u);
    const uint8_t* m = duel_setup + 6 + DUEL_MEMBER_BYTES * i;
    unit_slot_gear_grade[slot] = m[20] <= 3 ? m[20] : 0;
    u->level = math_imin(m[1] & 15, 8);
    u->kind = unit_kind_is_soldier(m[0]) ? m[0] : 1;
    u->weapon = m[2] < ITEM_TYPE_COUNT ? m[2] : 1;
    u->item2 = m[3] < ITEM_TYPE_COUNT ? m[3] : -1;
    u->look = get_i32(m + 22);
    // The roster row names the opposing squad's modifier record; a row no squad has is none.
    if (m[21] < SQUAD_ROSTER_MAX) battle_unit_modifiers_copy(u, m[21], 1);
    u->name_index = (m[5] & 15) % 15;
    u->max_hp = clamp_word(m + 6, 1, 99999);
    int32_t health = m[1] >> 4;
    u->hp = health ? math_imax(1, u->max_hp * math_imin(health, 10) / 10) : u->max_hp;
    u->accuracy = clamp_word(m + 10, -999, 999);
    u->mobility = clamp_word(m + 14, 2, 99);
    u->grenades = math_imin(m[18] & 7, 6);
    u->charges = math_imin(m[19] & 7, 7);
    u->ammo = unit_item_magazine(u->weapon);
    u->item2_ammo = u->item2 >= 0 ? unit_item_magazine(u->item2) : 0;
    u->name = duel_opponent_name;
    u->overwatch = 1;
    u->ap = 0;
    placed++;
  }
  duel_host_count = battle_squad_count;
  duel_guest_count = placed;
  // The arena's wreck and its smoke lie beyond the far edge, behind the point.
  if (battle_score_mode) battle_arena_column = (float)battle_score_x;
}

// ---- stances ----

int32_t duel_stance_outcome(int32_t own, int32_t opponent) { return ((own - opponent) % 3 + 3) % 3; }

static int32_t own_pick() { return duel_stances & 3; }
static int32_t opponent_pick() { return (duel_stances >> 2) & 3; }

void duel_apply_stances() {
  int32_t r = duel_stance_outcome(own_pick(), opponent_pick());
  int32_t n = math_imax(0, math_imin(battle_unit_count, BATTLE_UNIT_SLOTS));
  if (r == 1) {
    for (int32_t i = 0; i < n; i++) {
      Unit* u = &battle_units[i];
      if (!u->alive) continue;
      if (u->side != 0) u->overwatch = 0;
      else u->ap += 1;
    }
  } else if (r == 2) {
    battle_begin_side_turn(1);
    battle_score_start_turn = 9;
  }
}

void duel_announce_stances(int32_t guest) {
  static char16_t text[5 * CATALOG_SLOT_UNITS];
  char16_t* end = text + sizeof text / sizeof text[0];
  int32_t own = math_imin(own_pick(), 2), opp = math_imin(opponent_pick(), 2);
  int32_t r = duel_stance_outcome(own_pick(), opponent_pick());
  char16_t* p = wstr_copy_bounded(text, end, catalogue(2350));
  p = wstr_copy_bounded(p, end, catalogue(2346 + own));
  p = wstr_copy_bounded(p, end, catalogue(2351));
  p = wstr_copy_bounded(p, end, catalogue(2346 + opp));
  int32_t tail = r == 1 ? (guest ? 2353 : 2352) : r == 2 ? (guest ? 2355 : 2354) : 2356;
  wstr_copy_bounded(p, end, catalogue(tail));
  ui_show_banner(text);
  ui_banner_time = 6.0f;
  ui_show_center_banner(catalogue(r == 1 ? 2357 : r == 2 ? 2358 : 2359));
}

// ---- the air modes a duel ends ----

void duel_leave_air_modes() {
  if (air_combat_active) air_leave();
  air_enc_combat_requested = 0;
  if (air_enc_active) {
    air_enc_end();
    cam_dist_target = 15.0f;
  }
}

// ---- the map: sent by the host ----

void duel_send_map() {
  static uint8_t p[DUEL_MAP_BYTES];
  std::memset(p, 0, sizeof p);
  p[0] = DUEL_PAY_MAP;
  p[1] = (uint8_t)duel_host_count;
  p[2] = (uint8_t)duel_guest_count;
  p[3] = (uint8_t)battle_bio;
  p[4] = (uint8_t)math_imax(0, math_imin(BMAP_LIGHTS_MAX, bmap_light_count));
  p[5] = bmap_relief_on ? 1 : 0;
  duel_put_u32(p + 6, duel_rules_fingerprint());
  duel_put_u32(p + 10, bmap_relief_seed);
  std::memcpy(p + DUEL_MAP_LAYER_A, battle_grid.kind, BATTLE_CELLS);
  std::memcpy(p + DUEL_MAP_LAYER_B, battle_grid.object, BATTLE_CELLS);
  std::memcpy(p + DUEL_MAP_GROUND, battle_grid.zone, BATTLE_CELLS);
  for (int32_t i = 0; i < p[4]; i++) {
    const MapLight& l = bmap_lights[i];
    const float v[8] = {l.x, l.height, l.z, l.r, l.g, l.b, l.intensity, l.range};
    for (int32_t k = 0; k < 8; k++) duel_put_f32(p + DUEL_MAP_LIGHTS + 32 * i + 4 * k, v[k]);
  }
  std::memcpy(duel_sent_grid_a, battle_grid.kind, BATTLE_CELLS);
  std::memcpy(duel_sent_grid_b, battle_grid.object, BATTLE_CELLS);
  fx_duel_stream_len = 0;
  duel_state_timer = 0.0f;
  duel_send_relay(p, DUEL_MAP_BYTES);
}

// ---- the set-up received: the challenger becomes the host ----

// Test seam: DV_TEST_DUEL_AUTO=1 lets the host's squad play itself from the start of each duel,
// as three of its own turns run out do; an end-to-end test plays a whole duel with it.
static int32_t test_auto_from_env() {
  static int32_t s_on = -1;
  if (s_on < 0) {
    char buf[4];
    s_on = plat_getenv("DV_TEST_DUEL_AUTO", buf, sizeof buf) && buf[0] == '1' ? 1 : 0;
  }
  return s_on;
}

static void refuse() {
  send_status(DUEL_SEND_REFUSED);
  duel_challenge_state = 0;
  ui_show_banner(catalogue(2360));
  log_line("DUEL refused: the rules differ");
}

static void on_setup(const uint8_t* p, int32_t len) {
  if (len != DUEL_SETUP_BYTES || duel_challenge_state != 2 || battle_duel != 0) return;
  int32_t n = p[1];
  if (n < 1 || n > DUEL_MEMBERS_MAX) return;
  if (!duel_rules_load() || data_read_u32(p + 2) != duel_rules_fingerprint()) {
    refuse();
    return;
  }
  std::memcpy(duel_setup, p, DUEL_SETUP_BYTES);
  duel_setup_count = n;
  duel_challenge_state = 0;
  duel_stream_reset();
  battle_duel = 1;
  duel_role = 1;
  duel_surrender_prompt = 0;
  // A pairing is a duel against the other player's airship.
  battle_start(3, 0);
  if (game_state != PLAY) {
    // The battle could not be set up here (its rules are missing): the duel is refused.
    battle_duel = 0;
    battle_special_mode = 0;
    refuse();
    return;
  }
  duel_turn_clock = 60.0f;
  duel_apply_stances();
  battle_apply_start_wounds();
  duel_send_map();
  duel_send_state();
  log_printf("DUEL host squad=%d opponents=%d map=%d", duel_host_count, duel_guest_count, battle_bio);
  if (test_auto_from_env()) {
    battle_auto_play = 1;
    log_line("TEST the host's squad plays itself");
  }
}

// ---- the map received: the accepter becomes the guest ----

// A light of the host's map is used only when every value of it is finite and within what a
// lamp of the map can be.
static int32_t light_ok(const float* v) {
  static const float lo[8] = {-1.0f, -5.0f, -1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f};
  static const float hi[8] = {27.0f, 30.0f, 27.0f, 10.0f, 10.0f, 10.0f, 100.0f, 60.0f};
  for (int32_t k = 0; k < 8; k++) {
    if (!(v[k] >= lo[k] && v[k] <= hi[k])) return 0;  // also false for a NaN
  }
  return 1;
}

// Everything the last battle left: units, lists, marks and per-slot tables.
static void guest_clear_battle() {
  battle_clear_slot_tables();
  battle_unit_count = 0;
  std::memset(unit_slot_gear_grade, 0, sizeof unit_slot_gear_grade);
  std::memset(battle_unit_flash, 0, sizeof battle_unit_flash);
  for (int32_t i = 0; i < BATTLE_UNIT_SLOTS; i++) {
    fx_muzzle_clear(i);
    unit_pose_clear(i);
    unit_slot_row[i] = -1;
  }
  battle_loot_count = 0;
  battle_loot_reset();
  battle_point_count = 0;
  act_clear();
  fx_particle_count = fx_text_count = fx_tracer_count = fx_light_count = 0;
  battle_obj = 0;
  battle_turn_limit = 0;
  battle_exit_mode = 0;
  battle_craft_mode = 0;
  battle_flare = 0;
  battle_vip_rule = 0;
  battle_vip_unit = battle_exit_unit = -1;
  battle_barrage_calls = 0;
  battle_result_countdown = 0;
  battle_auto_play = 0;
  battle_deploy_phase = 0;
  battle_deploy_grab = battle_deploy_pick = -1;
  battle_crit_film_clear();
}

static void on_map(const uint8_t* p, int32_t len) {
  if (len != DUEL_MAP_BYTES || duel_challenge_state != 3 || battle_duel != 0) return;
  if (!duel_rules_load() || data_read_u32(p + 6) != duel_rules_fingerprint()) {
    refuse();
    return;
  }
  int32_t host = p[1], guest = p[2], kind = p[3], lights = p[4], relief = p[5];
  if (host < 1 || host > DUEL_MEMBERS_MAX || guest < 1 || guest > DUEL_MEMBERS_MAX || kind > 20 ||
      lights > BMAP_LIGHTS_MAX || relief > 1)
    return;
  duel_challenge_state = 0;
  duel_stream_reset();
  duel_host_count = host;
  duel_guest_count = guest;
  wstr_copy_bounded(battle_title, battle_title + BATTLE_TITLE_UNITS, catalogue(2361));
  battle_bio = kind;
  battle_world_map = kind;
  battle_world_mission = 0;
  base_offer_chosen = 0;
  world_encounter_kind = 5;
  battle_world_condition = -1;
  guest_clear_battle();
  // The host's map: its three layers, a kind or object code the map cannot hold cleared, the
  // relief from its seed, the platforms and wall heights from the layers.
  for (int32_t c = 0; c < BATTLE_CELLS; c++) {
    uint8_t a = p[DUEL_MAP_LAYER_A + c], b = p[DUEL_MAP_LAYER_B + c];
    battle_grid.kind[c] = a > 2 ? 0 : a;
    battle_grid.object[c] = b > 60 ? 0 : b;
    battle_grid.zone[c] = p[DUEL_MAP_GROUND + c];
  }
  std::memset(bmap_wall_height, 0, sizeof bmap_wall_height);
  bmap_building_count = 0;
  relief_build(data_read_u32(p + 10), relief);
  relief_flatten();
  mapgen_wall_heights();
  bmap_light_count = 0;
  for (int32_t i = 0; i < lights; i++) {
    float v[8];
    for (int32_t k = 0; k < 8; k++) v[k] = duel_get_f32(p + DUEL_MAP_LIGHTS + 32 * i + 4 * k);
    if (!light_ok(v)) continue;
    MapLight& l = bmap_lights[bmap_light_count++];
    l.x = v[0], l.height = v[1], l.z = v[2], l.r = v[3], l.g = v[4], l.b = v[5], l.intensity = v[6], l.range = v[7];
  }
  // The own squad: the rows of the set-up. Their roster records stand in the slots until the
  // host's first state, so that what the state does not carry (kills, the name slot) comes
  // back to the roster unchanged when the battle is finished.
  battle_squad_count = math_imin(guest, duel_setup_count);
  for (int32_t i = 0; i < battle_squad_count; i++) {
    int32_t row = duel_setup_rows[i];
    battle_squad_rows[i] = row;
    unit_slot_row[i] = (int8_t)row;
    Unit* u = &battle_units[i];
    *u = squad_roster[row];
    u->alive = 0;
    u->side = 0;
    u->cell_x = u->cell_y = u->dest_x = u->dest_y = -1;
    u->pos_x = u->pos_z = -60.0f;
    duel_target_x[i] = duel_target_z[i] = -60.0f;
  }
  battle_turn = 0;
  battle_side_to_move = 1;
  battle_selected_unit = -1;
  battle_order_mode = 0;
  battle_target_unit = -1;
  std::memset(battle_seen, 0, sizeof battle_seen);
  for (int32_t c = 0; c < BATTLE_CELLS; c++) battle_fog[c] = 0.0f;
  battle_intro_timer = 0.0f;
  battle_intro_ship = 0;
  battle_lineup_mode = 0;
  battle_score_mode = 0;
  game_state = PLAY;
  battle_special_mode = 1;
  battle_duel = 2;
  duel_role = 2;
  duel_surrender_prompt = 0;
  cam_focus_x = cam_focus_eased_x = 11.0f;
  cam_focus_z = cam_focus_eased_z = 17.0f;
  cam_dist = cam_dist_target = 15.0f;
  cam_yaw = cam_yaw_target = 0.6f;
  duel_announce_stances(1);
  music_setup(plat_tick_count() ^ data_read_u32(p + 10));
  log_printf("DUEL guest squad=%d host=%d map=%d", battle_squad_count, host, kind);
}

// ---- payloads from the peer ----

void duel_on_relay(const uint8_t* payload, int32_t len) {
  if (!payload || len < 2) return;
  switch (payload[0]) {
    case DUEL_PAY_SETUP: on_setup(payload, len); break;
    case DUEL_PAY_MAP: on_map(payload, len); break;
    case DUEL_PAY_STATE: duel_on_state(payload, len); break;
    case DUEL_PAY_EFFECTS: duel_play_effects(payload, len); break;
    case DUEL_PAY_ORDER:
      if (len == DUEL_ORDER_BYTES) duel_on_order(payload, len);
      break;
    default: break;
  }
}

// ---- the server's statuses ----

static void on_paired(int32_t c) {
  duel_stances = (uint8_t)(c & 15);
  if (duel_challenge_state == 1) {
    duel_challenge_state = 2;
    duel_wait_time = WAIT_PAIRED;
    return;
  }
  duel_invite_time = 0.0f;
  std::memcpy(duel_opponent_name, duel_invite_nick, sizeof duel_opponent_name);
  duel_build_setup();
  duel_send_relay(duel_setup, DUEL_SETUP_BYTES);
  duel_challenge_state = 3;
  duel_wait_time = WAIT_SETUP_SENT;
  duel_host_busy = 1;
}

static void start_machines_duel() {
  duel_stream_reset();
  battle_duel = 4;
  duel_role = 0;
  battle_start(3, 0);
  if (game_state != PLAY) return;  // nothing started: the update step ends the duel
  if (battle_special_mode) duel_apply_stances();
  battle_apply_start_wounds();
}

static void on_result(int32_t c, int32_t amount) {
  int32_t* profile = profile_get();
  int32_t d = amount;
  if (c == 0) d = -math_imin(math_imax(0, profile[PROFILE_CURRENCY2]), d);
  if (!online_mode) profile[PROFILE_CURRENCY2] = squad_add_capped(profile[PROFILE_CURRENCY2], d, PROFILE_CURRENCY2_MAX);
  duel_on_result(c);
  if ((game_state == BASE || game_state == WORLD) && d != 0) {
    char16_t text[CATALOG_SLOT_UNITS + 16];
    char16_t* end = text + sizeof text / sizeof text[0];
    char16_t* p = wstr_copy_bounded(text, end, catalogue(d < 0 ? 2374 : 2375));
    fmt_int_bounded(p, end, math_iabs(d));
    ui_notify(text);
  }
  save_world();
}

static void on_ended() {
  duel_invite_time = 0.0f;
  duel_challenge_state = 0;
  if (battle_duel == 2) {
    battle_duel = 0;
    battle_special_mode = 0;
    if (game_state == PLAY || game_state == WIN || game_state == LOSE) battle_enter_world();
    ui_notify(catalogue(2382));
  } else if (battle_duel == 1 || battle_duel == 4) {
    duel_peer_timed_out = 1;
    duel_result_phase = 2;
    ui_notify(catalogue(2383));
  }
}

static void on_take_over() {
  if (battle_duel == 2) {
    battle_duel = 5;
    battle_landing_snap();
    act_clear();
    ai_unit_cursor = 0;
    battle_result_countdown = 0;
    duel_peer_timed_out = 1;
    duel_result_phase = 0;
    duel_result_sent = 0;
    duel_host_busy = 0;
    duel_order_wait = 0.0f;
    int32_t n = math_imax(0, math_imin(battle_unit_count, BATTLE_UNIT_SLOTS));
    for (int32_t i = 0; i < n; i++) {
      Unit* u = &battle_units[i];
      if (u->cell_x < 0 || u->cell_y < 0) continue;  // a slot the host never showed stays away
      u->dest_x = u->cell_x;
      u->dest_y = u->cell_y;
      u->pos_x = (float)u->cell_x + 0.5f;
      u->pos_z = (float)u->cell_y + 0.5f;
    }
    battle_update_vision();
    ui_show_center_banner(catalogue(2376));
    ui_show_banner(catalogue(2377));
    log_line("DUEL the host left: the guest plays on");
    return;
  }
  if (battle_duel != 0 || duel_challenge_state != 3) return;
  int32_t x, y;
  if (!world_ship_cell_of(duel_invite_id, &x, &y)) {
    send_status(DUEL_SEND_WON);
    return;
  }
  duel_challenge_state = 0;
  battle_cell_x = x;
  battle_cell_y = y;
  duel_stances = 0;
  start_machines_duel();
  ui_show_center_banner(catalogue(2376));
  ui_show_banner(catalogue(2377));
}

static void on_status(int32_t status, int32_t c, int32_t amount) {
  int32_t encounter_shown = air_enc_active;
  if (status != DUEL_ST_PEER_GONE && status != DUEL_ST_TAKE_OVER) duel_leave_air_modes();
  switch (status) {
    case DUEL_ST_PAIRED: on_paired(c); break;
    case DUEL_ST_MACHINES:
      if (duel_challenge_state == 0) break;
      duel_challenge_state = 0;
      duel_stances = (uint8_t)(c & 15);
      ui_notice_text[0] = 0;
      ui_notice_time = 0.0f;
      start_machines_duel();
      break;
    case DUEL_ST_PEER_GONE:
      if (battle_duel != 1) break;
      duel_peer_timed_out = 1;
      ui_notify(catalogue(2371));
      ui_show_banner(catalogue(2372));
      log_line("DUEL the opponent left: the machines play its side");
      break;
    case DUEL_ST_DECLINED:
      duel_challenge_state = 0;
      world_substate = 0;
      ui_notify(catalogue(2373));
      break;
    case DUEL_ST_RESULT: on_result(c, amount); break;
    case DUEL_ST_ENDED:
      on_ended();
      if (encounter_shown) {
        ui_notify(catalogue(2368));
        if (game_state == PLAY) {
          ui_show_center_banner(catalogue(2369));
          ui_show_banner(catalogue(2370));
          ui_banner_time = 5.0f;
        }
      }
      break;
    case DUEL_ST_TAKE_OVER: on_take_over(); break;
    case DUEL_ST_ENCOUNTER:
      duel_invite_time = 0.0f;
      duel_challenge_state = 0;
      air_enc_pending = 1;
      air_enc_pending_mode = game_state == WORLD ? 0 : game_state == BASE ? 2 : 1;
      if (game_state == WORLD && c == 1) world_engage_ship(0);
      break;
    default: break;
  }
}

static void on_invite(const uint8_t* m) {
  if (game_state != BASE && game_state != WORLD) {
    net_send_byte(MSG_DUEL_ANSWER, 0);
    return;
  }
  duel_invite_id = data_read_u32(m + 3);
  copy_nick(duel_invite_nick, m + 7);
  duel_invite_time = INVITE_SECONDS;
  snd_tone(520.0f, 1040.0f, 0.3f, 0.2f, 0);
  log_printf("DUEL invitation from %u", duel_invite_id);
}

int32_t duel_on_message(const uint8_t* m, int32_t len) {
  if (!m || len < 3) return 0;
  switch (m[2]) {
    case MSG_DUEL_INVITE:
      if (len == DUEL_INVITE_BYTES) on_invite(m);
      return 1;
    case MSG_DUEL_STATE:
      if (len == DUEL_STATE_MSG_BYTES) on_status(m[3], m[4], m[5] | m[6] << 8);
      return 1;
    case MSG_DUEL_DATA:
      if (len >= DUEL_DATA_MIN_BYTES) duel_on_relay(m + 3, len - 3);
      return 1;
    default: return 0;
  }
}

// The world interface's challenge: the wait for the server's pairing begins.
void duel_challenge_sent() {
  duel_challenge_state = 1;
  duel_wait_time = WAIT_CHALLENGE;
}

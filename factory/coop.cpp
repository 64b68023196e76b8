// Playing one factory level together: the server's level start, the players' relayed states,
// the host's machine reports and the guests' hits, damage to a team mate, the revive, the key
// shares, and the guest that takes over the machines when the host is gone. Every relayed
// message is checked for its length, its sender and (for the host) what a weapon can deal
// before it changes anything.
#include "factory/coop.h"

#include <cstring>

#include "app/game_state.h"
#include "app/input.h"
#include "app/log.h"
#include "app/update.h"
#include "battle/unit.h"
#include "core/math.h"
#include "core/rng.h"
#include "core/text.h"
#include "data/datafile.h"
#include "data/tables.h"
#include "factory/factory.h"
#include "factory/fight.h"
#include "factory/level.h"
#include "factory/player.h"
#include "factory/rivals.h"
#include "factory/run.h"
#include "net/catalogue.h"
#include "net/encounters.h"
#include "net/net.h"
#include "net/outgoing.h"
#include "net/pump.h"
#include "scene/fx.h"
#include "sound/sound.h"
#include "squad/squad.h"
#include "ui/notify.h"
#include "world/world.h"
#include "worldui/event_panel.h"

// Keeps several clients in one factory run by exchanging small byte messages through the server. A
// level start message fixes the player indexes and the host. After that fac_coop_sync runs each
// frame, sends this player's state and queued hits on a timer, and on the host sends the machine
// report as well. Incoming relays go through fac_on_message, which hands each kind to its handler;
// handlers store target positions, and the ease functions move the figures towards them. Guests do
// not decide the fate of machines: they queue hits, the host applies them, and its next report
// carries the result. When the connection or the host is lost, fac_coop_take_over turns the local
// copies into machines run here.
enum {
  // Language block texts: the two refusals of a join and the revive.
  FAC_TEXT_JOIN_FULL = 22620,
  FAC_TEXT_JOIN_REFUSED = 22650,
  FAC_TEXT_REVIVED = 22680,
  MSG_COOP_REQUEST_TYPE = 166,
  MSG_COOP_DATA_TYPE = 167,
  MSG_COOP_UPDATE_TYPE = 168,
};

int32_t fac_coop_on = 0;
int32_t fac_own_index = 0;
int32_t fac_player_count = 1;
// -1 while there is no host. fac_is_host still answers yes outside a co-operative run, so a single
// player runs the machines.
int32_t fac_host_index = -1;
int32_t fac_coop_waiting = 0;
// Indexed by player number. This player's own entry stays not present, so loops over mates skip
// it.
FacCoopPlayer fac_coop_players[FAC_COOP_PLAYERS];
uint32_t fac_coop_event_value = 0;
// Four-byte entries: machine id, damage as two bytes with the low one first, then the plate code.
// The list grows until the next own-state send empties it.
uint8_t fac_pending_hits[FAC_PENDING_HITS_BYTES];
int32_t fac_pending_hit_bytes = 0;
float fac_state_send_timer = 0.0f, fac_host_send_timer = 0.0f;
// Positive while the revive key is held, negative during the pause after a revive was sent, and 0
// at rest.
float fac_revive_timer = 0.0f;
// The mate's index plus one, so that 0 can mean nobody is in reach.
int32_t fac_revive_target = 0;

// The game time of the last hit list the host accepted from each player (the damage budget).
static float s_last_hits_time[FAC_COOP_PLAYERS];
static int32_t s_unknown_logged = 0;

// ---- wire numbers ----

static uint16_t get_u16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }
// Low byte first, whatever the machine's own byte order: 1234 becomes 210, 4.
static void put_u16(uint8_t* p, uint32_t v) {
  p[0] = (uint8_t)(v & 0xFF);
  p[1] = (uint8_t)((v >> 8) & 0xFF);
}
// Each byte is widened to unsigned before the shift, so a top byte of 128 or more does not shift
// into a sign bit.
static uint32_t get_u32(const uint8_t* p) {
  return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24);
}

// Covers 0 to 655.35 in steps of a hundredth; negative values become 0. 12.34 travels as 1234 and
// reads back as 12.34.
void fac_put_u16_hundredths(uint8_t* p, float v) {
  float s = math_clamp(v * 100.0f, 0.0f, 65535.0f);
  put_u16(p, (uint32_t)math_round_int(s));
}

float fac_get_hundredths(const uint8_t* p) { return (float)get_u16(p) * 0.01f; }

// Splits the full turn into 256 steps and rounds to the nearest. A quarter turn gives 64, and
// minus a quarter turn gives -64, which the mask turns into 192.
uint8_t fac_angle_byte(float a) {
  float v = math_clamp(0.5f + a * 40.744f, -1.0e6f, 1.0e6f);  // a broken angle stays a byte
  return (uint8_t)(math_floor_int(v) & 0xFF);
}

// Gives 0 up to just under a full turn, never a negative angle, so 192 comes back as three
// quarters of a turn. Code that eases towards it has to wrap the difference.
float fac_angle_of_byte(uint8_t b) { return (float)b * 0.024543492f; }

int8_t fac_pitch_byte(float p) {
  float v = math_clamp(p * 80.0f, -127.0f, 127.0f);
  return (int8_t)math_trunc_int(v);
}

// Steps of 0.02, so heights above 5.1 are sent as 5.1 and negative ones as 0.
uint8_t fac_height_byte(float h) { return (uint8_t)math_trunc_int(math_clamp(h * 50.0f, 0.0f, 255.0f)); }

// ---- small helpers ----

static void set_notice2(const char16_t* a, const char16_t* b, float seconds) {
  // Both copies share one end pointer, and the second starts where the first stopped, so the
  // joined text stays within the notice buffer.
  char16_t* end = fac_notice_text + FAC_NOTICE_UNITS;
  char16_t* p = wstr_copy_bounded(fac_notice_text, end, a ? a : u"");
  wstr_copy_bounded(p, end, b ? b : u"");
  fac_notice_time = seconds;
}

// The argument is an offset in characters into the text block, not a running number of a text.
static const char16_t* lang_text(int32_t pos) { return data_text + pos; }

static bool online() { return net_state == NET_ONLINE; }

// Loops over the per-slot arrays use this count, so a larger unit count cannot lead them past
// BATTLE_UNIT_SLOTS.
static int32_t slot_count() { return math_imin(battle_unit_count, BATTLE_UNIT_SLOTS); }

// The slot of the living machine with the co-operation id, -1 none.
static int32_t slot_of_id(int32_t id) {
  // Id 0 marks a slot without a co-operation id; searching for it would match unrelated machines.
  if (id == 0) return -1;
  int32_t n = slot_count();
  for (int32_t i = 0; i < n; i++)
    if (battle_units[i].alive && fac_enemy_net_id[i] == id) return i;
  return -1;
}

// Checks the index range before reading the entry, so an index straight from a message may be
// passed in.
static bool mate_ok(int32_t i) {
  return i >= 0 && i < FAC_COOP_PLAYERS && i != fac_own_index && fac_coop_players[i].present;
}

int32_t fac_is_host() { return !fac_coop_on || fac_own_index == fac_host_index; }

// Gives the finder the remainder of the division. For 100 among three players the others get 33
// each, as on_key works out, and the finder gets 100 - 66 = 34.
int32_t fac_coop_share(int32_t reward) {
  int32_t n = fac_coop_on ? math_imax(1, fac_player_count) : 1;
  return reward - (reward / n) * (n - 1);
}

// Returns the shared state to that of a single-player run, including queued hits and timers, so
// nothing from an earlier run leaks into the next.
void fac_coop_reset() {
  fac_coop_on = 0;
  fac_coop_waiting = 0;
  fac_own_index = 0;
  fac_player_count = 1;
  fac_host_index = -1;
  std::memset(fac_coop_players, 0, sizeof fac_coop_players);
  fac_pending_hit_bytes = 0;
  std::memset(fac_pending_hits, 0, sizeof fac_pending_hits);
  fac_state_send_timer = fac_host_send_timer = 0.0f;
  fac_coop_event_value = 0;
  fac_revive_timer = 0.0f;
  fac_revive_target = 0;
  fac_rival_received = 0;
}

// ---- sending ----

void fac_coop_send(int32_t kind, const uint8_t* payload, int32_t n) {
  // Outside a run or offline the message is dropped without a word, so callers need no check of
  // their own.
  if (!fac_coop_on || !online()) return;
  uint8_t m[4 + (int32_t)FAC_HOST_STATE_MAX];
  // The buffer has room for four header bytes and the largest host report; a longer payload is
  // dropped whole, not cut.
  if (n < 0 || n > (int32_t)sizeof m - 4) return;
  int32_t len = msg_coop_data(m, kind, payload, n);
  net_send(m, len);
}

// The leave request goes out before the flags are cleared. Offline, only the local state is
// cleared. Calling it again sends nothing, since fac_coop_on is already 0.
void fac_coop_leave() {
  if (fac_coop_on) {
    uint8_t m[FAC_COOP_LEAVE_BYTES] = {};
    put_u16(m, FAC_COOP_LEAVE_BYTES);
    m[2] = MSG_COOP_REQUEST_TYPE;
    m[3] = 2;
    if (online()) net_send(m, FAC_COOP_LEAVE_BYTES);
  }
  fac_coop_on = 0;
  fac_host_index = -1;
  for (int32_t i = 0; i < FAC_COOP_PLAYERS; i++) fac_coop_players[i].present = 0;
}

static void send_own_state() {
  uint8_t p[13] = {};
  bool down = fac_state == 2;
  // Bit 1 is down, 2 is firing, 4 is aiming and 8 is exit found. on_own_state stores them, and
  // ease_mates and revive_step read them.
  p[0] = (uint8_t)((down ? 1 : 0) | (fac_fire_held ? 2 : 0) | (fac_aim > 0.5f ? 4 : 0) | (fac_exit_found ? 8 : 0));
  // While down, fac_coop_sync may overwrite the player's position with that of the mate being
  // watched, so the spawn point is sent instead. A revive puts the player there too.
  fac_put_u16_hundredths(p + 1, down ? fac_spawn_x : fac_player_x);
  fac_put_u16_hundredths(p + 3, down ? fac_spawn_z : fac_player_z);
  p[5] = fac_height_byte(fac_player_h);
  p[6] = fac_angle_byte(fac_player_yaw);
  p[7] = (uint8_t)fac_pitch_byte(fac_player_pitch);
  p[8] = (uint8_t)(fac_weapon_slot >= 0 && fac_weapon_slot < 256 ? fac_weapon_slot : 4);
  // Only the lowest of the four health bytes is filled. The other three stay zero, so the
  // receiver's 32-bit read yields the same number.
  p[9] = (uint8_t)math_imin(255, math_imax(0, math_trunc_int(fac_health)));
  fac_coop_send(FAC_COOP_OWN_STATE, p, 13);
}

// Packs the run's counters and one record per living machine. A machine missing from the report is
// killed on the guests, so a living one with an id must not be left out.
static void send_host_state() {
  uint8_t p[FAC_HOST_STATE_MAX] = {};
  p[0] = (uint8_t)math_imax(0, math_imin(255, fac_wave));
  p[1] = (uint8_t)math_imax(0, math_imin(255, fac_waves_cleared));
  // Bit 1 says the boss has appeared, 2 that its slot is -2, 4 that the exit is found and 8 that
  // the boss alarm is on.
  p[2] = (uint8_t)((fac_boss_slot != -1 ? 1 : 0) | (fac_boss_slot == -2 ? 2 : 0) | (fac_exit_found ? 4 : 0) |
                   (fac_boss_alarm ? 8 : 0));
  put_u16(p + 3, (uint32_t)math_imax(0, math_imin(65535, math_trunc_int(fac_level_time))));
  p[5] = (uint8_t)math_imin(255, math_imax(0, fac_kills));
  // One bit for each dormant machine: number 10 lands in byte 7 of the payload, as bit 2.
  for (int32_t i = 0; i < fac_dormant_count && i < FAC_DORMANT_MAX; i++)
    if (fac_dormant_woken[i]) p[6 + i / 8] |= (uint8_t)(1 << (i % 8));
  int32_t n = FAC_HOST_STATE_HEAD;
  int32_t slots = slot_count();
  for (int32_t s = 0; s < slots; s++) {
    const Unit* u = &battle_units[s];
    if (!u->alive || fac_enemy_net_id[s] == 0) continue;
    FacEnemyAi* ai = &fac_enemy_ai[s];
    uint8_t* r = p + n;
    r[0] = fac_enemy_net_id[s];
    r[1] = (uint8_t)u->kind;
    fac_put_u16_hundredths(r + 2, u->pos_x);
    fac_put_u16_hundredths(r + 4, u->pos_z);
    r[6] = fac_angle_byte(u->facing);
    int32_t bits = 0, target;
    // attack_mark holds the attacked player plus one, with 0 for no attack since the last report.
    // Without an attack the current target is sent instead.
    if (ai->attack_mark > 0) {
      bits |= 1;
      target = ai->attack_mark - 1;
    } else {
      target = fac_target_player(ai->target);
    }
    bits |= (target & 3) << 1;
    if (ai->aim > 0.0f) bits |= 8;
    // The group fills the upper four bits and is capped at 15. An attack on player 2 by a group 3
    // machine that is not aiming gives 1 + 4 + 48 = 53.
    bits |= math_imin(15, fac_enemy_group[s]) << 4;
    r[7] = (uint8_t)bits;
    // Cleared once written, so guests replay an attack from one report only.
    ai->attack_mark = 0;
    // Health travels as a share of 250: 30 of 120 gives 62, which a guest reads back as 29. The
    // 64-bit product cannot overflow, and the floor of 1 keeps a nearly dead machine from being
    // sent as 0.
    int64_t h = (int64_t)u->hp * 250 / math_imax(1, u->max_hp);
    r[8] = (uint8_t)(h < 1 ? 1 : h > 250 ? 250 : h);
    n += FAC_HOST_STATE_MACHINE;
  }
  fac_coop_send(FAC_COOP_HOST_STATE, p, n);
}

// Collects a guest's damage between two sends. Hits on the same machine and plate are added into
// one entry, which keeps the list short under rapid fire.
void fac_coop_queue_hit(int32_t slot, float damage, int32_t plate) {
  if (slot < 0 || slot >= BATTLE_UNIT_SLOTS) return;
  int32_t id = fac_enemy_net_id[slot];
  // Written as a negated comparison so that a damage value that is not a number is refused as
  // well.
  if (id == 0 || !(damage > 0.0f)) return;
  // Plates 0, 1 and 2 become 2, 4 and 6, leaving 0 for a hit on no plate. fac_apply_coop_hit
  // reverses this with code / 2 - 1.
  int32_t code = plate >= 0 && plate < FAC_BOSS_PLATES ? 2 * plate + 2 : 0;
  int32_t amount = math_trunc_int(math_fmin(damage + 0.5f, 65535.0f));
  for (int32_t o = 0; o + 4 <= fac_pending_hit_bytes; o += 4) {
    uint8_t* e = fac_pending_hits + o;
    if (e[0] == id && e[3] == code) {
      // The sum stops at 65535, the most two bytes hold; wrapping round would turn a large total
      // into a small one.
      put_u16(e + 1, (uint32_t)math_imin(65535, get_u16(e + 1) + amount));
      return;
    }
  }
  // With the list full, a hit on a new machine is lost, while hits on machines already listed
  // still add up.
  if (fac_pending_hit_bytes + 4 > FAC_PENDING_HITS_BYTES) return;
  uint8_t* e = fac_pending_hits + fac_pending_hit_bytes;
  e[0] = (uint8_t)id;
  put_u16(e + 1, (uint32_t)amount);
  e[3] = (uint8_t)code;
  fac_pending_hit_bytes += 4;
}

// The amount is capped at 255 to fit one byte. The source position travels along because
// fac_damage_player takes it on the receiving side.
void fac_coop_send_damage(int32_t player, int32_t amount, float from_x, float from_z) {
  uint8_t p[6];
  p[0] = (uint8_t)player;
  p[1] = (uint8_t)math_imax(0, math_imin(255, amount));
  fac_put_u16_hundredths(p + 2, from_x);
  fac_put_u16_hundredths(p + 4, from_z);
  fac_coop_send(FAC_COOP_DAMAGE, p, 6);
}

void fac_coop_send_key(int32_t key, int32_t share) {
  (void)share;  // each partner works its share out from the key itself
  uint8_t p[1] = {(uint8_t)key};
  fac_coop_send(FAC_COOP_KEY, p, 1);
}

// ---- the target list: team mates ----

void fac_add_coop_targets() {
  // Appends living mates to the target list until it holds four entries. The tag keeps the mate's
  // player index, since the place in the list says nothing about who it is.
  if (!fac_coop_on) return;
  for (int32_t i = 0; i < FAC_COOP_PLAYERS && fac_target_count < 4; i++) {
    const FacCoopPlayer* c = &fac_coop_players[i];
    if (!mate_ok(i) || c->health < 0 || !c->unit.alive) continue;
    int32_t t = fac_target_count++;
    fac_target_x[t] = c->unit.pos_x;
    fac_target_z[t] = c->unit.pos_z;
    fac_target_y[t] = c->height + 1.62f;
    fac_target_tag[t] = (int8_t)i;
  }
}

// ---- the level start (168) ----

static void clear_mate(int32_t i, const uint8_t* rec) {
  // Builds a fresh figure from a player record of the level start message. The unit kind must
  // already be checked by the caller.
  FacCoopPlayer* c = &fac_coop_players[i];
  std::memset(c, 0, sizeof *c);
  c->unit.kind = rec[0];
  c->unit.name_index = rec[1];
  c->unit.alerted = 1;
  c->unit.alive = 1;
  c->unit.weapon = 4;
  c->unit.item2 = -1;
  // Not heard from yet: this hides the mate from drawing and targeting until on_own_state delivers
  // a first position.
  c->health = -1;
  for (int32_t k = 0; k < FAC_COOP_NICK_UNITS; k++) c->nick[k] = (char16_t)get_u16(rec + 4 + 2 * k);
  // The sender's text may fill the whole field, so the last unit is forced to zero.
  c->nick[FAC_COOP_NICK_UNITS - 1] = 0;
  // The name points into this same entry. Copying the struct elsewhere would leave the copy's name
  // pointing back here.
  c->unit.name = c->nick;
  c->present = 1;
}

// Serves three cases: a refusal, the start of a run, and a changed player list or host during one.
// Everything is checked before the first shared value changes, so a malformed message leaves the
// run as it was.
void fac_on_level_start(const uint8_t* m, int32_t len) {
  if (len < FAC_LEVEL_START_HEAD) return;
  int32_t n = m[3];
  // No players means the join was refused, with the reason in the next byte. It counts only while
  // this client waits for an answer.
  if (n == 0) {
    if (!fac_coop_waiting) return;
    fac_coop_waiting = 0;
    ui_notify(lang_text(m[4] == 4 ? FAC_TEXT_JOIN_FULL : FAC_TEXT_JOIN_REFUSED));
    log_printf("FACTORY together refused reason %d", m[4]);
    return;
  }
  int32_t host = m[4], own = m[5];
  // The length must match the player count exactly, which keeps the record reads below inside the
  // message.
  if (n > FAC_COOP_PLAYERS || len != FAC_LEVEL_START_HEAD + FAC_LEVEL_START_PLAYER * n || own >= n) return;
  if (host >= n) return;  // a run without a host would never move its machines
  // Read before it is overwritten, because the take-over below must run only when the host role
  // has just moved to this player.
  int32_t previous_host = fac_host_index;
  fac_own_index = own;
  fac_host_index = host;
  fac_player_count = n;
  fac_coop_event_value = get_u32(m + 20);
  for (int32_t i = 0; i < FAC_COOP_PLAYERS; i++) {
    FacCoopPlayer* c = &fac_coop_players[i];
    if (i >= n || i == own) {
      c->present = 0;
      continue;
    }
    const uint8_t* rec = m + FAC_LEVEL_START_HEAD + FAC_LEVEL_START_PLAYER * i;
    if (rec[2] && rec[0] < UNIT_KIND_COUNT) {  // a figure of no known unit kind is left out
      // A mate already present keeps position, health and pose; only newcomers are built from
      // scratch.
      if (!c->present) clear_mate(i, rec);
    } else {
      c->present = 0;
    }
    c->revives_used = rec[3];
  }
  if (fac_coop_on && own == host && previous_host != own) {
    fac_coop_take_over();
    log_printf("FACTORY together host now %d", own);
  }
  // Begins a run only if one was asked for and the player is still at the base or on the world
  // map.
  if (!fac_coop_on && fac_coop_waiting && (game_state == BASE || game_state == WORLD)) {
    fac_coop_waiting = 0;
    coop_called_event.end_time = game_time;  // the joined event has begun: its call is over
    fac_coop_on = 1;
    // Held to 1 to 4 and stored from bit 5 upwards: difficulty 3 gives 96, or 104 when bit 2 of
    // the options byte adds 8.
    int32_t difficulty = math_imax(1, math_imin(4, m[6]));
    fac_site_session = SiteSession{(int32_t)get_u32(m + 8), (int32_t)get_u32(m + 12), 1,
                                   (uint8_t)((difficulty << 5) | ((m[7] & 2) ? 8 : 0)), get_u32(m + 16), 1};
    fac_reported = 0;
    world_substate = 0;
    // The soldier sent with the join is the run's soldier: his weapon and armour come along, and
    // only he can be lost. The soldier of the last site entered alone stays out of it.
    world_site_member = wui_event_join_slot;
    // The call is answered: the event panel it opened would cover the level's result notice on
    // the way back to the world.
    net_set_event_panel(0);
    log_printf("FACTORY together start own=%d host=%d players=%d cell %d %d seed %u", own, host, n,
               fac_site_session.x, fac_site_session.y, fac_site_session.seed);
    fac_start_from_lobby();
    fac_variant = 0;
    // Zero timers make the first fac_coop_sync send at once, so the mates learn this player's
    // position without delay.
    fac_state_send_timer = fac_host_send_timer = 0.0f;
    fac_pending_hit_bytes = 0;
    fac_revive_timer = 0.0f;
    fac_revive_target = 0;
    for (int32_t i = 0; i < FAC_COOP_PLAYERS; i++) s_last_hits_time[i] = game_time;
  }
}

// ---- receiving the relays (167) ----

static void on_own_state(int32_t sender, const uint8_t* p) {
  // Stores where the mate should be; ease_mates does the moving. The caller has checked the sender
  // and the exact length.
  FacCoopPlayer* c = &fac_coop_players[sender];
  c->flags = p[0];
  c->target_x = fac_get_hundredths(p + 1);
  c->target_z = fac_get_hundredths(p + 3);
  c->height = (float)p[5] * 0.02f;
  c->yaw = fac_angle_of_byte(p[6]);
  c->pitch = (float)(int8_t)p[7] * 0.0125f;
  // An item number outside the table or one that cannot be stocked falls back to 4, so later
  // lookups by weapon stay in range.
  c->unit.weapon = p[8] < ITEM_TYPE_COUNT && item_is_stockable(p[8]) ? p[8] : 4;
  if (c->health < 0) {  // the first report places the figure at once instead of sliding it there
    c->unit.pos_x = c->target_x;
    c->unit.pos_z = c->target_z;
    c->unit.facing = c->unit.facing_target = c->yaw;
  }
  int32_t health = (int32_t)get_u32(p + 9);
  c->health = health < 0 ? 0 : health;  // -1 would read as "not heard from yet"
  // dead_time is set only when the mate changes from standing to down. Setting it in each report
  // would keep restarting the count that ease_mates runs.
  if (!(c->flags & 1)) {
    c->unit.alive = 1;
    c->unit.dead_time = 0.0f;
  } else if (c->unit.alive) {
    c->unit.alive = 0;
    c->unit.dead_time = 0.01f;
  }
}

static void on_damage(int32_t sender, const uint8_t* p) {
  if (sender != fac_host_index || sender == fac_own_index) return;  // only the host's machines strike
  // Ignored unless it names this player and the run is in state 0, so a late strike cannot hit
  // someone already down.
  if (p[0] != fac_own_index || fac_state != 0) return;
  fac_damage_player((float)p[1], fac_get_hundredths(p + 2), fac_get_hundredths(p + 4));
}

static void on_revive(int32_t sender, const uint8_t* p) {
  // Accepted only while this player is down, so a second revive arriving late changes nothing.
  if (p[0] != fac_own_index || fac_state != 2 || sender == fac_own_index) return;
  fac_state = 0;
  // Watching a mate has overwritten position, height and pitch with the mate's, so each is set
  // again here. The vignette from that view is cleared too.
  fac_player_x = fac_spawn_x;
  fac_player_z = fac_spawn_z;
  fac_health = 50.0f;
  fac_revive_guard = 2.0f;
  fac_hit_dir_time = 0.0f;
  fac_player_pitch = 0.0f;
  fac_player_vy = 0.0f;
  fac_player_h = 0.0f;
  fx_vignette = 0.0f;
  fac_bfs_key = -1;
  set_notice2(fac_coop_players[sender].nick, lang_text(FAC_TEXT_REVIVED), 3.0f);
  snd_tone(520.0f, 1040.0f, 0.3f, 0.25f, WAVEFORM_SINE);
}

// Marks the first untaken key of this value as taken, then announces the share.
static void on_key(int32_t sender, const uint8_t* p) {
  int32_t k = p[0];
  for (int32_t i = 0; i < fac_pickup_count && i < FAC_PICKUPS_MAX; i++) {
    FacPickup* q = &fac_pickups[i];
    if (q->kind != FAC_PICKUP_KEY || q->value != k || q->taken) continue;
    q->taken = 1;
    break;
  }
  // The plain quotient; the finder keeps the remainder through fac_coop_share.
  int32_t share = fac_key_reward(k) / math_imax(1, fac_player_count);
  const char16_t* nick = fac_coop_players[sender].nick;
  // Only the notice and tone are skipped here. The pickup above is taken either way.
  if (share <= 0 || !nick[0]) return;
  char16_t* end = fac_notice_text + FAC_NOTICE_UNITS;
  char16_t* q = wstr_copy_bounded(fac_notice_text, end, nick);
  q = wstr_copy_bounded(q, end, u": ");
  q = wstr_copy_bounded(q, end, catalog_text[2394 + fac_key_label(k)]);
  q = wstr_copy_bounded(q, end, u" +");
  q = fmt_int_bounded(q, end, share);
  wstr_copy_bounded(q, end, catalog_text[2402]);
  fac_notice_time = 3.0f;
  snd_tone(520.0f, 1040.0f, 0.15f, 0.16f, WAVEFORM_SINE);
}

// What one weapon can put into one machine between two hit lists at the best of every bonus.
static float most_per_list(int32_t item) {
  // Multiplies the best single trigger pull by the number of pulls that fit between two lists. It
  // must err on the high side, since honest hits above the result would be dropped.
  float d, d2;
  fac_shot_damages_at(item, fac_damage_factor_most(item), &d, &d2);
  int32_t cls = data_item_types[item].item_class;
  // The most one trigger pull can put into one machine: a head shot at the best fall-off, all
  // seven pellets for a shotgun.
  float per_shot = d * 2.0f * (cls == 1 ? 3.7f * 7.0f : 1.0f);
  // The floor bounds the shot count for weapons with a tiny or zero interval.
  float interval = math_fmax(0.05f, fac_fire_interval(item));
  // At least a quarter second, doubled to allow for lists that arrive late. If the rule gave 100
  // and the interval were 0.2, the window would be 0.5 and the count 2 + 1 = 3 shots.
  float window = math_fmax(0.001f * (float)fac_rule(1184), 0.25f) * 2.0f;
  return per_shot * ((float)math_trunc_int(window / interval) + 1.0f);
}

int32_t fac_coop_hit_cap() {
  // Any weapon a player can carry, at upgrades and bonuses the host cannot know: a guest may
  // have switched weapons within the list, and may be better equipped than the host.
  float most = 0.0f;
  for (int32_t item = 0; item < FAC_ITEMS && item < ITEM_TYPE_COUNT; item++)
    if (item_is_stockable(item)) most = math_fmax(most, most_per_list(item));
  // Barrels the guest sets off can add two blasts on top.
  float cap = most + 220.0f;
  // Stays between 1 and 65535, the largest damage an entry can carry.
  return cap >= 65535.0f ? 65535 : math_imax(1, math_trunc_int(cap + 0.5f));
}

// Applies one hit on the host. An id with no living machine is ignored, which covers hits still
// under way when the machine fell.
void fac_apply_coop_hit(int32_t id, int32_t damage, int32_t plate_code) {
  int32_t slot = slot_of_id(id);
  if (slot < 0) return;
  Unit* u = &battle_units[slot];
  if (slot == fac_boss_slot && (plate_code & 6) != 0) {
    int32_t p = plate_code / 2 - 1;
    if (p >= 0 && p < FAC_BOSS_PLATES && fac_boss_armour[p] > 0.0f) {
      // Armour loses the damage scaled by the ratio of two rules, each held to at least 1 so the
      // division is defined.
      fac_boss_armour[p] -= (float)damage * (float)fac_rule_at_least(259, 1) / (float)fac_rule_at_least(258, 1);
      if (fac_boss_armour[p] < 0.0f) fac_boss_armour[p] = 0.0f;
    }
    bool any = false;
    // The boss becomes exposed once the last plate has reached zero.
    for (int32_t q = 0; q < FAC_BOSS_PLATES; q++) any = any || fac_boss_armour[q] > 0.0f;
    if (!any) fac_boss_exposed = 1;
  }
  // Health falls by the full damage even when a plate was hit.
  u->hp -= damage;
  u->hit_flash = 1.0f;
  fac_enemy_ai[slot].attack_timer += 0.12f;
  if (u->hp < 1) fac_kill_enemy(slot);
}

static void on_hits(int32_t sender, const uint8_t* m, int32_t len) {
  if (!fac_is_host() || sender == fac_own_index) return;
  int32_t bytes = len - FAC_RELAY_HEAD;
  // Only whole four-byte entries, and no more than a guest's own queue can hold.
  if (bytes <= 0 || bytes % 4 != 0 || bytes > FAC_PENDING_HITS_BYTES) return;
  // An entry beyond what any weapon can deal in one list is a hostile claim and is dropped.
  int32_t cap = fac_coop_hit_cap();
  s_last_hits_time[sender] = game_time;
  for (int32_t o = 0; o < bytes; o += 4) {
    const uint8_t* e = m + FAC_RELAY_HEAD + o;
    int32_t damage = get_u16(e + 1), code = e[3];
    // One bad entry is skipped by itself; the rest of the list still counts.
    if (damage > cap || (code != 0 && code != 2 && code != 4 && code != 6)) continue;
    fac_apply_coop_hit(e[0], damage, code);
  }
}

// Entry point for co-operative messages. It returns 1 on each path, also for messages it drops.
int32_t fac_on_message(const uint8_t* m, int32_t len) {
  if (len < 3) return 1;
  // Handled before the test for a running game, because this is the message that starts one.
  if (m[2] == MSG_COOP_UPDATE_TYPE) {
    fac_on_level_start(m, len);
    return 1;
  }
  if (m[2] != MSG_COOP_DATA_TYPE) {
    // Logged once per program run, so a stream of unknown messages cannot flood the log.
    if (!s_unknown_logged) log_printf("FACTORY message %d of %d bytes dropped", m[2], len);
    s_unknown_logged = 1;
    return 1;
  }
  if (!fac_coop_on || game_state != FAC || len <= 4 || len < FAC_RELAY_HEAD) return 1;
  int32_t sender = m[3], kind = m[4];
  // The handlers use the sender as an array index, so it is checked here for all of them.
  if (sender >= fac_player_count || sender >= FAC_COOP_PLAYERS) return 1;
  const uint8_t* p = m + FAC_RELAY_HEAD;
  switch (kind) {
    case FAC_COOP_OWN_STATE:
      if (len == FAC_RELAY_STATE_BYTES && mate_ok(sender)) on_own_state(sender, p);
      break;
    case FAC_COOP_HOST_STATE:
      // Only a guest takes machine reports, and only from the current host; otherwise two clients
      // could both move the machines.
      if (!fac_is_host() && sender == fac_host_index) fac_coop_apply_state(m, len);
      break;
    case FAC_COOP_HITS: on_hits(sender, m, len); break;
    case FAC_COOP_DAMAGE:
      if (len == FAC_RELAY_DAMAGE_BYTES) on_damage(sender, p);
      break;
    case FAC_COOP_REVIVE:
      if (len == FAC_RELAY_REVIVE_BYTES) on_revive(sender, p);
      break;
    case FAC_COOP_KEY:
      if (len == FAC_RELAY_KEY_BYTES) on_key(sender, p);
      break;
    default: break;
  }
  return 1;
}

// ---- the host's state on a guest ----

// The living machines of each wave (groups 1..8).
static void count_group_alive() {
  // Recounted from zero. Group 0 and groups above 8 belong to no wave and are left out.
  for (int32_t g = 0; g < 8; g++) fac_group_alive[g] = 0;
  int32_t n = slot_count();
  for (int32_t s = 0; s < n; s++) {
    int32_t g = fac_enemy_group[s];
    if (battle_units[s].alive && g >= 1 && g <= 8) fac_group_alive[g - 1]++;
  }
}

void fac_coop_apply_state(const uint8_t* m, int32_t len) {
  // Makes the local machines match the host's report: unknown ids are spawned, known ones updated,
  // and those not listed killed. The length must be a head plus whole records, or nothing is
  // applied.
  int32_t body = len - FAC_RELAY_HEAD;
  if (body < FAC_HOST_STATE_HEAD || (body - FAC_HOST_STATE_HEAD) % FAC_HOST_STATE_MACHINE != 0) return;
  int32_t count = (body - FAC_HOST_STATE_HEAD) / FAC_HOST_STATE_MACHINE;
  if (count > BATTLE_UNIT_SLOTS) return;
  const uint8_t* h = m + FAC_RELAY_HEAD;
  int32_t wave = h[0];
  // Compared before fac_wave is overwritten, so the announcement appears once per new wave.
  if (wave > fac_wave && wave <= fac_wave_count) {
    char16_t* end = fac_notice_text + FAC_NOTICE_UNITS;
    char16_t* q = wstr_copy_bounded(fac_notice_text, end, catalog_text[2406]);
    q = fmt_int_bounded(q, end, wave);
    q = wstr_copy_bounded(q, end, catalog_text[2338]);
    q = fmt_int_bounded(q, end, fac_wave_count);
    wstr_copy_bounded(q, end, catalog_text[2408]);
    fac_notice_time = 3.0f;
    snd_tone(400.0f, 300.0f, 0.5f, 0.3f, WAVEFORM_SQUARE);
  }
  fac_wave = wave;
  fac_level_time = (float)get_u16(h + 3);
  int32_t flags = h[2];
  // Only ever set here, never cleared: this player or another mate may have found the exit before
  // the host knew of it.
  if (flags & 4) fac_exit_found = 1;
  // -3 means the boss is announced but has no machine here yet. It stops a repeat of the notice on
  // the next report, and the spawn below replaces it with the real slot.
  if ((flags & 1) && fac_boss_slot == -1) {
    fac_boss_slot = -3;
    fac_boss_exposed = 0;
    for (int32_t p = 0; p < FAC_BOSS_PLATES; p++) fac_boss_armour[p] = (float)fac_rule_at_least(260, 1);
    set_notice2(catalog_text[2404], u"", 4.0f);
    snd_tone(60.0f, 30.0f, 1.5f, 0.5f, WAVEFORM_SAW);
  }
  if ((flags & 8) && !fac_boss_alarm) {
    fac_boss_alarm = 1;
    fac_boss_exposed = 0;
    for (int32_t p = 0; p < FAC_BOSS_PLATES; p++) fac_boss_armour[p] = (float)fac_rule_at_least(260, 1);
    set_notice2(catalog_text[2405], u"", 4.0f);
  }
  for (int32_t i = 0; i < fac_dormant_count && i < FAC_DORMANT_MAX; i++)
    fac_dormant_woken[i] = (uint8_t)((h[6 + i / 8] >> (i % 8)) & 1);
  // Marked by id, not by slot: a new machine's spawn may compact the slots under the machines
  // already marked.
  uint8_t seen[256] = {};
  for (int32_t r = 0; r < count; r++) {
    const uint8_t* e = h + FAC_HOST_STATE_HEAD + FAC_HOST_STATE_MACHINE * r;
    int32_t id = e[0], kind = e[1], bits = e[7];
    if (id == 0 || kind >= UNIT_KIND_COUNT) continue;  // not a machine this client can build
    float x = fac_get_hundredths(e + 2), z = fac_get_hundredths(e + 4), facing = fac_angle_of_byte(e[6]);
    int32_t slot = slot_of_id(id);
    if (slot < 0) {
      int32_t group = bits >> 4;
      slot = fac_spawn_enemy(kind, x, z, group);
      if (slot < 0) continue;
      // Stored at once, so the next report finds this machine instead of spawning it again.
      fac_enemy_net_id[slot] = (uint8_t)id;
      battle_units[slot].facing = battle_units[slot].facing_target = facing;
      // Groups 14 and 15 are handed to the rivals' code.
      if (group > 13) fac_rival_adopt(slot);
      if (kind == FAC_BOSS_KIND && fac_boss_slot != -2) fac_boss_slot = slot;
    }
    seen[id] = 1;
    Unit* u = &battle_units[slot];
    // Reverses the host's scale of 250, with a floor of 1, because a listed machine is alive by
    // definition.
    int32_t hp = (int32_t)math_imax(1, (int32_t)((int64_t)e[8] * math_imax(1, u->max_hp) / 250));
    // A fall in health is how a guest sees hits made by others, so the flash is triggered here.
    if (hp < u->hp) u->hit_flash = 1.0f;
    u->hp = hp;
    FacEnemyAi* ai = &fac_enemy_ai[slot];
    // Only the goal is stored. ease_machines closes the gap over the next frames, which hides the
    // steps between reports.
    ai->net_x = x;
    ai->net_z = z;
    ai->net_facing = facing;
    fac_enemy_group[slot] = (uint8_t)(bits >> 4);
    int32_t target = (bits >> 1) & 3;
    // Aim is kept only for machines aiming at this player; draw_aim_beams shows no others.
    ai->aim = (bits & 8) && target == fac_own_index ? 1.0f : 0.0f;
    u->move_blend = 1.0f;
    if (bits & 1) fac_replay_attack(slot, target);
  }
  // The waves' living counts as the host's machines give them, so that a wave is cleared here
  // when its last machine leaves the report.
  count_group_alive();
  int32_t n = slot_count();
  for (int32_t s = 0; s < n; s++)
    if (battle_units[s].alive && fac_enemy_net_id[s] != 0 && !seen[fac_enemy_net_id[s]]) fac_kill_enemy(s);
  // The host's counts are taken after those kills: the machines the report leaves out fell on the
  // host, which counted them and the waves they cleared before it reported, so they count nothing
  // twice here.
  fac_waves_cleared = h[1];
  fac_kills = h[5];
}

// Shows a machine's attack with tracer, muzzle flash and sound but deals no damage. The loss of
// health arrives separately as a FAC_COOP_DAMAGE message.
void fac_replay_attack(int32_t slot, int32_t player) {
  if (slot < 0 || slot >= BATTLE_UNIT_SLOTS) return;
  Unit* u = &battle_units[slot];
  int32_t weapon = u->weapon >= 0 && u->weapon < ITEM_TYPE_COUNT ? u->weapon : 4;
  // Weapons of this class only swing: the strike value is set to 1 and ease_machines lets it run
  // down.
  if (data_item_types[weapon].item_class == 3) {
    unit_strike[slot] = 1.0f;
    return;
  }
  float f = u->facing, h = fac_kind_height(u->kind);
  Vec3 muzzle = vec3_make(u->pos_x + 0.45f * math_sin(f) + 0.12f * math_cos(f), 0.68f * h,
                          u->pos_z + 0.45f * math_cos(f) - 0.12f * math_sin(f));
  Vec3 target;
  if (player == fac_own_index) {
    Vec3 eye = fac_eye_pos();
    // Drawn in two statements because the order in which call arguments are evaluated is not
    // fixed. The result scatters the shot by up to 0.4 around a point just below the eye.
    float r1 = rng_next();
    float r2 = rng_next();
    target = vec3_make(eye.x + (r1 - 0.5f) * 0.8f, eye.y - 0.3f, eye.z + (r2 - 0.5f) * 0.8f);
  } else if (player < fac_player_count && mate_ok(player)) {
    const Unit* c = &fac_coop_players[player].unit;
    target = vec3_make(c->pos_x, 1.25f, c->pos_z);
  } else {
    // The attack was aimed at no known player, so the nearest machine of the other side stands in
    // as the target, and failing that this player's position.
    int32_t o = fac_nearest_opponent(slot);
    if (o >= 0)
      target = vec3_make(battle_units[o].pos_x, 0.6f * fac_kind_height(battle_units[o].kind), battle_units[o].pos_z);
    else
      target = vec3_make(fac_player_x, 1.25f, fac_player_z);
  }
  int32_t style = fac_shot_style(weapon);
  if (style != 5) fx_tracer_add(muzzle, &target, style, 1.0f, 0.45f, 0.2f, fac_tracer_life(style));
  fx_muzzle_start(slot, weapon, 1, 0.1f);
  u->pulse = 1.0f;
  // The global gain is lowered by distance for this one sound and then restored; left changed, it
  // would dampen later sounds.
  float saved = snd_gain;
  snd_gain = saved * fac_sound_falloff(u->pos_x, u->pos_z);
  snd_weapon_fire(weapon);
  snd_gain = saved;
}

// Opponents are machines on the other side of the rival divide: a rival looks for non-rivals and
// the reverse. Squared distances suffice for finding the nearest. Gives -1 when there is none.
int32_t fac_nearest_opponent(int32_t slot) {
  if (slot < 0 || slot >= BATTLE_UNIT_SLOTS) return -1;
  const Unit* u = &battle_units[slot];
  bool rival = fac_rival_tag[slot] != 0;
  int32_t best = -1;
  float best_d = 1e30f;
  int32_t n = slot_count();
  for (int32_t i = 0; i < n; i++) {
    if (i == slot || !battle_units[i].alive || (fac_rival_tag[i] != 0) == rival) continue;
    float dx = battle_units[i].pos_x - u->pos_x, dz = battle_units[i].pos_z - u->pos_z;
    float d = dx * dx + dz * dz;
    if (d < best_d) best_d = d, best = i;
  }
  return best;
}

// ---- take-over ----

void fac_coop_take_over() {
  // Makes this client the one that runs the machines, starting from the copies the last report
  // left behind.
  count_group_alive();
  int32_t n = slot_count();
  int32_t highest = 1;
  // -2 is kept as it is. Otherwise the slot is found again from the living units, which also
  // clears a leftover -3 for a boss that never arrived.
  if (fac_boss_slot != -2) fac_boss_slot = -1;
  for (int32_t s = 0; s < n; s++) {
    const Unit* u = &battle_units[s];
    if (!u->alive) continue;
    if (u->kind == FAC_BOSS_KIND && fac_boss_slot != -2 && fac_rival_tag[s] == 0) fac_boss_slot = s;
    if (fac_enemy_net_id[s] > highest) highest = fac_enemy_net_id[s];
  }
  fac_bfs_key = -1;
  fac_wave_time = 0.0f;
  // A random delay for each machine spreads their first attacks, so they do not strike together at
  // the take-over.
  for (int32_t s = 0; s < n; s++) fac_enemy_ai[s].attack_timer = 0.5f + rng_next();
  fac_next_net_id = (uint8_t)highest;
}

// ---- the frame ----

static void ease_angle(float* a, float to, float t) { *a += math_wrap_angle(to - *a) * t; }

// Shows a mate's shot while the firing flag is set. It damages nothing: the mate's own hit list
// reports what was really hit.
static void cosmetic_shot(int32_t i, FacCoopPlayer* c) {
  Unit* u = &c->unit;
  int32_t weapon = u->weapon >= 0 && u->weapon < ITEM_TYPE_COUNT ? u->weapon : 4;
  // Restarting the timer from the weapon's interval gives the mate's shots their proper rhythm
  // between reports.
  c->fire_timer = fac_fire_interval(weapon);
  u->pulse = 1.0f;
  float saved = snd_gain;
  snd_gain = saved * fac_sound_falloff(u->pos_x, u->pos_z);
  snd_weapon_fire(weapon);
  snd_gain = saved;
  (void)i;
  if (data_item_types[weapon].item_class == 3) return;
  float f = c->yaw, p = c->pitch;
  // Yaw 0 with level pitch points along positive z; pitch shortens the flat part and lifts y.
  Vec3 dir = vec3_make(math_sin(f) * math_cos(p), math_sin(p), math_cos(f) * math_cos(p));
  Vec3 o = vec3_make(u->pos_x + 0.2f * math_cos(f), c->height + 1.4f, u->pos_z - 0.2f * math_sin(f));
  o = vec3_add(o, vec3_scale(dir, 0.5f));
  Vec3 point, normal;
  float reach = 90.0f;
  // The level is tested first, and the machine search then reaches only as far as the wall, so a
  // machine behind it is not hit.
  if (fac_ray_cast(o, dir, 90.0f, &point, &normal)) reach = vec3_length(vec3_sub(point, o));
  float dist = reach;
  int32_t machine = fac_aim_ray(o, dir, reach, &dist);
  Vec3 end = vec3_add(o, vec3_scale(dir, machine >= 0 ? dist : reach));
  int32_t style = fac_shot_style(weapon);
  Vec3 start = vec3_add(o, vec3_scale(dir, 0.6f));
  if (style != 5) fx_tracer_add(start, &end, style, 1.0f, 0.75f, 0.35f, fac_tracer_life(style));
  fac_particle_burst(machine >= 0 ? 7 : 5, end.x, end.y, end.z);
  fx_light_add(&start, 0.05f, 1.0f, 0.7f, 0.3f, 3.0f, 4.0f);
}

static void ease_mates(float dt) {
  // Closes a share of the remaining gap: about a sixth at 60 frames a second, and the whole gap
  // from a tenth of a second up. The cap stops a long frame from overshooting.
  float t = math_fmin(1.0f, 10.0f * dt);
  for (int32_t i = 0; i < FAC_COOP_PLAYERS; i++) {
    FacCoopPlayer* c = &fac_coop_players[i];
    if (!mate_ok(i) || c->health < 0) continue;
    Unit* u = &c->unit;
    float ox = u->pos_x, oz = u->pos_z;
    u->pos_x += (c->target_x - u->pos_x) * t;
    u->pos_z += (c->target_z - u->pos_z) * t;
    ease_angle(&u->facing, c->yaw, t);
    ease_angle(&u->facing_target, c->yaw, t);
    float moved = math_sqrt((u->pos_x - ox) * (u->pos_x - ox) + (u->pos_z - oz) * (u->pos_z - oz));
    u->track_phase += 2.4f * moved;
    // Walking is judged by the distance actually covered, above 0.4 units a second. Below that the
    // walk blend fades by 15 percent a frame instead of stopping dead.
    u->move_blend = moved > 0.4f * dt ? 1.0f : u->move_blend * 0.85f;
    // Either flag, firing or aiming, raises the weapon.
    u->aim_blend = (c->flags & 6) ? 1.0f : 0.0f;
    u->pulse = math_fmax(0.0f, u->pulse - 6.0f * dt);
    if (u->dead_time > 0.0f) u->dead_time += dt;
    if (c->flags & 8) fac_exit_found = 1;
    if ((c->flags & 2) && u->alive) {
      c->fire_timer -= dt;
      if (c->fire_timer <= 0.0f) cosmetic_shot(i, c);
    }
  }
}

// The guest's counterpart to running the machines: it slides them towards the reported places and
// lets the strike, pulse and flash values run down.
static void ease_machines(float dt) {
  float t = math_fmin(1.0f, 10.0f * dt);
  int32_t n = slot_count();
  for (int32_t s = 0; s < n; s++) {
    Unit* u = &battle_units[s];
    if (!u->alive || fac_enemy_net_id[s] == 0) continue;
    const FacEnemyAi* ai = &fac_enemy_ai[s];
    float ox = u->pos_x, oz = u->pos_z;
    u->pos_x += (ai->net_x - u->pos_x) * t;
    u->pos_z += (ai->net_z - u->pos_z) * t;
    ease_angle(&u->facing, ai->net_facing, t);
    u->facing_target = u->facing;
    float moved = math_sqrt((u->pos_x - ox) * (u->pos_x - ox) + (u->pos_z - oz) * (u->pos_z - oz));
    u->track_phase += 2.4f * moved;
    u->move_blend = moved > 0.3f * dt ? 1.0f : u->move_blend * 0.85f;
    // The grid cells follow the eased position, and the destination equals the current cell, so no
    // walk of the machine's own is left pending.
    u->cell_x = u->dest_x = fac_walk_cell(u->pos_x);
    u->cell_y = u->dest_y = fac_walk_cell(u->pos_z);
    unit_strike[s] = math_fmax(0.0f, unit_strike[s] - 1.7f * dt);
    u->pulse = math_fmax(0.0f, u->pulse - 6.0f * dt);
    u->hit_flash = math_fmax(0.0f, u->hit_flash - 4.0f * dt);
  }
}

// Finds a downed mate within reach who still has revives left, and counts how long the key is
// held. With several in reach, the one with the highest index is taken.
static void revive_step(float dt) {
  int32_t candidate = -1;
  if (fac_state == 0) {
    for (int32_t i = 0; i < FAC_COOP_PLAYERS; i++) {
      const FacCoopPlayer* c = &fac_coop_players[i];
      if (!mate_ok(i) || c->health < 0 || !(c->flags & 1)) continue;
      if (c->revives_used >= fac_rule(1187)) continue;
      if (math_fabs(c->unit.pos_x - fac_player_x) + math_fabs(c->unit.pos_z - fac_player_z) >= 2.2f) continue;
      candidate = i;
    }
  }
  if (candidate >= 0 && input_keys[0x45]) {
    fac_revive_timer += dt;
    // The rule is in tenths of a second: a value of 30 would need three seconds of holding.
    if (fac_revive_timer * 10.0f >= (float)fac_rule(1188)) {
      uint8_t p[1] = {(uint8_t)candidate};
      fac_coop_send(FAC_COOP_REVIVE, p, 1);
      // Starts a three-second pause, which keeps a held key from sending a revive in each frame
      // while the mate's state is still on its way.
      fac_revive_timer = -3.0f;
    }
  } else if (fac_revive_timer > 0.0f) {
    // Letting go or stepping out of reach loses the progress made so far.
    fac_revive_timer = 0.0f;
  } else if (fac_revive_timer < 0.0f) {
    fac_revive_timer = math_fmin(0.0f, fac_revive_timer + dt);
  }
  fac_revive_target = candidate + 1;
}

// Gives the first living mate once this player has been down for more than two seconds, otherwise
// -1.
int32_t fac_spectated_player() {
  if (!fac_coop_on || fac_state != 2 || fac_end_time <= 2.0f) return -1;
  for (int32_t i = 0; i < FAC_COOP_PLAYERS; i++) {
    const FacCoopPlayer* c = &fac_coop_players[i];
    if (mate_ok(i) && c->health >= 0 && c->unit.alive) return i;
  }
  return -1;
}

void fac_coop_sync(float dt) {
  if (!online()) {
    // Must be read before fac_coop_on is cleared, since fac_is_host answers yes from then on. For
    // the same reason the take-over runs once, not in each offline frame.
    bool was_guest = fac_coop_on && !fac_is_host();
    fac_coop_on = 0;
    fac_host_index = -1;
    if (was_guest) fac_coop_take_over();
    return;
  }
  if (!fac_coop_on) return;
  fac_revive_guard -= dt;
  fac_state_send_timer -= dt;
  if (fac_state_send_timer <= 0.0f) {
    // The rule is in milliseconds and the timer in seconds.
    fac_state_send_timer = 0.001f * (float)fac_rule(1184);
    send_own_state();
    // Queued hits go out right after the own state, at the same rate, and the list is emptied for
    // the next interval.
    if (fac_pending_hit_bytes > 0) {
      fac_coop_send(FAC_COOP_HITS, fac_pending_hits, fac_pending_hit_bytes);
      fac_pending_hit_bytes = 0;
    }
  }
  if (fac_is_host()) {
    fac_host_send_timer -= dt;
    if (fac_host_send_timer <= 0.0f) {
      fac_host_send_timer = 0.001f * (float)fac_rule(1185);
      send_host_state();
    }
  }
  ease_mates(dt);
  // The host's machines are moved by its own simulation; easing them towards network positions
  // would fight it.
  if (!fac_is_host()) ease_machines(dt);
  revive_step(dt);
  // Runs after the mates were eased, so the camera takes this frame's position. The mate's pose is
  // written over the player's own fields, which is why send_own_state and on_revive use the spawn
  // point.
  int32_t s = fac_spectated_player();
  if (s >= 0) {
    const FacCoopPlayer* c = &fac_coop_players[s];
    fx_vignette = 0.25f;
    fac_player_x = c->unit.pos_x;
    fac_player_z = c->unit.pos_z;
    fac_player_h = c->height;
    fac_player_yaw = c->yaw;
    fac_player_pitch = c->pitch;
  }
}

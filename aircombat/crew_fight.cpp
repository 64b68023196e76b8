// The crew fight's state and turn flow: the start from the WORLD screen's airship dialog, the
// server's states staged and played back event by event with their delays and sounds, the
// orders by key, the queries the scene and the display read, and the way back to the world.
#include "aircombat/crew_fight.h"

#include <cstring>

#include "aircombat/aircombat.h"
#include "aircombat/encounter.h"
#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/log.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/mapgen.h"
#include "battle/unit.h"
#include "core/math.h"
#include "data/datafile.h"
#include "data/tables.h"
#include "factory/factory.h"
#include "factory/modes.h"
#include "net/crew_msgs.h"
#include "net/net.h"
#include "net/outgoing.h"
#include "render/camera.h"
#include "scene/anim.h"
#include "scene/fx.h"
#include "sound/sound.h"
#include "squad/squad.h"
#include "ui/notify.h"
#include "world/ship.h"
#include "world/world.h"
#include "worldui/social_panels.h"

// Keeps one fight in globals shared by the network, the frame update, the keys and the display.
// crew_start sends the chosen members and clears the state, crew_on_message stages each server
// state and queues its events, and crew_update releases those events through crew_apply_event as
// their delays run out. crew_finish then copies the staged values over the live ones and opens the
// next order, which crew_send_action sends while closing ordering again. What the events change is
// only for show: the server's staged numbers replace it at the end of each playback. crew_leave
// ends the fight and may queue a boarding battle.
int32_t crew_fight_active = 0;
CrewFighter crew_fighters[CREW_FIGHTERS_MAX];
int32_t crew_fighter_count = 0;
CrewEvent crew_events[CREW_EVENTS_MAX];
int32_t crew_event_count = 0, crew_event_pos = 0;
float crew_event_timer = 0.0f;
CrewLogEntry crew_log[CREW_LOG_MAX];
int32_t crew_log_count = 0;
CrewStaged crew_staged;
int32_t crew_phase = 0;
int32_t crew_playing = 0;
int32_t crew_awaiting = 0;
int32_t crew_selected = 255;
int32_t crew_target_sel = -1;
int32_t crew_hover = 0;
int32_t crew_target_mode = 0;
int32_t crew_result = 0;
int32_t crew_turn_number = 0, crew_turn_token = 0;
int32_t crew_offered_token = -1;
uint8_t crew_order[CREW_FIGHTERS_MAX];
int32_t crew_order_count = 0;
int32_t crew_special_kind = 0;
char16_t crew_banner_text[CREW_BANNER_UNITS + 1];
float crew_banner_time = 0.0f;
float crew_end_time = 0.0f;
uint32_t crew_enemy_id = 0;
int32_t crew_enemy_class = 0;
int32_t crew_enemy_spare = 0;
char16_t crew_enemy_nick[CREW_NICK_UNITS + 1];
CrewReward crew_reward;

static float s_start_time = 0.0f;

// A text is addressed by its offset in 16-bit units, so the CREW_TX_ values are start positions,
// not running numbers.
static const char16_t* text_at(int32_t unit) { return &data_text[unit]; }

// ---- the start ----------------------------------------------------------------------------

static uint8_t clamp_byte(int32_t v, int32_t lo, int32_t hi) { return (uint8_t)math_imax(lo, math_imin(hi, v)); }

// The member entry of message 240 sub 0 for roster row r.
static void member_entry(int32_t r, uint8_t out[8]) {
  // A kind or weapon outside its table is taken as row 0, which keeps both lookups in bounds; the
  // corrected kind is also the one sent.
  const Unit* u = &squad_roster[r];
  int32_t kind = u->kind >= 0 && u->kind < UNIT_KIND_COUNT ? u->kind : 0;
  int32_t w = u->weapon >= 0 && u->weapon <= ITEM_ID_MAX ? u->weapon : 0;
  const ItemType* it = &data_item_types[w];
  int32_t upgrade = item_upgrade_levels[w];
  out[0] = (uint8_t)kind;
  out[1] = clamp_byte(u->max_hp, 1, 255);
  out[2] = clamp_byte(it->damage_min, 1, 255);
  // Only upgrade level 2 counts, and only for the upper damage: a weapon of 4 to 7 goes out as 4
  // to 8.
  out[3] = clamp_byte(it->damage_max + (upgrade == 2 ? 1 : 0), 1, 255);
  // The unit's and the weapon's accuracy are added before clamping, so 70 + 40 is sent as 95.
  out[4] = clamp_byte(u->accuracy + it->accuracy, 10, 95);
  out[5] = clamp_byte(data_unit_types[kind].percent + it->percent, 0, 60);
  out[6] = clamp_byte(u->mobility, 5, 25);
  out[7] = (uint8_t)r;
}

// The record must be readable up to byte 69: the id lies in bytes 0..3, low byte first, the nick
// from byte 12, the class in 68. A null record does nothing, and without a member fit to go only a
// notice appears; the fight's state is untouched in both cases.
void crew_start(const uint8_t* ship) {
  if (!ship) return;
  uint8_t members[CREW_SEND_MAX][8];
  int32_t n = 0;
  int32_t rows = math_imax(0, math_imin(squad_count, SQUAD_ROSTER_MAX));
  for (int32_t r = 0; r < rows && n < CREW_SEND_MAX; r++) {
    // The first seven selected rows without recovery time left are taken, in roster order. The
    // range test has to stand before squad_selected is indexed.
    if (r >= SQUAD_SELECT_FLAGS || !squad_selected[r] || squad_recovery_left(r) > 0) continue;
    member_entry(r, members[n++]);
  }
  if (n == 0) {
    ui_notify(text_at(CREW_TX_NO_CREW));
    return;
  }
  uint32_t id = (uint32_t)ship[0] | (uint32_t)ship[1] << 8 | (uint32_t)ship[2] << 16 | (uint32_t)ship[3] << 24;
  // Seven member entries of 8 bytes take 56 of these 65, which leaves 9 for the rest of the
  // message.
  uint8_t m[65];
  net_send(m, msg_crew_squad(m, id, members, n));
  log_printf("CREW start enemy=%u members=%d", id, n);

  crew_enemy_id = id;
  crew_enemy_class = ship[68] % 7;
  crew_enemy_spare = ship[69];
  // The record's nick field holds 12 units, the last always 0: nothing after it is a name.
  int32_t k = 0;
  // Each unit is joined from two bytes, low byte first. The loop ends at a zero or at k = 11, so
  // the terminator written after it stays inside the 24-unit buffer.
  for (; k < 11; k++) {
    char16_t c = (char16_t)(ship[12 + 2 * k] | ship[13 + 2 * k] << 8);
    if (!c) break;
    crew_enemy_nick[k] = c;
  }
  crew_enemy_nick[k] = 0;

  s_start_time = game_time;
  // A count of zero tells crew_on_message that the next state is the fight's first. Until that
  // state has been played, crew_awaiting keeps all orders closed.
  crew_fighter_count = 0;
  crew_phase = 0;
  crew_awaiting = 1;
  crew_target_mode = 0;
  crew_event_pos = crew_event_count = 0;
  crew_log_count = 0;
  crew_playing = 0;
  crew_result = 0;
  crew_selected = 255;
  crew_banner_time = crew_end_time = 0.0f;
  crew_banner_text[0] = 0;
  crew_target_sel = -1;
  crew_hover = 0;
  crew_order_count = 0;
  crew_offered_token = -1;
  std::memset(&crew_staged, 0, sizeof crew_staged);

  // The mode begun here is ended by crew_leave, not by crew_reset.
  fac_mode_begin(FAC_MODE_CREW);
  fac_light_count = 0;
  crew_fight_active = 1;
  world_substate = 0;
  input_mouse_release();
  snd_tone(200.0f, 90.0f, 0.8f, 0.35f, WAVEFORM_SAW);
  snd_noise(0.6f, 400.0f, 120.0f, 0.25f);
}

// ---- the server's states ------------------------------------------------------------------

void crew_place_fighters() {
  // The crews are counted first because the centring of a rank depends on how many stand on that
  // side.
  int32_t count[2] = {0, 0};
  for (int32_t i = 0; i < crew_fighter_count; i++) count[crew_fighters[i].side & 1]++;
  int32_t run[2] = {0, 0};
  for (int32_t i = 0; i < crew_fighter_count; i++) {
    CrewFighter* f = &crew_fighters[i];
    int32_t s = f->side & 1;
    int32_t k = run[s]++;
    int32_t h = (count[s] + 1) / 2;
    // Members alternate between two ranks, 1.15 apart within a rank. A crew of seven has h = 4, so
    // its even members run from 10.675 (k = 0) to 14.125 (k = 6), centred on 12.4, while the odd
    // ones start at 10.125, shifted so that they show between the others.
    f->x = ((float)(k / 2) - (float)(h - 1) * 0.5f) * 1.15f + ((k & 1) ? 11.85f : 12.4f);
    if (s == 0) {
      // Even members stand at z 14.55 and odd ones at 15.45, against 12.25 and 11.35 for the
      // enemy, so each crew's even rank is the one nearest the other ship. Facing pi looks toward
      // lower z, where the enemy is.
      f->z = 13.0f + 1.55f + 0.9f * (float)(k & 1);
      f->facing = 3.1416f;
    } else {
      f->z = 13.0f - 0.75f - 0.9f * (float)(k & 1);
      f->facing = 0.0f;
    }
  }
}

// A state that comes in during a playback replaces the staged one and restarts the queue at its
// own first event; events not yet released are dropped, and crew_finish then settles the live
// fighters on the newer numbers.
int32_t crew_on_message(const uint8_t* m, int32_t len) {
  static NetCrewState s;
  int32_t reason = 0;
  int32_t got = net_read_crew_message(m, len, &s, &reason);
  if (got == NET_CREW_NOT_OURS) return 0;
  // A state that comes in after the fight was left is swallowed here, so it cannot stage fighters
  // or start a playback.
  if (!crew_fight_active) return 1;
  // This ending carries no result of its own: crew_leave queues a boarding only if an earlier
  // playback had already set that result.
  if (got == NET_CREW_END) {
    ui_notify(text_at(reason == 3 ? CREW_TX_END_REASON3 : CREW_TX_END_OTHER));
    crew_leave();
    return 1;
  }
  if (got != NET_CREW_STATE) return 1;

  CrewStaged* st = &crew_staged;
  // Only the eight words sent are filled, so position, facing and animation stay zero here. That
  // is why crew_finish copies single fields: copying whole records would throw every fighter to
  // the origin.
  std::memset(st->fighters, 0, sizeof st->fighters);
  st->fighter_count = s.fighter_count;
  for (int32_t i = 0; i < s.fighter_count; i++) {
    const uint8_t* b = s.fighters[i];
    CrewFighter* f = &st->fighters[i];
    f->side = b[0], f->kind = b[1], f->hp = b[2], f->max_hp = b[3];
    f->status = b[4], f->special_cooldown = b[5], f->roster_index = b[6], f->spare = b[7];
  }
  st->turn = s.turn, st->acting = s.acting, st->result = s.result, st->token = s.token;
  st->special_kind = s.special_kind;
  st->order_count = s.order_count;
  std::memcpy(st->order, s.order, sizeof st->order);
  for (int32_t i = 0; i < s.event_count; i++) {
    CrewEvent* e = &crew_events[i];
    e->actor = s.events[i][0], e->target = s.events[i][1], e->kind = s.events[i][2], e->flags = s.events[i][3];
    e->value = s.event_values[i];
  }
  crew_event_count = s.event_count;
  crew_event_pos = 0;
  crew_event_timer = 0.0f;
  // The reward skips the staging and goes live at once; the display reads it only in the victory
  // panel, after the playback.
  if (s.has_reward) {
    crew_reward.v1 = s.reward1, crew_reward.v2 = s.reward2, crew_reward.v3 = s.reward3;
    crew_reward.v4 = s.reward4, crew_reward.v5 = s.reward5, crew_reward.v6 = s.reward6, crew_reward.v7 = s.reward7;
  }
  // The first state fixes the live fighter count and the places on deck. Everyone starts at full
  // health so that the events can take it down: a fighter staged at 12 of 20 is shown at 20 until
  // a hit of 8 is played.
  if (crew_fighter_count == 0) {
    crew_fighter_count = st->fighter_count;
    for (int32_t i = 0; i < crew_fighter_count; i++) {
      crew_fighters[i] = st->fighters[i];
      crew_fighters[i].hp = crew_fighters[i].max_hp;
    }
    crew_place_fighters();
    crew_phase = 1;
  }
  // With the timer at 0 the next crew_update releases the first event, or goes straight to
  // crew_finish when the state has none.
  crew_playing = 1;
  return 1;
}

// ---- playback -----------------------------------------------------------------------------

float crew_event_delay(int32_t kind, int32_t flags) {
  // The result is the pause in seconds after an event, before the next one is released. A kill
  // barely holds up the queue; hits, misses and unknown kinds share the default, shortened from
  // 0.75 to 0.5 by flag bit 1.
  switch (kind) {
    case CREW_EV_BANNER: return 1.1f;
    case CREW_EV_KILL: return 0.05f;
    case CREW_EV_GUARD: case CREW_EV_ONCE: return 0.5f;
    case CREW_EV_HEAL: return 0.7f;
    default: return (flags & 2) ? 0.5f : 0.75f;
  }
}

void crew_log_add(int32_t fighter, int32_t value, int32_t kind) {
  // When all 24 entries are taken, the oldest is dropped by moving the rest down one, so the log
  // stays in order of time.
  if (crew_log_count >= CREW_LOG_MAX) {
    std::memmove(&crew_log[0], &crew_log[1], sizeof(CrewLogEntry) * (CREW_LOG_MAX - 1));
    crew_log_count = CREW_LOG_MAX - 1;
  }
  crew_log[crew_log_count++] = CrewLogEntry{fighter, value, kind, game_time};
}

// Appends the decimal digits of v to a text of at most cap units.
static void append_number(char16_t* out, int32_t cap, int32_t v) {
  // Writing starts at the text's own terminator, so out must already be terminated and hold cap +
  // 1 units. A number that does not fit loses its last digits.
  int32_t n = 0;
  while (n < cap && out[n]) n++;
  char16_t digits[12];
  int32_t d = 0;
  // The sign is removed in unsigned arithmetic because negating the lowest int32_t would overflow.
  // Digits come out lowest first, 307 as 7, 0, 3, and are then written back in reverse.
  uint32_t u = v < 0 ? 0u - (uint32_t)v : (uint32_t)v;
  do {
    digits[d++] = (char16_t)(u'0' + u % 10);
    u /= 10;
  } while (u && d < 11);
  if (v < 0 && n < cap) out[n++] = u'-';
  while (d > 0 && n < cap) out[n++] = digits[--d];
  out[n] = 0;
}

void crew_apply_event(const CrewEvent* e) {
  int32_t a = e->actor, t = e->target, v = e->value, count = crew_fighter_count;
  float now = game_time;
  // The banner uses only the event's value, so it is handled before the actor test, which could
  // otherwise drop it.
  if (e->kind == CREW_EV_BANNER) {
    int32_t k = 0;
    const char16_t* p = text_at(CREW_TX_BANNER);
    for (; k < CREW_BANNER_UNITS && p[k]; k++) crew_banner_text[k] = p[k];
    // append_number searches for this terminator, so it must be set before the call.
    crew_banner_text[k] = 0;
    append_number(crew_banner_text, CREW_BANNER_UNITS, v);
    crew_banner_time = now;
    snd_tone(500.0f, 700.0f, 0.15f, 0.15f, WAVEFORM_SQUARE);
    return;
  }
  // An event whose actor is not in the fight is dropped whole. A target out of range only leaves T
  // null, and the cases that use T test for that.
  if (a >= count) return;
  bool tv = t < count;
  CrewFighter* A = &crew_fighters[a];
  CrewFighter* T = tv ? &crew_fighters[t] : nullptr;
  switch (e->kind) {
    case CREW_EV_HIT:
    case CREW_EV_MISS:
      // The attacker turns to its target and holds that facing until attack_anim has run down,
      // about 1.1 seconds, after which crew_update turns it back.
      if (T) A->facing = math_atan2(T->x - A->x, T->z - A->z);
      A->attack_time = now;
      A->attack_anim = 1.0f;
      if (T && e->kind == CREW_EV_HIT) {
        // The value is already the whole damage: a critical hit changes only the floating text and
        // the shake. Taking the larger shake keeps a light hit from cutting short a heavy one.
        T->hp = math_imax(0, T->hp - v);
        T->hit_anim = 1.0f;
        bool crit = e->flags & 1;
        crew_log_add(t, v, crit ? CREW_LOG_CRIT : CREW_LOG_HIT);
        cam_shake = math_fmax(cam_shake, crit ? 0.25f : 0.1f);
      } else if (T) {
        crew_log_add(t, 0, CREW_LOG_MISS);
      }
      if ((A->side & 1) == 0) snd_tone(240.0f, 90.0f, 0.12f, 0.22f, WAVEFORM_SAW);
      else snd_tone(160.0f, 70.0f, 0.12f, 0.22f, WAVEFORM_SAW);
      snd_noise(0.15f, 1800.0f, 400.0f, 0.2f);
      break;
    case CREW_EV_HEAL:
      if (!T) break;
      T->hp = math_imin(T->max_hp, T->hp + v);
      T->heal_time = now;
      crew_log_add(t, v, CREW_LOG_HEAL);
      snd_tone(600.0f, 900.0f, 0.3f, 0.15f, WAVEFORM_SINE);
      break;
    case CREW_EV_GUARD:
      if (!T) break;
      // The guard shows from this moment until crew_finish overwrites the status with the
      // server's.
      T->status |= 1;
      crew_log_add(t, 0, CREW_LOG_GUARD);
      snd_tone(350.0f, 450.0f, 0.2f, 0.12f, WAVEFORM_SQUARE);
      break;
    case CREW_EV_ONCE:
      // This marks the actor, not the target. Bit 2 is the one that crew_on_key and the display
      // test before they allow the action again.
      A->status |= 4;
      crew_log_add(a, 0, CREW_LOG_ONCE);
      break;
    case CREW_EV_KILL:
      if (!T) break;
      T->hp = 0;
      // Any value above 0 starts the count in crew_update, so 0.01 begins the fall. The test keeps
      // a second kill from restarting it.
      if (T->death_time <= 0.0f) T->death_time = 0.01f;
      snd_tone(120.0f, 40.0f, 0.6f, 0.3f, WAVEFORM_SAW);
      break;
    default:
      break;
  }
}

void crew_finish() {
  const CrewStaged* st = &crew_staged;
  // The live count stays that of the first state, so the smaller of the two counts keeps both
  // arrays in range.
  int32_t n = math_imin(st->fighter_count, crew_fighter_count);
  for (int32_t i = 0; i < n; i++) {
    CrewFighter* f = &crew_fighters[i];
    const CrewFighter* s = &st->fighters[i];
    f->hp = s->hp, f->max_hp = s->max_hp, f->status = s->status;
    f->special_cooldown = s->special_cooldown, f->spare = s->spare;
    // A fighter the server reports at 0 health falls even if no kill event was played for it.
    if (f->hp <= 0 && f->death_time <= 0.0f) f->death_time = 0.01f;
  }
  crew_selected = st->acting;
  crew_result = st->result;
  crew_turn_number = st->turn;
  crew_turn_token = st->token;
  crew_order_count = st->order_count;
  std::memcpy(crew_order, st->order, sizeof crew_order);
  crew_special_kind = st->special_kind;
  // Both flags have to drop before an order is taken: the first was raised when the state came in,
  // the second when the squad or the last order was sent.
  crew_playing = 0;
  crew_awaiting = 0;
  // The turn's order (or the result) is offered now: the frame that shows it is drawn.
  app_draw_requested = 1;
  // The zero end time lets this run once, so a further state that carries a result does not replay
  // the sounds or move the end.
  if (crew_result != 0 && crew_end_time == 0.0f) {
    log_printf("CREW result %d turn %d", crew_result, crew_turn_number);
    // Zero stands for a running fight, so an end at game time 0 is stored as a tiny positive time.
    crew_end_time = game_time > 0.0f ? game_time : 1e-6f;
    crew_phase = 2;
    // Every other result sounds as a defeat, the one that still allows boarding included.
    if (crew_result == CREW_RESULT_VICTORY) {
      snd_tone(440.0f, 880.0f, 0.6f, 0.35f, WAVEFORM_SINE);
      snd_tone(660.0f, 1320.0f, 0.5f, 0.25f, WAVEFORM_SINE);
    } else {
      snd_tone(300.0f, 90.0f, 1.2f, 0.4f, WAVEFORM_SAW);
      snd_noise(1.2f, 300.0f, 60.0f, 0.35f);
    }
  }
}

void crew_update(float dt) {
  for (int32_t i = 0; i < crew_fighter_count; i++) {
    CrewFighter* f = &crew_fighters[i];
    f->attack_anim = math_fmax(0.0f, f->attack_anim - 0.9f * dt);
    f->hit_anim = math_fmax(0.0f, f->hit_anim - 2.5f * dt);
    // Standing fighters stay at 0, and the count stops once it has reached 3.
    if (f->death_time > 0.0f && f->death_time < 3.0f) f->death_time += dt;
    if (f->attack_anim == 0.0f) {
      float rest = (f->side & 1) == 0 ? 3.1416f : 0.0f;
      // Each frame closes a share of the remaining angle, 5 percent at 60 frames per second. The
      // limit of 1 keeps a long frame from swinging past the rest facing.
      f->facing += math_fmin(1.0f, 3.0f * dt) * (rest - f->facing);
    }
  }
  cam_shake = math_fmax(0.0f, cam_shake - 1.5f * dt);
  if (crew_playing) {
    crew_event_timer -= dt;
    // The delay is added to what is left of the timer, so a long frame does not slow the playback
    // and may release several events: at -0.1 a kill brings the timer to -0.05 and the next event
    // follows at once.
    while (crew_event_timer <= 0.0f) {
      // This is reached only after the last event's own delay has passed. The break is needed
      // because the timer is still at or below zero and nothing more would raise it.
      if (crew_event_pos >= crew_event_count) {
        crew_finish();
        break;
      }
      const CrewEvent* e = &crew_events[crew_event_pos];
      crew_apply_event(e);
      crew_event_timer += crew_event_delay(e->kind, e->flags);
      crew_event_pos++;
    }
  }
}

// ---- orders -------------------------------------------------------------------------------

int32_t crew_special_target(int32_t kind) {
  // 0 means the special needs no target and is sent at once, 1 that an enemy must be chosen, 2 a
  // member of the own crew. Kinds not named here count as 1.
  if (kind == 4) return 2;
  if (kind == 5 || kind == 6 || kind == 7) return 0;
  return 1;
}

void crew_send_action(int32_t action, int32_t target) {
  uint8_t m[7];
  // The token of the last state played to its end goes along, which ties the order to that turn.
  net_send(m, msg_crew_action(m, action, target, crew_turn_token));
  // Ordering closes before the server has answered, so one turn cannot send two orders.
  crew_awaiting = 1;
  crew_target_mode = 0;
}

void crew_on_key(int32_t key) {
  if (crew_phase == 2) {
    if (crew_playing) return;
    // Enter, Escape and Space leave only after 0.8 seconds, so a key struck as the fight ends does
    // not close the result before it is seen.
    if (game_time - crew_end_time >= 0.8f && (key == 13 || key == 27 || key == 32)) {
      crew_leave();
      return;
    }
  } else if (crew_playing) {
    return;
  }
  if (crew_awaiting || crew_result != 0) return;
  // The value 255 for nobody fails this range test; the side test after it turns away a turn that
  // belongs to the enemy.
  if (crew_selected < 0 || crew_selected >= crew_fighter_count) return;
  const CrewFighter* f = &crew_fighters[crew_selected];
  if ((f->side & 1) != 0) return;
  switch (key) {
    case 27: crew_target_mode = 0; break;
    case '1': crew_target_mode = 1; break;
    case '2':
      // During the cooldown the key does nothing. A special without a target goes out at once; for
      // the others mode 2 waits for a click, which the display turns into the order.
      if (f->special_cooldown != 0) break;
      if (crew_special_target(crew_special_kind) == 0) crew_send_action(CREW_ACT_SPECIAL, 0);
      else crew_target_mode = 2;
      break;
    case '3': crew_send_action(CREW_ACT_GUARD, 0); break;
    case '4':
      if (!(f->status & 4)) crew_send_action(CREW_ACT_ONCE, 0);
      break;
    default: break;
  }
}

// ---- queries ------------------------------------------------------------------------------

const CrewEvent* crew_last_event() {
  // crew_event_pos names the next event to release, so the last one shown is one before it. There
  // is none before the first release or outside a playback.
  if (!crew_playing || crew_event_pos < 1 || crew_event_pos > crew_event_count) return nullptr;
  return &crew_events[crew_event_pos - 1];
}

int32_t crew_acting_fighter() {
  // During a playback the actor of the last event counts; a banner has none and gives -1. Between
  // playbacks it is the fighter whose turn it is, of either side.
  if (crew_playing) {
    const CrewEvent* e = crew_last_event();
    if (e && e->kind != CREW_EV_BANNER && e->actor < crew_fighter_count) return e->actor;
  }
  if (!crew_playing && crew_selected >= 0 && crew_selected < crew_fighter_count) return crew_selected;
  return -1;
}

int32_t crew_target() {
  // The fighter under the mouse takes precedence over the target of the last event.
  if (crew_target_sel >= 0) return crew_target_sel;
  const CrewEvent* e = crew_last_event();
  // The range test relies on hit, miss and heal having neighbouring values, 1 to 3.
  if (e && e->kind >= CREW_EV_HIT && e->kind <= CREW_EV_HEAL && e->target < crew_fighter_count) return e->target;
  return -1;
}

int32_t crew_fighter_alive(int32_t i) { return i >= 0 && i < crew_fighter_count && crew_fighters[i].hp >= 1; }

int32_t crew_side_flip(int32_t side) { return side == 0 ? 1 : 0; }

// Each airship sways in its own phase: the two decks rise and fall apart.
float crew_anchor(int32_t side) { return anim_sway(side) + (side == 0 ? 2.74f : 1.44f); }

int32_t crew_side_count(int32_t side) {
  int32_t n = 0;
  for (int32_t i = 0; i < crew_fighter_count; i++) n += (crew_fighters[i].side & 1) == side;
  return n;
}

const char16_t* crew_fighter_name(const CrewFighter* f) {
  // An own member goes by its roster name; a slot out of range or an empty name falls through to
  // the name of its kind, as for enemies.
  if ((f->side & 1) == 0 && f->roster_index >= 0 && f->roster_index < squad_count &&
      f->roster_index < SQUAD_ROSTER_MAX) {
    const char16_t* name = squad_roster[f->roster_index].name;
    if (name && name[0]) return name;
  }
  int32_t kind = f->kind >= 0 && f->kind < UNIT_KIND_COUNT ? f->kind : 0;
  return data_unit_types[kind].name ? data_unit_types[kind].name : data_no_text;
}

const char16_t* crew_special_name(int32_t kind) {
  static const int32_t k_names[9] = {0, 35764, 35770, 35778, 35793, 865, 35801, 35806, 35813};
  if (kind < 0 || kind > 8) kind = 8;
  return kind == 0 ? u"" : text_at(k_names[kind]);
}

// ---- leaving ------------------------------------------------------------------------------

void crew_reset() {
  // Puts the fight's globals back to their initial values without ending the mode or queueing a
  // battle. crew_leave does the reverse: it ends the mode but leaves fighters, log and result as
  // they were.
  crew_fight_active = 0;
  std::memset(crew_fighters, 0, sizeof crew_fighters);
  crew_fighter_count = 0;
  std::memset(crew_events, 0, sizeof crew_events);
  crew_event_count = crew_event_pos = 0;
  crew_event_timer = 0.0f;
  std::memset(crew_log, 0, sizeof crew_log);
  crew_log_count = 0;
  crew_staged = CrewStaged{};
  crew_phase = 0;
  crew_playing = 0;
  crew_awaiting = 0;
  crew_selected = 255;
  crew_target_sel = -1;
  crew_hover = 0;
  crew_target_mode = 0;
  crew_result = 0;
  crew_turn_number = crew_turn_token = 0;
  crew_offered_token = -1;
  std::memset(crew_order, 0, sizeof crew_order);
  crew_order_count = 0;
  crew_special_kind = 0;
  std::memset(crew_banner_text, 0, sizeof crew_banner_text);
  crew_banner_time = crew_end_time = 0.0f;
  crew_enemy_id = 0;
  crew_enemy_class = crew_enemy_spare = 0;
  std::memset(crew_enemy_nick, 0, sizeof crew_enemy_nick);
  crew_reward = CrewReward{};
  s_start_time = 0.0f;
}

void crew_leave() {
  // The key, the result button and the server's end message can all lead here; without this test a
  // second call would end the mode twice and could queue the boarding again.
  if (!crew_fight_active) return;
  crew_fight_active = 0;
  fac_mode_end(FAC_MODE_CREW);
  cam_shake = 0.0f;
  if (crew_result == CREW_RESULT_BOARD) {
    // Driven back to its own deck, the crew may still board the other ship, wounded as it is:
    // that ship becomes the one met (the extra crew of another met before does not come with
    // it), and the squad starts the boarding battle wounded.
    if (air_enc_id != crew_enemy_id) air_enc_extra_crew = 0;
    air_enc_id = crew_enemy_id;
    world_enemy_ship_class = crew_enemy_class;
    battle_cell_x = world_target_x;
    battle_cell_y = world_target_y;
    // The battle is not started here: these values only record how it is to begin, with the choice
    // of engagement already made.
    air_start_wounds_mode = 2;
    wui_engage_choice = 0;
    wui_engage_variant = 1;
    wui_engage_pending = 1;
  }
}

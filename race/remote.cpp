// The other racers of a live race, drawn from the states the server relays (177 sub 5) and
// extrapolated along the course between them; a racer whose states stop is dropped after 4 s.
// Also the live start (177 sub 9) that every racer of a scheduled race receives at once.
#include <cstring>

#include "app/game_state.h"
#include "app/update.h"
#include "core/math.h"
#include "race/course.h"
#include "race/race.h"
#include "race/race_world.h"
#include "platform/plat.h"
#include "world/world.h"

// Receives relayed racer states and turns them into smooth motion. race_on_states stores the
// newest targets in one of four slots and raises shot and trap events; race_remote_advance then
// moves the paired Racer toward those targets step by step and clears the events. Slot k here goes
// with race_racers[4 + k] and race_traps[4 + k]. race_on_live_start stands apart: it fills the
// live race's globals and then starts the race on them.
struct RaceRemote {
  int32_t id;
  float target_progress, target_lateral, target_heading, speed, height, latency, age, rate;
  float trap_progress, trap_lateral;
  float nudge_along, nudge_side, nudge_yaw;
  int32_t active, started, shots, traps, flags, shot_event, trap_event;
};

enum { RACE_REMOTES = 4 };
static RaceRemote race_remotes[RACE_REMOTES];

int32_t race_live = 0;
int32_t race_live_cell_x = 0, race_live_cell_y = 0;

int32_t race_remote_active(int32_t k) { return k >= 0 && k < RACE_REMOTES && race_remotes[k].active; }
void race_remotes_reset() { memset(race_remotes, 0, sizeof race_remotes); }

// Takes a racer index (4..7), not a remote slot; other values are ignored. The nudges are
// velocities, summed and clamped so repeated bumps cannot pile up, and race_remote_advance applies
// and fades them.
void race_remote_nudge(int32_t slot, float d_progress, float d_lateral, float d_yaw) {
  int32_t k = slot - 4;
  if (k < 0 || k >= RACE_REMOTES) return;
  RaceRemote* r = &race_remotes[k];
  r->nudge_along = math_clamp(r->nudge_along + d_progress, -1.5f, 1.5f);
  r->nudge_side = math_clamp(r->nudge_side + d_lateral, -1.5f, 1.5f);
  r->nudge_yaw = math_clamp(r->nudge_yaw + d_yaw, -0.6f, 0.6f);
}

// Brings an angle into (-pi, pi], so 3.5 becomes about -2.78 and the easing turns the short way.
static float wrap_pi(float a) {
  while (a > MATH_PI) a -= 2.0f * MATH_PI;
  while (a <= -MATH_PI) a += 2.0f * MATH_PI;
  return a;
}

// 177 sub 5: n entries of 46 bytes from byte 13, already checked against the length.
void race_on_states(const uint8_t* m, int32_t n) {
  bool filled[RACE_REMOTES] = {};
  for (int32_t i = 0; i < n; i++) {
    const uint8_t* e = m + 13 + 46 * i;
    if (e[20] != (uint8_t)race_seed_tag) continue;
    int32_t id;
    memcpy(&id, e, 4);
    int32_t k = -1;
    // A known id keeps its slot and with it the eased pose; a new one takes a free slot. With four
    // racers active a fifth is dropped, and a second entry for the same id fails the filled check.
    for (int32_t j = 0; j < RACE_REMOTES && k < 0; j++)
      if (race_remotes[j].active && race_remotes[j].id == id) k = j;
    for (int32_t j = 0; j < RACE_REMOTES && k < 0; j++)
      if (!race_remotes[j].active && !filled[j]) k = j;
    if (k < 0 || filled[k]) continue;
    filled[k] = true;
    RaceRemote* r = &race_remotes[k];
    Racer* b = &race_racers[4 + k];
    float progress = (float)(e[6] | e[7] << 8) / 2.0f;
    float speed = (float)e[10] / 4.0f;
    if (!r->active) {
      // The first counts are a baseline, so shots fired before this state are not replayed, while
      // trap_event is raised to place a trap already lying there. With started cleared, the next
      // advance snaps to the state.
      memset(r, 0, sizeof *r);
      memset(b, 0, sizeof *b);
      r->id = id;
      r->shots = e[13];
      r->traps = e[14];
      r->trap_event = 1;
      r->rate = speed;
      char16_t name[RACE_NAME_UNITS];
      int32_t u = 0;
      for (; u < RACE_NAME_UNITS - 1; u++) {
        char16_t c = (char16_t)(e[22 + 2 * u] | e[23 + 2 * u] << 8);
        if (!c) break;
        name[u] = c < 32 ? u' ' : c;
      }
      name[u] = 0;
      memcpy(b->name, name, sizeof name);
      b->colour = e[19] & 3;
      b->kind = (e[19] >> 2) & 3;
      if (b->kind == 3) b->kind = 0;
      race_wake_count[4 + k] = 0;
    } else {
      // The 0.25 s floor keeps two states arriving close together from giving a huge rate: 10
      // units in 0.5 s gives 20. A fall faster than 2 units per second leaves the old rate.
      float rate = (progress - r->target_progress) / math_fmax(0.25f, r->age);
      if (rate > -2.0f) r->rate = math_clamp(rate, 0.0f, 70.0f);
      // The counts are compared for difference, so a byte wrapping from 255 to 0 still raises the
      // event.
      if (e[13] != r->shots) r->shot_event = 1;
      if (e[14] != r->traps) r->trap_event = 1;
      r->shots = e[13];
      r->traps = e[14];
    }
    b->driver = e[15] != 0 ? race_pack_look(e) : race_driver_of_name(b->name);
    r->target_progress = progress;
    r->target_lateral = (float)(int8_t)e[8] / 4.0f;
    r->target_heading = (float)e[9] * 2.0f * MATH_PI / 256.0f;
    r->speed = speed;
    r->height = (float)e[11] / 20.0f;
    r->flags = e[12];
    r->latency = math_fmin(3.0f, (float)(e[4] | e[5] << 8) / 1000.0f);
    r->age = 0.0f;
    r->trap_progress = (float)(e[16] | e[17] << 8) / 2.0f;
    r->trap_lateral = (float)(int8_t)e[18] / 4.0f;
    r->active = 1;
    int32_t point = math_imax(0, math_imin(race_seg_count - 1, (int32_t)(progress / 4.0f)));
    float cx, cz, course = 0.0f;
    race_track_point((float)point * 4.0f, 0.0f, &cx, &cz, &course);
    // Mixes the speed's part along the course with the measured rate: speed 20 at 60 degrees to
    // the course counts as 10, and an old rate of 12 then gives 7 + 3.6 = 10.6.
    r->rate = 0.7f * math_clamp(speed * math_cos(r->target_heading - course), 0.0f, 70.0f) + 0.3f * r->rate;
  }
  // A racer left out of this message loses its slot at once; an empty list frees all four.
  for (int32_t k = 0; k < RACE_REMOTES; k++)
    if (!filled[k]) race_remotes[k].active = 0;
}

void race_remote_advance(float h) {
  if (race_seg_count < 2) return;
  float last = 4.0f * (float)(race_seg_count - 1);
  for (int32_t k = 0; k < RACE_REMOTES; k++) {
    RaceRemote* r = &race_remotes[k];
    if (!r->active) continue;
    r->age += h;
    if (r->age > 4.0f) {
      r->active = 0;
      continue;
    }
    Racer* b = &race_racers[4 + k];
    // The prediction stops growing after 1.25 s: at rate 20 it runs at most 25 units past the last
    // state.
    float estimate = r->target_progress + r->rate * math_fmin(r->age, 1.25f);
    if (!r->started) {
      b->heading = r->target_heading;
      b->height = r->height;
      b->lateral = r->target_lateral;
      b->progress = estimate;
    } else {
      b->progress += r->rate * h;
      float gap = estimate - b->progress;
      // A gap above 30 units is jumped; a smaller one closes by a share of 2 * h per step, capped
      // at 1 so a long step cannot overshoot.
      if (math_fabs(gap) > 30.0f) b->progress = estimate;
      else b->progress += math_fmin(1.0f, 2.0f * h) * gap;
      b->lateral += (r->target_lateral - b->lateral) * math_fmin(1.0f, 2.5f * h);
      b->lateral += r->nudge_side * h;
      b->heading += r->nudge_yaw * h;
      b->progress += r->nudge_along * h;
      float decay = 1.0f - math_fmin(1.0f, 3.5f * h);
      r->nudge_side *= decay;
      r->nudge_yaw *= decay;
      r->nudge_along *= decay;
    }
    b->progress = math_clamp(b->progress, 0.0f, last);
    race_track_point(b->progress, b->lateral, &b->x, &b->z, nullptr);
    b->point = b->prev_point = math_imin(race_seg_count - 1, (int32_t)(b->progress / 4.0f));
    float e = wrap_pi(r->target_heading - b->heading);
    b->heading += math_fmin(1.0f, 4.0f * h) * e;
    b->steer += (math_clamp(2.5f * e, -1.0f, 1.0f) - b->steer) * math_fmin(1.0f, 4.0f * h);
    b->speed += (r->speed - b->speed) * math_fmin(1.0f, 3.0f * h);
    b->vx = b->speed * math_sin(b->heading);
    b->vz = b->speed * math_cos(b->heading);
    b->height += (r->height - b->height) * math_fmin(1.0f, 6.0f * h);
    b->airborne = (r->flags & 2) && b->height > 0.1f;
    b->throttle = 1.0f;
    b->boost_time = r->flags & 1 ? 1.0f : 0.0f;
    b->hit_wait = b->smoke_time = r->flags & 8 ? 1.0f : 0.0f;
    b->finished = (r->flags >> 2) & 1;
    b->wake_phase += h * (0.3f * b->speed + 2.2f);
    b->odometer += 0.25f * b->speed * h;
    float pull = math_clamp(10.0f * b->speed / (float)math_imax(1, race_param(6)), 0.0f, 1.0f);
    b->lean += (0.27f * b->steer * pull - b->lean) * math_fmin(1.0f, 4.0f * h);
    race_ease_pitch(b, b->speed, h);  // the nose rises with its speed, as a local hull's does
    if (r->shot_event && r->started) race_fire_shot(b, 4 + k);
    RaceTrap* t = &race_traps[4 + k];
    // Placing the trap on the event alone keeps later states from renewing its time.
    if (r->trap_event && r->trap_progress > 0.0f) {
      race_track_point(r->trap_progress, r->trap_lateral, &t->x, &t->z, nullptr);
      t->time_left = 19.4f;
      t->active = 1;
    } else if (r->trap_progress <= 0.0f) {
      t->active = 0;
    }
    r->shot_event = r->trap_event = 0;
    r->started = 1;
  }
}

// 177 sub 9: a scheduled live race starts for every racer at once.
void race_on_live_start(int32_t x, int32_t y, int32_t epoch) {
  // Leaving comes first, so the state check sees what the leave left behind.
  if (race_active) race_leave();
  if (game_state != WORLD) return;
  race_live_cell_x = x;
  race_live_cell_y = y;
  race_live_epoch = epoch;
  race_live_scheduled = 1;
  race_live_epoch_tick = plat_tick_count();
  race_lobby_cell_x = x;
  race_lobby_cell_y = y;
  world_substate = 0;
  race_live = 1;
  race_results_count = race_results_own = 0;  // the list emptied names no own row
  race_start(x, y);
}

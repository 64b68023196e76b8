// World events: short-lived missions on empty land near the airship. They are computed, not
// stored: the world is cut into 6 x 6-cell blocks, each block's clock into 30-minute epochs
// (with a phase of its own), and the world hash decides per block and epoch whether an event
// stands, where, of which kind and with which id. Finished events are remembered by id in the
// profile. The event report that the client queues for the server after pickups, events and
// battles is built here too.
#pragma once
#include <cstdint>

enum {
  WORLD_EVENTS_MAX = 24,
  WORLD_EVENT_BLOCK = 6,
  WORLD_EVENT_EPOCH = 1800,
  WORLD_EVENT_KINDS = 11,
  WORLD_EVENT_ANNOUNCED = 32,
  WORLD_EVENT_DONE = 10,        // profile words 0..9
};

// 20 bytes.
struct WorldEvent {
  int32_t x, y;
  uint32_t id;           // odd; also the seed of a special event's contract
  int32_t kind;          // 0..10
  int32_t seconds_left;  // in the epoch
};
static_assert(sizeof(WorldEvent) == 20, "a world event is 20 bytes");

extern WorldEvent world_events[WORLD_EVENTS_MAX];
extern int32_t world_event_count;

// The engaged event the server reports is net_engaged_event (net/encounters.h: state 1 engaged,
// byte4 bit 0 hidden, its id, cell and end time); the event being engaged now is a copy of its
// first 16 bytes. The event states and level bonuses are the server's tables of
// net/server_tables.h (world_event_states, server_site_states).
extern WorldEvent world_engage_target;

// ---- the events ----
bool world_event_in_block(int32_t bx, int32_t by, WorldEvent* out);
void world_events_update();
// Empties the world event state: the listed events, the announced ring, the engaged event and
// the one being engaged, and the server's event state and level-bonus lists.
void world_events_clear();
const WorldEvent* world_event_at(int32_t x, int32_t y);
// The title of an event: its contract's title.
const char16_t* world_event_title(const WorldEvent* e);

// ---- levels and rewards ----
int32_t world_event_base_level(const WorldEvent* e);
int32_t world_event_level(const WorldEvent* e);
int32_t world_event_point_cost(const WorldEvent* e);
int32_t world_event_xp(const WorldEvent* e);
int32_t world_event_money(const WorldEvent* e);
int32_t world_event_reward(const WorldEvent* e, int32_t k);  // k 1..5
int32_t world_event_extra_reward(const WorldEvent* e);
char16_t* world_event_reward_text(char16_t* out, char16_t* end, const WorldEvent* e);
// The reward table of ordinary events: [row][kind], row 0 the money base, rows 1..5 rewards.
extern const int16_t world_event_rewards[6][WORLD_EVENT_KINDS];

// ---- engagement and finished events ----
void world_engage_event(const WorldEvent* e);
bool world_is_engaged_event(const WorldEvent* e);
int32_t world_engaged_event_seconds_left();
int32_t world_event_state_byte(const WorldEvent* e, int32_t second);
int32_t world_site_index(const WorldEvent* e);
bool world_event_done(uint32_t id);
void world_push_done_event(uint32_t id);
// The battle map style of an event.
int32_t world_site_type(const WorldEvent* e);

// ---- the event report ----
// Online only: the report of a pickup, event or battle, queued as a pending record (the 9th
// drops the oldest) and, while a server move awaits acknowledgement, sent with its token.
void world_report_event(int32_t type, int32_t value, int32_t count, int32_t x, int32_t y, int32_t extra);
// Builds the 44-byte pending record of a report (the battle counters it reads are cleared by
// world_report_event after it).
void world_report_record(uint8_t out[44], int32_t type, int32_t value, int32_t count, int32_t x, int32_t y,
                         int32_t extra);

// The crew fight: the player's crew against the crew of another airship met in the world, turn
// by turn, the two airships lashed side by side. The server owns the rules: the client sends
// its chosen crew once (240 sub 0), then one order per own turn (240 sub 1); the server answers
// every turn with the fighters' new state and the events that led there (241), and the client
// plays those events back one by one before it takes the next order. The FAC entry points
// (crew_update, crew_draw_scene, crew_draw_hud, crew_on_key, crew_leave, crew_start) are
// declared in aircombat/aircombat.h; this sheet holds the records and everything the scene and
// the head-up display read.
#pragma once
#include <cstdint>

enum {
  CREW_FIGHTERS_MAX = 14,  // fighters of both crews together
  CREW_EVENTS_MAX = 64,    // events of one state message
  CREW_LOG_MAX = 24,       // floating texts kept
  CREW_SEND_MAX = 7,       // own crew members sent
  CREW_BANNER_UNITS = 40,
  CREW_NICK_UNITS = 23,
  CREW_POSE_SLOT = 44,     // pose slots 44..57, beside the battle's 40 units
};

// Event kinds of message 241.
enum {
  CREW_EV_HIT = 1,
  CREW_EV_MISS = 2,
  CREW_EV_HEAL = 3,
  CREW_EV_GUARD = 4,
  CREW_EV_ONCE = 5,
  CREW_EV_KILL = 6,
  CREW_EV_BANNER = 7,
};
// Orders of message 240 sub 1.
enum { CREW_ACT_ATTACK = 1, CREW_ACT_SPECIAL = 2, CREW_ACT_GUARD = 3, CREW_ACT_ONCE = 4 };
// Log kinds (the floating texts).
enum { CREW_LOG_MISS = 0, CREW_LOG_HIT = 1, CREW_LOG_CRIT = 2, CREW_LOG_HEAL = 3, CREW_LOG_GUARD = 4, CREW_LOG_ONCE = 5 };
// crew_result: 0 running, 1 victory, 2 a defeat that still lets the player board the enemy (the
// squad starts that battle wounded); every other value is a defeat. Without the server's answer
// the fight waits: no message could tell the server that the client gave up.
enum { CREW_RESULT_RUNNING = 0, CREW_RESULT_VICTORY = 1, CREW_RESULT_BOARD = 2 };

// One fighter: seventeen 32-bit words. Words 1..8 are the eight bytes of a fighter entry of
// message 241, widened without sign.
struct CrewFighter {
  int32_t side;              // 0 own crew, 1 enemy (only bit 0 counts)
  int32_t kind;              // UnitType row as sent; each reader takes a kind outside the table as 0
  int32_t hp, max_hp;
  int32_t status;            // bit 0 guarding, bit 2 the once-per-fight action used
  int32_t special_cooldown;  // turns until the special action is ready, 0 ready
  int32_t roster_index;      // roster slot of an own member
  int32_t spare;             // the server's, kept and unused
  float x, z;                // deck position, scene units
  float facing;              // radians
  float attack_anim;         // 1 at an attack, falls 0.9 per second
  float reserved;
  float hit_anim;            // 1 when hit, falls 2.5 per second
  float death_time;          // 0 standing; 0.01 at the fall, then grows to 3
  float heal_time;           // game time of the last heal received
  float attack_time;         // game time of the last attack made
};
static_assert(sizeof(CrewFighter) == 68, "a crew fighter is seventeen 32-bit words");

struct CrewEvent {
  uint8_t actor, target, kind, flags;  // flags bit 0 critical hit, bit 1 heavy shot
  int32_t value;
};

struct CrewLogEntry {
  int32_t fighter, value, kind;
  float time;
};

// The last state message as received; the live state takes it when its playback ends.
struct CrewStaged {
  CrewFighter fighters[CREW_FIGHTERS_MAX];  // words 1..8 filled
  int32_t fighter_count;
  uint8_t turn, acting, result, token, special_kind;
  int32_t order_count;
  uint8_t order[CREW_FIGHTERS_MAX];
};

struct CrewReward {
  uint32_t v1;
  uint16_t v2, v3;
  uint8_t v4, v5;  // v5 255: none
  uint16_t v6, v7;
};

// ---- the fight ----
extern CrewFighter crew_fighters[CREW_FIGHTERS_MAX];
extern int32_t crew_fighter_count;
extern CrewEvent crew_events[CREW_EVENTS_MAX];
extern int32_t crew_event_count, crew_event_pos;
extern float crew_event_timer;             // seconds until the next event
extern CrewLogEntry crew_log[CREW_LOG_MAX];
extern int32_t crew_log_count;
extern CrewStaged crew_staged;
extern int32_t crew_phase;                 // 0 waiting for the first state, 1 fighting, 2 ended
extern int32_t crew_playing;               // events are being played back
extern int32_t crew_awaiting;              // an answer is awaited: no order is taken
extern int32_t crew_selected;              // own fighter who acts now, 255 none
extern int32_t crew_target_sel;            // fighter under the mouse, -1 none (set by the display)
extern int32_t crew_hover;                 // the mouse points at a target that may be chosen
extern int32_t crew_target_mode;           // 0 none, 1 choosing an enemy, 2 the special's target
extern int32_t crew_result;
extern int32_t crew_turn_number, crew_turn_token;
extern int32_t crew_offered_token;         // the turn whose order the log named as offered, -1 none
extern uint8_t crew_order[CREW_FIGHTERS_MAX];
extern int32_t crew_order_count;
extern int32_t crew_special_kind;
extern char16_t crew_banner_text[CREW_BANNER_UNITS + 1];
extern float crew_banner_time;             // game time the banner was raised, 0 none
extern float crew_end_time;                // game time of the end, 0 while running
extern uint32_t crew_enemy_id;
extern int32_t crew_enemy_class;           // engine class mod 7: the enemy's model
extern int32_t crew_enemy_spare;
extern char16_t crew_enemy_nick[CREW_NICK_UNITS + 1];
extern CrewReward crew_reward;

// ---- entry from the network ----
// Message 241; 0 when it is shorter than 5 bytes or of another type, else 1 (also when dropped).
int32_t crew_on_message(const uint8_t* m, int32_t len);

// ---- the turn flow ----
void crew_send_action(int32_t action, int32_t target);
void crew_place_fighters();
void crew_apply_event(const CrewEvent* e);
void crew_finish();
void crew_log_add(int32_t fighter, int32_t value, int32_t kind);

// ---- queries for the scene and the display ----
int32_t crew_acting_fighter();
int32_t crew_target();
int32_t crew_fighter_alive(int32_t i);
int32_t crew_side_flip(int32_t side);
float crew_anchor(int32_t side);
const char16_t* crew_fighter_name(const CrewFighter* f);
int32_t crew_special_target(int32_t special_kind);
float crew_event_delay(int32_t kind, int32_t flags);
// The name of a special kind (kind 0 the empty text, outside 0..8 that of kind 8).
const char16_t* crew_special_name(int32_t kind);
// The last event released during a playback, or null.
const CrewEvent* crew_last_event();

// ---- its texts: positions in the language block ----
enum CrewText : int32_t {
  CREW_TX_NO_CREW = 35825,
  CREW_TX_END_REASON3 = 35844,
  CREW_TX_END_OTHER = 35886,
  CREW_TX_BANNER = 35912,
  CREW_TX_NO_FIGHTER = 35919,
  CREW_TX_GUARD = 35937,
  CREW_TX_DOWN = 35944,
  CREW_TX_TURN = 35950,
  CREW_TX_ONCE_LOG = 35974,
  CREW_TX_CRIT = 35979,
  CREW_TX_VICTORY = 35985,
  CREW_TX_DEFEAT = 36004,
  CREW_TX_REWARD1 = 36018,
  CREW_TX_REWARD2 = 36027,
  CREW_TX_REWARD3 = 36042,
  CREW_TX_REWARD4 = 36056,
  CREW_TX_REWARD5 = 36077,
  CREW_TX_REWARD6 = 36091,
  CREW_TX_REWARD7 = 36101,
  CREW_TX_VICTORY_NOTE = 36118,
  CREW_TX_DEFEAT_LINE = 36156,
  CREW_TX_DEFEAT_NOTE = 36206,
  CREW_TX_DEFEAT_BUTTON = 36261,
  CREW_TX_WAITING = 36272,
  CREW_TX_ENEMY_ACTS = 36280,
  CREW_TX_OWN_ACTS = 36293,
  CREW_TX_TARGET = 36299,
  CREW_TX_ENEMY_TURN = 36304,
  CREW_TX_PICK_ENEMY = 36315,
  CREW_TX_PICK_OWN = 36330,
  CREW_TX_CHOOSE = 36352,
  CREW_TX_ATTACK = 36408,
  CREW_TX_ONCE = 36414,
  CREW_TX_MISS = 32968,    // shared with the other missed shots
  CREW_TX_CANCEL = 28719,  // shared with the other cancel buttons
  // A position of this fight's own choosing: the victory's button (the given one holds a closing
  // mark other screens read).
  CREW_TX_VICTORY_BUTTON = 15240,
};

// ---- the scene and the display ----
void crew_draw_sky();
void crew_draw_ship(int32_t side);
void crew_draw_fighter(const CrewFighter* f, float deck_height);
void crew_draw_side_panel(float x, float y, float w, int32_t fighter, const char16_t* title);
// A bar 7 high (times scale): background, then the filled share in the side's colour.
void crew_draw_bar(float x, float y, float w, int32_t value, int32_t max, int32_t side, float scale);

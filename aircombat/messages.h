// The air combat's queue state as the server reports it, and the messages this client sends to
// the server (MSG_AIR_COMMAND): ship states, damage reports, shots, countermeasures, ability
// uses, leaving and the encounter result.
#pragma once
#include <cstdint>

struct AirProjectile;

// ---- the queue, from 246 subs 0 and 1 ----
extern int32_t air_queue_joined;  // the player waits in the queue
extern int32_t air_queue_size;    // players in the queue
extern int32_t air_queue_wait;    // estimated wait in seconds
extern int32_t air_queue_mode;    // the queue's mode 0..2, -1 unknown
extern float air_queue_time;      // game time of the last queue status
extern int32_t air_queue_open;    // the WORLD screen's queue panel is open (closed by a match start)

// 57 sub 7: a queue request (0 leave, 1 join the first way, 2 the second way, 3 ask for the
// status); a join also says whether cave arenas and their pickups are switched on. Nothing
// offline.
void air_queue_send(int32_t action);

// Writes the u16 length into bytes 0..1 and the type into byte 2, then sends the message while the
// client is online; 1 when it went out.
int32_t air_send(uint8_t* m, int32_t length);
// 57 sub 9 action 1: a shot launched by a ship flown here.
void air_send_shot(const AirProjectile* p);
// 57 sub 9 action 2: a countermeasure of a ship flown here.
void air_send_countermeasure(int32_t slot);
// 57 sub 9 action 7: an ability used by a ship flown here (target -1 for none).
void air_send_ability(int32_t user, int32_t target);

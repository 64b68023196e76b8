// Starting a world battle: the single entry every battle of the airship world passes through,
// the local start that fills the world battle's parameters and hands over to the set-up, and
// the retry that replays the last battle from the same random state.
#pragma once
#include <cstdint>

#include "squad/squad.h"

// What a battle start keeps so that a retry replays it: the game's random state, the
// campaign's losses and kills, the recruit name counter and the stash. valid is set only by a start that saved, so a
// retry never restores the record of another battle.
struct BattleRetrySave {
  int32_t valid;
  int32_t kind;
  int32_t ship_engagement;
  uint32_t rng;
  int32_t losses, kills;
  int32_t recruit_counter;
  int32_t stash_len;
  int32_t stash[SQUAD_STASH_MAX];
};
extern BattleRetrySave battle_retry_save;

extern int32_t battle_reply_ok;
extern int32_t battle_query_ok;
extern int32_t battle_request_sent;
// The level delta of the accepted encounter query (with battle_query_mods, battle/battle.h).
extern int32_t battle_query_delta;

// Starts a battle of the kind (0..15); flag 1 for an automatic battle (resolved without the
// player). Offline every kind starts at once.
void battle_start(int32_t kind, int32_t flag);
// Restarts the last world battle as it began. Online a battle that needs the server's permission
// waits for it on the end screen (battle_retry_waiting); its answers run the retry again.
void battle_retry();
// A retry asked the server and waits for its answer; cleared when that answer has come, when a
// battle starts, when the battle is left and when the connection closes. Until an accepted answer
// runs the retry, the battle on the end screen stays as it was fought.
extern int32_t battle_retry_waiting;
// The player leaves a battle (its end screen, or the battle itself): whatever its retry asked of
// the server is given up, whether or not the retry still waits for an answer: the request, the
// permission of an accepted reply and the query that followed it. The next battle start asks the
// server with a request of its own, and a late answer starts nothing.
void battle_retry_abandon();
// Whether the end screen offers the retry: a saved battle, and online a connection that is up with
// no record waiting for the server (a start then waits for them, which only the world does).
int32_t battle_retry_offered();

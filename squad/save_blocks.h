// The squad and world save blocks: the fixed-size records that carry the player's lasting
// state into the offline save files and to the server, the migrations every applied profile
// passes, the profile upload (message 5), the server's block (message 15) and the two resets.
// All integers in the blocks and messages are little-endian.
#pragma once
#include <cstdint>
#include "net/outgoing.h"

enum { SQUAD_BLOCK_BYTES = 1544, WORLD_BLOCK_BYTES = 1648 };
// The low 16 bits of each magic word are the block's size.
enum : uint32_t { SQUAD_BLOCK_MAGIC = 0x53470608u, WORLD_BLOCK_MAGIC = 0x57330670u };

// SquadBlock (1544 bytes), byte offsets.
enum {
  SQB_MAGIC = 0,
  SQB_CAMPAIGN_LEVEL = 4,    // i32, at least 1
  SQB_MONEY = 8,
  SQB_PARTS = 12,
  SQB_UPGRADES = 16,         // 5 x i32, each 0..3
  SQB_STASH = 36,            // 24 x i32 item ids
  SQB_STASH_COUNT = 132,     // 0..24
  SQB_LOSSES = 136,
  SQB_KILLS = 140,
  SQB_MATERIAL0 = 144,       // crafting materials 0 and 1 (offline saves; zero in uploads)
  SQB_MATERIAL1 = 148,
  SQB_ROSTER = 152,          // 7 records of 160 bytes, then the 160-byte profile
  SQB_PROFILE = 1272,
  SQB_EVENTS = 1432,         // 16 x i32
  SQB_EVENT_MEMBER = 1496,   // -1 none
  SQB_COUNT = 1500,          // roster count 4..7
  SQB_SELECTED = 1504,       // 8 x i32
  SQB_COOLDOWN = 1536,       // recruit cooldown
  SQB_MATERIAL2 = 1540,      // crafting material 2 (offline saves; zero in uploads)
  SQB_STASH_SLOTS = 24,
};

// WorldBlock (1648 bytes), byte offsets.
enum {
  WB_MAGIC = 0,
  WB_SQUAD = 8,              // the whole SquadBlock
  WB_SEED = 1552,            // u32 world seed
  WB_SHIP_X = 1556,
  WB_SHIP_Y = 1560,
  WB_VICTORIES = 1564,
  WB_ACTIVITY = 1568,
  WB_INCOME_TICKS = 1572,
  WB_BUILT_AT = 1576,        // i64 UTC seconds since 1601 when the block was built
  WB_ZERO64 = 1584,
  WB_ACCOUNT = 1592,         // u32
  WB_NICK = 1596,            // 12 UTF-16 units
  WB_FUEL = 1620,
  WB_RESOURCE = 1624,
  WB_TIERS = 1628,           // 5 x i32 tiers of buildings 5..9
};

// The messages of the profile: 5 up, 15 down. A cell entry (6 bytes): i16 x, i16 y, flags
// (bit 0 explored, 1 cleared, 2 visited), a zero byte.
enum {
  MSG_PROFILE_BLOCK = 15,
  PROFILE_CELL_ENTRY_BYTES = 6,
  PROFILE_BLOCK_CELLS_MAX = 14745,   // the most entries a server block may carry
  PROFILE_UPLOAD_ENTRY_LIMIT = 59000,  // an entry is appended only while it starts below this
  PROFILE_UPLOAD_MAX = 59003,
  PROFILE_UPLOAD_CELL_BOUND = 32000, // cells at |x| or |y| of this or more are never sent
};

extern uint8_t squad_block[SQUAD_BLOCK_BYTES];
extern uint8_t world_block[WORLD_BLOCK_BYTES];
// Set by a world save while online: the world block waits for its upload.
extern int32_t world_block_upload_pending;

// Fills squad_block from the roster, profile and campaign state.
void squad_block_build();
// Builds the squad block, then fills world_block with it and the world state.
void world_block_build();
// 1 when squad_block holds an acceptable block: every field that later indexes a table is
// checked here.
int32_t squad_block_validate();
// Why squad_block_validate last refused a block, for the log: the field, the member or slot it
// belongs to (-1 for the block's own fields) and the value found there.
struct SquadBlockRefusal {
  const char* field;
  int32_t index;
  int32_t value;
};
extern SquadBlockRefusal squad_block_refusal;
// Copies squad_block into the live state (the callers validate first). Numbers that the check
// lets through but no game rule expects are held to their ranges on the way in (squad.h): a
// soldier level above 8 counts as 8, money, parts, materials, kills and losses stay within
// 0..999999999, the story level within 1..1000000, training points within 0..100 and the
// campaign events within 0..9 battles.
void squad_block_apply();
// Takes world_block into the live state; online becomes online_mode.
void world_block_apply(int32_t online);
// Brings the live profile to the current layout and clamps it.
void profile_migrate();
void profile_migrate_rk01();
void profile_check_airship();
// Takes the kept message-15 payload into the game: 1 taken, 0 refused (nothing changed).
int32_t profile_apply_server_block();
// Sends message 5 when logged in and not held back by pending records.
void profile_upload();
// A fresh online profile for the world seed (the offline save file is not touched).
void profile_reset_session(uint32_t seed);
// The squad file's path as UTF-16 (cap units, always terminated).
void squad_save_path(char16_t* out, int32_t cap);

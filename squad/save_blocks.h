// The squad and world save blocks: the fixed-size records that carry the player's lasting
// state into the offline save files and to the server.
#pragma once
#include <cstdint>

enum { SQUAD_BLOCK_BYTES = 1544, WORLD_BLOCK_BYTES = 1648 };
// The low 16 bits of each magic word are the block's size.
enum : uint32_t { SQUAD_BLOCK_MAGIC = 0x53470608u, WORLD_BLOCK_MAGIC = 0x57330670u };

extern uint8_t squad_block[SQUAD_BLOCK_BYTES];
extern uint8_t world_block[WORLD_BLOCK_BYTES];  // its first 8 bytes head, then the squad block
// Set by a world save while online: the world block waits for its upload.
extern int32_t world_block_upload_pending;

// Fills squad_block from the roster, profile and campaign state.
void squad_block_build();
// Builds the squad block, then fills world_block with it and the world state.
void world_block_build();
// 1 when squad_block holds an acceptable block.
int32_t squad_block_validate();
// Copies squad_block into the live state.
void squad_block_apply();

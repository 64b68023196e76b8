// The local save files of the offline game, next to the executable: the squad file ".sav"
// (the campaign's squad block) and the world file ".wld" (the world block, the owned-cell
// table and the explored map). Both are written whole through the atomic write, so a failed
// or interrupted save keeps the previous file.
#pragma once
#include <cstddef>
#include <cstdint>

// World file layout.
enum : uint32_t {
  SAVE_WORLD_CELLS_AT = 1648,           // the owned-cell table: 16384 records of 16 bytes
  SAVE_WORLD_EXPLORE_AT = 263792,       // "FGK1", the u32 record count, then the records
  SAVE_WORLD_RECORDS_AT = 263800,
  SAVE_EXPLORE_RECORD_BYTES = 36,       // i16 chunk x, i16 chunk y, 32 bytes of bits
  SAVE_WORLD_FILE_MAX = 263800u + 36u * 32768u,
};

// Claims the save folder for this copy of the game at start: the first copy owns it and
// clears the temporary files a killed copy left behind; a second copy from the same folder
// runs without saving and says so in the log. Returns the platform's claim result.
int32_t save_folder_claim();

// Save after a change: in the world mode the world save, otherwise the squad file. A written
// squad file sets squad_save_exists; a failed one leaves it as it was and logs the failure.
void save_game();
// Builds the world block; online it only marks the block for upload, offline it writes the
// world file.
void save_world();

// The two writes themselves; true when the file was written.
bool save_squad_file_write();
bool save_world_file_write();

// ---- the race's view option file ".rcv" -------------------------------------------------
// One byte next to the other per-user files: bit 0 set for the chase camera. Reading gives 1
// and the option (the byte's bit 0) when at least one byte was read; 0, with *option untouched,
// when the file is missing or cannot be read. Writing puts the one byte (the option's bit 0)
// through the atomic write, like the settings file; false when nothing was written.
int32_t save_race_view_read(int32_t* option);
bool save_race_view_write(int32_t option);

// The world file's path (alt 0 ".wld", alt 1 ".wlo"); false when it does not fit.
bool world_save_path(char* buf, size_t cap, int32_t alt);
// The explored-map block: "FGK1", the count, then each occupied record in slot order. Writes
// into out (cap bytes); returns the bytes written, 0 when it does not fit.
size_t world_explore_write(uint8_t* out, size_t cap);

// Reads the first 1544 bytes of the squad file into block; a file shorter than that (or
// missing) gives false with block untouched. save_squad_read_size then says what was found:
// -1 no regular file that could be read, else the bytes read (at most 1544).
bool save_squad_file_read(uint8_t* block);
extern int64_t save_squad_read_size;
// Something (a file or anything else) stands under the squad file's name.
bool save_squad_file_present();
// Set when the last load of the squad file found one and refused it (squad_load_save logs
// why): the main menu tells the player, and a new game keeps the file instead of overwriting it.
extern int32_t save_squad_refused;
void save_squad_note_refused();
// Before a new game overwrites a refused squad file: the file is kept as "<save>.bad" (an
// earlier one of that name gives way). Nothing happens when no refused file is known, or while
// another copy of the game owns the folder (this copy writes nothing there).
void save_squad_keep_refused();

// A world file image taken apart: pointers into the checked bytes.
struct SaveWorldImage {
  const uint8_t* world_block;  // 1648 bytes
  const uint8_t* cells;        // 262144 bytes
  uint32_t explored_count;
  const uint8_t* explored;     // explored_count records of 36 bytes
};
// Checks the framing of a world file image (world block magic, "FGK1", a record count the
// explored map can hold, the exact length) before anything is read from it.
bool save_world_image_parse(const uint8_t* data, size_t len, SaveWorldImage* out);

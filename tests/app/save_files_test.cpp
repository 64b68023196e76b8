// The local save files: which file a save writes, the world file's layout byte for byte,
// failed writes that keep the previous save, and the refusal of files of the wrong shape.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/log.h"
#include "app/save_files.h"
#include "net/net.h"
#include "platform/plat.h"
#include "squad/save_blocks.h"
#include "support/temp_dir.h"
#include "world/cells.h"

namespace {

// Each case builds its own SaveDir, since the save code works on process-wide globals: without the
// reset, cells, chunks or flags of an earlier case would reach the next file. The file names
// follow the executable's path, so pointing that at the temporary folder moves the saves there.
struct SaveDir {
  TempDir dir;
  SaveDir() {
    plat_test_set_exe_path(dir.file("dunvarrowick").c_str());
    wmode = 0;
    online_mode = 0;
    squad_save_exists = 0;
    world_block_upload_pending = 0;
    std::memset(world_cells, 0, sizeof world_cells);
    std::memset(world_explore_used, 0, sizeof world_explore_used);
    std::memset(world_explore_chunks, 0, sizeof world_explore_chunks);
    world_cell_count = world_explore_count = 0;
  }
  // The body runs before the dir member is destroyed, so the path override is gone before
  // TempDir's own cleanup.
  ~SaveDir() { plat_test_set_exe_path(nullptr); }
  std::string sav() const { return dir.file("dunvarrowick.sav"); }
  std::string wld() const { return dir.file("dunvarrowick.wld"); }
};

// Reads a little-endian word. The step through uint8_t matters: a plain char of 0x80 or more may
// be negative and would smear ones over the higher bytes.
uint32_t u32_at(const std::string& s, size_t at) {
  return (uint32_t)(uint8_t)s[at] | (uint32_t)(uint8_t)s[at + 1] << 8 | (uint32_t)(uint8_t)s[at + 2] << 16 |
         (uint32_t)(uint8_t)s[at + 3] << 24;
}

std::string bytes_of(const void* p, size_t n) { return std::string((const char*)p, n); }

// Fills a slot directly, bypassing the game's own lookup. The count goes up on every call, so a
// slot may be used once per case, or the count would exceed the used slots. Seed 4 gives the words
// 0x04040404 to 0x0404040B, different in each word so that a swap would show.
void put_chunk(uint32_t slot, int16_t cx, int16_t cy, uint32_t seed) {
  world_explore_used[slot] = 1;
  world_explore_chunks[slot].cx = cx;
  world_explore_chunks[slot].cy = cy;
  for (int w = 0; w < 8; w++) world_explore_chunks[slot].bits[w] = seed * 0x01010101u + (uint32_t)w;
  world_explore_count++;
}

// The 36-byte record a chunk must be stored as: i16 x, i16 y, eight u32 words, little-endian.
std::string chunk_record(int16_t cx, int16_t cy, uint32_t seed) {
  std::string r;
  // Low byte first; a coordinate of -3 arrives here as 0xFFFD and is stored as FD FF.
  auto u16 = [&](uint16_t v) { r += (char)(v & 0xFF), r += (char)(v >> 8); };
  u16((uint16_t)cx);
  u16((uint16_t)cy);
  for (int w = 0; w < 8; w++) {
    uint32_t v = seed * 0x01010101u + (uint32_t)w;
    for (int b = 0; b < 4; b++) r += (char)(v >> (8 * b));
  }
  return r;
}

}  // namespace

TEST(SaveFiles, SquadSaveWritesTheBlockAndSetsTheFlag) {
  SaveDir d;
  save_game();
  EXPECT_EQ(squad_save_exists, 1);
  std::string file = read_whole_file(d.sav());
  ASSERT_EQ(file.size(), (size_t)SQUAD_BLOCK_BYTES);
  EXPECT_EQ(file, bytes_of(squad_block, SQUAD_BLOCK_BYTES));
  EXPECT_EQ(u32_at(file, 0), SQUAD_BLOCK_MAGIC);
  EXPECT_FALSE(plat_file_exists(d.wld().c_str()));
}

TEST(SaveFiles, FailedSquadSaveKeepsThePreviousSaveAndTheFlag) {
  // Both starting values are tried, because a failed save must neither set the flag nor clear it.
  for (int32_t flag_before : {0, 1}) {
    SaveDir d;
    std::string previous(SQUAD_BLOCK_BYTES, '\xAB');
    write_whole_file(d.sav(), previous);
    squad_save_exists = flag_before;
    // Arms a single failure: the save below meets it, and the retry at the end of the loop body
    // succeeds without any reset.
    plat_test_fail_writes(1);
    save_game();
    EXPECT_EQ(squad_save_exists, flag_before);
    EXPECT_EQ(read_whole_file(d.sav()), previous);
    EXPECT_FALSE(plat_file_exists((d.sav() + ".tmp").c_str()));
    EXPECT_TRUE(save_squad_file_write());  // the next save goes through again
    EXPECT_EQ(squad_save_exists, 1);
  }
}

// Two copies started from one folder: the second says in its log that it will not save, and
// its saves leave the first copy's files alone. The first copy's start clears the temporary
// files a killed copy left.
TEST(SaveFiles, SecondCopyLogsThatItWillNotSave) {
  SaveDir d;
  setenv("DV_GLDIR", d.dir.file("logs").c_str(), 1);
  log_state = 0;  // the log moves to the folder just named, whatever an earlier case logged to
  plat_test_set_appdata_root(d.dir.file("appdata").c_str());
  // A child that exits at once and is reaped yields the number of a process that has ended, which
  // the temporary file's name needs in order to count as left by a killed copy.
  pid_t killed = fork();
  if (killed == 0) _exit(0);
  waitpid(killed, nullptr, 0);
  std::string stale = d.sav() + "." + std::to_string(killed) + "-0.tmp";
  write_whole_file(stale, "half a save");
  // The pipe keeps the first copy alive: the child blocks reading it, holding its claim, until the
  // parent writes one byte near the end.
  int hold[2];
  ASSERT_EQ(pipe(hold), 0);
  pid_t first = fork();
  ASSERT_GE(first, 0);
  // The child leaves by _exit, which skips destructors and exit handlers; a normal return would
  // run the test's cleanup a second time in the forked process and remove the folder under the
  // parent.
  if (first == 0) {
    save_folder_claim();
    char c;
    if (read(hold[0], &c, 1) < 0) _exit(1);
    _exit(0);
  }
  // The first copy has claimed the folder once the stale file is gone.
  for (int i = 0; i < 500 && plat_file_exists(stale.c_str()); i++) usleep(10000);
  EXPECT_FALSE(plat_file_exists(stale.c_str()));
  std::string previous(SQUAD_BLOCK_BYTES, '\x5A');
  write_whole_file(d.sav(), previous);

  // The parent now acts as the second copy. It must ask only after the wait above, or it could win
  // the claim itself.
  EXPECT_EQ(save_folder_claim(), PLAT_SAVE_IN_USE);
  EXPECT_FALSE(save_squad_file_write());
  EXPECT_EQ(squad_save_exists, 0);
  EXPECT_EQ(read_whole_file(d.sav()), previous);
  std::string log = read_whole_file(d.dir.file("logs/log.txt"));
  EXPECT_NE(log.find("is in use by another copy of the game: this copy will not save"), std::string::npos) << log;
  EXPECT_NE(log.find("SAVE squad file not written"), std::string::npos);

  // Lets the child's read return so that it exits and can be reaped; the process-wide overrides
  // are then undone for the later cases.
  ASSERT_EQ(write(hold[1], "x", 1), 1);
  waitpid(first, nullptr, 0);
  close(hold[0]);
  close(hold[1]);
  plat_test_release_save_folder();
  plat_test_set_appdata_root(nullptr);
  unsetenv("DV_GLDIR");
}

TEST(SaveFiles, WorldModeSavesTheWorldAndOnlineOnlyMarksTheUpload) {
  {
    SaveDir d;
    wmode = 1;
    save_game();
    EXPECT_FALSE(plat_file_exists(d.sav().c_str())) << "no squad file in the world mode";
    EXPECT_TRUE(plat_file_exists(d.wld().c_str()));
    EXPECT_EQ(squad_save_exists, 0);
    EXPECT_EQ(world_block_upload_pending, 0);
  }
  {
    SaveDir d;
    wmode = 1;
    online_mode = 1;
    write_whole_file(d.wld(), "earlier offline world");
    save_game();
    // Both entry points are called, as either could overwrite the offline world file while online.
    save_world();
    EXPECT_EQ(read_whole_file(d.wld()), "earlier offline world");
    EXPECT_EQ(world_block_upload_pending, 1);
    EXPECT_EQ(u32_at(bytes_of(world_block, 4), 0), WORLD_BLOCK_MAGIC) << "the block is built for the upload";
  }
}

TEST(SaveFiles, WorldFileLayoutByteForByte) {
  SaveDir d;
  // The values make byte order and sign visible: -1 is stored as FF FF FF FF and 0x01020304 as 04
  // 03 02 01, followed by four single-byte fields.
  world_cells[0] = OwnedCell{-1, 2, 0x01020304u, 1, 0, 1, 1};
  // The last slot of the table: 1648 + 16 * 16384 = 263792, exactly where the FGK1 mark begins.
  world_cells[16383] = OwnedCell{INT32_MAX, INT32_MIN, 7, 0, 1, 1, 0};
  world_cell_count = 2;
  // The higher slot is filled first, so a file written in insertion order would fail the record
  // checks below.
  put_chunk(32767, 300, -300, 9);
  put_chunk(5, -3, 7, 4);
  save_world();

  std::string f = read_whole_file(d.wld());
  // 1648 bytes of world block, 262144 of cells and 8 of mark and count make 263800; each explored
  // chunk adds 36.
  ASSERT_EQ(f.size(), 263800u + 2 * 36);
  EXPECT_EQ(f.substr(0, 1648), bytes_of(world_block, WORLD_BLOCK_BYTES));
  EXPECT_EQ(u32_at(f, 0), WORLD_BLOCK_MAGIC);
  EXPECT_EQ(f.substr(8, 1544), bytes_of(squad_block, SQUAD_BLOCK_BYTES));
  // The explicit length is needed because the literal holds zero bytes, at which a plain C string
  // would end.
  EXPECT_EQ(f.substr(1648, 16), std::string("\xFF\xFF\xFF\xFF\x02\x00\x00\x00\x04\x03\x02\x01\x01\x00\x01\x01", 16));
  EXPECT_EQ(f.substr(1648 + 16 * 16383, 16),
            std::string("\xFF\xFF\xFF\x7F\x00\x00\x00\x80\x07\x00\x00\x00\x00\x01\x01\x00", 16));
  EXPECT_EQ(f.substr(1648 + 16, 16 * 16382), std::string(16 * 16382, '\0'));
  EXPECT_EQ(f.substr(263792, 8), std::string("FGK1\x02\x00\x00\x00", 8));
  // Records in slot order: slot 5 before slot 32767.
  EXPECT_EQ(f.substr(263800, 36), chunk_record(-3, 7, 4));
  EXPECT_EQ(f.substr(263836, 36), chunk_record(300, -300, 9));
}

TEST(SaveFiles, ExploredMapOf1025RecordsFollowsOnWithoutAGap) {
  SaveDir d;
  // Scattered slots, so that slot order and insertion order differ.
  std::vector<uint32_t> slots;
  // The slots must all differ, since a repeat would raise the count without adding a record.
  for (uint32_t i = 0; i < 1025; i++) slots.push_back((i * 7919u) % WORLD_EXPLORE_SLOTS);
  for (uint32_t s : slots) put_chunk(s, (int16_t)(s - 16000), (int16_t)(s / 3), s);
  save_world();
  std::string f = read_whole_file(d.wld());
  ASSERT_EQ(f.size(), 263800u + 1025u * 36u);
  EXPECT_EQ(u32_at(f, 263796), 1025u);
  std::string want;
  // The expected bytes are rebuilt by walking the slots upwards. Coordinates and seed come from
  // the slot number alone: slot 7919 gives x -8081, y 2639.
  for (uint32_t s = 0; s < WORLD_EXPLORE_SLOTS; s++) {
    if (world_explore_used[s]) want += chunk_record((int16_t)(s - 16000), (int16_t)(s / 3), s);
  }
  EXPECT_EQ(f.substr(263800), want);

  SaveWorldImage img;
  ASSERT_TRUE(save_world_image_parse((const uint8_t*)f.data(), f.size(), &img));
  EXPECT_EQ(img.explored_count, 1025u);
  // Compares the last record, number 1024 at offset 36864, to show that the parsed view reaches
  // the end of the list.
  EXPECT_EQ(std::memcmp(img.explored + 1024 * 36, want.data() + 1024 * 36, 36), 0);
}

TEST(SaveFiles, FailedWorldSaveKeepsThePreviousFile) {
  SaveDir d;
  put_chunk(1, 1, 1, 1);
  save_world();
  std::string before = read_whole_file(d.wld());
  // The extra chunk would make a completed save 36 bytes longer, so an unchanged file proves that
  // the old one was kept.
  put_chunk(2, 2, 2, 2);
  plat_test_fail_writes(1);
  EXPECT_FALSE(save_world_file_write());
  EXPECT_EQ(read_whole_file(d.wld()), before);
  EXPECT_FALSE(plat_file_exists((d.wld() + ".tmp").c_str()));
}

TEST(SaveFiles, SquadFileIsReadToItsFirstBlock) {
  struct Case {
    const char* name;
    int size;  // -1: no file
    bool ok;
  } cases[] = {
      {"missing", -1, false}, {"empty", 0, false},   {"one short", 1543, false},
      {"exact", 1544, true},  {"one long", 1545, true},  {"double", 3088, true},
  };
  for (const Case& c : cases) {
    SaveDir d;
    std::string content;
    // The pattern repeats every 256 bytes, and 1544 is not a multiple of that: the second block of
    // the double file starts with 105 instead of 1, so reading the wrong block would show.
    for (int i = 0; i < c.size; i++) content += (char)(i * 13 + 1);
    if (c.size >= 0) write_whole_file(d.sav(), content);
    uint8_t block[SQUAD_BLOCK_BYTES];
    // The filler reveals a refused read that still touched the caller's buffer.
    std::memset(block, 0x5A, sizeof block);
    EXPECT_EQ(save_squad_file_read(block), c.ok) << c.name;
    std::string want = c.ok ? content.substr(0, SQUAD_BLOCK_BYTES) : std::string(SQUAD_BLOCK_BYTES, '\x5A');
    EXPECT_EQ(bytes_of(block, sizeof block), want) << c.name;
  }
}

TEST(SaveFiles, WorldImagesOfTheWrongShapeAreRefused) {
  SaveDir d;
  put_chunk(3, 1, 2, 3);
  put_chunk(4, 5, 6, 7);
  save_world();
  const std::string good = read_whole_file(d.wld());
  SaveWorldImage img;
  ASSERT_TRUE(save_world_image_parse((const uint8_t*)good.data(), good.size(), &img));
  // The image points into the caller's bytes instead of copying them, so the buffer must outlive
  // it.
  EXPECT_EQ(img.world_block, (const uint8_t*)good.data());
  EXPECT_EQ(img.cells, (const uint8_t*)good.data() + 1648);
  EXPECT_EQ(img.explored_count, 2u);

  // Works on a copy, so each case differs from the good file in one word only. The FGK1 case flips
  // the lowest bit of the mark, turning its F (0x46) into G (0x47).
  auto with_u32 = [&](size_t at, uint32_t v) {
    std::string s = good;
    for (int b = 0; b < 4; b++) s[at + b] = (char)(v >> (8 * b));
    return s;
  };
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"cut in the cell table", good.substr(0, 5000)},
      {"cut before the count", good.substr(0, 263799)},
      {"one record short", good.substr(0, good.size() - 36)},
      {"one byte short", good.substr(0, good.size() - 1)},
      {"one byte long", good + "x"},
      {"count larger than the records", with_u32(263796, 3)},
      {"count beyond the map", with_u32(263796, 0xFFFFFFFFu)},
      {"no FGK1", with_u32(263792, 0x314B4746u ^ 1)},
      {"not a world block", with_u32(0, SQUAD_BLOCK_MAGIC)},
      {"garbage", std::string(good.size(), '\x7E')},
  };
  for (const Case& c : cases) {
    // Starts zeroed, so a null world_block afterwards shows that a refusal did not fill in the
    // result.
    SaveWorldImage out{};
    EXPECT_FALSE(save_world_image_parse((const uint8_t*)c.bytes.data(), c.bytes.size(), &out)) << c.name;
    EXPECT_EQ(out.world_block, nullptr) << c.name;
  }
}

// The race's view option file sits beside the other per-user files under the executable's name:
// one byte, bit 0 the chase camera. A missing or empty file leaves the option as it is; a
// longer one is read by its first byte; a failed write keeps the previous file.
TEST(SaveFiles, RaceViewOptionFileIsOneByteBesideTheOthers) {
  SaveDir d;
  std::string rcv = d.dir.file("dunvarrowick.rcv");
  // 7 is neither of the option's two values, so an untouched option can be told from one that was
  // read.
  int32_t option = 7;
  EXPECT_EQ(save_race_view_read(&option), 0);
  EXPECT_EQ(option, 7);
  write_whole_file(rcv, "");
  EXPECT_EQ(save_race_view_read(&option), 0);
  EXPECT_EQ(option, 7);
  EXPECT_TRUE(save_race_view_write(1));
  EXPECT_EQ(read_whole_file(rcv), std::string(1, '\x01'));
  EXPECT_EQ(save_race_view_read(&option), 1);
  EXPECT_EQ(option, 1);
  // 0xFE has every bit but bit 0, so the option must become 0; taking the whole byte as a flag, or
  // the second byte, would give 1.
  write_whole_file(rcv, std::string("\xFE\x01", 2));
  EXPECT_EQ(save_race_view_read(&option), 1);
  EXPECT_EQ(option, 0);
  plat_test_fail_writes(1);
  EXPECT_FALSE(save_race_view_write(1));
  EXPECT_EQ(read_whole_file(rcv), std::string("\xFE\x01", 2));
}

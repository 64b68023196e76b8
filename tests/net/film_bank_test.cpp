// The film voice bank: its check, and its loader against the loopback server (the shared bank
// loader's paths are proved in detail with the voice bank; here the film's own limits).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

#include "core/text.h"
#include "net/film_bank.h"
#include "platform/plat.h"
#include "support/clip_banks.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

// Damages a sound film bank one field at a time to see which dl_film_check accepts, then runs the
// loader against a test server and a temporary folder. Each loader test first sets what lies on
// disk and what the server offers, then loads through dl_film_start or by calling dl_film_thread
// directly. It compares the bank in memory, the stored file or the request counts. The bank and
// its state are globals, so the fixture clears them after each test.
TEST(FilmBank, CheckRefusesEveryBadHeaderOrClip) {
  std::string good = test_film_bank(16000, {{0, test_tone(16000, 400, 0.05f, 7000), 123},
                                            {0, test_tone(16000, 400, 0.02f, 7000), 456}});
  // Overwrites one 32-bit field in a copy, so a case differs from the valid bank in that field
  // alone.
  auto with = [&](size_t at, uint32_t v) {
    std::string b = good;
    test_put_u32(b, at, v);
    return b;
  };
  const size_t e1 = 16 + 12;  // the second entry
  uint32_t last_offset = data_read_u32(good.data() + e1 + 4), last_samples = data_read_u32(good.data() + e1 + 8);
  // Two samples share a byte, rounded up, and the second clip must end the file exactly. Only then
  // does adding 2 to its sample count reach just one byte past the end.
  ASSERT_EQ(last_offset + (last_samples + 1) / 2, good.size());
  // The version is at 4, the clip count at 8, the rate at 12, and 12-byte entries follow from 16.
  // Two entries end at 16 + 24 = 40, so a clip offset of 39 still points inside them.
  struct Case {
    const char* name;
    std::string bytes;
    int32_t want;
  } cases[] = {
      {"valid", good, 1},
      {"0 clips", with(8, 0), 0},
      {"129 clips", with(8, 129), 0},
      {"rate 7999", with(12, 7999), 0},
      {"rate 48001", with(12, 48001), 0},
      {"rate 8000", with(12, 8000), 1},
      {"version 2", with(4, 2), 0},
      {"bad magic", "DVVC" + good.substr(4), 0},
      {"a clip at offset 0", with(e1 + 4, 0), 0},
      {"a clip inside the entries", with(e1 + 4, 16 + 12 * 2 - 1), 0},
      {"330001 samples", with(e1 + 8, 330001), 0},
      {"clip data one byte past the end", with(e1 + 8, last_samples + 2), 0},
      {"entries past the end", with(8, 100), 0},
      {"15 bytes", good.substr(0, 15), 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(dl_film_check((const uint8_t*)c.bytes.data(), (uint32_t)c.bytes.size()), c.want) << c.name;
}

class FilmBankLoader : public ::testing::Test {
 protected:
  TempDir dir;
  TestServer server;
  std::string bank, local_path;

  void SetUp() override {
    ASSERT_TRUE(server.start(true));
    test_game_folders(dir.path, server);
    bank = test_film_bank(22050, {{0, test_tone(22050, 300, 0.1f, 7000), 42}});
    local_path = dir.path + "/appdata/Dunvarrowick/film.dat";
  }
  void TearDown() override {
    forget();
    plat_test_set_exe_path(nullptr);
    plat_test_set_appdata_root(nullptr);
  }
  void put_local(const std::string& bytes) {
    mkdir((dir.path + "/appdata").c_str(), 0700);
    mkdir((dir.path + "/appdata/Dunvarrowick").c_str(), 0700);
    write_whole_file(local_path, bytes);
  }
  // Lets a test load the bank again: the game loads it once a run and keeps it.
  void forget() {
    // Freed before the pointer is overwritten; freeing null is allowed, so this also works when no
    // bank was loaded.
    std::free(dl_film_bank.image);
    dl_film_bank = {nullptr, 0};
    dl_film_state.store(DL_FILM_IDLE);
  }
  // Empty unless the state is loaded, so one comparison checks both state and bytes.
  std::string loaded() const {
    if (dl_film_state.load() != DL_FILM_LOADED) return "";
    return std::string((const char*)dl_film_bank.image, dl_film_bank.size);
  }
};

TEST_F(FilmBankLoader, StartsOnceDownloadsAndStores) {
  test_serve_film_bank(server, bank);
  dl_film_start();
  dl_film_start();
  // Waits at most 2000 * 5 ms = 10 s for the load to leave the running state.
  for (int i = 0; i < 2000 && dl_film_state.load() == DL_FILM_RUNNING; i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(loaded(), bank);
  EXPECT_EQ(read_whole_file(local_path), bank);
  EXPECT_EQ(server.requests("/client/film.txt"), 1);
  dl_film_start();  // loaded: never again in this run
  EXPECT_EQ(dl_film_state.load(), DL_FILM_LOADED);
}

TEST_F(FilmBankLoader, AMatchingLocalBankIsUsedWithoutADownload) {
  put_local(bank);
  test_serve_film_bank(server, bank);
  dl_film_thread();
  EXPECT_EQ(loaded(), bank);
  EXPECT_EQ(server.requests("/client/film.dat"), 0);
}

TEST_F(FilmBankLoader, ADescriptionOutOfRangeKeepsTheLocalBank) {
  put_local(bank);
  std::string digest = test_sha256_hex(bank);
  for (const char* length : {"16", "16777216"}) {
    server.set_file("/client/film.txt", std::string("DVFM ") + length + " " + digest);
    server.set_file("/client/film.dat", bank);
    dl_film_thread();
    EXPECT_EQ(loaded(), bank) << length;
    // Without this the second length could pass on the bank left from the first.
    forget();
  }
  EXPECT_EQ(server.requests("/client/film.dat"), 0);
}

TEST_F(FilmBankLoader, ADownloadWithTheWrongDigestIsNotStoredNorUsed) {
  std::string other = bank;
  // Byte 40 lies past the header and the single entry (16 + 12 = 28), so length and header stay
  // right and only the digest can tell the two banks apart.
  other[40] ^= 1;
  server.set_file("/client/film.txt", test_bank_description("DVFM", bank));
  server.set_file("/client/film.dat", other);
  dl_film_thread();
  EXPECT_EQ(dl_film_state.load(), DL_FILM_NONE);
  EXPECT_FALSE(plat_file_exists(local_path.c_str()));
}

TEST_F(FilmBankLoader, ARefusedDownloadKeepsTheOldBank) {
  std::string old_bank = test_film_bank(22050, {{0, test_tone(22050, 200, 0.1f, 7000), 41}});
  put_local(old_bank);
  server.set_file("/client/film.txt", test_bank_description("DVFM", bank));
  dl_film_thread();  // nothing is served at /client/film.dat
  EXPECT_EQ(loaded(), old_bank);
  EXPECT_EQ(read_whole_file(local_path), old_bank);
}

// The remembered account file: sealed for this user and read back; the plain 32-byte form still
// read; everything else (a foreign key, an altered blob, a link, a long file, a zero key) loads
// nothing and leaves the file; and the key file private to the user.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>

#include "net/account.h"
#include "platform/plat.h"
#include "support/temp_dir.h"
#include "support/test_game_server.h"

namespace {

struct AccountFile : ::testing::Test {
  TempDir dir;
  std::string acc;
  void SetUp() override {
    plat_test_set_exe_path((dir.path + "/dunvarrowick").c_str());
    plat_test_set_appdata_root(dir.file("appdata").c_str());
    acc = dir.file("dunvarrowick.acc");
    forget_memory();
  }
  void TearDown() override { plat_test_set_appdata_root(nullptr); }
  static void forget_memory() {
    std::memset(acct_nick, 0, sizeof acct_nick);
    password_key[0] = password_key[1] = 0;
  }
  static std::string plain(const std::u16string& nick, uint32_t low, uint32_t high) {
    std::string p;
    for (int i = 0; i < 12; i++) p += test_u16(i < (int)nick.size() ? nick[i] : 0);
    return p + test_u32(low) + test_u32(high);
  }
};

TEST_F(AccountFile, SavedSealedAndReadBack) {
  const std::u16string nick = u"Стрелок7";
  std::memcpy(acct_nick, nick.c_str(), nick.size() * 2);
  password_key[0] = 0x89ABCDEFu;
  password_key[1] = 0x01234567u;
  ASSERT_EQ(acct_save(), 1);
  std::string file = read_whole_file(acc);
  ASSERT_EQ(file.size(), 4u + 32u + PLAT_SEAL_OVERHEAD);
  EXPECT_EQ(file.substr(0, 4), "KVA2");
  // Neither the nick nor the key stands in the file.
  EXPECT_EQ(file.find(plain(nick, 0x89ABCDEFu, 0x01234567u).substr(0, 16)), std::string::npos);
  EXPECT_EQ(file.find(test_u32(0x89ABCDEFu)), std::string::npos);
  struct stat st;
  ASSERT_EQ(stat(dir.file("appdata/Dunvarrowick/private").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(dir.file("appdata/Dunvarrowick/private/seal.key").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  EXPECT_EQ(st.st_size, 32);

  forget_memory();
  EXPECT_EQ(acct_load(), 1);
  EXPECT_EQ(std::u16string(acct_nick), nick);
  EXPECT_EQ(password_key[0], 0x89ABCDEFu);
  EXPECT_EQ(password_key[1], 0x01234567u);

  // Deleting forgets both the file and the key.
  acct_forget();
  EXPECT_FALSE(plat_file_exists(acc.c_str()));
  EXPECT_EQ(password_key[0], 0u);
  EXPECT_EQ(acct_load(), 0);
}

TEST_F(AccountFile, ThePlainFormIsReadAndEverythingElseLoadsNothing) {
  // The plain form: read with unit 11 forced to 0; then the next save seals it.
  std::string p = plain(u"abcdefghijkl", 5, 6);
  write_whole_file(acc, p);
  EXPECT_EQ(acct_load(), 1);
  EXPECT_EQ(std::u16string(acct_nick), u"abcdefghijk");
  EXPECT_EQ(password_key[0], 5u);
  ASSERT_EQ(acct_save(), 1);
  EXPECT_EQ(read_whole_file(acc).substr(0, 4), "KVA2");

  // A sealed file made with this user's key, then altered by one bit.
  std::string sealed = read_whole_file(acc);
  std::string altered = sealed;
  altered[20] ^= 1;
  std::string magic32 = "KVA2" + std::string(28, 'x');
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"a zero key", plain(u"nick", 0, 6)},
      {"31 plain bytes", p.substr(0, 31)},
      {"33 plain bytes", p + "x"},
      {"32 bytes with the magic", magic32},
      {"an altered blob", altered},
      {"just the magic", "KVA2"},
      {"4097 bytes", "KVA2" + std::string(4093, 'x')},
      {"empty", ""},
  };
  for (const auto& c : cases) {
    forget_memory();
    write_whole_file(acc, c.bytes);
    EXPECT_EQ(acct_load(), 0) << c.what;
    EXPECT_EQ(acct_nick[0], 0) << c.what;
    EXPECT_EQ(password_key[0], 0u) << c.what;
    EXPECT_EQ(read_whole_file(acc), c.bytes) << c.what;  // left on disk
  }

  // Copied to another user: another key opens nothing.
  write_whole_file(acc, sealed);
  EXPECT_EQ(acct_load(), 1);
  plat_test_set_appdata_root(dir.file("other-user").c_str());
  forget_memory();
  EXPECT_EQ(acct_load(), 0);
  plat_test_set_appdata_root(dir.file("appdata").c_str());

  // A link in the file's place is not followed.
  std::string target = dir.file("elsewhere.acc");
  write_whole_file(target, sealed);
  std::remove(acc.c_str());
  ASSERT_EQ(symlink(target.c_str(), acc.c_str()), 0);
  forget_memory();
  EXPECT_EQ(acct_load(), 0);
}

TEST_F(AccountFile, AFailedWriteKeepsTheOldFileAndAnOpenKeyIsRefused) {
  std::memcpy(acct_nick, u"ab", 4);
  password_key[0] = 7;
  ASSERT_EQ(acct_save(), 1);
  std::string before = read_whole_file(acc);
  password_key[0] = 9;
  plat_test_fail_writes(1);
  EXPECT_EQ(acct_save(), 0);
  EXPECT_EQ(read_whole_file(acc), before);
  // A key file others may read is not used, for sealing or opening.
  ASSERT_EQ(chmod(dir.file("appdata/Dunvarrowick/private/seal.key").c_str(), 0644), 0);
  EXPECT_EQ(acct_save(), 0);
  EXPECT_EQ(acct_load(), 0);
  EXPECT_EQ(read_whole_file(acc), before);
}

}  // namespace

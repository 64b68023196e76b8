// Sealing for this user: a blob opens only with the key it was sealed with and only unaltered;
// the key file is made private once and never replaced; files of secrets are read only when
// they are regular files of the user; and the clipboard carries text both ways.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/plat.h"
#include "support/temp_dir.h"
#include "support/x_session.h"

TEST(PlatSeal, ABlobOpensOnlyWithItsKeyAndUnaltered) {
  TempDir dir;
  std::string keys = dir.file("keys");
  const char plain[] = "thirty-two bytes of the account!";
  uint8_t sealed[64], again[64], out[64];
  int64_t n = plat_seal(keys.c_str(), plain, 32, sealed, sizeof sealed);
  ASSERT_EQ(n, 32 + PLAT_SEAL_OVERHEAD);
  EXPECT_EQ(memmem(sealed, (size_t)n, "thirty", 6), nullptr);
  // A fresh nonce every time: the same bytes never seal the same way twice.
  ASSERT_EQ(plat_seal(keys.c_str(), plain, 32, again, sizeof again), n);
  EXPECT_NE(std::memcmp(sealed, again, (size_t)n), 0);
  ASSERT_EQ(plat_unseal(keys.c_str(), sealed, (size_t)n, out, sizeof out), 32);
  EXPECT_EQ(std::memcmp(out, plain, 32), 0);
  // Every single altered byte refuses the blob and hands back nothing.
  for (int64_t i = 0; i < n; i++) {
    uint8_t bad[64];
    std::memcpy(bad, sealed, (size_t)n);
    bad[i] ^= 0x40;
    std::memset(out, 0x5A, sizeof out);
    EXPECT_EQ(plat_unseal(keys.c_str(), bad, (size_t)n, out, sizeof out), -1) << "byte " << i;
    EXPECT_EQ(out[0], i == 0 ? 0x5A : 0) << "byte " << i;
  }
  EXPECT_EQ(plat_unseal(keys.c_str(), sealed, (size_t)n - 1, out, sizeof out), -1);
  EXPECT_EQ(plat_unseal(keys.c_str(), sealed, (size_t)n, out, 31), -1);
  EXPECT_EQ(plat_seal(keys.c_str(), plain, 32, out, 32 + PLAT_SEAL_OVERHEAD - 1), -1);
  // Another user's key (another folder) opens nothing, and makes no key where it finds none.
  EXPECT_EQ(plat_unseal(dir.file("other").c_str(), sealed, (size_t)n, out, sizeof out), -1);
  EXPECT_FALSE(plat_file_exists(dir.file("other/seal.key").c_str()));
  // The key file is private and a key file someone else could read is not used.
  struct stat st;
  ASSERT_EQ(stat(keys.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  std::string key = keys + "/seal.key";
  ASSERT_EQ(stat(key.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);
  ASSERT_EQ(chmod(key.c_str(), 0640), 0);
  EXPECT_EQ(plat_unseal(keys.c_str(), sealed, (size_t)n, out, sizeof out), -1);
  EXPECT_EQ(plat_seal(keys.c_str(), plain, 32, again, sizeof again), -1);
  // A key file of the wrong size is never replaced (it may have sealed something).
  ASSERT_EQ(chmod(key.c_str(), 0600), 0);
  write_whole_file(key, "short");
  chmod(key.c_str(), 0600);
  EXPECT_EQ(plat_seal(keys.c_str(), plain, 32, again, sizeof again), -1);
  EXPECT_EQ(read_whole_file(key), "short");
}

TEST(PlatFiles, SecretsAreReadOnlyFromRegularFilesOfTheUser) {
  TempDir dir;
  write_whole_file(dir.file("plain"), "abc");
  char buf[16];
  EXPECT_EQ(plat_read_user_file(dir.file("plain").c_str(), buf, sizeof buf), 3);
  EXPECT_EQ(plat_read_user_file(dir.file("missing").c_str(), buf, sizeof buf), -1);
  ASSERT_EQ(symlink(dir.file("plain").c_str(), dir.file("link").c_str()), 0);
  EXPECT_EQ(plat_read_user_file(dir.file("link").c_str(), buf, sizeof buf), -1);
  EXPECT_EQ(plat_read_user_file(dir.path.c_str(), buf, sizeof buf), -1);
  // A pipe in the file's place neither hangs nor reads.
  ASSERT_EQ(mkfifo(dir.file("pipe").c_str(), 0600), 0);
  EXPECT_EQ(plat_read_user_file(dir.file("pipe").c_str(), buf, sizeof buf), -1);
  // At most cap bytes.
  write_whole_file(dir.file("long"), std::string(100, 'x'));
  EXPECT_EQ(plat_read_user_file(dir.file("long").c_str(), buf, sizeof buf), 16);
}

TEST(PlatClipboard, TextGoesOnAndComesBack) {
  char buf[64];
  XDisplay display;
  if (!display.usable()) {
    EXPECT_FALSE(plat_clipboard_get(buf, sizeof buf));
    GTEST_SKIP() << "no DISPLAY: no clipboard";
  }
  setenv("DISPLAY", display.name.c_str(), 1);
  int32_t w, h;
  ASSERT_TRUE(plat_screen_size(&w, &h));
  ASSERT_TRUE(plat_clipboard_set("ABCD-EFGH-IJKL"));
  ASSERT_TRUE(plat_clipboard_get(buf, sizeof buf));
  EXPECT_STREQ(buf, "ABCD-EFGH-IJKL");
  ASSERT_TRUE(plat_clipboard_get(buf, 5));
  EXPECT_STREQ(buf, "ABCD");
  ASSERT_TRUE(plat_clipboard_set(""));
  EXPECT_FALSE(plat_clipboard_get(buf, sizeof buf) && buf[0]);
}

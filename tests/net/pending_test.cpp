// Pending records: the file named from the server, the world seed and the account; a sound file
// blocks the game until every record is acknowledged, each resend at least 2.8 s after the one
// before; an unsound file is ignored and replaced; a ninth record drops the oldest.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "core/rng.h"
#include "net/net.h"
#include "net/pending.h"
#include "net/pump.h"
#include "net/server_address.h"
#include "net/transport.h"
#include "platform/plat.h"
#include "support/temp_dir.h"
#include "support/test_game_server.h"

namespace {

std::string record(int tag) {
  std::string r = test_msg(25, std::string(41, '\0'));
  r[3] = (char)tag;
  return r;
}

struct Pending : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    plat_test_set_exe_path((dir.path + "/dunvarrowick").c_str());
    plat_test_set_tick(true, 500000);
    net_test_forget_server_address();
    write_whole_file(dir.file("server.txt"), "example.net:8080 t");
    net_read_server_txt();
    world_seed = 0x00C0FFEEu;
    account_id = 77;
    net_pending_count = 0;
    net_ack_wait = 0;
    net_sync_block = 0;
    net_pending_file_known = 0;
  }
  void TearDown() override { plat_test_set_tick(false, 0); }
  std::string path() {
    char p[PLAT_PATH_MAX];
    EXPECT_TRUE(net_pending_path(p, sizeof p));
    return p;
  }
};

TEST_F(Pending, TheFileIsNamedFromServerSeedAndAccount) {
  // h = port, then h * 33 + unit over "example.net"; the first number is seed ^ tls ^ h.
  uint32_t h = 8080;
  for (char c : std::string("example.net")) h = h * 33u + (uint8_t)c;
  char want[64];
  std::snprintf(want, sizeof want, "pending-%08x-%08x.eq", 0x00C0FFEEu ^ 1u ^ h, 77u);
  std::string p = path();
  EXPECT_EQ(p, dir.path + "/" + want);
  // Another port, seed or account: another file.
  world_seed ^= 1;
  EXPECT_NE(path(), p);
  world_seed ^= 1;
  account_id = 78;
  EXPECT_NE(path(), p);
}

TEST_F(Pending, TwoRecordsBlockTheGameUntilBothAreAcknowledgedAtTheirPace) {
  write_whole_file(path(), record(1) + record(2));
  net_pending_load();
  EXPECT_EQ(net_pending_count, 2);
  EXPECT_EQ(net_sync_block, 1);
  EXPECT_EQ(net_pending_file_known, 1);

  // The pump's resend rule, online: the first record after 2.8 s, then its acknowledgement.
  if (!net_lock_ready) {
    plat_lock_init(&net_lock);
    net_lock_ready = 1;
  }
  net_state = NET_ONLINE;
  net_presence_sent = 0;
  net_test_capture = 1;
  net_test_sent_count = 0;
  net_last_rx = net_last_ping = plat_tick_count();
  net_pump_tick = 0;
  auto frame = [](uint32_t ms) {
    plat_test_advance_tick(ms);
    net_last_rx = plat_tick_count();  // the server stays lively
    net_pump(ms / 1000.0f);
  };
  frame(2700);
  EXPECT_EQ(net_test_sent_count, 0);
  frame(200);
  ASSERT_EQ(net_test_sent_count, 1);
  EXPECT_EQ(net_test_sent[3], 1);
  EXPECT_EQ(net_ack_wait, 1);
  net_pending_acknowledge();
  EXPECT_EQ(net_pending_count, 1);
  EXPECT_EQ(net_sync_block, 1);
  EXPECT_EQ(read_whole_file(path()), record(2));  // the file follows at once
  frame(1000);
  EXPECT_EQ(net_test_sent_count, 1);  // not before 2.8 s after the last send
  frame(1900);
  ASSERT_EQ(net_test_sent_count, 2);
  EXPECT_EQ(net_test_sent[3], 2);
  net_pending_acknowledge();
  EXPECT_EQ(net_pending_count, 0);
  EXPECT_EQ(net_sync_block, 0);
  EXPECT_EQ(read_whole_file(path()), "");
  // An acknowledgement with nothing sent changes nothing.
  net_pending_acknowledge();
  EXPECT_EQ(net_pending_count, 0);
  net_test_capture = 0;
  net_state = NET_OFFLINE;
}

TEST_F(Pending, UnsoundFilesAreIgnoredAndReplaced) {
  std::string foreign = record(1);
  foreign[2] = 26;
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"45 bytes", record(1) + "x"},
      {"cut short", record(1).substr(0, 43)},
      {"a foreign record", record(1) + foreign},
      {"a wrong length", std::string("\x2d\x00", 2) + record(1).substr(2)},
      {"nine records", std::string(9 * 44, '\0')},
  };
  for (const auto& c : cases) {
    write_whole_file(path(), c.bytes);
    net_pending_load();
    EXPECT_EQ(net_pending_count, 0) << c.what;
    EXPECT_EQ(net_sync_block, 0) << c.what;
    EXPECT_EQ(net_pending_file_known, 1) << c.what;
    EXPECT_EQ(net_pending_save(), 1) << c.what;
    EXPECT_EQ(read_whole_file(path()), "") << c.what;
  }
  // A link in the file's place is not followed.
  std::string target = dir.file("elsewhere");
  write_whole_file(target, record(1));
  std::remove(path().c_str());
  ASSERT_EQ(symlink(target.c_str(), path().c_str()), 0);
  net_pending_load();
  EXPECT_EQ(net_pending_count, 0);
  EXPECT_EQ(net_pending_file_known, 0);
}

TEST_F(Pending, ANinthRecordDropsTheOldestAndSavingFollowsTheRules) {
  for (int i = 1; i <= 9; i++) EXPECT_TRUE(net_pending_add((const uint8_t*)record(i).data()));
  EXPECT_EQ(net_pending_count, 8);
  EXPECT_EQ(net_pending[0][3], 2);
  EXPECT_EQ(net_pending[7][3], 9);
  EXPECT_FALSE(net_pending_add((const uint8_t*)std::string(44, '\0').data()));
  // No account: nothing is written.
  account_id = 0;
  EXPECT_EQ(net_pending_save(), 1);
  account_id = 77;
  EXPECT_FALSE(plat_file_exists(path().c_str()));
  EXPECT_EQ(net_pending_save(), 1);
  EXPECT_EQ(read_whole_file(path()).size(), 352u);
  // A failed write keeps the file and the records.
  net_pending_count = 3;
  plat_test_fail_writes(1);
  EXPECT_EQ(net_pending_save(), 0);
  EXPECT_EQ(read_whole_file(path()).size(), 352u);
  EXPECT_EQ(net_pending_count, 3);
  // Dropping the record that awaits its acknowledgement: a late answer takes nothing else.
  net_pending_count = 8;
  net_ack_wait = 1;
  net_pending_add((const uint8_t*)record(10).data());
  EXPECT_EQ(net_ack_wait, 0);
  net_pending_acknowledge();
  EXPECT_EQ(net_pending_count, 8);
}

TEST_F(Pending, ParseTakesOnlyWholeSoundFiles) {
  std::string two = record(4) + record(5);
  EXPECT_EQ(net_pending_parse((const uint8_t*)two.data(), (int64_t)two.size()), 1);
  EXPECT_EQ(net_pending_count, 2);
  EXPECT_EQ(net_pending_parse(nullptr, 0), 0);
  EXPECT_EQ(net_pending_parse((const uint8_t*)two.data(), -1), 0);
  EXPECT_EQ(net_pending_parse((const uint8_t*)two.data(), 0), 1);
  EXPECT_EQ(net_pending_count, 0);
}

}  // namespace

// The static data file: the check, the local copies, the download from the loopback server,
// the retry on the menu screens and the language re-copy.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "app/game_state.h"
#include "app/log.h"
#include "app/settings.h"
#include "core/sha256.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "net/server_address.h"
#include "platform/plat.h"
#include "support/temp_dir.h"
#include "support/test_server.h"

namespace {

void put_u16(std::string& f, size_t at, uint16_t v) {
  f[at] = (char)(v & 0xFF);
  f[at + 1] = (char)(v >> 8);
}

void put_text(std::string& f, size_t block, size_t unit, const char16_t* text) {
  for (size_t i = 0; text[i]; i++) put_u16(f, block + 2 * (unit + i), (uint16_t)text[i]);
}

// A valid file of this build's layout, with a marker text in each area.
std::string make_data_file() {
  std::string f(DATA_FILE_SIZE, '\0');
  std::memcpy(&f[0], "DVDT", 4);
  put_text(f, DATA_OFS_TEXT_RU, 0, u"Привет");
  put_text(f, DATA_OFS_TEXT_RU, 39000, u"Меню");
  put_text(f, DATA_OFS_TEXT_EN, 0, u"Hello");
  put_text(f, DATA_OFS_TEXT_EN, 39000, u"Menu");
  for (int i = 0; i < RULES_COUNT; i++) {
    uint32_t v = (uint32_t)(i * 3 - 7);
    for (int b = 0; b < 4; b++) f[DATA_OFS_RULES + 4 * i + b] = (char)(v >> (8 * b));
  }
  std::memcpy(&f[DATA_OFS_RADIO_RU], "\xCF\xF0\xE8\xE5\xEC", 5);  // "Прием" in Windows-1251
  std::memcpy(&f[DATA_OFS_RADIO_EN], "Copy", 4);
  for (int i = 0; i < DATA_RADIO_INDEX_COUNT; i++) put_u16(f, DATA_OFS_RADIO_INDEX + 2 * i, (uint16_t)(i * 17));
  for (int i = 0; i < DATA_CATALOG_LIMITS_BYTES; i++) f[DATA_OFS_CATALOG_LIMITS + i] = (char)(i % 256);
  return f;
}

class DataFileTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string exe_dir, appdata_root, log_dir, file;

  void SetUp() override {
    exe_dir = dir.path + "/game";
    log_dir = dir.path + "/log";
    appdata_root = dir.path + "/appdata/local";  // missing: the game creates it
    mkdir(exe_dir.c_str(), 0700);
    mkdir(log_dir.c_str(), 0700);
    plat_test_set_exe_path((exe_dir + "/dunvarrowick").c_str());
    plat_test_set_appdata_root(appdata_root.c_str());
    setenv("DV_GLDIR", log_dir.c_str(), 1);
    file = make_data_file();
    sha256(file.data(), file.size(), data_digest);
    log_line("TEST start");
  }

  std::string log() { return read_whole_file(log_dir + "/log.txt"); }
  std::string saved_copy() { return read_whole_file(appdata_root + "/Dunvarrowick/dv.dat"); }
  void server_txt(const std::string& text) { write_whole_file(exe_dir + "/server.txt", text); }

  // Waits for the download thread to leave state 1.
  int32_t wait_download() {
    for (int i = 0; i < 4000 && data_state.load() == DATA_DOWNLOADING; i++)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return data_state.load();
  }

  void reset_data() {
    data_state.store(DATA_NONE);
    data_ready = 0;
    data_no_retry = 0;
  }

  void expect_installed(const char16_t* first_text) {
    EXPECT_EQ(data_state.load(), DATA_INSTALLED);
    EXPECT_EQ(data_ready, 1);
    EXPECT_EQ(std::u16string(data_text), first_text);
    EXPECT_EQ(data_rules[0], -7);
    EXPECT_EQ(data_rules[3078], 3078 * 3 - 7);
    EXPECT_EQ(data_radio_index[447], 447 * 17);
    EXPECT_EQ(catalog_max_len[2685], 2685 % 256);
  }
};

TEST_F(DataFileTest, CheckWantsExactSizeMagicAndDigest) {
  std::string longer = file + '\0', shorter = file.substr(0, file.size() - 1);
  std::string bad_magic = file, changed = file;
  bad_magic[3] = 'X';
  changed[100000] ^= 1;
  struct Case {
    const char* name;
    const std::string* bytes;
    int32_t want;
  } cases[] = {{"valid", &file, 1},         {"one byte longer", &longer, 0},  {"one byte shorter", &shorter, 0},
               {"bad magic", &bad_magic, 0}, {"other digest", &changed, 0}};
  for (const Case& c : cases) EXPECT_EQ(data_check(c.bytes->data(), c.bytes->size()), c.want) << c.name;
  EXPECT_EQ(data_check(nullptr, DATA_FILE_SIZE), 0);
}

TEST_F(DataFileTest, LocalCopyNextToExecutableInstallsAtStart) {
  write_whole_file(exe_dir + "/dv.dat", file);
  data_load_startup();
  expect_installed(u"Привет");
  EXPECT_EQ(std::u16string(data_text + 39000), u"Меню");
  EXPECT_EQ(std::string(data_radio_text), "\xCF\xF0\xE8\xE5\xEC");
  std::string l = log();
  EXPECT_NE(l.find("DATA file ok=1 app=0 size=188078"), std::string::npos) << l;
  EXPECT_NE(l.find("DATA ready"), std::string::npos) << l;
}

// A copy of the wrong length beside the executable is refused by its size, and the copy in the
// app-data folder is taken instead; with neither valid, the download starts.
TEST_F(DataFileTest, WrongLocalCopiesFallBackInOrder) {
  struct Case {
    std::string exe_copy;
    bool appdata_copy;
    const char* exe_line;
    const char* app_line;
    bool installed;
  } cases[] = {
      {file + 'x', true, "DATA file ok=0 app=0 size=188079", "DATA file ok=1 app=1 size=188078", true},
      {file.substr(1), true, "DATA file ok=0 app=0 size=188077", "DATA file ok=1 app=1 size=188078", true},
      {file + 'x', false, "DATA file ok=0 app=0 size=188079", "DATA file ok=0 app=1 size=0", false},
  };
  server_txt("127.0.0.1:" + std::to_string(test_closed_port()));
  for (const Case& c : cases) {
    reset_data();
    std::memset(data_text, 0, sizeof data_text);
    size_t log_before = log().size();
    write_whole_file(exe_dir + "/dv.dat", c.exe_copy);
    ::remove((appdata_root + "/Dunvarrowick/dv.dat").c_str());
    if (c.appdata_copy) {
      char path[PLAT_PATH_MAX];
      ASSERT_NE(data_appdata_path(path, sizeof path, "dv.dat"), nullptr);
      write_whole_file(path, file);
    }
    data_load_startup();
    if (c.installed) {
      expect_installed(u"Привет");
    } else {
      EXPECT_EQ(wait_download(), DATA_FAILED);
      EXPECT_EQ(data_ready, 0);
    }
    std::string l = log().substr(log_before);
    EXPECT_NE(l.find(c.exe_line), std::string::npos) << l;
    EXPECT_NE(l.find(c.app_line), std::string::npos) << l;
  }
}

TEST_F(DataFileTest, AppDataFolderIsCreatedAndOverlongRootRefused) {
  char path[PLAT_PATH_MAX];
  char* end = data_appdata_path(path, sizeof path, "voice.dat");
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(std::string(path), appdata_root + "/Dunvarrowick/voice.dat");
  EXPECT_EQ(*end, 0);
  EXPECT_EQ(end - path, (long)std::strlen(path));
  struct stat st;
  EXPECT_EQ(stat((appdata_root + "/Dunvarrowick").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));

  std::string long_root = "/" + std::string(219, 'a');  // 220 characters
  plat_test_set_appdata_root(long_root.c_str());
  EXPECT_EQ(data_dir_path(path, sizeof path, 1), nullptr);
  EXPECT_EQ(data_dir_path(path, 8, 0), nullptr);  // no room for the executable's folder
}

TEST_F(DataFileTest, DownloadOverTlsSavesAndInstallsOnNextFrame) {
  TestServer server;
  ASSERT_TRUE(server.start(true));
  // A slow description keeps the thread busy long enough to see the downloading state.
  TestAnswer latest;
  latest.body = test_latest_txt(7, "exe", file);
  latest.delay_ms = 200;
  server.set_answer("/client/latest.txt", latest);
  server.set_file("/client/dv.dat", file);
  server_txt("localhost:" + std::to_string(server.port()) + " t");

  data_load_startup();
  EXPECT_EQ(data_state.load(), DATA_DOWNLOADING);
  ASSERT_EQ(wait_download(), DATA_DOWNLOADED);
  EXPECT_EQ(data_ready, 0);  // only the main loop installs
  EXPECT_EQ(saved_copy(), file);
  data_poll();
  expect_installed(u"Привет");
  std::string l = log();
  EXPECT_NE(l.find("DATA downloaded 188078 bytes, hash ok, saved=1"), std::string::npos) << l;
  EXPECT_NE(l.find("DATA ready"), std::string::npos) << l;
  EXPECT_EQ(server.last_user_agent(), "Dunvarrowick");

  // Installed: nothing starts again.
  data_start_download();
  EXPECT_EQ(data_state.load(), DATA_INSTALLED);
  EXPECT_EQ(server.requests("/client/latest.txt"), 1);
}

TEST_F(DataFileTest, FailedSaveStillInstalls) {
  TestServer server;
  ASSERT_TRUE(server.start(false));
  server.set_file("/client/latest.txt", test_latest_txt(7, "exe", file));
  server.set_file("/client/dv.dat", file);
  server_txt("localhost:" + std::to_string(server.port()));
  plat_test_fail_writes(1);
  data_start_download();
  ASSERT_EQ(wait_download(), DATA_DOWNLOADED);
  EXPECT_EQ(saved_copy(), "");
  data_poll();
  expect_installed(u"Привет");
  EXPECT_NE(log().find("DATA downloaded 188078 bytes, hash ok, saved=0"), std::string::npos);
}

// Every way the server can fail the download: the state falls back to 2 with its log line, and
// only a server that holds another file stops the retries.
TEST_F(DataFileTest, BadServerAnswersFail) {
  TestServer server;
  ASSERT_TRUE(server.start(true));
  server_txt("localhost:" + std::to_string(server.port()) + " t");
  std::string other = file;
  other[5000] ^= 1;
  std::string corrupt = file;
  corrupt[120000] ^= 1;
  TestAnswer not_found;
  not_found.status = 404;
  TestAnswer short_body;
  short_body.body = file;
  short_body.short_body = 1000;
  std::string padded = test_latest_txt(7, "exe", file);
  padded.resize(DATA_LATEST_CAP, ' ');

  struct Case {
    const char* name;
    std::string latest;  // "" = 404
    TestAnswer data;
    const char* line;  // the log line it leaves
    int32_t no_retry;
    int32_t reason;        // what the menu's line says failed
    const char* why = "";  // and the reason the log gives
  } cases[] = {
      {"another digest", test_latest_txt(7, "exe", other), TestAnswer{200, file}, "DATA server has other file", 1,
       DATA_FAIL_SERVER_FILE},
      {"description of 255 bytes", padded, TestAnswer{200, file}, "DATA no server localhost:", 0, DATA_FAIL_SERVER_FILE,
       ": answer longer than expected"},
      {"no description", "", TestAnswer{200, file}, "DATA no server localhost:", 0, DATA_FAIL_SERVER_FILE,
       ": HTTP status 404"},
      {"no data file", test_latest_txt(7, "exe", file), not_found, "DATA download bad size=0", 0, DATA_FAIL_SERVER_FILE},
      {"short data file", test_latest_txt(7, "exe", file), short_body, "DATA download bad size=1000", 0,
       DATA_FAIL_NO_CONNECTION},
      {"corrupt data file", test_latest_txt(7, "exe", file), TestAnswer{200, corrupt},
       "DATA download bad size=188078", 0, DATA_FAIL_SERVER_FILE},
  };
  for (const Case& c : cases) {
    reset_data();
    if (c.latest.empty()) server.set_answer("/client/latest.txt", not_found);
    else server.set_file("/client/latest.txt", c.latest);
    server.set_answer("/client/dv.dat", c.data);
    size_t log_before = log().size();
    data_start_download();
    EXPECT_EQ(wait_download(), DATA_FAILED) << c.name;
    EXPECT_EQ(data_no_retry, c.no_retry) << c.name;
    EXPECT_NE(log().substr(log_before).find(c.line), std::string::npos) << c.name << "\n" << log();
    EXPECT_NE(log().substr(log_before).find(c.why), std::string::npos) << c.name << "\n" << log();
    EXPECT_EQ(data_fail_reason.load(), c.reason) << c.name;
    EXPECT_EQ(saved_copy(), "") << c.name;
  }
  // Another file on the server: not asked again this run, not even when the login asks.
  server.set_file("/client/latest.txt", test_latest_txt(7, "exe", other));
  reset_data();
  data_start_download();
  ASSERT_EQ(wait_download(), DATA_FAILED);
  int asked = server.requests("/client/latest.txt");
  plat_test_set_tick(true, data_fail_tick + 60000);
  game_state = MENU;
  data_poll();
  data_start_download();
  EXPECT_EQ(data_state.load(), DATA_FAILED);
  EXPECT_EQ(server.requests("/client/latest.txt"), asked);
}

// What failed is told apart for the menu's line: a secure connection whose certificate does not
// pass the check (or no TLS where TLS was asked for), no server at all, and a local copy that is
// not this build's file.
TEST_F(DataFileTest, FailuresSayWhatFailed) {
  TestServer tls, plain;
  ASSERT_TRUE(tls.start(true));
  ASSERT_TRUE(plain.start(false));
  tls.set_file("/client/latest.txt", test_latest_txt(7, "exe", file));
  tls.set_file("/client/dv.dat", file);
  std::string own_ca = test_tls_ca_file();
  std::string other_ca = "/etc/ssl/certs/ca-certificates.crt";
  if (!plat_file_exists(other_ca.c_str())) {
    other_ca = dir.path + "/other-ca.pem";
    write_whole_file(other_ca, "");
  }
  struct Case {
    const char* name;
    int32_t port, tls;
    std::string ca;
    int32_t reason;
  } cases[] = {
      {"a certificate of an authority this system does not trust", tls.port(), 1, other_ca, DATA_FAIL_CERTIFICATE},
      {"TLS asked of a server without it", plain.port(), 1, own_ca, DATA_FAIL_CERTIFICATE},
      {"nothing listening", test_closed_port(), 0, own_ca, DATA_FAIL_NO_CONNECTION},
      {"the trusted server", tls.port(), 1, own_ca, DATA_FAIL_NONE},
  };
  // The server file is read once a run; the cases then set the address it gave.
  server_txt("localhost");
  net_read_server_txt();
  for (const Case& c : cases) {
    reset_data();
    data_fail_reason.store(DATA_FAIL_NONE);
    setenv("SSL_CERT_FILE", c.ca.c_str(), 1);
    server_port = c.port;
    server_tls = c.tls;
    data_start_download();
    int32_t state = wait_download();
    EXPECT_EQ(state, c.reason == DATA_FAIL_NONE ? DATA_DOWNLOADED : DATA_FAILED) << c.name << "\n" << log();
    EXPECT_EQ(data_fail_reason.load(), c.reason) << c.name << "\n" << log();
  }
  setenv("SSL_CERT_FILE", own_ca.c_str(), 1);

  // A local copy that is there but is not this build's file is noted; a missing one is not.
  reset_data();
  data_local_refused = 0;
  server_port = test_closed_port();
  server_tls = 0;
  data_load_startup();
  wait_download();
  EXPECT_EQ(data_local_refused, 0);
  write_whole_file(exe_dir + "/dv.dat", file.substr(0, 1000));
  reset_data();
  data_load_startup();
  wait_download();
  EXPECT_EQ(data_local_refused, 1);
}

TEST_F(DataFileTest, NoServerRetriesAfter15SecondsOnMenuScreensOnly) {
  server_txt("127.0.0.1:" + std::to_string(test_closed_port()));
  struct Case {
    uint32_t fail_tick;
    uint32_t later;
    int32_t state;
    bool retries;
  } cases[] = {
      {1000, 15000, MENU, false},      {1000, 15001, MENU, true},         {1000, 15001, WMENU, true},
      {1000, 60000, PLAY, false},      {1000, 60000, WORLD, false},       {1000, 60000, BASE, false},
      {0xFFFFF000u, 15001, MENU, true}, {0xFFFFF000u, 3000, WMENU, false},  // across the tick wrap
  };
  for (const Case& c : cases) {
    reset_data();
    plat_test_set_tick(true, c.fail_tick);
    size_t log_before = log().size();
    data_start_download();
    ASSERT_EQ(wait_download(), DATA_FAILED);
    // The log names the server tried and the transfer's own error.
    std::string tail = log().substr(log_before);
    EXPECT_NE(tail.find("DATA no server 127.0.0.1:"), std::string::npos) << tail;
    EXPECT_NE(tail.find("onnect"), std::string::npos) << tail;
    EXPECT_EQ(data_fail_tick, c.fail_tick);
    game_state = c.state;
    plat_test_advance_tick(c.later);
    data_poll();
    // A retry is a second attempt that fails on the closed port too: it restamps the failure
    // with the tick of the retry and logs the server once more. The attempt may already have
    // failed by now, so the test waits for its end and reads what it left, not the transient
    // downloading state.
    EXPECT_EQ(wait_download(), DATA_FAILED);
    EXPECT_EQ(data_fail_tick, c.retries ? c.fail_tick + c.later : c.fail_tick) << c.state << " after " << c.later;
    std::string after = log().substr(log_before);
    size_t tries = 0;
    for (size_t at = after.find("DATA no server"); at != std::string::npos; at = after.find("DATA no server", at + 1)) tries++;
    EXPECT_EQ(tries, c.retries ? 2u : 1u) << c.state << " after " << c.later;
  }
}

TEST_F(DataFileTest, LanguageSwitchRecopiesTextsOnlyWhenInstalled) {
  write_whole_file(exe_dir + "/dv.dat", file);
  server_txt("127.0.0.1:" + std::to_string(test_closed_port()));
  // Before the install a switch changes nothing; the install then takes the chosen language.
  cfg_language = 1;
  data_apply_language();
  EXPECT_EQ(data_text[0], 0);
  data_load_startup();
  expect_installed(u"Hello");
  EXPECT_EQ(std::string(data_radio_text), "Copy");
  // Installed: the switch takes effect at once.
  cfg_language = 0;
  data_apply_language();
  EXPECT_EQ(std::u16string(data_text), u"Привет");
  EXPECT_EQ(std::u16string(data_text + 39000), u"Меню");
  EXPECT_EQ(std::string(data_radio_text), "\xCF\xF0\xE8\xE5\xEC");
  cfg_language = 1;
  data_apply_language();
  EXPECT_EQ(std::u16string(data_text + 39000), u"Menu");
  // The kept image is never replaced by a later local read.
  write_whole_file(exe_dir + "/dv.dat", "junk");
  EXPECT_EQ(data_load_file(0), 0);
  data_apply_language();
  EXPECT_EQ(std::u16string(data_text), u"Hello");
}

TEST(DataLatest, DescriptionParser) {
  std::string file(DATA_FILE_SIZE, 'd');
  sha256(file.data(), file.size(), data_digest);
  const std::string exe_hex = test_sha256_hex("exe"), hex = test_sha256_hex(file);
  std::string upper = hex;
  for (char& ch : upper) ch = (char)std::toupper((unsigned char)ch);
  std::string other_hex = hex;
  other_hex[10] = other_hex[10] == '0' ? '1' : '0';
  std::string bad_digit = hex;
  bad_digit[30] = 'g';
  struct Case {
    std::string text;
    int32_t want;
  } cases[] = {
      {"DVUP 7 0 3 " + exe_hex + " 188078 " + hex, DATA_LATEST_OK},
      {"DVUP 7 0 3\n" + exe_hex + "\n188078\n" + upper + "\n", DATA_LATEST_OK},  // lines, upper case
      {"DVUP 7 0 3 " + exe_hex + " 188078 " + other_hex, DATA_LATEST_OTHER_FILE},
      {"DVUP 7 0 3 " + exe_hex.substr(1) + " 188078 " + hex, DATA_LATEST_OTHER_FILE},  // 63 digits
      {"DVUP 7 0 3 " + exe_hex + "a 188078 " + hex, DATA_LATEST_OTHER_FILE},           // 65 digits
      {"DVUP 7 0 3 " + exe_hex + " 188077 " + hex, DATA_LATEST_OTHER_FILE},
      {"DVUP 7 0 3 " + exe_hex + " 4295155374 " + hex, DATA_LATEST_OTHER_FILE},  // 2^32 + 188078
      {"DVUP 7 0 3 " + exe_hex + " 188078 " + bad_digit, DATA_LATEST_BAD},
      {"DVUP 7 0 3 " + exe_hex + " 188078 " + hex.substr(0, 63), DATA_LATEST_BAD},
      {"DVUX 7 0 3 " + exe_hex + " 188078 " + hex, DATA_LATEST_BAD},
      {"DVU", DATA_LATEST_BAD},
      {"", DATA_LATEST_BAD},
  };
  for (const Case& c : cases) EXPECT_EQ(data_parse_latest(c.text.data(), (uint32_t)c.text.size()), c.want) << c.text;
  std::string padded = cases[0].text + std::string(DATA_LATEST_CAP - cases[0].text.size(), ' ');
  EXPECT_EQ(data_parse_latest(padded.data(), (uint32_t)padded.size()), DATA_LATEST_BAD);  // 255 bytes
  padded.pop_back();
  EXPECT_EQ(data_parse_latest(padded.data(), (uint32_t)padded.size()), DATA_LATEST_OK);  // 254 bytes
}

TEST(DataLatest, NumbersAndHexDigits) {
  struct Case {
    const char* text;
    uint32_t value;
    int consumed;
  } cases[] = {
      {"  42 x", 42, 4}, {"x", 0, 0}, {" -5", 0, 1}, {"4294967295", 4294967295u, 10}, {"99999999999", 4294967295u, 11},
  };
  for (const Case& c : cases) {
    const char* cursor = c.text;
    EXPECT_EQ(data_parse_uint(&cursor), c.value) << c.text;
    EXPECT_EQ(cursor - c.text, c.consumed) << c.text;
  }
  EXPECT_EQ(data_hex_digit('0'), 0);
  EXPECT_EQ(data_hex_digit('9'), 9);
  EXPECT_EQ(data_hex_digit('a'), 10);
  EXPECT_EQ(data_hex_digit('F'), 15);
  EXPECT_EQ(data_hex_digit('g'), -1);
  EXPECT_EQ(data_hex_digit('/'), -1);
}

}  // namespace

// The game server's address from "server.txt".
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "net/server_address.h"
#include "platform/plat.h"
#include "support/temp_dir.h"

namespace {

// Widens byte by byte, which is right only for plain ASCII such as the host names used here.
std::u16string ascii(const std::string& s) { return std::u16string(s.begin(), s.end()); }

// A port outside the valid range, 0 included, becomes 8787, while a missing or non-numeric one
// gives 443 with TLS. After a numeric port, TLS depends on the "t" mark. An empty host, as with a
// leading blank, falls back to localhost.
TEST(ServerAddress, FileRules) {
  const std::string long_host(70, 'h');
  struct Case {
    std::string text;
    std::u16string host;
    int32_t port;
    int32_t tls;
  } cases[] = {
      {"play.example.net", u"play.example.net", 443, 1},  // no port: TLS all the same
      {"play.example.net\r\n", u"play.example.net", 443, 1},
      {"play.example.net:8080 t", u"play.example.net", 8080, 1},
      {"play.example.net:8080 x", u"play.example.net", 8080, 0},
      {"play.example.net:0", u"play.example.net", 8787, 0},
      {"play.example.net:99999", u"play.example.net", 8787, 0},
      {"play.example.net:99999999999999999999", u"play.example.net", 8787, 0},  // no wrap into a port
      {"play.example.net:abc t", u"play.example.net", 443, 1},
      {"play.example.net: t", u"play.example.net", 443, 1},
      {"play.example.net t", u"play.example.net", 443, 1},
      {" play.example.net t", u"localhost", 443, 1},
      {"", u"localhost", 443, 1},
      {"h\xC3\xA9st:81 t", u"h", 443, 1},  // a byte of 0x80 or above ends the host
      {long_host + ":81 t", ascii(long_host.substr(0, 62)), 443, 1},
      {long_host.substr(0, 62) + ":81 t", ascii(long_host.substr(0, 62)), 81, 1},
  };
  for (const Case& c : cases) {
    char16_t host[SERVER_HOST_MAX + 1];
    // Starting from -1, a value the parser failed to write would show up in the comparison.
    int32_t port = -1, tls = -1;
    net_parse_server_txt(c.text.data(), (uint32_t)c.text.size(), host, &port, &tls);
    EXPECT_EQ(std::u16string(host), c.host) << c.text;
    EXPECT_EQ(port, c.port) << c.text;
    EXPECT_EQ(tls, c.tls) << c.text;
  }
  // Only the first 99 bytes count: the port's last digits and the mark lie beyond them.
  std::string far = long_host.substr(0, 62) + ":" + std::string(36, '0') + "81 t";
  char16_t host[SERVER_HOST_MAX + 1];
  int32_t port, tls;
  net_parse_server_txt(far.data(), (uint32_t)far.size(), host, &port, &tls);
  EXPECT_EQ(tls, 0);
}

// The path must be set and the remembered address dropped before the first read. The second read
// finds a changed file and must still keep the first address.
TEST(ServerAddress, ReadOnceFromBesideTheExecutable) {
  TempDir dir;
  plat_test_set_exe_path((dir.path + "/dunvarrowick").c_str());
  net_test_forget_server_address();
  write_whole_file(dir.file("server.txt"), "game.example.org:9443 t\n");
  net_read_server_txt();
  EXPECT_EQ(std::u16string(server_host), u"game.example.org");
  EXPECT_EQ(server_port, 9443);
  EXPECT_EQ(server_tls, 1);
  write_whole_file(dir.file("server.txt"), "other.example.org");
  net_read_server_txt();
  EXPECT_EQ(std::u16string(server_host), u"game.example.org");
}

// The directory is new and holds no file. Without forgetting first, an address read by an earlier
// test would remain, since the file is read only once.
TEST(ServerAddress, MissingFileKeepsBuiltInAddress) {
  TempDir dir;
  plat_test_set_exe_path((dir.path + "/dunvarrowick").c_str());
  net_test_forget_server_address();
  net_read_server_txt();
  EXPECT_EQ(std::u16string(server_host), u"localhost");
  EXPECT_EQ(server_port, 443);
  EXPECT_EQ(server_tls, 1);
}

}  // namespace

// The HTTP(S) GET on libcurl against the loopback test server.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/plat.h"
#include "support/test_server.h"

namespace {

std::string pattern(size_t n) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; i++) s[i] = (char)(i * 131 + (i >> 9));
  return s;
}

bool get(const TestServer& server, const char* path, std::vector<char>& buf, size_t* got,
         uint64_t expected_total = 0, std::atomic<int32_t>* progress = nullptr, bool tls_flag = true) {
  return plat_http_get("localhost", server.port(), tls_flag && server.tls(), path, buf.data(), buf.size(), got,
                       expected_total, progress);
}

TEST(PlatHttp, GetsWholeBodyPlainAndTls) {
  const std::string body = pattern(300000);
  for (bool tls : {false, true}) {
    TestServer server;
    ASSERT_TRUE(server.start(tls));
    server.set_file("/client/film.dat", body);
    std::vector<char> buf(body.size() + 4096);
    std::atomic<int32_t> progress{-1};
    size_t got = 0;
    ASSERT_TRUE(get(server, "/client/film.dat", buf, &got, body.size(), &progress)) << "tls=" << tls;
    EXPECT_EQ(got, body.size());
    EXPECT_EQ(std::string(buf.data(), got), body);
    EXPECT_EQ(progress.load(), 100);
    EXPECT_EQ(server.last_user_agent(), "Dunvarrowick");
  }
}

// The body must leave room in the buffer; errors and cut bodies fail cleanly.
TEST(PlatHttp, FailuresAreReportedWithTheBytesReceived) {
  TestServer server;
  ASSERT_TRUE(server.start(true));
  TestAnswer not_found;
  not_found.status = 404;
  TestAnswer cut;
  cut.body = pattern(50000);
  cut.short_body = 20000;
  server.set_answer("/missing", not_found);
  server.set_answer("/cut", cut);
  server.set_file("/ten", "0123456789");
  struct Case {
    const char* path;
    size_t cap;
    bool ok;
    size_t got;
  } cases[] = {
      {"/ten", 11, true, 10},      // one byte of room left: fine
      {"/ten", 10, false, 10},     // exactly the capacity: no room, a failure
      {"/ten", 4, false, 4},       // longer than the buffer
      {"/missing", 100, false, 0}, // an error page never lands in the buffer
      {"/cut", 60000, false, 20000},
  };
  for (const Case& c : cases) {
    std::vector<char> buf(c.cap);
    size_t got = 99;
    EXPECT_EQ(get(server, c.path, buf, &got), c.ok) << c.path << " cap " << c.cap;
    EXPECT_EQ(got, c.got) << c.path << " cap " << c.cap;
  }
}

TEST(PlatHttp, RefusesUntrustedServerWrongSchemeAndClosedPort) {
  TestServer server;
  ASSERT_TRUE(server.start(true));
  server.set_file("/ten", "0123456789");
  std::vector<char> buf(100);
  size_t got = 0;
  ASSERT_TRUE(get(server, "/ten", buf, &got));
  // Plain HTTP to a TLS port fails.
  EXPECT_FALSE(get(server, "/ten", buf, &got, 0, nullptr, false));
  // Without the test authority the certificate is not trusted: verification is on.
  const char* system_store = "/etc/ssl/certs/ca-certificates.crt";
  setenv("SSL_CERT_FILE", system_store, 1);
  EXPECT_FALSE(get(server, "/ten", buf, &got));
  test_tls_ca_file();
  // Nothing listening.
  EXPECT_FALSE(plat_http_get("127.0.0.1", test_closed_port(), false, "/ten", buf.data(), buf.size(), &got, 0, nullptr));
  // Hosts and paths that are not plain names never reach a URL.
  EXPECT_FALSE(plat_http_get("user@localhost", server.port(), true, "/ten", buf.data(), buf.size(), &got, 0, nullptr));
  EXPECT_FALSE(plat_http_get("localhost", server.port(), true, "ten", buf.data(), buf.size(), &got, 0, nullptr));
  EXPECT_FALSE(plat_http_get("localhost", 0, true, "/ten", buf.data(), buf.size(), &got, 0, nullptr));
}

// got × 100 passes 2^32 above 42 MB; the percent must still come out right.
TEST(PlatHttp, ProgressOfLargeBodyDoesNotOverflow) {
  const size_t n = 45u * 1000u * 1000u;
  TestServer server;
  ASSERT_TRUE(server.start(false));
  server.set_file("/big", std::string(n, 'b'));
  std::vector<char> buf(n + 1);
  std::atomic<int32_t> progress{-1};
  size_t got = 0;
  ASSERT_TRUE(get(server, "/big", buf, &got, n, &progress));
  EXPECT_EQ(got, n);
  EXPECT_EQ(progress.load(), 100);
}

}  // namespace

// The diagnostic log: its folder, the byte order mark, rotation at the cap, the memory ring,
// line cleaning and cutting, the start-up log, and a crash report written by a process that
// really crashes.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "app/log.h"
#include "platform/plat.h"
#include "support/temp_dir.h"

static const std::string k_bom = "\xEF\xBB\xBF";

// The log keeps its folder for the whole run; a test that wants a fresh one starts over.
static void log_fresh(const char* gldir) {
  log_state = 0;
  log_count = 0;
  std::memset(log_ring, 0, sizeof log_ring);
  if (gldir) setenv("DV_GLDIR", gldir, 1);
  else unsetenv("DV_GLDIR");
}

static std::vector<std::string> split_lines(const std::string& s) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < s.size()) {
    size_t e = s.find("\r\n", at);
    if (e == std::string::npos) {
      out.push_back(s.substr(at));
      break;
    }
    out.push_back(s.substr(at, e - at));
    at = e + 2;
  }
  return out;
}

// The text of a logged line, after the 24-byte time stamp.
static std::string text_of(const std::string& line) { return line.size() >= 24 ? line.substr(24) : ""; }

TEST(Log, FolderComesFromTheSwitchOrTheDataRoot) {
  TempDir dir;
  struct Case {
    bool use_switch;
    std::string root;  // the application-data root (the switch folder when use_switch)
    std::string want;
  } cases[] = {
      {true, dir.path + "/mine", dir.path + "/mine/log.txt"},
      // A fresh system may lack the data root itself: the missing folders are made.
      {false, dir.path + "/share/deep", dir.path + "/share/deep/Dunvarrowick/log.txt"},
      {false, dir.path + "/share/", dir.path + "/share/Dunvarrowick/log.txt"},
  };
  for (const Case& c : cases) {
    log_fresh(c.use_switch ? c.root.c_str() : nullptr);
    plat_test_set_appdata_root(c.use_switch ? nullptr : c.root.c_str());
    log_line("hello");
    EXPECT_EQ(log_state, 1);
    EXPECT_EQ(std::string(log_file_path()), c.want);
    EXPECT_EQ(read_whole_file(c.want).substr(0, 3), k_bom) << c.want;
  }
  // A switch of 236 characters or more is not used.
  std::string long_dir = dir.path + "/" + std::string(240, 'x');
  log_fresh(long_dir.c_str());
  plat_test_set_appdata_root(dir.path.c_str());
  log_line("x");
  EXPECT_EQ(std::string(log_folder()), dir.path + "/Dunvarrowick");
  plat_test_set_appdata_root(nullptr);
  unsetenv("DV_GLDIR");
}

// Without HOME or a data root the log goes to the temporary folder, which every user shares:
// its folder there is made private, a folder that is not the user's own (here: a link
// planted in its place) is not used, and a link planted in the log file's place is not
// followed.
TEST(Log, FolderInTheTemporaryFolderIsPrivateAndLinksAreNotFollowed) {
  TempDir dir;
  unsetenv("LOCALAPPDATA");
  unsetenv("XDG_DATA_HOME");
  unsetenv("HOME");
  setenv("TMPDIR", dir.path.c_str(), 1);
  std::string folder = dir.file("Dunvarrowick");
  struct stat st;

  // Missing: created closed to others. Open to others: closed.
  for (mode_t before : {(mode_t)0, (mode_t)0777}) {
    if (before) {
      ASSERT_EQ(chmod(folder.c_str(), before), 0);
    }
    log_fresh(nullptr);
    log_line("hello");
    EXPECT_EQ(log_state, 1);
    EXPECT_EQ(std::string(log_file_path()), folder + "/log.txt");
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }

  // The log file itself a link to another file: that file is left alone.
  std::string victim = dir.file("victim.txt");
  write_whole_file(victim, "keep");
  ASSERT_EQ(unlink((folder + "/log.txt").c_str()), 0);
  ASSERT_EQ(symlink(victim.c_str(), (folder + "/log.txt").c_str()), 0);
  log_fresh(nullptr);
  log_line("redirected?");
  EXPECT_EQ(read_whole_file(victim), "keep");

  // The folder itself a link somewhere else: no log at all.
  std::filesystem::remove_all(folder);
  std::string elsewhere = dir.file("elsewhere");
  ASSERT_EQ(mkdir(elsewhere.c_str(), 0755), 0);
  ASSERT_EQ(symlink(elsewhere.c_str(), folder.c_str()), 0);
  log_fresh(nullptr);
  log_line("hello");
  EXPECT_EQ(log_state, -1);
  EXPECT_FALSE(plat_file_exists((elsewhere + "/log.txt").c_str()));
  unsetenv("TMPDIR");
}

TEST(Log, LineHasTheLocalTimeAndBlanksForLineBreaks) {
  TempDir dir;
  log_fresh(dir.path.c_str());
  setenv("TZ", "UTC", 1);
  tzset();
  // 2024-01-02 03:04:05.678 UTC in 100 ns steps since 1601.
  plat_test_set_file_time(true, (1704164645ull + 11644473600ull) * 10000000ull + 6780000ull);
  log_line("NET a\r\nb\rc\nd");
  log_printf("DATA %d %u %s %08X", -5, 7u, "x", 0xBEEFu);
  plat_test_set_file_time(false, 0);
  EXPECT_EQ(read_whole_file(dir.file("log.txt")), k_bom +
                                                       "2024-01-02 03:04:05.678 NET a  b c d\r\n"
                                                       "2024-01-02 03:04:05.678 DATA -5 7 x 0000BEEF\r\n");
}

TEST(Log, LongLinesAreCutForTheFileAndTheRing) {
  TempDir dir;
  log_fresh(dir.path.c_str());
  std::string letters, odd = "b";
  for (int i = 0; i < 250; i++) letters += "\xD0\x96";  // two bytes each
  odd += letters;
  log_line(std::string(500, 'a').c_str());
  log_line(odd.c_str());
  log_line(letters.c_str());
  std::vector<std::string> lines = split_lines(read_whole_file(dir.file("log.txt")).substr(3));
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(text_of(lines[0]), std::string(500, 'a').substr(0, 360));
  // Cuts never split a character: the 180th letter after 'b' would pass 360 bytes.
  EXPECT_EQ(text_of(lines[1]), odd.substr(0, 359));
  EXPECT_EQ(text_of(lines[2]), letters.substr(0, 360));
  EXPECT_EQ(std::strlen(log_ring[0]), 199u);
  EXPECT_EQ(std::strlen(log_ring[1]), 199u);  // stamp, 'b' and 87 letters
  EXPECT_EQ(std::strlen(log_ring[2]), 198u);  // stamp and 87 letters: the 88th would pass 199
}

TEST(Log, RingKeepsTheLast32Lines) {
  TempDir dir;
  log_fresh(dir.path.c_str());
  for (int i = 0; i < 40; i++) log_printf("line %d", i);
  EXPECT_EQ(log_count, 40u);
  for (int n = 8; n < 40; n++) EXPECT_EQ(text_of(log_ring[n & 31]), "line " + std::to_string(n));
}

TEST(Log, RotatesToTheOldFileAtTheCap) {
  TempDir dir;
  log_fresh(dir.path.c_str());
  const uint32_t line_bytes = 24 + 5 + 2;  // stamp, "hello", CR LF
  struct Case {
    uint32_t size_before;
    bool rotates;
  } cases[] = {
      {LOG_SIZE_CAP - line_bytes, false},  // exactly at the cap is still fine
      {LOG_SIZE_CAP - line_bytes + 1, true},
  };
  for (const Case& c : cases) {
    std::string before = k_bom + std::string(c.size_before - 3, 'z');
    write_whole_file(dir.file("log.txt"), before);
    write_whole_file(dir.file("log-old.txt"), "previous generation");
    log_line("hello");
    std::string now = read_whole_file(dir.file("log.txt"));
    if (c.rotates) {
      EXPECT_EQ(read_whole_file(dir.file("log-old.txt")), before);
      EXPECT_EQ(now.size(), 3 + line_bytes);
      EXPECT_EQ(now.substr(0, 3), k_bom);
    } else {
      EXPECT_EQ(read_whole_file(dir.file("log-old.txt")), "previous generation");
      EXPECT_EQ(now.size(), (size_t)LOG_SIZE_CAP);
    }
    EXPECT_EQ(now.substr(now.size() - 7), "hello\r\n");
  }
}

TEST(Log, WideTextBecomesUtf8WithinItsLimits) {
  TempDir dir;
  log_fresh(dir.path.c_str());
  const std::string e3 = "\xE2\x80\xA6";  // U+2026, three bytes
  std::u16string ellipses(101, u'\u2026');
  std::u16string odd = u"a" + ellipses;
  std::string want_cut = "Y", want_odd = "Za", prefix70(70, 'p');
  for (int i = 0; i < 100; i++) want_cut += e3;  // 303 bytes cut to 300
  for (int i = 0; i < 99; i++) want_odd += e3;   // 301 bytes cut to 298, not into a letter
  struct Case {
    const char* prefix;
    const char16_t* text;
    std::string want;
  } cases[] = {
      {"LANG ", u"Мир", "LANG \xD0\x9C\xD0\xB8\xD1\x80"},
      {"X ", u"\U0001F600!", "X \xF0\x9F\x98\x80!"},
      {"X ", u"a\xD800z", "X a\xEF\xBF\xBDz"},  // a lone surrogate
      {"X ", nullptr, "X "},
      {"Y", ellipses.c_str(), want_cut},
      {"Z", odd.c_str(), want_odd},
      {prefix70.c_str(), u"q", std::string(60, 'p') + "q"},
  };
  for (const Case& c : cases) log_text_w(c.prefix, c.text);
  std::vector<std::string> lines = split_lines(read_whole_file(dir.file("log.txt")).substr(3));
  ASSERT_EQ(lines.size(), sizeof cases / sizeof cases[0]);
  for (size_t i = 0; i < lines.size(); i++) EXPECT_EQ(text_of(lines[i]), cases[i].want) << i;
}

TEST(Log, StartupLogStartsAnewWithoutPrefix) {
  TempDir dir;
  plat_test_set_exe_path(dir.file("dunvarrowick").c_str());
  write_whole_file(dir.file("dunvarrowick.log"), "old run\r\n");
  log_startup(nullptr, "start");
  log_startup("GL: ", "Mesa");
  log_startup("shaders ok", nullptr);
  log_startup(std::string(2000, 'p').c_str(), std::string(2000, 't').c_str());
  EXPECT_EQ(read_whole_file(dir.file("dunvarrowick.log")),
            "start\r\nGL: Mesa\r\nshaders ok\r\n" + std::string(1900, 'p') + std::string(1900, 't') + "\r\n");
  plat_test_set_exe_path(nullptr);
}

TEST(Log, NoUsableFolderTurnsLoggingOff) {
  TempDir dir;
  write_whole_file(dir.file("file"), "x");
  // A folder below a plain file can never be made: lines are lost, nothing fails.
  std::string bad = dir.file("file") + "/sub";
  log_fresh(bad.c_str());
  log_line("lost");
  EXPECT_EQ(log_count, 1u);
  EXPECT_FALSE(plat_file_exists((bad + "/log.txt").c_str()));
  unsetenv("DV_GLDIR");
}

enum CrashHow { CRASH_NULL_WRITE, CRASH_ABORT, CRASH_IN_THREAD, CRASH_OVERFLOW_IN_THREAD };

// The null write must reach the processor: the undefined-behaviour checker of a sanitizer
// build would otherwise stop it before it becomes the signal the crash report is about (and
// inlined into a checked caller, the check would come back).
__attribute__((no_sanitize("null"), noinline)) static void crash_now(CrashHow how) {
  if (how == CRASH_ABORT) abort();
  volatile int* volatile target = nullptr;
  *target = 1;
}

static void crash_thread(void* arg) { crash_now(CRASH_NULL_WRITE); }

// Recursion that the compiler cannot turn into a loop: every frame keeps a live buffer.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winfinite-recursion"
static int overflow_stack(int depth) {
  volatile char frame[512];
  frame[0] = (char)depth;
  return overflow_stack(depth + 1) + frame[0];
}
#pragma GCC diagnostic pop

static void overflow_thread(void* arg) { *(volatile int*)arg = overflow_stack(0); }

// The crash report from a child process that writes `lines` lines and then crashes. Returns
// the child's log and its wait status.
static std::string crash_child(const std::string& folder, int lines, CrashHow how, int* status) {
  pid_t pid = fork();
  if (pid == 0) {
    setenv("DV_NO_CRASH_BOX", "1", 1);
    log_fresh(folder.c_str());
    for (int i = 0; i < lines; i++) log_printf("line %d", i);
    log_install_crash_handler();
    static volatile int sink;
    if (how == CRASH_IN_THREAD) {
      plat_thread_join(plat_thread_start(crash_thread, nullptr));
    } else if (how == CRASH_OVERFLOW_IN_THREAD) {
      plat_thread_join(plat_thread_start(overflow_thread, (void*)&sink));
    } else {
      crash_now(how);
    }
    _exit(0);  // not reached
  }
  waitpid(pid, status, 0);
  return read_whole_file(folder + "/log.txt");
}

TEST(Log, CrashReportRepeatsTheLastLines) {
  struct Case {
    CrashHow how;
    int lines;
    int signal;
    const char* module;  // where the crash happens
    size_t repeated;     // lines repeated, the marker included
  } cases[] = {
      {CRASH_NULL_WRITE, 5, SIGSEGV, "dv_tests+", 9},  // the 5 lines, the three crash lines, the marker
      {CRASH_NULL_WRITE, 1000, SIGSEGV, "dv_tests+", 30},
      {CRASH_ABORT, 5, SIGABRT, "libc", 8},  // inside the C library; no access line
      {CRASH_IN_THREAD, 3, SIGSEGV, "dv_tests+", 7},
      {CRASH_OVERFLOW_IN_THREAD, 3, SIGSEGV, "dv_tests+", 7},  // reported from the thread's own signal stack
  };
  for (const Case& c : cases) {
    TempDir dir;
    int status = 0;
    std::string log = crash_child(dir.path, c.lines, c.how, &status);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the process ends with the signal, status " << status;
    EXPECT_EQ(WTERMSIG(status), c.signal);
    ASSERT_EQ(log.substr(0, 3), k_bom);
    std::vector<std::string> all = split_lines(log.substr(3));
    size_t at = (size_t)c.lines;
    size_t crash_lines = c.signal == SIGSEGV ? 3 : 2;
    size_t marker = at + crash_lines;
    ASSERT_EQ(all.size(), marker + 1 + c.repeated + 1) << log;
    char code[16];
    snprintf(code, sizeof code, "%08X", c.signal);
    EXPECT_EQ(text_of(all[at]).rfind(std::string("!!! CRASH code=") + code + " at " + c.module, 0), 0u) << all[at];
    EXPECT_NE(all[at].find(") thread "), std::string::npos);
    if (c.signal == SIGSEGV && c.how != CRASH_OVERFLOW_IN_THREAD) {
      EXPECT_EQ(text_of(all[at + 1]), "access violation: write address 0000000000000000");
    }
    // An overflowing thread's stack pointer sits at the guard page, so its scan may find nothing.
    const char* stack_head = c.how == CRASH_OVERFLOW_IN_THREAD ? "stack:" : "stack: +";
    EXPECT_EQ(text_of(all[marker - 1]).rfind(stack_head, 0), 0u) << all[marker - 1];
    EXPECT_EQ(text_of(all[marker]), "--- last log lines ---");
    // Each repeated line is the logged line, stamp and all, behind two blanks.
    size_t first = marker + 1 - c.repeated;
    for (size_t i = 0; i < c.repeated; i++) EXPECT_EQ(all[marker + 1 + i], "  " + all[first + i]) << i;
    EXPECT_EQ(all[marker + 1].substr(2 + 24), c.lines == 1000 ? "line 974" : "line 0");
    EXPECT_EQ(all.back(), "--- end ---");
    EXPECT_EQ(log.substr(log.size() - 13), "--- end ---\r\n");
  }
}

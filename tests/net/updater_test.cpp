// The self-updater: the description, the check and download against the loopback server over
// TLS, the swap of the executable with its failures, and the banner on the menu screens.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>
#include <chrono>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/log.h"
#include "app/settings.h"
#include "data/datafile.h"
#include "net/net.h"
#include "net/updater.h"
#include "platform/plat.h"
#include "ui/frame.h"
#include "support/catalogue_file.h"
#include "support/click_areas.h"
#include "support/clip_banks.h"
#include "support/temp_dir.h"
#include "support/test_server.h"
#include "support/ui_fake.h"

namespace {

// The tests run the updater's parsing, check, download, swap and banner functions against files in
// a temporary directory and a loopback server. The functions share process-wide globals:
// update_state, update_reason, update_image with its size, and dl_progress. The fixture resets
// these before a case and frees the image after it. Most check cases call update_thread()
// directly, so the state is final when it returns, while update_init() starts the check in the
// background and has to be polled. Swap and banner cases skip the network and put an image into
// the globals themselves.
std::string bytes_of(size_t n, uint32_t seed) {
  std::string s(n, '\0');
  // A linear congruential generator, wrapping at 32 bits: the same seed gives the same bytes on
  // each run. The top byte is taken because the low bits of such a generator repeat after short
  // periods.
  for (size_t i = 0; i < n; i++) {
    seed = seed * 1664525u + 1013904223u;
    s[i] = (char)(seed >> 24);
  }
  return s;
}

}  // namespace

TEST(UpdateDescription, ReadsBuildSizeAndDigest) {
  std::string digest = test_sha256_hex("x");
  std::string upper = digest;
  // The cast to unsigned char matters because toupper is undefined for negative values other than
  // EOF.
  for (char& c : upper) c = (char)std::toupper((unsigned char)c);
  struct Case {
    const char* name;
    std::string text;
    int32_t ok;
    // The first and third numbers of the text are the ones returned: "DVUP 2612102055 7 60000 ..."
    // gives build 2612102055 and size 60000, and the 7 is passed over. Text after the digest is
    // accepted in the second case, but 200 trailing spaces, 279 characters in total, get the
    // description refused.
    uint32_t build, size;
  } cases[] = {
      {"plain", "DVUP 2612102055 7 60000 " + digest, 1, 2612102055u, 60000},
      {"upper-case digits, line breaks", "DVUP\n5\n0\n70000\r\n" + upper + "\n188078 ab", 1, 5, 70000},
      {"wrong magic", "DVDT 5 0 70000 " + digest, 0, 0, 0},
      {"a digit short", "DVUP 5 0 70000 " + digest.substr(1), 0, 0, 0},
      {"not hexadecimal", "DVUP 5 0 70000 " + digest.substr(0, 40) + "z" + digest.substr(41), 0, 0, 0},
      {"no numbers", "DVUP " + digest, 0, 0, 0},
      {"too long", "DVUP 5 0 70000 " + digest + std::string(200, ' '), 0, 0, 0},
  };
  for (const Case& c : cases) {
    uint32_t build = 0, size = 0;
    uint8_t d[32];
    EXPECT_EQ(update_parse_description(c.text.data(), (uint32_t)c.text.size(), &build, &size, d), c.ok) << c.name;
    // A refused description has no outputs to compare.
    if (!c.ok) continue;
    EXPECT_EQ(build, c.build) << c.name;
    EXPECT_EQ(size, c.size) << c.name;
  }
  // The build the updater compares is the program's own.
  EXPECT_EQ(update_own_build(), 2612102054u);
  // The header's constant and the program's number must agree. The log lines expected below spell
  // the number out, so a new build number means changing those literals too.
  EXPECT_EQ((uint32_t)UPDATE_BUILD, APP_BUILD);
}

// Gives each case a fake installation: an "executable" of known bytes in its own game directory,
// with the log one level above it.
class Updater : public ::testing::Test {
 protected:
  TempDir dir;
  TestServer server;
  // The expected contents stay in memory, so a case can tell from the bytes which of the two
  // builds lies on disk.
  std::string exe_path, old_exe, new_exe;

  void SetUp() override {
    mkdir((dir.path + "/game").c_str(), 0700);
    exe_path = dir.path + "/game/dunvarrowick";
    // Points the updater at the file in the temporary directory. Without it the swap would act on
    // the running test program.
    plat_test_set_exe_path(exe_path.c_str());
    setenv("DV_GLDIR", dir.path.c_str(), 1);
    old_exe = bytes_of(70000, 1);
    // 90000 bytes lies between the refused sizes 49999 and 8000001. Size and seed both differ from
    // the old build's, so the two cannot be confused.
    new_exe = bytes_of(90000, 2);
    write_whole_file(exe_path, old_exe);
    // ApplySwapsTheExecutableAndKeepsTheOldOne expects the swapped-in file to have this same mode.
    chmod(exe_path.c_str(), 0755);
    update_state.store(UPDATE_IDLE);
    update_reason.store(UPDATE_REASON_NONE);
    dl_progress.store(0);
  }
  void TearDown() override {
    // The check's thread ends with its last state; once it has, the image it downloaded (or the
    // case put there) is freed, so that the next case starts without one, as a game does.
    for (int i = 0; i < 4000; i++) {
      // Waits for at most 4000 x 5 ms, about 20 seconds. Freeing the image while the check still
      // runs would pull the buffer away from under its thread.
      int32_t s = update_state.load();
      if (s != UPDATE_CHECKING && s != UPDATE_DOWNLOADING) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // The image must come from malloc, which is why the cases that supply their own use it too. A
    // null pointer is fine here, and clearing it afterwards prevents a second free.
    std::free(update_image);
    update_image = nullptr;
    update_image_size = 0;
    plat_test_set_exe_path(nullptr);
  }

  // Returns void because gtest's fatal assertions need that.
  void serve(bool tls) {
    ASSERT_TRUE(server.start(tls));
    test_game_folders(dir.path, server);
  }
  std::string log() { return read_whole_file(dir.path + "/log.txt"); }
  // The suffix picks the file: "" is the executable itself, ".new" the one being written, ".old"
  // the one kept aside.
  std::string file(const char* suffix) { return read_whole_file(exe_path + suffix); }
  bool exists(const char* suffix) { return plat_file_exists((exe_path + suffix).c_str()); }
};

TEST_F(Updater, DownloadsAndVerifiesANewerBuild) {
  serve(true);
  test_serve_update(server, UPDATE_BUILD + 1, new_exe);
  update_thread();
  EXPECT_EQ(update_state.load(), UPDATE_READY);
  // Fatal, because the next line reads that many bytes from update_image.
  ASSERT_EQ(update_image_size, new_exe.size());
  EXPECT_EQ(std::string((const char*)update_image, update_image_size), new_exe);
  EXPECT_EQ(update_server_build, UPDATE_BUILD + 1);
  EXPECT_EQ(dl_progress.load(), 100);
  std::string l = log();
  EXPECT_NE(l.find("UPDATE check mine=2612102054 server=2612102055 size=90000"), std::string::npos) << l;
  EXPECT_NE(l.find("UPDATE downloaded 90000 bytes, hash ok"), std::string::npos) << l;
  EXPECT_EQ(server.requests("/client/Dunvarrowick.exe"), 0);  // the Windows build is not ours
}

TEST_F(Updater, EveryFailureEndsWithItsReason) {
  serve(true);
  std::string description = test_update_description(UPDATE_BUILD + 1, new_exe);
  std::string wrong = new_exe;
  // One flipped bit keeps the length at 90000, so the digest is the one thing that can fail.
  wrong[500] ^= 1;
  struct Case {
    const char* name;
    std::string description;
    TestAnswer exe;
    int32_t state, reason;
    // 0 where the description alone settles the outcome, 1 where the download is tried. A failed
    // download is not repeated.
    int exe_requests;
  } cases[] = {
      {"the same build", test_update_description(UPDATE_BUILD, new_exe), {}, UPDATE_CURRENT, UPDATE_REASON_NONE, 0},
      {"an older build", test_update_description(UPDATE_BUILD - 1, new_exe), {}, UPDATE_CURRENT, UPDATE_REASON_NONE, 0},
      {"size 49999", test_update_description(UPDATE_BUILD + 1, bytes_of(49999, 3)), {}, UPDATE_FAILED, UPDATE_REASON_SIZE, 0},
      {"size above 8000000", "DVUP 2612102055 0 8000001 " + test_sha256_hex("x"), {}, UPDATE_FAILED, UPDATE_REASON_SIZE, 0},
      {"bad description", "DVUP 2612102055 0 90000 xyz", {}, UPDATE_FAILED, UPDATE_REASON_DESCRIPTION, 0},
      {"one byte short", description, {}, UPDATE_FAILED, UPDATE_REASON_BROKE_OFF, 1},
      {"cut off", description, {}, UPDATE_FAILED, UPDATE_REASON_BROKE_OFF, 1},
      {"wrong digest", description, {}, UPDATE_FAILED, UPDATE_REASON_HASH, 1},
      {"no executable", description, {}, UPDATE_FAILED, UPDATE_REASON_BROKE_OFF, 1},
  };
  // These five must stop at the description. They still get a complete body, so an unwanted
  // download shows up in the request count and not as a missing file.
  cases[0].exe.body = cases[1].exe.body = cases[2].exe.body = cases[3].exe.body = cases[4].exe.body = new_exe;
  // The answer itself is complete, but has 89999 bytes where the description promises 90000.
  cases[5].exe.body = new_exe.substr(0, new_exe.size() - 1);
  cases[6].exe.body = new_exe;
  // Here the connection ends early, after 40000 of the 90000 bytes.
  cases[6].exe.short_body = 40000;
  cases[7].exe.body = wrong;
  // A missing file is reported with the same reason as a broken download.
  cases[8].exe.status = 404;
  for (const Case& c : cases) {
    server.set_file("/client/latest-linux.txt", c.description);
    server.set_answer("/client/dunvarrowick-linux", c.exe);
    // The server's counter runs on through the whole table, so each case is measured by the
    // difference.
    int before = server.requests("/client/dunvarrowick-linux");
    // Keeps an earlier case's reason from satisfying a later one.
    update_reason.store(UPDATE_REASON_NONE);
    update_thread();
    EXPECT_EQ(update_state.load(), c.state) << c.name;
    EXPECT_EQ(update_reason.load(), c.reason) << c.name;
    EXPECT_EQ(server.requests("/client/dunvarrowick-linux") - before, c.exe_requests) << c.name;
  }
  EXPECT_NE(log().find("UPDATE bad hash"), std::string::npos);
  // Nothing beside the executable was touched.
  EXPECT_EQ(file(""), old_exe);
  EXPECT_FALSE(exists(".new"));
}

TEST_F(Updater, NoServerMeansNoUpdate) {
  // server.txt beside the executable names the server. Nothing listens on this port, so the
  // connection fails.
  write_whole_file(dir.path + "/game/server.txt", "localhost:" + std::to_string(test_closed_port()) + " t");
  update_thread();
  EXPECT_EQ(update_state.load(), UPDATE_FAILED);
  EXPECT_EQ(update_reason.load(), UPDATE_REASON_NO_SERVER);
}

TEST_F(Updater, APlainHttpServerIsNotAskedAtAll) {
  serve(false);
  // A valid newer build is on offer, so the lack of TLS is the one thing that can stop the update.
  test_serve_update(server, UPDATE_BUILD + 1, new_exe);
  update_thread();
  EXPECT_EQ(update_state.load(), UPDATE_FAILED);
  EXPECT_EQ(update_reason.load(), UPDATE_REASON_PLAIN_HTTP);
  // No request at all: the refusal comes before even the description is fetched.
  EXPECT_EQ(server.requests("/client/latest-linux.txt"), 0);
  EXPECT_EQ(server.requests("/client/dunvarrowick-linux"), 0);
  // The banner says why once the data file's texts are there.
  game_state = MENU;
  cfg_applied_language = 0;
  data_ready = 1;
  const char16_t why[] = u"сервер без TLS";
  // Puts the text straight into the table, so no data file is needed. sizeof counts the
  // terminating zero: 14 characters and the zero make 15 units.
  std::memcpy(data_text + UPDATE_TEXT_PLAIN_HTTP, why, sizeof why);
  char16_t text[160];
  update_banner_text(text, 160);
  EXPECT_EQ(std::u16string(text), u"Обновить не удалось: сервер без TLS");
}

TEST_F(Updater, ApplySwapsTheExecutableAndKeepsTheOldOne) {
  update_image = (uint8_t*)std::malloc(new_exe.size() + 4096);
  std::memcpy(update_image, new_exe.data(), new_exe.size());
  update_image_size = (uint32_t)new_exe.size();
  // update_apply() writes this number to its log line, checked below.
  update_server_build = UPDATE_BUILD + 1;
  ASSERT_EQ(update_apply(), 1);
  EXPECT_EQ(file(""), new_exe);
  EXPECT_EQ(file(".old"), old_exe);
  EXPECT_FALSE(exists(".new"));
  struct stat st;
  ASSERT_EQ(stat(exe_path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0755u);
  EXPECT_NE(log().find("UPDATE applied build 2612102055"), std::string::npos);
  // The next start removes the old one.
  update_state.store(UPDATE_CURRENT);
  // Must be written before update_init(), which starts a check of its own in the background. The
  // closed port makes that check end with a known reason.
  write_whole_file(dir.path + "/game/server.txt", "localhost:" + std::to_string(test_closed_port()) + " t");
  update_init();
  EXPECT_FALSE(exists(".old"));
  // The check it started finds no server.
  for (int i = 0; i < 4000 && update_state.load() == UPDATE_CHECKING; i++)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(update_reason.load(), UPDATE_REASON_NO_SERVER);
}

TEST_F(Updater, AFailedSwapLeavesTheRunningExecutableInPlace) {
  update_image = (uint8_t*)std::malloc(new_exe.size() + 4096);
  std::memcpy(update_image, new_exe.data(), new_exe.size());
  update_image_size = (uint32_t)new_exe.size();
  // One image serves the three calls, so a failed attempt must leave it usable for the next.
  struct Case {
    int32_t step, reason;
  } cases[] = {{PLAT_UPDATE_STEP_WRITE, UPDATE_REASON_WRITE},
               {PLAT_UPDATE_STEP_KEEP_OLD, UPDATE_REASON_REPLACE},
               {PLAT_UPDATE_STEP_MOVE_IN, UPDATE_REASON_REPLACE}};
  for (const Case& c : cases) {
    plat_test_fail_update_step(c.step);
    EXPECT_EQ(update_apply(), 0) << c.step;
    EXPECT_EQ(update_reason.load(), c.reason) << c.step;
    // Whichever step fails, the old bytes must be back under the executable's own name, with no
    // leftovers beside it.
    EXPECT_EQ(file(""), old_exe) << c.step;
    EXPECT_FALSE(exists(".new")) << c.step;
    EXPECT_FALSE(exists(".old")) << c.step;
  }
}

TEST_F(Updater, BannerAppliesOnlyOnTheMenusWhileOffline) {
  update_image = (uint8_t*)std::malloc(new_exe.size() + 4096);
  std::memcpy(update_image, new_exe.data(), new_exe.size());
  update_image_size = (uint32_t)new_exe.size();
  screen_w = 1920, screen_h = 1080, ui_scale = 1.0f;
  ui_fake_install();
  struct Case {
    uint32_t state;
    // Each row breaks one of the two conditions: the first two are offline but not on a menu, the
    // last two are on a menu but not offline.
    int32_t net;
  } waits[] = {{WORLD, NET_OFFLINE}, {PLAY, NET_OFFLINE}, {MENU, NET_CONNECTING}, {WMENU, NET_ONLINE}};
  for (const Case& c : waits) {
    game_state = c.state;
    net_state = c.net;
    update_state.store(UPDATE_READY);
    app_quit = 0;
    update_banner();
    EXPECT_EQ(update_state.load(), UPDATE_READY) << c.state;
    EXPECT_EQ(app_quit, 0);
    EXPECT_EQ(file(""), old_exe);
  }
  // The menu, offline: applied, and the program is asked to quit (the new build then starts).
  game_state = MENU;
  net_state = NET_OFFLINE;
  update_banner();
  EXPECT_EQ(update_state.load(), UPDATE_APPLIED);
  EXPECT_EQ(app_quit, 1);
  EXPECT_EQ(file(""), new_exe);
  // A failed replacement is shown on the banner with its reason.
  write_whole_file(exe_path, old_exe);
  // Undoes the successful swap above, so that the failing one starts from the old build with no
  // ".old" beside it.
  plat_delete_file((exe_path + ".old").c_str());
  update_state.store(UPDATE_READY);
  app_quit = 0;
  plat_test_fail_update_step(PLAT_UPDATE_STEP_MOVE_IN);
  // Drops what earlier calls recorded, so the lines counted below belong to this banner alone.
  ui_fake_state = UiFake{};
  update_banner();
  EXPECT_EQ(update_state.load(), UPDATE_FAILED);
  EXPECT_EQ(app_quit, 0);
  EXPECT_EQ(file(""), old_exe);
  std::vector<const UiFakeOp*> lines = ui_fake_state.colour_passes();
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0]->text(), u"Обновить не удалось: нельзя заменить файл игры");
}

TEST_F(Updater, BannerShowsTheDownloadOnTheMenusOnly) {
  screen_w = 1920, screen_h = 1080, ui_scale = 1.0f;
  ui_fake_install();
  update_state.store(UPDATE_DOWNLOADING);
  dl_progress.store(40);
  struct Case {
    uint32_t state;
    bool drawn;
  } cases[] = {{MENU, true}, {WMENU, true}, {PLAY, false}, {WORLD, false}, {BASE, false}};
  for (const Case& c : cases) {
    game_state = c.state;
    ui_fake_state = UiFake{};
    update_banner();
    std::vector<const UiFakeOp*> lines = ui_fake_state.colour_passes();
    ASSERT_EQ(lines.size(), c.drawn ? 1u : 0u) << c.state;
    if (!c.drawn) continue;
    EXPECT_EQ(lines[0]->text(), u"Обновление до новой версии  ·  40%");
    // The track and a fill of 5.8 units per percent below the text.
    bool fill = false;
    // At 40% the fill starts at x = 960 - 290 = 670 and y = 1080 - 106 = 974, and is 40 x 5.8 =
    // 232 wide. At 100% it would be 580, twice the 290 left of the centre.
    for (const UiFakeOp* r : ui_fake_state.rects())
      if (std::fabs(r->x - (960 - 290)) < 0.01f && std::fabs(r->y - (1080 - 106)) < 0.01f && std::fabs(r->w - 232.0f) < 0.01f)
        fill = true;
    EXPECT_TRUE(fill);
  }
  // Checking and current states draw nothing.
  game_state = MENU;
  // Ends on UPDATE_CURRENT. Ending on UPDATE_CHECKING would make TearDown wait out its full 20
  // seconds.
  for (int32_t s : {UPDATE_IDLE, UPDATE_CHECKING, UPDATE_CURRENT}) {
    update_state.store(s);
    ui_fake_state = UiFake{};
    update_banner();
    EXPECT_TRUE(ui_fake_state.ops.empty()) << s;
  }
}

// Every reason of a failed update, in both languages, stays inside the banner's panel at the
// two screen sizes, with the interface font's own advances.
TEST_F(Updater, EveryFailureFitsItsPanel) {
  std::vector<uint8_t> atlas(1024 * 1024);
  // The atlas picture is not looked at afterwards; the widths below come from ui_glyph_advance.
  ASSERT_EQ(ui_font_rasterise(atlas.data()), 1);
  ui_fake_install();
  game_state = MENU;
  data_ready = 1;
  struct Size {
    int32_t w, h;
  } sizes[] = {{1920, 1080}, {1280, 720}};
  for (const char* lang : {"ru", "en"}) {
    test_load_content_language(lang);
    // 0 is Russian and 1 English. cfg_swap_texts() has to follow for the change to reach the
    // texts.
    cfg_language = std::string(lang) == "en";
    cfg_swap_texts();
    for (const Size& z : sizes) {
      screen_w = z.w, screen_h = z.h, ui_scale = (float)z.h / 1080.0f;
      // The panel reaches 310 units to each side of the centre: from 650 to 1270 at 1920x1080, and
      // from about 433 to 847 at 1280x720, where the scale is 2/3.
      float c = (float)z.w / 2.0f, half = 310.0f * ui_scale;
      // Relies on the reasons being consecutive numbers with these two as first and last. A reason
      // added outside that range would not be measured.
      for (int32_t reason = UPDATE_REASON_NO_SERVER; reason <= UPDATE_REASON_PLAIN_HTTP; reason++) {
        update_state.store(UPDATE_FAILED);
        update_reason.store(reason);
        ui_fake_state = UiFake{};
        update_banner();
        std::vector<const UiFakeOp*> lines = ui_fake_state.colour_passes();
        ASSERT_FALSE(lines.empty()) << lang << " " << reason;
        size_t glyphs = 0;
        for (const UiFakeOp* line : lines)
          for (const UiFakeGlyph& g : line->glyphs) {
            // The quad is 64/46 of the size and starts 4/46 of it before the pen.
            float size = g.side * 46.0f / 64.0f, pen = g.x + size * 4.0f / 46.0f;
            // Advances are measured at size 46. A quad 32 wide means size 23, so its pen is 2
            // right of the quad's edge and an advance of 20 becomes 10.
            float right = pen + (float)ui_glyph_advance[g.glyph] * size / 46.0f;
            glyphs++;
            EXPECT_GE(pen, c - half) << lang << " " << z.w << " reason " << reason;
            EXPECT_LE(right, c + half) << lang << " " << z.w << " reason " << reason;
          }
        // Without a minimum, a banner with hardly any text would pass the bounds checks above.
        EXPECT_GT(glyphs, 20u) << lang << " reason " << reason;
      }
    }
  }
  // The language is process-wide, so it is put back to Russian for the cases that follow.
  cfg_language = 0;
  cfg_swap_texts();
}

// The banner under the main menu at every shape of screen and in both languages, while it
// downloads and once it failed: it lies on none of the menu's buttons.
TEST_F(Updater, TheBannerLiesOnNoMenuButtonAtEveryShape) {
  game_state = MENU;
  data_ready = 1;
  // UPDATE_FAILED comes last on purpose of order: a case left in UPDATE_DOWNLOADING would hold
  // TearDown for its full wait.
  for (int32_t state : {UPDATE_DOWNLOADING, UPDATE_FAILED}) {
    update_state.store(state);
    update_reason.store(UPDATE_REASON_PLAIN_HTTP);
    dl_progress.store(40);
    for (int32_t settings : {0, 1})
      check_click_areas_every_shape(std::string(state == UPDATE_FAILED ? "failed" : "downloading") +
                                        (settings ? ", the settings open" : ""),
                                    [&] {
                                      // Done on each call, so the texts match whichever language
                                      // is set when the layout is drawn.
                                      cfg_swap_texts();
                                      ui_settings_open = settings;
                                      ui_frame();
                                      // Called after ui_frame(), so the menu's areas and the
                                      // banner's panel come from the same pass, with the same
                                      // screen and language.
                                      update_banner();
                                      return click_areas_recorded_panel("update_banner");
                                    });
    // Closes the settings again, since the flag outlives the case.
    ui_settings_open = 0;
  }
  cfg_language = 0;
  cfg_swap_texts();
}

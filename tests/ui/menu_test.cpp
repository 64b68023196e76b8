// The main menu through the recording backend: which large buttons stand where by the data
// and the save, what their clicks do, the gear's toggle of the settings panel, the status
// line and the size line.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/app_main.h"
#include "app/game_state.h"
#include "app/input.h"
#include "app/save_files.h"
#include "app/settings.h"
#include "data/datafile.h"
#include "net/net.h"
#include "platform/plat.h"
#include "squad/squad.h"
#include "support/catalogue_file.h"
#include "support/click_areas.h"
#include "support/temp_dir.h"
#include "support/ui_fake.h"
#include "ui/frame.h"
#include "ui/screens.h"
#include "ui/ui.h"

namespace {

struct MenuTest : ::testing::Test {
  TempDir dir;
  void SetUp() override {
    plat_test_set_exe_path(dir.file("dunvarrowick").c_str());
    ui_fake_install();
    for (int32_t g = 0; g < UI_GLYPHS; g++) ui_glyph_advance[g] = 23;
    ui_scale = 1.0f;
    ui_theme = 1;
    screen_w = 1920;
    screen_h = 1080;
    mouse_x = mouse_y = -100;
    input_click = 0;
    game_state = MENU;
    ui_settings_open = 0;
    data_ready = 0;
    data_state.store(DATA_FAILED);
    update_state = 0;
    squad_save_exists = 0;
  }
  void TearDown() override { plat_test_set_exe_path(nullptr); }

  // The tops of the large buttons (360 x 64 units) drawn this frame, in order.
  std::vector<float> button_tops() const {
    std::vector<float> out;
    for (const UiFakeOp* r : ui_fake_state.rects())
      if (r->w == 360.0f && r->h == 64.0f && r->r == 0.2f) out.push_back(r->y);
    return out;
  }
  bool drew_text(const std::u16string& text) const {
    for (const UiFakeOp* t : ui_fake_state.colour_passes())
      if (t->text() == text) return true;
    return false;
  }
  // A press as the player makes it: the frame of the screen as it stands is drawn with the pointer
  // there (what the player sees before pressing), then the button goes down; the next ui_frame()
  // is the frame that takes the click.
  void click(int32_t x, int32_t y) {
    mouse_x = x;
    mouse_y = y;
    input_click = 0;
    ui_fake_clear();
    ui_frame();
    ui_fake_clear();
    input_click = 1;
  }
};

}  // namespace

TEST_F(MenuTest, ButtonsByDataAndSave) {
  struct Case {
    int32_t data, save;
    std::vector<float> tops;
  } cases[] = {
      {0, 0, {552}},
      {0, 1, {552}},  // a save without the data still offers only the online entry
      {1, 0, {476, 552}},
      {1, 1, {476, 552, 628}},
  };
  for (const Case& c : cases) {
    ui_fake_clear();
    data_ready = c.data;
    squad_save_exists = c.save;
    ui_frame();
    EXPECT_EQ(button_tops(), c.tops) << "data " << c.data << " save " << c.save;
    // The buttons stand centred: x = 1920 / 2 - 180.
    for (const UiFakeOp* r : ui_fake_state.rects()) {
      if (r->w == 360.0f && r->h == 64.0f && r->r == 0.2f) {
        EXPECT_FLOAT_EQ(r->x, 780.0f);
      }
    }
    EXPECT_TRUE(drew_text(u"ДУНВАРРОВИК"));
    EXPECT_TRUE(drew_text(u"тактика отряда против машин"));
    EXPECT_EQ(drew_text(u"Нужен интернет для первой загрузки"), c.data == 0);
  }
  // The backdrop is dimmed first, at 0.45.
  const UiFakeOp* dim = ui_fake_state.rects().front();
  EXPECT_FLOAT_EQ(dim->w, 1920.0f);
  EXPECT_FLOAT_EQ(dim->a, 0.45f);
}

TEST_F(MenuTest, StatusLineWhileLoading) {
  struct Case {
    int32_t data_state, update_state;
    bool loading;
  } cases[] = {{DATA_NONE, 0, false}, {DATA_DOWNLOADING, 0, true}, {DATA_FAILED, 0, false},
               {DATA_DOWNLOADED, 0, true}, {DATA_FAILED, 1, true}, {DATA_FAILED, 3, true},
               {DATA_FAILED, 4, false}};
  for (const Case& c : cases) {
    data_state.store(c.data_state);
    update_state = c.update_state;
    std::u16string got = ui_menu_data_status();
    EXPECT_EQ(got, c.loading ? u"Загрузка данных игры…" : u"Нужен интернет для первой загрузки")
        << c.data_state << " " << c.update_state;
  }
}

// The line says what kept the data away: the server's certificate, the server's file, a
// damaged local copy with no server to replace it, or no connection at all.
TEST_F(MenuTest, StatusLineSaysWhatFailed) {
  struct Case {
    int32_t state, reason, local;
    const char16_t* ru;
    const char16_t* en;
  } cases[] = {
      {DATA_FAILED, DATA_FAIL_NO_CONNECTION, 0, u"Нужен интернет для первой загрузки", u"The first download needs the internet"},
      {DATA_FAILED, DATA_FAIL_CERTIFICATE, 0, u"Сертификат сервера не прошёл проверку: данные игры не скачаны",
       u"The server's certificate failed the check: the game data was not downloaded"},
      {DATA_FAILED, DATA_FAIL_CERTIFICATE, 1, u"Сертификат сервера не прошёл проверку: данные игры не скачаны",
       u"The server's certificate failed the check: the game data was not downloaded"},
      {DATA_FAILED, DATA_FAIL_SERVER_FILE, 0, u"На сервере не тот файл данных игры",
       u"The server holds a different game data file"},
      {DATA_FAILED, DATA_FAIL_NO_CONNECTION, 1, u"Файл данных игры dv.dat испорчен, а для новой загрузки нужен интернет",
       u"The game data file dv.dat is damaged; downloading it again needs the internet"},
      {DATA_DOWNLOADING, DATA_FAIL_CERTIFICATE, 1, u"Загрузка данных игры…", u"Loading game data…"},
  };
  for (const Case& c : cases) {
    data_state.store(c.state);
    data_fail_reason.store(c.reason);
    data_local_refused = c.local;
    for (int32_t lang : {0, 1}) {
      cfg_language = lang;
      cfg_swap_texts();
      std::u16string got = ui_menu_data_status();
      EXPECT_EQ(got, lang ? c.en : c.ru) << c.state << " " << c.reason << " " << c.local;
    }
  }
  cfg_language = 0;
  cfg_swap_texts();
  data_fail_reason.store(DATA_FAIL_NONE);
  data_local_refused = 0;
}

// Below the buttons: a save that could not be read, and a copy of the game that saves nothing
// because another copy owns the folder.
TEST_F(MenuTest, NoticesOfARefusedSaveAndOfASecondCopy) {
  const std::u16string refused = u"Сохранение не читается";
  for (size_t i = 0; i < refused.size(); i++) data_text[6200 + i] = refused[i];
  data_text[6200 + refused.size()] = 0;
  const std::u16string saves_off = u"Игра уже запущена из этой папки: эта копия ничего не сохраняет";
  data_ready = 1;
  save_squad_refused = 1;
  ui_fake_clear();
  ui_frame();
  EXPECT_TRUE(drew_text(refused));
  EXPECT_FALSE(drew_text(saves_off));
  save_squad_refused = 0;
  ui_fake_clear();
  ui_frame();
  EXPECT_FALSE(drew_text(refused));

  // Another copy holds the folder: this one is told it saves nothing, with or without the data.
  int hold[2], claimed[2];
  ASSERT_EQ(pipe(hold), 0);
  ASSERT_EQ(pipe(claimed), 0);
  pid_t first = fork();
  ASSERT_GE(first, 0);
  if (first == 0) {
    char c = plat_claim_save_folder() == PLAT_SAVE_OWNED ? 'y' : 'n';
    if (write(claimed[1], &c, 1) != 1 || read(hold[0], &c, 1) < 0) _exit(1);
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(claimed[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  EXPECT_EQ(plat_claim_save_folder(), PLAT_SAVE_IN_USE);
  for (int32_t data : {1, 0}) {
    data_ready = data;
    ui_fake_clear();
    ui_frame();
    EXPECT_TRUE(drew_text(saves_off)) << "data " << data;
  }
  ASSERT_EQ(write(hold[1], "x", 1), 1);
  waitpid(first, nullptr, 0);
  for (int fd : {hold[0], hold[1], claimed[0], claimed[1]}) close(fd);
  plat_test_release_save_folder();
  ui_fake_clear();
  ui_frame();
  EXPECT_FALSE(drew_text(saves_off));
}

TEST_F(MenuTest, SizeLine) {
  struct Case {
    uint32_t size;
    std::u16string text;
  } cases[] = {{2560000, u"вся игра: 2500,0 КБ"}, {1536, u"вся игра: 1,5 КБ"}, {0, u"вся игра: 0,0 КБ"},
               {1023, u"вся игра: 0,9 КБ"}, {4294967295u, u"вся игра: 4194303,9 КБ"}};
  for (const Case& c : cases) {
    char16_t line[64];
    ui_menu_size_text(c.size, line);
    EXPECT_EQ(std::u16string(line), c.text);
  }
  // English writes a decimal point.
  cfg_language = 1;
  cfg_swap_texts();
  char16_t english[64];
  ui_menu_size_text(1536, english);
  cfg_language = 0;
  cfg_swap_texts();
  EXPECT_EQ(std::u16string(english), u"whole game: 1.5 KB");
  // Drawn at the bottom from the executable's own size.
  write_whole_file(dir.file("dunvarrowick"), std::string(1536, 'x'));
  ui_frame();
  bool found = false;
  for (const UiFakeOp* t : ui_fake_state.colour_passes())
    if (t->text() == u"вся игра: 1,5 КБ") found = true;
  EXPECT_TRUE(found);
  // The size is read once: the menu's later frames do not go to the disk again.
  write_whole_file(dir.file("dunvarrowick"), std::string(2560000, 'x'));
  ui_fake_state = UiFake{};
  ui_frame();
  found = false;
  for (const UiFakeOp* t : ui_fake_state.colour_passes())
    if (t->text() == u"вся игра: 1,5 КБ") found = true;
  EXPECT_TRUE(found);
}

TEST_F(MenuTest, ButtonClicks) {
  data_ready = 1;
  // New game (the only offline button without a save).
  click(800, 490);
  ui_frame();
  EXPECT_EQ(game_state, (uint32_t)BASE);

  // Continue with a save that cannot be loaded: the menu stays. (The new game above wrote a good
  // save, so it is replaced by a file that is not one.)
  game_state = MENU;
  write_whole_file(dir.file("dunvarrowick.sav"), std::string(100, 'x'));
  squad_save_exists = 1;
  click(800, 490);
  ui_frame();
  EXPECT_EQ(game_state, (uint32_t)MENU);
  EXPECT_EQ(squad_save_exists, 0) << "Continue goes; the menu says why";
  EXPECT_EQ(save_squad_refused, 1);

  // Online (the second button now that Continue is gone): the account screen with a clean
  // status line.
  net_status_text = u"старое";
  acct_focus = 3;
  acct_register = 1;
  click(800, 565);
  ui_frame();
  EXPECT_EQ(game_state, (uint32_t)WMENU);
  EXPECT_EQ(std::u16string(net_status_text), u"");
  EXPECT_EQ(acct_focus, 0);
  EXPECT_EQ(acct_register, 0);

  // A click on nothing is used up.
  game_state = MENU;
  click(10, 1000);
  ui_frame();
  EXPECT_EQ(input_click, 0);
  EXPECT_EQ(game_state, (uint32_t)MENU);
}

TEST_F(MenuTest, GearTogglesTheSettingsPanel) {
  data_ready = 1;
  click(1920 - 250 + 20, 18 + 20);
  ui_frame();
  EXPECT_EQ(ui_settings_open, 1);
  ui_fake_clear();
  ui_frame();  // the panel replaces the buttons
  EXPECT_TRUE(button_tops().empty());
  EXPECT_TRUE(drew_text(u"НАСТРОЙКИ"));
  click(1920 - 250 + 20, 18 + 20);
  ui_frame();
  EXPECT_EQ(ui_settings_open, 0);
}

// New game over a saved campaign asks first: no, Esc or a click beside the answers leave the
// save file as it was and Continue in the menu; only "start anew" begins the new game. The click
// that asks lands where the online button stood once Continue pushed the buttons down, as it
// does after a session online; a second click there, or where New game stood, lands on the
// question's body.
TEST_F(MenuTest, NewGameOverASavedCampaignAsksBeforeReplacingIt) {
  test_load_content_language("ru");
  data_ready = 1;
  click(800, 490);  // New game without a save: at once, and it writes the save
  ui_frame();
  ASSERT_EQ(game_state, (uint32_t)BASE);
  const std::string save_path = dir.file("dunvarrowick.sav");
  const std::string saved = read_whole_file(save_path);
  ASSERT_FALSE(saved.empty());
  // The question's two answers (290 x 64 units), left to right.
  auto answers = [] {
    std::vector<const UiFakeOp*> out;
    for (const UiFakeOp* r : ui_fake_state.rects())
      if (r->w == 290.0f && r->h == 64.0f && r->r == 0.2f) out.push_back(r);
    return out;
  };
  enum Answer { KEEP, ESCAPE, WHERE_NEW_GAME_STOOD, WHERE_ONLINE_STOOD, ANEW };
  for (Answer answer : {KEEP, ESCAPE, WHERE_NEW_GAME_STOOD, WHERE_ONLINE_STOOD, ANEW}) {
    SCOPED_TRACE(answer);
    game_state = MENU;
    squad_save_exists = 1;
    profile_money = 4321;  // the campaign in play, which a new game would replace
    click(800, 565);  // New game, under Continue
    ui_frame();
    EXPECT_EQ(game_state, (uint32_t)MENU);
    EXPECT_EQ(ui_new_game_question, 1);
    EXPECT_EQ(button_tops().size(), 3u) << "the frame of the click draws the menu whole";
    ui_fake_clear();
    ui_frame();  // the question in place of the buttons
    EXPECT_TRUE(drew_text(u"Начать новую игру?"));
    EXPECT_TRUE(button_tops().empty()) << "none of the menu's buttons";
    std::vector<const UiFakeOp*> two = answers();
    ASSERT_EQ(two.size(), 2u);
    for (const UiFakeOp* r : two) EXPECT_GE(r->y, 628.0f + 64.0f) << "below the places of the menu's buttons";
    switch (answer) {
      case KEEP: click((int32_t)two[0]->x + 40, (int32_t)two[0]->y + 30); break;
      case ANEW: click((int32_t)two[1]->x + 40, (int32_t)two[1]->y + 30); break;
      case WHERE_NEW_GAME_STOOD: click(800, 565); break;
      case WHERE_ONLINE_STOOD: click(800, 640); break;
      case ESCAPE:  // Esc, once the frame that drew the question is the one the player sees
        ui_fake_clear();
        input_key_down(0x1B);
        break;
    }
    ui_frame();
    if (answer == ANEW) {
      EXPECT_EQ(game_state, (uint32_t)BASE);
      EXPECT_EQ(ui_new_game_question, 0);
      EXPECT_NE(profile_money, 4321) << "a new squad";
      continue;
    }
    bool beside = answer == WHERE_NEW_GAME_STOOD || answer == WHERE_ONLINE_STOOD;
    EXPECT_EQ(game_state, (uint32_t)MENU);
    EXPECT_EQ(ui_new_game_question, beside) << "a click beside the answers does nothing";
    EXPECT_EQ(profile_money, 4321);
    EXPECT_EQ(read_whole_file(save_path), saved) << "the save as it was";
    EXPECT_EQ(app_quit, 0) << "Esc answers the question, it does not end the game";
    ui_new_game_question = 0;
    ui_fake_clear();
    ui_frame();
    EXPECT_EQ(button_tops().size(), 3u) << "Continue, New game and the online button again";
  }
}

// The question of a new game keeps its texts and its two answers inside its panel at every shape,
// in both languages, and nothing of the menu under it takes a click.
TEST_F(MenuTest, TheQuestionOfANewGameAtEveryShape) {
  data_ready = 1, squad_save_exists = 1;
  check_click_areas_every_shape("the question of a new game", [] {
    game_state = MENU, ui_new_game_question = 1;
    ui_frame_and_event_panel();
    return click_areas_recorded_by("menu_new_game_question");
  });
}

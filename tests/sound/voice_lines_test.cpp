// The radio operator's messages and the soldiers' battle remarks: the gaps, the bags, the name
// declension, the speaker, the remarks' subtitle slots and the reactions to hits.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>

#include "app/game_state.h"
#include "app/update.h"
#include "battle/battle.h"
#include "battle/grid.h"
#include "battle/unit.h"
#include "core/rng.h"
#include "data/datafile.h"
#include "net/catalogue.h"
#include "net/net.h"
#include "sound/mixer.h"
#include "sound/voice_lines.h"
#include "squad/squad.h"
#include "support/catalogue_file.h"
#include "world/world.h"

namespace {

void set_catalogue(int32_t slot, const std::u16string& text) {
  std::memset(catalog_text[slot], 0, sizeof catalog_text[slot]);
  std::memcpy(catalog_text[slot], text.data(), text.size() * 2);
}

// Every radio line says its own slot number, so a test can tell which variant was taken.
void fill_radio_lines() {
  for (int32_t s = 0; s < 792; s++) {
    std::string n = std::to_string(s);
    set_catalogue(s, std::u16string(n.begin(), n.end()));
  }
  catalog_ready = 1;
}

int32_t shown_slot() {
  std::u16string t(voice_radio_text);
  return std::stoi(std::string(t.begin(), t.end()));
}

// A state of the cosmetic generator whose next draw is below the limit (for a remark's chance).
void next_fx_draw_below(float limit) {
  for (uint32_t seed = 1;; seed++) {
    rng_fx_state = seed;
    if (rng_fx_next() < limit) {
      rng_fx_state = seed;
      return;
    }
  }
}

// The battle remarks' texts: line (event, voice, variant) reads "e<event> v<voice> k<variant>".
void fill_battle_lines() {
  int32_t at = 1;
  for (int32_t i = 0; i < DATA_RADIO_INDEX_COUNT; i++) {
    std::string t = "e" + std::to_string(i / 32) + " v" + std::to_string(i / 8 % 4) + " k" + std::to_string(i % 8);
    data_radio_index[i] = (uint16_t)at;
    std::memcpy(data_radio_text + at, t.c_str(), t.size() + 1);
    at += (int32_t)t.size() + 1;
  }
}

// A squad of soldiers in slots 0..n-1 and machines after them, all alive, in PLAY.
void set_battle(int32_t soldiers, int32_t machines) {
  game_state = PLAY;
  battle_duel = 0;
  snd_mute = 0;
  battle_squad_count = soldiers;
  battle_unit_count = soldiers + machines;
  for (int32_t i = 0; i < battle_unit_count; i++) {
    Unit& u = battle_units[i];
    u = Unit{};
    u.side = i < soldiers ? 0 : 1;
    u.kind = i < soldiers ? 0 : 5;
    u.alive = 1;
    u.hp = u.max_hp = 30;
    u.cell_x = 2 + i;
    u.cell_y = 2;
    u.name = nullptr;
    u.name_index = 0;
  }
  voice_lines_battle_start();
  fill_battle_lines();
}

// The unit's latest subtitle ("" when it has none).
std::u16string subtitle_of(int32_t unit) {
  const VoiceSubtitle* latest = nullptr;
  for (const VoiceSubtitle& s : voice_subtitles)
    if (s.slot == unit && (!latest || s.start > latest->start)) latest = &s;
  return latest ? latest->text : u"";
}

}  // namespace

// ---- radio messages -----------------------------------------------------------------------

// Each radio case starts as a game that has sent no message yet, silent, without a film and
// without a radio operator in the squad, whatever ran before it.
class VoiceRadio : public ::testing::Test {
 protected:
  void SetUp() override {
    voice_radio_last_time = -1000.0f;
    voice_radio_next_time = 0.0f;
    voice_radio_last_event = -1;
    std::memset(voice_radio_event_time, 0, sizeof voice_radio_event_time);
    voice_radio_shown = nullptr;
    voice_radio_name_row = -1;
    std::memset(voice_radio_detail, 0, sizeof voice_radio_detail);
    snd_mute = 0;
    for (SoundVoice& v : snd_voices) v.active = 0;  // nothing sounding yet
    film_running = 0;
    squad_count = 0;
    std::memset(squad_roster, 0, sizeof squad_roster);
  }
};

TEST_F(VoiceRadio, GapsBetweenMessages) {
  fill_radio_lines();
  struct Case {
    float first, second;
    int32_t force;
    int32_t want;
  } cases[] = {
      {100, 105, 1, 0},  // forced: 6 s apart at least
      {100, 106, 1, 1},
      {100, 120, 0, 0},  // unforced: 30 s after the last message
      {100, 130, 0, 1},
  };
  for (const Case& c : cases) {
    voice_radio_last_time = -1000.0f;
    voice_radio_next_time = 0.0f;
    game_time = c.first;
    ASSERT_EQ(voice_radio_message(3, 1, 0, 0, 0), 1);
    game_time = c.second;
    EXPECT_EQ(voice_radio_message(3, c.force, 0, 0, 0), c.want) << c.second << " " << c.force;
  }
}

TEST_F(VoiceRadio, RefusedWithoutCatalogueWhileMutedOrDuringAFilm) {
  fill_radio_lines();
  game_time = 500.0f;
  catalog_ready = 0;
  EXPECT_EQ(voice_radio_message(3, 1, 0, 0, 0), 0);
  catalog_ready = 1;
  snd_mute = 1;
  EXPECT_EQ(voice_radio_message(3, 1, 0, 0, 0), 0);
  snd_mute = 0;
  film_running = 1;
  EXPECT_EQ(voice_radio_message(3, 1, 0, 0, 0), 0);
  film_running = 0;
  EXPECT_EQ(voice_radio_message(33, 1, 0, 0, 0), 0);
  EXPECT_EQ(voice_radio_message(-1, 1, 0, 0, 0), 0);
  EXPECT_EQ(voice_radio_last_event, -1);
  // Accepted: the panel's state, the cell and the beep.
  snd_voices[0].active = 0;
  std::memcpy(voice_radio_detail, u"вторая строка", 28);
  EXPECT_EQ(voice_radio_message(14, 1, -7, 12, 1), 1);
  EXPECT_EQ(voice_radio_last_event, 14);
  EXPECT_FLOAT_EQ(voice_radio_event_time[14], 500.0f);
  EXPECT_FLOAT_EQ(voice_radio_next_time, 530.0f);
  EXPECT_EQ(voice_radio_values[0], -7);
  EXPECT_EQ(voice_radio_values[1], 12);
  EXPECT_EQ(voice_radio_values[2], 1);
  EXPECT_EQ(voice_radio_shown, voice_radio_text);
  EXPECT_EQ(std::u16string(voice_radio_line2), u"вторая строка");
  EXPECT_EQ(shown_slot() / 24, 14);
  int32_t sounding = 0;
  for (const SoundVoice& v : snd_voices) sounding += v.active;
  EXPECT_EQ(sounding, 4);  // the click, the chirp and two hiss layers
}

TEST_F(VoiceRadio, EveryVariantOnceBeforeAnyRepeats) {
  fill_radio_lines();
  // Two bags in a row: each holds all six variants.
  for (int32_t bag = 0; bag < 2; bag++) {
    std::set<int32_t> variants;
    for (int32_t i = 0; i < 6; i++) {
      game_time = 100.0f + 40.0f * (float)(6 * bag + i);
      ASSERT_EQ(voice_radio_message(20, 0, 0, 0, 0), 1);
      int32_t slot = shown_slot();
      EXPECT_EQ(slot / 24, 20);
      EXPECT_EQ(slot % 24 / 6, 0);  // no radio operator: the first voice
      variants.insert(slot % 6);
    }
    EXPECT_EQ(variants.size(), 6u) << bag;
  }
}

TEST_F(VoiceRadio, SpeakerIsTheRadioOperatorWithHisVoice) {
  fill_radio_lines();
  set_catalogue(1504, u"Радист");
  set_catalogue(1505, u": ");
  set_catalogue(1506, u" на связи");
  squad_count = 2;
  squad_roster[0] = Unit{};
  squad_roster[1] = Unit{};
  game_time = 100.0f;
  ASSERT_EQ(voice_radio_message(5, 1, 0, 0, 0), 1);
  EXPECT_EQ(std::u16string(voice_radio_speaker), u"Радист на связи");
  // Member 1 marked as operator: his name in the label and his voice in the line.
  squad_roster[1].look = 1 << 28;
  squad_roster[1].name = u"Васильев";
  squad_roster[1].kind = 1;
  squad_roster[1].name_index = 4;
  int32_t voice = voice_soldier_variant(&squad_roster[1]);
  EXPECT_EQ(voice, ((int32_t)u'В' - 1 - 4) & 3);
  game_time = 110.0f;
  ASSERT_EQ(voice_radio_message(5, 1, 0, 0, 0), 1);
  EXPECT_EQ(std::u16string(voice_radio_speaker), u"Радист: Васильев");
  EXPECT_EQ(shown_slot() % 24 / 6, voice);
  // A long name is cut to the label's 47 units.
  squad_roster[1].name = u"Оченьдлиннаяфамилиякотораянепомещаетсявподписьрадиста";
  game_time = 120.0f;
  ASSERT_EQ(voice_radio_message(5, 1, 0, 0, 0), 1);
  EXPECT_EQ(std::u16string(voice_radio_speaker).size(), 47u);
}

TEST_F(VoiceRadio, NamesAreDeclinedIntoTheLine) {
  set_catalogue(858, u"лагерь");
  set_catalogue(941, u"лагеря");
  set_catalogue(945, u"лагерем");
  set_catalogue(1499, u"объект");
  set_catalogue(1502, u"объектом");
  struct Case {
    int32_t row, capitalise;
    const char16_t* in;
    const char16_t* out;
  } cases[] = {
      {1, 1, u"#и рядом", u"Лагерь рядом"},
      {1, 0, u"#и рядом", u"лагерь рядом"},
      {1, 1, u"У #р тихо. #т займёмся", u"У лагеря тихо. Лагерем займёмся"},
      {1, 1, u"Тихо! #р не видно? #д", u"Тихо! Лагеря не видно? Лагеря"},  // dative of row 1 is slot 941
      {1, 1, u"#x и #", u"#x и #"},
      {1, 1, u"Цена 5#", u"Цена 5#"},
      {-1, 1, u"#т", u"Объектом"},
      {7, 0, u"к #и", u"к объект"},
  };
  for (const Case& c : cases) {
    voice_radio_name_row = c.row;
    char16_t text[160] = {};
    std::u16string in(c.in);
    std::memcpy(text, in.data(), in.size() * 2);
    voice_expand_names(text, 160, c.capitalise);
    EXPECT_EQ(std::u16string(text), c.out) << (int)c.row;
  }
  // The result keeps at most capacity - 1 units: the name is cut.
  voice_radio_name_row = 1;
  char16_t small[8] = u"ок #и";
  voice_expand_names(small, 8, 1);
  EXPECT_EQ(std::u16string(small), u"ок лаге");
}

// ---- battle remarks -----------------------------------------------------------------------

TEST(VoiceLines, SoldierVoiceFromNameKindAndNameIndex) {
  struct Case {
    const char16_t* name;
    int32_t kind, name_index, want;
  } cases[] = {{nullptr, 0, 0, 0}, {u"", 1, 0, 3}, {u"A", 0, 0, 1}, {u"A", 2, 3, (65 - 5) & 3}, {nullptr, 3, 7, (-10) & 3}};
  for (const Case& c : cases) {
    Unit u{};
    u.name = c.name;
    u.kind = c.kind;
    u.name_index = c.name_index;
    EXPECT_EQ(voice_soldier_variant(&u), c.want);
  }
}

TEST(VoiceLines, GapsPerSoldierAndBetweenAnyTwoLines) {
  set_battle(3, 2);
  struct Step {
    float t;
    int32_t unit;
    bool said;
  } steps[] = {
      {10.0f, 0, true},
      {10.5f, 1, false},  // within 1.2 s of anyone's line
      {11.2f, 1, true},
      {14.9f, 0, false},  // soldier 0 spoke 4.9 s ago
      {15.0f, 0, true},   // 5 s after, and 1.2 s since anyone
  };
  for (const Step& s : steps) {
    game_time = s.t;
    float before = voice_line_next_time;
    voice_unit_line(s.unit, 11);  // chance 1.0
    EXPECT_EQ(voice_line_next_time != before, s.said) << s.t;
    if (s.said) {
      EXPECT_FLOAT_EQ(voice_line_unit_time[s.unit], s.t);
      EXPECT_EQ(subtitle_of(s.unit).substr(0, 3), u"e11");
    }
  }
  // Nobody speaks outside a battle, while muted, in a duel, or as a machine.
  game_time = 100.0f;
  game_state = WORLD;
  voice_unit_line(2, 11);
  game_state = PLAY;
  snd_mute = 1;
  voice_unit_line(2, 11);
  snd_mute = 0;
  battle_duel = 1;
  voice_unit_line(2, 11);
  battle_duel = 0;
  voice_unit_line(3, 11);
  EXPECT_FLOAT_EQ(voice_line_unit_time[2], 0.0f);
  EXPECT_FLOAT_EQ(voice_line_unit_time[3], 0.0f);
}

TEST(VoiceLines, ChancesAndBags) {
  set_battle(1, 1);
  // Event 2 is said about one time in five, event 13 always.
  int32_t said = 0;
  for (int32_t i = 0; i < 2000; i++) {
    game_time = 10.0f + 6.0f * (float)i;
    float before = voice_line_next_time;
    voice_unit_line(0, 2);
    said += voice_line_next_time != before;
  }
  EXPECT_NEAR(said / 2000.0, 0.2, 0.04);
  // Eight lines of one event and voice use all eight variants before any repeats.
  std::set<std::u16string> bag;
  for (int32_t i = 0; i < 8; i++) {
    game_time = 20000.0f + 6.0f * (float)i;
    voice_unit_line(0, 13);
    bag.insert(subtitle_of(0));
  }
  EXPECT_EQ(bag.size(), 8u);
}

TEST(VoiceLines, SubtitleSlotsTakeTheOldestOrTheSpeakersOwn) {
  set_battle(6, 0);
  for (int32_t i = 0; i < 4; i++) {
    game_time = 10.0f + 2.0f * (float)i;
    voice_unit_line(i, 11);
    EXPECT_EQ(voice_subtitles[i].slot, i);
  }
  game_time = 18.0f;
  voice_unit_line(4, 11);  // the oldest slot (unit 0's) gives way
  EXPECT_EQ(voice_subtitles[0].slot, 4);
  game_time = 24.0f;
  voice_unit_line(2, 11);  // unit 2 still has its bubble: it is replaced in place
  EXPECT_EQ(voice_subtitles[2].slot, 2);
  EXPECT_FLOAT_EQ(voice_subtitles[2].start, 24.0f);
  EXPECT_EQ(voice_subtitles[1].slot, 1);
  // A new battle clears the slots, the per-unit times and the gap.
  voice_lines_battle_start();
  for (const VoiceSubtitle& s : voice_subtitles) EXPECT_EQ(s.slot, -1);
  EXPECT_FLOAT_EQ(voice_line_unit_time[2], 0.0f);
  EXPECT_FLOAT_EQ(voice_line_next_time, 0.0f);
}

TEST(VoiceLines, TextsOfTheDataFileAreReadWithinTheirBlock) {
  set_battle(1, 0);
  // A line running to the block's end without its end mark, and an index past the block.
  data_radio_index[(11 * 4 + 0) * 8 + 0] = DATA_RADIO_TEXT_BYTES - 3;
  std::memcpy(data_radio_text + DATA_RADIO_TEXT_BYTES - 3, "abc", 3);
  for (int32_t k = 1; k < 8; k++) data_radio_index[(11 * 4 + 0) * 8 + k] = 60000;
  std::set<std::u16string> seen;
  for (int32_t i = 0; i < 8; i++) {
    game_time = 10.0f + 6.0f * (float)i;
    voice_unit_line(0, 11);
    seen.insert(subtitle_of(0));
  }
  EXPECT_EQ(seen, (std::set<std::u16string>{u"abc", u""}));
}

TEST(VoiceLines, NearestSpeakerAndListener) {
  set_battle(3, 1);
  battle_units[0].cell_x = 10, battle_units[0].cell_y = 10;
  battle_units[1].cell_x = 13, battle_units[1].cell_y = 8;   // 3 from soldier 0
  battle_units[2].cell_x = 7, battle_units[2].cell_y = 13;   // 3 from soldier 0: the lower slot wins
  battle_units[3].cell_x = 10, battle_units[3].cell_y = 11;  // the machine
  EXPECT_EQ(voice_nearest_speaker(0), 1);
  EXPECT_EQ(voice_nearest_speaker(3), 0);
  battle_units[0].alive = 0;
  EXPECT_EQ(voice_nearest_speaker(3), 1);
  battle_units[1].alive = 0;
  battle_units[2].alive = 0;
  EXPECT_EQ(voice_nearest_speaker(3), -1);
  EXPECT_EQ(voice_nearest_speaker(40), -1);

  // The listener: the last soldier who sees the machine, else any soldier who can speak.
  set_battle(2, 1);
  bmap_vision_reduction = 1000;  // sight of 5 cells
  battle_units[2].cell_x = 12, battle_units[2].cell_y = 12;
  battle_units[0].cell_x = 12, battle_units[0].cell_y = 10;
  battle_units[1].cell_x = 12, battle_units[1].cell_y = 22;
  EXPECT_EQ(voice_pick_listener(2), 0);
  battle_units[1].cell_y = 14;
  EXPECT_EQ(voice_pick_listener(2), 1);
  battle_units[0].cell_y = 22;
  battle_units[1].cell_y = 22;
  int32_t any = voice_pick_listener(2);
  EXPECT_TRUE(any == 0 || any == 1);
  battle_units[0].alive = battle_units[1].alive = 0;
  EXPECT_EQ(voice_pick_listener(2), -1);
}

TEST(VoiceLines, HitReactions) {
  struct Case {
    const char* name;
    int32_t victim, attacker, special, killed, machines;
    int32_t speaker;      // who speaks, -1 nobody
    const char* event;    // the line's event
  } cases[] = {
      {"machine hit", 3, 0, 0, 0, 2, 0, "e2"},
      {"machine hit hard", 3, 0, 1, 0, 2, 0, "e3"},
      {"machine killed", 3, 0, 0, 1, 3, 0, "e1"},
      {"soldier hit", 1, 3, 0, 0, 2, 1, "e5"},
      {"soldier killed", 1, 3, 0, 1, 2, 0, "e9"},
      {"machine hits machine", 3, 4, 0, 0, 2, -1, ""},
  };
  for (const Case& c : cases) {
    set_battle(3, c.machines);
    battle_units[0].cell_x = 5;  // soldier 0 is nearest to soldier 1
    battle_units[2].cell_x = 20;
    game_time = 50.0f;
    next_fx_draw_below(0.15f);
    voice_hit_reaction(c.victim, c.attacker, c.special, c.killed);
    if (c.speaker < 0) {
      EXPECT_FLOAT_EQ(voice_line_next_time, 0.0f) << c.name;
      continue;
    }
    std::u16string said = subtitle_of(c.speaker);
    EXPECT_EQ(std::string(said.begin(), said.begin() + std::min<size_t>(said.size(), std::strlen(c.event) + 1)),
              std::string(c.event) + " ")
        << c.name;
  }
}

TEST(VoiceLines, TheLastMachineAndTheBadlyHurtAreCalledOut) {
  // A kill that leaves one machine: the soldier nearest the kill says so (the killer spoke a
  // moment ago, so his own line waits). With two machines left nobody says it.
  for (int32_t machines : {2, 3}) {
    set_battle(2, machines);
    game_time = 50.0f;
    voice_line_unit_time[0] = 49.0f;
    next_fx_draw_below(0.15f);
    voice_hit_reaction(2, 0, 0, 1);
    EXPECT_EQ(subtitle_of(0), u"") << machines;
    EXPECT_EQ(subtitle_of(1).substr(0, 4), machines == 2 ? u"e10 " : u"") << machines;
  }
  // Hurt below a third: event 6 once per battle, then event 5 again.
  set_battle(2, 1);
  battle_units[1].hp = 9;  // 9 * 3 < 30
  game_time = 60.0f;
  next_fx_draw_below(0.15f);
  voice_hit_reaction(1, 2, 0, 0);
  EXPECT_EQ(subtitle_of(1).substr(0, 3), u"e6 ");
  EXPECT_EQ(voice_line_wounded_said[1], 1);
  game_time = 70.0f;
  next_fx_draw_below(0.15f);
  voice_hit_reaction(1, 2, 0, 0);
  EXPECT_EQ(subtitle_of(1).substr(0, 3), u"e5 ");
  voice_lines_battle_start();
  EXPECT_EQ(voice_line_wounded_said[1], 0);
}

// The radio lines the loopback server sends: every line of every event and voice is written in
// both languages, and its names decline in every row of the name table.
TEST_F(VoiceRadio, EveryAuthoredLineIsWrittenAndDeclines) {
  for (const char* name : {"catalogue-ru.tsv", "catalogue-en.tsv"}) {
    std::map<int32_t, std::u16string> texts = test_read_catalogue(name);
    for (auto& t : texts)
      if (t.first >= 0 && t.first < CATALOG_SLOTS) set_catalogue(t.first, t.second);
    for (int32_t slot = 0; slot < 792; slot++) {
      ASSERT_TRUE(texts.count(slot)) << name << " " << slot;
      for (int32_t row = 0; row <= 4; row++) {
        voice_radio_name_row = row;
        char16_t text[160] = {};
        std::u16string in = texts[slot].substr(0, 159);
        std::memcpy(text, in.data(), in.size() * 2);
        voice_expand_names(text, 160, 1);
        std::u16string out(text);
        EXPECT_EQ(out.find(u'#'), std::u16string::npos) << name << " " << slot << " row " << row;
        EXPECT_FALSE(out.empty());
      }
    }
  }
}

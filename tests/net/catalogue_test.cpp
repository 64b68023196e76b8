// The text catalogue: heads and parts of packed bytes as the loopback server cuts them, the
// slot limits from the data file and the built-in exceptions, and a refused catalogue that
// leaves every slot as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "data/datafile.h"
#include "net/catalogue.h"
#include "net/handlers.h"
#include "net/net.h"
#include "support/test_account_server.h"
#include "support/test_game_server.h"

namespace {

struct Catalogue : ::testing::Test {
  void SetUp() override {
    // The data file's limits as content/catalogue-limits.tsv writes them.
    std::memset(catalog_max_len, 254, sizeof catalog_max_len);
    for (int slot : {874, 878, 882, 1163, 1249, 1840, 1870, 1876, 2430}) catalog_max_len[slot] = 255;
    catalog_reception_reset();
    catalog_ready = 0;
    std::memset(catalog_text, 0, sizeof catalog_text);
    catalog_text[5][0] = u'o';  // an old text that a refused catalogue must keep
  }
  static int receive(const std::string& m) { return catalog_receive((const uint8_t*)m.data(), (int32_t)m.size()); }
  // Every message of a catalogue; the result of the last.
  static int receive_all(const std::vector<std::string>& parts) {
    int r = 0;
    for (const std::string& m : parts) r = receive(m);
    return r;
  }
  static std::map<int32_t, std::u16string> texts() {
    return {{0, u"радио 0"}, {5, u"пять"}, {878, std::u16string(382, u'x')}, {2685, u"last"}};
  }
  // The unpacked records of a catalogue built by hand (so that a record can be made wrong).
  static std::string records(const std::map<int32_t, std::u16string>& t, int32_t slots = CATALOG_SLOTS) {
    std::string r;
    for (int32_t s = 0; s < slots; s++) {
      auto it = t.find(s);
      std::u16string text = it != t.end() ? it->second : u"t";
      r += test_u16((uint32_t)text.size());
      for (char16_t c : text) r += test_u16(c);
    }
    return r;
  }
  static std::string head(uint32_t unpacked, uint16_t count, uint32_t packed, const std::string& first,
                          uint32_t size = 20) {
    return test_msg(129, test_u32(size) + test_u32(0x80000001u) + test_u32(unpacked) + test_u16(count) +
                             test_u32(packed) + first);
  }
};

TEST_F(Catalogue, AHeadAndPartsAsTheServerCutsThemInstallEverySlot) {
  std::vector<std::string> parts = test_catalogue_messages(texts(), 0x80000000u, 50, 300);
  ASSERT_GT(parts.size(), 3u);
  for (size_t i = 0; i + 1 < parts.size(); i++) {
    EXPECT_EQ(receive(parts[i]), 1);
    EXPECT_EQ(catalog_ready, 0);
    EXPECT_EQ(catalog_outstanding(), 1);
  }
  EXPECT_EQ(receive(parts.back()), 1);
  EXPECT_EQ(catalog_ready, 1);
  EXPECT_EQ(catalog_outstanding(), 0);
  EXPECT_EQ(catalog_flags, 0x80000000u);
  EXPECT_EQ(std::u16string(catalog_text[0]), u"радио 0");
  EXPECT_EQ(std::u16string(catalog_text[878]).size(), 382u);  // the exception allows 382
  EXPECT_EQ(std::u16string(catalog_text[2685]), u"last");
  EXPECT_EQ(std::u16string(catalog_text[7]), u"#7");

  // A head with no packed bytes of its own, then the parts.
  catalog_ready = 0;
  std::vector<std::string> empty_head = test_catalogue_messages(texts(), 0, 0, 1000);
  EXPECT_EQ(empty_head[0].size(), 21u);
  EXPECT_EQ(receive_all(empty_head), 1);
  EXPECT_EQ(catalog_ready, 1);
}

TEST_F(Catalogue, BadHeadsAndPartsAreRefused) {
  std::string packed = test_lz_pack(records({}));
  uint32_t n = (uint32_t)records({}).size(), p = (uint32_t)packed.size();
  const struct {
    const char* what;
    std::string message;
  } cases[] = {
      {"2685 texts", head(n, 2685, p, packed)},
      {"head size 21", head(n, CATALOG_SLOTS, p, packed, 21)},
      {"no packed bytes", head(n, CATALOG_SLOTS, 0, "")},
      {"196609 packed bytes", head(n, CATALOG_SLOTS, 196609, "")},
      {"a part without a head", test_msg(132, packed)},
      {"a head of 20 bytes", test_msg(129, std::string(17, '\0'))},
      {"two bytes", std::string("\x02\x00", 2)},
  };
  for (const auto& c : cases) {
    catalog_reception_reset();
    EXPECT_EQ(receive(c.message), 0) << c.what;
    EXPECT_EQ(catalog_ready, 0) << c.what;
  }
  // One byte beyond the announced count ends the reception: a later part is no longer expected.
  EXPECT_EQ(receive(head(n, CATALOG_SLOTS, p, packed.substr(0, 10))), 1);
  EXPECT_EQ(receive(test_msg(132, packed.substr(10) + "x")), 0);
  EXPECT_EQ(receive(test_msg(132, packed.substr(10))), 0);
  EXPECT_EQ(catalog_text[5][0], u'o');
}

TEST_F(Catalogue, ARecordThatBreaksAnyRuleRefusesTheWholeCatalogue) {
  std::map<int32_t, std::u16string> ok = {{5, u"ok"}};
  std::string zero_unit = records({{5, std::u16string(u"a\0b", 3)}});
  std::string empty = records({{5, u""}});
  std::string too_long = records({{100, std::u16string(255, u'y')}});
  std::string over_exception = records({{878, std::u16string(383, u'y')}});
  std::string slot_max = records({{874, std::u16string(271, u'y')}, {5, u"ok"}});
  std::string short_tail = records(ok).substr(0, records(ok).size() - 1);
  std::string trailing = records(ok) + "z";
  std::string too_few = records(ok, CATALOG_SLOTS - 1);
  const struct {
    const char* what;
    std::string unpacked;
    int accepted;
  } cases[] = {
      {"a sound catalogue", records(ok), 1},        {"a text with a zero unit", zero_unit, 0},
      {"an empty text", empty, 0},                   {"255 units in a 254 slot", too_long, 0},
      {"383 units in slot 878", over_exception, 0},  {"271 units in slot 874", slot_max, 1},
      {"a record cut short", short_tail, 0},         {"a byte after the last record", trailing, 0},
      {"2685 records", too_few, 0},
  };
  for (const auto& c : cases) {
    std::memset(catalog_text[5], 0, sizeof catalog_text[5]);
    catalog_text[5][0] = u'o';
    catalog_ready = 0;
    std::string packed = test_lz_pack(c.unpacked);
    EXPECT_EQ(receive(head((uint32_t)c.unpacked.size(), CATALOG_SLOTS, (uint32_t)packed.size(), packed)), c.accepted)
        << c.what;
    EXPECT_EQ(catalog_ready, c.accepted) << c.what;
    EXPECT_EQ(std::u16string(catalog_text[5]), c.accepted ? u"ok" : u"o") << c.what;
  }
  // An unpacked length that disagrees with the packed bytes, and one above the buffer.
  std::string u = records(ok), packed = test_lz_pack(u);
  EXPECT_EQ(receive(head((uint32_t)u.size() + 2, CATALOG_SLOTS, (uint32_t)packed.size(), packed)), 0);
  EXPECT_EQ(receive(head(0x80001, CATALOG_SLOTS, (uint32_t)packed.size(), packed)), 0);
}

TEST_F(Catalogue, SlotLimitsComeFromTheDataFileAndTheExceptionTable) {
  EXPECT_EQ(catalog_slot_max(0), 254);
  EXPECT_EQ(catalog_slot_max(878), 382);
  EXPECT_EQ(catalog_slot_max(1163), 346);
  EXPECT_EQ(catalog_slot_max(2430), 299);
  EXPECT_EQ(catalog_slot_max(-1), 0);
  EXPECT_EQ(catalog_slot_max(CATALOG_SLOTS), 0);
  // A 255 slot the table does not know allows nothing, so every catalogue is refused.
  catalog_max_len[10] = 255;
  EXPECT_EQ(catalog_slot_max(10), 0);
  EXPECT_EQ(receive_all(test_catalogue_messages({}, 0)), 0);
  EXPECT_EQ(catalog_ready, 0);
}

}  // namespace

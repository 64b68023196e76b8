// The data file that ships with the build: the builder wrote it beside the executable, and
// the program's built-in digest accepts exactly that file.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/sha256.h"
#include "data/datafile.h"
#include "data/rules.h"
#include "data/tables.h"
#include "dv_data_digest.h"
#include "platform/plat.h"
#include "support/temp_dir.h"

TEST(ShippedData, TheBuiltFileMatchesTheBuiltInDigest) {
  std::string f = read_whole_file(DV_TEST_BUILD_DIR "/dv.dat");
  ASSERT_EQ(f.size(), 188078u);
  EXPECT_EQ(f.substr(0, 4), "DVDT");
  uint8_t digest[32];
  sha256(f.data(), f.size(), digest);
  const uint8_t header[32] = DATA_BUILTIN_DIGEST;
  EXPECT_EQ(std::memcmp(digest, header, 32), 0);
  EXPECT_EQ(std::memcmp(digest, data_digest, 32), 0);
  EXPECT_EQ(data_check(f.data(), f.size()), 1);
}

TEST(ShippedData, InstallsWithTheBattleRulesAndTableTexts) {
  TempDir appdata;
  plat_test_set_appdata_root(appdata.path.c_str());
  plat_test_set_exe_path(DV_TEST_BUILD_DIR "/dunvarrowick");
  ASSERT_EQ(data_load_file(0), 1);
  data_install();
  plat_test_set_exe_path(nullptr);
  plat_test_set_appdata_root(nullptr);

  // The three battle rule blocks are present, so battles can begin offline.
  EXPECT_EQ(data_rules[303], 1);
  EXPECT_EQ(data_rules[544], 1);
  EXPECT_EQ(data_rules[607], 1);
  EXPECT_EQ(data_rules[304], 12);  // base vision range

  // Every unit kind and every named item has a name; the one-mark text fits before kind 9.
  for (int k = 0; k < UNIT_KIND_COUNT; k++) EXPECT_NE(data_unit_types[k].name[0], 0) << k;
  for (int i = 0; i < ITEM_TYPE_COUNT; i++) {
    if (data_item_types[i].name != data_no_text) {
      EXPECT_NE(data_item_types[i].name[0], 0) << i;
    }
  }
  EXPECT_EQ(data_text[115], u'—');
  EXPECT_EQ(data_text[116], 0);
  EXPECT_EQ(catalog_max_len[878], 255);
  EXPECT_EQ(catalog_max_len[0], 254);
}

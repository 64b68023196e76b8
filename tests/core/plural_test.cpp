// The plural rule of the interface languages: which of a counted unit's forms follows a number.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/plural.h"

TEST(Plural, FormByTheLastTwoDigitsInRussianAndByOneInEnglish) {
  // o one, f few, m many; a count with a fraction is given in tenths.
  struct Case {
    int64_t tenths;
    char ru, en;
  } cases[] = {
      {0, 'm', 'm'},     {10, 'o', 'o'},    {20, 'f', 'm'},    {40, 'f', 'm'},     {50, 'm', 'm'},
      {110, 'm', 'm'},   {120, 'm', 'm'},   {140, 'm', 'm'},   {210, 'o', 'm'},    {220, 'f', 'm'},
      {250, 'm', 'm'},   {1010, 'o', 'm'},  {1110, 'm', 'm'},  {1120, 'm', 'm'},   {1220, 'f', 'm'},
      {-10, 'o', 'o'},   {-20, 'f', 'm'},   {-110, 'm', 'm'},  {5, 'f', 'm'},      {15, 'f', 'm'},
      {-15, 'f', 'm'},   {21000000010, 'o', 'm'}, {INT64_MIN + 8, 'm', 'm'},
  };
  auto letter = [](int32_t form) { return form == PLURAL_ONE ? 'o' : form == PLURAL_FEW ? 'f' : 'm'; };
  for (const Case& c : cases) {
    EXPECT_EQ(letter(plural_form_tenths(PLURAL_RUSSIAN, c.tenths)), c.ru) << c.tenths << " tenths, Russian";
    EXPECT_EQ(letter(plural_form_tenths(PLURAL_ENGLISH, c.tenths)), c.en) << c.tenths << " tenths, English";
    if (c.tenths % 10 == 0) {
      EXPECT_EQ(letter(plural_form(PLURAL_RUSSIAN, c.tenths / 10)), c.ru) << c.tenths / 10 << ", Russian";
      EXPECT_EQ(letter(plural_form(PLURAL_ENGLISH, c.tenths / 10)), c.en) << c.tenths / 10 << ", English";
    }
  }
}

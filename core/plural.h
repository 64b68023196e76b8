// Which form of a counted unit follows a number: "1 part", "2 parts"; Russian has three forms,
// "1 деталь", "2 детали", "5 деталей", chosen by the number's last two digits.
#pragma once
#include <cstdint>

// The forms a counted unit has, in the order its texts list them. English uses only one and
// many (a unit's few form repeats its many form there).
enum { PLURAL_ONE = 0, PLURAL_FEW = 1, PLURAL_MANY = 2, PLURAL_FORMS = 3 };
// The rule's language, numbered as the settings number the interface language.
enum { PLURAL_RUSSIAN = 0, PLURAL_ENGLISH = 1 };

// The form after a whole count; a negative count takes the form of its size. Russian: one
// after 1, 21, 101 … but not 11, 111; few after 2..4, 22..24 … but not 12..14; many otherwise
// (0, 5..20, 25 …). English: one after 1, many otherwise. Any other language reads as English.
int32_t plural_form(int32_t language, int64_t count);
// The form after an amount given in tenths: a whole amount as its count; one shown with a
// fraction ("1.5") takes many in English ("1.5 points") and the few form, the genitive
// singular, in Russian ("1,5 очка").
int32_t plural_form_tenths(int32_t language, int64_t tenths);

// The plural rule of the interface languages: which form of a counted unit follows a number.
#include "core/plural.h"

int32_t plural_form(int32_t language, int64_t count) {
  // The size of the count, kept below any overflow: only its last two digits matter.
  int64_t n = count < 0 ? -(count % 100) : count % 100;
  if (language != PLURAL_RUSSIAN) return count == 1 || count == -1 ? PLURAL_ONE : PLURAL_MANY;
  int64_t last = n % 10;
  if (last == 1 && n != 11) return PLURAL_ONE;
  if (last >= 2 && last <= 4 && !(n >= 12 && n <= 14)) return PLURAL_FEW;
  return PLURAL_MANY;
}

int32_t plural_form_tenths(int32_t language, int64_t tenths) {
  if (tenths % 10 != 0) return language == PLURAL_RUSSIAN ? PLURAL_FEW : PLURAL_MANY;
  return plural_form(language, tenths / 10);
}

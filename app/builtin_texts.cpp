// The built-in texts: the few texts the game needs before (or without) its data file and the
// server's catalogue — start-up failures, the account screen, connection states, the updater.
// One block per language; the live block holds the current language and the spare the other,
// and a language switch exchanges them. Code asks for a text by its number.
#include "app/settings.h"

// Russian: the texts end to end, each with its terminating zero, filling the block exactly.
#define APP_TEXTS_RU \
  u"ДУНВАРРОВИК\0" \
  u"Нужна видеокарта с OpenGL 3.3. Обновите драйвер видеокарты.\0" \
  u"Файл игры повреждён. Скачайте игру заново.\0" \
  u"Видеокарта не справилась с графикой игры. Обновите драйвер видеокарты (сайт производителя ноутбука или видеокарты). Подробности — в файле dunvarrowick.log рядом с игрой.\0" \
  u"Графика переключена на обычную: так быстрее\0" \
  u"Пароль не короче 8 знаков\0" \
  u"Загрузка данных игры…\0" \
  u"Нужен интернет для первой загрузки\0" \
  u"НАСТРОЙКИ\0" \
  u"связь потеряна\0" \
  u"соединение…\0" \
  u"Неверная версия или данные каталога текстов\0" \
  u"Сервер не прислал каталог текстов\0" \
  u"в сети\0" \
  u"неверный ник или пароль\0" \
  u"аккаунт заблокирован владельцем игры\0" \
  u"прогресс обнулён владельцем игры — войдите снова\0" \
  u"неверный ник или код восстановления\0" \
  u"слишком часто, подождите минуту\0" \
  u"этот ник уже занят\0" \
  u"на сервере нет мест\0" \
  u"другая версия игры — обновление\0" \
  u"ник: 2-11 букв или цифр\0" \
  u"НАЗАД\0" \
  u"ГРАФИКА: ВЫСОКАЯ\0" \
  u"ГРАФИКА: ОБЫЧНАЯ\0" \
  u"ДОЖДЬ: ВКЛ\0" \
  u"ДОЖДЬ: ВЫКЛ\0" \
  u"ВСПЫШКИ ВЫСТРЕЛОВ: ВЫКЛ\0" \
  u"ВСПЫШКИ ВЫСТРЕЛОВ: ВКЛ\0" \
  u"РОЛИК КРИТА: ВЫКЛ\0" \
  u"РОЛИК КРИТА: ВКЛ\0" \
  u"ГОЛОС РАЦИИ: ВЫКЛ\0" \
  u"ГОЛОС РАЦИИ: ВКЛ\0" \
  u"ЖУРНАЛ: ОТКРЫТЬ ПАПКУ\0" \
  u"тактика отряда против машин\0" \
  u"МИР  ·  ОНЛАЙН\0" \
  u"вся игра: \0" \
  u" КБ\0" \
  u"Аккаунт удалён\0" \
  u"онлайн-мир\0" \
  u"Один бесконечный мир на всех. Дирижабль — ваша база.\0" \
  u"Удалить аккаунт?\0" \
  u"Навсегда исчезнут отряд, дирижабли, база, деньги и захваченные здания. Вернуть их не сможет никто.\0" \
  u"Для подтверждения введите свой ник\0" \
  u"УДАЛЯЕМ…\0" \
  u"УДАЛИТЬ НАВСЕГДА\0" \
  u"ОТМЕНА\0" \
  u"Новый пароль по коду\0" \
  u"Ник\0" \
  u"Код восстановления\0" \
  u"Новый пароль\0" \
  u"Ещё раз\0" \
  u"СОЕДИНЕНИЕ…\0" \
  u"ЗАДАТЬ ПАРОЛЬ И ВОЙТИ\0" \
  u"назад ко входу\0" \
  u"в коде 12 знаков\0" \
  u"пароли не совпадают\0" \
  u"Код показан при регистрации или при первом входе после обновления. Старый пароль перестанет действовать.\0" \
  u"Онлайн  ·  регистрация\0" \
  u"Онлайн  ·  вход\0" \
  u"Пароль\0" \
  u"Пароль ещё раз\0" \
  u"ЗАРЕГИСТРИРОВАТЬСЯ\0" \
  u"у меня уже есть ник\0" \
  u"ИГРАТЬ\0" \
  u"регистрация\0" \
  u"забыли пароль?\0" \
  u"пароль запомнен на этом компьютере\0" \
  u"Почта не нужна. Забыли пароль — задайте новый по коду восстановления.\0" \
  u"новый код восстановления\0" \
  u"удалить аккаунт\0" \
  u"нет связи с сервером обновлений\0" \
  u"неверное описание сборки\0" \
  u"неверный размер сборки\0" \
  u"загрузка прервалась\0" \
  u"файл повреждён: хэш не сошёлся\0" \
  u"нельзя записать в папку игры\0" \
  u"нельзя заменить файл игры\0" \
  u"Обновить не удалось: \0" \
  u"Обновление до новой версии  ·  \0"

// English: its own positions; the rest of the block stays zero.
#define APP_TEXTS_EN \
  u"DUNVARROWICK\0" \
  u"The game needs OpenGL 3.3. Update your graphics driver.\0" \
  u"A game file is damaged. Download the game again.\0" \
  u"The graphics card could not handle the game. Update its driver (from the laptop or graphics card maker's site). Details: dunvarrowick.log next to the game.\0" \
  u"Graphics switched to normal: it runs faster\0" \
  u"The password needs at least 8 characters\0" \
  u"Loading game data…\0" \
  u"The first download needs the internet\0" \
  u"SETTINGS\0" \
  u"connection lost\0" \
  u"connecting…\0" \
  u"Bad text catalogue version or data\0" \
  u"The server did not send the text catalogue\0" \
  u"online\0" \
  u"wrong nick or password\0" \
  u"account blocked by the game's owner\0" \
  u"progress reset by the game's owner — log in again\0" \
  u"wrong nick or recovery code\0" \
  u"too often, wait a minute\0" \
  u"this nick is already taken\0" \
  u"the server has no free places\0" \
  u"another game version — updating\0" \
  u"nick: 2-11 letters or digits\0" \
  u"BACK\0" \
  u"GRAPHICS: HIGH\0" \
  u"GRAPHICS: NORMAL\0" \
  u"RAIN: ON\0" \
  u"RAIN: OFF\0" \
  u"SHOT FLASHES: OFF\0" \
  u"SHOT FLASHES: ON\0" \
  u"CRIT FILM: OFF\0" \
  u"CRIT FILM: ON\0" \
  u"RADIO VOICE: OFF\0" \
  u"RADIO VOICE: ON\0" \
  u"LOG: OPEN FOLDER\0" \
  u"squad tactics against machines\0" \
  u"WORLD  ·  ONLINE\0" \
  u"whole game: \0" \
  u" KB\0" \
  u"Account deleted\0" \
  u"online world\0" \
  u"One endless world for everyone. The airship is your base.\0" \
  u"Delete the account?\0" \
  u"Squad, airships, base, money and captured buildings will be gone forever. Nobody can restore them.\0" \
  u"To confirm, enter your nick\0" \
  u"DELETING…\0" \
  u"DELETE FOREVER\0" \
  u"CANCEL\0" \
  u"New password by code\0" \
  u"Nick\0" \
  u"Recovery code\0" \
  u"New password\0" \
  u"Once more\0" \
  u"CONNECTING…\0" \
  u"SET PASSWORD AND LOG IN\0" \
  u"back to login\0" \
  u"the code has 12 characters\0" \
  u"the passwords do not match\0" \
  u"The code was shown at registration or at the first login after an update. The old password stops working.\0" \
  u"Online  ·  registration\0" \
  u"Online  ·  login\0" \
  u"Password\0" \
  u"Password again\0" \
  u"REGISTER\0" \
  u"I already have a nick\0" \
  u"PLAY\0" \
  u"registration\0" \
  u"forgot the password?\0" \
  u"password remembered on this computer\0" \
  u"No e-mail needed. Forgot the password? Set a new one by recovery code.\0" \
  u"new recovery code\0" \
  u"delete account\0" \
  u"no connection to the update server\0" \
  u"wrong build description\0" \
  u"wrong build size\0" \
  u"the download broke off\0" \
  u"file damaged: hash mismatch\0" \
  u"cannot write to the game folder\0" \
  u"cannot replace the game file\0" \
  u"Update failed: \0" \
  u"Updating to the new version  ·  \0"

// sizeof counts the zero the compiler adds after the last written \0, so the block ends in two
// zeros and that extra unit is part of APP_BUILTIN_UNITS. The check is for equality: making a
// Russian text one letter longer or shorter stops the build until the constant is changed to
// match.
static_assert(sizeof(APP_TEXTS_RU) / sizeof(char16_t) == APP_BUILTIN_UNITS,
              "the Russian texts fill the built-in block exactly");
// Only an upper bound here: shorter English texts leave a tail that the array initialiser fills
// with zeros. Both blocks have the same size, so either language fits in either one.
static_assert(sizeof(APP_TEXTS_EN) / sizeof(char16_t) <= APP_BUILTIN_UNITS,
              "the English texts fit the built-in block");

// Starts out Russian, which agrees with any cfg_applied_language other than 1. The contents and
// that variable have to change together, because app_builtin_text picks its offsets by the
// variable and its characters from here. Not const, since a language switch rewrites it.
char16_t app_builtin_texts[APP_BUILTIN_UNITS] = APP_TEXTS_RU;
char16_t app_builtin_texts_spare[APP_BUILTIN_UNITS] = APP_TEXTS_EN;

// Where each text starts in its language's block, found at compile time.
struct AppBuiltinIndex {
  // Offsets in char16_t units from the start of the block, not bytes. 16 bits are enough only
  // while the block stays within 65536 units.
  uint16_t at[APP_BUILTIN_COUNT];
};

// Walks the block once, noting where each text begins and stepping over its zero. The Russian
// title has 11 letters, so text 1 starts at 12; the English title has 12, so there text 1 starts
// at 13. An empty text would take one unit, its zero alone.
static constexpr AppBuiltinIndex app_builtin_index(const char16_t* block) {
  // The braces zero the table; before C++20 a constexpr function may not contain an uninitialised
  // variable.
  AppBuiltinIndex ix{};
  uint32_t pos = 0;
  for (int32_t i = 0; i < APP_BUILTIN_COUNT; i++) {
    // The cast would drop high bits silently, so the block's size is what keeps this value exact.
    ix.at[i] = (uint16_t)pos;
    while (block[pos]) pos++;
    // Steps past the terminator to the first unit of the next text. Evaluated at compile time, a
    // read beyond the end of the literal is an error, not a stray offset.
    pos++;
  }
  return ix;
}

// Constant copies for the index alone: the live and spare blocks can change, so a constant
// expression cannot read them. Coming from the same macros, they give offsets that hold for
// whichever block has that language.
static constexpr char16_t k_texts_ru[] = APP_TEXTS_RU;
static constexpr char16_t k_texts_en[] = APP_TEXTS_EN;
// Row 0 is Russian and row 1 English, the order the lookups below and k_extra rely on.
static constexpr AppBuiltinIndex k_index[2] = {app_builtin_index(k_texts_ru), app_builtin_index(k_texts_en)};

// A text's number is its place in the macro lists, so both languages need the same order.
// Inserting one in the middle renumbers all that follow, while callers pass plain numbers:
// app_fatal takes its title from 0 and the start-up stops use 1 to 3.
const char16_t* app_builtin_text(int32_t i) {
  // A number out of range gives an empty string and not null, so the result can be read as text
  // without a check.
  if (i < 0 || i >= APP_BUILTIN_COUNT) return u"";
  int32_t lang = cfg_applied_language == 1 ? 1 : 0;
  // The pointer leads into the live block itself. After a language switch the same address holds
  // other characters, perhaps the middle of a text, so ask again by number instead of keeping it.
  return app_builtin_texts + k_index[lang].at[i];
}

// Takes the language as an argument and ignores the applied one, so it can also locate a text in
// the spare block. Position 1 is 12 for language 0 and 13 for language 1; -1 marks a bad number,
// since 0 is the title's real position.
int32_t app_builtin_position(int32_t language, int32_t i) {
  if (i < 0 || i >= APP_BUILTIN_COUNT) return -1;
  return k_index[language == 1 ? 1 : 0].at[i];
}

// The further texts, by number in each language.
static const char16_t* const k_extra[2][APP_EXTRA_TEXTS] = {
    {
        u"Сертификат сервера не прошёл проверку: данные игры не скачаны",
        u"На сервере не тот файл данных игры",
        u"Файл данных игры dv.dat испорчен, а для новой загрузки нужен интернет",
        u"Игра уже запущена из этой папки: эта копия ничего не сохраняет",
    },
    {
        u"The server's certificate failed the check: the game data was not downloaded",
        u"The server holds a different game data file",
        u"The game data file dv.dat is damaged; downloading it again needs the internet",
        u"The game is already running from this folder: this copy saves nothing",
    },
};

// These strings stand outside the exchanged blocks, so they can change length without touching
// APP_BUILTIN_UNITS, and a pointer from here keeps its text after a language switch.
const char16_t* app_builtin_extra_text(int32_t i) {
  if (i < 0 || i >= APP_EXTRA_TEXTS) return u"";
  // Each row needs all APP_EXTRA_TEXTS strings: the compiler would fill a short row with null
  // pointers, and this would return one.
  return k_extra[cfg_applied_language == 1 ? 1 : 0][i];
}

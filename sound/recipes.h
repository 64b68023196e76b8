// The weapon fire recipes: which of the fourteen layered sounds each weapon item plays.
#pragma once
#include <cstdint>

enum SoundWeaponRecipe : uint8_t {
  SND_RIFLE,
  SND_HEAVY_RIFLE,
  SND_FOUR_ROUND,
  SND_DOUBLE_REPORT,
  SND_LAUNCHER,      // three thumps
  SND_ENERGY,        // energy discharge
  SND_LIGHT_TRIPLE,
  SND_STANDARD,      // three-round burst: every weapon without a row of its own
  SND_HEAVY_BLAST,
  SND_DOUBLE_SHOT,
  SND_FIVE_ROUND,
  SND_TWIN_ZAP,
  SND_CRACKLE,
  SND_CANNON,
  SND_WEAPON_RECIPES,
};

enum { SND_WEAPON_ITEMS = 54 };
extern const uint8_t snd_weapon_recipe_of[SND_WEAPON_ITEMS];

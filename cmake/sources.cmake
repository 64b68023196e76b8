# The game's source list, shared by the main build and the fuzz build.
# Every .cpp under the subsystem folders belongs to the game library; app/main.cpp
# holds only the process entry and is linked into the executable alone.
set(DV_SUBSYSTEM_DIRS platform app core data render ui battle scene squad sound net
    world worldui race factory aircombat)
set(DV_GAME_SOURCES "")
foreach(dir IN LISTS DV_SUBSYSTEM_DIRS)
  file(GLOB_RECURSE found CONFIGURE_DEPENDS "${DV_ROOT}/${dir}/*.cpp")
  list(APPEND DV_GAME_SOURCES ${found})
endforeach()
list(REMOVE_ITEM DV_GAME_SOURCES "${DV_ROOT}/app/main.cpp")

# Flags that keep simulation floats bit-identical between machines.
set(DV_DETERMINISM_FLAGS -ffp-contract=off -fno-fast-math)

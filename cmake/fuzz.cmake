# Fuzz targets (DV_FUZZ): every fuzz/*_fuzz.cpp becomes one libFuzzer program linked against the
# game library, which is compiled with the fuzzer's coverage hooks. It rides on the sanitizer
# build, so one instrumented game library serves both the sanitizer suite and the fuzz targets;
# the hooks cost the tests little and do nothing without the fuzzer.
if(NOT DV_SANITIZE OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "DV_FUZZ needs DV_SANITIZE=ON and clang: configure a new build folder with "
                      "CC=clang CXX=clang++ (the compiler of an existing folder cannot change)")
endif()
target_compile_options(dvgame PRIVATE -fsanitize=fuzzer-no-link)
# The drawing, scene and sound code mostly reads no outside input, and its tight loops are where
# the sanitizer suite spends its time: no hooks there, except in the files below, which read
# input from outside (the duel effect stream the peer sends is read and played in scene/fx.cpp).
# A new reader of outside input in those folders is named here, or its fuzz target sees nothing.
set(DV_FUZZ_HOOKED_READERS "scene/fx.cpp" "sound/voice_bank_file.cpp")
foreach(src IN LISTS DV_GAME_SOURCES)
  file(RELATIVE_PATH rel ${DV_ROOT} ${src})
  if(rel MATCHES "^(render|scene|sound)/" AND NOT rel IN_LIST DV_FUZZ_HOOKED_READERS)
    set_property(SOURCE ${src} APPEND PROPERTY COMPILE_OPTIONS -fno-sanitize=fuzzer-no-link)
  endif()
endforeach()

file(GLOB DV_FUZZ_SOURCES CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp")
# Most of a fuzz target's compile time is the standard and game headers it includes: the ones most
# targets include are parsed once, into a header precompiled by the first target and used by all.
set(DV_FUZZ_PCH <cstddef> <cstdint> <cstdlib> <cstring> <string> <vector>)
foreach(header app/app_main.h app/game_state.h app/input.h data/datafile.h net/handlers.h
               net/net.h net/pump.h platform/plat.h squad/squad.h ui/ui.h)
  list(APPEND DV_FUZZ_PCH ${DV_ROOT}/${header})
endforeach()
# Its owner is a library of one empty file built the way the targets are, so the targets wait for
# the header alone, not for a first target's link (which waits for the whole game library).
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/fuzz_pch.cpp CONTENT "")
add_library(dv_fuzz_pch OBJECT ${CMAKE_BINARY_DIR}/fuzz_pch.cpp)
target_compile_options(dv_fuzz_pch PRIVATE -fsanitize=fuzzer-no-link -fno-exceptions -fno-rtti)
target_link_libraries(dv_fuzz_pch PRIVATE dvgame)
target_precompile_headers(dv_fuzz_pch PRIVATE ${DV_FUZZ_PCH})
add_custom_target(dv_fuzz_targets)
# Linking each target against the instrumented game library took as long as compiling it: the
# targets that use libFuzzer's own mutations are linked into one program, dv_fuzzers, each target's
# entry points compiled under names of their own (a file of the build folder includes the target's
# source after renaming them), and each target is a link to that program named after it, which
# fuzz/fuzz_dispatch.cpp reads at the start. A target with its own mutator or cross-over keeps a
# program of its own: in the shared one every target would run through them.
set(DV_FUZZ_SHARED_SOURCES)
set(DV_FUZZ_TABLE "")
set(DV_FUZZ_LINKS)
foreach(src IN LISTS DV_FUZZ_SOURCES)
  get_filename_component(name ${src} NAME_WE)
  # What a target defines is read from its text: an edit to it configures the build again.
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${src})
  file(READ ${src} text)
  string(FIND "${text}" "LLVMFuzzerCustom" custom)
  if(NOT custom EQUAL -1)
    add_executable(${name} ${src})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link -fno-exceptions -fno-rtti)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE dvgame)
    target_precompile_headers(${name} REUSE_FROM dv_fuzz_pch)
    add_dependencies(dv_fuzz_targets ${name})
    continue()
  endif()
  string(REGEX REPLACE "_fuzz$" "" short ${name})
  string(FIND "${text}" "LLVMFuzzerInitialize" init)
  set(defines "#define LLVMFuzzerTestOneInput dv_fuzz_one_${short}\n")
  if(init EQUAL -1)
    string(APPEND DV_FUZZ_TABLE "DV_FUZZ_TARGET(${short})\n")
  else()
    string(APPEND DV_FUZZ_TABLE "DV_FUZZ_TARGET_INIT(${short})\n")
    string(APPEND defines "#define LLVMFuzzerInitialize dv_fuzz_init_${short}\n")
  endif()
  file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/fuzz_shared/${name}.cpp
       CONTENT "${defines}#include \"${src}\"\n")
  list(APPEND DV_FUZZ_SHARED_SOURCES ${CMAKE_BINARY_DIR}/fuzz_shared/${name}.cpp)
  list(APPEND DV_FUZZ_LINKS COMMAND ${CMAKE_COMMAND} -E create_symlink dv_fuzzers ${name})
endforeach()
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/fuzz_shared/dv_fuzz_targets.inc CONTENT "${DV_FUZZ_TABLE}")
add_executable(dv_fuzzers ${DV_ROOT}/fuzz/fuzz_dispatch.cpp ${DV_FUZZ_SHARED_SOURCES})
target_include_directories(dv_fuzzers PRIVATE ${CMAKE_BINARY_DIR}/fuzz_shared)
target_compile_options(dv_fuzzers PRIVATE -fsanitize=fuzzer-no-link -fno-exceptions -fno-rtti)
target_link_options(dv_fuzzers PRIVATE -fsanitize=fuzzer)
target_link_libraries(dv_fuzzers PRIVATE dvgame)
target_precompile_headers(dv_fuzzers REUSE_FROM dv_fuzz_pch)
set_source_files_properties(${DV_ROOT}/fuzz/fuzz_dispatch.cpp PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
add_custom_command(TARGET dv_fuzzers POST_BUILD ${DV_FUZZ_LINKS} WORKING_DIRECTORY ${CMAKE_BINARY_DIR} VERBATIM)
add_dependencies(dv_fuzz_targets dv_fuzzers)

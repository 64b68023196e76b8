# The test files whose cases CI must run in the plain build (DV_TEST_PLAIN_SUBSET): CI runs every
# case that needs no display under the sanitizers, so the plain build there needs only
#
#   - the files with cases that need a display (pictures drawn in a window, GL contexts, whole games
#     played through the real program): they open an X session (support/x_session.h);
#   - the files with cases that run only a share of their repetitions under the address checker
#     (support/sanitized.h: `test_fewer_repeats`, `k_test_sanitized`), whose full repetitions run
#     in the plain build;
#   - the files with cases that skip under the address checker (support/start_state.h:
#     `k_start_state_readable`, or a check of the checker of their own).
#
# A file is chosen by its text: when it, or a header of the tests' own it includes (followed
# through the headers it includes in turn), includes one of those three headers or names one of
# their markers. No list is kept by hand, so a new picture or repeating case is chosen as soon as
# it is written. Every file read is a configure dependency: an edited test file or header chooses
# again at the next build.
#
# dv_test_plain_subset(<out_var> <files...>) sets out_var to the chosen files, in their order.
set(DV_TEST_PLAIN_MARKERS
    "^[ \t]*#[ \t]*include[ \t]*\"(support/)?(x_session|sanitized|start_state)\\.h\""
    "test_fewer_repeats|k_test_sanitized|k_start_state_readable|__SANITIZE_ADDRESS__|address_sanitizer")
list(JOIN DV_TEST_PLAIN_MARKERS "|" DV_TEST_PLAIN_MARKERS)

# dv_test_file_marked(<out_var> <file>): TRUE when the file or a tests' header it reaches holds a
# marker. Headers are looked for beside the including file, then from the tests' folder
# ("support/x_session.h"); a header found elsewhere (the game's own) is passed over.
function(dv_test_file_marked out_var file)
  set(tests_dir ${CMAKE_CURRENT_SOURCE_DIR})
  set(todo ${file})
  set(seen "")
  set(marked FALSE)
  while(todo)
    list(POP_FRONT todo f)
    if(f IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${f})
    file(STRINGS ${f} hits REGEX "${DV_TEST_PLAIN_MARKERS}")
    if(hits)
      set(marked TRUE)
      break()
    endif()
    get_filename_component(dir ${f} DIRECTORY)
    file(STRINGS ${f} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*$" "\\1" name "${line}")
      set(found "")
      foreach(base ${dir} ${tests_dir})
        cmake_path(APPEND base ${name} OUTPUT_VARIABLE candidate)
        cmake_path(NORMAL_PATH candidate)
        if(EXISTS ${candidate} AND NOT IS_DIRECTORY ${candidate})
          set(found ${candidate})
          break()
        endif()
      endforeach()
      if(found)
        cmake_path(IS_PREFIX tests_dir ${found} NORMALIZE inside)
        if(inside)
          list(APPEND todo ${found})
        endif()
      endif()
    endforeach()
  endwhile()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${seen})
  set(${out_var} ${marked} PARENT_SCOPE)
endfunction()

function(dv_test_plain_subset out_var)
  set(chosen "")
  foreach(src IN LISTS ARGN)
    dv_test_file_marked(marked ${src})
    if(marked)
      list(APPEND chosen ${src})
    endif()
  endforeach()
  list(LENGTH ARGN all)
  list(LENGTH chosen kept)
  message(STATUS "DV_TEST_PLAIN_SUBSET: ${kept} of ${all} test files (display, full repeats, plain-only cases)")
  set(${out_var} ${chosen} PARENT_SCOPE)
endfunction()

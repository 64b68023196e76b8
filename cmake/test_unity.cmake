# Grouped compilation of the test files (DV_TEST_UNITY): most of a test file's compile time is
# the test framework's and the standard library's headers, parsed and instantiated again for
# every file. Here the files of one test folder are compiled in groups of a few, one generated
# source per group:
#
#   #include <gtest/gtest.h>            every #include of the group's files, hoisted, in order
#   ...
#   namespace {                         each file in a namespace of its own, so helpers of the
#   namespace dv_unity_3 {              same name in two files (in unnamed namespaces, static)
#   #include "/abs/tests/x/a_test.cpp"   never meet; its own #includes are then no-ops. The
#   }                                   unnamed namespace around it keeps what the file defines
#   }                                   local to the group: a test class whose fixture is in the
#                                       file's unnamed namespace is no outside class with a local
#                                       base (gcc warns of one in an included file)
#
# A file whose text needs the global namespace (an `extern` declaration of a game function or variable, a
# `#define` that would reach the next file) is compiled on its own, as in the plain build. The
# generated sources are rewritten only when their text changes, and every test file is a
# configure dependency, so an edited #include line regroups at the next build.
#
# Each folder's files are shared out into even groups by their size in bytes (a test file's compile
# time follows its length far more than its count): as few groups as keep each within group_bytes,
# the files taken in order. The sources come out largest first (a group's size is its members'),
# so a parallel build starts the longest compiles first and ends on short ones, not on one long
# group left running alone.
#
# dv_test_unity_sources(<out_var> <group_bytes> [DIR <name>] [ANY_FOLDER] <files...>
#                       [RENAME <names...>])
# sets out_var to the sources to compile: the groups are written under unity/ of the current build
# folder, or under <name>/ for a second set of files (the groups of each call replace that folder's
# files). ANY_FOLDER groups files of different folders together, for files that are compiled once
# and never rebuilt one folder at a time.
# RENAME names functions each file may define with C linkage (a fuzz target's entry points): around
# each member of a group each is #defined to a name of that member's own and #undef'd after it, so
# one group holds one of each per member, and an `extern` line naming one keeps no file alone.
function(dv_test_unity_sources out_var group_bytes)
  cmake_parse_arguments(PARSE_ARGV 2 arg "ANY_FOLDER" "DIR" "RENAME")
  set(files ${arg_UNPARSED_ARGUMENTS})
  set(unity_name unity)
  if(arg_DIR)
    set(unity_name ${arg_DIR})
  endif()
  list(SORT files)
  set(unity_dir ${CMAKE_CURRENT_BINARY_DIR}/${unity_name})
  file(MAKE_DIRECTORY ${unity_dir})
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${files})

  # Each source to compile as "<size>|<path>", the size padded to ten digits so that the list
  # sorts by it.
  set(sized "")
  set(dirs "")
  foreach(src IN LISTS files)
    file(SIZE ${src} bytes)
    file(STRINGS ${src} global_lines REGEX "^[ \t]*(extern[ \t]|#[ \t]*define[ \t])")
    if(arg_RENAME)
      list(JOIN arg_RENAME "|" renamed)
      list(FILTER global_lines EXCLUDE REGEX "^[ \t]*extern[ \t].*[^A-Za-z0-9_](${renamed})[ \t]*\\(")
    endif()
    if(global_lines)
      math(EXPR key "1000000000 + ${bytes}")
      list(APPEND sized "${key}|${src}")
      continue()
    endif()
    get_filename_component(dir ${src} DIRECTORY)
    if(arg_ANY_FOLDER)
      set(dir "")
    endif()
    string(MD5 dir_key "${dir}")
    if(NOT dir_key IN_LIST dirs)
      list(APPEND dirs ${dir_key})
      set(members_${dir_key} "")
      set(bytes_${dir_key} 0)
    endif()
    list(APPEND members_${dir_key} ${src})
    math(EXPR bytes_${dir_key} "${bytes_${dir_key}} + ${bytes}")
  endforeach()

  set(group_index 0)
  set(file_index 0)
  set(written "")
  foreach(dir_key IN LISTS dirs)
    # As few groups as keep each within group_bytes; each group closes once it holds its share.
    math(EXPR groups "(${bytes_${dir_key}} + ${group_bytes} - 1) / ${group_bytes}")
    math(EXPR share "(${bytes_${dir_key}} + ${groups} - 1) / ${groups}")
    set(group "")
    set(group_bytes_now 0)
    foreach(src IN LISTS members_${dir_key} ITEMS "<end>")
      if(NOT src STREQUAL "<end>")
        file(SIZE ${src} bytes)
        list(APPEND group ${src})
        math(EXPR group_bytes_now "${group_bytes_now} + ${bytes}")
      endif()
      list(LENGTH group count)
      if(count EQUAL 0 OR (group_bytes_now LESS share AND NOT src STREQUAL "<end>"))
        continue()
      endif()
      math(EXPR key "1000000000 + ${group_bytes_now}")
      if(count EQUAL 1)
        list(APPEND sized "${key}|${group}")
      else()
        # The hoisted #includes: quoted names resolved against the including file's folder
        # when they are found there, so each header is seen as the same file inside the group.
        set(head "// Generated by cmake/test_unity.cmake: a group of test files compiled as one.\n")
        set(body "")
        foreach(member IN LISTS group)
          get_filename_component(member_dir ${member} DIRECTORY)
          file(STRINGS ${member} includes REGEX "^[ \t]*#[ \t]*include[ \t]")
          foreach(line IN LISTS includes)
            # A data file included in the middle of the code (a table's rows, "*.inc") stays
            # where it is: only headers are hoisted.
            if(line MATCHES "\\.inc\"")
              continue()
            endif()
            if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\"")
              set(name ${CMAKE_MATCH_1})
              if(EXISTS ${member_dir}/${name})
                get_filename_component(resolved ${member_dir}/${name} ABSOLUTE)
                set(line "#include \"${resolved}\"")
              endif()
            endif()
            string(APPEND head "${line}\n")
          endforeach()
          foreach(name IN LISTS arg_RENAME)
            string(APPEND body "#define ${name} ${name}_${file_index}\n")
          endforeach()
          string(APPEND body "namespace {\nnamespace dv_unity_${file_index} {\n#include \"${member}\"\n}  // namespace dv_unity_${file_index}\n}  // namespace\n")
          foreach(name IN LISTS arg_RENAME)
            string(APPEND body "#undef ${name}\n")
          endforeach()
          math(EXPR file_index "${file_index} + 1")
        endforeach()
        set(unity_file ${unity_dir}/tests_${group_index}.cpp)
        file(WRITE ${unity_file}.new "${head}${body}")
        execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${unity_file}.new ${unity_file})
        file(REMOVE ${unity_file}.new)
        list(APPEND sized "${key}|${unity_file}")
        list(APPEND written ${unity_file})
        math(EXPR group_index "${group_index} + 1")
      endif()
      set(group "")
      set(group_bytes_now 0)
    endforeach()
  endforeach()
  # Groups left from an earlier configure with more files are removed.
  file(GLOB old ${unity_dir}/tests_*.cpp)
  foreach(f IN LISTS old)
    if(NOT f IN_LIST written)
      file(REMOVE ${f})
    endif()
  endforeach()
  list(SORT sized ORDER DESCENDING)
  set(result "")
  foreach(entry IN LISTS sized)
    string(REGEX REPLACE "^[0-9]+\\|" "" src "${entry}")
    list(APPEND result ${src})
  endforeach()
  set(${out_var} ${result} PARENT_SCOPE)
endfunction()

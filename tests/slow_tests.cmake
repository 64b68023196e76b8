# Read by CTest after the discovered tests (the test folder's TEST_INCLUDE_FILES): every case
# listed in slow_tests.txt gets its seconds as its COST, so that CTest starts the slowest first.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/slow_tests.txt" dv_slow_lines REGEX "^[0-9]+ [^ ]+$")
foreach(dv_line IN LISTS dv_slow_lines)
  string(REPLACE " " ";" dv_parts "${dv_line}")
  list(GET dv_parts 0 dv_cost)
  list(GET dv_parts 1 dv_name)
  set_tests_properties("${dv_name}" PROPERTIES COST ${dv_cost})
endforeach()

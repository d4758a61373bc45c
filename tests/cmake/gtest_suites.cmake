# Run after a test program is linked (cmake -P): lists the program's test suites and writes
# CTEST_FILE, which adds one ctest test per suite running that suite's tests in one process.
# Variables: TEST_EXECUTABLE, CTEST_FILE, PROGRAM (the name the tests are prefixed with),
# LABEL, and TEST_ENVIRONMENT (a list of NAME=VALUE entries).
execute_process(COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
  OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result TIMEOUT 120)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${TEST_EXECUTABLE} --gtest_list_tests failed (${result}):\n${listing}${errors}")
endif()
# A suite starts its line ("Suite." or "Prefix/Suite/0.  # TypeParam = ..."); its tests follow
# indented. Semicolons in the listing's comments would split the lines as a CMake list.
string(REPLACE ";" "," listing "${listing}")
string(REPLACE "\n" ";" lines "${listing}")
set(script "")
foreach(line IN LISTS lines)
  if(line MATCHES "^([^ #]+)\\.( |$)")
    set(suite "${CMAKE_MATCH_1}")
    set(name "${PROGRAM}:${suite}")
    string(APPEND script "add_test([==[${name}]==] [==[${TEST_EXECUTABLE}]==] "
      "[==[--gtest_filter=${suite}.*]==])\n"
      "set_tests_properties([==[${name}]==] PROPERTIES LABELS [==[${LABEL}]==] "
      "ENVIRONMENT [==[${TEST_ENVIRONMENT}]==])\n")
  endif()
endforeach()
if(script STREQUAL "")
  message(FATAL_ERROR "${TEST_EXECUTABLE} lists no test suites:\n${listing}")
endif()
file(WRITE "${CTEST_FILE}" "${script}")

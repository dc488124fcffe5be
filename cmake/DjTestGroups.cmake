# Run after a test program is linked (cmake -P): lists the program's test
# cases and writes a CTest file with one test per test suite, which runs that
# suite's cases in one process (--gtest_filter=Suite.*).
#
# A sanitizer-instrumented test program spends about half a second of CPU
# starting up and shutting down (loading the codec libraries and their
# dependencies, the leak check's scan), far more than most test cases take;
# one process per suite rather than per case removes most of that from the
# suite's run while each suite still shows, passes and fails on its own.
#
# A program run by CTest whose selected cases were all skipped exits with 77
# (see tests/support/TestMain.cpp), which CTest reports as skipped.
#
# The suites named in TEST_SEPARATE_SUITES ("*": all of them), whose cases
# depend on starting in a fresh process, run each case as a test of its own
# ("Suite.Case").
#
# Each test's COST (CTest starts the costliest first while it has no times
# of its own) is its measured time in TEST_COSTS_FILE (cmake/TestCosts.txt),
# or else its number of cases.
#
# Inputs (-D): TEST_EXECUTABLE, TEST_WORKING_DIR, TEST_ENVIRONMENT and
# TEST_LABELS (lists, given to every test), TEST_SEPARATE_SUITES, CTEST_FILE,
# TEST_DISCOVERY_TIMEOUT, TEST_COSTS_FILE, TEST_RESOURCE_GROUPS (optional:
# CTest's RESOURCE_GROUPS of every test) and TEST_RESOURCE_SUITES (optional:
# the suites whose tests alone take TEST_RESOURCE_GROUPS) and
# TEST_COMPUTE_SUITES (optional: the suites whose tests also take the label
# "compute").

cmake_minimum_required (VERSION 3.22)

execute_process (
    COMMAND "${TEST_EXECUTABLE}" --gtest_list_tests
    WORKING_DIRECTORY "${TEST_WORKING_DIR}"
    TIMEOUT ${TEST_DISCOVERY_TIMEOUT}
    OUTPUT_VARIABLE output
    RESULT_VARIABLE result)
if (NOT result EQUAL 0)
    message (FATAL_ERROR "Listing the tests of ${TEST_EXECUTABLE} failed (${result}):\n${output}")
endif()

# Keep semicolons in parameter values out of CMake's list splitting.
string (REPLACE ";" "," output "${output}")
string (REPLACE "\n" ";" lines "${output}")

set (suites "")
foreach (line IN LISTS lines)
    if (line MATCHES "^  ")
        # A case: count it for its suite.
        if (NOT suite STREQUAL "")
            math (EXPR "cases_${suite_index}" "${cases_${suite_index}} + 1")
            string (REGEX REPLACE "^ +([^ ]+).*$" "\\1" case "${line}")
            list (APPEND "case_names_${suite_index}" "${case}")
        endif()
    elseif (line MATCHES "^([^ #]+)\\.( *#.*)?$")
        # A suite ("Name." or "Prefix/Name/0.  # TypeParam = ...").
        set (suite "${CMAKE_MATCH_1}")
        if (suite MATCHES "(^|/)DISABLED_")
            set (suite "")
        else()
            list (LENGTH suites suite_index)
            list (APPEND suites "${suite}")
            set ("cases_${suite_index}" 0)
            set ("case_names_${suite_index}" "")
        endif()
    endif()
endforeach()

# A test name or argument that CMake reads back verbatim.
function (dj_quote out value)
    set (${out} "[==[${value}]==]" PARENT_SCOPE)
endfunction()

list (APPEND TEST_ENVIRONMENT "DJ_TEST_SKIP_EXIT_CODE=77")
dj_quote (environment "${TEST_ENVIRONMENT}")
set (properties_text " ENVIRONMENT ${environment}")
set (compute_labels ${TEST_LABELS} compute)
dj_quote (compute_labels "${compute_labels}")
set (compute_properties_text "${properties_text} LABELS ${compute_labels}")
if (NOT TEST_LABELS STREQUAL "")
    dj_quote (labels "${TEST_LABELS}")
    string (APPEND properties_text " LABELS ${labels}")
endif()
set (resource_text "")
if (NOT "${TEST_RESOURCE_GROUPS}" STREQUAL "")
    dj_quote (groups "${TEST_RESOURCE_GROUPS}")
    set (resource_text " RESOURCE_GROUPS ${groups}")
endif()

# Measured times: "SECONDS NAME" per line.
if (DEFINED TEST_COSTS_FILE AND EXISTS "${TEST_COSTS_FILE}")
    file (STRINGS "${TEST_COSTS_FILE}" cost_lines REGEX "^[0-9]")
    foreach (cost_line IN LISTS cost_lines)
        if (cost_line MATCHES "^([0-9.]+) (.+)$")
            set ("measured_${CMAKE_MATCH_2}" "${CMAKE_MATCH_1}")
        endif()
    endforeach()
endif()

set (script "")
set (index 0)
foreach (suite IN LISTS suites)
    dj_quote (executable "${TEST_EXECUTABLE}")
    if (suite IN_LIST TEST_SEPARATE_SUITES OR "*" IN_LIST TEST_SEPARATE_SUITES)
        set (selections "")
        foreach (case IN LISTS "case_names_${index}")
            list (APPEND selections "${suite}.${case}")
        endforeach()
        set (counted_cost 1)
    else()
        set (selections "${suite}")
        set (counted_cost ${cases_${index}})
    endif()
    if (suite IN_LIST TEST_COMPUTE_SUITES)
        set (suite_properties "${compute_properties_text}")
    else()
        set (suite_properties "${properties_text}")
    endif()
    if (TEST_RESOURCE_SUITES STREQUAL "" OR suite IN_LIST TEST_RESOURCE_SUITES)
        string (APPEND suite_properties "${resource_text}")
    endif()
    foreach (selection IN LISTS selections)
        dj_quote (name "${selection}")
        if (selection STREQUAL suite)
            dj_quote (filter "--gtest_filter=${suite}.*")
        else()
            dj_quote (filter "--gtest_filter=${selection}")
        endif()
        # The longest tests (by measured time, else by number of cases) are
        # started first, so that a long one does not begin last and hold up
        # the end of a parallel run (CTest uses this only until it has
        # timings of its own).
        if (DEFINED "measured_${selection}")
            set (cost "${measured_${selection}}")
        else()
            set (cost ${counted_cost})
        endif()
        string (APPEND script
            "add_test (${name} ${executable} ${filter})\n"
            "set_tests_properties (${name} PROPERTIES WORKING_DIRECTORY [==[${TEST_WORKING_DIR}]==]"
            " COST ${cost} SKIP_RETURN_CODE 77${suite_properties})\n")
    endforeach()
    math (EXPR index "${index} + 1")
endforeach()

file (WRITE "${CTEST_FILE}" "${script}")

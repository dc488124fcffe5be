# Helpers that keep every subsystem's CMakeLists short and alike.

set (DJ_WARNING_FLAGS -Wall -Wextra)

# Precompiled headers: JUCE's module headers dominate the compile time of
# every translation unit, so they are compiled once per configuration (one
# carrier for the libraries and tools, one with the test framework for the
# tests, one of the core modules alone for the fuzzers) and reused by every
# target: loading one costs a unit about half of what parsing the headers
# would.
option (DJ_USE_PCH "Reuse precompiled JUCE and standard headers in every target" ON)
# Clang stamps a precompiled header with its build time, which makes every
# unit that uses it a compiler-cache miss after each rebuild of the header.
if (DJ_USE_PCH AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    add_compile_options ("SHELL:-Xclang -fno-pch-timestamp")
endif()

# dj_use_pch (TARGET KIND): KIND is "common", "test" or "fuzz" (the common
# headers compiled with libFuzzer's coverage instrumentation, which clang
# requires a precompiled header and its users to share).
function (dj_use_pch target kind)
    if (NOT DJ_USE_PCH)
        return()
    endif()
    set (carrier dj_pch_${kind})
    if (NOT TARGET ${carrier})
        add_library (${carrier} STATIC "${PROJECT_SOURCE_DIR}/cmake/pch/PchCarrier.cpp")
        target_include_directories (${carrier} PRIVATE "${PROJECT_SOURCE_DIR}")
        target_compile_options (${carrier} PRIVATE ${DJ_WARNING_FLAGS})
        target_link_libraries (${carrier} PRIVATE dj_juce)
        if (kind STREQUAL "test")
            target_link_libraries (${carrier} PRIVATE GTest::gtest GTest::gmock)
            target_compile_options (${carrier} PRIVATE $<$<CONFIG:Debug>:-O0>)
            target_precompile_headers (${carrier} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/pch/TestHeaders.h")
        else()
            if (kind STREQUAL "fuzz")
                target_compile_options (${carrier} PRIVATE ${DJ_FUZZ_COVERAGE_FLAGS})
                target_precompile_headers (${carrier} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/pch/CommonHeaders.h")
            else()
                target_precompile_headers (${carrier} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/pch/ProjectHeaders.h")
            endif()
        endif()
    endif()
    # Test code is compiled unoptimised in Debug builds, also where the Debug
    # flags optimise the code under test (CI's -O1): the test bodies' macro
    # expansions then compile in less than half the time, and the little work
    # they do themselves (the signal makers, which are optimised per file,
    # aside) costs next to nothing. The carrier and its users must agree, as
    # GCC refuses a precompiled header built at another optimisation level.
    if (kind STREQUAL "test")
        target_compile_options (${target} PRIVATE $<$<CONFIG:Debug>:-O0>)
    endif()
    # A target moved to another carrier (the fuzz build's instrumented
    # libraries) reuses that one alone.
    set_target_properties (${target} PROPERTIES PRECOMPILE_HEADERS_REUSE_FROM ${carrier})
    add_dependencies (${target} ${carrier})
endfunction()

# dj_library (NAME SOURCES ... [DEPENDS target ...])
# A static library for one subsystem. Its include root is the repository
# root, so sources include each other as "Source/Common/Tools/X.h" or by
# relative path.
function (dj_library name)
    cmake_parse_arguments (ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_library (${name} STATIC ${ARG_SOURCES})
    target_include_directories (${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_compile_options (${name} PRIVATE ${DJ_WARNING_FLAGS})
    target_link_libraries (${name} PUBLIC ${ARG_DEPENDS} dj_juce)
    dj_use_pch (${name} common)
endfunction()

# dj_optimize_in_debug (TARGET)
# Signal-processing kernels run sample loops that are many times slower
# unoptimised, and every deck, sampler and analysis test runs through them;
# a Debug build compiles them with -O1 (which keeps ASan's and UBSan's checks
# and the debug lines) so the test suite stays quick on small machines. GCC
# refuses a precompiled header built at another optimisation level, so these
# targets then parse their headers themselves. Where the Debug flags already
# optimise (CI builds everything at -O1) they need nothing of this and keep
# the shared precompiled header.
function (dj_optimize_in_debug target)
    if (CMAKE_CXX_FLAGS_DEBUG MATCHES "(^| )-O([1-3sz]|fast)?( |$)")
        return()
    endif()
    target_compile_options (${target} PRIVATE $<$<CONFIG:Debug>:-O1>)
    set_target_properties (${target} PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
endfunction()

# dj_test (NAME SOURCES ... [DEPENDS target ...] [LABELS label ...]
#          [SEPARATE_SUITES suite ... | SEPARATE_SUITES *] [RESOURCE_GROUPS groups
#          [RESOURCE_SUITES suite ...]])
# One GoogleTest executable registered with CTest, linked with the test kit.
# CTest runs each of its test suites in one process; the cases of a suite
# named in SEPARATE_SUITES ("*": every suite of the program), which need a
# fresh process each, run one by one. RESOURCE_GROUPS (CTest's property) is
# given to each of its tests, or only to those of the suites RESOURCE_SUITES
# names: a run given a file of resource slots (scripts/test) starts no more
# of them at once than the file has slots. The suites COMPUTE_SUITES names
# only compute on generated signals for a long while, waiting for nothing:
# they take the label "compute", which scripts/test runs beside the window
# tests at the lowest priority.
function (dj_test name)
    cmake_parse_arguments (ARG "" "RESOURCE_GROUPS" "SOURCES;DEPENDS;LABELS;SEPARATE_SUITES;RESOURCE_SUITES;COMPUTE_SUITES" ${ARGN})
    add_executable (${name} ${ARG_SOURCES})
    target_compile_options (${name} PRIVATE ${DJ_WARNING_FLAGS})
    target_link_libraries (${name} PRIVATE dj_testkit ${ARG_DEPENDS} GTest::gtest GTest::gmock)
    dj_use_pch (${name} test)
    if ("concurrency" IN_LIST ARG_LABELS)
        set_property (GLOBAL APPEND PROPERTY DJ_CONCURRENCY_TESTS ${name})
    endif()
    # CTest runs each test suite of the program as one test (cmake/DjTestGroups.cmake),
    # listed when the program is built.
    set (ctest_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake")
    add_custom_command (TARGET ${name} POST_BUILD
        BYPRODUCTS "${ctest_file}"
        COMMAND "${CMAKE_COMMAND}"
            -D "TEST_EXECUTABLE=$<TARGET_FILE:${name}>"
            -D "TEST_WORKING_DIR=${CMAKE_CURRENT_BINARY_DIR}"
            -D "TEST_ENVIRONMENT=DJ_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data"
            -D "TEST_LABELS=${ARG_LABELS}"
            -D "TEST_SEPARATE_SUITES=${ARG_SEPARATE_SUITES}"
            -D "CTEST_FILE=${ctest_file}"
            -D "TEST_DISCOVERY_TIMEOUT=60"
            -D "TEST_COSTS_FILE=${PROJECT_SOURCE_DIR}/cmake/TestCosts.txt"
            -D "TEST_RESOURCE_GROUPS=${ARG_RESOURCE_GROUPS}"
            -D "TEST_RESOURCE_SUITES=${ARG_RESOURCE_SUITES}"
            -D "TEST_COMPUTE_SUITES=${ARG_COMPUTE_SUITES}"
            -P "${PROJECT_SOURCE_DIR}/cmake/DjTestGroups.cmake"
        VERBATIM)
    set (include_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake")
    file (WRITE "${include_file}"
        "if (EXISTS \"${ctest_file}\")\n"
        "    include (\"${ctest_file}\")\n"
        "else()\n"
        "    add_test (${name}_NOT_BUILT ${name}_NOT_BUILT)\n"
        "endif()\n")
    set_property (DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()

# dj_benchmark (NAME SOURCES ... [DEPENDS target ...])
function (dj_benchmark name)
    cmake_parse_arguments (ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_executable (${name} ${ARG_SOURCES})
    target_compile_options (${name} PRIVATE ${DJ_WARNING_FLAGS})
    target_link_libraries (${name} PRIVATE ${ARG_DEPENDS} benchmark::benchmark dj_juce dj_bench_home)
    dj_use_pch (${name} common)
    # Each benchmark file is a self-contained program with its own fixtures.
    set_target_properties (${name} PROPERTIES UNITY_BUILD OFF)
endfunction()

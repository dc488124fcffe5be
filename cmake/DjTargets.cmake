# Helpers that keep every subsystem's CMakeLists short and alike.

set (DJ_WARNING_FLAGS -Wall -Wextra)

# Precompiled headers: JUCE's module headers dominate the compile time of
# every translation unit, so they are compiled once per configuration (one
# carrier for the libraries and tools, one with the test framework for the
# tests) and reused by every target. The fuzz build (clang, extra coverage
# flags on some targets) does without.
if (DJ_BUILD_FUZZERS)
    set (_dj_pch_default OFF)
else()
    set (_dj_pch_default ON)
endif()
option (DJ_USE_PCH "Reuse precompiled JUCE and standard headers in every target" ${_dj_pch_default})

# dj_use_pch (TARGET KIND): KIND is "common" or "test".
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
            target_precompile_headers (${carrier} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/pch/TestHeaders.h")
        else()
            target_precompile_headers (${carrier} PRIVATE "${PROJECT_SOURCE_DIR}/cmake/pch/CommonHeaders.h")
        endif()
    endif()
    target_precompile_headers (${target} REUSE_FROM ${carrier})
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
# the sanitizer build compiles them with -O1 (which keeps ASan's and UBSan's
# checks and the debug lines) so the test suite stays quick on small
# machines. The shared precompiled header is built without optimisation,
# which GCC refuses to mix, so these targets parse their headers themselves.
function (dj_optimize_in_debug target)
    target_compile_options (${target} PRIVATE $<$<CONFIG:Debug>:-O1>)
    set_target_properties (${target} PROPERTIES DISABLE_PRECOMPILE_HEADERS ON)
endfunction()

# dj_test (NAME SOURCES ... [DEPENDS target ...] [LABELS label ...]
#          [SEPARATE_SUITES suite ... | SEPARATE_SUITES *])
# One GoogleTest executable registered with CTest, linked with the test kit.
# CTest runs each of its test suites in one process; the cases of a suite
# named in SEPARATE_SUITES ("*": every suite of the program), which need a
# fresh process each, run one by one.
function (dj_test name)
    cmake_parse_arguments (ARG "" "" "SOURCES;DEPENDS;LABELS;SEPARATE_SUITES" ${ARGN})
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
    target_link_libraries (${name} PRIVATE ${ARG_DEPENDS} benchmark::benchmark dj_juce)
    dj_use_pch (${name} common)
    # Each benchmark file is a self-contained program with its own fixtures.
    set_target_properties (${name} PROPERTIES UNITY_BUILD OFF)
endfunction()

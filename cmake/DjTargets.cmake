# Helpers that keep every subsystem's CMakeLists short and alike.

set (DJ_WARNING_FLAGS -Wall -Wextra)

# dj_library (NAME SOURCES ... [DEPENDS target ...])
# A static library for one subsystem. Its include root is the repository
# root, so sources include each other as "Source/Common/Tools/X.h" or by
# relative path.
function (dj_library name)
    cmake_parse_arguments (ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_library (${name} STATIC ${ARG_SOURCES})
    target_include_directories (${name} PUBLIC "${PROJECT_SOURCE_DIR}")
    target_compile_options (${name} PRIVATE ${DJ_WARNING_FLAGS})
    target_link_libraries (${name} PUBLIC ${ARG_DEPENDS})
endfunction()

# dj_test (NAME SOURCES ... [DEPENDS target ...] [LABELS label ...])
# One GoogleTest executable registered with CTest, linked with the test kit.
function (dj_test name)
    cmake_parse_arguments (ARG "" "" "SOURCES;DEPENDS;LABELS" ${ARGN})
    add_executable (${name} ${ARG_SOURCES})
    target_compile_options (${name} PRIVATE ${DJ_WARNING_FLAGS})
    target_link_libraries (${name} PRIVATE dj_testkit ${ARG_DEPENDS} GTest::gtest GTest::gmock)
    if ("concurrency" IN_LIST ARG_LABELS)
        set_property (GLOBAL APPEND PROPERTY DJ_CONCURRENCY_TESTS ${name})
    endif()
    gtest_discover_tests (${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES LABELS "${ARG_LABELS}" ENVIRONMENT "DJ_TEST_DATA=${PROJECT_SOURCE_DIR}/tests/data")
endfunction()

# dj_benchmark (NAME SOURCES ... [DEPENDS target ...])
function (dj_benchmark name)
    cmake_parse_arguments (ARG "" "" "SOURCES;DEPENDS" ${ARGN})
    add_executable (${name} ${ARG_SOURCES})
    target_compile_options (${name} PRIVATE ${DJ_WARNING_FLAGS})
    target_link_libraries (${name} PRIVATE ${ARG_DEPENDS} benchmark::benchmark)
endfunction()

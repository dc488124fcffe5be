# Applies DJ_SANITIZE to every target of the project (and the JUCE library).
if (DJ_SANITIZE)
    set (_dj_san_flags "")
    foreach (_san IN LISTS DJ_SANITIZE)
        list (APPEND _dj_san_flags "-fsanitize=${_san}")
    endforeach()
    list (APPEND _dj_san_flags -fno-omit-frame-pointer)
    if ("undefined" IN_LIST DJ_SANITIZE)
        list (APPEND _dj_san_flags -fno-sanitize-recover=undefined)
    endif()
    add_compile_options (${_dj_san_flags})
    add_link_options (${_dj_san_flags})
    if ("address" IN_LIST DJ_SANITIZE)
        # A position-independent ASan executable spends half of its start-up
        # (about half a second for a test program) relocating itself, and
        # every test case starts its program anew: these builds are never
        # shipped, so their programs are linked at a fixed address.
        add_link_options ($<$<STREQUAL:$<TARGET_PROPERTY:TYPE>,EXECUTABLE>:-no-pie>)
        # The test programs interpose malloc and the other C functions the
        # audio thread must not call, forwarding to the next definition
        # (tests/support/RealtimeGuard.cpp). Clang links its sanitizer
        # runtime into each program, where that next definition would be the
        # C library's and the runtime's allocator would be bypassed; linked
        # as a shared library (as GCC links its own) the runtime comes next.
        if (CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND NOT DJ_BUILD_FUZZERS)
            execute_process (COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=libclang_rt.asan-${CMAKE_SYSTEM_PROCESSOR}.so
                             OUTPUT_VARIABLE _dj_asan_runtime OUTPUT_STRIP_TRAILING_WHITESPACE)
            get_filename_component (_dj_asan_runtime_dir "${_dj_asan_runtime}" DIRECTORY)
            add_link_options (-shared-libsan "LINKER:-rpath,${_dj_asan_runtime_dir}")
        endif()
    endif()
    if ("thread" IN_LIST DJ_SANITIZE AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
        # ThreadSanitizer does not model a standalone fence, and GCC says so
        # at every std::atomic_thread_fence (-Wtsan), in each unit that
        # includes one. This build cannot check the orderings those fences
        # give (the gain ramps, the published cue state, the output unit's
        # and the Beatport readers' tables, the jog screen's hand-over): the
        # note names no fault, and sixteen of it in every such build would bury the
        # warnings that do. (A GCC before 12, which has no such warning,
        # ignores the option.)
        add_compile_options (-Wno-tsan)
    endif()
    message (STATUS "Sanitizers: ${DJ_SANITIZE}")
endif()

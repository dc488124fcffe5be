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
    endif()
    message (STATUS "Sanitizers: ${DJ_SANITIZE}")
endif()

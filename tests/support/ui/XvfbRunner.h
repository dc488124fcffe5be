#pragma once

#include <juce_core/juce_core.h>

namespace testkit
{

// Gives a window test program an X display: without DISPLAY it runs itself
// again under `xvfb-run` with one 1400 × 800 × 24 screen (the child gets
// DJ_XVFB_CHILD=1 so it never nests). Listing the tests (--gtest_list_tests)
// needs no display and is left alone.
struct XvfbRunner
{
    static constexpr const char* screen = "1400x800x24";

    enum class Outcome { displayPresent, noXvfb };

    // Returns when this process has a display (or listing needs none), or
    // with noXvfb when neither DISPLAY nor xvfb-run is there; otherwise the
    // program is replaced by the xvfb-run one and this never returns.
    static Outcome ensureDisplay (int argc, char** argv);

    static bool xvfbAvailable();
};

} // namespace testkit

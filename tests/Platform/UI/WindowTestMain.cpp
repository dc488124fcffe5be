// Entry of the window tests: they run with a JUCE application object in
// place (JUCE installs its X error handler only for applications; without it
// a window under Xvfb dies on the first X error). The tests run straight
// from main on the message thread rather than from a posted message inside
// the application's loop: a quit posted after message loops nested in a
// message was at times never delivered. Without a display the program runs
// itself again under xvfb-run; with neither, the tests skip and say why.

#include "WindowTestMain.h"

#include "support/ui/XvfbRunner.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <dlfcn.h>
#include <vector>

// The X libraries keep per-connection state that they free only when the
// process ends; JUCE loads them itself and unloads them at shutdown, which
// would hide where those blocks came from. They stay loaded (see main), so
// the leak checker can name them and leave them out.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libX11.so\nleak:libxcb.so\nleak:libXext.so\nleak:libXrandr.so\nleak:libXcursor.so\n"
           "leak:libXinerama.so\nleak:libXrender.so\nleak:libXfixes.so\nleak:_dl_map_object_deps\n";
}

namespace
{
bool displayAvailable = true;

class WindowTestApplication : public juce::JUCEApplicationBase
{
public:
    const juce::String getApplicationName() override { return "UiWindowTests"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }
    void anotherInstanceStarted (const juce::String&) override {}
    void suspended() override {}
    void resumed() override {}
    void systemRequestedQuit() override { quit(); }
    void unhandledException (const std::exception*, const juce::String&, int) override {}
    void shutdown() override {}

    void initialise (const juce::String&) override {}
};

juce::JUCEApplicationBase* createApplication() { return new WindowTestApplication(); }
} // namespace

namespace testkit
{
bool windowTestsHaveADisplay() { return displayAvailable; }
} // namespace testkit

int main (int argc, char** argv)
{
    // GoogleTest takes its own flags out of argv: the run under xvfb-run
    // gets the arguments as given, or a CTest case (--gtest_filter) would
    // run every test of the program.
    std::vector<char*> given (argv, argv + argc);
    ::testing::InitGoogleTest (&argc, argv);
    if (::testing::GTEST_FLAG (list_tests))
        return RUN_ALL_TESTS();

    if (testkit::XvfbRunner::ensureDisplay (int (given.size()), given.data()) == testkit::XvfbRunner::Outcome::noXvfb)
    {
        displayAvailable = false;
        juce::ScopedJuceInitialiser_GUI juce;
        return RUN_ALL_TESTS();
    }
    for (auto* library : { "libX11.so.6", "libXext.so.6", "libXrandr.so.2", "libXcursor.so.1", "libXinerama.so.1",
                           "libXrender.so.1", "libXfixes.so.3" })
        dlopen (library, RTLD_NOW | RTLD_NODELETE);

    juce::JUCEApplicationBase::createInstance = &createApplication;
    juce::ScopedJuceInitialiser_GUI juce;
    const std::unique_ptr<juce::JUCEApplicationBase> application (createApplication());
    return RUN_ALL_TESTS();
}

// Test entry: the main thread becomes the JUCE message thread, so tests can
// post messages and pump the loop with testkit::pumpMessages().

#include "support/TemporaryFolder.h"

#include "Source/Common/Tools/LivenessRegistry.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

// The dynamic loader's own bookkeeping, allocated when the C library loads its
// unwinder on first need (for instance when a worker that never returns is
// abandoned), is reached only through the loader and is not a leak of ours.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:_dl_map_object_deps\n";
}

int main (int argc, char** argv)
{
    // The application's documents (library, analysis files, recordings) and
    // settings default to the user's data and configuration folders; a test
    // program and every program it starts use folders of their own instead,
    // removed at the end. A test that names its own folder still does.
    const testkit::TemporaryFolder home;
    for (const char* variable : { "XDG_DATA_HOME", "XDG_CONFIG_HOME" })
    {
        const auto folder = home.file (variable);
        folder.createDirectory();
        ::setenv (variable, folder.getFullPathName().toRawUTF8(), 1);
    }

    ::testing::InitGoogleTest (&argc, argv);
    juce::ScopedJuceInitialiser_GUI juce;
    const int result = RUN_ALL_TESTS();

    // A full liveness registry would make live objects fail their checks
    // quietly; no test program may come near it.
    if (vqxfrm::LivenessRegistry::hasOverflowed())
    {
        std::fprintf (stderr, "The liveness registry overflowed\n");
        return 1;
    }

    // CTest runs a whole test suite in one process: when every case it
    // selected was skipped, the exit code it names says so, and the run
    // reports the suite skipped rather than passed.
    const auto& unit = *::testing::UnitTest::GetInstance();
    if (const char* skipCode = std::getenv ("DJ_TEST_SKIP_EXIT_CODE");
        skipCode != nullptr && result == 0 && unit.test_to_run_count() > 0
        && unit.skipped_test_count() == unit.test_to_run_count())
        return std::atoi (skipCode);
    return result;
}

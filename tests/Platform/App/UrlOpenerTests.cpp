#include "Source/Platform/App/UrlOpener.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using platform::UrlOpener;

namespace
{
// An opener of the test's own: it writes its argument count and its last
// argument to the file named by its first argument.
struct RecordingOpener
{
    RecordingOpener()
    {
        script.replaceWithText ("#!/bin/sh\nprintf '%s\\n%s' \"$#\" \"$2\" > \"$1.part\" && mv \"$1.part\" \"$1\"\n", false, false, "\n");
        script.setExecutePermission (true);
        UrlOpener::setCommand ({ script.getFullPathName(), record.getFullPathName() });
    }

    ~RecordingOpener() { UrlOpener::setCommand ({}); }

    // The lines the opener wrote, once it has run (empty if it never does).
    juce::StringArray waitForRecord()
    {
        for (int i = 0; i < 1000 && ! record.existsAsFile(); ++i)
            std::this_thread::sleep_for (std::chrono::milliseconds (10));
        auto lines = juce::StringArray::fromLines (record.loadFileAsString());
        record.deleteFile();
        return lines;
    }

    testkit::TemporaryFolder folder;
    juce::File script = folder.file ("opener.sh");
    juce::File record = folder.file ("record");
};
} // namespace

TEST (UrlOpener, AUrlReachesTheOpenerAsOneArgumentUninterpreted)
{
    RecordingOpener opener;
    const char* urls[] = {
        "https://example.com/",
        "mailto:support@example.com?subject=Deck%20A",
        "https://example.com/a;touch$IFS.pwned$(touch%20pwned)&b='x'#frag",
        "x-app+1.0:payload*!",
    };
    for (auto* url : urls)
    {
        ASSERT_TRUE (UrlOpener::open (url)) << url;
        EXPECT_EQ (opener.waitForRecord(), juce::StringArray ("2", url)) << url;
    }
    EXPECT_FALSE (juce::File::getCurrentWorkingDirectory().getChildFile ("pwned").exists());
    EXPECT_FALSE (opener.folder.file ("pwned").exists());
}

TEST (UrlOpener, TextThatIsNoUrlDoesNothing)
{
    RecordingOpener opener;
    const juce::String texts[] = {
        "",
        "example.com",
        ":nothing",
        "https:",
        "-option:value",
        "1http://example.com",
        "ht tp://example.com",
        "https://example.com/a b",
        "https://example.com/\n",
        "https://example.com/<script>",
        "https://example.com/%zz",
        "https://example.com/%4",
        juce::String::fromUTF8 ("https://ex\xc3\xa4mple.com/"),
    };
    for (auto& text : texts)
    {
        EXPECT_FALSE (UrlOpener::isUrl (text)) << text;
        EXPECT_FALSE (UrlOpener::open (text)) << text;
    }
    EXPECT_FALSE (opener.record.exists());
}

TEST (UrlOpener, DefaultsToXdgOpenAndReportsACommandThatCannotStart)
{
    EXPECT_EQ (UrlOpener::getCommand(), juce::StringArray ("xdg-open"));
    UrlOpener::setCommand ({ "/nonexistent/opener" });
    EXPECT_FALSE (UrlOpener::open ("https://example.com/"));
    UrlOpener::setCommand ({});
    EXPECT_EQ (UrlOpener::getCommand(), juce::StringArray ("xdg-open"));
}

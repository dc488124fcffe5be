/*
 * Runs UrlOpener against a recording opener and checks what reaches the launched command. Valid
 * URLs must arrive unchanged as one argument, and malformed text must be refused before anything
 * is launched. The command is static state shared by the tests, so a test that changes it has to
 * put the default back.
 */
#include "Source/Platform/App/UrlOpener.h"
#include "support/RecordingUrlOpener.h"

#include <gtest/gtest.h>

using platform::UrlOpener;

using RecordingOpener = testkit::RecordingUrlOpener;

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
    // A file of this name in either folder would show that part of the third URL had been run as a
    // command.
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
    // One opener serves the whole loop, so a single launch for any of the texts would leave a
    // record here.
    EXPECT_FALSE (opener.record.exists());
}

TEST (UrlOpener, DefaultsToXdgOpenAndReportsACommandThatCannotStart)
{
    EXPECT_EQ (UrlOpener::getCommand(), juce::StringArray ("xdg-open"));
    UrlOpener::setCommand ({ "/nonexistent/opener" });
    EXPECT_FALSE (UrlOpener::open ("https://example.com/"));
    // An empty command restores the default; without this, later tests in the process would try to
    // launch the nonexistent path.
    UrlOpener::setCommand ({});
    EXPECT_EQ (UrlOpener::getCommand(), juce::StringArray ("xdg-open"));
}

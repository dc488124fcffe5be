// A deck's Beatport download whose progress sink is gone shows its progress
// in a modal window: a real window under Xvfb (the program runs itself under
// xvfb-run when there is no display), the track fetched through the
// registry's Beatport service from a real TLS server on 127.0.0.1.

#include "Common/Streaming/Beatport/BeatportWorld.h"

#include "Source/streaming/Beatport/BeatportThreadWithProgressWindow.h"
#include "support/MessageThread.h"
#include "tests/Platform/UI/WindowTestMain.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{

using beatporttest::BeatportWorld;
using Window = beatport::BeatportThreadWithProgressWindow;

struct Deck : juce::MessageListener
{
    void handleMessage (const juce::Message&) override { ++answers; }
    std::atomic<int> answers { 0 };
};

juce::AlertWindow* shownWindow()
{
    auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Component::getCurrentlyModalComponent());
    return alert != nullptr && alert->getName() == Window::kTitle && alert->isShowing() ? alert : nullptr;
}

// The window's button named `text`.
juce::Button* buttonOf (juce::AlertWindow& alert, const juce::String& text)
{
    for (auto* child : alert.getChildren())
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;
    return nullptr;
}

TEST (BeatportWindow, ADownloadWithoutItsSinkShowsAModalWindowThatClosesWhenTheTrackIsInOrOnCancel)
{
    if (! testkit::windowTestsHaveADisplay())
        GTEST_SKIP() << "no X display and no xvfb-run";
    auto& world = BeatportWorld::get();
    auto& manager = world.manager();
    const auto bytes = testkit::makeAacM4a (6.0);
    ASSERT_FALSE (bytes.empty());

    struct Case
    {
        juce::int64 id;
        bool cancel;
    };
    // The server may still send a cancelled track's bytes after the case:
    // the gates live as long as the program.
    static testkit::ByteGate gates[2];
    for (const auto& c : { Case { 1131, false }, Case { 1132, true } })
    {
        SCOPED_TRACE (c.id);
        auto& gate = gates[c.cancel ? 1 : 0];
        world.serveTrack (c.id, bytes, &gate);
        const auto location = BeatportWorld::path (c.id);
        Deck deck;
        manager.requestDownload (location, 0, &deck, new juce::Message(), nullptr);
        ASSERT_TRUE (testkit::pumpMessagesUntil ([] { return shownWindow() != nullptr; }, 30000));
        auto* alert = shownWindow();
        EXPECT_EQ (alert->getNumButtons(), 1);
        auto* cancel = buttonOf (*alert, Window::kCancel);
        ASSERT_NE (cancel, nullptr);

        if (c.cancel)
        {
            // "Cancel": the window closes and the download ends without
            // answering the deck.
            cancel->triggerClick();
            EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return shownWindow() == nullptr && manager.getRunningCount() == 0; }, 30000));
            testkit::pumpMessages (300);
            EXPECT_EQ (deck.answers.load(), 0);
            EXPECT_FALSE (BeatportWorld::store().isComplete (location));
            gate.allow (bytes.size());
        }
        else
        {
            // The track comes in: the deck is answered and the window closes
            // by itself.
            gate.allow (bytes.size());
            EXPECT_TRUE (testkit::pumpMessagesUntil ([&] { return shownWindow() == nullptr && deck.answers.load() == 1; }, 30000));
            EXPECT_TRUE (BeatportWorld::store().isComplete (location));
        }
        ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return manager.getRunningCount() + manager.getPendingCount() == 0; }, 30000));
    }
}

} // namespace

/*
 * Raises cautions by code or by text on a headless screen and checks the alert presented there.
 * CautionAlert keeps its current alert in one shared slot: a new caution replaces what the slot
 * holds, and a button clears it before running its action. A caution raised on another thread
 * reaches the slot once the main thread handles its messages. The slot outlives a single test, so
 * the fixture empties it before and after each one.
 */
#include "Source/Platform/UI/Button.h"
#include "Source/screens/deck/CautionAlert.h"
#include "Source/screens/shell/Texts.h"

#include "support/MessageThread.h"
#include "support/ui/HeadlessScreen.h"

#include <gtest/gtest.h>

#include <thread>

using deck::CautionAlert;

namespace
{
// Null when nothing is presented or when the presented controller is not an alert, so tests can
// also use it to check that the screen is clear.
ui::AlertController* shownAlert (testkit::HeadlessScreen& screen)
{
    return dynamic_cast<ui::AlertController*> (screen.root().presentedViewController());
}

juce::StringArray actionTitles (const ui::AlertController& alert)
{
    juce::StringArray titles;
    for (const auto& action : alert.actions())
        titles.add (action.title);
    return titles;
}

// Taps the alert's button of that title.
void tapAction (testkit::HeadlessScreen& screen, ui::AlertController& alert, const juce::String& title)
{
    auto* button = alert.buttonFor (title);
    ASSERT_NE (button, nullptr) << title;
    // Layout gives the button its frame before the centre is computed; the time advanced after the
    // tap lets the alert finish closing.
    screen.window().layoutIfNeeded();
    screen.tapAt (button->convertPointTo (button->getBounds().getCentre(), nullptr));
    screen.advance (0.5);
}

struct CautionScreen
{
    CautionScreen() { CautionAlert::cautionAlertSlot().alert = nullptr; }
    // Runs before the screen member is destroyed, so the slot lets go of its alert while the
    // screen still exists.
    ~CautionScreen() { CautionAlert::cautionAlertSlot().alert = nullptr; }
    testkit::HeadlessScreen screen;
};
} // namespace

TEST (CautionAlert, ASecondCautionReplacesTheFirst)
{
    CautionScreen s;
    CautionAlert::show (1006);
    // A shared pointer of the test's own keeps the first alert alive after the slot moves on, so
    // it can still be compared and asked whether it is presented.
    auto first = CautionAlert::cautionAlertSlot().alert;
    ASSERT_NE (first, nullptr);
    EXPECT_EQ (shownAlert (s.screen), first.get());

    CautionAlert::show (1011);
    auto second = CautionAlert::cautionAlertSlot().alert;
    ASSERT_NE (second, nullptr);
    EXPECT_NE (second, first);
    EXPECT_EQ (shownAlert (s.screen), second.get());
    EXPECT_EQ (second->message, shell::Texts::get ("CautionLoadUnsupportFile"));
    EXPECT_EQ (first->presentingViewController(), nullptr);

    // Its button clears the slot, so the next caution dismisses nothing.
    tapAction (s.screen, *second, "OK");
    EXPECT_EQ (CautionAlert::cautionAlertSlot().alert, nullptr);
    EXPECT_EQ (shownAlert (s.screen), nullptr);
}

TEST (CautionAlert, TitlesAndTextsByCode)
{
    struct Row
    {
        int code;
        juce::String title, message;
    };
    // 1032 is the one code here with a title. The last four have neither title nor message, yet
    // each must still bring up an alert with its OK button.
    const Row rows[] = {
        { 1032, shell::Texts::get ("CommonError"), shell::Texts::get ("CautionCheckSettingNetwork") },
        { 1000, {}, shell::Texts::get ("CautionSlipwhileHotCueSampler") },
        { 1005, {}, shell::Texts::get ("CautionControlWhileSlicer") },
        { 1015, {}, "Master Volume is disabled. Control the master volume with the connected DJ equipment." },
        { 1035, {}, shell::Texts::get ("Caution_StreamingServerNetworkError") },
        { 1029, {}, {} },
        { 1031, {}, {} },
        { 999, {}, {} },
        { 1036, {}, {} },
    };
    CautionScreen s;
    for (const auto& row : rows)
    {
        // No alert is tapped away between the rows; each caution has to replace the one before it.
        CautionAlert::show (row.code);
        auto* alert = shownAlert (s.screen);
        ASSERT_NE (alert, nullptr) << row.code;
        EXPECT_EQ (alert->title, row.title) << row.code;
        EXPECT_EQ (alert->message, row.message) << row.code;
        EXPECT_EQ (actionTitles (*alert), juce::StringArray { "OK" }) << row.code;
    }
}

TEST (CautionAlert, TwoButtonFormTakesDefaultTextsAndRunsItsActionAfterClearingTheSlot)
{
    CautionScreen s;
    int seconds = 0;
    bool slotEmptyInAction = false;
    // Empty button texts fall back to "Cancel" and "OK", and the action belongs to the second
    // button. It records whether the slot was already empty when it ran.
    CautionAlert::show (1004, {}, {}, {}, [&] {
        ++seconds;
        slotEmptyInAction = CautionAlert::cautionAlertSlot().alert == nullptr;
    });
    auto* alert = shownAlert (s.screen);
    ASSERT_NE (alert, nullptr);
    EXPECT_EQ (actionTitles (*alert), (juce::StringArray { "Cancel", "OK" }));
    tapAction (s.screen, *alert, "OK");
    EXPECT_EQ (seconds, 1);
    EXPECT_TRUE (slotEmptyInAction);

    // Button texts are passed as keys and looked up: "CommonButtunNo" appears as "No". showMessage
    // further down takes the text itself.
    CautionAlert::show (1004, "CommonButtunNo", "CommonButtunDone", {}, {});
    EXPECT_EQ (actionTitles (*shownAlert (s.screen)), (juce::StringArray { "No", "Done" }));
    tapAction (s.screen, *shownAlert (s.screen), "No"); // an empty action only clears the slot
    EXPECT_EQ (CautionAlert::cautionAlertSlot().alert, nullptr);

    CautionAlert::showMessage ("A text of its own");
    EXPECT_EQ (shownAlert (s.screen)->message, "A text of its own");
    EXPECT_EQ (shownAlert (s.screen)->title, "");
}

TEST (CautionAlert, ACautionRaisedOnAWorkerShowsOnTheMainThread)
{
    CautionScreen s;
    std::thread worker ([] { CautionAlert::show (1012); });
    // After the join, show() has returned on the worker, so an empty slot proves that the alert
    // was put off and not merely late. Pumping the main thread's messages then brings it up.
    worker.join();
    EXPECT_EQ (CautionAlert::cautionAlertSlot().alert, nullptr); // not yet: it waits for the main thread
    ASSERT_TRUE (testkit::pumpMessagesUntil ([] { return CautionAlert::cautionAlertSlot().alert != nullptr; }));
    ASSERT_NE (shownAlert (s.screen), nullptr);
    EXPECT_EQ (shownAlert (s.screen)->message, shell::Texts::get ("Caution_UnableLoadFile"));
}

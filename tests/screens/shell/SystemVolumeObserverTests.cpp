// The zero-volume warning over a scripted system volume: which volumes warn,
// one warning at a time, and a change reported on another thread shown on
// the main thread.

#include "Source/Platform/SystemVolume/AlsaSystemVolume.h"
#include "Source/Platform/SystemVolume/ScriptedSystemVolume.h"
#include "Source/Platform/UI/Button.h"
#include "Source/screens/shell/SystemVolumeObserver.h"
#include "Source/screens/shell/Texts.h"

#include "support/MessageThread.h"
#include "support/ui/HeadlessScreen.h"

#include <gtest/gtest.h>

#include <thread>

using shell::SystemVolumeObserver;

namespace
{
// Puts a scripted volume under the shared observer and gives it a headless screen to warn on. The
// observer is shared by the tests, so both ends of this object's life close a warning that may be
// up.
struct VolumeScreen
{
    VolumeScreen()
    {
        // Installed at 0.5 before the check that follows, so that check starts the observing
        // without raising a warning of its own.
        platform::SystemVolume::shared().install (volume);
        observer.checkVolumeAndShowMessageIfNeed(); // made, and observing
        closeWarning();
    }
    ~VolumeScreen()
    {
        // Closing taps a button on the screen, so it happens here, while the members still exist.
        closeWarning();
        platform::SystemVolume::shared().install (nullptr);
    }
    // The alert as the screen presents it, or null when nothing or another kind of controller is
    // up. Tests compare it with the observer's own alert to show that both agree.
    ui::AlertController* shownAlert() { return dynamic_cast<ui::AlertController*> (screen.root().presentedViewController()); }
    // Closes the warning as a user would, by tapping OK, and does nothing when none is up.
    void closeWarning()
    {
        if (auto alert = observer.shownAlert())
        {
            auto* ok = alert->buttonFor (shell::Texts::get ("CommonButtunOK"));
            ASSERT_NE (ok, nullptr);
            // The button needs its final frame before its centre is worked out for the tap.
            screen.window().layoutIfNeeded();
            screen.tapAt (ok->convertPointTo (ok->getBounds().getCentre(), nullptr));
            screen.advance (0.5);
        }
    }

    testkit::HeadlessScreen screen;
    std::shared_ptr<platform::ScriptedSystemVolume> volume = std::make_shared<platform::ScriptedSystemVolume> (0.5f);
    SystemVolumeObserver& observer = SystemVolumeObserver::sharedManager();
};
} // namespace

TEST (SystemVolumeObserver, OnlyAZeroVolumeWarns)
{
    VolumeScreen s;
    // The limit lies between 1.0e-8 and 0.0625: a volume that is zero but for a rounding remainder
    // warns, a low but real one does not.
    for (const auto& [volume, warns] : { std::pair (0.0f, true), std::pair (0.0625f, false), std::pair (1.0e-8f, true),
                                         std::pair (1.0f, false) })
    {
        s.volume->setVolume (volume);
        EXPECT_EQ (s.observer.isShowing(), warns) << volume;
        EXPECT_EQ (s.shownAlert() != nullptr, warns) << volume;
        if (warns)
        {
            EXPECT_EQ (s.shownAlert()->message, shell::Texts::get ("Caution_Muteness"));
            EXPECT_EQ (s.shownAlert()->title, "");
        }
        s.closeWarning();
        EXPECT_FALSE (s.observer.isShowing());
    }
    // The first check reads the volume as it stands.
    s.volume->setVolume (0.0625f);
    s.observer.checkVolumeAndShowMessageIfNeed();
    EXPECT_FALSE (s.observer.isShowing());
    // Swaps in another source already at zero, so the warning comes from the check reading the
    // volume and not from a reported change.
    platform::SystemVolume::shared().install (std::make_shared<platform::ScriptedSystemVolume> (0.0f));
    s.observer.checkVolumeAndShowMessageIfNeed();
    EXPECT_TRUE (s.observer.isShowing());
}

TEST (SystemVolumeObserver, ZerosWhileTheWarningIsUpShowOneAndAfterOkTheNextShows)
{
    VolumeScreen s;
    s.volume->setVolume (0.0f);
    // Keeps the first alert alive past its closing, so the comparison further down cannot meet a
    // new alert at the same address.
    const auto first = s.observer.shownAlert();
    ASSERT_NE (first, nullptr);
    s.volume->setVolume (0.0f);
    s.volume->setVolume (0.0f);
    EXPECT_EQ (s.observer.shownAlert(), first);
    EXPECT_EQ (s.shownAlert(), first.get());

    s.closeWarning();
    EXPECT_EQ (s.shownAlert(), nullptr);
    // The volume was at zero all along; it is the new report after OK that brings the next
    // warning.
    s.volume->setVolume (0.0f);
    ASSERT_NE (s.observer.shownAlert(), nullptr);
    EXPECT_NE (s.observer.shownAlert(), first);
    EXPECT_EQ (s.shownAlert(), s.observer.shownAlert().get());
}

TEST (SystemVolumeObserver, AZeroReportedOnAnotherThreadWarnsOnTheMainThread)
{
    VolumeScreen s;
    std::thread mixer ([&] { s.volume->setVolume (0.0f); });
    // After the join the report is complete, yet no messages have been pumped here, so a warning
    // already showing would have been raised on the mixer thread.
    mixer.join();
    EXPECT_FALSE (s.observer.isShowing()); // not yet: it waits for the main thread
    EXPECT_EQ (s.shownAlert(), nullptr);
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return s.observer.isShowing(); }));
    EXPECT_NE (s.shownAlert(), nullptr);
}

TEST (AlsaSystemVolume, ReadsTheCardsPlaybackVolumeWhenThereIsOne)
{
    juce::String whyNot;
    auto alsa = platform::AlsaSystemVolume::create ("default", &whyNot);
    // A machine without a mixer skips the test with the reason given, instead of failing it.
    if (alsa == nullptr)
        GTEST_SKIP() << "no ALSA mixer here: " << whyNot;
    const float volume = alsa->getOutputVolume();
    EXPECT_GE (volume, 0.0f);
    EXPECT_LE (volume, 1.0f);
    alsa->start();
    alsa->stop();
}

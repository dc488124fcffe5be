#include "Source/Platform/Foundation/NotificationCenter.h"
#include "Source/settings/PreferenceNotification.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace
{
// Records which of its operations were called, in order, into `log`.
struct RecordingListener : PreferenceListener
{
    explicit RecordingListener (std::vector<juce::String>& logTo) : log (logTo) {}
    std::vector<juce::String>& log;
    void audioSplitChanged() override { log.push_back ("audioSplit"); }
    void cueMasterRatioChanged() override { log.push_back ("cueMasterRatio"); }
    void autoGainChanged() override { log.push_back ("autoGain"); }
    void eqTrimChanged() override { log.push_back ("eqTrim"); }
    void quantizeSizeChanged() override { log.push_back ("quantizeSize"); }
    void crossFaderCurveChanged() override { log.push_back ("crossFaderCurve"); }
    void deckCuePointJumpChanged() override { log.push_back ("deckCuePointJump"); }
    void autoCueChanged() override { log.push_back ("autoCue"); }
    void eqParameterResetChanged() override { log.push_back ("eqParameterReset"); }
    void deckLoadLockChanged() override { log.push_back ("deckLoadLock"); }
    void tempoDetectionRangeChanged() override { log.push_back ("tempoDetectionRange"); }
    void playStopTimeChanged() override { log.push_back ("playStopTime"); }
    void recordFormatChanged() override { log.push_back ("recordFormat"); }
    void countUnitChanged() override { log.push_back ("countUnit"); }
    void pointSyncChanged() override { log.push_back ("pointSync"); }
    void coverArtModeChanged() override { log.push_back ("coverArtMode"); }
    void jogAnimationChanged() override { log.push_back ("jogAnimation"); }
    void waveColorChanged() override { log.push_back ("waveColor"); }
    void browseiCloudChanged() override { log.push_back ("browseiCloud"); }
    void kztFennickChanged() override { log.push_back ("kztFennick"); }
    void cfxChanged() override { log.push_back ("cfx"); }
    void backSpinLengthChanged() override { log.push_back ("backSpinLength"); }
    void demoModeChanged() override { log.push_back ("demoMode"); }
};

// Every preference notification posted, into `log`, while alive.
struct PostedNames
{
    explicit PostedNames (std::vector<juce::String>& logTo)
    {
        for (const char* name : kNames)
            platform::NotificationCenter::defaultCenter().addObserver (
                this, name, nullptr, [&logTo] (const platform::Notification& n) { logTo.push_back ("posted " + n.name); });
    }
    ~PostedNames() { platform::NotificationCenter::defaultCenter().removeObserver (this); }
    static constexpr const char* kNames[] = {
        "PreferenceNotificationWaveColorChanged", "PreferenceNotificationQuantizeSizeChanged",
        "PreferenceNotificationTempoDetectionRangeChanged", "PreferenceNotificationCrossfaderCurveChanged",
        "PreferenceNotificationDeckPlayPauseTimeChanged", "PreferenceNotificationRecordFormatChanged",
        "PreferenceNotificationAudioSplitChanged", "PreferenceNotificationEQAutoGainChanged",
        "PreferenceNotificationDeckCuePointJumpChanged", "PreferenceNotificationAutoCueChanged",
        "PreferenceNotificationEQParameterResetChanged", "PreferenceNotificationDeckLoadLockChanged",
        "PreferenceNotificationCoverArtModeChanged", "PreferenceNotificationJogAnimationChanged",
        "PreferenceNotificationBrowseiCloudChanged", "PreferenceNotificationKZTFennickChanged",
        "PreferenceNotificationTiko4CFXChanged", "PerferenceNotificationCKZTFennickBackSpinLengthChanged",
        "PerferenceNotificationCKZTFennickDemoModeChanged"
    };
};
} // namespace

TEST (PreferenceNotification, EachTitlePostsItsNameThenCallsItsListenerOperation)
{
    std::vector<juce::String> log;
    RecordingListener listener (log);
    PreferenceNotification::addListener (&listener);
    PostedNames names (log);
    struct Case
    {
        const char* title;
        const char* name; // null: nothing
        const char* callback;
    };
    const Case cases[] = {
        { "Wave Color", "PreferenceNotificationWaveColorChanged", "waveColor" },
        { "Quantize Size", "PreferenceNotificationQuantizeSizeChanged", "quantizeSize" },
        { "Tempo Detection Range", "PreferenceNotificationTempoDetectionRangeChanged", "tempoDetectionRange" },
        { "Cross Fader Curve", "PreferenceNotificationCrossfaderCurveChanged", "crossFaderCurve" },
        { "PlayTime", "PreferenceNotificationDeckPlayPauseTimeChanged", "playStopTime" },
        { "StopTime", "PreferenceNotificationDeckPlayPauseTimeChanged", "playStopTime" },
        { "RecordFormat", "PreferenceNotificationRecordFormatChanged", "recordFormat" },
        { "Audio Split", "PreferenceNotificationAudioSplitChanged", "audioSplit" },
        { "Cue/Master ratio", "PreferenceNotificationAudioSplitChanged", "cueMasterRatio" },
        { "Auto Gain", "PreferenceNotificationEQAutoGainChanged", "autoGain" },
        { "Sync", "PreferenceNotificationDeckCuePointJumpChanged", "deckCuePointJump" },
        { "Auto Cue", "PreferenceNotificationAutoCueChanged", "autoCue" },
        { "EQ Parameter Reset", "PreferenceNotificationEQParameterResetChanged", "eqParameterReset" },
        { "Load Lock", "PreferenceNotificationDeckLoadLockChanged", "deckLoadLock" },
        { "Cover Art Mode", "PreferenceNotificationCoverArtModeChanged", "coverArtMode" },
        { "Jog Animation", "PreferenceNotificationJogAnimationChanged", "jogAnimation" },
        { "iCloud", "PreferenceNotificationBrowseiCloudChanged", "browseiCloud" },
        { "KZT-FENNICK\xe3\x80\x80PAD", "PreferenceNotificationKZTFennickChanged", "kztFennick" },
        { "KZT-Tiko 4 CFX", "PreferenceNotificationTiko4CFXChanged", "cfx" },
        { "BackSpinLength", "PerferenceNotificationCKZTFennickBackSpinLengthChanged", "backSpinLength" },
        { "Demo Mode", "PerferenceNotificationCKZTFennickDemoModeChanged", "demoMode" },
        { "Unit", nullptr, nullptr },
        { "Cue Point Jump", nullptr, nullptr },
        { "Headphone Volume", nullptr, nullptr },
        { "KZT-FENNICK PAD", nullptr, nullptr },
        { "", nullptr, nullptr },
        { "No Such Setting", nullptr, nullptr },
    };
    for (const auto& c : cases)
    {
        log.clear();
        PreferenceNotification::postNotification (juce::String::fromUTF8 (c.title));
        const auto expected = c.name == nullptr ? std::vector<juce::String> {}
                                                : std::vector<juce::String> { juce::String ("posted ") + c.name, c.callback };
        EXPECT_EQ (log, expected) << c.title;
    }
    PreferenceNotification::removeListener (&listener);
}

TEST (PreferenceNotification, WithNoListenerTheNotificationIsStillPosted)
{
    ASSERT_EQ (PreferenceNotification::numListeners(), 0);
    std::vector<juce::String> log;
    PostedNames names (log);
    PreferenceNotification::postNotification ("StopTime");
    EXPECT_EQ (log, std::vector<juce::String> { "posted PreferenceNotificationDeckPlayPauseTimeChanged" });
}

TEST (PreferenceNotification, ListenersAreToldLastFirstAndOneLeavingInItsCallDoesNotStopTheOthers)
{
    std::vector<juce::String> log;
    struct Leaving : RecordingListener
    {
        using RecordingListener::RecordingListener;
        void quantizeSizeChanged() override
        {
            log.push_back ("leaving");
            PreferenceNotification::removeListener (this);
        }
    };
    RecordingListener first (log), third (log);
    Leaving second (log);
    for (PreferenceListener* l : { (PreferenceListener*) &first, (PreferenceListener*) &second, (PreferenceListener*) &third })
        PreferenceNotification::addListener (l);
    PreferenceNotification::addListener (&first); // no duplicate

    PreferenceNotification::postNotification ("Quantize Size");
    EXPECT_EQ (log, (std::vector<juce::String> { "quantizeSize", "leaving", "quantizeSize" }));
    EXPECT_EQ (PreferenceNotification::numListeners(), 2);

    // One that removes an earlier-registered one: that one is not called.
    struct RemovingOther : RecordingListener
    {
        RemovingOther (std::vector<juce::String>& l, PreferenceListener& o) : RecordingListener (l), other (o) {}
        PreferenceListener& other;
        void autoCueChanged() override
        {
            log.push_back ("removing");
            PreferenceNotification::removeListener (&other);
        }
    };
    PreferenceNotification::removeListener (&third);
    RemovingOther remover (log, first);
    PreferenceNotification::addListener (&remover);
    log.clear();
    PreferenceNotification::postNotification ("Auto Cue");
    EXPECT_EQ (log, std::vector<juce::String> { "removing" });
    PreferenceNotification::removeListener (&remover);
    EXPECT_EQ (PreferenceNotification::numListeners(), 0);
}

// Posters on two threads while listeners join and leave on two others (each
// destroyed right after it leaves): no call reaches a listener that has
// gone.
TEST (PreferenceNotification, ListenersJoinAndLeaveWhilePostsRun)
{
    struct Counting : PreferenceListener
    {
        std::atomic<int> calls { 0 };
        std::atomic<bool> gone { false };
        void quantizeSizeChanged() override
        {
            EXPECT_FALSE (gone.load());
            calls.fetch_add (1, std::memory_order_relaxed);
        }
    };
    Counting steady;
    PreferenceNotification::addListener (&steady);
    constexpr int kPostsPerThread = 5000;
    std::atomic<bool> posting { true };
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back ([] {
            for (int n = 0; n < kPostsPerThread; ++n)
                PreferenceNotification::postNotification ("Quantize Size");
        });
    std::vector<std::thread> joiners;
    for (int t = 0; t < 2; ++t)
        joiners.emplace_back ([&posting] {
            while (posting.load())
            {
                auto listener = std::make_unique<Counting>();
                PreferenceNotification::addListener (listener.get());
                std::this_thread::yield();
                PreferenceNotification::removeListener (listener.get());
                listener->gone = true;
            }
        });
    for (auto& thread : threads)
        thread.join();
    posting = false;
    for (auto& thread : joiners)
        thread.join();
    PreferenceNotification::removeListener (&steady);
    EXPECT_EQ (steady.calls.load(), 2 * kPostsPerThread);
    EXPECT_EQ (PreferenceNotification::numListeners(), 0);
}

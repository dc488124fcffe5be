/*
 * Runs the sampler's pads through the bridge rig, once with a clip that becomes ready and once
 * with a session that never does. The first test follows a controller press to the delegate's
 * message, the pad's lamp and the rendered sound. The second watches a pad wait and give up.
 * Waiting goes through the message loop, so both tests pump it, and the first also renders audio
 * while it waits.
 */
#include "BridgeTestRig.h"

#include "Source/Audio/AudioDevice/MultiRouteAudioIODeviceExtension.h"
#include "Source/AudioWorkstation/MultiTrackPlayer/Unit/MultiTrackPlayerUnit.h"
#include "Source/DJSystemFunction/UI/djplay_UiSampler.h"
#include "Source/controller/ScriptedController.h"

#include "support/Signals.h"

#include <cmath>

namespace
{
// An audio session that never starts (the platform refused it).
class StoppedSession : public vqxfrm::MultiRouteAudioIODeviceExtension
{
public:
    void addExtListener (vqxfrm::MultiRouteAudioDeviceExtListener*) override {}
    void removeExtListener (vqxfrm::MultiRouteAudioDeviceExtListener*) override {}
    bool isAudioSessionActive() override { return false; }
    bool requestStartAudioSession() override
    {
        ++requests;
        // The request is accepted although isAudioSessionActive() stays false, so the pad has to
        // keep checking.
        return true;
    }
    int requests = 0;
};
} // namespace

TEST (UiSampler, AControllerPadPlaysItsClipOnceReadyAndLightsIt)
{
    bridgetest::BridgeRig r;
    auto& sampler = *r.manager->getSampler();
    // The sampler plays at 0.36706114 (-8.70 dB).
    EXPECT_FLOAT_EQ (r.engine.getSystem()->getSampler()->getMasterVolume(), 0.36706114f);
    // The exact figure is about -8.705 dB, so the tolerance of 0.006 just covers the rounding to
    // -8.70.
    EXPECT_NEAR (20.0 * std::log10 (0.36706114), -8.70, 0.006);

    const auto clip = r.rig.writeTrack ("clip.wav", testkit::sine (880.0, testkit::kInternalRate, 44100 * 2, 0.5));
    sampler.loadSample (1, 2, juce::String (clip));
    auto* pad = sampler.getPad (10);
    // The press must wait for slot state 2, or it would meet a clip that is still loading.
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        r.rig.render (2);
        vqxfrm::ClipSlotState slot;
        pad->getTrack()->getSlotState (0, slot);
        return slot.state == 2;
    }));
    djplay::ScriptedController controller ("KZT-410");
    controller.connect();
    testkit::pumpMessages (20);
    // Empties the log, so that the message awaited below can only come from the press.
    r.delegate.take();
    // Deck 2's third pad is pad 10 (deck 1, pad 2 counted from 0).
    controller.press (2, "PAD3_Sampler");
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] {
        r.rig.render (2);
        return r.delegate.has ("button 1 25 1");
    }));
    EXPECT_TRUE (pad->isClipPlaying());
    EXPECT_EQ (controller.lastOutput (2, "PAD3_Sampler").value, 60);
    std::vector<float> left;
    r.rig.render (40, &left);
    // A sine of amplitude 0.5 has an RMS near -9 dB; the sampler's -8.70 dB brings it to about
    // -17.7, well above this bound.
    EXPECT_GT (testkit::rmsDb (left), -40.0);
    controller.disconnect();
}

TEST (UiSampler, AClipNeverReadyGivesUpAfterFiftyChecksWithMessagesFlowing)
{
    bridgetest::BridgeRig r;
    auto* pad = r.manager->getSampler()->getPad (3);
    StoppedSession session;
    pad->playWhenReady (&session);
    EXPECT_EQ (session.requests, 1);
    EXPECT_TRUE (pad->isWaiting());
    // The message thread keeps running while the pad waits.
    bool ranWhileWaiting = false;
    // Runs only when the loop delivers it, and notes whether the pad is still waiting at that
    // moment; a wait that blocked the thread would leave the flag false.
    juce::MessageManager::callAsync ([&] { ranWhileWaiting = pad->isWaiting(); });
    ASSERT_TRUE (testkit::pumpMessagesUntil ([&] { return ! pad->isWaiting(); }));
    EXPECT_TRUE (ranWhileWaiting);
    EXPECT_EQ (pad->getChecks(), djplay::SamplerControlComp::kMaxChecks);
    EXPECT_FALSE (pad->isClipPlaying());
}

/*
 * Translates platform notifications into calls on the holder's devices. The constructor installs
 * one observer per notification, keyed by this object, and the destructor removes them together.
 * Events that stop or restart audio go to the holder at once, while route changes and
 * media-services resets first hop to the main queue if needed and then look the holder up afresh.
 * Either way the device calls run under the holder's lock.
 */
#include "AudioSessionNotifier.h"

#include "AudioSessionHolder.h"
#include "MultiRouteAudioIODevice.h"
#include "Source/Platform/AudioSession/AudioSession.h"
#include "Source/Platform/Foundation/ApplicationNotifications.h"
#include "Source/Platform/Foundation/MainQueue.h"
#include "Source/Platform/Foundation/NotificationCenter.h"

namespace vqxfrm
{
namespace
{
namespace Note = platform::AudioSessionNotification;

// Matches the largest reason that MultiRouteAudioIODevice::routeChangeReasonText has a case for.
constexpr int kHighestRouteChangeReason = 8;

// The holder still alive when a re-posted notification runs, or null.
AudioSessionHolder* liveHolder() { return AudioSessionHolder::getInstanceWithoutCreating(); }
} // namespace

AudioSessionNotifier::AudioSessionNotifier (AudioSessionHolder& holder) : audioSessionHolder (holder)
{
    auto& centre = platform::NotificationCenter::defaultCenter();
    const void* session = &platform::AudioSession::shared();

    centre.addObserver (this, Note::interruption, session, [this] (const platform::Notification& n)
    {
        // An interruption without a type is ignored, and so is one whose type is neither began nor
        // ended.
        const auto* type = n.userInfo.getVarPointer (Note::interruptionTypeKey);
        if (type == nullptr)
            return;

        if ((int) *type == platform::interruptionBegan)
            audioSessionHolder.setAllAudioSessionsActive (false, "AVAudioSessionInterruptionTypeBegan");
        else if ((int) *type == platform::interruptionEnded)
            audioSessionHolder.setAllAudioSessionsActive (true, "AVAudioSessionInterruptionTypeEnded");
    });

    // Captures nothing, since the queued call can run after this notifier is gone;
    // handleMediaServicesReset finds the holder through the global pointer instead.
    centre.addObserver (this, Note::mediaServicesWereReset, session, [] (const platform::Notification&)
    {
        if (platform::MainQueue::isMainThread())
            handleMediaServicesReset();
        else
            platform::MainQueue::dispatchAsync ([] { handleMediaServicesReset(); });
    });

    centre.addObserver (this, Note::mediaServicesWereLost, session, [this] (const platform::Notification&)
    {
        audioSessionHolder.setAllAudioSessionsActive (false, "AVAudioSessionMediaServicesWereLostNotification");
    });

    centre.addObserver (this, Note::routeChange, session, [] (const platform::Notification& n)
    {
        const auto* value = n.userInfo.getVarPointer (Note::routeChangeReasonKey);
        // A missing reason counts as 0. Values such as 12 or -3 become 0 as well, while 8 passes
        // unchanged. This also keeps out -1, which the device takes for its own call while
        // configuring.
        const auto reason = value != nullptr ? (juce::int64) *value : 0;
        // An unsigned reason: anything beyond the known ones is unknown (0).
        const int known = (reason < 0 || reason > kHighestRouteChangeReason) ? 0 : (int) reason;

        if (platform::MainQueue::isMainThread())
            handleRouteChange (known);
        else
            platform::MainQueue::dispatchAsync ([known] { handleRouteChange (known); });
    });

    centre.addObserver (this, platform::applicationWillEnterForegroundNotification, nullptr,
                        [this] (const platform::Notification&)
    {
        audioSessionHolder.forEachDevice ([] (MultiRouteAudioIODevice& d) { d.handleWillEnterForeground(); });
    });

    centre.addObserver (this, platform::applicationDidEnterBackgroundNotification, nullptr,
                        [this] (const platform::Notification&)
    {
        audioSessionHolder.forEachDevice ([] (MultiRouteAudioIODevice& d) { d.handleDidEnterBackground(); });
    });

    centre.addObserver (this, requestStopAudioSessionNotification, nullptr, [this] (const platform::Notification&)
    {
        // The notification's name doubles as the reason, which a device hands to its installed
        // callback as the error text.
        audioSessionHolder.setAllAudioSessionsActive (false, requestStopAudioSessionNotification);
    });

    centre.addObserver (this, requestStartAudioSessionNotification, nullptr, [this] (const platform::Notification&)
    {
        audioSessionHolder.setAllAudioSessionsActive (true, requestStartAudioSessionNotification);
    });
}

AudioSessionNotifier::~AudioSessionNotifier() { platform::NotificationCenter::defaultCenter().removeObserver (this); }

void AudioSessionNotifier::handleRouteChange (int reason)
{
    // Null once the holder is deleted; the queued route change is then dropped.
    if (auto* holder = liveHolder())
        holder->forEachDevice ([reason] (MultiRouteAudioIODevice& d) { d.handleRouteChangeReason (reason); });
}

void AudioSessionNotifier::handleMediaServicesReset()
{
    if (auto* holder = liveHolder())
        holder->forEachDevice ([] (MultiRouteAudioIODevice& d) { d.handleMediaServicesReset(); });
}

} // namespace vqxfrm

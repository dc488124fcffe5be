/*
 * Connects one sampler pad to a clip track: a press goes to playWhenReady, which launches slot 0
 * at once or starts a poll that launches it later. Both ways end in launchIfReady, which reads the
 * slot again before launching. In the other direction, launch changes reported by the track are
 * passed on to the pad's listeners.
 */
#include "djplay_SamplerControlComp.h"

#include "Source/Audio/AudioDevice/MultiRouteAudioIODeviceExtension.h"

#include <algorithm>

namespace djplay
{

namespace
{
constexpr int kReady = 2;
} // namespace

SamplerControlComp::SamplerControlComp (int padIndexIn, vqxfrm::IClipTrackPlayer* trackIn)
    : padIndex (padIndexIn), track (trackIn)
{
    if (track != nullptr)
        track->addListener (this);
}

SamplerControlComp::~SamplerControlComp()
{
    stopTimer();
    if (track != nullptr)
        track->removeListener (this);
}

void SamplerControlComp::addListener (Listener* listener)
{
    // Null and repeated listeners are dropped, so one removal is enough to detach a listener.
    if (listener != nullptr && std::find (listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back (listener);
}

void SamplerControlComp::removeListener (Listener* listener)
{
    listeners.erase (std::remove (listeners.begin(), listeners.end(), listener), listeners.end());
}

bool SamplerControlComp::isClipPlaying() const
{
    if (track == nullptr)
        return false;
    vqxfrm::ClipTrackState state;
    track->getState (state, true);
    return state.activeSlot == 0 && state.playing;
}

bool SamplerControlComp::isReady() const
{
    // Needs a track: playWhenReady returns early without one, and the timer starts only after that
    // check.
    vqxfrm::ClipSlotState slot;
    track->getSlotState (0, slot);
    return slot.state == kReady;
}

void SamplerControlComp::playWhenReady (vqxfrm::MultiRouteAudioIODeviceExtension* session)
{
    // A press during a poll is ignored, so it cannot reset the check count and prolong the wait.
    if (track == nullptr || isTimerRunning())
        return;
    if (session != nullptr && ! session->isAudioSessionActive())
        session->requestStartAudioSession();
    // A clip still loading starts once it is ready, whether or not the
    // session had to be started: a press is never lost to the load.
    if (! isReady())
    {
        checks = 0;
        startTimer (kCheckMs);
        return;
    }
    launchIfReady();
}

void SamplerControlComp::timerCallback()
{
    ++checks;
    // Fifty checks of 10 ms give the clip about half a second.
    if (! isReady() && checks < kMaxChecks)
        return;
    stopTimer();
    launchIfReady();
}

void SamplerControlComp::launchIfReady()
{
    // After the last check the clip may still not be ready; the press then ends here without a
    // launch.
    vqxfrm::ClipSlotState slot;
    track->getSlotState (0, slot);
    if (slot.state != kReady || slot.clip.get() == nullptr)
        return;
    const int mode = slot.clip->playMode.load (std::memory_order_relaxed);
    if (mode >= 0 && mode <= 3)
        track->launchClip (1.0f, 0, false, 0);
}

void SamplerControlComp::onLaunchStateChanged (vqxfrm::IClipTrackPlayer*)
{
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
        (*it)->padStateChanged (*this);
}

} // namespace djplay

/*
 * Collects one zoomed-waveform frame per deck and sends what is ready through the manager's
 * callback. Each player first prepares its snapshot; then the holders' locks are taken and kept
 * until the send is over. The thread's loop only paces calls to the same routine.
 */
#include "djplay_UiZoomWaveUpdater.h"

#include "DJSystemFunctionCallBack.h"
#include "djplay_UiManager.h"
#include "djplay_UiPlayer.h"
#include "djplay_WaveZoom.h"

#include <mutex>

namespace djplay
{

UiZoomWaveUpdater::UiZoomWaveUpdater (UiManager& ownerIn) : juce::Thread ("UiZoomWaveUpdater"), owner (ownerIn)
{
}

UiZoomWaveUpdater::~UiZoomWaveUpdater()
{
    // notifyZoom never waits for the message thread, so a running frame ends
    // well within the bound.
    stopThread (kStopWaitMs);
}

void UiZoomWaveUpdater::run()
{
    // One frame every 1/60 s; a late frame is not caught up.
    const auto period = juce::Time::getHighResolutionTicksPerSecond() / 60;
    auto deadline = juce::Time::getHighResolutionTicks();
    while (! threadShouldExit())
    {
        // The deadline moves by whole periods, not from the moment of waking, so the wait's
        // rounding up to the next millisecond does not add up over frames.
        deadline += period;
        const auto now = juce::Time::getHighResolutionTicks();
        if (now < deadline)
            wait ((int) (juce::Time::highResolutionTicksToSeconds (deadline - now) * 1000.0) + 1);
        else
            deadline = now;
        // stopThread ends the wait early, so the exit flag is read again before a frame is begun.
        if (isEnabled() && ! threadShouldExit())
            notifyZoom();
    }
}

void UiZoomWaveUpdater::notifyZoom()
{
    UiPlayer* players[2] = { owner.getPlayer (0), owner.getPlayer (1) };
    if (players[0] == nullptr && players[1] == nullptr)
        return;
    WaveZoom* holders[2] = { nullptr, nullptr };
    int result[2] = { 0, 0 };
    for (int deck = 0; deck < 2; ++deck)
        if (players[deck] != nullptr)
        {
            result[deck] = players[deck]->prepareZoomSnapshot();
            holders[deck] = players[deck]->getWaveZoom();
        }
    // With results of 0 and -1 the sum names the failing deck: -1 deck 0, -2 deck 1, -3 both. A
    // missing player leaves its result at 0, so the branches below test the holder as well.
    const int combined = result[0] + 2 * result[1];
    auto* callback = owner.getCallBack();
    if (callback == nullptr)
        return;

    // The arrays are read under their holders' locks (always deck 0 first).
    std::unique_lock<std::recursive_mutex> lock0, lock1;
    if (holders[0] != nullptr)
        lock0 = std::unique_lock<std::recursive_mutex> (holders[0]->getLock());
    if (holders[1] != nullptr)
        lock1 = std::unique_lock<std::recursive_mutex> (holders[1]->getLock());

    if (holders[0] != nullptr && holders[1] != nullptr && combined == 0)
        callback->onZoom (kEntryCount, holders[0]->getShift(), holders[0]->getFrameArrays(), holders[1]->getShift(),
                          holders[1]->getFrameArrays());
    else if (holders[0] != nullptr && (combined == 0 || combined == -2))
        callback->onZoom (0, holders[0]->getShift(), holders[0]->getFrameArrays(), kEntryCount);
    else if (holders[1] != nullptr && (combined == 0 || combined == -1))
        callback->onZoom (1, holders[1]->getShift(), holders[1]->getFrameArrays(), kEntryCount);
}

} // namespace djplay

/*
 * Passes commands to the deck and turns those that succeeded (nonzero result) into play, pause and
 * seek reports for the streaming service of the loaded track. The usual path is to read the
 * elapsed time, forward the command, look up the service, then report. The time has to be read
 * first because the command may already have moved the deck when it returns. The eject is the
 * exception, with its stop sent ahead of the command. When no service, state or cue is found only
 * the report is dropped; the caller still gets the deck's result.
 */
#include "DjPlayerStreamingEventSender.h"

#include "Source/streaming/StreamingManager.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"

namespace vqxfrm
{

// `location` is filled in as soon as the track info is found, even if null is returned afterwards,
// so callers use it only together with a non-null service.
streaming::StreamingService* DjPlayerStreamingEventSender::serviceOfLoadedTrack (juce::String& location)
{
    auto* state = target.refDjPlayerState();
    if (! ExistenceConfirmable::confirm (state))
        return nullptr;
    auto info = state->refAudioSourceInfo();
    if (info.get() == nullptr)
        return nullptr;
    location = info->location;

    // The catalogue service is asked first.
    auto& manager = streaming::StreamingManager::getInstance();
    for (auto id : { streaming::StreamingManager::beatportService, streaming::StreamingManager::soundCloudService })
        if (manager.isServiceTrack (id, location))
        {
            auto* service = manager.getService (id);
            // The first service that claims the location settles the answer. If its user is logged
            // out the result is null, and the other service is not asked.
            return service != nullptr && service->isLoggedIn() ? service : nullptr;
        }
    return nullptr;
}

int DjPlayerStreamingEventSender::elapsedMs()
{
    auto* state = target.refDjPlayerState();
    // -1 stands for "no position known" when the state cannot be confirmed; it is passed on to the
    // service as it is.
    return ExistenceConfirmable::confirm (state) ? state->getElapsedTimeMs (false) : -1;
}

int DjPlayerStreamingEventSender::load (IControlClient* client, DjPlayerAudioSourceInfo* track, const LoadOption* options)
{
    return target.load (client, track, options);
}

int DjPlayerStreamingEventSender::load (IControlClient* client)
{
    // The stop must be reported before the eject, while the deck's state still describes the track
    // and its position. It therefore goes out whatever result the eject gives.
    juce::String location;
    if (auto* service = serviceOfLoadedTrack (location))
        service->notifyStop (location, elapsedMs());
    return target.load (client);
}

int DjPlayerStreamingEventSender::play (IControlClient* client)
{
    const int before = elapsedMs();
    const int result = target.play (client);
    juce::String location;
    if (result != 0)
        if (auto* service = serviceOfLoadedTrack (location))
            service->notifyPlay (location, before);
    return result;
}

int DjPlayerStreamingEventSender::pause (IControlClient* client)
{
    const int before = elapsedMs();
    const int result = target.pause (client);
    juce::String location;
    if (result != 0)
        if (auto* service = serviceOfLoadedTrack (location))
            service->notifyPause (location, before);
    return result;
}

int DjPlayerStreamingEventSender::movePlayPositionMs (IControlClient* client, int positionMs, bool play)
{
    const int before = elapsedMs();
    const int result = target.movePlayPositionMs (client, positionMs, play);
    juce::String location;
    // The seek target reported is the position asked for, not one read back from the deck.
    if (result != 0)
        if (auto* service = serviceOfLoadedTrack (location))
            service->notifySeek (location, before, positionMs);
    return result;
}

int DjPlayerStreamingEventSender::movePlayPositionRatio (IControlClient* client, float ratio, bool play)
{
    const int before = elapsedMs();
    const int result = target.movePlayPositionRatio (client, ratio, play);
    juce::String location;
    if (result != 0)
        if (auto* service = serviceOfLoadedTrack (location))
        {
            // The service wants milliseconds, so the ratio is applied to the track length: 0.25 of
            // a 240000 ms track is reported as a seek to 60000. Without a confirmed state the
            // length counts as 0 and so does the target.
            auto* state = target.refDjPlayerState();
            const int length = ExistenceConfirmable::confirm (state) ? state->getAudioSourceLengthMs() : 0;
            service->notifySeek (location, before, static_cast<int> (static_cast<float> (length) * ratio));
        }
    return result;
}

// Two reports in a fixed order: the seek first, then play or pause at the cue. From 90000 ms with
// the cue at 15000, the service hears a seek from 90000 to 15000 and then a play or pause at
// 15000. The cue is read after the command has run.
int DjPlayerStreamingEventSender::reportBackToCue (IControlClient* client, bool keepPlaying)
{
    const int before = elapsedMs();
    const int result = keepPlaying ? target.backToCurrentCueAndKeepPlaying (client) : target.backToCurrentCue (client);
    juce::String location;
    if (result == 0)
        return result;
    auto* service = serviceOfLoadedTrack (location);
    auto* state = target.refDjPlayerState();
    BasicCueInfo cue;
    if (service == nullptr || ! ExistenceConfirmable::confirm (state) || ! state->getCurrentCueInfo (cue))
        return result;
    service->notifySeek (location, before, cue.getInPointMs());
    if (keepPlaying)
        service->notifyPlay (location, cue.getInPointMs());
    else
        service->notifyPause (location, cue.getInPointMs());
    return result;
}

int DjPlayerStreamingEventSender::backToCurrentCue (IControlClient* client)
{
    return reportBackToCue (client, false);
}

int DjPlayerStreamingEventSender::backToCurrentCueAndKeepPlaying (IControlClient* client)
{
    return reportBackToCue (client, true);
}

int DjPlayerStreamingEventSender::jumpToLoopInPoint (IControlClient* client)
{
    const int before = elapsedMs();
    const int result = target.jumpToLoopInPoint (client);
    juce::String location;
    if (result == 0)
        return result;
    auto* service = serviceOfLoadedTrack (location);
    auto* state = target.refDjPlayerState();
    if (service == nullptr || ! ExistenceConfirmable::confirm (state))
        return result;
    // No loop, no jump to report.
    const auto loop = state->getRunningLoop (false);
    if (loop.getInPointMs() >= 0)
        service->notifySeek (location, before, loop.getInPointMs());
    return result;
}

int DjPlayerStreamingEventSender::launchHotCue (IControlClient* client, int number, bool flag, int key)
{
    const int before = elapsedMs();
    const int result = target.launchHotCue (client, number, flag, key);
    juce::String location;
    // A negative number is still forwarded to the deck but ends here. Cast to unsigned below, -1
    // would become index 4294967295.
    if (result == 0 || number < 0)
        return result;
    auto* service = serviceOfLoadedTrack (location);
    auto* state = target.refDjPlayerState();
    if (service == nullptr || ! ExistenceConfirmable::confirm (state))
        return result;
    // The list stays in a local variable while `entry` is in use, since `entry` may point into it.
    const auto list = state->getHotCueInfoList();
    const auto* entry = list.getConstCuePointByIndex (static_cast<std::uint32_t> (number));
    // A hot loop is not reported.
    if (entry == nullptr || entry->getOutPointMs() >= 0)
        return result;
    service->notifySeek (location, before, entry->getInPointMs());
    service->notifyPlay (location, entry->getInPointMs());
    return result;
}

// The positions come from the `state` passed in, but the service is looked up through `target`.
// Both must belong to the same deck, so the sender is meant to listen to its own target only.
void DjPlayerStreamingEventSender::onSlipBgStatChanged (IControlClient*, IDjPlayerState* state)
{
    // Slip play has ended: the deck is back where the track ran on to.
    if (! ExistenceConfirmable::confirm (state) || ! state->isSlipMode() || state->isBackGroundRunning())
        return;
    juce::String location;
    if (auto* service = serviceOfLoadedTrack (location))
        service->notifySeek (location, state->getElapsedTimeMs (false), state->getBackGroundPosMs());
}

} // namespace vqxfrm

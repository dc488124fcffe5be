#pragma once

#include "Source/DJ/DjPlayer/IDjPlayerStatListener.h"

#include <juce_events/juce_events.h>

#include <cstdint>

namespace vqxfrm
{

// A track's identity as the library knows it: its source kind and library
// key (kind 0: no track).
struct PlayedTrackIdentity
{
    std::int32_t sourceKind = 0;
    std::int64_t libraryKey = 0;

    bool operator== (const PlayedTrackIdentity&) const = default;
};

// Where played tracks are registered. No part of the system installs one.
class IPlayHistoryRegistry : public virtual ExistenceConfirmable
{
public:
    virtual ~IPlayHistoryRegistry() = default;
    virtual void registerPlayedTrack (const PlayedTrackIdentity& track, std::int32_t deckNumber) = 0;
};

// Decides when the track loaded on a deck counts as played: once the deck
// has been playing without a break for the configured time, the track is
// registered once. A newly loaded track starts over; a pause, a scan or any
// other change that leaves the deck outside plain play restarts the count.
//
// Threads: the message thread (deck notifications and the timer).
class PlayHistoryRegisterer : public IDjPlayerStatListener, private juce::Timer
{
public:
    // `delaySeconds` 0 or less gives 60 s; at most 600 s.
    PlayHistoryRegisterer (std::int32_t deckNumber, std::int32_t delaySeconds);
    ~PlayHistoryRegisterer() override;

    static std::int32_t intervalMsFor (std::int32_t delaySeconds) noexcept;

    void setRegistry (IPlayHistoryRegistry* registry) noexcept { target = registry; }

    void onAudioSourceChanged (IControlClient* client, IDjPlayerState* state) override;
    void onPlayStateChanged (IControlClient* client, IDjPlayerState* state) override;
    void onScanModeChanged (IControlClient* client, IDjPlayerState* state) override;

    // Looks at the deck at once.
    virtual void checkPlayState (IDjPlayerState* state);

    std::int32_t getIntervalMs() const noexcept { return intervalMs; }
    bool isCounting() const noexcept { return isTimerRunning(); }

    // The countdown's end (public for owners that drive time themselves).
    void timerCallback() override;

private:
    IPlayHistoryRegistry* target = nullptr;
    PlayedTrackIdentity track;
    const std::int32_t deck;
    const std::int32_t intervalMs;
    bool registered = false;
};

} // namespace vqxfrm

#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/AudioID.h"

#include <juce_events/juce_events.h>

namespace db
{
class DatabaseIF;
}

namespace djplay
{

// Enters a deck's track into the play history once it has played for a
// minute without a pause: the UI player starts this one-shot timer when its
// deck starts playing (or plays from the cue point) and stops it on any
// pause, cue standby or unload, so every new start counts the minute again.
// When it fires, a library or streamed track (audio types 1, 2, 4, 6 and 7;
// not recordings, demo tracks or unknown sources) joins the session's played
// list once and gets a history row of today, and the identity is cleared so
// the same load is not entered twice.
//
// Threads: the message thread only (the timer fires there; the library
// serialises its statements per file).
class PlayHistoryManager : public juce::Timer
{
public:
    static constexpr int kPlayedForMs = 60000;

    // `deckNumber` is the deck index + 1 (0 for decks beyond the fourth);
    // `library` null uses the process's library facade.
    explicit PlayHistoryManager (int deckNumber, db::DatabaseIF* library = nullptr);
    ~PlayHistoryManager() override;

    int getDeckNumber() const noexcept { return deckNumber; }
    const AudioID& getTrack() const noexcept { return track; }
    const juce::String& getLocation() const noexcept { return location; }
    bool holdsTrack() const noexcept { return track.uniqueId != 0; }

    // The loaded track (the screen facade gives it only a complete
    // identity) and its clearing when a load is refused.
    void setTrack (const AudioID& id, const juce::String& path);
    void clearTrack();

    // Starts (or restarts) the minute when a track is held.
    void restart();

    void timerCallback() override;

private:
    const int deckNumber;
    db::DatabaseIF* const library;
    AudioID track { 1, 0, 1 };
    juce::String location;
};

} // namespace djplay

#pragma once

#include "EngineSession.h"
#include "EngineSessionWords.h"

namespace vqxfrm
{

// Counts the track changes a deck reports (message thread), so that a load
// is answered once the deck holds the new track.
class EngineSession::DeckWatcher : public IDjPlayerStatListener
{
public:
    explicit DeckWatcher (DjPlayerUnit& deckIn) : deck (deckIn) { deck.addDjPlayerStatListener (this); }

    // Only while the deck still exists (the system may have deleted it).
    void detach (DjSystem& system)
    {
        for (int i = 0; i < system.getNumDecks(); ++i)
            if (system.getDeck (i) == &deck)
                deck.removeDjPlayerStatListener (this);
    }

    void onAudioSourceChanged (IControlClient*, IDjPlayerState*) override { ++tracks; }
    void onInstantDoubleLoaded (IControlClient*, IDjPlayerState*) override { ++tracks; }
    void onSequenceLoaded (IControlClient*, IDjPlayerState*) override { ++tracks; }
    void onAudioSourceEjected (IControlClient*, IDjPlayerState*) override { ++ejections; }

    // The deck's track record (the loaded or loading track; null when none).
    DjPlayerAudioSourceInfoPtr record() { return deck.getControl().refDjPlayerState()->refAudioSourceInfo(); }

    // A command that changed the track record is in force once the deck
    // reports the new track (or the empty deck), counted from now.
    std::function<bool()> changeFrom (const DjPlayerAudioSourceInfoPtr& before)
    {
        const auto after = record();
        if (after.get() == before.get())
            return {};
        if (after.get() == nullptr)
            return [this, seen = ejections] { return ejections > seen; };
        return [this, seen = tracks] { return tracks > seen; };
    }

private:
    DjPlayerUnit& deck;
    int tracks = 0, ejections = 0;
};

} // namespace vqxfrm

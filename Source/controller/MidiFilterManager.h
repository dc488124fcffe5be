#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace djplay
{

// The lesson filter on controller input: while it is active, the mapping
// reader keeps a deck's input element of a row only when the list holds the
// row's (name, deck), compared exactly. Maps read it when they reload;
// switching the filter and changing its list reload the connected
// controller's map (on the message thread), so it takes effect at once.
//
// Threads: any thread but the audio thread; the list is locked, the flag is
// a lone atomic.
class MidiFilterManager
{
public:
    static MidiFilterManager& getInstance();

    void setActive (bool on);
    // The guides' switch: holds back (enable) or lets through (disable) the
    // controller input, reloading the named controller's map when asked.
    void enable (const juce::String& deviceName, bool refreshMap);
    void disable (const juce::String& deviceName, bool refreshMap);
    // Clears the flag alone (no map reloads).
    void clearActive() noexcept { active.store (false, std::memory_order_relaxed); }
    // Relaxed: a lone flag read at the start of a map's reload.
    bool isActive() const noexcept { return active.load (std::memory_order_relaxed); }

    void setEntries (std::vector<std::pair<juce::String, int>> nameAndDeck);
    bool allows (const juce::String& name, int deck) const;
    // The lessons' edits of the list, without a map reload: an entry is
    // listed once (a second add changes nothing); a remove takes the last
    // equal entry, nothing when none is listed; clear empties the list.
    // Deck 1..4 a row's per-deck input, 0 its deck-less one.
    void addFilter (const juce::String& name, int deck);
    void removeFilter (const juce::String& name, int deck);
    void clearFilters();
    size_t numFilters() const;
    // Reloads the connected controller's map.
    void refresh();
    // Reloads that controller's map when it is connected; without one of that
    // name, the map of a connected controller whose name holds "KZT-410".
    void refresh (const juce::String& deviceName);

    // Asks the connected controller for its control positions (its "@Dump").
    // With a tempo slider listed, the decks' tempo pick-up is re-armed first
    // through the handler the screens install (none: nothing re-armed).
    void requestControlDump();
    void setTempoPickupRearm (std::function<void()> rearm);

private:
    std::atomic<bool> active { false };
    mutable std::mutex lock;
    std::vector<std::pair<juce::String, int>> entries;
    std::function<void()> tempoPickupRearm; // message thread only
};

} // namespace djplay

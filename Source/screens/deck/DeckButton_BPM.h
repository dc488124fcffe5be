#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/AudioID.h"
#include "Source/Platform/UI/Timer.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace ui
{
class View;
}

namespace deck
{

class JogMainViewController;

// The BPM edit panel's grid buttons of both decks: TAP (the BPM of a series
// of taps), X2, /2 and BPM RESET (the analysed BPM back), each rebuilding
// the deck's grid through its UI player. After an edit the track's song
// structure is analysed again: 10 s after the last of a run of timed edits
// (tap, double, halve, grid set), at once after a reset. Buttons carry their
// deck number (1 or 2) as tag; deck indexes (0 or 1) elsewhere.
//
// Tap times come from the screens' clock (seconds).
//
// Threads: the main thread only (buttons, the timers).
class DeckButton_BPM
{
public:
    static constexpr double kReanalysisDelaySeconds = 10.0;
    static constexpr int kCautionRange = 1019, kCautionDemoTrack = 1020;
    // Edit types of updateBpmAndSongStruct.
    enum Type : unsigned { kDouble = 1, kHalve = 2, kTap = 3, kReset = 4, kGridSet = 5, kGridReset = 6 };

    explicit DeckButton_BPM (JogMainViewController& screen);

    void btnBeatTapDidPush (const ui::View& sender);
    void btnBeatDoubleDidPush (const ui::View& sender) { changeBpm (sender, kDouble); }
    void btnBeatHalveDidPush (const ui::View& sender) { changeBpm (sender, kHalve); }
    void btnBeatResetDidPush (const ui::View& sender) { changeBpm (sender, kReset); }

    // After a grid change of deck `deck` (0 or 1): phrase marks hidden until
    // new phrases arrive, the track remembered, the re-analysis timed (or
    // run now without the timer), the reset controls shown or hidden.
    void updateBpmAndSongStruct (int deck, unsigned type, bool isTimer, bool isGrid);
    void updateBpmTimerCall (int deck);
    // Queues the deck's last edited track for analysis of its song structure.
    void updateBpm (int deck);
    // Whether a tap `seconds` after the last one keeps the deck's series.
    bool isValidInterval (double seconds, int deckNumber) const;
    bool isDemoTrackCaution (int deckNumber);

    // Per deck (index 0 deck 1). Tap dates in clock seconds (none: negative
    // infinity's stand-in, below every clock time).
    struct TapSeries
    {
        bool hasTap = false;
        double bpmTapDate = 0.0;
        std::uint64_t tapCount = 0;
        double finalBpm = 0.0, finalBpmInterval = 0.0;
    };
    std::array<TapSeries, 2> taps;
    std::array<AudioID, 2> updateAudioID { AudioID { 1, 0, 1 }, AudioID { 1, 0, 1 } };
    std::array<juce::String, 2> updateAudioPath;
    std::array<std::shared_ptr<ui::Timer>, 2> updateBpmTimer_;

    // Queues a track for analysis (set: the library's analysis queue, song
    // structure only, so that the edited grid stays).
    std::function<void (const AudioID& id, const juce::String& path)> requestAnalyze;
    std::function<void (const AudioID& id)> cancelAnalyze;

private:
    void changeBpm (const ui::View& sender, Type type);
    void restartSeries (TapSeries& series);
    void showGridResetControls (int deck, bool shown);

    JogMainViewController& jmvc;
};

} // namespace deck

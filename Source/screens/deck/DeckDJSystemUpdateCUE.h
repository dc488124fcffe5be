#pragma once

namespace deck
{

class JogMainViewController;

// The engine's cue-point events made marks on the screen: the loop, the
// current cue, the phrase point and the eight hot cues A to H of each deck,
// on the deck's overview (its loop wash, cue and phrase markers and hot-cue
// letters), on every zoom view (each keeps one set of cue values per deck)
// and in the deck screen's own state (loop length and points, hot-cue
// states).
//
// Decks: 0 is deck 1, any other value deck 2. Times are ms from the track's
// start; a negative in point means none. An overview point is the screen's
// overview x of the time; it is visible when it lies within the overview's
// width. Without a track (a total of 0) every mark is hidden: no point is
// computed.
//
// Threads: the main thread only (the bridge's callback delivers there).
class DeckDJSystemUpdateCUE
{
public:
    static constexpr int kHotCues = 8;

    static void updateLoopPoint (JogMainViewController& screen, int deck, int in, int out, int total, bool active,
                                 int numerator, int denominator);
    // `out` is not used.
    static void updateCurrentCuePoint (JogMainViewController& screen, int deck, int in, int out, int total);
    // The start of the phrase to mark; the total is the deck's track length.
    static void updatePhrasePoint (JogMainViewController& screen, int deck, int in);
    // Hot cue 0..7 for A..H (others reach only the panels); the engine
    // reports a cleared one with in = out = -1. `colour` is not used.
    static void updateHotCue (JogMainViewController& screen, int deck, int hotCue, int in, int out, int colour);

    // The hot-cue state a report gives: 1 a hot cue, 2 a hot loop, 0 none.
    static int hotCueState (int in, int out) noexcept { return in < 0 || out < 0 ? 0 : out == 0 ? 1 : 2; }
};

} // namespace deck

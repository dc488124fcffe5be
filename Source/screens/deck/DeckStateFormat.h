#pragma once

#include <juce_graphics/juce_graphics.h>

#include <cstdint>
#include <optional>

namespace deck
{

// The deck screen's arithmetic of what it shows, kept apart from the views
// so that each rule is one function: time and count texts, the tempo label,
// the level-meter scale, the overview's x positions, the jog's rotation and
// beat walk, the on-air deck, phrases and the point-sync countdown.
//
// Threads: any (no state).
class DeckStateFormat
{
public:
    // The deck button state from the deck's play mode: 0 no track or
    // unknown, 1 loaded and stopped (16), 2 playing (272, 65808), 3 back cue
    // stopped (4112), 4 back cue playing (4368).
    static int buttonState (std::uint32_t playMode) noexcept;
    static bool isLoaded (std::uint32_t playMode) noexcept { return (playMode & 0x10u) != 0; }
    static bool isPlaying (std::uint32_t playMode) noexcept { return playMode == 272 || playMode == 65808; }

    // "mm:ss" of the remaining time (length − position) or of |position|;
    // a negative position in elapsed mode gets a leading "-".
    static juce::String timeText (std::int64_t positionMs, std::int64_t lengthMs, bool remaining);

    // The speed label of a tempo slider (-1..1, minus is faster) at a range
    // in percent: "±0.0%" while the value, rounded to hundredths, lies
    // within ±0.1, else "%0.1f%%".
    static juce::String speedText (float sliderValue, int rangePercent);

    // The count label: in bars (unit 1) "b.q Bars" from the beat count c as
    // (c − 1) / 4 and (c − 1) mod 4 + 1, "-.- Bars" for c < 0; otherwise
    // "c Beats" or "- Beats".
    static juce::String countText (int count, int unit);

    // "m:ss" (or seconds alone) to "hh:mm:ss"; a text without digits reads 0.
    static juce::String recordingTimeAsHms (const juce::String& text);
    // The header's recording time: whole seconds as "mm:ss", the minutes
    // unbounded (75:30 after 75.5 minutes).
    static juce::String recordingTimeText (int seconds);

    // A level in whole decibels to the meter's 0..1: the first of 89
    // thresholds (−100, −44, −43, −43, …, −1, −1, 0) at or above it, over 88;
    // 1 above 0 dB.
    static float meterValue (int levelDb) noexcept;
    // The level a meter shows as empty.
    static constexpr int kMeterSilenceDb = -100;

    // The x position in points on a deck's overview: time / total of
    // 225/667 of the screen width, truncated, never below 0 (0 for a total
    // that is not above 0).
    static int overviewX (std::int64_t timeMs, std::int64_t totalMs, double screenWidth) noexcept;

    // The jog's rotation in radians at a play position: 0.0055 turns per
    // 10 ms (33 turns a minute), counted in whole 10 ms steps.
    static double jogAngle (std::int64_t positionMs) noexcept;

    // The entry the beat walk starts at: max(0, ⌊n × t / L⌋ − 5) in 64-bit
    // arithmetic; none when there are no beats or the length is not above 0.
    static std::optional<std::int64_t> beatWalkStart (std::int64_t beatCount, std::int64_t positionMs,
                                                      std::int64_t lengthMs) noexcept;

    // One tick of the on-air deck (0 none, 1, 2) from the two decks' audible
    // checks: it moves only when the other deck alone is audible. `master`
    // gets the transition effect's master-deck index (0, 1 or -1).
    static int nextOnAirDeck (int onAir, bool audible1, bool audible2, int& master) noexcept;

    // The real time left to a point-sync target: (target − position) over
    // 1 − 0.01 × slider × range; none when that divisor is not above 0 (a
    // deck at −100 % never gets there).
    static std::optional<double> pointSyncRemainingMs (double targetMs, double positionMs, float sliderValue,
                                                       int rangePercent) noexcept;

    // Whether a reported phrase (mood, kind) joins a list whose last entry
    // has `lastMood`, `lastKind`: a change of mood or kind, and not a run of
    // kinds 2..7 under moods 2 and 3.
    static bool keepsPhrase (int mood, int kind, int lastMood, int lastKind) noexcept;

    // The overview phrase marker's colour of a phrase; none for a mood
    // other than 1, 2 or 3.
    static std::optional<juce::Colour> phraseColour (int mood, int kind) noexcept;

    // The tempo-range label's colour (none: range without a label).
    static std::optional<juce::Colour> tempoRangeColour (int rangePercent) noexcept;
    // The tempo-range label's text key ("" for a range without a label).
    static juce::String tempoRangeKey (int rangePercent);
};

// The deck's one of a pair of per-deck members: `first` for deck index 0,
// `second` for any other.
template <typename T>
T& pick (int deckIndex, T& first, T& second)
{
    return deckIndex == 0 ? first : second;
}

} // namespace deck

/*
 * Turns playback numbers into what the deck screen shows: time, tempo and beat texts, meter and
 * overview positions, button states and colours, and the choice of the on-air deck. The functions
 * keep no state beyond a constant meter table, so they can be called in any order; nextOnAirDeck()
 * also writes its `master` argument. Several answer input they cannot use with nullopt, an empty
 * string or 0, which the caller must expect.
 */
#include "DeckStateFormat.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace deck
{

namespace
{
juce::String format (const char* pattern, double value)
{
    char text[64];
    std::snprintf (text, sizeof (text), pattern, value);
    return text;
}

juce::String twoDigits (std::int64_t value)
{
    char text[32];
    std::snprintf (text, sizeof (text), "%02lld", (long long) value);
    return text;
}
} // namespace

// The whole value is matched, not single bits: 272 and 65808 both give 2, but 17 gives 0.
int DeckStateFormat::buttonState (std::uint32_t playMode) noexcept
{
    switch (playMode)
    {
        case 16: return 1;
        case 272:
        case 65808: return 2;
        case 4112: return 3;
        case 4368: return 4;
        default: return 0;
    }
}

juce::String DeckStateFormat::timeText (std::int64_t positionMs, std::int64_t lengthMs, bool remaining)
{
    // Only elapsed time can be negative on purpose, before the track's start: -1500 ms becomes
    // 1500 here and "-00:01" at the end. Minutes are not folded into hours, so 3725000 ms gives
    // "62:05".
    const std::int64_t ms = remaining ? lengthMs - positionMs : std::abs (positionMs);
    const std::int64_t minutes = ms / 60000;
    const std::int64_t seconds = ms / 1000 - minutes * 60;
    const juce::String text = twoDigits (minutes) + ":" + twoDigits (seconds);
    return positionMs < 0 && ! remaining ? "-" + text : text;
}

juce::String DeckStateFormat::speedText (float sliderValue, int rangePercent)
{
    // The value in 32-bit floats, as the slider gives it; 0.01 × 10 comes
    // out as 0.099999994, so the ±0.1 test is made on whole hundredths.
    const float s = sliderValue * -(float) rangePercent;
    const auto hundredths = std::llround ((double) s * 100.0);
    if (hundredths > -10 && hundredths < 10)
        return juce::String (juce::CharPointer_UTF8 ("\xc2\xb1")) + "0.0%";
    return format ("%0.1f%%", (double) s);
}

juce::String DeckStateFormat::countText (int count, int unit)
{
    // Bars are groups of four beats, with the beat counted from 1: count 1 gives "0.1 Bars", 5
    // gives "1.1" and 8 gives "1.4". Count 0 gives "0.0", because C++ division rounds towards
    // zero.
    if (unit == 1)
        return count < 0 ? juce::String ("-.- Bars")
                         : juce::String ((count - 1) / 4) + "." + juce::String ((count - 1) % 4 + 1) + " Bars";
    return count < 0 ? juce::String ("- Beats") : juce::String (count) + " Beats";
}

juce::String DeckStateFormat::recordingTimeAsHms (const juce::String& text)
{
    std::int64_t seconds = 0;
    // With a colon the text is minutes and seconds, and minutes may pass 59: "75:30" is 4530 s,
    // shown as "01:15:30". Without one it is plain seconds.
    if (text.containsChar (':'))
        seconds = (std::int64_t) text.upToFirstOccurrenceOf (":", false, false).getIntValue() * 60
                  + text.fromFirstOccurrenceOf (":", false, false).getIntValue();
    else
        seconds = text.getIntValue();
    return twoDigits (seconds / 3600) + ":" + twoDigits ((seconds % 3600) / 60) + ":" + twoDigits (seconds % 60);
}

juce::String DeckStateFormat::recordingTimeText (int seconds)
{
    return twoDigits (seconds / 60) + ":" + twoDigits (seconds % 60);
}

float DeckStateFormat::meterValue (int levelDb) noexcept
{
    if (levelDb > 0)
        return 1.0f;
    // Built once, on the first call. After -100 the steps run from -44 to 0, and from index 2 to
    // 87 each level fills two entries, of which the search returns the first: -43 gives 2/88 and
    // -20 gives 48/88. The last entry is 0, so a level that gets this far finds a step.
    static const std::array<int, 89> thresholds = [] {
        std::array<int, 89> t {};
        t[0] = -100;
        for (int i = 1; i < 89; ++i)
            t[(size_t) i] = -44 + i / 2;
        return t;
    }();
    for (int i = 0; i < 89; ++i)
        if (thresholds[(size_t) i] >= levelDb)
            return (float) i * (1.0f / 88.0f);
    return 1.0f;
}

int DeckStateFormat::overviewX (std::int64_t timeMs, std::int64_t totalMs, double screenWidth) noexcept
{
    if (totalMs <= 0)
        return 0;
    const float fraction = (float) timeMs / (float) totalMs;
    // The overview spans 225 of every 667 points of screen width: halfway through a track on a
    // 667-point screen gives 112. Negative times end at 0, but times past the end are not capped.
    const int x = (int) (fraction * (225.0 / 667.0 * screenWidth));
    return std::max (x, 0);
}

double DeckStateFormat::jogAngle (std::int64_t positionMs) noexcept
{
    // The integer division moves the angle in 10 ms steps: 1009 ms counts as 100 steps, about
    // 3.456. The angle is not wrapped.
    return (double) (positionMs / 10) * 0.03455751918948772;
}

std::optional<std::int64_t> DeckStateFormat::beatWalkStart (std::int64_t beatCount, std::int64_t positionMs,
                                                            std::int64_t lengthMs) noexcept
{
    // A track of length 0 (nothing loaded, or an unreadable one) has no
    // beat to walk to; n × t needs 64 bits on long tracks.
    if (beatCount <= 0 || lengthMs <= 0)
        return std::nullopt;
    // Assumes evenly spread beats and starts five earlier to leave a margin: 400 beats at 60000 of
    // 200000 ms give 120, so the walk starts at 115.
    const std::int64_t estimate = beatCount * positionMs / lengthMs;
    return std::max<std::int64_t> (0, estimate - 5);
}

// The deck on air keeps its place unless it is silent while the other is audible, so two audible
// decks cause no switch. With both silent it also stays, but `master` becomes -1. From no deck on
// air, deck 1 wins if both are audible. `master` is an index from 0, the result a deck number from
// 1.
int DeckStateFormat::nextOnAirDeck (int onAir, bool audible1, bool audible2, int& master) noexcept
{
    switch (onAir)
    {
        case 1:
            if (audible2 && ! audible1)
            {
                master = 1;
                return 2;
            }
            master = audible1 ? 0 : -1;
            return 1;
        case 2:
            if (audible1 && ! audible2)
            {
                master = 0;
                return 1;
            }
            master = audible2 ? 1 : -1;
            return 2;
        default:
            if (audible1)
            {
                master = 0;
                return 1;
            }
            if (audible2)
            {
                master = 1;
                return 2;
            }
            master = -1;
            return 0;
    }
}

std::optional<double> DeckStateFormat::pointSyncRemainingMs (double targetMs, double positionMs, float sliderValue,
                                                             int rangePercent) noexcept
{
    // The playing speed, with the same reversed sign as in speedText(): slider 0.5 in a range of
    // 16 gives 0.92, so 9200 ms of track last 10000 ms. At +1 in a range of 100 the speed is 0 and
    // the target is never reached; the negated test also catches NaN.
    const double divisor = 1.0 - 0.01 * (double) sliderValue * (double) rangePercent;
    if (! (divisor > 0.0))
        return std::nullopt;
    return (targetMs - positionMs) / divisor;
}

bool DeckStateFormat::keepsPhrase (int mood, int kind, int lastMood, int lastKind) noexcept
{
    // Outside mood 1, kinds 2 to 7 count as one phrase, matching their single colour in
    // phraseColour(): in mood 2 a step from 3 to 4 gives false, from 7 to 8 true.
    const auto inRun = [] (int k) { return k >= 2 && k <= 7; };
    return (mood != lastMood || kind != lastKind) && (mood == 1 || ! inRun (kind) || ! inRun (lastKind));
}

std::optional<juce::Colour> DeckStateFormat::phraseColour (int mood, int kind) noexcept
{
    if (mood == 1)
        switch (kind)
        {
            case 1: return juce::Colour (128, 32, 0);
            case 2: return juce::Colour (128, 0, 128);
            case 3: return juce::Colour (128, 104, 64);
            case 5: return juce::Colour (11, 128, 0);
            case 6: return juce::Colour (0, 128, 128);
            default: return juce::Colour (255, 255, 255);
        }
    if (mood == 2 || mood == 3)
    {
        if (kind == 1)
            return juce::Colour (128, 32, 0);
        if (kind >= 2 && kind <= 7)
            return juce::Colour (0, 0, 128);
        if (kind == 8)
            return juce::Colour (128, 121, 37);
        if (kind == 9)
            return juce::Colour (11, 128, 0);
        if (kind == 10)
            return juce::Colour (0, 128, 128);
        return juce::Colour (255, 255, 255);
    }
    return std::nullopt;
}

std::optional<juce::Colour> DeckStateFormat::tempoRangeColour (int rangePercent) noexcept
{
    switch (rangePercent)
    {
        case 6: return juce::Colour (78, 245, 78);
        case 10: return juce::Colour (255, 66, 110);
        case 16: return juce::Colour (230, 230, 230);
        case 100: return juce::Colour (255, 0, 0);
        default: return std::nullopt;
    }
}

// Covers the same four ranges as tempoRangeColour(); a new range needs a case in both.
juce::String DeckStateFormat::tempoRangeKey (int rangePercent)
{
    switch (rangePercent)
    {
        case 6: return "BasicTempo6";
        case 10: return "BasicTempo10";
        case 16: return "BasicTempo16";
        case 100: return "BasicTempoWide";
        default: return {};
    }
}

} // namespace deck

#pragma once

#include "Source/Platform/Render/DrawColor.h"

#include <array>
#include <cstdint>

namespace waveform
{

// A colour of the two-deck zoom view's drawing methods: r, g, b, a each 0 to 1.
struct GLESTwinColor
{
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 0.0f;
};

// The colours of the two-deck zoom waveform's columns: the mixed-colour rule
// (one colour from the three band levels), the three-band rule (a low, mid
// and high colour with the mid and high shares of the column) with its
// smoothing state, and the conversion to the drawing layer's colours.
//
// The three-band rule reads twelve tables indexed by a level difference in
// dB, filled once at construction.
//
// Threads: the main thread (the state changes column by column).
class WaveZoomTwinColor
{
public:
    using RGB = std::array<float, 3>; // each 0 to 255

    static constexpr int kTableSize = 62;
    static constexpr int kMidToHighRedSize = 72;

    WaveZoomTwinColor();

    // Each component × 255, truncated toward zero, clamped to 0..255.
    static render::DrawColor toDrawColor (const GLESTwinColor& colour);
    // Truncated, clamped to 0..255, alpha 255.
    static render::DrawColor toDrawColor (const RGB& colour);

    // One colour from a column's low, mid and high levels.
    static GLESTwinColor mixedColor (std::int32_t low, std::int32_t mid, std::int32_t high);

    struct Bands
    {
        RGB low {}, mid {}, high {};
        float midShare = 0.0f, highShare = 0.0f;
        // False when the three levels are all 0: the shares are then
        // undefined and the mid and high bands are left out.
        bool sharesValid = false;
    };
    // The three-band rule for one column (advances the smoothing state).
    Bands fixWaveColor (std::int32_t lowValue, std::int32_t midValue, std::int32_t highValue);

    // The tables, for tests.
    enum Table
    {
        lowToMidR, lowToMidG, lowToMidB, lowToHighR, lowToHighG, lowToHighB,
        midToLowR, midToLowG, midToLowB, midToHighR, midToHighG, midToHighB, tableCount
    };
    float table (Table t, int index) const { return tables[(size_t) t][(size_t) index]; }

    // Index rule for the LowToMid, MidToLow and LowToHigh tables.
    static int indexP (double x);

    // The smoothing state the next column's colours start from: it carries
    // over from one frame's columns to the next frame's.
    struct Carry
    {
        bool init = false, smoothingLow = true, smoothingHigh = true;
        RGB currentLow {}, currentHigh {}, keepWhiteLow {}, keepWhiteHigh {};
        std::int64_t keepWhiteCountLow = 0, keepWhiteCountHigh = 0;
        bool operator== (const Carry&) const = default;
    };
    Carry carry() const
    {
        return { currentColorInit, smoothingLow, smoothingHigh, currentLow, currentHigh, keepWhiteLow, keepWhiteHigh,
                 keepWhiteCountLow, keepWhiteCountHigh };
    }

private:
    bool judgeShouldSmooth (const RGB& colour, RGB& keepWhiteColour, std::int64_t& keepWhiteCount) const;
    RGB lookup (Table r, int index) const;
    RGB highBase (float mid, float high) const;
    static RGB settle (bool keep, bool& smoothing, RGB& current, const RGB& next, const RGB& keepWhite,
                       std::int64_t& keepWhiteCount);

    std::array<std::array<float, kMidToHighRedSize>, tableCount> tables {};

    bool currentColorInit = false;
    bool smoothingLow = true, smoothingHigh = true;
    RGB currentLow {}, currentHigh {};
    RGB keepWhiteLow {}, keepWhiteHigh {};
    std::int64_t keepWhiteCountLow = 0, keepWhiteCountHigh = 0;
    RGB whiteColorLimit {};
    float keepWhiteCountMax = 0.0f, keepWhiteCoeff = 0.0f;
};

} // namespace waveform

/*
 * Turns a waveform column's low, mid and high band levels into drawing colours. The constructor
 * expands short anchor lists into tables; fixWaveColor picks a set of tables by which band is
 * louder, indexes it by the level difference in dB, and passes the result through
 * judgeShouldSmooth and settle. Those two use colours and counters held in the object, so a
 * column's result depends on the columns given before it. mixedColor and toDrawColor are static
 * and keep no state.
 */
#include "WaveZoomTwinColor.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <utility>

namespace waveform
{

namespace
{
constexpr double kEpsilon = 1.1920929e-7;

using Anchors = std::initializer_list<std::pair<int, float>>;

// Interpolates linearly between neighbouring anchors, which must ascend and stay below N. Between
// { 0, 51 } and { 10, 60 }, entry 5 becomes 51 + 9 * 5 / 10 = 55.5. Entries past the last anchor
// keep their former value.
template <size_t N>
void fillTable (std::array<float, N>& table, Anchors anchors)
{
    const auto* previous = anchors.begin();
    for (const auto* next = previous + 1; next != anchors.end(); previous = next++)
        for (int i = previous->first; i <= next->first; ++i)
            table[(size_t) i] = previous->second
                                + (next->second - previous->second) * (float) (i - previous->first)
                                      / (float) (next->first - previous->first);
}

// Below 255 a positive value converts to its truncation as it is (the
// conversion rounds toward zero), without the library's trunc.
std::int32_t clampByte (double v)
{
    // The negated test also sends a NaN to 0, before the integer conversion, which is undefined
    // for it.
    if (! (v > 0.0))
        return 0;
    return v >= 255.0 ? 255 : (std::int32_t) v;
}

float clamp01 (double v) { return (float) std::clamp (v, 0.0, 1.0); }
} // namespace

WaveZoomTwinColor::WaveZoomTwinColor()
{
    fillTable (tables[lowToMidR], { { 0, 51 }, { 10, 60 }, { 20, 67 }, { 30, 70 }, { 40, 80 }, { 60, 80 } });
    fillTable (tables[lowToMidG], { { 0, 134 }, { 10, 89 }, { 20, 71 }, { 30, 61 }, { 40, 60 }, { 60, 60 } });
    fillTable (tables[lowToMidB], { { 0, 206 }, { 10, 192 }, { 20, 198 }, { 30, 234 }, { 40, 255 }, { 60, 255 } });
    fillTable (tables[lowToHighR], { { 0, 255 }, { 10, 220 }, { 20, 92 }, { 30, 69 }, { 40, 65 }, { 60, 63 } });
    fillTable (tables[lowToHighG], { { 0, 255 }, { 10, 255 }, { 20, 133 }, { 30, 94 }, { 40, 87 }, { 60, 101 } });
    fillTable (tables[lowToHighB], { { 0, 255 }, { 20, 255 }, { 30, 218 }, { 40, 209 }, { 60, 215 } });
    fillTable (tables[midToLowR], { { 0, 51 }, { 10, 36 }, { 20, 35 }, { 30, 33 }, { 40, 32 }, { 60, 23 } });
    fillTable (tables[midToLowG], { { 0, 134 }, { 10, 156 }, { 20, 186 }, { 30, 197 }, { 40, 204 }, { 60, 209.25f } });
    fillTable (tables[midToLowB], { { 0, 206 }, { 10, 187 }, { 20, 200 }, { 30, 205 }, { 40, 209 }, { 60, 210.75f } });
    fillTable (tables[midToHighR], { { 0, 255 }, { 10, 85 }, { 20, 62 }, { 30, 23 }, { 70, 23 } });
    fillTable (tables[midToHighG], { { 0, 255 }, { 10, 255 }, { 30, 165 }, { 60, 165 } });
    fillTable (tables[midToHighB], { { 0, 255 }, { 10, 255 }, { 20, 210 }, { 60, 210 } });
}

render::DrawColor WaveZoomTwinColor::toDrawColor (const GLESTwinColor& c)
{
    return { clampByte (c.r * 255.0), clampByte (c.g * 255.0), clampByte (c.b * 255.0), clampByte (c.a * 255.0) };
}

render::DrawColor WaveZoomTwinColor::toDrawColor (const RGB& c)
{
    return { clampByte (c[0]), clampByte (c[1]), clampByte (c[2]), 255 };
}

GLESTwinColor WaveZoomTwinColor::mixedColor (std::int32_t low, std::int32_t mid, std::int32_t high)
{
    const float lowLevel = (float) std::max (low, 0);
    const float peak = std::max ({ lowLevel, (float) mid, (float) high });
    if (peak <= 0.0f)
        return { 1.0f, 1.0f, 1.0f, 1.0f };
    // Levels are scaled to the loudest band, so their ratios decide the colour. Low 100, mid 50,
    // high 0 gives l = 1, m = 0.5, h = 0; k is then about 0.0005 and t is 0.5, so green ends near
    // 0.5 * 0.85 = 0.425.
    const float inv = 1.0f / peak;
    const float h = std::clamp ((float) high * inv, 0.0f, 1.0f);
    float l = (float) low * inv;
    float m = (float) mid * inv;
    const float k = m * l / 1065.0f * (1.0f - h / 64.0f);
    l -= k;
    m -= k;
    const float t = std::min (std::max (l, h), 0.5f);
    return { clamp01 (l), clamp01 ((double) m * (1.0 - 0.3 * (double) t)), std::max (std::min (1.3f * h, 1.0f), 0.0f), 1.0f };
}

int WaveZoomTwinColor::indexP (double x)
{
    if (x > 60.0)
        return 60;
    if (x >= -kEpsilon)
        return (int) x;
    return 0; // also a value that is not a number
}

// r must be the red table of a set: green and blue come from the two enum entries after it.
WaveZoomTwinColor::RGB WaveZoomTwinColor::lookup (Table r, int index) const
{
    return { tables[(size_t) r][(size_t) index], tables[(size_t) r + 1][(size_t) index], tables[(size_t) r + 2][(size_t) index] };
}

WaveZoomTwinColor::RGB WaveZoomTwinColor::highBase (float mid, float high) const
{
    // High relative to mid in dB: mid 200 and high 100 give about -6.02, so entry 6. A zero mid
    // gives plus infinity and takes the 255 branch; a zero high gives minus infinity, or NaN when
    // both are 0, and the test against -60 sends these to entry 60 without an integer conversion.
    const double y = -20.0 * std::log10 ((double) mid / (double) high);
    RGB c {};
    if (y > kEpsilon)
        c[1] = c[2] = 255.0f;
    else
    {
        const int i = y >= -60.0 ? std::abs ((int) y) : 60;
        c[1] = tables[midToHighG][(size_t) i];
        c[2] = tables[midToHighB][(size_t) i];
    }
    // Red is full only when high exceeds mid by more than 5 dB. The -6.02 above becomes -11.02 and
    // reads entry 11.
    const double yr = y - 5.0;
    if (yr > 0.0)
        c[0] = 255.0f;
    else
        c[0] = tables[midToHighR][(size_t) (yr >= -60.0 ? std::abs ((int) yr) : 70)];
    return c;
}

bool WaveZoomTwinColor::judgeShouldSmooth (const RGB& c, RGB& keepWhiteColour, std::int64_t& keepWhiteCount) const
{
    const auto& limit = whiteColorLimit;
    // Also true for a NaN component, which fixWaveColor produces for a silent column. On true the
    // held colour and its count stay untouched; on false both are rewritten.
    if (! (c[0] >= limit[0]) || ! (c[1] >= limit[1]) || ! (c[2] >= limit[2]))
        return true;
    const float d0 = limit[0] - c[0], d1 = limit[1] - c[2], d2 = limit[2] - c[1];
    keepWhiteCount = (std::int64_t) ((d0 * d0 + d1 * d1 + d2 * d2) * keepWhiteCountMax * keepWhiteCoeff);
    keepWhiteColour = { c[0], c[2], c[1] };
    return false;
}

WaveZoomTwinColor::RGB WaveZoomTwinColor::settle (bool keep, bool& smoothing, RGB& current, const RGB& next,
                                                  const RGB& keepWhite, std::int64_t& keepWhiteCount)
{
    // Smoothing keeps the last colour; a running keep-white count shows the
    // held colour instead, one column less each time.
    smoothing = keep;
    if (! keep)
        current = next;
    if (keepWhiteCount > 0)
    {
        --keepWhiteCount;
        return keepWhite;
    }
    return current;
}

WaveZoomTwinColor::Bands WaveZoomTwinColor::fixWaveColor (std::int32_t lowValue, std::int32_t midValue, std::int32_t highValue)
{
    const std::int32_t lowI = std::max (lowValue, 0), midI = std::max (midValue, 0), highI = std::max (highValue, 0);
    const float L = (float) lowI, M = (float) midI, Hi = (float) highI;
    const auto dB = [] (float a, float b) { return 20.0 * std::log10 ((double) a / (double) b); };

    RGB lowCandidate;
    bool lowDominant = true;
    // The levels are whole numbers, so M below 1 means 0; that case takes entry 0, where the
    // infinite dB ratio would give entry 60.
    if (M >= 1.0f && L > M)
        lowCandidate = lookup (lowToMidR, indexP (dB (L, M)));
    else if (L > M)
        lowCandidate = lookup (lowToMidR, 0);
    else
    {
        lowCandidate = lookup (midToLowR, indexP (dB (M, L)));
        lowDominant = false;
    }

    Bands out;
    // The judge stands first in the condition so that it runs, and can refresh the held colour,
    // even before currentColorInit is set.
    const bool keepLow = judgeShouldSmooth (lowCandidate, keepWhiteLow, keepWhiteCountLow) && currentColorInit;
    out.low = settle (keepLow, smoothingLow, currentLow, lowCandidate, keepWhiteLow, keepWhiteCountLow);

    const RGB base = highBase (M, Hi);
    RGB highCandidate = base;
    if (lowDominant && Hi < L && Hi < M)
        highCandidate = lookup (lowToMidR, indexP (dB (L, M)));
    else if (lowDominant && M < Hi)
        highCandidate = lookup (lowToHighR, indexP (dB (L, Hi)));
    else if (! lowDominant && Hi <= M)
    {
        const RGB midToLow = lookup (midToLowR, indexP (dB (M, L)));
        // Weighted by level: equal L and Hi give the plain mean of the two colours. With all three
        // levels 0 this is 0 / 0, the NaN that judgeShouldSmooth answers with true.
        for (size_t k = 0; k < 3; ++k)
            highCandidate[k] = (midToLow[k] * L + base[k] * Hi) / (Hi + L);
    }

    bool keep = judgeShouldSmooth (highCandidate, keepWhiteHigh, keepWhiteCountHigh);
    // The first request to smooth the high colour is refused, so that a column's own colour is
    // stored; the flag then lets the low band smooth too.
    if (keep && ! currentColorInit)
    {
        currentColorInit = true;
        keep = false;
    }
    out.high = settle (keep, smoothingHigh, currentHigh, base, keepWhiteHigh, keepWhiteCountHigh);

    for (size_t k = 0; k < 3; ++k)
        out.mid[k] = (out.low[k] + out.high[k]) / 2.0f;
    // Summed in 64 bits, since three large 32-bit levels could overflow. Levels 50, 100 and 50
    // give shares of 0.5 and 0.25.
    const std::int64_t sum = (std::int64_t) lowI + midI + highI;
    out.sharesValid = sum > 0;
    if (out.sharesValid)
    {
        out.midShare = (float) midI / (float) sum;
        out.highShare = (float) highI / (float) sum;
    }
    return out;
}

} // namespace waveform

/*
 * Turns the peak snapshots published by the detector into bar and hold levels in whole dB, snapped
 * to the segment table. The level and peak getters all go through take, which empties the
 * snapshot; getLevel then advances the channel's hold and fall timers by the audio time the
 * snapshot covers, not by the clock. The meter owns its attached records until they are released.
 */
#include "ILevelMeter.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vqxfrm
{

// numChannels is declared before the vectors and so is initialised first, which lets them use the
// clamped count.
GeneralLevelMeter::GeneralLevelMeter (int channels)
    : numChannels (std::max (0, channels)), data ((size_t) numChannels, nullptr), holds ((size_t) numChannels),
      falls ((size_t) numChannels)
{
}

GeneralLevelMeter::~GeneralLevelMeter()
{
    for (auto* d : data)
        delete d;
}

void GeneralLevelMeter::setLevelSegments (const int* levels, int count)
{
    segments.assign (levels, levels + std::max (0, count));
    const int top = segments.empty() ? 0 : segments.back();
    for (auto& h : holds)
        h.level = top;
    for (auto& f : falls)
        f.level = top;
}

void GeneralLevelMeter::setHold (bool enabled, float ms)
{
    for (auto& h : holds)
    {
        h.enabled = enabled;
        if (enabled)
            h.timeMs = ms;
    }
}

void GeneralLevelMeter::setFall (bool enabled, float ms)
{
    for (auto& f : falls)
    {
        f.enabled = enabled;
        if (enabled)
            f.timeMs = ms;
    }
}

// An accepted record belongs to the meter, and the one it replaces is deleted; a refused record
// stays with the caller.
void GeneralLevelMeter::attachPeakData (PeakData* d, int channel)
{
    if (d == nullptr || channel < 0 || channel >= numChannels)
        return;
    delete data[(size_t) channel];
    data[(size_t) channel] = d;
}

void GeneralLevelMeter::detachPeakData (PeakData* d)
{
    for (auto& slot : data)
        if (slot == d && d != nullptr)
        {
            delete slot;
            slot = nullptr;
        }
}

void GeneralLevelMeter::resetLevels (int level) noexcept
{
    for (auto* list : { &holds, &falls })
        for (auto& t : *list)
        {
            t.level = level;
            t.elapsedMs = 0.0f;
        }
}

PeakData* GeneralLevelMeter::releasePeakData (int channel) noexcept
{
    if (channel < 0 || channel >= numChannels)
        return nullptr;
    auto* d = data[(size_t) channel];
    data[(size_t) channel] = nullptr;
    return d;
}

bool GeneralLevelMeter::take (int channel, PeakData::Values& out)
{
    auto* d = data[(size_t) channel];
    if (d == nullptr)
        return false;
    // Copy and reset share one lock so that no publish falls between them. The flag makes the
    // detector restart its working values at its next publish; a second read before that finds
    // peak 0 and no elapsed time.
    d->lock.lock();
    out = d->published;
    d->published.peak = 0.0f;
    d->published.samplesCounted = 0;
    d->published.peakPosition = 0;
    d->resetRequested = true;
    d->lock.unlock();
    return true;
}

int GeneralLevelMeter::snap (int level) const noexcept
{
    if (segments.empty())
        return 0;
    // Ascending order makes the last match the nearest segment at or below the level; anything
    // under the table, INT_MIN included, stays at the first entry.
    int result = segments.front();
    for (int s : segments)
        if (s <= level)
            result = s;
    return result;
}

void GeneralLevelMeter::getLevel (int* bar, int* hold, int channel)
{
    if (channel < 0 || channel >= numChannels)
        return;

    PeakData::Values v;
    if (! take (channel, v))
    {
        // Nothing attached reads as silence: the table's lowest entry.
        if (bar != nullptr)
            *bar = lowest();
        if (hold != nullptr)
            *hold = lowest();
        return;
    }

    const int g = (v.peak > 0.0f && v.peak >= 1.1920929e-7f) ? (int) std::floor (20.0 * std::log10 (v.peak)) : INT_MIN;
    // t is the audio time in the snapshot and s the part of it after the peak: 4800 samples at
    // 48000 Hz with the peak at sample 1200 give 100 ms and 75 ms.
    const float t = (float) v.samplesCounted * 1000.0f / (float) std::max (1, v.sampleRate);
    const float s = t - (float) v.peakPosition * 1000.0f / (float) std::max (1, v.positionRate);

    auto& h = holds[(size_t) channel];
    if (h.enabled)
    {
        if (g < h.level)
        {
            h.elapsedMs += t;
            if (h.elapsedMs >= h.timeMs)
            {
                h.level = snap (g);
                h.elapsedMs -= h.timeMs;
            }
        }
        else
        {
            h.level = snap (g);
            h.elapsedMs = s;
        }
    }

    auto& f = falls[(size_t) channel];
    if (f.enabled)
    {
        if (g < f.level)
        {
            float u = t + f.elapsedMs;
            // The bar drops one segment per interval: with 200 ms per step, 50 ms carried over and
            // a 400 ms snapshot, it drops two and keeps 50 ms. The second test stops a fall time
            // of 0 from looping forever.
            while (u > f.timeMs && f.timeMs > 0.0f)
            {
                const auto it = std::find (segments.begin(), segments.end(), f.level);
                if (it == segments.end())
                    f.level = 0;
                else if (it != segments.begin())
                    f.level = *(it - 1);
                u -= f.timeMs;
            }
            f.elapsedMs = u;
        }
        else
        {
            f.level = snap (g);
            f.elapsedMs = s;
        }
    }

    if (hold != nullptr)
        *hold = h.enabled ? h.level : snap (INT_MIN);
    if (bar != nullptr)
        *bar = f.enabled ? f.level : snap (g);
}

// Goes through getLevel, so it also consumes each channel's snapshot and moves its timers. Without
// channels both results are INT_MIN.
void GeneralLevelMeter::getMaxLevel (int* bar, int* hold)
{
    int maxBar = INT_MIN, maxHold = INT_MIN;
    for (int c = 0; c < numChannels; ++c)
    {
        int b = INT_MIN, h = INT_MIN;
        getLevel (&b, &h, c);
        maxBar = std::max (maxBar, b);
        maxHold = std::max (maxHold, h);
    }
    if (bar != nullptr)
        *bar = maxBar;
    if (hold != nullptr)
        *hold = maxHold;
}

// Audio time consumed here never reaches the hold and fall timers, so calling this between
// getLevel reads of the same channel delays them.
double GeneralLevelMeter::getPeakDb (int channel)
{
    if (channel < 0 || channel >= numChannels)
        return 0.0;
    PeakData::Values v;
    if (! take (channel, v))
        return 0.0;
    if (v.peak > 0.0f && v.peak >= 1.1920929e-7f)
        return 20.0 * std::log10 ((double) v.peak);
    return -2147483648.0;
}

double GeneralLevelMeter::getMaxPeakDb()
{
    double best = -2147483648.0;
    for (int c = 0; c < numChannels; ++c)
        best = std::max (best, getPeakDb (c));
    return best;
}

float GeneralLevelMeter::getPeak (int channel)
{
    if (channel < 0 || channel >= numChannels)
        return 0.0f;
    PeakData::Values v;
    return take (channel, v) ? v.peak : 0.0f;
}

float GeneralLevelMeter::getMaxPeak()
{
    float best = 0.0f;
    for (int c = 0; c < numChannels; ++c)
        best = std::max (best, getPeak (c));
    return best;
}

} // namespace vqxfrm

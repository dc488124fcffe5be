#include "PeakDetectorUnit.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vqxfrm
{
namespace
{
void publish (PeakData& d) noexcept
{
    d.published = d.working;
    if (d.resetRequested)
    {
        d.resetRequested = false;
        d.working.peak = 0.0f;
        d.working.samplesCounted = 0;
        d.working.peakPosition = 0;
    }
}

// The largest (`Above`) or the smallest sample of `n`, 0 when none is
// above (below) it, in lanes of vector registers. A NaN never wins a
// comparison and so is passed over, and a zero of either sign never
// replaces the +0.0 a lane starts from, so the lanes and their merge find
// the same value as a plain search in any order.
using Lanes = float __attribute__ ((vector_size (16)));
constexpr int kLanes = 4;

template <bool Above>
float extremeOf (const float* x, int n) noexcept
{
    Lanes a {}, b {};
    int i = 0;
    for (; i + 2 * kLanes <= n; i += 2 * kLanes)
    {
        Lanes u, v;
        std::memcpy (&u, x + i, sizeof (u));
        std::memcpy (&v, x + i + kLanes, sizeof (v));
        if constexpr (Above)
        {
            a = u > a ? u : a;
            b = v > b ? v : b;
        }
        else
        {
            a = u < a ? u : a;
            b = v < b ? v : b;
        }
    }
    float result = 0.0f;
    const auto take = [&result] (float value) {
        if (Above ? value > result : value < result)
            result = value;
    };
    for (int k = 0; k < kLanes; ++k)
    {
        take (a[k]);
        take (b[k]);
    }
    for (; i < n; ++i)
        take (x[i]);
    return result;
}

// The first place of `value` in the `n` samples of `x` (it is there).
int firstIndexOf (const float* x, int n, float value) noexcept
{
    for (int i = 0; i < n; ++i)
        if (x[i] == value)
            return i;
    return 0;
}
} // namespace

PeakDetectorUnit::PeakDetectorUnit (int channels) : numChannels (std::max (0, channels))
{
    lists.resize ((size_t) numChannels);
    for (auto& l : lists)
        l.reserve (kMaxRecordsPerChannel);
    pending.reserve (80);
    consumed.reserve (80);
}

PeakDetectorUnit::~PeakDetectorUnit()
{
    taskLock.lock();
    for (auto* t : pending)
        freeTask (t);
    for (auto* t : consumed)
        freeTask (t);
    pending.clear();
    consumed.clear();
    taskLock.unlock();
}

void PeakDetectorUnit::freeTask (PeakDataTask* task)
{
    if (task->disposeData)
        delete task->data;
    delete task;
}

void PeakDetectorUnit::queue (PeakDataTask* task)
{
    taskLock.lock();
    for (auto* t : consumed)
        freeTask (t);
    consumed.clear();
    pending.push_back (task);
    taskLock.unlock();
}

void PeakDetectorUnit::releaseConsumedTasks()
{
    taskLock.lock();
    for (auto* t : consumed)
        freeTask (t);
    consumed.clear();
    taskLock.unlock();
}

void PeakDetectorUnit::addPeakData (PeakData* data, int channel)
{
    if (data == nullptr || channel < 0 || channel >= numChannels)
        return;
    const int rate = sampleRate.load (std::memory_order_relaxed);
    data->lock.lock();
    data->working.sampleRate = data->working.positionRate = rate < 1 ? 48000 : rate;
    publish (*data);
    data->lock.unlock();
    queue (new PeakDataTask { PeakDataTask::add, data, channel, false });
}

void PeakDetectorUnit::removePeakData (PeakData* data)
{
    if (data != nullptr)
        queue (new PeakDataTask { PeakDataTask::remove, data, -1, false });
}

void PeakDetectorUnit::removeAndDisposePeakData (PeakData* data)
{
    if (data != nullptr)
        queue (new PeakDataTask { PeakDataTask::remove, data, -1, true });
}

void PeakDetectorUnit::processTasks() noexcept
{
    if (! taskLock.tryLock())
        return;
    // Producers empty `consumed` before they queue, so it is empty whenever
    // tasks are pending; swapping moves no memory.
    if (! pending.empty() && consumed.empty())
    {
        std::swap (pending, consumed);
        for (auto* task : consumed)
        {
            if (task->kind == PeakDataTask::add)
            {
                auto& list = lists[(size_t) task->channel];
                if ((int) list.size() < kMaxRecordsPerChannel)
                    list.push_back (task->data);
            }
            else
            {
                for (auto& list : lists)
                    list.erase (std::remove (list.begin(), list.end(), task->data), list.end());
            }
        }
    }
    taskLock.unlock();
}

void PeakDetectorUnit::applyRate (int rate) noexcept
{
    for (auto& list : lists)
        for (auto* d : list)
        {
            d->working.sampleRate = d->working.positionRate = rate;
            if (d->lock.tryLock())
            {
                publish (*d);
                d->lock.unlock();
            }
        }
}

void PeakDetectorUnit::prepareToPlay (double rate, int)
{
    const int r = (int) rate;
    if (r <= 0)
        return;
    sampleRate.store (r, std::memory_order_relaxed);
    ratePending.store (true, std::memory_order_release);
}

void PeakDetectorUnit::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    analyse (buffer.getArrayOfReadPointers(), buffer.getNumChannels(), buffer.getNumSamples());
}

void PeakDetectorUnit::analyse (const float* const* channels, int channelCount, int n) noexcept
{
    processTasks();
    if (ratePending.exchange (false, std::memory_order_acquire))
        applyRate (sampleRate.load (std::memory_order_relaxed));

    const int count = std::min (numChannels, channelCount);
    for (int j = 0; j < count; ++j)
    {
        const float* x = channels[j];
        // The largest and the smallest sample, and the first place of each:
        // branch-free passes find the two values, a further pass looks for
        // a place only when its value is not zero, so silence costs no
        // search.
        const float largest = extremeOf<true> (x, n), smallest = extremeOf<false> (x, n);
        int largestAt = 0, smallestAt = 0;
        if (largest != 0.0f)
            largestAt = firstIndexOf (x, n, largest);
        if (smallest != 0.0f)
            smallestAt = firstIndexOf (x, n, smallest);
        const float m = std::max (std::abs (largest), std::abs (smallest));
        const int position = std::abs (largest) > std::abs (smallest) ? largestAt : smallestAt;
        recordPeak (j, m, position, n);
    }
}

void PeakDetectorUnit::analyseSilence (int channelCount, int n) noexcept
{
    processTasks();
    if (ratePending.exchange (false, std::memory_order_acquire))
        applyRate (sampleRate.load (std::memory_order_relaxed));

    // Zeros of either sign: both searches find +0.0 at no place.
    const int count = std::min (numChannels, channelCount);
    for (int j = 0; j < count; ++j)
        recordPeak (j, 0.0f, 0, n);
}

void PeakDetectorUnit::recordPeak (int channel, float m, int position, int n) noexcept
{
    for (auto* d : lists[(size_t) channel])
    {
        auto& w = d->working;
        if (m > w.peak)
        {
            w.peak = m;
            w.peakPosition = position + w.samplesCounted;
        }
        w.samplesCounted += n;
        if ((std::int64_t) w.samplesCounted * 1000 / std::max (1, w.sampleRate) > 60000)
        {
            w.peak = 0.0f;
            w.samplesCounted = 0;
            w.peakPosition = 0;
        }
        if (d->lock.tryLock())
        {
            publish (*d);
            d->lock.unlock();
        }
    }
}

} // namespace vqxfrm

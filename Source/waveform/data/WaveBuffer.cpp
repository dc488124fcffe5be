/*
 * Serves waveform columns from memory and has a background thread compute those that are not there
 * yet. On a hit, readWaveData copies stored columns out and queues a prefetch; on a miss it queues
 * a window around the position. The thread opens the track, then repeatedly pops a request,
 * computes it without the lock and files the block in the store. Queue, store and the in-work
 * marker are shared under workerLock, and requests are accepted only once openTrack has installed
 * the reader.
 */
#include "WaveBuffer.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <mutex>

namespace waveform
{

namespace
{

constexpr int kWaitMs = 50;
constexpr int kForwardPrefetch = 6144;
constexpr int kBackwardPrefetch = 5120;
constexpr int kBlocksBehind = 2;

int roundDown (int column) noexcept { return column / kBlockColumns * kBlockColumns; }

} // namespace

WaveBuffer::WaveBuffer (const juce::String& trackPath, int colourMode, vqxfrm::AudioReaderFactory& factory)
    : juce::Thread ("WaveBuffer"), path (trackPath), readerFactory (factory), requestedMode (colourMode)
{
}

WaveBuffer::~WaveBuffer()
{
    stop();
}

void WaveBuffer::start()
{
    startThread();
}

void WaveBuffer::stop()
{
    // The flag is cleared and the thread joined (-1 waits without limit) before the lock is taken:
    // the worker needs that lock to finish its block, so joining while holding it would deadlock.
    running.store (false, std::memory_order_relaxed);
    stopThread (-1);
    const std::lock_guard<vqxfrm::PriorityInheritanceMutex> held (workerLock);
    converter.reset();
    reader.reset();
    queue.clear();
    inWorkCount = 0;
    store.clear();
}

bool WaveBuffer::openTrack()
{
    {
        const std::lock_guard<vqxfrm::PriorityInheritanceMutex> held (workerLock);
        if (reader != nullptr)
            return true;
    }
    // Opening and initialising happen outside the lock, so calls on the reading thread are not
    // held up meanwhile.
    auto* decoder = readerFactory.createReaderFor (path);
    if (decoder == nullptr)
    {
        openFailed.store (true, std::memory_order_release);
        return false;
    }
    auto newReader = std::make_unique<WaveFileReader> (path, decoder);
    auto newConverter = std::make_unique<WaveConverter>();
    int mode = 1;
    {
        const std::lock_guard<vqxfrm::PriorityInheritanceMutex> held (workerLock);
        mode = requestedMode;
    }
    newConverter->init (newReader.get(), kColumnRate, mode);

    const std::lock_guard<vqxfrm::PriorityInheritanceMutex> held (workerLock);
    totalColumns = (int) std::min<std::int64_t> (newConverter->getTotalColumns(), INT_MAX);
    sampleRate = newReader->getSampleRate();
    lengthInFrames = newReader->getLengthInSamples();
    // Moving the unique_ptr leaves the object where it is, so the pointer the converter received
    // in init stays valid.
    reader = std::move (newReader);
    converter = std::move (newConverter);
    return true;
}

void WaveBuffer::run()
{
    if (! running.load (std::memory_order_relaxed) || ! openTrack())
        return;
    while (running.load (std::memory_order_relaxed) && ! threadShouldExit())
    {
        // A timeout only rechecks the exit conditions. The queue is served after a notify, so code
        // that queues work must send one.
        if (! wait (kWaitMs))
            continue;
        serveQueue();
    }
}

void WaveBuffer::serveQueue()
{
    while (running.load (std::memory_order_relaxed) && ! threadShouldExit() && serveOne())
    {
    }
}

bool WaveBuffer::serveOne()
{
    std::unique_ptr<WaveBufferInfo> block;
    int mode = 1;
    {
        const std::lock_guard<vqxfrm::PriorityInheritanceMutex> held (workerLock);
        if (queue.empty() || converter == nullptr)
            return false;
        const auto [first, count] = queue.front();
        queue.pop_front();
        block = std::make_unique<WaveBufferInfo> (first, count);
        inWorkFirst = first;
        inWorkCount = count;
        mode = requestedMode;
    }

    // Only this thread touches the converter once it is installed.
    if (converter->getColourMode() != mode)
        converter->init (reader.get(), kColumnRate, mode);
    converter->produceColumns (block->first, block->outputs(), block->count);

    const std::lock_guard<vqxfrm::PriorityInheritanceMutex> held (workerLock);
    // setColorMode zeroes the count while a block is being computed; that block has the old colour
    // mode and is dropped here.
    if (inWorkCount >= 1)
        store.insert (std::move (block));
    inWorkFirst = -1;
    inWorkCount = 0;
    return true;
}

std::vector<std::pair<int, int>> WaveBuffer::splitIntoBlocks (int a, int length) const
{
    std::vector<std::pair<int, int>> requests;
    // With a = 1,024 and length 1,000 this yields (1,024, 512) and (1,536, 488); a length of 0 or
    // less yields nothing.
    for (int first = a; first < a + length; first += kBlockColumns)
    {
        const int count = std::min (kBlockColumns, a + length - first);
        if (store.hasBlockAt (first) || (first == inWorkFirst && inWorkCount >= 1))
            continue;
        requests.emplace_back (first, count);
    }
    return requests;
}

void WaveBuffer::evictFor (int incoming, int s)
{
    if (store.size() + incoming <= kMaxStoredBlocks)
        return;
    // Dropping twice the need leaves room for later requests: with 3,510 stored and 10 incoming,
    // 20 blocks go and 3,500 remain once the new ones are filed.
    const int drop = 2 * incoming;
    const auto front = std::abs ((long long) store[0].first - s);
    const auto back = std::abs ((long long) store[store.size() - 1].first - s);
    if (back < front)
        store.removeFront (drop);
    else
        store.removeBack (drop);
}

void WaveBuffer::requestRange (int first, int count, bool atBack)
{
    const std::lock_guard<vqxfrm::PriorityInheritanceMutex> held (workerLock);
    if (reader == nullptr || first > totalColumns)
        return;
    const int s = std::max (first, 0);
    const int a = roundDown (s);
    // Widened by the rounding of the start, then rounded up to whole blocks: first 1,000 and count
    // 6,144 give a = 512 and 6,656 columns, or 13 blocks. The next line cuts this at the track's
    // end.
    const long long wanted = ((long long) count + (s - a) + kBlockColumns - 1) / kBlockColumns * kBlockColumns;
    const int length = (int) std::min<long long> (wanted, totalColumns - a);
    auto requests = splitIntoBlocks (a, length);
    // splitIntoBlocks does not look at the queue, so blocks already waiting are removed here and
    // keep their earlier place.
    std::erase_if (requests, [this] (const auto& r) {
        return std::any_of (queue.begin(), queue.end(), [&] (const auto& q) { return q.first == r.first; });
    });
    if (requests.empty())
        return;
    evictFor ((int) requests.size(), s);
    if (atBack)
        queue.insert (queue.end(), requests.begin(), requests.end());
    else
        queue.insert (queue.begin(), requests.begin(), requests.end());
    notify();
}

int WaveBuffer::readWaveData (int first, float* const* outputs, int count, bool forward)
{
    if (! running.load (std::memory_order_relaxed))
        return -1;
    const std::lock_guard<vqxfrm::PriorityInheritanceMutex> held (workerLock);
    const int n = (int) std::min<long long> (count, (long long) totalColumns - first);
    if (n < 1)
        return -1;

    // A hit is a chain of adjacent stored blocks covering [first, first + n).
    const int end = first + n;
    int index = store.findAtOrBefore (first);
    bool hit = index >= 0 && first < store[index].first + store[index].count;
    // Steps on while the block ends before the range does. The next block must begin exactly where
    // this one ends, so a gap makes it a miss.
    for (int i = index; hit && store[i].first + store[i].count < end; ++i)
        hit = i + 1 < store.size() && store[i + 1].first == store[i].first + store[i].count;

    if (hit)
    {
        int column = first;
        for (int i = index; column < end; ++i)
        {
            const auto& block = store[i];
            const int from = column - block.first;
            const int take = std::min (block.count - from, end - column);
            for (int ch = 0; ch < kNumWaveChannels; ++ch)
                std::copy_n (block.channels[(std::size_t) ch].data() + from, take, outputs[ch] + (column - first));
            column += take;
        }
        for (int ch = 0; ch < kNumWaveChannels; ++ch)
            std::fill (outputs[ch] + n, outputs[ch] + count, 0.0f);
        // requestRange locks workerLock again, which works because the mutex is recursive.
        if (forward)
            requestRange (first + n, kForwardPrefetch, true);
        else
            requestRange (std::max (first - kBackwardPrefetch, 0), kBackwardPrefetch, false);
        return n;
    }

    if (reader == nullptr || first > totalColumns)
        return -1;
    const int s = std::max (first, 0);
    const int b = std::max (roundDown (s), kBlocksBehind * kBlockColumns);
    const int start = b - kBlocksBehind * kBlockColumns;
    // 5,631 is ten blocks (two behind, eight ahead) plus 511 to round up. With s = 5,000 and n =
    // 1,000, b is 4,608, start 3,584 and wanted 6,656, so the window ends at 10,240: eight blocks
    // beyond 6,144, the end of the last block being read.
    const long long wanted = ((long long) n + s - b + 5631) / kBlockColumns * kBlockColumns;
    const int length = (int) std::min<long long> (wanted, totalColumns - start);
    const auto requests = splitIntoBlocks (start, length);
    if (! requests.empty())
    {
        evictFor ((int) requests.size(), s);
        // Replacing the queue drops work for an earlier position. When every block of the window
        // is stored or in work, the queue stays as it is.
        queue.assign (requests.begin(), requests.end());
        notify();
    }
    return -1;
}

// Leaves the converter alone because the worker may be using it; serveOne compares the modes
// before its next block. Nothing is queued here, so columns are computed again only when a later
// call requests them.
void WaveBuffer::setColorMode (int mode)
{
    const std::lock_guard<vqxfrm::PriorityInheritanceMutex> held (workerLock);
    queue.clear();
    inWorkCount = 0;
    store.clear();
    requestedMode = mode;
}

int WaveBuffer::getTotalColumns() const
{
    const std::lock_guard<vqxfrm::PriorityInheritanceMutex> held (workerLock);
    return totalColumns;
}

int WaveBuffer::getSampleRate() const
{
    const std::lock_guard<vqxfrm::PriorityInheritanceMutex> held (workerLock);
    return sampleRate;
}

std::int64_t WaveBuffer::getLengthInFrames() const
{
    const std::lock_guard<vqxfrm::PriorityInheritanceMutex> held (workerLock);
    return lengthInFrames;
}

std::vector<std::pair<int, int>> WaveBuffer::getQueuedRequests() const
{
    const std::lock_guard<vqxfrm::PriorityInheritanceMutex> held (workerLock);
    // A copy, so the caller can walk it after the lock is released.
    return { queue.begin(), queue.end() };
}

std::vector<int> WaveBuffer::getStoredBlocks() const
{
    const std::lock_guard<vqxfrm::PriorityInheritanceMutex> held (workerLock);
    return store.getStarts();
}

} // namespace waveform

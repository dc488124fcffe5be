#pragma once

#include "ColorWC.h"
#include "WaveBufferList.h"
#include "WaveFileReader.h"

#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"
#include "Source/Common/Locks/PriorityInheritanceMutex.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

namespace waveform
{

// The column worker of one loaded track ("WaveBuffer" thread). It opens the
// track's decoder itself, then computes blocks of 512 columns in the order
// they are requested and keeps them, evicting those farthest from the
// reading position beyond 3,516 blocks (30 minutes of audio). Reads by
// range never wait for a computation: a range not yet computed is requested
// and reported missing (-1), to be read again on a later frame.
//
// Threads: readWaveData, requestRange, setColorMode, the getters and stop on
// the reading thread (the main thread, under the deck's WaveZoom lock);
// run on the worker thread. The worker lock is held only to pop a request,
// file a block or install the reader, never while computing; the worker
// thread takes no other lock. The converter and reader are used without the
// lock by the worker thread only; a colour-mode change re-initialises the
// converter on the worker thread between two blocks.
class WaveBuffer : private juce::Thread
{
public:
    static constexpr int kMaxStoredBlocks = 3516;

    // Does not open anything yet; the worker is running (reads queue work)
    // but its thread is not started.
    WaveBuffer (const juce::String& path, int colourMode,
                vqxfrm::AudioReaderFactory& factory = vqxfrm::AudioReaderFactory::getInstance());
    ~WaveBuffer() override;

    // Starts the thread: it opens the track, then serves the queue.
    void start();

    // Stops and joins the thread, then drops reader, converter, queue and
    // every stored block. A block in work is not stored.
    void stop();

    // Opens the decoder (without any lock) and installs reader and converter
    // under the worker lock. True when the track is open. The thread's first
    // step; tests that drive the worker by hand call it themselves.
    bool openTrack();

    // Computes every queued request in order; the thread's work step.
    void serveQueue();

    // Delivers columns first .. first + count - 1 into outputs[channel]
    // (six arrays of at least count floats) when all of them inside the track
    // are stored, padding past the track's end with 0, and prefetches ahead
    // (forward) or behind; returns the number of track columns delivered.
    // Otherwise queues the window (two blocks behind, eight ahead) in place
    // of whatever was pending and returns -1 with the outputs untouched.
    int readWaveData (int first, float* const* outputs, int count, bool forward);

    // Queues the blocks of [first, first + count) that are neither stored
    // nor in work nor queued: at the back, or in front in ascending order.
    void requestRange (int first, int count, bool atBack);

    // Empties queue and store, drops the block in work, and has the worker
    // re-initialise its converter in `mode` before its next block.
    void setColorMode (int mode);

    const juce::String& getPath() const noexcept { return path; }
    bool hasFailedToOpen() const noexcept { return openFailed.load (std::memory_order_acquire); }

    // 0 until the track is open.
    int getTotalColumns() const;
    int getSampleRate() const;
    std::int64_t getLengthInFrames() const;

    // Inspection: the queued requests (first, count) in order, and the
    // first columns of the stored blocks in order.
    std::vector<std::pair<int, int>> getQueuedRequests() const;
    std::vector<int> getStoredBlocks() const;

private:
    void run() override;
    bool serveOne();

    // Blocks of [a, a + length) (a a multiple of 512) that are neither stored
    // nor in work. Caller holds the worker lock.
    std::vector<std::pair<int, int>> splitIntoBlocks (int a, int length) const;
    // Makes room for `incoming` blocks, reading at column `s`. Caller holds
    // the worker lock.
    void evictFor (int incoming, int s);

    const juce::String path;
    vqxfrm::AudioReaderFactory& readerFactory;

    // Set at construction, cleared only by stop. Read without the lock;
    // relaxed order is enough since the thread is joined after clearing.
    std::atomic<bool> running { true };
    // Release when an open fails, acquire when asked: a plain flag.
    std::atomic<bool> openFailed { false };

    mutable vqxfrm::PriorityInheritanceMutex workerLock { vqxfrm::PriorityInheritanceMutex::Kind::recursive };
    // Guarded by workerLock.
    std::unique_ptr<WaveFileReader> reader;
    std::unique_ptr<WaveConverter> converter;
    WaveBufferList store;
    std::deque<std::pair<int, int>> queue;
    int inWorkFirst = -1;
    int inWorkCount = 0;
    int requestedMode;
    int totalColumns = 0;
    int sampleRate = 0;
    std::int64_t lengthInFrames = 0;
};

} // namespace waveform

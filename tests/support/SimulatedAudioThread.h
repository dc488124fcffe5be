#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>

namespace testkit
{

// A thread that plays the audio thread for a test: it records itself as the
// engine's audio thread at the start of every block and runs the block's work
// on demand. While a block runs, the real-time guard is active on it, so any
// allocation, blocking lock, sleep or stream write made by engine code on the
// audio thread is counted as a violation.
//
// Test thread: construct, call renderBlock / renderBlocks, destroy.
class SimulatedAudioThread
{
public:
    using Block = std::function<void (int blockIndex)>;

    explicit SimulatedAudioThread (bool guardRealtime = true);
    ~SimulatedAudioThread();

    SimulatedAudioThread (const SimulatedAudioThread&) = delete;
    SimulatedAudioThread& operator= (const SimulatedAudioThread&) = delete;

    // Runs `block` once on the audio thread and waits until it has returned.
    void renderBlock (const Block& block);

    // Runs `block` count times, back to back, on the audio thread.
    void renderBlocks (int count, const Block& block);

    // Number of blocks rendered so far.
    std::int64_t blocksRendered() const noexcept { return nextBlockIndex; }

    std::thread::id id() const noexcept { return thread.get_id(); }

private:
    void run();

    const bool guarded;
    std::mutex mutex;
    std::condition_variable wake;
    const Block* pending = nullptr;
    int pendingCount = 0;
    bool quit = false;
    std::int64_t nextBlockIndex = 0;
    std::thread thread;
};

} // namespace testkit

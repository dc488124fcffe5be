#pragma once

#include "ForwardingTrackReader.h"

#include <juce_core/juce_core.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

namespace decktest
{

// A track reader over the file its location names without kHeldTrackSuffix
// whose reads wait while the hold it was opened under stands: a paging
// source on it keeps its buffering unfinished until the test lets it go, on
// any machine, however fast the decoder. Readers opened while no hold lives
// read at once, so one track file serves a deck that buffers freely and,
// opened again under a hold, a deck that cannot.
//
// Threads: the getters on any thread; read on the thread that owns the
// reader (a paging source's buffering thread).
constexpr const char* kHeldTrackSuffix = ".held";

class HeldTrackReader : public ForwardingTrackReader
{
public:
    // The state readers opened under one hold wait on; it outlives the hold
    // that made it, open, so a source still reading after the test cannot
    // wait for good.
    class Gate
    {
    public:
        void open();
        void waitUntilOpen();

    private:
        std::mutex lock;
        std::condition_variable opened;
        bool isOpen = false;
    };

    HeldTrackReader() : ForwardingTrackReader (kHeldTrackSuffix) {}

    bool open (const juce::String& location) override;
    void read (std::int64_t firstFrame, vqxfrm::Float2* destination, std::int32_t frameCount) override;

private:
    std::shared_ptr<Gate> gate;
};

// The location that opens the track file at `path` through a
// HeldTrackReader: a copy of the file beside it (commands that load a track
// check its file exists), named with kHeldTrackSuffix added; empty when the
// copy fails. The first call registers the readers' factory with the
// process-wide reader factory. Test thread.
std::string heldTrackLocation (const std::string& path);

// While it lives, every HeldTrackReader opened waits before its first frame
// until release() or the hold's end. Test thread; one hold at a time.
class TrackReaderHold
{
public:
    TrackReaderHold();
    ~TrackReaderHold();
    TrackReaderHold (const TrackReaderHold&) = delete;
    TrackReaderHold& operator= (const TrackReaderHold&) = delete;

    // The readers opened under this hold read from now on; readers opened
    // later read at once.
    void release();
};

} // namespace decktest

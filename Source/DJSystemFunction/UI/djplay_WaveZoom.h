#pragma once

#include "Source/analysis/Files/sBeatInfo.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace waveform
{
class WaveBuffer;
}

namespace djplay
{

class DJSystemFunctionCallBack;

// The deck's zoomed-waveform holder as the UI player feeds it: the track's
// column worker, its beat entries, the zoom and colour mode, and the
// callback the frames go to. The frame producer reads columns through
// readColumns under the holder's lock; a range not yet computed reads -1
// and is computed in the background (never waited for).
//
// Threads: everything on the message thread, under the holder's lock, which
// the frame side takes too. Lock order: this lock, then the worker's; the
// worker thread never takes this one, so setTrack may stop and join it.
class WaveZoom
{
public:
    static constexpr int kMinZoom = 50;     // columns across the view
    static constexpr int kMaxZoom = 36000;
    static constexpr int kInitialZoom = 625;
    static constexpr int kFrameRecordSize = 16;

    explicit WaveZoom (int deckIndex);
    virtual ~WaveZoom();

    // Loads the track at `path` (empty: unloads). The same path again keeps
    // the worker and its columns. The decoder is opened by the new worker;
    // until it is, reads return -1 and the total is 0.
    void setTrack (const juce::String& path);
    void setBeatGrid (int count, const db::sBeatInfo* entries);
    void setCallBack (DJSystemFunctionCallBack* callback);

    // Clamps to [50, 36,000] columns; a change invalidates the frame.
    void setZoom (int span);
    int getZoom() const noexcept { return zoom.load (std::memory_order_relaxed); }

    // 0 or 1 (the band filter set); anything else or the current mode
    // changes nothing. A change drops every computed column. Returns 0.
    int setColorMode (int mode);
    int getColorMode() const;

    // Columns first .. first + count - 1 into outputs[channel] (six arrays in
    // the order maximum, minimum, one-colour, low, mid, high): the number of
    // track columns delivered, or -1 when none was (no track, or not yet
    // computed: it is then requested).
    int readColumns (int first, float* const* outputs, int count, bool forward);

    // The loaded track's columns (1 per ms), rate and length in frames; 0
    // until its decoder is open.
    int getTotalColumns() const;
    int getTrackSampleRate() const;
    std::int64_t getTrackLength() const;

    // The produced pixel range and the producer's record of its last frame;
    // invalidated (0, 0 and sixteen -1) whenever a new frame must be built.
    struct FrameRecord
    {
        int producedLeft = 0;
        int producedRight = 0;
        std::array<int, kFrameRecordSize> snapshot;
        FrameRecord() { snapshot.fill (-1); }
    };
    FrameRecord getFrameRecord() const;

    juce::String getTrack() const;
    int getNumBeats() const;
    std::recursive_mutex& getLock() noexcept { return lock; }

private:
    void invalidateFrame() noexcept;

    const int deck;
    mutable std::recursive_mutex lock;
    juce::String track;
    std::vector<db::sBeatInfo> beats;
    DJSystemFunctionCallBack* callback = nullptr;
    std::unique_ptr<waveform::WaveBuffer> worker;
    // Written under the lock; read without it first so that an unchanged
    // zoom costs no lock (relaxed: a stale value only means taking the lock).
    std::atomic<int> zoom { kInitialZoom };
    int colourMode = 1;
    FrameRecord frame;
};

} // namespace djplay

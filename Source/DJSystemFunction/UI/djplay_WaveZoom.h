#pragma once

#include "djplay_ZoomColumnSource.h"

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
// column worker, its beat entries, the zoom and colour mode, the callback
// the frames go to, and the frame itself.
//
// The frame is N display columns (the view size) covering Z ms of the track
// (the zoom): time t lies at display column floor(t * N / Z). It is kept
// from one preparation to the next: when the window scrolls by k columns
// the held columns move and only the k new ones are computed from the
// source columns (read under the holder's lock; a range not yet computed
// reads -1, is computed in the background and never waited for).
//
// The frame as the screens get it (getFrameArrays): eight int32 arrays, the
// first seven of N entries (maximum, minimum, one-colour band, low, mid,
// high, beat number 1..4 or 0), the eighth the sixteen markers; getShift is
// how many columns the held ones moved at the last preparation (held first
// column minus new first column, 0 when everything was computed anew).
// Markers: 0 play position ms (-1 no track), 1 and 2 the window's first and
// last ms, 3 the zoom, 4 the slicer's unit count (0 inactive), 5..13 its
// unit boundaries in ms, 14 the play position's column in the window, 15
// -1; kNoMarker where there is no value.
//
// Threads: everything on the message thread, under the holder's lock, which
// the frame side takes too. Lock order: this lock, then the worker's; the
// worker thread never takes this one, so setTrack may stop and join it.
// The frame arrays are allocated by setViewSize only: preparing a frame
// allocates nothing.
class WaveZoom
{
public:
    static constexpr int kBase = 1000;
    static constexpr int kMinZoom = kBase / 20; // ms across the view
    static constexpr int kMaxZoom = kBase * 36;
    static constexpr int kInitialZoom = 625;
    static constexpr int kFrameRecordSize = 16;
    static constexpr int kSourceMargin = 12; // source columns read beyond each side
    static constexpr std::int32_t kNoMarker = (std::int32_t) 0x80000000u;
    // The frame's arrays in their order.
    enum FrameArray { kMaximum = 0, kMinimum, kOneColour, kLow, kMid, kHigh, kBeat, kMarkers, kNumFrameArrays };
    using Markers = std::array<std::int32_t, kFrameRecordSize>;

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

    // The view's column count N (the screens' view width): a change
    // reallocates the frame and invalidates it; 0 frees it.
    void setViewSize (int columns);
    int getViewSize() const;

    // Reads source columns from `source` instead of the track's worker
    // (null: the worker again). Not owned; invalidates the frame.
    void setColumnSource (ZoomColumnSource* source);

    // Prepares the frame around `centreMs` at the current zoom. `sources`
    // holds the marker values 0 and 4..13 and 15; this fills 1, 2, 3 and 14
    // (the play position `playMs` in samples) and turns them into the
    // markers. Returns 0 when the frame may be sent (a callback and waveform
    // data), -1 otherwise (also when no frame could be made: no view size,
    // no data).
    int prepareFrame (Markers& sources, int centreMs, int playMs);

    // The eight arrays described above, valid until the next setViewSize;
    // read under getLock() while another thread may prepare frames.
    const std::int32_t* const* getFrameArrays() const noexcept { return framePointers.data(); }
    int getShift() const noexcept { return shift; }
    const Markers& getMarkers() const noexcept { return frame.snapshot; }
    // Test hook: display columns computed by the last preparation.
    int getLastFilledColumns() const noexcept { return lastFilled; }
    int getBeatMarkerWidth() const noexcept { return beatMarkerWidth; }
    void setBeatMarkerWidth (int width);

    // Display column of `ms` at zoom `z` over `n` columns (floor).
    static std::int64_t columnOf (std::int64_t ms, int n, int z) noexcept;
    // First ms (source column) of display column `column`.
    static std::int64_t msOfColumn (std::int64_t column, int n, int z) noexcept;

private:
    void invalidateFrame() noexcept;
    bool hasData() const;
    void clearColumns (int from, int to);
    void markBeats (int first, int n, int z, int from, int to);
    // False when the columns were not available.
    bool fillColumns (int first, int n, int z, int from, int to);

    mutable std::recursive_mutex lock;
    juce::String track;
    std::vector<db::sBeatInfo> beats;
    DJSystemFunctionCallBack* callback = nullptr;
    std::unique_ptr<waveform::WaveBuffer> worker;
    // Written under the lock; read without it first so that an unchanged
    // zoom costs no lock (relaxed: a stale value only means taking the lock).
    std::atomic<int> zoom { kInitialZoom };
    int colourMode = 1;
    FrameRecord frame; // the held window (producedLeft == producedRight: none) and the markers
    ZoomColumnSource* columnSource = nullptr;
    int columns = 0;
    int beatMarkerWidth = 1;
    int shift = 0;
    int lastFilled = 0;
    std::array<std::vector<std::int32_t>, kBeat + 1> frameColumns;
    std::array<std::vector<float>, kBeat - kMaximum> staging; // six source channels with margins
    std::array<float*, kBeat - kMaximum> stagingPointers {};
    std::array<const std::int32_t*, kNumFrameArrays> framePointers {};
};

} // namespace djplay

/*
 * Turns source columns of one millisecond each into a window of display columns, and keeps the
 * last window so that a scroll computes only the strip that came into view. prepareFrame drives
 * this: it places the window, converts the markers, moves the held columns, then clears the strip,
 * marks its beats and fills it from the source. Setters that make the held columns wrong empty the
 * produced range, and the next preparation then starts anew. No frame can be made until
 * setViewSize has allocated the arrays. One recursive lock guards the shared state, so methods
 * holding it can call each other.
 */
#include "djplay_WaveZoom.h"

#include "Source/waveform/data/WaveBuffer.h"

#include <algorithm>
#include <climits>
#include <cstring>

namespace djplay
{

WaveZoom::WaveZoom (int)
{
}

WaveZoom::~WaveZoom()
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    if (worker != nullptr)
        worker->stop();
    worker.reset();
}

void WaveZoom::invalidateFrame() noexcept
{
    // An empty range (0, 0) means no window is held. The markers are overwritten in place, so the
    // pointer to them in framePointers stays valid.
    frame = FrameRecord {};
}

void WaveZoom::setTrack (const juce::String& path)
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    // A worker that failed to open is replaced even for the same path, so loading the track again
    // retries it. No worker is ever built with an empty path, so an empty one always goes on to
    // unload.
    if (worker != nullptr && worker->getPath() == path && ! worker->hasFailedToOpen())
        return;

    invalidateFrame();
    track = path;
    if (worker != nullptr)
    {
        worker->stop();
        worker.reset();
    }
    if (path.isEmpty())
        return;

    // The worker starts with the current colour mode, so a mode chosen while no track was loaded
    // still takes effect.
    worker = std::make_unique<waveform::WaveBuffer> (path, colourMode);
    worker->start();
}

void WaveZoom::setBeatGrid (int count, const db::sBeatInfo* entries)
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    // The entries are copied and must be in ascending time order, because markBeats finds its
    // starting beat by binary search.
    if (entries == nullptr || count < 1)
        beats.clear();
    else
        beats.assign (entries, entries + count);
}

void WaveZoom::setCallBack (DJSystemFunctionCallBack* newCallback)
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    callback = newCallback;
}

void WaveZoom::setZoom (int span)
{
    span = std::clamp (span, kMinZoom, kMaxZoom);
    if (span == zoom.load (std::memory_order_relaxed))
        return;
    const std::lock_guard<std::recursive_mutex> held (lock);
    // Tested again under the lock: another thread may have stored the same span meanwhile, and a
    // frame already built for it should not be dropped.
    if (span != zoom.load (std::memory_order_relaxed))
    {
        zoom.store (span, std::memory_order_relaxed);
        invalidateFrame();
    }
}

int WaveZoom::setColorMode (int mode)
{
    if (mode != 0 && mode != 1)
        return 0;
    const std::lock_guard<std::recursive_mutex> held (lock);
    if (mode == colourMode)
        return 0;
    // Only the produced range is emptied. The held bands belong to the old mode, but the markers
    // do not depend on it and are kept.
    frame.producedLeft = frame.producedRight = 0;
    colourMode = mode;
    if (worker != nullptr)
        worker->setColorMode (mode);
    return 0;
}

int WaveZoom::getColorMode() const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    return colourMode;
}

int WaveZoom::readColumns (int first, float* const* outputs, int count, bool forward)
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    // A column source, when set, takes precedence here and in the three getters below, so columns,
    // total, rate and length all describe the same source.
    if (columnSource != nullptr)
        return columnSource->readColumns (first, outputs, count, forward);
    return worker != nullptr ? worker->readWaveData (first, outputs, count, forward) : -1;
}

int WaveZoom::getTotalColumns() const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    if (columnSource != nullptr)
        return columnSource->getTotalColumns();
    return worker != nullptr ? worker->getTotalColumns() : 0;
}

int WaveZoom::getTrackSampleRate() const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    if (columnSource != nullptr)
        return columnSource->getSampleRate();
    return worker != nullptr ? worker->getSampleRate() : 0;
}

std::int64_t WaveZoom::getTrackLength() const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    if (columnSource != nullptr)
        return columnSource->getLengthInFrames();
    return worker != nullptr ? worker->getLengthInFrames() : 0;
}

void WaveZoom::setColumnSource (ZoomColumnSource* source)
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    columnSource = source;
    invalidateFrame();
}

void WaveZoom::setViewSize (int newColumns)
{
    newColumns = std::max (newColumns, 0);
    const std::lock_guard<std::recursive_mutex> held (lock);
    if (newColumns == columns)
        return;
    columns = newColumns;
    invalidateFrame();
    shift = 0;
    lastFilled = 0;
    // Enough source columns for every display column at the widest zoom,
    // with the margins on both sides.
    const int stagingSize = newColumns > 0 ? std::max ((newColumns + kMaxZoom - 1) / kMaxZoom, (kMaxZoom + newColumns - 1) / newColumns)
                                                 + kMaxZoom + 2 * kSourceMargin
                                           : 0;
    // Swapping with a new vector also releases the old storage, so a view size of 0 really frees
    // the arrays. Pointers handed out earlier are dead after this loop.
    for (int array = 0; array <= kBeat; ++array)
    {
        // Nothing yet: 0, and -1 in the four band arrays.
        std::vector<std::int32_t> ((size_t) newColumns, array >= kOneColour && array <= kHigh ? -1 : 0)
            .swap (frameColumns[(size_t) array]);
        framePointers[(size_t) array] = newColumns > 0 ? frameColumns[(size_t) array].data() : nullptr;
    }
    framePointers[kMarkers] = frame.snapshot.data();
    for (size_t channel = 0; channel < staging.size(); ++channel)
    {
        // For 1000 display columns this is 36 + 36,000 + 24 = 36,060 floats per channel.
        // fillColumns never enlarges the buffers; it refuses a range that does not fit.
        std::vector<float> ((size_t) stagingSize).swap (staging[channel]);
        stagingPointers[channel] = staging[channel].data();
    }
}

int WaveZoom::getViewSize() const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    return columns;
}

void WaveZoom::setBeatMarkerWidth (int width)
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    width = std::max (width, 1);
    if (width != beatMarkerWidth)
    {
        beatMarkerWidth = width;
        invalidateFrame();
    }
}

std::int64_t WaveZoom::columnOf (std::int64_t ms, int n, int z) noexcept
{
    // Integer division rounds towards zero, so negative products are rounded down by hand. With n
    // 1000 and z 625, ms -1 gives -((1000 + 624) / 625) = -2, the floor of -1.6; plain division
    // would give -1.
    const std::int64_t product = ms * n;
    return product >= 0 ? product / z : -((-product + z - 1) / z);
}

std::int64_t WaveZoom::msOfColumn (std::int64_t column, int n, int z) noexcept
{
    // The same floor with the two scales exchanged: column * z / n. With n 1000 and z 625, columns
    // 2 and 3 both give ms 1, so neighbouring display columns can share a source column.
    return columnOf (column, z, n);
}

bool WaveZoom::hasData() const
{
    return getTotalColumns() > 0 && getTrackSampleRate() > 0 && getTrackLength() > 0;
}

int WaveZoom::prepareFrame (Markers& sources, int centreMs, int playMs)
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    const int n = columns;
    const int total = getTotalColumns();
    const int rate = getTrackSampleRate();
    // Leaving here changes neither `sources` nor the held window.
    if (n <= 0 || total <= 0 || rate <= 0 || getTrackLength() <= 0)
        return -1;

    const int z = std::clamp (zoom.load (std::memory_order_relaxed), kMinZoom, kMaxZoom);
    if (z != zoom.load (std::memory_order_relaxed))
    {
        zoom.store (z, std::memory_order_relaxed);
        invalidateFrame();
    }

    // The window: N columns, the centre's column in the middle.
    const auto first = (int) (columnOf (centreMs, n, z) - n / 2);
    // With the centre at 10,000 ms, n 1000 and z 625, the centre's column is 16,000 and `first` is
    // 15,500. The window's first ms is then 9687 and its last 10,312 - 1 = 10,311.
    sources[1] = (std::int32_t) msOfColumn (first, n, z);
    sources[2] = (std::int32_t) msOfColumn ((std::int64_t) first + n, n, z) - 1;
    sources[3] = z;
    sources[14] = playMs < 0 ? -1 : (std::int32_t) ((std::int64_t) playMs * rate / 1000);

    Markers markers;
    for (int i = 0; i < 14; ++i)
        markers[(size_t) i] = sources[(size_t) i];
    // Markers 14 and 15 as columns of the window.
    for (int i = 14; i < kFrameRecordSize; ++i)
    {
        // These two arrive in samples and go back through ms to a column. At 44,100 Hz a play
        // position of 441,000 is 10,000 ms, column 16,000, which is marker 500 in a window
        // starting at 15,500.
        const std::int64_t value = sources[(size_t) i];
        markers[(size_t) i] = value < 0 ? kNoMarker : (std::int32_t) (columnOf (value * 1000 / rate, n, z) - first);
    }

    const bool wasHeld = frame.producedLeft != frame.producedRight;
    const int heldFirst = frame.producedLeft;
    lastFilled = 0;
    // A held window with the same first column is reused as it is; only the markers are renewed.
    if (! (wasHeld && heldFirst == first))
    {
        int from = 0, to = n;
        const bool withBeats = ! beats.empty();
        // Source and destination overlap, hence memmove. The beat array moves only when there is a
        // grid; without one it is zeroed whole below.
        const auto move = [&] (int source, int destination, int count) {
            for (int array = 0; array < kBeat + (withBeats ? 1 : 0); ++array)
            {
                auto* data = frameColumns[(size_t) array].data();
                std::memmove (data + destination, data + source, sizeof (std::int32_t) * (size_t) count);
            }
        };
        if (wasHeld && first > heldFirst && first < heldFirst + n)
        {
            // Scrolling forward from 15,500 to 15,503 gives d = 3: columns 3..999 move to 0..996,
            // columns 997..999 are left to compute, and the shift is -3.
            const int d = first - heldFirst;
            move (d, 0, n - d);
            from = n - d;
            shift = heldFirst - first;
        }
        else if (wasHeld && first < heldFirst && first + n > heldFirst)
        {
            // Scrolling back by 4 moves columns 0..995 to 4..999, leaves 0..3 to compute and gives
            // a shift of +4.
            const int d = heldFirst - first;
            move (0, d, n - d);
            to = d;
            shift = heldFirst - first;
        }
        else
        {
            // Nothing is held or the windows do not overlap, so `from` and `to` keep covering all
            // n columns.
            shift = 0;
            frame.producedLeft = frame.producedRight = 0;
        }
        // The strip still holds values from before the move. fillColumns skips columns that lie
        // before the track, so they must be cleared first.
        clearColumns (from, to);
        if (withBeats)
            markBeats (first, n, z, from, to);
        else
            std::fill (frameColumns[kBeat].begin(), frameColumns[kBeat].end(), 0);

        lastFilled = to - from;
        // A failed read does not fail the preparation: the strip stays clear apart from its beats,
        // and the emptied range makes the next call compute the whole window, which repeats the
        // read.
        if (fillColumns (first, n, z, from, to))
        {
            frame.producedLeft = first;
            frame.producedRight = first + n;
        }
        else
        {
            frame.producedLeft = frame.producedRight = 0;
        }
    }

    frame.snapshot = markers;
    return callback != nullptr ? 0 : -1;
}

void WaveZoom::clearColumns (int from, int to)
{
    // An empty column is -1 in the one-colour band and 0 in the other arrays. Columns before the
    // track start keep these values.
    for (int array = 0; array <= kBeat; ++array)
        std::fill (frameColumns[(size_t) array].begin() + from, frameColumns[(size_t) array].begin() + to,
                   array == kOneColour ? -1 : 0);
}

void WaveZoom::markBeats (int first, int n, int z, int from, int to)
{
    auto* beatColumns = frameColumns[kBeat].data();
    // A marker widens to the left of its beat: width 3 at column 10 covers 8, 9 and 10. Where
    // markers overlap, a 1 is never overwritten, so the start of a bar stays visible.
    const auto mark = [&] (std::int64_t column, int number) {
        for (std::int64_t c = column - (beatMarkerWidth - 1); c <= column; ++c)
            if (c >= from && c < to && beatColumns[c] != 1)
                beatColumns[c] = number;
    };
    const std::int64_t firstMs = msOfColumn (first, n, z);
    // The last beat at or before the window's first ms (entry 0 when none).
    auto at = std::upper_bound (beats.begin(), beats.end(), firstMs,
                                [] (std::int64_t ms, const db::sBeatInfo& beat) { return ms < (std::int64_t) beat.timeMs; });
    const size_t start = at == beats.begin() ? 0 : (size_t) (at - beats.begin()) - 1;
    for (size_t i = start; i < beats.size(); ++i)
    {
        const std::int64_t column = columnOf (beats[i].timeMs, n, z) - first;
        if (column < from)
            continue;
        if (column >= to)
        {
            // The window lies before the grid: the beats before its first
            // entry go on at the first interval, counted back through the bar.
            if (i == start && (std::int64_t) beats[0].timeMs > firstMs && beats.size() > 1 && beats[1].timeMs > beats[0].timeMs)
            {
                const std::int64_t interval = (std::int64_t) beats[1].timeMs - beats[0].timeMs;
                // The interval is above zero by the test before it, so `back` keeps falling until
                // it leaves the strip and ends the loop.
                for (int k = 1;; ++k)
                {
                    const std::int64_t back = columnOf ((std::int64_t) beats[0].timeMs - k * interval, n, z) - first;
                    if (back < from)
                        break;
                    // The remainder of a negative number is negative, hence the added 4. If the
                    // first entry is beat 1, k = 1 gives (-1 + 4) % 4 + 1 = 4 and k = 2 gives 3.
                    if (back < to && beats[0].beatInBar != 0)
                        mark (back, ((beats[0].beatInBar - 1 - k) % 4 + 4) % 4 + 1);
                }
            }
            break;
        }
        // Entries with beat number 0 leave no mark.
        if (beats[i].beatInBar != 0)
            mark (column, beats[i].beatInBar);
    }
}

bool WaveZoom::fillColumns (int first, int n, int z, int from, int to)
{
    if (from >= to)
        return true;
    // The range spans the strip plus 12 columns on either side, and at least one source column for
    // the last display column. With n 1000, z 50 and only column 0 to fill, s0 is -12, s1 is
    // max(0, 1) + 12 = 13 and the count is 25.
    const std::int64_t s0 = msOfColumn ((std::int64_t) first + from, n, z) - kSourceMargin;
    const std::int64_t lastStart = msOfColumn ((std::int64_t) first + to - 1, n, z);
    const std::int64_t s1 = std::max (msOfColumn ((std::int64_t) first + to, n, z), lastStart + 1) + kSourceMargin;
    const auto count = (int) (s1 - s0);
    if (count > (int) staging[0].size())
        return false;

    // Source columns before the track start are zero; the read covers the
    // rest (past the end the source pads with zeros).
    const auto lead = (int) std::clamp<std::int64_t> (-s0, 0, count);
    for (auto& channel : staging)
        std::fill (channel.begin(), channel.begin() + lead, 0.0f);
    // When the whole range lies before the track, `lead` equals the count and no read is made.
    if (lead < count)
    {
        const auto readFirst = (int) (s0 + lead);
        // A read wholly past the end would deliver no track column and count as a failure. Writing
        // the zeros here lets such a window be held.
        if (readFirst >= getTotalColumns())
        {
            for (auto& channel : staging)
                std::fill (channel.begin() + lead, channel.begin() + count, 0.0f);
        }
        else
        {
            float* outputs[6];
            for (size_t channel = 0; channel < staging.size(); ++channel)
                outputs[channel] = stagingPointers[channel] + lead;
            // Columns not yet computed end the fill here, before any display column is written.
            if (readColumns (readFirst, outputs, count - lead, true) < 1)
                return false;
        }
    }

    const auto value = [this, s0] (int channel, std::int64_t source) {
        return (std::int32_t) staging[(size_t) channel][(size_t) (source - s0)];
    };
    for (int column = from; column < to; ++column)
    {
        // Display column c takes source columns a up to but not including b, and always at least
        // one, so maximum and minimum never keep their starting values. At z 36,000 and n 1000 it
        // covers 36 of them. Over the strip a - 12 never falls below s0 and b + 12 never exceeds
        // s1, which keeps the wider loops below inside the staging buffers.
        const std::int64_t a = msOfColumn ((std::int64_t) first + column, n, z);
        const std::int64_t b = std::max (msOfColumn ((std::int64_t) first + column + 1, n, z), a + 1);
        if (b <= 0)
            continue; // before the track: stays clear
        std::int32_t maximum = INT_MIN, minimum = INT_MAX, oneColour = -1, high = -1, low = -1, mid = -1;
        for (std::int64_t s = a; s < b; ++s)
        {
            maximum = std::max (maximum, value (kMaximum, s));
            minimum = std::min (minimum, value (kMinimum, s));
            oneColour = std::max (oneColour, value (kOneColour, s));
            high = std::max (high, value (kHigh, s));
        }
        // Low: each source column's largest within 12 on either side; mid:
        // within one.
        for (std::int64_t s = a - kSourceMargin; s < b + kSourceMargin; ++s)
            low = std::max (low, value (kLow, s));
        // Here b is included: the range runs one source column past each side of a..b - 1.
        for (std::int64_t s = a - 1; s <= b; ++s)
            mid = std::max (mid, value (kMid, s));
        frameColumns[kMaximum][(size_t) column] = maximum;
        frameColumns[kMinimum][(size_t) column] = minimum;
        frameColumns[kOneColour][(size_t) column] = oneColour;
        frameColumns[kLow][(size_t) column] = low;
        frameColumns[kMid][(size_t) column] = mid;
        frameColumns[kHigh][(size_t) column] = high;
    }
    return true;
}

WaveZoom::FrameRecord WaveZoom::getFrameRecord() const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    // Returned as a copy, so the caller can read it after the lock is released.
    return frame;
}

juce::String WaveZoom::getTrack() const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    return track;
}

int WaveZoom::getNumBeats() const
{
    const std::lock_guard<std::recursive_mutex> held (lock);
    return (int) beats.size();
}

} // namespace djplay

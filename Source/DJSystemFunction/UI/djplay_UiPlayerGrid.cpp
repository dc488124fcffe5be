// The UI player's beat-grid editing: a steady grid from a BPM, a shifted
// grid, the beats renumbered within the bar, and an edited grid handed to the
// deck, the zoomed waveform, the track's analysis file and the screens.

#include "djplay_UiPlayer.h"

#include "HotCueStore.h"
#include "djplay_UiManager.h"
#include "djplay_WaveZoom.h"

#include "Source/DJ/DjPlayer/IDjPlayerControl.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"

#include <cmath>

namespace djplay
{

namespace
{
// The screens refresh once, this long after the last edit.
constexpr int kGridSettleMs = 500;

std::uint16_t nextBeat (std::uint16_t beat) noexcept
{
    return (std::uint16_t) ((beat & 3u) % 4u + 1u);
}

std::uint16_t previousBeat (std::uint16_t beat) noexcept
{
    return (std::uint16_t) (((beat & 3u) + 2u) % 4u + 1u);
}

// Rounds to the nearest integer, ties to even (the default rounding mode).
std::int64_t roundEven (double v)
{
    return (std::int64_t) std::nearbyint (v);
}

// The beat nearest to `anchor` (an exact tie keeps the earlier one); the
// array has at least one entry.
int nearestBeat (const UiPlayer::BeatPositionArray& grid, std::int64_t anchor)
{
    const int n = (int) grid.size();
    int g = 0;
    while (g < n && (std::int64_t) grid[(size_t) g].timeMs <= anchor)
        ++g;
    int k = std::max (0, std::min (n - 1, g - 1));
    if (k + 1 < n && (std::int64_t) grid[(size_t) k + 1].timeMs - anchor < anchor - (std::int64_t) grid[(size_t) k].timeMs)
        ++k;
    return k;
}
} // namespace

int UiPlayer::setGridBpm (BeatPositionArray& grid, std::int32_t lengthMs, double bpm)
{
    // A track without a known length (-1) would grow the grid to 2^32 ms.
    if (! (bpm >= 40.0 && bpm < 500.0) || lengthMs < 0)
        return -1;
    if (grid.empty())
        grid.push_back ({ 1, 0, 0 });
    const auto tempo = (std::uint16_t) roundEven (bpm * 100.0);
    const double interval = 60000.0 / bpm;
    const auto start = grid[0].timeMs;
    grid[0].bpmX100 = tempo;
    for (size_t i = 1; i < grid.size(); ++i)
    {
        grid[i].timeMs = (std::uint32_t) (start + roundEven ((double) i * interval));
        grid[i].bpmX100 = tempo;
    }
    const auto last = (std::int64_t) grid.back().timeMs;
    for (int y = 1; (std::int64_t) grid.back().timeMs < lengthMs; ++y)
        grid.push_back ({ nextBeat (grid.back().beatInBar), tempo, (std::uint32_t) (last + roundEven ((double) y * interval)) });
    while (! grid.empty() && (std::int64_t) grid.back().timeMs > lengthMs)
        grid.pop_back();
    if (grid.empty())
        return -1;

    const std::int64_t anchor = gridValues[1];
    if (copyBeatEntries (grid, lengthMs, anchor - (std::int64_t) grid[(size_t) nearestBeat (grid, anchor)].timeMs) != 0)
        return -1;
    renumberBeats (grid, nearestBeat (grid, anchor));
    const int filled = copyBeatEntries (grid, lengthMs, 0);
    beatPositions[2] = grid;
    if (filled != 0)
        return -1;
    gridValues[3] = (int) anchor;
    if (anchor == gridValues[0])
        gridValues[2] = (int) anchor;
    setBeatGrid (grid);
    return 0;
}

int UiPlayer::copyBeatEntries (BeatPositionArray& grid, std::int32_t lengthMs, std::int64_t shiftMs)
{
    if (grid.empty() || lengthMs < 0)
        return -1;
    BeatPositionArray kept;
    kept.reserve (grid.size() + 1);
    for (const auto& beat : grid)
        if (const auto t = (std::int64_t) beat.timeMs + shiftMs; t >= 0 && t <= lengthMs)
            kept.push_back ({ beat.beatInBar, beat.bpmX100, (std::uint32_t) t });
    // A shift that leaves no beat within the track changes nothing.
    if (kept.empty())
        return -1;
    if (kept.size() >= 2)
    {
        const auto interval = kept[1].timeMs - kept[0].timeMs;
        if (kept[0].timeMs >= interval)
            kept.insert (kept.begin(), { previousBeat (kept[0].beatInBar), kept[0].bpmX100, kept[0].timeMs - interval });
    }
    while (kept.size() >= 2)
    {
        const auto lastTime = (std::int64_t) kept.back().timeMs;
        const auto interval = lastTime - (std::int64_t) kept[kept.size() - 2].timeMs;
        const auto room = (std::int64_t) lengthMs - lastTime;
        if (room <= 0 || interval <= 0 || room < interval)
            break;
        kept.push_back ({ nextBeat (kept.back().beatInBar), kept.back().bpmX100, (std::uint32_t) (lastTime + interval) });
    }
    grid = std::move (kept);
    return 0;
}

void UiPlayer::renumberBeats (BeatPositionArray& grid, int first)
{
    const int n = (int) grid.size();
    if (first >= 0 && first < n)
    {
        for (int i = first; i < n; ++i)
            grid[(size_t) i].beatInBar = (std::uint16_t) ((i - first) % 4 + 1);
        for (int i = first - 1, count = 0; i >= 0; --i, ++count)
            grid[(size_t) i].beatInBar = (std::uint16_t) (4 - count % 4);
        return;
    }
    for (int i = 1; i < n; ++i)
        grid[(size_t) i].beatInBar = nextBeat (grid[(size_t) i - 1].beatInBar);
}

void UiPlayer::setBeatGrid (const BeatPositionArray& grid)
{
    startTimer (kGridTimer, kGridSettleMs);
    BeatInfoPtr holder (new BeatInfo (grid.data(), (int) grid.size()));
    beatInfo = holder;
    rebuildBeatPositions (holder);
    pushBeatGridToDeck();
    if (waveZoom != nullptr)
    {
        int percent = 0;
        const int count = holder->getNumBeats (&percent);
        const std::lock_guard<std::recursive_mutex> held (waveZoom->getLock());
        if (count > 0 && holder->getDataLock().try_lock())
        {
            waveZoom->setBeatGrid (count, holder->getEntries());
            holder->getDataLock().unlock();
        }
        else
            waveZoom->setBeatGrid (count > 0 ? count : 0, nullptr);
    }
    // The track keeps its edited grid.
    if (trackRecord != nullptr && owner != nullptr && ! grid.empty())
    {
        HotCueStore::Job job;
        job.track = trackRecord->id;
        job.location = trackRecord->location;
        job.grid = grid;
        owner->getHotCueStore().queue (std::move (job));
    }
}

int UiPlayer::editGrid (GridEdit edit, double tappedBpm)
{
    auto* state = getState();
    if (state == nullptr || ! isLoaded())
        return -1;
    const auto length = state->getAudioSourceLengthMs();
    auto& grid = beatPositions[0];
    switch (edit)
    {
        case GridEdit::doubleBpm:
        case GridEdit::halveBpm:
            if (grid.empty())
                return -1;
            return setGridBpm (grid, length, grid[0].bpmX100 / 100.0 * (edit == GridEdit::doubleBpm ? 2.0 : 0.5));
        case GridEdit::reset:
            if (beatPositions[1].empty())
                return -1;
            return setGridBpm (grid, length, beatPositions[1][0].bpmX100 / 100.0);
        case GridEdit::tap:
            for (const auto& beat : grid)
                if (beat.bpmX100 < 4000 || beat.bpmX100 > 49900)
                {
                    showCaution (kCautionTapRange);
                    return -1;
                }
            return setGridBpm (grid, length, tappedBpm);
        case GridEdit::setDownbeat:
        {
            if (grid.empty())
                return -1;
            // The beat nearest the play position becomes beat 1 there (a
            // beat already there keeps the times as they are).
            const auto position = (std::int64_t) std::max (0, state->getElapsedTimeMs (false));
            const auto shift = position - (std::int64_t) grid[(size_t) nearestBeat (grid, position)].timeMs;
            if (shift != 0 && copyBeatEntries (grid, length, shift) != 0)
                return -1;
            renumberBeats (grid, nearestBeat (grid, position));
            // The position is the grid's last set position (the edit value);
            // the grid anchor stays the analysed downbeat, so RESET gives the
            // analysed grid back.
            gridValues[0] = (int) position;
            beatPositions[2] = grid;
            setBeatGrid (grid);
            return 0;
        }
    }
    return -1;
}

} // namespace djplay

/*
 * Answers the master election for one deck and fills the play head record its followers read.
 * getPlayingPos picks the deck or slip position, sets the tempo ratio, then has publishGrid derive
 * tempo, bar and loop from the beat grid, or publishWithoutGrid blank them. It also calls
 * getSubPriorityAsSyncMaster itself to fill masterRunning. The jump flag links the two: an
 * election sees it until getPlayingPos clears it at its end, so the election has to come first in
 * a block.
 */
#include "DjSyncMasterBehavior.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/IFormattedBeatGrid.h"
#include "Source/Audio/Common/UnitOfTime.h"
#include "Source/Common/Tools/CheckMessage.h"
#include "Source/DJ/DjPlayer/DjPlayerConfig.h"
#include "Source/DJ/DjPlayer/Unit/Core/ExactBeatPosition.h"
#include "Source/DJ/DjPlayer/Unit/Core/ScanBehavior.h"
#include "Source/DJ/DjPlayer/Unit/Cue/CueBehaveDispatcher.h"
#include "Source/DJ/DjPlayer/Unit/Slip/SlipBehavior.h"
#include "Source/DJ/DjPlayer/Unit/Stretch/StretchBehavior.h"

#include <algorithm>
#include <cmath>

namespace vqxfrm
{

namespace
{
// Loops of this many beats (exclusive) publish the loop's own tempo.
constexpr double kShortestTempoLoopBeats = 1.5;
constexpr double kLongestTempoLoopBeats = 8.5;
// Beat spacing varying by more than this ratio over a loop makes it
// irregular.
constexpr double kIrregularSpacingRatio = 1.03;
// How far the time signature scan looks ahead.
constexpr int kLongestBar = 32;

// Turns a grid without beats into null, so callers need a single test. The clamps to size() - 1
// and the access to the first beat further down rely on at least one beat being there.
FormattedBeatGridPtr masterGrid (DjPlayerState& state)
{
    FormattedBeatGridPtr grid = state.getFormattedBeatGrid();
    if (grid.get() != nullptr && ! grid->hasBeats())
        grid.reset();
    return grid;
}
} // namespace

// These values stand until the first getPlayingPos call; 4/4 also remains while a grid gives no
// complete bar to read a signature from.
DjSyncMasterBehavior::DjSyncMasterBehavior (DjPlayerCore& coreIn) : DjPlayerCore::Behavior (coreIn)
{
    record.timeSigNumerator = 4;
    record.timeSigDenominator = 4;
    record.bpm = 120.0;
    record.masterRunning = true;
}

DjSyncMasterBehavior::~DjSyncMasterBehavior()
{
    // Out of the manager before anything it calls goes.
    unregisterFromSyncManager();
}

// The background position wins while slip runs, so followers stay with the timeline underneath and
// not with the audible jumps or loops. Without a live slip behaviour the deck's own position is
// used.
int DjSyncMasterBehavior::publishedPosition()
{
    const int position = playerState.playingPos.load (std::memory_order_relaxed);
    auto* slip = core.getSlipBehavior();
    if (! ExistenceConfirmable::confirm (slip))
    {
        VQX_CHECK_FAILED ("getPlayingPos");
        return position;
    }
    const auto& background = slip->getBackGroundPlayer();
    return background.isRunning() ? static_cast<int> (background.getPosition()) : position;
}

bool DjSyncMasterBehavior::isPlayingNormalyForSync()
{
    // Under timecode control the record's strict scratch judgement decides
    // whether the deck scratches.
    if (! playerState.isPlayingNormalyWithDVSStrictScratchJudge())
        return false;
    // An active back cue rules the deck out even though its player state counts as normal play.
    if (auto* dispatcher = core.getCueBehaveDispatcher();
        ExistenceConfirmable::confirm (dispatcher) && dispatcher->getCueState().backCueState)
        return false;
    return playerState.playingPos.load (std::memory_order_relaxed) < playerState.getTotalLengthInSample() - 1;
}

//==============================================================================
int DjSyncMasterBehavior::getSubPriorityAsSyncMaster (int, bool, bool nominated, bool excluded)
{
    if (! playerState.hasAudioSource())
        return -1;
    const FormattedBeatGridPtr grid = masterGrid (playerState);
    if (grid.get() == nullptr)
        return -1;

    const int position = playerState.playingPos.load (std::memory_order_relaxed);
    // The deck's own position is tested here, also while slip runs; the background position gets
    // its own test against the last beat below.
    const bool normal = isPlayingNormalyForSync() && grid->getLastBeatSample() >= position
        && ! playerState.reverse.load (std::memory_order_relaxed) && ! excluded;

    int result = -1;
    if (normal)
    {
        // A jump turns the yes into a no for this election only, as the flag is cleared by the
        // next getPlayingPos.
        result = jumpedThisBlock ? -1 : 0;
        if (jumpedThisBlock && nominated)
            return -1;
    }
    else if (nominated)
    {
        return -1;
    }

    // A deck that may not lead answers no whatever its tempo: the tempo
    // lookups, which only ever answer no, are left out then. With its
    // follower side gone they still run, as they decide whether that is
    // reported.
    const bool answered = result < 0 && ExistenceConfirmable::confirm (ownerSlave);

    const double minimumBpm = config.syncThreshold;
    auto* slip = core.getSlipBehavior();
    if (ExistenceConfirmable::confirm (slip) && slip->getBackGroundPlayer().isRunning())
    {
        const int background = static_cast<int> (slip->getBackGroundPlayer().getPosition());
        if (background > grid->getLastBeatSample())
            return -1;
        if (answered)
            return -1;
        const int beat = std::clamp (grid->getBeatIndexAtSample (background, 1.0), 0, grid->size() - 1);
        // The grid's own tempo is compared, without the deck's tempo ratio or bend, so moving the
        // tempo slider does not change whether the deck qualifies.
        if ((*grid)[beat].bpm < minimumBpm)
            return -1;
    }
    else
    {
        if (auto* dispatcher = core.getCueBehaveDispatcher(); ExistenceConfirmable::confirm (dispatcher))
        {
            // A loop off the beat grid bars the deck only in this branch; with slip running the
            // published position comes from the background player, which the loop does not decide.
            const auto& loop = dispatcher->getCueState().currentLoop;
            if (loop.isValidLoop() && ! loop.isOnBeatGrid (grid.get()))
                return -1;
        }
        if (answered)
            return -1;
        const int beat = std::clamp (grid->getBeatIndexAtSample (position, 1.0), 0, grid->size() - 1);
        if ((*grid)[beat].bpm < minimumBpm)
            return -1;
    }

    if (! ExistenceConfirmable::confirm (ownerSlave))
    {
        VQX_CHECK_FAILED ("getSubPriorityAsSyncMaster");
        return -1;
    }
    return result;
}

//==============================================================================
const PlayHeadInfo* DjSyncMasterBehavior::getPlayingPos (int)
{
    const int position = publishedPosition();

    record.irregularBeats = false;
    auto* stretch = core.getStretchBehavior();
    const bool stretchLive = ExistenceConfirmable::confirm (stretch);
    // Has to be set before publishGrid, which reads the ratio back from the record.
    record.tempoRatio = stretchLive ? stretch->getBaseTempoRatioDiff() : 0.0f;
    record.speedRamping = stretchLive && stretch->isVinylSpeedAdjusting();

    const FormattedBeatGridPtr grid = masterGrid (playerState);
    if (grid.get() != nullptr)
        publishGrid (*grid, position);
    else
        publishWithoutGrid();

    const int deckPosition = playerState.playingPos.load (std::memory_order_relaxed);
    const int length = playerState.getTotalLengthInSample();
    const bool reverse = playerState.reverse.load (std::memory_order_relaxed);
    record.timeInSamples = position;
    record.timeInSeconds = position / static_cast<double> (std::max (core.getOutputSampleRate(), 1));
    record.isPlaying = playerState.playing.load (std::memory_order_relaxed);
    // Judged on the deck's own position, not the slip one. In reverse the play head must also
    // still have a sample before it.
    record.running = isPlayingNormalyForSync() && (reverse ? deckPosition >= 1 : deckPosition < length - 1);
    record.isRecording = false;
    if (auto* dispatcher = core.getCueBehaveDispatcher(); ExistenceConfirmable::confirm (dispatcher))
        record.isLooping = dispatcher->getCueState().currentLoop.isValidLoop();
    else
        record.isLooping = false;
    record.source = static_cast<const void*> (ownerSlave);
    // Asked as if nominated, so a jump, reverse play or a missing grid gives false here even where
    // running is true. It must stay ahead of the reset of the jump flag below.
    record.masterRunning = getSubPriorityAsSyncMaster (0, isCurrentSyncMaster(), true, false) >= 0;
    record.deckPosition = deckPosition;

    jumpedThisBlock = false;
    return playHead;
}

void DjSyncMasterBehavior::publishGrid (const IFormattedBeatGrid& grid, int position)
{
    const int count = grid.size();
    const int beat = std::clamp (grid.getBeatIndexAtSample (position, 1.0), 0, count - 1);
    const float base = record.tempoRatio;
    auto* stretch = core.getStretchBehavior();
    const float bend = ExistenceConfirmable::confirm (stretch) ? stretch->getBendRatioDiff() : 0.0f;
    // With a grid tempo of 128, a base of 0.05 and a bend of 0.01, bpm becomes 128 * 1.06 =
    // 135.68, while bpmFloat leaves the bend out and gives 134.4.
    const double factor = 1.0 + base + bend;

    record.bpmFloat = static_cast<float> (grid[beat].bpm * (1.0 + base));
    double sectionBpm = grid.getSectionBpm (beat, 4);
    double bpm = sectionBpm * factor;

    double loopStart = 0.0, loopEnd = 0.0;
    if (auto* dispatcher = core.getCueBehaveDispatcher(); ExistenceConfirmable::confirm (dispatcher))
    {
        const auto& loop = dispatcher->getCueState().currentLoop;
        if (loop.isValidLoop())
        {
            const int first = grid.getBeatIndexAtSample (loop.getInPoint(), 0.5);
            const int last = grid.getBeatIndexAtSample (loop.getOutPoint(), 0.5);
            // At least one beat, so a loop whose ends fall on the same beat index still asks the
            // grid for a real span.
            const int beats = std::max (last - first, 1);
            record.irregularBeats = grid.isTempoUneven (first, beats, kIrregularSpacingRatio);
            // Loop length in beats at the unscaled grid tempo, with the milliseconds rounded up:
            // at 120 BPM a loop of 2000 ms gives 120 / 60000 * 2000 = 4 beats and takes the loop's
            // tempo, while 500 ms gives 1 beat and keeps the section tempo.
            const double lengthBeats = sectionBpm / 60000.0
                * std::ceil (UnitOfTime::getMsPerSample() * (loop.getOutPoint() - loop.getInPoint()));
            if (lengthBeats > kShortestTempoLoopBeats && lengthBeats < kLongestTempoLoopBeats)
                bpm = grid.getSectionBpm (first, beats) * factor;
            loopStart = exactBeatPosition (grid, loop.getInPoint(), -1);
            loopEnd = exactBeatPosition (grid, loop.getOutPoint(), -1);
        }
    }
    record.bpm = bpm;

    // The time signature: the highest place in the bar met while the
    // numbering rises from the current beat; kept when the grid ends first.
    int highest = grid[beat].beatInBar;
    bool settled = false;
    for (int i = beat + 1; i < count && i <= beat + kLongestBar; ++i)
    {
        // The numbering no longer rises, so a new bar has begun and the highest place found is the
        // last of its bar.
        if (grid[i].beatInBar <= grid[i - 1].beatInBar)
        {
            settled = true;
            break;
        }
        highest = grid[i].beatInBar;
    }
    if (settled)
    {
        // Places count from 0: from place 2 the scan meets 3, then 0, so highest is 3 and the
        // signature 4/4. A highest place of 5 gives 6/8.
        record.timeSigNumerator = highest + 1;
        record.timeSigDenominator = record.timeSigNumerator > 4 ? 8 : 4;
    }

    const double fraction = exactBeatPosition (grid, position, -1);
    const int index = std::clamp (grid.getBeatIndexAtMs (UnitOfTime::samplesToMs (position), 1.0), 0, count - 1);
    record.ppqPosition = index + fraction;
    record.editOriginTime = grid[0].timeMs * 0.001;
    record.ppqPositionOfLastBarStart = 0.0;
    // Walks back to the nearest beat that opens a bar. If none lies at or before the current beat,
    // the 0.0 set above remains.
    for (int i = beat; i >= 0; --i)
    {
        if (grid[i].beatInBar == 0)
        {
            record.ppqPositionOfLastBarStart = i;
            break;
        }
    }
    record.ppqLoopStart = loopStart;
    record.ppqLoopEnd = loopEnd;
    record.phaseComplement = 5.0 - fraction;
    playHead = &record;
}

// Blanks the musical fields so that no tempo or loop of an earlier track lingers in the record,
// which getOwnPlayHead still hands out while the play head is null. The caller fills position and
// play state afterwards all the same.
void DjSyncMasterBehavior::publishWithoutGrid()
{
    record.bpm = 0.0;
    record.bpmFloat = 0.0f;
    record.timeSigNumerator = 4;
    record.timeSigDenominator = 4;
    record.phaseComplement = 0.0;
    record.ppqPosition = 0.0;
    record.ppqPositionOfLastBarStart = 0.0;
    record.editOriginTime = 0.0;
    record.ppqLoopStart = 0.0;
    record.ppqLoopEnd = 0.0;
    playHead = nullptr;
}

} // namespace vqxfrm

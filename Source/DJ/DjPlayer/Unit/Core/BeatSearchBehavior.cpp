/*
 * Works out where a beat jump lands and moves the deck there, carrying a running loop along. A
 * request copies its arguments into a task for the audio thread, where doBeatSearch does the work.
 * The target comes from the beat grid or a fixed nudge, the distance really moved is applied to
 * both loop points, and the head itself moves last.
 */
#include "BeatSearchBehavior.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/IFormattedBeatGrid.h"
#include "Source/Audio/Common/UnitOfTime.h"
#include "Source/Common/Tools/CheckMessage.h"
#include "Source/DJ/DjPlayer/Unit/Cue/CueBehaveDispatcher.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vqxfrm
{

namespace
{
constexpr double kNudgeMs = 5.0;
}

void BeatSearchBehavior::reqBeatSearch (IControlClient* client, bool forward, Beats beats, bool play)
{
    class doBeatSearchTask : public RecievableAudioRenderer::TaskOnAudioThread
    {
    public:
        doBeatSearchTask (BeatSearchBehavior& b, IControlClient* c, bool f, Beats n, bool p) noexcept
            : behavior (b), client (c), forward (f), beats (n), play (p)
        {
        }
        void execute (const Float2*, Float2*, int) override { behavior.doBeatSearch (client, forward, beats, play); }

    private:
        BeatSearchBehavior& behavior;
        IControlClient* client;
        bool forward;
        Beats beats;
        bool play;
    };

    core.queueRequest<doBeatSearchTask> ([&] { doBeatSearch (client, forward, beats, play); }, *this, client, forward,
                                         beats, play);
}

void BeatSearchBehavior::doBeatSearch (IControlClient* client, bool forward, Beats beats, bool play)
{
    auto* dispatcher = core.getCueBehaveDispatcher();
    if (! ExistenceConfirmable::confirm (&playerState) || ! ExistenceConfirmable::confirm (dispatcher))
    {
        CheckMessage::report ("Source/DJ/DjPlayer/Unit/Core/BeatSearchBehavior", "doBeatSearch");
        return;
    }
    // Held until the search ends, so a track change cannot free the grid.
    const auto grid = playerState.getFormattedBeatGrid();
    auto* source = playerState.source.get();
    if (! ExistenceConfirmable::confirm (grid.get()) || source == nullptr || ! ExistenceConfirmable::confirm (source))
    {
        CheckMessage::report ("Source/DJ/DjPlayer/Unit/Core/BeatSearchBehavior", "doBeatSearch");
        return;
    }

    dispatcher->reqHotCueSamplerStop (client, -1, false);

    // Read once, so target and shift are measured from the same position.
    const int p = playerState.playingPos.load (std::memory_order_relaxed);
    const int total = playerState.getTotalLengthInSample();
    std::int64_t target = 0;
    if (beats.numerator == 0)
    {
        // At 48 samples per ms the step is 240; a backward nudge from 100 gives -140 and is
        // clamped to 0.
        const auto step = static_cast<std::int64_t> (std::floor (UnitOfTime::getSamplesPerMs() * kNudgeMs));
        target = std::clamp<std::int64_t> (p + (forward ? step : -step), 0, total);
    }
    else if (forward)
    {
        target = std::min<std::int64_t> (grid->getSamplePosBeyondBeats (p, beats, false, true),
                                         static_cast<std::int64_t> (source->getLength()) - 1);
    }
    else
    {
        target = std::max<std::int64_t> (grid->getSamplePosBeyondBeats (p, beats, false, false), 0);
    }
    // Taken after clamping: a jump of 1000 cut to 400 by the track's end moves the loop by 400
    // too.
    const std::int64_t shift = target - p;

    auto& cs = dispatcher->getCueState();
    const bool looping = cs.currentLoop.isValidLoop();
    // Copied before doSetCurrentCue runs, since that call sets the cue state these come from. A
    // hotLoopingNo of 0 or more picks the hot loop's beat count.
    const Beats loopBeats = cs.hotLoopingNo >= 0 ? cs.hotLoopBeats : cs.loopBeatsOfLoop;
    const bool beatLoop = cs.hotLoopingNo >= 0 ? cs.hotLoopBeats.numerator != 0 : cs.autoBeatLoop;
    if (looping || beatLoop)
    {
        const std::int64_t in = cs.currentLoop.getInPoint();
        const std::int64_t out = cs.currentLoop.getOutPoint();
        const std::int64_t length = out - in;
        std::int64_t newIn = in + shift;
        std::int64_t newOut = out + shift;
        // A loop of 1000 to 5000 shifted by -3000 would start at -2000; it becomes 0 to 4000 and
        // keeps its length.
        if (newIn < 0)
        {
            newIn = 0;
            newOut = std::min<std::int64_t> (length, total);
        }
        else if (newOut > total)
        {
            // In a track of 100000, a loop of 90000 to 98000 shifted by 4000 becomes 92000 to
            // 100000.
            newIn = std::max<std::int64_t> (total - length, 0);
            newOut = total;
        }
        dispatcher->doSetCurrentCue (client, static_cast<int> (newIn), static_cast<int> (newOut), false, true,
                                     { true, Beats (0, 1) });
        if (beatLoop)
            dispatcher->refBehavior().doAutoBeatLoop (client, loopBeats, false, 0, false);
    }

    // Comes after the loop is in place, because this call tests currentLoop. The last false keeps
    // a pending output wait.
    core.doMovePlayingPosAndExitCueStandby (client, static_cast<int> (target), play, false, false, false);
}

} // namespace vqxfrm

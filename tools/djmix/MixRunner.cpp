/*
 * Drives a mix from script to sink in blocks of a fixed frame count. For each block, run applies
 * the commands that are due, waits until the sounding sources can be read, renders, lets the
 * stretch workers catch up and delivers notifications before the samples go out. That order
 * matters: a command can move or speed up a deck, so the buffering wait has to see its effect, and
 * the next block's commands have to see the finished state of this one. Waits poll real time, but
 * script time advances only by frames rendered.
 */
#include "MixRunner.h"

#include "MixJogs.h"
#include "MixerCommands.h"
#include "SamplerCommands.h"

#include "Source/Audio/DSP/Float2Module/TimeStretch/FGPR/dsp_TimeStretchFGPR.h"
#include "Source/Audio/Messaging/AudioThreadCallbacker.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnitSourceLoader.h"
#include "Source/AudioWorkstation/MultiTrackPlayer/Unit/MultiTrackPlayerUnit.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerCore.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace vqxfrm
{

namespace
{
// Limits each wait separately: every deck, clip and stretch worker starts its own ten seconds, so
// one block can take longer than this in total.
constexpr int kBufferingTimeoutMs = 10000;
// How far past the play head the stretch workers read, at normal speed.
constexpr int kReadAheadFrames = 8192;

// Whether the deck plays or still fades or ramps: a playing deck whose
// audio is not buffered yet sounds too.
bool deckSounds (DjPlayerUnit& deck)
{
    // Checked first, because the play state is dereferenced right after it.
    if (! deck.isComplete())
        return false;
    auto& state = *deck.getPlayState();
    if (state.needsRendering())
        return true;
    // The last frame counts as the end: with a length of 1000, a playing deck sounds at position
    // 998 but not at 999. An open-ended run therefore does not hang on a playing flag that is
    // still set there.
    const int length = state.getTotalLengthInSample();
    return state.playing.load() && length > 0 && state.playingPos.load() < length - 1;
}

// The sampler tracks that play, one status each.
template <typename Visit>
void forEachPlayingClipTrack (MultiTrackPlayerUnit* sampler, Visit&& visit)
{
    // A renderer without a sampler simply has no playing clips, so callers need no null check of
    // their own.
    if (sampler == nullptr)
        return;
    for (int i = 0; i < sampler->getNumClipTracks(); ++i)
    {
        ClipTrackStatus status;
        auto* track = sampler->getTrack (i);
        track->getTrackStatus (status);
        if (status.playing)
            visit (*track, status);
    }
}

} // namespace

// The cast gives null for any other kind of stretch engine, as does a deck without an engine set.
// Callers skip the deck in both cases.
dsp::TimeStretchFGPR* MixRunner::stretchWorker (DjPlayerUnit& deck)
{
    auto* engines = deck.getCore().getStretchableSource().getEngineSet();
    return engines != nullptr ? dynamic_cast<dsp::TimeStretchFGPR*> (engines->getTimeStretchEngine()) : nullptr;
}

MixRunner::MixRunner (MixRenderer& rendererIn) : renderer (rendererIn)
{
    // The workers need no pacing of their own here, since run waits for them after every block
    // through waitForStretchWorkers.
    for (int i = 0; i < MixRenderer::kDecks; ++i)
        if (auto* worker = stretchWorker (renderer.getDeck (i)))
            worker->setWorkerPacing (false);
}

// Defined here, where MixJogs is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
MixRunner::~MixRunner() = default;

bool MixRunner::anyDeckSounds()
{
    for (int i = 0; i < MixRenderer::kDecks; ++i)
        if (deckSounds (renderer.getDeck (i)))
            return true;
    // The visitor cannot stop the walk early, so the result is collected in a flag.
    bool clipPlays = false;
    forEachPlayingClipTrack (renderer.getSampler(), [&] (ClipTrackPlayerUnit&, const ClipTrackStatus&) { clipPlays = true; });
    return clipPlays;
}

// Polls each sounding deck in turn, then the sampler clips. A deck passes when both its present
// position and the farthest frame it may soon read are ready; a failure leaves its reason in error
// and skips the remaining decks and clips.
bool MixRunner::waitForBuffering (std::string& error)
{
    for (int i = 0; i < MixRenderer::kDecks; ++i)
    {
        auto& deck = renderer.getDeck (i);
        if (! deckSounds (deck))
            continue;
        auto& state = *deck.getPlayState();
        StereoAudioSourcePtr<> source;
        source.takeFrom (state.source);
        if (source.get() == nullptr)
            continue;

        const bool reverse = state.reverse.load();
        const int length = source->getLength();
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (kBufferingTimeoutMs);
        for (;;)
        {
            // The inner max keeps the clamp range valid for a source of length 0, where length - 1
            // would lie below the lower bound.
            const int position = std::clamp (state.playingPos.load(), 0, std::max (length - 1, 0));
            // Faster play reads farther ahead, while slow play keeps the full distance. With
            // blocks of 512 frames the reach is 8192 + 1024 = 9216 frames at speed 1 or 0.5, and
            // 18432 at speed 2 or -2.
            const int reach = static_cast<int> ((kReadAheadFrames + 2 * renderer.getBlockFrames())
                                                * std::max (1.0f, std::abs (state.getXSpeed())));
            // Reverse play reads towards 0, so the reach is subtracted. Near either end the target
            // stops at the first or last frame, as frames beyond would never become ready.
            const int ahead = std::clamp (reverse ? position - reach : position + reach, 0, std::max (length - 1, 0));
            // Ready, and no silence left standing in for data that has come
            // since (it is decoded again by the buffering thread).
            if (source->isReady (position, reverse) && source->isReady (ahead, reverse) && ! source->awaitsRedecode (position, reverse)
                && ! source->awaitsRedecode (ahead, reverse))
                break;
            // Requested again on each pass, for the position just read.
            source->prepareSpecifiedPos (position, reverse, 0, 0);
            if (std::chrono::steady_clock::now() > until)
            {
                error = "buffering did not keep up";
                return false;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    }
    return waitForClipBuffering (error);
}

bool MixRunner::waitForClipBuffering (std::string& error)
{
    bool ready = true;
    // A return inside the visitor only leaves the current clip, so ready carries a failure out;
    // once it is false, later clips are skipped without waiting.
    forEachPlayingClipTrack (renderer.getSampler(), [&] (ClipTrackPlayerUnit& track, const ClipTrackStatus& status) {
        auto* source = track.getClipPlayer().getMultiSlotSource();
        if (! ready || source == nullptr || status.length <= 0)
            return;
        const int last = status.length - 1;
        const int position = std::clamp (status.position, 0, last);
        // Clips are checked forwards only and without the stretch margin: from position 1000 with
        // blocks of 512 frames, frame 2024 must be ready, or the last frame if that comes sooner.
        const int ahead = std::min (position + 2 * renderer.getBlockFrames(), last);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (kBufferingTimeoutMs);
        while (! source->isReady (position, false) || ! source->isReady (ahead, false))
        {
            source->prepareSpecifiedPos (position, false, 0, 0);
            if (std::chrono::steady_clock::now() > until)
            {
                error = "buffering a clip did not keep up";
                ready = false;
                return;
            }
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });
    return ready;
}

void MixRunner::waitForStretchWorkers()
{
    for (int i = 0; i < MixRenderer::kDecks; ++i)
        if (auto* worker = stretchWorker (renderer.getDeck (i)))
            worker->waitUntilWorkerIdle (kBufferingTimeoutMs);
}

void MixRunner::deliverNotifications()
{
    // An instant double waiting for a master tries again once a block has
    // run, as the deck's one-block timer would.
    for (int i = 0; i < MixRenderer::kDecks; ++i)
        if (auto& deck = renderer.getDeck (i); deck.isComplete() && deck.hasPendingInstantDouble())
            deck.timerCallback();

    // Everything below belongs to the message thread; on another thread only the instant double
    // retry above takes place.
    if (! juce::MessageManager::existsAndIsCurrentThread())
        return;

    // A track placed against a master goes on when its buffering completes,
    // which the loader hears of through the message loop.
    for (int i = 0; i < MixRenderer::kDecks; ++i)
        if (auto* loader = renderer.getDeck (i).getSourceLoader(); loader != nullptr && loader->awaitsPlacement())
        {
            // One short pass of the message loop serves all waiting decks, hence the break.
            juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            break;
        }

    // Decks and the sampler may share a callbacker. Those already served are remembered here, so
    // that each one fires once per block; unused slots stay null.
    AudioThreadCallbacker* delivered[MixRenderer::kDecks] = {};
    for (int i = 0; i < MixRenderer::kDecks; ++i)
    {
        auto& deck = renderer.getDeck (i);
        if (! deck.isComplete())
            continue;
        auto* callbacker = deck.getCore().getAudioThreadCallbacker();
        if (callbacker == nullptr || std::find (std::begin (delivered), std::end (delivered), callbacker) != std::end (delivered))
            continue;
        delivered[i] = callbacker;
        callbacker->timerCallback();
    }
    if (auto* sampler = renderer.getSampler())
        if (auto* callbacker = sampler->getAudioThreadCallbacker();
            callbacker != nullptr && std::find (std::begin (delivered), std::end (delivered), callbacker) == std::end (delivered))
            callbacker->timerCallback();
}

bool MixRunner::run (const MixScript& script, double lengthMs, const Sink& sink, std::string& error)
{
    if (! script.ok())
    {
        error = script.error;
        return false;
    }

    SystemThreadIdentifier::setAudioThreadId();

    const int block = renderer.getBlockFrames();
    const double samplesPerMs = MixRenderer::kRate / 1000.0;
    // Rounded up so that a fraction of a sample is not cut off: at 44100 Hz, 10.01 ms is 441.441
    // samples and gives 442. The value -1 marks an open-ended run.
    const auto wanted = lengthMs >= 0.0 ? static_cast<std::int64_t> (std::ceil (lengthMs * samplesPerMs)) : -1;
    const auto longest = static_cast<std::int64_t> (kLongestMixMs * samplesPerMs);
    std::vector<float> left (static_cast<std::size_t> (block)), right (static_cast<std::size_t> (block));

    std::size_t next = 0;
    std::int64_t written = 0;
    for (std::int64_t index = 0;; ++index)
    {
        const std::int64_t start = index * block;
        // With a fixed length, commands timed after the end never run. An open-ended run stops
        // when all commands have run and nothing sounds, or at kLongestMixMs.
        if (wanted >= 0 ? written >= wanted : (next == script.commands.size() && ! anyDeckSounds()) || start >= longest)
            break;

        // Commands whose time has come: the block starts at or after it.
        while (next < script.commands.size() && script.commands[next].timeMs * samplesPerMs <= static_cast<double> (start) + 1e-9)
        {
            // Relies on the commands being sorted by time, as only the next one is examined. At
            // 44100 Hz with blocks of 512 frames, a command at 20 ms falls on sample 882 and runs
            // before the block that starts at 1024. The small tolerance in the loop keeps a
            // command that lies exactly on a block start from slipping a block through rounding.
            const auto& command = script.commands[next++];
            if (command.jogEntry != nullptr && jogs == nullptr)
                jogs = std::make_unique<MixJogs> (renderer);
            // The entry pointer that is set picks the handler; a command with none of these three
            // goes to its deck.
            const bool applied = command.jogEntry != nullptr       ? jogs->apply (command, error)
                               : command.mixerEntry != nullptr     ? applyMixerCommand (command, renderer.getMixer(), error)
                               : command.samplerEntry != nullptr ? applySamplerCommand (command, renderer.getSampler(), error)
                                                                 : applyMixCommand (command, renderer.getDeck (command.deck), error);
            if (! applied)
                return false;
        }

        if (jogs != nullptr)
            jogs->beforeBlock (static_cast<double> (start) / samplesPerMs);
        if (! waitForBuffering (error))
            return false;
        if (! renderer.renderBlock (left.data(), right.data()))
        {
            error = "the device stopped rendering";
            return false;
        }
        waitForStretchWorkers();
        deliverNotifications();
        if (afterBlock)
            afterBlock (index);

        // A whole block is always rendered, but the last one is handed over only up to the wanted
        // length: for 1000 frames in blocks of 512, the sink gets 512 and then 488.
        const int count = wanted >= 0 ? static_cast<int> (std::min<std::int64_t> (block, wanted - written)) : block;
        if (! sink (left.data(), right.data(), count))
        {
            error = "cannot write the output";
            return false;
        }
        written += count;
    }
    return true;
}

} // namespace vqxfrm

/*
 * Plays a wrapped source at a variable speed by pulling its frames through one of three stretch
 * engines. The setters pass speed and key straight to the engines but only note a new mode; read
 * compares the noted mode with the running one at each chunk and blends two engines where they
 * differ. The source position travels through read as a value: each chunk starts where the
 * engine's last one ended, and the caller gets the final position back. setAudioSource has to
 * install a source first, since without one read writes nothing and the forwarded calls give
 * fallback values or do nothing.
 */
#include "StretchableAudioSource.h"

#include "Source/Audio/AudioSource/reader/AbstractReader.h"
#include "Source/Common/Tools/CheckMessage.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace vqxfrm
{
namespace
{
// Judges the pointer value alone and reads nothing through it: null fails, and so does an address
// that is not a multiple of 8, for example one ending in hex 4, because 4 & 7 is 4.
bool engineSetAlive (const StretchableAudioSource::EngineSet* set) noexcept
{
    return set != nullptr && (reinterpret_cast<std::uintptr_t> (set) & 7u) == 0;
}

double limitSpeed (double speed) noexcept { return std::clamp (speed, -8.0, 8.0); }
} // namespace

//==============================================================================
StretchableAudioSource::EngineSet::EngineSet (std::unique_ptr<f2dsp::TimeStretch> masterTempoEngine)
    : timeStretchEngine (std::move (masterTempoEngine)), scratchEngine (std::make_unique<f2dsp::TimeStretchScratch>()),
      scanEngine (std::make_unique<f2dsp::TimeStretchScan>()), fadeBuffer ((std::size_t) kChunkCapacity)
{
    // Must be the engine that currentMode 0 stands for, since read runs current without looking it
    // up while the two modes agree.
    current = scratchEngine.get();
    // The engines are prepared for 1024 frames, while read passes at most kChunk (512) at a time.
    // fadeBuffer has the same 1024-frame room, so raising kChunk above kChunkCapacity would
    // overrun it.
    scratchEngine->prepare (kChunkCapacity);
    if (timeStretchEngine != nullptr)
        timeStretchEngine->prepare (kChunkCapacity);
    scanEngine->prepare (kChunkCapacity);
}

// Never returns null: mode 1 without a master-tempo engine, and any number other than 1 or 2,
// gives the scratch engine.
f2dsp::TimeStretch* StretchableAudioSource::EngineSet::engineOf (int mode) const noexcept
{
    if (mode == 1 && timeStretchEngine != nullptr)
        return timeStretchEngine.get();
    if (mode == 2)
        return scanEngine.get();
    return scratchEngine.get();
}

void StretchableAudioSource::EngineSet::setXSpeed (float speed, bool immediate)
{
    if (! engineSetAlive (this))
    {
        VQX_CHECK_FAILED ("setXSpeed");
        return;
    }
    // A speed of 12 reaches the engines as 8 and one of -12 as -8, while xSpeed below stores the
    // value as it was given.
    const double limited = limitSpeed (speed);
    for (auto* engine : { timeStretchEngine.get(), static_cast<f2dsp::TimeStretch*> (scratchEngine.get()),
                          static_cast<f2dsp::TimeStretch*> (scanEngine.get()) })
    {
        if (engine == nullptr)
            continue;
        if (immediate)
            engine->setRampTarget (limited);
        engine->setSpeed (immediate, limited);
    }
    xSpeed.store (speed, std::memory_order_relaxed);
}

void StretchableAudioSource::EngineSet::setMode (int mode)
{
    if (! engineSetAlive (this))
    {
        VQX_CHECK_FAILED ("setMode");
        return;
    }
    // A repeated request costs nothing. A request that is taken back before the next read leaves
    // requestedMode equal to currentMode, so no cross-fade takes place.
    if (mode == requestedMode)
        return;
    const double limited = limitSpeed (xSpeed.load (std::memory_order_relaxed));
    // Both engines of the coming switch get the stored speed, because both run during the
    // cross-fade chunk and have to cover the source at the same rate.
    engineOf (mode)->setSpeed (false, limited);
    engineOf (requestedMode)->setSpeed (false, limited);
    requestedMode = mode;
}

void StretchableAudioSource::EngineSet::shiftPlayKeySemitone (int semitones)
{
    if (! engineSetAlive (this))
    {
        VQX_CHECK_FAILED ("shiftPlayKeySemitone");
        return;
    }
    // Equal temperament: 12 semitones give a ratio of 2.0, -12 give 0.5 and 0 gives 1.0. The
    // divisor has to stay a floating-point 12.0, as integer division would turn every shift
    // smaller than an octave into 0.
    if (timeStretchEngine != nullptr)
        timeStretchEngine->setPitch (false, std::pow (2.0, semitones / 12.0));
}

//==============================================================================
StretchableAudioSource::StretchableAudioSource (std::unique_ptr<f2dsp::TimeStretch> masterTempoEngine)
    : IStereoAudioSource (false), engines (std::make_unique<EngineSet> (std::move (masterTempoEngine)))
{
}

StretchableAudioSource::~StretchableAudioSource()
{
    // The engines first: they hold counted references to the wrapped source.
    engines.reset();
    wrapped.reset();
}

// A missing source is a normal state and returns null silently; only a source that fails the
// liveness test is reported, under the caller's method name. The result carries no count of its
// own, so it is good only while wrapped keeps holding that source.
IStereoAudioSource* StretchableAudioSource::checkedWrapped (const char* method) const noexcept
{
    auto* source = wrapped.get();
    if (source == nullptr)
        return nullptr;
    if (! ExistenceConfirmable::confirm (source))
    {
        CheckMessage::report (__FILE__, method);
        return nullptr;
    }
    return source;
}

void StretchableAudioSource::setAudioSource (IStereoAudioSource* source)
{
    if (! engineSetAlive (engines.get()))
    {
        VQX_CHECK_FAILED ("setAudioSource");
        return;
    }
    if (source != nullptr && ! ExistenceConfirmable::confirm (source))
    {
        VQX_CHECK_FAILED ("setAudioSource");
        return;
    }
    if (source != wrapped.get())
        wrapped = source;

    // The engines are served in two passes, so each has the new source before any of them restarts
    // at 0. Passing the source that is already installed still restarts them all.
    auto& set = *engines;
    auto* installed = wrapped.get();
    for (auto* engine : { set.timeStretchEngine.get(), static_cast<f2dsp::TimeStretch*> (set.scratchEngine.get()),
                          static_cast<f2dsp::TimeStretch*> (set.scanEngine.get()) })
        if (engine != nullptr)
            engine->setAudioSource (installed);
    for (auto* engine : { set.timeStretchEngine.get(), static_cast<f2dsp::TimeStretch*> (set.scratchEngine.get()),
                          static_cast<f2dsp::TimeStretch*> (set.scanEngine.get()) })
        if (engine != nullptr)
            engine->reset (0);

    if (installed == nullptr)
    {
        // Unloading drops back to the scratch engine at once, so the next track starts without a
        // cross-fade from an engine used for the last one. Replacing one source directly with
        // another keeps the mode.
        set.requestedMode = 0;
        if (set.currentMode != 0)
        {
            set.current = set.scratchEngine.get();
            set.currentMode = 0;
        }
    }
}

// Each early return hands back position unchanged and leaves both dest and info unwritten, so the
// caller must not take the buffer as filled. The two unnamed flags have no effect here.
int StretchableAudioSource::read (Float2* dest, int position, int count, bool, ReadInfo* info, bool)
{
    if (! engineSetAlive (engines.get()))
    {
        VQX_CHECK_FAILED ("read");
        return position;
    }
    if (wrapped.get() == nullptr)
        return position;
    auto* source = checkedWrapped ("read");
    if (source == nullptr)
        return position;

    auto& set = *engines;
    const int startPosition = position;
    // Loaded once, so that the cross-fade and the end index of this call work with the same value
    // even over several chunks.
    const double speed = set.xSpeed.load (std::memory_order_relaxed);
    const bool recording = info != nullptr && ! info->recordingDisabled;
    Float2* out = dest;
    for (int done = 0; done < count;)
    {
        // A count of 1200 runs as 512, 512 and 176. Setters share this thread, so a mode change
        // can only show up in the first chunk; its cross-fade lasts n frames, which is just 64
        // when the caller asks for 64.
        const int n = std::min (kChunk, count - done);
        if (set.timeStretchEngine != nullptr)
            set.timeStretchEngine->beginChunk (n);

        // The engines report jumps relative to their chunk; the caller gets
        // them relative to its buffer.
        chunkInfo.reset();
        chunkInfo.recordingDisabled = ! recording;
        // Kept because a switch overwrites currentMode, and the code after it needs to know
        // whether this chunk switched and from which mode.
        const int modeBefore = set.currentMode;

        if (set.currentMode == set.requestedMode)
        {
            position = set.current->operate (position, out, n, &chunkInfo, false);
        }
        else
        {
            // Every change of engine cross-fades over the chunk: the engines
            // stand at different fractional positions and filter states, so
            // an immediate change (to or from scan) would click.
            auto* outgoing = set.current;
            set.current = set.engineOf (set.requestedMode);
            set.currentMode = set.requestedMode;
            {
                fadeInfo.reset();
                const int outgoingEnd = outgoing->operate (position, set.fadeBuffer.data(), n, &fadeInfo, false);
                int start = position;
                // If the outgoing engine jumped inside the chunk, the incoming one must play the
                // material after the jump. Its start is found by going back from where the
                // outgoing one ended: at speed 1.5 with n 512, an end of 10768 gives 10768 - 768 =
                // 10000. Both engines then finish the chunk at about the same source frame.
                if (! fadeInfo.warpOffsets.empty() && fadeInfo.warpOffsets.front() < n)
                    start = outgoingEnd - (int) std::nearbyint (speed * n);
                set.current->reset (start);
                position = set.current->operate (start, out, n, &chunkInfo, false);
                // Linear fade: the first frame is wholly the outgoing engine, and with n 512 the
                // last still has 1/512 of it, so the next chunk can go on with the incoming engine
                // alone.
                float gainOut = 1.0f;
                const float step = 1.0f / (float) n;
                for (int i = 0; i < n; ++i)
                {
                    out[i] = set.fadeBuffer[(std::size_t) i] * gainOut + out[i] * (1.0f - gainOut);
                    gainOut -= step;
                }
            }
        }
        // At most one of the chunk's engines is the scratch reader: the
        // current one, or the outgoing one of a switch.
        if (set.current == set.scratchEngine.get() || (set.currentMode != modeBefore && modeBefore == 0))
            set.scratchInputFrames += set.scratchEngine->getMovedFrames();

        if (recording)
        {
            // During a switch the outgoing engine's jumps are heard too (it
            // leads the cross-fade): the caller smooths both engines' jumps.
            const bool switched = set.currentMode != modeBefore;
            const auto& outgoingOffsets = fadeInfo.warpOffsets;
            std::size_t a = 0, b = 0;
            // fadeInfo is reset only when a switch happens, so in other chunks it still holds the
            // jumps of an earlier one; the zero count keeps those out.
            const std::size_t outgoingCount = switched ? outgoingOffsets.size() : 0;
            // Merges two lists that are each in ascending order, the outgoing jump going first on
            // a tie. With outgoing 100 and 300, incoming 200 and done 512, the caller receives
            // 612, 712 and 812.
            while (a < outgoingCount || b < chunkInfo.warpOffsets.size())
            {
                const bool takeOutgoing = b >= chunkInfo.warpOffsets.size()
                                       || (a < outgoingCount && outgoingOffsets[a] <= chunkInfo.warpOffsets[b]);
                info->addWarpOffset ((takeOutgoing ? outgoingOffsets[a++] : chunkInfo.warpOffsets[b++]) + done);
            }
        }
        out += n;
        done += n;
    }

    // Counts output frames from the start of this call to the last source frame: length 1001,
    // start 0 and speed 2 give 500. A very small speed can push the quotient past the int range,
    // hence the limits. At zero or negative speed endIndex is left as it was.
    if (speed > 0.0 && info != nullptr && ! info->recordingDisabled)
    {
        const double frames = std::nearbyint ((double) (source->getLength() - 1 - startPosition) / speed);
        info->endIndex = frames >= (double) INT_MAX ? INT_MAX : (frames <= (double) INT_MIN ? INT_MIN : (int) frames);
    }
    return position;
}

// Forms the whole body of a forwarder, including its final return. The call is evaluated only on a
// source that passed the liveness test; otherwise the caller gets the fallback.
#define DJ_FORWARD(method, fallback, call)           \
    if (auto* source = checkedWrapped (method))      \
        return source->call;                         \
    return fallback;

// Bypasses the engines, so speed, mode and key shift do not apply to these frames. Without a
// source the start position comes back unchanged.
int StretchableAudioSource::readSimply (Float2* dest, int start, int count, bool backward)
{
    DJ_FORWARD ("readSimply", start, readSimply (dest, start, count, backward))
}

SamplePosition StretchableAudioSource::getNextSamplePosition (int position, bool reverse)
{
    // The parentheses around the fallback are needed: the preprocessor would otherwise split the
    // braced value at its comma into two macro arguments.
    DJ_FORWARD ("getNextSamplePosition", (SamplePosition { position, -1 }), getNextSamplePosition (position, reverse))
}

int StretchableAudioSource::getNmSamplesToDiscontinuousPoint (int position, bool reverse)
{
    DJ_FORWARD ("getNmSamplesToDiscontinuousPoint", kNoEntranceAhead, getNmSamplesToDiscontinuousPoint (position, reverse))
}

bool StretchableAudioSource::isReady (int position, bool flag) { DJ_FORWARD ("isReady", false, isReady (position, flag)) }

bool StretchableAudioSource::isReadyToRead (int position, bool flag)
{
    DJ_FORWARD ("isReadyToRead", false, isReadyToRead (position, flag))
}

bool StretchableAudioSource::awaitsRedecode (int position, bool flag)
{
    DJ_FORWARD ("awaitsRedecode", false, awaitsRedecode (position, flag))
}

bool StretchableAudioSource::didFailedToRead() { DJ_FORWARD ("didFailedToRead", false, didFailedToRead()) }

RefCountedObjExPtr<AbstractReader> StretchableAudioSource::getReader()
{
    DJ_FORWARD ("getReader", RefCountedObjExPtr<AbstractReader>(), getReader())
}

#undef DJ_FORWARD

void StretchableAudioSource::prepareSpecifiedPos (int position, bool reverse, int dropStale, int alternateWindow)
{
    if (auto* source = checkedWrapped ("prepareSpecifiedPos"))
        source->prepareSpecifiedPos (position, reverse, dropStale, alternateWindow);
}

void StretchableAudioSource::continueToPrepare (bool reverse)
{
    if (auto* source = checkedWrapped ("continueToPrepare"))
        source->continueToPrepare (reverse);
}

void StretchableAudioSource::lockBufferedRange (juce::Range<int>& range, bool lock)
{
    if (auto* source = checkedWrapped ("lockBufferedRange"))
        source->lockBufferedRange (range, lock);
}

void StretchableAudioSource::ensureBufferedRange (juce::Range<int>& range)
{
    if (auto* source = checkedWrapped ("ensureBufferedRange"))
        source->ensureBufferedRange (range);
}

// The queries below may come from any thread: they hold a counted reference
// while they run.
juce::Range<int> StretchableAudioSource::getBufferedRange()
{
    StereoAudioSourcePtr<> held;
    // The audio thread may replace wrapped during the call; the count held here keeps the old
    // source alive until the query returns.
    held.takeFrom (wrapped);
    return held ? held->getBufferedRange() : juce::Range<int>();
}

void StretchableAudioSource::getBufferedRanges (juce::SparseSet<int>& ranges)
{
    StereoAudioSourcePtr<> held;
    held.takeFrom (wrapped);
    if (held)
        held->getBufferedRanges (ranges);
}

int StretchableAudioSource::getLength()
{
    StereoAudioSourcePtr<> held;
    held.takeFrom (wrapped);
    return held ? held->getLength() : 0;
}

int StretchableAudioSource::getSamplingRate()
{
    StereoAudioSourcePtr<> held;
    held.takeFrom (wrapped);
    return held ? held->getSamplingRate() : 0;
}

bool StretchableAudioSource::setSamplingRate (int rate)
{
    // The engines take the new rate even when nothing is wrapped, so a result of false does not
    // mean that nothing changed.
    if (engineSetAlive (engines.get()))
        for (auto* engine : { engines->timeStretchEngine.get(), static_cast<f2dsp::TimeStretch*> (engines->scratchEngine.get()),
                              static_cast<f2dsp::TimeStretch*> (engines->scanEngine.get()) })
            if (engine != nullptr)
                engine->setSampleRate (rate);
    StereoAudioSourcePtr<> held;
    held.takeFrom (wrapped);
    return held ? held->setSamplingRate (rate) : false;
}

// Always refuses: a source is loaded on its own and then installed through setAudioSource.
bool StretchableAudioSource::load (const juce::String&, AudioReaderFactory*, IAudioSourceListener*) { return false; }

// Warp points are kept by the wrapped source and not here, so after another source is installed
// the warp calls act on that one's points.
void StretchableAudioSource::setWarpPoint (int entrance, int exit, int userValue, bool reverseEnabled, bool oneShot,
                                           const void* owner)
{
    if (auto* source = checkedWrapped ("setWarpPoint"))
        source->setWarpPoint (entrance, exit, userValue, reverseEnabled, oneShot, owner);
}

void StretchableAudioSource::setWarpPointAfterEnd (int exit, int userValue, const void* owner)
{
    if (auto* source = checkedWrapped ("setWarpPointAfterEnd"))
        source->setWarpPointAfterEnd (exit, userValue, owner);
}

const WarpPoint* StretchableAudioSource::getWarpPoint()
{
    auto* source = wrapped.get();
    return source != nullptr ? source->getWarpPoint() : nullptr;
}

void StretchableAudioSource::clearWarpPoint()
{
    if (auto* source = wrapped.get())
        source->clearWarpPoint();
}

void StretchableAudioSource::clearOneShotWarpPoint()
{
    if (auto* source = wrapped.get())
        source->clearOneShotWarpPoint();
}

SamplePosition StretchableAudioSource::getExitPosition (bool reverse)
{
    auto* source = wrapped.get();
    return source != nullptr ? source->getExitPosition (reverse) : SamplePosition {};
}

void StretchableAudioSource::addWarpListener (IWarpListener* listener)
{
    // The listener is registered with the wrapped source of the moment. With none installed the
    // call is dropped, and a source installed later has to be given the listener again.
    if (auto* source = checkedWrapped ("addWarpListener"))
        source->addWarpListener (listener);
}

} // namespace vqxfrm

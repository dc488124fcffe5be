#include "StretchRender.h"

#include "Source/Audio/AudioSource/PagingAudioSource.h"
#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"
#include "Source/Audio/DSP/Float2Module/TimeStretch/FGPR/dsp_TimeStretchFGPR.h"
#include "Source/Audio/Player/StretchablePlayer/Unit/StretchablePlayerCore.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace vqxfrm
{
namespace
{
constexpr int kEngineRate = 44100;
constexpr int kPageFrames = 22050;
constexpr int kPageCount = 24;
constexpr int kTaskRingBytes = 16384;
constexpr int kBufferingPriority = 7;
constexpr int kCoreRingBytes = 4096;
constexpr int kCoreMessageBytes = 80;
constexpr int kWaitMs = 10000;
constexpr int kPieceFrames = StretchableAudioSource::kChunk;

std::int16_t toSixteenBits (float sample)
{
    return (std::int16_t) std::lround (std::clamp (sample, -1.0f, 1.0f) * 32767.0f);
}
} // namespace

bool renderStretched (const juce::File& file, const StretchSettings& settings, int startMs, int lengthMs, int blockFrames,
                      const std::function<bool (const std::int16_t*, int)>& write, juce::String& error)
{
    StereoAudioSourcePtr<PagingAudioSource> source (
        new PagingAudioSource (kEngineRate, kPageFrames, kPageCount, nullptr, kTaskRingBytes, kBufferingPriority));
    source->load (file.getFullPathName(), &AudioReaderFactory::getInstance(), nullptr);
    const int length = source->getLength();
    if (length <= 0)
    {
        error = "no reader opens the file: " + file.getFullPathName();
        return false;
    }

    const int start = (int) ((double) startMs * kEngineRate / 1000.0);
    if (start >= length)
    {
        error = "--start-ms lies beyond the end of the track";
        return false;
    }

    const bool masterTempo = settings.masterTempo || settings.keySemitones != 0;
    StretchablePlayerCore core (nullptr, nullptr, kCoreRingBytes, kCoreMessageBytes, settings.keySemitones != 0);
    core.setOutputSampleRateAndBlockSize (kEngineRate, std::min (blockFrames, kPieceFrames));
    auto* engines = core.getStretchableSource().getEngineSet();
    auto* worker = dynamic_cast<dsp::TimeStretchFGPR*> (engines->getTimeStretchEngine());
    if (worker != nullptr)
        worker->setWorkerPacing (false);

    // This thread is the audio thread from here on; commands run at once.
    SystemThreadIdentifier::setAudioThreadId();
    core.reservePlayingPos (start);
    core.doSetAudioSource (nullptr, source.get(), BeatGridHolderPtr(), IKeyInfo::KeyCode(), nullptr);
    engines->setXSpeed ((float) settings.tempo, true);
    if (masterTempo)
        core.execSetMasterTempoType (1, settings.keySemitones != 0 && ! settings.masterTempo);
    if (settings.keySemitones != 0)
        core.execShiftPlayKeySemitone (nullptr, settings.keySemitones);
    if (settings.mode == StretchSettings::Mode::scratch)
        core.doSetStretchMode (0);
    else if (settings.mode == StretchSettings::Mode::scan)
        core.doSetStretchMode (2);
    core.doPlay (nullptr);

    const double seconds = lengthMs > 0 ? lengthMs / 1000.0 : (double) (length - start) / kEngineRate / std::abs (settings.tempo);
    const auto wanted = (long long) std::ceil (seconds * kEngineRate);
    std::vector<Float2> block ((std::size_t) blockFrames);
    std::vector<std::int16_t> interleaved ((std::size_t) blockFrames * 2);
    auto& state = core.getState();
    bool ok = true;

    // Waits until the pages around the play head, and as far ahead as the
    // stretcher's worker reads, are decoded.
    const auto waitForBuffering = [&]
    {
        const int position = state.playingPos.load();
        const int ahead = std::clamp (position + (int) ((8192 + kPieceFrames) * std::abs (settings.tempo)), 0, length - 1);
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds (kWaitMs);
        while (! (source->isReady (position, false) && source->isReady (ahead, false)))
        {
            source->prepareSpecifiedPos (position, false, 0, 0);
            if (std::chrono::steady_clock::now() > until)
                return false;
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
        return true;
    };

    for (long long written = 0; written < wanted && ok;)
    {
        // A block larger than the core's engine block is rendered in pieces
        // of that size, as the graph splits device blocks, each after the
        // track is buffered and the worker caught up: the result does not
        // depend on the block size.
        std::fill (block.begin(), block.end(), Float2());
        for (int done = 0; done < blockFrames;)
        {
            if (! waitForBuffering())
            {
                error = "buffering did not keep up";
                ok = false;
                break;
            }
            const int piece = std::min (kPieceFrames, blockFrames - done);
            core.render (nullptr, block.data() + done, piece);
            if (worker != nullptr)
                worker->waitUntilWorkerIdle (kWaitMs);
            done += piece;
        }
        if (! ok)
            break;

        const int count = (int) std::min<long long> (blockFrames, wanted - written);
        for (int i = 0; i < count; ++i)
        {
            interleaved[(std::size_t) (2 * i)] = toSixteenBits (block[(std::size_t) i].left);
            interleaved[(std::size_t) (2 * i + 1)] = toSixteenBits (block[(std::size_t) i].right);
        }
        if (! write (interleaved.data(), count))
        {
            error = "cannot write the output";
            ok = false;
            break;
        }
        written += count;
        if (state.playingPos.load() >= length - 1)
            break;
    }

    core.doSetAudioSource (nullptr, nullptr, BeatGridHolderPtr(), IKeyInfo::KeyCode(), nullptr);
    SystemThreadIdentifier::clearAudioThreadId();
    return ok;
}

} // namespace vqxfrm

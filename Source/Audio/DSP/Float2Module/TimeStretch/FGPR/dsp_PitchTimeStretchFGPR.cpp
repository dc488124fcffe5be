/*
 * Shifts pitch without changing speed: the worker stretches by speed / pitch and then resamples by
 * pitch, so the pitch factor cancels out of the duration. setPitch runs on the audio thread and
 * passes the ratio through an atomic; beginRequest latches it on the worker once per request, and
 * deliver resamples the frames of a pass together with their source positions. The constructor and
 * destructor here start and stop the worker themselves, because it calls the overrides of this
 * class. A process-wide log, switched on by a file in the documents folder, collects restart notes
 * and is written out on destruction.
 */
#include "dsp_PitchTimeStretchFGPR.h"

#include "Source/Platform/Foundation/DocumentsFolder.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <memory>
#include <thread>

namespace dsp
{
namespace
{
// The process-wide restart log of the diagnostic switch.
struct RestartLog
{
    static constexpr int kMaxLines = 10001;
    static constexpr int kLineLength = 64;

    // Set by constructions (release) before any audio thread reads it (acquire).
    std::atomic<bool> enabled { false };
    // Guards lines and count: acquire on taking, release on leaving. The
    // audio thread only tries it; constructions and destructions spin.
    std::atomic_flag busy = ATOMIC_FLAG_INIT;
    std::unique_ptr<std::array<char, kLineLength>[]> lines;
    int count = 0; // guarded by busy

    void lock() noexcept
    {
        while (busy.test_and_set (std::memory_order_acquire))
            std::this_thread::yield();
    }
    void unlock() noexcept { busy.clear (std::memory_order_release); }
};

RestartLog& restartLog()
{
    static RestartLog log;
    return log;
}

std::atomic<std::uint32_t> instanceCounter { 0 };

juce::File diagnosticFolder() { return juce::File (platform::DocumentsFolder::get()).getChildFile ("tessaloom"); }
} // namespace

PitchTimeStretchFGPR::PitchTimeStretchFGPR()
    : TimeStretchFGPR (std::make_unique<PitchSimpleCrossFade>(), HighBandSplicer::Variant::B),
      stretchedPositions ((std::size_t) SrcCore::kRingSize), resampled ((std::size_t) SrcCore::kOutputSize),
      resampledPositions ((std::size_t) SrcCore::kOutputSize), instanceNumber (instanceCounter.fetch_add (1) + 1)
{
    auto& log = restartLog();
    const bool enabled = diagnosticFolder().getChildFile ("debugPitchShift").existsAsFile();
    log.lock();
    if (enabled && log.lines == nullptr)
        log.lines = std::make_unique<std::array<char, RestartLog::kLineLength>[]> (RestartLog::kMaxLines);
    // The log is shared by the whole process, so a construction also discards lines that other
    // instances have collected.
    log.count = 0;
    log.unlock();
    log.enabled.store (enabled, std::memory_order_release);

    giveInternalSpeed (signedSpeed);
    startWorker();
}

PitchTimeStretchFGPR::~PitchTimeStretchFGPR()
{
    // Must come first: once this body ends, the resampler and the position buffers that deliver
    // uses are destroyed.
    stopWorker();

    const auto folder = diagnosticFolder();
    if (! folder.isDirectory())
        folder.createDirectory();

    auto& log = restartLog();
    if (! log.enabled.load (std::memory_order_acquire))
        return;

    log.lock();
    if (auto* file = std::fopen (folder.getChildFile ("PitchShiftError.txt").getFullPathName().toRawUTF8(), "w"))
    {
        static char buffer[32768];
        std::setvbuf (file, buffer, _IOFBF, sizeof (buffer));
        const std::time_t now = std::time (nullptr);
        std::tm local {};
        localtime_r (&now, &local);
        std::fprintf (file, "--- Log at %d-%02d-%d  %d:%d.%d --- \n", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                      local.tm_hour, local.tm_min, local.tm_sec);
        for (int i = 0; i < log.count; ++i)
            std::fputs (log.lines[(std::size_t) i].data(), file);
        std::fclose (file);
    }
    log.count = 0;
    log.unlock();
}

void PitchTimeStretchFGPR::noteRestart (const char* what, int position) noexcept
{
    auto& log = restartLog();
    // Relaxed is enough here, since lines and count are read only after busy has been taken with
    // acquire.
    if (! log.enabled.load (std::memory_order_relaxed))
        return;
    if (log.busy.test_and_set (std::memory_order_acquire))
        return; // busy: the line is dropped
    if (log.lines != nullptr && log.count < RestartLog::kMaxLines)
        std::snprintf (log.lines[(std::size_t) log.count++].data(), RestartLog::kLineLength, "[deck%u]%s : %d\n",
                       (unsigned) instanceNumber, what, position);
    log.unlock();
}

void PitchTimeStretchFGPR::setPitch (bool restart, double ratio)
{
    // Set before giveInternalSpeed, which reads pitch. Near speed zero the internal engine is left
    // alone; resetSequence hands it speed and pitch at the next restart.
    pitch = std::clamp (ratio, kMinimumPitch, kMaximumPitch);
    handOffPitch.store (pitch, std::memory_order_relaxed);
    if (std::abs (signedSpeed) > 1.1920929e-7f)
        giveInternalSpeed (signedSpeed);
    if (restart)
        parameterChanged = true;
}

void PitchTimeStretchFGPR::giveInternalSpeed (double speed) noexcept
{
    const double clamped = std::clamp (speed, -8.0, 8.0);
    pitchInternal().setSpeed (true, clamped);
    pitchInternal().setRatios (clamped, pitch);
}

int PitchTimeStretchFGPR::readyThreshold() noexcept
{
    if (parameterChanged)
    {
        // INT_MAX is more than the ring can hold, so updateReady fails once and the audio side
        // restarts. updateReady asks for the threshold only when generation and marker match, so
        // the flag waits until then.
        parameterChanged = false;
        return INT_MAX;
    }
    return isReadyLatched() ? 8 * 64 + kRecoveryFade : kFirstReadyThreshold;
}

// handleRequest calls this before setWorkerRatio, so the stretch ratio and the resampling step of
// one request use the same pitch.
void PitchTimeStretchFGPR::beginRequest() noexcept { workerPitch = handOffPitch.load (std::memory_order_relaxed); }

void PitchTimeStretchFGPR::onWorkerRestart() noexcept { resampler.reset(); }

int PitchTimeStretchFGPR::deliver (const vqxfrm::Float2* frames, const double* positions, int count) noexcept
{
    constexpr int mask = SrcCore::kRingSize - 1;
    const int first = resampler.getFramesWritten();
    for (int i = 0; i < count; ++i)
        stretchedPositions[(std::size_t) ((first + i) & mask)] = positions[i];

    const double start = resampler.getPosition();
    resampler.beginAppend();
    resampler.append (frames, count);
    // Limiting the resampler to the free output space leaves unread frames in its ring for the
    // next pass instead of losing them.
    const int room = std::min (outputRoom(), SrcCore::kOutputSize);
    const int made = resampler.operate (count, room, resampled.data(), workerPitch);

    // The position after each resampled frame, between those of the
    // stretched frames it was read from.
    const auto positionOf = [&] (double t) {
        // With start 10 and a pitch of 1.5, the first output frame ends at t = 11.5, halfway
        // between the labels of stretched frames 10 and 11.
        const int whole = (int) t;
        const double fraction = t - whole;
        const double here = stretchedPositions[(std::size_t) ((whole - 1) & mask)];
        const double next = stretchedPositions[(std::size_t) (whole & mask)];
        return here + (next - here) * fraction;
    };
    for (int j = 0; j < made; ++j)
        resampledPositions[(std::size_t) j] = positionOf (start + (j + 1) * workerPitch);

    // Leading frames that belong before the marker are pre-roll and are dropped; the return value
    // counts only what was written.
    const int keep = firstFrameAtMarker (resampledPositions.data(), made, workerSpeed);
    return writeOutput (resampled.data() + keep, resampledPositions.data() + keep, made - keep);
}

} // namespace dsp

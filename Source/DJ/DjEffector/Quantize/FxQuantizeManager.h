#pragma once

#include "BPMManager.h"

#include "Source/DJ/DjEffector/EffectTypes.h"

#include <atomic>

namespace vqxfrm
{

class EffectBase;

// Keeps a layer's beat-synchronised effect locked to the unit's beat clock:
// holds the effect length (a beat fraction or milliseconds, negative for
// reverse) and a grid of quantise points one length apart on the clock's
// beat axis, hands the effect its cycle length at every point, and applies
// new lengths and turn-ons only at the first or third quarter of a beat, so
// the grid starts on a beat or a half beat.
//
// Threads: update, requantize, applyBeatTime and the grid on the audio
// thread inside the layer's processing. The request words (fraction,
// milliseconds, on) are written by the layer on the message thread, each one
// atomic word; the length read back (getCurrentBeats, isReverse) on any
// thread.
class FxQuantizeManager : public BPMManager::Listener
{
public:
    explicit FxQuantizeManager (BPMManager* manager);
    ~FxQuantizeManager() override;

    // BPMManager::Listener (audio thread for the quantise listeners).
    void onTapBpmApplied (BPMManager*) override;
    void onBPMChanged (BPMManager*) override {}

    void update();
    void requantize (bool halfBeat);
    void applyBeatTime();

    // Requests (message thread).
    void requestFraction (BeatFraction beats) noexcept;
    void requestMs (float ms) noexcept;
    void requestOn (bool on) noexcept { onRequested.store (on, std::memory_order_relaxed); }
    bool isOnRequested() const noexcept { return onRequested.load (std::memory_order_relaxed); }
    BeatFraction getRequestedFraction() const noexcept;

    // Audio thread, from the layer.
    void install (EffectBase* effect, bool slip) noexcept;
    void clearOnFlags() noexcept;
    void dropPendingOnChange() noexcept;
    EffectBase* getEffect() const noexcept { return effect; }
    bool isOnApplied() const noexcept { return onApplied; }

    // The block's segment loop: the layer processes the effect up to each
    // point the grid passes inside the block.
    template <typename ProcessFrames>
    void runSegments (int numFrames, ProcessFrames&& processFrames);

    // The frames of a length in beats at the clock's present tempo (nearest
    // frame, ties to even); 0 without a clock or tempo.
    double framesOf (double beats) const noexcept;

    double getCurrentBeats() const noexcept { return currentBeats.load (std::memory_order_relaxed); }
    bool isReverse() const noexcept { return reverse.load (std::memory_order_relaxed); }
    double getNextPoint() const noexcept { return nextPoint; }
    double getLastPoint() const noexcept { return lastPoint; }
    bool isReanchorPending() const noexcept { return reanchorPending; }

    void setSamplingRate (double rate) noexcept { samplingRate.store (rate, std::memory_order_relaxed); }
    double getSamplingRate() const noexcept { return samplingRate.load (std::memory_order_relaxed); }
    BPMManager* getBpmManager() const noexcept { return bpmManager; }

    // Set by the layer when the effect is a slip roll.
    bool slip = false;

private:
    double rate() const noexcept { return samplingRate.load (std::memory_order_relaxed); }
    double clockBpm() const noexcept;
    double clockPosition() const noexcept;
    bool clockIsSource() const noexcept;
    void setCurrentBeats (double beats) noexcept { currentBeats.store (beats, std::memory_order_relaxed); }
    void passPoint() noexcept;
    void reanchorIfAtWindow (double position) noexcept;

    std::atomic<double> samplingRate { 0.0 };
    BPMManager* const bpmManager;
    EffectBase* effect = nullptr;

    // Relaxed: written on the audio thread, read back by the control side.
    std::atomic<double> currentBeats { 1.0 };
    std::atomic<bool> reverse { false };

    double requestedBeats = 1.0;
    bool onApplied = false;
    double nextPoint = 1.0;
    double lastPoint = 1.0;
    bool forceApply = false;
    bool lengthDirty = false;
    bool resync = false;
    // The clock's position fell (reset, new master) or the grid is stale:
    // the grid is anchored again at the next window.
    bool reanchorPending = true;

    BeatFraction appliedFraction;
    float appliedMs = 500.0f;

    // Relaxed: each request is one word; the fraction packs both of its
    // integers so that a reader never sees halves of two writes.
    std::atomic<std::uint64_t> requestedFraction { BeatFraction {}.pack() };
    std::atomic<float> requestedMs { 500.0f };
    std::atomic<bool> onRequested { false };

public:
    // The clock position at the end of the previous block (audio thread).
    double lastBlockPosition = 0.0;
};

template <typename ProcessFrames>
void FxQuantizeManager::runSegments (int numFrames, ProcessFrames&& processFrames)
{
    const double position = clockPosition();
    const double bpm = clockBpm();
    const double sampleRate = rate();

    if (position < lastBlockPosition)
        reanchorPending = true;

    const double beatsPerFrame = (bpm > 0.0 && sampleRate > 0.0) ? bpm / (60.0 * sampleRate) : 0.0;
    double start = position - numFrames * beatsPerFrame;
    int done = 0;
    while (done < numFrames)
    {
        const int remaining = numFrames - done;
        const double length = getCurrentBeats();
        if (reanchorPending || beatsPerFrame <= 0.0 || ! (length > 0.0) || nextPoint < start - length)
        {
            // No usable grid in this block: the effect runs uncut.
            if (nextPoint < start - length)
                reanchorPending = true;
            processFrames (done, remaining);
            break;
        }
        const double k = std::nearbyint ((nextPoint - start) / beatsPerFrame);
        if (k >= (double) remaining)
        {
            processFrames (done, remaining);
            break;
        }
        const int frames = k > 0.0 ? (int) k : 0;
        if (frames > 0)
            processFrames (done, frames);
        passPoint();
        start += frames * beatsPerFrame;
        done += frames;
    }
    lastBlockPosition = position;
}

} // namespace vqxfrm

#pragma once

#include "VinylSpeedAdjustor.h"

#include "Source/DJ/DjPlayer/IControlClient.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerCore.h"

#include <atomic>
#include <vector>

namespace vqxfrm
{

// The deck's speed model: the base tempo ratio (tempo slider or sync), the
// pitch bend (a ratio difference, or a slope integrated every block), the
// scratch speed, the play direction, the vinyl start and stop ramps, the key
// shift and the master-tempo type. It turns them into the target speed of
// the core's stretchable source and the choice of stretch engine, starts and
// stops play with the right ramp or fade, and reports the semitones the
// tempo change alone amounts to.
//
// Speeds are signed factors: 1.0 plays forward at normal speed. Normal play
// runs at 1 + base + bend forward and -(1 + base - bend) in reverse, so a
// positive bend always pushes the record forward in time.
//
// Threads: req... from any thread (queued for the next block, or at once on
// the audio thread); do..., the queries and the routine tasks on the audio
// thread. The deck's state getters read single words from other threads.
class StretchBehavior : public DjPlayerCore::Behavior, public IVinylSpeedAdjustable, public IControlClient
{
public:
    struct SemitoneBand
    {
        float low, high;
    };

    // "Play from where the deck stands" for reqPlay.
    static constexpr int kKeepPosition = 2147483647;
    // The scratch speed that asks for a vinyl-brake scratch.
    static constexpr float kBrakeScratchSpeed = 3.4028235e+38f;

    explicit StretchBehavior (DjPlayerCore& core);
    ~StretchBehavior() override;

    const char* getClientName() const override { return "StretchBehavior"; }

    // Requests (any thread).
    bool reqSetBaseTempoRatio (float ratioDifference, bool flag);
    bool reqSetBendRatioDiff (IControlClient* client, float bend);
    bool reqSetBendSlope (IControlClient* client, float slopePercentPerMs, bool resetBend);
    bool reqScratch (IControlClient* client, bool touching, float speed, bool exitBackCue);
    bool reqStopScratch (IControlClient* client, bool flag);
    bool reqPlay (IControlClient* client, int startPosition, int unused);
    bool reqPause (IControlClient* client);
    bool reqChangePlayDirection (IControlClient* client, bool forward);
    bool reqAbortVinylSpeedAdjusting (IControlClient* client);
    bool reqShiftPlayKeySemitone (IControlClient* client, int semitones, bool autoMasterTempo);
    bool reqResetPlayKey (IControlClient* client);
    bool reqSetMasterTempoType (IControlClient* client, int type);

    // Audio-thread work.
    virtual void doSetBaseTempoRatio (float ratioDifference, bool flag);
    virtual void doSetBendRatioDiff (IControlClient* client, float bend);
    virtual void doSetBendSlope (IControlClient* client, float slopePercentPerMs, bool resetBend);
    virtual void doScratch (IControlClient* client, bool touching, float speed, bool exitBackCue);
    virtual void doStopScratch (IControlClient* client, bool flag);
    void doPlay (IControlClient* client, int startPosition);
    void doPause (IControlClient* client);
    void doChangePlayDirection (IControlClient* client, bool forward, bool immediate);
    void doShiftPlayKeySemitone (IControlClient* client, int semitones, bool autoMasterTempo);
    void doResetPlayKey (IControlClient* client);

    // IVinylSpeedAdjustable
    bool hasAudioSource() override;
    bool isReverse() override;
    bool canAdjustVinylSpeed() override;
    float getTargetXSpeed() override;
    float getCurrentXSpeed() override;
    void setVinylSpeed (float speed) override;
    float calculateBlockInputSamples (float* startSpeed, int blockSamples, float targetSpeed) override;
    float getSampleRate() override;

    void updatePlayingSpeed (bool immediate);
    void updateTimeStretchMode();

    // Signed source frames the scratch reader consumed in the block last
    // rendered; 0 when the deck has no working scratch reader (audio thread).
    int getLastScratchInputSamples();

    // The semitone band of a tempo ratio difference: -13 below the lowest
    // band, +13 at or above the highest.
    int convertSemitoneDiff (float ratioDifference) const;

    // State (written on the audio thread; atomic words, read on other
    // threads by the deck's published state).
    bool isScratching() const noexcept { return scratching.load (std::memory_order_relaxed); }
    // A scratch is under way (also while a brake scratch's ramp runs).
    bool isScratchEngaged() const noexcept { return scratchEngaged; }
    float getBaseTempoRatioDiff() const noexcept { return baseRatio.load (std::memory_order_relaxed); }
    float getBendRatioDiff() const noexcept { return bendRatio.load (std::memory_order_relaxed); }
    // The largest bend a command may ask for, either way.
    float getBendRange() const noexcept { return bendRange; }
    int getSemitoneDiff() const noexcept { return semitoneDiff.load (std::memory_order_relaxed); }
    // The jog is held during the scratch; the scratch runs on after the jog
    // was let go (the controller still sends its speed). Both clear when the
    // scratch stops. Any thread.
    bool isScratchTouching() const noexcept { return scratchTouching.load (std::memory_order_relaxed); }
    bool isScratchByInertia() const noexcept { return scratchInertia.load (std::memory_order_relaxed); }
    bool isVinylSpeedAdjusting() const noexcept { return adjustor.isAdjusting(); }
    VinylSpeedAdjustor& getVinylSpeedAdjustor() noexcept { return adjustor; }
    const std::vector<SemitoneBand>& getSemitoneBands() const noexcept { return bands; }
    void resetBendRatioDiff() noexcept { bendRatio.store (0.0f, std::memory_order_relaxed); }
    void setExternalSpeedControl (bool on) noexcept { externalSpeedControl = on; }

private:
    class BendTaskOnPreRender;
    class ReverseQuantizeTask;
    class SpeedAdjustTask;
    class ScratchFadeOutTask;
    class PauseFadeOutTask;

    // Speed of normal play, by direction.
    float normalPlaySpeed() const;
    bool isSlowerInPlayDirection (float speed, float v) const;
    void setSourceSpeed (float speed, bool immediate);
    void selectStretchMode (int mode);

    std::vector<SemitoneBand> bands;
    std::atomic<bool> scratching { false };
    bool scratchEngaged = false;
    bool scratchMoving = false;
    bool lastReverse = false;
    float scratchSpeed = 0.0f;
    std::atomic<float> baseRatio { 0.0f };
    std::atomic<float> bendRatio { 0.0f };
    std::atomic<int> semitoneDiff { 0 };
    std::atomic<bool> scratchTouching { false };
    std::atomic<bool> scratchInertia { false };
    VinylSpeedAdjustor adjustor;
    IControlClient* scratchOwner = nullptr;
    BendTaskOnPreRender* bendTask = nullptr;        // owned by the core's renderer
    ReverseQuantizeTask* reverseQuantizeTask = nullptr; // owned by the core's renderer
    bool externalSpeedControl = false;
    float baseRatioMin = -1.0f, baseRatioMax = 1.0f;
    float bendRange = 1.0f;
    float bendLimit = 0.42f;
    int semitoneMin = -12, semitoneMax = 12;

    // The completion tasks of a brake scratch and of a pause, made once with
    // the behaviour so that nothing is made or deleted on the audio thread.
    std::unique_ptr<ScratchFadeOutTask> scratchFadeOutTask;
    std::unique_ptr<PauseFadeOutTask> pauseFadeOutTask;
};

} // namespace vqxfrm

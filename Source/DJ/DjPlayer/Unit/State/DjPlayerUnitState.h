#pragma once

#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJ/DjPlayer/Unit/Cue/PublishedCueState.h"

#include <memory>

namespace vqxfrm
{

class ActiveLoopBehavior;
class AutoCueBehavior;
class DjKeySyncMasterBehavior;
class DjKeySyncSlaveBehaveDispatcher;
class DjPlayerCore;
class DjPlayerQuantizePolicy;
class DjPlayerUnitSourceLoader;

// The published state of one deck: answers the screens' questions from the
// play state, the stretch and cue behaviours and the quantise policy of the
// deck's core. Every object read is tested first; the loaded source and the
// beat grid are taken as counted references (a safe take that copes with an
// unload running on the audio thread meanwhile), never read through a bare
// pointer.
//
// Threads: any thread; no locks.
class DjPlayerUnitState : public IDjPlayerState
{
public:
    // Builds the deck's track loader, which it owns.
    explicit DjPlayerUnitState (DjPlayerCore& core);
    ~DjPlayerUnitState() override;

    DjPlayerUnitSourceLoader& getSourceLoader() noexcept { return *sourceLoader; }
    // Set while the deck is built.
    void setAutoCueBehavior (AutoCueBehavior* behavior) noexcept { autoCue = behavior; }
    void setActiveLoopBehavior (ActiveLoopBehavior* behavior) noexcept { activeLoop = behavior; }
    // Both are passed on to the track loader; a dead one is refused.
    void setKeySyncSlaveBehavior (DjKeySyncSlaveBehaveDispatcher* behavior);
    void setKeySyncMasterBehavior (DjKeySyncMasterBehavior* behavior);

    std::int32_t getAudioSourceLengthMs() override;
    float getPlainBpm (bool unsupported) override;
    float getOutputBpm (bool unsupported) override;
    FormattedBeatGridPtr getFormattedBeatGrid() override;
    StereoAudioSourcePtr<> refAudioSource() override;
    std::uint32_t getPlayMode() override;
    std::int32_t getElapsedTimeMs (bool considerSlip) override;
    float getElapsedTimeFloatMs (bool considerSlip) override;
    bool isOnTrackEnd (bool unsupported) override;
    bool isReversePlayMode() override;
    bool isScratching() override;
    bool isVinylSpeedAdjusting() override;
    bool doesMasterTempoEnabled() override;
    bool doesQuantizeEnabled() override;
    bool getQuantizeEnabled (std::int32_t target) override;
    Beats getQuantizeUnit (std::int32_t target) override;
    Beats getQuantizeUnit() override;
    bool doesVinylEnabled() override;
    bool doesHotCueSamplerEnabled() override;
    bool doesAutoBeatLoopStartModeEnabled() override;
    bool doesActiveLoopEnabled() override;
    float getVinylSpeedPerMs (bool second) override;
    std::int32_t getVinylSpeedTableIdx (bool second) override;
    float getTempoRatioDiffPercent() override;
    float getBendRatioDiff() override;
    float getCurrentXSpeed() override;
    std::int32_t getShiftedPlayKeySemitone() override;
    std::int32_t getKeySyncState() override;
    bool isNeedToBackCue() override;
    std::int32_t getScanMode() override;
    bool doesAutoCueEnabled() override;
    std::int32_t getAutoCueLeveldB() override;
    DjPlayerAudioSourceInfoPtr refAudioSourceInfo() override;
    bool getCurrentCueInfo (ICuePointInfo& out) override;
    BasicCueInfo getRunningLoop (bool fromOrigin) override;
    CuePointInfoList getHotCueInfoList() override;
    bool isSlipMode() override;
    bool isBackGroundRunning() override;
    std::int32_t getBackGroundPosMs() override;
    std::uint64_t getSyncState() override;
    double getSyncPhase() override;
    std::int32_t getBeatSyncPolicy() override;
    bool isScratchingByInertia() override;
    bool isScratchingWithTouching() override;
    IKeyInfo::KeyCode getOrientedKeyCode() override;
    std::int32_t getDiffSemitoneOnTempoRatio() override;
    bool isLooping() override;
    std::int32_t getHotLoopingNo() override;
    BasicCueInfo getActiveHotLoop() override;
    AutoBeatLoopState getAutoBeatLoopState() override;
    CuePointInfoList getActiveLoopInfoList() override;
    CuePointInfoList getSecondCueInfoList() override;
    BasicCueInfo getAutoCueInfo() override;
    juce::Range<std::int32_t> getBufferedRangeMs() override;
    void getBufferedRangesMs (juce::SparseSet<std::int32_t>& out) override;

private:
    DjPlayerQuantizePolicy* livePolicy (const char* getter);
    // The cue copy the audio thread last published; false (and a log text
    // for `getter`) without a live cue dispatcher.
    bool readCues (PublishedCueState::Snapshot& cues, const char* getter);

    DjPlayerCore& core;
    std::unique_ptr<DjPlayerUnitSourceLoader> sourceLoader;
    AutoCueBehavior* autoCue = nullptr;
    ActiveLoopBehavior* activeLoop = nullptr;
    DjKeySyncSlaveBehaveDispatcher* keySyncSlave = nullptr;
};

} // namespace vqxfrm

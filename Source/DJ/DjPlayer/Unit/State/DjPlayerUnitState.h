#pragma once

#include "Source/DJ/DjPlayer/IDjPlayerState.h"

#include <memory>

namespace vqxfrm
{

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
    // Both are passed on to the track loader; a dead one is refused.
    void setKeySyncSlaveBehavior (DjKeySyncSlaveBehaveDispatcher* behavior);
    void setKeySyncMasterBehavior (DjKeySyncMasterBehavior* behavior);

    std::int32_t getAudioSourceLengthMs() override;
    float getPlainBpm (bool unsupported) override;
    float getOutputBpm (bool unsupported) override;
    FormattedBeatGridPtr getFormattedBeatGrid() override;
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

private:
    DjPlayerQuantizePolicy* livePolicy (const char* getter);

    DjPlayerCore& core;
    std::unique_ptr<DjPlayerUnitSourceLoader> sourceLoader;
    AutoCueBehavior* autoCue = nullptr;
    DjKeySyncSlaveBehaveDispatcher* keySyncSlave = nullptr;
};

} // namespace vqxfrm

#pragma once

#include "Decoder/DVSDecodeResult.h"
#include "Decoder/DVSSignalDecoder.h"
#include "NeedleDrop/DVSNeedleDrop.h"
#include "NoiseCutFilter/NoiseCutHPF.h"
#include "ScratchJudgement/DVSRelativePitch.h"
#include "ScratchJudgement/ScratchJudgement.h"

#include "Source/Audio/AudioGraph/IAudioProcessUnit.h"
#include "Source/Audio/DSP/FloatModule/Adjuster/InputAdjusterUnit.h"
#include "Source/Audio/DSP/FloatModule/Adjuster/StereoSampleFifo.h"
#include "Source/DJ/DjPlayer/IDjPlayerDVS.h"
#include "Source/DJ/DjPlayer/IDjPlayerStatListener.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerCore.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

namespace vqxfrm
{

class IDjPlayerControl;

// Lets a timecode record on a turntable control a deck. Every block the
// deck hands it the two input channels: it filters and conditions them,
// decodes speed, direction and record position, judges scratching and the
// turntable's steady speed, and in the external modes drives the deck: the
// deck's player reads its per-sample speed from the decoded speed, and the
// behaviour sends play, pause, scratch, direction, tempo and position
// commands to its own deck as a control client. Leaving an external mode
// (a request, DVS off, the record's end zone) hands the deck back at the
// turntable's speed and direction.
//
// Threads: the IDjPlayerDVS setters from any thread (plain stores, or tasks
// for the mode changes); prepareToPlay with the audio callback stopped;
// processBlock, the queued do-steps and onPlayPositionJumped on the deck's
// audio thread; calibration, the noise measurement's timer and the
// listeners on the message thread. Nothing is allocated per block: the
// notifications go through the deck's callback ring.
class DVSBehavior : public IDjPlayerDVS,
                    public DjPlayerCore::Behavior,
                    public IAudioProcessUnit,
                    public IDjPlayerStatListener,
                    public InputAdjusterUnit::AutoCalibrationListener
{
public:
    enum TempInternalCause : int
    {
        SlipReverse = 1
    };

    static constexpr double kInitialThresholdDb = -40.0;
    static constexpr double kThresholdLowDb = -80.0;
    static constexpr double kThresholdHighDb = -32.0;
    static constexpr double kMinimumJumpSpacingMs = 8.0;

    DVSBehavior (IDjPlayerControl& deck, DjPlayerCore& core);
    ~DVSBehavior() override;

    // IDjPlayerDVS.
    void enableDVS (bool enable) override;
    void enableNeedleDrop (bool enable) override;
    void setControlMode (DVSControlMode mode) override;
    DVSControlMode getControlMode() const override
    {
        return static_cast<DVSControlMode> (controlMode.load (std::memory_order_acquire));
    }
    bool isRelativePitchActive() const override { return relativePitch.isActive(); }
    void resetRelativePitch() override;
    double getControlSignalRatio() const override { return controlSignal.getControlSignalRatio(); }
    double getPositionReadRatio() const override { return controlSignal.getPositionReadRatio(); }
    bool isTimecodeFormatAngular() const override;
    void setInputBalance (float balance) override;
    void setInputPhaseCorrection (float correction) override;
    void setNoiseThreshold (float position) override;
    float getInputBalance() const override;
    float getInputPhaseCorrection() const override;
    float getNoiseThreshold() const override { return thresholdPosition.load (std::memory_order_relaxed); }
    StereoSampleFifo* getSignalFifo() override { return signalFifo.get(); }
    void startCalibration() override;
    void startNoiseCalibration() override;
    void resetSignalFifo() override { fifoResetRequest.store (true, std::memory_order_relaxed); }

    // InputAdjusterUnit::AutoCalibrationListener (message thread).
    void onStartCalibration() override;
    void onCalibrationFinished() override;
    void onCalibrationFailed() override;

    // IAudioProcessUnit.
    const juce::String getName() const override { return "DVSBehavior"; }
    void prepareToPlay (double sampleRate, int blockSize) override;
    using IAudioProcessUnit::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    void reset() override;

    // IDjPlayerStatListener: follows jumps made by other clients.
    void onPlayPositionJumped (IControlClient* client, IDjPlayerState* state) override;

    // The deck installed another track (or none): in relative mode the
    // record's position is anchored again where the new track stands, at
    // the next block (audio thread, the core's source change).
    using IDjPlayerStatListener::onAudioSourceChanged;
    void onAudioSourceChanged() noexcept;

    // Called by the slip behaviour around a slip reverse (any thread).
    void setTemporaryInternalMode (bool enter, int cause);

    bool isDVSOn() const noexcept { return dvsOn.load (std::memory_order_acquire); }
    // The strict scratch judgement the sync master reads in the external modes.
    bool isStrictScratching() const noexcept { return scratchJudgement.isStrictScratching(); }
    const ScratchJudgement& getScratchJudgement() const noexcept { return scratchJudgement; }
    InputAdjusterUnit& getInputAdjuster() noexcept { return *inputAdjuster; }
    // The noise measurement's timer (for hosts that run timers on their own clock).
    juce::Timer& getNoiseCalibrationTimer() noexcept { return noisePeak; }
    double getLastDecodedSpeed() const noexcept { return lastDecodedSpeed.load (std::memory_order_relaxed); }

    // The process-wide DVS-used listeners (message thread).
    static void addDVSUsedListener (DVSUsedListener* listener);
    static void removeDVSUsedListener (DVSUsedListener* listener);
    // Whether some deck of the process has read a timecode position.
    static bool hasDVSBeenUsed() noexcept;

private:
    class PeakDetecting : public juce::Timer
    {
    public:
        void timerCallback() override;
        std::atomic<bool> measuring { false }, finished { false };
        float peak = 0.0f; // audio thread while measuring
    };

    using ListenerMember = void (DVSStatListener::*)();
    class NotifyTask;
    class DVSUsedTask;
    class SetControlModeTask;
    class SetTemporaryInternalModeTask;

    struct RelativeReference
    {
        double deckMs = 0.0;
        double timecode = -1.0;
        double lastRead = -1.0;
        double current = -1.0;
    };

    void doSetControlMode (int mode) noexcept;
    void doSetTemporaryInternalMode (bool enter, int cause) noexcept;
    void updateControlMode() noexcept;
    void processDVS (float* left, float* right, int n) noexcept;
    void followDeck (int n) noexcept;
    // What the relative pitch needs to know of the deck's sync this block.
    DVSRelativePitch::SyncView readSync (IDjPlayerState& state) noexcept;
    void processBlockPiece (float* left, float* right, int n) noexcept;
    void prepareDjPlayer (bool external) noexcept;
    void notifyToDVSStatListeners (ListenerMember member) noexcept;
    void deliverToDVSStatListeners (ListenerMember member);
    void updateNoiseCalibration (const float* left, const float* right, int n) noexcept;
    void resetAll() noexcept;
    void clearReference() noexcept { reference = RelativeReference { 0.0, -1.0, reference.lastRead, reference.current }; }
    void rebuildReference() noexcept;
    // `ms` held within the loaded track (unchanged without one).
    double clampToTrackMs (double ms) const noexcept;
    double cyclesOver (int from, int to) const noexcept;
    TimecodeSide* currentSide() const noexcept;
    int elapsedMs() noexcept;
    bool deckIsLooping() const noexcept;
    static void notifyDVSUsed (AudioThreadCallbacker* callbacker) noexcept;

    std::unique_ptr<DVSSignalDecoder> decoder;
    IDjPlayerControl& deck;
    std::atomic<int> controlMode { 0 }, requestedControlMode { 0 };
    NoiseCutHPF noiseCut;
    ScratchJudgement scratchJudgement;
    DVSDecodeResult decodeResult;
    bool endZone = false;
    std::atomic<bool> dvsOn { false }, dvsOnRequested { false };
    DVSControlSignalState controlSignal;
    int tempInternalCauses = 0;
    RelativeReference reference;
    double carriedMs = 0.0;
    double minimumJumpSpacingMs = kMinimumJumpSpacingMs;
    int samplesSinceLastJump = 0;
    std::atomic<bool> jumped { false };
    std::unique_ptr<InputAdjusterUnit> inputAdjuster;
    std::unique_ptr<StereoSampleFifo> signalFifo;
    std::atomic<float> thresholdPosition { 5.0f / 6.0f };
    std::atomic<bool> fifoResetRequest { false };
    PeakDetecting noisePeak;
    DVSRelativePitch relativePitch;
    DVSNeedleDrop needleDrop;

    std::atomic<double> lastDecodedSpeed { 0.0 }; // relaxed: a plain value for the next block and displays
    std::atomic<float> balanceLeft { 1.0f }, balanceRight { 1.0f };
    std::atomic<float> phaseCorrection { 0.0f };
    double rate = 44100.0;
    int blockSize = 128;
    juce::AudioBuffer<float> adjusterView; // refers to the block's channels, no storage of its own
    juce::MidiBuffer noMidi;
};

} // namespace vqxfrm

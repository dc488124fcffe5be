/*
 * Steers a deck from the stereo signal of a timecode record. A block goes through noise cut, input
 * adjustment and decoding, which yields a speed for each sample and now and then a position;
 * followDeck then turns these into jumps, play, pause, scratch, direction and tempo calls on the
 * deck. Mode changes are stored as requests and taken over by updateControlMode, mostly at the
 * start of the next processed block. The shared `reference` pairs a deck time with a record
 * position, so relative mode can measure drift between the two. Listener events raised on the
 * audio thread are posted instead of delivered there.
 */
#include "DVSBehavior.h"

#include "Source/Audio/Common/UnitOfTime.h"
#include "Source/Audio/Messaging/AudioThreadCallbacker.h"
#include "Source/Audio/Sync/ISyncMaster.h"
#include "Source/Common/Tools/CheckMessage.h"
#include "Source/Common/Tools/NumericDefaults.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"
#include "Source/DJ/DjPlayer/IDjPlayerControl.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJ/DjPlayer/Unit/Cue/CueBehaveDispatcher.h"
#include "Source/DJ/DjPlayer/Unit/Slicer/IDjPlayerSlicer.h"
#include "Source/DJ/DjPlayer/Unit/Slip/SlipBehavior.h"
#include "Source/DJ/DjPlayer/Unit/Stretch/StretchBehavior.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace vqxfrm
{

namespace
{
// Speeds nearer to zero than this count as standing still, which followDeck treats as forward.
constexpr double kDvsEpsilon = 2.220446049250313e-16;
constexpr double kBalanceScale = 0.9952622652053833;
// The reciprocal of kBalanceScale: getInputBalance uses it to undo the scaling in setInputBalance,
// so both constants must change together.
constexpr double kBalanceInverse = 1.0047602877756439;
constexpr double kRelativeRpm = 33.333333333333336;

bool isExternal (int mode) noexcept
{
    return mode == static_cast<int> (DVSControlMode::Relative) || mode == static_cast<int> (DVSControlMode::Absolute);
}

// The process-wide DVS-used list and its once-per-process flag.
struct DVSUsedRegistry
{
    std::mutex lock;
    std::vector<DVSUsedListener*> listeners;
    std::atomic<bool> used { false };
};

// A function-local static is built on first use, so listeners may register during static
// initialisation of other units.
DVSUsedRegistry& dvsUsedRegistry()
{
    static DVSUsedRegistry registry;
    return registry;
}

std::atomic<int> dvsJumpCounter { 0 };
} // namespace

//==============================================================================
class DVSBehavior::NotifyTask : public AudioThreadCallbackTask
{
public:
    // The behaviour is held as a plain pointer because it may be gone by the time the task runs;
    // execute confirms that it still exists before delivering.
    NotifyTask (DVSBehavior* b, ListenerMember m) noexcept : behavior (b), member (m) {}
    void execute() override
    {
        if (ExistenceConfirmable::confirm (behavior))
            behavior->deliverToDVSStatListeners (member);
    }

private:
    DVSBehavior* behavior;
    ListenerMember member;
};

class DVSBehavior::DVSUsedTask : public AudioThreadCallbackTask
{
public:
    void execute() override
    {
        auto& registry = dvsUsedRegistry();
        // The lock is held while the listeners are called, and std::mutex is not recursive: a
        // listener must not add or remove DVS-used listeners from within onDVSUsed.
        const std::lock_guard<std::mutex> held (registry.lock);
        for (auto* listener : registry.listeners)
            if (listener != nullptr)
                listener->onDVSUsed();
    }
};

class DVSBehavior::SetControlModeTask : public RecievableAudioRenderer::TaskOnAudioThread
{
public:
    // Holds a reference without an existence check, unlike NotifyTask, so the behaviour must
    // outlive the queued request.
    SetControlModeTask (DVSBehavior& b, int m) noexcept : behavior (b), mode (m) {}
    void execute (const Float2*, Float2*, int) override { behavior.doSetControlMode (mode); }

private:
    DVSBehavior& behavior;
    int mode;
};

class DVSBehavior::SetTemporaryInternalModeTask : public RecievableAudioRenderer::TaskOnAudioThread
{
public:
    SetTemporaryInternalModeTask (DVSBehavior& b, bool e, int c) noexcept : behavior (b), enter (e), cause (c) {}
    void execute (const Float2*, Float2*, int) override { behavior.doSetTemporaryInternalMode (enter, cause); }

private:
    DVSBehavior& behavior;
    bool enter;
    int cause;
};

void DVSBehavior::PeakDetecting::timerCallback()
{
    if (! measuring.load (std::memory_order_acquire) || finished.load (std::memory_order_acquire))
        VQX_CHECK_FAILED ("timerCallback");
    // Stopping the timer here makes the measurement a single interval. The audio thread sees
    // `finished` in updateNoiseCalibration and does the evaluation there.
    stopTimer();
    finished.store (true, std::memory_order_release);
}

//==============================================================================
DVSBehavior::DVSBehavior (IDjPlayerControl& deckIn, DjPlayerCore& coreIn)
    : DjPlayerCore::Behavior (coreIn),
      IAudioProcessUnit (BusesProperties()
                             .withInput ("Timecode", juce::AudioChannelSet::stereo(), true)
                             .withOutput ("Timecode", juce::AudioChannelSet::stereo(), true)),
      decoder (std::make_unique<DVSSignalDecoder>()),
      deck (deckIn),
      inputAdjuster (std::make_unique<InputAdjusterUnit>()),
      signalFifo (std::make_unique<StereoSampleFifo> (512, true))
{
    setRateAndBufferSizeDetails (kDefaultSamplingRate, 128);
    decoder->setThreshold (static_cast<float> (std::pow (10.0, kInitialThresholdDb / 20.0)));
    inputAdjuster->addListener (this);
    // Runs last because resetAll dereferences the decoder and the input adjuster.
    resetAll();
}

DVSBehavior::~DVSBehavior()
{
    noisePeak.stopTimer();
    if (inputAdjuster != nullptr)
        inputAdjuster->removeListener (this);
}

//==============================================================================
// Settings from any thread.
void DVSBehavior::enableDVS (bool enable)
{
    // Only records the wish. processBlockPiece changes dvsOn itself, between two pieces of audio,
    // so a block is not switched halfway through decoding.
    dvsOnRequested.store (enable, std::memory_order_release);
}

void DVSBehavior::enableNeedleDrop (bool enable)
{
    needleDrop.enable (enable);
}

void DVSBehavior::setControlMode (DVSControlMode mode)
{
    const int value = static_cast<int> (mode);
    core.queueRequest<SetControlModeTask> ([&] { doSetControlMode (value); }, *this, value);
}

void DVSBehavior::doSetControlMode (int mode) noexcept
{
    // An explicit choice of mode ends any temporary internal mode: with the causes cleared, a
    // later request to leave it finds nothing to undo and returns.
    tempInternalCauses = 0;
    requestedControlMode.store (mode, std::memory_order_release);
}

void DVSBehavior::setTemporaryInternalMode (bool enter, int cause)
{
    core.queueRequest<SetTemporaryInternalModeTask> ([&] { doSetTemporaryInternalMode (enter, cause); }, *this, enter,
                                                     cause);
}

// Lends a deck in relative mode to internal control for a cause, and gives it back when the cause
// ends. Causes are bits: entering with 0 or -1 is refused, while leaving with -1 clears every bit.
// Unlike doSetControlMode, this applies the change at once through updateControlMode.
void DVSBehavior::doSetTemporaryInternalMode (bool enter, int cause) noexcept
{
    const int before = tempInternalCauses;
    if (enter)
    {
        if (getControlMode() != DVSControlMode::Relative)
            return;
        if (cause == 0 || cause == -1)
        {
            VQX_CHECK_FAILED ("doSetTemporaryInternalMode");
            return;
        }
        // The first cause holds the mode; a second one is not added to it.
        if (before != 0)
            return;
        tempInternalCauses = cause;
    }
    else
    {
        if (cause == 0)
        {
            VQX_CHECK_FAILED ("doSetTemporaryInternalMode");
            return;
        }
        if (before == 0)
            return;
        // Leaving clears only the named bits. With causes 4 stored, leaving with 4 gives 0 and the
        // deck returns to relative mode; leaving with 2 keeps 4 and returns below.
        tempInternalCauses = cause == -1 ? 0 : (before & ~cause);
        if (tempInternalCauses != 0)
            return;
    }
    if ((before == 0) == (tempInternalCauses == 0))
        return;
    requestedControlMode.store (static_cast<int> (tempInternalCauses == 0 ? DVSControlMode::Relative
                                                                           : DVSControlMode::Internal),
                                std::memory_order_release);
    // The causes must be stored before this call, since updateControlMode reads the SlipReverse
    // bit and decides from them whether to announce the change.
    updateControlMode();
}

void DVSBehavior::resetRelativePitch()
{
    relativePitch.clearFollowing();
    // Under timecode control the deck's sync goes off with it (the deck
    // ignores this in absolute mode, where sync is already off).
    if (isExternalMode())
        deck.setAsSyncSlave (0);
}

bool DVSBehavior::isTimecodeFormatAngular() const
{
    auto* format = decoder != nullptr ? decoder->getCurrentFormat() : nullptr;
    // Counts as angular until a format is known.
    return format == nullptr || format->isAngular();
}

// Balance only ever boosts one side and leaves the other at gain 1. For -0.5 the left gain is 1 +
// 0.99526 * 0.5, about 1.498, and the right stays 1. At full balance the gain is about 1.995,
// below the cap of about 2.818.
void DVSBehavior::setInputBalance (float balance)
{
    const double x = std::clamp (static_cast<double> (balance), -1.0, 1.0);
    const double cap = std::pow (10.0, 0.45);
    const double left = std::clamp (x < 0.0 ? 1.0 + kBalanceScale * -x : 1.0, 0.0, cap);
    const double right = std::clamp (x > 0.0 ? 1.0 + kBalanceScale * x : 1.0, 0.0, cap);
    inputAdjuster->setGainTargets (static_cast<float> (left), static_cast<float> (right));
}

// Recovers the balance from the gain targets: whichever side is above 1 gives the sign. A left
// gain of 1.498 gives 1.00476 * (1 - 1.498), about -0.5.
float DVSBehavior::getInputBalance() const
{
    const double left = inputAdjuster->getGainTargetLeft(), right = inputAdjuster->getGainTargetRight();
    if (left > 1.0)
        return static_cast<float> (kBalanceInverse * (1.0 - left));
    if (right > 1.0)
        return static_cast<float> (kBalanceInverse * (right - 1.0));
    return 0.0f;
}

void DVSBehavior::setInputPhaseCorrection (float correction)
{
    // The sine bounds the cross-feed: a correction of 1 gives about 0.841, and one of 2 is clamped
    // to the same value.
    inputAdjuster->setCrossFeedTarget (static_cast<float> (std::sin (std::clamp (correction, -1.0f, 1.0f))));
}

float DVSBehavior::getInputPhaseCorrection() const
{
    return inputAdjuster->getCrossFeed();
}

void DVSBehavior::setNoiseThreshold (float position)
{
    const float x = std::clamp (position, 0.0f, 1.0f);
    thresholdPosition.store (x, std::memory_order_relaxed);
    // The position is linear in decibels, not in amplitude: 0 gives kThresholdLowDb, 1 gives
    // kThresholdHighDb, and 0.5 the middle of the two. The decoder takes the amplitude.
    const double db = kThresholdLowDb + x * (kThresholdHighDb - kThresholdLowDb);
    decoder->setThreshold (static_cast<float> (std::pow (10.0, db / 20.0)));
}

void DVSBehavior::startCalibration()
{
    inputAdjuster->startAutoCalibration();
}

void DVSBehavior::startNoiseCalibration()
{
    noisePeak.stopTimer();
    noisePeak.peak = 0.0f;
    noisePeak.finished.store (false, std::memory_order_release);
    // Released last, because the audio thread tests `measuring` first: once it sees the flag, the
    // zeroed peak and the cleared `finished` are visible too.
    noisePeak.measuring.store (true, std::memory_order_release);
    noisePeak.startTimer (3000);
    notifyToDVSStatListeners (&DVSStatListener::onNoiseCalibrationStarted);
}

void DVSBehavior::onStartCalibration()
{
    notifyToDVSStatListeners (&DVSStatListener::onStartCalibration);
}

void DVSBehavior::onCalibrationFinished()
{
    notifyToDVSStatListeners (&DVSStatListener::onCalibrationFinished);
}

void DVSBehavior::onCalibrationFailed()
{
    notifyToDVSStatListeners (&DVSStatListener::onCalibrationFailed);
}

//==============================================================================
void DVSBehavior::prepareToPlay (double sampleRateIn, int blockSizeIn)
{
    // Fractions of a hertz are dropped before the default is considered.
    rate = rateOrDefault (std::trunc (sampleRateIn));
    blockSize = blockSizeIn > 0 ? blockSizeIn : 128;
    if (getTotalNumInputChannels() != 2 || getTotalNumOutputChannels() != 2)
        setPlayConfigDetails (2, 2, rate, blockSize);
    setRateAndBufferSizeDetails (rate, blockSize);

    decoder->setSampleRate (rate, 1.0 / rate);
    scratchJudgement.setSampleRate (rate, 1.0 / rate);
    noiseCut.setSampleRate (rate, 1.0 / rate);
    controlSignal.setSampleRate (rate, 1.0 / rate);
    relativePitch.setSampleRate (rate, 1.0 / rate);

    decodeResult.setBufferSize (blockSize);
    decodeResult.reset();
    decoder->setBufferSize (blockSize);
    noiseCut.setBufferSize (blockSize);
    controlSignal.setBufferSize (blockSize);
    relativePitch.setBufferSize (blockSize);

    // Must follow decodeResult.setBufferSize: in an external mode this checks the block size of
    // the result and hands its speed buffer to the core.
    prepareDjPlayer (isExternalMode());
    inputAdjuster->prepareToPlay (rate, blockSize);
    // Room for one second of signal at the new rate. Whatever the old fifo held is dropped with
    // it.
    signalFifo = std::make_unique<StereoSampleFifo> (static_cast<int> (rate), true);

    // A temporary internal mode does not survive a new preparation. The causes are cleared first,
    // so updateControlMode sees a plain change to relative mode.
    if (tempInternalCauses != 0)
    {
        tempInternalCauses = 0;
        requestedControlMode.store (static_cast<int> (DVSControlMode::Relative), std::memory_order_release);
        updateControlMode();
    }
}

void DVSBehavior::prepareDjPlayer (bool external) noexcept
{
    auto* speeds = decodeResult.getSpeed();
    // The core reads speeds straight from the decode result, so a missing buffer or one shorter
    // than a block is refused before anything is switched over.
    if (external && (speeds == nullptr || decodeResult.getBlockSize() < blockSize))
    {
        VQX_CHECK_FAILED ("prepareDjPlayer");
        return;
    }
    core.setExternalSpeedBuffer (external, external ? speeds : nullptr);
    if (auto* stretch = core.getStretchBehavior(); ExistenceConfirmable::confirm (stretch))
        stretch->setExternalSpeedControl (external);
}

void DVSBehavior::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    if (buffer.getNumChannels() < 2)
        return;
    float* left = buffer.getWritePointer (0);
    float* right = buffer.getWritePointer (1);
    const int total = buffer.getNumSamples();
    for (int done = 0; done < total;)
    {
        // The decoding buffers are sized for blockSize samples, so a longer host block is cut up.
        // With blockSize 128, a block of 300 samples is handled as 128, 128 and 44.
        const int n = std::min (blockSize, total - done);
        processBlockPiece (left + done, right + done, n);
        done += n;
    }
}

void DVSBehavior::processBlockPiece (float* left, float* right, int n) noexcept
{
    if (dvsOn.load (std::memory_order_acquire))
        processDVS (left, right, n);

    const bool requested = dvsOnRequested.load (std::memory_order_acquire);
    // Turning DVS off under timecode control takes two steps. First internal mode is requested
    // while dvsOn still holds, so the next processDVS can hand the deck back through
    // updateControlMode; once the mode reads internal, dvsOn follows the request.
    if (requested != dvsOn.load (std::memory_order_acquire))
    {
        if (getControlMode() != DVSControlMode::Internal)
            doSetControlMode (static_cast<int> (DVSControlMode::Internal));
        else
        {
            dvsOn.store (requested, std::memory_order_release);
            reset();
        }
    }
}

void DVSBehavior::reset()
{
    // Does nothing while DVS is on or about to be, so the call in processBlockPiece clears state
    // only when DVS goes off.
    if (dvsOn.load (std::memory_order_acquire) || dvsOnRequested.load (std::memory_order_acquire))
        return;
    resetAll();
}

void DVSBehavior::resetAll() noexcept
{
    decoder->reset();
    noiseCut.reset();
    scratchJudgement.reset();
    decodeResult.reset();
    controlSignal.reset();
    endZone = false;
    reference = RelativeReference {};
    carriedMs = 0.0;
    samplesSinceLastJump = 0;
    inputAdjuster->reset();
    // The fifo itself is not touched here; processDVS discards the unread samples before it writes
    // again.
    fifoResetRequest.store (true, std::memory_order_relaxed);
    noisePeak.measuring.store (false, std::memory_order_relaxed);
    noisePeak.finished.store (false, std::memory_order_relaxed);
    noisePeak.peak = 0.0f;
    relativePitch.reset();
    lastDecodedSpeed.store (0.0, std::memory_order_relaxed);
}

//==============================================================================
// The block.
void DVSBehavior::updateControlMode() noexcept
{
    const int requested = requestedControlMode.load (std::memory_order_acquire);
    const int current = controlMode.load (std::memory_order_acquire);
    if (requested == current)
        return;
    if (requested < 0 || requested > 3)
    {
        VQX_CHECK_FAILED ("updateControlMode");
        // Takes the bad request back, so the check does not fail again on every block.
        requestedControlMode.store (current, std::memory_order_release);
        return;
    }

    // The old pairing of deck time and record position means nothing in the new mode; a negative
    // timecode marks it as absent.
    reference.deckMs = 0.0;
    reference.timecode = -1.0;

    if (isExternal (requested))
    {
        prepareDjPlayer (true);
        const bool absolute = requested == static_cast<int> (DVSControlMode::Absolute);
        // The record owns position and tempo in absolute mode: sync goes
        // off. The deck refuses sync switching while it is in absolute
        // mode, so this is asked before the mode changes.
        if (absolute)
            deck.setAsSyncSlave (0);
        controlMode.store (requested, std::memory_order_release);
        if (absolute)
        {
            auto* side = currentSide();
            // Jumps to the record's position at once, provided one has been read. `current` is the
            // extrapolated position, so signal that passed since the last reading is counted too.
            if (reference.lastRead >= 0.0 && reference.current >= 0.0 && side != nullptr)
                deck.movePlayPositionMs (
                    this, static_cast<int> (carriedMs + 1000.0 * side->getSecondsAt (static_cast<int> (reference.current), 0)),
                    true);
        }
        else
            rebuildReference();
    }
    else if (! isExternal (current))
        controlMode.store (requested, std::memory_order_release);
    else
    {
        // Hand the deck back at the turntable's speed and direction.
        prepareDjPlayer (false);
        const bool slipReverse = (tempInternalCauses & SlipReverse) != 0;
        // The deck takes its tempo as an offset from 1: a factor of 1 and a base ratio of 1.02
        // give 0.02.
        const auto tempo = static_cast<float> (relativePitch.getFactor()
                                                   * scratchJudgement.getBaseTempoRatio().getRatio()
                                               - 1.0);
        // With SlipReverse among the causes, the deck is sent backward with the slip flag set.
        // Otherwise it goes forward here and takes the turntable's direction after the scratch has
        // ended.
        deck.changePlayDirection (this, ! slipReverse, slipReverse);
        deck.setBaseTempoRatio (this, tempo);
        deck.stopScratch (this, false);
        deck.changePlayDirection (this, ! slipReverse && ! scratchJudgement.isNotForward(), slipReverse);
        deck.setBaseTempoRatio (this, tempo);
        if (requested == static_cast<int> (DVSControlMode::InternalStopped))
            deck.pause (this);
        else if (scratchJudgement.isMoving() && tempo >= -0.95f)
            deck.play (this);
        else
            deck.pause (this);
        controlMode.store (requested, std::memory_order_release);
        lastDecodedSpeed.store (0.0, std::memory_order_relaxed);
    }

    // Entering internal mode for a temporary cause is not announced to listeners. The return to
    // relative mode is.
    if (! (requested == static_cast<int> (DVSControlMode::Internal) && tempInternalCauses != 0))
        notifyToDVSStatListeners (&DVSStatListener::onControlModeChanged);
}

void DVSBehavior::processDVS (float* left, float* right, int n) noexcept
{
    if (decoder == nullptr)
    {
        VQX_CHECK_FAILED ("processDVS");
        return;
    }
    updateControlMode();

    // The noise cut runs before decoding, so it has to work with the last speed of the previous
    // block.
    noiseCut.process (left, right, n, lastDecodedSpeed.load (std::memory_order_relaxed));
    {
        float* channels[] = { left, right };
        juce::AudioBuffer<float> view (channels, 2, n); // refers to the block: no storage
        inputAdjuster->processBlock (view, noMidi);
    }

    if (fifoResetRequest.exchange (false, std::memory_order_relaxed))
        signalFifo->discardUnread();
    signalFifo->write (left, right, n);

    decoder->decode (left, right, n, &decodeResult);
    auto* speed = decodeResult.getSpeed();
    if (speed == nullptr)
        return;
    lastDecodedSpeed.store (speed[n - 1], std::memory_order_relaxed);

    // Must come before followDeck, which asks it whether the record is moving or scratching and
    // for the base tempo ratio.
    scratchJudgement.process (speed, n);
    followDeck (n);

    if ((decodeResult.decodeState & 2) != 0)
        notifyToDVSStatListeners (&DVSStatListener::onDecodeStateChanged);
    auto* side = currentSide();
    if ((decodeResult.decodeState & 1) != 0 && side != nullptr && side->getTimecodeInfo().carrierFrequency > 0.0)
        controlSignal.carrierFrequency = side->getTimecodeInfo().carrierFrequency;

    controlSignal.update (decodeResult.getCrossings(), n, decodeResult.positionCount);
    if (decodeResult.positionCount > 0 && side != nullptr)
    {
        // followDeck has already stored this block's position in lastRead. `endZone` latches the
        // entry, so internal mode is requested once per visit: a user who goes back to an external
        // mode inside the zone keeps it until the record leaves the zone and enters it again.
        const bool inEndZone = side->isEndZone (static_cast<int> (reference.lastRead));
        if (endZone && ! inEndZone)
            endZone = false;
        else if (! endZone && inEndZone)
        {
            endZone = true;
            if (isExternalMode())
                doSetControlMode (static_cast<int> (DVSControlMode::Internal));
        }
    }

    updateNoiseCalibration (left, right, n);

    if (decodeResult.positionCount > 0)
        notifyDVSUsed (core.getAudioThreadCallbacker());
}

TimecodeSide* DVSBehavior::currentSide() const noexcept
{
    auto* format = decodeResult.currentFormat;
    return format != nullptr ? format->getCurrentSide() : nullptr;
}

// Cycles of the carrier between two sample offsets, `to` excluded. Four crossings make one cycle,
// so a sum of 10 gives 2.5. A negative `from` starts at 0, and an empty range gives 0.
double DVSBehavior::cyclesOver (int from, int to) const noexcept
{
    const double* crossings = const_cast<DVSDecodeResult&> (decodeResult).getCrossings();
    double sum = 0.0;
    for (int i = std::max (0, from); i < to; ++i)
        sum += crossings[i];
    return sum / 4.0;
}

int DVSBehavior::elapsedMs() noexcept
{
    auto* state = deck.refDjPlayerState();
    return state != nullptr ? state->getElapsedTimeMs (false) : 0;
}

bool DVSBehavior::deckIsLooping() const noexcept
{
    auto* dispatcher = core.getCueBehaveDispatcher();
    return ExistenceConfirmable::confirm (dispatcher) && dispatcher->getCueState().currentLoop.isValidLoop();
}

double DVSBehavior::clampToTrackMs (double ms) const noexcept
{
    const int length = core.getDjState().getTotalLengthInSample();
    // Without a known length there is no end to clamp to, and the value passes unchanged.
    if (length < 1)
        return ms;
    return std::clamp (ms, 0.0, UnitOfTime::samplesToMs (length));
}

// Ties the deck's present time to the extrapolated record position, as the zero point for later
// drift. Nothing happens until a position has been read.
void DVSBehavior::rebuildReference() noexcept
{
    if (reference.lastRead < 0.0 || reference.current < 0.0)
        return;
    const int elapsed = elapsedMs();
    // The elapsed time is cut to a whole sample: at 44100 Hz, 1001 ms is 44144.1 samples, and
    // 44144 samples give about 1000.998 ms. The carried remainder is then added.
    reference.deckMs = std::trunc (elapsed * 0.001 * rate) * 1000.0 / rate + carriedMs;
    reference.timecode = reference.current;
}

DVSRelativePitch::SyncView DVSBehavior::readSync (IDjPlayerState& state) noexcept
{
    DVSRelativePitch::SyncView sync;
    sync.trackBpm = state.getPlainBpm (false);
    // Bit 0x100 of the follower's state word: the deck follows a master.
    sync.syncOn = ((state.getSyncState() >> 32) & 0x100u) != 0;
    auto* master = static_cast<ISyncMaster*> (deck);
    sync.hasManager = master != nullptr && master->getSyncMasterManager() != nullptr;
    sync.isMaster = sync.hasManager && master->isCurrentSyncMaster();
    if (sync.isMaster)
    {
        sync.masterBpm = state.getOutputBpm (false);
    }
    else if (auto* slave = static_cast<ISyncSlave*> (deck); slave != nullptr)
    {
        // The master's record as the sync manager last handed it over.
        const PlayHeadInfo* head = slave->masterPlayHead;
        // The master's tempo is scaled by this deck's slave rate: 140 BPM at a rate of 0.5 counts
        // as 70. Without a confirmed record masterBpm keeps its initial value.
        if (head != nullptr && ExistenceConfirmable::confirm (head))
            sync.masterBpm = head->bpm * slave->getSlaveRate();
    }
    return sync;
}

// Compares record and deck once per block and acts on the deck. The order matters: drops and
// foreign jumps settle the reference first, drift is measured against it, and only then is the
// reference advanced to the end of the block.
void DVSBehavior::followDeck (int n) noexcept
{
    auto* speed = decodeResult.getSpeed();
    auto* residual = decodeResult.getResidual();
    auto* list = decodeResult.getList();
    auto* state = deck.refDjPlayerState();
    if (speed == nullptr || residual == nullptr || list == nullptr || state == nullptr)
    {
        VQX_CHECK_FAILED ("processBlock");
        return;
    }
    const int mode = controlMode.load (std::memory_order_acquire);
    const bool relative = mode == static_cast<int> (DVSControlMode::Relative);
    const bool absolute = mode == static_cast<int> (DVSControlMode::Absolute);
    auto* side = currentSide();
    const bool moving = scratchJudgement.isMoving();
    const bool scratching = scratchJudgement.isScratching();
    const auto lastEntry = decodeResult.lastEntry();
    bool jumpedThisBlock = false;

    // 1. Needle drop: a drop into the head zone after a lift sends the deck
    // to the record's position there. The position is this block's, not the
    // one read before the lift.
    const bool positionsPresent = decodeResult.positionCount > 0 && side != nullptr;
    bool head = false;
    for (int k = 0; positionsPresent && k < decodeResult.positionCount && ! head; ++k)
        head = side->isHeadZone (list[k].position);
    // step is evaluated first, so the detector follows the needle in every mode; only relative
    // mode acts on a drop.
    if (needleDrop.step (positionsPresent, head, moving) && relative)
    {
        if (deckIsLooping())
            deck.reloop (this);
        deck.movePlayPositionMs (this, static_cast<int> (std::lround (1000.0 * side->getSecondsAt (lastEntry.position, 0))),
                                 moving);
        // The jump makes the old pairing void. jumpedThisBlock puts off the rebuild in step 6 to a
        // later block.
        reference.deckMs = 0.0;
        reference.timecode = -1.0;
        jumpedThisBlock = true;
    }

    // 2, 3. Relative pitch; the decoder's response.
    const DVSRelativePitch::SyncView sync = readSync (*state);
    relativePitch.process (mode, speed, n, sync, scratchJudgement.getBaseTempoRatio().getRatio());
    decoder->setFastResponse (scratching);

    // 4. The record owns the position: no slip, loop or slicer.
    if (absolute)
    {
        if (auto* slip = core.getSlipBehavior(); ExistenceConfirmable::confirm (slip) && slip->isManualSlip())
            deck.enableSlip (0);
        if (deckIsLooping())
            deck.reloop (this);
        if (auto* slicer = deck.getSlicer(); slicer != nullptr && slicer->isActive())
            slicer->activate (false);
    }

    // 5, 6. The relative reference.
    if (jumped.exchange (false, std::memory_order_acq_rel) && relative)
        rebuildReference();
    // This drops the whole reference, including the positions read; the other resets in this
    // method keep lastRead and current.
    if ((decodeResult.decodeState & 1) != 0)
        reference = RelativeReference {};
    if (reference.timecode < 0.0 && ! jumpedThisBlock && relative)
        rebuildReference();

    // 7. Position following.
    if (relativePitch.isActive())
    {
        // While relative pitch is active the deck's position is not corrected. With the reference
        // kept empty, following later restarts from wherever the deck then stands, without a jump
        // back.
        reference.deckMs = 0.0;
        reference.timecode = -1.0;
    }
    else
    {
        const int o = lastEntry.sampleOffset;
        const int p = lastEntry.position;
        if (o >= 0 && p >= 0 && side != nullptr && (absolute || (relative && reference.timecode >= 0.0)))
        {
            // Carries the position back to the start of the block, where reference.timecode also
            // stands. A position of 5000 read after 40 crossings gives 5000 - 10 = 4990.
            const double p0 = p - (o > 0 ? cyclesOver (0, o) : 0.0);
            if (p0 >= 0.0)
            {
                const int elapsed = elapsedMs();
                double t = 0.0, e = 0.0;
                if (relative)
                {
                    const double from = side->getAngleAt (static_cast<int> (std::lround (reference.timecode)));
                    const double to = side->getAngleAt (static_cast<int> (std::lround (p0)));
                    double d = side->getAngularDistance (true, from, to);
                    // The shorter way round; backward counts negative.
                    if (d > 180.0)
                        d = -side->getAngularDistance (false, from, to);
                    // Angles are turned into time at 33 1/3 rpm, where a revolution takes 1800 ms.
                    // From 350 to 10 degrees is 20 forward, or +100 ms; from 10 to 350 is 340
                    // forward, so it becomes 20 backward, or -100 ms.
                    t = side->angleToMs (std::abs (d), kRelativeRpm) * (d < 0.0 ? -1.0 : 1.0);
                    // How far the deck stands from the reference time, while t is the same for the
                    // record. Both are near 0 as long as the two run together.
                    e = carriedMs + elapsed - reference.deckMs;
                }
                else
                {
                    // Absolute mode needs no reference: the position counted from the end of the
                    // lead-in is itself the deck time wanted.
                    t = side->cyclesToMs (p0 - side->getLeadIn());
                    e = carriedMs + elapsed;
                }
                // The correction the deck needs. With t = 5 and e = -12 it is 17 ms forward.
                double diff = t - e;
                if (relative)
                {
                    // currentFormat cannot be null here, because currentSide returned a side from
                    // it.
                    const bool angular = decodeResult.currentFormat->isAngular();
                    const int revolutionsApart = std::abs (side->getRevolutionAt (static_cast<int> (reference.timecode))
                                                           - side->getRevolutionAt (static_cast<int> (p0)));
                    if ((! angular && std::abs (diff) > 20.0) || (angular && revolutionsApart > 33))
                    {
                        // Too far apart to be drift, such as a needle set down elsewhere. The deck
                        // stays where it is, and the emptied reference is rebuilt in a later block
                        // from the positions kept here.
                        reference = RelativeReference { 0.0, -1.0, reference.lastRead, reference.current };
                        diff = 0.0;
                    }
                }
                // The deck cannot leave its track: a record before the
                // track's start or past its end holds the deck at that end,
                // where it stays instead of being sent there again every
                // few milliseconds.
                const double target = clampToTrackMs (elapsed + diff);
                // The correction after clamping: at 100 ms with a diff of -300 the target is 0 and
                // the move -100. Once the deck stands at 0, the move is 0 as well.
                const double move = target - elapsed;
                // Small errors are left alone, as a correction is an audible jump; while
                // scratching the deck is held closer to the record. The sample count below also
                // keeps corrections a minimum time apart.
                const double threshold = scratching ? 4.0 : 15.0;
                if (std::abs (move) > threshold
                    && samplesSinceLastJump >= static_cast<int> (minimumJumpSpacingMs * 0.001 * rate))
                {
                    deck.movePlayPositionMs (this, elapsed + static_cast<int> (std::lround (move)), true);
                    dvsJumpCounter.fetch_add (1, std::memory_order_relaxed);
                    // Moves the pair on with the jump, so the same drift is not corrected twice.
                    // With t = 5, e = -12 and a move of 17, the next e starts from -12 + 17 - 5 =
                    // 0.
                    reference.deckMs += t;
                    reference.timecode = p0;
                    samplesSinceLastJump = 0;
                }
            }
        }
    }
    // The last sample's residual is kept as the fraction of deck time that the whole milliseconds
    // of elapsedMs do not show.
    carriedMs = residual[n - 1];
    samplesSinceLastJump += n;
    if (reference.timecode >= 0.0 && side != nullptr)
    {
        // Both halves of the reference advance by the cycles counted in this block, so the next
        // reading is compared with the position expected there.
        const double w = cyclesOver (0, n);
        reference.deckMs += side->cyclesToMs (w);
        reference.timecode += w;
    }

    // 8. The positions read.
    int o = 0;
    // With a reading, `current` restarts from it and adds only the cycles after its offset.
    // Without one, it runs on over the whole block while lastRead stays.
    if (decodeResult.positionCount > 0)
    {
        reference.lastRead = reference.current = lastEntry.position;
        o = lastEntry.sampleOffset;
    }
    reference.current += cyclesOver (o, n);

    // 9. Transport.
    if (! relative && ! absolute)
        return;
    // Both bits must be set to count as playing. Play and pause are then sent only when deck and
    // record disagree, not on every block.
    const bool playing = (state->getPlayMode() & 0x110u) == 0x110u;
    if (moving && ! playing)
        deck.play (this);
    else if (! moving && playing)
        deck.pause (this);
    if (scratching)
        deck.scratch (this, false, static_cast<float> (speed[n - 1]), false);
    else if (state->isScratching())
    {
        // Ending a scratch under manual slip can leave the deck at a place the record did not lead
        // it to, so the pairing is dropped before the scratch stops.
        if (auto* slip = core.getSlipBehavior(); ExistenceConfirmable::confirm (slip) && slip->isManualSlip())
            reference = RelativeReference { 0.0, -1.0, reference.lastRead, reference.current };
        deck.stopScratch (this, false);
    }
    const double last = speed[n - 1];
    // A record at rest counts as forward, so stopping it does not flip the deck's direction.
    const bool forward = std::abs (last) < kDvsEpsilon || last > 0.0;
    // Equality means a mismatch: the deck is in reverse while the record runs forward, or the
    // other way round.
    if (state->isReversePlayMode() == forward)
        deck.changePlayDirection (this, forward, false);
    deck.setBaseTempoRatio (this, static_cast<float> (relativePitch.getFactor()
                                                          * scratchJudgement.getBaseTempoRatio().getRatio()
                                                      - 1.0));
}

// Collects the peak of both channels while measuring. After the timer has fired, the next block
// turns the peak into a noise threshold and ends the measurement.
void DVSBehavior::updateNoiseCalibration (const float* left, const float* right, int n) noexcept
{
    if (! noisePeak.measuring.load (std::memory_order_acquire))
        return;
    if (noisePeak.finished.load (std::memory_order_acquire))
    {
        noisePeak.measuring.store (false, std::memory_order_release);
        // The threshold lies 3 dB above the peak: a peak of 0.01 is -40 dB and gives -37 dB,
        // clamped to the allowed range. The floor of 1e-30 keeps the logarithm finite for a silent
        // input.
        const double db = 20.0 * std::log10 (std::max (noisePeak.peak, 1.0e-30f)) + 3.0;
        // Converts back to a 0 to 1 position, so the measured threshold takes the same path as one
        // set by hand.
        setNoiseThreshold (static_cast<float> ((std::min (std::max (db, kThresholdLowDb), kThresholdHighDb) - kThresholdLowDb)
                                               / (kThresholdHighDb - kThresholdLowDb)));
        notifyToDVSStatListeners (&DVSStatListener::onNoiseCalibrationUpdated);
        return;
    }
    float peak = noisePeak.peak;
    for (int i = 0; i < n; ++i)
        peak = std::max ({ peak, std::abs (left[i]), std::abs (right[i]) });
    noisePeak.peak = peak;
}

void DVSBehavior::onPlayPositionJumped (IControlClient* client, IDjPlayerState*)
{
    if (! SystemThreadIdentifier::isAudioThread())
    {
        VQX_CHECK_FAILED ("onPlayPositionJumped");
        return;
    }
    // Jumps made by this object are left out, as followDeck already adjusts the reference for
    // them. A rebuild for those would throw away the drift measured so far.
    if (isRelativeMode() && client != static_cast<IControlClient*> (this))
        jumped.store (true, std::memory_order_release);
}

void DVSBehavior::onAudioSourceChanged() noexcept
{
    // As for a jump by another client: the reference is rebuilt from the
    // deck's new position before the next comparison.
    if (isRelativeMode())
        jumped.store (true, std::memory_order_release);
}

//==============================================================================
// Notifications.
void DVSBehavior::notifyToDVSStatListeners (ListenerMember member) noexcept
{
    if (SystemThreadIdentifier::isAudioThread())
    {
        auto* callbacker = core.getAudioThreadCallbacker();
        if (ExistenceConfirmable::confirm (callbacker))
            callbacker->post<NotifyTask> (this, member);
        return;
    }
    deliverToDVSStatListeners (member);
}

void DVSBehavior::deliverToDVSStatListeners (ListenerMember member)
{
    for (std::size_t i = 0; i < statListeners.size();)
    {
        auto* listener = statListeners[i];
        if (listener == nullptr)
        {
            VQX_CHECK_FAILED ("notifyToDVSStatListeners");
            // The next entry moves into slot i, so the index is not advanced after an erase.
            statListeners.erase (statListeners.begin() + static_cast<std::ptrdiff_t> (i));
            continue;
        }
        (listener->*member)();
        ++i;
    }
}

// Tells the listeners, once per process, that a position has been decoded. Called for every block
// with a reading, so a cheap load comes first; the exchange then lets exactly one caller through
// if several decks get here together.
void DVSBehavior::notifyDVSUsed (AudioThreadCallbacker* callbacker) noexcept
{
    auto& registry = dvsUsedRegistry();
    if (registry.used.load (std::memory_order_relaxed) || registry.used.exchange (true, std::memory_order_acq_rel))
        return;
    // Handed to the message thread through the callback ring: nothing is
    // allocated here.
    if (SystemThreadIdentifier::isAudioThread())
    {
        if (ExistenceConfirmable::confirm (callbacker))
            callbacker->post<DVSUsedTask>();
    }
    else
        DVSUsedTask().execute();
}

// Null and already registered listeners are ignored. One added after the first use gets no call
// and has to ask hasDVSBeenUsed.
void DVSBehavior::addDVSUsedListener (DVSUsedListener* listener)
{
    auto& registry = dvsUsedRegistry();
    const std::lock_guard<std::mutex> held (registry.lock);
    if (listener != nullptr && std::find (registry.listeners.begin(), registry.listeners.end(), listener) == registry.listeners.end())
        registry.listeners.push_back (listener);
}

void DVSBehavior::removeDVSUsedListener (DVSUsedListener* listener)
{
    auto& registry = dvsUsedRegistry();
    const std::lock_guard<std::mutex> held (registry.lock);
    registry.listeners.erase (std::remove (registry.listeners.begin(), registry.listeners.end(), listener),
                              registry.listeners.end());
}

bool DVSBehavior::hasDVSBeenUsed() noexcept
{
    return dvsUsedRegistry().used.load (std::memory_order_relaxed);
}

} // namespace vqxfrm

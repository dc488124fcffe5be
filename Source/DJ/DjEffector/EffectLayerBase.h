#pragma once

#include "EffectBase.h"
#include "EffectTypes.h"
#include "Quantize/FxQuantizeManager.h"
#include "Quantize/ListenerSlots.h"

#include "Source/Audio/DSP/FloatModule/Delay/RingBuffer.h"
#include "Source/Audio/Messaging/AudioThreadCallbacker.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <memory>

namespace vqxfrm
{

// One effect slot of an effect unit: a family of interchangeable effects of
// which one runs at a time, with one on/off switch. Selection and on/off are
// request words that the audio thread takes over at the start of a block;
// the old effect fades out before the new one is activated; quantised
// effects are cut at the quantise points of the unit's beat clock; listeners
// hear of changes on the message thread.
//
// Two effect slots alternate: the control side builds the next effect into
// the slot that is not running and publishes it with the request words; an
// effect is deleted only once the audio thread can no longer reach it (see
// AbstractFxUnit::selectEffect and unloadEffects).
//
// Threads: process, the switch and the on/off report on the audio thread.
// createEffect, the requests, the parameter operations and listener
// registration on the message thread. Destroy on the message thread once the
// layer is no longer processed; notifications still queued for it are
// skipped.
class EffectLayerBase
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void onFxChanged (EffectLayerBase* layer) = 0;
        virtual void onFxStateChanged (EffectLayerBase* layer) = 0;
    };

    enum UpdateState : int
    {
        idle = 0,
        switching = 1,
        switchingOnOff = 2
    };

    static constexpr int kNumSlots = 2;
    static constexpr int kMaxListeners = 8;
    static constexpr int kNoSlot = -1;

    EffectLayerBase (AudioThreadCallbacker* callbacker, BPMManager* bpmManager, int ringMs, juce::String layerName);
    virtual ~EffectLayerBase();

    EffectLayerBase (const EffectLayerBase&) = delete;
    EffectLayerBase& operator= (const EffectLayerBase&) = delete;

    virtual int process (int position, ChannelSet& channels);

    // True when process at `position` on a block of +0.0 would leave it
    // +0.0 and take no request: the layer is idle with no selection or
    // on/off request waiting and nothing left to report, and the effect it
    // runs there (if any) rests on silence. processSilence then does what
    // process would besides: the ring written (from `zeros`, the block's
    // +0.0), the quantise manager moved on, the effect told its silent
    // frames, cut where a quantise grid cuts the block (a resting effect
    // takes the cycle handed over at a cut, and a quantised turn-on, over
    // silence as it would in process). A request stored after the
    // check waits for the next block, as one stored just after process
    // took the requests would (audio thread).
    bool restsOnSilence (int position) const noexcept;
    void processSilence (int position, ChannelSet& zeros) noexcept;
    virtual int getNumEffects() const = 0;
    virtual juce::String getEffectName() const = 0;
    virtual int getNumParameters() const = 0;
    virtual int setParameterRatio (int index, float ratio) = 0;
    virtual float getParameter (int index) const = 0;
    virtual ParameterRange getParameterRange (int index) const = 0;
    virtual int getParameterNumValues (int index) const = 0;
    virtual float getParameterDefault (int index) const = 0;
    virtual juce::String getParameterName (int index) const = 0;
    virtual juce::String getParameterText (int index) const = 0;
    virtual int setBeatTimeMs (int ms) = 0;
    virtual int setBeat (BeatFraction beats) = 0;
    virtual BeatFraction getBeat() const = 0;
    virtual int setLevel (float) { return fxresult::kNotSupported; }
    virtual int setSubParameter (float) { return fxresult::kNotSupported; }
    // Builds the effect of that type into the slot (deleting nothing),
    // configures it and sets the slot's position. Message thread.
    virtual void createEffect (int type, int slot, int bufferSize, double samplingRate) = 0;
    virtual bool usesQuantizeManager() const { return true; }
    // The same for the effect in `slot`: asked for the slot being switched
    // in before it becomes the running one. Layers whose answer depends on
    // the effect override this one.
    virtual bool usesQuantizeManagerForSlot (int /*slot*/) const { return usesQuantizeManager(); }

    // Listener registration (message thread).
    bool addListener (Listener* listener) noexcept { return listeners.add (listener); }
    void removeListener (Listener* listener) noexcept { listeners.remove (listener); }
    bool hasListener (const Listener* listener) const noexcept { return listeners.contains (listener); }

    // Control side (message thread).
    void requestEffect (int slot, int type) noexcept;
    void requestOn (bool on) noexcept { onRequested.store (on, std::memory_order_relaxed); }
    bool isOnReported() const noexcept { return onReported.load (std::memory_order_acquire); }
    int getRunningSlot() const noexcept { return runningSlot.load (std::memory_order_acquire); }
    int getAppliedSlot() const noexcept { return appliedSlot.load (std::memory_order_acquire); }
    int getRequestedSlot() const noexcept { return slotOf (requestWord.load()); }
    int getRunningType() const noexcept { return runningType.load (std::memory_order_acquire); }
    int getUpdateState() const noexcept { return updateState.load (std::memory_order_acquire); }

    // The effect table: slots hold owned effects (null allowed).
    EffectBase* getEffect (int slot) const noexcept;
    void setEffect (int slot, EffectBase* effect) noexcept;
    void deleteEffect (int slot) noexcept;
    // The running effect (audio thread, or the control side for parameter
    // access to the effect the user sees).
    EffectBase* getRunningEffect() const noexcept;
    int getSlotPosition (int slot) const noexcept;
    void setSlotPosition (int slot, int position) noexcept;

    FxQuantizeManager& getQuantizeManager() noexcept { return *quantizeManager; }
    const FxQuantizeManager& getQuantizeManager() const noexcept { return *quantizeManager; }
    BPMManager* getBpmManager() const noexcept { return bpmManager; }
    RingBuffer* getRingBuffer() noexcept { return ringBuffer.get(); }
    int getRingMs() const noexcept { return ringMs; }

    // The rate and block size the unit prepared the layer for; new effects
    // get them before they are published.
    int getSamplingRate() const noexcept { return samplingRate.load (std::memory_order_relaxed); }
    int getBufferSize() const noexcept { return bufferSize.load (std::memory_order_relaxed); }
    void setSamplingRate (int rate) noexcept { samplingRate.store (rate, std::memory_order_relaxed); }
    void setBufferSize (int frames) noexcept { bufferSize.store (frames, std::memory_order_relaxed); }

    int layerIndex = 0;
    // The mixer strip the layer's unit is attached to.
    std::atomic<int> stripIdentity { -5 };
    juce::String selectionName;
    const juce::String layerName;
    // The slot the unit fills at the next selection (message thread).
    int freeSlot = 0;
    // The side chain the layer's gate/compressor follows: an
    // ISideChainEnvelopes (a deck channel's envelope array), or null.
    void* sideChainSource = nullptr;

protected:
    // Called on the message thread by a notification task: the listener is
    // told only while the layer lives and the listener is still registered.
    friend class LayerNotificationTask;

private:
    void isFinishedUpdate() noexcept;
    bool prepareNextEffect() noexcept;
    void processRunningEffect (EffectBase& effect, float* left, float* right, int n) noexcept;
    void notifyFxChanged() noexcept;
    void notifyFxStateChanged() noexcept;
    void writeRing (ChannelSet& channels) noexcept;

    AudioThreadCallbacker* const callbacker;
    BPMManager* const bpmManager;
    std::unique_ptr<FxQuantizeManager> quantizeManager;
    std::unique_ptr<RingBuffer> ringBuffer;
    const int ringMs;

    std::atomic<int> samplingRate { 44100 };
    std::atomic<int> bufferSize { 512 };

    // Release/acquire: an effect (and its slot entry) written before the
    // slot number that names it; the audio thread's slot words published
    // after it stopped touching the effect they replace.
    std::array<std::atomic<EffectBase*>, kNumSlots> effects {};
    std::array<std::atomic<int>, kNumSlots> slotPositions {};
    // The requested slot and type in one word, so that they are read together.
    static std::uint64_t packRequest (int slot, int type) noexcept
    {
        return std::uint64_t (std::uint32_t (slot)) | (std::uint64_t (std::uint32_t (type)) << 32);
    }
    static int slotOf (std::uint64_t word) noexcept { return (int) std::uint32_t (word); }
    static int typeOf (std::uint64_t word) noexcept { return (int) std::uint32_t (word >> 32); }
    std::atomic<std::uint64_t> requestWord { packRequest (kNoSlot, -1) };
    // Odd while the audio thread is between reading the request and
    // publishing it as appliedSlot. Sequentially consistent with the slot
    // words: a requester that changed the request and then sees the
    // counter even (or moved on) knows appliedSlot shows any old request the
    // audio thread took.
    std::atomic<unsigned> takeOverWindow { 0 };
    std::atomic<int> appliedSlot { kNoSlot };
    int appliedType = -1;
    std::atomic<int> runningSlot { kNoSlot };
    std::atomic<int> runningType { -1 };
    std::atomic<int> updateState { idle };

    std::atomic<bool> onRequested { false };
    bool onApplied = false;
    std::atomic<bool> onReported { false };

    ListenerSlots<Listener, kMaxListeners> listeners;

    // Cleared by the destructor; queued notifications see it and do nothing.
    std::shared_ptr<std::atomic<bool>> alive;
};

} // namespace vqxfrm

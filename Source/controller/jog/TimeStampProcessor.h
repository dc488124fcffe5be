#pragma once

#include "ControllerPerformanceProcessor.h"
#include "JogCountTimeRingBuffer.h"

#include "Source/DJ/DjPlayer/IControllerPerformance.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace DjController
{

class JogDeck;

// The first member after a chain's head: it queues each jog count from the
// controller's input thread with the stretch of platter time it stands for,
// and at every audio block of its deck hands on exactly the counts that fall
// into the block's duration, so the platter's motion is replayed on the
// audio timeline at the pace it happened. It moves touch changes and the
// settings onto block boundaries and ends the input after a quiet time.
//
// Variants:
//  - usbScratch (name "AudioCallbackTimeStampProcessor2"): an entry lasts
//    the time since the previous message, at most 56 ms; the first after
//    quiet 56 ms with the gap flag.
//  - usbSearch ("AudioCallbackTimeStampProcessor3"): as usbScratch, and a
//    reversal hands on every queued count at the next block at once.
//  - bleScratch ("AudioCallbackBLETimeStampProcessor"): message times are
//    not used, an entry lasts the message interval, the first after quiet
//    100 ms; zero counts while inactive are ignored; a block without any
//    jog data hands on the hold marker; the quiet time is 100 ms.
//  - bleSearch ("AudioCallbackBLETimeStampProcessor2"): as bleScratch, with
//    the reversal of usbSearch.
//  - plain ("AudioCallbackTimeStampProcessor"): an entry lasts the time
//    since the previous message, or the message interval when that exceeds
//    maxGap; no gap flag.
//
// The processor joins its deck's controller-performance hook once its chain
// is linked and leaves it when destroyed; it never sits in the audio graph.
//
// Threads: process and setTouch on the controller's input thread; the
// settings (setVinyl, setJogPause, setCountPerRotate ...) on any other
// thread: each is stored as an atomic request that the next block takes and
// hands down the chain, so the later members run only on the audio thread.
// processPreCommand and processPostRendering on the deck's audio thread.
// Construction and destruction on the thread that builds the chain.
class TimeStampProcessor : public ControllerPerformanceProcessor, public vqxfrm::IControllerPerformanceProcessBlock
{
public:
    enum class Variant
    {
        plain,
        usbScratch,
        usbSearch,
        bleScratch,
        bleSearch
    };

    TimeStampProcessor (Variant variant, int deck, double messageIntervalMs);
    // Leaves the deck's hook (waiting for a block under way to end).
    ~TimeStampProcessor() override;

    // Joins the hook of its deck (entry deck - 1 of the installed deck
    // list); call once the chain is linked. False when there is no such deck.
    bool attachToDeck();

    const char* getName() const noexcept;
    Variant getVariant() const noexcept { return variant; }

    // Input thread.
    void process (double count, double timeMs) override;
    void setTouch (bool touched, double timeMs) override;

    // Any thread but the audio thread: taken at the next block.
    void setMessageInterval (int ms) override;
    void setCountPerRotate (int counts) override;
    void setBendRatio (double ratio) override;
    void setVinyl (bool on) override;
    void setRpm (int rpm) override;
    void setLoopAdjust (bool on) override;
    void setJogSampler (bool on) override;
    void setJogPause (bool on, double timeMs) override;

    bool isIdle() const override { return ! active.load (std::memory_order_relaxed); }

    // Audio thread, from the deck's hook.
    void processPreCommand (int numSamples, int sampleRate) override;
    void processPostRendering (int numSamples, int sampleRate, int lastScratchInputSamples) override;

    // Counts dropped because the ring was full (the deck's blocks stopped
    // while the jog kept turning).
    std::uint64_t getDroppedCount() const noexcept { return ring.droppedCount(); }

private:
    enum Setting
    {
        messageIntervalSetting,
        countPerRotateSetting,
        bendRatioSetting,
        rpmSetting,
        vinylSetting,
        loopAdjustSetting,
        jogSamplerSetting,
        jogPauseSetting,
        settingCount
    };

    bool isBluetooth() const noexcept { return variant == Variant::bleScratch || variant == Variant::bleSearch; }
    bool handlesReversal() const noexcept { return variant == Variant::usbSearch || variant == Variant::bleSearch; }
    void request (Setting setting, double value) noexcept;
    void applyRequests();
    // Adds up the counts that fall into `blockMs`; false when the block
    // found no jog data at all (no held rest, the ring empty).
    bool takeBlock (double blockMs, double& sum) noexcept;
    void takeAllQueued (double& sum) noexcept;
    void endInput (double blockMs) noexcept;

    JogCountTimeRingBuffer ring;
    const Variant variant;
    const int deck;
    vqxfrm::IControllerPerformance* hook = nullptr;

    // Producer side (input thread), except where noted.
    std::atomic<double> intervalMs;        // relaxed: a lone setting (the message interval)
    std::atomic<double> maxGap;            // relaxed: a lone setting
    double lastMessageTime = 0.0;
    double lastCount = 0.0;
    // Release by the producer after an entry is published, by the consumer
    // when it ends the input; acquire on either side.
    std::atomic<bool> active { false };

    // Consumer side (audio thread).
    bool consumerActive = false;
    std::int64_t lastActiveMs = 0;
    double partialDuration = 0.0, partialCount = 0.0;
    bool gapPending = false;
    double lastScratchInputSamples = 0.0;

    // Exchanged by the consumer (acq_rel): 0 none, 1 touch, 2 release.
    std::atomic<int> touchRequest { 0 };
    // Set by the producer on a reversal, exchanged by the consumer (acq_rel).
    std::atomic<int> directionChanged { 0 };

    // Each request: its value stored relaxed, then its bit set with release;
    // the consumer exchanges the bits with acquire and then reads the values.
    std::array<std::atomic<double>, settingCount> requestValues {};
    std::atomic<std::uint32_t> pendingRequests { 0 };
};

} // namespace DjController

#pragma once

#include "ControllerModel.h"
#include "MappedController.h"
#include "MidiOutputHelper.h"

#include "Source/Platform/Midi/MidiBackend.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <deque>
#include <memory>
#include <mutex>

namespace djplay
{

// Where a jog wheel's rotation and touch go on the controller's input
// thread: the deck's jog processing chain. The chain registers itself here;
// without one, jog movement still reaches the components through the
// registry on the message thread.
//
// Threads: called on the "DeviceMidi" thread.
class JogChainInput
{
public:
    virtual ~JogChainInput() = default;
    // count: signed counts of the rotation message; timeMs: its arrival
    // time on the high-resolution millisecond counter.
    virtual void jogRotation (int deck, int count, double timeMs) = 0;
    virtual void jogTouch (int deck, bool touched, double timeMs) = 0;
};

// One open hardware controller: its map (through a MappedController), its
// output with the paced sender, its input. Incoming messages are queued by
// the back-end's thread and taken one per turn by the input thread
// "DeviceMidi": jog rotation and touch elements and rows marked "Fast"
// decode there at once, every other element is decoded on the message
// thread, all messages queued meanwhile in one batch, oldest first. The
// controller is announced to the registry's listeners 100 ms after opening
// (1000 ms after the first answer to a "@Dump" of a model that does not hold
// it back).
//
// Both queues are capped at kMaxQueuedMessages; a message beyond the cap is
// dropped and counted.
//
// Threads: construction, open, close and destruction on the message thread;
// close ends the input and sender threads before anything they use goes.
class DeviceMidi : private platform::MidiInputCallback,
                   private juce::Thread,
                   private juce::Timer,
                   private juce::AsyncUpdater
{
public:
    static constexpr int kMaxQueuedMessages = 4096;
    static constexpr int kAnnounceDelayMs = 100, kDumpAnswerDelayMs = 1000, kResetPauseMs = 500;

    // deviceName: the endpoint name as the poller reported it.
    explicit DeviceMidi (const juce::String& deviceName);
    ~DeviceMidi() override;

    const juce::String& getDeviceName() const noexcept { return deviceName; }
    // The normalised name, which names the map and the mapping files.
    const juce::String& getModelName() const noexcept { return modelName; }

    // False when already open.
    bool open();
    void close();
    // Set by the registry before it destroys the connection: nothing more is
    // sent to the controller, no reset of its outputs.
    void setClosing() noexcept { closing.store (true, std::memory_order_relaxed); }

    MidiMap& getMap() noexcept { return controller.getMap(); }
    MappedController& getController() noexcept { return controller; }
    // Null without an output.
    MidiOutputHelper* getSender() noexcept { return sender.get(); }
    bool isAnnounced() const noexcept { return readiness.load (std::memory_order_relaxed) == 2; }

    // Messages dropped because a queue was full.
    std::uint64_t getDroppedMessageCount() const noexcept { return dropped.load (std::memory_order_relaxed); }

    // Queues a message for the controller (name: the control it is for).
    void sendMessage (const std::uint8_t* data, int size, const juce::String& name, int priority);

    // The process's jog chain input (null: none).
    static void setJogChainInput (JogChainInput* input) noexcept;

private:
    void handleIncomingMidiMessage (platform::MidiInputPort& source, const juce::MidiMessage& message) override;
    void run() override;
    void timerCallback() override;
    void handleAsyncUpdate() override;
    static void insertByTime (std::deque<juce::MidiMessage>& queue, const juce::MidiMessage& message);
    void resetOutputs();

    const juce::String deviceName, modelName;
    const ControllerModel model;
    MappedController controller;

    std::unique_ptr<platform::MidiOutputPort> output;
    std::unique_ptr<MidiOutputHelper> sender;
    std::unique_ptr<platform::MidiInputPort> input;
    bool isOpen = false; // message thread only

    // Relaxed: lone gates; a message racing the change is taken or dropped.
    std::atomic<int> running { 0 };
    std::atomic<bool> closing { false };
    // 0 nothing pending, 1 dump sent and waiting for its answer, 2 announced.
    std::atomic<int> readiness { 0 };
    std::atomic<std::uint64_t> dropped { 0 };
    std::atomic<bool> restartAnnounce { false };

    juce::WaitableEvent inputEvent;
    std::recursive_mutex inputLock, deferredLock;
    std::deque<juce::MidiMessage> inputQueue, deferredQueue;
    bool holdingDump = false;
};

} // namespace djplay

#pragma once

#include "ControllerModel.h"
#include "FirmwareLink.h"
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

// One open hardware controller: its map (through a MappedController), its
// output with the paced sender, its input. Incoming messages are queued by
// the back-end's thread and taken one per turn by the input thread
// "DeviceMidi": jog rotation and touch elements (which feed their deck's
// jog chains) and rows marked "Fast" decode there at once, every other element is decoded on the message
// thread, all messages queued meanwhile in one batch, oldest first. The
// controller is announced to the registry's listeners 100 ms after opening
// (1000 ms after the first answer to a "@Dump" of a model that does not hold
// it back).
//
// Both queues are capped at kMaxQueuedMessages; a message beyond the cap is
// dropped and counted.
//
// As a firmware link it frames an updater's payloads with the model's
// firmware message header and queues them on the paced sender; the
// controller's answers decode on the message thread and go to the receiver.
//
// Threads: construction, open, close and destruction on the message thread;
// close ends the input and sender threads before anything they use goes.
class DeviceMidi : public FirmwareLink,
                   private platform::MidiInputCallback,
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
    // Whether every message that has come in is decoded (or dropped): what a
    // decode hands on to the message thread is queued there by then.
    bool isInputSettled() const noexcept
    {
        return settled.load (std::memory_order_acquire) == arrived.load (std::memory_order_acquire);
    }

    // Queues a message for the controller (name: the control it is for).
    void sendMessage (const std::uint8_t* data, int size, const juce::String& name, int priority);
    // Sends the model's "@Dump": the controller answers with the positions of
    // its controls. Nothing for a model without one.
    void requestDump();

    // FirmwareLink, message thread.
    void sendFirmwareMessage (std::uint8_t command, const juce::MemoryBlock& payload) override;
    void enterFirmwareMode() override;
    void reconnect() override;
    void setReceiver (Receiver* receiver) override { firmwareReceiver = receiver; }

private:
    void handleIncomingMidiMessage (platform::MidiInputPort& source, const juce::MidiMessage& message) override;
    void run() override;
    // The map is in: the dump and the announcement follow.
    void mapLoaded();
    void timerCallback() override;
    void handleAsyncUpdate() override;
    static void insertByTime (std::deque<juce::MidiMessage>& queue, const juce::MidiMessage& message);
    void resetOutputs();
    void firmwareAnswer (const juce::String& elementName, const juce::MemoryBlock& answer);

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
    // Messages come in, and messages decoded or dropped.
    std::atomic<std::uint64_t> arrived { 0 }, settled { 0 };
    std::atomic<bool> restartAnnounce { false };

    juce::WaitableEvent inputEvent;
    std::recursive_mutex inputLock, deferredLock;
    std::deque<juce::MidiMessage> inputQueue, deferredQueue;
    bool holdingDump = false;
    Receiver* firmwareReceiver = nullptr; // message thread
};

} // namespace djplay

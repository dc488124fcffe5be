#include "DeviceMidi.h"
#include "MidiFilterManager.h"

#include "DeviceManager.h"

#include "Source/Common/Tools/LogSink.h"

namespace djplay
{
namespace
{
constexpr const char* kIntervalName = "MidiOutInterval";
constexpr int kDumpPriority = 200;
constexpr int kFirmwarePriority = 200;
constexpr const char* kFirmwareElementPrefix = "@FWUPDATE_HEADER";
} // namespace

DeviceMidi::DeviceMidi (const juce::String& name)
    : juce::Thread ("DeviceMidi"), deviceName (name), modelName (normalizeDeviceName (name)),
      model (ControllerModel::forDevice (name)), controller (modelName, nullptr)
{
    controller.setPrioritySender (
        [this] (const std::uint8_t* data, int size, int priority) { sendMessage (data, size, {}, priority); });
    controller.setBlockHandler (
        [this] (const juce::String& element, const juce::MemoryBlock& block) { firmwareAnswer (element, block); });
}

DeviceMidi::~DeviceMidi()
{
    if (firmwareReceiver != nullptr)
        firmwareReceiver->linkClosed();
    close();
    cancelPendingUpdate();
    stopTimer();
}

bool DeviceMidi::open()
{
    if (isOpen)
        return false;
    auto& backend = platform::MidiBackend::get();
    // The ports of the name's alias; an aliased controller runs without
    // output.
    const auto& registry = DeviceManager::getInstance();
    const auto portName = registry.getDeviceAlias (deviceName);

    const int outputIndex = backend.findDevices (false).indexOf (portName);
    if (outputIndex >= 0)
        output = backend.openOutput (outputIndex);
    if (registry.hasDeviceAlias (deviceName))
        output.reset();
    if (output != nullptr)
    {
        sender = std::make_unique<MidiOutputHelper> (*output, model.keepAlive, model.skipQueueAfterKeepAlive,
                                                     model.keepAlivePeriodMs);
        // The on-level a component gave "MidiOutInterval" sets the pace: 1 to
        // 16 ms, anything else 1 ms. A unit of that name, held while the
        // connection opens, reads it from its connector.
        {
            DeviceUnit interval (0, kIntervalName, true);
            std::uint8_t level = 127;
            interval.getOutputLevel (0, kIntervalName, true, level);
            sender->setInterval (level);
        }
        if (model.maxSysexPacketSize > 0)
            output->setMaxSysexPacketSize (model.maxSysexPacketSize);
    }

    startThread (juce::Thread::Priority::high);
    const int inputIndex = backend.findDevices (true).indexOf (portName);
    if (inputIndex >= 0)
        input = backend.openInput (inputIndex, *this);

    isOpen = true;
    running.store (1, std::memory_order_relaxed);
    // The map is read off the message thread; once it is in (with the lamps
    // the components lit before the controller came), the dump goes out and
    // the listeners hear of the controller when the timer announces it.
    controller.openLoadingInBackground ([this] (bool) { mapLoaded(); });
    if (sender != nullptr)
        sender->start();
    if (input != nullptr)
        input->start();
    return true;
}

void DeviceMidi::mapLoaded()
{
    // Every row of the user's own file that was skipped or altered, by line.
    const auto userFile = MidiMap::getUserMappingFile (modelName).getFullPathName();
    for (const auto& error : controller.getMap().getLineErrors())
        if (error.text.startsWith (userFile + ":"))
            vqxfrm::LogSink::write (error.text.toStdString());

    // A controller that comes while the lesson filter holds acts on nothing
    // until the filter's next refresh rebuilds its map.
    if (MidiFilterManager::getInstance().isActive())
        controller.getMap().removeInputElements();

    holdingDump = false;
    if (! model.dump.empty() && ! model.holdsDumpBack)
    {
        requestDump();
        readiness.store (1, std::memory_order_relaxed);
        startTimer (kDumpAnswerDelayMs);
    }
    else
    {
        holdingDump = ! model.dump.empty();
        readiness.store (0, std::memory_order_relaxed);
        startTimer (kAnnounceDelayMs);
    }
}

void DeviceMidi::close()
{
    if (! isOpen)
        return;
    running.store (0, std::memory_order_relaxed);
    stopTimer();
    cancelPendingUpdate();

    // The input first: destroying it waits for a delivery in progress, and
    // nothing arrives afterwards. Then the input thread ends (it waits for
    // nobody), then the sender's thread, before anything they use goes.
    input.reset();
    signalThreadShouldExit();
    inputEvent.signal();
    waitForThreadToExit (-1);

    const bool resetWanted = output != nullptr && ! closing.load (std::memory_order_relaxed);
    // Off the registry first: that waits for a component's command in
    // progress on another thread, and no later one reaches the sender.
    controller.close();
    sender.reset();
    if (resetWanted)
        resetOutputs();
    output.reset();
    {
        const std::lock_guard<std::recursive_mutex> held (inputLock);
        inputQueue.clear();
    }
    {
        const std::lock_guard<std::recursive_mutex> held (deferredLock);
        deferredQueue.clear();
    }
    settled.store (arrived.load (std::memory_order_acquire), std::memory_order_release); // what was queued is dropped
    isOpen = false;
}

void DeviceMidi::resetOutputs()
{
    // Every lamp and indicator off, sent at once past the (ended) sender.
    for (const auto& row : getMap().listOutputRows())
    {
        if (row.type == MidiType::sysEx)
            continue;
        std::vector<MidiData::Ptr> elements;
        getMap().findElementsByName (row.deck, row.name, elements);
        for (auto& element : elements)
            if (element->getKey() == row.key)
            {
                const auto bytes = element->encodeShort (0);
                if (bytes.size > 0)
                    output->sendMessageNow (bytes.bytes.data(), bytes.size);
            }
    }
    juce::Thread::sleep (kResetPauseMs);
}

void DeviceMidi::sendFirmwareMessage (std::uint8_t command, const juce::MemoryBlock& payload)
{
    auto message = controller.getModelMap().getFirmwareMessageHeader (command);
    if (message.isEmpty())
        return;
    message.append (payload.getData(), payload.getSize());
    const std::uint8_t end = 0xF7;
    message.append (&end, 1);
    const auto digit = juce::String::toHexString (command & 0x0F);
    sendMessage (static_cast<const std::uint8_t*> (message.getData()), (int) message.getSize(),
                 kFirmwareElementPrefix + digit, kFirmwarePriority);
}

void DeviceMidi::enterFirmwareMode()
{
    if (sender != nullptr)
        sender->setKeepAliveEnabled (false);
    controller.getModelMap().enterFirmwareUpdateMode (getMap());
}

void DeviceMidi::reconnect()
{
    // By name, posted: the registry destroys this connection on the way.
    juce::MessageManager::callAsync ([name = deviceName] { DeviceManager::getInstance().reconnectDevice (name); });
}

void DeviceMidi::firmwareAnswer (const juce::String& elementName, const juce::MemoryBlock& answer)
{
    if (const int command = ModelMap::firmwareCommandOf (elementName); command >= 0 && firmwareReceiver != nullptr)
        firmwareReceiver->handleAnswer (static_cast<std::uint8_t> (command), answer);
}

void DeviceMidi::sendMessage (const std::uint8_t* data, int size, const juce::String& name, int priority)
{
    if (running.load (std::memory_order_relaxed) == 0 || closing.load (std::memory_order_relaxed)
        || sender == nullptr)
        return;
    sender->enqueue (data, size, name, priority);
}

void DeviceMidi::insertByTime (std::deque<juce::MidiMessage>& queue, const juce::MidiMessage& message)
{
    auto at = queue.end();
    while (at != queue.begin() && (at - 1)->getTimeStamp() > message.getTimeStamp())
        --at;
    queue.insert (at, message);
}

void DeviceMidi::handleIncomingMidiMessage (platform::MidiInputPort&, const juce::MidiMessage& message)
{
    if (running.load (std::memory_order_relaxed) == 0)
        return;
    {
        const std::lock_guard<std::recursive_mutex> held (inputLock);
        if ((int) inputQueue.size() >= kMaxQueuedMessages)
        {
            dropped.fetch_add (1, std::memory_order_relaxed);
            return;
        }
        insertByTime (inputQueue, message);
        arrived.fetch_add (1, std::memory_order_release);
    }
    inputEvent.signal();
}

void DeviceMidi::run()
{
    while (! threadShouldExit())
    {
        inputEvent.wait (50.0);
        if (threadShouldExit())
            return;

        const std::lock_guard<std::recursive_mutex> held (inputLock);
        if (inputQueue.empty())
            continue;
        const auto message = inputQueue.front();
        inputQueue.pop_front();
        bool deferred = false;
        const auto* data = message.getRawData();
        const int size = message.getRawDataSize();

        if (readiness.load (std::memory_order_relaxed) == 1)
            if (const auto element = getMap().findElement (data, size);
                element != nullptr && element->getName().equalsIgnoreCase ("DeckState"))
            {
                // The first answer restarts the announcement timer, which is
                // the message thread's: handed over with the next update.
                readiness.store (0, std::memory_order_relaxed);
                restartAnnounce.store (true, std::memory_order_relaxed);
                triggerAsyncUpdate();
            }

        if (running.load (std::memory_order_relaxed) == 1)
        {
            // System-exclusive elements belong to the model and decode on
            // the message thread.
            if (const auto element = size > 0 && data[0] == 0xF0 ? controller.getModelMap().findSysEx (data, size)
                                                                  : getMap().findElement (data, size);
                element != nullptr)
            {
                const int type = element->getType();
                if (type == MidiType::jogRotate || type == MidiType::jogTouch || element->getRow().fast)
                {
                    // Jog elements feed their deck's jog chains here.
                    controller.handleMidi (data, size, message.getTimeStamp());
                }
                else
                {
                    bool added = false;
                    {
                        const std::lock_guard<std::recursive_mutex> deferred (deferredLock);
                        if ((int) deferredQueue.size() < kMaxQueuedMessages)
                        {
                            insertByTime (deferredQueue, message);
                            added = true;
                        }
                    }
                    if (added)
                        triggerAsyncUpdate();
                    else
                        dropped.fetch_add (1, std::memory_order_relaxed);
                    deferred = added;
                }
            }
        }
        if (! deferred)
            settled.fetch_add (1, std::memory_order_release);
        if (! inputQueue.empty())
            inputEvent.signal();
    }
}

void DeviceMidi::handleAsyncUpdate()
{
    if (restartAnnounce.exchange (false, std::memory_order_relaxed) && readiness.load (std::memory_order_relaxed) == 0)
        startTimer (kDumpAnswerDelayMs);

    std::unique_lock<std::recursive_mutex> held (deferredLock);
    while (! deferredQueue.empty())
    {
        const auto message = deferredQueue.front();
        deferredQueue.pop_front();
        held.unlock();
        controller.handleMidi (message.getRawData(), message.getRawDataSize(), message.getTimeStamp());
        settled.fetch_add (1, std::memory_order_release);
        held.lock();
    }
}

void DeviceMidi::timerCallback()
{
    stopTimer();
    readiness.store (2, std::memory_order_relaxed);
    DeviceManager::getInstance().notifyDeviceConnected (deviceName);
    if (holdingDump)
    {
        holdingDump = false;
        requestDump();
    }
}

void DeviceMidi::requestDump()
{
    if (! model.dump.empty())
        sendMessage (model.dump.data(), (int) model.dump.size(), "@Dump", kDumpPriority);
}

} // namespace djplay

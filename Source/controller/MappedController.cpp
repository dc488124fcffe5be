/*
 * Incoming bytes are matched to an element, which decodes them and either raises its own event or
 * calls back here for jog and system-exclusive input. Commands run the other way: an element calls
 * elementOnOff, elementBlink or elementValue, the model may adjust the level, the element encodes
 * the bytes and send passes them on under outputLock. The connected flag gates that output, so it
 * is set before the map is read and cleared only after held controls are released.
 */
#include "MappedController.h"

#include "Source/Common/CommonMessage/CallFunctionOnMessageThread.h"

#include <algorithm>

namespace djplay
{

MappedController::MappedController (const juce::String& name, Sender send, BlinkManager& blinkManager)
    : deviceName (normalizeDeviceName (name)), sender (std::move (send)), blinks (blinkManager),
      map (deviceName, this, &blinkManager)
{
    auto modelName = deviceName;
    model = ModelMap::createForDevice (modelName, this);
    for (int deck = 1; deck <= 4; ++deck)
        for (const bool search : { false, true })
            jogValues.push_back (std::make_unique<JogValue> (deck, search));
}

MappedController::~MappedController()
{
    close();
    // close returns early when the controller is not connected, so the callback is removed here as
    // well, while the map's elements still exist.
    blinks.removeCallback (this);
}

void MappedController::setConnected (bool on)
{
    const std::lock_guard<std::mutex> held (outputLock);
    connected.store (on, std::memory_order_relaxed);
}

bool MappedController::open (bool announce)
{
    // Connected first: each element of the map is given its connector's
    // last command as it registers, and sends it.
    setConnected (true);
    // Has to come before the read: elements replay their last commands as they register, and
    // ChannelLevel values among them pass through the model.
    model->forgetChannelLevels();
    const bool read = map.reload();
    // The controller's elements are units of their own: it attaches no
    // output of the registry's.
    auto& registry = DeviceManager::getInstance();
    if (announce)
        registry.connect (deviceName, nullptr);
    else
        registry.attach (deviceName, nullptr);
    return read;
}

void MappedController::openLoadingInBackground (std::function<void (bool read)> loaded)
{
    setConnected (true);
    mapLoading = true;
    model->forgetChannelLevels();
    DeviceManager::getInstance().attach (deviceName, nullptr);
    map.reloadInBackground ([this, loaded = std::move (loaded)] (bool read) {
        mapLoading = false;
        // A controller closed during the load still clears mapLoading, but its owner's callback is
        // not run.
        if (! connected.load (std::memory_order_relaxed))
            return;
        if (loaded)
            loaded (read);
    });
}

void MappedController::close()
{
    if (! connected.load (std::memory_order_relaxed))
        return;
    // Every control still held down lets go: its element decodes its own
    // release.
    for (auto& element : map.getInputElements())
    {
        const int type = element->getType();
        // The pad types are tested as a range, so a type numbered between kztPvPad and kztLmPad
        // counts as pressable.
        const bool pressable = type == MidiType::button || type == MidiType::jogTouch
                               || type == MidiType::pad || (type >= MidiType::kztPvPad && type <= MidiType::kztLmPad);
        if (pressable && element->getLastValue() == 127)
        {
            // The key holds the status in its high byte and the first data byte in its low one:
            // 0x900B becomes 90 0B 00 in hex, and the third byte 0 decodes as a release.
            const std::uint8_t release[] = { (std::uint8_t) (element->getKey() >> 8), (std::uint8_t) element->getKey(), 0 };
            element->decode (release, 3, juce::Time::getMillisecondCounterHiRes() / 1000.0);
        }
    }
    // Cleared after the releases, so that lamp commands they cause can still go out.
    setConnected (false);
    blinks.removeCallback (this);
    DeviceManager::getInstance().detach (deviceName, nullptr);
}

void MappedController::deviceReady (bool colourEffectOn)
{
    // A negative value means the model has nothing to send.
    if (const int value = model->isolatorModeOnReady (colourEffectOn); value >= 0)
    {
        std::vector<MidiData::Ptr> elements;
        map.findElementsByName (0, "IsolatorModeSetting", elements);
        for (auto& element : elements)
            elementValue (*element, value);
    }
}

void MappedController::handleMidi (const std::uint8_t* data, int size, double timeSeconds)
{
    MidiData::Ptr element = size > 0 && data[0] == 0xF0 ? model->findSysEx (data, size) : map.findElement (data, size);
    if (element == nullptr)
        return;
    element->decode (data, size, timeSeconds);

    // When a reload dropped the element meanwhile, this is its last holder:
    // its destructor runs on the message thread, never here.
    auto* raw = element.get();
    // The extra reference keeps the element alive while the smart pointer lets go; the decrement
    // then returns true only if no other holder is left.
    raw->incReferenceCount();
    element = nullptr;
    if (raw->decReferenceCountWithoutDeleting())
    {
        // Without a message manager there is no queue to post to, so the element is deleted in
        // place.
        if (isMessageThread() || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
            delete raw;
        else
            juce::MessageManager::callAsync ([raw] { delete raw; });
    }
}

bool MappedController::playInput (int deck, const juce::String& name, bool isValue, int value)
{
    for (const auto& row : map.listInputRows())
    {
        if (row.deck != deck || row.name != name)
            continue;
        const auto status = (std::uint8_t) (row.key >> 8), data1 = (std::uint8_t) (row.key & 0xFF);
        if (isValue && row.type == MidiType::variableMsb && value >= 0 && value <= 0x3FFF)
        {
            // The high half goes first because it only stores its bits, and the low half, 32
            // controllers up, raises the event. For 10000 the halves are 78 and 16, which decode
            // to 78 * 128 + 16 = 10000.
            const std::uint8_t high[] = { status, data1, (std::uint8_t) (value >> 7) },
                               low[] = { status, (std::uint8_t) (data1 + 32), (std::uint8_t) (value & 0x7F) };
            handleMidi (high, 3);
            handleMidi (low, 3);
            return true;
        }
        const bool pressable = row.type == MidiType::button || (row.type >= MidiType::kztPvPad && row.type <= MidiType::kztLmPad);
        if (! isValue && pressable)
        {
            // Any nonzero value becomes 127, since a button ignores third bytes other than 0 and
            // 127.
            const std::uint8_t message[] = { status, data1, (std::uint8_t) (value != 0 ? 127 : 0) };
            handleMidi (message, 3);
            return true;
        }
    }
    return false;
}

void MappedController::send (const MidiBytes& bytes, int priority)
{
    // System-exclusive bytes are not sent through an element's encoding.
    if (bytes.size <= 0 || bytes.bytes[0] == 0xF0)
        return;
    // Held through the sender's call, so setConnected(false) waits for a send in progress. The
    // mutex is not recursive: a sender must not call back into send, open or close.
    const std::lock_guard<std::mutex> held (outputLock);
    if (! connected.load (std::memory_order_relaxed))
        return;
    if (prioritySender)
        prioritySender (bytes.bytes.data(), bytes.size, priority);
    else if (sender)
        sender (bytes.bytes.data(), bytes.size);
}

void MappedController::elementOnOff (MidiData& element, bool on)
{
    // This early check leaves the element's stored value untouched when closed; the binding check
    // is the one in send, under the lock.
    if (! connected.load (std::memory_order_relaxed))
        return;
    // Any direct output ends the element's blink first.
    blinks.removeBlink (&element);
    send (element.encodeShort (model->getElementLevel (element, on)), 0);
}

void MappedController::elementBlink (MidiData& element, bool on, int periodMs, int repeat)
{
    if (! connected.load (std::memory_order_relaxed))
        return;
    if (! on)
    {
        blinks.removeBlink (&element);
        send (element.encodeShort (model->getElementLevel (element, false)), 0);
        return;
    }
    const int blinkMs = element.getRow().blinkPeriodMs;
    // The command's period wins, then the row's, then the default: a command with 0 on a row with
    // 250 blinks at 250 ms, and at 500 ms if the row has none.
    blinks.setBlink (&element, periodMs > 0 ? periodMs : (blinkMs > 0 ? blinkMs : kDefaultBlinkMs), this, repeat, 1, 0);
}

void MappedController::elementValue (MidiData& element, std::int64_t value)
{
    if (! connected.load (std::memory_order_relaxed))
        return;
    blinks.removeBlink (&element);
    const int type = element.getType();
    if (element.getName() == "ChannelLevel")
        if ((value = model->channelLevelValue (element.getDeviceNumber(), (int) value)) < 0)
            return;
    const int priority = element.getRow().priority;
    // These types encode from the full value: indicatorHiRes splits 10000 into 78 and 16 in a
    // six-byte pair, while jogIndicator scales degrees into one three-byte message.
    if (type == MidiType::indicatorHiRes || type == MidiType::jogIndicator || type == MidiType::jogIndicatorHiRes)
        send (element.encodeLong (value), priority);
    else
        send (element.encodeShort ((int) value), priority);
}

void MappedController::onBlink (const void* key, int state)
{
    // The key is an element of the map: a removed element's blink is
    // cancelled before the element goes.
    auto* element = const_cast<MidiData*> (static_cast<const MidiData*> (key));
    // State 1 shows the on level and other states the off level; send drops the bytes if the
    // controller has closed.
    send (element->encodeShort (model->getElementLevel (*element, state == 1)), element->getRow().priority);
}

bool MappedController::jogCount (int deck, bool search, double count, double timeMs)
{
    // False tells the element that no chain took the count, and it then raises the step itself.
    return model->jogCount (deck, search, count, timeMs);
}

bool MappedController::jogTouch (int deck, bool touched, double timeMs)
{
    // As with jogCount, false makes the element raise the touch as its own on/off event.
    return model->jogTouch (deck, touched, timeMs);
}

void MappedController::systemExclusive (MidiData& element, const juce::MemoryBlock& payload)
{
    // Without a handler the payload is dropped.
    if (blockHandler)
        blockHandler (element.getName(), payload);
}

} // namespace djplay

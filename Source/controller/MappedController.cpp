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
    blinks.removeCallback (this);
}

bool MappedController::open (bool announce)
{
    const bool read = map.reload();
    connected = true;
    model->forgetChannelLevels();
    // Attaching gives the lamps and values the components set before the
    // controller came.
    auto& registry = DeviceManager::getInstance();
    if (announce)
        registry.connect (deviceName, this);
    else
        registry.attach (deviceName, this);
    return read;
}

void MappedController::openLoadingInBackground (std::function<void (bool read)> loaded)
{
    connected = true;
    mapLoading = true;
    model->forgetChannelLevels();
    DeviceManager::getInstance().attach (deviceName, this);
    map.reloadInBackground ([this, loaded = std::move (loaded)] (bool read) {
        mapLoading = false;
        if (! connected)
            return;
        // The lamps and values the components set before the map was in.
        DeviceManager::getInstance().replayCommands();
        if (loaded)
            loaded (read);
    });
}

void MappedController::close()
{
    if (! connected)
        return;
    connected = false;
    blinks.removeCallback (this);
    std::vector<std::pair<int, juce::String>> held;
    {
        const std::lock_guard<std::mutex> lock (heldLock);
        std::swap (held, heldButtons);
    }
    auto& registry = DeviceManager::getInstance();
    for (const auto& [deck, name] : held)
        registry.deliverButton (deck, name, 0);
    registry.detach (deviceName, this);
}

void MappedController::deviceReady (bool colourEffectOn)
{
    if (const int value = model->isolatorModeOnReady (colourEffectOn); value >= 0)
        controllerOutput (0, "IsolatorModeSetting", "value", value, 0);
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
    raw->incReferenceCount();
    element = nullptr;
    if (raw->decReferenceCountWithoutDeleting())
    {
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
            const std::uint8_t high[] = { status, data1, (std::uint8_t) (value >> 7) },
                               low[] = { status, (std::uint8_t) (data1 + 32), (std::uint8_t) (value & 0x7F) };
            handleMidi (high, 3);
            handleMidi (low, 3);
            return true;
        }
        const bool pressable = row.type == MidiType::button || (row.type >= MidiType::kztPvPad && row.type <= MidiType::kztLmPad);
        if (! isValue && pressable)
        {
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
    if (prioritySender)
        prioritySender (bytes.bytes.data(), bytes.size, priority);
    else if (sender)
        sender (bytes.bytes.data(), bytes.size);
}

void MappedController::controllerOutput (int deck, const juce::String& name, const juce::String& kind, int value,
                                         int extra)
{
    if (kind == "property")
    {
        model->jogProperty (deck, name, DeviceVariant::ofType (extra, value));
        return;
    }
    if (kind == "value" && name == "ChannelLevel")
        if ((value = model->channelLevelValue (deck, value)) < 0)
            return;
    std::vector<MidiData::Ptr> elements;
    map.findElementsByName (deck, name, elements);
    for (auto& element : elements)
    {
        if (kind == "blink")
        {
            const int period = value > 0 ? value
                                         : (element->getRow().blinkPeriodMs > 0 ? element->getRow().blinkPeriodMs
                                                                                 : kDefaultBlinkMs);
            blinks.setBlink (element.get(), period, this, extra, 1, 0);
            continue;
        }
        // Any direct output ends the element's blink first.
        blinks.removeBlink (element.get());
        const int priority = element->getRow().priority;
        if (kind == "light")
            send (element->encodeShort (model->getElementLevel (*element, true)), 0);
        else if (kind == "unlight" || kind == "blinkoff")
            send (element->encodeShort (model->getElementLevel (*element, false)), 0);
        else if (kind == "value")
        {
            const int type = element->getType();
            if (type == MidiType::indicatorHiRes || type == MidiType::jogIndicator
                || type == MidiType::jogIndicatorHiRes)
                send (element->encodeLong (value), priority);
            else
                send (element->encodeShort (value), priority);
        }
    }
    if (kind == "light" || kind == "unlight")
        model->outputOnOff (deck, name, kind == "light");
}

void MappedController::onBlink (const void* key, int state)
{
    // The key is an element of the map: a removed element's blink is
    // cancelled before the element goes.
    auto* element = const_cast<MidiData*> (static_cast<const MidiData*> (key));
    send (element->encodeShort (model->getElementLevel (*element, state == 1)), element->getRow().priority);
}

void MappedController::eventBool (int deck, const juce::String& name, bool value)
{
    {
        const std::lock_guard<std::mutex> lock (heldLock);
        const auto found = std::find (heldButtons.begin(), heldButtons.end(), std::make_pair (deck, name));
        if (value && found == heldButtons.end())
            heldButtons.emplace_back (deck, name);
        else if (! value && found != heldButtons.end())
            heldButtons.erase (found);
    }
    DeviceManager::getInstance().deliverButton (deck, name, value ? 1 : 0);
}

void MappedController::eventInt (int deck, const juce::String& name, int value)
{
    DeviceManager::getInstance().deliverValue (deck, name, value);
}

void MappedController::eventDelta (int deck, const juce::String& name, int value)
{
    DeviceManager::getInstance().deliverDifference (deck, name, value);
}

void MappedController::eventCount (int deck, const juce::String& name, int value)
{
    DeviceManager::getInstance().deliverCount (deck, name, value);
}

void MappedController::jogCount (int deck, bool search, double count, double timeMs)
{
    model->jogCount (deck, search, count, timeMs);
}

void MappedController::jogTouch (int deck, bool touched, double timeMs)
{
    model->jogTouch (deck, touched, timeMs);
}

void MappedController::eventBlock (int, const juce::String& name, const juce::String&, const juce::MemoryBlock& block)
{
    if (blockHandler)
        blockHandler (name, block);
}

} // namespace djplay

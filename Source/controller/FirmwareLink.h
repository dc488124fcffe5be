#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace djplay
{

// The path between a firmware updater and its controller: the updater's
// payloads leave as the data of the controller's firmware system-exclusive
// messages (command 0x70, 0x71, 0x72 or 0x77; the framing with the maker's
// and model's ids belongs to the map), and the controller's answers to them
// come back to the updater's handleAnswer with the same command byte.
//
// The controller connection implements it for a connected controller whose
// map was made for the updater's model.
//
// Threads: message thread only; answers are delivered on it too.
class FirmwareLink
{
public:
    virtual ~FirmwareLink() = default;

    virtual void sendFirmwareMessage (std::uint8_t command, const juce::MemoryBlock& payload) = 0;

    // Keep-alive off and the map translating nothing but the four firmware
    // messages.
    virtual void enterFirmwareMode() = 0;

    // The controller works again: the registry reconnects it with a fresh
    // map and the keep-alive on.
    virtual void reconnect() = 0;
};

} // namespace djplay

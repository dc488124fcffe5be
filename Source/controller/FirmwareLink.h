#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>

namespace djplay
{

// The path between a firmware updater and its controller: the updater's
// payloads leave as the data of the controller's firmware system-exclusive
// messages (command 0x70, 0x71, 0x72 or 0x77; the framing with the maker's
// and model's ids belongs to the map), and the controller's answers to them
// come back to the link's receiver with the same command byte.
//
// The controller connection (DeviceMidi) implements it for a connected
// controller whose map was made for the updater's model.
//
// Threads: message thread only; answers are delivered on it too.
class FirmwareLink
{
public:
    // The updater on the near side of the link.
    class Receiver
    {
    public:
        virtual ~Receiver() = default;
        // An answer: the bytes after the command byte, without the closing F7.
        virtual void handleAnswer (std::uint8_t command, const juce::MemoryBlock& answer) = 0;
        // The link is being destroyed: nothing may be sent through it any more.
        virtual void linkClosed() = 0;
    };

    virtual ~FirmwareLink() = default;

    virtual void sendFirmwareMessage (std::uint8_t command, const juce::MemoryBlock& payload) = 0;

    // Keep-alive off and the map translating nothing but the four firmware
    // messages.
    virtual void enterFirmwareMode() = 0;

    // The controller works again: the registry reconnects it with a fresh
    // map and the keep-alive on (posted; the link itself goes meanwhile).
    virtual void reconnect() = 0;

    // Where answers go (null: nowhere). A link that delivers its answers
    // some other way may ignore it.
    virtual void setReceiver (Receiver* receiver) { (void) receiver; }
};

} // namespace djplay

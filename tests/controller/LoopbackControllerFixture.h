/*
 * Lets tests run the device registry against a loopback MIDI back-end, with no hardware. A test
 * plugs in a named controller, polls by hand and pumps the message thread until the recording
 * listener holds the expected text; the bytes sent out are then read back by destination name. The
 * registry, the device server, the back-end and the folder settings outlive a single test, so the
 * fixture's constructor sets them up and its destructor shuts the devices down and clears the
 * folders.
 */
#pragma once

#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Platform/Midi/LoopbackMidi.h"
#include "Source/controller/DeviceManager.h"
#include "Source/controller/DeviceServer.h"
#include "Source/controller/MidiMap.h"

#include "support/MessageThread.h"
#include "support/TemporaryFolder.h"

#include <gtest/gtest.h>

namespace controllertest
{
using djplay::DeviceManager;
using djplay::DeviceServer;
using djplay::MidiMap;
using Bytes = std::vector<std::uint8_t>;

struct Heard
{
    juce::String what, name;
    double atMs = 0.0;
};

struct RecordingListener : DeviceManager::Listener
{
    std::vector<Heard> heard;
    std::function<void()> onConnected;
    void deviceConnected (const juce::String& name) override
    {
        heard.push_back ({ "connected", name, juce::Time::getMillisecondCounterHiRes() });
        // The event is recorded before the callback runs, so a callback that reads heard finds its
        // own connection there.
        if (onConnected)
            onConnected();
    }
    void deviceDisconnected (const juce::String& name) override
    {
        heard.push_back ({ "disconnected", name, juce::Time::getMillisecondCounterHiRes() });
    }
    void otherDeviceDetected (const juce::String& name) override
    {
        heard.push_back ({ "other", name, juce::Time::getMillisecondCounterHiRes() });
    }
    juce::StringArray list() const
    {
        juce::StringArray texts;
        for (const auto& h : heard)
            texts.add (h.what + " " + h.name);
        return texts;
    }
};

// Controllers plugged into the loopback MIDI back-end, found by the
// registry's own poll, with the documents folder in a temporary folder.
class DeviceMidiTest : public ::testing::Test
{
protected:
    DeviceMidiTest()
    {
        platform::DocumentsFolder::set (folder.file ("Documents").getFullPathName());
        auto backend = std::make_unique<platform::LoopbackMidi>();
        // The pointer is taken before the move, since backend no longer holds the object
        // afterwards.
        midi = backend.get();
        platform::MidiBackend::set (std::move (backend));
        registry.initialize();
        registry.addListener (&listener);
        // Switching polling on forgets the inputs seen by earlier tests;
        // the tests poll themselves.
        DeviceServer::getInstance().switchPolling (true);
        DeviceServer::getInstance().switchPolling (false);
    }

    ~DeviceMidiTest() override
    {
        // The registry outlives this fixture, so it must drop the listener before the member is
        // destroyed. Doing it first also keeps the shutdown out of the record.
        registry.removeListener (&listener);
        registry.shutDownDevices();
        testkit::pumpMessages (10);
        DeviceServer::deleteInstance();
        MidiMap::setBuiltInFolder ({});
        platform::DocumentsFolder::set ({});
    }

    // Plugs a controller in and runs the poll that sees it.
    void plug (const juce::String& name)
    {
        midi->addDevice (name);
        DeviceServer::getInstance().pollNow();
    }

    // The text is the kind, a space and the name, as list() builds it, for example "connected
    // Deck".
    bool waitFor (const juce::String& text)
    {
        return testkit::pumpMessagesUntil ([&] { return listener.list().contains (text); });
    }

    // Every packet list received by a destination so far, each joined.
    std::vector<Bytes> sentTo (const juce::String& name)
    {
        std::vector<Bytes> messages;
        for (const auto& list : midi->takeReceived (name))
        {
            // Packets of 2 and 3 bytes in one list become one entry of 5 bytes.
            Bytes joined;
            for (const auto& packet : list)
                joined.insert (joined.end(), packet.begin(), packet.end());
            messages.push_back (joined);
        }
        return messages;
    }

    testkit::TemporaryFolder folder;
    platform::LoopbackMidi* midi = nullptr;
    DeviceManager& registry = DeviceManager::getInstance();
    RecordingListener listener;
};

} // namespace controllertest

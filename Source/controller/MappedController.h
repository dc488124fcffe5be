#pragma once

#include "BlinkManager.h"
#include "DeviceManager.h"
#include "JogValue.h"
#include "MidiMap.h"
#include "ModelMap.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace djplay
{

// A controller seen through its map: its mapped elements are units of the
// device registry, so an incoming MIDI message becomes an event of the
// components registered under its element's deck and name (on the thread
// that decodes it), and a component's command reaches the output elements of
// its name, whose bytes this sends: lamps at the element's on and off
// levels, values, jog and level indicators, and software blinking through
// the blink manager. Commands go out only while the controller is open.
//
// Threads: handleMidi from the controller's input thread (or any thread but
// the audio thread); construction, open, close and destruction on the
// message thread. Commands arrive through the connectors on the component's
// thread, replayed ones on the thread that reads the map; blinks on the
// message thread. `send` is called on those threads.
class MappedController : private BlinkCallback, private MidiElementOwner
{
public:
    using Sender = std::function<void (const std::uint8_t* data, int size)>;
    // Takes the element's priority with the bytes (0 for lamps switched on
    // or off, the element's priority option otherwise).
    using PrioritySender = std::function<void (const std::uint8_t* data, int size, int priority)>;

    MappedController (const juce::String& deviceName, Sender send, BlinkManager& blinks = BlinkManager::getInstance());
    ~MappedController() override;

    MidiMap& getMap() noexcept { return map; }
    // What the controller's model adds: its jog chains, system-exclusive
    // elements, pacing and meters. Its jogCount and jogTouch take decoded
    // jog values on the controller's input thread.
    ModelMap& getModelMap() noexcept { return *model; }
    // The name after normalisation (the one the mapping files carry).
    const juce::String& getDeviceName() const noexcept { return deviceName; }

    // In place of the plain sender; set before open.
    void setPrioritySender (PrioritySender send) { prioritySender = std::move (send); }
    // Where the model's system-exclusive elements' payloads go, with the
    // element's name; called on the thread that decodes them. Set before open.
    using BlockHandler = std::function<void (const juce::String& name, const juce::MemoryBlock& block)>;
    void setBlockHandler (BlockHandler handler) { blockHandler = std::move (handler); }

    // Reloads the map, connects the controller to the registry and sends the
    // last indicator commands the components gave before. Without announce
    // the registry's listeners are not told: the owner announces the
    // controller later (DeviceManager::notifyDeviceConnected).
    bool open (bool announce = true);
    // Releases every button the controller still holds down (a held cue or
    // pitch-bend button of an unplugged controller lets go), then leaves the
    // registry; no command goes out afterwards.
    void close();
    // open (not announced), with the map read off the message thread: the
    // controller joins the registry at once with its map as it was (at
    // first empty); each element of the map being read is given its
    // connector's last command as it registers, and the finished map follows
    // on the message thread, then `loaded` (with what open would answer).
    // Message thread.
    void openLoadingInBackground (std::function<void (bool read)> loaded);
    bool isMapLoading() const noexcept { return mapLoading; }
    // Once the controller is announced: what its model sends then (the
    // KZT-Tiko4's isolator mode from the colour-effect setting, "KZT-Tiko 4
    // CFX" of the settings).
    void deviceReady (bool colourEffectOn);

    // One incoming message; its time stamp in seconds. Jog elements feed
    // their deck's jog chain at once; system-exclusive messages go to the
    // model's elements.
    void handleMidi (const std::uint8_t* data, int size, double timeSeconds = 0.0);

    // Plays a control's input as the controller would send it: a press (1) or
    // release (0) to the button or pad of that deck and name, or a value
    // 0..16383 to its 14-bit pair, as the MIDI messages of the element's
    // keys. False when the map has no such element.
    bool playInput (int deck, const juce::String& name, bool isValue, int value);

private:
    void setConnected (bool on);
    void onBlink (const void* key, int state) override;
    // Sends while connected, under outputLock.
    void send (const MidiBytes& bytes, int priority);

    bool jogCount (int deck, bool search, double count, double timeMs) override;
    bool jogTouch (int deck, bool touched, double timeMs) override;
    void systemExclusive (MidiData& element, const juce::MemoryBlock& payload) override;
    void elementOnOff (MidiData& element, bool on) override;
    void elementBlink (MidiData& element, bool on, int periodMs, int repeat) override;
    void elementValue (MidiData& element, std::int64_t value) override;

    static constexpr int kDefaultBlinkMs = 500;

    const juce::String deviceName;
    const Sender sender;
    PrioritySender prioritySender;
    BlockHandler blockHandler;
    BlinkManager& blinks;
    std::unique_ptr<ModelMap> model;
    std::vector<std::unique_ptr<JogValue>> jogValues;
    // Written on the message thread under outputLock; send reads it under
    // outputLock, so no send is under way once close has cleared it. Nothing
    // else is taken under outputLock but the sender's queue (the blink
    // manager calls back under its own lock, so blinks are set outside it).
    std::mutex outputLock;
    std::atomic<bool> connected { false };
    bool mapLoading = false;
    // Last, so it goes first: its background load ends and its output
    // elements leave their connectors (waiting for a command in progress)
    // while everything a command uses is still there.
    MidiMap map;
};

} // namespace djplay

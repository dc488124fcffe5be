#pragma once

#include "BlinkManager.h"
#include "DeviceManager.h"
#include "JogValue.h"
#include "MidiMap.h"
#include "ModelMap.h"

#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace djplay
{

// A controller seen through its map: incoming MIDI messages become events of
// the components registered under each element's deck and name (through the
// device registry, on the message thread), and the components' commands
// become the MIDI bytes of the elements of their name: lamps at the
// element's on and off levels, values, jog and level indicators, and
// software blinking through the blink manager.
//
// Threads: handleMidi from the controller's input thread (or any thread but
// the audio thread); construction, open, close and destruction on the
// message thread. Commands arrive from the registry on the component's
// thread; blinks on the message thread. `send` is called on those threads.
class MappedController : public DeviceManager::Output, private BlinkCallback, private MidiEventTarget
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
    // registry.
    void close();
    // open (not announced), with the map read off the message thread: the
    // controller joins the registry at once with its map as it was (at
    // first empty); the finished map and the components' last commands
    // follow on the message thread, then `loaded` (with what open would
    // answer). Message thread.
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

    void controllerOutput (int deviceNumber, const juce::String& element, const juce::String& kind, int value,
                           int extra) override;

private:
    void onBlink (const void* key, int state) override;
    void send (const MidiBytes& bytes, int priority);

    void eventBool (int deck, const juce::String& name, bool value) override;
    void eventInt (int deck, const juce::String& name, int value) override;
    void eventDelta (int deck, const juce::String& name, int value) override;
    void eventCount (int deck, const juce::String& name, int value) override;
    void eventBlock (int deck, const juce::String& name, const juce::String& key,
                     const juce::MemoryBlock& block) override;
    void jogCount (int deck, bool search, double count, double timeMs) override;
    void jogTouch (int deck, bool touched, double timeMs) override;

    static constexpr int kDefaultBlinkMs = 500;

    const juce::String deviceName;
    const Sender sender;
    PrioritySender prioritySender;
    BlockHandler blockHandler;
    BlinkManager& blinks;
    MidiMap map;
    std::unique_ptr<ModelMap> model;
    std::vector<std::unique_ptr<JogValue>> jogValues;
    bool connected = false;
    bool mapLoading = false;
    // The buttons pressed and not yet released, by deck and name: written
    // by eventBool on the input thread, read by close on the message thread.
    std::mutex heldLock;
    std::vector<std::pair<int, juce::String>> heldButtons;
};

} // namespace djplay

#pragma once

#include "DeviceComponent.h"
#include "MidiData.h"
#include "jog/JogProcessor.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace djplay
{

class MidiMap;

// A controller name as the registry and the factory compare it: a name
// whose "KZT-410" ends it or is followed by a blank is cut after "KZT-410"
// (so "KZT-410 x" is the KZT-410); any other name, "KZT-4100" included, is
// kept as it is.
juce::String normalizeDeviceName (const juce::String& name);

// What a controller model adds to its mapping file: named system-exclusive
// messages, system-exclusive input elements, its output pacing (keep-alive
// period, system-exclusive packet size), and per deck the jog processor
// chains ("@JogScratch", "@JogSearch"), the jog pause and the channel level
// meters. A name that is no known model gets the plain model, which adds
// nothing.
//
// Threads: made, destroyed and given commands (outputOnOff, channel levels,
// jog settings, firmware mode) on the message thread; jogCount, jogTouch and
// findSysEx on the controller's input thread. The system-exclusive table is
// locked; the jog processors live as long as the model.
class ModelMap
{
public:
    enum class Model
    {
        plain,
        kzt410,
        kztTiko4,
        kztTiko3
    };

    static constexpr int kCountsPerRotation = 420;

    // What a connection needs of a model before any map is made: its
    // greeting and keep-alive, its state dump and the pacing of its output.
    struct Facts
    {
        Model model = Model::plain;
        juce::MemoryBlock activate;          // "@Activate", empty when none
        juce::MemoryBlock dump;              // "@Dump", empty when none
        bool skipQueueAfterKeepAlive = false;
        int keepAlivePeriodMs = 200;
        int maxSysExPacketSize = 0;          // 0: no limit
    };
    // The facts of a controller name (normalised here), from one table.
    static const Facts& factsFor (const juce::String& deviceName);

    // Normalises `name` in place and builds the model's map; `target`
    // receives the system-exclusive elements' events.
    static std::unique_ptr<ModelMap> createForDevice (juce::String& name, MidiElementOwner* target);
    virtual ~ModelMap();

    Model getModel() const noexcept { return model; }

    // Output pacing of the connection.
    int getMaxSysExPacketSize() const noexcept { return facts.maxSysExPacketSize; } // 0: no limit
    int getKeepAlivePeriodMs() const noexcept { return facts.keepAlivePeriodMs; }
    bool skipQueueAfterKeepAlive() const noexcept { return facts.skipQueueAfterKeepAlive; }
    // The "IsolatorModeSetting" value the controller gets once it is
    // announced (the KZT-Tiko4: 0 with the colour-effect setting on, 127
    // off), or -1 for none.
    virtual int isolatorModeOnReady (bool colourEffectOn) const { (void) colourEffectOn; return -1; }
    // The byte a lamp command asks of an element when on or off.
    virtual int getElementLevel (const MidiData& element, bool on) const;
    // From now on only the firmware headers (commands 70, 71, 72, 77) are
    // translated: the map's elements and the named messages go.
    virtual void enterFirmwareUpdateMode (MidiMap& map);
    bool isInFirmwareUpdateMode() const noexcept { return firmwareMode.load (std::memory_order_relaxed); }
    // The bytes a firmware message (command 70, 71, 72 or 77) starts with,
    // up to and including its command byte; empty for a model without
    // firmware messages.
    virtual juce::MemoryBlock getFirmwareMessageHeader (std::uint8_t command) const;
    // The command byte of a firmware element's name ("@FWUPDATE_HEADER2":
    // 0x72), or -1 for any other name.
    static int firmwareCommandOf (const juce::String& elementName);

    // The bytes of a named message ("@Activate", "@Dump"), or null.
    const juce::MemoryBlock* getNamedMessage (const juce::String& name) const;
    // The system-exclusive element of an incoming message (slot by its
    // command byte, then its prefix), or null.
    MidiData::Ptr findSysEx (const std::uint8_t* data, int size) const;

    // A deck's jog processor, or null on a deck without chains.
    JogProcessor* getJogProcessor (int deck, bool search) const;
    // Input thread: a jog element's count or touch for a deck's chain; false
    // on a deck without one.
    bool jogCount (int deck, bool search, double count, double timeMs);
    bool jogTouch (int deck, bool touched, double timeMs);
    // The byte a "ChannelLevel" value in whole dB sends: the models with
    // meters map it to their LED byte and answer -1 when that byte went out
    // last time already; the plain model sends the value as it is.
    virtual int channelLevelValue (int deck, int levelDb);

    // The LED byte of a channel level (dB) on the KZT-410 and KZT-Tiko4.
    static int levelToLed (int levelDb) noexcept;
    // The next level goes out whatever was sent before (a new connection).
    void forgetChannelLevels() noexcept;

protected:
    ModelMap (Model model, MidiElementOwner* target);

    void addNamedMessage (const juce::String& name, const juce::MemoryBlock& message);
    void addSysExElement (int index, const juce::String& name, const std::uint8_t* prefix, int prefixSize);
    void buildJogDecks (int decks, bool bluetooth);
    void clearSysEx();
    // `value`, or -1 when it is the deck's last one.
    int sendOnce (int deck, int value);

    const Model model;
    const Facts& facts;
    MidiElementOwner* const target;
    std::atomic<bool> firmwareMode { false };

private:
    struct SysExSlot
    {
        MidiData::Ptr element;
        juce::MemoryBlock prefix;
    };

    std::map<juce::String, juce::MemoryBlock> namedMessages;
    mutable std::mutex sysExLock; // guards sysExElements
    std::array<SysExSlot, 255> sysExElements;
    std::array<std::unique_ptr<JogProcessor>, 5> scratchJogUnits, searchJogUnits; // decks 0..4
    // "@JogPause" of each deck with chains: switching it sets the scratch
    // chain's jog pause.
    std::vector<std::unique_ptr<DeviceUnit>> jogPauseUnits;
    std::array<std::atomic<int>, 5> lastLevels; // relaxed: lone values, -1 none sent
};

} // namespace djplay

// The UI manager's output layout: which channels, rate and mixer settings
// the current audio device gets, and the device-name comparison it uses.

#include "djplay_UiManager.h"

#include "DJSystemFunctionCallBack.h"
#include "djplay_HeadPhoneControlComp.h"
#include "djplay_UiMixer.h"

#include "Source/engine/DjEngineIF.h"
#include "Source/engine/TessaloomDjMobileSystem.h"

#include "Source/Common/CommonMessage/CallFunctionOnMessageThread.h"
#include "Source/mixer/DjMixerUnit.h"

#include <optional>

namespace djplay
{

// The first match in table order wins. Since names match by containment, the order of the rows
// matters when more than one could fit. An empty port name finds no row.
const DeviceDefinition* UiManager::findOutputDeviceRow (const juce::String& portName)
{
    for (const auto& row : deviceDefinitions)
        if (isSameDeviceName (row.name, portName))
            return &row;
    return nullptr;
}

juce::String UiManager::normaliseDeviceName (const juce::String& name)
{
    // These replacements are case-sensitive, so the maker's name is brought to capitals first and
    // the later steps look for that form alone.
    auto text = name.replace ("Brenmar", "BRENMAR").replace ("BRENMAR_", "BRENMAR ").replace ("BRENMAR DJ ", "BRENMAR ");
    // Cuts whatever stands before the maker's name; at 0 there is nothing to cut, and -1 means the
    // name is absent.
    if (const int at = text.indexOf ("BRENMAR"); at > 0)
        text = text.substring (at);
    // Applied from top to bottom, each to the result of the one before, so the order counts. "LM2
    // 2IN2OUT" becomes "2IN2OUTLM2" and then "2IN2OUTF2Y"; with the plain "LM2" entry first it
    // would become "F2Y 2IN2OUT", lose its second word below and equal a plain LM2. The "_" entry
    // must follow the one that itself contains an underscore. Moving the number, as in
    // "ZQM-730QRB2" to "ZQM-QRB2-730", keeps a longer name from containing "ZQM-730".
    static const char* const rewrites[][2] = {
        { "PT 2IN2OUT", "2IN2OUTPT" },
        { "LM 2IN2OUT", "2IN2OUTLM" },
        { "LM2 2IN2OUT", "2IN2OUTLM2" },
        { "LM2", "F2Y" },
        { "GJ2", "G2J" },
        { "PVW", "P?V" },
        { "ZQM-3100_input/output", "ZQAggregateDevice3M-100" },
        { "HPN-730quorb", "HPN-quorb-730" },
        { "ZQM-730GMD", "ZQM-GMD-730" },
        { "ZQM-730quorb", "ZQM-quorb-730" },
        { "ZQM-730QRB2", "ZQM-QRB2-730" },
        { "_", "-" },
        { "VWQ-TOLA", "ALL-TOLA" },
        { "VWQ-PT", "ALL-PT" },
        { "VWQ-Q1", "ALL-Q1" },
    };
    for (const auto& rewrite : rewrites)
        text = text.replace (rewrite[0], rewrite[1]);

    juce::String result;
    if (text.isNotEmpty())
    {
        juce::StringArray tokens;
        tokens.addTokens (text, " ", {}); // every space splits: two in a row give an empty token
        for (const auto& token : tokens)
        {
            if (token.equalsIgnoreCase ("BRENMAR") || token.equalsIgnoreCase ("Corporation") || token.equalsIgnoreCase ("2IN2OUT")
                || token.equalsIgnoreCase ("ASIO") || token.equalsIgnoreCase ("HID"))
                continue;
            const auto part = token.replace ("_", "-");
            // An empty token still adds its space once result holds something, so a double space
            // between two kept words survives, while leading ones vanish.
            result = result.isEmpty() ? part : result + " " + part;
        }
    }
    // A bare "KZT" would be contained in every longer KZT name, so it becomes empty, which
    // isSameDeviceName() matches with nothing.
    return result.equalsIgnoreCase ("KZT") ? juce::String() : result;
}

bool UiManager::isSameDeviceName (const juce::String& a, const juce::String& b)
{
    // The driver name is handled before normalising, because "Brenmar KZT ASIO" and "Brenmar KZT"
    // both reduce to "KZT" and so to an empty string, which would be refused below.
    const juce::String asio ("Brenmar KZT ASIO");
    if ((a.equalsIgnoreCase (asio) && b.containsIgnoreCase ("KZT-ORVA")) || (b.equalsIgnoreCase (asio) && a.containsIgnoreCase ("KZT-ORVA")))
        return true;
    if ((a.equalsIgnoreCase (asio) && b.equalsIgnoreCase ("Brenmar KZT")) || (b.equalsIgnoreCase (asio) && a.equalsIgnoreCase ("Brenmar KZT")))
        return true;
    const auto na = normaliseDeviceName (a);
    const auto nb = normaliseDeviceName (b);
    // An empty string counts as contained in any other, so without this test it would match every
    // device.
    if (na.isEmpty() || nb.isEmpty())
        return false;
    const auto family = [] (const juce::String& n) { return n.containsIgnoreCase ("HPN-") || n.containsIgnoreCase ("VWQ-"); };
    // A name with "HPNVWQ" never matches one with "HPN-" or "VWQ-", whichever side it is on. Names
    // already rewritten to "ALL-" no longer count as "VWQ-" here.
    const bool guard = ! na.containsIgnoreCase ("HPNVWQ") ? (! nb.containsIgnoreCase ("HPNVWQ") || ! family (na)) : ! family (nb);
    if (! guard)
        return false;
    // Either name may be the longer one: "Brenmar HPN-730 Audio" reduces to "HPN-730 Audio" and
    // matches "HPN-730", but "HPN-730quorb" became "HPN-quorb-730" and does not.
    return na.containsIgnoreCase (nb) || nb.containsIgnoreCase (na);
}

juce::AudioDeviceManager* UiManager::deviceManager() const
{
    auto* system = engine.getSystem();
    return system != nullptr ? system->getDeviceManager() : nullptr;
}

// Can be called repeatedly: a device already held in routeDevice is not joined twice, and the
// device type is joined once and then kept. Without a device manager it does nothing, and the next
// selection tries again.
void UiManager::listenToDevice()
{
    auto* manager = deviceManager();
    if (manager == nullptr)
        return;
    if (auto* device = dynamic_cast<vqxfrm::MultiRouteAudioIODeviceExtension*> (manager->getCurrentAudioDevice());
        device != nullptr && device != routeDevice)
    {
        device->addExtListener (this);
        routeDevice = device;
    }
    if (deviceType == nullptr)
        if ((deviceType = manager->getCurrentDeviceTypeObject()) != nullptr)
            deviceType->addListener (this);
}

// routeDevice may point to a deleted device, so it is compared with the current one and used only
// if they are equal.
void UiManager::stopListeningToDevice()
{
    auto* manager = deviceManager();
    // A device that is no longer the current one went with its listeners.
    if (routeDevice != nullptr && manager != nullptr
        && dynamic_cast<vqxfrm::MultiRouteAudioIODeviceExtension*> (manager->getCurrentAudioDevice()) == routeDevice)
        routeDevice->removeExtListener (this);
    routeDevice = nullptr;
    if (deviceType != nullptr)
        deviceType->removeListener (this);
    deviceType = nullptr;
}

void UiManager::onAudioRouteChanged()
{
    // The weak pointer is tested before this is touched: the destructor resets alive first, so a
    // call that arrives later does nothing.
    CallFunctionOnMessageThread ([this, weak = std::weak_ptr<bool> (alive)] {
        if (weak.lock() != nullptr)
            selectAudioDevice (false);
    });
}

void UiManager::audioDeviceListChanged()
{
    onAudioRouteChanged();
}

void UiManager::audioSplitChanged()
{
    // Forced, because the split setting need not change the channel names, and with equal names
    // the selection would return early.
    selectAudioDevice (true);
}

void UiManager::selectAudioDevice (bool force)
{
    auto* manager = deviceManager();
    auto* device = manager != nullptr ? manager->getCurrentAudioDevice() : nullptr;
    if (device == nullptr)
        return;
    // Comes before the comparison of names, so that a new device with the same channel names is
    // still listened to.
    listenToDevice();
    auto* multiRoute = dynamic_cast<vqxfrm::MultiRouteAudioIODevice*> (device);
    const juce::String portName = multiRoute != nullptr ? multiRoute->getExternalOutputPortName() : juce::String();
    juce::StringArray names;
    if (multiRoute != nullptr)
        for (const auto& record : multiRoute->outputChannelInfos)
            names.add (record.channelName);
    else
        names = device->getOutputChannelNames();
    if (! force && names == outputChannelNames)
        return;

    const bool external = multiRoute != nullptr && multiRoute->hasExternalOutput();
    outputRouting.clear();
    if (external)
        outputRouting = multiRoute->outputChannelInfos;
    const int usable = multiRoute != nullptr ? multiRoute->getUsableOutputChannelCount() : 0;

    auto* system = engine.getSystem();
    auto* mixerUnit = system != nullptr ? system->getMixer() : nullptr;
    auto* headphone = mixer != nullptr ? mixer->getHeadphone() : nullptr;
    // Starts from the current setup, so the chosen devices stay as they are. Both default-channel
    // flags must be off, or JUCE would ignore the channel bits set here. With outputs 4, bits 0 to
    // 3 are set. The split mode is given to the device before the setup is applied.
    const auto apply = [&] (int outputs, double rate, bool split) {
        auto setup = manager->getAudioDeviceSetup();
        setup.inputChannels.clear();
        setup.outputChannels.clear();
        if (outputs > 0)
            setup.outputChannels.setRange (0, outputs, true);
        setup.sampleRate = rate;
        setup.bufferSize = bufferSize;
        setup.useDefaultInputChannels = false;
        setup.useDefaultOutputChannels = false;
        if (multiRoute != nullptr)
            multiRoute->setSplitOutput (split);
        manager->setAudioDeviceSetup (setup, true); // a refusal changes nothing below
    };

    if (portName.isNotEmpty() && external)
    {
        // A controller's or player's own sound card.
        apply (usable, 48000.0, false);
        const auto* row = findOutputDeviceRow (portName);
        // Flag 4: the master off the headphone bus; 5: the master volume
        // active; 6: the cue level halved; 7: the headphone mix kept.
        engine.setHeadphoneCueLevel (row != nullptr && ! row->flag (6) ? 1.0 : 0.5);
        if (row != nullptr && ! row->flag (7) && headphone != nullptr)
            headphone->setHeadphoneMix (-1.0);
        if (mixerUnit != nullptr)
        {
            mixerUnit->setHeadphoneMasterCue (! (row != nullptr && row->flag (4)));
            mixerUnit->setMasterVolumeEnabled (row != nullptr ? row->flag (5) : true);
        }
        if (system != nullptr)
        {
            system->setMasterChannels (0, 1);
            system->setHeadphoneChannels (2, 3);
        }
    }
    else
    {
        // The built-in output: the headphones get channels 2 and 3 only with
        // "Audio Split" (four engine channels folded into the stereo pair).
        const bool split = PreferenceManager::sharedManager().isOnAudioSplit();
        // With the split, four channels are asked for whatever the usable count is, since the
        // headphones take 2 and 3.
        apply (split ? 4 : usable, 44100.0, split);
        if (mixerUnit != nullptr)
            mixerUnit->setHeadphoneMasterCue (true);
        if (headphone != nullptr)
            headphone->setHeadphoneMix (-1.0);
        if (mixerUnit != nullptr)
            mixerUnit->setMasterVolumeEnabled (false);
        if (system != nullptr)
        {
            system->setMasterChannels (0, 1);
            // Without the split both numbers are -1: the headphones have no channels of their own.
            system->setHeadphoneChannels (split ? 2 : -1, split ? 3 : -1);
        }
    }
    if (system != nullptr)
        system->reConnect();
    // Stored before the callback, so a screen that asks for the port name or routing while being
    // notified gets the new layout. The names are kept even if the setup was refused, so an
    // unforced call with the same names does not try again.
    externalPortName = portName;
    outputChannelNames = names;
    if (callback != nullptr)
        callback->notifyChangeAudioRouting();
}

void UiManager::getAudioRoutingInfo (std::vector<AudioRoutingInfo>& records) const
{
    for (const auto& port : outputRouting)
        records.push_back ({ port.portName, port.channelNumber, port.portKind, port.mapIndex });
}

// Checks and prepares everything on copies, offers the map to the audio unit, and writes to the
// device and this manager only after the unit has accepted it.
bool UiManager::applyAudioRouting (const std::vector<AudioRoutingInfo>& records)
{
    auto* manager = deviceManager();
    auto* device = dynamic_cast<vqxfrm::MultiRouteAudioIODevice*> (manager != nullptr ? manager->getCurrentAudioDevice() : nullptr);
    if (device == nullptr || ! device->hasExternalOutput())
        return false;
    // Copies the list with the indices from records, or gives nothing when an entry differs. It
    // indexes against and records by the list's position without a bounds check, so the size test
    // below must come before its first call.
    const auto withIndices = [&records] (std::vector<OutputPortRecord> list, const std::vector<OutputPortRecord>& against) {
        for (size_t k = 0; k < list.size(); ++k)
        {
            if (list[k].portName != against[k].portName || list[k].channelNumber != against[k].channelNumber
                || list[k].portKind != against[k].portKind)
                return std::optional<std::vector<OutputPortRecord>>();
            list[k].mapIndex = records[k].mapIndex;
        }
        return std::optional<std::vector<OutputPortRecord>> (std::move (list));
    };
    std::vector<OutputPortRecord> asRecords;
    // The second field stays empty because withIndices() does not compare it; the resulting lists
    // keep their own, as only mapIndex is overwritten.
    for (const auto& record : records)
        asRecords.push_back ({ record.name, {}, (int) record.channelNumber, (int) record.portKind, (int) record.mapIndex });
    if (outputRouting.size() != records.size() || device->outputChannelInfos.size() != records.size())
        return false;
    const auto newUi = withIndices (outputRouting, asRecords);
    // The device's list is checked against the manager's list just accepted, so all three agree
    // entry by entry.
    const auto newDevice = newUi ? withIndices (device->outputChannelInfos, *newUi) : std::nullopt;
    if (! newDevice || ! device->isOpen() || ! device->hasAudioUnit())
        return false;

    auto map = device->outputChannelMap;
    // Position j is the output channel and the value the engine output feeding it. With 4 records
    // and a longer map, positions 0 to 3 change, the rest keep their values, and the unit is given
    // 4 entries.
    const int entries = std::min ((int) records.size(), (int) map.size());
    for (int j = 0; j < entries; ++j)
        map[(size_t) j] = records[(size_t) j].mapIndex;
    // A refused map leaves the device's map, the unit's and both lists as
    // they were.
    if (device->getAudioUnit()->setChannelMap (platform::AudioUnitScope::output, 0, map.data(), entries) != platform::kAudioNoError)
        return false;
    // These three change together, so that the device's map and both routing lists keep describing
    // the same routing.
    device->outputChannelMap = map;
    device->outputChannelInfos = *newDevice;
    outputRouting = *newUi;
    return true;
}

} // namespace djplay

#include "FirmwareCommand.h"

#include "Source/controller/ConsoleFirmwarePresenter.h"

#include "Source/Platform/Midi/MidiBackend.h"
#include "Source/Platform/Url/UrlSession.h"
#include "Source/controller/DeviceEventKeys.h"
#include "Source/controller/DeviceManager.h"
#include "Source/controller/DeviceMidi.h"
#include "Source/controller/FWUpdaterSlot.h"
#include "Source/controller/UpdateNavigator.h"

#include <juce_events/juce_events.h>

namespace djmidi
{

int FirmwareCommand::run (std::ostream& out) const
{
    if (caFile.isNotEmpty())
    {
        auto settings = platform::UrlSession::getSettings();
        settings.caFile = caFile.toStdString();
        platform::UrlSession::setSettings (settings);
    }
    if (! platform::MidiBackend::get().findDevices (true).contains (endpoint))
    {
        out << "no MIDI input named " << endpoint << std::endl;
        return 1;
    }
    auto& registry = djplay::DeviceManager::getInstance();
    registry.connectDevice (djplay::DeviceEventKeys::DeviceMIDI, endpoint);
    const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) connectTimeoutMs;
    const auto announced = [&] {
        auto* connection = registry.getDeviceMidi (endpoint);
        return connection != nullptr && connection->isAnnounced();
    };
    auto* messages = juce::MessageManager::getInstance();
    while (! announced() && juce::Time::getMillisecondCounter() < deadline)
        messages->runDispatchLoopUntil (5);
    if (! announced())
        out << "no controller with a mapping file at MIDI endpoint " << endpoint << std::endl;

    int code = 0;
    {
        djplay::ConsoleFirmwarePresenter presenter (out, update && consent);
        djplay::FWUpdaterSlot slot;
        djplay::UpdateNavigator navigator (presenter, slot);
        navigator.setServerOverride (server);
        navigator.setErrorDelayMs (errorDelayMs);
        const auto model = registry.getConnectedDeviceName();
        if (update && image != juce::File())
            navigator.launchWithImage (model, image);
        else
            navigator.launch (djplay::UpdateNavigator::manual, model);
        while (navigator.isRunning())
            messages->runDispatchLoopUntil (5);
        if (const auto error = navigator.getErrorCode())
            code = *error == 0 ? 1 : *error;
    }
    registry.removeDevice (endpoint);
    return code;
}

} // namespace djmidi

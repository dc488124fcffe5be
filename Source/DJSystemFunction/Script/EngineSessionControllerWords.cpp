/*
 * Handles two words around controllers: one plugs, plays and reads back a virtual MIDI device, the
 * other runs a firmware update flow on the connected controller. The virtual device is kept in the
 * session between calls and must be plugged before bytes can be sent or read. The firmware word
 * only starts its flow; it leaves callbacks in pending that tell when the flow has ended and build
 * the final answer from the lines collected meanwhile.
 */
#include "EngineSession.h"

#include "EngineSessionWords.h"

#include "Source/DJSystemFunction/UI/DJSystemFunction.h"
#include "Source/controller/ConsoleFirmwarePresenter.h"
#include "Source/controller/DeviceManager.h"
#include "Source/controller/UpdateNavigator.h"
#include "Source/Platform/Midi/LoopbackMidi.h"

#include <sstream>

namespace vqxfrm
{

// The subcommands are matched before a name is considered, so "unplug", "received" and a leading
// "send" cannot name a device on their own. atOnce is set ahead of the argument checks and
// therefore holds for error answers too.
std::string EngineSession::virtualControllerWord (const std::vector<std::string>& words)
{
    pending.atOnce = true;
    if (words.size() == 2 && words[1] == "unplug")
    {
        virtualController.reset();
        return ok ("unplugged");
    }
    if (words.size() >= 3 && words[1] == "send")
    {
        if (virtualController == nullptr)
            return error ("no virtual controller: vctl NAME first");
        // The whole message is parsed before it is played, so one bad byte means that nothing is
        // sent.
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 2; i < words.size(); ++i)
        {
            const auto text = juce::String (words[i]);
            // One or two digits pass, such as 7 or 7F; "0x90" fails on its length.
            if (text.isEmpty() || text.length() > 2 || ! text.containsOnly ("0123456789abcdefABCDEF"))
                return error ("not a hexadecimal byte: " + words[i]);
            bytes.push_back ((std::uint8_t) text.getHexValue32());
        }
        virtualController->play (bytes);
        return ok ("sent " + std::to_string (bytes.size()) + " bytes");
    }
    if (words.size() == 2 && words[1] == "received")
    {
        if (virtualController == nullptr)
            return error ("no virtual controller: vctl NAME first");
        // The cast gives null for another back-end, which has no takeReceived to ask.
        auto* loopback = dynamic_cast<platform::LoopbackMidi*> (&platform::MidiBackend::get());
        if (loopback == nullptr)
            return error ("only the loopback MIDI back-end keeps what a controller receives");
        std::string lines;
        int count = 0;
        for (const auto& packets : loopback->takeReceived (virtualController->getName()))
            for (const auto& packet : packets)
            {
                lines += "received";
                for (const auto byte : packet)
                {
                    lines += ' ';
                    // Padding keeps two digits for each byte: 11 is written 0B.
                    lines += juce::String::toHexString ((int) byte).paddedLeft ('0', 2).toUpperCase().toStdString();
                }
                lines += "\n";
                ++count;
            }
        return lines + ok (std::to_string (count) + " messages");
    }
    // "send" without bytes gets here and must be caught, or it would be plugged as a device of
    // that name.
    if (words.size() < 2 || words[1] == "send")
        return error ("usage: vctl NAME | vctl send HEX... | vctl received | vctl unplug");
    juce::String name;
    for (std::size_t i = 1; i < words.size(); ++i)
        name << (i > 1 ? " " : "") << juce::String::fromUTF8 (words[i].c_str());
    // The old device goes before the new one is made, so the two do not exist side by side, even
    // under one name. If the back-end then makes none, the session is left without a device.
    virtualController.reset();
    virtualController = platform::MidiBackend::get().makeVirtualDevice (name);
    if (virtualController == nullptr)
        return error ("the MIDI back-end cannot make a virtual controller");
    return ok ("plugged " + name.toStdString() + " (" + platform::MidiBackend::get().getKind().toStdString() + ")");
}

// One firmware update flow: its alerts as lines, answered as djmidi's
// console answers them, on the UI manager's updater.
class EngineSession::FirmwareRun
{
public:
    // consent reaches the presenter and is true for "update" only.
    FirmwareRun (djplay::FWUpdaterSlot& slot, bool consent) : presenter (lines, consent), navigator (presenter, slot) {}

    // The order of these members matters: presenter is built on lines and navigator on presenter,
    // and destruction runs the other way round.
    std::ostringstream lines;
    djplay::ConsoleFirmwarePresenter presenter;
    djplay::UpdateNavigator navigator;
};

std::string EngineSession::firmwareWord (const std::vector<std::string>& words)
{
    pending.atOnce = true;
    if (words.size() < 2 || words.size() > 3 || (words[1] != "check" && words[1] != "update"))
        return error ("usage: firmware check|update [https://HOST[:PORT]]");
    // A finished run stays in firmwareRun so that its lines can be read, so the pointer alone does
    // not tell whether a flow is still going.
    if (firmwareRun != nullptr && firmwareRun->navigator.isRunning())
        return error ("a firmware update flow is running");
    const auto model = djplay::DeviceManager::getInstance().getConnectedDeviceName();
    if (model.isEmpty())
        return error ("no controller connected");
    firmwareRun.reset(); // the slot's updater stays with the UI manager
    firmwareRun = std::make_shared<FirmwareRun> (bridge->getUiManager().getFirmwareUpdaterSlot(), words[1] == "update");
    // The override has to be set before launch starts the flow.
    if (words.size() == 3)
        firmwareRun->navigator.setServerOverride (juce::String::fromUTF8 (words[2].c_str()));
    firmwareRun->navigator.launch (djplay::UpdateNavigator::manual, model);
    // The flow ends itself: each step of the transfer and the download time
    // out on their own.
    pending.longestMs = 600000.0;
    // The callbacks hold the run weakly, so a waiting answer does not keep it alive after the
    // session lets go of it.
    const std::weak_ptr<FirmwareRun> run = firmwareRun;
    // A run that is gone counts as ended, which lets the wait finish and leaves the explanation to
    // reply.
    pending.inForce = [run] {
        const auto held = run.lock();
        return held == nullptr || ! held->navigator.isRunning();
    };
    pending.reply = [run, model] {
        const auto held = run.lock();
        if (held == nullptr)
            return error ("the firmware update flow went with the session");
        auto text = held->lines.str();
        // The collected lines come first in both outcomes, with the ok or error line last.
        if (const auto code = held->navigator.getErrorCode())
            return text + error ("firmware update of " + model.toStdString() + " failed (" + std::to_string (*code) + ")");
        return text + ok ("firmware " + model.toStdString());
    };
    return ok ("firmware " + words[1] + " " + model.toStdString());
}

} // namespace vqxfrm

// djmidi map FILE [--device NAME]
// djmidi list | monitor NAME [--count N] | send NAME HEX...
// djmidi firmware check|update NAME [--image FILE] [--server URL] [--ca FILE] [--yes]
//
// Reads a controller mapping file as the controller's map reads its built-in
// layer and prints every element it makes, one per line on standard output:
//   in|out KEY deck D NAME TYPE [OPTIONS]
// inputs by ascending key, then outputs by deck and name (a 14-bit pair is
// listed once, at its high half's key). Every line the reader skips or
// alters follows on standard error as "FILE:LINE: reason". The device name
// (which decides how "Pad" and "KnobSliderHiRes" read) defaults to the file
// name without ".midi.csv".
//
// Exits with 0 when every line was taken, 1 when a line or an element of it
// was refused or the file cannot be read, and 2 on bad arguments.
//
// On the ALSA sequencer: list prints one line per endpoint (name, in or out,
// the mapping file its normalised name reads, or "-", and the class of map
// it gets); monitor prints every message arriving from an input as
// hexadecimal bytes until Ctrl-C (or N messages); send sends one message to
// an output. Without a sequencer each says so and exits with 1.
//
// firmware connects the controller at input NAME and runs the manual
// firmware update flow, printing its alerts and the progress: check asks the
// controller's version and the firmware server's list and declines any
// update; update installs it with --yes (the list's archive, or --image
// FILE). --server replaces the stored "firmware server" setting, --ca the
// certificate authorities trusted. Exits with 0 on success, when up to date
// or when an update was declined, else with the flow's error code (1 for a
// failed list request).

#include "Source/Common/CommandLine/ToolCommandLine.h"
#include "tools/djmidi/FirmwareCommand.h"

#include "Source/Platform/Midi/AlsaSequencerMidi.h"
#include "Source/controller/ControllerModel.h"
#include "Source/controller/MidiMap.h"

#include <atomic>
#include <csignal>
#include <iostream>

namespace
{
using namespace vqxfrm::tools;

juce::String describe (const char* side, const djplay::MidiMapRow& row)
{
    juce::String line;
    line << side << " " << juce::String::toHexString ((int) row.key).paddedLeft ('0', 4).toUpperCase() << " deck "
         << row.deck << " " << row.name << " " << djplay::MidiMap::wordForType (row.type);
    if (const auto options = djplay::MidiMap::optionText (row); options.isNotEmpty())
        line << " " << options;
    return line;
}

std::atomic<bool> interrupted { false };
extern "C" void onInterrupt (int) { interrupted.store (true); }

juce::String hexOf (const std::uint8_t* data, int size)
{
    juce::String text;
    for (int i = 0; i < size; ++i)
        text << (i > 0 ? " " : "") << juce::String::toHexString ((int) data[i]).paddedLeft ('0', 2).toUpperCase();
    return text;
}

int listEndpoints (platform::MidiBackend& midi)
{
    for (const bool forInput : { true, false })
        for (const auto& name : midi.findDevices (forInput))
        {
            const auto model = djplay::normalizeDeviceName (name);
            auto file = djplay::MidiMap::getUserMappingFile (model);
            if (! file.existsAsFile())
                file = djplay::MidiMap::getMappingFile (model);
            std::cout << name << "\t" << (forInput ? "in" : "out") << "\t"
                      << (file.existsAsFile() ? file.getFullPathName() : juce::String ("-")) << "\t"
                      << djplay::ControllerModel::forDevice (name).mapClassName() << "\n";
        }
    std::cout.flush();
    return kExitSuccess;
}

int monitor (platform::MidiBackend& midi, const juce::String& name, int count, ToolCommandLine& command)
{
    struct Printer : platform::MidiInputCallback
    {
        std::atomic<int> seen { 0 };
        void handleIncomingMidiMessage (platform::MidiInputPort&, const juce::MidiMessage& message) override
        {
            std::cout << juce::String (message.getTimeStamp(), 3) << " "
                      << hexOf (message.getRawData(), message.getRawDataSize()) << std::endl;
            seen.fetch_add (1);
        }
    } printer;
    const int index = midi.findDevices (true).indexOf (name);
    auto input = index >= 0 ? midi.openInput (index, printer) : nullptr;
    if (input == nullptr)
        return command.fail (("no MIDI input named " + name).toStdString());
    std::signal (SIGINT, onInterrupt);
    std::signal (SIGTERM, onInterrupt);
    input->start();
    while (! interrupted.load() && (count <= 0 || printer.seen.load() < count))
        juce::Thread::sleep (10);
    return kExitSuccess;
}

int send (platform::MidiBackend& midi, const juce::String& name, const std::vector<std::string>& hex,
          ToolCommandLine& command)
{
    std::vector<std::uint8_t> bytes;
    for (const auto& word : hex)
    {
        const auto text = juce::String (word);
        if (text.isEmpty() || text.length() > 2 || ! text.containsOnly ("0123456789abcdefABCDEF"))
            return command.fail ("not a hexadecimal byte: " + word);
        bytes.push_back ((std::uint8_t) text.getHexValue32());
    }
    const int index = midi.findDevices (false).indexOf (name);
    auto output = index >= 0 ? midi.openOutput (index) : nullptr;
    if (output == nullptr)
        return command.fail (("no MIDI output named " + name).toStdString());
    output->sendMessageNow (bytes.data(), (int) bytes.size());
    return kExitSuccess;
}
} // namespace

int main (int argc, char* argv[])
{
    ToolCommandLine command ("djmidi", "Reads controller mapping files.");
    auto map = command.app().addSubcommand ("map", "Lists the elements a mapping file makes and its line errors");
    std::string filePath, device;
    map.addOption ("FILE", filePath, "Mapping file (.midi.csv)").required();
    map.addOption ("--device", device, "Controller name (default: the file name without .midi.csv)");
    auto list = command.app().addSubcommand ("list", "Lists the MIDI endpoints of the ALSA sequencer");
    auto monitorCommand = command.app().addSubcommand ("monitor", "Prints the messages arriving from a MIDI input");
    std::string endpoint;
    int count = 0;
    monitorCommand.addOption ("NAME", endpoint, "Input name, as list prints it").required();
    monitorCommand.addOption ("--count", count, "Stop after this many messages (default: until Ctrl-C)");
    auto sendCommand = command.app().addSubcommand ("send", "Sends one message to a MIDI output");
    std::vector<std::string> hex;
    sendCommand.addOption ("NAME", endpoint, "Output name, as list prints it").required();
    sendCommand.addOption ("HEX", hex, "The message's bytes in hexadecimal (90 0B 7F)").required();
    auto firmwareCommand = command.app().addSubcommand ("firmware", "Checks or updates a controller's firmware");
    std::string firmwareAction, imagePath, server, caFile;
    bool consent = false;
    firmwareCommand.addOption ("ACTION", firmwareAction, "check or update")
        .required()
        .oneOf ({ "check", "update" });
    firmwareCommand.addOption ("NAME", endpoint, "Input name of the controller, as list prints it").required();
    firmwareCommand.addOption ("--image", imagePath, "Install this image file instead of the server's");
    firmwareCommand.addOption ("--server", server, "Firmware server (https://host[:port])");
    firmwareCommand.addOption ("--ca", caFile, "PEM file of the certificate authorities to trust");
    firmwareCommand.addFlag ("--yes", consent, "Take the offered update and agree to the licence");
    command.app().requireSubcommand();
    if (const auto code = command.parse (argc, argv))
        return *code;

    if (firmwareCommand.parsed())
    {
        const juce::ScopedJuceInitialiser_GUI messageThread;
        juce::String message;
        platform::MidiBackend::set (platform::MidiBackend::create ("alsa", message));
        if (message.isNotEmpty())
            std::cerr << message << "\n";
        djmidi::FirmwareCommand firmware;
        firmware.update = firmwareAction == "update";
        firmware.endpoint = juce::String::fromUTF8 (endpoint.c_str());
        if (! imagePath.empty())
            firmware.image = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (imagePath.c_str()));
        firmware.server = juce::String::fromUTF8 (server.c_str());
        firmware.caFile = juce::String::fromUTF8 (caFile.c_str());
        firmware.consent = consent;
        const int code = firmware.run (std::cout);
        platform::MidiBackend::set (nullptr);
        return code;
    }

    if (list.parsed() || monitorCommand.parsed() || sendCommand.parsed())
    {
        platform::AlsaSequencerMidi midi;
        if (! midi.isAvailable())
            return command.fail (midi.getOpenError().toStdString());
        const auto name = juce::String::fromUTF8 (endpoint.c_str());
        if (list.parsed())
            return listEndpoints (midi);
        if (monitorCommand.parsed())
            return monitor (midi, name, count, command);
        return send (midi, name, hex, command);
    }

    const auto file = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (filePath.c_str()));
    if (! file.existsAsFile())
        return command.fail (("no such file: " + file.getFullPathName()).toStdString());
    auto deviceName = juce::String::fromUTF8 (device.c_str());
    if (deviceName.isEmpty())
        deviceName = file.getFileName().upToLastOccurrenceOf (".midi.csv", false, true);

    djplay::MidiMap mapping (deviceName, nullptr);
    mapping.readMappingFile (file, false);
    for (const auto& row : mapping.listInputRows())
        std::cout << describe ("in ", row) << "\n";
    for (const auto& row : mapping.listOutputRows())
        std::cout << describe ("out", row) << "\n";
    std::cout.flush();

    bool refused = false;
    for (const auto& error : mapping.getLineErrors())
    {
        std::cerr << error.text << "\n";
        refused = refused || error.refused;
    }
    return refused ? kExitFailure : kExitSuccess;
}

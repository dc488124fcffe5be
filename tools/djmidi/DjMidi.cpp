// djmidi map FILE [--device NAME]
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

#include "tools/common/ToolCommandLine.h"

#include "Source/controller/MidiMap.h"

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
} // namespace

int main (int argc, char* argv[])
{
    ToolCommandLine command ("djmidi", "Reads controller mapping files.");
    auto* map = command.app().add_subcommand ("map", "Lists the elements a mapping file makes and its line errors");
    std::string filePath, device;
    map->add_option ("FILE", filePath, "Mapping file (.midi.csv)")->required();
    map->add_option ("--device", device, "Controller name (default: the file name without .midi.csv)");
    command.app().require_subcommand (1);
    if (const auto code = command.parse (argc, argv))
        return *code;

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

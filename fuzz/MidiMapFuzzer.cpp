// Feeds arbitrary bytes to the controller mapping reader as a user's mapping
// file. Whatever it builds must save, read back without a line error into
// the same rows, and save to the same bytes again; every element it built
// decodes a few messages of its key and encodes values without touching
// memory outside its buffers.

#include "FuzzInput.h"
#include "Source/controller/MidiMap.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace
{
juce::File workFolder;

void check (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "mapping-file fuzzer: %s\n", what);
        std::abort();
    }
}

void exercise (djplay::MidiMap& map)
{
    for (const auto& row : map.listInputRows())
        for (const std::uint8_t v : { 0, 1, 63, 64, 65, 127, 200 })
        {
            const std::uint8_t message[] = { (std::uint8_t) (row.key >> 8), (std::uint8_t) row.key, v };
            if (auto element = map.findElement (message, 3))
                element->decode (message, 3, 0.0);
        }
    for (const auto& row : map.listOutputRows())
    {
        std::vector<djplay::MidiData::Ptr> elements;
        map.findElementsByName (row.deck, row.name, elements);
        for (auto& element : elements)
        {
            element->encodeShort (element->getOnLevel());
            element->encodeLong (359);
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    workFolder = fuzzing::makeWorkFolder ("dj-midimap-fuzz");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto input = workFolder.getChildFile ("input.midi.csv");
    input.replaceWithData (data, size);

    // The device names that change how type words read.
    for (const char* device : { "KZT-410", "BRENMAR KZT-LM2" })
    {
        djplay::MidiMap map (device, nullptr);
        map.readMappingFile (input, true);
        exercise (map);

        const auto saved = workFolder.getChildFile ("saved.midi.csv");
        check (map.saveAs (saved), "a map does not save");
        djplay::MidiMap again (device, nullptr);
        check (again.readMappingFile (saved, true), "a saved map does not read back");
        for (const auto& error : again.getLineErrors())
            std::fprintf (stderr, "%s\n", error.text.toRawUTF8());
        check (again.getLineErrors().empty(), "a saved map reads back with a line error");
        check (again.listInputRows() == map.listInputRows(), "a saved map reads back other inputs");
        check (again.listOutputRows().size() == map.listOutputRows().size(), "a saved map reads back other outputs");
        check (again.writeMappingText() == map.writeMappingText(), "a saved map saves differently");
    }
    return 0;
}

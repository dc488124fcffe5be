// Feeds arbitrary bytes, cut into packet lists, to a MIDI input's parser and
// every message it yields into the KZT-410's map read from its built-in
// mapping file: short messages, running status, real-time bytes and
// system-exclusive data across packets. No message may exceed the parser's
// system-exclusive cap, and decoding must stay inside its buffers.
//
// Input layout: repeated [packet count N][N × (length L, L bytes)].

#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Platform/Midi/MidiInputParser.h"
#include "Source/controller/MidiMap.h"

#include <cstdio>
#include <cstdlib>

namespace
{
struct IntoMap : platform::MidiInputParser::Sink
{
    djplay::MidiMap* map = nullptr;
    void message (const std::uint8_t* data, int size, double time) override
    {
        if (size <= 0 || size > platform::MidiInputParser::kMaxSysexBytes)
        {
            std::fprintf (stderr, "midi packets fuzzer: a message of %d bytes\n", size);
            std::abort();
        }
        if (auto element = map->findElement (data, size))
            element->decode (data, size, time);
    }
};

djplay::MidiMap* kzt410 = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // No user's mapping file: the built-in one alone.
    platform::DocumentsFolder::set (juce::File::createTempFile ("dj-midi-packets").getChildFile ("Documents").getFullPathName());
    kzt410 = new djplay::MidiMap ("KZT-410", nullptr);
    if (! kzt410->reload())
    {
        std::fprintf (stderr, "midi packets fuzzer: no built-in KZT-410 mapping file\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    platform::MidiInputParser parser;
    IntoMap sink;
    sink.map = kzt410;
    std::size_t at = 0;
    double time = 0.0;
    while (at < size)
    {
        const int packets = data[at++] % 8;
        for (int p = 0; p < packets && at < size; ++p)
        {
            const std::size_t declared = data[at++];
            const std::size_t length = std::min (declared, size - at);
            parser.parse (data + at, (int) length, time, sink);
            at += length;
        }
        time += 0.001;
    }
    return 0;
}

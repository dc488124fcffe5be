// Feeds arbitrary bytes, cut into packet lists, to a MIDI input's parser and
// every message it yields into the KZT-410's map read from its built-in
// mapping file: short messages, running status, real-time bytes and
// system-exclusive data across packets. No message may exceed the parser's
// system-exclusive cap, and decoding must stay inside its buffers.
//
// System-exclusive messages also go to the model's firmware elements (the
// map in firmware mode), whose answers drive a firmware updater that a
// well-behaved controller first took some steps into a transfer, so every
// state of the updater meets arbitrary answers. Its progress must stay
// within 0..1 and never go back, an idle updater runs no timer, and a
// transfer ends with at least one status.
//
// Input layout: [2 bytes choosing the steps] then repeated [packet count N][N × (length
// L, L bytes)].

#include "FuzzInput.h"
#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Platform/Midi/MidiInputParser.h"
#include "Source/controller/DeviceManager.h"
#include "Source/controller/MidiMap.h"
#include "Source/controller/ModelMap.h"
#include "tests/controller/FirmwareTestSupport.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

namespace
{
void check (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "midi packets fuzzer: %s\n", what);
        std::abort();
    }
}

// The firmware elements' answers, to the updater of this input.
struct FirmwareAnswers : djplay::MidiElementOwner
{
    djplay::ModelFWUpdater* updater = nullptr;
    void systemExclusive (djplay::MidiData& element, const juce::MemoryBlock& block) override
    {
        const auto& name = element.getName();
        if (const int command = djplay::ModelMap::firmwareCommandOf (name); command >= 0 && updater != nullptr)
            updater->handleAnswer (static_cast<std::uint8_t> (command), block);
    }
};

struct IntoMap : platform::MidiInputParser::Sink
{
    djplay::MidiMap* map = nullptr;
    djplay::ModelMap* firmware = nullptr;
    void message (const std::uint8_t* data, int size, double time) override
    {
        check (size > 0 && size <= platform::MidiInputParser::kMaxSysexBytes, "a message beyond the parser's cap");
        if (auto element = map->findElement (data, size))
            element->decode (data, size, time);
        if (auto element = firmware->findSysEx (data, size))
            element->decode (data, size, time);
    }
};

djplay::MidiMap* kzt410 = nullptr;
FirmwareAnswers answers;
std::unique_ptr<djplay::ModelMap> firmwareMode;
juce::File imageFile;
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
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    juce::String name ("KZT-410");
    firmwareMode = djplay::ModelMap::createForDevice (name, &answers);
    djplay::MidiMap emptied (name, nullptr);
    firmwareMode->enterFirmwareUpdateMode (emptied);
    // Gone before the leak detectors made meanwhile count what is left.
    std::atexit ([] { firmwareMode.reset(); });
    imageFile = fuzzing::makeWorkFolder ("dj-midi-packets-firmware").getChildFile ("kzt410__v123.bin");
    const auto image = firmwaretest::makeImage();
    imageFile.replaceWithData (image.getData(), image.getSize());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    // A quarter of the inputs also drive an updater (reading its image is
    // slow): steps 0 make it a version request; otherwise the controller
    // takes a transfer that many answers (and polls) in: mostly the first
    // steps, now and then to the end of the first block (its last unit,
    // checksum and verification lie 2,051 to 2,060 answers in).
    const bool withUpdater = (data[0] & 0xC0) == 0xC0;
    const int steps = (data[0] & 0x20) != 0 ? 2048 + data[1] % 16 : data[1] % 16;
    if (withUpdater)
        djplay::DeviceManager::getInstance().connect ("KZT-410", nullptr);
    std::unique_ptr<firmwaretest::TestController> controller;
    std::unique_ptr<djplay::ModelFWUpdater> updater;
    firmwaretest::ListenerRecord record;
    if (withUpdater)
    {
        controller = std::make_unique<firmwaretest::TestController> (djplay::FWModel::kzt410());
        updater = std::make_unique<djplay::ModelFWUpdater> (djplay::FWModel::kzt410(), controller.get());
        updater->addListener (&record);
    }
    answers.updater = updater.get();
    const bool transfer = withUpdater && steps > 0 && updater->startUpdate (imageFile.getFullPathName());
    if (withUpdater && ! transfer)
        updater->requestVersion();
    for (int step = 1; transfer && step < steps;)
    {
        if (controller->deliverOne (*updater))
            ++step;
        else if (updater->isTimerRunning (djplay::ModelFWUpdater::kPollTimer))
            updater->timerCallback (djplay::ModelFWUpdater::kPollTimer);
        else
            break;
    }
    if (controller != nullptr)
        controller->pending.clear();

    platform::MidiInputParser parser;
    IntoMap sink;
    sink.map = kzt410;
    sink.firmware = firmwareMode.get();
    std::size_t at = 2;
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
        if (updater != nullptr && updater->getState() == 0)
            check (! updater->isTimerRunning (0) && ! updater->isTimerRunning (1), "an idle updater runs a timer");
    }
    if (updater == nullptr)
        return 0;
    updater->cancel();
    answers.updater = nullptr;
    float last = 0.0f;
    for (const float progress : record.progress)
    {
        check (progress >= last && progress <= 1.0f, "progress out of range or going back");
        last = progress;
    }
    check (! transfer || ! record.statuses.empty(), "a transfer without its final status");
    djplay::DeviceManager::getInstance().disconnect ("KZT-410");
    juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    return 0;
}

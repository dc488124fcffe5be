// Drives a controller firmware updater through a transfer with arbitrary
// controller answers, time-outs, polls, cancels and disconnections, in
// whatever state it is. Every transfer or version request must end with
// exactly one report, an idle updater must run no timer, and progress must
// stay within 0..1 and never go back within a transfer.

#include "FuzzInput.h"
#include "Source/controller/DeviceManager.h"
#include "Source/controller/FirmwareLink.h"
#include "Source/controller/ModelFWUpdater.h"
#include "tests/controller/FirmwareTestSupport.h"

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

namespace
{
juce::File imageFile;

void check (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "firmware updater fuzzer: %s\n", what);
        std::abort();
    }
}

struct Sink : djplay::FirmwareLink
{
    void sendFirmwareMessage (std::uint8_t, const juce::MemoryBlock& payload) override
    {
        for (std::size_t i = 0; i < payload.getSize(); ++i)
            check (static_cast<const std::uint8_t*> (payload.getData())[i] < 0x80, "a payload byte above 0x7F");
    }
    void enterFirmwareMode() override {}
    void reconnect() override {}
};

struct Reports : djplay::FWUpdater::Listener
{
    int versions = 0, statuses = 0;
    float lastProgress = 0.0f;
    void fwVersion (int, int) override { ++versions; }
    void fwUpdateStatus (int) override { ++statuses; }
    void fwUpdateProgress (float p) override
    {
        check (p >= 0.0f && p <= 1.0f && p >= lastProgress, "progress out of range or going back");
        lastProgress = p;
    }
};
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    juce::MessageManager::getInstance()->setCurrentThreadAsMessageThread();
    imageFile = fuzzing::makeWorkFolder ("dj-firmware-fuzz").getChildFile ("kzt410__v123.bin");
    const auto image = firmwaretest::makeImage();
    imageFile.replaceWithData (image.getData(), image.getSize());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const std::uint8_t commands[] = { 0x70, 0x71, 0x72, 0x77 };
    auto& registry = djplay::DeviceManager::getInstance();
    registry.connect ("KZT-410", nullptr);
    Sink link;
    djplay::ModelFWUpdater updater (size > 0 && (data[0] & 1) ? djplay::FWModel::tiko4() : djplay::FWModel::kzt410(),
                                    &link);
    Reports reports;
    updater.addListener (&reports);
    int started = 0, asked = 0;
    bool connected = true;
    for (std::size_t at = 1; at < size;)
    {
        const std::uint8_t op = data[at++];
        switch (op & 7)
        {
            case 0:
                // Each start reads and checks a 2 MiB image: two per input
                // keep the runs quick.
                if (started < 2 && updater.startUpdate (imageFile.getFullPathName()))
                {
                    ++started;
                    reports.lastProgress = 0.0f;
                }
                break;
            case 1:
                asked += updater.requestVersion() ? 1 : 0;
                break;
            case 2:
                updater.timerCallback (op >> 7);
                break;
            case 3:
                updater.cancel();
                break;
            case 4:
                if (connected)
                    registry.disconnect ("KZT-410");
                else
                    registry.connect ("KZT-410", nullptr);
                connected = ! connected;
                break;
            default:
            {
                // An answer: its command, then a length and that many bytes.
                std::size_t length = 0;
                if (at < size)
                {
                    const std::size_t wanted = data[at++] % 16;
                    length = std::min (wanted, size - at);
                }
                updater.handleAnswer (commands[(op >> 3) & 3], juce::MemoryBlock (data + at, length));
                at += length;
                break;
            }
        }
        if (updater.getState() == 0)
            check (! updater.isTimerRunning (0) && ! updater.isTimerRunning (1), "an idle updater runs a timer");
    }
    updater.cancel();
    // Each request and transfer ends with one report; unexpected answers
    // while idle may add statuses of their own, never fewer reports.
    check (reports.versions <= asked, "a version report without a request");
    check (reports.statuses >= started, "a transfer without its final status");
    registry.disconnect ("KZT-410");
    // The posted reconnections (to a link already gone: dropped).
    juce::MessageManager::getInstance()->runDispatchLoopUntil (0);
    return 0;
}

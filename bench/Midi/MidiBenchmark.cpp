// MIDI input, two measurements:
// - parsing: one generated 10 MB stream (notes with and without running
//   status, controllers, pitch bends, clock bytes, system-exclusive messages
//   of 12 to 600 bytes) through our input parser in packets as a platform
//   delivers them (whole short messages; system-exclusive data cut every 256
//   bytes),
//   against alsa-lib's snd_midi_event_encode over the same bytes (both need
//   no device); the ratio ours / alsa-lib is printed (below 1: ours is
//   faster), with the message counts, which must agree;
// - latency: a KZT-Tiko4 plugged into the loopback back-end, connected by the
//   registry; a PlayPause note played by the controller until the component
//   of deck 1 sees it on the message thread (median and 99th percentile);
// - cost per event: a note of a connected controller's map decoded on the
//   message thread through to the component of its deck and name, with 400
//   other components registered as a running application has them.

#include "Source/Platform/Foundation/DocumentsFolder.h"
#include "Source/Platform/Midi/LoopbackMidi.h"
#include "Source/Platform/Midi/MidiInputParser.h"
#include "Source/controller/DeviceComponent.h"
#include "Source/controller/DeviceManager.h"
#include "Source/controller/DeviceServer.h"
#include "Source/controller/MappedController.h"

#include <alsa/asoundlib.h>
#include <benchmark/benchmark.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <vector>

namespace
{
// Measures MIDI input at several depths, from raw bytes in a parser to a finished event in a deck
// component. The two parser benchmarks share one generated stream and leave their last timings and
// counts in globals, from which main prints the ratio. The others drive process-wide singletons
// and static folders, so each sets these up before a controller is opened or found, and resets or
// shuts down what it used afterwards. Each of those also starts JUCE for itself, and its own
// thread acts as the message thread.
constexpr std::size_t kStreamBytes = 10 * 1024 * 1024;

// packetEnds holds ascending end offsets into bytes, each one past its packet's last byte; a
// packet starts where the one before ended, and the last end equals bytes.size().
struct Stream
{
    std::vector<std::uint8_t> bytes;
    std::vector<std::size_t> packetEnds;
};

Stream makeStream()
{
    Stream made;
    auto& bytes = made.bytes;
    // The loop can overshoot by at most one message of 600 bytes, so the extra 1024 avoids a
    // reallocation.
    bytes.reserve (kStreamBytes + 1024);
    std::mt19937 random (7);
    while (bytes.size() < kStreamBytes)
    {
        const std::size_t from = bytes.size();
        switch (random() % 6)
        {
            // Two notes in five bytes: the second, 0x40 0x00, has no status byte and relies on
            // running status.
            case 0: bytes.insert (bytes.end(), { 0x90, (std::uint8_t) (random() % 128), 0x7F, 0x40, 0x00 }); break;
            case 1: bytes.insert (bytes.end(), { 0xB0, 0x22, (std::uint8_t) (random() % 128) }); break;
            case 2: bytes.insert (bytes.end(), { 0xE1, 0x00, (std::uint8_t) (random() % 128) }); break;
            // A clock byte sits between the two data bytes of a note. MIDI allows this, and a
            // parser must deliver both messages.
            case 3: bytes.insert (bytes.end(), { 0x91, 0x0B, 0xF8, 0x7F }); break;
            case 4: bytes.push_back (0xF8); break;
            default:
            {
                const std::size_t length = 12 + random() % 589;
                bytes.push_back (0xF0);
                // Starts at 2 because 0xF0 and 0xF7 count towards the length: a length of 12 has
                // 10 data bytes. Data bytes stay below 128, so none can be taken for a status
                // byte.
                for (std::size_t i = 2; i < length; ++i)
                    bytes.push_back ((std::uint8_t) (random() % 128));
                bytes.push_back (0xF7);
            }
        }
        // A 600-byte message starting at 0 ends packets at 256, 512 and 600. The strict comparison
        // leaves a message of exactly 256 bytes as one packet instead of adding an empty second
        // one. Short messages never reach the first cut.
        for (std::size_t end = from + 256; end < bytes.size(); end += 256)
            made.packetEnds.push_back (end);
        made.packetEnds.push_back (bytes.size());
    }
    return made;
}

// Built on the first call and reused, so both parsers read identical bytes. The benchmarks call it
// before their timed loops, which keeps the generation out of the results.
const Stream& stream()
{
    static const auto made = makeStream();
    return made;
}

struct Counter : platform::MidiInputParser::Sink
{
    long messages = 0;
    void message (const std::uint8_t*, int, double) override { ++messages; }
};

// Overwritten by each iteration, so main reports the last one and not an average. A value stays 0
// when its benchmark did not run.
double oursSeconds = 0.0, alsaSeconds = 0.0;
long oursMessages = 0, alsaMessages = 0;

void parseOurs (benchmark::State& state)
{
    const auto& bytes = stream().bytes;
    const auto& ends = stream().packetEnds;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        // A new parser for each pass, so no running status or half-read message carries over from
        // the end of the stream to its start.
        platform::MidiInputParser parser;
        Counter counter;
        std::size_t at = 0;
        for (const auto end : ends)
        {
            // A long system-exclusive message arrives over several calls, so the parser has to
            // keep its state between them.
            parser.parse (bytes.data() + at, (int) (end - at), 0.0, counter);
            at = end;
        }
        oursSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        oursMessages = counter.messages;
        benchmark::DoNotOptimize (counter.messages);
    }
    state.SetBytesProcessed ((std::int64_t) state.iterations() * (std::int64_t) bytes.size());
}

void parseAlsa (benchmark::State& state)
{
    const auto& bytes = stream().bytes;
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        snd_midi_event_t* encoder = nullptr;
        // The buffer is larger than the longest message of 600 bytes. With a smaller one alsa-lib
        // would hand out long system-exclusive data as several events, and the counts would no
        // longer agree.
        snd_midi_event_new (1024, &encoder);
        long events = 0;
        snd_seq_event_t event;
        for (std::size_t at = 0; at < bytes.size();)
        {
            snd_seq_ev_clear (&event);
            // Stops after the first complete event and returns the bytes it took, so the loop
            // carries on from there. The five bytes of a running-status pair take two calls, using
            // 3 and then 2.
            const long used = snd_midi_event_encode (encoder, bytes.data() + at, (long) (bytes.size() - at), &event);
            // Without this, an error or a call that takes nothing would leave the position
            // unchanged or move it backwards.
            if (used <= 0)
                break;
            at += (std::size_t) used;
            // The type stays NONE when the input ran out before an event was complete.
            if (event.type != SND_SEQ_EVENT_NONE)
                ++events;
        }
        snd_midi_event_free (encoder);
        alsaSeconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        alsaMessages = events;
        benchmark::DoNotOptimize (events);
    }
    state.SetBytesProcessed ((std::int64_t) state.iterations() * (std::int64_t) bytes.size());
}

// Stands in for the play button of deck 1. It counts every event whatever its value, so a press
// and its release add 2 to presses.
struct Watcher : djplay::DeviceComponent
{
    Watcher() : DeviceComponent (1, "PlayPause", true) {}
    int presses = 0;
    double lastAtMs = 0.0;
    void eventBool (DeviceObject&, bool) override
    {
        ++presses;
        // Same clock as playedAt in loopbackLatency, so the two can be subtracted.
        lastAtMs = juce::Time::getMillisecondCounterHiRes();
    }
};

void loopbackLatency (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    // Points the documents folder at a temporary path, so mapping files in the user's own folder
    // play no part.
    platform::DocumentsFolder::set (juce::File::createTempFile ("dj-midi-bench").getChildFile ("Documents").getFullPathName());
    auto backend = std::make_unique<platform::LoopbackMidi>();
    // Ownership passes to MidiBackend below; this pointer is kept to add the device and play
    // notes.
    auto* midi = backend.get();
    platform::MidiBackend::set (std::move (backend));
    auto& registry = djplay::DeviceManager::getInstance();
    registry.initialize();
    midi->addDevice ("KZT-Tiko4");
    djplay::DeviceServer::getInstance().pollNow();
    Watcher watcher;
    auto* manager = juce::MessageManager::getInstance();
    // Runs the message loop long enough for the connection to be announced before the first note
    // is timed.
    manager->runDispatchLoopUntil (300); // announced

    std::vector<double> latencies;
    for (auto _ : state)
    {
        const int before = watcher.presses;
        const double playedAt = juce::Time::getMillisecondCounterHiRes();
        // Alternates press and release so that each note changes the button's state: velocity 0x7F
        // when the count is even, 0x00 when it is odd.
        midi->play ("KZT-Tiko4", std::vector<std::uint8_t> { 0x90, 0x0B, (std::uint8_t) (before % 2 == 0 ? 0x7F : 0x00) });
        // The event is delivered from inside the dispatch loop on this thread, so the loop has to
        // be run until the count moves.
        while (watcher.presses == before)
            manager->runDispatchLoopUntil (0);
        latencies.push_back (watcher.lastAtMs - playedAt);
    }
    registry.shutDownDevices();
    registry.clearDevices();
    djplay::DeviceServer::deleteInstance();
    std::sort (latencies.begin(), latencies.end());
    if (! latencies.empty())
    {
        state.counters["median_ms"] = latencies[latencies.size() / 2];
        // Index into the sorted times: 1000 notes give 500 for the median and 990 here.
        state.counters["p99_ms"] = latencies[std::min (latencies.size() - 1, latencies.size() * 99 / 100)];
        std::printf ("loopback message to component: median %.3f ms, p99 %.3f ms over %zu notes\n",
                     latencies[latencies.size() / 2],
                     latencies[std::min (latencies.size() - 1, latencies.size() * 99 / 100)], latencies.size());
    }
}
void controllerEventToComponent (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::createTempFile ("bench-event-map");
    folder.createDirectory();
    // The file name and the @file row carry the name the controller is opened with below. 903C is
    // the status and note of the press and release bytes sent in the loop.
    folder.getChildFile ("KZT-Bench.midi.csv")
        .replaceWithText ("@file,1,KZT-Bench\nPlayPause,Play,Button,,903C,913C,,,,903C,913C,,,,\n");
    // Has to come before the controller is opened, so that it finds this map.
    djplay::MidiMap::setBuiltInFolder (folder);
    std::vector<std::unique_ptr<djplay::DeviceComponent>> others;
    // Spread over decks 0 to 2 under names other than PlayPause, so they add to the lookup without
    // receiving the event.
    for (int i = 0; i < 400; ++i)
        others.push_back (std::make_unique<djplay::DeviceComponent> (i % 3, "Other" + juce::String (i), true));
    Watcher watcher;
    {
        // The output callback does nothing, as there is no device to light up. The enclosing block
        // ends the controller's life before the map folder is reset and deleted.
        djplay::MappedController controller ("KZT-Bench", [] (const std::uint8_t*, int) {});
        controller.open (false);
        const std::uint8_t press[] = { 0x90, 0x3C, 0x7F }, release[] = { 0x90, 0x3C, 0x00 };
        for (auto _ : state)
        {
            // Called directly instead of through a back-end, so this measures decoding and
            // dispatch without the message queue.
            controller.handleMidi (press, 3);
            controller.handleMidi (release, 3);
        }
        controller.close();
    }
    // Each iteration sends two events that must have arrived by now; a miscount fails the
    // benchmark, since its time would then cover less work than claimed.
    if (watcher.presses != 2 * (int) state.iterations())
        state.SkipWithError ("an event did not reach the component");
    state.SetItemsProcessed ((std::int64_t) state.iterations() * 2);
    djplay::MidiMap::setBuiltInFolder ({});
    folder.deleteRecursively();
}
} // namespace

// A user's mapping file of 100,000 rows for a controller of a new name
// (every key used about seven times over, so each row replaces an earlier
// one), found by the registry's own poll: the time until the controller is
// announced, and the longest the message thread went without serving its
// queue meanwhile.
void loadLargeUserMap (benchmark::State& state)
{
    constexpr int kRows = 100000;
    juce::ScopedJuceInitialiser_GUI juce;
    const auto documents = juce::File::createTempFile ("bench-documents");
    documents.createDirectory();
    platform::DocumentsFolder::set (documents.getFullPathName());
    juce::MemoryOutputStream text;
    text << "@file,1,KZT-Large\n";
    for (int i = 0; i < kRows; ++i)
    {
        // High byte 0x80 to 0xEF, low byte 0 to 127, which makes 14,336 different keys. Row 300
        // gives 0x80 + 2 and 44, written as 822C.
        const int key = ((0x80 + (i / 128) % 0x70) << 8) | (i % 128);
        text << "Row" << i << ",Play,Button,," << juce::String::toHexString (key).toUpperCase() << ",,,,,"
             << juce::String::toHexString (key).toUpperCase() << ",,,,,\n";
    }
    documents.getChildFile ("KZT-Large.midi.csv").replaceWithText (text.toString());

    auto backend = std::make_unique<platform::LoopbackMidi>();
    auto* midi = backend.get();
    platform::MidiBackend::set (std::move (backend));
    auto& registry = djplay::DeviceManager::getInstance();
    registry.initialize();
    struct Connected : djplay::DeviceManager::Listener
    {
        // Set from the dispatch loop below, which runs on this same thread, so a plain bool is
        // enough.
        bool connected = false;
        void deviceConnected (const juce::String&) override { connected = true; }
    } listener;
    registry.addListener (&listener);
    auto* manager = juce::MessageManager::getInstance();
    double longestStallMs = 0.0, connectMs = 0.0;
    for (auto _ : state)
    {
        listener.connected = false;
        const double start = juce::Time::getMillisecondCounterHiRes();
        midi->addDevice ("KZT-Large");
        // Leaves finding the device to the server's regular polling, so the wait for the next poll
        // is part of connect_ms.
        djplay::DeviceServer::getInstance().switchPolling (true);
        while (! listener.connected)
        {
            const double before = juce::Time::getMillisecondCounterHiRes();
            manager->runDispatchLoopUntil (1);
            // The loop was asked to run for 1 ms, so only the excess counts as a stall: a call
            // that took 31 ms gives 30.
            longestStallMs = std::max (longestStallMs, juce::Time::getMillisecondCounterHiRes() - before - 1.0);
        }
        connectMs = juce::Time::getMillisecondCounterHiRes() - start;
        // Unplugs the device and lets the removal be delivered, so a further iteration would start
        // unconnected. This comes after connectMs is taken, but still counts in the benchmark's
        // own time.
        djplay::DeviceServer::getInstance().switchPolling (false);
        midi->removeDevice ("KZT-Large");
        djplay::DeviceServer::getInstance().pollNow();
        manager->runDispatchLoopUntil (50);
    }
    // The listener is a local object, so it is taken off the registry before the shutdown.
    registry.removeListener (&listener);
    registry.shutDownDevices();
    registry.clearDevices();
    djplay::DeviceServer::deleteInstance();
    platform::DocumentsFolder::set ({});
    documents.deleteRecursively();
    state.counters["connect_ms"] = connectMs;
    state.counters["longest_stall_ms"] = longestStallMs;
    std::printf ("100,000-row user map: connected after %.0f ms, longest message-thread stall %.0f ms\n", connectMs,
                 longestStallMs);
}

BENCHMARK (parseOurs)->Unit (benchmark::kMillisecond)->Iterations (5);
BENCHMARK (parseAlsa)->Unit (benchmark::kMillisecond)->Iterations (5);
// With no fixed iteration count, the library may call this function several times with growing
// counts, and the whole setup is repeated each time.
BENCHMARK (controllerEventToComponent);
BENCHMARK (loopbackLatency)->Unit (benchmark::kMillisecond)->Iterations (1000);
BENCHMARK (loadLargeUserMap)->Unit (benchmark::kMillisecond)->Iterations (1);

int main (int argc, char** argv)
{
    benchmark::Initialize (&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // Both times are above 0 only if both parsers ran, so a filter that leaves one out also drops
    // this line and avoids a division by zero.
    if (oursSeconds > 0.0 && alsaSeconds > 0.0)
        std::printf ("10 MB stream: ours %.1f ms (%ld messages), alsa-lib %.1f ms (%ld events), ratio ours / alsa-lib %.2f\n",
                     oursSeconds * 1000.0, oursMessages, alsaSeconds * 1000.0, alsaMessages, oursSeconds / alsaSeconds);
    benchmark::Shutdown();
    return 0;
}

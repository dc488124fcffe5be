/*
 * Renders a known ramp through the output unit and its back-ends and compares what arrives with
 * what was sent. A typical test selects a back-end through AudioPlatform, takes a unit from
 * newUnit(), configures it with prepare(), starts it, and then looks at pulled blocks, a WAV file
 * or the counters in RampSource. The selected back-end, the shared AudioSession and the device's
 * LateBlockCounter are shared by the whole process, so a test that selects a back-end finishes by
 * calling useOffline with null arguments. The render callback holds a raw pointer to its
 * RampSource, so the source is declared before the unit and outlives it.
 */
#include "Source/Platform/AudioSession/AudioSession.h"
#include "Source/Platform/AudioUnit/AudioPlatform.h"
#include "Source/Platform/AudioUnit/FileAudioUnit.h"
#include "Source/Platform/AudioUnit/LateBlockCounter.h"
#include "Source/Platform/Foundation/RealtimeScheduling.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>

#include <sched.h>

using namespace platform;

namespace
{
// Interleaved, packed PCM with one frame per packet, so a packet and a frame have the same size:
// two channels give 4 bytes. The sample rate is not set here.
AudioStreamDescription sixteenBit (std::uint32_t channels)
{
    AudioStreamDescription f;
    f.formatId = kAudioFormatLinearPCM;
    f.formatFlags = kLinearPCMFormatFlagIsSignedInteger | kLinearPCMFormatFlagIsPacked;
    f.bitsPerChannel = 16;
    f.framesPerPacket = 1;
    f.channelsPerFrame = channels;
    f.bytesPerFrame = f.bytesPerPacket = 2 * channels;
    return f;
}

// Writes a ramp that continues across blocks: frame n holds n in every
// channel (wrapping at 32768), and counts the frames rendered.
struct RampSource
{
    // Static so that it can be handed over as a plain callback; refCon is the RampSource given to
    // setRenderCallback. Only the first buffer is written, which is enough because the stream is
    // interleaved.
    static AudioStatus render (void* refCon, AudioUnitRenderActionFlags*, const AudioTimeStamp*, std::uint32_t,
                            std::uint32_t frames, AudioBufferList* io)
    {
        auto& self = *static_cast<RampSource*> (refCon);
        auto* out = static_cast<std::int16_t*> (io->buffers[0].data);
        const auto channels = io->buffers[0].numberChannels;
        // The counter advances once per frame, so the channels of a frame hold the same value, and
        // it is kept between calls: a block of 100 and then one of 1000 hold 0 to 99 and 100 to
        // 1099.
        for (std::uint32_t f = 0; f < frames; ++f, ++self.next)
            for (std::uint32_t c = 0; c < channels; ++c)
                out[f * channels + c] = (std::int16_t) (self.next % 32768);
        // An argument of 0 asks about the caller, so this has to run inside the callback. It is
        // stored before framesRendered grows, so a test that has seen frames also sees the policy.
        self.policy.store (sched_getscheduler (0), std::memory_order_relaxed);
        self.framesRendered += frames;
        return kAudioNoError;
    }

    // Not atomic: only render() touches it. The two fields below are atomic because tests read
    // them while another thread may be rendering.
    std::int64_t next = 0;
    std::atomic<std::int64_t> framesRendered { 0 };
    std::atomic<int> policy { -1 }; // of the rendering thread
};

// Waits (10 s at most, however busy the machine) until `done` holds.
bool eventually (const std::function<bool()>& done)
{
    for (int i = 0; i < 10000 && ! done(); ++i)
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    // The condition is evaluated once more, so a change during the last sleep still counts. This
    // also means that it must stay true once it holds; a condition that flickers could be reported
    // as false.
    return done();
}

// Gives null when no component matches the description, which is what callers see when no back-end
// is installed.
std::unique_ptr<OutputAudioUnit> newUnit()
{
    AudioComponentDescription d { kAudioUnitType_Output, kAudioUnitSubType_RemoteIO, kAudioUnitManufacturer_Apple, 0, 0 };
    auto* component = AudioComponent::findNext (nullptr, d);
    std::unique_ptr<OutputAudioUnit> unit;
    if (component != nullptr)
        component->instantiate (unit);
    return unit;
}

// Returns void because the ASSERT macros need it. A failure here leaves only this function: it is
// recorded, but the calling test carries on. The format is set before initialize(), which refuses
// a unit that has not accepted one.
void prepare (OutputAudioUnit& unit, RampSource& source, std::uint32_t channels, std::uint32_t frames)
{
    ASSERT_EQ (unit.setStreamFormat (AudioUnitScope::input, 0, sixteenBit (channels)), kAudioNoError);
    ASSERT_EQ (unit.setRenderCallback (AudioUnitScope::input, 0, &RampSource::render, &source), kAudioNoError);
    ASSERT_EQ (unit.initialize(), kAudioNoError);
    ASSERT_EQ (unit.setMaximumFramesPerSlice (frames), kAudioNoError);
}
} // namespace

TEST (AudioComponent, TheOutputUnitExistsOnlyWithAnInstalledBackend)
{
    AudioComponent::install (nullptr);
    EXPECT_EQ (newUnit(), nullptr);

    AudioPlatform::useOffline (std::make_shared<ScriptedAudioSession>(), std::make_shared<OfflineAudioUnitBackend>());
    EXPECT_NE (newUnit(), nullptr);
    EXPECT_EQ (AudioPlatform::current(), AudioPlatform::Output::offline);

    // Differs from the description in newUnit() only in its subtype, so the search has to compare
    // the subtype too, not just the type and manufacturer.
    AudioComponentDescription other { kAudioUnitType_Output, fourCC ("vpio"), kAudioUnitManufacturer_Apple, 0, 0 };
    EXPECT_EQ (AudioComponent::findNext (nullptr, other), nullptr);
    AudioPlatform::useOffline (nullptr, nullptr);
}

TEST (OfflineAudioUnit, RendersOnlyWhileStarted)
{
    auto backend = std::make_shared<OfflineAudioUnitBackend>();
    AudioPlatform::useOffline (std::make_shared<ScriptedAudioSession>(), backend);
    auto unit = newUnit();
    RampSource source;
    prepare (*unit, source, 2, 256);

    // The back-end gives access to the unit that newUnit() made, and pull() returns the rendered
    // samples directly, so this test needs no sleeping or waiting.
    auto* offline = backend->getCurrentUnit();
    ASSERT_EQ (offline, unit.get());
    // Initialized but not yet started: nothing may be rendered, so the ramp still stands at 0 for
    // the first real pull.
    EXPECT_TRUE (offline->pull (64).empty());

    ASSERT_EQ (unit->start(), kAudioNoError);
    // Blocks of any size, larger than the maximum frames per slice included.
    const auto first = offline->pull (100);
    const auto second = offline->pull (1000);
    // Sizes count samples, not frames: 100 frames of two channels are 200 values.
    ASSERT_EQ (first.size(), 200u);
    ASSERT_EQ (second.size(), 2000u);
    // The first pull used up frames 0 to 99, so the second starts at 100. Index 1998 is the first
    // channel of its frame 999, which holds 100 + 999 = 1099. A gap or a repeat where a large pull
    // is split into slices would shift this value.
    EXPECT_EQ (second[0], 100);
    EXPECT_EQ (second[1998], 1099);

    unit->stop();
    EXPECT_TRUE (offline->pull (64).empty());
    // Destroying the unit must also clear the back-end's pointer to it. From here on `offline`
    // dangles and must not be used.
    unit.reset();
    EXPECT_EQ (backend->getCurrentUnit(), nullptr);
    AudioPlatform::useOffline (nullptr, nullptr);
}

TEST (OutputAudioUnit, RefusesStreamsOtherThanSixteenBitPcm)
{
    AudioPlatform::useOffline (std::make_shared<ScriptedAudioSession>(), std::make_shared<OfflineAudioUnitBackend>());
    auto unit = newUnit();
    auto floatFormat = sixteenBit (2);
    floatFormat.formatFlags = kLinearPCMFormatFlagIsFloat;
    floatFormat.bitsPerChannel = 32;
    EXPECT_EQ (unit->setStreamFormat (AudioUnitScope::input, 0, floatFormat), kAudioUnitErr_FormatNotSupported);
    // The refused format leaves the unit with none it can use, so initialize() fails for the same
    // reason, and start() then finds a unit that was never initialized.
    EXPECT_EQ (unit->initialize(), kAudioUnitErr_FormatNotSupported);
    EXPECT_EQ (unit->start(), kAudioUnitErr_Uninitialized);
    EXPECT_EQ (unit->setChannelMap (AudioUnitScope::output, 0, nullptr, 33), kAudio_ParamError);
    AudioPlatform::useOffline (nullptr, nullptr);
}

TEST (OutputAudioUnit, RefusesABlockAboveTheLargestSupported)
{
    AudioPlatform::useOffline (std::make_shared<ScriptedAudioSession>(), std::make_shared<OfflineAudioUnitBackend>());
    auto unit = newUnit();
    std::uint32_t frames = 0;
    // The limit itself is allowed; one frame more is not.
    ASSERT_EQ (unit->setMaximumFramesPerSlice (OutputAudioUnit::kLargestFramesPerSlice), kAudioNoError);
    EXPECT_EQ (unit->setMaximumFramesPerSlice (OutputAudioUnit::kLargestFramesPerSlice + 1), kAudio_ParamError);
    EXPECT_EQ (unit->setMaximumFramesPerSlice (1000000000), kAudio_ParamError);
    // Refused values must not replace the stored one, so the last accepted size is read back.
    unit->getMaximumFramesPerSlice (frames);
    EXPECT_EQ (frames, OutputAudioUnit::kLargestFramesPerSlice);
    AudioPlatform::useOffline (nullptr, nullptr);
}

TEST (OutputAudioUnit, ChannelMapFeedsHardwareChannelsFromStreamChannels)
{
    // Two stream frames of four channels: 1 2 3 4, 5 6 7 8.
    const std::int16_t stream[] = { 1, 2, 3, 4, 5, 6, 7, 8 };

    // In `map` the position stands for an output channel and the value for the stream channel that
    // feeds it, with -1 for silence. `offset` is the map position of the first hardware channel;
    // at -1 the map is ignored.
    struct Case
    {
        const char* name;
        std::vector<std::int32_t> map;
        int offset;
        int hardwareChannels;
        std::vector<std::int16_t> expected;
    };
    // Hardware channel h reads map[offset + h]. With offset 2 and the map -1 -1 0 1 2 3, channels
    // 0 to 3 read 0 1 2 3 and the first frame comes out as 1 2 3 4. With the map 2 3 0 the first
    // frame becomes 3 4 1 0, as the fourth channel has no entry. An entry of 6 points past the
    // four stream channels and also gives silence.
    const Case cases[] = {
        { "NoMapIsIdentity", {}, 0, 2, { 1, 2, 5, 6 } },
        { "DefaultDeviceIgnoresTheMap", { 3, 2 }, -1, 2, { 1, 2, 5, 6 } },
        { "SilentEntries", { 0, -1, 1, -1 }, 0, 4, { 1, 0, 2, 0, 5, 0, 6, 0 } },
        { "PortAfterTwoSpeakerChannels", { -1, -1, 0, 1, 2, 3 }, 2, 4, { 1, 2, 3, 4, 5, 6, 7, 8 } },
        { "SwappedCuePairAndShortMap", { 2, 3, 0 }, 0, 4, { 3, 4, 1, 0, 7, 8, 5, 0 } },
        { "ChannelTheStreamLacks", { 6, 0 }, 0, 2, { 0, 1, 0, 5 } },
    };

    for (const auto& c : cases)
    {
        // Filled with 99, a value found in neither the stream nor the results, so a silent channel
        // that is skipped instead of being set to 0 shows up.
        std::vector<std::int16_t> hardware ((size_t) (2 * c.hardwareChannels), 99);
        OutputAudioUnit::mapChannels (stream, 4, hardware.data(), c.hardwareChannels, c.map.data(), (int) c.map.size(),
                                      c.offset, 2);
        EXPECT_EQ (hardware, c.expected) << c.name;
    }
}

TEST (OutputAudioUnit, TheChannelMapIsReadWholeWhileItIsReplacedAndARefusalKeepsIt)
{
    platform::OfflineAudioUnit unit;
    // The maps differ in length as well as in content, so a read that mixes the two equals neither
    // of them.
    const std::vector<std::int32_t> a { 0, 1, 2, 3 }, b { 2, 3, 0, 1, -1, -1 };
    ASSERT_EQ (unit.setChannelMap (AudioUnitScope::output, 0, a.data(), (int) a.size()), kAudioNoError);

    std::atomic<bool> done { false };
    std::atomic<int> reads { 0 }, torn { 0 };
    std::thread reader ([&]
    {
        // Both conditions have to be met before the reader stops: the writer is done and at least
        // 1000 reads were made. A reader thread that starts late therefore still does its share of
        // checks.
        while (! done.load() || reads.load() < 1000)
        {
            const auto map = unit.getChannelMap();
            if (map != a && map != b && ! map.empty())
                ++torn;
            ++reads;
        }
    });
    for (int i = 0; i < 20000; ++i)
    {
        // Even rounds write b and odd rounds write a. The last round is 19999, so a is the map
        // that must remain afterwards.
        const auto& map = i % 2 == 0 ? b : a;
        ASSERT_EQ (unit.setChannelMap (AudioUnitScope::output, 0, map.data(), (int) map.size()), kAudioNoError);
    }
    done = true;
    reader.join();
    EXPECT_EQ (torn.load(), 0) << "of " << reads.load() << " reads";
    EXPECT_EQ (unit.getChannelMap(), a);

    // From here the unit answers a new map with this error, and the map it already holds has to
    // survive the refused call.
    unit.setChannelMapRefusal (kAudioUnitErr_CannotDoInCurrentContext);
    EXPECT_EQ (unit.setChannelMap (AudioUnitScope::output, 0, b.data(), (int) b.size()), kAudioUnitErr_CannotDoInCurrentContext);
    EXPECT_EQ (unit.getChannelMap(), a);
}

TEST (FileAudioUnit, WritesTheRenderedFramesToAWavFileInRealTime)
{
    auto session = std::make_shared<ScriptedAudioSession>();
    // Offers a single rate and prefers it, so the unit runs at 48000 Hz and the frame counts below
    // can be worked out.
    session->setHardwareSampleRates ({ 48000.0 });
    session->setPreferredSampleRate (48000.0, nullptr);
    const auto file = juce::File::createTempFile (".wav");
    AudioPlatform::useWavFile (file);
    AudioSession::shared().install (session); // the test's rate

    RampSource source;
    {
        // The unit lives in an inner scope so that it is destroyed, and done with the file, before
        // the file is read back.
        auto unit = newUnit();
        ASSERT_NE (unit, nullptr);
        prepare (*unit, source, 2, 480);
        const auto started = juce::Time::getMillisecondCounterHiRes();
        ASSERT_EQ (unit->start(), kAudioNoError);
        std::this_thread::sleep_for (std::chrono::milliseconds (300));
        unit->stop();
        // The elapsed time is measured because a sleep may last longer than asked. For exactly 0.3
        // s the limits below are 14400 * 1.5 + 960 = 22560 and 14400 * 0.5 = 7200 frames; the 960
        // leaves room for two blocks of 480.
        const auto seconds = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

        // Paced by the clock, not as fast as it can.
        EXPECT_LT (source.framesRendered.load(), (std::int64_t) (48000.0 * seconds * 1.5) + 960);
        EXPECT_GT (source.framesRendered.load(), (std::int64_t) (48000.0 * seconds * 0.5));
    }

    juce::WavAudioFormat wav;
    // The reader takes ownership of the stream, hence release(). The final argument has the stream
    // deleted if no reader can be made.
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    EXPECT_EQ (reader->sampleRate, 48000.0);
    EXPECT_EQ (reader->numChannels, 2u);
    EXPECT_EQ (reader->bitsPerSample, 16u);
    // Equal counts show that stopping loses no frame that was already rendered.
    EXPECT_EQ (reader->lengthInSamples, source.framesRendered.load());

    juce::AudioBuffer<float> written (2, (int) reader->lengthInSamples);
    reader->read (&written, 0, written.getNumSamples(), 0, true, true);
    // The reader delivers floats scaled to the range -1 to 1; multiplying by 32768 brings back the
    // 16-bit value, so 100 is read as 100 / 32768 and compared as 100.
    for (int f = 0; f < written.getNumSamples(); ++f)
        ASSERT_EQ (juce::roundToInt (written.getSample (1, f) * 32768.0f), f % 32768) << "frame " << f;

    // The reader keeps the file open, so it goes before the file is deleted.
    reader.reset();
    file.deleteFile();
    AudioPlatform::useOffline (nullptr, nullptr);
}

// The disk fills while the output is written: the file keeps the frames
// before the failure, in order, and every frame rendered after them is
// counted as lost, which the late-block report tells.
TEST (FileAudioUnit, FramesThatNeverReachAFullDiskAreCountedAsLost)
{
    auto session = std::make_shared<ScriptedAudioSession>();
    session->setHardwareSampleRates ({ 48000.0 });
    session->setPreferredSampleRate (48000.0, nullptr);
    const auto file = juce::File::createTempFile (".wav");
    AudioPlatform::useWavFile (file);
    AudioSession::shared().install (session);

    auto& counter = LateBlockCounter::device();
    // The counter belongs to the process and may already hold losses from other tests, so only the
    // difference from this reading is judged.
    const auto before = counter.read();
    RampSource source;
    {
        // About a fifth of a second of 16-bit stereo at 48 kHz.
        const testkit::FileSizeLimit fullAt (40000);
        // Declared after the limit and so destroyed before it, which keeps the limit in force
        // during the unit's last writes.
        auto unit = newUnit();
        ASSERT_NE (unit, nullptr);
        prepare (*unit, source, 2, 480);
        ASSERT_EQ (unit->start(), kAudioNoError);
        // Half a second: more than twice what the file may hold.
        ASSERT_TRUE (eventually ([&] { return source.framesRendered.load() >= 48000 / 2; }));
        unit->stop();
    } // the unit flushes its queue and closes the file before the limit goes

    // Read only after the unit is gone, so that frames still queued at stop() are included in the
    // count.
    const auto counts = LateBlockCounter::since (before, counter.read());
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));
    ASSERT_NE (reader, nullptr);
    const auto held = reader->lengthInSamples;
    EXPECT_GT (held, 0);
    // A header of 44 bytes and 4 bytes per frame: 9989 frames would fill the 40000 bytes exactly.
    // The equality also shows that the length in the header matches the data, with no partial
    // frame at the end.
    EXPECT_EQ (44 + held * 4, file.getSize());
    // Each rendered frame is either in the file or counted as lost, never both and never neither.
    EXPECT_EQ ((std::int64_t) counts.lostFrames + held, source.framesRendered.load());
    EXPECT_NE (LateBlockCounter::describe (counts).find (std::to_string (counts.lostFrames) + " frames lost from the output file"),
               std::string::npos) << LateBlockCounter::describe (counts);

    juce::AudioBuffer<float> written (2, (int) held);
    reader->read (&written, 0, (int) held, 0, true, true);
    // The kept frames must be the start of the ramp without a gap: a block written after a dropped
    // one would break the sequence here.
    for (int f = 0; f < (int) held; ++f)
        ASSERT_EQ (juce::roundToInt (written.getSample (1, f) * 32768.0f), f % 32768) << "frame " << f;

    reader.reset();
    file.deleteFile();
    AudioPlatform::useOffline (nullptr, nullptr);
}

TEST (AudioPlatform, NullOutputRendersWithoutAFile)
{
    AudioPlatform::useNullOutput();
    EXPECT_EQ (AudioPlatform::current(), AudioPlatform::Output::null);
    // Choosing the null output also changes what the shared session reports: one output port with
    // two channels.
    const auto route = AudioSession::shared().getCurrentRoute();
    ASSERT_EQ (route.outputs.size(), 1u);
    EXPECT_EQ (route.outputs[0].portName, "Null Output");
    EXPECT_EQ (route.outputs[0].channels.size(), 2u);

    RampSource source;
    auto unit = newUnit();
    prepare (*unit, source, 2, 256);
    ASSERT_EQ (unit->start(), kAudioNoError);
    // A block of 256 frames at 44.1 kHz lasts about 5.8 ms, so this leaves time for several, while
    // the check below asks only for one.
    std::this_thread::sleep_for (std::chrono::milliseconds (50));
    unit->stop();
    EXPECT_GT (source.framesRendered.load(), 0);
    AudioPlatform::useOffline (nullptr, nullptr);
}

TEST (AudioPlatform, AlsaIsChosenOnlyWhenItsDeviceOpens)
{
    juce::String whyNot;
    // Whether the device opens depends on the machine, so both outcomes pass as long as they are
    // consistent: a session with outputs, or a reason for the failure.
    if (AudioPlatform::useAlsa (&whyNot))
    {
        EXPECT_EQ (AudioPlatform::current(), AudioPlatform::Output::alsa);
        EXPECT_FALSE (AudioSession::shared().getCurrentRoute().outputs.empty());
    }
    else
    {
        // Which device, and why it did not open.
        EXPECT_TRUE (whyNot.contains ("ALSA device \"default\"")) << whyNot;
    }
    AudioPlatform::useOffline (nullptr, nullptr);
}

TEST (AudioPlatform, NullOutputRendersAtRealtimePriorityOrSaysWhyNot)
{
    AudioPlatform::useNullOutput();
    for (const bool refused : { false, true })
    {
        SCOPED_TRACE (refused ? "refused" : "allowed");
        // Set before enable(), whose report has to reflect the refusal. Both passes use the same
        // null output.
        RealtimeScheduling::refuseForTesting (refused);
        const auto report = RealtimeScheduling::enable();
        EXPECT_EQ (RealtimeScheduling::audioPriority(), report.granted ? report.priority : 0);

        RampSource source;
        auto unit = newUnit();
        prepare (*unit, source, 2, 256);
        ASSERT_EQ (unit->start(), kAudioNoError);
        // The engine renders either way.
        EXPECT_TRUE (eventually ([&] { return source.framesRendered.load() >= 2 * 256; }));
        unit->stop();
        // The policy reported for the audio thread must be the one that render() saw from inside
        // that thread.
        EXPECT_EQ (RealtimeScheduling::audioThreadPolicy(), source.policy.load());

        if (refused)
        {
            EXPECT_FALSE (report.granted);
            EXPECT_NE (report.line.find ("refused"), std::string::npos) << report.line;
            EXPECT_NE (report.line.find ("/etc/security/limits.d/"), std::string::npos) << report.line;
            // SCHED_OTHER is the ordinary time-sharing policy, so a refusal costs the priority but
            // not the sound.
            EXPECT_EQ (source.policy.load(), SCHED_OTHER);
        }
        else if (report.granted)
            EXPECT_EQ (source.policy.load(), SCHED_FIFO) << report.line;
        else
            std::printf ("real-time scheduling is not allowed here: %s\n", report.line.c_str());
    }
    // Both settings outlive this test, so they are undone here; otherwise later tests would run
    // under them.
    RealtimeScheduling::refuseForTesting (false);
    RealtimeScheduling::disable();
    AudioPlatform::useOffline (nullptr, nullptr);
}

TEST (AudioPlatform, NullOutputCountsABlockStalledPastItsDeadline)
{
    AudioPlatform::useNullOutput();
    RampSource source;
    auto unit = newUnit();
    prepare (*unit, source, 2, 256);
    ASSERT_EQ (unit->start(), kAudioNoError);
    // Waits for the first block, so that the start-up of the output is over before the measurement
    // begins.
    ASSERT_TRUE (eventually ([&] { return source.framesRendered.load() > 0; }));

    auto& counter = LateBlockCounter::device();
    // The longest stall is a maximum, not a running sum, so subtracting an earlier reading cannot
    // remove an old one. It has to be restarted before the snapshot.
    counter.restartLongestStall();
    const auto before = counter.read();
    // Ten periods of 256 frames at 44.1 kHz. A busy machine can make an
    // ordinary block late before the stalled one, so wait for the stall
    // itself to be counted, not for any overrun.
    counter.stallNextBlockForTesting (58);
    // An overrun alone could come from an ordinary late block, so the length is checked as well.
    // One period is 256 / 44100 s, about 5.8 ms, rounded up to 5.9, which puts the threshold at
    // 52.1 ms.
    EXPECT_TRUE (eventually ([&] {
        const auto now = counter.read();
        return now.overruns > before.overruns && now.longestStallMs >= 58.0 - 5.9;
    }));
    unit->stop();

    const auto after = LateBlockCounter::since (before, counter.read());
    EXPECT_GE (after.late, 1u);
    EXPECT_GE (after.overruns, 1u);
    // The block after the stall started at least the stall minus its own
    // period late.
    EXPECT_GE (after.longestStallMs, 58.0 - 5.9);
    EXPECT_NE (LateBlockCounter::describe (after).find ("longer than a block"), std::string::npos);
    AudioPlatform::useOffline (nullptr, nullptr);
}

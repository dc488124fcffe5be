// A recording whose process is killed: djmix records a known mix in real
// time and is SIGKILLed five seconds in; what it leaves must open and hold
// the audio up to its last flush.
#include "AacDecode.h"
#include "RecordingTestSupport.h"

#include "support/Signals.h"
#include "support/TemporaryFolder.h"
#include "support/ToolProcess.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <chrono>
#include <functional>
#include <cmath>
#include <thread>

namespace
{
using namespace rectest;
constexpr int kCrashRate = 44100;
constexpr int kCrashFadeIn = 146;

juce::File writeTrack (const testkit::TemporaryFolder& folder)
{
    const auto file = folder.file ("track.wav");
    const auto left = testkit::sine (440.0, kCrashRate, 30 * kCrashRate, 0.5);
    const auto right = testkit::sine (660.0, kCrashRate, 30 * kCrashRate, 0.4);
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (
        wav.createWriterFor (new juce::FileOutputStream (file), kCrashRate, 2, 16, {}, 0));
    const float* channels[] = { left.data(), right.data() };
    writer->writeFromFloatArrays (channels, 2, (int) left.size());
    return file;
}

struct SndfileAudio
{
    bool opened = false;
    int rate = 0;
    int channels = 0;
    std::vector<float> interleaved;
};

SndfileAudio readWithSndfile (const juce::File& file)
{
    SndfileAudio audio;
    SF_INFO info {};
    SNDFILE* handle = sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &info);
    if (handle == nullptr)
        return audio;
    audio.opened = true;
    audio.rate = info.samplerate;
    audio.channels = info.channels;
    audio.interleaved.resize ((std::size_t) (info.frames * info.channels));
    audio.interleaved.resize ((std::size_t) (sf_readf_float (handle, audio.interleaved.data(), info.frames) * info.channels));
    sf_close (handle);
    return audio;
}

// Frames the file's header announces (sndfile reads only the header); 0
// while it does not open.
juce::int64 announcedFrames (const juce::File& file)
{
    SF_INFO info {};
    SNDFILE* handle = sf_open (file.getFullPathName().toRawUTF8(), SFM_READ, &info);
    if (handle == nullptr)
        return 0;
    sf_close (handle);
    return info.frames;
}

// Starts djmix recording `record` in real time and kills it once `enough`
// holds of the file (on a loaded machine the render falls behind real time
// and the header's refresh behind the data, so the test waits for what it
// reads afterwards, never for a time).
bool recordAndKill (const juce::File& script, const juce::File& out, const juce::File& record,
                    const std::function<bool()>& enough)
{
    juce::ChildProcess child;
    if (! child.start (juce::StringArray { DJMIX_PATH, script.getFullPathName(), out.getFullPathName(), "--length-ms",
                                           "20000", "--record", record.getFullPathName(), "--realtime" },
                       0))
        return false;
    while (child.isRunning() && ! (record.exists() && enough()))
        std::this_thread::sleep_for (std::chrono::milliseconds (20));
    const bool killed = child.isRunning() && child.kill();
    child.waitForProcessToFinish (10000);
    return killed;
}

TEST (RecordingCrash, AKilledRecordingLeavesWhatWasFlushed)
{
    testkit::TemporaryFolder folder;
    const auto track = writeTrack (folder);
    const auto script = folder.file ("mix.txt");
    script.replaceWithText ("0 deck1 load " + track.getFullPathName() + "\n0 deck1 play\n");

    // The mix the recorder is given, rendered once to the end.
    const auto reference = folder.file ("reference.wav");
    const auto full = testkit::runTool (DJMIX_PATH, { script.getFullPathName(), reference.getFullPathName(),
                                                      "--length-ms", "8000" }, 120000);
    ASSERT_EQ (full.exitCode, 0) << full.output;
    const auto mix = readWav (reference);
    ASSERT_EQ (mix.getNumSamples(), 8 * kCrashRate);

    const auto wav = folder.file ("killed.wav");
    // Killed once the header announces 4.5 s.
    ASSERT_TRUE (recordAndKill (script, folder.file ("never.wav"), wav,
                                [&] { return announcedFrames (wav) >= (juce::int64) (4.5 * kCrashRate); }));

    const auto viaSndfile = readWithSndfile (wav);
    ASSERT_TRUE (viaSndfile.opened);
    EXPECT_EQ (viaSndfile.rate, kCrashRate);
    ASSERT_EQ (viaSndfile.channels, 2);
    const int frames = (int) viaSndfile.interleaved.size() / 2;
    EXPECT_GE (frames, 4 * kCrashRate);

    const auto viaJuce = readWav (wav);
    EXPECT_EQ (viaJuce.getNumSamples(), frames);

    const int compared = std::min (frames, mix.getNumSamples());
    float largest = 0.0f;
    for (int i = kCrashFadeIn; i < compared; ++i)
        for (int c = 0; c < 2; ++c)
            largest = std::max (largest, std::fabs (viaSndfile.interleaved[(std::size_t) (2 * i + c)] - mix.getSample (c, i)));
    EXPECT_LE (largest, 1.0f / 32768.0f);

    const auto aac = folder.file ("killed.m4a");
    // Killed once 4.5 s of fragments decode (looked at from about 4.8 s of
    // data at 192 kb/s on).
    ASSERT_TRUE (recordAndKill (script, folder.file ("never2.wav"), aac, [&] {
        return aac.getSize() >= (juce::int64) (4.8 * 24000) && decodeAac (aac).left.size() >= (std::size_t) (4.5 * kCrashRate);
    }));
    const auto decoded = decodeAac (aac);
    ASSERT_TRUE (decoded.opened);
    EXPECT_GE (decoded.left.size(), 4u * kCrashRate);
    EXPECT_NEAR (testkit::peakFrequency (decoded.left.data() + kCrashRate, 65536, kCrashRate), 440.0, 1.0);
}

} // namespace

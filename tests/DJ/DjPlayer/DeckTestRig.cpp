/*
 * Drives two decks block by block on the calling thread, so that tests get repeatable audio
 * without a sound device. Tracks are written to a temporary folder, loaded by script command or
 * directly with a beat grid, and then rendered. Before each block the rig waits for buffering;
 * after it, it waits for the stretch workers and delivers notifications, so a test sees a settled
 * state between blocks.
 */
#include "DeckTestRig.h"

#include "Audio/AudioSource/paging/PagingTestSupport.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/DjPlayerAudioSourceInfo.h"
#include "Source/Audio/AudioSource/PagingAudioSource.h"
#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"
#include "Source/DJ/DjPlayer/Unit/Core/DjPlayerCore.h"

#include "Source/Common/Tools/SystemThreadIdentifier.h"

#include <gtest/gtest.h>

#include <cmath>

namespace decktest
{

namespace
{
// Builds the configuration as one value so that the constructor can set it in its initialiser
// list, before the renderer is made from it.
vqxfrm::DjPlayerConfig configWith (vqxfrm::AudioThreadCallbacker* carrier, bool timecode)
{
    vqxfrm::DjPlayerConfig config;
    config.notificationCarrier = carrier;
    config.dvsSwitch = timecode;
    return config;
}
} // namespace

DeckRig::DeckRig (int blockFrames, vqxfrm::AudioThreadCallbacker* carrier, bool timecode)
    : config (configWith (carrier, timecode)), block (blockFrames), renderer (config, blockFrames), runner (renderer)
{
    // Registers the constructing thread as the audio thread, so a rig must be rendered on the
    // thread that created it.
    vqxfrm::SystemThreadIdentifier::setAudioThreadId();
}

DeckRig::DeckRig (const vqxfrm::DjPlayerConfig& deckConfig, int blockFrames)
    : config (deckConfig), block (blockFrames), renderer (config, blockFrames), runner (renderer)
{
    vqxfrm::SystemThreadIdentifier::setAudioThreadId();
}

// Members go in reverse order of declaration: runner, then renderer, then the folder last, so the
// tracks outlive the decks that read them.
DeckRig::~DeckRig() = default;

std::string DeckRig::writeSamples (const std::string& name, const std::vector<float>& mono)
{
    std::vector<std::int32_t> samples;
    samples.reserve (mono.size() * 2);
    for (float x : mono)
    {
        // Clamping comes first so that a sample beyond full scale saturates and does not overflow
        // 16 bits: 1.5 becomes 32767, and 0.5 becomes 16384 after rounding.
        const auto value = static_cast<std::int32_t> (std::lround (std::clamp (x, -1.0f, 1.0f) * 32767.0f));
        samples.push_back (value);
        samples.push_back (value);
    }
    return pagingtest::writeTrack (folder, name, pagingtest::FileKind::wav, 44100, samples).getFullPathName().toStdString();
}

std::string DeckRig::writeSine (const std::string& name, double frequency, double seconds, double amplitude)
{
    // The length is cut to whole frames: 5 s gives 220500.
    const auto frames = static_cast<std::size_t> (seconds * 44100.0);
    std::vector<float> mono (frames);
    for (std::size_t i = 0; i < frames; ++i)
        mono[i] = static_cast<float> (amplitude * std::sin (2.0 * M_PI * frequency * static_cast<double> (i) / 44100.0));
    return writeSamples (name, mono);
}

// Applies the commands at once in script order; the time on each line is not used. A failed
// assertion leaves only this function, so later commands are dropped while the calling test
// carries on.
void DeckRig::command (const std::string& lines)
{
    const auto script = vqxfrm::parseMixScript (lines);
    ASSERT_TRUE (script.ok()) << script.error;
    for (const auto& c : script.commands)
    {
        std::string error;
        ASSERT_TRUE (vqxfrm::applyMixCommand (c, renderer.getDeck (c.deck), error)) << error;
    }
}

void DeckRig::render (int count, std::vector<float>* left, const std::function<void (int)>& afterBlock)
{
    std::vector<float> l (static_cast<std::size_t> (block)), r (static_cast<std::size_t> (block));
    for (int i = 0; i < count; ++i)
    {
        std::string error;
        // Waiting here keeps the result independent of how fast the loader thread runs.
        ASSERT_TRUE (runner.waitForBuffering (error)) << error;
        renderer.renderBlock (l.data(), r.data());
        // The workers finish before notifications go out, and the callback comes last, so it sees
        // the effects of the block that has just ended.
        runner.waitForStretchWorkers();
        runner.deliverNotifications();
        if (left != nullptr)
            left->insert (left->end(), l.begin(), l.end());
        if (afterBlock)
            afterBlock (i);
    }
}

void DeckRig::renderEach (int count, std::vector<float>& first, std::vector<float>& second,
                          const std::function<void (int)>& afterBlock)
{
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    for (int i = 0; i < count; ++i)
    {
        std::string error;
        ASSERT_TRUE (runner.waitForBuffering (error)) << error;
        // Sync runs once per block, before either deck, so both decks render from the same sync
        // state.
        renderer.runSyncManager();
        for (int d = 0; d < 2; ++d)
        {
            renderer.getDeck (d).processBlock (buffer, midi);
            // Both decks share one buffer, so the left channel must be copied out before the next
            // deck overwrites it.
            auto& out = d == 0 ? first : second;
            out.insert (out.end(), buffer.getReadPointer (0), buffer.getReadPointer (0) + block);
        }
        runner.waitForStretchWorkers();
        runner.deliverNotifications();
        if (afterBlock)
            afterBlock (i);
    }
}

void DeckRig::loadGridded (int index, const std::string& path, double bpm, int beats)
{
    auto& deck = renderer.getDeck (index);
    vqxfrm::StereoAudioSourcePtr<vqxfrm::PagingAudioSource> source (
        deck.getConfig().createAudioSource (deck.getCore().getOutputSampleRate(), -1));
    ASSERT_NE (source.get(), nullptr);
    // A failed load returns here, before the deck is asked to take the source.
    ASSERT_TRUE (source->load (juce::String::fromUTF8 (path.c_str()), &vqxfrm::AudioReaderFactory::getInstance(), nullptr));
    vqxfrm::DjPlayerAudioSourceInfo info;
    info.location = juce::String::fromUTF8 (path.c_str());
    info.tempo = static_cast<float> (bpm);
    if (beats > 0)
        info.beatGridData = new SteadyBeatGrid (bpm, beats);
    deck.getCore().reqSetAudioSource (nullptr, source.get(), info, true, nullptr);
    // Two blocks pass before the caller gets control, 1024 frames at the default size, which
    // matters to tests that count frames.
    render (2);
}

std::vector<float> DeckRig::runScript (const std::string& text, double lengthMs,
                                       const std::function<void (std::int64_t)>& afterBlock)
{
    std::vector<float> left;
    // The callback is installed for this run only and cleared afterwards, since it may refer to
    // locals of the caller that are gone by a later run.
    runner.afterBlock = afterBlock;
    std::string error;
    const bool ok = runner.run (vqxfrm::parseMixScript (text), lengthMs,
                                [&] (const float* l, const float*, int frames) {
                                    left.insert (left.end(), l, l + frames);
                                    return true;
                                },
                                error);
    runner.afterBlock = nullptr;
    // A function that returns a value cannot use a fatal assertion, so on failure the test is
    // marked failed and the audio gathered so far is still returned.
    EXPECT_TRUE (ok) << error;
    return left;
}

} // namespace decktest

/*
 * Runs the DJ system on an offline output, one block at a time, at the pace of the calling test.
 * The constructor installs the scripted session and offline backend, gets an engine and opens the
 * device. After that render drives everything: it waits for buffered audio, pulls a block through
 * the device, then lets the stretch workers finish and delivers notifications. Loading a deck also
 * goes through render, and the destructor takes the parts down in reverse.
 */
#include "EngineTestRig.h"

#include "Source/engine/DjEngineIF.h"
#include "tools/djmix/UniformBeatGrid.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/DjPlayerAudioSourceInfo.h"
#include "Source/Common/Tools/SystemThreadIdentifier.h"
#include "Source/DJ/DjPlayer/IDjPlayerState.h"
#include "Source/DJ/DjPlayer/Unit/DjPlayerUnit.h"
#include "Source/mixer/DjMixerUnit.h"
#include "Source/Platform/AudioSession/ScriptedAudioSession.h"
#include "Source/Platform/AudioUnit/AudioPlatform.h"
#include "Source/Platform/AudioUnit/OfflineAudioUnit.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace enginetest
{

EngineRig::EngineRig (int blockFrames, bool routeMaster, bool throughFacade, bool connectDevice)
    : block (blockFrames),
      facade (throughFacade),
      session (std::make_shared<platform::ScriptedAudioSession>()),
      units (std::make_shared<platform::OfflineAudioUnitBackend>()),
      frames ((size_t) blockFrames * 2)
{
    session->setHardwareSampleRates ({ 44100.0 });
    session->setFixedIOBufferFrames (blockFrames);
    // Comes before the engine is made, so that the engine finds the offline platform when it opens
    // its device.
    platform::AudioPlatform::useOffline (session, units);

    if (facade)
        engine = djengine::DjEngineIF::getInstance()->getSystem();
    else
    {
        // ownedEngine stays null in the facade case; engine points to the system either way and
        // owns nothing.
        ownedEngine = std::make_unique<vqxfrm::TessaloomDjMobileSystem>();
        engine = ownedEngine.get();
    }
    if (routeMaster)
        engine->setMasterChannels (0, 1);
    if (connectDevice)
    {
        engine->connectToDevice();
        unit = units->getCurrentUnit();
    }
    // The device gave the graph its channels: the routing follows them.
    if (routeMaster)
        engine->reConnect();
    // Made last, since the runner reaches the decks and mixer through this rig and so needs engine
    // to be set.
    mixRunner = std::make_unique<vqxfrm::MixRunner> (*this);
}

EngineRig::~EngineRig()
{
    // The runner refers back to the rig and its engine, so it goes first.
    mixRunner.reset();
    // The rig's thread rendered as the audio thread: from here on what is
    // released is deleted at once, not handed to the audio thread's deleter.
    vqxfrm::SystemThreadIdentifier::clearAudioThreadId();
    ownedEngine.reset();
    if (facade)
        djengine::DjEngineIF::deleteInstance();
}

bool EngineRig::renderBlock (float* left, float* right)
{
    // The device makes a new output unit when it is opened again (the
    // application's start lays the output out anew).
    if (unit != nullptr)
        unit = units->getCurrentUnit();
    // With connectDevice false the unit stays null, so every render of one block or more returns
    // false. The frames buffer holds exactly one interleaved stereo block.
    if (unit == nullptr || unit->pull ((std::uint32_t) block, frames.data()) != platform::kAudioNoError)
        return false;
    for (int i = 0; i < block; ++i)
    {
        // Dividing by 32768 maps -32768 to -1.0 and 32767 to just under 1.0.
        left[i] = frames[(size_t) (2 * i)] / 32768.0f;
        right[i] = frames[(size_t) (2 * i + 1)] / 32768.0f;
    }
    return true;
}

// Stops at the first block that fails; blocks already appended to left and right stay there, and
// the error text is dropped. The meter timer runs on every sixth block, about 35 ms at 256 frames,
// counted across calls.
bool EngineRig::render (int blocks, std::vector<float>* left, std::vector<float>* right)
{
    std::vector<float> l ((size_t) block), r ((size_t) block);
    std::string error;
    for (int b = 0; b < blocks; ++b)
    {
        if (! mixRunner->waitForBuffering (error) || ! renderBlock (l.data(), r.data()))
            return false;
        mixRunner->waitForStretchWorkers();
        mixRunner->deliverNotifications();
        // The mixer's meter timer, as the message loop would run it.
        if (auto* mixer = engine->getMixer(); mixer != nullptr && (++blocksRendered % 6) == 0)
            mixer->timerCallback (vqxfrm::DjMixerUnit::kMeterTimer);
        if (left != nullptr)
            left->insert (left->end(), l.begin(), l.end());
        if (right != nullptr)
            right->insert (right->end(), r.begin(), r.end());
    }
    return true;
}

bool EngineRig::renderMs (double ms, std::vector<float>* left, std::vector<float>* right)
{
    // Rounds up to whole blocks: 300 ms is 13230 frames, or 51.7 blocks of 256, so 52 are
    // rendered.
    return render ((int) std::ceil (ms * 44.1 / block), left, right);
}

std::string EngineRig::writeTrack (const std::string& name, const std::vector<float>& mono)
{
    const auto file = folder.file (name);
    juce::WavAudioFormat wav;
    auto stream = file.createOutputStream();
    // The writer takes over the released stream and deletes it.
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.release(), 44100.0, 2, 16, {}, 0));
    juce::AudioBuffer<float> buffer (2, (int) mono.size());
    buffer.copyFrom (0, 0, mono.data(), (int) mono.size());
    buffer.copyFrom (1, 0, mono.data(), (int) mono.size());
    writer->writeFromAudioSampleBuffer (buffer, 0, buffer.getNumSamples());
    // Destroying the writer completes the WAV file, which must happen before the path is handed
    // out for reading.
    writer.reset();
    return file.getFullPathName().toStdString();
}

// A failed ASSERT leaves only this function; the calling test goes on unless it checks for the
// failure itself.
void EngineRig::loadDeck (int deck, const std::string& path, double bpm)
{
    vqxfrm::DjPlayerAudioSourceInfoPtr info (new vqxfrm::DjPlayerAudioSourceInfo());
    info->location = juce::String::fromUTF8 (path.c_str());
    info->tempo = (float) bpm;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    // Opened just to measure the track, since the beat grid needs its length in milliseconds.
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (juce::File (info->location)));
    ASSERT_NE (reader, nullptr) << path;
    const double lengthMs = (double) reader->lengthInSamples * 1000.0 / reader->sampleRate;
    info->beatGridData = new vqxfrm::UniformBeatGrid (bpm, 0.0, vqxfrm::UniformBeatGrid::beatsIn (lengthMs, bpm, 0.0));
    auto& control = engine->getDeck (deck)->getControl();
    ASSERT_NE (control.load (nullptr, info.get(), nullptr), 0);
    auto* state = control.refDjPlayerState();
    // Rendering goes on while the deck loads, and the short sleep leaves time to other threads. It
    // gives up after 2000 blocks.
    for (int i = 0; i < 2000 && (state->getPlayMode() & vqxfrm::IDjPlayerState::kTrackLoaded) == 0; ++i)
    {
        ASSERT_TRUE (render (1));
        std::this_thread::sleep_for (std::chrono::milliseconds (1));
    }
    ASSERT_NE (state->getPlayMode() & vqxfrm::IDjPlayerState::kTrackLoaded, 0u) << "the deck never loaded " << path;
}

} // namespace enginetest

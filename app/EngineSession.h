#pragma once

#include "Source/Audio/AudioGraph/IAudioProcessUnit.h"
#include "Source/Platform/AudioUnit/LateBlockCounter.h"
#include "Source/recording/RecordingTypes.h"

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace djengine
{
class DjEngineIF;
}

namespace vqxfrm
{

class AbstractFxUnit;
class PreviewPlayerUnit;

// Counts the frames the graph renders (a post-render client), so that a
// command can wait for rendered audio rather than wall-clock time.
class RenderedFrameCounter : public IAudioProcessUnit
{
public:
    RenderedFrameCounter() { setPlayConfigDetails (0, 0, 44100.0, 256); }
    void prepareToPlay (double, int) override {}
    using IAudioProcessUnit::processBlock;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&) override
    {
        frames.fetch_add (buffer.getNumSamples(), std::memory_order_release);
    }
    std::int64_t getFrames() const noexcept { return frames.load (std::memory_order_acquire); }

private:
    std::atomic<std::int64_t> frames { 0 };
};

// The engine as the running application drives it until screens and
// controllers exist: it makes the engine calls of the UI side itself (the
// master on device outputs 0/1; the recorder with 10 MiB kept free, gain
// -9..+21 dB at +6 dB; a colour unit in mixer row 0 and a beat unit in row 2
// for each deck channel) and carries out command lines, one reply each:
// "ok ..." or "error: ...".
//
// Words: djmix's script words without the time (deck1|deck2 ..., mixer ...,
// sampler ...), and load, sync, fader, eq, xfader, xfassign, xfcurve, fx,
// preview, record, status (see help()). `wait` and `quit` belong to the
// command reader, which knows the rendered time and the input.
//
// Threads: construction, execute and destruction on the message thread.
// Destroy after the system's rendering was released (the mixer holds the
// effect units) and before the engine facade (whose hooks own the units'
// BPM managers).
class EngineSession : public IAudioRecordListener
{
public:
    explicit EngineSession (djengine::DjEngineIF& engine);
    ~EngineSession() override;

    std::string execute (const std::string& line);

    // Stops a running recording and waits for its file: the reply line of
    // `record stop`, or empty when nothing was recording.
    std::string finishRecording();
    bool isRecording() const;

    // Frames rendered by the graph so far (any thread).
    std::int64_t getRenderedFrames() const noexcept { return counter != nullptr ? counter->getFrames() : 0; }

    // The words and their arguments, one per line.
    static std::string help();

    void onRecordingResult (const RecResult& result) override;

    AbstractFxUnit* getEffectUnit (int deck, bool beat) const noexcept;

private:
    std::string load (const std::vector<std::string>& words, const std::string& line);
    std::string fx (const std::vector<std::string>& words);
    std::string preview (const std::vector<std::string>& words, const std::string& line);
    std::string record (const std::vector<std::string>& words, const std::string& line);
    std::string status();
    std::string script (const std::string& line);

    djengine::DjEngineIF& engine;
    RenderedFrameCounter* counter = nullptr; // owned by the post-render caller
    std::unique_ptr<AbstractFxUnit> colourUnits[2], beatUnits[2];
    PreviewPlayerUnit* previewPlayer = nullptr; // owned by the graph
    std::vector<RecResult> results;
    bool recordingStarted = false;
    platform::LateBlockCounts lateBlocksAtRecordStart; // the output device's, when the recording started
};

} // namespace vqxfrm

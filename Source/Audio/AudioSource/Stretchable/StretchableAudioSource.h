#pragma once

#include "Source/Audio/AudioSource/IStereoAudioSource.h"
#include "Source/Audio/DSP/Float2Module/TimeStretch/Float2_TimeStretch.h"
#include "Source/Audio/DSP/Float2Module/TimeStretch/Float2_TimeStretchScan.h"
#include "Source/Audio/DSP/Float2Module/TimeStretch/Float2_TimeStretchScratch.h"

#include <atomic>
#include <memory>
#include <vector>

namespace vqxfrm
{

// A source that wraps another (normally the deck's paged source) and plays it
// at a speed through one of three stretch engines: the scratch reader (mode
// 0, pitch follows speed), the phase-vocoder stretcher (mode 1, master tempo
// and key shift) or the scan reader (mode 2). A change of mode cross-fades
// over one chunk. Every other source operation is passed to the wrapped source.
//
// Threads: read, setAudioSource and the engine set's setters run on the audio
// thread (or while it does not render); getXSpeed and the forwarded queries
// may be called from any thread. Destroyed only through deleteAsync.
class StretchableAudioSource : public IStereoAudioSource
{
public:
    static constexpr int kChunk = 512;
    static constexpr int kChunkCapacity = 1024;

    class EngineSet
    {
    public:
        explicit EngineSet (std::unique_ptr<f2dsp::TimeStretch> masterTempoEngine);

        // Gives every engine the speed (limited to -8..8); xSpeed keeps the
        // unlimited value.
        void setXSpeed (float speed, bool immediate);
        float getXSpeed() const noexcept { return (float) xSpeed.load (std::memory_order_relaxed); }

        // The engine of `mode` takes over at the next chunk of read.
        void setMode (int mode);
        int getRequestedMode() const noexcept { return requestedMode; }
        int getCurrentMode() const noexcept { return currentMode; }

        // Key shift in semitones (only the pitch-shifting engine acts on it).
        void shiftPlayKeySemitone (int semitones);

        f2dsp::TimeStretch* getTimeStretchEngine() const noexcept { return timeStretchEngine.get(); }
        f2dsp::TimeStretchScratch* getScratchEngine() const noexcept { return scratchEngine.get(); }
        f2dsp::TimeStretchScan* getScanEngine() const noexcept { return scanEngine.get(); }

        // Signed source frames the scratch reader stepped since the last
        // clear (audio thread; the player core clears it every block).
        int getScratchInputFrames() const noexcept { return scratchInputFrames; }
        void clearScratchInputFrames() noexcept { scratchInputFrames = 0; }

    private:
        friend class StretchableAudioSource;

        f2dsp::TimeStretch* engineOf (int mode) const noexcept;

        std::unique_ptr<f2dsp::TimeStretch> timeStretchEngine;
        std::unique_ptr<f2dsp::TimeStretchScratch> scratchEngine;
        std::unique_ptr<f2dsp::TimeStretchScan> scanEngine;
        f2dsp::TimeStretch* current = nullptr;
        int currentMode = 0;
        int requestedMode = 0;
        int scratchInputFrames = 0;
        std::atomic<double> xSpeed { 1.0 }; // written on the audio thread, read anywhere (relaxed)
        std::vector<Float2> fadeBuffer;
    };

    // Builds the scratch and scan readers beside the given master-tempo engine
    // and prepares all three for 1024-frame blocks.
    explicit StretchableAudioSource (std::unique_ptr<f2dsp::TimeStretch> masterTempoEngine);
    ~StretchableAudioSource() override;

    // Installs the wrapped source (null unloads) and restarts the engines at 0.
    void setAudioSource (IStereoAudioSource* source);
    IStereoAudioSource* getAudioSource() const noexcept { return wrapped.get(); }

    EngineSet* getEngineSet() const noexcept { return engines.get(); }

    int read (Float2* dest, int position, int count, bool reverse, ReadInfo* info, bool consume) override;
    int readSimply (Float2* dest, int start, int count, bool backward) override;
    SamplePosition getNextSamplePosition (int position, bool reverse) override;
    int getNmSamplesToDiscontinuousPoint (int position, bool reverse) override;
    juce::Range<int> getBufferedRange() override;
    void getBufferedRanges (juce::SparseSet<int>& ranges) override;
    int getLength() override;
    int getSamplingRate() override;
    bool setSamplingRate (int rate) override;
    bool isReady (int position, bool flag) override;
    bool isReadyToRead (int position, bool flag) override;
    bool awaitsRedecode (int position, bool flag) override;
    void prepareSpecifiedPos (int position, bool reverse, int dropStale, int alternateWindow) override;
    void continueToPrepare (bool reverse) override;
    void lockBufferedRange (juce::Range<int>& range, bool lock) override;
    void ensureBufferedRange (juce::Range<int>& range) override;
    bool didFailedToRead() override;
    RefCountedObjExPtr<AbstractReader> getReader() override;
    bool load (const juce::String& location, AudioReaderFactory* factory, IAudioSourceListener* listener) override;
    void setWarpPoint (int entrance, int exit, int userValue, bool reverseEnabled, bool oneShot, const void* owner) override;
    void setWarpPointAfterEnd (int exit, int userValue, const void* owner) override;
    const WarpPoint* getWarpPoint() override;
    void clearWarpPoint() override;
    void clearOneShotWarpPoint() override;
    SamplePosition getExitPosition (bool reverse) override;
    void addWarpListener (IWarpListener* listener) override;

private:
    // The wrapped source when it passes the liveness test; reports `method`
    // when a non-null source fails it.
    IStereoAudioSource* checkedWrapped (const char* method) const noexcept;

    StereoAudioSourcePtr<> wrapped;
    std::unique_ptr<EngineSet> engines;
    ReadInfo chunkInfo, fadeInfo; // audio thread; room reserved at construction
};

} // namespace vqxfrm

#pragma once

#include "dsp_FGPRImpl.h"
#include "dsp_HSLQ_Ds.h"
#include "dsp_HSLQ_Hi.h"
#include "dsp_HSLQ_Os.h"
#include "dsp_HighBandSplicer.h"
#include "dsp_SimpleCrossFade.h"
#include "Source/Audio/DSP/Float2Module/TimeStretch/Float2_TimeStretch.h"
#include "Source/Common/CommonMessage/PoolMessageQueue.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace dsp
{

// Master tempo: plays a source at a speed other than 1 with its pitch kept.
// The band split, the phase vocoder on the low band and the high-band
// splicer run on a worker thread of its own ("FGPR:"). The audio thread never
// waits for it: each block it takes finished output from a ring the worker
// fills, and asks for more through pooled request messages (allocated once,
// recycled by the worker). Whenever the worker's output is not valid for the
// play position (start, jump, direction change, source change, late worker,
// tempo step) the output comes from an internal cross-fade stretcher that
// needs no look-ahead, and the stretcher cross-fades to the worker's output
// once that has restarted at the same position and buffered enough.
//
// Every output frame of the worker carries the source position it stands
// for, so the audio thread always knows where the audible content is; operate
// returns that position, so the play position is what is heard.
//
// Threads:
// - operate, reset, setSpeed, setPitch: the audio thread (or whoever owns
//   rendering); setAudioSource: any thread.
// - run: the worker, at a real-time priority below the audio thread's where
//   the audio path runs real-time (RealtimeScheduling).
// - Construct and destroy off the audio thread; the constructor starts the
//   worker and the destructor stops it.
class TimeStretchFGPR : public common::PoolMessageQueue, public vqxfrm::f2dsp::TimeStretch, public juce::Thread
{
public:
    static constexpr int kRequestFrames = 512;               // N
    static constexpr int kLeadIn = 8 * kRequestFrames;       // frames from the internal stretcher after a reset
    static constexpr int kSwitchOver = 512;
    static constexpr int kRecoveryFade = 200;
    static constexpr int kFirstReadyThreshold = 1024;
    // Requests keep about 8 x N frames queued; one pass may add up to two
    // vocoder frames' worth beyond a request, so the ring has room to spare
    // and the worker never has to drop output.
    static constexpr int kOutputRingFrames = 32 * kRequestFrames;
    static constexpr int kMaxBlockSize = 4410;
    static constexpr int kDeviationThreshold = 64;
    // A tempo step at least this large (in ratio) restarts the worker at the
    // new ratio from the position heard, the internal stretcher covering the
    // restart: the queued output and the vocoder's frames in flight hold about
    // 5300 frames stretched at the old ratio, which would put what is heard
    // more than a millisecond off an instant change. Smaller steps (a fader
    // moved slowly, sync corrections) reach the worker through its requests.
    static constexpr float kRestretchStep = 0.01f;
    static constexpr float kRatioNudge = 0.02f;
    static constexpr float kMinimumRatio = 0.005f;
    static constexpr float kMaximumRatio = 2.0f;
    static constexpr int kScale = 32767;

    TimeStretchFGPR();
    ~TimeStretchFGPR() override;

    void setAudioSource (vqxfrm::IStereoAudioSource* source) override;
    void reset (int position) override;
    int operate (int position, vqxfrm::Float2* out, int count, vqxfrm::ReadInfo* info, bool jump) override;
    void setSpeed (bool immediate, double speed) override;
    void allocate (int maxBlockSize) override;

    // The worker loop: waits for requests and fills the output ring.
    void run() override;

    // Test hooks. The worker sleeps `milliseconds` before its next request.
    void stallWorkerForTesting (int milliseconds) noexcept { stallMilliseconds.store (milliseconds); }
    // Waits (off the audio thread) until the worker has handled every request sent so far.
    bool waitUntilWorkerIdle (int timeoutMilliseconds);
    // Without pacing the worker does not rest between requests (offline rendering).
    void setWorkerPacing (bool paced) noexcept { pacing.store (paced); }
    // True while the output comes from the worker (not the internal stretcher).
    bool isPlayingWorkerOutput() const noexcept { return outputState == workerOutput; }

protected:
    // For the pitch-shifting stretcher: an internal stretcher of its own kind.
    explicit TimeStretchFGPR (std::unique_ptr<SimpleCrossFade> internalStretcher, HighBandSplicer::Variant variant);

    // Worker side hooks of the pitch-shifting stretcher.
    virtual void onWorkerRestart() noexcept {}
    virtual void beginRequest() noexcept {}
    virtual double workerStretchRatio() const noexcept { return workerRatio; }
    // Hands the splicer's output of one pass on towards the output ring and
    // returns the frames that reached it (frames before the restart's marker
    // are the pipeline's pre-roll and are dropped).
    virtual int deliver (const vqxfrm::Float2* frames, const double* positions, int count) noexcept;
    virtual int readyThreshold() noexcept { return readyLatched ? 512 : kFirstReadyThreshold; }
    bool isReadyLatched() const noexcept { return readyLatched; }

    // Audio thread: a lead-in ended without ready output ("reset1", or
    // "reset3" after a recovery fade) or with it after a recovery ("reset2").
    virtual void noteRestart (const char*, int) noexcept {}
    virtual void giveInternalSpeed (double speed) noexcept;
    // The plain stretcher's splice lengths follow its speed (audio thread).
    void giveSplicerSpeed (float absoluteSpeed) noexcept;

    // Writes frames (scaled back from the worker domain) with their positions
    // to the output ring; drops what does not fit. Worker only.
    int writeOutput (const vqxfrm::Float2* frames, const double* positions, int count) noexcept;

    // Frames of `count` whose following position lies beyond the marker
    // plus one frame at `ratio` (the first frame to keep).
    int firstFrameAtMarker (const double* positions, int count, double ratio) const noexcept;

    void startWorker();
    void stopWorker();

    // Worker state shared with the pitch-shifting stretcher's hooks.
    double workerMarkerLocal = 0.0;
    float workerSpeed = 1.0f; // source frames per output frame
    int outputRoom() const noexcept { return outputRing.space(); }

    SimpleCrossFade& internal() noexcept { return *internalStretcher; }

    // Audio thread -> worker hand-offs (relaxed: single words, one writer).
    std::atomic<float> handOffRatio { 1.0f };
    std::atomic<bool> ratioFrozen { false };
    float requestedAbsoluteSpeed = 1.0f;
    float signedSpeed = 1.0f;
    float workerRatio = 1.0f; // worker only

private:
    // The worker's output: frames and, per frame, the (virtual) source position
    // of the frame that follows it. One writer (worker), one reader (audio thread).
    struct OutputRing
    {
        explicit OutputRing (int size);
        int available() const noexcept;
        int space() const noexcept;
        void write (const vqxfrm::Float2* frames, const double* positions, int count, float scale) noexcept;
        int read (vqxfrm::Float2* frames, double* positions, int count) noexcept;
        void clear() noexcept; // writer side, while the reader does not read

        std::vector<vqxfrm::Float2> frames;
        std::vector<double> positions;
        const int size;
        std::atomic<int> readIndex { 0 }, writeIndex { 0 }; // acquire/release publication
    };

    enum OutputState
    {
        leadIn = 0,
        switchOver = 1,
        workerOutput = 2,
        recoveryFade = 3
    };

    // Audio thread.
    void adoptRequestedSource() noexcept;
    int computeSourcePositions (int position, int count, int tableOffset, int& warpIndex) noexcept;
    void resetSequence (int position) noexcept;
    int produceOutput (vqxfrm::Float2* out, int count) noexcept;
    int produceLeadIn (vqxfrm::Float2* out, int count) noexcept;
    int produceSwitchOver (vqxfrm::Float2* out, int count) noexcept;
    int readWorkerOutput (vqxfrm::Float2* out, int count) noexcept;
    void underrunRecovery (int position) noexcept;
    void restartWithFade (int position) noexcept;
    void updateReady() noexcept;
    void sendRequest() noexcept;
    double toSource (double virtualPosition) const noexcept;
    int direction() const noexcept { return currentBackward ? -1 : 1; }

    // Worker.
    void handleRequest (const common::CommonMessage& request) noexcept;
    void resetCore (double startPosition, bool backward) noexcept;
    void setWorkerRatio (float ratio) noexcept;
    int runPass() noexcept;
    void readInput (vqxfrm::Float2* dest, int count) noexcept;
    void recycle (common::CommonMessage* message) noexcept;

    std::unique_ptr<SimpleCrossFade> internalStretcher;

    // Audio-thread state.
    vqxfrm::StereoAudioSourcePtr<> requestedSource;
    bool requestedBackward = false, currentBackward = false;
    double mirror = 0.0;
    double currentSourcePosition = 0.0;
    int expectedCallerPosition = 0;
    int lastComputedPosition = 0;
    int requestStartPosition = 0;
    int sequence = 1;
    int credit = 0;
    double expectedMarker = 0.0;
    bool ready = false, readyLatched = false;
    OutputState outputState = leadIn;
    int leadInRemaining = kLeadIn, fadeRemaining = 0, switchDone = 0;
    bool deferredReset = false;
    bool afterRecovery = false;
    bool restretchPending = false; // a tempo step waits for the worker's output to restart it
    std::vector<int> positionTable;
    std::vector<vqxfrm::Float2> fadeBuffer;
    std::vector<double> fadePositions;
    std::vector<double> readPositions;
    int maxBlockSize = 1024;
    vqxfrm::ReadInfo silentInfo;
    // Audio -> worker: restarts so far. The audio thread increments it with
    // release; the worker compares a request's generation with an acquire
    // load and drops requests of earlier restarts.
    std::atomic<std::uint32_t> generation { 1 };
    std::atomic<float> deviation { 0.0f };           // audio -> worker, relaxed
    std::atomic<bool> deviationAboveThreshold { false };

    // Worker -> audio publication: the worker stores the marker, then the
    // generation it restarted for (release); the audio thread loads the
    // generation (acquire) before the marker and the ring.
    std::atomic<double> workerMarker { -1.0e18 };
    std::atomic<std::uint32_t> workerGeneration { 0 };
    // Requests sent (audio thread) and handled (worker), for the idle wait of
    // offline rendering; release increments, acquire loads.
    std::atomic<std::uint32_t> requestsHandled { 0 };
    std::atomic<std::uint32_t> requestsSent { 0 };

    OutputRing outputRing;

    // Preallocated request messages: the audio thread takes them from the
    // free ring, the worker gives them back after handling them. Each side
    // stores its own index with release after touching the slot and loads the
    // other side's with acquire.
    static constexpr int kMessageCount = 32;
    std::array<common::CommonMessage*, kMessageCount> messages {};
    std::array<common::CommonMessage*, kMessageCount + 1> freeRing {};
    std::atomic<int> freeRead { 0 }, freeWrite { 0 };

    // Worker state.
    FGPRImpl vocoder;
    HSLQ_Ds decimator;
    HSLQ_Hi highBand;
    HSLQ_Os oversampler;
    HighBandSplicer splicer;
    int analysisHop = 64;
    float hopFraction = 0.0f;
    float hopCarry = 0.0f;
    double workerReadPosition = 0.0;
    bool workerBackward = false;
    double workerMirror = 0.0;
    std::uint32_t workerGenerationLocal = 0;
    long long framesOwed = 0;
    std::vector<vqxfrm::Float2> inputBuffer, lowBuffer, vocoderOutput, staging;
    std::vector<double> stagingPositions;
    // Test and offline-rendering hooks (any thread -> worker; relaxed, except
    // workerWaiting, which the worker stores with release before it waits).
    std::atomic<int> stallMilliseconds { 0 };
    std::atomic<bool> pacing { true };
    std::atomic<bool> workerWaiting { false };
    vqxfrm::StereoAudioSourcePtr<> workerSource;
    int restartPosition = 0;
    bool startedWorker = false;
};

} // namespace dsp

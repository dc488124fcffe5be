#pragma once

namespace DjController
{

// One member of a deck's jog processor chain. A chain is a singly linked
// list: the head passes every call to the time-stamp processor, which hands
// jog counts to the audio thread; the later members (smoothing, then the
// scratch or search processor) run only on the deck's audio blocks.
//
// Counts are signed jog counts; speeds are ratios to the nominal platter
// speed (1.0 = the platter at its 33.3 or 45 rpm); times are milliseconds.
// A block count of exactly kHoldMarker means the block had no jog data and
// the previous speed is repeated.
//
// Threads: see each implementation; the setters and setTouch/process at the
// head may be called from the message and input threads, everything past the
// time-stamp processor runs on the deck's audio thread.
class IControllerPerformanceProcessor
{
public:
    static constexpr double kHoldMarker = 1000.0;

    virtual ~IControllerPerformanceProcessor() = default;

    virtual void setMessageInterval (int ms) = 0;
    virtual void setCountPerRotate (int counts) = 0;
    virtual void setBendRatio (double ratio) = 0;
    virtual void setVinyl (bool on) = 0;
    // 33 stands for 33.3 rpm, every other value for 45.
    virtual void setRpm (int rpm) = 0;
    virtual void setLoopAdjust (bool on) = 0;
    virtual void setJogSampler (bool on) = 0;
    virtual void setTouch (bool touched, double timeMs) = 0;
    virtual void setJogPause (bool on, double timeMs) = 0;
    // At the head: one jog message's count and time stamp. Past the
    // time-stamp processor: the counts of one audio block and its duration.
    virtual void process (double count, double ms) = 0;
    // Source samples the deck's scratch reader consumed in the previous
    // block, and the samples of the current block.
    virtual void setRenderedInput (double input, double samples) = 0;
    virtual void beginBlock (int numSamples, int sampleRate) = 0;
    virtual void onPostRender() = 0;
    virtual void setNext (IControllerPerformanceProcessor* next) = 0;
    virtual IControllerPerformanceProcessor* getNext() const = 0;
    // True when no jog input is being distributed.
    virtual bool isIdle() const = 0;
    // Hand on what a smoothing stage still holds, over `ms`.
    virtual void flush (double ms) = 0;
    // Jog input has ended.
    virtual void stop() = 0;

    static bool isHoldMarker (double count) noexcept;
};

} // namespace DjController

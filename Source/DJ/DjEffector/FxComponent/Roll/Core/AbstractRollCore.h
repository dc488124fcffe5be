#pragma once

#include "RollBufferReader.h"
#include "RollBufferWriter.h"

#include "Source/Audio/DSP/FloatModule/Delay/RingBuffer.h"
#include "Source/Audio/DSP/FloatModule/Parameter/LinearParameter.h"
#include "Source/Audio/DSP/FloatModule/Parameter/ParameterUser.h"
#include "Source/Common/Tools/Smoother/SamplingRateVariable.h"

#include <memory>

namespace vqxfrm
{

// The engine of the roll effects: copies the layer's input ring into a
// private roll ring (4000 ms) in real time from a capture frame and plays
// it back through a gated reader. Each trigger (one per beat cycle, from
// the quantise manager) sends the play position back to the loop start
// under a short fade.
//
// Capture frames are the anchors the quantise manager means: its offsets
// count from the clock's position at the end of the block, which is the
// layer ring's write position, whatever the block length.
//
// Parameters: "r" the loop length in ms (10 .. 4000), "h" (always 0).
//
// Threads: the owning effect's audio thread; the rate and block-size hooks
// belong to its prepare step.
class AbstractRollCore : public SamplingRateAndBufferSizeVariable<float, float>, public ParameterUser
{
public:
    static constexpr float kMaxLengthMs = 4000.0f;

    AbstractRollCore (int sampleRate, int blockSize, RingBuffer* source);
    ~AbstractRollCore() override = default;

    bool onSampleRateChanged (int oldRate) override;
    bool onBufferSizeChanged() override;

    virtual void startCapture (float offsetMs) = 0;
    virtual bool isWetAudible() const = 0;
    // Whether the roll is heard right from a capture (before its first jump).
    virtual bool isAudibleOnCapture() const = 0;
    virtual void process (float* left, float* right, int numFrames) = 0;

    // A restart of the loop `offsetMs` from the anchor (negative: the
    // quantise point lies in the past).
    void trigger (float offsetMs) noexcept;

    LinearParameter& getLengthParameter() noexcept { return lengthMs; }
    int getLoopLengthFrames() const noexcept;
    const RollBufferReader& getReader() const noexcept { return *reader; }

protected:
    int framesOf (float ms) const noexcept { return (int) (ms * 0.001f * sampleRate); }
    // The layer ring's frame `offset` frames from its write position.
    int sourceFrame (int offset) const noexcept;
    // The forward (or reverse) trigger handling of the plain rolls.
    void handleTrigger (bool forwardLoop) noexcept;
    bool hasCaptured (int loopStartFrame) const noexcept;

    LinearParameter lengthMs { "r", "", "", 0, Parameter::realKind };
    LinearParameter hold { "h", "", "", 1, Parameter::realKind };
    RingBuffer* source;
    std::unique_ptr<RingBuffer> rollRing;
    std::unique_ptr<RollBufferWriter> writer;
    std::unique_ptr<RollBufferReader> reader;
    bool triggerPending = false;
    int triggerOffset = 0;
    int slipDelay = 0;
    // The source frame the last trigger's offset points at.
    int triggerAnchor = 0;
    bool wetAudible = false;
};

} // namespace vqxfrm

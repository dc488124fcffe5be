#pragma once

namespace vqxfrm::f2dsp
{

// A sample-rate converter over frames of type T (Float2 for stereo, Float4 for
// a group of four channels). Rates are whole hertz.
//
// Calling order: construct, init, then any mix of the counting operations and
// one of the two conversion styles; reset on a seek or any discontinuity of
// the input; init again on a rate change.
//  - Pull style: calcInputNum (N), then convertSpecifyingOutputNum with exactly
//    that many input frames, writes N output frames per call.
//  - Push style: calcOutputNum (M) or getMaxOutputNum (M) to size the output,
//    then convertSpecifyingInputNum consumes M input frames per call.
template <typename T>
class AbstractSamplingRateConverter
{
public:
    virtual ~AbstractSamplingRateConverter() = default;

    // Configures the converter for a rate pair; true when it is ready.
    virtual bool init (int inputSamplingRate, int outputSamplingRate) = 0;

    // Clears the history and restarts at phase 0.
    virtual void reset() = 0;

    // Writes numOutput frames and returns the input frames consumed. The
    // input must hold at least calcInputNum (numOutput) frames.
    virtual int convertSpecifyingOutputNum (const T* input, T* output, int numOutput) = 0;

    // Input frames that convertSpecifyingOutputNum (numOutput) would consume
    // from the current state.
    virtual int calcInputNum (int numOutput) const = 0;

    // Consumes numInput frames and returns the output frames written. The
    // output must hold at least calcOutputNum (numInput) frames.
    virtual int convertSpecifyingInputNum (const T* input, T* output, int numInput) = 0;

    // Output frames that convertSpecifyingInputNum (numInput) would write from
    // the current state.
    virtual int calcOutputNum (int numInput) const = 0;

    // Upper bounds of the two counts, whatever the state.
    virtual int getMaxInputNum (int numOutput) const = 0;
    virtual int getMaxOutputNum (int numInput) const = 0;

    virtual int getInputSamplingRate() const = 0;
    virtual int getOutputSamplingRate() const = 0;
};

} // namespace vqxfrm::f2dsp

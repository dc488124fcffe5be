#pragma once

#include "AbstractSamplingRateConverter.h"
#include "Source/Common/SIMD/Float2.h"
#include "Source/Common/SIMD/Float4.h"

#include <memory>
#include <string_view>

namespace vqxfrm::f2dsp
{

// Polyphase windowed-sinc sample-rate converter, 29 taps per output frame.
//
// With A = input rate / 50 and B = output rate / 50, one period maps A input
// frames to B output frames through B filter phases. Output n (counted from
// the last reset) is
//     y[n] = sum over l = 0..28 of c[n mod B][l] * x[floor (A n / B) - 28 + l]
// with x[i] = 0 for i < 0, so the output lags the input by about 14.5 input
// frames; nothing compensates that delay.
//
// Rates are whole hertz, multiples of 50, from 8,000 to 200,000 inclusive.
// The coefficient table of a rate pair is designed once per process (a Kaiser
// window over an ideal low-pass) and shared by every converter of the same
// frame type and pair.
//
// Threads: an object belongs to one thread at a time. init with a new rate
// pair takes the table cache's locks and may allocate (the first time a pair
// is used in the process); init with the pair already configured, reset, the
// conversions and the counting operations never allocate or lock and may run
// on the audio thread.
template <typename T>
class SamplingFunctionSRC : public AbstractSamplingRateConverter<T>
{
public:
    // How the 29 products of one output frame are added up.
    enum ConvolutionOrder
    {
        convolute_normal, // taps 0 to 28 in order, fused multiply-add
        convolute_fine,   // taps 0, 28, 1, 27, ... 13, 15, then 14, fused multiply-add
        convolute_sort    // products added from the smallest (first lane) up
    };

    static constexpr int kNumTaps = 29;
    static constexpr int kHistoryLength = 284;
    static constexpr int kMinSamplingRate = 8000;
    static constexpr int kMaxSamplingRate = 200000;
    static constexpr int kSamplingRateStep = 50;

    SamplingFunctionSRC();
    ~SamplingFunctionSRC() override;

    SamplingFunctionSRC (const SamplingFunctionSRC&) = delete;
    SamplingFunctionSRC& operator= (const SamplingFunctionSRC&) = delete;

    bool init (int inputSamplingRate, int outputSamplingRate) override;
    void reset() override;
    int convertSpecifyingOutputNum (const T* input, T* output, int numOutput) override;
    int calcInputNum (int numOutput) const override;
    int convertSpecifyingInputNum (const T* input, T* output, int numInput) override;
    int calcOutputNum (int numInput) const override;
    int getMaxInputNum (int numOutput) const override;
    int getMaxOutputNum (int numInput) const override;

    // Rates of the last successful init; 0 before any.
    int getInputSamplingRate() const override { return inputSamplingRate; }
    int getOutputSamplingRate() const override { return outputSamplingRate; }

    // Empty, or "Sample rate should be multiples of 50" after init refused a
    // rate that is not a multiple of 50.
    std::string_view getLastError() const noexcept;

private:
    struct State;

    bool isConfigured() const noexcept;
    bool isAvailable() const noexcept;
    void emit (T& destination) noexcept;
    bool beginConversion (const T* input, const T* output, int count, const char* methodName,
                          const char* orderCheckName) noexcept;
    void compactHistory (int keepFrom) noexcept;

    std::unique_ptr<State> state;
    bool ready = false;
    int inputSamplingRate = 0;
    int outputSamplingRate = 0;
};

extern template class SamplingFunctionSRC<Float2>;
extern template class SamplingFunctionSRC<Float4>;

} // namespace vqxfrm::f2dsp

/*
 * Builds test frames and drives a sample-rate converter in three ways: pushing chosen amounts of
 * input, pulling chosen amounts of output, or converting everything in one call. The push and pull
 * loops ask the converter for the matching count right before each call and check that the call
 * keeps to it, since the answer depends on the position reached so far. That position carries over
 * between calls, so runs that are to be compared each need a freshly initialised converter.
 */
#pragma once

#include "Source/Audio/DSP/Float2Module/SRC/Float2_SamplingFunctionSRC.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace srctest
{

using vqxfrm::Float2;
using vqxfrm::Float4;
using vqxfrm::f2dsp::SamplingFunctionSRC;

// The length comes from left, so right must have at least as many samples.
inline std::vector<Float2> stereo (const std::vector<float>& left, const std::vector<float>& right)
{
    std::vector<Float2> frames (left.size());
    for (std::size_t i = 0; i < left.size(); ++i)
        frames[i] = Float2 (left[i], right[i]);
    return frames;
}

inline std::vector<Float2> mono (const std::vector<float>& signal) { return stereo (signal, signal); }

inline std::vector<float> leftOf (const std::vector<Float2>& frames)
{
    std::vector<float> out (frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i)
        out[i] = frames[i].left;
    return out;
}

inline std::vector<float> rightOf (const std::vector<Float2>& frames)
{
    std::vector<float> out (frames.size());
    for (std::size_t i = 0; i < frames.size(); ++i)
        out[i] = frames[i].right;
    return out;
}

// Block sizes from 1 to maxBlock, the same sequence on every run.
class BlockSizes
{
public:
    // The conversion helpers take this object by value, so each run starts from the state it was
    // passed in.
    explicit BlockSizes (int maxBlock, std::uint32_t seed = 12345) : engine (seed), largest (maxBlock) {}
    // The remainder is 0 to largest - 1, so a size is never 0; largest itself must be at least 1.
    int next() { return 1 + (int) (engine() % (std::uint32_t) largest); }

private:
    std::minstd_rand engine;
    int largest;
};

// Push style: every input frame in blocks of the given sizes, output sized by
// calcOutputNum before each call.
template <typename T>
std::vector<T> convertPushing (SamplingFunctionSRC<T>& src, const std::vector<T>& input, BlockSizes sizes)
{
    std::vector<T> output;
    std::vector<T> block;
    std::size_t consumed = 0;
    while (consumed < input.size())
    {
        // The last block is cut to what remains, so the input is used up exactly.
        const int m = (int) std::min<std::size_t> ((std::size_t) sizes.next(), input.size() - consumed);
        const int expected = src.calcOutputNum (m);
        block.assign ((std::size_t) expected, T());
        const int written = src.convertSpecifyingInputNum (input.data() + consumed, block.data(), m);
        EXPECT_EQ (written, expected);
        output.insert (output.end(), block.begin(), block.begin() + written);
        consumed += (std::size_t) m;
    }
    return output;
}

// Pull style: output blocks of the given sizes while the input lasts, each fed
// exactly calcInputNum input frames.
template <typename T>
std::vector<T> convertPulling (SamplingFunctionSRC<T>& src, const std::vector<T>& input, BlockSizes sizes)
{
    std::vector<T> output;
    std::vector<T> block;
    std::size_t consumed = 0;
    for (;;)
    {
        const int n = sizes.next();
        const int needed = src.calcInputNum (n);
        // A block that the remaining input cannot feed is not started, so the end of the stream
        // may stay unconverted.
        if (consumed + (std::size_t) needed > input.size())
            break;
        block.assign ((std::size_t) n, T());
        const int used = src.convertSpecifyingOutputNum (input.data() + consumed, block.data(), n);
        EXPECT_EQ (used, needed);
        output.insert (output.end(), block.begin(), block.end());
        consumed += (std::size_t) used;
    }
    return output;
}

// One call with the whole input.
template <typename T>
std::vector<T> convertAtOnce (SamplingFunctionSRC<T>& src, const std::vector<T>& input)
{
    std::vector<T> output ((std::size_t) src.calcOutputNum ((int) input.size()));
    output.resize ((std::size_t) src.convertSpecifyingInputNum (input.data(), output.data(), (int) input.size()));
    return output;
}

} // namespace srctest

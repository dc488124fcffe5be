#pragma once

#include <cstdint>

namespace vqxfrm
{

// An effect length in beats: numerator / denominator (a negative numerator
// runs the effect backwards). A denominator of 0 counts as one beat.
struct BeatFraction
{
    std::int32_t numerator = 1;
    std::int32_t denominator = 1;

    bool operator== (const BeatFraction& other) const noexcept
    {
        return numerator == other.numerator && denominator == other.denominator;
    }
    bool operator!= (const BeatFraction& other) const noexcept { return ! (*this == other); }

    // The length in beats, computed in float as the effects have always
    // seen it.
    float toBeats() const noexcept
    {
        return denominator == 0 ? 1.0f : (float) numerator / (float) denominator;
    }

    // Both words in one, so that a fraction crosses threads as one atomic
    // value (numerator in the low word).
    std::uint64_t pack() const noexcept
    {
        return std::uint64_t (std::uint32_t (numerator)) | (std::uint64_t (std::uint32_t (denominator)) << 32);
    }
    static BeatFraction unpack (std::uint64_t word) noexcept
    {
        return { std::int32_t (std::uint32_t (word)), std::int32_t (std::uint32_t (word >> 32)) };
    }
};

// What an effect tells of one parameter's range.
struct ParameterRange
{
    enum Kind : std::uint32_t
    {
        integerKind = 0,
        continuousKind = 1,
        twoStateKind = 2
    };

    float rangeMax = 0.0f;
    float rangeMin = 0.0f;
    std::int32_t numValues = 0;
    float defaultValue = 0.0f;
    std::uint32_t kind = continuousKind;
};

// One block as an insert point hands it to an effect unit and its layers:
// the channel pointers (channels 0 and 1 are left and right), the channel
// count and the frame count.
struct ChannelSet
{
    float* const* channels = nullptr;
    int numChannels = 0;
    int numSamples = 0;
};

// Results of the effect, layer and unit operations.
namespace fxresult
{
constexpr int kOk = 0;
constexpr int kNotSupported = 2;
constexpr int kBadArgument = 3;
} // namespace fxresult

// Insert positions shared with the mixer; the master runs any effect.
constexpr int kMasterInsertPosition = 5;

} // namespace vqxfrm

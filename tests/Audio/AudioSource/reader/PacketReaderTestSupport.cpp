/*
 * Shared helpers for the reader tests: they open readers, read them out and compare the frames. A
 * typical test opens a file, takes readAllFrames as its baseline, and checks that baseline against
 * a decoder's reference or against reads at random positions. Mismatches are reported as gtest
 * failures by the expect functions, while isSilent and lane return values for the caller to check.
 */
#include "PacketReaderTestSupport.h"

#include "Source/Audio/AudioSource/reader/AudioReaderFactory.h"

#include <cmath>
#include <random>

namespace packettest
{

Opened openThroughFactory (const juce::File& file)
{
    Opened opened;
    // gtest allows one stdout capture at a time, so a caller must not already be capturing. Only
    // the creation of the reader runs inside it.
    testing::internal::CaptureStdout();
    opened.reader = vqxfrm::AudioReaderFactory::getInstance().createReaderFor (file.getFullPathName());
    opened.printed = testing::internal::GetCapturedStdout();
    return opened;
}

std::vector<vqxfrm::Float2> readAllFrames (vqxfrm::AbstractReader& reader, int piece)
{
    const auto total = std::int64_t (reader.getLength());
    std::vector<vqxfrm::Float2> frames (static_cast<size_t> (total));
    // The last piece is cut to what remains: 150000 frames in pieces of 4096 make 36 full reads
    // and one of 2544. The piece must be above 0, or the loop would not advance.
    for (std::int64_t at = 0; at < total; at += piece)
        reader.read (at, frames.data() + at, std::int32_t (std::min<std::int64_t> (piece, total - at)));
    return frames;
}

void expectRandomReadsMatch (vqxfrm::AbstractReader& reader, const std::vector<vqxfrm::Float2>& sequential,
                             int count, int maxLength, unsigned seed)
{
    std::mt19937 random (seed);
    const auto total = std::int64_t (sequential.size());
    // Starts run from 2000 frames before the beginning to 1000 past the end, so some ranges can
    // lie wholly outside the signal.
    std::uniform_int_distribution<std::int64_t> start (-2000, total + 1000);
    std::uniform_int_distribution<int> length (1, maxLength);
    std::vector<vqxfrm::Float2> block;
    for (int n = 0; n < count; ++n)
    {
        const std::int64_t first = start (random);
        const int frames = length (random);
        // Refilling with 9.0 before each read exposes frames that the reader did not write,
        // including those that should be silent.
        block.assign (size_t (frames), vqxfrm::Float2 (9.0f));
        reader.read (first, block.data(), frames);
        for (int i = 0; i < frames; ++i)
        {
            const std::int64_t f = first + i;
            // Outside the signal the reader must deliver zeros. A read of 5 frames at -3 expects
            // three silent frames, then sequential[0] and sequential[1].
            const vqxfrm::Float2 expected = f >= 0 && f < total ? sequential[size_t (f)] : vqxfrm::Float2 (0.0f);
            if (! (block[size_t (i)] == expected))
            {
                ADD_FAILURE() << "read of " << frames << " frames at " << first << " differs at frame " << f;
                // One report is enough; a shifted read would otherwise fail on nearly every frame.
                return;
            }
        }
    }
}

void expectMatchesReference (const std::vector<vqxfrm::Float2>& frames, std::size_t offset,
                             const std::vector<float>& reference, int channels, float tolerance)
{
    // This must come before the subtraction below, which is unsigned and would wrap for an offset
    // past the end.
    ASSERT_LE (offset, frames.size());
    const std::size_t referenceFrames = std::min (reference.size() / size_t (channels), frames.size() - offset);
    // With nothing to compare, the worst difference would stay 0 and the check would pass.
    ASSERT_GT (referenceFrames, 0u);
    float worst = 0.0f;
    std::size_t worstAt = 0;
    for (std::size_t i = 0; i < referenceFrames; ++i)
    {
        const float l = std::clamp (reference[i * size_t (channels)], -1.0f, 1.0f);
        // For mono this is the same sample as the left one; for stereo, frame 3 takes samples 6
        // and 7. The clamp is there because a float reference can exceed full scale.
        const float r = std::clamp (reference[i * size_t (channels) + size_t (channels) - 1], -1.0f, 1.0f);
        const auto& f = frames[offset + i];
        const float d = std::max (std::abs (f.left - l), std::abs (f.right - r));
        if (d > worst)
        {
            worst = d;
            worstAt = i;
        }
    }
    EXPECT_LE (worst, tolerance) << "at reference frame " << worstAt;
}

bool isSilent (const std::vector<vqxfrm::Float2>& frames, std::size_t first, std::size_t count)
{
    // The range is clipped to the frames present, so an empty range counts as silent.
    for (std::size_t i = first; i < first + count && i < frames.size(); ++i)
        if (frames[i].left != 0.0f || frames[i].right != 0.0f)
            return false;
    return true;
}

std::vector<float> lane (const std::vector<vqxfrm::Float2>& frames, bool right, std::size_t first, std::size_t count)
{
    std::vector<float> out;
    // Comparing i - first avoids a wrap: with the default count, first + count would come out as
    // first - 1 and the lane would be empty.
    for (std::size_t i = first; i < frames.size() && i - first < count; ++i)
        out.push_back (right ? frames[i].right : frames[i].left);
    return out;
}

std::vector<std::uint8_t> randomBytes (std::size_t size, unsigned seed)
{
    // The output of mt19937 is fixed by the C++ standard, so a seed gives the same bytes on each
    // platform.
    std::mt19937 random (seed);
    std::vector<std::uint8_t> bytes (size);
    for (auto& b : bytes)
        b = std::uint8_t (random() & 0xFF);
    return bytes;
}

} // namespace packettest

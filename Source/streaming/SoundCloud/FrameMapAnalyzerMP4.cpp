#include "FrameMapAnalyzerMP4.h"

#include <algorithm>

namespace soundcloud
{

namespace
{
constexpr juce::uint32 fourCC (const char* t)
{
    return (juce::uint32 (std::uint8_t (t[0])) << 24) | (juce::uint32 (std::uint8_t (t[1])) << 16)
         | (juce::uint32 (std::uint8_t (t[2])) << 8) | juce::uint32 (std::uint8_t (t[3]));
}

constexpr juce::uint32 kAny = 1;

struct BoxRule
{
    juce::uint32 type, parent;
    bool walkChildren;
    juce::uint32 skip;
};

// Type, the parent it must be found in, and whether (and how far into the
// payload) its children are walked.
const BoxRule kRules[] = {
    { fourCC ("moov"), kAny, true, 0 },           { fourCC ("trak"), fourCC ("moov"), true, 0 },
    { fourCC ("mdia"), fourCC ("trak"), true, 0 }, { fourCC ("mdhd"), fourCC ("mdia"), false, 0 },
    { fourCC ("minf"), fourCC ("mdia"), true, 0 }, { fourCC ("stbl"), fourCC ("minf"), true, 0 },
    { fourCC ("stsd"), fourCC ("stbl"), true, 8 }, { fourCC ("mp4a"), fourCC ("stsd"), true, 28 },
    { fourCC ("esds"), fourCC ("mp4a"), false, 0 }, { fourCC ("stts"), fourCC ("stbl"), false, 0 },
    { fourCC ("stsc"), fourCC ("stbl"), false, 0 }, { fourCC ("stsz"), fourCC ("stbl"), false, 0 },
    { fourCC ("stco"), fourCC ("stbl"), false, 0 }, { fourCC ("co64"), fourCC ("stbl"), false, 0 },
    { fourCC ("mdat"), kAny, false, 0 },           { fourCC ("sidx"), kAny, false, 0 },
    { fourCC ("moof"), kAny, true, 0 },           { fourCC ("traf"), fourCC ("moof"), true, 0 },
    { fourCC ("tfdt"), fourCC ("traf"), false, 0 },
};

const BoxRule* ruleFor (juce::uint32 type)
{
    for (const auto& rule : kRules)
        if (rule.type == type)
            return &rule;
    return nullptr;
}
} // namespace

void analyseMp4FrameMap (const char* bytes, juce::int64 available, FrameMap& map, int& sampleRate)
{
    FrameMapAnalyzerMP4 (bytes, available, map).analyse (sampleRate);
}

FrameMapAnalyzerMP4::FrameMapAnalyzerMP4 (const char* b, juce::int64 size, FrameMap& m)
    : bytes (reinterpret_cast<const std::uint8_t*> (b)),
      available ((juce::uint32) std::clamp<juce::int64> (size, 0, 0xffffffff)), map (m)
{
}

juce::uint32 FrameMapAnalyzerMP4::u8 (juce::uint32 at) const
{
    return at < available ? bytes[at] : 0;
}

juce::uint32 FrameMapAnalyzerMP4::u32 (juce::uint32 at) const
{
    juce::uint32 v = 0;
    for (juce::uint32 i = 0; i < 4 && at + i < available; ++i)
        v = (v << 8) | bytes[at + i];
    return v;
}

juce::uint64 FrameMapAnalyzerMP4::u64 (juce::uint32 at) const
{
    return (juce::uint64 (u32 (at)) << 32) | u32 (at + 4);
}

const FrameMapAnalyzerMP4::Box* FrameMapAnalyzerMP4::firstOf (juce::uint32 type) const
{
    for (const auto& box : firstBoxes)
        if (box.type == type)
            return &box;
    return nullptr;
}

void FrameMapAnalyzerMP4::analyse (int& sampleRate)
{
    map.clear();
    walk (0, available, 0);
    const auto* stbl = firstOf (fourCC ("stbl"));
    if (firstOf (fourCC ("esds")) == nullptr || stbl == nullptr || firstOf (fourCC ("mdat")) == nullptr)
        return;
    // A sample table only partly received would map only part of the track.
    if (juce::uint64 (stbl->payloadOffset) + stbl->payloadSize > available)
        return;
    addSampleTableEntries();
    addFragmentEntries (sampleRate);
}

void FrameMapAnalyzerMP4::walk (juce::uint32 offset, juce::uint32 size, juce::uint32 parent)
{
    juce::uint32 consumed = 0;
    while (consumed < size)
    {
        const auto start = offset + consumed;
        if (start >= available)
            return; // the bytes end here
        juce::uint32 boxSize = u32 (start);
        const auto type = u32 (start + 4);
        juce::uint32 header = 8;
        if (boxSize == 1)
        {
            boxSize = (juce::uint32) u64 (start + 8);
            header = 16;
        }
        else if (boxSize == 0)
            boxSize = size - consumed;
        if (boxSize < 1)
            return;

        if (const auto* rule = ruleFor (type); rule != nullptr && (rule->parent == kAny || rule->parent == parent)
                                                && boxSize >= header)
        {
            const Box box { type, boxSize - header, start + header };
            if (firstOf (type) == nullptr)
                firstBoxes.push_back (box);
            allBoxes.push_back (box);
            if (rule->walkChildren && box.payloadSize > rule->skip)
                walk (box.payloadOffset + rule->skip, box.payloadSize - rule->skip, type);
        }
        if (boxSize > 0xffffffffu - consumed)
            return;
        consumed += boxSize;
    }
}

void FrameMapAnalyzerMP4::addSampleTableEntries()
{
    const auto* stts = firstOf (fourCC ("stts"));
    const auto* stsc = firstOf (fourCC ("stsc"));
    const auto* stsz = firstOf (fourCC ("stsz"));
    if (stts == nullptr || stsc == nullptr || stsz == nullptr)
        return;

    auto inside = [] (const Box& box, juce::uint32 at, juce::uint32 width)
    { return at >= box.payloadOffset && juce::uint64 (at) + width <= juce::uint64 (box.payloadOffset) + box.payloadSize; };

    // (sample count, delta) pairs.
    std::vector<std::pair<juce::uint32, juce::uint32>> times;
    for (juce::uint32 i = 0, n = u32 (stts->payloadOffset + 4); i < n; ++i)
    {
        const auto at = stts->payloadOffset + 8 + 8 * i;
        if (! inside (*stts, at, 8))
            break;
        times.emplace_back (u32 (at), u32 (at + 4));
    }
    if (times.empty())
        return;

    std::vector<juce::uint32> chunks;
    if (const auto* stco = firstOf (fourCC ("stco")))
    {
        for (juce::uint32 i = 0, n = u32 (stco->payloadOffset + 4); i < n; ++i)
        {
            const auto at = stco->payloadOffset + 8 + 4 * i;
            if (! inside (*stco, at, 4))
                break;
            chunks.push_back (u32 (at));
        }
    }
    else if (const auto* co64 = firstOf (fourCC ("co64")))
    {
        for (juce::uint32 i = 0, n = u32 (co64->payloadOffset + 4); i < n; ++i)
        {
            const auto at = co64->payloadOffset + 8 + 8 * i;
            if (! inside (*co64, at, 8))
                break;
            chunks.push_back ((juce::uint32) u64 (at));
        }
    }
    if (chunks.empty())
        return;

    struct ChunkRun
    {
        juce::uint32 firstChunk, samplesPerChunk;
    };
    std::vector<ChunkRun> runs;
    for (juce::uint32 i = 0, n = u32 (stsc->payloadOffset + 4); i < n; ++i)
    {
        const auto at = stsc->payloadOffset + 8 + 12 * i;
        if (! inside (*stsc, at, 12))
            break;
        runs.push_back ({ u32 (at), u32 (at + 4) });
    }
    if (runs.empty())
        return;
    runs.push_back ({ (juce::uint32) chunks.size() + 1, 0 });

    const auto constantSize = u32 (stsz->payloadOffset + 4);
    const auto sampleCount = u32 (stsz->payloadOffset + 8);
    const bool perSample = stsz->payloadSize > 12;
    if (sampleCount == 0 || (! perSample && constantSize == 0))
        return;

    juce::uint32 offset = chunks[0];
    juce::int64 time = 0;
    size_t timeIndex = 0, chunkIndex = 0, runIndex = 0;
    juce::uint32 usedOfPair = 0, usedOfChunk = 0;
    for (juce::uint32 sample = 0; sample < sampleCount; ++sample)
    {
        juce::uint32 size = constantSize;
        if (perSample)
        {
            const auto at = stsz->payloadOffset + 12 + 4 * sample;
            if (! inside (*stsz, at, 4))
                break;
            size = u32 (at);
        }
        if (usedOfPair >= times[timeIndex].first)
        {
            if (++timeIndex >= times.size())
                return;
            usedOfPair = 0;
        }
        if (usedOfChunk >= runs[runIndex].samplesPerChunk)
        {
            if (++chunkIndex >= chunks.size())
                return;
            offset = chunks[chunkIndex];
            usedOfChunk = 0;
            if (chunkIndex + 1 >= runs[runIndex + 1].firstChunk && ++runIndex + 1 >= runs.size())
                return;
        }
        map.push_back ({ offset, time });
        offset += size;
        time += times[timeIndex].second;
        ++usedOfPair;
        ++usedOfChunk;
    }
    if (! map.empty())
        map.push_back ({ offset, time });
}

juce::uint32 FrameMapAnalyzerMP4::mediaTimescale() const
{
    const auto* mdhd = firstOf (fourCC ("mdhd"));
    if (mdhd == nullptr)
        return 0;
    return u8 (mdhd->payloadOffset) == 1 ? u32 (mdhd->payloadOffset + 20) : u32 (mdhd->payloadOffset + 12);
}

void FrameMapAnalyzerMP4::addFragmentEntries (int& sampleRate)
{
    bool seenTime = false;
    juce::uint32 decodeTime = 0, timescale = 0;
    for (const auto& box : allBoxes)
    {
        if (box.type == fourCC ("tfdt"))
        {
            decodeTime = u8 (box.payloadOffset) == 1 ? (juce::uint32) u64 (box.payloadOffset + 4) : u32 (box.payloadOffset + 4);
            seenTime = true;
        }
        else if (box.type == fourCC ("sidx"))
        {
            if (timescale == 0)
                timescale = u32 (box.payloadOffset + 8);
            seenTime = false;
        }
        else if (box.type == fourCC ("mdat") && seenTime)
        {
            map.push_back ({ box.payloadOffset + 4, decodeTime });
            seenTime = false;
        }
    }
    // A file without "sidx" is not fragmented: its media timescale is the rate.
    sampleRate = (int) (timescale != 0 ? timescale : mediaTimescale());
}

} // namespace soundcloud

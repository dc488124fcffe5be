#pragma once

#include "sBeatInfo.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <vector>

// The analysis records that the analysis files, the library database and the
// screens exchange.

namespace db
{

// One column of the whole-track colour overview, as stored in "QWV4": six
// signed values (a column's minimum lies below zero).
struct sWholeWaveInfo
{
    std::int8_t maximum = 0;
    std::int8_t minimum = 0;
    std::int8_t colourMaximum = 0;
    std::int8_t low = 0;
    std::int8_t mid = 0;
    std::int8_t high = 0;
};
static_assert (sizeof (sWholeWaveInfo) == 6);

// Columns of the colour overview the analysis computes for every track.
constexpr int kWholeWaveColumns = 1200;

class PhraseInfo
{
public:
    virtual ~PhraseInfo() = default;

    std::uint16_t kind = 0;           // word 2
    std::uint16_t startPosition = 0;  // word 1
    std::array<std::uint16_t, 2> flagsA {};   // words 3 and 4
    std::array<std::uint16_t, 4> values {};   // words 5 to 8
    std::array<std::uint16_t, 2> flagsB {};   // words 9 and 10
    std::uint16_t lastValue = 0;      // word 11
};

class SongStructInfo
{
public:
    virtual ~SongStructInfo() = default;

    std::uint16_t genre = 0; // the track's mood, 1 to 3
    std::uint16_t phraseCount = 0;
    bool intonation = false;
    bool majorScale = false;
    std::uint16_t songEndPosition = 0;
    std::vector<PhraseInfo> phrases;
};

} // namespace db

namespace analyzer_
{

constexpr std::uint16_t kNoCueIndex = 0xFFFF;

// One cue as the store exchanges it with its callers.
struct AnalysisCueRecord
{
    std::int16_t hotCueNumber = 0;   // 1 to 3 for hot cues, 0 for a memory cue
    std::uint8_t cueType = 1;        // 1 a single cue point, anything else a loop
    std::uint32_t status = 0;
    std::uint16_t timeBase = 1000;   // time units per second
    std::uint32_t inTime = 0;
    std::uint32_t outTime = 0;
    std::array<std::uint32_t, 4> further {};
};

// A "QCPT" cue entry in host form (56 bytes in the file).
struct CueEntry
{
    std::uint16_t value12 = 0;
    std::uint16_t hotCueNumber = 0;
    std::uint32_t status = 0;  // bit 1 set: a memory cue the reader does not count
    std::uint16_t value20 = 1;
    std::uint16_t value22 = 0;
    std::uint16_t previousIndex = kNoCueIndex;
    std::uint16_t nextIndex = kNoCueIndex;
    std::uint8_t cueType = 0;
    std::uint8_t byte29 = 0;
    std::uint16_t timeBase = 0;
    std::uint32_t inTime = 0;
    std::uint32_t outTime = 0;
    std::array<std::uint32_t, 4> further {};

    static constexpr std::uint32_t kHeaderLength = 28;
    static constexpr std::uint32_t kTotalLength = 56;
    static constexpr std::uint32_t kUncountedMemoryCue = 2;

    bool isUncountedMemoryCue() const noexcept { return (status & kUncountedMemoryCue) != 0; }
};

// An extended cue entry "QCP2" in host form.
class CUE_EXT_DATA
{
public:
    virtual ~CUE_EXT_DATA() = default;

    std::uint32_t headerLength = 16;
    std::uint32_t totalLength = 44;     // recomputed from the parts when written
    std::uint16_t value12 = 0;
    std::uint16_t hotCueNumber = 0;
    std::uint8_t cueType = 1;
    std::uint8_t byte17 = 0;
    std::uint16_t timeBase = 1000;
    std::uint32_t inTime = 0;
    std::uint32_t outTime = 0;
    std::uint8_t colourNumber = 0;      // 1 to 8: colour index 0 to 7
    std::uint8_t byte29 = 0;
    std::array<std::uint16_t, 6> values30 {};  // the values at 30 to 41
    std::uint16_t commentLength = 0;    // bytes, always even once read
    std::vector<std::uint16_t> comment; // UTF-16 units, without the terminating zero
    std::uint8_t colourBlockLength = 0; // 0, 4 or 44
    std::array<std::uint8_t, 4> colourBytes {};
    std::array<std::uint64_t, 4> colourValues64 {};
    std::array<std::uint32_t, 2> colourValues32 {};
    std::vector<std::uint8_t> extraBytes;

    static constexpr std::uint32_t kFixedLength = 44;

    // Bytes the entry takes when written: fixed part, comment, colour block, extra.
    std::uint64_t writtenLength() const noexcept
    {
        return kFixedLength + commentLength + colourBlockLength + extraBytes.size();
    }
};

// What the deck gets for one hot cue from its extended entry.
class cue_ext_data_t
{
public:
    virtual ~cue_ext_data_t() = default;

    std::uint8_t colourIndex = 255;  // 0 to 7, 255 none
    std::uint8_t byte29 = 0;
    std::uint16_t value36 = 0;       // both 0 unless both are non-zero
    std::uint16_t value38 = 0;
    std::uint16_t value30 = 0;
    std::uint16_t value32 = 0;
    std::array<std::uint8_t, 4> colourBytes {};
    std::array<std::uint64_t, 4> colourValues64 {};
    std::uint32_t colourValue32 = 0;
    juce::String comment;
};

} // namespace analyzer_

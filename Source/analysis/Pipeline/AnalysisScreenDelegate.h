#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/AudioID.h"
#include "Source/analysis/Files/AnalysisRecords.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <mutex>

namespace analyzer
{

// A screen that shows analysis results. Each of the seven operations is
// optional: a screen says which it implements through respondsTo, and only
// those are called, always on the main thread and under the screen's own
// lock, with data that is the screen's own copy for the call.
class AnalysisScreenDelegate
{
public:
    enum class Operation
    {
        updateWholewaveData,
        updateSongStructData,
        updateAnalyzeDataBeatInfo,
        updateBeatInfoData,
        updateAnalyzeDataValues,
        completeAnalyze,
        failAnalyze
    };

    virtual ~AnalysisScreenDelegate() = default;

    virtual bool respondsTo (Operation) const { return false; }

    // Six arrays of 1200 values (largest, smallest, colour largest, low,
    // mid, high), entries past `validCount` zero; `totalCount` is 1200.
    virtual void updateWholewaveData (const AudioID*, const std::int32_t* /*allMax*/, const std::int32_t* /*allMin*/,
                                      const std::int32_t* /*colorMax*/, const std::int32_t* /*low*/,
                                      const std::int32_t* /*mid*/, const std::int32_t* /*high*/,
                                      std::int32_t /*validCount*/, std::int32_t /*totalCount*/)
    {
    }
    virtual void updateSongStructData (const AudioID*, std::int32_t /*genre*/, std::int32_t /*phraseCount*/,
                                       bool /*intonation*/, bool /*majorScale*/, std::int32_t /*songEndPosition*/,
                                       const db::PhraseInfo* /*phrases*/)
    {
    }
    virtual void updateAnalyzeData (const AudioID*, const db::sBeatInfo* /*beats*/, std::uint64_t /*count*/) {}
    virtual void updateBeatInfoData (const AudioID*, const db::sBeatInfo* /*beats*/, std::uint64_t /*count*/,
                                     std::int32_t /*status*/)
    {
    }
    virtual void updateAnalyzeData (const AudioID*, std::int32_t /*bpm*/, const juce::String& /*key*/,
                                    float /*gain*/, float /*peak*/)
    {
    }
    virtual void completeAnalyze (const AudioID*) {}
    virtual void failAnalyze (const AudioID*) {}

    // Held while a result is handed to the screen.
    std::recursive_mutex& objectLock() noexcept { return lockOfObject; }

private:
    std::recursive_mutex lockOfObject;
};

} // namespace analyzer

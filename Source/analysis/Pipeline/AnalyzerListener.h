#pragma once

#include "Source/Audio/AudioSource/AudioSourceInfo/AudioID.h"
#include "Source/analysis/Files/AnalysisRecords.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace analyzer
{

// A UI-side receiver of analysis results (the deck players), called on the
// message thread under AnalyzerCallback's listener lock. The data pointers
// are valid during the call only.
class AnalyzerListener
{
public:
    virtual ~AnalyzerListener() = default;

    // Not used by the analysis results.
    virtual void analyzerListenerReserved() {}

    // Each notification is optional: a listener overrides what it uses.
    virtual void updateWholewaveData (const AudioID&, const juce::String& /*location*/, const db::sWholeWaveInfo* /*columns*/,
                                      std::int32_t /*count*/, std::int32_t /*total*/) {}
    virtual void updateSongStructData (const AudioID&, const juce::String& /*location*/, const db::SongStructInfo& /*info*/) {}
    virtual void updateAnalyzeData (const AudioID&, const juce::String& /*location*/, const db::sBeatInfo* /*entries*/,
                                    std::uint64_t /*count*/) {}
    virtual void updateBeatInfoData (const AudioID&, const juce::String& /*location*/, const db::sBeatInfo* /*entries*/,
                                     std::uint64_t /*count*/, std::int32_t /*status*/) {}
    virtual void updateAnalyzeData (const AudioID&, const juce::String& /*location*/, std::int32_t /*bpm*/,
                                    const juce::String& /*key*/, float /*gain*/, float /*peak*/) {}
    virtual void completeAnalyze (const AudioID&, const juce::String& /*location*/) {}
    virtual void failAnalyze (const AudioID&, const juce::String& /*location*/) {}
};

} // namespace analyzer

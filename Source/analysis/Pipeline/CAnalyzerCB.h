#pragma once

#include "AnalyzeResult.h"

#include "Source/Audio/AudioSource/AudioSourceInfo/AudioID.h"
#include "Source/analysis/Files/AnalysisRecords.h"

#include <cstdint>

namespace analyzer
{

// The receiver of every analysis report, registered with the analysis
// interface (the library's database mediator). The interface passes copies
// of the identity and the texts; the data pointers are valid during the call
// only. Called on the analysis worker threads.
class CAnalyzerCB
{
public:
    virtual ~CAnalyzerCB() = default;

    virtual std::int32_t onAnalyzeProgress (AudioID track, juce::String location, std::int32_t value) = 0;
    virtual std::int32_t onBeatGrid (AudioID track, juce::String location, const db::sBeatInfo* entries,
                                     std::int32_t count) = 0;
    // status: 0 success, -1 failure, -129 stopped; `key` empty when none.
    virtual std::int32_t onAnalyzeResult (AudioID track, juce::String location, juce::String datPath,
                                          std::int32_t status, const AnalyzeResult& result, juce::String key) = 0;
    virtual std::int32_t onWholeWave (AudioID track, juce::String location, const db::sWholeWaveInfo* columns,
                                      std::int32_t count) = 0;
    virtual std::int32_t onSongStruct (AudioID track, juce::String location, std::int32_t failed,
                                       const db::SongStructInfo& info) = 0;
};

} // namespace analyzer
